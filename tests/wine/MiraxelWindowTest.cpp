// The render window and GL context of the OpenGL driver on Wine's real
// opengl32: a windowed mode with the host's instance and window procedure,
// a chosen pixel format, a current context that draws, and a teardown that
// leaves no window, context or class.
#include <cstring>
#include <memory>

#include "tests/miraxel/MiraxelTestSupport.h"

namespace
{
class CMiraxelWineWindowTest : public CHostTest
{
protected:
    void SetUp() override
    {
        CHostTest::SetUp();
        mpRenderer.reset(new CRender3DOpenGL(0, 0));
        mfHost().mfSetInstance(reinterpret_cast<void*>(GetModuleHandleA(nullptr)));
        mfHost().mfSetWndProc(reinterpret_cast<void*>(&DefWindowProcA));
        mfHost().mfSetDriverName("Miraxel.Opengl32");
        ASSERT_EQ(mpRenderer->mfLoadAndBindLibrary(), 1);
        SGLContext& Context = mpRenderer->mGLC;
        Context.mhInstance = *reinterpret_cast<HINSTANCE*>(gHost.mphInstance);
        Context.mpfWndProc = *reinterpret_cast<WNDPROC*>(gHost.mpWndProc);
        std::strcpy(Context.mTitle, "Miraxel window test");
        mfConsole().mfClear();
    }
    void TearDown() override
    {
        mpRenderer->mfDestroyWindow();
        mpRenderer->mfFreeLibrary();
        mpRenderer.reset();
        CHostTest::TearDown();
    }

    std::unique_ptr<CRender3DOpenGL, SRendererDelete> mpRenderer;
};

TEST_F(CMiraxelWineWindowTest, WindowedModeGivesAWindowWithACurrentContext)
{
    mfVars().mfSet("vid_width", "320");
    mfVars().mfSet("vid_height", "240");
    mfVars().mfSet("vid_colordepth", "32");
    mfVars().mfSet("vid_zdepth", "24");
    ASSERT_EQ(mpRenderer->mfSetMode(), 1);

    HWND hWnd = mpRenderer->mGLC.mhWnd;
    ASSERT_NE(hWnd, nullptr);
    EXPECT_EQ(mfHost().mfWindow(), hWnd);
    RECT Client = {};
    ASSERT_TRUE(GetClientRect(hWnd, &Client));
    EXPECT_EQ(Client.right - Client.left, 320);
    EXPECT_EQ(Client.bottom - Client.top, 240);
    char szClass[16] = {};
    GetClassNameA(hWnd, szClass, sizeof(szClass));
    EXPECT_STREQ(szClass, "Zelph");

    EXPECT_EQ(pwglGetCurrentContext(), mpRenderer->mGLC.mhRC);
    EXPECT_GT(GetPixelFormat(mpRenderer->mGLC.mhDC), 0);
    EXPECT_TRUE(mfConsole().mfContains(eConsoleLog, "Pixel format: 1...\n"));
    EXPECT_GE(mpRenderer->mnColorBits, 24);
    EXPECT_EQ(mfVars().mfFind("vid_colordepth")->mnValue, mpRenderer->mnColorBits);

    // The context draws into the window's back buffer.
    pglClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    pglClear(GL_COLOR_BUFFER_BIT);
    unsigned char Pixel[4] = {};
    pglReadBuffer(GL_BACK);
    pglReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, Pixel);
    EXPECT_EQ(Pixel[1], 255);
    EXPECT_EQ(Pixel[0], 0);

    mpRenderer->mfDestroyWindow();
    EXPECT_FALSE(IsWindow(hWnd));
    EXPECT_EQ(mpRenderer->mGLC.mhRC, nullptr);
    EXPECT_EQ(pwglGetCurrentContext(), nullptr);
    WNDCLASSA Class = {};
    EXPECT_FALSE(GetClassInfoA(GetModuleHandleA(nullptr), "Zelph", &Class));
}
}  // namespace
