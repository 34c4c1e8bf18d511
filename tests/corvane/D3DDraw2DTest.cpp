// The 2D overlay of an opened driver: pictures, effector quads, points and
// lines, clears, texture pixels and screen reads, and a text line.
#include <cstring>
#include <functional>
#include <vector>

#include "RenderDll/Common/Elements/REClientPoly.h"
#include "RenderDll/Corvane_dll/D3DState.h"
#include "RenderDll/Corvane_dll/D3DTexLoad.h"
#include "RenderDll/Corvane_dll/D3DTexPic.h"
#include "tests/corvane/CorvaneOpenFixture.h"
#include "tools/images/TgaWriter.h"

namespace
{
// Calls the 2D functions of an opened driver on a simulated device that records draws, render
// states and texture binds, then compares the records with worked-out values. Pictures, points and
// lines reach the device at once, so their tests read the last recorded draw. Effector quads and
// text are instead queued in the global gClientPolys, whose counter the tests reset around their
// use. The screen-read fixtures at the end work the other way: they write pixels into the primary
// surface's memory and check what mfReadPixels returns in windowed, 16-bit and 24-bit modes.
constexpr DWORD PICTURE_FLAGS = D3DDP_DONOTUPDATEEXTENTS | D3DDP_DONOTLIGHT;

// Words of a transformed lit vertex: x, y, z, rhw, colour, specular, u, v.
struct SPicVertex
{
    // The fields must keep the order and the 32 bytes of a D3DFVF_TLVERTEX vertex, since
    // mfPicVertex copies raw memory over them.
    float mfX, mfY, mfZ, mfRhw;
    uint32_t mnColor, mnSpecular;
    float mfU, mfV;
};

// Opens the driver and holds one frame locked for the length of a test, with helpers to make a
// picture and to read back what was drawn.
class CD3DDraw2DTest : public CCorvaneOpenTest
{
protected:
    void SetUp() override
    {
        CCorvaneOpenTest::SetUp();
        ASSERT_EQ(mfOpenDriver(), 1);
        ASSERT_EQ(mpRenderer->mfLock(0, 0.0f), 1);
        // Cleared after the opening and the lock, so that counts and last entries in a test come
        // from its own calls.
        fStandinClearLog();
        mfConsole().mfClear();
    }

    void TearDown() override
    {
        // A test that provokes a fatal message on purpose has to clear the console before it ends,
        // or this check fails it.
        EXPECT_EQ(mfConsole().mfCount(eConsoleFatal), 0);
        EXPECT_EQ(mfMemory().mfInvalidFreeCount(), 0);
        // The failed-upload test ends with the device released, and then there is no frame left to
        // unlock.
        if (mpRenderer && mpRenderer->mDirect3DDevice7)
            mpRenderer->mfUnlock();
        CCorvaneOpenTest::TearDown();
    }

    // A 64 x 64 texture whose picture was 50 x 40 texels.
    STexPicD3D* mfPicture()
    {
        // The picture size is kept unlike the texture size so that a division by the wrong one
        // shows: 25 texels across are 0.5 of 50 but about 0.39 of 64.
        std::vector<uint8_t> Texels(64 * 64 * 4, 0x80);
        STexPicD3D* pTex = fD3DTex(D3D_BuildLightImage("test/pic", 64, 64, 3, Texels.data(), 0));
        pTex->mnSrcWidth = 50;
        pTex->mnSrcHeight = 40;
        return pTex;
    }

    // Needs at least one draw since the last clear, as back() on an empty log is undefined. The
    // result refers into the log and is not a copy.
    static const SStandinDraw& mfLastDraw()
    {
        return fStandinLog().mDraws.back();
    }

    static SPicVertex mfPicVertex(const SStandinDraw& Draw, int n)
    {
        SPicVertex V;
        // The vertex is handed out as floats; copying the bytes keeps the bits of the two colour
        // words, which a float conversion would change.
        std::memcpy(&V, Draw.mfVertex(n), sizeof V);
        return V;
    }

    // Reads the state the device received. The renderer's own mfState is a different function,
    // which sets state.
    static DWORD mfState(D3DRENDERSTATETYPE eState) { return fStandinLog().mnRenderStates[eState]; }

