/*
 * Turns the key pairs chosen by playback into bone angles and translations, mixing the channels of
 * a state in array order. For a channel that has an action, the keyed tracks are pointed at the
 * channel's keys and times, then interpolated and blended into the pose held by the bones. The
 * first channel evaluated replaces that pose, and later ones mix into it by their blend mode.
 * mpCurChannel and mfEvalTime carry the context that mfInterpolate needs, so they have to be set
 * before it runs. The timed evaluation also stamps bones, to clear those the first channel did not
 * reach.
 */
#include <cstring>

#include "RenderDll/Common/Animation/AnimPlayback.h"
#include "RenderDll/Common/Motion/MotionModel.h"

namespace
{
// Stamp of the bones evaluated by the latest channel.
int32_t gMAnimStamp = 0;

// The place between the times of keys A and B, held inside [0, 1]: a channel
// whose clock ran past key B (it holds) does not overshoot it.
float fKeyRatio(const SMTrack* pTrack, float fTime)
{
    // A channel with a zero frame time has equal key times: the ratio is then 0, which gives key A
    // and avoids a division by zero.
    if (pTrack->mfTimeB == pTrack->mfTimeA)
        return 0.0f;
    const float u = (fTime - pTrack->mfTimeA) / (pTrack->mfTimeB - pTrack->mfTimeA);
    if (u < 0.0f)
        return 0.0f;
    return u > 1.0f ? 1.0f : u;
}

bool fKeyIsZero(const SMKey& Key)
{
    static const SMKey Zero = {};
    // The flags are compared too, so a key with zero angles and translation but a flag set does
    // not count as zero.
    return std::memcmp(&Key, &Zero, sizeof(Key)) == 0;
}

}  // namespace

float fMWrapAngle(float a, float b)
{
    // With a = 170 and b = -170 the difference is -340, so b becomes 190 and the blend turns 20
    // degrees onward instead of 340 back. The result may lie outside one turn.
    if (b - a > 120.0f)
        return b - 360.0f;
    if (b - a < -120.0f)
        return b + 360.0f;
    return b;
}

void CMAnimation::mfInterpolateRoot(SMTrack* pTrack, float fTime)
{
    SMBone* pBone = mfBone(pTrack->mnBone);
    if (!pBone)
        return;
    const float u = fKeyRatio(pTrack, fTime);
    for (int j = 0; j < 3; ++j)
        pBone->mAnimTrans[j] = pTrack->mpKeyA->mTrans[j] + (pTrack->mpKeyB->mTrans[j] - pTrack->mpKeyA->mTrans[j]) * u;
}

void CMAnimation::mfInterpolate(SMTrack* pTrack, float fTime, int nCounter, int nMode)
{
    SMBone* pBone = mfBone(pTrack->mnBone);
    const SMAnimChannel* pChannel = mpCurChannel;
    if (!pBone || !pChannel)
        return;
    const SMKey& A = *pTrack->mpKeyA;
    const SMKey& B = *pTrack->mpKeyB;
    const float u = fKeyRatio(pTrack, fTime);
    // The first channel has no earlier pose to mix with, so its own mode is overridden and it
    // overwrites what the last evaluation left.
    if (nCounter == 0)
        nMode = MBLEND_REPLACE;
    // An all-zero key in a ramp leaves the bone as the earlier channels set it, skin and hidden
    // flag included.
    if (nMode == MBLEND_RAMP && fKeyIsZero(A))
        return;

    float Angles[3];
    float Trans[3];
    for (int j = 0; j < 3; ++j)
    {
        Angles[j] = A.mAngles[j] + (fMWrapAngle(A.mAngles[j], B.mAngles[j]) - A.mAngles[j]) * u;
        Trans[j] = A.mTrans[j] + (B.mTrans[j] - A.mTrans[j]) * u;
    }
    float* C = pBone->mAnimAngles;
    float* CT = pBone->mAnimTrans;
    // False for bone 0, which keeps the earlier channels' translation when adding or averaging.
    const bool bMovesRoot = pTrack->mnBone != 0;
    // Flags cannot be interpolated: key B supplies them, except that a hidden key A keeps the bone
    // hidden through the first half.
    const SMKey* pApplied = (u < 0.5f && (A.mnFlags & MKEY_HIDDEN)) ? &A : &B;

    switch (nMode)
    {
    case MBLEND_ADD:
        for (int j = 0; j < 3; ++j)
        {
            C[j] += Angles[j];
            if (bMovesRoot)
                CT[j] += Trans[j];
        }
        break;
    case MBLEND_AVERAGE:
    {
        // A running mean: the channel is one of nCounter + 1 mixed so far.
        const float fShare = 1.0f / static_cast<float>(nCounter + 1);
        for (int j = 0; j < 3; ++j)
        {
            // Angles 10, 30 and 50 on three channels give 10, then 20, then 20 + 30 / 3 = 30,
            // their plain mean.
            C[j] += (fMWrapAngle(C[j], Angles[j]) - C[j]) * fShare;
            if (bMovesRoot)
                CT[j] += (Trans[j] - CT[j]) * fShare;
        }
        break;
    }
    case MBLEND_TOSTART:
    {
        const SMKey& S = *fMKeyAt(pTrack, pChannel->mnStartKey);
        pApplied = &S;
        // The weight grows with the time since the channel started. The target is the fixed start
        // key, not the interpolated pose.
        const float k = (mfEvalTime - pChannel->mfStartTime) * (pChannel->mfFrameTime * MANIM_RAMP_RATE);
        for (int j = 0; j < 3; ++j)
        {
            if (k >= 1.0f)
            {
                C[j] = S.mAngles[j];
                CT[j] = S.mTrans[j];
                continue;
            }
            C[j] += (fMWrapAngle(C[j], S.mAngles[j]) - C[j]) * k;
            if (bMovesRoot)
                CT[j] += (S.mTrans[j] - CT[j]) * k;
        }
        break;
    }
    case MBLEND_RAMP:
    {
        // A ramp over no keys is complete at once.
        const int nSpan = fMEndKey(*pChannel, pTrack) - pChannel->mnStartKey;
        // With start key 10, end key 20 and key A at 15 the weight is 0.5. Played backward from 20
        // to 10, both differences are negative and it is 0.5 again.
        const float w = nSpan == 0 ? 1.0f
                                   : static_cast<float>(pChannel->mnKeyA - pChannel->mnStartKey) /
                                         static_cast<float>(nSpan);
        for (int j = 0; j < 3; ++j)
        {
            if (w >= 1.0f)
            {
                C[j] = Angles[j];
                CT[j] = Trans[j];
                continue;
            }
            C[j] += (fMWrapAngle(C[j], Angles[j]) - C[j]) * w;
            CT[j] += (Trans[j] - CT[j]) * w;
        }
        break;
    }
    default:
        std::memcpy(C, Angles, sizeof(Angles));
        std::memcpy(CT, Trans, sizeof(Trans));
        break;
    }

    pBone->mnSkinIndex = static_cast<int>(pApplied->mnFlags & MKEY_SKINMASK);
    if (pApplied->mnFlags & MKEY_HIDDEN)
        pBone->mnFlags |= MBONE_HIDDEN;
    else
        pBone->mnFlags &= ~MBONE_HIDDEN;
}

