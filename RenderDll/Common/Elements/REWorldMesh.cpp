// Triangle meshes of the world.
#include "Core/Guard.h"
#include "RenderDll/Common/Elements/REWorld.h"
#include "RenderDll/Common/Elements/REWorldAppend.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "RenderDll/Common/Render/RenderBuffer.h"

CRETriMesh::CRETriMesh()
{
    mnType = ERE_TriMesh;
    mnFlags = FRE_OBJECTSPACE;
    mbDynLights = 0;
}

CRETriMesh::CRETriMesh(const CRETriMesh& Other) : CRendElement(Other)
{
    for (int i = 0; i < 3; ++i)
    {
        mMins[i] = Other.mMins[i];
        mMaxs[i] = Other.mMaxs[i];
        mCenter[i] = Other.mCenter[i];
    }
    mfRadius = Other.mfRadius;
    mnNumVerts = Other.mnNumVerts;
    mnNumIndices = Other.mnNumIndices;
    mpVerts = Other.mpVerts;
    mpIndices = Other.mpIndices;
    // The vertex and index arrays remain the source's to free, so the copy must not be drawn after
    // they are gone. Copies of a copy do not own them either.
    mbOwnsArrays = 0;
}

CRETriMesh::~CRETriMesh()
{
    if (!mbOwnsArrays)
        return;
    delete[] mpVerts;
    delete[] mpIndices;
}

CRendElement* CRETriMesh::mfDestroy(unsigned int nFlags) { return fElementDestroy(this, nFlags); }

CRendElement* CRETriMesh::mfCopy() { return new CRETriMesh(*this); }

int CRETriMesh::mfDraw()
{
    GUARDED_BEGIN
    const int n = mnNumVerts;
    // Counted before the room check, so a mesh refused below still shows in the statistics.
    ++gTriMeshStats.mnRendered;
    gTriMeshStats.mnVerts += n;
    gTriMeshStats.mnIndices += mnNumIndices;
    // Whole triangles, rounded up so that a ragged index count still fits.
    if (!gRenderer->mfRB_CheckOverflow(n, (mnNumIndices + 2) / 3))
        return 0;
    RB_AppendWorldSurface(mpVerts, n, mpIndices, mnNumIndices);
    return n;
    GUARDED_END("CRETriMesh::mfDraw")
}
