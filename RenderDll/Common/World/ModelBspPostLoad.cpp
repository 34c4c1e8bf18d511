// The world's post-load: lightmap pages to the backend's lightmap manager,
// an effector for every surface (sky, lightning, texture scaling, leaf patch
// lists, brush sound environments), and smoothed normals for polygons whose
// effectors deform them.
#include <cmath>

#include "Core/Guard.h"
#include "Core/HostTable.h"
#include "Engine/CurvWorld.h"
#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Common/Elements/REWorld.h"
#include "RenderDll/Common/Render/BackendHooks.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Common/Textures/LightManager.h"
#include "RenderDll/Common/World/ModelBsp.h"

// Finishes a loaded world in three passes run by mfPostLoad: lightmap upload, effector lookup,
// then normals. The normals pass has to come last, because it groups polygons by the effectors
// that mfPrepareWorld stores in the surfaces. Lookups share state through globals: gCurSurface
// points at the surface being resolved, and the sky and lightning fields of gEfManager are cleared
// before the lookups and read back after them. Brush sound environments reuse effectors found for
// surfaces and remove the ones that were looked up for the probe alone.
SWorldSurface* gCurSurface;

namespace
{
// Four bytes for each texel of a square page.
constexpr int LIGHTMAP_PAGE_BYTES = WORLD_LIGHTMAP_SIZE * WORLD_LIGHTMAP_SIZE * 4;
constexpr int DEFAULT_TEXTURE_SIZE = 64;
constexpr int MAX_LEAF_PATCHES = 1024;
constexpr int32_t BRUSH_SOUND_ENV = 0x40000;
constexpr uint32_t EF_KEEP_AFTER_PROBE = 0x10000;

// The texture whose size scales a surface's texture coordinates: the first
// stage of the layers in use that has a texture and is not the lightmap.
STexPic* fScalingTexture(const SEffector& Effector)
{
    for (int l = 0; l < MAX_EF_LAYERS; ++l)
    {
        const SEfLayer& Layer = Effector.mLayers[l];
        if (!Layer.mnInUse)
            continue;
        for (int s = 0; s < MAX_LAYER_STAGES; ++s)
        {
            const SEfTexture& Stage = Layer.mStages[s];
            if (Stage.mpTexture && !Stage.mnLightmapStage)
                return Stage.mpTexture;
        }
    }
    // Null makes fScaleTexCoords fall back to DEFAULT_TEXTURE_SIZE.
    return nullptr;
}

// Turns texel coordinates into fractions of the texture by multiplying them in place, so a second
// run over the same element would scale it twice. With a texture 128 wide, an s of 64 becomes 64 *
// 1/128 = 0.5.
void fScaleTexCoords(SWorldSurface& rSurface)
{
    if ((rSurface.mnFlags & WSF_KEEPTEXCOORDS) || !rSurface.mpElement || !rSurface.mpEffector)
        return;
    int nWidth = DEFAULT_TEXTURE_SIZE;
    int nHeight = DEFAULT_TEXTURE_SIZE;
    if (STexPic* pTex = fScalingTexture(*rSurface.mpEffector))
        fBackendSourceSize(pTex, &nWidth, &nHeight);
    // Keeps the divisions below from dividing by zero when the backend reports an empty size.
    if (nWidth <= 0 || nHeight <= 0)
        return;
    const float fInvS = 1.0f / static_cast<float>(nWidth);
    const float fInvT = 1.0f / static_cast<float>(nHeight);
    CRendElement* pElement = rSurface.mpElement;
    if (pElement->mnType == ERE_Poly)
    {
        CREPoly* pPoly = static_cast<CREPoly*>(pElement);
        for (int i = 0; i < pPoly->mnNumVerts; ++i)
        {
            pPoly->mpVerts[i].mST[0] *= fInvS;
            pPoly->mpVerts[i].mST[1] *= fInvT;
        }
    }
    else if (pElement->mnType == ERE_Curve)
    {
        CRECurve* pCurve = static_cast<CRECurve*>(pElement);
        // A curve without a grid counts as zero points, so the loop never touches a null grid.
        const int nPoints = pCurve->mpGrid ? pCurve->mnWidth * pCurve->mnHeight : 0;
        for (int i = 0; i < nPoints; ++i)
        {
            pCurve->mpGrid[i].mST[0] *= fInvS;
            pCurve->mpGrid[i].mST[1] *= fInvT;
        }
    }
}

// Null stands for a missing element as well as for one of another type, so callers need a single
// test before they use the vertices.
CREPoly* fPolygonOf(const SWorldSurface& Surface)
{
    return Surface.mpElement && Surface.mpElement->mnType == ERE_Poly ? static_cast<CREPoly*>(Surface.mpElement)
                                                                        : nullptr;
}
}  // namespace

