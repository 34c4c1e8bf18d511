// Parts of pictures in 2D: the source rectangle of slot 38 in texels of the
// picture, its colour and state by flags, and the parts of an effector's
// picture of slot 36, by texels or by scales; points, lines and clears
// around pictures. The picture is 16 x 8, wider than high: red top left,
// green top right, blue bottom left and a white of half alpha bottom right.
#include <cstring>
#include <vector>

#include "tests/miraxel/MiraxelFrameFixture.h"

namespace
{
constexpr uint32_t HALF_WHITE = 0x80FFFFFFu;
constexpr uint32_t BLACK = 0xFF000000u;
constexpr int PICTURE_FLAGS = GLTEXF_PERSISTENT | GLTEXF_LINEAR | GLTEXF_NOMIP;

class CGL2DPicturesTest : public CMiraxelFrameTest
{
protected:
    void SetUp() override
    {
        CMiraxelFrameTest::SetUp();
        STgaWriteSpec Spec;
        Spec.mnWidth = 16;
        Spec.mnHeight = 8;
        const uint32_t Quarters[4] = {RED, GREEN, BLUE, HALF_WHITE};
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x)
                Spec.mPixels.push_back(Quarters[(y / 4) * 2 + x / 8]);
        mFolder.mfWrite("textures/quarters.tga", fWriteTga(Spec));
        CEffectorScript Script;
        Script.mfEffector("Pictures/quarters", fEfSection("Params", {"Cull = None"}) +
                                                   fEfSection("Layer", {"Map = quarters", "NoDepthTest"}));
        mFolder.mfWrite("effectors/pictures.zes", fBytesOf(Script.mfEnd().mfText()));
        mfFinish();  // effector scripts are read at the open
        mfStart();
    }

    STexPic* mfQuarters() { return mpRenderer->mfLoadTexture("quarters", PICTURE_FLAGS, 0); }

    // The rectangles of a part drawn in white at (40, 30) of 80 x 60.
    struct SPart
    {
        int mDest[4] = {40, 30, 80, 60};
        int mSource[4];
        float mWhite[4] = {1, 1, 1, 1};
    };

    // Locks a frame and clears its screen to black, for a part of Source.
    SPart mfBeginPart(const int Source[4])
    {
        mpRenderer->mfLock(0, 0.0f);
        mpRenderer->mfClearScreen(0, 0, 0, 1, 1);
        SPart Part;
        std::memcpy(Part.mSource, Source, sizeof(Part.mSource));
        return Part;
    }

    // The colours at the centres of the four quarters of the rectangle at
    // (40, 30) of 80 x 60.
    static std::vector<uint32_t> fQuarterColours(const std::vector<uint8_t>& Screen)
    {
        return {fPixel(Screen, 60, 45), fPixel(Screen, 100, 45), fPixel(Screen, 60, 75), fPixel(Screen, 100, 75)};
    }

    static void fExpectNear(const std::vector<uint32_t>& Shown, const std::vector<uint32_t>& Expected)
    {
        ASSERT_EQ(Shown.size(), Expected.size());
        for (size_t i = 0; i < Shown.size(); ++i)
            EXPECT_PRED2(fNear, Shown[i], Expected[i]) << "quarter " << i;
    }
};

struct SSourceCase
{
    const char* mszName;
    int mSource[4];
    int mnWrittenWidth, mnWrittenHeight;  // the source size after the call
    std::vector<uint32_t> mQuarters;      // opaque: the half alpha shows white
};

const SSourceCase kSourceCases[] = {
    {"the whole picture", {0, 0, 16, 8}, 16, 8, {RED, GREEN, BLUE, WHITE}},
    {"the whole picture by negative sizes", {0, 0, -1, -1}, 16, 8, {RED, GREEN, BLUE, WHITE}},
    {"the top right quarter", {8, 0, 8, 4}, 8, 4, {GREEN, GREEN, GREEN, GREEN}},
    {"the bottom left quarter", {0, 4, 8, 4}, 8, 4, {BLUE, BLUE, BLUE, BLUE}},
    {"the bottom half", {0, 4, 16, 4}, 16, 4, {BLUE, WHITE, BLUE, WHITE}},
};

