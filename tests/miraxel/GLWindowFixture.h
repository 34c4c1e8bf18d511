// A renderer of the OpenGL driver with its GL library bound, the host's
// instance and window procedure taken as the open takes them, on a reset
// Win32 and GL stand-in. The teardown releases window, context and library.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "StandinFaults.h"
#include "StandinGL.h"
#include "StandinWin32.h"
#include "Core/ZipArchive.h"
#include "RenderDll/Miraxo_dll/GLLight.h"
#include "tests/miraxel/MiraxelTestSupport.h"

extern "C" CRender3D* PackageRenderConstructor(int a, int b, SRenderHostTable* pTable);

class CGLWindowTest : public CHostTest
{
protected:
    void SetUp() override
    {
        CHostTest::SetUp();
        fStandinWin32Reset();
        fStandinGLReset();
        fStandinFaultsReset();
        SStandinGLLibrary Standalone;
        Standalone.mszName = "3dfxgl";
        fStandinGLAddLibrary(Standalone);
        // Made as the host makes it: through the export, which sets the
        // renderer global and the lightmap manager.
        mpRenderer.reset(static_cast<CRender3DOpenGL*>(PackageRenderConstructor(0, 0, &mfHost().mfTable())));
        ASSERT_EQ(gRenderer, mpRenderer.get());
        mfHost().mfSetInstance(reinterpret_cast<void*>(GetModuleHandleA(nullptr)));
        mfHost().mfSetWndProc(reinterpret_cast<void*>(&DefWindowProcA));
        mfBind("Miraxel.OpenGL32");
    }
    void TearDown() override
    {
        EXPECT_EQ(mfConsole().mfCount(eConsoleFatal), mnExpectedFatals) << mfConsole().mfLastFatal();
        EXPECT_EQ(mfMemory().mfInvalidFreeCount(), 0);
        mpRenderer->mfDestroyWindow();
        mpRenderer->mfFreeLibrary();
        mpRenderer.reset();
        gRenderer = nullptr;
        delete static_cast<CLightOGL*>(gLight);
        gLight = nullptr;
        fCloseDataPack();
        fStandinGLReset();
        fStandinFaultsReset();
        CHostTest::TearDown();
    }

    // Binds the library the driver name selects, and copies the host's
    // instance, window procedure and a title as the open does.
    void mfBind(const char* szDriverName)
    {
        mpRenderer->mfFreeLibrary();
        mfHost().mfSetDriverName(szDriverName);
        ASSERT_EQ(mpRenderer->mfLoadAndBindLibrary(), 1);
        SGLContext& Context = mpRenderer->mGLC;
        Context.mhInstance = *reinterpret_cast<HINSTANCE*>(gHost.mphInstance);
        Context.mpfWndProc = *reinterpret_cast<WNDPROC*>(gHost.mpWndProc);
        std::strcpy(Context.mTitle, "Window test");
        mfConsole().mfClear();
    }

    void mfSet(const char* szName, const char* szValue) { mfVars().mfSet(szName, szValue); }
    const char* mfVar(const char* szName) { return mfVars().mfFind(szName)->mszValue; }

    std::vector<std::string> mfLog(int nLevel = 4)
    {
        std::vector<std::string> Lines;
        for (const THostString& Text : mfConsole().mfTexts(eConsoleLog, nLevel))
            Lines.emplace_back(Text.c_str());
        return Lines;
    }
    bool mfLogged(const char* szText) { return mfConsole().mfContains(eConsoleLog, szText); }
    int mfLogCount(const char* szText)
    {
        int nCount = 0;
        for (const std::string& Line : mfLog(-1))
            nCount += Line == szText;
        return nCount;
    }

    // Nothing of a window, device context, context or class is left.
    void mfExpectNothingLive()
    {
        EXPECT_EQ(fStandinLiveWindows(), 0);
        EXPECT_EQ(fStandinGLLiveContexts(), 0);
        EXPECT_TRUE(fStandinWindowClasses().empty());
        EXPECT_EQ(mpRenderer->mGLC.mhWnd, nullptr);
        EXPECT_EQ(mpRenderer->mGLC.mhDC, nullptr);
        EXPECT_EQ(mpRenderer->mGLC.mhRC, nullptr);
    }

    std::unique_ptr<CRender3DOpenGL, SRendererDelete> mpRenderer;
    // Fatal reports the test expects (it checks their texts itself).
    int mnExpectedFatals = 0;
};