    SEffector* mfWall() { return mpRenderer->mfEffectorForName("Walls/brick", -1, 2, 0); }
};

TEST_F(CD3DDraw2DTest, PicturesDrawOneFanWithTheirCoordinatesColourAndState)
{
    STexPicD3D* pTex = mfPicture();
    struct SCase
    {
        int mnFlags;
        uint32_t mnColor;
        DWORD mnBlend, mnSrc, mnDest;
    };
    const float Color[4] = {1.0f, 0.5f, 0.0f, 0.25f};
    // Each colour channel is scaled by 255 and cut off: 0.25 gives 63 (0x3F) and 0.5 gives 127
    // (0x7F), hence 0x3FFF7F00. With flags 0 the caller's colour is ignored and blending is off.
    // 0x22 adds the picture to the screen, while 0x23 differs only in its lowest bit and blends by
    // alpha, so that bit wins over 0x20.
    const SCase Cases[] = {
        {0, 0xFFFBFBFB, 0, 0, 0},
        {3, 0x3FFF7F00, 1, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
        {0x22, 0x3FFF7F00, 1, D3DBLEND_ONE, D3DBLEND_ONE},
        {0x23, 0x3FFF7F00, 1, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mnFlags);
        // The arrays are built anew for each case because the call can write to them, as the
        // negative source size further down shows.
        int Dest[4] = {10, 20, 100, 50};
        int Source[4] = {0, 0, 25, 20};
        float Rgba[4];
        std::memcpy(Rgba, Color, sizeof Rgba);
        EXPECT_EQ(mpRenderer->mfDrawPartialPicForTex(pTex, Dest, Source, Rgba, Case.mnFlags), 1);
        const SStandinDraw& Draw = mfLastDraw();
        EXPECT_EQ(Draw.meType, D3DPT_TRIANGLEFAN);
        EXPECT_EQ(Draw.mnFVF, D3DFVF_TLVERTEX);
        // Partial pictures also switch off clipping; the whole pictures of mfDrawPicForTex go out
        // without that flag.
        EXPECT_EQ(Draw.mnFlags, D3DDP_DONOTCLIP | PICTURE_FLAGS);
        ASSERT_EQ(Draw.mnVertices, 4u);
        EXPECT_NE(Draw.mpTextures[0], nullptr);
        // Each row is x, y, u, v, starting top left and going down first. The far corner is 10 +
        // 100 = 110 and 20 + 50 = 70, and the source gives u = 25 / 50 and v = 20 / 40.
        const float Expected[4][4] = {{10, 20, 0, 0}, {10, 70, 0, 0.5f}, {110, 70, 0.5f, 0.5f}, {110, 20, 0.5f, 0}};
        for (int i = 0; i < 4; ++i)
        {
            SPicVertex V = mfPicVertex(Draw, i);
            EXPECT_FLOAT_EQ(V.mfX, Expected[i][0]) << i;
            EXPECT_FLOAT_EQ(V.mfY, Expected[i][1]) << i;
            EXPECT_FLOAT_EQ(V.mfU, Expected[i][2]) << i;
            EXPECT_FLOAT_EQ(V.mfV, Expected[i][3]) << i;
            EXPECT_FLOAT_EQ(V.mfRhw, 1.0f);
            EXPECT_EQ(V.mnColor, Case.mnColor) << i;
            EXPECT_EQ(V.mnSpecular, 0u);
        }
        // With the depth test off, whatever the scene left in the depth buffer cannot hide the
        // overlay.
        EXPECT_EQ(mfState(D3DRENDERSTATE_ZENABLE), DWORD(D3DZB_FALSE));
        EXPECT_EQ(mfState(D3DRENDERSTATE_ALPHABLENDENABLE), Case.mnBlend);
        if (Case.mnBlend)
        {
            EXPECT_EQ(mfState(D3DRENDERSTATE_SRCBLEND), Case.mnSrc);
            EXPECT_EQ(mfState(D3DRENDERSTATE_DESTBLEND), Case.mnDest);
        }
    }

    // A source rectangle away from the picture's corner: its far edges are
    // its origin plus its size.
    {
        int Dest[4] = {0, 0, 8, 8};
        int Source[4] = {5, 10, 20, 20};
        mpRenderer->mfDrawPartialPicForTex(pTex, Dest, Source, nullptr, 0);
        // The u values are 5 / 50 = 0.1 and (5 + 20) / 50 = 0.5; the v values are 10 / 40 = 0.25
        // and (10 + 20) / 40 = 0.75. Taking the size alone as the far edge would give 0.4 and 0.5.
        const float Expected[4][2] = {{0.1f, 0.25f}, {0.1f, 0.75f}, {0.5f, 0.75f}, {0.5f, 0.25f}};
        for (int i = 0; i < 4; ++i)
        {
            SPicVertex V = mfPicVertex(mfLastDraw(), i);
            EXPECT_FLOAT_EQ(V.mfU, Expected[i][0]) << i;
            EXPECT_FLOAT_EQ(V.mfV, Expected[i][1]) << i;
        }
    }

    // A negative source size takes the picture's whole size, in the caller's array too.
    int Dest[4] = {0, 0, 8, 8};
    int Source[4] = {0, 0, -1, -1};
    mpRenderer->mfDrawPartialPicForTex(pTex, Dest, Source, nullptr, 0);
    EXPECT_EQ(Source[2], 50);
    EXPECT_EQ(Source[3], 40);
    // Vertex 2 is the bottom right corner, where the replaced size of 50 x 40 reaches the end of
    // the picture.
    EXPECT_FLOAT_EQ(mfPicVertex(mfLastDraw(), 2).mfU, 1.0f);
    EXPECT_FLOAT_EQ(mfPicVertex(mfLastDraw(), 2).mfV, 1.0f);
}

// A picture whose texture fails to upload: the error path releases the
// device, and the picture is not drawn on it.
TEST_F(CD3DDraw2DTest, APictureWhoseTextureFailsToUploadIsNotDrawn)
{
    STexPicD3D* pTex = mfPicture();
    const std::pair<const char*, std::function<void()>> Calls[] = {
        {"slot 29", [&] { mpRenderer->mfDrawPicForTex(pTex, 0, 0, 8, 8, 0); }},
        {"slot 31",
         [&] {
             int Dest[4] = {0, 0, 8, 8}, Source[4] = {0, 0, -1, -1};
             mpRenderer->mfDrawPartialPicForTex(pTex, Dest, Source, nullptr, 0);
         }},
    };
    for (const auto& Call : Calls)
    {
        SCOPED_TRACE(Call.first);
        // The first call leaves no device, so the second needs a new one. The scene is begun by
        // hand because the lock from SetUp belonged to the released device.
        if (!mpRenderer->mDirect3DDevice7)
        {
            ASSERT_EQ(mpRenderer->mfSetRes(), 1);
            mpRenderer->mDirect3DDevice7->BeginScene();
        }
        mpRenderer->mfFlush();  // the next bind fills the texture again
        fStandinClearLog();
        mfConsole().mfClear();
        // Armed after the flush and just before the call, so that the Lock that fails is the one
        // filling the texture.
        fStandinFailOnce("IDirectDrawSurface7::Lock", DDERR_SURFACELOST);
        Call.second();
        EXPECT_TRUE(mfConsole().mfContains(eConsoleLog,
                                           "D3D Driver: Lock failed while loading system surface (DDERR_SURFACELOST)\n"));
        EXPECT_EQ(mpRenderer->mDirect3DDevice7, nullptr);
        EXPECT_TRUE(fStandinLog().mDraws.empty());
    }
}

TEST_F(CD3DDraw2DTest, WholePicturesAreOpaqueWhiteOverTheUnitSquare)
{
    STexPicD3D* pTex = mfPicture();
    // The surface the picture is resident in; another texture bound after it.
    mpRenderer->mfBindTexture(pTex->mnBind, 0);
    // Remembered before the white texture replaces it, so that finding it again in the draw proves
    // that mfDrawPicForTex binds the picture itself.
    IDirectDrawSurface7* pPictureSurface = fStandinLog().mpTextures[0];
    mpRenderer->mfBindTexture(fD3DTex(mpRenderer->mpWhiteTexture)->mnBind, 0);
    ASSERT_NE(fStandinLog().mpTextures[0], pPictureSurface);
    ASSERT_EQ(mpRenderer->mfDrawPicForTex(pTex, 5, 6, 30, 40, 0), 1);
    const SStandinDraw& First = mfLastDraw();
    EXPECT_EQ(First.mnFlags, PICTURE_FLAGS);
    EXPECT_EQ(First.mpTextures[0], pPictureSurface);
    // The corners are 5 + 30 = 35 and 6 + 40 = 46. The coordinates span the whole unit square, so
    // the 50 x 40 source size plays no part here.
    const float Expected[4][4] = {{5, 6, 0, 0}, {5, 46, 0, 1}, {35, 46, 1, 1}, {35, 6, 1, 0}};
    for (int i = 0; i < 4; ++i)
    {
        SPicVertex V = mfPicVertex(First, i);
        EXPECT_FLOAT_EQ(V.mfX, Expected[i][0]);
        EXPECT_FLOAT_EQ(V.mfY, Expected[i][1]);
        EXPECT_FLOAT_EQ(V.mfU, Expected[i][2]);
        EXPECT_FLOAT_EQ(V.mfV, Expected[i][3]);
        EXPECT_EQ(V.mnColor, 0xFFFFFFFFu);
    }
    EXPECT_EQ(mfState(D3DRENDERSTATE_ALPHABLENDENABLE), 0u);
    EXPECT_EQ(mfState(D3DRENDERSTATE_ZENABLE), DWORD(D3DZB_FALSE));

    // Slot 30 binds nothing itself, and is opaque after a blended draw;
    // slot 28 finds the picture by its index.
    mpRenderer->mfState(STATE_WORD_2D);
    // Blending has to be on first, or the check after mfDrawPic would pass even if the call left
    // the state alone.
    ASSERT_EQ(mfState(D3DRENDERSTATE_ALPHABLENDENABLE), 1u);
    fStandinClearLog();
    ASSERT_EQ(mpRenderer->mfDrawPic(0, 0, 4, 4, 0), 1);
    EXPECT_EQ(fStandinLog().mfCount(SEV_TEXTURE), 0);
    EXPECT_EQ(mfState(D3DRENDERSTATE_ALPHABLENDENABLE), 0u);
    EXPECT_EQ(mfLastDraw().mnVertices, 4u);
    EXPECT_EQ(mpRenderer->mfDrawPicForTexNum(pTex->mnSlot, 1, 2, 3, 4, 0), 1);
    // The right edge is the x of 1 plus the width of 3.
    EXPECT_FLOAT_EQ(mfPicVertex(mfLastDraw(), 2).mfX, 4.0f);

    // Slots 27 and 42 find the default white texture by name.
    const int nWhite = mpRenderer->mpWhiteTexture->mnSlot;
    EXPECT_EQ(mpRenderer->mfFindPic("T00/white", 0), nWhite);
    fStandinClearLog();
    EXPECT_EQ(mpRenderer->mfDrawPicForTexName("T00/white", 0, 0, 16, 16, 0), 1);
    EXPECT_EQ(fStandinLog().mDraws.size(), 1u);
}

TEST_F(CD3DDraw2DTest, EffectorQuadsQueueClientPolygons)
{
    SEffector* pWall = mfWall();
    ASSERT_NE(pWall, nullptr);
    // The partial calls without a scale measure this 50 x 40 picture, so the layer has to be in
    // use and hold it.
    pWall->mLayers[0].mnInUse = 1;
    pWall->mLayers[0].mStages[0].mpTexture = mfPicture();
    gNumClientPolys = 0;
    float Color[4] = {0.0f, 0.0f, 1.0f, 1.0f};

    struct SCase
    {
        // Chooses the call: 35 runs mfDrawEf, which has no source rectangle, and 38 runs
        // mfDrawPartialEf.
        int mnSlot;
        int mSource[4];
        float mfSu, mfSv;
        int mnSourceW, mnSourceH;       // the caller's array afterwards
        float mST[4][2];                // per corner: (x, y), (x + w, y), (x + w, y + h), (x, y + h)
    };
    // With both scales zero the source is divided by the picture size: 25 / 50 and 20 / 40 give
    // 0.5. In the last row the scales multiply instead, and a negative size becomes one over the
    // scale, 2 and 4. Then s runs from 2 * 0.5 = 1 to (2 + 2) * 0.5 = 2, and t from 4 * 0.25 = 1
    // to (4 + 4) * 0.25 = 2.
    const SCase Cases[] = {
        {35, {0, 0, 0, 0}, 0, 0, 0, 0, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        {38, {0, 0, 25, 20}, 0, 0, 25, 20, {{0, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, 0.5f}}},
        {38, {0, 0, -1, -1}, 0, 0, 50, 40, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        {38, {2, 4, -1, -1}, 0.5f, 0.25f, 2, 4, {{1, 1}, {2, 1}, {2, 2}, {1, 2}}},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mnSlot);
        int Dest[4] = {10, 20, 30, 40};
        int Source[4];
        std::memcpy(Source, Case.mSource, sizeof Source);
        // The new polygon lands at the old count, which is the index read below once the count is
        // known to have grown by one.
        const int nBefore = gNumClientPolys;
        int nResult = Case.mnSlot == 35
                          ? mpRenderer->mfDrawEf(pWall, 10, 20, 30, 40, Color)
                          : mpRenderer->mfDrawPartialEf(pWall, Dest, Source, Color, Case.mfSu, Case.mfSv);
        EXPECT_EQ(nResult, 1);
        ASSERT_EQ(gNumClientPolys, nBefore + 1);
        const CREClientPoly& Poly = gClientPolys[nBefore];
        EXPECT_EQ(Poly.mpEffector, pWall);
        ASSERT_EQ(Poly.mnNumVerts, 4);
        // These corners go right first and then down, the other way round from the picture fans.
        const float XY[4][2] = {{10, 20}, {40, 20}, {40, 60}, {10, 60}};
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_FLOAT_EQ(Poly.mVerts[i].mXYZ[0], XY[i][0]) << i;
            EXPECT_FLOAT_EQ(Poly.mVerts[i].mXYZ[1], XY[i][1]) << i;
            EXPECT_FLOAT_EQ(Poly.mVerts[i].mXYZ[2], 0.0f);
            EXPECT_FLOAT_EQ(Poly.mVerts[i].mST[0], Case.mST[i][0]) << i;
            EXPECT_FLOAT_EQ(Poly.mVerts[i].mST[1], Case.mST[i][1]) << i;
            // Blue in the third byte, as the elements pack their colours:
            // rgbGen FromClient makes it the device's blue.
            EXPECT_EQ(Poly.mVerts[i].mnColor, 0xFFFF0000u);
        }
        if (Case.mnSlot == 38)
        {
            EXPECT_EQ(Source[2], Case.mnSourceW);
            EXPECT_EQ(Source[3], Case.mnSourceH);
        }
    }
    // The quads have only been queued; drawing them takes a flush of the render items, as in the
    // text test.
    EXPECT_EQ(fStandinLog().mfCount(SEV_DRAW), 0);
    gNumClientPolys = 0;
}

// Slot 38 with no scale measures its source against the first picture of a
// used layer that is not a lightmap stage, else the first layer's first.
TEST_F(CD3DDraw2DTest, PartialEffectorMeasuresTheFirstUsedPicture)
{
    SEffector* pWall = mfWall();
    ASSERT_NE(pWall, nullptr);
    STexPicD3D* pPicture = mfPicture();  // 50 x 40 texels
    std::vector<uint8_t> Texels(16 * 16 * 4, 0x40);
    STexPicD3D* pOther = fD3DTex(D3D_BuildLightImage("test/other", 16, 16, 3, Texels.data(), 0));
    ASSERT_NE(pOther, pPicture);
    // A size unlike both the 16 x 16 texture and the 50 x 40 picture shows which texture was
    // measured, and that its source size was used.
    pOther->mnSrcWidth = 12;
    pOther->mnSrcHeight = 6;
    struct SCase
    {
        const char* mszName;
        bool mbFirstUsed;        // layer 0 in use, else only layer 1
        bool mbFirstIsLightmap;  // the first stage of the used layer a lightmap stage
        bool mbPictureElsewhere; // this picture also on layer 0's second stage and layer 1
        int mnWidth, mnHeight;
    };
    // With layer 0 in use its first stage gives 12 x 6. If the layer is unused the search goes on
    // to layer 1, and if that stage is a lightmap it goes on to the second stage; both give 50 x
    // 40. With nothing else to find it falls back to 12 x 6.
    const SCase Cases[] = {
        {"first layer", true, false, true, 12, 6},
        {"first layer unused", false, false, true, 50, 40},
        {"lightmap stage first", true, true, true, 50, 40},
        // With no other picture, the lightmap stage's is measured.
        {"only a lightmap stage", true, true, false, 12, 6},
    };
    float Color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mszName);
        // Clears what the previous case, or the effector's own loading, left in any stage, since
        // one leftover texture could be measured instead.
        for (SEfLayer& Layer : pWall->mLayers)
        {
            Layer.mnInUse = 0;
            for (SEfTexture& Stage : Layer.mStages)
            {
                Stage.mpTexture = nullptr;
                Stage.mnLightmapStage = 0;
            }
        }
        // Layer 0: the other picture, then this one; layer 1: this one.
        SEfLayer& First = pWall->mLayers[0];
        First.mnInUse = Case.mbFirstUsed;
        First.mStages[0].mpTexture = pOther;
        First.mStages[0].mnLightmapStage = Case.mbFirstIsLightmap;
        First.mStages[1].mpTexture = Case.mbPictureElsewhere ? pPicture : nullptr;
        // Exactly one of the two layers is in use in each case.
        pWall->mLayers[1].mnInUse = !Case.mbFirstUsed;
        pWall->mLayers[1].mStages[0].mpTexture = Case.mbPictureElsewhere ? pPicture : nullptr;
        gNumClientPolys = 0;
        int Dest[4] = {0, 0, 10, 10};
        int Source[4] = {0, 0, -1, -1};
        // The zero scales are what make the call measure a picture; the results come back in the
        // negative entries of Source.
        EXPECT_EQ(mpRenderer->mfDrawPartialEf(pWall, Dest, Source, Color, 0.0f, 0.0f), 1);
        EXPECT_EQ(Source[2], Case.mnWidth);
        EXPECT_EQ(Source[3], Case.mnHeight);
    }
    gNumClientPolys = 0;
}

