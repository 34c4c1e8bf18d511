// The render-state cache: a word sets only the device states of the bits
// that differ from the word applied last, starting from the word of the
// device defaults.
#include <vector>

#include "RenderDll/Corvane_dll/D3DState.h"
#include "tests/corvane/CorvaneDeviceFixture.h"

namespace
{
struct SState
{
    bool mbStage;  // a texture-stage state of stage mnStage, else a render state
    DWORD mnStage;
    DWORD mnState;
    DWORD mnValue;

    bool operator==(const SState& Other) const
    {
        return mbStage == Other.mbStage && mnStage == Other.mnStage && mnState == Other.mnState &&
               mnValue == Other.mnValue;
    }
};

std::ostream& operator<<(std::ostream& Out, const SState& State)
{
    if (State.mbStage)
        Out << "stage " << State.mnStage << " ";
    return Out << "state " << State.mnState << " = " << State.mnValue;
}

// The stage must be the 0 that fStatesSet stores for render states, since operator== compares the
// stage of these too.
SState fRS(D3DRENDERSTATETYPE eState, DWORD nValue) { return {false, 0, DWORD(eState), nValue}; }

SState fTSS(DWORD nStage, D3DTEXTURESTAGESTATETYPE eState, DWORD nValue)
{
    return {true, nStage, DWORD(eState), nValue};
}

// The render and stage states the device received since the log was cleared.
std::vector<SState> fStatesSet()
{
    std::vector<SState> States;
    // Events of other kinds are skipped and the log's order is kept, so an expected list also
    // fixes the order of the calls.
    for (const SStandinEvent& Event : fStandinLog().mEvents)
        if (Event.meKind == SEV_RENDERSTATE)
            States.push_back({false, 0, Event.mnState, Event.mnValue});
        else if (Event.meKind == SEV_STAGESTATE)
            States.push_back({true, Event.mnStage, Event.mnState, Event.mnValue});
    return States;
}

class CD3DStateTest : public CCorvaneDeviceTest
{
protected:
    // Drops the messages and events of the opening itself. The cached word stays as the opening
    // left it; tests that do not write mnStateWord start from it.
    void SetUp() override
    {
        CCorvaneDeviceTest::SetUp();
        ASSERT_EQ(mfOpen("Corvane"), 1);
        mfConsole().mfClear();
        fStandinClearLog();
    }

    // Applies nWord and gives the states it set; the log is cleared after.
    std::vector<SState> mfApply(unsigned int nWord)
    {
        // Keeps states set outside mfApply out of the result. The list must be built before the
        // second clearing removes its events.
        fStandinClearLog();
        mpRenderer->mfState(nWord);
        std::vector<SState> States = fStatesSet();
        fStandinClearLog();
        return States;
    }

    std::vector<std::string> mfFatals() const
    {
        std::vector<std::string> Texts;
        for (const auto& Text : fTestHost().mfConsole().mfTexts(eConsoleFatal))
            Texts.push_back(Text.c_str());
        return Texts;
    }
};
}  // namespace

