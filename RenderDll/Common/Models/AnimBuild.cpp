/*
 * Builds and frees the pieces of an animation: actions with their parameters and tracks, keys,
 * aliases and alias groups. A track is made by fMSetTrack, filled by fMStoreKey in any frame order
 * and closed by one call of fMFinishTrack, which fills the gaps. Objects are allocated here and
 * handed to TArray lists, and when an append fails the new object is released again.
 * fMDeleteAction takes down a whole action with its strings and tracks.
 */
#include "RenderDll/Common/Models/AnimBuild.h"

#include <cstring>

#include "Core/HostTable.h"
#include "RenderDll/Common/Models/AnimModel.h"
#include "platform/crt/Crt.h"

void fMCopyName(char* szField, size_t nField, const char* szSource, size_t nSource)
{
    if (nField == 0)
        return;
    size_t n = 0;
    if (szSource)
    {
        // One byte stays reserved for the NUL: a field of 4 given "Hands" stores "Han". A null
        // source gives an empty name.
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
    // Leg, Hand and Head match as prefixes with case ignored, so "legLeft" is a leg; Body must be
    // the whole word, so "Bodyguard" falls to the other type.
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

SMAction* fMNewAction(CMAnimation& Anim, const char* szName)
{
    SMAction* pAction = new SMAction();
    // Read before the append, so the number equals the action's index in the list.
    pAction->mnNumber = Anim.mActions.mnUse;
    fMCopyName(pAction->mszName, sizeof(pAction->mszName), szName);
    if (!Anim.mActions.AddElem(pAction))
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
        // mDefault and mValue start out with the same string pointer, so the buffer is freed
        // through mDefault alone.
        if (Param.mnType == MPARAM_STRING && Param.mDefault.mszValue)
            gHost.mMemory->mfFree(Param.mDefault.mszValue);
    }
    pAction->mParams.Free();
    for (int i = 0; i < pAction->mTracks.mnUse; ++i)
        fMDeleteTrack(pAction->mTracks.mpData[i]);
    pAction->mTracks.Free();
    delete pAction;
}

SMTrack* fMSetTrack(SMAction* pAction, int nBone)
{
    if (nBone < 0)
        return nullptr;
    TArray<SMTrack*>& Tracks = pAction->mTracks;
    // Tracks are indexed by bone, so missing slots are padded with null: bone 3 in an empty list
    // gives four slots. Readers must expect null tracks.
    while (Tracks.mnUse <= nBone)
    {
        if (!Tracks.AddElem(nullptr))
            return nullptr;
    }
    SMTrack* pTrack = new SMTrack();
    pTrack->mnBone = nBone;
    // An earlier track of this bone is deleted with its keys, so pointers to it must not be kept
    // across this call.
    fMDeleteTrack(Tracks.mpData[nBone]);
    Tracks.mpData[nBone] = pTrack;
    return pTrack;
}

void fMStoreKey(SMTrack* pTrack, int nFrame, const SMKey& Key, int nLevel, const char* szBone)
{
    if (nFrame < 0 || nFrame > MAX_ANIM_FRAME)
    {
        gHost.mConsole->mfLog(nLevel, "KeyFrame %i out of range for bone '%s'\n", nFrame, szBone);
        return;
    }
    TArray<SMKey>& Keys = pTrack->mKeys;
    // The flag tells a stored key from a zeroed gap; a gap may still be filled later, and the
    // first stored key wins.
    if (nFrame < Keys.mnUse && (Keys.mpData[nFrame].mnFlags & MKEY_DEFINED))
    {
        gHost.mConsole->mfLog(nLevel, "Duplicate KeyFrame %i for bone '%s'", nFrame, szBone);
        return;
    }
    if (nFrame >= Keys.mnUse)
    {
        const int nOld = Keys.mnUse;
        Keys.Grow(nFrame + 1 - nOld);
        // Growth is checked by its result, and a failed one drops the key. With 3 keys and frame
        // 7, five are added and frames 3 to 7 zeroed, which leaves their defined flags clear.
        if (Keys.mnUse != nFrame + 1)
            return;
        std::memset(Keys.mpData + nOld, 0, sizeof(SMKey) * (nFrame + 1 - nOld));
    }
    Keys.mpData[nFrame] = Key;
    Keys.mpData[nFrame].mnFrame = nFrame;
    Keys.mpData[nFrame].mnFlags |= MKEY_DEFINED;
}

void fMFinishTrack(SMTrack* pTrack)
{
    TArray<SMKey>& Keys = pTrack->mKeys;
    if (Keys.mnUse <= 0)
        return;
    // Goes forward so that a filled key can feed the next gap. Keys at frames 0 and 3 make 1 and 2
    // copies of 0, including its mnFrame, and the closing copy brings the count to 5. Gaps before
    // the first defined key stay zero.
    for (int i = 1; i < Keys.mnUse; ++i)
    {
        if (!(Keys.mpData[i].mnFlags & MKEY_DEFINED))
            Keys.mpData[i] = Keys.mpData[i - 1];
    }
    // Taken into a local so that the append does not read from storage it may be moving. A second
    // call would add another closing key.
    SMKey Last = Keys.mpData[Keys.mnUse - 1];
    Last.mnFlags |= MKEY_DEFINED;
    Keys.AddElem(Last);
}

bool fMAddParam(SMAction* pAction, const char* szName, const char* szWord, int nType, UMParamValue Default)
{
    SMParam Param = {};
    fMCopyName(Param.mszName, sizeof(Param.mszName), szName);
    fMCopyName(Param.mszWord, sizeof(Param.mszWord), szWord);
    Param.mnType = nType;
    if (nType == MPARAM_STRING && Default.mszValue)
    {
        // The parameter gets its own copy, so the caller keeps ownership of the string it passed.
        const size_t nLength = std::strlen(Default.mszValue);
        char* szCopy = static_cast<char*>(gHost.mMemory->mfAlloc(static_cast<int>(nLength + 1), "malloc"));
        if (!szCopy)
            return false;
        std::memcpy(szCopy, Default.mszValue, nLength + 1);
        Default.mszValue = szCopy;
    }
    Param.mDefault = Default;
    Param.mValue = Default;
    if (pAction->mParams.AddElem(Param))
        return true;
    // Default now points at the copy made above, which no list owns after a failed append.
    if (nType == MPARAM_STRING && Default.mszValue)
        gHost.mMemory->mfFree(Default.mszValue);
    return false;
}

void fMAddAlias(CRModelMotion& Model, const char* szName, int nBone)
{
    SMAlias Alias = {};
    fMCopyName(Alias.mszName, sizeof(Alias.mszName), szName);
    Alias.mnBone = nBone;
    Model.mAliases.AddElem(Alias);
}

void fMDeleteGroup(SMAliasGroup* pGroup)
{
    if (!pGroup)
        return;
    pGroup->mBones.Free();
    delete pGroup;
}

// Takes ownership on every path: the group is either appended or deleted, so the caller must not
// use pGroup afterwards unless it finds it in the model.
void fMAddGroup(CRModelMotion& Model, SMAliasGroup* pGroup)
{
    if (Model.mAliasGroups.mnUse >= MAX_ALIAS_GROUPS)
    {
        gHost.mConsole->mfLog(3, "Too many alias groups (group '%s', Model: '%s')\n", pGroup->mszName,
                              Model.mszName);
        fMDeleteGroup(pGroup);
        return;
    }
    if (!Model.mAliasGroups.AddElem(pGroup))
        fMDeleteGroup(pGroup);
}