TEST_F(CD3DDraw2DTest, PointsLinesAndClears)
{
    float XYZ[6] = {1, 2, 3, 4, 5, 6};
    float Color[4] = {1.0f, 0.0f, 0.0f, 0.5f};
    // A count of zero must end without a draw.
    mpRenderer->mfDrawPoints(XYZ, 0, Color, 1);
    EXPECT_EQ(fStandinLog().mfCount(SEV_DRAW), 0);

    struct SCase
    {
        bool mbLines;
        int mnFlags;
        DWORD mnBlend;
        DWORD mnZEnable;
    };
    // Bit 0 alone is enough to turn blending on, as is 0x22; flags 0 leave it off. The depth test
    // is off in all three.
    const SCase Cases[] = {{false, 1, 1, D3DZB_FALSE}, {true, 0, 0, D3DZB_FALSE}, {true, 0x22, 1, D3DZB_FALSE}};
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mnFlags);
        if (Case.mbLines)
            mpRenderer->mfDrawLineStrip(XYZ, 2, Color, Case.mnFlags);
        else
            mpRenderer->mfDrawPoints(XYZ, 2, Color, Case.mnFlags);
        const SStandinDraw& Draw = mfLastDraw();
        EXPECT_EQ(Draw.meType, Case.mbLines ? D3DPT_LINESTRIP : D3DPT_POINTLIST);
        // Points and lines are lit but not transformed, so the device still applies its matrices
        // to them, unlike the pictures' screen coordinates.
        EXPECT_EQ(Draw.mnFVF, D3DFVF_LVERTEX);
        EXPECT_EQ(Draw.mnFlags, PICTURE_FLAGS);
        ASSERT_EQ(Draw.mnVertices, 2u);
        for (int i = 0; i < 2; ++i)
        {
            const float* p = Draw.mfVertex(i);
            EXPECT_FLOAT_EQ(p[0], XYZ[3 * i]);
            EXPECT_FLOAT_EQ(p[1], XYZ[3 * i + 1]);
            EXPECT_FLOAT_EQ(p[2], XYZ[3 * i + 2]);
            uint32_t nColor;
            // A D3DFVF_LVERTEX vertex has a reserved word after z, which puts the colour at word
            // 4. The alpha of 0.5 is cut off to 127, or 0x7F.
            std::memcpy(&nColor, &p[4], sizeof nColor);
            EXPECT_EQ(nColor, 0x7FFF0000u);
        }
        EXPECT_EQ(mfState(D3DRENDERSTATE_ALPHABLENDENABLE), Case.mnBlend);
        EXPECT_EQ(mfState(D3DRENDERSTATE_ZENABLE), Case.mnZEnable);
    }

    // The clear fills the target only, whatever the fifth argument.
    mpRenderer->mfClearScreen(0.0f, 1.0f, 0.0f, 1.0f, 1);
    const SStandinEvent* pClear = nullptr;
    // Runs to the end without a break, so the last clear in the log is the one checked.
    for (const SStandinEvent& Event : fStandinLog().mEvents)
        if (Event.meKind == SEV_CLEAR)
            pClear = &Event;
    ASSERT_NE(pClear, nullptr);
    EXPECT_EQ(pClear->mnState, DWORD(D3DCLEAR_TARGET));
    EXPECT_EQ(pClear->mnValue, 0xFF00FF00u);
}

