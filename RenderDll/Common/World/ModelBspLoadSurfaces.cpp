// The world's surfaces: planar polygons, curved patches (tessellated, with
// their collision facets), triangle meshes and world effects.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "Engine/CurvWorld.h"
#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Common/Elements/REWorld.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "RenderDll/Common/Tess.h"
#include "RenderDll/Common/World/ModelBsp.h"
#include "RenderDll/Common/World/ModelBspLoadHelpers.h"
#include "RenderDll/Common/World/WorldFileEntries.h"

namespace
{
// Start value of the search for a minimum. It remains if a polygon has no vertices;
// fTexMinimumSteps then makes 62499 steps of it, which is 999984.
constexpr float NO_TEXTURE_MINIMUM = 999999.0f;

// A texture-space minimum (at most NO_TEXTURE_MINIMUM) in whole 16-texel
// steps. Positions and axes come from the file: a minimum below what the
// steps can hold is held at that end, not converted out of range.
int32_t fTexMinimumSteps(float fMinimum)
{
    // The limit is -134217727 steps; times 16 that is -2147483632, which still fits an int32_t.
    constexpr double FEWEST_STEPS = -(INT32_MAX / 16);
    // floor rounds negative values down, where a cast would round them towards zero: -5 becomes
    // step -1 and so -16, while 37 becomes step 2 and so 32.
    const double fSteps = std::floor(static_cast<double>(fMinimum) * 0.0625);
    return static_cast<int32_t>(fSteps > FEWEST_STEPS ? fSteps : FEWEST_STEPS) * 16;
}

// Used only for the log lines at the end of mfLoadSurfaces.
struct SSurfaceCounts
{
    int mnFaces = 0;
    int mnPatches = 0;
    int mnMeshes = 0;
    int mnEffects = 0;
};

inline float fDot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void fCopy3(float* pOut, const float* pIn) { std::memcpy(pOut, pIn, 3 * sizeof(float)); }

// The first texel of a surface's rectangle in the world's RGBA block; null
// without a lightmap.
uint8_t* fLightTexels(uint8_t* pBlock, const SWorldFileSurface& Record)
{
    if (!pBlock || Record.mnLightmap < 0)
        return nullptr;
    // The lightmaps lie one after another in the block as squares of WORLD_LIGHTMAP_SIZE rows,
    // four bytes a texel. Lightmap 1 at x 0, y 0 thus starts one full square behind the block's
    // start. The cast on the first factor makes the whole sum size_t, so high lightmap numbers do
    // not overflow an int.
    const size_t nTexel =
        (static_cast<size_t>(Record.mnLightmap) * WORLD_LIGHTMAP_SIZE + Record.mnLightmapY) * WORLD_LIGHTMAP_SIZE +
        Record.mnLightmapX;
    return pBlock + nTexel * 4;
}

SLightmapRect fLightRect(const SWorldFileSurface& Record)
{
    return {Record.mnLightmapX, Record.mnLightmapY, Record.mnLightmapWidth, Record.mnLightmapHeight};
}

// Vertices and indexes of one set of the record, read into new arrays.
struct SVertexSet
{
    int mnFirstVertex, mnVertexes, mnFirstIndex, mnIndexes;
};

// The caller's element takes over both arrays. An empty set gives null pointers and still
// succeeds. After a failed allocation both pointers are null again, so the element can be
// destroyed without freeing them twice. With bLightSt false the lightmap coordinates keep the
// zeros of the value-initialised vertices.
bool fReadSet(const SWorldFileEntries& E, const SVertexSet& Set, bool bLightSt, SWorldVertex*& rpVerts,
              int32_t*& rpIndexes)
{
    rpVerts = Set.mnVertexes > 0 ? new SWorldVertex[Set.mnVertexes]() : nullptr;
    rpIndexes = Set.mnIndexes > 0 ? new int32_t[Set.mnIndexes] : nullptr;
    if ((Set.mnVertexes > 0 && !rpVerts) || (Set.mnIndexes > 0 && !rpIndexes))
    {
        delete[] rpVerts;
        delete[] rpIndexes;
        rpVerts = nullptr;
        rpIndexes = nullptr;
        return false;
    }
    // The index values are copied unchanged while the vertices now start at 0, so stored values
    // have to count from the set's first vertex.
    for (int i = 0; i < Set.mnIndexes; ++i)
        rpIndexes[i] = E.mIndexes[Set.mnFirstIndex + i];
    for (int i = 0; i < Set.mnVertexes; ++i)
    {
        const SWorldFileVertex Stored = E.mVertexes[Set.mnFirstVertex + i];
        SWorldVertex& rVert = rpVerts[i];
        fCopy3(rVert.mXYZ, Stored.mXyz);
        rVert.mST[0] = Stored.mSt[0];
        rVert.mST[1] = Stored.mSt[1];
        if (bLightSt)
        {
            rVert.mLightST[0] = Stored.mLightSt[0];
            rVert.mLightST[1] = Stored.mLightSt[1];
        }
        fCopy3(rVert.mNormal, Stored.mNormal);
        std::memcpy(rVert.mColor, Stored.mColor, 4);
    }
    return true;
}

// The caller must have set rSurface.mpTexInfo, because the texture minimums are computed from its
// axes. The element keeps the address of rSurface, so the surface array must not move afterwards.
CRendElement* fMakePolygon(const SWorldFileEntries& E, const SWorldFileSurface& Record, SWorldSurface& rSurface,
                           uint8_t* pLightmaps)
{
    CREPoly* pPoly = new CREPoly;
    if (!pPoly)
        return nullptr;
    pPoly->mpSurface = &rSurface;
    // A second set that has indexes replaces the first one completely; the two are never joined.
    const SVertexSet Set = Record.mnIndexes2 != 0
                               ? SVertexSet{Record.mnFirstVertex2, Record.mnVertexes2, Record.mnFirstIndex2,
                                            Record.mnIndexes2}
                               : SVertexSet{Record.mnFirstVertex, Record.mnVertexes, Record.mnFirstIndex,
                                            Record.mnIndexes};
    if (!fReadSet(E, Set, true, pPoly->mpVerts, pPoly->mpIndices))
    {
        pPoly->mfDestroy(1);
        return nullptr;
    }
    pPoly->mnNumVerts = Set.mnVertexes;
    pPoly->mnNumIndices = Set.mnIndexes;

    SPlane& rPlane = pPoly->mPlane;
    rPlane.mNormal.mfSet(Record.mNormal[0], Record.mNormal[1], Record.mNormal[2]);
    // The distance comes from the first vertex, not from the file's plane table, and so needs the
    // vertices to be read already. A polygon without vertices gets 0.
    rPlane.mfDist = Set.mnVertexes > 0 ? fDot(rPlane.mNormal, pPoly->mpVerts[0].mXYZ) : 0.0f;
    rPlane.mnType = static_cast<uint8_t>(PlaneAxisType(rPlane.mNormal));
    PlaneSignBits(&rPlane);

    pPoly->mLightmap = fLightRect(Record);
    fCopy3(pPoly->mLightOrigin, Record.mLightmapOrigin);
    fCopy3(pPoly->mLightAxisS, Record.mLightmapS);
    fCopy3(pPoly->mLightAxisT, Record.mLightmapT);
    // A polygon has no patch grid; its record's width field is handed on as the surface value.
    pPoly->mnSurfaceValue = Record.mnPatchWidth;
    // Points into the world's lightmap block without copying, so that block has to outlive the
    // element.
    pPoly->mpLightTexels = fLightTexels(pLightmaps, Record);

    const SWorldTexInfo& Info = *rSurface.mpTexInfo;
    float Mins[2] = {NO_TEXTURE_MINIMUM, NO_TEXTURE_MINIMUM};
    for (int i = 0; i < Set.mnVertexes; ++i)
    {
        for (int a = 0; a < 2; ++a)
        {
            // Each row of mVecs holds three axis components and, in [3], an offset: the axis (1,
            // 0, 0) with offset 8 maps x = 20 to 28.
            const float fValue = fDot(pPoly->mpVerts[i].mXYZ, Info.mVecs[a]) + Info.mVecs[a][3];
            if (fValue < Mins[a])
                Mins[a] = fValue;
        }
    }
    for (int a = 0; a < 2; ++a)
        pPoly->mnTexMins[a] = fTexMinimumSteps(Mins[a]);
    return pPoly;
}

// The control grid and the position list are work arrays, freed here on both paths. A patch that
// cannot be made gives null and a log line; mfLoadSurfaces then keeps the surface without an
// element and goes on.
CRendElement* fMakePatch(const SWorldFileEntries& E, const SWorldFileSurface& Record, uint8_t* pLightmaps)
{
    // The format layer made sure the grid's vertex count is width x height;
    // a size the tessellator cannot use is its own report.
    const int nPoints = Record.mnVertexes;
    SPatchControl* pGrid = nPoints > 0 ? new SPatchControl[nPoints]() : nullptr;
    for (int i = 0; i < nPoints && pGrid; ++i)
    {
        const SWorldFileVertex Stored = E.mVertexes[Record.mnFirstVertex + i];
        SPatchControl& rPoint = pGrid[i];
        fCopy3(rPoint.mXYZ, Stored.mXyz);
        rPoint.mST[0] = Stored.mSt[0];
        rPoint.mST[1] = Stored.mSt[1];
        rPoint.mLightST[0] = Stored.mLightSt[0];
        rPoint.mLightST[1] = Stored.mLightSt[1];
        fCopy3(rPoint.mNormal, Stored.mNormal);
    }
    CRECurve* pCurve = gTess.mfTessCurve(Record.mnPatchWidth, Record.mnPatchHeight, pGrid);
    // A curve without a grid or with an area of 0 is destroyed here, so it takes the same path as
    // a failed tessellation.
    if (pCurve && (!pCurve->mpGrid || pCurve->mnWidth * pCurve->mnHeight <= 0))
    {
        pCurve->mfDestroy(1);
        pCurve = nullptr;
    }
    if (!pCurve)
    {
        delete[] pGrid;
        gHost.mConsole->mfLog(3, "Empty curve patch!\n");
        return nullptr;
    }
    // For a patch the two lightmap vectors hold opposite corners of its bounds. The centre is
    // their midpoint and the radius the distance from there to a corner: (0, 0, 0) and (8, 4, 8)
    // give the centre (4, 2, 4) and the radius sqrt(16 + 4 + 16) = 6.
    float fRadius = 0.0f;
    for (int a = 0; a < 3; ++a)
    {
        pCurve->mCenter[a] = (Record.mLightmapS[a] + Record.mLightmapT[a]) * 0.5f;
        const float d = Record.mLightmapS[a] - pCurve->mCenter[a];
        fRadius += d * d;
    }
    pCurve->mfRadius = std::sqrt(fRadius);
    pCurve->mLightmap = fLightRect(Record);
    pCurve->mpLightTexels = fLightTexels(pLightmaps, Record);

    // Collision facets are built from the file's control points, packed as three floats each, and
    // not from the tessellated grid. If this allocation fails, the curve is still returned,
    // without facets made for it.
    float* pPositions = new float[static_cast<size_t>(nPoints) * 3];
    if (pPositions)
    {
        for (int i = 0; i < nPoints; ++i)
            fCopy3(pPositions + i * 3, pGrid[i].mXYZ);
        pCurve->mpCollide = gCurvWorld.mfCreatePatchFacets(Record.mnPatchWidth, Record.mnPatchHeight, pPositions);
    }
    delete[] pPositions;
    delete[] pGrid;
    return pCurve;
}

CRendElement* fMakeMesh(const SWorldFileEntries& E, const SWorldFileSurface& Record)
{
    CRETriMesh* pMesh = new CRETriMesh;
    if (!pMesh)
        return nullptr;
    const SVertexSet Set = {Record.mnFirstVertex, Record.mnVertexes, Record.mnFirstIndex, Record.mnIndexes};
    // Meshes are read without lightmap coordinates; these stay 0.
    if (!fReadSet(E, Set, false, pMesh->mpVerts, pMesh->mpIndices))
    {
        pMesh->mfDestroy(1);
        return nullptr;
    }
    pMesh->mnNumVerts = Set.mnVertexes;
    pMesh->mnNumIndices = Set.mnIndexes;
    // A mesh uses the record's lighting fields for its bounds: the S vector holds the minimums,
    // the T vector the maximums, the lightmap origin the centre, and the first normal component
    // the radius.
    fCopy3(pMesh->mMins, Record.mLightmapS);
    fCopy3(pMesh->mMaxs, Record.mLightmapT);
    fCopy3(pMesh->mCenter, Record.mLightmapOrigin);
    pMesh->mfRadius = Record.mNormal[0];
    return pMesh;
}

// A world effect: the element its effector's client effect spawns for the
// surface from the raw record.
void fMakeEffect(const SWorldFileEntries& E, int nSurface, SWorldSurface& rSurface)
{
    const char* szName = rSurface.mpTexInfo->mszName;
    SEffector* pEffector = gRenderer->mfEffectorForName(szName, ELM_None, EFK_WorldEffect, 0);
    // The surface stays in the world with a null element when its effect cannot be spawned.
    if (!pEffector || !pEffector->mpClientEffect)
    {
        gHost.mConsole->mfLog(3, "World effect '%s' hasn't ClientEffect stage (ignoring)\n", szName);
        return;
    }
    // Addresses the record inside the entry's own bytes, unlike the Record copy in mfLoadSurfaces,
    // which lives for one pass of the loop.
    const SWorldFileSurface* pRaw =
        reinterpret_cast<const SWorldFileSurface*>(E.mSurfaces.mfRawBytes() + nSurface * sizeof(SWorldFileSurface));
    // Set before the spawn, because mfSpawn is given the surface too.
    rSurface.mpEffector = pEffector;
    rSurface.mpElement = pEffector->mpClientEffect->mfSpawn(pEffector, &rSurface, pRaw);
}
}  // namespace

