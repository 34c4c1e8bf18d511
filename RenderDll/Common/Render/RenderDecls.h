// Types the renderer interface names but other parts of the front end and the
// backends define, and the backend's texture table that common code reads.
#pragma once

#include <cstddef>
#include <cstdint>

class CCObject;
class CModel;
class CRendElement;
struct SEffector;
struct SEfLayer;
struct SEfTexture;
struct SFogDef;
struct SParticleInfo;
struct SPortal;
struct SRenderView;
struct SViewDef;
struct SWorldFog;
struct SWorldLeaf;
struct SWorldNode;
struct SRendItem;
struct SPortalCandidate;
struct SOrientation;

// An effector's render routine: the backend's draw of one working layer of
// the current batch (renderer slot 66 hands them out, slot 77 calls them).
typedef void (*TfRenderRoutine)(SEfLayer* pLayer);

// The leading fields of every backend's texture record, the same in both
// drivers: the common code sees only these. Each backend's record derives
// from it and adds its own fields after them.
struct STexPic
{
    int32_t mbUsed;     // 1 while the record holds a texture
    int32_t mnSlot;     // its index in gTextures
    char msName[48];
    char msGroup[16];
    uint32_t mnFlags;
};
static_assert(offsetof(STexPic, msName) == 8);
static_assert(offsetof(STexPic, msGroup) == 56);
static_assert(offsetof(STexPic, mnFlags) == 72);
static_assert(sizeof(STexPic) == 76);

// The backend's texture table: a texture's index is its position here,
// counted from 0; its bind id is the index + 1 unless a loader chose one.
constexpr int MAX_TEXTURES = 4096;
extern STexPic* gTextures[MAX_TEXTURES];
extern int gNumTextures;
