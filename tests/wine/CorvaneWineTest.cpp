// Corvane.dll as the host loads it, and the device set-up against Wine's
// real DirectDraw 7 / Direct3D 7, windowed on the virtual desktop.
#include <windows.h>

#include <cstring>
#include <string>

#include "RenderDll/Corvane_dll/D3DLight.h"
#include "RenderDll/Corvane_dll/Render3DD3D.h"
#include "tests/corvane/CorvaneDriverCheck.h"

extern "C" CRender3D* PackageRenderConstructor(int a, int b, SRenderHostTable* pTable);

namespace
{
using CCorvaneWineTest = CHostTest;

// Matches a substring, so callers need not give a whole log line; with no log texts the answer is
// false.
bool fLogContains(const char* szPart)
{
    for (const auto& Text : fTestHost().mfConsole().mfTexts(eConsoleLog, 4))
        if (std::strstr(Text.c_str(), szPart))
            return true;
    return false;
}
}  // namespace

TEST_F(CCorvaneWineTest, HostLoadsTheDllAndDeletesTheRenderer)
{
    fCheckCorvaneLibraryLife(mfHost());
    EXPECT_EQ(mfMemory().mfInvalidFreeCount(), 0);
}

TEST_F(CCorvaneWineTest, WindowedDeviceOnTheVirtualDesktop)
{
    // The window is made with this instance and procedure, so the host must have them before
    // mfSetWindow runs.
    mfHost().mfSetInstance(GetModuleHandleA(nullptr));
    mfHost().mfSetWndProc(reinterpret_cast<void*>(&DefWindowProcA));
    mfHost().mfSetDriverName("Corvane.primary");
    auto* pRenderer = static_cast<CRender3DD3D*>(PackageRenderConstructor(0, 0, &mfHost().mfTable()));
    ASSERT_NE(pRenderer, nullptr);
    // The set-up steps are called one by one here instead of through mfOpen, which takes the title
    // as its argument, so the test fills it in itself.
    std::strcpy(pRenderer->mTitle, "Corvane under Wine");

    ASSERT_EQ(pRenderer->mfSetWindow(640, 480, 0), 1);
    EXPECT_NE(pRenderer->mhWnd, nullptr);
    // The host must end up with the same window handle the renderer keeps.
    EXPECT_EQ(mfHost().mfWindow(), static_cast<void*>(pRenderer->mhWnd));
    EXPECT_EQ(pRenderer->mfSetRes(), 1);
    EXPECT_TRUE(fLogContains("*** Try DDraw Device"));
    EXPECT_TRUE(fLogContains("D3D Driver: Device GUID - IID_IDirect3DHALDevice"));
    EXPECT_NE(pRenderer->mDirect3DDevice7, nullptr);
    EXPECT_NE(pRenderer->mZSurface7, nullptr);
    EXPECT_NE(pRenderer->mClipper, nullptr);
    EXPECT_NE(pRenderer->mVB.VertexBuffer7, nullptr);
    EXPECT_NE(pRenderer->mTransformVertexBuffer7, nullptr);
    EXPECT_EQ(pRenderer->mbModeChanged, 0);
    EXPECT_EQ(pRenderer->mnScreenWidth, 640);
    EXPECT_EQ(pRenderer->mbHardware, 1);
    EXPECT_GT(pRenderer->mDevDesc.dwMaxTextureWidth, 0u);

    // The set-up can run again on the same window, as after a lost device.
    EXPECT_EQ(pRenderer->mfSetRes(), 1);
    EXPECT_NE(pRenderer->mDirect3DDevice7, nullptr);

    // The next checks read the renderer's members, so they have to stand between mfClose, which
    // must null these handles but leave the object alive, and mfDestroy.
    pRenderer->mfClose(1);
    EXPECT_EQ(pRenderer->mDirectDraw7, nullptr);
    EXPECT_EQ(pRenderer->mhDDrawModule, nullptr);
    EXPECT_EQ(pRenderer->mhWnd, nullptr);
    pRenderer->mfDestroy(1);
    // gLight is a global, not a member of the renderer; it is deleted as the CLightD3D it is cast
    // to, then nulled so that no later test in this process finds a dangling pointer.
    delete static_cast<CLightD3D*>(gLight);
    gLight = nullptr;
}
