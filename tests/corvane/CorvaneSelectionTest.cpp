// Device choice from the driver name's device part, the attempts of "auto",
// and the display-mode match.
#include "tests/corvane/CorvaneDeviceFixture.h"

namespace
{
using CCorvaneSelectionTest = CCorvaneDeviceTest;

// The whole log line, leading blanks and newline included, because the tests compare it unchanged
// with the entries of mfTriedDevices. The quoted part is the adapter's description.
const char* const TRY_PRIMARY = "  *** Try DDraw Device 'Primary Display Driver' ***\n";
const char* const TRY_ADDON = "  *** Try DDraw Device '3D Add-on Accelerator' ***\n";

SStandinAdapter fNamedAdapter(const char* szDescription)
{
    SStandinAdapter Adapter = fStandinPrimaryAdapter();
    Adapter.mbHasGuid = true;
    // The text's length serves as a GUID that isn't zero. "Second Card" gives 11, but so do
    // "Primary One" and "Primary Two", so the tests tell adapters apart by description.
    Adapter.mGuid.Data1 = static_cast<DWORD>(std::strlen(szDescription));
    Adapter.mDescription = szDescription;
    return Adapter;
}

struct SChoiceCase
{
    const char* mszName;     // host driver name
    int mbFullScreen;
    int mnAllowWindow;       // d3d_3DFXAllowWindow
    int mnExpected;          // mfSetRes
    // The attempt lines expected in the log, complete and in order.
    std::vector<const char*> mTried;
    // Null means only that no extra line is looked for, not that none is logged.
    const char* mszExtraLine;  // logged, or null
};
}  // namespace

TEST_F(CCorvaneSelectionTest, DevicePartChoosesTheDevice)
{
    // Device numbers count from 0, so "1" is the add-on adapter. In a window "1" fails even with
    // the variable at 1, while "3dfx" opens with it at 1 and fails with it at 0. Names are matched
    // without regard to case, and a number or word that fits no adapter ends at the primary one.
    const SChoiceCase Cases[] = {
        {"Corvane", 0, 1, 1, {TRY_PRIMARY}, nullptr},
        {"Corvane.primary", 0, 1, 1, {TRY_PRIMARY}, nullptr},
        {"Corvane.PRIMARY", 0, 1, 1, {TRY_PRIMARY}, nullptr},
        {"Corvane.1", 0, 1, 0, {TRY_ADDON}, "Can't render to window (DD_OK)\n"},
        {"Corvane.1", 1, 1, 1, {TRY_ADDON}, "D3D Device: Fullscreen only\n"},
        {"Corvane.3dfx", 0, 1, 1, {TRY_ADDON}, "D3D Device: Fullscreen only\n"},
        {"Corvane.3DFX", 0, 0, 0, {TRY_ADDON}, "Can't render to window (DD_OK)\n"},
        {"Corvane.3dfx", 1, 0, 1, {TRY_ADDON}, nullptr},
        {"Corvane.7", 0, 1, 1, {TRY_PRIMARY}, "Can't find 7 DirectDraw device (Use primary)\n"},
        {"Corvane.-3", 0, 1, 1, {TRY_PRIMARY}, nullptr},
        {"Corvane.unknown", 0, 1, 1, {TRY_PRIMARY}, nullptr},
        {"Corvane.auto", 0, 1, 1, {TRY_PRIMARY}, nullptr},
    };
    for (const SChoiceCase& Case : Cases)
    {
        SCOPED_TRACE(std::string(Case.mszName) + (Case.mbFullScreen ? " full screen" : " windowed"));
        fStandinReset();
        // Set after the reset, so that each row starts with exactly these two adapters, in this
        // order.
        fStandinMachine().mAdapters = {fStandinPrimaryAdapter(), fStandinAddOnAdapter()};
        mfSetInt("d3d_3DFXAllowWindow", Case.mnAllowWindow);
        SVideoRequest Video;
        Video.mbFullScreen = Case.mbFullScreen;
        EXPECT_EQ(mfOpen(Case.mszName, Video), Case.mnExpected);
        std::vector<std::string> Tried = mfTriedDevices();
        // Stops here on a different count, as the loop below indexes both lists with the same i.
        ASSERT_EQ(Tried.size(), Case.mTried.size());
        for (size_t i = 0; i < Tried.size(); ++i)
            EXPECT_EQ(Tried[i], Case.mTried[i]);
        if (Case.mszExtraLine)
        {
            EXPECT_TRUE(mfLogged(Case.mszExtraLine));
        }
        // Both adapters are listed whichever one the name picks: the enumeration comes before the
        // choice.
        EXPECT_TRUE(mfLogged("DirectDraw drivers detected:\n"));
        EXPECT_TRUE(mfLogged("   display (Primary Display Driver)\n"));
        EXPECT_TRUE(mfLogged("   addon.dll (3D Add-on Accelerator)\n"));
        // The device must exist exactly when the open reports success, so a failed row may not
        // leave one behind.
        EXPECT_EQ(mpRenderer->mDirect3DDevice7 != nullptr, Case.mnExpected == 1);
        mpRenderer->mfClose(1);
        EXPECT_EQ(fStandinLiveObjects(), 0);
    }
}

