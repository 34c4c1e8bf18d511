// The 2D overlay of the Direct3D driver: pictures as screen rectangles,
// effectors as client-polygon quads, points and line strips, screen clears.
#include <cstring>

#include "Core/Guard.h"
#include "RenderDll/Common/Render/BackendHooks.h"
#include "RenderDll/Common/Effectors/EffectorRecord.h"
#include "RenderDll/Common/View/RenderView.h"
#include "RenderDll/Corvane_dll/D3DColor.h"
#include "RenderDll/Corvane_dll/D3DErrors.h"
#include "RenderDll/Corvane_dll/D3DState.h"
#include "RenderDll/Corvane_dll/D3DTexLoad.h"
#include "RenderDll/Corvane_dll/D3DTexPic.h"
#include "RenderDll/Corvane_dll/Render3DD3D.h"

namespace
{
constexpr uint32_t PICTURE_WHITE = 0xFFFFFFFFu;
constexpr DWORD PICTURE_DRAW_FLAGS = D3DDP_DONOTUPDATEEXTENTS | D3DDP_DONOTLIGHT;
constexpr unsigned int PICTURE_LOAD_FLAGS = 0x4003;

// A texture-coordinate rectangle s0, t0, s1, t1.
struct STexRect
{
    float mfS0, mfT0, mfS1, mfT1;
};

// Source rectangle {x, y, w, h} in texels of a W x H image; a negative width
// or height becomes the image's, in the caller's array too.
STexRect fSourceRect(int* pSource, int nWidth, int nHeight)
{
    // With a 256 x 128 image, {0, 0, -1, -1} becomes {0, 0, 256, 128} and yields 0, 0, 1, 1. Only
    // negatives are replaced, so a width of zero stays an empty rectangle.
    if (pSource[2] < 0)
        pSource[2] = nWidth;
    if (pSource[3] < 0)
        pSource[3] = nHeight;
    // The sizes are made floating point so that the divisions below keep their fractions: {64, 32,
    // 128, 64} of a 256 x 128 image gives 0.25, 0.25, 0.75, 0.75.
    const float fW = static_cast<float>(nWidth), fH = static_cast<float>(nHeight);
    return {pSource[0] / fW, pSource[1] / fH, (pSource[0] + pSource[2]) / fW,
            (pSource[1] + pSource[3]) / fH};
}

// The picture's four corners, down the left edge and back up the right.
void fDrawPicture(CRender3DD3D* pRenderer, int nX, int nY, int nWidth, int nHeight, const STexRect& Tex,
                  uint32_t nColor, DWORD nFlags)
{
    // All four corners share one depth taken from the projection of gCurView, so the current view
    // must be in place before a picture is drawn.
    const float fZ = gCurView.mProjection[10] + gCurView.mProjection[14];
    const float fX0 = static_cast<float>(nX), fY0 = static_cast<float>(nY);
    const float fX1 = static_cast<float>(nX + nWidth), fY1 = static_cast<float>(nY + nHeight);
    // The zero initialiser covers the specular member, which the loop below does not set.
    D3DTLVERTEX Verts[4] = {};
    const float Corners[4][4] = {{fX0, fY0, Tex.mfS0, Tex.mfT0},
                                 {fX0, fY1, Tex.mfS0, Tex.mfT1},
                                 {fX1, fY1, Tex.mfS1, Tex.mfT1},
                                 {fX1, fY0, Tex.mfS1, Tex.mfT0}};
    for (int i = 0; i < 4; ++i)
    {
        Verts[i].sx = Corners[i][0];
        Verts[i].sy = Corners[i][1];
        Verts[i].sz = fZ;
        // These vertices are already in screen space; a reciprocal w of one at every corner keeps
        // the texture mapping free of perspective.
        Verts[i].rhw = 1.0f;
        Verts[i].color = nColor;
        Verts[i].tu = Corners[i][2];
        Verts[i].tv = Corners[i][3];
    }
    // The fan makes triangles 0-1-2 and 0-2-3 out of the four corners, so their order in the table
    // matters.
    pRenderer->mfDrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_TLVERTEX, Verts, 4, nFlags);
}

