// Faults raised inside platform calls, as a faulting display driver raises
// them: a fault in a set-up step leaves the step's name and then the names
// of the guarded functions around it in the host's call history; a fault in
// a release of the tear-down is reported and the tear-down goes on.
#include <algorithm>
#include <string>
#include <vector>

#include "host/DriverLoader.h"
#include "tests/corvane/CorvaneOpenFixture.h"

namespace
{
// Places in the renderer's table of virtual functions. The tests call by number, as the host does,
// so a virtual function added or moved ahead of these would send the calls elsewhere.
constexpr int SLOT_OPEN = 12;
constexpr int SLOT_CLOSE = 13;

class CCorvaneFaultTest : public CCorvaneOpenTest
{
protected:
    // A fresh machine and the video mode of the next open.
    void mfStartCase(int bFullScreen)
    {
        // The reset comes first, so that the video settings and whatever fault the test arms next
        // apply to the fresh machine.
        fStandinReset();
        SVideoRequest Video;
        Video.mbFullScreen = bFullScreen;
        mfSetVideo(Video);
    }

    // Slot 12 as the host calls it; true when a fault came out of it.
    bool mfOpenRaises()
    {
        // A simulated fault travels as a C++ exception. Only that type is caught; anything else
        // goes on to gtest and fails the test.
        try
        {
            // An open that returns normally is wrong in these cases. A result of 1 is recorded as
            // a failure here, and the false returned below then stops the test at its ASSERT_TRUE.
            EXPECT_EQ(fCallSlot<int>(mpRenderer, SLOT_OPEN, "Corvane"), 0) << "an open that did not fault fails";
        }
        catch (const SStandinFault&)
        {
            return true;
        }
        return false;
    }

    std::vector<std::string> mfTexts(EConsoleKind eKind) const
    {
        // Copied into standard strings, so that whole histories can be compared with a plain list
        // by content and order.
        std::vector<std::string> Texts;
        for (const auto& Text : fTestHost().mfConsole().mfTexts(eKind))
            Texts.push_back(Text.c_str());
        return Texts;
    }