TEST_F(CCorvaneSelectionTest, UnknownIndexFallsBackToTheLastPrimaryDescription)
{
    // The wanted adapter is neither the first of the list nor the first "Primary", so taking
    // either of those as the fallback would fail the test.
    fStandinMachine().mAdapters = {fNamedAdapter("Secondary"), fNamedAdapter("Primary One"),
                                   fNamedAdapter("Primary Two")};
    EXPECT_EQ(mfOpen("Corvane.7"), 1);
    EXPECT_TRUE(mfLogged("Can't find 7 DirectDraw device (Use primary)\n"));
    ASSERT_EQ(mfTriedDevices().size(), 1u);
    EXPECT_EQ(mfTriedDevices()[0], "  *** Try DDraw Device 'Primary Two' ***\n");
}

TEST_F(CCorvaneSelectionTest, AutoTriesTheNextDeviceAfterAFailure)
{
    fStandinMachine().mAdapters = {fStandinPrimaryAdapter(), fNamedAdapter("Second Card")};
    // Only the first call fails. The attempt on the first adapter is lost and the same call
    // succeeds for the second.
    fStandinFailOnce("IDirectDraw7::SetDisplayMode", DDERR_INVALIDMODE);
    SVideoRequest Video;
    Video.mbFullScreen = 1;
    EXPECT_EQ(mfOpen("Corvane.auto", Video), 1);
    std::vector<std::string> Lines = mfLines();
    std::vector<std::string> Tried = mfTriedDevices();
    ASSERT_EQ(Tried.size(), 2u);
    EXPECT_EQ(Tried[0], TRY_PRIMARY);
    EXPECT_EQ(Tried[1], "  *** Try DDraw Device 'Second Card' ***\n");
    EXPECT_TRUE(mfLogged("SetDisplayMode failed (DDERR_INVALIDMODE)\n"));
    // Counts the log lines that are nothing but a newline: two, as many as there were attempts.
    EXPECT_EQ(mfCount("\n"), 2);
    EXPECT_NE(mpRenderer->mDirect3DDevice7, nullptr);
    EXPECT_EQ(mpRenderer->mbModeChanged, 1);
}

TEST_F(CCorvaneSelectionTest, AutoFailingOnEveryDeviceReleasesEverything)
{
    fStandinMachine().mAdapters = {fStandinPrimaryAdapter(), fNamedAdapter("Second Card")};
    // Unlike the test above, the failure stays, so "auto" runs out of adapters. The message must
    // then appear once for each of the two.
    fStandinFailAlways("IDirectDraw7::SetDisplayMode", DDERR_INVALIDMODE);
    SVideoRequest Video;
    Video.mbFullScreen = 1;
    EXPECT_EQ(mfOpen("Corvane.auto", Video), 0);
    EXPECT_EQ(mfTriedDevices().size(), 2u);
    EXPECT_EQ(mfCount("SetDisplayMode failed (DDERR_INVALIDMODE)\n"), 2);
    mfExpectReleased();
    EXPECT_FALSE(fStandinMachine().mbModeChanged);
}

TEST_F(CCorvaneSelectionTest, NoDeviceFailsBeforeAnyAttempt)
{
    fStandinMachine().mAdapters.clear();
    EXPECT_EQ(mfOpen("Corvane.auto"), 0);
    // The message has its own newline before the result text, so the expected string holds one in
    // the middle. The text is DD_OK although the open fails.
    EXPECT_TRUE(mfLogged("No DirectDraw drivers found\n (DD_OK)\n"));
    EXPECT_TRUE(mfTriedDevices().empty());
    mfExpectReleased();
}

