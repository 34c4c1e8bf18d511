// Shared fixture of the effector tests: a data root in a temporary folder
// for generated scripts, the recording test backend as gRenderer with eight
// lightmap pages and a default lightmap texture, and the manager shut down
// (nothing of it live) before the leak check.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "tests/support/TestHost.h"
#include "tests/support/TestRenderer.h"
#include "tools/effectors/EffectorScriptWriter.h"
#include "tools/packs/PackFolder.h"

class CEffectorTest : public CHostTest
{
protected:
    static constexpr int NUM_TEST_LIGHTMAPS = 8;

    void SetUp() override
    {
        SCOPED_TRACE("");
        CHostTest::SetUp();
        mfHost().mfSetDataRoot(mFolder.mfRoot().c_str());
        gSwapRB = 0;
        mpRenderer = CTestRenderer::mfCreate();
        mpRenderer->mpWhiteTexture = mpRenderer->mfLoadTexture("T00/white", 0, 0);
        for (int i = 0; i < NUM_TEST_LIGHTMAPS; ++i)
            gLightmapTextures[i] =
                mpRenderer->mfLoadTexture(("$lightmap" + std::to_string(i)).c_str(), 0x1003, 0);
        gNumLightmapTextures = NUM_TEST_LIGHTMAPS;
    }

    void TearDown() override
    {
        CEffector::mfShutdown();
        gNumLightmapTextures = 0;
        gSwapRB = 0;
        mpRenderer->mfDestroy(1);
        CHostTest::TearDown();
    }

    // Writes effectors/<name> under the data root.
    void mfWriteScript(const std::string& Name, const CEffectorScript& Script)
    {
        mFolder.mfWrite("effectors/" + Name, fBytesOf(Script.mfText()));
    }
    void mfWriteFile(const std::string& Name, const std::string& Text)
    {
        mFolder.mfWrite("effectors/" + Name, fBytesOf(Text));
    }

    bool mfLogged(const char* szText) { return mfConsole().mfContains(eConsoleLog, szText); }
    int mfLogCount(const char* szText)
    {
        int n = 0;
        for (const auto& Text : mfConsole().mfTexts(eConsoleLog))
            n += Text == szText;
        return n;
    }

    std::vector<std::string> mfLoadedNames() const
    {
        std::vector<std::string> Names;
        for (int i = 0; i < gEfManager.mnNumFiles; ++i)
            Names.push_back(gEfManager.mFileNames[i]);
        return Names;
    }

    STestTexture* mfTexture(STexPic* pTex) { return mpRenderer->mfTexture(pTex); }

    CPackFolder mFolder;
    CTestRenderer* mpRenderer = nullptr;
};
