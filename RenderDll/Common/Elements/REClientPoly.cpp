/*
 * Stores small polygons as self-contained triangle fans and later appends them to the shared batch
 * buffers. mfSet keeps indices local to the polygon, and mfDraw shifts them by the batch's current
 * vertex count before advancing the counts. Because an effector can be removed between the two,
 * mfLiveEffector checks the stored pointer against the registry. mfDraw and mfCullBox raise the
 * counters that mfPrintStatus prints.
 */
#include "RenderDll/Common/Elements/REClientPoly.h"

#include <cstdio>
#include <cstring>

#include "Core/Guard.h"
#include "Core/HostTable.h"
#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "RenderDll/Common/Render/RenderBuffer.h"
#include "RenderDll/Common/View/RenderView.h"

CREClientPoly gClientPolys[MAX_CLIENT_POLYS];
int gNumClientPolys = 0;
SClientPolyStats gClientPolyStats = {};

CREClientPoly::CREClientPoly()
{
    mnType = ERE_ClientPoly;
    mnFlags = FRE_OBJECTSPACE;
}

void CREClientPoly::mfSet(SEffector* pEffector, int n, const float* pVerts)
{
    mpEffector = pEffector;
    // The id is kept beside the pointer so that mfLiveEffector can check it later. pEffector is
    // read here and must not be null.
    mnEffectorId = pEffector->mnId;
    mnNumVerts = int16_t(n);
    for (int i = 0; i < n; ++i, pVerts += 6)
    {
        SClientPolyVertex& Vert = mVerts[i];
        Vert.mXYZ[0] = pVerts[0];
        Vert.mXYZ[1] = pVerts[1];
        Vert.mXYZ[2] = pVerts[2];
        // The fourth word holds packed colour bytes in a float's place. Copying the bits keeps
        // them, where a numeric conversion would change them.
        memcpy(&Vert.mnColor, &pVerts[3], sizeof(Vert.mnColor));
        Vert.mST[0] = pVerts[4];
        Vert.mST[1] = pVerts[5];
    }
    uint8_t* pIndex = mIndices;
    // Every triangle shares vertex 0. With n = 5 the fan is (0,1,2), (0,2,3), (0,3,4), which makes
    // the 9 indices that 3 * n - 6 gives.
    for (int i = 0; i < n - 2; ++i)
    {
        *pIndex++ = 0;
        *pIndex++ = uint8_t(i + 1);
        *pIndex++ = uint8_t(i + 2);
    }
    mnNumIndices = int16_t(3 * n - 6);
}

SEffector* CREClientPoly::mfLiveEffector() const
{
    // Compares addresses without reading through mpEffector, which may already be freed. The
    // comparison also catches an id that now belongs to another effector.
    if (!mpEffector || mnEffectorId < 0 || mnEffectorId >= gEffectors.mnUse ||
        gEffectors.mpData[mnEffectorId] != mpEffector)
        return nullptr;
    return mpEffector;
}

int CREClientPoly::mfDraw()
{
    GUARDED_BEGIN
    ++gClientPolyStats.mnRendered;
    const int n = mnNumVerts;
    // Room for n vertices and n - 2 triangles is requested before anything is written. On refusal
    // nothing is appended, though the polygon has already been counted as rendered.
    if (!gRenderer->mfRB_CheckOverflow(n, n - 2))
        return 0;

    uint16_t* pIndices = &gRBIndices[gRBNumIndices];
    // Local indices become batch indices: with 100 vertices already in the batch, (0,1,2) is
    // stored as (100,101,102). This needs gRBNumVerts before it advances.
    for (int i = 0; i < mnNumIndices; ++i)
        pIndices[i] = uint16_t(mIndices[i] + gRBNumVerts);
    gRBNumIndices += mnNumIndices;

    SRBVertex* pVerts = &gRBVerts[gRBNumVerts];
    SRBTexCoord* pST = &gRBTexCoords0[gRBNumVerts];
    SRBColor* pColors = &gRBColors[gRBNumVerts];
    for (int i = 0; i < n; ++i)
    {
        const SClientPolyVertex& Vert = mVerts[i];
        pVerts[i].mXYZ[0] = Vert.mXYZ[0];
        pVerts[i].mXYZ[1] = Vert.mXYZ[1];
        pVerts[i].mXYZ[2] = Vert.mXYZ[2];
        pST[i].mfS = Vert.mST[0];
        pST[i].mfT = Vert.mST[1];
        memcpy(pColors[i].mC, &Vert.mnColor, sizeof(pColors[i].mC));
    }
    // Both helpers run while gRBNumVerts still names the polygon's first vertex, so the count may
    // only advance after them.
    RB_SetCustomNormals(n);
    RB_StepSequenceFrames();
    gRBNumVerts += n;

    gClientPolyStats.mnVerts += n;
    gClientPolyStats.mnIndices += mnNumIndices;
    return n;
    GUARDED_END("CREClientPoly::mfDraw")
}

CRendElement* CREClientPoly::mfCopy() { return new CREClientPoly(*this); }

void CREClientPoly::mfPrintStatus()
{
    char szLine[128];
    const auto Print = [&szLine] {
        *gHost.mpTextX = 4;
        gRenderer->mfPrintText(szLine, 3, 1);
    };
    snprintf(szLine, sizeof(szLine), "Num Indices: %i\n", gClientPolyStats.mnIndices);
    Print();
    snprintf(szLine, sizeof(szLine), "Num Verts: %i\n", gClientPolyStats.mnVerts);
    Print();
    snprintf(szLine, sizeof(szLine), "Num Render Client Polys: %i\n", gClientPolyStats.mnRendered);
    Print();
    snprintf(szLine, sizeof(szLine), "Num Occluded Client Polys: %i\n",
             gClientPolyStats.mnOccluded);
    Print();
    snprintf(szLine, sizeof(szLine), "\nClient Polygons status info:\n");
    Print();
}

int CREClientPoly::mfCullBox(const float* pMins, const float* pMaxs)
{
    ++gClientPolyStats.mnOccluded;
    return CullBox(pMins, pMaxs);
}
