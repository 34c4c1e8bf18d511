// The render-state word: only what changed reaches GL, the blend state can
// be left alone, each blend code names its factor, invalid blend codes
// change nothing.
#include <memory>
#include <string>
#include <vector>

#include "StandinFaults.h"
#include "StandinGL.h"
#include "StandinWin32.h"
#include "tests/miraxel/MiraxelTestSupport.h"

namespace
{
// The GL calls mfState makes, recorded in place of the library's.
std::vector<std::string> gCalls;

// The "#" flag adds no prefix to zero, so GL_ZERO is recorded as "0" while GL_ONE is "0x1". The
// expected strings rely on this.
std::string fHex(unsigned int n)
{
    char szText[16];
    snprintf(szText, sizeof(szText), "%#x", n);
    return szText;
}

void APIENTRY fEnable(GLenum n) { gCalls.push_back("Enable " + fHex(n)); }
void APIENTRY fDisable(GLenum n) { gCalls.push_back("Disable " + fHex(n)); }
void APIENTRY fBlendFunc(GLenum s, GLenum d) { gCalls.push_back("BlendFunc " + fHex(s) + " " + fHex(d)); }
void APIENTRY fDepthFunc(GLenum n) { gCalls.push_back("DepthFunc " + fHex(n)); }
void APIENTRY fDepthMask(GLboolean b) { gCalls.push_back("DepthMask " + std::to_string(b)); }
void APIENTRY fPolygonMode(GLenum f, GLenum m) { gCalls.push_back("PolygonMode " + fHex(f) + " " + fHex(m)); }
void APIENTRY fAlphaFunc(GLenum n, GLclampf f) { gCalls.push_back("AlphaFunc " + fHex(n) + " " + std::to_string(f)); }
void APIENTRY fTexParameterf(GLenum t, GLenum p, GLfloat f)
{
    gCalls.push_back("TexParameterf " + fHex(t) + " " + fHex(p) + " " + fHex(static_cast<unsigned int>(f)));
}

// Runs mfState with no library loaded. The GL pointers lead to the recorders above, so a test can
// compare the exact calls and their order.
class CMiraxelStateTest : public CHostTest
{
protected:
    void SetUp() override
    {
        CHostTest::SetUp();
        mpRenderer.reset(new CRender3DOpenGL(0, 0));
        pglEnable = fEnable;
        pglDisable = fDisable;
        pglBlendFunc = fBlendFunc;
        pglDepthFunc = fDepthFunc;
        pglDepthMask = fDepthMask;
        pglPolygonMode = fPolygonMode;
        pglAlphaFunc = fAlphaFunc;
        pglTexParameterf = fTexParameterf;
        gCalls.clear();
    }
    void TearDown() override
    {
        // Takes the recorders out of the global table, so that later tests don't call into them.
        fClearGLProcs();
        std::vector<std::string>().swap(gCalls);
        mpRenderer.reset();
        CHostTest::TearDown();
    }