// The state word of slots 25, 26 and 31: the 2D blend with bit 0, else the
// flags themselves with the depth test off.
unsigned int fFlagsStateWord(int nFlags)
{
    // Bit 0 discards the other flags: 3 gives plain STATE_WORD_2D, while 2 gives 2 |
    // STATE_WORD_2D_OPAQUE.
    return (nFlags & 1) ? STATE_WORD_2D : static_cast<unsigned int>(nFlags) | STATE_WORD_2D_OPAQUE;
}

// A client-polygon vertex: x, y, z, packed colour, s, t.
void fSetQuadVertex(float* pOut, int nX, int nY, uint32_t nColor, float fS, float fT)
{
    pOut[0] = static_cast<float>(nX);
    pOut[1] = static_cast<float>(nY);
    pOut[2] = 0.0f;
    // The colour's bits are copied unchanged into the float slot; an ordinary conversion to float
    // would round the number and destroy the packed channels.
    std::memcpy(&pOut[3], &nColor, sizeof nColor);
    pOut[4] = fS;
    pOut[5] = fT;
}

// The texture slot 38 measures its source rectangle against: the first
// stage over the used layers with a texture that is not a lightmap, else
// the first stage of the first layer.
STexPic* fEffectorPicture(SEffector* pEffector)
{
    for (SEfLayer& Layer : pEffector->mLayers)
    {
        if (!Layer.mnInUse)
            continue;
        for (SEfTexture& Stage : Layer.mStages)
            if (Stage.mpTexture && !Stage.mnLightmapStage)
                return Stage.mpTexture;
    }
    // This can be null, so mfDrawPartialEf tests the result before asking for its size.
    return pEffector->mLayers[0].mStages[0].mpTexture;
}

// Shared body of mfDrawPoints and mfDrawLineStrip. Positions come in as packed x, y, z triples and
// go to the device untransformed, so its current matrices apply, unlike the screen-space vertices
// of fDrawPicture.
void fDrawVertexList(CRender3DD3D* pRenderer, D3DPRIMITIVETYPE eType, const float* pXYZ, int nCount,
                     const float* pColor, int nFlags)
{
    // An empty list or a lost device returns before the render state is touched.
    if (nCount < 1 || !pRenderer->mDirect3DDevice7)
        return;
    D3DLVERTEX* pVerts = new D3DLVERTEX[nCount];
    if (!pVerts)
    {
        fD3DNoMemory("vertices");
        return;
    }
    pRenderer->mfState(fFlagsStateWord(nFlags));
    const uint32_t nColor = fD3DPackColor(pColor);
    for (int i = 0; i < nCount; ++i)
    {
        // Clearing the whole vertex first gives the specular colour and texture coordinates, which
        // are not filled in below, a defined value of zero.
        pVerts[i] = D3DLVERTEX{};
        pVerts[i].x = pXYZ[3 * i];
        pVerts[i].y = pXYZ[3 * i + 1];
        pVerts[i].z = pXYZ[3 * i + 2];
        pVerts[i].color = nColor;
    }
    pRenderer->mfDrawPrimitive(eType, D3DFVF_LVERTEX, pVerts, nCount, PICTURE_DRAW_FLAGS);
    delete[] pVerts;
}
}  // namespace

// Stretches the whole texture over the rectangle. A null texture is not an error: the binding is
// skipped and whatever is bound already gets drawn. The result is 1 even without a device, and the
// last argument is ignored.
int CRender3DD3D::mfDrawPicForTex(STexPic* pTex, int nX, int nY, int nWidth, int nHeight, int)
{
    GUARDED_BEGIN
    if (!mDirect3DDevice7)
        return 1;
    mfState(STATE_WORD_2D_OPAQUE);
    if (pTex)
        mfBindTexture(fD3DTex(pTex)->mnBind, 0);
    fDrawPicture(this, nX, nY, nWidth, nHeight, {0.0f, 0.0f, 1.0f, 1.0f}, PICTURE_WHITE,
                 PICTURE_DRAW_FLAGS);
    return 1;
    GUARDED_END("CRender3DD3D::mfDrawPicForTex")
}

