// What Corvane draws in 2D against Wine's real Direct3D 7, read back through
// the driver's own screen-read slot after the frame is presented: a cleared
// screen, a picture at its rectangle, a partial picture in its colour, a
// text line of white glyph boxes at the text cursor.
#include <cstdlib>
#include <string>
#include <vector>

#include "RenderDll/Corvane_dll/D3DTexLoad.h"
#include "tests/wine/CorvaneWineFixture.h"
#include "tools/images/TgaWriter.h"

namespace
{
// Colour channels read back may differ from the drawn ones by the display's
// precision (16-bit desktops keep 5 or 6 bits a channel).
constexpr int TOLERANCE = 8;

class CCorvaneDrawTest : public CCorvaneWineDriverTest
{
protected:
    void SetUp() override
    {
        CCorvaneWineDriverTest::SetUp();
        // The fonts' pages all white: each glyph draws as a white box.
        STgaWriteSpec Tga;
        Tga.mnWidth = Tga.mnHeight = 16;
        Tga.mPixels.assign(256, 0xFFFFFFFFu);
        for (const char* szName : {"Font_medium", "Font_large", "Font_Menu"})
            mFolder.mfWrite(std::string("textures/fonts/") + szName + ".tga", fWriteTga(Tga));
        mfVars().mfSet("vid_width", "320");
        mfVars().mfSet("vid_height", "240");
        mfOpenRenderer("Corvane pictures");
    }

    // A flat texture of the colour (blue, green, red, alpha in memory).
    static STexPic* mfFlatTexture(const char* szName, uint8_t r, uint8_t g, uint8_t b)
    {
        std::vector<uint8_t> Texels(16 * 16 * 4);
        for (size_t i = 0; i < Texels.size(); i += 4)
        {
            Texels[i] = b;
            Texels[i + 1] = g;
            Texels[i + 2] = r;
            Texels[i + 3] = 255;
        }
        return D3D_BuildLightImage(szName, 16, 16, 3, Texels.data(), 0);
    }

    std::vector<uint32_t> mfReadScreen()
    {
        std::vector<uint32_t> Pixels(static_cast<size_t>(mpRenderer->mnScreenWidth) * mpRenderer->mnScreenHeight,
                                     0xDEADBEEF);
        mpRenderer->mfReadPixels(reinterpret_cast<unsigned char*>(Pixels.data()));
        return Pixels;
    }

    void mfExpectPixel(const std::vector<uint32_t>& Pixels, int x, int y, int r, int g, int b)
    {
        const uint32_t n = Pixels[static_cast<size_t>(y) * mpRenderer->mnScreenWidth + x];
        const int Got[3] = {int(n & 0xFF), int((n >> 8) & 0xFF), int((n >> 16) & 0xFF)};
        const int Want[3] = {r, g, b};
        for (int c = 0; c < 3; ++c)
            EXPECT_LE(std::abs(Got[c] - Want[c]), TOLERANCE)
                << "pixel (" << x << ", " << y << ") channel " << c << ": " << Got[c] << " for " << Want[c];
    }

};
}  // namespace

TEST_F(CCorvaneDrawTest, PicturesAppearAtTheirRectanglesInTheScreenRead)
{
    STexPic* pRed = mfFlatTexture("test/red", 255, 0, 0);
    STexPic* pGreen = mfFlatTexture("test/green", 0, 255, 0);
    ASSERT_NE(pRed, nullptr);
    ASSERT_NE(pGreen, nullptr);

    ASSERT_EQ(mpRenderer->mfLock(0, 0.0f), 1);
    mpRenderer->mfClearScreen(0.0f, 0.0f, 1.0f, 1.0f, 0);
    EXPECT_EQ(mpRenderer->mfDrawPicForTex(pRed, 100, 50, 64, 32, 0), 1);
    // Flags 3: blended, in the given colour: opaque green modulated to half.
    int Dest[4] = {20, 150, 40, 40};
    int Source[4] = {0, 0, -1, -1};
    float Half[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    EXPECT_EQ(mpRenderer->mfDrawPartialPicForTex(pGreen, Dest, Source, Half, 3), 1);
    mpRenderer->mfUnlock();

    const std::vector<uint32_t> Pixels = mfReadScreen();
    mfExpectPixel(Pixels, 0, 0, 0, 0, 255);          // the clear
    mfExpectPixel(Pixels, 319, 239, 0, 0, 255);
    mfExpectPixel(Pixels, 100, 50, 255, 0, 0);       // the picture's corners
    mfExpectPixel(Pixels, 163, 81, 255, 0, 0);
    mfExpectPixel(Pixels, 99, 50, 0, 0, 255);        // just outside it
    mfExpectPixel(Pixels, 164, 81, 0, 0, 255);
    mfExpectPixel(Pixels, 100, 82, 0, 0, 255);
    mfExpectPixel(Pixels, 40, 170, 0, 127, 0);       // the partial picture
    mfExpectPixel(Pixels, 19, 170, 0, 0, 255);
}

TEST_F(CCorvaneDrawTest, TextLineAppearsAtTheCursorInTheScreenRead)
{
    ASSERT_EQ(mpRenderer->mfLock(0, 0.0f), 1);
    mpRenderer->mfClearScreen(0.0f, 0.0f, 1.0f, 1.0f, 0);
    // The font's glyphs are 8 x 12 boxes, spaced by the metrics.
    mfHost().mfSetTextCursor(8, 80);
    mpRenderer->mfPrintText("MMMM", 0, 0);
    mpRenderer->mfPrintText("", 0, 1);  // the next print with a flush draws the line
    mpRenderer->mfUnlock();

    const std::vector<uint32_t> Pixels = mfReadScreen();
    mfExpectPixel(Pixels, 12, 86, 255, 255, 255);  // inside the first glyph
    mfExpectPixel(Pixels, 12, 76, 0, 0, 255);      // above the line
    mfExpectPixel(Pixels, 4, 86, 0, 0, 255);       // left of it
    mfExpectPixel(Pixels, 200, 86, 0, 0, 255);     // past its end
}
