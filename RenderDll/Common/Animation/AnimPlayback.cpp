/*
 * Moves the channels of a state along the keys of their actions and calls the host for the keys
 * they reach. An action is opened on a channel and started at a time; each update then steps the
 * action's first track until the clock lies before key B, and stores the key pair in the channel
 * for evaluation. The current channel, the channel count and the track's place are working state
 * shared by the step methods, so they are saved around host calls. A callback that changes its own
 * channel ends that step, and its changes are kept. A second pass reports channels that have
 * ended.
 */
#include "RenderDll/Common/Animation/AnimPlayback.h"

#include <cstring>

#include "Core/HostTable.h"
#include "RenderDll/Common/Animation/AnimBuild.h"
#include "RenderDll/Common/Motion/MotionModel.h"
#include "platform/crt/Crt.h"

namespace
{
// Steps one channel may take in one update: a clock far ahead of the
// channel (or a frame time lost in the clock's precision) catches up over
// later updates instead of holding the host here.
constexpr int MAX_ANIM_STEPS = 1024;

int fChannelIndex(const SMAnimState* pState, const SMAnimChannel* pChannel)
{
    return static_cast<int>(pChannel - pState->mChannels);
}

void fFreeChannel(SMAnimChannel& Channel)
{
    // Zero means no action, because mnAction holds the action number plus one. Blend mode, keys
    // and times stay as they were until the channel is used again.
    Channel.mnAction = 0;
    Channel.mnFlags = 0;
}

int fLastKey(const SMTrack* pTrack) { return pTrack->mKeys.mnUse - 1; }

int fClampKey(const SMTrack* pTrack, int nKey)
{
    if (nKey < 0)
        return 0;
    // Needs a track with at least one key: an empty one has last key -1, and the result would be
    // no valid index.
    return nKey > fLastKey(pTrack) ? fLastKey(pTrack) : nKey;
}

int fKeyIndex(const SMTrack* pTrack, const SMKey* pKey) { return static_cast<int>(pKey - pTrack->mKeys.mpData); }

float fParamFloat(const SMAction* pAction, const char* szName)
{
    // Names match without regard to case and the first match decides. A missing parameter, or one
    // that is neither float nor integer, gives 0.
    for (int i = 0; i < pAction->mParams.mnUse; ++i)
    {
        const SMParam& Param = pAction->mParams.mpData[i];
        if (_stricmp(Param.mszName, szName) != 0)
            continue;
        if (Param.mnType == MPARAM_FLOAT)
            return Param.mValue.mfValue;
        if (Param.mnType == MPARAM_INT)
            return static_cast<float>(Param.mValue.mnValue);
        return 0.0f;
    }
    return 0.0f;
}
}  // namespace

SMTrack* fMDrivingTrack(const SMAction* pAction)
{
    if (!pAction || pAction->mTracks.mnUse <= 0)
        return nullptr;
    // The first track sets the pace for the whole action. Callers take null as an action that
    // cannot be stepped.
    SMTrack* pTrack = pAction->mTracks.mpData[0];
    return pTrack && pTrack->mKeys.mnUse > 0 ? pTrack : nullptr;
}

// An index past either end gives the nearest key: key 9 of a five-key track is key 4. The track
// must not be empty.
SMKey* fMKeyAt(const SMTrack* pTrack, int nIndex) { return pTrack->mKeys.mpData + fClampKey(pTrack, nIndex); }

int fMEndKey(const SMAnimChannel& Channel, const SMTrack* pTrack)
{
    // Backward, 0 is a real end key; forward, 0 stands for the last key. With 30 keys, an end key
    // of 0 means 0 backward and 29 forward.
    if (Channel.mnFlags & MCH_BACKWARD)
        return fClampKey(pTrack, Channel.mnEndKey);
    if (Channel.mnEndKey <= 0 || Channel.mnEndKey > fLastKey(pTrack))
        return fLastKey(pTrack);
    return Channel.mnEndKey;
}

CMAnimation::~CMAnimation() { mfFreeActions(); }

void CMAnimation::mfSetModel(CRModelMotion* pModel, float fScale)
{
    mpModel = pModel;
    mfScale = fScale;
}

