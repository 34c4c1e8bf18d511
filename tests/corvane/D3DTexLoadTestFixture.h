// An opened stand-in device with a temporary data root for the texture
// loaders: pack and image fixtures written under "textures/", identity
// texture gamma, full texture resolution; every record the loaders made is
// deleted (aliases first) before the device goes.
#pragma once

#include <string>

#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Corvane_dll/D3DTexLoad.h"
#include "RenderDll/Corvane_dll/D3DTexRecords.h"
#include "RenderDll/Corvane_dll/D3DTextures.h"
#include "RenderDll/Corvane_dll/D3DVars.h"
#include "tests/corvane/CorvaneDeviceFixture.h"
#include "tools/packs/PackFolder.h"
#include "tools/textures/ZtxWriter.h"

class CD3DTexLoadTest : public CCorvaneDeviceTest
{
protected:
    void SetUp() override
    {
        CCorvaneDeviceTest::SetUp();
        mfHost().mfSetDataRoot(mFolder.mfRoot().c_str());
        auto& Formats = fStandinMachine().mAdapters[0].mTextureFormats;
        Formats.push_back(fStandinRGBFormat(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000));
        Formats.push_back(fStandinRGBFormat(16, 0xF00, 0xF0, 0xF, 0xF000));
        Formats.push_back(fStandinRGBFormat(16, 0xF800, 0x7E0, 0x1F, 0));
        ASSERT_EQ(mfOpen("Corvane"), 1);
        D3D_InitFormatClass();
        for (int i = 0; i < 256; ++i)
            mpRenderer->mGammaTable[i] = static_cast<unsigned char>(i);
        mnTexResolution = r_TexResolution.mnValue;
        mnSkyQuality = r_SkyQuality.mnValue;
        mnSquare = d3d_SquareTextures.mnValue;
        mnMip = d3d_UseMipmapping.mnValue;
        r_TexResolution.mnValue = 1;
        r_SkyQuality.mnValue = 1;
        d3d_SquareTextures.mnValue = 0;
        d3d_UseMipmapping.mnValue = 0;
    }

    void TearDown() override
    {
        if (mpRenderer)
            mpRenderer->mfUnSetRes();
        for (int i = MAX_TEXTURES - 1; i >= 0; --i)
        {
            fD3DDeleteTexPic(fD3DTex(gTextures[i]));
            gTextures[i] = nullptr;
        }
        gNumTextures = 0;
        r_TexResolution.mnValue = mnTexResolution;
        r_SkyQuality.mnValue = mnSkyQuality;
        d3d_SquareTextures.mnValue = mnSquare;
        d3d_UseMipmapping.mnValue = mnMip;
        CCorvaneDeviceTest::TearDown();
    }

    void mfWrite(const std::string& Name, const std::vector<uint8_t>& Bytes)
    {
        mFolder.mfWrite("textures/" + Name, Bytes);
    }

    // A pack of one RGBA entry whose texels count up from nSeed.
    void mfWriteRGBA(const std::string& Pack, const std::string& Entry, int w, int h, int nSeed = 1)
    {
        CZtxWriter Writer;
        Writer.mfAddRGBA(Entry, w, h, fBytes(w * h * 4, nSeed));
        mfWrite(Pack, Writer.mfBuild());
    }

    static std::vector<uint8_t> fBytes(int n, int nSeed)
    {
        std::vector<uint8_t> Bytes(n);
        for (int i = 0; i < n; ++i)
            Bytes[i] = static_cast<uint8_t>(nSeed + i * 5);
        return Bytes;
    }

    // Level 0 the record shows: texture 0's for an alias of it.
    static const uint8_t* fLevel0(const STexPicD3D* pTex)
    {
        STexPicD3D* p = fD3DLevelOwner(const_cast<STexPicD3D*>(pTex));
        return p->mMips.Num() ? (*p->mMips(0))->mData.mpData : nullptr;
    }

    int mfFatals(const char* szText) const
    {
        int n = 0;
        for (const auto& Text : fTestHost().mfConsole().mfTexts(eConsoleFatal))
            n += std::string(Text.c_str()).find(szText) != std::string::npos;
        return n;
    }

    CPackFolder mFolder;
    int mnTexResolution = 0, mnSkyQuality = 0, mnSquare = 0, mnMip = 0;
};