// The lists follow the order in which mfState sets the states: addressing before the depth
// function and fill mode, blending before depth writes, and these before the depth test. Another
// order fails the comparison.
TEST_F(CD3DStateTest, WordChangesOnlyTheStatesThatDiffer)
{
    struct SCase
    {
        const char* mszName;
        unsigned int mnWord;
        std::vector<SState> mStates;
    };
    // The defaults write depth without testing it, so the 3D word differs by ZENABLE alone and the
    // opaque 2D word by ZWRITEENABLE alone. An alpha test takes three states: the switch, the
    // reference and the comparison. The last case has alpha bits that select no test: the word is
    // stored, but nothing is set.
    const SCase Cases[] = {
        {"3D view", STATE_WORD_3D, {fRS(D3DRENDERSTATE_ZENABLE, D3DZB_TRUE)}},
        {"blended 2D",
         STATE_WORD_2D,
         {fRS(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE), fRS(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA),
          fRS(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA), fRS(D3DRENDERSTATE_ZWRITEENABLE, FALSE)}},
        {"opaque 2D", STATE_WORD_2D_OPAQUE, {fRS(D3DRENDERSTATE_ZWRITEENABLE, FALSE)}},
        {"additive glow",
         STATE_WORD_GLOW,
         {fRS(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE), fRS(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE),
          fRS(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE), fRS(D3DRENDERSTATE_ZWRITEENABLE, FALSE),
          fRS(D3DRENDERSTATE_ZENABLE, D3DZB_TRUE)}},
        {"clamp, equal depth, wireframe",
         STATE_WORD_DEFAULTS | STATE_CLAMP | STATE_DEPTH_EQUAL | STATE_WIREFRAME,
         {fTSS(0, D3DTSS_ADDRESS, D3DTADDRESS_CLAMP), fRS(D3DRENDERSTATE_ZFUNC, D3DCMP_EQUAL),
          fRS(D3DRENDERSTATE_FILLMODE, D3DFILL_WIREFRAME)}},
        {"alpha above 0",
         STATE_WORD_DEFAULTS | STATE_ALPHA_GREATER_0,
         {fRS(D3DRENDERSTATE_ALPHATESTENABLE, TRUE), fRS(D3DRENDERSTATE_ALPHAREF, 0),
          fRS(D3DRENDERSTATE_ALPHAFUNC, D3DCMP_GREATER)}},
        {"alpha below half",
         STATE_WORD_DEFAULTS | STATE_ALPHA_LESS_HALF,
         {fRS(D3DRENDERSTATE_ALPHATESTENABLE, TRUE), fRS(D3DRENDERSTATE_ALPHAREF, 0x80),
          fRS(D3DRENDERSTATE_ALPHAFUNC, D3DCMP_LESS)}},
        {"alpha from half",
         STATE_WORD_DEFAULTS | STATE_ALPHA_GEQUAL_HALF,
         {fRS(D3DRENDERSTATE_ALPHATESTENABLE, TRUE), fRS(D3DRENDERSTATE_ALPHAREF, 0x80),
          fRS(D3DRENDERSTATE_ALPHAFUNC, D3DCMP_GREATEREQUAL)}},
        {"alpha bits of no test", STATE_WORD_DEFAULTS | 0x30000000, {}},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mszName);
        // Puts back the cached word but not the device, which may keep states of earlier cases.
        // The glow case still expects ZENABLE, although the 3D case left it on: words are
        // compared, not device values.
        mpRenderer->mnStateWord = STATE_WORD_DEFAULTS;
        EXPECT_EQ(mfApply(Case.mnWord), Case.mStates);
        EXPECT_EQ(mpRenderer->mnStateWord, Case.mnWord);
        EXPECT_TRUE(mfApply(Case.mnWord).empty()) << "the same word again";
    }
    EXPECT_TRUE(mfFatals().empty());
}

// A bit cleared sets its state back: a layer after a depth-equal, clamped,
// blended or alpha-tested one draws with the device's defaults again.
TEST_F(CD3DStateTest, ClearedBitsSetTheirDefaultStatesBack)
{
    struct SCase
    {
        const char* mszName;
        unsigned int mnFrom;
        SState mState;
    };
    // Each start differs from the defaults in one setting, so going back gives exactly one call.
    // For blending and the alpha test that is the switch alone; factors, reference and comparison
    // have no effect while it is off.
    const SCase Cases[] = {
        {"clamp", STATE_WORD_DEFAULTS | STATE_CLAMP, fTSS(0, D3DTSS_ADDRESS, D3DTADDRESS_WRAP)},
        {"equal depth", STATE_WORD_DEFAULTS | STATE_DEPTH_EQUAL, fRS(D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL)},
        {"blending", STATE_WORD_DEFAULTS | 0x22, fRS(D3DRENDERSTATE_ALPHABLENDENABLE, FALSE)},
        {"no depth writes", STATE_WORD_DEFAULTS & ~STATE_DEPTH_WRITE, fRS(D3DRENDERSTATE_ZWRITEENABLE, TRUE)},
        {"wireframe", STATE_WORD_DEFAULTS | STATE_WIREFRAME, fRS(D3DRENDERSTATE_FILLMODE, D3DFILL_SOLID)},
        {"depth test", STATE_WORD_DEFAULTS & ~STATE_NO_DEPTH_TEST, fRS(D3DRENDERSTATE_ZENABLE, D3DZB_FALSE)},
        {"alpha test", STATE_WORD_DEFAULTS | STATE_ALPHA_GEQUAL_HALF, fRS(D3DRENDERSTATE_ALPHATESTENABLE, FALSE)},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mszName);
        mpRenderer->mnStateWord = Case.mnFrom;
        EXPECT_EQ(mfApply(STATE_WORD_DEFAULTS), std::vector<SState>{Case.mState});
        EXPECT_EQ(mpRenderer->mnStateWord, STATE_WORD_DEFAULTS);
    }
    EXPECT_TRUE(mfFatals().empty());
}

