/*
 * Creates and destroys a motion model and adds or finds its bones. The model owns its bones and
 * alias groups through pointer lists, so the destructor frees what each one holds before deleting
 * it, then frees the lists.
 */
#include "RenderDll/Common/Models/AnimModel.h"

#include <cstring>

#include "platform/crt/Crt.h"

// Member initialisers have already run, so mfScale is 1.0f here.
CRModelMotion::CRModelMotion() { mAnim.mfSetModel(this, mfScale); }

CRModelMotion::~CRModelMotion()
{
    mAnim.mfFreeActions();
    for (int i = 0; i < mBones.mnUse; ++i)
    {
        if (mBones.mpData[i])
        {
            mBones.mpData[i]->mSkins.Free();
            mfFreeBoneParts(mBones.mpData[i]);
        }
        delete mBones.mpData[i];
    }
    mBones.Free();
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

SMBone* CRModelMotion::mfAddBone(const char* szName)
{
    SMBone* pBone = new SMBone();
    pBone->mnNumber = mBones.mnUse;
    // At most 63 characters are copied; new SMBone() zeroes the record, so the last byte remains
    // the NUL.
    std::strncpy(pBone->mszName, szName, MAX_BONE_NAME - 1);
    if (!mBones.AddElem(pBone))
    {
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
        const size_t nCut = std::strcspn(pBone->mszName, "+-");
        // Equal lengths rule out partial matches: "Spine" finds "Spine+2" but "Spi" does not.
        // szName itself is not cut, so passing "Spine+2" finds nothing.
        if (nCut == nLength && _strnicmp(pBone->mszName, szName, nCut) == 0)
            return i;
    }
    return -1;
}
