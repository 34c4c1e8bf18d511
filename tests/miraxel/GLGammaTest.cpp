// Gamma of the OpenGL driver on the GDI stand-in: the desktop ramp saved
// and tested, the table from vid_gamma and the overbright bits, the ramp
// set and put back, and "gamma.dat" for a broken desktop ramp.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "RenderDll/Common/Render/RenderVars.h"
#include "tests/miraxel/GLWindowFixture.h"

namespace
{
class CGLGammaTest : public CGLWindowTest
{
protected:
    // The base fixture goes first because mpRenderer is used here. The console is cleared last, so
    // log checks see only what the gamma calls write, not the messages of mfSetMode.
    void SetUp() override
    {
        CGLWindowTest::SetUp();
        // mkdtemp replaces the X's in mszFolder in place, so TearDown finds the real path there.
        ASSERT_NE(mkdtemp(mszFolder), nullptr);
        ASSERT_NE(getcwd(mszOldFolder, sizeof(mszOldFolder)), nullptr);
        ASSERT_EQ(chdir(mszFolder), 0);
        ASSERT_EQ(mpRenderer->mfSetMode(), 1);
        mfConsole().mfClear();
    }
    void TearDown() override
    {
        // The order matters: the relative name needs the temporary folder to be current still, and
        // rmdir removes only an empty folder. The result is ignored, since many tests leave no
        // such file.
        std::remove("gamma.dat");
        EXPECT_EQ(chdir(mszOldFolder), 0);
        rmdir(mszFolder);
        CGLWindowTest::TearDown();
    }

    static void fIdentity(WORD (*pRamp)[256])
    {
        // Multiplying by 257 (0x0101) repeats the index in both bytes: 0x40 gives 0x4040, and 255
        // gives 0xFFFF, the largest WORD.
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 256; ++i)
                pRamp[c][i] = static_cast<WORD>(i * 257);
    }
    static bool fIsIdentity(const WORD (*pRamp)[256])
    {
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 256; ++i)
                if (pRamp[c][i] != i * 257)
                    return false;
        return true;
    }

    // Plain arrays: the fixture allocates nothing after the leak mark.
    char mszFolder[32] = "/tmp/gamma-test-XXXXXX";
    char mszOldFolder[1024] = {};
};

TEST_F(CGLGammaTest, SoundDesktopRampGivesHardwareGammaAndIdentityTable)
{
    mpRenderer->mfInitGamma();
    EXPECT_EQ(mpRenderer->mbHWGamma, 1);
    EXPECT_TRUE(fIsIdentity(mpRenderer->mSavedRamp));
    // The display holds another ramp now: setting gamma 1.0 must write its own.
    WORD Dark[3][256];
    // Half the identity's slope: entry 255 is 32640, not 65535, so the check below fails if
    // mfSetGamma leaves out the write.
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i)
            Dark[c][i] = static_cast<WORD>(i * 128);
    fStandinGdiSetGammaRamp(Dark);
    mfSet("vid_gamma", "1.0");
    mpRenderer->mfSetGamma();
    for (int i = 0; i < 256; ++i)
    {
        ASSERT_EQ(mpRenderer->mGammaTable[i], i);
        ASSERT_EQ(mpRenderer->mIntensityTable[i], i);
    }
    EXPECT_TRUE(fIsIdentity(fStandinGdiGammaRamp()));
    EXPECT_EQ(mpRenderer->mfIsHWGamma(), 1);
    EXPECT_EQ(std::fopen("gamma.dat", "r"), nullptr);
}

TEST_F(CGLGammaTest, TableFollowsVidGammaClampedIntoRange)
{
    mpRenderer->mfInitGamma();
    // mszHeld is the variable's text after the call: 0.2 is raised to 0.5 and 5 lowered to 3.0,
    // while values in range keep their text.
    const struct
    {
        const char* mszValue;
        const char* mszHeld;
        double mfGamma;
    } Cases[] = {{"2.0", "2.0", 2.0}, {"0.2", "0.5", 0.5}, {"5", "3.0", 3.0}, {"0.75", "0.75", 0.75}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.mszValue);
        mfSet("vid_gamma", Case.mszValue);
        mpRenderer->mfSetGamma();
        EXPECT_STREQ(mfVar("vid_gamma"), Case.mszHeld);
        for (int i = 0; i < 256; ++i)
        {
            // For gamma 2.0 and i = 64: 64 / 255 is 0.251, its root 0.501, times 255 gives 127.75,
            // and adding 0.5 before the cut rounds it to 128.
            int nWanted = static_cast<int>(std::pow(i / 255.0, 1.0 / Case.mfGamma) * 255 + 0.5);
            ASSERT_EQ(mpRenderer->mGammaTable[i], nWanted) << i;
            // The ramp repeats each entry in both bytes, in all three channels.
            ASSERT_EQ(fStandinGdiGammaRamp()[2][i], nWanted * 257) << i;
        }
    }
    // The loop ends at 0.75, so 2.0 is set again to check one entry against a literal instead of
    // the formula above.
    mfSet("vid_gamma", "2.0");
    mpRenderer->mfSetGamma();
    EXPECT_EQ(mpRenderer->mGammaTable[64], 128);
}