TEST_F(CD3DStateTest, BlendNibblesMapToTheirFactors)
{
    // Indexed by the nibble less 1, as 0 names no factor: source nibble 5 is Sources[4],
    // D3DBLEND_SRCALPHA. The source has a ninth factor, the destination has eight.
    const D3DBLEND Sources[] = {D3DBLEND_ZERO,         D3DBLEND_ONE,         D3DBLEND_DESTCOLOR,
                                D3DBLEND_INVDESTCOLOR, D3DBLEND_SRCALPHA,    D3DBLEND_INVSRCALPHA,
                                D3DBLEND_DESTALPHA,    D3DBLEND_INVDESTALPHA, D3DBLEND_SRCALPHASAT};
    const D3DBLEND Dests[] = {D3DBLEND_ZERO,        D3DBLEND_ONE,       D3DBLEND_SRCCOLOR,
                              D3DBLEND_INVSRCCOLOR, D3DBLEND_SRCALPHA,  D3DBLEND_INVSRCALPHA,
                              D3DBLEND_DESTALPHA,   D3DBLEND_INVDESTALPHA};
    for (unsigned int nSource = 1; nSource <= 9; ++nSource)
        for (unsigned int nDest = 1; nDest <= 8; ++nDest)
        {
            SCOPED_TRACE(testing::Message() << "src " << nSource << " dst " << nDest);
            mpRenderer->mnStateWord = STATE_WORD_DEFAULTS;
            const std::vector<SState> Expected = {
                fRS(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE), fRS(D3DRENDERSTATE_SRCBLEND, Sources[nSource - 1]),
                fRS(D3DRENDERSTATE_DESTBLEND, Dests[nDest - 1])};
            // The source is in bits 0 to 3 and the destination in bits 4 to 7: source 5 with
            // destination 6 gives 0x65.
            EXPECT_EQ(mfApply(STATE_WORD_DEFAULTS | nSource | nDest << 4), Expected);
        }
    // Back to no blending.
    EXPECT_EQ(mfApply(STATE_WORD_DEFAULTS), std::vector<SState>{fRS(D3DRENDERSTATE_ALPHABLENDENABLE, FALSE)});
}

TEST_F(CD3DStateTest, KeepBlendTakesTheBlendingAppliedLast)
{
    mfApply(STATE_WORD_2D);
    // Depth test on, depth writes still off; the blending is not touched.
    EXPECT_EQ(mfApply(0xFF), std::vector<SState>{fRS(D3DRENDERSTATE_ZENABLE, D3DZB_TRUE)});
    // The stored word holds the blending that 0xFF stood for. With 0xFF stored, the word 0x65
    // below would seem to differ.
    EXPECT_EQ(mpRenderer->mnStateWord, 0x65u);
    EXPECT_TRUE(mfApply(0x65).empty());
    // A word keeping the blending of a word without blending keeps none.
    mfApply(STATE_WORD_3D);
    EXPECT_TRUE(mfApply(STATE_WORD_3D | 0xFF).empty());
    EXPECT_EQ(mpRenderer->mnStateWord, STATE_WORD_3D);
}

// No case resets the cached word: a refused word is not stored, so each case finds the defaults
// that the one before left.
TEST_F(CD3DStateTest, InvalidBlendIsReportedAndChangesNothing)
{
    struct SCase
    {
        unsigned int mnWord;
        const char* mszFatal;
    };
    // Destination bits are reported unshifted: 0x95 has destination nibble 9, given as 0x90, which
    // is 144. The source nibble of 0x2A is given as 10. A nibble of 0 is refused when the other
    // one is set.
    const SCase Cases[] = {
        {0x05, "CRender3DD3D::mfState: invalid dst blend state bits '0'"},
        {0x95, "CRender3DD3D::mfState: invalid dst blend state bits '144'"},
        {0x2A, "CRender3DD3D::mfState: invalid src blend state bits '10'"},
        {0x60, "CRender3DD3D::mfState: invalid src blend state bits '0'"},
        // Other bits change too: none of them reaches the device either.
        {0x05 | STATE_DEPTH_EQUAL | STATE_CLAMP | STATE_WIREFRAME,
         "CRender3DD3D::mfState: invalid dst blend state bits '0'"},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mnWord);
        mfConsole().mfClear();
        EXPECT_TRUE(mfApply(Case.mnWord).empty());
        EXPECT_EQ(mpRenderer->mnStateWord, STATE_WORD_DEFAULTS);
        // Not stored: the same word is refused again.
        EXPECT_TRUE(mfApply(Case.mnWord).empty());
        EXPECT_EQ(mfFatals(), (std::vector<std::string>{Case.mszFatal, Case.mszFatal}));
    }
    // The device kept the default depth function and addressing, so the
    // cache still describes it.
    EXPECT_EQ(mfApply(STATE_WORD_3D), std::vector<SState>{fRS(D3DRENDERSTATE_ZENABLE, D3DZB_TRUE)});
    // Reads the value the device holds, not an event. mfApply has cleared the log by now, so
    // mnRenderStates must outlast that clearing.
    EXPECT_EQ(fStandinLog().mnRenderStates[D3DRENDERSTATE_ZFUNC], DWORD(D3DCMP_LESSEQUAL));
}