// Without host memory for their vertices points and lines are reported and
// not drawn.
TEST_F(CD3DDraw2DTest, PointsAndLinesWithoutMemoryForTheirVerticesAreReported)
{
    float XYZ[6] = {1, 2, 3, 4, 5, 6};
    float Color[4] = {1.0f, 0.0f, 0.0f, 0.5f};
    for (bool bLines : {false, true})
    {
        SCOPED_TRACE(bLines ? "lines" : "points");
        mfConsole().mfClear();
        // Makes the next host allocation fail; it is set right before the call so that the vertex
        // buffer takes the failure.
        mfMemory().mfFailNext(1);
        if (bLines)
            mpRenderer->mfDrawLineStrip(XYZ, 2, Color, 0);
        else
            mpRenderer->mfDrawPoints(XYZ, 2, Color, 0);
        EXPECT_EQ(fStandinLog().mfCount(SEV_DRAW), 0);
        EXPECT_STREQ(mfConsole().mfLastFatal(), "D3D Driver: Can't allocate vertices\n");
        EXPECT_EQ(mfConsole().mfCount(eConsoleFatal), 1);
    }
    // Removes the expected fatal message, which TearDown would otherwise count as an error.
    mfConsole().mfClear();
}

TEST_F(CD3DDraw2DTest, TexturePixelsOfAnEntry)
{
    std::vector<uint8_t> Texels(4 * 2 * 4);
    // Each byte holds its own index, so a swapped channel, row or texel would show in the
    // comparison.
    for (size_t i = 0; i < Texels.size(); ++i)
        Texels[i] = static_cast<uint8_t>(i);
    STexPicD3D* pTex = fD3DTex(D3D_BuildLightImage("test/small", 4, 2, 3, Texels.data(), 0));
    ASSERT_NE(pTex, nullptr);

    unsigned char* pPixels = nullptr;
    int nWidth = 0, nHeight = 0, nBind = 0;
    ASSERT_EQ(mpRenderer->mfGetPicForNum(pTex->mnSlot, &pPixels, &nWidth, &nHeight, &nBind), 1);
    EXPECT_EQ(nWidth, 4);
    EXPECT_EQ(nHeight, 2);
    EXPECT_EQ(nBind, pTex->mnBind);
    ASSERT_NE(pPixels, nullptr);
    EXPECT_EQ(mfMemory().mfLiveCount("malloc") > 0, true);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(pPixels[i], i) << i;
    // The pixels are a block the caller owns and must give back through the host's allocator.
    gHost.mMemory->mfFree(pPixels);
    // Each output is optional, and a call with none still reports that the entry exists.
    EXPECT_EQ(mpRenderer->mfGetPicForNum(pTex->mnSlot, nullptr, nullptr, nullptr, nullptr), 1);

    // Entries outside the table, empty or not in use: 0, nothing written.
    for (int n : {-1, MAX_TEXTURES, MAX_TEXTURES - 1})
    {
        // A width that no texture has shows that a failed call left the output alone.
        nWidth = -5;
        EXPECT_EQ(mpRenderer->mfGetPicForNum(n, &pPixels, &nWidth, nullptr, nullptr), 0) << n;
        EXPECT_EQ(nWidth, -5);
    }
    // An entry that still holds its texture counts as missing while this is 0; it is set back
    // afterwards.
    pTex->mbUsed = 0;
    EXPECT_EQ(mpRenderer->mfGetPicForNum(pTex->mnSlot, nullptr, &nWidth, nullptr, nullptr), 0);
    pTex->mbUsed = 1;
}

