// The records of the world in memory. The front end walks them every frame
// and the host reads several of them in place: field order and sizes are
// binding.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Geometry/MathLib.h"
#include "RenderDll/Common/World/WorldFog.h"
#include "RenderDll/Common/World/WorldFormat.h"
#include "RenderDll/Common/World/WorldSurface.h"

struct SEffector;
struct SPatchCollide;

enum : int32_t
{
    WTI_SKY = 0x4,  // SWorldTexInfo::mnFlags
};

struct SWorldTexInfo
{
    int32_t mnUnused;
    float mVecs[2][4];  // s axis x, y, z, offset; then the t axis
    int32_t mnFlags;    // WTI_...
    char* mszName;      // own copy (new[])
    SEffector* mpEffector;  // set after load
};

struct SWorldBrushSide
{
    SPlane* mpPlane;
    SWorldTexInfo* mpTexInfo;  // into the texture infos, or gClipTexInfo
};

struct SWorldBrush
{
    int32_t mnFlags;
    int32_t mnFirstSide;
    uint8_t mnNumSides;
    int32_t mnSoundEnv;  // brushes with flag 0x40000 only, else 0
};

// The texture info of brush sides whose stored number is negative: "Clip",
// flags 0.
extern SWorldTexInfo gClipTexInfo;

struct SWorldModel
{
    float mMins[3];  // grown by 1.0
    float mMaxs[3];
    float mOrigin[3];
    float mfRadius;
    int32_t mnFirstSurface;
    int32_t mnUnused;
    int32_t mnNumSurfaces;
    int32_t mnStored44;
};

struct SWorldNode;

// Nodes and leaves share their first fields: mnContents of a node is the
// marker WORLD_NODE_MARKER, of a leaf never.
constexpr int32_t WORLD_NODE_MARKER = -1;

struct SWorldLeaf
{
    int32_t mnContents;
    int32_t mnVisFrame;
    float mMins[3];
    float mMaxs[3];
    SWorldNode* mpParent;
    int32_t mnCluster;  // -1 none
    int32_t mnArea;
    SWorldSurface** mpFirstLeafFace;
    int32_t mnNumLeafFaces;
    int16_t mnStored[2];
    int32_t mnNumPatches;
    SPatchCollide** mpPatches;
    int32_t mnUnused;
};

struct SWorldNode
{
    int32_t mnContents;  // WORLD_NODE_MARKER
    int32_t mnVisFrame;
    float mMins[3];
    float mMaxs[3];
    SWorldNode* mpParent;  // null at the root
    SPlane* mpPlane;
    SWorldNode* mpChildren[2];  // front, back: a node or a leaf (fWorldAsLeaf)
    int32_t mnChildNums[2];     // as stored: node, or leaf -(n + 1)
};

inline bool fWorldIsNode(const SWorldNode* pNode) { return pNode->mnContents == WORLD_NODE_MARKER; }
inline SWorldLeaf* fWorldAsLeaf(SWorldNode* pNode) { return reinterpret_cast<SWorldLeaf*>(pNode); }

// Not used by the driver; kept zero-filled for the host.
struct SWorldArea
{
    int32_t mnFirst;
    int32_t mnCount;
};

// The copied visibility block after its header was converted: the cluster
// count, then a visible-set and a hearable-set row offset per cluster.
struct SWorldVisHeader
{
    int32_t mnNumClusters;
};

enum EWorldVisSet
{
    WVS_VISIBLE = 0,
    WVS_HEARABLE = 1,
};

// Row offset of a cluster in the block (0 <= nCluster < mnNumClusters).
inline int32_t fWorldVisRowOffset(const SWorldVisHeader* pHeader, int nCluster, EWorldVisSet eSet)
{
    return (&pHeader->mnNumClusters)[1 + nCluster * 2 + eSet];
}

using SWorldGridPoint = SWorldFileGridPoint;

static_assert(sizeof(SWorldTexInfo) == 48);
static_assert(offsetof(SWorldTexInfo, mnFlags) == 36);
static_assert(offsetof(SWorldTexInfo, mszName) == 40);
static_assert(sizeof(SWorldBrushSide) == 8);
static_assert(sizeof(SWorldBrush) == 16);
static_assert(offsetof(SWorldBrush, mnSoundEnv) == 12);
static_assert(sizeof(SWorldModel) == 56);
static_assert(offsetof(SWorldModel, mnFirstSurface) == 40);
static_assert(offsetof(SWorldModel, mnNumSurfaces) == 48);
static_assert(sizeof(SWorldLeaf) == 68);
static_assert(offsetof(SWorldLeaf, mpParent) == 32);
static_assert(offsetof(SWorldLeaf, mnCluster) == 36);
static_assert(offsetof(SWorldLeaf, mpFirstLeafFace) == 44);
static_assert(offsetof(SWorldLeaf, mnStored) == 52);
static_assert(offsetof(SWorldLeaf, mnNumPatches) == 56);
static_assert(offsetof(SWorldLeaf, mpPatches) == 60);
static_assert(sizeof(SWorldNode) == 56);
static_assert(offsetof(SWorldNode, mpParent) == offsetof(SWorldLeaf, mpParent));
static_assert(offsetof(SWorldNode, mpPlane) == 36);
static_assert(offsetof(SWorldNode, mpChildren) == 40);
static_assert(offsetof(SWorldNode, mnChildNums) == 48);
static_assert(sizeof(SWorldLightStyle) == 40);
static_assert(offsetof(SWorldLightStyle, mnX) == 16);
static_assert(offsetof(SWorldLightStyle, mpData) == 32);
static_assert(sizeof(SWorldArea) == 8);
static_assert(sizeof(SWorldGridPoint) == 8);