TEST_F(CCorvaneSelectionTest, NullEnumerationTextsAreEmptyAndLoggedAsNone)
{
    SStandinAdapter Adapter = fStandinPrimaryAdapter();
    // Both texts arrive as null pointers. The device list prints "None" for each, while the
    // attempt line shows the description as an empty string.
    Adapter.mbNullDescription = Adapter.mbNullDriverName = true;
    fStandinMachine().mAdapters = {Adapter};
    EXPECT_EQ(mfOpen("Corvane"), 1);
    EXPECT_TRUE(mfLogged("   None (None)\n"));
    EXPECT_EQ(mfTriedDevices()[0], "  *** Try DDraw Device '' ***\n");
    // Checked before the entry is read below. An adapter with null texts is still recorded as a
    // device, and its stored GUID is all zero.
    ASSERT_EQ(mpRenderer->mDDrawDevices.Num(), 1);
    const GUID Zero = {};
    EXPECT_EQ(std::memcmp(&mpRenderer->mDDrawDevices(0)->Guid, &Zero, sizeof(GUID)), 0);
}

TEST_F(CCorvaneSelectionTest, FullScreenTakesTheClosestRgbMode)
{
    struct SModeCase
    {
        std::vector<DDSURFACEDESC2> mModes;
        SVideoRequest mRequest;
        const char* mszLine;
        int mnWidth, mnHeight, mnBits;
    };
    SVideoRequest Ask800;
    Ask800.mbFullScreen = 1;
    Ask800.mnWidth = 800;
    Ask800.mnHeight = 600;
    SVideoRequest Ask640 = Ask800;
    Ask640.mnWidth = 640;
    Ask640.mnHeight = 480;
    Ask640.mnBits = 8;
    // The errors fit the sum of the differences in width, height and bits. For 800x600x16, the
    // mode 800x600x32 gives 16, against 160+120=280 for 640x480x16. In the second row 800x600x24
    // and 800x608x16 both give 8, and the earlier one wins. In the third the exact 640x480x8 is
    // passed over and the 16-bit mode is taken with an error of 8.
    const SModeCase Cases[] = {
        {{fStandinMode(640, 480, 16), fStandinMode(800, 600, 32), fStandinMode(1024, 768, 16)},
         Ask800, "Best-match display mode: 800x600x32 (Error=16)\n", 800, 600, 32},
        {{fStandinMode(800, 600, 24), fStandinMode(800, 600, 32), fStandinMode(800, 608, 16)},
         Ask800, "Best-match display mode: 800x600x24 (Error=8)\n", 800, 600, 24},
        {{fStandinMode(640, 480, 8), fStandinMode(640, 480, 16)},
         Ask640, "Best-match display mode: 640x480x16 (Error=8)\n", 640, 480, 16},
    };
    for (const SModeCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mszLine);
        fStandinReset();
        fStandinMachine().mAdapters[0].mDisplayModes.assign(Case.mModes.begin(), Case.mModes.end());
        EXPECT_EQ(mfOpen("Corvane", Case.mRequest), 1);
        EXPECT_TRUE(mfLogged(Case.mszLine));
        EXPECT_EQ(mpRenderer->mnScreenWidth, Case.mnWidth);
        EXPECT_EQ(mpRenderer->mnColorBits, Case.mnBits);
        // The host variables receive the mode that was found, not the one asked for: the first row
        // leaves vid_colordepth at 32.
        EXPECT_STREQ(mfHostVar("vid_width"), std::to_string(Case.mnWidth).c_str());
        EXPECT_STREQ(mfHostVar("vid_height"), std::to_string(Case.mnHeight).c_str());
        EXPECT_STREQ(mfHostVar("vid_colordepth"), std::to_string(Case.mnBits).c_str());
        EXPECT_EQ(fStandinMachine().mCurrentMode.dwWidth, static_cast<DWORD>(Case.mnWidth));
        EXPECT_EQ(mpRenderer->mbModeChanged, 1);
        EXPECT_EQ(mpRenderer->mnTextureBits, Case.mnBits);
        mpRenderer->mfClose(1);
        // Closing has to give the display its former mode back.
        EXPECT_FALSE(fStandinMachine().mbModeChanged);
    }
}

TEST_F(CCorvaneSelectionTest, FullScreenWithoutUsableModesFails)
{
    SVideoRequest Video;
    Video.mbFullScreen = 1;
    // One mode exists but has 8 bits, which gives a different message from the empty list further
    // down.
    fStandinMachine().mAdapters[0].mDisplayModes = {fStandinMode(640, 480, 8)};
    EXPECT_EQ(mfOpen("Corvane", Video), 0);
    EXPECT_TRUE(mfLogged("No acceptable display modes found\n (DD_OK)\n"));
    mfExpectReleased();
    fStandinMachine().mAdapters[0].mDisplayModes.clear();
    // Calls mfSetRes directly on the renderer left by the failed open. The full-screen request
    // still holds, so only the mode list differs.
    EXPECT_EQ(mpRenderer->mfSetRes(), 0);
    EXPECT_TRUE(mfLogged("No fullscreen display modes found\n (DD_OK)\n"));
    mfExpectReleased();
}

