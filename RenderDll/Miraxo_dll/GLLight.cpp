/*
 * Keeps a 128 x 128 texture for each uploaded lightmap block and mixes changing light into it. A
 * build runs mfBeginBuild, then mfUploadBlock per block, then mfEndBuild; the count
 * gNumLightmapTextures is both the index of the next block and the offset of its GL name. The
 * upload also keeps the address of the block's static texels, so that mfUpdateBlock can later
 * start from them, add the light styles and send just the touched rectangle. mfBuildTexImage
 * enters the textures in the shared texture table without uploading pixels.
 */
#include "RenderDll/Miraxo_dll/GLLight.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "Core/HostTable.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "RenderDll/Miraxo_dll/GLProcs.h"
#include "RenderDll/Miraxo_dll/GLTexShared.h"
#include "platform/crt/Crt.h"

unsigned int gLightmapNameBase;
int gLightmapComponents;

namespace
{
constexpr int LIGHTMAP_SIZE = 128;
constexpr int LIGHTMAP_BYTES = LIGHTMAP_SIZE * LIGHTMAP_SIZE * 4;

// The static texels of each block uploaded since the last build began.
const uint8_t* gStaticBlocks[MAX_LIGHTSURFS];

// Working buffers of a block update: sums and result.
float gSums[LIGHTMAP_SIZE * LIGHTMAP_SIZE][3];
uint8_t gResult[LIGHTMAP_BYTES];

// Clamps the lower end alone: mfUpdateBlock has already scaled the brightest channel down to 255
// before it calls this.
uint8_t fClampedByte(int n) { return static_cast<uint8_t>(n < 0 ? 0 : n); }
}  // namespace

STexPic* CLightOGL::mfBuildTexImage(const char* szName, int nWidth, int nHeight, unsigned int nBind)
{
    for (int i = 0; i < gNumTextures; ++i)
    {
        STexPicGL* pTex = fGLTex(gTextures[i]);
        if (!pTex || _stricmp(pTex->msFullName, szName))
            continue;
        // A live record comes back unchanged, so its size and GL name stay as they were even if
        // the arguments differ.
        if (pTex->mbUsed)
            return pTex;
        // An unused record of this name is not revived here; the slot search below may pick it or
        // an earlier free one.
        break;
    }
    int nSlot = 0;
    // Stops at the first empty or unused slot. If the slots below gNumTextures are all in use,
    // nSlot ends equal to it and the record is appended.
    while (nSlot < gNumTextures && gTextures[nSlot] && gTextures[nSlot]->mbUsed)
        ++nSlot;
    if (nSlot >= MAX_TEXTURES)
    {
        gHost.mConsole->mfFatal("CLight::mfBuildTexImage: too many textures");
        return nullptr;
    }
    STexPicGL* pTex = fGLTakeSlot(nSlot);
    if (!pTex)
        return nullptr;
    // A record taken again lets go of what it owned.
    fGLSetOwned(pTex->mpPalette, nullptr);
    fGLSetOwned(pTex->mpIndices, nullptr);
    fGLSetOwned(pTex->mpAlphaMap, nullptr);
    // Must come after the owned arrays are released, because clearing the record wipes their
    // addresses.
    std::memset(static_cast<void*>(pTex), 0, sizeof(*pTex));
    fGLCopyName(pTex->msName, sizeof(pTex->msName), szName);
    fGLCopyName(pTex->msFullName, sizeof(pTex->msFullName), szName);
    pTex->mnSlot = nSlot;
    pTex->mnFlags = std::strncmp(pTex->msName, "$lightmap", 9) ? 0 : GLTEXF_LIGHTMAP;
    pTex->mnWidth = pTex->mnSrcWidth = nWidth;
    pTex->mnHeight = pTex->mnSrcHeight = nHeight;
    pTex->mbUsed = 1;
    pTex->mnBind = nBind;
    pTex->mnPixelType = 3;
    fGLCountSlot(nSlot);
    return pTex;
}

// Unit 1 stays selected until mfEndBuild, so the uploads in between bind their textures there. The
// block count restarts at 0, which makes a rebuild use the same GL names from the base on.
void CLightOGL::mfBeginBuild(void*)
{
    gFrameCounter = 1;
    GL_EnableMultitexture(1);
    GL_SelectTexture(1);
    if (!gLightmapNameBase)
        gLightmapNameBase = GL_LIGHTMAP_NAME_BASE;
    gNumLightmapTextures = 0;
    gLightmapComponents = 3;
    std::fill(std::begin(gStaticBlocks), std::end(gStaticBlocks), nullptr);
}

