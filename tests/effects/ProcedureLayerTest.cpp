// A layer's "Procedure" keyword: the named procedure drives the stage, whose
// texture comes from the backend's procedure-texture slot and changes as the
// procedure steps.
#include <cstring>
#include <string>
#include <vector>

#include "RenderDll/Common/ProcTextures/TexProcedure.h"
#include "tests/effects/EffectorTestFixture.h"

namespace
{
// Compiles effector text in which a layer names a water procedure, then checks the resulting stage
// and what the backend was asked for. mfCompileBody produces the effector, mfCall looks up what
// the compile requested, and the texel test then steps the procedure through the stage as a
// backend would. The call log is shared by the compiles of a test, so it must be cleared before a
// lookup that concerns just one of them.
class CProcedureLayerTest : public CEffectorTest
{
protected:
    // The log and the calls are cleared last, so that what mfInit prints and loads is not taken
    // for the work of a test.
    void SetUp() override
    {
        CEffectorTest::SetUp();
        gEfManager.mfInit();
        mpRenderer->mnTextureWidth = mpRenderer->mnTextureHeight = 16;
        mfConsole().mfClear();
        mpRenderer->mfClearCalls();
    }
    // The procedures go first, while the renderer and host that the base class takes down still
    // exist.
    void TearDown() override
    {
        CTexProcedure::mfClearAll();
        CEffectorTest::TearDown();
    }
    // The compiler gets a writable, terminated copy of the text. The name Pool appears in its
    // messages. Tests must read the returned effector, not the one allocated here.
    SEffector* mfCompileBody(const std::string& Body)
    {
        SEffector* pEffector = CEffector::mfAlloc(EFK_WorldEffect, -1);
        strcpy(pEffector->mszName, "Pool");
        std::vector<char> Text(Body.begin(), Body.end());
        Text.push_back(0);
        return gEfManager.mfCompile(pEffector, Text.data());
    }
    // Finds the first call of that slot since the log was last cleared, or nullptr if there was
    // none.
    const STestCall* mfCall(int nSlot)
    {
        for (const STestCall& Call : mpRenderer->mfCalls())
            if (Call.mnSlot == nSlot)
                return &Call;
        return nullptr;
    }
};

// Comes before the layer in the compiled text, because the layer looks its procedure up by name
// and gets none if the name is unknown.
const char* const kLake =
    "TexProcedure 'Water::lake' { USize = 16 VSize = 16 WaveAmplitude = 255 FrameRate = 16 "
    "Drop 'FixedDepth' { X = 8 Y = 8 Depth = 300 } }\n";
}  // namespace

TEST_F(CProcedureLayerTest, ALayerProcedureGetsItsTextureFromSlot46)
{
    struct SCase
    {
        const char* mszMap;
        const char* mszTexture;
    };
    const SCase kCases[] = {
        {"$Whiteimage", "T00/white"},  // a record of that name exists already
        {"water/base", "water/base"},
    };
    for (const SCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mszMap);
        mpRenderer->mfClearCalls();
        // LAKE finds the procedure named lake: the lookup ignores case.
        SEffector* pEffector = mfCompileBody(std::string(kLake) + "Layer { Map = " + Case.mszMap +
                                             " Procedure = LAKE }");
        const SEfTexture& Stage = pEffector->mLayers[0].mStages[0];
        ASSERT_NE(Stage.mpProcedure, nullptr);
        EXPECT_STREQ(Stage.mpProcedure->mName, "lake");
        EXPECT_EQ(Stage.mpProcedure->meType, PROC_Water);
        const STestCall* pCall = mfCall(46);
        ASSERT_NE(pCall, nullptr);
        // The slot is used even for the white image, whose record exists already; otherwise there
        // would be no call to find here.
        EXPECT_EQ(pCall->mText, Case.mszTexture);
        EXPECT_EQ(pCall->mArgs[0], 0);
        EXPECT_EQ(pCall->mArgs[1], 0);
        EXPECT_EQ(pCall->mArgs[2], int(pEffector->mLayers[0].mnState));
        // The stage texture must come from slot 46 alone, without a request to slot 45.
        EXPECT_EQ(mfCall(45), nullptr);
        ASSERT_NE(Stage.mpTexture, nullptr);
        EXPECT_EQ(mfTexture(Stage.mpTexture)->mName, Case.mszTexture);
        EXPECT_EQ(pEffector->mLayers[0].mnInUse, 1);
    }
}

TEST_F(CProcedureLayerTest, TheStageTexelsChangeBetweenFrames)
{
    SEffector* pEffector = mfCompileBody(std::string(kLake) + "Layer { Map = water/lake Procedure = lake }");
    SEfTexture& Stage = pEffector->mLayers[0].mStages[0];
    ASSERT_NE(Stage.mpProcedure, nullptr);
    STestTexture* pTex = mfTexture(Stage.mpTexture);
    // 256 different colours and 256 different indices, so a displaced texel is bound to change the
    // uploaded value.
    for (int i = 0; i < 256; ++i)
        pTex->mPalette[i] = 0xFF000000u | static_cast<uint32_t>(i);
    for (size_t k = 0; k < pTex->mData.size(); ++k)
        pTex->mData[k] = static_cast<uint8_t>(k);
    // What the backends' stage binding does for a stage with a procedure.
    for (int i = 1; i <= 4; ++i)
        Stage.mpProcedure->mfSetTexture(i / 16.0, &Stage, 0);
    // A copy, since the next step replaces mLastTexels. The bind after it is one frame later at
    // FrameRate = 16.
    const THostVector<uint32_t> First = mpRenderer->mLastTexels;
    Stage.mpProcedure->mfSetTexture(5 / 16.0, &Stage, 0);
    // The sizes are checked first, as an empty upload would also differ from a full one.
    ASSERT_EQ(First.size(), 256u);
    ASSERT_EQ(mpRenderer->mLastTexels.size(), 256u);
    EXPECT_NE(First, mpRenderer->mLastTexels);
}

TEST_F(CProcedureLayerTest, AnUnknownOrMissingProcedure)
{
    SEffector* pUnknown = mfCompileBody("Layer { Map = $Whiteimage Procedure = nowhere }");
    EXPECT_EQ(pUnknown->mLayers[0].mStages[0].mpProcedure, nullptr);
    EXPECT_EQ(mfCall(46), nullptr);  // no procedure: the default lightmap texture
    EXPECT_EQ(pUnknown->mLayers[0].mStages[0].mpTexture, mpRenderer->mpWhiteTexture);
    // A failed lookup must not leave a new procedure behind.
    EXPECT_EQ(CTexProcedure::mProcs.mnUse, 0);

    mfCompileBody("Layer { Map = $Whiteimage Procedure }");
    EXPECT_TRUE(mfLogged("missing Procedure argument for layer 0 in Effector 'Pool'\n"));
}
