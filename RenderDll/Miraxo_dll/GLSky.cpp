// The sky of a view: cloud layers on a plane above the viewer, the six
// sides of the sky box, and scheduled lightning flashes with their bolt.
#include <cmath>
#include <cstdlib>

#include "Core/Guard.h"
#include "Core/HostRecords.h"
#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Common/Render/RenderBuffer.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Common/View/RenderView.h"
#include "RenderDll/Miraxo_dll/GLProcs.h"
#include "RenderDll/Miraxo_dll/GLRender.h"
#include "RenderDll/Miraxo_dll/GLTex.h"
#include "RenderDll/Miraxo_dll/Render3DOpenGL.h"

// Draws the sky around the viewer on a call of mfDrawSky: cloud layers first, then the box, then a
// bolt while a flash shows. The clouds go first because their layer count decides whether the box
// gets its upper side. fDrawClouds sets the gCloud values for a layer and fCloudVertex reads them,
// while gZones holds the grid that fDrawFans looks up through kFans. The strike chosen by
// fScheduleLightning stays in gFlashDir and gFlashDistance until fDrawBolt places the bolt from
// it. Vertices are offset from gCurView.mOrigin, so the sky moves with the viewer.
float gFlashDir[3];
float gFlashDistance;

namespace
{
constexpr float CLOUD_EXTENT = 32768.0f;
constexpr float CLOUD_PLANE_Z = 9200.0f;
constexpr float BOX_EXTENT = 16384.0f;
// Wireframe (0x1000) without depth test (0x10000) in mfState's terms, so the lines show over what
// is already drawn.
constexpr unsigned int STATE_OVERLAY = 0x11000;
// Depth writes (0x100) with blend code 0x65, which mfState turns into source alpha and one minus
// source alpha.
constexpr unsigned int STATE_BOX = 0x165;
// Blend code 0xFF makes mfState keep the blending last set; the other bits return to filled,
// depth-tested drawing with depth writes on.
constexpr unsigned int STATE_SKY_END = 0x1ff;
constexpr uint32_t VIEW_FLASH_FIRED = 0x4;
constexpr uint32_t VIEW_FLASH_SHOWING = 0x8;
constexpr float RAND_SCALE = 3.0518509e-5f;  // 1 / 32767

float gCloudHeight, gCloudScale, gCloudScroll;
// Rows run from the plane's edge (0) through the outer (1) and inner (2) smooth zone to the centre
// point (3). Columns are low s, high s, low t, high t, except in row 3, which holds just s and t.
float gZones[4][4];

// Fans of the cloud plane: (row, column) of s, (row, column) of t and the
// colour number, per vertex; -1 ends a fan.
const signed char kFans[13][6][5] = {
    {{1, 0, 1, 2, 1}, {1, 0, 0, 2, 0}, {0, 0, 0, 2, 0}, {1, 0, 1, 3, 1}, {-1}},
    {{1, 0, 1, 3, 1}, {0, 0, 0, 2, 0}, {0, 0, 0, 3, 0}, {1, 0, 0, 3, 0}, {-1}},
    {{1, 1, 1, 2, 1}, {1, 1, 0, 2, 0}, {0, 1, 0, 2, 0}, {1, 1, 1, 3, 1}, {-1}},
    {{1, 1, 1, 3, 1}, {0, 1, 0, 2, 0}, {0, 1, 0, 3, 0}, {1, 1, 0, 3, 0}, {-1}},
    {{1, 0, 0, 2, 0}, {1, 0, 1, 2, 1}, {1, 1, 1, 2, 1}, {1, 1, 0, 2, 0}, {-1}},
    {{1, 0, 0, 3, 0}, {1, 0, 1, 3, 1}, {1, 1, 1, 3, 1}, {1, 1, 0, 3, 0}, {-1}},
    {{2, 0, 2, 2, 2}, {2, 0, 1, 2, 1}, {1, 0, 1, 2, 1}, {2, 0, 2, 3, 2}, {-1}},
    {{2, 0, 2, 3, 2}, {1, 0, 1, 2, 1}, {1, 0, 1, 3, 1}, {2, 0, 1, 3, 1}, {-1}},
    {{2, 1, 2, 2, 2}, {2, 1, 1, 2, 1}, {1, 1, 1, 2, 1}, {2, 1, 2, 3, 2}, {-1}},
    {{2, 1, 2, 3, 2}, {1, 1, 1, 2, 1}, {1, 1, 1, 3, 1}, {2, 1, 1, 3, 1}, {-1}},
    {{2, 0, 1, 2, 1}, {2, 0, 2, 2, 2}, {2, 1, 2, 2, 2}, {2, 1, 1, 2, 1}, {-1}},
    {{2, 0, 1, 3, 1}, {2, 0, 2, 3, 2}, {2, 1, 2, 3, 2}, {2, 1, 1, 3, 1}, {-1}},
    {{3, 0, 3, 1, 3}, {2, 0, 2, 2, 2}, {2, 0, 2, 3, 2}, {2, 1, 2, 3, 2}, {2, 1, 2, 2, 2}, {2, 0, 2, 2, 2}},
};

const float kQuad[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
// Texture index per box side: sides 1 (-x) and 2 (+y) trade places, the others map straight
// through.
const int kSideTexture[6] = {0, 2, 1, 3, 4, 5};

// Maps a plane coordinate from -32768..32768 to -1..1, the units fCloudVertex expects: 16384 gives
// 1 - 2 * 16384 / 65536 = 0.5.
float fZone(float v) { return 1.0f - 2.0f * (CLOUD_EXTENT - v) / 65536.0f; }

void fBuildZones(const CEffector& M)
{
    const float Px = M.mSkyTessPoint[0], Py = M.mSkyTessPoint[1];
    const float R[2] = {M.mfSkySmoothZone1, M.mfSkySmoothZone0};  // first, second zone
    const float Edge[4] = {-1, 1, -1, 1};
    for (int c = 0; c < 4; ++c)
        gZones[0][c] = Edge[c];
    for (int z = 0; z < 2; ++z)
    {
        // The zone's square is cut off at the plane's edge, so a wide radius makes the outer fans
        // collapse to nothing instead of reaching past the plane.
        gZones[1 + z][0] = fZone(std::fmax(Px - R[z], -CLOUD_EXTENT));
        gZones[1 + z][1] = fZone(std::fmin(Px + R[z], CLOUD_EXTENT));
        gZones[1 + z][2] = fZone(std::fmax(Py - R[z], -CLOUD_EXTENT));
        gZones[1 + z][3] = fZone(std::fmin(Py + R[z], CLOUD_EXTENT));
    }
    gZones[3][0] = fZone(Px);
    gZones[3][1] = fZone(Py);
    gZones[3][2] = gZones[3][3] = 0;
}

void fCloudVertex(float s, float t, const float* pColor)
{
    // Dropping whole repeats leaves a repeating texture looking the same and keeps the coordinates
    // small as time grows: 7.25 becomes 0.25. The later vertices of the layer find the value
    // already reduced.
    gCloudScroll -= std::trunc(gCloudScroll);
    const float* O = gCurView.mOrigin;
    pglTexCoord2f((s + 1) * gCloudScale + gCloudScroll, (t + 1) * gCloudScale - gCloudScroll);
    pglColor4fv(pColor);
    pglVertex3f(O[0] + s * CLOUD_EXTENT, O[1] + t * CLOUD_EXTENT, O[2] + gCloudHeight);
}

void fDrawFans(const float (*pColors)[4])
{
    for (const auto& Fan : kFans)
    {
        pglBegin(GL_TRIANGLE_FAN);
        for (const auto& V : Fan)
        {
            // The last fan fills all six entries and has no end mark, so the loop bound ends it.
            if (V[0] < 0)
                break;
            fCloudVertex(gZones[V[0]][V[1]], gZones[V[2]][V[3]], pColors[V[4]]);
        }
        pglEnd();
    }
}

void fDrawPlainQuad()
{
    static const float kWhite[4] = {1, 1, 1, 1};
    pglBegin(GL_TRIANGLE_FAN);
    for (const auto& P : kQuad)
        fCloudVertex(P[0], P[1], kWhite);
    pglEnd();
}

// Works in two steps over separate calls: a zero mfNextStrike means nothing is planned and gets a
// time, and a later call at or after that time fires the strike. With delays of 5 and 10, a rand
// of 0 plans it 5 after gTime, and 32767 about 10 after.
void fScheduleLightning(CEffector& M)
{
    SEfLightning& L = M.mLightning;
    if (L.mfNextStrike != 0.0f && gTime >= L.mfNextStrike)
    {
        gViewDef.mnFlags |= VIEW_FLASH_FIRED;
        gFlashDistance = L.mfDistMin + std::rand() * RAND_SCALE * (L.mfDistMax - L.mfDistMin);
        float D[3];
        for (float& d : D)
            d = (std::rand() - 16383) / 16383.0f;
        const float fLength = std::sqrt(D[0] * D[0] + D[1] * D[1] + D[2] * D[2]);
        // Three draws of 16383 give a zero vector, which is kept as it is to avoid dividing by
        // zero.
        for (int k = 0; k < 3; ++k)
            gFlashDir[k] = fLength != 0 ? D[k] / fLength : D[k];
        // Zero marks the strike as used, so the next call that gets here plans a new one.
        L.mfNextStrike = 0;
    }
    else if (L.mfNextStrike == 0.0f)
        L.mfNextStrike = gTime + L.mfDelayMin + std::rand() * RAND_SCALE * (L.mfDelayMax - L.mfDelayMin);
}

// Clouds of the sky effector's layers; the number of layers drawn.
int fDrawClouds(CRender3DOpenGL& Rd, CEffector& M, float fFlash)
{
    const float Mins[3] = {-CLOUD_EXTENT, -CLOUD_EXTENT, CLOUD_PLANE_Z};
    const float Maxs[3] = {CLOUD_EXTENT, CLOUD_EXTENT, CLOUD_PLANE_Z};
    // Returning 0 here also lets fDrawBox draw the upper side in place of the clouds.
    if (CullBox(Mins, Maxs))
        return 0;
    fBuildZones(M);
    const float fCloudTime = gTime * 0.05f;
    int nDrawn = 0;
    for (int k = 0; k < MAX_EF_LAYERS; ++k)
    {
        SEfLayer& Layer = M.mpSkyEffector->mLayers[k];
        // Layers are used from the front, so the first free one ends the list.
        if (!Layer.mnInUse)
            break;
        gCloudHeight = Layer.mfCloudsDepth;
        gCloudScale = Layer.mfCloudsSize;
        gCloudScroll = fCloudTime * Layer.mfCloudsSpeed;
        if (STexPic* pTex = Layer.mStages[0].mpTexture)
            GL_Bind(fGLTex(pTex)->mnBind);
        Rd.mfState(Layer.mnState);
        const bool bSmooth = (M.mnSkySmoothLayersMask >> k) & 1;
        float Colors[4][4];
        if (bSmooth)
        {
            // The order must match the colour numbers in kFans and the rows of gZones: corners,
            // outer zone, inner zone, centre.
            const float* pSources[4] = {M.mSkyCornerColors[k], M.mSkySmoothCornerColors1[k],
                                        M.mSkySmoothCornerColors0[k], M.mSkyPointColors[k]};
            // A flash of 0 means no flash rather than black, so the colours then pass unscaled;
            // otherwise red, green and blue are multiplied and alpha is kept.
            for (int c = 0; c < 4; ++c)
                for (int j = 0; j < 4; ++j)
                    Colors[c][j] = (j < 3 && fFlash != 0) ? pSources[c][j] * fFlash : pSources[c][j];
            fDrawFans(Colors);
        }
        else
            fDrawPlainQuad();
        // Draws the same fans or quad a second time as lines, reusing the layer's height and
        // scroll. This replaces the bound texture and the state word, which the next layer sets
        // again.
        if (r_ShowLines.mnValue)
        {
            if (Rd.mpWhiteTexture)
                GL_Bind(fGLTex(Rd.mpWhiteTexture)->mnBind);
            pglColor3f(1, 1, 1);
            Rd.mfState(STATE_OVERLAY);
            if (bSmooth)
            {
                float Grey[4][4];
                for (auto& C : Grey)
                    C[0] = C[1] = C[2] = 0.98823529f, C[3] = 1;
                fDrawFans(Grey);
            }
            else
                fDrawPlainQuad();
        }
        ++nDrawn;
    }
    return nDrawn;
}

void fDrawBox(CRender3DOpenGL& Rd, CEffector& M, float fFlash, int nCloudLayers)
{
    Rd.mfState(STATE_BOX);
    pglColor4f(1, 1, 1, 1);
    pglDisable(GL_CULL_FACE);
    // Culling was switched off directly in GL, so the cached mode has to be set to match.
    gCurCullMode = ECULL_None;
    for (int k = 0; k < 6; ++k)
    {
        STexPic* pTex = M.mSkyTextures[kSideTexture[k]];
        // Side 4 faces up and is left out once a cloud layer covers it. Sides with no texture or
        // the default one are skipped too.
        if ((k == 4 && nCloudLayers) || !pTex || pTex == Rd.mpNoTexture)
            continue;
        float* C = M.mSkyBorderColor;
        // An all-zero border colour counts as unset and is replaced by opaque white in the manager
        // itself, so later frames see white.
        if (C[0] == 0 && C[1] == 0 && C[2] == 0 && C[3] == 0)
            C[0] = C[1] = C[2] = C[3] = 1;
        float Color[4] = {C[0], C[1], C[2], C[3]};
        if (fFlash != 0)
            for (int c = 0; c < 3; ++c)
                Color[c] *= fFlash;
        float Verts[4][5];
        // Starts inverted so that the first vertex sets both bounds; MakeSkyBoxVertex widens them
        // with each corner.
        float Mins[3] = {99999, 99999, 99999}, Maxs[3] = {-99999, -99999, -99999};
        for (int v = 0; v < 4; ++v)
            MakeSkyBoxVertex(kQuad[v][0], kQuad[v][1], k, Verts[v], Mins, Maxs);
        if (CullBox(Mins, Maxs))
            continue;
        GL_Bind(fGLTex(pTex)->mnBind);
        pglBegin(GL_TRIANGLE_FAN);
        for (const auto& V : Verts)
        {
            pglTexCoord2f(V[3], V[4]);
            pglColor4fv(Color);
            pglVertex3fv(V);
        }
        pglEnd();
    }
}

void fDrawBolt(CRender3DOpenGL& Rd, CEffector& M)
{
    SEffector* pBolt = M.mLightning.mpMapEffector;
    if (!pBolt)
        return;
    const float* O = gCurView.mOrigin;
    const float* L = gCurView.mLeft;
    // Only the horizontal part of the direction is used; the bolt stands upright at the viewer's
    // height.
    const float F[2] = {O[0] + gFlashDir[0] * gFlashDistance, O[1] + gFlashDir[1] * gFlashDistance};
    // Half the distance to each side makes the bolt wider the farther it strikes: at 1000 it
    // reaches 500 either way along the view's left vector.
    const float h = gFlashDistance * 0.5f;
    const float A[2] = {F[0] - h * L[0], F[1] - h * L[1]}, B[2] = {F[0] + h * L[0], F[1] + h * L[1]};
    for (SEfLayer& Layer : pBolt->mLayers)
    {
        if (!Layer.mnInUse)
            break;
        const float H = Layer.mfCloudsDepth * 5;
        if (STexPic* pTex = Layer.mStages[0].mpTexture)
            GL_Bind(fGLTex(pTex)->mnBind);
        Rd.mfState(Layer.mnState);
        pglColor4f(1, 1, 1, 1);
        pglBegin(GL_TRIANGLE_FAN);
        pglTexCoord2f(0, 0);
        pglVertex3f(A[0], A[1], O[2] + H);
        pglTexCoord2f(1, 0);
        pglVertex3f(B[0], B[1], O[2] + H);
        pglTexCoord2f(1, 1);
        pglVertex3f(B[0], B[1], O[2] - H);
        pglTexCoord2f(0, 1);
        pglVertex3f(A[0], A[1], O[2] - H);
        pglEnd();
    }
}
}  // namespace

// Turns a corner of side nSide (s and t are -1 or 1) into five floats, position then texture
// coordinates. It also grows pMins and pMaxs, which the caller must have initialised.
void MakeSkyBoxVertex(float s, float t, int nSide, float* pOut, float* pMins, float* pMaxs)
{
    const float b[3] = {s * BOX_EXTENT, t * BOX_EXTENT, BOX_EXTENT};
    float p[3];
    switch (nSide)
    {
    case 0: p[0] = b[2], p[1] = -b[0], p[2] = b[1]; break;
    case 1: p[0] = -b[2], p[1] = b[0], p[2] = b[1]; break;
    case 2: p[0] = b[0], p[1] = b[2], p[2] = b[1]; break;
    case 3: p[0] = -b[0], p[1] = -b[2], p[2] = b[1]; break;
    case 4: p[0] = -b[1], p[1] = -b[0], p[2] = b[2]; break;
    default: p[0] = b[1], p[1] = -b[0], p[2] = -b[2]; break;
    }
    const float* O = gCurView.mOrigin;
    pOut[0] = O[0] + p[0];
    pOut[1] = O[1] + p[1];
    // Only the sign of the height counts: the box reaches 4096 below the viewer and 12288 above,
    // whatever BOX_EXTENT is.
    pOut[2] = p[2] < 0 ? O[2] - 4096.0f : O[2] + 12288.0f;
    // Holding the coordinates off the texture's edge keeps filtering from blending in the opposite
    // border and showing seams: s = -1 gives 0.0125 and s = 1 gives 0.9875.
    const float fS = std::fmin(std::fmax((s + 1) * 0.5f, 0.0125f), 0.9875f);
    const float fT = std::fmin(std::fmax((t + 1) * 0.5f, 0.0125f), 0.9875f);
    pOut[3] = fS;
    pOut[4] = 1 - fT;
    for (int k = 0; k < 3; ++k)
    {
        pMins[k] = std::fmin(pMins[k], pOut[k]);
        pMaxs[k] = std::fmax(pMaxs[k], pOut[k]);
    }
}

void CRender3DOpenGL::mfDrawSky()
{
    GUARDED_BEGIN
    CEffector& M = gEfManager;
    if (r_SkyFlat.mnValue || (!r_SkyAlways.mnValue && !mbSkySeen) || !M.mpSkyEffector || !M.mSkyTextures[0])
        return;
    // While a strike is fired or showing nothing is planned, so the bolt's direction and distance
    // hold still.
    if ((M.mpSkyEffector->mnFlags & EF_LIGHTNING) && !(gViewDef.mnFlags & (VIEW_FLASH_FIRED | VIEW_FLASH_SHOWING)))
        fScheduleLightning(M);
    const float fFlash = (gViewDef.mnFlags & VIEW_FLASH_SHOWING) ? 1.5f : 0.0f;
    GL_SetCullMode(ECULL_None);
    const int nCloudLayers = fDrawClouds(*this, M, fFlash);
    fDrawBox(*this, M, fFlash, nCloudLayers);
    if (gViewDef.mnFlags & VIEW_FLASH_SHOWING)
        fDrawBolt(*this, M);
    mfState(STATE_SKY_END);
    GUARDED_END("CRender3DOpenGL::mfDrawSky")
}
