// Records of motion-model animation: actions with their parameters and bone
// tracks of keyframes, and the caller-owned animation state with its four
// channels (laid out by the host, inside every object).
#pragma once

#include <cstddef>
#include <cstdint>

#include "Core/HostRecords.h"
#include "Shared/TArray.h"

constexpr int MAX_ANIM_CHANNELS = 4;
constexpr int MAX_ANIM_BONE_TURNS = 8;
constexpr int MAX_ANIM_ACTION_NAME = 32;
constexpr int MAX_ANIM_PARAM_NAME = 16;
// Highest keyframe number a script or compiled file may give: a track holds
// one key per frame up to its last.
constexpr int MAX_ANIM_FRAME = 8191;

// Key flags.
constexpr uint32_t MKEY_SKINMASK = 0xFF;
constexpr uint32_t MKEY_SPLINE = 0x100;
constexpr uint32_t MKEY_SMOOTH = 0x200;
constexpr uint32_t MKEY_DEFINED = 0x400;
constexpr uint32_t MKEY_HIDDEN = 0x800;

struct SMKey
{
    int32_t mnFrame;
    float mAngles[3];  // degrees
    float mTrans[3];
    uint32_t mnFlags;  // MKEY_...
};

struct SMTrack
{
    int32_t mnBone;
    int32_t mnCurKey;
    SMKey* mpKeyA;
    SMKey* mpKeyB;
    float mfTimeA;
    float mfTimeB;
    TArray<SMKey> mKeys;  // ends with a copy of its last key
};

enum
{
    MPARAM_FLOAT = 0,
    MPARAM_INT = 1,
    MPARAM_STRING = 2,
};

union UMParamValue
{
    float mfValue;
    int32_t mnValue;
    char* mszValue;  // the default's buffer is owned ("malloc")
};

struct SMParam
{
    char mszName[MAX_ANIM_PARAM_NAME];
    char mszWord[MAX_ANIM_PARAM_NAME];  // the second word of its declaration
    int32_t mnType;                     // MPARAM_...
    UMParamValue mValue;
    UMParamValue mDefault;
};

// Bit of SMAction::mnFlags cleared whenever the action is opened.
constexpr uint32_t MACTION_OPENCLEAR = 0x8;

struct SMAction
{
    int32_t mnNumber;
    char mszName[MAX_ANIM_ACTION_NAME];
    uint32_t mnFlags;
    TArray<SMParam> mParams;
    TArray<SMTrack*> mTracks;  // indexed by bone number; null where a bone has none
};

// Play flags (low byte of a channel's flags).
constexpr uint32_t MPLAY_NOSTART = 0x1;  // no channel when the action already plays
constexpr uint32_t MPLAY_SINGLE = 0x2;   // keep one playing copy of the action
constexpr uint32_t MPLAY_LOOP = 0x4;
constexpr uint32_t MPLAY_BLENDAVERAGE = 0x10;
constexpr uint32_t MPLAY_BLENDADD = 0x20;
constexpr uint32_t MPLAY_BLENDRAMP = 0x40;
constexpr uint32_t MPLAY_BLENDHOLD = 0x80;  // the channels before it hold their key
constexpr uint32_t MPLAY_BLENDMASK = 0xF0;

// Channel flags above the play flags.
constexpr uint32_t MCH_LOOP = 0x4;
constexpr uint32_t MCH_PLAYING = 0x8;
constexpr uint32_t MCH_ENDREPORTED = 0x10000000;
constexpr uint32_t MCH_BACKWARD = 0x20000000;
constexpr uint32_t MCH_EVENTSFIRED = 0x40000000;
constexpr uint32_t MCH_CHANGED = 0x80000000;  // a callback changed the channel
constexpr uint32_t MCH_MIDDLEMASK = 0x0FFFFF00;
constexpr uint32_t MCH_NOMIDDLE = 0x08000000;  // merged state: a channel without middle bits

// Blend modes of a channel.
enum
{
    MBLEND_REPLACE = 0,
    MBLEND_ADD = 1,
    MBLEND_AVERAGE = 5,
    MBLEND_TOSTART = 6,
    MBLEND_RAMP = 7,
};

// Host callbacks of the AI tables and channels.
typedef void (*TfMAnimMove)(void* pContext, float* pMotion);
typedef void (*TfMAnimEvent)(void* pContext);

// One entry of a host AI table; the table ends with a negative first key.
struct SMAITableEntry
{
    int32_t mnFirstKey;
    int32_t mnLastKey;
    TfMAnimMove mpfMove;
    TfMAnimEvent mpfEvent;
};

struct SMAnimChannel
{
    int32_t mnAction;  // action number + 1; 0 free
    int32_t mnKeyA;
    int32_t mnKeyB;
    uint32_t mnFlags;  // MPLAY_... | MCH_...
    int32_t mnStartKey;
    int32_t mnEndKey;  // 0: the last key (forward)
    int32_t mnLoopStart;
    int32_t mnLoopEnd;
    float mfFrameTime;  // seconds per key
    float mfStartTime;
    float mfTimeA;
    float mfTimeB;
    float mfUpdateTime;
    const SMAITableEntry* mpAI;
    TfMAnimEvent mpfCallback;  // told once when the action ends
    int32_t mnBlendMode;       // MBLEND_...
};

// A turn the renderer adds to a bone's animated angles.
struct SMBoneTurn
{
    uint32_t mnWord;
    int32_t mnBone;
    float mAngles[3];
};

struct SMAnimState
{
    uint32_t mnUnused;
    uint32_t mnFlags;  // merged channel flags
    float mRefPos[3];  // reference position for root motion
    SMAnimChannel mChannels[MAX_ANIM_CHANNELS];
    SMBoneTurn mTurns[MAX_ANIM_BONE_TURNS];
};

static_assert(sizeof(SMKey) == 32);
static_assert(sizeof(SMAITableEntry) == 16);
static_assert(sizeof(SMAnimChannel) == 64);
static_assert(offsetof(SMAnimChannel, mnFlags) == 12);
static_assert(offsetof(SMAnimChannel, mfFrameTime) == 32);
static_assert(offsetof(SMAnimChannel, mfUpdateTime) == 48);
static_assert(offsetof(SMAnimChannel, mnBlendMode) == 60);
static_assert(sizeof(SMBoneTurn) == 20);
static_assert(sizeof(SMAnimState) == HOST_ANIM_STATE_SIZE);
static_assert(offsetof(SMAnimState, mRefPos) == 8);
static_assert(offsetof(SMAnimState, mChannels) == 20);
static_assert(offsetof(SMAnimState, mTurns) == 276);

