// Building actions, tracks, keys, aliases and groups: shared by the script
// compiler and the compiled-animation loader.
#pragma once

#include <cstddef>

#include "RenderDll/Common/Models/AnimAliases.h"
#include "RenderDll/Common/Models/AnimRecords.h"

class CMAnimation;
class CRModelMotion;

// Copies at most nSource bytes of szSource (up to its NUL) into a field of
// nField bytes, cut to fit and NUL-terminated.
void fMCopyName(char* szField, size_t nField, const char* szSource, size_t nSource = static_cast<size_t>(-1));

// A new action of that name, numbered and appended; null when it cannot be.
SMAction* fMNewAction(CMAnimation& Anim, const char* szName);
void fMDeleteAction(SMAction* pAction);
// A new empty track of the bone stored at its number (replacing an earlier one).
SMTrack* fMSetTrack(SMAction* pAction, int nBone);
// Stores a key at its frame, growing the keys with zeros up to it. A frame
// outside 0..MAX_ANIM_FRAME, or one that holds a defined key already, is
// reported at nLevel and dropped.
void fMStoreKey(SMTrack* pTrack, int nFrame, const SMKey& Key, int nLevel, const char* szBone);
// Fills each undefined key from the nearest defined one before it and
// appends a copy of the last key.
void fMFinishTrack(SMTrack* pTrack);
// Appends a parameter (names cut to their fields); a string default is
// copied into a new "malloc" buffer (null stays null).
bool fMAddParam(SMAction* pAction, const char* szName, const char* szWord, int nType, UMParamValue Default);

void fMAddAlias(CRModelMotion& Model, const char* szName, int nBone);
// Appends a complete group (owned by the model from then on); beyond
// MAX_ALIAS_GROUPS the group is reported and deleted.
void fMAddGroup(CRModelMotion& Model, SMAliasGroup* pGroup);
void fMDeleteGroup(SMAliasGroup* pGroup);