TEST_F(CD3DStateTest, ClampGoesToTheCurrentStage)
{
    mpRenderer->mnCurStage = 1;
    EXPECT_EQ(mfApply(STATE_WORD_3D | STATE_CLAMP),
              (std::vector<SState>{fTSS(1, D3DTSS_ADDRESS, D3DTADDRESS_CLAMP), fRS(D3DRENDERSTATE_ZENABLE, D3DZB_TRUE)}));
    EXPECT_EQ(fStandinLog().mnStageStates[0][D3DTSS_ADDRESS], DWORD(D3DTADDRESS_WRAP));
    mpRenderer->mnCurStage = 0;
    // One clamp bit serves whatever stage is current at the call. It is cleared with stage 0
    // current, so WRAP goes there and stage 1 keeps its CLAMP.
    EXPECT_EQ(mfApply(STATE_WORD_3D), std::vector<SState>{fTSS(0, D3DTSS_ADDRESS, D3DTADDRESS_WRAP)});
    EXPECT_EQ(fStandinLog().mnStageStates[1][D3DTSS_ADDRESS], DWORD(D3DTADDRESS_CLAMP));
}

// The depth test of the defaults is off; a word that turns it on sets
// ZENABLE to 1 (D3DZB_TRUE), whatever depth mode the device set-up chose.
TEST_F(CCorvaneDeviceTest, DepthTestTurnsOnAsZEnableTrue)
{
    struct SCase
    {
        const char* mszName;
        DWORD mnVendor;
        int mnBits;
    };
    const SCase Cases[] = {
        {"w-buffer chosen", 0x1234, 32},
        {"w-buffer chosen at 16 bits on 0x10DE", 0x10DE, 16},
        {"z-buffer at 32 bits on 0x10DE", 0x10DE, 32},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mszName);
        // The adapter must be changed before mfOpen, so this test uses the fixture that does not
        // open in SetUp. fStandinReset ends each round, so the changes are made anew.
        SStandinAdapter& Adapter = fStandinMachine().mAdapters[0];
        Adapter.mIdentifier.dwVendorId = Case.mnVendor;
        for (SStandinD3DDevice& Device : Adapter.mDevices)
            Device.mDesc.dpcTriCaps.dwRasterCaps |= D3DPRASTERCAPS_WBUFFER;
        SVideoRequest Video;
        Video.mnBits = Case.mnBits;
        Video.mbFullScreen = 1;
        ASSERT_EQ(mfOpen("Corvane", Video), 1);
        EXPECT_EQ(fStandinLog().mnRenderStates[D3DRENDERSTATE_ZENABLE], DWORD(D3DZB_FALSE));
        mpRenderer->mfState(STATE_WORD_3D);
        // D3DZB_USEW would also turn the test on, but the expected value is D3DZB_TRUE in the
        // w-buffer cases too.
        EXPECT_EQ(fStandinLog().mnRenderStates[D3DRENDERSTATE_ZENABLE], DWORD(D3DZB_TRUE));
        mpRenderer->mfState(STATE_WORD_2D);
        EXPECT_EQ(fStandinLog().mnRenderStates[D3DRENDERSTATE_ZENABLE], DWORD(D3DZB_FALSE));
        mpRenderer->mfState(STATE_WORD_GLOW);
        EXPECT_EQ(fStandinLog().mnRenderStates[D3DRENDERSTATE_ZENABLE], DWORD(D3DZB_TRUE));
        // Closes the device before the machine under it is reset for the next round.
        mpRenderer->mfClose(1);
        fStandinReset();
    }
}
