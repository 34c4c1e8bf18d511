// The host's interface to motion models: actions played on the animation
// state of its objects, alias matrices and bone positions, bone traces,
// damage of alias groups (the host's "effectors") and attachment.
#include <cstring>

#include "Core/Guard.h"
#include "Core/HostTable.h"
#include "Geometry/MathLib.h"
#include "RenderDll/Common/Animation/AnimBuild.h"
#include "RenderDll/Common/Motion/MotionModel.h"
#include "RenderDll/Common/Motion/MotionPose.h"

namespace
{
// Offsets in the host's records.
constexpr int ENTITY_ORIGIN = 0x2e8;
constexpr int ENTITY_ANGLES = 0x2f4;
// The damage of group g is a float at 280 + 20 * g, so that of group 2 lies at 320.
constexpr int ENTITY_GROUP_DAMAGE = 280;
constexpr int ENTITY_GROUP_STRIDE = 20;
// The four trace offsets lead to pointers to floats, not to the vectors themselves. Neighbouring
// fields lie 4 bytes apart, which fits 32-bit pointers only.
constexpr int TRACE_FIRST_WORD = 0x18;
constexpr int TRACE_SECOND_WORD = 0x1c;
constexpr int TRACE_START = 0x9c;
constexpr int TRACE_END = 0xa0;

// Damage under 30 is level 0, from 30 to under 50 level 1, and from 50 on level 2.
constexpr float DAMAGE_LEVEL_1 = 30.0f;
constexpr float DAMAGE_LEVEL_2 = 50.0f;

// Copying the bytes makes the read independent of the field's alignment and declared type in the
// record.
template <class T>
T fRead(const void* pRecord, int nOffset)
{
    T Value;
    std::memcpy(&Value, static_cast<const uint8_t*>(pRecord) + nOffset, sizeof(T));
    return Value;
}

// Limits only the upper side: a negative key passes unchanged, and nCount itself is allowed.
int fClampKey(int nKey, int nCount) { return nKey < nCount ? nKey : nCount; }

// The group's accumulated damage in the entity record, plus fAmount, held
// in [fMin, fMax); the object's damage level of the group follows it.
void fAddGroupDamage(CCObject& rObject, int nGroup, float fAmount, float fMin, float fMax)
{
    uint8_t* pEntity = static_cast<uint8_t*>(rObject.mpEntity);
    // The group number indexes the entity's record and the object's mGroupDamage alike, so it is
    // tested once for both. Without an entity neither of them changes.
    if (!pEntity || nGroup < 0 || nGroup >= MAX_ALIAS_GROUPS)
        return;
    float* pDamage = reinterpret_cast<float*>(pEntity + ENTITY_GROUP_DAMAGE + ENTITY_GROUP_STRIDE * nGroup);
    float fDamage = *pDamage + fAmount;
    // A sum at or above fMax is stored as fMax itself: 45 plus 10 with a maximum of 50 stores 50,
    // which is already level 2.
    if (fDamage < fMin)
        fDamage = fMin;
    else if (fDamage >= fMax)
        fDamage = fMax;
    *pDamage = fDamage;
    rObject.mGroupDamage[nGroup] = fDamage < DAMAGE_LEVEL_1 ? 0 : (fDamage < DAMAGE_LEVEL_2 ? 1 : 2);
}
}  // namespace

void CRModelMotion::mfSlot3(int) {}