    // Each distinct text, in the order it first came.
    std::vector<std::string> mfDistinctFatals() const
    {
        // A linear search keeps the order of first appearance, which a sorted set would lose: A,
        // A, B, A becomes A, B. It is needed because a fault raised at every release is reported
        // once per surface.
        std::vector<std::string> Distinct;
        for (const std::string& Text : mfTexts(eConsoleFatal))
            if (std::find(Distinct.begin(), Distinct.end(), Text) == Distinct.end())
                Distinct.push_back(Text);
        return Distinct;
    }
};

// A platform call that faults during the open, and the guarded functions between it and mfSetRes,
// innermost first.
struct SStepCase
{
    const char* mszCall;
    int mnSkip;
    int mbFullScreen;
    std::vector<std::string> mInnerTraces;  // before "CRender3DD3D::mfSetRes"
};

TEST_F(CCorvaneFaultTest, AFaultInASetupStepTracesTheStepThenItsCallers)
{
    // Most steps have one guard of their own. Two run inside a further guarded function and so
    // leave two names: EnumTextureFormats within InitTextureFormats, and mfCreatePool within
    // AllocPools. The skip of 3 lets the primary, back and Z surfaces through, so that the fault
    // hits the first surface of a texture pool.
    const SStepCase Cases[] = {
        {"CoInitialize", 0, 0, {"DynamicallyLoadDLL"}},
        {"DirectDrawEnumerateExA", 0, 0, {"EnumDirectDraws"}},
        {"DirectDrawCreateEx", 0, 0, {"CreateDirectDraw"}},
        {"IDirectDraw7::GetCaps", 0, 0, {"CheckWindowedCaps"}},
        {"IDirectDraw7::GetDeviceIdentifier", 0, 0, {"GetDeviceIdentifier"}},
        {"IDirectDraw7::EnumDisplayModes", 0, 0, {"EnumDisplayModes"}},
        {"IDirectDraw7::QueryInterface", 0, 0, {"GetDirect3D"}},
        {"IDirectDraw7::SetDisplayMode", 0, 1, {"SetDisplayMode"}},
        {"IDirect3D7::EnumZBufferFormats", 0, 0, {"GetZBuffer"}},
        {"IDirect3D7::CreateDevice", 0, 0, {"CreateIDirect3DDevice"}},
        {"IDirect3DDevice7::SetViewport", 0, 0, {"SetViewport"}},
        {"IDirect3DDevice7::GetCaps", 0, 0, {"GetDirectDrawCaps"}},
        {"IDirect3DDevice7::EnumTextureFormats", 0, 0, {"EnumTextureFormats", "InitTextureFormats"}},
        {"IDirectDrawSurface7::QueryInterface", 0, 0, {"InitGammaControl"}},
        {"IDirect3DDevice7::SetTextureStageState", 0, 0, {"InitTextureStageState"}},
        {"IDirectDraw7::CreateSurface", 3, 0, {"CRender3DD3D::mfCreatePool", "AllocPools"}},
    };
    for (const SStepCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mszCall);
        mfStartCase(Case.mbFullScreen);
        mfConsole().mfClear();
        // Armed after the reset and for one call only, so the close at the end of the case runs
        // without a fault.
        fStandinRaiseOnce(Case.mszCall, Case.mnSkip);
        ASSERT_TRUE(mfOpenRaises());

        // Each guard adds its name and lets the fault travel on, so the history reads from the
        // inside out. For EnumTextureFormats it is EnumTextureFormats, InitTextureFormats,
        // CRender3DD3D::mfSetRes, CRender3DD3D::mfOpen.
        std::vector<std::string> Expected = Case.mInnerTraces;
        Expected.push_back("CRender3DD3D::mfSetRes");
        Expected.push_back("CRender3DD3D::mfOpen");
        EXPECT_EQ(mfTexts(eConsoleTrace), Expected);
        // A fault in the set-up leaves traces only; the fatal report belongs to the tear-down's
        // guards.
        EXPECT_EQ(mfConsole().mfCount(eConsoleFatal), 0) << mfConsole().mfLastFatal();

        // The host closes the driver it could not open: nothing stays.
        fCallSlot<void>(mpRenderer, SLOT_CLOSE, 0);
        // The close has to cope with a set-up broken off at any of these steps, releasing what was
        // made and passing over what was not.
        mfExpectReleased();
        EXPECT_EQ(mpRenderer->mhWnd, nullptr);
        EXPECT_EQ(fStandinLiveWindows(), 0);
        EXPECT_FALSE(fStandinMachine().mbModeChanged);
    }
}

// A tear-down call that faults, the reports it must give, and a later call that proves the
// tear-down did not stop there.
struct SReleaseCase
{
    const char* mszCall;
    // Used where one name covers many objects, as with surfaces and vertex buffers, so that every
    // guarded release of that kind is exercised in a single close.
    bool mbAlways;  // every call of that name raises
    int mbFullScreen;
    // Each report quotes the guarded expression as text, so renaming a member or a loop variable
    // inside such a guard changes the expected string.
    std::vector<std::string> mFatals;  // distinct reports, in order
    const char* mszNext;               // a later call of the tear-down that must still be made
};