    std::unique_ptr<CRender3DOpenGL, SRendererDelete> mpRenderer;
};

// mnFrom is what GL is taken to hold already, and mnTo is what mfState is asked for. mnStored
// differs from mnTo when the request leaves the blend state alone.
struct SStateCase
{
    unsigned int mnFrom;
    unsigned int mnTo;
    std::vector<std::string> mCalls;
    unsigned int mnStored;
};

TEST_F(CMiraxelStateTest, AppliesOnlyWhatChanged)
{
    // Each row follows from the bits that differ. Clearing 0x10000 enables the depth test,
    // clearing 0x100 stops depth writes, 0x100000 selects the equal depth function, 0x1000 draws
    // lines and 0x2000 clamps both texture directions. For 0x1101FF over 0x10065, the low byte
    // 0xFF is replaced by the old 0x65, which stores 0x110165.
    const SStateCase Cases[] = {
        {0x10100, 0x10100, {}, 0x10100},
        {0x10100, 0x100, {"Enable 0xb71"}, 0x100},
        // 2D: source alpha, one minus source alpha, no depth test or writes.
        {0x100, 0x10065, {"Enable 0xbe2", "BlendFunc 0x302 0x303", "DepthMask 0", "Disable 0xb71"}, 0x10065},
        // Low byte 0xFF: the blend state stays, the stored word keeps its blend byte.
        {0x10065, 0x1101FF, {"DepthFunc 0x202", "DepthMask 1"}, 0x110165},
        {0x22, 0x100, {"Disable 0xbe2", "DepthMask 1"}, 0x100},
        {0x100, 0x2100, {"TexParameterf 0xde1 0x2802 0x2900", "TexParameterf 0xde1 0x2803 0x2900"}, 0x2100},
        {0x2100, 0x100, {"TexParameterf 0xde1 0x2802 0x2901", "TexParameterf 0xde1 0x2803 0x2901"}, 0x100},
        // Equal depth cleared: less-or-equal again.
        {0x100100, 0x100, {"DepthFunc 0x203"}, 0x100},
        {0x100, 0x1100, {"PolygonMode 0x408 0x1b01"}, 0x1100},
        {0x100, 0x89, {"Enable 0xbe2", "BlendFunc 0x308 0x305", "DepthMask 0"}, 0x89},
        // Two alpha-test bits: stored without a call; one alone then applies.
        {0x100, 0x30000100, {}, 0x30000100},
        {0x30000100, 0x10000100, {"Enable 0xbc0", "AlphaFunc 0x204 0.000000"}, 0x10000100},
        {0x100, 0x20000100, {"Enable 0xbc0", "AlphaFunc 0x201 0.500000"}, 0x20000100},
        {0x100, 0x40000100, {"Enable 0xbc0", "AlphaFunc 0x206 0.500000"}, 0x40000100},
        {0x40000100, 0x100, {"Disable 0xbc0"}, 0x100},
    };
    for (const SStateCase& Case : Cases)
    {
        SCOPED_TRACE(fHex(Case.mnFrom) + " -> " + fHex(Case.mnTo));
        // Written directly, without GL calls, so that a row doesn't depend on the one before it.
        mpRenderer->mnStateWord = Case.mnFrom;
        gCalls.clear();
        mpRenderer->mfState(Case.mnTo);
        EXPECT_EQ(gCalls, Case.mCalls);
        EXPECT_EQ(mpRenderer->mnStateWord, Case.mnStored);
    }
    EXPECT_EQ(mfConsole().mfCount(eConsoleFatal), 0);
}

// The blend byte: source code in its low nibble, destination code in its
// high nibble, each naming a factor.
TEST_F(CMiraxelStateTest, EachBlendCodeNamesItsFactor)
{
    // Codes 3 and 4 name different factors on the two sides: destination colour for the source,
    // source colour for the destination. Code 9 is valid only as a source.
    const struct
    {
        unsigned int mnCode;
        const char* mszFactor;
    } kSources[] = {{1, "0"},     {2, "0x1"},   {3, "0x306"}, {4, "0x307"}, {5, "0x302"},
                    {6, "0x303"}, {7, "0x304"}, {8, "0x305"}, {9, "0x308"}},
      kDests[] = {{1, "0"},     {2, "0x1"},   {3, "0x300"}, {4, "0x301"},
                  {5, "0x302"}, {6, "0x303"}, {7, "0x304"}, {8, "0x305"}};
    for (const auto& Source : kSources)
        for (const auto& Dest : kDests)
        {
            // Source 5 with destination 6 gives 0x165 and must record "BlendFunc 0x302 0x303". Bit
            // 0x100 is set before and after, so no depth-mask call joins the two blend calls.
            const unsigned int nWord = 0x100 | Dest.mnCode << 4 | Source.mnCode;
            SCOPED_TRACE(fHex(nWord));
            mpRenderer->mnStateWord = 0x100;
            gCalls.clear();
            mpRenderer->mfState(nWord);
            const std::vector<std::string> Expected = {
                "Enable 0xbe2", std::string("BlendFunc ") + Source.mszFactor + " " + Dest.mszFactor};
            EXPECT_EQ(gCalls, Expected);
        }
    EXPECT_EQ(mfConsole().mfCount(eConsoleFatal), 0);
}

// A bad source code is reported as its plain value, so 0x2010A gives 10. A bad destination code is
// reported in its place within the byte, so 0x1F1 gives 240 (0xF0) and 0x1A5 gives 160 (0xA0).
TEST_F(CMiraxelStateTest, InvalidBlendCodesAreReportedAndChangeNothing)
{
    const struct
    {
        unsigned int mnWord;
        const char* mszReport;
    } Cases[] = {
        {0x100120, "CRender3DOpenGL::mfState: invalid src blend state bits '0'"},
        {0x2010A, "CRender3DOpenGL::mfState: invalid src blend state bits '10'"},
        {0x100105, "CRender3DOpenGL::mfState: invalid dst blend state bits '0'"},
        {0x1F1, "CRender3DOpenGL::mfState: invalid dst blend state bits '240'"},
        {0x1A5, "CRender3DOpenGL::mfState: invalid dst blend state bits '160'"},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.mszReport);
        // Ensures that the last fatal message belongs to this row.
        mfConsole().mfClear();
        mpRenderer->mnStateWord = 0x100;
        gCalls.clear();
        mpRenderer->mfState(Case.mnWord);
        EXPECT_STREQ(mfConsole().mfLastFatal(), Case.mszReport);
        // Neither depth function nor wrap mode went ahead of the refusal, so
        // the stored word still says what GL holds.
        EXPECT_TRUE(gCalls.empty());
        EXPECT_EQ(mpRenderer->mnStateWord, 0x100u);
        // Asking for the old word again must also be silent. A call here would mean that the
        // refused request had altered the stored word.
        mpRenderer->mfState(0x100);
        EXPECT_TRUE(gCalls.empty());
    }
}

