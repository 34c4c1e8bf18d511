// The sky of a view: cloud layers on a plane above the viewer, the six sides
// of the sky box, and scheduled lightning flashes with their bolt.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Core/Guard.h"
#include "Core/HostRecords.h"
#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Common/Render/RenderBuffer.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Common/View/RenderView.h"
#include "RenderDll/Corvane_dll/D3DColor.h"
#include "RenderDll/Corvane_dll/D3DTexPic.h"
#include "RenderDll/Corvane_dll/Render3DD3D.h"
#include "platform/crt/Crt.h"

namespace
{
constexpr float SKY_BOX_HALF = 16384.0f;
// Half the side of the cloud plane. It also scales s and t from -1 to 1 into world units, and
// fZone has the same size written into its formula, so the two must change together.
constexpr float CLOUD_HALF = 32768.0f;
constexpr float CLOUD_PLANE_Z = 9200.0f;
constexpr float FLASH_FACTOR = 1.5f;
// The vertices carry finished colours, so Direct3D is told not to light them and not to track
// their screen extents.
constexpr DWORD SKY_DRAW_FLAGS = D3DDP_DONOTUPDATEEXTENTS | D3DDP_DONOTLIGHT;
constexpr unsigned int SKY_BOX_STATE = 0x65;
constexpr unsigned int SKY_END_STATE = 0x1ff;
constexpr unsigned int OVERLAY_STATE = 0x11000;
// Texture slot for each box side; sides 1 and 2 are exchanged, the others keep their number.
constexpr int SIDE_TEXTURE[6] = {0, 2, 1, 3, 4, 5};

// Flash of the last lightning strike, and the cloud globals of the layer
// being drawn.
float gFlashDir[3];
// Distance chosen along with gFlashDir when a strike fires. Both persist between frames, as the
// bolt is drawn only once the host reports the flash as showing.
float gFlashDist;
// Set by fSetCloudLayer and read by MakeCloudVertex, so a layer has to be selected before its
// vertices are made. The bolt reuses the height for its own size.
float gCloudHeight, gCloudScale, gCloudScroll;

// Zone table: rows of s or t bounds (see the fans below).
float gZones[4][4];

// Cloud fans: (a, b, c, d, e) -> s = T[a][b], t = T[c][d], colour e.
struct SFanVertex
{
    // Indexes into gZones and the colour list. The first entry below, 1 0 1 2 1, means s =
    // gZones[1][0], t = gZones[1][2] and colour 1.
    uint8_t a, b, c, d, e;
};
struct SFan
{
    int mnVerts;
    // The largest fan has 6 vertices; fDrawCloudLayer's vertex array has the same size and has to
    // grow with it.
    SFanVertex mVerts[6];
};
// The first six fans fill the frame between the plane's edge and the rectangle of row 1, the next
// six the frame between rows 1 and 2. The last runs from the centre point around the inner
// rectangle and repeats its first rim vertex to close.
const SFan gCloudFans[13] = {
    {4, {{1, 0, 1, 2, 1}, {1, 0, 0, 2, 0}, {0, 0, 0, 2, 0}, {1, 0, 1, 3, 1}}},
    {4, {{1, 0, 1, 3, 1}, {0, 0, 0, 2, 0}, {0, 0, 0, 3, 0}, {1, 0, 0, 3, 0}}},
    {4, {{1, 1, 1, 2, 1}, {1, 1, 0, 2, 0}, {0, 1, 0, 2, 0}, {1, 1, 1, 3, 1}}},
    {4, {{1, 1, 1, 3, 1}, {0, 1, 0, 2, 0}, {0, 1, 0, 3, 0}, {1, 1, 0, 3, 0}}},
    {4, {{1, 0, 0, 2, 0}, {1, 0, 1, 2, 1}, {1, 1, 1, 2, 1}, {1, 1, 0, 2, 0}}},
    {4, {{1, 0, 0, 3, 0}, {1, 0, 1, 3, 1}, {1, 1, 1, 3, 1}, {1, 1, 0, 3, 0}}},
    {4, {{2, 0, 2, 2, 2}, {2, 0, 1, 2, 1}, {1, 0, 1, 2, 1}, {2, 0, 2, 3, 2}}},
    {4, {{2, 0, 2, 3, 2}, {1, 0, 1, 2, 1}, {1, 0, 1, 3, 1}, {2, 0, 1, 3, 1}}},
    {4, {{2, 1, 2, 2, 2}, {2, 1, 1, 2, 1}, {1, 1, 1, 2, 1}, {2, 1, 2, 3, 2}}},
    {4, {{2, 1, 2, 3, 2}, {1, 1, 1, 2, 1}, {1, 1, 1, 3, 1}, {2, 1, 1, 3, 1}}},
    {4, {{2, 0, 1, 2, 1}, {2, 0, 2, 2, 2}, {2, 1, 2, 2, 2}, {2, 1, 1, 2, 1}}},
    {4, {{2, 0, 1, 3, 1}, {2, 0, 2, 3, 2}, {2, 1, 2, 3, 2}, {2, 1, 1, 3, 1}}},
    {6, {{3, 0, 3, 1, 3}, {2, 0, 2, 2, 2}, {2, 0, 2, 3, 2}, {2, 1, 2, 3, 2}, {2, 1, 2, 2, 2}, {2, 0, 2, 2, 2}}},
};

const float QUAD_ST[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};

// Turns a world offset from -32768 to 32768 into the range -1 to 1; 16384 becomes 0.5.
float fZone(float v) { return 1.0f - 2.0f * (32768.0f - v) / 65536.0f; }
float fMax(float a, float b) { return a > b ? a : b; }
float fMin(float a, float b) { return a < b ? a : b; }
// Stays a little inside the texture, so filtering at a side's border does not blend in texels from
// the opposite edge and show a seam.
float fClampST(float f) { return f < 0.0125f ? 0.0125f : (f > 0.9875f ? 0.9875f : f); }

// Fills gZones from the centre point and two radii. Row 0 is the edge of the plane, row 1 the
// mfSkySmoothZone1 rectangle, row 2 the mfSkySmoothZone0 one, each as s low, s high, t low, t
// high; row 3 is the centre. The frames nest properly only if the row 1 radius is not the smaller
// one.
void fBuildZones()
{
    const float* P = gEfManager.mSkyTessPoint;
    const float R1 = gEfManager.mfSkySmoothZone1, R2 = gEfManager.mfSkySmoothZone0;
    const float Row0[4] = {-1, 1, -1, 1};
    std::memcpy(gZones[0], Row0, sizeof Row0);
    const float Radii[2] = {R1, R2};
    for (int r = 0; r < 2; ++r)
    {
        // Clamping keeps the rectangle on the plane. A centre at 30000 with radius 10000 spans
        // 20000 to 40000, which is cut to 32768 and gives about 0.61 to 1.
        gZones[1 + r][0] = fZone(fMax(P[0] - Radii[r], -CLOUD_HALF));
        gZones[1 + r][1] = fZone(fMin(P[0] + Radii[r], CLOUD_HALF));
        gZones[1 + r][2] = fZone(fMax(P[1] - Radii[r], -CLOUD_HALF));
        gZones[1 + r][3] = fZone(fMin(P[1] + Radii[r], CLOUD_HALF));
    }
    gZones[3][0] = fZone(P[0]);
    gZones[3][1] = fZone(P[1]);
    gZones[3][2] = gZones[3][3] = 0.0f;
}

void MakeCloudVertex(float s, float t, D3DLVERTEX* pOut, uint32_t nColor)
{
    // Only the fraction of the scroll is used: whole steps look the same on a repeating texture,
    // and small coordinates keep their precision as time grows.
    const float fFrac = gCloudScroll - std::trunc(gCloudScroll);
    *pOut = D3DLVERTEX{};
    // The plane is centred on the viewer and moves along with him, so its edge never comes nearer.
    pOut->x = gCurView.mOrigin[0] + s * CLOUD_HALF;
    pOut->y = gCurView.mOrigin[1] + t * CLOUD_HALF;
    pOut->z = gCurView.mOrigin[2] + gCloudHeight;
    // Across the plane s + 1 runs from 0 to 2, so a scale of 4 repeats the texture 8 times. The
    // opposite signs of the scroll in tu and tv move the clouds diagonally.
    pOut->tu = (s + 1.0f) * gCloudScale + fFrac;
    pOut->tv = (t + 1.0f) * gCloudScale - fFrac;
    pOut->color = nColor;
}

// Places the corner (s, t) of one side around the viewer and widens pBounds to include it. The
// caller has to start the bounds inverted and pass the same array for all corners of a side.
void MakeSkyBoxVertex(float s, float t, int nSide, D3DLVERTEX* pOut, float* pBounds, uint32_t nColor)
{
    const float b[3] = {s * SKY_BOX_HALF, t * SKY_BOX_HALF, SKY_BOX_HALF};
    float x = 0, y = 0, z = 0;
    switch (nSide)
    {
    case 0: x = b[2]; y = -b[0]; z = b[1]; break;
    case 1: x = -b[2]; y = b[0]; z = b[1]; break;
    case 2: x = b[0]; y = b[2]; z = b[1]; break;
    case 3: x = -b[0]; y = -b[2]; z = b[1]; break;
    case 4: x = -b[1]; y = -b[0]; z = b[2]; break;
    default: x = b[1]; y = -b[0]; z = -b[2]; break;
    }
    *pOut = D3DLVERTEX{};
    pOut->x = gCurView.mOrigin[0] + x;
    pOut->y = gCurView.mOrigin[1] + y;
    // Only the sign of z counts. The box reaches 4096 below the viewer and 12288 above, so its
    // horizon lies under its middle.
    pOut->z = gCurView.mOrigin[2] + (z < 0.0f ? -4096.0f : 12288.0f);
    pOut->tu = fClampST((s + 1.0f) / 2.0f);
    // Texture rows run downward while t grows upward, so the coordinate is turned over.
    pOut->tv = 1.0f - fClampST((t + 1.0f) / 2.0f);
    pOut->color = nColor;
    const float P[3] = {pOut->x, pOut->y, pOut->z};
    for (int i = 0; i < 3; ++i)
    {
        pBounds[i] = fMin(pBounds[i], P[i]);
        pBounds[3 + i] = fMax(pBounds[3 + i], P[i]);
    }
}

uint32_t fSkyColor(const float* pColor, float fFlash)
{
    // A factor of zero means no flash, not black. In a flash the three colours are scaled and the
    // alpha is left alone.
    if (fFlash == 0.0f)
        return fD3DPackStoredColor(pColor);
    return fD3DPackStoredColor(pColor[0] * fFlash, pColor[1] * fFlash, pColor[2] * fFlash, pColor[3]);
}

// The factor is 1 / 32767, the largest value of rand on this platform, so the result covers 0 to 1
// with both ends included.
float fRand01() { return static_cast<float>(rand()) * 3.0518509e-5f; }

void fSetCloudLayer(const SEfLayer& Layer)
{
    gCloudHeight = Layer.mfCloudsDepth;
    gCloudScale = Layer.mfCloudsSize;
    // With speed 2 and gTime 100 the scroll is 100 * 0.05 * 2 = 10.
    gCloudScroll = gTime * 0.05f * Layer.mfCloudsSpeed;
}

// View flags of the lightning: 0x4 set here when a flash fires (it goes
// back to the host with the view), 0x8 set by the host while one shows.
constexpr uint32_t VIEW_FLASH_FIRED = 0x4;
constexpr uint32_t VIEW_FLASH_SHOWING = 0x8;

// Alternates between two states held in mfNextStrike: zero means nothing is planned, and the call
// picks a time after a random delay; otherwise the call waits until gTime reaches it and then
// fires. Planning and firing therefore take separate calls.
void fScheduleLightning()
{
    SEfLightning& L = gEfManager.mLightning;
    if (L.mfNextStrike != 0.0f && gTime >= L.mfNextStrike)
    {
        gViewDef.mnFlags |= VIEW_FLASH_FIRED;
        gFlashDist = L.mfDistMin + fRand01() * (L.mfDistMax - L.mfDistMin);
        float D[3];
        for (float& f : D)
            f = (static_cast<float>(rand()) - 16383.0f) / 16383.0f;
        // Scales the random direction to length 1. If all three parts are zero it stays zero,
        // avoiding a division by zero.
        const float fLength = std::sqrt(D[0] * D[0] + D[1] * D[1] + D[2] * D[2]);
        for (int i = 0; i < 3; ++i)
            gFlashDir[i] = fLength != 0.0f ? D[i] / fLength : D[i];
        L.mfNextStrike = 0.0f;
    }
    else if (L.mfNextStrike == 0.0f)
        L.mfNextStrike = gTime + L.mfDelayMin + fRand01() * (L.mfDelayMax - L.mfDelayMin);
}

// One cloud layer: the 13 zone fans in the layer's colours with bit k of
// the smooth-layers mask, else one quad in white; r_ShowLines draws the
// same again in white wireframe.
void fDrawCloudLayer(CRender3DD3D* pRenderer, int k, float fFlash)
{
    const bool bSmooth = (gEfManager.mnSkySmoothLayersMask >> k) & 1;
    // The order matches the colour index in the fans: 0 for the edge of the plane, 1 and 2 for the
    // outer and inner rectangle, 3 for the centre point.
    const float* Sources[4] = {gEfManager.mSkyCornerColors[k], gEfManager.mSkySmoothCornerColors1[k],
                               gEfManager.mSkySmoothCornerColors0[k], gEfManager.mSkyPointColors[k]};
    D3DLVERTEX Verts[6];
    for (int nPass = 0; nPass < (r_ShowLines.mnValue ? 2 : 1); ++nPass)
    {
        if (nPass)
        {
            // The white texture lets the vertex colour alone decide the look of the lines.
            if (pRenderer->mpWhiteTexture)
                pRenderer->mfBindTexture(fD3DTex(pRenderer->mpWhiteTexture)->mnBind, 0);
            pRenderer->mfState(OVERLAY_STATE);
        }
        if (!bSmooth)
        {
            for (int i = 0; i < 4; ++i)
                MakeCloudVertex(QUAD_ST[i][0], QUAD_ST[i][1], &Verts[i], 0xFFFFFFFFu);
            pRenderer->mfDrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_LVERTEX, Verts, 4, SKY_DRAW_FLAGS);
            continue;
        }
        // The four colours are packed once per pass and then shared by all the fans.
        uint32_t Colors[4];
        for (int c = 0; c < 4; ++c)
            Colors[c] = nPass ? 0xFFFFFFFFu : fSkyColor(Sources[c], fFlash);
        for (const SFan& Fan : gCloudFans)
        {
            for (int i = 0; i < Fan.mnVerts; ++i)
            {
                const SFanVertex& V = Fan.mVerts[i];
                MakeCloudVertex(gZones[V.a][V.b], gZones[V.c][V.d], &Verts[i], Colors[V.e]);
            }
            pRenderer->mfDrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_LVERTEX, Verts, Fan.mnVerts, SKY_DRAW_FLAGS);
        }
    }
}
}  // namespace

