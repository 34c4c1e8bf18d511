// The demo level drawn by both DLLs under Wine, as rd_demo plays it: three
// frames each through the export and the renderer's slots, every frame read
// back through the driver's own screen read, then the two drivers' pictures
// compared frame by frame.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "host/demo/DemoCompare.h"
#include "host/demo/DemoDriverRun.h"
#include "tests/support/DemoRunChecks.h"
#include "tests/support/TestHost.h"
#include "tools/demo/DemoData.h"
#include "tools/packs/PackFolder.h"

namespace
{
// Mean absolute difference per channel (0 to 255) allowed between the two
// drivers' pictures of one frame. The drivers draw the same render items
// with the same effectors, but not the same pixels: Direct3D samples a pixel
// at its integer coordinates and OpenGL at its middle, so Corvane's picture
// lies half a pixel right of and below Miraxel's; in a window Corvane keeps
// textures and lightmaps in the device's 16-bit formats (4444 with alpha,
// 565 without) where Miraxel uploads 8-bit components; and Corvane measures
// a portal's screen rectangle by the device's extents, which Wine's
// Direct3D does not gather, so its view behind the crate's portal is drawn
// over the whole screen and stays wherever the room drawn after it has
// nothing nearer.
constexpr double MAX_CHANNEL_DIFF = 12.0;

constexpr int DEMO_TEST_FRAMES = 3;

// Each run counts the blocks it leaves live and the invalid frees it made
// itself, from its own mark: what GoogleTest keeps of a failure
// stays out of the count.
class CDemoWineTest : public ::testing::Test
{
protected:
    void SetUp() override { fResetTestHost(); }

    SDemoDriverResult mfPlay(const char* szLibrary)
    {
        SDemoOptions Options;
        Options.mnFrames = DEMO_TEST_FRAMES;
        Options.mnCaptureEvery = 1;
        return fRunDemoDriver(fTestHost(), szLibrary, fDemoLevel(), Options);
    }
};

THostVector<SDemoPicture> fPictures(const SDemoDriverResult& Result)
{
    THostVector<SDemoPicture> Pictures;
    for (const SDemoCapture& Capture : Result.mCaptures)
        Pictures.push_back({THostString("frame-") + std::to_string(Capture.mnFrame).c_str(), &Capture.mImage});
    return Pictures;
}

void fExpectCleanRun(const SDemoDriverResult& Result)
{
    SCOPED_TRACE(Result.mName.c_str());
    EXPECT_TRUE(Result.mError.empty()) << Result.mError.c_str();
    EXPECT_TRUE(Result.mbWorldLoaded);
    EXPECT_EQ(Result.mnModelsLoaded, Result.mnModelsAsked);
    EXPECT_EQ(Result.mnFramesDrawn, DEMO_TEST_FRAMES);
    EXPECT_EQ(Result.mnFatalReports, 0) << fFatalTexts(Result);
    ASSERT_EQ(Result.mCaptures.size(), size_t(DEMO_TEST_FRAMES));
    for (const SDemoCapture& Capture : Result.mCaptures)
        EXPECT_GT(Capture.mnColours, DEMO_BLANK_COLOURS) << "frame " << Capture.mnFrame;
}
}  // namespace

TEST_F(CDemoWineTest, BothDriversDrawTheDemoLevelAlike)
{
    CPackFolder Data;
    ASSERT_TRUE(fUseDemoData(Data));

    const SDemoDriverResult Corvane = mfPlay(RD_CORVANE_LIBRARY);
    const SDemoDriverResult Miraxel = mfPlay(RD_MIRAXEL_LIBRARY);
    for (const SDemoDriverResult* pResult : {&Corvane, &Miraxel})
    {
        EXPECT_EQ(pResult->mnLiveBlocks, 0) << pResult->mName.c_str();
        EXPECT_EQ(pResult->mnInvalidFrees, 0) << pResult->mName.c_str();
    }
    fExpectCleanRun(Corvane);
    fExpectCleanRun(Miraxel);
    const THostVector<SDemoPictureDiff> Diffs = fDemoComparePictures(fPictures(Corvane), fPictures(Miraxel));
    ASSERT_EQ(Diffs.size(), size_t(DEMO_TEST_FRAMES));
    for (const SDemoPictureDiff& Diff : Diffs)
    {
        ASSERT_TRUE(Diff.mbCompared) << Diff.mName.c_str();
        for (int c = 0; c < 3; ++c)
            EXPECT_LE(Diff.mDiff.mMean[c], MAX_CHANNEL_DIFF) << Diff.mName.c_str() << ", channel " << c;
    }
}

// The whole camera path with each DLL: every named capture shows its
// feature (its region differs from the same region drawn without the
// feature, or later for a moving one).
TEST_F(CDemoWineTest, EveryNamedCaptureShowsItsFeatureInBothDrivers)
{
    CPackFolder Data;
    ASSERT_TRUE(fUseDemoData(Data));
    SDemoOptions Options;
    Options.mnCaptureEvery = 0;
    for (const char* szLibrary : {RD_CORVANE_LIBRARY, RD_MIRAXEL_LIBRARY})
    {
        const SDemoDriverResult Result = fRunDemoDriver(fTestHost(), szLibrary, fDemoLevel(), Options);
        SCOPED_TRACE(Result.mName.c_str());
        fExpectRunLeftNoFault(Result);
        ASSERT_EQ(Result.mShots.size(), fDemoLevel().mShots.size());
        for (const SDemoShotResult& Shot : Result.mShots)
            EXPECT_TRUE(Shot.mbCaptured && Shot.mbProven) << Shot.mpShot->mszName;
    }
}
