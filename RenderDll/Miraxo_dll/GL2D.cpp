// The 2D overlay: clearing, points and line strips, pictures by record, by
// name and in part, and effectors as screen quads through the client
// polygons. Coordinates are pixels from the top left (the 2D state).
#include <cstring>

#include "Core/Guard.h"
#include "RenderDll/Common/Effectors/EffectorRecord.h"
#include "RenderDll/Miraxo_dll/GLProcs.h"
#include "RenderDll/Miraxo_dll/GLTex.h"
#include "RenderDll/Miraxo_dll/Render3DOpenGL.h"

namespace
{
// Draws by two routes. Points, line strips and textured pictures set the render state and go to GL
// at once between pglBegin and pglEnd; the picture calls end with texture 0 bound on the current
// unit. Effectors instead become four vertices that mfAddPolygon takes under the effector's id.
// The calls by name load the record first and then go through the calls by record down to
// mfDrawPic, which draws with whatever is bound, so the bind has to come before it.
constexpr unsigned int STATE_2D = 0x10065;
constexpr unsigned int STATE_NO_DEPTH_TEST = 0x10000;
// Shared by mfDrawPicForTexName and mfFindPic, so both ask GL_LoadTexture for the same kind of
// texture.
constexpr unsigned int PIC_FLAGS = GLTEXF_PERSISTENT | GLTEXF_LINEAR | GLTEXF_NOMIP;

// An odd nState selects the fixed 2D word and drops its other bits: 3 gives 0x10065. An even one
// is kept and gains the no-depth-test bit: 0x20 gives 0x10020.
unsigned int f2DState(int nState)
{
    return (nState & 1) ? STATE_2D : (static_cast<unsigned int>(nState) | STATE_NO_DEPTH_TEST);
}

// One client-polygon vertex: x, y, z, the colour bytes, s, t.
void fQuadVertex(float* pOut, float fX, float fY, uint32_t nColor, float fS, float fT)
{
    pOut[0] = fX;
    pOut[1] = fY;
    pOut[2] = 0.0f;
    // The four colour bytes are copied bit for bit into a float slot; a plain assignment would
    // convert the number and destroy them.
    std::memcpy(&pOut[3], &nColor, 4);
    pOut[4] = fS;
    pOut[5] = fT;
}

// Packs four floats with the first in the lowest byte, truncating: (1, 0.5, 0, 1) gives 255, 127,
// 0, 255, or 0xFF007FFF. Components belong in 0 to 1, since the mask keeps the low eight bits and
// does not clamp.
uint32_t fColorBytes(const float* pColor)
{
    uint32_t nColor = 0;
    for (int c = 0; c < 4; ++c)
        nColor |= (static_cast<uint32_t>(static_cast<int>(pColor[c] * 255.0f)) & 0xFF) << (8 * c);
    return nColor;
}

// The quad of a rectangle with coordinates (s0, t0) .. (s1, t1), queued
// with the effector.
void fAddEffectorQuad(CRender3DOpenGL& Renderer, SEffector* pEf, const int* pDest, uint32_t nColor,
                      const float* pST)
{
    // pDest holds x, y, width and height, not two corners: {10, 20, 100, 50} spans (10, 20) to
    // (110, 70). The corners run round the edge from the top left, as a polygon needs.
    const float x0 = static_cast<float>(pDest[0]), y0 = static_cast<float>(pDest[1]);
    const float x1 = x0 + pDest[2], y1 = y0 + pDest[3];
    float Verts[4][6];
    fQuadVertex(Verts[0], x0, y0, nColor, pST[0], pST[1]);
    fQuadVertex(Verts[1], x1, y0, nColor, pST[2], pST[1]);
    fQuadVertex(Verts[2], x1, y1, nColor, pST[2], pST[3]);
    fQuadVertex(Verts[3], x0, y1, nColor, pST[0], pST[3]);
    Renderer.mfAddPolygon(pEf->mnId, 4, &Verts[0][0]);
}

// The texture of the first stage with a texture that shows no lightmap,
// else the first layer's first stage.
STexPic* fEffectorPicture(SEffector* pEf)
{
    for (SEfLayer& Layer : pEf->mLayers)
    {
        if (!Layer.mnInUse)
            continue;
        for (SEfTexture& Stage : Layer.mStages)
            if (Stage.mpTexture && !Stage.mnLightmapStage)
                return Stage.mpTexture;
    }
    // This fallback ignores mnInUse and can be null, so the caller tests the result.
    return pEf->mLayers[0].mStages[0].mpTexture;
}

void fDrawPoints(CRender3DOpenGL& Renderer, GLenum nMode, const float* pXYZ, int nCount, const float* pColor,
                 int nState)
{
    // State and colour are set before pglBegin because GL accepts no state changes between
    // pglBegin and pglEnd. The colour stays current afterwards.
    Renderer.mfState(f2DState(nState));
    pglColor4fv(pColor);
    pglBegin(nMode);
    for (int i = 0; i < nCount; ++i)
        pglVertex3fv(pXYZ + 3 * i);
    pglEnd();
}
}  // namespace