TEST_F(CD3DDraw2DTest, TextLineBecomesScreenQuadsAtTheCursor)
{
    mfHost().mfSetTextCursor(100, 50);
    gNumClientPolys = 0;
    EXPECT_EQ(mpRenderer->mfPrintText("AB", 0, 0), 1);
    ASSERT_EQ(gNumClientPolys, 2);
    // mfPrintText has only queued one polygon per character; this sends them to the device.
    mpRenderer->mfFlushRendItems(0);
    int nQuads = 0;
    float fMinX = 1e9f, fMinY = 1e9f;
    for (const SStandinDraw& Draw : fStandinLog().mDraws)
    {
        if (Draw.mbRejected)
            continue;
        // Counts indices rather than draws, since both characters may share one draw: a quad is
        // two triangles, or 6 indices.
        nQuads += static_cast<int>(Draw.mIndices.size()) / 6;
        for (DWORD i = 0; i < Draw.mnVertices; ++i)
        {
            fMinX = Draw.mfVertex(i)[0] < fMinX ? Draw.mfVertex(i)[0] : fMinX;
            fMinY = Draw.mfVertex(i)[1] < fMinY ? Draw.mfVertex(i)[1] : fMinY;
        }
    }
    EXPECT_EQ(nQuads, 2);
    // The smallest x and y over all vertices are the top left of the text, which has to sit on the
    // cursor.
    EXPECT_FLOAT_EQ(fMinX, 100.0f);
    EXPECT_FLOAT_EQ(fMinY, 50.0f);
    mpRenderer->mfClearRendItems();
}