void CMAnimation::mfFreeActions()
{
    for (int i = 0; i < mActions.mnUse; ++i)
        fMDeleteAction(mActions.mpData[i]);
    mActions.Free();
}

SMAction* CMAnimation::mfFindAction(const char* szName) const
{
    if (!szName)
        return nullptr;
    for (int i = 0; i < mActions.mnUse; ++i)
    {
        if (mActions.mpData[i] && _stricmp(mActions.mpData[i]->mszName, szName) == 0)
            return mActions.mpData[i];
    }
    return nullptr;
}

SMAction* CMAnimation::mfChannelAction(const SMAnimChannel& Channel) const
{
    // mnAction 3 refers to index 2, so a freed channel gives -1 and no action. This relies on
    // mnNumber being the action's index in mActions.
    const int nAction = Channel.mnAction - 1;
    if (nAction < 0 || nAction >= mActions.mnUse)
        return nullptr;
    return mActions.mpData[nAction];
}

SMBone* CMAnimation::mfBone(int nBone) const
{
    if (!mpModel || nBone < 0 || nBone >= mpModel->mBones.mnUse)
        return nullptr;
    return mpModel->mBones.mpData[nBone];
}

// Prepares a channel without starting it; mfStartAction does that. Returns null for an unknown
// action, when no state is selected, when MPLAY_NOSTART finds the action playing, or when a
// blended request finds no idle channel.
SMAnimChannel* CMAnimation::mfOpenAction(const char* szName, uint32_t nFlags)
{
    SMAction* pAction = mfFindAction(szName);
    if (!pAction)
    {
        gHost.mConsole->mfLog(5, "Can't find action <%s>\n", szName ? szName : "");
        return nullptr;
    }
    if (!mpState)
        return nullptr;
    // Parameter values belong to the action, so this resets them for other channels playing it
    // too. It has to come before FrameTime is read below.
    for (int i = 0; i < pAction->mParams.mnUse; ++i)
        pAction->mParams.mpData[i].mValue = pAction->mParams.mpData[i].mDefault;
    pAction->mnFlags &= ~MACTION_OPENCLEAR;

    SMAnimChannel* pChannels = mpState->mChannels;
    if (nFlags & (MPLAY_NOSTART | MPLAY_SINGLE))
    {
        bool bFirst = true;
        for (int i = 0; i < MAX_ANIM_CHANNELS; ++i)
        {
            SMAnimChannel& Channel = pChannels[i];
            if (Channel.mnAction != pAction->mnNumber + 1 || !(Channel.mnFlags & MCH_PLAYING))
                continue;
            if (nFlags & MPLAY_NOSTART)
                return nullptr;
            // MPLAY_SINGLE keeps the first playing channel of this action and frees the others.
            if (!bFirst)
                fFreeChannel(Channel);
            bFirst = false;
        }
    }

    // Without a blend flag channel 0 is taken over, even while it plays.
    SMAnimChannel* pChannel = &pChannels[0];
    const uint32_t nBlend = nFlags & MPLAY_BLENDMASK;
    if (nBlend)
    {
        pChannel = nullptr;
        // A channel counts as idle until it is started, so start one before opening the next
        // blended action, or the same channel is handed out again.
        for (int i = 0; i < MAX_ANIM_CHANNELS && !pChannel; ++i)
        {
            if (!(pChannels[i].mnFlags & MCH_PLAYING))
                pChannel = &pChannels[i];
        }
        if (!pChannel)
            return nullptr;
    }
    // A blended action that lands on channel 0 has nothing below it to blend with and is opened as
    // a replacing one.
    if (nBlend && pChannel != &pChannels[0])
    {
        if (nBlend == MPLAY_BLENDAVERAGE)
            pChannel->mnBlendMode = MBLEND_AVERAGE;
        else if (nBlend == MPLAY_BLENDADD)
            pChannel->mnBlendMode = MBLEND_ADD;
        else if (nBlend == MPLAY_BLENDRAMP)
            pChannel->mnBlendMode = MBLEND_RAMP;
        else if (nBlend == MPLAY_BLENDHOLD)
        {
            pChannel->mnBlendMode = MBLEND_TOSTART;
            // With a zero frame time, mfStep no longer advances these earlier channels while their
            // key B is short of the end key.
            for (SMAnimChannel* pBefore = pChannels; pBefore != pChannel; ++pBefore)
                pBefore->mfFrameTime = 0.0f;
        }
    }
    else
    {
        pChannel->mnBlendMode = MBLEND_REPLACE;
    }

    pChannel->mnAction = pAction->mnNumber + 1;
    // The caller's play flags share this word with the channel's state. Clearing these two bits
    // lets mfStartAction start the channel and its end be reported anew.
    pChannel->mnFlags = nFlags & ~(MCH_PLAYING | MCH_ENDREPORTED);
    pChannel->mpAI = nullptr;
    pChannel->mpfCallback = nullptr;
    pChannel->mfFrameTime = fParamFloat(pAction, "FrameTime");
    return pChannel;
}