// Gives the channel's index in pState->mChannels plus one, which leaves 0 to say that the action
// could not be opened.
int CRModelMotion::mfPlayAction(SMAnimState* pState, const char* szAction, int nPlayFlags, int nStartKey,
                                int nEndKey, int nLoopStart, int nLoopEnd, const SMAITableEntry* pAI,
                                TfMAnimEvent pfCallback, float fTime)
{
    GUARDED_BEGIN
    mfSetAnimState(pState, 0);
    SMAnimChannel* pChannel = mAnim.mfOpenAction(szAction, static_cast<uint32_t>(nPlayFlags));
    if (!pChannel)
        return 0;
    // Looping is switched on by MPLAY_LOOP or by a loop start of 0 or more. With the flag and a
    // negative loop start, the whole played range loops, so keys 5 to 20 loop from 5 to 20 and the
    // caller's loop end is ignored.
    if (nPlayFlags & MPLAY_LOOP)
    {
        if (nLoopStart < 0)
        {
            nLoopStart = nStartKey;
            nLoopEnd = nEndKey;
        }
        pChannel->mnFlags |= MCH_LOOP;
    }
    else if (nLoopStart >= 0)
        pChannel->mnFlags |= MCH_LOOP;
    else
        pChannel->mnFlags &= ~MCH_LOOP;
    // The driving track's key count limits all four keys: with 30 keys an end key of 100 becomes
    // 30. Without such a track the limit is 0, and every positive key becomes 0.
    const SMTrack* pDriving = fMDrivingTrack(mAnim.mfChannelAction(*pChannel));
    const int nKeys = pDriving ? pDriving->mKeys.mnUse : 0;
    pChannel->mnStartKey = fClampKey(nStartKey, nKeys);
    pChannel->mnEndKey = fClampKey(nEndKey, nKeys);
    pChannel->mnLoopStart = fClampKey(nLoopStart, nKeys);
    pChannel->mnLoopEnd = fClampKey(nLoopEnd, nKeys);
    // Compares the limited keys, not the caller's: with 30 keys, a start of 50 and an end of 40
    // both become 30, and the action does not count as backward.
    if (pChannel->mnStartKey > pChannel->mnEndKey)
        pChannel->mnFlags |= MCH_BACKWARD;
    pChannel->mpAI = pAI;
    pChannel->mpfCallback = pfCallback;
    mAnim.mfStartAction(pState->mRefPos, pChannel, fTime);
    mfGetAnimState(pState, fTime);
    return static_cast<int>(pChannel - pState->mChannels) + 1;
    GUARDED_END("CRModelMotion::mfPlayAction")
}

int CRModelMotion::mfUpdateTimeEvents(SMAnimState* pState, void* pContext, float fTime)
{
    mfSetAnimState(pState, 0);
    // The last argument is the only difference from mfUpdateTime, which passes true.
    mAnim.mfUpdateTime(fTime, pContext, pState->mRefPos, false);
    return mfGetAnimState(pState, fTime);
}

int CRModelMotion::mfUpdateTime(SMAnimState* pState, void* pContext, float fTime)
{
    mfSetAnimState(pState, 0);
    mAnim.mfUpdateTime(fTime, pContext, pState->mRefPos, true);
    return mfGetAnimState(pState, fTime);
}

int CRModelMotion::mfStopAction(SMAnimState* pState, int nChannelMask)
{
    mfSetAnimState(pState, 0);
    // Has to be tested before the loop, because -1 has all bits set and would otherwise be taken
    // as an ordinary channel mask.
    if (nChannelMask == -1)
        return mAnim.mfStopAll();
    for (int i = 0; i < MAX_ANIM_CHANNELS; ++i)
    {
        SMAnimChannel& Channel = pState->mChannels[i];
        // Bit i stands for channel i, so a mask of 5 stops channels 0 and 2. The number from
        // mfPlayAction is one higher than the bit: a result of 3 means bit 2, mask 4. Channels
        // without an action are passed over.
        if ((nChannelMask & (1 << i)) && Channel.mnAction)
        {
            Channel.mnAction = 0;
            Channel.mnFlags = 0;
        }
    }
    return 1;
}

// Hands one record to each selected channel that is playing. The first channel to refuse it ends
// the call with 0, while those before it have already been given the parameter. If no channel
// matches, the result is still 1.
int CRModelMotion::mfSetActionParam(SMAnimState* pState, int nChannelMask, const char* szParam, UMParamValue Value)
{
    SMParam Record = {};
    fMCopyName(Record.mszName, sizeof(Record.mszName), szParam);
    Record.mValue = Value;
    for (int i = 0; i < MAX_ANIM_CHANNELS; ++i)
    {
        SMAnimChannel& Channel = pState->mChannels[i];
        if (!(nChannelMask & (1 << i)) || !Channel.mnAction || !(Channel.mnFlags & MCH_PLAYING))
            continue;
        if (!mAnim.mfParseParam(&Record, &Channel))
            return 0;
    }
    return 1;
}

