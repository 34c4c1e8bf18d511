// The dynamic-light pass: each light of the batch adds its projected falloff
// square with the dot texture over the triangles it touches.
#include <cmath>

#include "Core/Guard.h"
#include "Core/HostRecords.h"
#include "RenderDll/Corvane_dll/D3DRenderFuncs.h"
#include "RenderDll/Corvane_dll/D3DTexPic.h"

namespace
{
// Every vertex a 16-bit index can name: the pass covers any buffer size.
constexpr int MAX_DYNLM_VERTS = 65536;
// Triangles per draw; a longer selection is drawn in several.
constexpr int MAX_DYNLM_TRIS = 1022;
// Source DESTCOLOR, destination ONE, clamped coordinates, depth EQUAL, no
// depth writes.
constexpr unsigned int DYNLM_STATE = 0x102023;
const char* const DYNLM_MESSAGE = "CRender3DD3D::mfRB_DynLM: DrawIndexedPrimitiveStrided error";

uint8_t gClipCodes[MAX_DYNLM_VERTS];
SRBTexCoord gLightCoords[MAX_DYNLM_VERTS];
D3DCOLOR gLightColors[MAX_DYNLM_VERTS];
uint16_t gLightTris[3 * MAX_DYNLM_TRIS];

uint8_t fClipCode(float u, float v)
{
    uint8_t n = u < 0.0f ? 1 : (u > 1.0f ? 2 : 0);
    if (v < 0.0f)
        n |= 4;
    else if (v > 1.0f)
        n |= 8;
    return n;
}

float fAttenuation(float dz, float r)
{
    const float a = std::fabs(dz);
    if (dz > r || dz < -r)
        return 0.0f;
    if (a < r * 0.5f)
        return 1.0f;
    return 2.0f * (r - a) / r;
}

uint8_t fChannel(float c, float a) { return static_cast<uint8_t>(static_cast<int>(c * a)); }

void fEvalLight(const SDynLight& Light, int nVerts)
{
    const float* L = Light.mObjOrigin;
    const float r = Light.mfRadius;
    const float c[3] = {Light.mColor[0] * 255.0f, Light.mColor[1] * 255.0f, Light.mColor[2] * 255.0f};
    for (int i = 0; i < nVerts; ++i)
    {
        const float* p = gRBVerts[i].mXYZ;
        const float d[3] = {L[0] - p[0], L[1] - p[1], L[2] - p[2]};
        const float u = d[0] / r + 0.5f, v = d[1] / r + 0.5f;
        gLightCoords[i] = {u, v};
        gClipCodes[i] = fClipCode(u, v);
        const float a = fAttenuation(d[2], r);
        gLightColors[i] = 0xff000000u | D3DCOLOR(fChannel(c[0], a)) << 16 | D3DCOLOR(fChannel(c[1], a)) << 8 |
                          fChannel(c[2], a);
    }
}

// Submits the selected triangles; false when the device went away.
bool fDrawSelected(CRender3DD3D* pRd, int nIndices)
{
    IDirect3DDevice7* pDevice = pRd->mDirect3DDevice7;
    if (!pDevice)
        return false;
    gLastResult = pDevice->DrawIndexedPrimitiveStrided(D3DPT_TRIANGLELIST, RB_FVF_ONE_TEX, &gRBStrided,
                                                        gRBNumVerts, gLightTris, nIndices, 0);
    if (FAILED(gLastResult))
        pRd->mfError(DYNLM_MESSAGE, gLastResult);
    return pRd->mDirect3DDevice7 != nullptr;
}

// The first draw of a light sets the streams, the dot texture and the state.
void fBeginLightDraws(CRender3DD3D* pRd)
{
    gRBStrided.textureCoords[0].lpvData = gLightCoords;
    gRBStrided.diffuse.lpvData = gLightColors;
    pRd->mfBindTexture(pRd->mpDotTexture ? fD3DTex(pRd->mpDotTexture)->mnBind : 0, 0);
    pRd->mfState(DYNLM_STATE);
}

// Selects the triangles the light's square touches and draws them; false
// when the device went away.
bool fDrawLight(CRender3DD3D* pRd)
{
    const int nTris = gRBNumIndices / 3;
    int nSelected = 0;
    bool bStarted = false;
    for (int t = 0; t < nTris; ++t)
    {
        const uint16_t* pTri = &gRBIndices[3 * t];
        if (gClipCodes[pTri[0]] & gClipCodes[pTri[1]] & gClipCodes[pTri[2]])
            continue;
        uint16_t* pOut = &gLightTris[3 * nSelected];
        pOut[0] = pTri[0];
        pOut[1] = pTri[1];
        pOut[2] = pTri[2];
        if (++nSelected < MAX_DYNLM_TRIS)
            continue;
        if (!bStarted)
            fBeginLightDraws(pRd);
        bStarted = true;
        if (!fDrawSelected(pRd, 3 * nSelected))
            return false;
        nSelected = 0;
    }
    if (!nSelected)
        return true;
    if (!bStarted)
        fBeginLightDraws(pRd);
    return fDrawSelected(pRd, 3 * nSelected);
}
}  // namespace

void CRender3DD3D::mfRB_DynLM()
{
    GUARDED_BEGIN
    // Every index names an evaluated vertex: the vertex count bounds them.
    const int nVerts = gRBNumVerts < MAX_DYNLM_VERTS ? gRBNumVerts : MAX_DYNLM_VERTS;
    for (int i = 0; i < gNumViewLights && i < 32; ++i)
    {
        const SDynLight* pLight = gViewLights[i];
        if (!(gRBLightMask & (1u << i)) || !pLight || (pLight->mnDetail & 1) || pLight->mfRadius <= 0.0f)
            continue;
        if (!mDirect3DDevice7)
            return;
        fEvalLight(*pLight, nVerts);
        if (!fDrawLight(this))
            return;
    }
    GUARDED_END("CRender3DD3D::mfRB_DynLM")
}