int CMAnimation::mfStartAction(float* pPosition, SMAnimChannel* pChannel, float fTime)
{
    if (!mpState || !pChannel)
        return 1;
    mpCurChannel = pChannel;
    // The array index serves as the count here, so that mfSetStartKey moves the bone and the
    // caller's position just for channel 0.
    mnChannelCount = fChannelIndex(mpState, pChannel);
    // Without keys of bone 0 there is nothing to step: the action stays unstarted.
    if (!(pChannel->mnFlags & MCH_PLAYING) && fMDrivingTrack(mfChannelAction(*pChannel)))
    {
        // Has to be set before mfSetStartKey, which derives both key times from it. A channel
        // already playing is not restarted.
        pChannel->mfStartTime = fTime;
        mfSetStartKey(pPosition);
        pChannel->mnFlags |= MCH_PLAYING;
    }
    return 1;
}

void CMAnimation::mfApplyDrivingKey(const SMTrack* pTrack, const SMKey& Key)
{
    SMBone* pBone = mfBone(pTrack->mnBone);
    if (!pBone)
        return;
    // Angles are left alone here; the evaluation writes them.
    std::memcpy(pBone->mAnimTrans, Key.mTrans, sizeof(Key.mTrans));
    pBone->mnSkinIndex = static_cast<int>(Key.mnFlags & MKEY_SKINMASK);
    if (Key.mnFlags & MKEY_HIDDEN)
        pBone->mnFlags |= MBONE_HIDDEN;
    else
        pBone->mnFlags &= ~MBONE_HIDDEN;
}

// Puts the current channel on its start key, both for a fresh start and for each loop. Channel and
// track get the same keys and times, so they agree when stepping goes on.
void CMAnimation::mfSetStartKey(float* pPosition)
{
    SMAnimChannel* pChannel = mpCurChannel;
    SMTrack* pTrack = pChannel ? fMDrivingTrack(mfChannelAction(*pChannel)) : nullptr;
    if (!pTrack)
        return;
    const bool bBackward = (pChannel->mnFlags & MCH_BACKWARD) != 0;
    const int nEnd = fMEndKey(*pChannel, pTrack);
    const int nA = fClampKey(pTrack, pChannel->mnStartKey);
    int nB;
    // Key B is one key further but not past the end: forward from 0 to 10 it is 1, from 9 to 10 it
    // is 10. Backward from 10 it is 9, and from 0 it stays 0.
    if (bBackward)
        nB = nA > 0 ? nA - 1 : 0;
    else
        nB = nA + 1 < nEnd ? nA + 1 : nEnd;
    pChannel->mnKeyA = nA;
    pChannel->mnKeyB = nB;
    pChannel->mfTimeA = pChannel->mfStartTime;
    pChannel->mfTimeB = pChannel->mfStartTime + pChannel->mfFrameTime;
    pTrack->mnCurKey = nA;
    pTrack->mpKeyA = fMKeyAt(pTrack, nA);
    pTrack->mpKeyB = fMKeyAt(pTrack, nB);
    pTrack->mfTimeA = pChannel->mfTimeA;
    pTrack->mfTimeB = pChannel->mfTimeB;
    if (mnChannelCount != 0)
        return;
    mfApplyDrivingKey(pTrack, *pTrack->mpKeyA);
    // Taking over the start key's translation keeps the jump back to it out of the motion that
    // mfFireEvents reports next.
    if (pPosition)
        std::memcpy(pPosition, pTrack->mpKeyA->mTrans, sizeof(pTrack->mpKeyA->mTrans));
}

