// The demo host's own pieces, and the demo level played by Miraxel over
// Mesa as rd_demo plays it: every named capture must show its feature.
// (Corvane's linux32 stand-in does not rasterise: its pictures are checked
// under Wine, tests/wine/DemoCompareTest.cpp.)
#include <gtest/gtest.h>

#include "host/demo/DemoCamera.h"
#include "host/demo/DemoDriverRun.h"
#include "host/demo/DemoImage.h"
#include "tests/support/DemoRunChecks.h"
#include "tests/support/TestHost.h"
#include "tools/demo/DemoData.h"
#include "tools/packs/PackFolder.h"

namespace
{
SDemoImage fImage(int nWidth, int nHeight, uint8_t nValue)
{
    SDemoImage Image;
    Image.mnWidth = nWidth;
    Image.mnHeight = nHeight;
    Image.mRgb.assign(size_t(nWidth) * nHeight * 3, nValue);
    return Image;
}

void fSetPixel(SDemoImage& Image, int x, int y, uint8_t r, uint8_t g, uint8_t b)
{
    uint8_t* p = &Image.mRgb[(size_t(y) * Image.mnWidth + x) * 3];
    p[0] = r;
    p[1] = g;
    p[2] = b;
}
}  // namespace

// Two 4 x 2 images that differ in three pixels: (0, 0) by 33 in red alone,
// (1, 0) by exactly 32 in every channel, (3, 1) by 100 in blue.
TEST(DemoImageDiffTest, MeansAndMuchDifferentShareOverARegion)
{
    SDemoImage A = fImage(4, 2, 100), B = fImage(4, 2, 100);
    fSetPixel(B, 0, 0, 133, 100, 100);
    fSetPixel(B, 1, 0, 68, 68, 68);
    fSetPixel(B, 3, 1, 100, 100, 0);
    struct SCase
    {
        const char* mszWhat;
        bool mbWhole;
        SDemoRect mRegion;
        double mMean[3];
        double mfMuchShare;
    };
    const SCase kCases[] = {
        {"whole image", true, {}, {65.0 / 8, 32.0 / 8, 132.0 / 8}, 2.0 / 8},
        {"top row", false, {0, 0, 4, 1}, {65.0 / 4, 32.0 / 4, 32.0 / 4}, 1.0 / 4},
        {"one pixel by exactly 32", false, {1, 0, 1, 1}, {32.0, 32.0, 32.0}, 0.0},
        {"region cut to the image", false, {2, -5, 10, 10}, {0.0, 0.0, 100.0 / 4}, 1.0 / 4},
    };
    for (const SCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mszWhat);
        SDemoDiff Diff = {};
        ASSERT_TRUE(fDemoDiff(A, B, Case.mbWhole ? nullptr : &Case.mRegion, &Diff));
        for (int c = 0; c < 3; ++c)
            EXPECT_DOUBLE_EQ(Diff.mMean[c], Case.mMean[c]) << "channel " << c;
        EXPECT_DOUBLE_EQ(Diff.mfMuchShare, Case.mfMuchShare);
    }
}

TEST(DemoImageDiffTest, NoDifferenceOfImagesOfOtherSizesOrOfAnEmptyRegion)
{
    SDemoDiff Diff = {{7.0, 7.0, 7.0}, 0.5};
    const SDemoRect Outside = {5, 0, 2, 2};
    EXPECT_FALSE(fDemoDiff(fImage(4, 2, 0), fImage(2, 4, 0), nullptr, &Diff));
    EXPECT_FALSE(fDemoDiff(fImage(4, 2, 0), fImage(4, 2, 0), &Outside, &Diff));
    EXPECT_EQ(Diff.mMean[0], 7.0);
    EXPECT_EQ(Diff.mfMuchShare, 0.5);
}

// A 6 x 1 image with one bright pixel, against itself moved along x: a
// move of one pixel differs only pixel by pixel, a move of two also within
// a pixel (there each image's bright pixel finds no bright one near it).
TEST(DemoImageDiffTest, WithinAPixelForgivesAShiftOfOnePixelOnly)
{
    const auto fBright = [](int x) {
        SDemoImage Image = fImage(6, 1, 10);
        fSetPixel(Image, x, 0, 200, 210, 220);
        return Image;
    };
    const struct
    {
        int mnShift;
        double mfPlainShare, mfNearShare;
    } kCases[] = {{0, 0.0, 0.0}, {1, 2.0 / 6, 0.0}, {2, 2.0 / 6, 1.0 / 6}};
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(testing::Message() << "shift " << Case.mnShift);
        const SDemoImage A = fBright(2), B = fBright(2 + Case.mnShift);
        SDemoDiff Plain = {}, Near = {};
        ASSERT_TRUE(fDemoDiff(A, B, nullptr, &Plain));
        ASSERT_TRUE(fDemoNearDiff(A, B, &Near));
        EXPECT_DOUBLE_EQ(Plain.mfMuchShare, Case.mfPlainShare);
        EXPECT_DOUBLE_EQ(Near.mfMuchShare, Case.mfNearShare);
        EXPECT_DOUBLE_EQ(Near.mMean[0], Case.mfNearShare * 190.0);
    }
    SDemoDiff Near = {};
    EXPECT_FALSE(fDemoNearDiff(fImage(6, 1, 0), fImage(1, 6, 0), &Near));
}