// Works in model space, so no world matrix is set up. When the alias or its bone is missing,
// pFrame12 stays as it was.
int CRModelMotion::mfGetAliasMatrix(SMAnimState* pState, const char* szAlias, float* pFrame12)
{
    const SMAlias* pAlias = mfAlias(szAlias);
    SMBone* pBone = pAlias ? mfBone(pAlias->mnBone) : nullptr;
    if (!pBone)
        return 0;
    mfSetAnimState(pState, 1);
    mfCalcPose(false);
    fMotFrameOf(pBone->mModelMatrix, pFrame12);
    return 1;
}

int CRModelMotion::mfSetAnimState(SMAnimState* pState, int bEvaluate) { return mAnim.mfSetState(pState, bEvaluate); }

int CRModelMotion::mfSetAnimStateTime(SMAnimState* pState, int bEvaluate, float fTime)
{
    return mAnim.mfSetStateTime(pState, bEvaluate, fTime);
}

int CRModelMotion::mfGetAnimState(SMAnimState* pState, float fTime) { return mAnim.mfGetState(pState, fTime); }

int CRModelMotion::mfTraceBones(SMAnimState* pState, STraceResult* pResult, const void* pRequest, CCObject* pObject)
{
    GUARDED_BEGIN
    const uint8_t* pEntity = pObject ? static_cast<const uint8_t*>(pObject->mpEntity) : nullptr;
    static const float kZero[3] = {};
    // The world matrix is a global that must be set before mfCalcPose(true) derives the bones'
    // world matrices. Without an entity the model is traced at the origin, unturned.
    fMotObjectMatrix(pEntity ? reinterpret_cast<const float*>(pEntity + ENTITY_ORIGIN) : kZero,
                     pEntity ? reinterpret_cast<const float*>(pEntity + ENTITY_ANGLES) : kZero, gMotWorldMatrix);
    mfSetAnimState(pState, 1);
    mfCalcPose(true);

    const float* pStart = fRead<const float*>(pRequest, TRACE_START);
    const float* pEnd = fRead<const float*>(pRequest, TRACE_END);
    const float* pFirst = fRead<const float*>(pRequest, TRACE_FIRST_WORD);
    const float* pSecond = fRead<const float*>(pRequest, TRACE_SECOND_WORD);
    float fBest = 1.0f;
    SMBone* pHit = nullptr;
    float Normal[3] = {};
    for (int i = 0; i < mBones.mnUse; ++i)
    {
        SMBone* pBone = mBones.mpData[i];
        // A bone without vertexes has no shape to hit and serves only the hierarchy.
        if (pBone->mnVertexes <= 0)
            continue;
        const float* W = pBone->mWorldMatrix;
        float LocalStart[3];
        float LocalEnd[3];
        for (int k = 0; k < 3; ++k)
        {
            // Moves the segment into the bone's space by taking off the translation in W[12] to
            // W[14] and projecting on the three axis rows. With a translation of (10, 0, 0) and no
            // rotation, (15, 0, 0) becomes (5, 0, 0). This inverts the matrix exactly only while
            // its axes are perpendicular and of unit length.
            LocalStart[k] = LocalEnd[k] = 0.0f;
            for (int j = 0; j < 3; ++j)
            {
                LocalStart[k] += (pStart[j] - W[12 + j]) * W[4 * k + j];
                LocalEnd[k] += (pEnd[j] - W[12 + j]) * W[4 * k + j];
            }
        }
        const int nBox = gHost.mpfBoxHandle(pBone->mMins, pBone->mMaxs);
        const STraceResult* pTrace = gHost.mpfTraceBox(pResult, LocalStart, LocalEnd, pFirst, pSecond, nBox, -1);
        // Fractions of different bones can be compared because each bone sees the same segment,
        // only in other coordinates. Starting at 1 means that a trace running its full length is
        // no hit, and on a tie the earlier bone stays. The normal is copied at once, since pResult
        // is passed to the next trace too.
        if (pTrace && pTrace->mfFraction < fBest)
        {
            fBest = pTrace->mfFraction;
            pHit = pBone;
            std::memcpy(Normal, pTrace->mNormal, sizeof(Normal));
        }
    }
    // Only mnBone is set on a miss, so callers should test it or the return value before reading
    // the rest.
    if (!pHit)
    {
        pResult->mnBone = -1;
        return 0;
    }
    pResult->mfFraction = fBest;
    pResult->mnBone = pHit->mnNumber;
    float V[16];
    Mat4Invert(pHit->mWorldMatrix, V);
    // The normal was found in the bone's space and is turned back to world space by the transposed
    // inverse. The end point needs no such step, as it is taken on the original segment: from 0 to
    // 100 with a fraction of 0.25 it lies at 25.
    for (int i = 0; i < 3; ++i)
    {
        pResult->mNormal[i] = Normal[0] * V[4 * i] + Normal[1] * V[4 * i + 1] + Normal[2] * V[4 * i + 2];
        pResult->mEndPos[i] = pStart[i] + (pEnd[i] - pStart[i]) * fBest;
    }
    return 1;
    GUARDED_END("CRModelMotion::mfTraceBones")
}