// Binds nothing itself, so the caller has to bind the wanted texture beforehand.
int CRender3DD3D::mfDrawPic(int nX, int nY, int nWidth, int nHeight, int)
{
    GUARDED_BEGIN
    if (!mDirect3DDevice7)
        return 1;
    mfState(STATE_WORD_2D_OPAQUE);
    fDrawPicture(this, nX, nY, nWidth, nHeight, {0.0f, 0.0f, 1.0f, 1.0f}, PICTURE_WHITE,
                 PICTURE_DRAW_FLAGS);
    return 1;
    GUARDED_END("CRender3DD3D::mfDrawPic")
}

// Draws a part of the texture, measured in texels of mnSrcWidth x mnSrcHeight. pSource must be
// writable, because negative sizes in it are replaced.
int CRender3DD3D::mfDrawPartialPicForTex(STexPic* pTex, int* pDest, int* pSource, float* pColor, int nFlags)
{
    GUARDED_BEGIN
    if (!mDirect3DDevice7 || !pTex)
        return 1;
    STexPicD3D* pPic = fD3DTex(pTex);
    mfState(fFlagsStateWord(nFlags));
    mfBindTexture(pPic->mnBind, 0);
    const STexRect Tex = fSourceRect(pSource, pPic->mnSrcWidth, pPic->mnSrcHeight);
    // Bit 1 of the flags selects the caller's colour. Without it pColor is not read, and an opaque
    // grey slightly below white, 251 of 255, tints the picture.
    const uint32_t nColor = (nFlags & 2) ? fD3DPackColor(pColor) : fD3DPackColor(251 / 255.0f, 251 / 255.0f,
                                                                                 251 / 255.0f, 1.0f);
    // D3DDP_DONOTCLIP tells the device to skip clipping, so the destination must already lie
    // inside the viewport.
    fDrawPicture(this, pDest[0], pDest[1], pDest[2], pDest[3], Tex, nColor,
                 D3DDP_DONOTCLIP | PICTURE_DRAW_FLAGS);
    return 1;
    GUARDED_END("CRender3DD3D::mfDrawPartialPicForTex")
}

// Zero means that the texture could not be obtained; a lost device still reports 1 through
// mfDrawPicForTex, which also ignores the flags passed on here.
int CRender3DD3D::mfDrawPicForTexName(const char* szName, int nX, int nY, int nWidth, int nHeight, int nFlags)
{
    GUARDED_BEGIN
    STexPic* pTex = D3D_LoadTexture(szName, PICTURE_LOAD_FLAGS, 0, 0, -1);
    if (!pTex)
        return 0;
    return mfDrawPicForTex(pTex, nX, nY, nWidth, nHeight, nFlags);
    GUARDED_END("CRender3DD3D::mfDrawPicForTexName")
}

// Zero stands for a failed load, so callers can't tell it from a texture whose slot is 0.
int CRender3DD3D::mfFindPic(const char* szName, int nFormat)
{
    GUARDED_BEGIN
    STexPic* pTex = D3D_LoadTexture(szName, PICTURE_LOAD_FLAGS, nFormat, 0, -1);
    return pTex ? pTex->mnSlot : 0;
    GUARDED_END("CRender3DD3D::mfFindPic")
}

// Nothing is drawn directly here, hence no device test: the quad goes to mfAddPolygon under the
// effector's id. Its corners run top left, top right, bottom right, bottom left, the opposite way
// round to fDrawPicture.
int CRender3DD3D::mfDrawEf(SEffector* pEffector, int nX, int nY, int nWidth, int nHeight, float* pColor)
{
    GUARDED_BEGIN
    const uint32_t nColor = fD3DPackClientColor(pColor);
    float Verts[4][6];
    fSetQuadVertex(Verts[0], nX, nY, nColor, 0.0f, 0.0f);
    fSetQuadVertex(Verts[1], nX + nWidth, nY, nColor, 1.0f, 0.0f);
    fSetQuadVertex(Verts[2], nX + nWidth, nY + nHeight, nColor, 1.0f, 1.0f);
    fSetQuadVertex(Verts[3], nX, nY + nHeight, nColor, 0.0f, 1.0f);
    mfAddPolygon(pEffector->mnId, 4, &Verts[0][0]);
    return 1;
    GUARDED_END("CRender3DD3D::mfDrawEf")
}

