// Building actions, tracks, keys, aliases and groups: shared by the script
// compiler and the compiled-animation loader.
#pragma once

#include <cstddef>

#include "RenderDll/Common/Animation/AnimAliases.h"
#include "RenderDll/Common/Animation/AnimRecords.h"
#include "RenderDll/Common/Motion/MotionMemory.h"

class CMAnimation;
class CRModelMotion;

// Copies at most nSource bytes of szSource (up to its NUL) into a field of
// nField bytes, cut to fit and NUL-terminated.
void fMCopyName(char* szField, size_t nField, const char* szSource, size_t nSource = static_cast<size_t>(-1));

// The builders below make their records through the load's memory
// (CMotionMemory): once it is out of memory they make nothing more.

// A new action of that name, numbered and appended; null when out of memory.
SMAction* fMNewAction(CMotionMemory& Memory, CMAnimation& Anim, const char* szName);
void fMDeleteAction(SMAction* pAction);
// A new empty track of the bone stored at its number (replacing an earlier
// one); null when out of memory.
SMTrack* fMSetTrack(CMotionMemory& Memory, SMAction* pAction, int nBone);
// fMSetTrack for the model's bone of that name; a bone the model lacks (or
// no model) is reported at level 5 and gives null.
SMTrack* fMSetBoneTrack(CMotionMemory& Memory, const CRModelMotion* pModel, SMAction* pAction, const char* szBone);
// Stores a key at its frame, growing the keys with zeros up to it. A frame
// outside 0..MAX_ANIM_FRAME, or one that holds a defined key already, is
// reported at nLevel and dropped.
void fMStoreKey(CMotionMemory& Memory, SMTrack* pTrack, int nFrame, const SMKey& Key, int nLevel,
                const char* szBone);
// Fills each undefined key from the nearest defined one before it and
// appends a copy of the last key.
void fMFinishTrack(CMotionMemory& Memory, SMTrack* pTrack);
// Appends a parameter (names cut to their fields); a string default is
// copied into a new "malloc" buffer (null stays null).
void fMAddParam(CMotionMemory& Memory, SMAction* pAction, const char* szName, const char* szWord, int nType,
                UMParamValue Default);

void fMAddAlias(CMotionMemory& Memory, CRModelMotion& Model, const char* szName, int nBone);
// Appends a complete group (owned by the model from then on); beyond
// MAX_ALIAS_GROUPS the group is reported and deleted.
void fMAddGroup(CMotionMemory& Memory, CRModelMotion& Model, SMAliasGroup* pGroup);
void fMDeleteGroup(SMAliasGroup* pGroup);

// One load of a model's animations, a script or a compiled file: its
// memory, and the actions, aliases and groups there were when it began.
class CMAnimLoad
{
public:
    explicit CMAnimLoad(CMAnimation& Anim);
    CMAnimLoad(const CMAnimLoad&) = delete;
    CMAnimLoad& operator=(const CMAnimLoad&) = delete;

    // Ends the load. When it ran out of memory, everything it made is
    // deleted, szFormat is logged at level 3 with szArg, and the result is
    // false.
    bool mfEnd(const char* szFormat, const char* szArg);

    CMotionMemory mMemory;

private:
    CMAnimation& mAnim;
    int mnActions;
    int mnAliases;
    int mnGroups;
};