// Returns the number of channels stepped, or 0 without a state. Stepping all channels comes before
// reporting ends, so an end callback runs when the others have their new keys.
int CMAnimation::mfUpdateTime(float fTime, void* pContext, float* pPosition, bool bActionTime)
{
    mfCurTime = fTime;
    mpContext = pContext;
    mbActionTime = bActionTime;
    mnChannelCount = 0;
    SMAnimState* pState = mpState;
    if (!pState)
        return 0;
    pState->mnFlags = 0;
    bool Handled[MAX_ANIM_CHANNELS] = {};
    for (int i = 0; i < MAX_ANIM_CHANNELS; ++i)
    {
        SMAnimChannel& Channel = pState->mChannels[i];
        // A blended channel that has stopped is freed at the next update, while a replacing one
        // stays on its end key.
        if (Channel.mnBlendMode != MBLEND_REPLACE && !(Channel.mnFlags & MCH_PLAYING))
        {
            fFreeChannel(Channel);
            continue;
        }
        SMTrack* pTrack = fMDrivingTrack(mfChannelAction(Channel));
        if (!pTrack || Channel.mnKeyA < 0 || Channel.mnKeyA >= pTrack->mKeys.mnUse)
            continue;
        // A stopped channel is stepped too: it stays on its end key, and the
        // events of that key fire at each update.
        Handled[i] = true;
        // The track is shared by the channels playing the action, so this channel's place is
        // loaded into it before stepping.
        pTrack->mnCurKey = Channel.mnKeyA;
        pTrack->mpKeyA = fMKeyAt(pTrack, Channel.mnKeyA);
        pTrack->mpKeyB = fMKeyAt(pTrack, Channel.mnKeyB);
        pTrack->mfTimeA = Channel.mfTimeA;
        pTrack->mfTimeB = Channel.mfTimeB;
        mpCurChannel = &Channel;
        const int nKept = (Channel.mnFlags & MCH_BACKWARD) ? mfStepBackward(pTrack, pPosition)
                                                           : mfStepForward(pTrack, pPosition);
        // Two channels may play one action: each keeps its own place in it.
        if (nKept)
        {
            // Skipped when a callback changed the channel: the step's keys and times would
            // overwrite what the host set.
            Channel.mnKeyA = pTrack->mnCurKey;
            Channel.mnKeyB = fKeyIndex(pTrack, pTrack->mpKeyB);
            Channel.mfTimeA = pTrack->mfTimeA;
            Channel.mfTimeB = pTrack->mfTimeB;
        }
        // Counted even if a callback cut the step short, so a later channel does not take over the
        // root.
        ++mnChannelCount;
    }
    for (int i = 0; i < MAX_ANIM_CHANNELS; ++i)
    {
        SMAnimChannel& Channel = pState->mChannels[i];
        if (!Handled[i] || !Channel.mnAction || (Channel.mnFlags & (MCH_PLAYING | MCH_ENDREPORTED | MCH_CHANGED)))
            continue;
        // Set before the call, so that it is part of the copy mfCallHost compares and the end is
        // reported once.
        Channel.mnFlags |= MCH_ENDREPORTED;
        if (Channel.mpfCallback && !mfCallHost(&Channel, Channel.mpfCallback, nullptr, nullptr))
            Channel.mnFlags |= MCH_CHANGED;
    }
    return mnChannelCount;
}

int CMAnimation::mfStepForward(SMTrack* pTrack, float* pPosition) { return mfStep(pTrack, pPosition, false); }

int CMAnimation::mfStepBackward(SMTrack* pTrack, float* pPosition) { return mfStep(pTrack, pPosition, true); }

