// Reads of the Direct3D driver: a texture's pixels (slot 43) and the frame
// on the primary surface (slot 44).
#include <cstring>

#include "Core/Guard.h"
#include "Core/HostTable.h"
#include "RenderDll/Corvane_dll/D3DErrors.h"
#include "RenderDll/Corvane_dll/D3DTexRecords.h"
#include "RenderDll/Corvane_dll/Render3DD3D.h"

namespace
{
// One colour channel of a pixel format: its mask, the zero bits below it and
// the bits missing to 8.
struct SChannel
{
    DWORD mnMask;
    int mnShift;
    int mnWiden;

    // Finds the position and width of the mask's run of set bits. The 16-bit green mask 0x07E0
    // gives mnShift 5 and 6 bits, so mnWiden becomes 2. A mask wider than 8 bits gives a negative
    // mnWiden, which mfRead treats as a shift to the right.
    explicit SChannel(DWORD nMask) : mnMask(nMask), mnShift(0), mnWiden(8)
    {
        // An empty mask has no set bit for the loop below to stop at. It leaves here with mnShift
        // 0, and mfRead then returns 0 for each pixel.
        if (!nMask)
            return;
        while (!((nMask >> mnShift) & 1))
            ++mnShift;
        int nBits = 0;
        for (DWORD n = nMask >> mnShift; n & 1; n >>= 1)
            ++nBits;
        mnWiden = 8 - nBits;
    }

    uint32_t mfRead(uint32_t nPixel) const
    {
        uint32_t n = (nPixel & mnMask) >> mnShift;
        // Widening fills the low bits with zeros, so a full 5-bit channel reads as 31 << 3 = 248,
        // not 255.
        return mnWiden >= 0 ? (n << mnWiden) & 0xFF : (n >> -mnWiden) & 0xFF;
    }
};

// Builds the pixel from single bytes, lowest first, so a 3-byte pixel needs no alignment and the
// byte after it, which belongs to the next pixel, is not read.
uint32_t fReadPixel(const uint8_t* p, int nBytes)
{
    uint32_t n = p[0] | p[1] << 8;
    if (nBytes >= 3)
        n |= static_cast<uint32_t>(p[2]) << 16;
    if (nBytes == 4)
        n |= static_cast<uint32_t>(p[3]) << 24;
    return n;
}
}  // namespace

// Returns 0 and leaves the outputs untouched when the slot is unused or its first level has no
// data. Each output pointer may be null if the caller does not want that value.
int CRender3DD3D::mfGetPicForNum(int n, unsigned char** ppPixels, int* pWidth, int* pHeight, int* pBind)
{
    GUARDED_BEGIN
    if (n < 0 || n >= MAX_TEXTURES || !gTextures[n] || !gTextures[n]->mbUsed)
        return 0;
    // An alias of texture 0 shows texture 0's levels.
    STexPicD3D* pTex = fD3DLevelOwner(fD3DTex(gTextures[n]));
    if (!pTex->mMips.Num() || !(*pTex->mMips(0))->mfHasData())
        return 0;
    if (pWidth)
        *pWidth = pTex->mnWidth;
    if (pHeight)
        *pHeight = pTex->mnHeight;
    // The bind belongs to the texture asked for, while size and pixels come from the owner of the
    // levels.
    if (pBind)
        *pBind = fD3DTex(gTextures[n])->mnBind;
    if (ppPixels)
    {
        // The level holds its own size: at most width x height texels.
        const SMipmap& Level = **pTex->mMips(0);
        const int nBytes = pTex->mnWidth * pTex->mnHeight * 4;
        // The buffer comes from the host's allocator and passes to the caller. It can be null even
        // though the method returns 1, so the pointer needs its own test.
        uint8_t* pOut = nBytes > 0 ? static_cast<uint8_t*>(gHost.mMemory->mfAlloc(nBytes, "malloc")) : nullptr;
        if (pOut)
        {
            // The level may hold fewer bytes than the texture's size calls for. A 64x64 texture
            // needs 16384 bytes; if the level has 4096, those are copied and the other 12288
            // become zero.
            const int nCopy = Level.mData.mnUse < nBytes ? Level.mData.mnUse : nBytes;
            std::memcpy(pOut, Level.mData.mpData, nCopy);
            std::memset(pOut + nCopy, 0, nBytes - nCopy);
        }
        *ppPixels = pOut;
    }
    return 1;
    GUARDED_END("CRender3DD3D::mfGetPicForNum")
}

// Writes one 32-bit value per screen pixel, top row first, with red in the lowest byte and the
// highest byte zero. pDest must hold mnScreenWidth * mnScreenHeight * 4 bytes, and it stays
// unwritten if the lock fails or the surface is not 16, 24 or 32 bits deep.
void CRender3DD3D::mfReadPixels(unsigned char* pDest)
{
    GUARDED_BEGIN
    if (!mPrimarySurface7)
        return;
    DDSURFACEDESC2 Desc;
    std::memset(&Desc, 0, sizeof(Desc));
    Desc.dwSize = sizeof(Desc);
    RECT Client;
    RECT* pRect = nullptr;
    if (!mbFullScreen)
    {
        // In a window the primary surface is the whole desktop, so the client area is turned into
        // screen coordinates. Lock then returns a pointer to the top left pixel of that rectangle.
        POINT TopLeft = {0, 0}, BottomRight = {mnScreenWidth, mnScreenHeight};
        ClientToScreen(mhWnd, &TopLeft);
        ClientToScreen(mhWnd, &BottomRight);
        Client = {TopLeft.x, TopLeft.y, BottomRight.x, BottomRight.y};
        pRect = &Client;
    }
    HRESULT nResult = mPrimarySurface7->Lock(pRect, &Desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr);
    if (FAILED(nResult))
    {
        if (nResult != DDERR_SURFACELOST)
            gHost.mConsole->mfLog(3, "D3D Driver: Lock on primary failed (%s)\n", D3DErrorName(nResult));
        return;
    }
    const int nBits = static_cast<int>(Desc.ddpfPixelFormat.dwRGBBitCount);
    if (nBits == 16 || nBits == 24 || nBits == 32)
    {
        const SChannel Red(Desc.ddpfPixelFormat.dwRBitMask), Green(Desc.ddpfPixelFormat.dwGBitMask),
            Blue(Desc.ddpfPixelFormat.dwBBitMask);
        const int nBytes = nBits / 8;
        uint32_t* pOut = reinterpret_cast<uint32_t*>(pDest);
        for (int y = 0; y < mnScreenHeight; ++y)
        {
            // lPitch is the distance between rows in bytes and can be larger than the width of a
            // row in pixels.
            const uint8_t* pRow = static_cast<const uint8_t*>(Desc.lpSurface) + y * Desc.lPitch;
            for (int x = 0; x < mnScreenWidth; ++x)
            {
                const uint32_t nPixel = fReadPixel(pRow + x * nBytes, nBytes);
                uint32_t r = Red.mfRead(nPixel), g = Green.mfRead(nPixel), b = Blue.mfRead(nPixel);
                // A hardware gamma ramp acts on the way to the monitor and does not alter the
                // surface, so the table is applied here to the values read.
                if (mGammaControl)
                {
                    r = mGammaTable[r];
                    g = mGammaTable[g];
                    b = mGammaTable[b];
                }
                *pOut++ = r | g << 8 | b << 16;
            }
        }
    }
    // Runs for unsupported depths too, since the surface is locked by then. It takes the same
    // rectangle that was given to Lock.
    mPrimarySurface7->Unlock(pRect);
    GUARDED_END("CRender3DD3D::mfReadPixels")
}