int CRModelMotion::mfSlot14(int, int, int, int) { return 1; }

float CRModelMotion::mfGetEffectorScale(int nBone)
{
    const SMBone* pBone = mfBone(nBone);
    if (!pBone || pBone->mnGroup >= mAliasGroups.mnUse)
        return 1.0f;
    const float fFactor = mAliasGroups.mpData[pBone->mnGroup]->mfDamageFactor;
    // A factor of 0 counts as not set and gives the neutral 1, the same answer as for a missing
    // bone or group.
    return fFactor != 0.0f ? fFactor : 1.0f;
}

int CRModelMotion::mfAddDamageAll(CCObject* pObject, float fAmount, float fMin, float fMax)
{
    // Each group takes the full amount; it is not shared out among them.
    for (int g = 0; g < mAliasGroups.mnUse; ++g)
        fAddGroupDamage(*pObject, g, fAmount, fMin, fMax);
    return 0;
}

int CRModelMotion::mfAddBoneDamage(CCObject* pObject, float fAmount, int nBone, float fMin, float fMax)
{
    const SMBone* pBone = mfBone(nBone);
    // The damage belongs to the group, so it shows on all bones that share it. With no such bone
    // or group the answer is -1 and nothing changes.
    if (!pBone || pBone->mnGroup >= mAliasGroups.mnUse)
        return -1;
    fAddGroupDamage(*pObject, pBone->mnGroup, fAmount, fMin, fMax);
    return pObject->mnObjectByte;
}

int CRModelMotion::mfGetBoneEffector(int nBone)
{
    const SMBone* pBone = mfBone(nBone);
    // The cast makes a group number of 0xFFFF come out as -1, the same answer as for a missing
    // bone. Other numbers are not compared with the group count here.
    return pBone ? static_cast<int16_t>(pBone->mnGroup) : -1;
}

int CRModelMotion::mfGetBoneEffectorType(int nBone)
{
    const SMBone* pBone = mfBone(nBone);
    if (!pBone || pBone->mnGroup >= mAliasGroups.mnUse)
        return -1;
    return mAliasGroups.mpData[pBone->mnGroup]->mnType;
}

void CRModelMotion::mfAttachToAlias(CCObject* pObject, const char* szAlias, float* pOut3)
{
    const SMAlias* pAlias = mfAlias(szAlias);
    SMBone* pBone = pAlias ? mfBone(pAlias->mnBone) : nullptr;
    if (!pBone)
        return;
    // The placement comes from the object's own origin and angles, not from the entity record that
    // mfTraceBones reads. No animation state is set here, and pOut3 is left alone when the alias
    // is missing.
    fMotObjectMatrix(pObject->mOrigin, pObject->mExtraAngles, gMotWorldMatrix);
    mfCalcPose(true);
    std::memcpy(pOut3, pBone->mWorldMatrix + 12, 3 * sizeof(float));
}

int CRModelMotion::mfGetNumBones() { return mBones.mnUse; }

int CRModelMotion::mfGetNumEffectors() { return mAliasGroups.mnUse; }

int CRModelMotion::mfFindAlias(const char* szAlias)
{
    const SMAlias* pAlias = mfAlias(szAlias);
    return pAlias ? pAlias->mnBone : -1;
}

// Gives the corners of the bone's box in the bone's own space, or two zero vectors when there is
// no such bone.
void CRModelMotion::mfGetBonePos(int nBone, float* pMins, float* pMaxs)
{
    const SMBone* pBone = mfBone(nBone);
    static const float kZero[3] = {};
    std::memcpy(pMins, pBone ? pBone->mMins : kZero, 3 * sizeof(float));
    std::memcpy(pMaxs, pBone ? pBone->mMaxs : kZero, 3 * sizeof(float));
}