// A picture loaded by name from an image file holds its texels blue first,
// as the device's 32-bit textures take them.
TEST_F(CD3DDraw2DTest, PictureFromAnImageFileHoldsBlueFirstTexels)
{
    STgaWriteSpec Tga;
    Tga.mnWidth = Tga.mnHeight = 4;
    Tga.mPixels.assign(16, 0xFFC01020u);  // red 0xC0, green 0x10, blue 0x20
    mFolder.mfWrite("textures/flat/tone.tga", fWriteTga(Tga));
    const int nSlot = mpRenderer->mfFindPic("flat/tone", 0);
    ASSERT_GT(nSlot, 0);
    const SMipmap& Level = **fD3DTex(gTextures[nSlot])->mMips(0);
    // The colour is 0xFFC01020 as a word, so its bytes in memory run blue 0x20, green 0x10, red
    // 0xC0, alpha 0xFF.
    const uint8_t Expected[4] = {0x20, 0x10, 0xC0, 0xFF};
    EXPECT_EQ(std::memcmp(Level.mData.mpData, Expected, 4), 0);
}

class CD3DScreenReadTest : public CD3DDraw2DTest
{
protected:
    // The primary surface's memory at the window's client area.
    static uint8_t* mfClientPixels(CRender3DD3D* pRenderer, DDSURFACEDESC2* pDesc)
    {
        EXPECT_TRUE(fStandinSurfaceDesc(pRenderer->mPrimarySurface7, pDesc));
        POINT Origin = {0, 0};
        // In a window the client area starts somewhere inside the desktop surface, so its origin
        // must be added; in full screen it is the surface's corner.
        if (!pRenderer->mbFullScreen)
            ClientToScreen(pRenderer->mhWnd, &Origin);
        // Rows are lPitch bytes apart, which may be more than the width times the pixel size.
        return static_cast<uint8_t*>(pDesc->lpSurface) + Origin.y * pDesc->lPitch +
               Origin.x * (pDesc->ddpfPixelFormat.dwRGBBitCount / 8);
    }
};