TEST_F(CCorvaneFaultTest, AFaultInAReleaseIsReportedAndTheTearDownGoesOn)
{
    // The lists also fix the order of the tear-down. Pool surfaces go before the Z, back and
    // primary surfaces, and the vertex buffers before the device. IDirect3D7 goes before
    // IDirectDraw7, and the library is freed last. The full-screen cases cover the steps that
    // return the display to the desktop.
    const SReleaseCase Cases[] = {
        {"IDirectDrawSurface7::Release",
         true,
         0,
         {"Exception in 'It.Value()->SystemSurfaces7(j)->Release()'\n",
          "Exception in 'Info->Surfaces7(j)->Release()'\n", "Exception in 'mZSurface7->Release()'\n",
          "Exception in 'mBackSurface7->Release()'\n", "Exception in 'mPrimarySurface7->Release()'\n"},
         "IDirect3D7::Release"},
        {"IDirect3DVertexBuffer7::Release",
         true,
         0,
         {"Exception in 'VertexBuffer7->Release()'\n", "Exception in 'mTransformVertexBuffer7->Release()'\n"},
         "IDirect3DDevice7::Release"},
        {"IDirectDrawGammaControl::Release", false, 1, {"Exception in 'mGammaControl->Release()'\n"},
         "IDirect3DDevice7::Release"},
        {"IDirect3DDevice7::Release", false, 0, {"Exception in 'mDirect3DDevice7->Release()'\n"},
         "IDirectDrawClipper::Release"},
        {"IDirectDrawClipper::Release", false, 0, {"Exception in 'mClipper->Release()'\n"},
         "IDirect3D7::Release"},
        {"IDirectDraw7::RestoreDisplayMode", false, 1, {"Exception in 'mDirectDraw7->RestoreDisplayMode()'\n"},
         "IDirectDraw7::FlipToGDISurface"},
        {"IDirectDraw7::FlipToGDISurface", false, 1, {"Exception in 'mDirectDraw7->FlipToGDISurface()'\n"},
         "IDirectDraw7::SetCooperativeLevel"},
        {"IDirectDraw7::SetCooperativeLevel", false, 1,
         {"Exception in 'mDirectDraw7->SetCooperativeLevel(mhWnd,DDSCL_NORMAL)'\n"}, "IDirect3D7::Release"},
        {"IDirect3D7::Release", false, 0, {"Exception in 'mDirect3D7->Release()'\n"}, "IDirectDraw7::Release"},
        {"IDirectDraw7::Release", false, 0, {"Exception in 'mDirectDraw7->Release()'\n"}, "FreeLibrary"},
    };
    for (const SReleaseCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mszCall);
        mfStartCase(Case.mbFullScreen);
        // The open must succeed untouched; the fault is armed only afterwards, so it can strike
        // nothing but the close.
        ASSERT_EQ(fCallSlot<int>(mpRenderer, SLOT_OPEN, "Corvane"), 1);
        mfConsole().mfClear();
        // Clears what the open left behind, so the counts below cover the close alone.
        // SetCooperativeLevel, for one, is called by the open as well and would otherwise exceed
        // the expected 1.
        fStandinFaultsReset();
        if (Case.mbAlways)
            fStandinRaiseAlways(Case.mszCall);
        else
            fStandinRaiseOnce(Case.mszCall);

        fCallSlot<void>(mpRenderer, SLOT_CLOSE, 0);
        EXPECT_GE(fStandinCallCount(Case.mszCall), 1) << "the tear-down makes the call";
        // Compared without repeats, because the number of pool surfaces and so of equal reports is
        // not what is tested.
        EXPECT_EQ(mfDistinctFatals(), Case.mFatals);
        // Exactly one call: the later step is neither skipped because of the fault nor run twice.
        EXPECT_EQ(fStandinCallCount(Case.mszNext), 1);
        // The reverse of the set-up: the guard around a release reports the fault and ends it
        // there, so no caller adds its name.
        EXPECT_EQ(mfConsole().mfCount(eConsoleTrace), 0);
        // Lifts the faults that raise at every call before the state is checked and the next case
        // opens the driver again.
        fStandinClearFailures();
        mfExpectReleased();
        // The renderer must count as closed even though a release faulted, since the next case
        // opens the same object.
        EXPECT_EQ(mpRenderer->mbOpened, 0);
        EXPECT_EQ(fStandinLiveWindows(), 0);
    }
}
}  // namespace
