// The dynamic-light pass of a batch: one blended pass per light touching it,
// a round falloff projected along the object's z axis; the detail light of
// the view draws the effector's detail texture at several scales instead.
#include <cstdint>

#include "Core/Guard.h"
#include "Core/HostRecords.h"
#include "RenderDll/Common/Render/RenderBuffer.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Miraxo_dll/GLProcs.h"
#include "RenderDll/Miraxo_dll/GLRender.h"
#include "RenderDll/Miraxo_dll/GLTex.h"
#include "RenderDll/Miraxo_dll/Render3DOpenGL.h"

namespace
{
// Vertices evaluated and triangles selected per light.
constexpr int MAX_PASS_VERTS = 1023;
constexpr int MAX_PASS_TRIS = 1022;
constexpr unsigned int STATE_LIGHT = 0x100023;
constexpr unsigned int STATE_DETAIL = 0x100033;
constexpr int ECO_DetailCombine = 5;

// The pass's own arrays. They stay alive after the pass: the detail levels
// leave unit 1's coordinate array pointing at them.
struct SPassArrays
{
    // One clip code per vertex: bits 1 and 2 for s below 0 or above 1, bits 4 and 8 for t
    // likewise, 0 for inside the square.
    uint8_t mClip[MAX_PASS_VERTS + 1];
    SRBTexCoord mLightST[MAX_PASS_VERTS + 1];
    SRBColor mColors[MAX_PASS_VERTS + 1];
    SRBTexCoord mDetailST[MAX_PASS_VERTS + 1];
    uint16_t mTris[3 * MAX_PASS_TRIS];
};
SPassArrays gPass;

// Full strength up to half the radius, then a straight fall to 0 at the radius, the same on both
// sides of the light. With r = 100, dz = 40 gives 1, dz = -75 gives 2 * 25 / 100 = 0.5, and dz =
// 120 gives 0.
float fAttenuation(float dz, float r)
{
    if (dz > r || dz < -r)
        return 0.0f;
    const float a = dz < 0 ? -dz : dz;
    return a < r * 0.5f ? 1.0f : 2.0f * (r - a) / r;
}

// Light coordinates and clip codes of the evaluated vertices; attenuation
// per vertex into pAtten.
void fProject(const float* L, float r, int nVerts, float* pAtten)
{
    for (int v = 0; v < nVerts; ++v)
    {
        const float* p = gRBVerts[v].mXYZ;
        const float d[3] = {L[0] - p[0], L[1] - p[1], L[2] - p[2]};
        // The falloff texture spans one radius in total, centred on the light. With r = 100, an
        // offset of 40 gives s = 0.9, and an offset of 80 gives 1.3, which sets clip bit 2.
        const float s = d[0] / r + 0.5f, t = d[1] / r + 0.5f;
        gPass.mLightST[v] = {s, t};
        uint8_t nClip = s < 0 ? 1 : (s > 1 ? 2 : 0);
        nClip |= t < 0 ? 4 : (t > 1 ? 8 : 0);
        gPass.mClip[v] = nClip;
        pAtten[v] = fAttenuation(d[2], r);
    }
}

// The batch's triangles the falloff square touches; their count.
int fSelectTriangles(int nVerts)
{
    int nSelected = 0;
    // Rounded up, so a broken last triangle is visited and then skipped by the index test: 7
    // indices give 3 rounds, and the third needs index 8.
    const int nTris = (gRBNumIndices + 2) / 3;
    for (int t = 0; t < nTris && nSelected < MAX_PASS_TRIS; ++t)
    {
        const uint16_t* p = &gRBIndices[3 * t];
        // Vertices from nVerts on have no clip code or colour in gPass, so triangles that use them
        // are left out.
        if (3 * t + 2 >= gRBNumIndices || p[0] >= nVerts || p[1] >= nVerts || p[2] >= nVerts)
            continue;
        // A common bit means that all three corners lie beyond the same edge. A triangle whose
        // corners lie beyond different edges is kept, since it may still cross the square.
        if (gPass.mClip[p[0]] & gPass.mClip[p[1]] & gPass.mClip[p[2]])
            continue;
        for (int k = 0; k < 3; ++k)
            gPass.mTris[3 * nSelected + k] = p[k];
        ++nSelected;
    }
    return nSelected;
}

// Draws one ordinary light: x and y distance act through the falloff texture, z distance through
// the vertex colours. The arrays in gPass are filled before any GL state is touched, so a light
// that reaches no triangle returns without changing the state.
void fLightPass(CRender3DOpenGL& Rd, const SDynLight& Light, int nVerts)
{
    float Atten[MAX_PASS_VERTS];
    const float r = Light.mfRadius;
    fProject(Light.mObjOrigin, r, nVerts, Atten);
    for (int v = 0; v < nVerts; ++v)
    {
        // The fraction is cut off: a colour component of 1 at attenuation 0.5 gives 127.
        for (int c = 0; c < 3; ++c)
            gPass.mColors[v].mC[c] = static_cast<uint8_t>(Light.mColor[c] * 255.0f * Atten[v]);
        gPass.mColors[v].mC[3] = 255;
    }
    const int nTris = fSelectTriangles(nVerts);
    if (!nTris)
        return;
    pglEnableClientState(GL_TEXTURE_COORD_ARRAY);
    pglEnableClientState(GL_COLOR_ARRAY);
    pglTexCoordPointer(2, GL_FLOAT, 0, gPass.mLightST);
    pglColorPointer(4, GL_UNSIGNED_BYTE, 0, gPass.mColors);
    if (Rd.mpDotTexture)
        GL_Bind(fGLTex(Rd.mpDotTexture)->mnBind);
    Rd.mfState(STATE_LIGHT);
    GL_DrawIndices(3 * nTris, gPass.mTris);
}

// Draws the detail texture once per level, each level with a quarter of the radius and four times
// the texture scale. From radius 400 and scale 2, the second level uses 100 and 8. An effector
// without a detail texture gets nothing from a detail light.
void fDetailPass(CRender3DOpenGL& Rd, const SDynLight& Light, int nVerts)
{
    STexPic* pDetail = gRBCurEffector->mpDetailTexture;
    if (!pDetail)
        return;
    float r = Light.mfRadius, fScale = r_DetailScale.mfValue;
    float Atten[MAX_PASS_VERTS];
    for (int k = 0; k < r_DetailNums.mnValue; ++k, r *= 0.25f, fScale *= 4.0f)
    {
        // Each level overwrites the arrays in gPass, so the draw at the end of a round has to come
        // before the next projection.
        fProject(Light.mObjOrigin, r, nVerts, Atten);
        for (int v = 0; v < nVerts; ++v)
        {
            gPass.mDetailST[v] = {gRBTexCoords0[v].mfS * fScale, gRBTexCoords0[v].mfT * fScale};
            // The colour is the same grey everywhere; the z attenuation travels in alpha, unlike
            // in fLightPass, where it darkens the colour.
            gPass.mColors[v] = {{127, 127, 127, static_cast<uint8_t>(Atten[v] * 255.0f)}};
        }
        const int nTris = fSelectTriangles(nVerts);
        if (!nTris)
            continue;
        Rd.mfEnableMultitexture(1);
        Rd.mfSetTexEnv(ECO_DetailCombine);
        Rd.mfBindTextureUnit(0, fGLTex(pDetail)->mnBind);
        // glTexCoordPointer acts on the current client texture unit, so each coordinate array is
        // set straight after the binding for its unit.
        pglTexCoordPointer(2, GL_FLOAT, 0, gPass.mDetailST);
        pglEnableClientState(GL_TEXTURE_COORD_ARRAY);
        if (Rd.mpDotTexture)
            Rd.mfBindTextureUnit(1, fGLTex(Rd.mpDotTexture)->mnBind);
        pglTexCoordPointer(2, GL_FLOAT, 0, gPass.mLightST);
        pglEnableClientState(GL_TEXTURE_COORD_ARRAY);
        Rd.mfSelectUnit(0);
        pglEnableClientState(GL_COLOR_ARRAY);
        pglColorPointer(4, GL_UNSIGNED_BYTE, 0, gPass.mColors);
        Rd.mfState(STATE_DETAIL);
        GL_DrawIndices(3 * nTris, gPass.mTris);
    }
    // Multitexturing is switched off once after the last level, so that the next light's pass does
    // not inherit it.
    Rd.mfEnableMultitexture(0);
}
}  // namespace

void CRender3DOpenGL::mfRB_DynLM()
{
    GUARDED_BEGIN
    const int nVerts = gRBNumVerts < MAX_PASS_VERTS ? gRBNumVerts : MAX_PASS_VERTS;
    // gRBLightMask has one bit per view light, so the loop stops at 32, where the shift would
    // leave the mask's width. A mask of 5 selects lights 0 and 2.
    for (int i = 0; i < gNumViewLights && i < 32; ++i)
    {
        if (!(gRBLightMask & (1u << i)) || !gViewLights[i])
            continue;
        const SDynLight& Light = *gViewLights[i];
        if (Light.mnDetail & 1)
            fDetailPass(*this, Light, nVerts);
        else
            fLightPass(*this, Light, nVerts);
    }
    GUARDED_END("CRender3DOpenGL::mfRB_DynLM")
}