TEST_F(CD3DScreenReadTest, WindowedReadGivesTheClientAreaTopRowFirst)
{
    DDSURFACEDESC2 Desc;
    uint8_t* pClient = mfClientPixels(mpRenderer, &Desc);
    ASSERT_EQ(Desc.ddpfPixelFormat.dwRGBBitCount, 32u);
    const uint32_t nTopLeft = 0x00112233, nSecondRow = 0x00AABBCC;
    std::memcpy(pClient, &nTopLeft, 4);
    // One row down and one 32-bit pixel to the right, which is output index 640 + 1.
    std::memcpy(pClient + Desc.lPitch + 4, &nSecondRow, 4);

    // The fill value tells pixels that were read as black from pixels that were not written.
    std::vector<uint32_t> Pixels(640 * 480, 0xDEADBEEF);
    IDirectDrawGammaControl* pGamma = mpRenderer->mGammaControl;
    // Without the gamma control the read skips the gamma table, so the plain channel values can be
    // compared. The pointer is put back because the driver still needs it.
    mpRenderer->mGammaControl = nullptr;
    mpRenderer->mfReadPixels(reinterpret_cast<unsigned char*>(Pixels.data()));
    mpRenderer->mGammaControl = pGamma;
    EXPECT_EQ(Pixels[0], 0x00332211u);       // r | g << 8 | b << 16
    EXPECT_EQ(Pixels[640 + 1], 0x00CCBBAAu);
    EXPECT_EQ(Pixels[640 * 480 - 1], 0u);
}

TEST_F(CD3DScreenReadTest, LostPrimaryLeavesTheOutputUnwritten)
{
    std::vector<uint32_t> Pixels(640 * 480, 0xDEADBEEF);
    fStandinMachine().mbDeviceLost = true;
    mpRenderer->mfReadPixels(reinterpret_cast<unsigned char*>(Pixels.data()));
    // The flag belongs to the simulated machine, so it is reset before the next read and the
    // teardown.
    fStandinMachine().mbDeviceLost = false;
    EXPECT_EQ(Pixels[0], 0xDEADBEEFu);
    // A lost surface is passed over silently, whereas the failed lock below is logged.
    EXPECT_TRUE(mfConsole().mfTexts(eConsoleLog, 3).empty());

    fStandinFailOnce("IDirectDrawSurface7::Lock", DDERR_SURFACEBUSY);
    mpRenderer->mfReadPixels(reinterpret_cast<unsigned char*>(Pixels.data()));
    EXPECT_EQ(Pixels[0], 0xDEADBEEFu);
    EXPECT_TRUE(mfConsole().mfContains(eConsoleLog, "D3D Driver: Lock on primary failed (DDERR_SURFACEBUSY)\n"));
}

