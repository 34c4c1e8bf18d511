// The render status pages (slot 23) and the echo reply (slot 24): which
// lines are printed, where and in which order.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Core/HostTable.h"
#include "RenderDll/Common/Effectors/EffectorRecord.h"
#include "RenderDll/Common/Elements/REWorld.h"
#include "RenderDll/Common/Motion/MotionPartPool.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "tests/support/TestHost.h"
#include "tests/support/TestRenderer.h"

namespace
{
// One mfPrintText call, together with the text position that was in force when it was made.
struct SPrinted
{
    std::string mText;
    int mnFlags;
    int mbFlush;
    int mnX;
    int mnY;
};

// Records what slots 2 and 5 are asked.
class CStatusRenderer : public CTestRenderer
{
public:
    CRender3D* mfDestroy(unsigned int nFlags) override { return fRendererDestroy(this, nFlags); }
    int mfPrintText(const char* szText, int nFlags, int bFlush) override
    {
        // The position is no argument but travels through the host's mpTextX and mpTextY, so it
        // has to be read during the call; later prints may move it. The text is copied into a
        // string, so the caller may reuse its buffer.
        mPrinted.push_back({szText, nFlags, bFlush, *gHost.mpTextX, *gHost.mpTextY});
        return 1;
    }
    int mfSetFont(int nIndex) override
    {
        mFonts.push_back(nIndex);
        return 1;
    }
    std::vector<std::string> mfTexts() const
    {
        std::vector<std::string> Texts;
        for (const SPrinted& P : mPrinted)
            Texts.push_back(P.mText);
        return Texts;
    }

    std::vector<SPrinted> mPrinted;
    std::vector<int> mFonts;
};

class CRenderStatusTest : public CHostTest
{
protected:
    void SetUp() override
    {
        CHostTest::SetUp();
        mfHost().mfSetSecondsPerTick(1e-9);
        mpRenderer = new CStatusRenderer;
        gRenderer = mpRenderer;
        mpRenderer->mnScreenWidth = 640;
        mpRenderer->mnScreenHeight = 480;
    }
    void TearDown() override
    {
        // The renderer goes before the host fixture is torn down, so that its destruction can
        // still use the host.
        mpRenderer->mfDestroy(1);
        CHostTest::TearDown();
    }

    // Calls slot 23 until the frame time is known.
    void mfWarmUp()
    {
        // The variable scr_printrenderstatus must be defined before this runs. The loop ends at
        // the first call that prints, so it also works when earlier tests have already brought the
        // frame time along. The records are then emptied, so the warm-up page does not count.
        for (int i = 0; i < 12 && mpRenderer->mPrinted.empty(); ++i)
            mpRenderer->mfPrintRenderStatus(0);
        mpRenderer->mPrinted.clear();
        mpRenderer->mFonts.clear();
    }

    CStatusRenderer* mpRenderer = nullptr;
};

// Eleven calls stay silent and the twelfth prints. This depends on state the library keeps between
// calls, so the test must be the first in the program to call slot 23.
TEST_F(CRenderStatusTest, NothingIsPrintedWithoutTheHostVariableAndTheRateShowsAfterElevenCalls)
{
    // The library's first calls in this program: the order below is fixed.
    // A host without the variable: nothing, and it is asked again next time.
    const TfFindVar pfFindVar = gHost.mpfFindVar;
    // The lookup is replaced for one call only and restored before the variable is defined;
    // otherwise the counting loop below would never find it.
    gHost.mpfFindVar = [](const char*) -> SConsoleVar* { return nullptr; };
    mpRenderer->mfPrintRenderStatus(0);
    gHost.mpfFindVar = pfFindVar;
    EXPECT_TRUE(mpRenderer->mPrinted.empty());
    EXPECT_TRUE(mpRenderer->mFonts.empty());

    mfVars().mfDefine("scr_printrenderstatus", "0");
    int nCalls = 0;
    // The limit of 20 turns a page that never appears into a failed check instead of an endless
    // loop.
    while (mpRenderer->mPrinted.empty() && nCalls < 20)
    {
        mpRenderer->mfPrintRenderStatus(0);
        ++nCalls;
    }
    EXPECT_EQ(nCalls, 12);
    ASSERT_FALSE(mpRenderer->mPrinted.empty());
    const SPrinted& First = mpRenderer->mPrinted[0];
    // Searching backwards from position 0 is a prefix test; the rate after the prefix depends on
    // timing and is not compared.
    EXPECT_EQ(First.mText.rfind("Game fps: ", 0), 0u);
    EXPECT_EQ(First.mnX, 4);
    EXPECT_EQ(First.mnY, 480 - 8);
    // The font record has not been cleared since the test began, so the two entries also show that
    // the silent calls chose no font.
    EXPECT_EQ(mpRenderer->mFonts, (std::vector<int>{0, 0}));
    for (const SPrinted& P : mpRenderer->mPrinted)
    {
        EXPECT_EQ(P.mnFlags, 3);
        EXPECT_EQ(P.mbFlush, 1);
        EXPECT_EQ(P.mnX, 4);
    }
}

struct SPageCase
{
    const char* mszValue;
    std::vector<std::string> mLines;  // after the rate line
};

TEST_F(CRenderStatusTest, EachPagePrintsItsLinesVerbatim)
{
    mfVars().mfDefine("scr_printrenderstatus", "0");
    mfWarmUp();
    mpRenderer->mnRendElements = 11;
    mpRenderer->mnRendEffectors = 12;
    mpRenderer->mnRendVerts = 13;
    mpRenderer->mnRendIndices = 14;
    mpRenderer->mnRendIndicesByPass = 15;
    mpRenderer->mOverdrawSum = 640 * 480 * 1.5f;
    // The reset must come before the assignments: the expected pages want zeros beside the 7
    // polygons and 3 meshes set next.
    fResetWorldElementStats();
    gPolyStats.mnRendPolys = 7;
    gTriMeshStats.mnRendered = 3;
    // Five different values make a swapped field visible; page 4 prints them from last to first.
    gMotStats = {1, 2, 3, 4, 5};
    const std::vector<std::string> kGeneral = {
        "Render Elements: 11\n", "Render Effectors: 12\n", "Render vertexes: 13\n",
        "Render indices: 14\n", "Render indices by pass: 15\n", "\nGeneral status info:\n"};
    // Lines stand in call order, with the heading last. Values 0, 1 and 9 share the general page,
    // so a value without a page of its own falls back to it.
    const SPageCase kCases[] = {
        {"0", kGeneral},
        {"1", kGeneral},
        {"9", kGeneral},
        {"2", {"Num Indices: 0\n", "Num Verts: 0\n", "Num Rend. Details: 0\n", "Num Calc. Details: 0\n",
               "Num Rend Polys: 7\n", "Num BSP Occluded Polys: 0\n", "\nPolys status info:\n"}},
        {"8", {"Num Indices: 0\n", "Num Verts: 0\n", "Num Rend. Meshs: 3\n", "Num Occlude Meshs: 0\n",
               "\nTriMeshs status info:\n"}},
        {"4", {"Num Indices: 5\n", "Num Verts: 4\n", "Num Rend. Bones: 3\n", "Num Rend. Models: 2\n",
               "Num BSP Occluded Models: 1\n", "\nModel status info:\n"}},
    };
    for (const SPageCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mszValue);
        mfVars().mfSet("scr_printrenderstatus", Case.mszValue);
        mpRenderer->mPrinted.clear();
        mpRenderer->mfPrintRenderStatus(0);
        std::vector<std::string> Texts = mpRenderer->mfTexts();
        ASSERT_FALSE(Texts.empty());
        // The rate line varies from run to run, so it is dropped and the rest compared word for
        // word.
        Texts.erase(Texts.begin());
        EXPECT_EQ(Texts, Case.mLines);
    }