// Draws from a fixed order of cloud layers, box sides and bolt, all placed around the viewer.
// Nothing is drawn without a device, a sky effector and a first sky texture, with a flat sky, or
// when no sky was seen unless r_SkyAlways is set.
void CRender3DD3D::mfDrawSky()
{
    GUARDED_BEGIN
    SEffector* pSky = gEfManager.mpSkyEffector;
    if (!mDirect3DDevice7 || r_SkyFlat.mnValue || (!r_SkyAlways.mnValue && !mbSkySeen) || !pSky ||
        !gEfManager.mSkyTextures[0])
        return;
    // No new strike is planned or fired while one is pending or showing, so gFlashDir and
    // gFlashDist stay the same for as long as the bolt needs them.
    if ((pSky->mnFlags & EF_LIGHTNING) && !(gViewDef.mnFlags & (VIEW_FLASH_FIRED | VIEW_FLASH_SHOWING)))
        fScheduleLightning();
    // The cloud fans do not share one winding, as those on opposite sides of the plane mirror each
    // other, so culling would drop some of them.
    mDirect3DDevice7->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    const float fFlash = (gViewDef.mnFlags & VIEW_FLASH_SHOWING) ? FLASH_FACTOR : 0.0f;

    int nClouds = 0;
    const float Mins[3] = {-CLOUD_HALF, -CLOUD_HALF, CLOUD_PLANE_Z}, Maxs[3] = {CLOUD_HALF, CLOUD_HALF, CLOUD_PLANE_Z};
    if (!CullBox(Mins, Maxs))
    {
        fBuildZones();
        // Layers in use lie at the front of the array; the first unused one ends the loop.
        for (int k = 0; k < MAX_EF_LAYERS && pSky->mLayers[k].mnInUse; ++k, ++nClouds)
        {
            const SEfLayer& Layer = pSky->mLayers[k];
            fSetCloudLayer(Layer);
            // A layer without a texture is still drawn, with whatever texture is bound at that
            // point.
            if (STexPic* pTex = Layer.mStages[0].mpTexture)
                mfBindTexture(fD3DTex(pTex)->mnBind, static_cast<int>(Layer.mnState));
            mfState(Layer.mnState);
            fDrawCloudLayer(this, k, fFlash);
        }
    }

    mfState(SKY_BOX_STATE);
    for (int nSide = 0; nSide < 6; ++nSide)
    {
        STexPic* pTex = gEfManager.mSkyTextures[SIDE_TEXTURE[nSide]];
        // Side 4 is the top of the box. It is left out once at least one cloud layer was drawn in
        // its place, but stays if the cloud plane was culled.
        if ((nSide == 4 && nClouds) || !pTex || pTex == mpNoTexture)
            continue;
        float* pColor = gEfManager.mSkyBorderColor;
        // A border colour of all zeros counts as not set and becomes white. The pointer refers to
        // the manager's own array, so the change lasts beyond this call.
        if (!pColor[0] && !pColor[1] && !pColor[2] && !pColor[3])
            pColor[0] = pColor[1] = pColor[2] = pColor[3] = 1.0f;
        const uint32_t nColor = fSkyColor(pColor, fFlash);
        // Minima start high and maxima low, so the first corner replaces them all.
        float Bounds[6] = {99999, 99999, 99999, -99999, -99999, -99999};
        D3DLVERTEX Verts[4];
        for (int i = 0; i < 4; ++i)
            MakeSkyBoxVertex(QUAD_ST[i][0], QUAD_ST[i][1], nSide, &Verts[i], Bounds, nColor);
        // The test comes after the vertices because their positions supply the bounds.
        if (CullBox(Bounds, Bounds + 3))
            continue;
        mfBindTexture(fD3DTex(pTex)->mnBind, SKY_BOX_STATE);
        mfDrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_LVERTEX, Verts, 4, SKY_DRAW_FLAGS);
    }

    if ((gViewDef.mnFlags & VIEW_FLASH_SHOWING) && gEfManager.mLightning.mpMapEffector)
    {
        SEffector* pBolt = gEfManager.mLightning.mpMapEffector;
        // Half the width of the bolt, so it is as wide as it is far away and covers the same angle
        // at any distance.
        const float h = gFlashDist * 0.5f;
        float F[2], A[2], B[2];
        for (int i = 0; i < 2; ++i)
        {
            // Only the horizontal part of the flash direction is used; the height comes from the
            // viewer and the layer. A steep direction therefore puts the bolt closer than
            // gFlashDist.
            F[i] = gCurView.mOrigin[i] + gFlashDir[i] * gFlashDist;
            // Spreading the quad along the view's left vector keeps it facing the viewer.
            A[i] = F[i] - h * gCurView.mLeft[i];
            B[i] = F[i] + h * gCurView.mLeft[i];
        }
        for (int k = 0; k < MAX_EF_LAYERS && pBolt->mLayers[k].mnInUse; ++k)
        {
            const SEfLayer& Layer = pBolt->mLayers[k];
            fSetCloudLayer(Layer);
            // Reaches five times the layer's height above and below the eye, so a height of 100
            // makes a bolt 1000 units tall.
            const float H = gCloudHeight * 5.0f, z = gCurView.mOrigin[2];
            if (STexPic* pTex = Layer.mStages[0].mpTexture)
                mfBindTexture(fD3DTex(pTex)->mnBind, 0);
            mfState(Layer.mnState);
            const float Corners[4][4] = {{A[0], A[1], z + H, 0}, {B[0], B[1], z + H, 1},
                                         {B[0], B[1], z - H, 2}, {A[0], A[1], z - H, 3}};
            const float UV[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            D3DLVERTEX Verts[4];
            for (int i = 0; i < 4; ++i)
            {
                Verts[i] = D3DLVERTEX{};
                Verts[i].x = Corners[i][0];
                Verts[i].y = Corners[i][1];
                Verts[i].z = Corners[i][2];
                Verts[i].tu = UV[i][0];
                Verts[i].tv = UV[i][1];
                Verts[i].color = 0xFFFFFFFFu;
            }
            mfDrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_LVERTEX, Verts, 4, SKY_DRAW_FLAGS);
        }
    }
    mfState(SKY_END_STATE);
    GUARDED_END("CRender3DD3D::mfDrawSky")
}
