// The test backend answers the pure slots as the common callers rely on:
// later tests of the common code stand on these answers.
#include "RenderDll/Common/Render/Render3D.h"
#include "tests/support/TestHost.h"
#include "tests/support/TestRenderer.h"

namespace
{
// Pins down what the test backend answers for operations that common code calls: texture lookup
// and size, render routines by kind, opening, and light images. Each test drives a fresh
// CTestRenderer directly, sets its switches or default sizes where the case needs them, and then
// reads return values, texture records or the recorded calls.
class CTestBackendTest : public CHostTest
{
};
}  // namespace

TEST_F(CTestBackendTest, TexturesAreFoundAgainByName)
{
    CTestRenderer Renderer;
    STexPic* pFirst = Renderer.mfLoadTexture("Textures/Wall", 3, 0x100);
    ASSERT_NE(pFirst, nullptr);
    // Names compare without regard to case, and a second load returns the existing picture: the
    // flags 3 and format 0x100 checked below are those of the first load, not the zeros passed
    // here.
    EXPECT_EQ(Renderer.mfLoadTexture("textures/WALL", 0, 0), pFirst);
    STestTexture* pRecord = Renderer.mfTexture(pFirst);
    ASSERT_NE(pRecord, nullptr);
    EXPECT_EQ(pRecord->mnFlags, 3);
    EXPECT_EQ(pRecord->mnFormat, 0x100);
    EXPECT_EQ(gTextures[pRecord->mnIndex], pFirst);
    EXPECT_EQ(pRecord->mnBind, pRecord->mnIndex + 1);
    EXPECT_EQ(Renderer.mfFindPic("Textures/Wall", 0), pRecord->mnIndex);

    // A name declared missing gives null or 0 and draws nothing, while a name not loaded before is
    // created on demand and drawn, so slot 29 has one call at the end.
    Renderer.mfAddMissingTexture("gfx/none");
    EXPECT_EQ(Renderer.mfLoadTexture("gfx/none", 0, 0), nullptr);
    EXPECT_EQ(Renderer.mfFindPic("gfx/none", 0), 0);
    EXPECT_EQ(Renderer.mfDrawPicForTexName("gfx/none", 0, 0, 8, 8, 0), 0);
    EXPECT_EQ(Renderer.mfCallCount(29), 0);
    EXPECT_EQ(Renderer.mfDrawPicForTexName("gfx/logo", 0, 0, 8, 8, 0), 1);
    EXPECT_EQ(Renderer.mfCallCount(29), 1);
}

TEST_F(CTestBackendTest, PictureByNumberStaysInsideTheTable)
{
    CTestRenderer Renderer;
    // Set before the picture is made; the sizes read back below come from here.
    Renderer.mnTextureWidth = 32;
    Renderer.mnTextureHeight = 16;
    int nIndex = Renderer.mfFindPic("T00/notex", 0);
    struct SNumCase
    {
        int mnIndex;
        int mnResult;
    };
    const SNumCase kCases[] = {
        {nIndex, 1}, {-1, 0}, {nIndex + 1, 0}, {MAX_TEXTURES - 1, 0}, {MAX_TEXTURES, 0},
    };
    for (const SNumCase& Case : kCases)
    {
        // Starting at -1, the sizes show whether the call wrote them.
        int nWidth = -1;
        int nHeight = -1;
        EXPECT_EQ(Renderer.mfGetPicForNum(Case.mnIndex, nullptr, &nWidth, &nHeight, nullptr),
                  Case.mnResult)
            << "index " << Case.mnIndex;
        if (Case.mnResult)
        {
            EXPECT_EQ(nWidth, 32);
            EXPECT_EQ(nHeight, 16);
        }
    }
}

TEST_F(CTestBackendTest, RenderRoutinesByKind)
{
    CTestRenderer Renderer;
    TfRenderRoutine pRoutines[6];
    for (int nKind = 0; nKind < 6; ++nKind)
    {
        pRoutines[nKind] = Renderer.mfGetDrawFunc(nKind);
        ASSERT_NE(pRoutines[nKind], nullptr) << "kind " << nKind;
        // Comparing with the kinds before it covers every pair of the six.
        for (int nOther = 0; nOther < nKind; ++nOther)
            EXPECT_NE(pRoutines[nKind], pRoutines[nOther]) << "kinds " << nOther << ", " << nKind;
    }
    EXPECT_EQ(Renderer.mfGetDrawFunc(6), nullptr);
    EXPECT_EQ(Renderer.mfGetDrawFunc(-1), nullptr);

    // The counters are static and may hold calls made earlier, so the difference is checked.
    int nBefore = CTestRenderer::gTestRoutineCalls[2];
    pRoutines[2](nullptr);
    EXPECT_EQ(CTestRenderer::gTestRoutineCalls[2], nBefore + 1);
}

TEST_F(CTestBackendTest, FailedOpenClosesAndReportsZero)
{
    CTestRenderer Renderer;
    Renderer.mbOpenFails = 1;
    EXPECT_EQ(Renderer.mfOpen("title"), 0);
    EXPECT_EQ(Renderer.mfIsOpened(), 0);
    // The failed open itself calls mfClose, so two calls are on record.
    ASSERT_EQ(Renderer.mfCalls().size(), 2u);
    EXPECT_STREQ(Renderer.mfCalls()[1].mszName, "mfClose");

    Renderer.mbOpenFails = 0;
    EXPECT_EQ(Renderer.mfOpen("title"), 1);
    EXPECT_EQ(Renderer.mfIsOpened(), 1);
}

TEST_F(CTestBackendTest, LightImagesFollowTheBackendKind)
{
    CTestRenderer Renderer;
    unsigned char Scratch[16] = {};
    STexPic* pImage = Renderer.mfBuildLightImage("$bump0", 128, 64, 0x10000, Scratch, 0xa0);
    ASSERT_NE(pImage, nullptr);
    EXPECT_EQ(Renderer.mfTexture(pImage)->mnWidth, 128);
    EXPECT_EQ(Renderer.mfTexture(pImage)->mnHeight, 64);

    Renderer.mbLightImages = 0;  // as the OpenGL backend
    EXPECT_EQ(Renderer.mfBuildLightImage("$bump1", 128, 64, 0, Scratch, 0xa0), nullptr);
}