    // The overdraw line, the hit effector and its material, the eye's leaf.
    mfVars().mfSet("scr_printrenderstatus", "0");
    r_MeasureOverdraw.mnValue = 1;
    SEffector Effector = {};
    SEffector* pEffector = &Effector;
    SHostHit Hit = {};
    Hit.mszEffectorName = "walls/brick";
    Hit.mpEffector = pEffector;
    mfHost().mfHitPointer() = &Hit;
    mpRenderer->mPrinted.clear();
    mpRenderer->mfPrintRenderStatus(0);
    std::vector<std::string> Texts = mpRenderer->mfTexts();
    // Nine lines: the rate, five counters, the overdraw at index 6, the heading at 7 and the hit
    // effector at 8. The overdraw is the sum 460800 over 640 * 480 = 307200 pixels, hence 1.50.
    ASSERT_EQ(Texts.size(), 9u);
    EXPECT_EQ(Texts[6], "Overdraw: 1.50\n");
    EXPECT_EQ(Texts[8], "Hit Effector: walls/brick,     Material: NULL\n\n");
    pEffector->mpMaterial = mfHost().mfMaterial("StatusPageMaterial", true);
    mpRenderer->mPrinted.clear();
    mpRenderer->mfPrintRenderStatus(0);
    EXPECT_EQ(mpRenderer->mfTexts().back(), "Hit Effector: walls/brick,     Material: StatusPageMaterial\n\n");
    r_MeasureOverdraw.mnValue = 0;
    // Hit lives on this stack frame, so the host must let go of its address before the test
    // returns.
    mfHost().mfHitPointer() = nullptr;
}

struct SEchoCase
{
    int mnValue;
    const char* mszText;
};

TEST_F(CRenderStatusTest, TheEchoReplyStandsAtTheLowerRight)
{
    const SEchoCase kCases[] = {{12, "echo reply: 12  "}, {0, "echo reply: 0  "}, {-5, "echo reply: 0  "}};
    for (const SEchoCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mnValue);
        mpRenderer->mPrinted.clear();
        mpRenderer->mFonts.clear();
        mpRenderer->mfPrintEchoReply(Case.mnValue);
        ASSERT_EQ(mpRenderer->mPrinted.size(), 1u);
        const SPrinted& P = mpRenderer->mPrinted[0];
        EXPECT_EQ(P.mText, Case.mszText);
        // The text is set flush right at 8 pixels a character: "echo reply: 12  " has 16
        // characters, so x = 640 - 128 = 512. The two trailing blanks count. The negative value is
        // printed as 0.
        EXPECT_EQ(P.mnX, 640 - 8 * int(P.mText.size()));
        EXPECT_EQ(P.mnY, 480 - 8);
        EXPECT_EQ(P.mnFlags, 3);
        EXPECT_EQ(P.mbFlush, 1);
        EXPECT_EQ(mpRenderer->mFonts, std::vector<int>{0});
    }
}
}  // namespace
