// Writer of world packs (.zlv): the records of every entry, given in host
// byte order, encoded little-endian into a ZPCK resource pack.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "RenderDll/Common/World/WorldFormat.h"
#include "tools/packs/PackBytes.h"

// One decoded visibility row: one bit per cluster, (clusters + 7) / 8 bytes.
using TWorldVisRow = std::vector<uint8_t>;

struct SWorldVisibilityDesc
{
    int mnClusters = 0;  // 0: no SVisibility entry
    // One row per cluster; a cluster without a row of a set sees every cluster.
    std::vector<TWorldVisRow> mVisible;
    std::vector<TWorldVisRow> mHearable;
};

// A whole level. Entries without data are left out of the pack; the header
// is always written.
struct SWorldPackDesc
{
    SWorldFileHeader mHeader = {WORLD_MAGIC, WORLD_VERSION};
    std::vector<SWorldFileTexInfo> mTexInfos;
    TPackBytes mLighting;  // 128 x 128 RGB texels a lightmap
    std::vector<SWorldFileLightStyle> mLightStyles;
    TPackBytes mLightStyleData;
    std::vector<SWorldFilePlane> mPlanes;
    std::vector<SWorldFileBrushSide> mBrushSides;
    std::vector<SWorldFileBrush> mBrushes;
    std::vector<SWorldFileFog> mFogs;
    std::vector<SWorldFileSurface> mSurfaces;
    std::vector<int32_t> mIndexes;
    std::vector<SWorldFileVertex> mVertexes;
    std::vector<int32_t> mLeafFaces;
    std::vector<SWorldFileModel> mModels;
    std::vector<int32_t> mLeafBrushes;
    std::vector<SWorldFileLeaf> mLeafs;
    std::vector<SWorldFileNode> mNodes;
    SWorldVisibilityDesc mVisibility;
    std::vector<SWorldFileGridPoint> mGridPoints;
    std::string mObjects;  // entity text, stored without a NUL
};

struct SWorldPackEntry
{
    std::string mName;
    TPackBytes mBytes;
};

// The encoded entries, in the loader's order. bSwapBytes stores every
// multi-byte field in the other byte order: the file as a host whose
// byte-order services swap would see it.
std::vector<SWorldPackEntry> fWorldPackEntries(const SWorldPackDesc& Desc, bool bSwapBytes = false);
// The bytes of one entry (empty when it has no data).
TPackBytes fWorldPackEntry(const SWorldPackDesc& Desc, const std::string& Name, bool bSwapBytes = false);

// A ZPCK pack of the entries, stored or LZSS-packed.
TPackBytes fWorldPackFromEntries(const std::vector<SWorldPackEntry>& Entries, bool bPacked = false);
TPackBytes fWorldBuildPack(const SWorldPackDesc& Desc, bool bPacked = false);
bool fWorldWritePack(const std::string& Path, const SWorldPackDesc& Desc, bool bPacked = false);

// Lists surface nSurface last in the first empty leaf (cluster not -1)
// whose bounds hold the point; that leaf's face list moves to the end of the
// leaf-face array. False when no such leaf exists.
bool fWorldListInLeaf(SWorldPackDesc& rPack, const float* pPoint, int32_t nSurface);

// Light-grid points along x, y, z over submodel 0's bounds as the loader
// lays them out (grown by 1.0 on every side, cells of 64 x 64 x 128).
void fWorldGridCounts(const SWorldFileModel& World, int* pCounts);

// Copies a name into a fixed field (cut to leave its NUL).
template <size_t N>
void fWorldSetName(char (&szField)[N], const std::string& Name)
{
    std::memset(szField, 0, N);
    Name.copy(szField, N - 1);
}