// Only a failed allocation of the surface array fails the load. A surface whose element could not
// be made keeps a null mpElement, so users of the array must test for it. The array gets its full
// size before the loop because polygons, and later the leaf faces, store addresses of its records.
bool CModelBsp::mfLoadSurfaces(const SWorldFileEntries& E)
{
    const int nCount = E.mSurfaces.mfCount();
    if (!fWorldAllocArray(mSurfaces, nCount, mszName))
        return false;
    mnNumSurfaces = nCount;
    // Each count rises before its element is made, so the totals include surfaces that ended up
    // without one.
    SSurfaceCounts Counts;
    for (int i = 0; i < nCount; ++i)
    {
        const SWorldFileSurface Record = E.mSurfaces[i];
        SWorldSurface& rSurface = mSurfaces.mpData[i];
        // Turns the file's numbering into that of mFogs: -1, no fog, becomes the empty record 0,
        // and file fog 0 becomes record 1.
        rSurface.mnFogNum = Record.mnFog + 1;
        rSurface.mnLightmap = Record.mnLightmap;
        // The surface's styles are dropped if the world loaded none; otherwise the address below
        // would be taken from an empty array.
        const int nStyles = Record.mnLightStyles > 0 && mLightStyles.mnUse > 0 ? Record.mnLightStyles : 0;
        rSurface.mnNumLightStyles = nStyles;
        rSurface.mpLightStyles = nStyles ? &mLightStyles.mpData[Record.mnFirstLightStyle] : nullptr;
        // Any non-zero file flags become this single flag; the separate bits are not kept.
        rSurface.mnFlags = Record.mnFlags ? WSF_KEEPTEXCOORDS : 0;
        rSurface.mpTexInfo = &mTexInfos.mpData[Record.mnTexInfo];
        // A plane number outside the table gives null, so mpPlane has to be tested before use.
        rSurface.mpPlane =
            Record.mnPlane >= 0 && Record.mnPlane < mnNumPlanes ? &mPlanes.mpData[Record.mnPlane] : nullptr;

        switch (Record.mnType)
        {
        case WORLD_SURF_PLANAR:
            ++Counts.mnFaces;
            rSurface.mpElement = fMakePolygon(E, Record, rSurface, mpLightmaps);
            break;
        case WORLD_SURF_PATCH:
            ++Counts.mnPatches;
            rSurface.mpElement = fMakePatch(E, Record, mpLightmaps);
            break;
        case WORLD_SURF_TRIMESH:
            ++Counts.mnMeshes;
            rSurface.mpElement = fMakeMesh(E, Record);
            break;
        case WORLD_SURF_EFFECT:
            ++Counts.mnEffects;
            fMakeEffect(E, i, rSurface);
            break;
        default:
            gHost.mConsole->mfFatal("Unknown surface type %d\n", Record.mnType);
            break;
        }
    }
    gHost.mConsole->mfLog(5, "\n  %d Faces loaded\n", Counts.mnFaces);
    gHost.mConsole->mfLog(5, "  %d Curve patches loaded\n", Counts.mnPatches);
    gHost.mConsole->mfLog(5, "  %d World models loaded\n", Counts.mnMeshes);
    gHost.mConsole->mfLog(5, "  %d World effects loaded\n", Counts.mnEffects);
    return true;
}