TEST_F(CGL2DPicturesTest, APartOfAPictureShowsItsSourceRectangleInTexels)
{
    mfTwice([&] {
        STexPic* pQuarters = mfQuarters();
        ASSERT_NE(pQuarters, nullptr);
        for (const SSourceCase& Case : kSourceCases)
        {
            SCOPED_TRACE(Case.mszName);
            SPart Part = mfBeginPart(Case.mSource);
            EXPECT_EQ(mpRenderer->mfDrawPartialPicForTex(pQuarters, Part.mDest, Part.mSource, Part.mWhite, 0), 1);
            const std::vector<uint8_t> Screen = mfScreen();
            mpRenderer->mfUnlock();
            EXPECT_EQ(Part.mSource[2], Case.mnWrittenWidth);
            EXPECT_EQ(Part.mSource[3], Case.mnWrittenHeight);
            fExpectNear(fQuarterColours(Screen), Case.mQuarters);
            EXPECT_PRED2(fNear, fPixel(Screen, 30, 60), BLACK);
        }
    });
}

// Flags 0 to 3: bit 0 blends by the texel's alpha, bit 1 tints by the
// caller's colour, which the next picture no longer takes; other flags are
// the state word, tinted. The half-alpha quarter in red over blue.
TEST_F(CGL2DPicturesTest, APartsFlagsChooseBlendAndTintForItself)
{
    const struct
    {
        int mnFlags;
        uint32_t mnShown;
    } kCases[] = {
        {0, WHITE},             // opaque, untinted
        {1, 0xFF8080FFu},       // half white over blue
        {2, RED},               // opaque, tinted
        {3, 0xFF800080u},       // half red over blue
        {0x10022, RED | BLUE},  // ONE ONE: red added to blue
    };
    mfTwice([&] {
        STexPic* pQuarters = mfQuarters();
        STexPic* pWhite = mpRenderer->mfLoadTexture("white", PICTURE_FLAGS, 0);
        ASSERT_NE(pQuarters, nullptr);
        ASSERT_NE(pWhite, nullptr);
        for (const auto& Case : kCases)
        {
            SCOPED_TRACE(Case.mnFlags);
            mpRenderer->mfLock(0, 0.0f);
            mpRenderer->mfClearScreen(0, 0, 1, 1, 1);
            int Dest[4] = {40, 30, 80, 60}, Source[4] = {8, 4, 8, 4};
            float Red[4] = {1, 0, 0, 1};
            EXPECT_EQ(mpRenderer->mfDrawPartialPicForTex(pQuarters, Dest, Source, Red, Case.mnFlags), 1);
            // A white picture after it, opaque.
            EXPECT_EQ(mpRenderer->mfDrawPicForTex(pWhite, 0, 0, 20, 20, 0), 1);
            const std::vector<uint8_t> Screen = mfScreen();
            mpRenderer->mfUnlock();
            EXPECT_PRED2(fNear, fPixel(Screen, W / 2, H / 2), Case.mnShown);
            EXPECT_PRED2(fNear, fPixel(Screen, 10, 10), WHITE);
        }
    });
}

