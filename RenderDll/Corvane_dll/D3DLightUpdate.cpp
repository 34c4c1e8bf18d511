// Light-style changes of a lightmap block: the static texels plus every
// pending contribution, over the union rectangle of the contributions.
#include <cstring>

#include "RenderDll/Corvane_dll/D3DLight.h"
#include "RenderDll/Corvane_dll/D3DTextures.h"
#include "RenderDll/Corvane_dll/Render3DD3D.h"

namespace
{
// Sized for one whole block: nothing is allocated per update.
float gSums[LIGHTMAP_SIZE * LIGHTMAP_SIZE * 3];
uint8_t gPicture[LIGHTMAP_BLOCK_BYTES];

struct SRect
{
    int mnLeft = 9999, mnTop = 9999, mnRight = 0, mnBottom = 0;
};

// A record whose rectangle leaves the block would write past the buffers.
bool fInsideBlock(const SSurfaceLightStyle& Style)
{
    return Style.mnX >= 0 && Style.mnY >= 0 && Style.mnWidth >= 0 && Style.mnHeight >= 0 &&
           Style.mnWidth <= LIGHTMAP_SIZE - Style.mnX && Style.mnHeight <= LIGHTMAP_SIZE - Style.mnY;
}

SRect fUnionRect(const SSurfaceLightStyle* pList)
{
    SRect R;
    for (const SSurfaceLightStyle* p = pList; p; p = p->mpNext)
    {
        if (!fInsideBlock(*p))
            continue;
        if (p->mnX < R.mnLeft)
            R.mnLeft = p->mnX;
        if (p->mnY < R.mnTop)
            R.mnTop = p->mnY;
        if (p->mnX + p->mnWidth > R.mnRight)
            R.mnRight = p->mnX + p->mnWidth;
        if (p->mnY + p->mnHeight > R.mnBottom)
            R.mnBottom = p->mnY + p->mnHeight;
    }
    return R;
}

// A contribution's bytes are red, green, blue as the world pack stores
// them, while the static texels it adds to were put in the device's order
// by the world loader (red and blue exchanged under gSwapRB): its red goes
// to the red sum, wherever that lies.
void fAddContribution(const SSurfaceLightStyle& Style, const SRect& R, int w)
{
    if (!Style.mpData)
        return;
    const float Scale[3] = {Style.mfRed, Style.mfGreen, Style.mfBlue};
    const int Sum[3] = {gSwapRB ? 2 : 0, 1, gSwapRB ? 0 : 2};
    for (int v = 0; v < Style.mnHeight; ++v)
    {
        const uint8_t* pSrc = Style.mpData + static_cast<size_t>(v) * Style.mnWidth * 3;
        float* pSum = gSums + (static_cast<size_t>(Style.mnY - R.mnTop + v) * w + (Style.mnX - R.mnLeft)) * 3;
        for (int u = 0; u < Style.mnWidth; ++u, pSrc += 3, pSum += 3)
            for (int c = 0; c < 3; ++c)
                pSum[Sum[c]] += pSrc[c] * Scale[c];
    }
}

// Truncated, negatives to 0; above 255 the three are scaled so that the
// brightest becomes 255 and the hue stays.
void fToTexel(const float* pSum, uint8_t* pTexel)
{
    int c[3];
    int nMax = 0;
    for (int i = 0; i < 3; ++i)
    {
        c[i] = static_cast<int>(pSum[i]);
        if (c[i] < 0)
            c[i] = 0;
        if (c[i] > nMax)
            nMax = c[i];
    }
    for (int i = 0; i < 3; ++i)
        pTexel[i] = static_cast<uint8_t>(nMax > 255 ? c[i] * 255 / nMax : c[i]);
    pTexel[3] = 255;
}
}  // namespace

int CLightD3D::mfUpdateBlock(int nBlock, int nTexture, SSurfaceLightStyle* pList)
{
    const uint8_t* pStatic = fD3DStaticLightmap(nBlock);
    const SRect R = fUnionRect(pList);
    const int w = R.mnRight - R.mnLeft, h = R.mnBottom - R.mnTop;
    if (!pStatic || w <= 0 || h <= 0)
        return 0;

    for (int j = 0; j < h; ++j)
    {
        const uint8_t* pSrc = pStatic + (static_cast<size_t>(R.mnTop + j) * LIGHTMAP_SIZE + R.mnLeft) * 4;
        float* pSum = gSums + static_cast<size_t>(j) * w * 3;
        for (int i = 0; i < w; ++i, pSrc += 4, pSum += 3)
        {
            pSum[0] = pSrc[0];
            pSum[1] = pSrc[1];
            pSum[2] = pSrc[2];
        }
    }
    for (const SSurfaceLightStyle* p = pList; p; p = p->mpNext)
        if (fInsideBlock(*p))
            fAddContribution(*p, R, w);
    for (int t = 0; t < w * h; ++t)
        fToTexel(gSums + t * 3, gPicture + t * 4);

    D3D_UpdateSubImage(nTexture, gPicture, 0, R.mnLeft, R.mnTop, w, h);
    if (gRenderD3D)
        gRenderD3D->mfBindTexture(nTexture, 0);
    return 1;
}
