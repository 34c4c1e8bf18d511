/*
 * Makes and deletes the records of an animation load: actions with their parameters and bone
 * tracks, and a model's aliases and groups. Records are allocated through a CMotionMemory and then
 * appended to their owner; a record that cannot be appended is released on the spot. A track takes
 * its keys through fMStoreKey and is closed by fMFinishTrack. CMAnimLoad notes the array sizes at
 * the start, so that mfEnd can take back everything added since if memory ran out.
 */
#include "RenderDll/Common/Animation/AnimBuild.h"

#include <cstring>

#include "Core/HostTable.h"
#include "RenderDll/Common/Motion/MotionModel.h"
#include "platform/crt/Crt.h"

void fMCopyName(char* szField, size_t nField, const char* szSource, size_t nSource)
{
    if (nField == 0)
        return;
    size_t n = 0;
    if (szSource)
    {
        // One byte stays free for the NUL: a field of 4 gets "Spi" from "Spine". The nSource test
        // comes before the read, so a fixed-width source needs no NUL of its own.
        while (n + 1 < nField && n < nSource && szSource[n])
            ++n;
        std::memcpy(szField, szSource, n);
    }
    szField[n] = 0;
}

int fMAliasGroupType(const char* szWord)
{
    if (!szWord)
        return MGROUP_OTHER;
    // Leg, Hand and Head match as prefixes, Body only as the whole word: "LegLeft" is a leg, but
    // "BodyUpper" falls to MGROUP_OTHER.
    if (_strnicmp(szWord, "Leg", 3) == 0)
        return MGROUP_LEG;
    if (_strnicmp(szWord, "Hand", 4) == 0)
        return MGROUP_HAND;
    if (_strnicmp(szWord, "Head", 4) == 0)
        return MGROUP_HEAD;
    if (_stricmp(szWord, "Body") == 0)
        return MGROUP_BODY;
    return MGROUP_OTHER;
}

SMAction* fMNewAction(CMotionMemory& Memory, CMAnimation& Anim, const char* szName)
{
    SMAction* pAction = Memory.mfNew<SMAction>();
    if (!pAction)
        return nullptr;
    // The count before the append is the index the action is about to get.
    pAction->mnNumber = Anim.mActions.mnUse;
    fMCopyName(pAction->mszName, sizeof(pAction->mszName), szName);
    if (!Memory.mfAppend(Anim.mActions, pAction))
    {
        delete pAction;
        return nullptr;
    }
    return pAction;
}

static void fMDeleteTrack(SMTrack* pTrack)
{
    if (!pTrack)
        return;
    pTrack->mKeys.Free();
    delete pTrack;
}

void fMDeleteAction(SMAction* pAction)
{
    if (!pAction)
        return;
    for (int i = 0; i < pAction->mParams.mnUse; ++i)
    {
        const SMParam& Param = pAction->mParams.mpData[i];
        // Only mDefault is freed: fMAddParam puts the same pointer into mValue, so freeing both
        // would release the string twice.
        if (Param.mnType == MPARAM_STRING && Param.mDefault.mszValue)
            gHost.mMemory->mfFree(Param.mDefault.mszValue);
    }
    pAction->mParams.Free();
    for (int i = 0; i < pAction->mTracks.mnUse; ++i)
        fMDeleteTrack(pAction->mTracks.mpData[i]);
    pAction->mTracks.Free();
    delete pAction;
}

SMTrack* fMSetTrack(CMotionMemory& Memory, SMAction* pAction, int nBone)
{
    if (nBone < 0)
        return nullptr;
    TArray<SMTrack*>& Tracks = pAction->mTracks;
    // Tracks are indexed by bone number, with null for bones that have none. Bone 5 in an empty
    // array grows it by 6.
    if (Tracks.mnUse <= nBone && !Memory.mfGrowZeroed(Tracks, nBone + 1 - Tracks.mnUse))
        return nullptr;
    SMTrack* pTrack = Memory.mfNew<SMTrack>();
    if (!pTrack)
        return nullptr;
    pTrack->mnBone = nBone;
    // The earlier track goes only once its replacement exists, so a failed allocation leaves it in
    // place.
    fMDeleteTrack(Tracks.mpData[nBone]);
    Tracks.mpData[nBone] = pTrack;
    return pTrack;
}

SMTrack* fMSetBoneTrack(CMotionMemory& Memory, const CRModelMotion* pModel, SMAction* pAction, const char* szBone)
{
    const int nBone = pModel ? pModel->mfFindBone(szBone) : -1;
    if (nBone < 0)
    {
        gHost.mConsole->mfLog(5, "Bone <%s> not found (Model: %s, Action: %s)\n", szBone, pModel ? pModel->mszName : "",
                              pAction->mszName);
        return nullptr;
    }
    return fMSetTrack(Memory, pAction, nBone);
}