void CMAnimation::mfEvaluateChannel(SMAction* pAction, SMAnimChannel& Channel, int nCounter, bool bStamp)
{
    // mfInterpolate returns without effect when no current channel is set.
    mpCurChannel = &Channel;
    for (int i = 0; i < pAction->mTracks.mnUse; ++i)
    {
        SMTrack* pTrack = pAction->mTracks.mpData[i];
        if (!pTrack || pTrack->mKeys.mnUse <= 0)
            continue;
        // Key indices are the driving track's: a shorter track holds its last key.
        pTrack->mpKeyA = fMKeyAt(pTrack, Channel.mnKeyA);
        pTrack->mpKeyB = fMKeyAt(pTrack, Channel.mnKeyB);
        pTrack->mfTimeA = Channel.mfTimeA;
        pTrack->mfTimeB = Channel.mfTimeB;
        mfInterpolate(pTrack, Channel.mfUpdateTime, nCounter, Channel.mnBlendMode);
        SMBone* pBone = mfBone(pTrack->mnBone);
        if (bStamp && pBone)
            pBone->mnEvalStamp = gMAnimStamp;
    }
}

int CMAnimation::mfSetState(SMAnimState* pState, int nEvaluate)
{
    mpState = pState;
    if (!nEvaluate || !pState)
        return 1;
    int nCounter = 0;
    for (SMAnimChannel& Channel : pState->mChannels)
    {
        SMAction* pAction = mfChannelAction(Channel);
        if (!pAction)
            continue;
        // nCounter counts evaluated channels, not array slots: if slot 0 has no action, the next
        // channel with one replaces the pose.
        mfEvaluateChannel(pAction, Channel, nCounter, false);
        ++nCounter;
    }
    return 1;
}

int CMAnimation::mfSetStateTime(SMAnimState* pState, int nEvaluate, float fTime)
{
    mpState = pState;
    if (!nEvaluate || !pState)
        return 1;
    mfEvalTime = fTime;
    int nCounter = 0;
    for (SMAnimChannel& Channel : pState->mChannels)
    {
        SMAction* pAction = mfChannelAction(Channel);
        const SMTrack* pDriving = fMDrivingTrack(pAction);
        if (!pDriving || Channel.mnKeyA < 0 || Channel.mnKeyA >= pDriving->mKeys.mnUse)
            continue;
        ++gMAnimStamp;
        mfEvaluateChannel(pAction, Channel, nCounter, true);
        if (nCounter == 0 && mpModel)
        {
            // Bones without the new stamp had no keyed track in the first channel. They are zeroed
            // before later channels mix in, or those would build on the pose of the previous
            // evaluation.
            for (int i = 0; i < mpModel->mBones.mnUse; ++i)
            {
                SMBone* pBone = mpModel->mBones.mpData[i];
                if (!pBone || pBone->mnEvalStamp == gMAnimStamp)
                    continue;
                std::memset(pBone->mAnimTrans, 0, sizeof(pBone->mAnimTrans));
                std::memset(pBone->mAnimAngles, 0, sizeof(pBone->mAnimAngles));
            }
        }
        ++nCounter;
    }
    return 1;
}