// Slot 36: a part of the effector's picture, the source in texels of the
// picture when the scales are 0, else in units of the scales (a negative
// size: one over the scale). Drawn at the flush of the queued quads.
TEST_F(CGL2DPicturesTest, APartOfAnEffectorsPictureByTexelsOrByScales)
{
    const struct
    {
        const char* mszName;
        int mSource[4];
        float mfSScale, mfTScale;
        std::vector<uint32_t> mQuarters;
    } kCases[] = {
        {"texels: the whole picture", {0, 0, 16, 8}, 0, 0, {RED, GREEN, BLUE, WHITE}},
        {"texels: the bottom left quarter", {0, 4, 8, 4}, 0, 0, {BLUE, BLUE, BLUE, BLUE}},
        {"texels: the whole height by a negative size", {0, 0, 8, -1}, 0, 0, {RED, RED, BLUE, BLUE}},
        {"texels: the whole width by a negative size", {0, 0, -1, 4}, 0, 0, {RED, GREEN, RED, GREEN}},
        {"scales: the right half", {1, 0, 1, 1}, 0.5f, 1.0f, {GREEN, GREEN, WHITE, WHITE}},
        {"scales: the bottom half", {0, 1, 1, 1}, 1.0f, 0.5f, {BLUE, WHITE, BLUE, WHITE}},
        {"scales: the whole picture by negative sizes", {0, 0, -1, -1}, 0.5f, 0.25f, {RED, GREEN, BLUE, WHITE}},
    };
    mfTwice([&] {
        SEffector* pEf = mpRenderer->mfEffectorForName("Pictures/quarters", -1, EFK_Screen, 0);
        ASSERT_NE(pEf, nullptr);
        for (const auto& Case : kCases)
        {
            SCOPED_TRACE(Case.mszName);
            SPart Part = mfBeginPart(Case.mSource);
            EXPECT_EQ(mpRenderer->mfDrawPartialEf(pEf, Part.mDest, Part.mSource, Part.mWhite, Case.mfSScale, Case.mfTScale), 1);
            mpRenderer->mfFlushRendItems(0);
            const std::vector<uint8_t> Screen = mfScreen();
            mpRenderer->mfUnlock();
            fExpectNear(fQuarterColours(Screen), Case.mQuarters);
        }
    });
}

// A picture leaves no texture bound: a white point drawn after it, where
// the picture's last texture coordinate would show its blue quarter, is
// white.
TEST_F(CGL2DPicturesTest, APictureLeavesNoTextureForThePointsAfterIt)
{
    mfTwice([&] {
        STexPic* pQuarters = mfQuarters();
        ASSERT_NE(pQuarters, nullptr);
        for (bool bPart : {false, true})
        {
            SCOPED_TRACE(bPart ? "a part" : "the whole picture");
            mpRenderer->mfLock(0, 0.0f);
            mpRenderer->mfClearScreen(0, 0, 0, 1, 1);
            int Dest[4] = {0, 0, 20, 20}, Source[4] = {0, 0, 16, 8};
            float White[4] = {1, 1, 1, 1};
            if (bPart)
                mpRenderer->mfDrawPartialPicForTex(pQuarters, Dest, Source, White, 0);
            else
                mpRenderer->mfDrawPicForTex(pQuarters, 0, 0, 20, 20, 0);
            float Point[3] = {W / 2 + 0.5f, H / 2 + 0.5f, 0};
            mpRenderer->mfDrawPoints(Point, 1, White, 0);
            const std::vector<uint8_t> Screen = mfScreen();
            mpRenderer->mfUnlock();
            EXPECT_PRED2(fNear, fPixel(Screen, W / 2, H / 2), WHITE);
        }
    });
}

// Points and line strips draw under their flags as pictures do: bit 0
// blends by alpha, other flags are the state word. A green of half alpha
// over red.
TEST_F(CGL2DPicturesTest, PointsAndLinesDrawUnderTheirFlagsStateWord)
{
    const struct
    {
        int mnFlags;
        uint32_t mnShown;
    } kCases[] = {{0, GREEN}, {1, 0xFF808000u}, {0x22, RED | GREEN}};
    mfTwice([&] {
        for (const auto& Case : kCases)
            for (bool bLine : {false, true})
            {
                SCOPED_TRACE(::testing::Message() << Case.mnFlags << (bLine ? " line" : " point"));
                mpRenderer->mfLock(0, 0.0f);
                mpRenderer->mfClearScreen(1, 0, 0, 1, 1);
                float Green[4] = {0, 1, 0, 0.5f};
                float Line[6] = {10, H / 2 + 0.5f, 0, 150, H / 2 + 0.5f, 0};
                if (bLine)
                    mpRenderer->mfDrawLineStrip(Line, 2, Green, Case.mnFlags);
                else
                    mpRenderer->mfDrawPoints(Line, 1, Green, Case.mnFlags);
                const std::vector<uint8_t> Screen = mfScreen();
                mpRenderer->mfUnlock();
                EXPECT_PRED2(fNear, fPixel(Screen, 10, H / 2), Case.mnShown);
            }
    });
}
}  // namespace