int CMAnimation::mfStep(SMTrack* pTrack, float* pPosition, bool bBackward)
{
    SMAnimChannel* pChannel = mpCurChannel;
    const float t = mfCurTime;
    const bool bFirst = mnChannelCount == 0;
    // The start key's events fire at the first step, not in mfStartAction.
    if (!(pChannel->mnFlags & MCH_EVENTSFIRED))
    {
        if (!mfFireEvents(pTrack->mnCurKey, pPosition))
            return 0;
        pChannel->mnFlags |= MCH_EVENTSFIRED;
    }
    if (fClampKey(pTrack, pChannel->mnStartKey) == fMEndKey(*pChannel, pTrack))
        return mfStepSameKey(pTrack, pPosition);

    const int nStep = bBackward ? -1 : 1;
    // With a frame time of 0.1, key times 1.0 and 1.1 and a clock of 1.25, two keys are passed and
    // the pair ends at 1.2 and 1.3, halfway between. Each passed key fires its events, so a slow
    // update does not lose one.
    for (int nSteps = 0; nSteps < MAX_ANIM_STEPS; ++nSteps)
    {
        if (t < pTrack->mfTimeB)
        {
            if (bFirst)
                mfInterpolateRoot(pTrack, t);
            return 1;
        }
        const int nEnd = fMEndKey(*pChannel, pTrack);
        const int nB = fKeyIndex(pTrack, pTrack->mpKeyB);
        if (bBackward ? nB > nEnd : nB < nEnd)
        {
            // Key B's time would not grow, and the loop would run through all remaining keys at
            // once.
            if (pChannel->mfFrameTime == 0.0f)
                return 1;
            pTrack->mpKeyA = pTrack->mpKeyB;
            pTrack->mnCurKey += nStep;
            pTrack->mfTimeA = pTrack->mfTimeB;
            pTrack->mfTimeB += pChannel->mfFrameTime;
            pTrack->mpKeyB = fMKeyAt(pTrack, pTrack->mnCurKey + nStep);
            // The bone has to stand on the reached key before the events fire, as they measure the
            // root's motion from it.
            if (bFirst)
                mfApplyDrivingKey(pTrack, *pTrack->mpKeyA);
            if (!mfFireEvents(pTrack->mnCurKey, pPosition))
                return 0;
        }
        else if (!(pChannel->mnFlags & MCH_LOOP))
        {
            // The key pair is not moved on, so later updates of a stopped channel end up here
            // again and hold key B.
            if (bFirst)
                mfApplyDrivingKey(pTrack, *pTrack->mpKeyB);
            pChannel->mnFlags &= ~MCH_PLAYING;
            return mfFireEvents(nEnd, pPosition);
        }
        else
        {
            // The new pass begins at the clock, not at key B's time: if the end was due at 2.00
            // and the update comes at 2.03, it starts at 2.03 and the 0.03 is dropped.
            pChannel->mfStartTime = t;
            pChannel->mnEndKey = pChannel->mnLoopEnd;
            pChannel->mnStartKey = pChannel->mnLoopStart;
            mfSetStartKey(pPosition);
            if (!mfFireEvents(pTrack->mnCurKey, pPosition))
                return 0;
            // A loop range of one key has no pair to step through; mfStepSameKey handles it from
            // the next update on.
            if (fClampKey(pTrack, pChannel->mnStartKey) == fMEndKey(*pChannel, pTrack))
                return 1;
        }
    }
    return 1;
}

// Handles a channel whose start and end key are the same, where the clock cannot move it from key
// to key.
int CMAnimation::mfStepSameKey(SMTrack* pTrack, float* pPosition)
{
    SMAnimChannel* pChannel = mpCurChannel;
    if (mnChannelCount == 0)
        mfApplyDrivingKey(pTrack, *pTrack->mpKeyA);
    if (!mfFireEvents(pTrack->mnCurKey, pPosition))
        return 0;
    if (pChannel->mnBlendMode == MBLEND_TOSTART || pChannel->mnBlendMode == MBLEND_RAMP)
    {
        // These blends end by time, not by key, with the formula that mfInterpolate uses as weight
        // for MBLEND_TOSTART.
        if ((mfCurTime - pChannel->mfStartTime) * (pChannel->mfFrameTime * MANIM_RAMP_RATE) >= 1.0f)
            pChannel->mnFlags &= ~MCH_PLAYING;
        return 1;
    }
    if (!(pChannel->mnFlags & MCH_LOOP))
    {
        pChannel->mnFlags &= ~MCH_PLAYING;
        return 1;
    }
    // Start time and loop range must be in place before mfSetStartKey reads them. The loop range
    // may be longer than one key, and the next update then steps through it.
    pChannel->mfStartTime = mfCurTime;
    pChannel->mnStartKey = pChannel->mnLoopStart;
    pChannel->mnEndKey = pChannel->mnLoopEnd;
    mfSetStartKey(pPosition);
    return mfFireEvents(pTrack->mnCurKey, pPosition);
}