// pRGBA must hold 128 * 128 * 4 = 65536 bytes and stay valid after the call: the address is kept,
// not the texels, and mfUpdateBlock reads through it.
void CLightOGL::mfUploadBlock(unsigned char* pRGBA)
{
    const int n = gNumLightmapTextures;
    if (n >= MAX_LIGHTSURFS)
    {
        gHost.mConsole->mfFatal("CLightOGL::mfUploadBlock() - MAX_LIGHTSURFS exceeded\n");
        return;
    }
    const unsigned int nName = gLightmapNameBase + n;
    GL_Bind(nName);
    // Just level 0 is supplied, so the default mipmapping filter would leave the texture
    // incomplete.
    pglTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    pglTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    pglTexImage2D(GL_TEXTURE_2D, 0, gLightmapComponents, LIGHTMAP_SIZE, LIGHTMAP_SIZE, 0, GL_RGBA,
                  GL_UNSIGNED_BYTE, pRGBA);
    char szName[32];
    std::snprintf(szName, sizeof(szName), "$lightmap%d", n);
    STexPic* pTex = mfBuildTexImage(szName, LIGHTMAP_SIZE, LIGHTMAP_SIZE, nName);
    gLightmapTextures[n] = pTex;
    if (pTex)
        fGLTex(pTex)->mnLightmap = n;
    gStaticBlocks[n] = pRGBA;
    gNumLightmapTextures = n + 1;
    if (gNumLightmapTextures == MAX_LIGHTSURFS)
        gHost.mConsole->mfFatal("CLightOGL::mfUploadBlock() - MAX_LIGHTSURFS exceeded\n");
}

void CLightOGL::mfEndBuild()
{
    GL_SelectTexture(0);
    GL_EnableMultitexture(0);
}

// Rectangles are kept inside the block: the records come from world files.
int CLightOGL::mfUpdateBlock(int nBlock, int nTexture, SSurfaceLightStyle* pList)
{
    // Union of the style rectangles, clipped to the block: x 10 width 20 and x 25 width 16 give
    // nLeft 10, nRight 41 and w 31. An empty list leaves w at 0 - 9999, so the call returns 0
    // before it touches GL.
    int nLeft = 9999, nTop = 9999, nRight = 0, nBottom = 0;
    for (const SSurfaceLightStyle* p = pList; p; p = p->mpNext)
    {
        nLeft = std::min(nLeft, std::max(p->mnX, 0));
        nTop = std::min(nTop, std::max(p->mnY, 0));
        nRight = std::max(nRight, std::min(p->mnX + p->mnWidth, LIGHTMAP_SIZE));
        nBottom = std::max(nBottom, std::min(p->mnY + p->mnHeight, LIGHTMAP_SIZE));
    }
    const int w = nRight - nLeft, h = nBottom - nTop;
    if (w <= 0 || h <= 0)
        return 0;

    // A block number outside the uploaded range gets a base of zero, so the styles alone light it.
    const uint8_t* pStatic = nBlock >= 0 && nBlock < gNumLightmapTextures ? gStaticBlocks[nBlock] : nullptr;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
        {
            // The sums are packed w texels to a row, as the final upload expects, while the static
            // block is read with its full 128-texel stride.
            float* s = gSums[j * w + i];
            const uint8_t* t = pStatic ? pStatic + 4 * ((nTop + j) * LIGHTMAP_SIZE + nLeft + i) : nullptr;
            for (int c = 0; c < 3; ++c)
                s[c] = t ? t[c] : 0.0f;
        }
    for (const SSurfaceLightStyle* p = pList; p; p = p->mpNext)
    {
        // A style without samples has still widened the rectangle, so its area is rewritten with
        // the light of the others.
        if (!p->mpData)
            continue;
        const float Color[3] = {p->mfRed, p->mfGreen, p->mfBlue};
        for (int v = 0; v < p->mnHeight; ++v)
            for (int u = 0; u < p->mnWidth; ++u)
            {
                // Moves the sample into the union rectangle. With mnX = -2 and nLeft = 0, columns
                // u = 0 and 1 fall at -2 and -1 and are skipped, and u = 2 lands on column 0.
                const int x = p->mnX - nLeft + u, y = p->mnY - nTop + v;
                if (x < 0 || y < 0 || x >= w || y >= h)
                    continue;
                const uint8_t* d = p->mpData + 3 * (v * p->mnWidth + u);
                for (int c = 0; c < 3; ++c)
                    gSums[y * w + x][c] += d[c] * Color[c];
            }
    }
    for (int k = 0; k < w * h; ++k)
    {
        int r = static_cast<int>(gSums[k][0]), g = static_cast<int>(gSums[k][1]), b = static_cast<int>(gSums[k][2]);
        r = std::max(r, 0), g = std::max(g, 0), b = std::max(b, 0);
        const int nMax = std::max({r, g, b});
        // Scaling the three channels by one factor keeps their ratio, which clamping them one by
        // one would not: (510, 255, 100) becomes (255, 127, 50).
        if (nMax > 255)
        {
            const float fScale = 255.0f / static_cast<float>(nMax);
            r = static_cast<int>(r * fScale), g = static_cast<int>(g * fScale), b = static_cast<int>(b * fScale);
        }
        uint8_t* o = gResult + 4 * k;
        o[0] = fClampedByte(r), o[1] = fClampedByte(g), o[2] = fClampedByte(b), o[3] = 255;
    }
    GL_Bind(static_cast<unsigned int>(nTexture));
    pglTexSubImage2D(GL_TEXTURE_2D, 0, nLeft, nTop, w, h, GL_RGBA, GL_UNSIGNED_BYTE, gResult);
    return 1;
}