void CRender3DOpenGL::mfClearScreen(float fRed, float fGreen, float fBlue, float fAlpha, int nFlags)
{
    pglClearColor(fRed, fGreen, fBlue, fAlpha);
    // Bit 0 of nFlags clears colour and bit 1 clears depth, so 3 clears both and 0 clears neither.
    GLbitfield nMask = 0;
    if (nFlags & 1)
        nMask |= GL_COLOR_BUFFER_BIT;
    if (nFlags & 2)
        nMask |= GL_DEPTH_BUFFER_BIT;
    pglClear(nMask);
}

void CRender3DOpenGL::mfDrawPoints(float* pXYZ, int nCount, float* pColor, int nFlags)
{
    fDrawPoints(*this, GL_POINTS, pXYZ, nCount, pColor, nFlags);
}

void CRender3DOpenGL::mfDrawLineStrip(float* pXYZ, int nCount, float* pColor, int nFlags)
{
    fDrawPoints(*this, GL_LINE_STRIP, pXYZ, nCount, pColor, nFlags);
}

// Stretches the whole bound texture over the rectangle in the current colour; it sets neither
// texture nor colour itself.
int CRender3DOpenGL::mfDrawPic(int nX, int nY, int nWidth, int nHeight, int nFlags)
{
    GUARDED_BEGIN
    mfState(f2DState(nFlags));
    pglBegin(GL_QUADS);
    pglTexCoord2i(0, 0);
    pglVertex2i(nX, nY);
    pglTexCoord2i(1, 0);
    pglVertex2i(nX + nWidth, nY);
    pglTexCoord2i(1, 1);
    pglVertex2i(nX + nWidth, nY + nHeight);
    pglTexCoord2i(0, 1);
    pglVertex2i(nX, nY + nHeight);
    pglEnd();
    // The texture is unbound after each picture, so a second picture needs its own bind even when
    // it uses the same texture.
    GL_Bind(0);
    return 1;
    GUARDED_END("CRender3DOpenGL::mfDrawPic")
}

int CRender3DOpenGL::mfDrawPicForTex(STexPic* pTex, int nX, int nY, int nWidth, int nHeight, int nFlags)
{
    GUARDED_BEGIN
    mfState(f2DState(nFlags));
    // Expects a loaded record; mfDrawPicForTexName turns a failed load away before it gets here.
    GL_Bind(fGLTex(pTex)->mnBind);
    return mfDrawPic(nX, nY, nWidth, nHeight, nFlags);
    GUARDED_END("CRender3DOpenGL::mfDrawPicForTex")
}

int CRender3DOpenGL::mfDrawPicForTexName(const char* szName, int nX, int nY, int nWidth, int nHeight, int nFlags)
{
    GUARDED_BEGIN
    STexPic* pTex = GL_LoadTexture(szName, PIC_FLAGS, 0, -1);
    if (!pTex)
        return 0;
    return mfDrawPicForTex(pTex, nX, nY, nWidth, nHeight, nFlags);
    GUARDED_END("CRender3DOpenGL::mfDrawPicForTexName")
}