void CModelBsp::mfPostLoad()
{
    GUARDED_BEGIN
    mfBuildLightmaps();
    mfPrepareWorld();
    mfCalcNormals();
    GUARDED_END("CModelBsp::mfPostLoad")
}

// Does nothing when the world has no lightmaps or there is no light manager. Otherwise the pages
// go up in index order between mfBeginBuild and mfEndBuild.
void CModelBsp::mfBuildLightmaps()
{
    GUARDED_BEGIN
    if (!mpLightmaps || !gLight)
        return;
    gHost.mConsole->mfLog(5, "\n  Upload static lightmaps (%i lightmaps)...\n", mnNumLightmaps);
    gLight->mfBeginBuild(this);
    // Page k starts k whole pages into mpLightmaps; the cast to size_t keeps the byte offset from
    // overflowing an int.
    for (int k = 0; k < mnNumLightmaps; ++k)
        gLight->mfUploadBlock(mpLightmaps + static_cast<size_t>(k) * LIGHTMAP_PAGE_BYTES);
    gLight->mfEndBuild();
    GUARDED_END("CModelBsp::mfBuildLightmaps")
}

namespace
{
// Whether the world or the effector manager still refers to the effector:
// the sound-environment probe removes only an effector nobody uses.
bool fEffectorInUse(const CModelBsp& World, const SEffector* pEffector)
{
    if (pEffector == gEfManager.mpDefaultEffector || pEffector == gEfManager.mpSkyEffector ||
        pEffector == gEfManager.mLightning.mpMapEffector)
        return true;
    // Sky surfaces record their effector in the texture info alone, so the infos have to be
    // searched as well as the surfaces.
    for (int i = 0; i < World.mnNumTexInfos; ++i)
        if (World.mTexInfos.mpData[i].mpEffector == pEffector)
            return true;
    // Surfaces that share a texture info but not a lightmap number can hold effectors that the
    // info no longer records.
    for (int i = 0; i < World.mnNumSurfaces; ++i)
        if (World.mSurfaces.mpData[i].mpEffector == pEffector)
            return true;
    return false;
}

// Takes the environment from the texture of the brush's first side, so the brush must have at
// least one side. An effector already stored in the texture info is reused; otherwise one is
// looked up by name just to read the value. No texture info or no effector gives 0.
int fSoundEnvironment(const CModelBsp& World, const SWorldBrush& Brush)
{
    const SWorldTexInfo* pInfo = World.mBrushSides.mpData[Brush.mnFirstSide].mpTexInfo;
    if (!pInfo)
        return 0;
    if (pInfo->mpEffector)
        return pInfo->mpEffector->mnSndEnvironment;
    SEffector* pEffector = gRenderer->mfEffectorForName(pInfo->mszName, ELM_None, EFK_WorldSurface, 0);
    if (!pEffector)
        return 0;
    // Read before the removal below, after which the effector must not be touched.
    const int nEnvironment = pEffector->mnSndEnvironment;
    // Removing an effector that a surface, a texture info or the manager still points to would
    // leave that pointer dangling.
    if (!(pEffector->mnFlags & EF_KEEP_AFTER_PROBE) && !fEffectorInUse(World, pEffector))
        gRenderer->mfRemoveEffector(pEffector);
    return nEnvironment;
}
}  // namespace