int CRender3DD3D::mfDrawPartialEf(SEffector* pEffector, int* pDest, int* pSource, float* pColor, float fSScale,
                                  float fTScale)
{
    GUARDED_BEGIN
    STexRect Tex;
    // fSScale alone chooses the measure. At zero the rectangle is in texels of the effector's
    // picture and fTScale is ignored; otherwise both scales turn source units into texture
    // coordinates.
    if (fSScale == 0.0f)
    {
        int nWidth = 0, nHeight = 0;
        if (STexPic* pTex = fEffectorPicture(pEffector))
            fBackendSourceSize(pTex, &nWidth, &nHeight);
        Tex = fSourceRect(pSource, nWidth, nHeight);
    }
    else
    {
        // A negative size means one full repeat of the texture: a scale of 1/64 gives 64 units.
        // The cast drops any fraction.
        if (pSource[2] < 0)
            pSource[2] = static_cast<int>(1.0f / fSScale);
        if (pSource[3] < 0)
            pSource[3] = static_cast<int>(1.0f / fTScale);
        // With both scales 1/64, {16, 0, 32, 32} gives s from 0.25 to 0.75 and t from 0 to 0.5.
        Tex = {pSource[0] * fSScale, pSource[1] * fTScale, (pSource[0] + pSource[2]) * fSScale,
               (pSource[1] + pSource[3]) * fTScale};
    }
    const uint32_t nColor = fD3DPackClientColor(pColor);
    const int nX = pDest[0], nY = pDest[1], nX1 = pDest[0] + pDest[2], nY1 = pDest[1] + pDest[3];
    float Verts[4][6];
    fSetQuadVertex(Verts[0], nX, nY, nColor, Tex.mfS0, Tex.mfT0);
    fSetQuadVertex(Verts[1], nX1, nY, nColor, Tex.mfS1, Tex.mfT0);
    fSetQuadVertex(Verts[2], nX1, nY1, nColor, Tex.mfS1, Tex.mfT1);
    fSetQuadVertex(Verts[3], nX, nY1, nColor, Tex.mfS0, Tex.mfT1);
    mfAddPolygon(pEffector->mnId, 4, &Verts[0][0]);
    return 1;
    GUARDED_END("CRender3DD3D::mfDrawPartialEf")
}

void CRender3DD3D::mfDrawPoints(float* pXYZ, int nCount, float* pColor, int nFlags)
{
    GUARDED_BEGIN
    fDrawVertexList(this, D3DPT_POINTLIST, pXYZ, nCount, pColor, nFlags);
    GUARDED_END("CRender3DD3D::mfDrawPoints")
}

// Consecutive points are joined in one colour, so 5 points give 4 segments.
void CRender3DD3D::mfDrawLineStrip(float* pXYZ, int nCount, float* pColor, int nFlags)
{
    GUARDED_BEGIN
    fDrawVertexList(this, D3DPT_LINESTRIP, pXYZ, nCount, pColor, nFlags);
    GUARDED_END("CRender3DD3D::mfDrawLineStrip")
}

// A rectangle count of zero clears the whole target. Only D3DCLEAR_TARGET is set, so depth and
// stencil keep their contents and the 1.0 and 0 passed for them have no effect.
void CRender3DD3D::mfClearScreen(float fRed, float fGreen, float fBlue, float fAlpha, int)
{
    GUARDED_BEGIN
    if (mDirect3DDevice7)
        mDirect3DDevice7->Clear(0, nullptr, D3DCLEAR_TARGET, fD3DPackColor(fRed, fGreen, fBlue, fAlpha), 1.0f, 0);
    GUARDED_END("CRender3DD3D::mfClearScreen")
}