// The texture loaders read the tables through slots 57 to 59: with hardware
// gamma the texels get the identity intensity table, the ramp does gamma.
TEST_F(CGLGammaTest, SlotsHandTheLoadersTheTables)
{
    mpRenderer->mfInitGamma();
    mfSet("vid_gamma", "2.0");
    mpRenderer->mfSetGamma();
    // Calling through the base type takes the route of the loaders. The pointers must be equal, so
    // that they read the renderer's own arrays.
    CRender3D* pBase = mpRenderer.get();
    EXPECT_EQ(pBase->mfIsHWGamma(), 1);
    EXPECT_EQ(pBase->mfGetGammaTable(), mpRenderer->mGammaTable);
    EXPECT_EQ(pBase->mfGetIntensityTable(), mpRenderer->mIntensityTable);
    EXPECT_EQ(pBase->mfGetGammaTable()[64], 128);
    EXPECT_EQ(pBase->mfGetIntensityTable()[64], 64);
}

TEST_F(CGLGammaTest, OverbrightBitsByModeAndDepth)
{
    // Full screen with hardware gamma allows up to 2 bits at 32-bit colour and 1 at 16; a window,
    // software gamma or a negative setting gives 0. The light scale is 1 / 2^bits, and its 255
    // form is cut, not rounded: 0.25 * 255 = 63.75 gives 63.
    const struct
    {
        int mbHWGamma;
        int mbFullScreen;
        int mnColorBits;
        const char* mszOverbright;
        int mnOverbright;
        float mLightScale;
        int mnLightScale255;
    } Cases[] = {
        {1, 1, 32, "3", 2, 0.25f, 63}, {1, 1, 16, "3", 1, 0.5f, 127}, {1, 1, 32, "1", 1, 0.5f, 127},
        {1, 0, 32, "2", 0, 1.0f, 255}, {0, 1, 32, "2", 0, 1.0f, 255}, {1, 1, 32, "-1", 0, 1.0f, 255},
    };
    mfSet("vid_gamma", "1.0");
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(std::to_string(Case.mbHWGamma) + Case.mszOverbright + std::to_string(Case.mnColorBits) +
                     std::to_string(Case.mbFullScreen));
        // The fields are written directly, without mfInitGamma or a change of mode, and before
        // mfSetGamma, which works out the overbright values from them.
        mpRenderer->mbHWGamma = Case.mbHWGamma;
        mpRenderer->mbFullScreen = Case.mbFullScreen;
        mpRenderer->mnColorBits = Case.mnColorBits;
        mfSet("r_overbrightbits", Case.mszOverbright);
        mpRenderer->mfSetGamma();
        EXPECT_EQ(mpRenderer->mnOverbright, Case.mnOverbright);
        EXPECT_EQ(mpRenderer->mLightScale, Case.mLightScale);
        EXPECT_EQ(mpRenderer->mnLightScale255, Case.mnLightScale255);
        EXPECT_EQ(mpRenderer->mGammaTable[10], 10 << Case.mnOverbright);
        // With 2 bits 100 becomes 400 and must stop at 255, not wrap; 10 becomes 40 and shows the
        // plain shift.
        EXPECT_EQ(mpRenderer->mGammaTable[100], std::min(100 << Case.mnOverbright, 255));
    }
}

TEST_F(CGLGammaTest, IntensityBelowOneIsRaised)
{
    // A value equal to the limit also ends up in the limit's spelling, "1", while 1.5 keeps its
    // text.
    const struct
    {
        const char* mszValue;
        const char* mszHeld;
    } Cases[] = {{"0.5", "1"}, {"1.0", "1"}, {"1.5", "1.5"}};
    for (const auto& Case : Cases)
    {
        mfSet("r_intensity", Case.mszValue);
        mpRenderer->mfSetGamma();
        EXPECT_STREQ(mfVar("r_intensity"), Case.mszHeld) << Case.mszValue;
    }
}