// Works through surfaces, the lightning effector, leaf patches and brushes in that order. Brushes
// come last because fSoundEnvironment relies on the effectors stored in the texture infos, and
// fEffectorInUse on all references being in place.
void CModelBsp::mfPrepareWorld()
{
    GUARDED_BEGIN
    gHost.mConsole->mfLog(5, "\n  Creating World Effectors (%i surfaces)...\n", mnNumSurfaces);
    const int nEffectorsBefore = gNumEffectors;
    // Cleared so that a texture found here after the sky lookup shows that the lookup supplied
    // one; a pointer left from an earlier world would pass the same test.
    gEfManager.mSkyTextures[0] = nullptr;
    for (float& fComponent : gEfManager.mSkyBorderColor)
        fComponent = 1.0f;
    // Emptied for the same reason: the lightning effector is looked up later only if a name has
    // appeared here.
    gEfManager.mLightning.mszMapName[0] = 0;

    SEffector* pSky = nullptr;
    const bool bNoLightmaps = !mpLightmaps || r_FullBright.mnValue;
    for (int i = 0; i < mnNumSurfaces; ++i)
    {
        SWorldSurface& rSurface = mSurfaces.mpData[i];
        SWorldTexInfo* pInfo = rSurface.mpTexInfo;
        if (pInfo && (pInfo->mnFlags & WTI_SKY))
        {
            // The first sky that yields a texture serves every later sky surface. Until one does,
            // each surface still flagged as sky tries again with its own name.
            if (!pSky)
            {
                gEfManager.mpSkyEffector = gRenderer->mfEffectorForName(pInfo->mszName, ELM_None, EFK_WorldSurface, 0);
                if (gEfManager.mSkyTextures[0])
                    pSky = gEfManager.mpSkyEffector;
                else
                {
                    // Without sky textures the flag is dropped, and the surface goes on below as
                    // an ordinary one. Later surfaces with this texture info then skip the sky
                    // branch.
                    pInfo->mnFlags &= ~WTI_SKY;
                    gEfManager.mpSkyEffector = nullptr;
                }
            }
            if (pSky)
            {
                pInfo->mpEffector = pSky;
                // The surface itself gets no effector here, and its lightmap number and texture
                // coordinates stay as loaded.
                continue;
            }
        }
        // Has to precede the lookup, which takes the lightmap number as an argument.
        if (bNoLightmaps)
            rSurface.mnLightmap = ELM_Default;
        gCurSurface = &rSurface;
        // An effector already present on the surface is kept and merely copied to the texture
        // info.
        if (!rSurface.mpEffector && pInfo)
            rSurface.mpEffector = gRenderer->mfEffectorForName(pInfo->mszName, rSurface.mnLightmap, EFK_WorldSurface,
                                                               pInfo->mnFlags);
        // Overwrites what an earlier surface stored, so the info ends up with the effector of the
        // last surface using it.
        if (pInfo)
            pInfo->mpEffector = rSurface.mpEffector;
        // Needs the effector just assigned, since its texture supplies the size.
        fScaleTexCoords(rSurface);
    }

    // Needs both a working sky and a name filled in since the clearing above. In other cases the
    // pointer is set to null, so none survives from an earlier world.
    gEfManager.mLightning.mpMapEffector =
        pSky && gEfManager.mLightning.mszMapName[0]
            ? gRenderer->mfEffectorForName(gEfManager.mLightning.mszMapName, ELM_None, EFK_WorldSurface, 0)
            : nullptr;

    for (int l = 0; l < mnNumLeafs; ++l)
    {
        SWorldLeaf& rLeaf = mLeafs.mpData[l];
        SPatchCollide* Patches[MAX_LEAF_PATCHES];
        int nPatches = 0;
        // Patches are gathered on the stack first so that the leaf's array can have the exact
        // size. Curves beyond MAX_LEAF_PATCHES in one leaf are left out.
        for (int f = 0; f < rLeaf.mnNumLeafFaces && nPatches < MAX_LEAF_PATCHES; ++f)
        {
            const SWorldSurface* pSurface = rLeaf.mpFirstLeafFace[f];
            if (!pSurface->mpElement || pSurface->mpElement->mnType != ERE_Curve)
                continue;
            SPatchCollide* pCollide = static_cast<CRECurve*>(pSurface->mpElement)->mpCollide;
            if (!pCollide)
                continue;
            pCollide->mnCheckMark = -1;
            Patches[nPatches++] = pCollide;
        }
        // Releases the list of an earlier run. A leaf without patches then keeps a null list and a
        // count of 0.
        delete[] rLeaf.mpPatches;
        rLeaf.mpPatches = nullptr;
        rLeaf.mnNumPatches = 0;
        if (!nPatches)
            continue;
        rLeaf.mpPatches = new SPatchCollide*[nPatches];
        if (!rLeaf.mpPatches)
            continue;
        for (int p = 0; p < nPatches; ++p)
            rLeaf.mpPatches[p] = Patches[p];
        rLeaf.mnNumPatches = nPatches;
    }

    for (int b = 0; b < mnNumBrushes; ++b)
    {
        SWorldBrush& rBrush = mBrushes.mpData[b];
        // The side count is tested because fSoundEnvironment reads the first side without
        // checking.
        if ((rBrush.mnFlags & BRUSH_SOUND_ENV) && rBrush.mnNumSides > 0)
            rBrush.mnSoundEnv = fSoundEnvironment(*this, rBrush);
    }

    // No surface is being resolved any more, so no pointer to one is left behind.
    gCurSurface = nullptr;
    gHost.mConsole->mfLog(5, "  Created %d Effectors!\n\n", gNumEffectors - nEffectorsBefore);
    GUARDED_END("CModelBsp::mfPrepareWorld")
}

