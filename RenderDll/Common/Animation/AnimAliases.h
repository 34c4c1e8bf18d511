// Aliases and alias groups of a motion model, made by its animation script
// or compiled animation. The host sees the groups as the model's effectors.
#pragma once

#include <cstdint>

#include "Shared/TArray.h"

constexpr int MAX_ALIAS_NAME = 64;
// An object holds one skin byte and one damage byte per alias group, four
// of each: further groups are refused when they are made.
constexpr int MAX_ALIAS_GROUPS = 4;

struct SMAlias
{
    char mszName[MAX_ALIAS_NAME];
    int32_t mnBone;
};

// Group types.
enum
{
    MGROUP_OTHER = -1,
    MGROUP_BODY = 0,
    MGROUP_HAND = 1,
    MGROUP_LEG = 2,
    MGROUP_HEAD = 3,
};

struct SMAliasGroup
{
    char mszName[MAX_ALIAS_NAME];
    TArray<int32_t> mBones;
    float mfDamageFactor;
    int32_t mnType;  // MGROUP_...
};

// "Leg..." 2, "Hand..." 1, "Head..." 3, "Body" 0, anything else -1; case is ignored.
int fMAliasGroupType(const char* szWord);
