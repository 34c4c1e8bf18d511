/*
 * Builds motion models and keyed actions for the animation tests by calling the engine's own build
 * functions, and reads back what the host console recorded. The action builder takes an animation
 * and a list of track specs, stores each spec's keys in frame order and then finishes its track.
 * The fixture clears the shared resource cache on both sides of a test, ahead of the base class's
 * own setup and teardown.
 */
#include "tests/scene/AnimTestFixture.h"

#include <algorithm>
#include <cstring>

#include "Core/ResFile.h"

std::unique_ptr<CRModelMotion> fAnimModel(std::initializer_list<const char*> Bones, float fScale)
{
    std::unique_ptr<CRModelMotion> pModel(new CRModelMotion());
    std::strcpy(pModel->mszName, "models/test.zmd");
    pModel->mfScale = fScale;
    // The animation is given the model's raw address, which stays good after the return: moving
    // the unique_ptr out does not move the object.
    pModel->mAnim.mfSetModel(pModel.get(), fScale);
    CMotionMemory Memory;
    for (const char* szBone : Bones)
        pModel->mfAddBone(Memory, szBone);
    return pModel;
}

SMKey fMemKey(float a0, float a1, float a2, float t0, float t1, float t2, uint32_t nFlags)
{
    SMKey Key = {};
    Key.mAngles[0] = a0;
    Key.mAngles[1] = a1;
    Key.mAngles[2] = a2;
    Key.mTrans[0] = t0;
    Key.mTrans[1] = t1;
    Key.mTrans[2] = t2;
    Key.mnFlags = nFlags;
    return Key;
}

SMAction* fAnimAction(CMAnimation& Anim, const char* szName, float fFrameTime, const std::vector<STrackSpec>& Tracks)
{
    CMotionMemory Memory;
    SMAction* pAction = fMNewAction(Memory, Anim, szName);
    // Zero still counts as a frame time and is stored; only a negative value leaves the parameter
    // out.
    if (fFrameTime >= 0.0f)
    {
        UMParamValue Value = {};
        Value.mfValue = fFrameTime;
        fMAddParam(Memory, pAction, "FrameTime", "FrameTime", MPARAM_FLOAT, Value);
    }
    for (const STrackSpec& Spec : Tracks)
    {
        SMTrack* pTrack = fMSetTrack(Memory, pAction, Spec.mnBone);
        for (size_t i = 0; i < Spec.mKeys.size(); ++i)
            fMStoreKey(Memory, pTrack, static_cast<int>(i), Spec.mKeys[i], 5, "test");
        // Runs after the last key, and also for a spec without keys.
        fMFinishTrack(Memory, pTrack);
    }
    return pAction;
}

namespace
{
std::vector<std::string> fTexts(EConsoleKind eKind, int nLevel)
{
    std::vector<std::string> Texts;
    for (const THostString& Text : fTestHost().mfConsole().mfTexts(eKind, nLevel))
        Texts.emplace_back(Text.c_str());
    return Texts;
}
}  // namespace

std::vector<std::string> fAnimLog(int nLevel) { return fTexts(eConsoleLog, nLevel); }

std::vector<std::string> fAnimPrints() { return fTexts(eConsolePrint, -1); }

bool fAnimLogged(int nLevel, const std::string& Text)
{
    const std::vector<std::string> Texts = fAnimLog(nLevel);
    // The text must equal a whole message; a fragment of one is not found.
    return std::find(Texts.begin(), Texts.end(), Text) != Texts.end();
}

void CAnimTest::SetUp()
{
    // GoogleTest keeps its trace stack once made: make it before the mark.
    {
        SCOPED_TRACE("");
        SCOPED_TRACE("");
    }
    fResCacheEmptyAll();
    CHostTest::SetUp();
}

void CAnimTest::TearDown()
{
    fResCacheEmptyAll();
    CHostTest::TearDown();
}