// Unlike the recording fixture, this one leaves the table to a loaded library, so the state can be
// read back from a context.
class CMiraxelStateGLTest : public CHostTest
{
protected:
    void SetUp() override
    {
        CHostTest::SetUp();
        fStandinWin32Reset();
        fStandinGLReset();
        fStandinFaultsReset();
        mpRenderer.reset(new CRender3DOpenGL(0, 0));
    }
    void TearDown() override
    {
        mpRenderer->mfFreeLibrary();
        mpRenderer.reset();
        fStandinGLReset();
        CHostTest::TearDown();
    }

    std::unique_ptr<CRender3DOpenGL, SRendererDelete> mpRenderer;
};

TEST_F(CMiraxelStateGLTest, WordReachesTheContext)
{
    // The library comes before the window, which creates its context through the bound entry
    // points.
    ASSERT_EQ(mpRenderer->mfLoadAndBindLibrary(), 1);
    CTestGLWindow Window;
    ASSERT_TRUE(Window.mfIsCurrent());
    // A new context: no blending, no depth test, depth writes on.
    mpRenderer->mnStateWord = 0x10100;
    // The word is 0x101022: both blend codes are 2 (one, one), with equal depth and line drawing.
    // The absent bits 0x10000 and 0x100 turn the depth test on and depth writes off.
    mpRenderer->mfState(0x100022 | 0x1000);
    // GL_POLYGON_MODE can return two values, front and back, so nModes needs room for both.
    GLint nSource = 0, nDest = 0, nDepthFunc = 0, nMask = 0, nModes[2] = {};
    pglGetIntegerv(GL_BLEND_SRC, &nSource);
    pglGetIntegerv(GL_BLEND_DST, &nDest);
    pglGetIntegerv(GL_DEPTH_FUNC, &nDepthFunc);
    pglGetIntegerv(GL_DEPTH_WRITEMASK, &nMask);
    pglGetIntegerv(GL_POLYGON_MODE, nModes);
    EXPECT_TRUE(pglIsEnabled(GL_BLEND));
    EXPECT_TRUE(pglIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(nSource, GL_ONE);
    EXPECT_EQ(nDest, GL_ONE);
    EXPECT_EQ(nDepthFunc, GL_EQUAL);
    EXPECT_EQ(nMask, GL_FALSE);
    EXPECT_EQ(nModes[0], GL_LINE);
    EXPECT_EQ(pglGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
}  // namespace