// What a host callback may disturb: it can call back into the model.
struct CMAnimation::SSaved
{
    SMAnimState* mpState;
    SMAnimChannel* mpCurChannel;
    int32_t mnChannelCount;
    float mfCurTime;
    void* mpContext;
    bool mbActionTime;
    SMTrack* mpTrack;
    SMTrack mTrack;
    float mRootTrans[3];
};

void CMAnimation::mfSave(SSaved& rSaved) const
{
    rSaved.mpState = mpState;
    rSaved.mpCurChannel = mpCurChannel;
    rSaved.mnChannelCount = mnChannelCount;
    rSaved.mfCurTime = mfCurTime;
    rSaved.mpContext = mpContext;
    rSaved.mbActionTime = mbActionTime;
    // Looked up before the call, because the callback may put another action on the channel.
    rSaved.mpTrack = mpCurChannel ? fMDrivingTrack(mfChannelAction(*mpCurChannel)) : nullptr;
    if (rSaved.mpTrack)
        rSaved.mTrack = *rSaved.mpTrack;
    if (const SMBone* pRoot = mfBone(0))
        std::memcpy(rSaved.mRootTrans, pRoot->mAnimTrans, sizeof(rSaved.mRootTrans));
}

void CMAnimation::mfRestore(const SSaved& Saved)
{
    mpState = Saved.mpState;
    mpCurChannel = Saved.mpCurChannel;
    mnChannelCount = Saved.mnChannelCount;
    mfCurTime = Saved.mfCurTime;
    mpContext = Saved.mpContext;
    mbActionTime = Saved.mbActionTime;
    if (Saved.mpTrack)
    {
        // Just the place in the track is put back; its key list is not written.
        Saved.mpTrack->mnCurKey = Saved.mTrack.mnCurKey;
        Saved.mpTrack->mpKeyA = Saved.mTrack.mpKeyA;
        Saved.mpTrack->mpKeyB = Saved.mTrack.mpKeyB;
        Saved.mpTrack->mfTimeA = Saved.mTrack.mfTimeA;
        Saved.mpTrack->mfTimeB = Saved.mTrack.mfTimeB;
    }
    if (SMBone* pRoot = mfBone(0))
        std::memcpy(pRoot->mAnimTrans, Saved.mRootTrans, sizeof(Saved.mRootTrans));
}

// Calls one host callback; 0 when it changed the channel.
int CMAnimation::mfCallHost(SMAnimChannel* pChannel, TfMAnimEvent pfEvent, TfMAnimMove pfMove, float* pMotion)
{
    SSaved Saved;
    mfSave(Saved);
    // The channel is compared but not restored by mfRestore, so changes made by the host remain in
    // it.
    const SMAnimChannel Before = *pChannel;
    if (pfMove)
        pfMove(mpContext, pMotion);
    else
        pfEvent(mpContext);
    mfRestore(Saved);
    return std::memcmp(&Before, pChannel, sizeof(Before)) == 0;
}