TEST_F(CGLGammaTest, BrokenChannelWritesGammaDat)
{
    WORD Ramp[3][256];
    fIdentity(Ramp);
    // The whole words still rise from 0x8000 to 0x80FF, and red and blue are sound: one channel
    // with flat high bytes is enough to refuse the ramp.
    for (int i = 0; i < 256; ++i)
        Ramp[1][i] = 0x8000 | static_cast<WORD>(i);  // flat green: high bytes all 0x80
    fStandinGdiSetGammaRamp(Ramp);
    mpRenderer->mfInitGamma();
    EXPECT_EQ(mpRenderer->mbHWGamma, 0);
    EXPECT_EQ(mfConsole().mfTexts(eConsoleLog, 3).size(), 1u);
    EXPECT_TRUE(mfLogged("device has broken gamma support, generated 'gamma.dat'\n"));

    std::ifstream File("gamma.dat");
    ASSERT_TRUE(File.good());
    std::vector<std::string> Lines;
    for (std::string Line; std::getline(File, Line);)
        Lines.push_back(Line);
    ASSERT_EQ(Lines.size(), 256u);
    // Each line holds one index as red, green and blue in four hex digits; index 1 gives 257,
    // 0x8001 and 257.
    EXPECT_EQ(Lines[0], "0000 8000 0000");
    EXPECT_EQ(Lines[1], "0101 8001 0101");
    EXPECT_EQ(Lines[255], "ffff 80ff ffff");

    // Without hardware gamma the ramp is not touched.
    mfSet("vid_gamma", "2.0");
    // The gamma table still follows vid_gamma here, so entry 64 is 128 although the display keeps
    // its ramp.
    mpRenderer->mfSetGamma();
    EXPECT_EQ(fStandinGdiGammaRamp()[1][0], 0x8000);
    EXPECT_EQ(mpRenderer->mGammaTable[64], 128);
    EXPECT_EQ(mpRenderer->mnOverbright, 0);
}

TEST_F(CGLGammaTest, UnreadableDesktopRampGivesSoftwareGammaSilently)
{
    // The failure is armed before mfInitGamma, whose read of the ramp uses it up. Unlike a broken
    // ramp, an unreadable one leaves neither a log line nor a file.
    fStandinFailOnce("GetDeviceGammaRamp", E_FAIL);
    mpRenderer->mfInitGamma();
    EXPECT_EQ(mpRenderer->mbHWGamma, 0);
    EXPECT_TRUE(mfLog(-1).empty());
    EXPECT_EQ(std::fopen("gamma.dat", "r"), nullptr);
}

TEST_F(CGLGammaTest, NoHWGammaReadsSetsAndRestoresNothing)
{
    // Set before mfInitGamma, which decides on hardware gamma. The later calls cover each path
    // that could write a ramp, including the teardown of the window.
    mfSet("r_nohwgamma", "1");
    mpRenderer->mfInitGamma();
    mfSet("vid_gamma", "2.0");
    mpRenderer->mfSetGamma();
    mpRenderer->mfRestoreGamma();
    mpRenderer->mfDestroyWindow();
    EXPECT_EQ(mpRenderer->mbHWGamma, 0);
    EXPECT_EQ(fStandinCallCount("GetDeviceGammaRamp"), 0);
    EXPECT_EQ(fStandinCallCount("SetDeviceGammaRamp"), 0);
    EXPECT_EQ(mpRenderer->mGammaTable[64], 128);
}

TEST_F(CGLGammaTest, CloseRestoresTheSavedDesktopRamp)
{
    WORD Desktop[3][256];
    fIdentity(Desktop);
    // The identity has 0xFFFF here, so this entry tells the saved ramp from an identity built
    // anew.
    Desktop[0][255] = 0xF0F0;
    fStandinGdiSetGammaRamp(Desktop);
    mpRenderer->mfInitGamma();
    mfSet("vid_gamma", "2.0");
    mpRenderer->mfSetGamma();
    EXPECT_EQ(fStandinGdiGammaRamp()[0][64], 128 * 257);
    mpRenderer->mfRestoreGamma();
    EXPECT_EQ(std::memcmp(fStandinGdiGammaRamp(), Desktop, sizeof(Desktop)), 0);
}

// An open that fails after setting the ramp tears the window down without
// the close's restore: the desktop ramp must not be lost to the next
// attempt, which would otherwise save the driver's own ramp as the desktop's.
TEST_F(CGLGammaTest, TeardownAfterALateFailurePutsTheDesktopRampBack)
{
    mpRenderer->mfInitGamma();
    mfSet("vid_gamma", "2.0");
    mpRenderer->mfSetGamma();
    // Without a changed ramp the check after the teardown would pass even if nothing were put
    // back.
    ASSERT_FALSE(fIsIdentity(fStandinGdiGammaRamp()));
    mpRenderer->mfDestroyWindow();
    EXPECT_TRUE(fIsIdentity(fStandinGdiGammaRamp()));

    ASSERT_EQ(mpRenderer->mfSetMode(), 1);
    mpRenderer->mfInitGamma();
    EXPECT_TRUE(fIsIdentity(mpRenderer->mSavedRamp));
    // A teardown after the close's own restore does not write it again.
    mpRenderer->mfSetGamma();
    mpRenderer->mfRestoreGamma();
    // Counted after the restore, so one more write by the teardown would show as a difference.
    int nSets = fStandinCallCount("SetDeviceGammaRamp");
    mpRenderer->mfDestroyWindow();
    EXPECT_EQ(fStandinCallCount("SetDeviceGammaRamp"), nSets);
}

}  // namespace
