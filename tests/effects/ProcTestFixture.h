// Shared fixture of the procedure tests: the recording test backend as
// gRenderer, procedure textures with a known palette and texels, a stage to
// bind them through, and every procedure deleted before the leak check.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RenderDll/Common/Effectors/EffectorRecord.h"
#include "RenderDll/Common/ProcTextures/CellProcedure.h"
#include "RenderDll/Common/ProcTextures/TexProcedure.h"
#include "platform/crt/Crt.h"
#include "tests/support/TestHost.h"
#include "tests/support/TestRenderer.h"

class CProcTest : public CHostTest
{
protected:
    static constexpr int TEST_FORMAT = 7;

    void SetUp() override
    {
        CHostTest::SetUp();
        mpRenderer = CTestRenderer::mfCreate();
        fInitProcTables();
        fCrtSrand(1);
        fProcSeedRandom();
    }

    void TearDown() override
    {
        CTexProcedure::mfClearAll();
        mpRenderer->mfDestroy(1);
        CHostTest::TearDown();
    }

    // A procedure texture of that size: palette entry i is 0x80000000 | i
    // times 0x010101 (grey i), texel k holds nFirst + k (mod 256).
    STestTexture* mfProcTexture(const char* szName, int nWidth, int nHeight, int nFirst = 0)
    {
        mpRenderer->mnTextureWidth = nWidth;
        mpRenderer->mnTextureHeight = nHeight;
        STestTexture* pTex = mpRenderer->mfTexture(mpRenderer->mfLoadProcTexture(szName, 0, 0, 0));
        for (int i = 0; i < 256; ++i)
            pTex->mPalette[i] = 0x80000000u | static_cast<uint32_t>(i) * 0x010101u;
        for (size_t k = 0; k < pTex->mData.size(); ++k)
            pTex->mData[k] = static_cast<uint8_t>(nFirst + k);
        return pTex;
    }

    // mfCreate, then mfLoad with a private copy of the text.
    template <class TProcedure = CTexProcedure>
    TProcedure* mfLoad(const char* szClass, const char* szName, const std::string& Text)
    {
        CTexProcedure* pProc = CTexProcedure::mfCreate(szClass, szName);
        EXPECT_NE(pProc, nullptr);
        if (!pProc)
            return nullptr;
        std::vector<char> Copy(Text.begin(), Text.end());
        Copy.push_back(0);
        pProc->mfLoad(Copy.data());
        return static_cast<TProcedure*>(pProc);
    }

    // Binds the procedure's stage with the texture at a host time.
    void mfBind(CTexProcedure* pProc, STestTexture* pTex, double dTime)
    {
        mStage.mpTexture = pTex ? &pTex->mPic : nullptr;
        mStage.mpProcedure = pProc;
        pProc->mfSetTexture(dTime, &mStage, TEST_FORMAT);
    }

    bool mfLogged(const char* szText) { return mfConsole().mfContains(eConsoleLog, szText); }

    // The next random words without taking them from the generator.
    static std::vector<uint32_t> mfPeekRandom(int nCount)
    {
        uint8_t Saved[sizeof(gProcRandTab)];
        std::memcpy(Saved, gProcRandTab, sizeof(Saved));
        const int32_t nSavedPos = gProcRandPos;
        std::vector<uint32_t> Words;
        for (int i = 0; i < nCount; ++i)
            Words.push_back(fProcRandom());
        std::memcpy(gProcRandTab, Saved, sizeof(Saved));
        gProcRandPos = nSavedPos;
        return Words;
    }

    CTestRenderer* mpRenderer = nullptr;
    SEfTexture mStage{};
};