// Keys at frames 1, 5 and 9, the last two of one pose: the camera moves,
// then holds.
TEST(DemoCameraTest, MovesBetweenKeyFramesAndHoldsBetweenKeysOfOnePose)
{
    const std::vector<SDemoCameraKey> Keys = {
        {1, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        {5, {40.0f, 0.0f, 8.0f}, {10.0f, 90.0f, 0.0f}},
        {9, {40.0f, 0.0f, 8.0f}, {10.0f, 90.0f, 0.0f}},
    };
    const struct
    {
        int mnFrame;
        float mfX, mfZ, mfYaw;
    } kCases[] = {{0, 0.0f, 0.0f, 0.0f}, {1, 0.0f, 0.0f, 0.0f}, {2, 10.0f, 2.0f, 22.5f}, {5, 40.0f, 8.0f, 90.0f},
                  {7, 40.0f, 8.0f, 90.0f}, {20, 40.0f, 8.0f, 90.0f}};
    for (const auto& Case : kCases)
    {
        const SDemoCameraKey Pose = fDemoCameraAt(Keys, Case.mnFrame);
        EXPECT_FLOAT_EQ(Pose.mOrigin[0], Case.mfX) << "frame " << Case.mnFrame;
        EXPECT_FLOAT_EQ(Pose.mOrigin[2], Case.mfZ) << "frame " << Case.mnFrame;
        EXPECT_FLOAT_EQ(Pose.mAngles[1], Case.mfYaw) << "frame " << Case.mnFrame;
    }
}

#if !defined(_WIN32)
class CDemoShotsTest : public ::testing::Test
{
protected:
    void SetUp() override { fResetTestHost(); }
};

// The demo asks for 8 bits a channel: Mesa grants a 32-bit format (a 16-bit
// request gets 565, whose red channel reads back in 32 levels only).
TEST_F(CDemoShotsTest, MiraxelDrawsTheDemoWithEightBitsAChannel)
{
    CPackFolder Data;
    ASSERT_TRUE(fUseDemoData(Data));
    SDemoOptions Options;
    Options.mnFrames = 1;
    Options.mnCaptureEvery = 1;
    const SDemoDriverResult Result = fRunDemoDriver(fTestHost(), RD_MIRAXEL_LIBRARY, fDemoLevel(), Options);
    fExpectRunLeftNoFault(Result);
    EXPECT_EQ(fTestHost().mfVars().mfFind("vid_colordepth")->mnValue, 32);
    ASSERT_EQ(Result.mCaptures.size(), 1u);
    const SDemoImage& Image = Result.mCaptures[0].mImage;
    bool Reds[256] = {};
    for (size_t i = 0; i < Image.mRgb.size(); i += 3)
        Reds[Image.mRgb[i]] = true;
    int nReds = 0;
    for (bool bSeen : Reds)
        nReds += bSeen;
    EXPECT_GT(nReds, 32);
}

// The whole camera path: each named capture's region differs from the
// same region drawn without its feature and, for a moving one, from a
// later frame of the same pose.
TEST_F(CDemoShotsTest, EveryNamedCaptureOfMiraxelShowsItsFeature)
{
    CPackFolder Data;
    ASSERT_TRUE(fUseDemoData(Data));
    SDemoOptions Options;
    Options.mnCaptureEvery = 0;
    const SDemoDriverResult Result = fRunDemoDriver(fTestHost(), RD_MIRAXEL_LIBRARY, fDemoLevel(), Options);
    fExpectRunLeftNoFault(Result);
    EXPECT_EQ(Result.mnFramesDrawn, fDemoLevel().mCamera.back().mnFrame);
    ASSERT_EQ(Result.mShots.size(), fDemoLevel().mShots.size());
    for (const SDemoShotResult& Shot : Result.mShots)
    {
        EXPECT_TRUE(Shot.mbCaptured) << Shot.mpShot->mszName;
        EXPECT_TRUE(Shot.mbProven) << Shot.mpShot->mszName << ": mean " << Shot.mProof.mMean[0] << " "
                                   << Shot.mProof.mMean[1] << " " << Shot.mProof.mMean[2] << ", moving "
                                   << Shot.mMotionProof.mMean[0] << " " << Shot.mMotionProof.mMean[1] << " "
                                   << Shot.mMotionProof.mMean[2];
    }
}
#endif
