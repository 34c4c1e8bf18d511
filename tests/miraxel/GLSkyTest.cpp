// The sky box in a view looking along +x: the side ahead with its picture
// upright, tinted by the sky's border colour, brighter by half while a
// lightning flash shows; cloud layers scrolling their picture; the top
// left out under clouds. Sides other than the one ahead (and the top where
// a test gives it one) have no picture. The side ahead spans the window's
// width and its rows 0 to 80 (its bottom edge 4096 below the eye, 16384
// ahead). GL holds colours to 1: the flash shows on a border darker than
// two thirds.
#include <cstring>
#include <string>
#include <vector>

#include "tests/miraxel/MiraxelFrameFixture.h"

namespace
{
constexpr uint32_t SKY_GREY = 0xFF606060u;
constexpr uint32_t VIEW_FLASH_SHOWING = 0x8;

class CGLSkyTest : public CMiraxelFrameTest
{
protected:
    void SetUp() override
    {
        CMiraxelFrameTest::SetUp();
        mfWritePicture("sky/grey", 8, 8, {SKY_GREY});
        mfWritePicture("sky/green", 8, 8, {GREEN});
        // Red on its upper half, blue on its lower half.
        STgaWriteSpec Spec;
        Spec.mnWidth = Spec.mnHeight = 8;
        for (int i = 0; i < 64; ++i)
            Spec.mPixels.push_back(i < 32 ? RED : BLUE);
        mFolder.mfWrite("textures/sky/updown.tga", fWriteTga(Spec));
        CEffectorScript Script;
        Script.mfEffector("Sky/noclouds", fEfSection("Params", {"Cull = None"}));
        Script.mfEffector("Sky/clouds", fEfSection("Params", {"Cull = None"}) +
                                            fEfSection("Layer", {"Map = sky/updown", "CloudsDepth = 3000",
                                                                 "CloudsSize = 1", "CloudsSpeed = 1"}));
        Script.mfEffector("Sky/addedclouds", fEfSection("Params", {"Cull = None"}) +
                                                 fEfSection("Layer", {"Map = sky/updown", "Blend (ONE ONE)",
                                                                      "CloudsDepth = 3000", "CloudsSize = 1",
                                                                      "CloudsSpeed = 1"}));
        Script.mfEffector("Sky/whiteclouds", fEfSection("Params", {"Cull = None"}) +
                                                 fEfSection("Layer", {"Map = white", "CloudsDepth = 3000",
                                                                      "CloudsSize = 1", "CloudsSpeed = 1"}));
        Script.mfEffector("Sky/halfclouds", fEfSection("Params", {"Cull = None"}) +
                                                fEfSection("Layer", {"Map = halves", "CloudsDepth = 3000",
                                                                     "CloudsSize = 1", "CloudsSpeed = 1"}));
        mFolder.mfWrite("effectors/sky.zes", fBytesOf(Script.mfEnd().mfText()));
        mfFinish();  // effector scripts are read at the open
        mfStart();
    }

    void TearDown() override
    {
        gEfManager.mpSkyEffector = nullptr;
        std::memset(gEfManager.mSkyTextures, 0, sizeof(gEfManager.mSkyTextures));
        std::memset(gEfManager.mSkyBorderColor, 0, sizeof(gEfManager.mSkyBorderColor));
        for (float(*pColors)[4] : {gEfManager.mSkyPointColors, gEfManager.mSkySmoothCornerColors0,
                                    gEfManager.mSkySmoothCornerColors1, gEfManager.mSkyCornerColors})
            std::memset(pColors, 0, sizeof(gEfManager.mSkyPointColors));
        gEfManager.mfSkySmoothZone0 = gEfManager.mfSkySmoothZone1 = 0.0f;
        gEfManager.mnSkySmoothLayersMask = 0;
        CMiraxelFrameTest::TearDown();
    }