TEST_F(CCorvaneSelectionTest, WindowKeepsTheDisplayModeAndTheHostVariables)
{
    SVideoRequest Video;
    // 700x500 is no usual display mode, so the size can come through unchanged only if no mode
    // match takes place.
    Video.mnWidth = 700;
    Video.mnHeight = 500;
    EXPECT_EQ(mfOpen("Corvane", Video), 1);
    EXPECT_EQ(mpRenderer->mbModeChanged, 0);
    EXPECT_EQ(mpRenderer->mbExclusive, 1);
    // Not chosen in a window; the texture formats then settle on 16 bits.
    EXPECT_EQ(mpRenderer->mnTextureBits, 16);
    EXPECT_FALSE(fStandinMachine().mbModeChanged);
    EXPECT_STREQ(mfHostVar("vid_width"), "700");
    EXPECT_EQ(mpRenderer->mnScreenWidth, 700);
    // The maximum comes from the adapter's modes and not from the window's size.
    EXPECT_EQ(mpRenderer->mnMaxWidth, 1024);
    EXPECT_EQ(mpRenderer->mnMaxHeight, 768);
    EXPECT_EQ(mfHost().mfWindow(), static_cast<void*>(mpRenderer->mhWnd));
}

TEST_F(CCorvaneSelectionTest, IdentifierIsLoggedOrReplacedByUnknown)
{
    EXPECT_EQ(mfOpen("Corvane"), 1);
    EXPECT_TRUE(mfLogged("D3D Device: szDriver=standin.drv\n"));
    EXPECT_TRUE(mfLogged("D3D Device: wProduct=4\n"));
    EXPECT_TRUE(mfLogged("D3D Device: wVersion=12\n"));
    EXPECT_TRUE(mfLogged("D3D Device: wSubVersion=1\n"));
    EXPECT_TRUE(mfLogged("D3D Device: wBuild=1000\n"));
    // 4660 is 0x1234, a vendor the adapter tables don't know.
    EXPECT_TRUE(mfLogged("D3D Device: dwVendorId=4660\n"));
    EXPECT_STREQ(*mpRenderer->mDriverDesc, "Stand-in 3D Accelerator");
    mpRenderer->mfClose(1);

    // With these ids a working identifier call would report a Riva TNT and set the low-detail
    // variable to 1. The "0" and the generic line below show that the ids are cleared when the
    // call fails.
    fStandinMachine().mAdapters[0].mIdentifier.dwVendorId = 0x10DE;
    fStandinMachine().mAdapters[0].mIdentifier.dwDeviceId = 0x20;
    fStandinFailOnce("IDirectDraw7::GetDeviceIdentifier", DDERR_GENERIC);
    EXPECT_EQ(mfOpen("Corvane"), 1);
    EXPECT_TRUE(mfLogged("GetDeviceIdentifier failed (DDERR_GENERIC)\n"));
    EXPECT_STREQ(*mpRenderer->mDriverDesc, "Unknown");
    EXPECT_EQ(mpRenderer->mDeviceIdentifier.dwVendorId, 0u);
    // Spelled in lower case here and as d3d_LowDetailWorld elsewhere: variable names are found
    // without regard to case.
    EXPECT_STREQ(mfHostVar("d3d_lowdetailworld"), "0");
    EXPECT_TRUE(mfLogged("D3D Detected: Generic 3D accelerator\n"));
}

TEST_F(CCorvaneSelectionTest, CertifiedNeedsADeepModeAndTwoTextures)
{
    // Starts from 0, so that the 1 after the second open must come from that open.
    mfSetInt("d3d_Certified", 0);
    fStandinMachine().mAdapters[0].mDisplayModes = {fStandinMode(640, 480, 16)};
    EXPECT_EQ(mfOpen("Corvane"), 1);
    EXPECT_STREQ(mfHostVar("d3d_Certified"), "0");
    mpRenderer->mfClose(1);
    // The 24-bit mode is the only change between the two opens. It counts although both run in a
    // window and set no mode.
    fStandinMachine().mAdapters[0].mDisplayModes.push_back(fStandinMode(640, 480, 24));
    EXPECT_EQ(mfOpen("Corvane"), 1);
    EXPECT_STREQ(mfHostVar("d3d_Certified"), "1");
}