class CD3DFullScreenReadTest : public CD3DScreenReadTest
{
protected:
    void SetUp() override
    {
        // Calls the base fixture directly: the SetUp in between would already open the driver in a
        // window.
        CCorvaneOpenTest::SetUp();
        mfOpenFullScreen(16);
    }

    void mfOpenFullScreen(int nBits)
    {
        SVideoRequest Video;
        Video.mbFullScreen = 1;
        Video.mnBits = nBits;
        // The video request has to be set before mfOpenDriver for the driver to open in that mode.
        mfSetVideo(Video);
        ASSERT_EQ(mfOpenDriver(), 1);
        ASSERT_EQ(mpRenderer->mfLock(0, 0.0f), 1);
        mfConsole().mfClear();
    }
};

TEST_F(CD3DFullScreenReadTest, SixteenBitWhiteWidensAndPassesTheGammaTable)
{
    DDSURFACEDESC2 Desc;
    uint8_t* pScreen = mfClientPixels(mpRenderer, &Desc);
    ASSERT_EQ(Desc.ddpfPixelFormat.dwRGBBitCount, 16u);
    ASSERT_EQ(Desc.ddpfPixelFormat.dwGBitMask, 0x07E0u);
    pScreen[0] = pScreen[1] = 0xFF;

    std::vector<uint32_t> Pixels(640 * 480);
    IDirectDrawGammaControl* pGamma = mpRenderer->mGammaControl;
    ASSERT_NE(pGamma, nullptr);
    mpRenderer->mGammaControl = nullptr;
    mpRenderer->mfReadPixels(reinterpret_cast<unsigned char*>(Pixels.data()));
    // The 5-bit channels are shifted up by three, 31 * 8 = 248, and the 6-bit green by two, 63 * 4
    // = 252. The low bits stay zero, so white does not reach 255.
    EXPECT_EQ(Pixels[0], 248u | 252u << 8 | 248u << 16);

    unsigned char Saved[256];
    std::memcpy(Saved, mpRenderer->mGammaTable, sizeof Saved);
    // An inverted table makes its use plain: 248 becomes 7, 252 becomes 3, and the untouched black
    // pixel beside it becomes 255.
    for (int i = 0; i < 256; ++i)
        mpRenderer->mGammaTable[i] = static_cast<unsigned char>(255 - i);
    // The table is applied only while the gamma control is present, so it has to be back before
    // this read.
    mpRenderer->mGammaControl = pGamma;
    mpRenderer->mfReadPixels(reinterpret_cast<unsigned char*>(Pixels.data()));
    mpRenderer->mGammaControl = pGamma;
    std::memcpy(mpRenderer->mGammaTable, Saved, sizeof Saved);
    EXPECT_EQ(Pixels[0], 7u | 3u << 8 | 7u << 16);
    EXPECT_EQ(Pixels[1], 255u | 255u << 8 | 255u << 16);
}

class CD3DTrueColourReadTest : public CD3DFullScreenReadTest
{
protected:
    void SetUp() override
    {
        CCorvaneOpenTest::SetUp();
        // The mode is added to the adapter before the opening, so that the 24-bit request finds
        // it.
        fStandinMachine().mAdapters[0].mDisplayModes.push_back(fStandinMode(640, 480, 24));
        mfOpenFullScreen(24);
    }
};

// Three bytes a pixel, blue first: every byte reaches its channel.
TEST_F(CD3DTrueColourReadTest, TwentyFourBitPixelsReadAllThreeBytes)
{
    DDSURFACEDESC2 Desc;
    uint8_t* pScreen = mfClientPixels(mpRenderer, &Desc);
    ASSERT_EQ(Desc.ddpfPixelFormat.dwRGBBitCount, 24u);
    ASSERT_EQ(Desc.ddpfPixelFormat.dwRBitMask, 0xFF0000u);
    // The second pixel starts at the fourth byte, with no padding between them. The first is blue
    // 0x11, green 0x22, red 0x33, and comes out with red in the lowest byte as 0x112233.
    const uint8_t Bytes[6] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    std::memcpy(pScreen, Bytes, sizeof Bytes);

    std::vector<uint32_t> Pixels(640 * 480, 0xDEADBEEF);
    IDirectDrawGammaControl* pGamma = mpRenderer->mGammaControl;
    mpRenderer->mGammaControl = nullptr;
    mpRenderer->mfReadPixels(reinterpret_cast<unsigned char*>(Pixels.data()));
    mpRenderer->mGammaControl = pGamma;
    EXPECT_EQ(Pixels[0], 0x33u | 0x22u << 8 | 0x11u << 16);
    EXPECT_EQ(Pixels[1], 0x66u | 0x55u << 8 | 0x44u << 16);
}
}  // namespace
