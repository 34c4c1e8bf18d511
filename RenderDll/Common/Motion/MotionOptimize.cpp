// After a motion model is built: its arrays trimmed, file axes turned into
// engine axes, aliases and groups marked on their bones; and the skin
// choice, at load and for every object drawn.
#include <cstdio>
#include <cstring>

#include "Core/Guard.h"
#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Common/Effectors/EffectorRecord.h"
#include "RenderDll/Common/Motion/MotionModel.h"
#include "RenderDll/Common/Motion/MotionPose.h"
#include "RenderDll/Common/Render/Render3D.h"

namespace
{
// A skin value packs flags above a five-bit index: 0x45 is SKIN_SHOW with index 5, and SKIN_SET
// lies just outside the index mask.
constexpr uint8_t SKIN_HIDE = 0x80;
constexpr uint8_t SKIN_SHOW = 0x40;
constexpr uint8_t SKIN_SET = 0x20;
constexpr int SKIN_INDEX_MASK = 31;

// (x, y, z) of the file becomes (-z, -x, y).
void fToEngine(float* v)
{
    const float x = v[0], y = v[1], z = v[2];
    v[0] = -z;
    v[1] = -x;
    v[2] = y;
}

void fToEngineBox(float* pMins, float* pMaxs)
{
    fToEngine(pMins);
    fToEngine(pMaxs);
    // Negating an axis turns its smaller bound into the larger one, so the pairs are put back in
    // order. Mins (1, 2, 3) and maxs (4, 5, 6) become (-3, -1, 2) and (-6, -4, 5), then (-6, -4,
    // 2) and (-3, -1, 5) after the swaps.
    for (int j = 0; j < 3; ++j)
        if (pMins[j] > pMaxs[j])
        {
            const float f = pMins[j];
            pMins[j] = pMaxs[j];
            pMaxs[j] = f;
        }
}

void fShrinkAction(SMAction& rAction)
{
    rAction.mParams.Shrink();
    rAction.mTracks.Shrink();
    for (int i = 0; i < rAction.mTracks.mnUse; ++i)
        if (SMTrack* pTrack = rAction.mTracks.mpData[i])
            pTrack->mKeys.Shrink();
}

void fShrinkBone(SMBone& rBone)
{
    rBone.mFaces.Shrink();
    rBone.mParentLinks.Shrink();
    rBone.mChildLinks.Shrink();
    rBone.mSkins.Shrink();
    rBone.mIndices.Shrink();
    rBone.mCorners.Shrink();
    rBone.mJointLinks.Shrink();
    rBone.mDependLinks.Shrink();
}

void fConvertBone(SMBone& B)
{
    fToEngineBox(B.mMins, B.mMaxs);
    fToEngine(B.mRestTrans);
    fToEngineBox(B.mKept + 6, B.mKept + 9);
    fToEngine(B.mCenter);
    B.mRestAngles[0] = -B.mRestAngles[0];
    B.mRestAngles[2] = -B.mRestAngles[2];
    // The rest matrix has to wait until the translation and angles are in engine axes. With row
    // vectors the last factor applies first: the turn about y by angle 0, then z by angle 1, then
    // x by angle 2, then the translation.
    fMotIdentity(B.mRestMatrix);
    fMotTranslate(B.mRestMatrix, B.mRestTrans);
    fMotRotate(B.mRestMatrix, 0, B.mRestAngles[2]);
    fMotRotate(B.mRestMatrix, 2, B.mRestAngles[1]);
    fMotRotate(B.mRestMatrix, 1, B.mRestAngles[0]);
    fMotFrameOf(B.mRestMatrix, B.mRestFrame);
}

void fApplySkinValue(SMBone& rBone, int nValue, SEffector* pSkinEffector)
{
    // Hiding wins when both bits are set; with neither bit the bone keeps the visibility it had.
    if (nValue & SKIN_HIDE)
        rBone.mnFlags |= MBONE_HIDDEN;
    else if (nValue & SKIN_SHOW)
        rBone.mnFlags &= ~MBONE_HIDDEN;
    rBone.mnSkinIndex = nValue & SKIN_INDEX_MASK;
    if (rBone.mSkins.mnUse > 0 && rBone.mnSkinIndex < rBone.mSkins.mnUse)
    {
        rBone.mpEffector = rBone.mSkins.mpData[rBone.mnSkinIndex];
        return;
    }
    // A bone without skins, or with an index past them, falls back to index 0 and the model-wide
    // effector; with 3 skins, index 3 already takes this path.
    rBone.mnSkinIndex = 0;
    rBone.mpEffector = pSkinEffector;
}
}  // namespace

