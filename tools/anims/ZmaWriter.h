// Writes a description as a compiled animation: a resource pack ("ZPCK")
// with the entries MAHeader, MAActions, MABones, MAKeyFrames, MABoneNames,
// MAParams, MAParamData, MAAliases and MAAliasGroups in that order. Bone
// names are listed once each, in the order of first use. Names longer than
// their fields are cut and then lack their NUL.
#pragma once

#include <string>
#include <vector>

#include "tools/anims/AnimDesc.h"
#include "tools/packs/PackBytes.h"

constexpr size_t ZMA_ACTION_SIZE = 40;
constexpr size_t ZMA_TRACK_SIZE = 6;
constexpr size_t ZMA_KEY_SIZE = 32;
constexpr size_t ZMA_BONENAME_SIZE = 32;
constexpr size_t ZMA_PARAM_SIZE = 72;
constexpr size_t ZMA_ALIAS_SIZE = 34;
constexpr size_t ZMA_GROUP_SIZE = 196;
// Field offsets, for tests that damage records.
constexpr size_t ZMA_ACTION_TRACKS = 32;
constexpr size_t ZMA_ACTION_FIRST_TRACK = 34;
constexpr size_t ZMA_ACTION_PARAMS = 36;
constexpr size_t ZMA_ACTION_FIRST_PARAM = 38;
constexpr size_t ZMA_TRACK_NAME = 0;
constexpr size_t ZMA_TRACK_KEYS = 2;
constexpr size_t ZMA_TRACK_FIRST_KEY = 4;
constexpr size_t ZMA_KEY_FRAME = 0;
constexpr size_t ZMA_PARAM_TYPE = 32;
constexpr size_t ZMA_PARAM_OFFSET = 36;
constexpr size_t ZMA_ALIAS_NAME = 0;
constexpr size_t ZMA_GROUP_BONES = 64;

struct SZmaEntryBytes
{
    std::string mName;
    TPackBytes mBytes;
};

// The nine entries, in their order.
std::vector<SZmaEntryBytes> fZmaEntries(const SAnimDesc& Desc);
// The pack of the entries, all stored.
TPackBytes fZmaPack(const std::vector<SZmaEntryBytes>& Entries);
TPackBytes fZmaPack(const SAnimDesc& Desc);
// The entry of that name (it must be there).
TPackBytes& fZmaEntry(std::vector<SZmaEntryBytes>& Entries, const std::string& Name);