int CRender3DOpenGL::mfDrawPartialPicForTex(STexPic* pTex, int* pDest, int* pSource, float* pColor, int nFlags)
{
    GUARDED_BEGIN
    STexPicGL* pRecord = fGLTex(pTex);
    GL_Bind(pRecord->mnBind);
    const float W = static_cast<float>(pRecord->mnSrcWidth), H = static_cast<float>(pRecord->mnSrcHeight);
    // A negative size stands for the full source size, whatever the offset, and is written back
    // into the caller's array.
    if (pSource[2] < 0)
        pSource[2] = pRecord->mnSrcWidth;
    if (pSource[3] < 0)
        pSource[3] = pRecord->mnSrcHeight;
    // Source pixels become fractions of the source picture: {64, 32, 128, 64} of a 256 by 128
    // picture gives s from 0.25 to 0.75 and t from 0.25 to 0.75.
    const float s0 = pSource[0] / W, t0 = pSource[1] / H;
    const float s1 = (pSource[0] + pSource[2]) / W, t1 = (pSource[1] + pSource[3]) / H;
    unsigned int nWord;
    // Values 0 to 3 are small codes: bit 0 picks the state word and bit 1 the use of pColor, which
    // is not read for 0 and 1. Other values are passed to mfState as a complete state word, with
    // nothing added, and use pColor.
    if (nFlags >= 0 && nFlags <= 3)
    {
        nWord = (nFlags & 1) ? STATE_2D : STATE_NO_DEPTH_TEST;
        if (nFlags & 2)
            pglColor4fv(pColor);
        else
            pglColor4f(1, 1, 1, 1);
    }
    else
    {
        pglColor4fv(pColor);
        nWord = static_cast<unsigned int>(nFlags);
    }
    mfState(nWord);
    const int x0 = pDest[0], y0 = pDest[1], x1 = pDest[0] + pDest[2], y1 = pDest[1] + pDest[3];
    pglBegin(GL_QUADS);
    pglTexCoord2f(s0, t0);
    pglVertex2i(x0, y0);
    pglTexCoord2f(s1, t0);
    pglVertex2i(x1, y0);
    pglTexCoord2f(s1, t1);
    pglVertex2i(x1, y1);
    pglTexCoord2f(s0, t1);
    pglVertex2i(x0, y1);
    pglEnd();
    if (mnBoundTexture[mnCurUnit])
        GL_Bind(0);
    // Codes 2 and 3 put white back, since mfDrawPic draws in the current colour and would
    // otherwise inherit the tint.
    if (nFlags & 2)
        pglColor4f(1, 1, 1, 1);
    return 1;
    GUARDED_END("CRender3DOpenGL::mfDrawPartialPicForTex")
}

int CRender3DOpenGL::mfFindPic(const char* szName, int)
{
    GUARDED_BEGIN
    STexPic* pTex = GL_LoadTexture(szName, PIC_FLAGS, 0, -1);
    // Returns the record's slot, or 0 when the load fails; the second parameter is ignored.
    return pTex ? pTex->mnSlot : 0;
    GUARDED_END("CRender3DOpenGL::mfFindPic")
}

int CRender3DOpenGL::mfDrawEf(SEffector* pEf, int nX, int nY, int nWidth, int nHeight, float* pColor)
{
    GUARDED_BEGIN
    const int Dest[4] = {nX, nY, nWidth, nHeight};
    const float ST[4] = {0, 0, 1, 1};
    fAddEffectorQuad(*this, pEf, Dest, fColorBytes(pColor), ST);
    return 1;
    GUARDED_END("CRender3DOpenGL::mfDrawEf")
}

int CRender3DOpenGL::mfDrawPartialEf(SEffector* pEf, int* pDest, int* pSource, float* pColor, float fSScale,
                                     float fTScale)
{
    GUARDED_BEGIN
    const uint32_t nColor = fColorBytes(pColor);
    float ST[4];
    // A zero fSScale means pSource is in pixels of the effector's own picture. Otherwise the
    // scales turn source units into texture coordinates: with 1/256, an offset of 64 and a width
    // of 128 give 0.25 to 0.75.
    if (fSScale == 0.0f)
    {
        STexPic* pTex = fEffectorPicture(pEf);
        // Without a picture there is no size to divide by, so nothing is queued, yet the call
        // still reports 1.
        if (!pTex)
            return 1;
        const STexPicGL* pRecord = fGLTex(pTex);
        const float W = static_cast<float>(pRecord->mnSrcWidth), H = static_cast<float>(pRecord->mnSrcHeight);
        if (pSource[2] < 0)
            pSource[2] = pRecord->mnSrcWidth;
        if (pSource[3] < 0)
            pSource[3] = pRecord->mnSrcHeight;
        ST[0] = pSource[0] / W;
        ST[1] = pSource[1] / H;
        ST[2] = (pSource[0] + pSource[2]) / W;
        ST[3] = (pSource[1] + pSource[3]) / H;
    }
    else
    {
        // The full extent is the inverse of the scale, cut to a whole number: 1/256 gives 256. It
        // is written back to the caller here too.
        if (pSource[2] < 0)
            pSource[2] = static_cast<int>(1.0f / fSScale);
        if (pSource[3] < 0)
            pSource[3] = static_cast<int>(1.0f / fTScale);
        ST[0] = pSource[0] * fSScale;
        ST[1] = pSource[1] * fTScale;
        ST[2] = (pSource[0] + pSource[2]) * fSScale;
        ST[3] = (pSource[1] + pSource[3]) * fTScale;
    }
    fAddEffectorQuad(*this, pEf, pDest, nColor, ST);
    return 1;
    GUARDED_END("CRender3DOpenGL::mfDrawPartialEf")
}