// The conversions work in place and leave no mark, so this must run just once per built model; a
// second pass would turn the axes again and undo the texture flip.
void CRModelMotion::mfOptimize()
{
    GUARDED_BEGIN
    mVertices.Shrink();
    mTexCoords.Shrink();
    mBones.Shrink();
    mAliases.Shrink();
    mAliasGroups.Shrink();
    for (int i = 0; i < mAliasGroups.mnUse; ++i)
        mAliasGroups.mpData[i]->mBones.Shrink();
    mAnim.mActions.Shrink();
    for (int i = 0; i < mAnim.mActions.mnUse; ++i)
        if (SMAction* pAction = mAnim.mActions.mpData[i])
            fShrinkAction(*pAction);

    for (int i = 0; i < mTexCoords.mnUse; ++i)
        mTexCoords.mpData[i].mfT = 1.0f - mTexCoords.mpData[i].mfT;
    for (int i = 0; i < mVertices.mnUse; ++i)
    {
        fToEngine(mVertices.mpData[i].mPosition);
        fToEngine(mVertices.mpData[i].mNormal);
    }
    for (int i = 0; i < mBones.mnUse; ++i)
    {
        fShrinkBone(*mBones.mpData[i]);
        fConvertBone(*mBones.mpData[i]);
    }

    // When several aliases name one bone, the last one stays; the same goes for the groups below.
    for (int i = 0; i < mAliases.mnUse; ++i)
        if (SMBone* pBone = mfBone(mAliases.mpData[i].mnBone))
            pBone->mnAlias = static_cast<uint16_t>(i);
    for (int g = 0; g < mAliasGroups.mnUse; ++g)
    {
        const TArray<int32_t>& Bones = mAliasGroups.mpData[g]->mBones;
        for (int k = 0; k < Bones.mnUse; ++k)
            if (SMBone* pBone = mfBone(Bones.mpData[k]))
                pBone->mnGroup = static_cast<uint16_t>(g);
    }
    GUARDED_END("CRModelMotion::mfOptimize")
}

void CRModelMotion::mfSetSkins(const CCObject* pObject, const SMAnimState*)
{
    SEffector* pDefaultModel = gEfManager.mpDefaultModelEffector;
    if (!mpDefaultEffector)
        mpDefaultEffector = pDefaultModel;
    const int nSkin = pObject->mnSkin;
    mpSkinEffector = mpDefaultEffector;
    // Skin 3 of a model effector named body asks for body_3. Skins outside 1 to 254, and models on
    // the shared default effector, stay with mpDefaultEffector.
    if (nSkin >= 1 && nSkin <= 254 && mpDefaultEffector && mpDefaultEffector != pDefaultModel && gRenderer)
    {
        char szName[sizeof(mpDefaultEffector->mszName) + 8];
        std::snprintf(szName, sizeof(szName), "%s_%d", mpDefaultEffector->mszName, nSkin);
        mpSkinEffector = gRenderer->mfEffectorForName(szName, -1, MOTION_EFFECTOR_MODEL, 0);
    }

    for (int i = 0; i < mBones.mnUse; ++i)
        if (mBones.mpData[i]->mnGroup == MBONE_NO_INDEX)
            fApplySkinValue(*mBones.mpData[i], pObject->mnBaseSkin | SKIN_SET, mpSkinEffector);
    for (int g = 0; g < mAliasGroups.mnUse && g < MAX_ALIAS_GROUPS; ++g)
    {
        // The group and base skins are added before SKIN_SET goes in: group skin 2 on base skin 1
        // gives 0x23, which fApplySkinValue masks to index 3.
        const int nValue = (pObject->mGroupSkins[g] + pObject->mnBaseSkin) | SKIN_SET;
        const TArray<int32_t>& Bones = mAliasGroups.mpData[g]->mBones;
        for (int k = 0; k < Bones.mnUse; ++k)
            if (SMBone* pBone = mfBone(Bones.mpData[k]))
                fApplySkinValue(*pBone, nValue, mpSkinEffector);
    }
}