void fMStoreKey(CMotionMemory& Memory, SMTrack* pTrack, int nFrame, const SMKey& Key, int nLevel, const char* szBone)
{
    if (nFrame < 0 || nFrame > MAX_ANIM_FRAME)
    {
        gHost.mConsole->mfLog(nLevel, "KeyFrame %i out of range for bone '%s'\n", nFrame, szBone);
        return;
    }
    TArray<SMKey>& Keys = pTrack->mKeys;
    if (nFrame < Keys.mnUse && (Keys.mpData[nFrame].mnFlags & MKEY_DEFINED))
    {
        gHost.mConsole->mfLog(nLevel, "Duplicate KeyFrame %i for bone '%s'", nFrame, szBone);
        return;
    }
    // Keys are indexed by frame. Frame 4 with 2 keys present grows the array by 3; the zeroed keys
    // between lack MKEY_DEFINED, which marks them as gaps for fMFinishTrack.
    if (nFrame >= Keys.mnUse && !Memory.mfGrowZeroed(Keys, nFrame + 1 - Keys.mnUse))
        return;
    Keys.mpData[nFrame] = Key;
    Keys.mpData[nFrame].mnFrame = nFrame;
    Keys.mpData[nFrame].mnFlags |= MKEY_DEFINED;
}

void fMFinishTrack(CMotionMemory& Memory, SMTrack* pTrack)
{
    TArray<SMKey>& Keys = pTrack->mKeys;
    if (Keys.mnUse <= 0)
        return;
    // Going upwards lets a filled key feed the next gap: with frames 0 and 3 defined, 1 and 2 both
    // become copies of 0, including its mnFrame. An undefined frame 0 stays zero and is copied on
    // as such.
    for (int i = 1; i < Keys.mnUse; ++i)
    {
        if (!(Keys.mpData[i].mnFlags & MKEY_DEFINED))
            Keys.mpData[i] = Keys.mpData[i - 1];
    }
    SMKey Last = Keys.mpData[Keys.mnUse - 1];
    Last.mnFlags |= MKEY_DEFINED;
    Memory.mfAppend(Keys, Last);
}

void fMAddParam(CMotionMemory& Memory, SMAction* pAction, const char* szName, const char* szWord, int nType,
                UMParamValue Default)
{
    SMParam Param = {};
    fMCopyName(Param.mszName, sizeof(Param.mszName), szName);
    fMCopyName(Param.mszWord, sizeof(Param.mszWord), szWord);
    Param.mnType = nType;
    if (nType == MPARAM_STRING && Default.mszValue)
    {
        const size_t nLength = std::strlen(Default.mszValue);
        char* szCopy = static_cast<char*>(Memory.mfAlloc(static_cast<int>(nLength + 1)));
        if (!szCopy)
            return;
        std::memcpy(szCopy, Default.mszValue, nLength + 1);
        Default.mszValue = szCopy;
    }
    Param.mDefault = Default;
    Param.mValue = Default;
    // A parameter that was not appended has no owner, so its string copy is freed here.
    if (!Memory.mfAppend(pAction->mParams, Param) && nType == MPARAM_STRING && Default.mszValue)
        gHost.mMemory->mfFree(Default.mszValue);
}

void fMAddAlias(CMotionMemory& Memory, CRModelMotion& Model, const char* szName, int nBone)
{
    SMAlias Alias = {};
    fMCopyName(Alias.mszName, sizeof(Alias.mszName), szName);
    Alias.mnBone = nBone;
    Memory.mfAppend(Model.mAliases, Alias);
}

void fMDeleteGroup(SMAliasGroup* pGroup)
{
    if (!pGroup)
        return;
    pGroup->mBones.Free();
    delete pGroup;
}

// Takes over pGroup on every path, so the caller must not touch it afterwards: it may already be
// deleted.
void fMAddGroup(CMotionMemory& Memory, CRModelMotion& Model, SMAliasGroup* pGroup)
{
    if (Model.mAliasGroups.mnUse >= MAX_ALIAS_GROUPS)
    {
        gHost.mConsole->mfLog(3, "Too many alias groups (group '%s', Model: '%s')\n", pGroup->mszName,
                              Model.mszName);
        fMDeleteGroup(pGroup);
        return;
    }
    if (!Memory.mfAppend(Model.mAliasGroups, pGroup))
        fMDeleteGroup(pGroup);
}

// Must be constructed before the load adds anything, as these counts are the line between old and
// new records.
CMAnimLoad::CMAnimLoad(CMAnimation& Anim)
    : mAnim(Anim), mnActions(Anim.mActions.mnUse), mnAliases(Anim.mpModel ? Anim.mpModel->mAliases.mnUse : 0),
      mnGroups(Anim.mpModel ? Anim.mpModel->mAliasGroups.mnUse : 0)
{
}

bool CMAnimLoad::mfEnd(const char* szFormat, const char* szArg)
{
    if (!mMemory.mfOut())
        return true;
    // With 3 actions at the start and 5 now, numbers 3 and 4 are deleted and the count returns to
    // 3. Aliases are stored by value, so for them resetting the count is enough.
    for (int i = mnActions; i < mAnim.mActions.mnUse; ++i)
        fMDeleteAction(mAnim.mActions.mpData[i]);
    mAnim.mActions.mnUse = mnActions;
    if (CRModelMotion* pModel = mAnim.mpModel)
    {
        for (int i = mnGroups; i < pModel->mAliasGroups.mnUse; ++i)
            fMDeleteGroup(pModel->mAliasGroups.mpData[i]);
        pModel->mAliasGroups.mnUse = mnGroups;
        pModel->mAliases.mnUse = mnAliases;
    }
    gHost.mConsole->mfLog(3, szFormat, szArg);
    return false;
}
