/*
 * Sets up and empties a motion model, and looks up its bones and aliases. Bones and alias groups
 * are held by pointer, so each one is deleted before the array that lists it is freed. Bone names
 * match only up to their first '+' or '-', alias names in full, both without regard to case.
 */
#include "RenderDll/Common/Motion/MotionModel.h"

#include <cstring>

#include "platform/crt/Crt.h"

CRModelMotion::CRModelMotion()
{
    mnType = MODEL_MOTION;
    mnIndex = 0;
    mbLoadPending = 1;
    mbLoaded = 0;
    mAnim.mfSetModel(this, mfScale);
}

CRModelMotion::~CRModelMotion() { mfRelease(); }

void CRModelMotion::mfRelease()
{
    mAnim.mfFreeActions();
    for (int i = 0; i < mBones.mnUse; ++i)
        mfFreeBone(mBones.mpData[i]);
    mBones.Free();
    delete mpRoot;
    mpRoot = nullptr;
    mVertices.Free();
    mTexCoords.Free();
    mAliases.Free();
    for (int i = 0; i < mAliasGroups.mnUse; ++i)
    {
        if (mAliasGroups.mpData[i])
            mAliasGroups.mpData[i]->mBones.Free();
        delete mAliasGroups.mpData[i];
    }
    mAliasGroups.Free();
    mfFreeJoints();
}

CModel* CRModelMotion::mfDestroy(unsigned int nFlags) { return fModelDestroy(this, nFlags); }

// The bone owns the link records in both of its lists; a record entered twice would be deleted
// twice.
void CRModelMotion::mfFreeBone(SMBone* pBone)
{
    if (!pBone)
        return;
    pBone->mSkins.Free();
    mfFreeBoneParts(pBone);
    for (int i = 0; i < pBone->mParentLinks.mnUse; ++i)
        delete pBone->mParentLinks.mpData[i];
    for (int i = 0; i < pBone->mChildLinks.mnUse; ++i)
        delete pBone->mChildLinks.mpData[i];
    pBone->mParentLinks.Free();
    pBone->mChildLinks.Free();
    delete pBone;
}

SMBone* CRModelMotion::mfAddBone(CMotionMemory& Memory, const char* szName)
{
    SMBone* pBone = Memory.mfNew<SMBone>();
    if (!pBone)
        return nullptr;
    // Taken before the append, so the number equals the bone's index in mBones.
    pBone->mnNumber = mBones.mnUse;
    pBone->mnAlias = MBONE_NO_INDEX;
    pBone->mnGroup = MBONE_NO_INDEX;
    std::strncpy(pBone->mszName, szName, MAX_BONE_NAME - 1);
    if (!Memory.mfAppend(mBones, pBone))
    {
        // The bone never got into mBones, so mfRelease would not find it.
        delete pBone;
        return nullptr;
    }
    return pBone;
}

int CRModelMotion::mfFindBone(const char* szName) const
{
    if (!szName)
        return -1;
    const size_t nLength = std::strlen(szName);
    for (int i = 0; i < mBones.mnUse; ++i)
    {
        const SMBone* pBone = mBones.mpData[i];
        if (!pBone)
            continue;
        // For a bone named "arm+2" the cut is 3: "arm" finds it, while "ar" and even "arm+2" do
        // not, since their lengths differ.
        const size_t nCut = std::strcspn(pBone->mszName, "+-");
        if (nCut == nLength && _strnicmp(pBone->mszName, szName, nCut) == 0)
            return i;
    }
    return -1;
}

SMBone* CRModelMotion::mfBone(int nBone) const
{
    if (nBone < 0 || nBone >= mBones.mnUse)
        return nullptr;
    return mBones.mpData[nBone];
}

const SMAlias* CRModelMotion::mfAlias(const char* szName) const
{
    if (!szName || !szName[0])
        return nullptr;
    for (int i = 0; i < mAliases.mnUse; ++i)
        if (_stricmp(mAliases.mpData[i].mszName, szName) == 0)
            return &mAliases.mpData[i];
    return nullptr;
}
