// A Corvane renderer made by the export in-process, over the stand-in's
// DirectDraw machine; each test leaves no stand-in object, COM
// initialisation, ddraw load or host allocation behind.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include <StandinDDraw.h>

#include "RenderDll/Corvane_dll/D3DLight.h"
#include "RenderDll/Corvane_dll/Render3DD3D.h"
#include "tests/support/TestHost.h"

extern "C" CRender3D* PackageRenderConstructor(int a, int b, SRenderHostTable* pTable);

// The defaults ask for a 640 by 480 window at 16 bits; a test changes only the fields it cares
// about.
struct SVideoRequest
{
    int mbFullScreen = 0;
    int mnWidth = 640;
    int mnHeight = 480;
    int mnBits = 16;
};

class CCorvaneDeviceTest : public CHostTest
{
protected:
    void SetUp() override
    {
        CHostTest::SetUp();
        fStandinReset();
        // Only its address is used, as a non-null instance handle; being static, it outlives the
        // test.
        static int gInstance;
        mfHost().mfSetInstance(&gInstance);
        mfHost().mfSetWndProc(reinterpret_cast<void*>(&DefWindowProcA));
        // The cast is unchecked and relies on the export making a CRender3DD3D.
        mpRenderer = static_cast<CRender3DD3D*>(PackageRenderConstructor(0, 0, &mfHost().mfTable()));
        ASSERT_NE(mpRenderer, nullptr);
        std::strcpy(mpRenderer->mTitle, "Corvane");
    }

    void TearDown() override
    {
        // TearDown also runs after a fatal failure in SetUp, when the renderer may be null.
        if (mpRenderer)
        {
            mpRenderer->mfClose(1);
            mpRenderer->mfDestroy(1);
        }
        delete static_cast<CLightD3D*>(gLight);
        // The global outlasts the test, so it must not keep pointing at the deleted light.
        gLight = nullptr;
        // Counted only after the renderer and light are gone, since objects they still held would
        // show up here.
        EXPECT_EQ(fStandinLiveObjects(), 0);
        EXPECT_EQ(fStandinComInitCount(), 0);
        EXPECT_EQ(fStandinModuleRefs("ddraw"), 0);
        CHostTest::TearDown();
    }

    void mfSetVideo(const SVideoRequest& Video)
    {
        mfSetInt("vid_fullscreen", Video.mbFullScreen);
        mfSetInt("vid_width", Video.mnWidth);
        mfSetInt("vid_height", Video.mnHeight);
        mfSetInt("vid_colordepth", Video.mnBits);
    }

    void mfSetInt(const char* szName, int nValue)
    {
        // The temporary string lasts only until this call returns.
        mfVars().mfSet(szName, std::to_string(nValue).c_str());
    }

    // Window and device set-up for the driver name; the console holds the
    // set-up's lines only. mfSetRes's result, -1 when the window failed.
    int mfOpen(const char* szDriverName, const SVideoRequest& Video = SVideoRequest())
    {
        // The driver name and video variables are set before the window and device are made.
        mfHost().mfSetDriverName(szDriverName);
        mfSetVideo(Video);
        if (!mpRenderer->mfSetWindow(Video.mnWidth, Video.mnHeight, Video.mbFullScreen))
            return -1;
        // Drops the window's lines, so mfCount and mfTriedDevices see only what mfSetRes and later
        // calls log.
        mfConsole().mfClear();
        return mpRenderer->mfSetRes();
    }

    std::vector<std::string> mfLines() const
    {
        std::vector<std::string> Lines;
        for (const auto& Text : fTestHost().mfConsole().mfTexts(eConsoleLog, 4))
            Lines.push_back(Text.c_str());
        return Lines;
    }

    int mfCount(const char* szLine) const
    {
        int n = 0;
        // The whole line must match; a line that merely contains the text is not counted.
        for (const std::string& Line : mfLines())
            n += Line == szLine;
        return n;
    }

    bool mfLogged(const char* szLine) const { return mfCount(szLine) > 0; }

    // The "*** Try" lines of the attempts, in order.
    std::vector<std::string> mfTriedDevices() const
    {
        std::vector<std::string> Tried;
        for (const std::string& Line : mfLines())
            if (Line.find("*** Try DDraw Device") != std::string::npos)
                Tried.push_back(Line);
        return Tried;
    }

    const char* mfHostVar(const char* szName) const
    {
        const SConsoleVar* pVar = fTestHost().mfVars().mfFind(szName);
        // A missing variable and one with a null value both read as "", so callers can compare
        // without a null check.
        return pVar && pVar->mszValue ? pVar->mszValue : "";
    }

    // Every object pointer and set-up flag is clear.
    void mfExpectReleased() const
    {
        // Reads the renderer's fields, so it must be called while the renderer still exists.
        const CRender3DD3D& R = *mpRenderer;
        EXPECT_EQ(R.mDirectDraw7, nullptr);
        EXPECT_EQ(R.mDirect3D7, nullptr);
        EXPECT_EQ(R.mPrimarySurface7, nullptr);
        EXPECT_EQ(R.mBackSurface7, nullptr);
        EXPECT_EQ(R.mClipper, nullptr);
        EXPECT_EQ(R.mZSurface7, nullptr);
        EXPECT_EQ(R.mDirect3DDevice7, nullptr);
        EXPECT_EQ(R.mGammaControl, nullptr);
        EXPECT_EQ(R.mVB.VertexBuffer7, nullptr);
        EXPECT_EQ(R.mTransformVertexBuffer7, nullptr);
        EXPECT_EQ(R.mhDDrawModule, nullptr);
        EXPECT_EQ(R.mbCoInitialized, 0);
        EXPECT_EQ(R.mbExclusive, 0);
        EXPECT_EQ(R.mbModeChanged, 0);
        // A null pointer alone does not prove a release; these counts catch an object, COM
        // initialisation or module reference that was dropped without being given back.
        EXPECT_EQ(fStandinLiveObjects(), 0);
        EXPECT_EQ(fStandinComInitCount(), 0);
        EXPECT_EQ(fStandinModuleRefs("ddraw"), 0);
    }

    CRender3DD3D* mpRenderer = nullptr;
};