namespace
{
constexpr float SMOOTH_EPSILON = 0.031f;
constexpr int MAX_SMOOTH_VERTICES = 64;

struct SSmoothVertex
{
    SWorldVertex* mpVertex;
    const CREPoly* mpPoly;
};

// Compares each axis on its own, not the distance. Points 0.03 apart on all three axes match
// although they are about 0.052 apart; a gap of 0.04 on one axis is enough to fail.
bool fSamePosition(const float* a, const float* b)
{
    for (int i = 0; i < 3; ++i)
        if (std::fabs(a[i] - b[i]) > SMOOTH_EPSILON)
            return false;
    return true;
}

// Gives rVertex and the matching vertices of later polygons with the same effector one common
// normal, the normalized average of their polygons' plane normals. Plane normals (1,0,0) and
// (0,1,0) average to (0.5,0.5,0) and become about (0.707,0.707,0).
void fSmoothVertex(const CModelBsp& World, int nSurface, const CREPoly& Poly, SWorldVertex& rVertex)
{
    SSmoothVertex Gathered[MAX_SMOOTH_VERTICES];
    int nGathered = 0;
    Gathered[nGathered++] = {&rVertex, &Poly};
    const SEffector* pEffector = World.mSurfaces.mpData[nSurface].mpEffector;
    // Earlier polygons with this effector have had all their vertices smoothed already, so the
    // search starts after nSurface. Once the array is full, further matches stay unmarked and form
    // a group of their own when their polygon is reached.
    for (int j = nSurface + 1; j < World.mnNumSurfaces && nGathered < MAX_SMOOTH_VERTICES; ++j)
    {
        const SWorldSurface& Other = World.mSurfaces.mpData[j];
        CREPoly* pOther = fPolygonOf(Other);
        if (!pOther || Other.mpEffector != pEffector)
            continue;
        for (int v = 0; v < pOther->mnNumVerts && nGathered < MAX_SMOOTH_VERTICES; ++v)
        {
            SWorldVertex& rOther = pOther->mpVerts[v];
            // A vertex that is already marked keeps the normal of its first group.
            if (!rOther.mbSmoothed && fSamePosition(rOther.mXYZ, rVertex.mXYZ))
                Gathered[nGathered++] = {&rOther, pOther};
        }
    }
    SVec3 Sum = {0.0f, 0.0f, 0.0f};
    for (int g = 0; g < nGathered; ++g)
    {
        Sum.x += Gathered[g].mpPoly->mPlane.mNormal.x;
        Sum.y += Gathered[g].mpPoly->mPlane.mNormal.y;
        Sum.z += Gathered[g].mpPoly->mPlane.mNormal.z;
    }
    // The count is at least 1, because rVertex itself was gathered first.
    const float fInv = 1.0f / static_cast<float>(nGathered);
    Sum.mfSet(Sum.x * fInv, Sum.y * fInv, Sum.z * fInv);
    Sum.mfNormalize();
    for (int g = 0; g < nGathered; ++g)
    {
        SWorldVertex& rTarget = *Gathered[g].mpVertex;
        rTarget.mNormal[0] = Sum.x;
        rTarget.mNormal[1] = Sum.y;
        rTarget.mNormal[2] = Sum.z;
        // The mark makes mfCalcNormals skip this vertex in both of its loops.
        rTarget.mbSmoothed = 1;
    }
}
}  // namespace

// Smooths the vertices of polygons whose effector has deforms, then gives every polygon vertex
// still unmarked the flat normal of its plane. Curves are left alone.
void CModelBsp::mfCalcNormals()
{
    GUARDED_BEGIN
    gHost.mConsole->mfLog(5, "  Calculate normals for RT deformations...\n\n");
    for (int i = 0; i < mnNumSurfaces; ++i)
    {
        const SWorldSurface& Surface = mSurfaces.mpData[i];
        CREPoly* pPoly = fPolygonOf(Surface);
        if (!pPoly || !Surface.mpEffector || Surface.mpEffector->mnNumDeforms <= 0)
            continue;
        for (int v = 0; v < pPoly->mnNumVerts; ++v)
            if (!pPoly->mpVerts[v].mbSmoothed)
                fSmoothVertex(*this, i, *pPoly, pPoly->mpVerts[v]);
    }
    // Runs after all smoothing, when the marks are final.
    for (int i = 0; i < mnNumSurfaces; ++i)
    {
        CREPoly* pPoly = fPolygonOf(mSurfaces.mpData[i]);
        if (!pPoly)
            continue;
        for (int v = 0; v < pPoly->mnNumVerts; ++v)
        {
            SWorldVertex& rVertex = pPoly->mpVerts[v];
            if (rVertex.mbSmoothed)
                continue;
            rVertex.mNormal[0] = pPoly->mPlane.mNormal.x;
            rVertex.mNormal[1] = pPoly->mPlane.mNormal.y;
            rVertex.mNormal[2] = pPoly->mPlane.mNormal.z;
        }
    }
    GUARDED_END("CModelBsp::mfCalcNormals")
}
