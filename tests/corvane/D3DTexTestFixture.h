// Texture records in gTextures for the texture tests: made through the
// driver's record allocator, deleted with their levels after each test, and
// the d3d_ variables of the mip rule restored.
#pragma once

#include <cstring>
#include <vector>

#include "RenderDll/Corvane_dll/D3DTexRecords.h"
#include "RenderDll/Corvane_dll/D3DTextures.h"
#include "RenderDll/Corvane_dll/D3DVars.h"

class CTexTable
{
public:
    CTexTable()
    {
        D3D_InitFormatClass();
        mnMip = d3d_UseMipmapping.mnValue;
        mnMipBump = d3d_MipBump.mnValue;
        mnMipProc = d3d_MipProcedures.mnValue;
    }
    ~CTexTable() { mfClear(); }

    // A record in the next slot, bind id slot + 1, of the given level-0 size.
    STexPicD3D* mfAdd(int nWidth, int nHeight, uint32_t nFlags = 0)
    {
        int nSlot = gNumTextures++;
        STexPicD3D* pTex = fD3DNewTexPic();
        pTex->mbUsed = 1;
        pTex->mnSlot = nSlot;
        pTex->mnBind = nSlot + 1;
        pTex->mnWidth = pTex->mnSrcWidth = nWidth;
        pTex->mnHeight = pTex->mnSrcHeight = nHeight;
        pTex->mnFlags = nFlags;
        std::snprintf(pTex->msFullName, sizeof(pTex->msFullName), "test/tex%d", nSlot);
        gTextures[nSlot] = pTex;
        return pTex;
    }

    void mfClear()
    {
        for (int i = 0; i < gNumTextures; ++i)
        {
            fD3DDeleteTexPic(fD3DTex(gTextures[i]));
            gTextures[i] = nullptr;
        }
        gNumTextures = 0;
        d3d_UseMipmapping.mnValue = mnMip;
        d3d_MipBump.mnValue = mnMipBump;
        d3d_MipProcedures.mnValue = mnMipProc;
    }

private:
    int mnMip, mnMipBump, mnMipProc;
};

// RGBA texels whose bytes count up from nSeed.
inline std::vector<uint8_t> fTexPattern(int nTexels, int nBytes = 4, int nSeed = 1)
{
    std::vector<uint8_t> Bytes(static_cast<size_t>(nTexels) * nBytes);
    for (size_t i = 0; i < Bytes.size(); ++i)
        Bytes[i] = static_cast<uint8_t>(nSeed + i * 7);
    return Bytes;
}