int CMAnimation::mfFireEvents(int nKey, float* pPosition)
{
    SMAnimChannel* pChannel = mpCurChannel;
    if (!pChannel || !pChannel->mpAI)
        return 1;
    // A negative first key ends the table. Ranges include both ends, and entries that cover the
    // same key fire in table order.
    for (const SMAITableEntry* pEntry = pChannel->mpAI; pEntry->mnFirstKey >= 0; ++pEntry)
    {
        if (nKey < pEntry->mnFirstKey || nKey > pEntry->mnLastKey)
            continue;
        const SMBone* pRoot = mfBone(0);
        if (mnChannelCount == 0 && pEntry->mpfMove && pRoot && pPosition)
        {
            float Motion[3];
            for (int j = 0; j < 3; ++j)
            {
                // The motion is what the root moved since the last report. With the root at 12 and
                // the position at 10 it is 2, and a second move entry for the same key gets 0.
                Motion[j] = pRoot->mAnimTrans[j] - pPosition[j];
                pPosition[j] = pRoot->mAnimTrans[j];
            }
            if (!mfCallHost(pChannel, nullptr, pEntry->mpfMove, Motion))
            {
                pChannel->mnFlags |= MCH_CHANGED;
                return 0;
            }
        }
        if (pEntry->mpfEvent)
        {
            if (mbActionTime && mpContext)
            {
                // The time since the channel started has to be in the host's context before the
                // event runs.
                const float fElapsed = mfCurTime - pChannel->mfStartTime;
                std::memcpy(static_cast<uint8_t*>(mpContext) + MANIM_CONTEXT_ACTION_TIME, &fElapsed, sizeof(fElapsed));
            }
            if (!mfCallHost(pChannel, pEntry->mpfEvent, nullptr, nullptr))
            {
                // The 0 travels up through the step to mfUpdateTime, which then leaves the
                // channel's keys alone, and the flag suppresses the end report.
                pChannel->mnFlags |= MCH_CHANGED;
                return 0;
            }
        }
    }
    return 1;
}

// Selects the state, merges the channels' flags into it and returns how many channels are playing.
int CMAnimation::mfGetState(SMAnimState* pState, float fTime)
{
    mpState = pState;
    if (!pState)
        return 0;
    uint32_t nMerged = 0;
    int nPlaying = 0;
    for (SMAnimChannel& Channel : pState->mChannels)
    {
        // A channel without an action adds just its middle bits. One channel lacking those bits is
        // enough to set MCH_NOMIDDLE in the merged flags.
        uint32_t nBits = Channel.mnAction ? Channel.mnFlags : (Channel.mnFlags & MCH_MIDDLEMASK);
        if (!(Channel.mnFlags & MCH_MIDDLEMASK))
            nBits |= MCH_NOMIDDLE;
        nMerged |= nBits;
        if (Channel.mnAction)
        {
            // A channel changed by a callback keeps its update time for this one call; with the
            // flag cleared, the next call sets it again.
            if (Channel.mnFlags & MCH_CHANGED)
                Channel.mnFlags &= ~MCH_CHANGED;
            else
                Channel.mfUpdateTime = fTime;
        }
        if (Channel.mnFlags & MCH_PLAYING)
            ++nPlaying;
    }
    pState->mnFlags = nMerged;
    return nPlaying;
}

int CMAnimation::mfStopAll()
{
    if (!mpState)
        return 1;
    for (SMAnimChannel& Channel : mpState->mChannels)
    {
        Channel.mnFlags &= ~MCH_PLAYING;
        // With the action number gone, the next update does not report an end, so stopped channels
        // get no end callback.
        fFreeChannel(Channel);
    }
    return 1;
}

// Overrides a parameter of the channel's action until mfOpenAction restores the defaults. Channels
// playing the same action share the value. A new FrameTime does not reach a channel already open,
// which read its own when it was opened.
int CMAnimation::mfParseParam(const SMParam* pRecord, SMAnimChannel* pChannel)
{
    SMAction* pAction = pChannel ? mfChannelAction(*pChannel) : nullptr;
    if (pAction && pRecord)
    {
        for (int i = 0; i < pAction->mParams.mnUse; ++i)
        {
            SMParam& Param = pAction->mParams.mpData[i];
            if (_stricmp(Param.mszName, pRecord->mszName) == 0)
            {
                // The type stays that of the action's parameter, so the record has to hold a value
                // of the same kind.
                Param.mValue = pRecord->mValue;
                return 1;
            }
        }
    }
    gHost.mConsole->mfPrintf("CMAnimation::mfParseParam: Can't find param <%s>", pRecord ? pRecord->mszName : "");
    return 0;
}