    // One frame with the picture on the side ahead (and pTop on the top);
    // a small wall in the window's bottom left corner gives the view an
    // item. fPitch turns the view 60 or 90 degrees up (-60, -90), the wall
    // moved to stay in that corner.
    std::vector<uint8_t> mfSkyFrame(const char* szPicture, const float* pBorder, uint32_t nViewFlags,
                                    const char* szSky = "Sky/noclouds", float fTime = 0.0f, float fPitch = 0.0f,
                                    STexPic* pTop = nullptr)
    {
        mfHost().mfSetTime(fTime);
        gEfManager.mpSkyEffector = mpRenderer->mfEffectorForName(szSky, -1, EFK_Screen, 0);
        EXPECT_NE(gEfManager.mpSkyEffector, nullptr);
        gEfManager.mSkyTextures[0] =
            GL_LoadTexture(szPicture, GLTEXF_PERSISTENT | GLTEXF_LINEAR | GLTEXF_NOMIP | GLTEXF_CLAMP, 0, -1);
        EXPECT_NE(gEfManager.mSkyTextures[0], nullptr);
        gEfManager.mSkyTextures[4] = pTop;
        std::memcpy(gEfManager.mSkyBorderColor, pBorder, sizeof(gEfManager.mSkyBorderColor));
        mpRenderer->mfLock(0, 0.0f);
        mpRenderer->mfClearScreen(0, 0, 0, 1, 1);
        if (fPitch == -90.0f)
            mfAddWall("Walls/green", 70, 90, 100, 95, 100);  // +x runs down the window
        else if (fPitch == -60.0f)
            mfAddWall("Walls/green", 100, 90, 100, 60, 70);
        else
            mfAddWall("Walls/green", 100, 90, 100, -70, -60);
        SViewDef View = mfView();
        View.mnFlags |= nViewFlags;
        View.mAngles[0] = fPitch;
        mpRenderer->mfRenderFrame(&View);
        std::vector<uint8_t> Screen = mfScreen();
        mpRenderer->mfUnlock();
        return Screen;
    }
};

TEST_F(CGLSkyTest, TheSideAheadShowsItsPictureUprightTintedByTheBorderAndTheFlash)
{
    const float kNoBorder[4] = {0, 0, 0, 0};  // white
    const float kOrange[4] = {1, 0.5f, 0.25f, 1};
    const float kHalf[4] = {0.5f, 0.5f, 0.5f, 1};
    const float kHalfSeeThrough[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    const struct
    {
        const char* mszName;
        const char* mszPicture;
        const float* mpBorder;
        uint32_t mnViewFlags;
        uint32_t mnUpper, mnLower;  // rows 15 and 65
    } kCases[] = {
        {"upright", "sky/updown", kNoBorder, 0, RED, BLUE},
        {"tinted by the border colour", "sky/grey", kOrange, 0, 0xFF603018u, 0xFF603018u},
        {"a flash: the border half as bright again", "sky/grey", kHalf, VIEW_FLASH_SHOWING, 0xFF484848u, 0xFF484848u},
        // 0x60 x 0.75, half of it over the black clear.
        {"a flash leaves the border's alpha", "sky/grey", kHalfSeeThrough, VIEW_FLASH_SHOWING, 0xFF242424u,
         0xFF242424u},
    };
    mfTwice([&] {
        for (const auto& Case : kCases)
        {
            SCOPED_TRACE(Case.mszName);
            const std::vector<uint8_t> Screen = mfSkyFrame(Case.mszPicture, Case.mpBorder, Case.mnViewFlags);
            EXPECT_PRED2(fNear, fPixel(Screen, W / 2, 15), Case.mnUpper);
            EXPECT_PRED2(fNear, fPixel(Screen, W / 2, 65), Case.mnLower);
            EXPECT_PRED2(fNear, fPixel(Screen, W / 2, 100), 0xFF000000u) << "below: the side under the eye has no picture";
        }
    });
}

// A cloud layer 3000 above the eye, one picture across the whole plane,
// scrolled by a twentieth of the time: s onwards and t back. At time 5 the
// column ahead (world y 0) samples t at 1 - 0.25, in the picture's lower
// half (t 0 is its top row); scrolled the other way it would sample 0.25,
// in its upper half.
TEST_F(CGLSkyTest, CloudsScrollTheirPictureBackAlongT)
{
    const float kNoBorder[4] = {0, 0, 0, 0};
    mfTwice([&] {
        const std::vector<uint8_t> Screen = mfSkyFrame("sky/grey", kNoBorder, 0, "Sky/clouds", 5.0f);
        EXPECT_PRED2(fNear, fPixel(Screen, W / 2, 3), BLUE);
    });
}

// And on along s: at time 10 the picture (red on its left half, blue on
// its right) has moved half its width; the top row ahead (world x 4210, s
// 0.128) samples s at 1.128 + 0.5, in its right half; unscrolled it would
// sample its left half.
TEST_F(CGLSkyTest, CloudsScrollTheirPictureOnAlongS)
{
    const float kNoBorder[4] = {0, 0, 0, 0};
    mfTwice([&] {
        const std::vector<uint8_t> Screen = mfSkyFrame("sky/grey", kNoBorder, 0, "Sky/halfclouds", 10.0f);
        EXPECT_PRED2(fNear, fPixel(Screen, W / 2, 3), BLUE);
    });
}

// Looking 60 degrees up, the middle of the window sees the top of the box
// (a green picture) 12288 above the eye, or, with a cloud layer, the layer
// 3000 above it: with clouds the top is not drawn, not even over a layer
// added without depth writes. At time 5 the column ahead samples the
// clouds' picture in its lower half. A top showing the renderer's "no
// texture" is not drawn either.
TEST_F(CGLSkyTest, TheTopOfTheBoxShowsOnlyWithoutCloudLayers)
{
    const float kNoBorder[4] = {0, 0, 0, 0};
    const struct
    {
        const char* mszSky;
        bool mbNoTexture;
        uint32_t mnMiddle;
    } kCases[] = {{"Sky/noclouds", false, GREEN},
                  {"Sky/clouds", false, BLUE},
                  {"Sky/addedclouds", false, BLUE},
                  {"Sky/noclouds", true, 0xFF000000u}};
    mfTwice([&] {
        STexPic* pGreen =
            GL_LoadTexture("sky/green", GLTEXF_PERSISTENT | GLTEXF_LINEAR | GLTEXF_NOMIP | GLTEXF_CLAMP, 0, -1);
        ASSERT_NE(pGreen, nullptr);
        for (const auto& Case : kCases)
        {
            SCOPED_TRACE(std::string(Case.mszSky) + (Case.mbNoTexture ? ", no texture on top" : ""));
            const std::vector<uint8_t> Screen = mfSkyFrame("sky/grey", kNoBorder, 0, Case.mszSky, 5.0f, -60.0f,
                                                           Case.mbNoTexture ? mpRenderer->mpNoTexture : pGreen);
            EXPECT_PRED2(fNear, fPixel(Screen, W / 2, H / 2), Case.mnMiddle);
        }
    });
}

// A smooth cloud layer 3000 above the eye, looking straight up, the sky
// point above the eye: a pixel is 37.5 units of the layer. The second
// zone's colour lies on the square of the second (inner) radius around the
// point, the first zone's on the square of the first radius. The radii put
// both squares through pixel centres, 26.5 and 53.5 pixels from the
// window's centre.
TEST_F(CGLSkyTest, SmoothCloudZonesShowTheirColoursOnTheSquaresOfTheirRadii)
{
    CEffector& M = gEfManager;
    M.mSkyTessPoint[0] = M.mSkyTessPoint[1] = 0.0f;
    M.mnSkySmoothLayersMask = 1;
    M.mfSkySmoothZone0 = 26.5f * 37.5f;  // the second zone
    M.mfSkySmoothZone1 = 53.5f * 37.5f;  // the first zone
    const struct
    {
        float (*mpColors)[4];
        float mColor[4];
    } kZoneColors[] = {{M.mSkyPointColors, {1, 1, 1, 1}},
                       {M.mSkySmoothCornerColors0, {1, 0, 0, 1}},
                       {M.mSkySmoothCornerColors1, {0, 0, 1, 1}},
                       {M.mSkyCornerColors, {0, 1, 0, 1}}};
    for (const auto& Zone : kZoneColors)
        std::memcpy(Zone.mpColors[0], Zone.mColor, sizeof(Zone.mColor));
    const struct
    {
        int mnX, mnY;
        uint32_t mnColor;
    } kProbes[] = {
        {W / 2 + 26, H / 2, RED},  {W / 2 - 27, H / 2, RED},  {W / 2, H / 2 + 26, RED},  {W / 2, H / 2 - 27, RED},
        {W / 2 + 53, H / 2, BLUE}, {W / 2 - 54, H / 2, BLUE}, {W / 2, H / 2 + 53, BLUE}, {W / 2, H / 2 - 54, BLUE},
    };
    const float kNoBorder[4] = {0, 0, 0, 0};
    mfTwice([&] {
        const std::vector<uint8_t> Screen = mfSkyFrame("sky/grey", kNoBorder, 0, "Sky/whiteclouds", 0.0f, -90.0f);
        for (const auto& Probe : kProbes)
            EXPECT_PRED2(fNear, fPixel(Screen, Probe.mnX, Probe.mnY), Probe.mnColor) << Probe.mnX << ", " << Probe.mnY;
    });
}
}  // namespace
