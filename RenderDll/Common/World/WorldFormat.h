// World packs (.zlv): resource packs whose named entries hold the records of
// a BSP level. This layer knows the file records, reads each entry in place
// with the entry's size check, and converts little-endian fields through the
// host's byte-order services. The world loader builds its in-memory world
// from what it gives.
#pragma once

#include "RenderDll/Common/Models/EntryRecords.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

class CResFile;

// Entry names (matched without regard to case by the pack).
constexpr char WORLD_ENTRY_HEADER[] = "SHeader";
constexpr char WORLD_ENTRY_TEXINFO[] = "STexInfo";
constexpr char WORLD_ENTRY_LIGHTING[] = "SLighting";
constexpr char WORLD_ENTRY_LIGHTSTYLES[] = "SLStyles";
constexpr char WORLD_ENTRY_LIGHTSTYLEDATA[] = "SLStyleData";
constexpr char WORLD_ENTRY_PLANES[] = "SPlanes";
constexpr char WORLD_ENTRY_BRUSHSIDES[] = "SBrushSides";
constexpr char WORLD_ENTRY_BRUSHES[] = "SBrushes";
constexpr char WORLD_ENTRY_FOG[] = "SFog";
constexpr char WORLD_ENTRY_SURFACES[] = "SSurfaces";
constexpr char WORLD_ENTRY_INDEXES[] = "SIndexes";
constexpr char WORLD_ENTRY_VERTEXES[] = "SVertexes";
constexpr char WORLD_ENTRY_LEAFFACES[] = "SLeafFaces";
constexpr char WORLD_ENTRY_MODELS[] = "SModels";
constexpr char WORLD_ENTRY_LEAFBRUSHES[] = "SLeafBrushes";
constexpr char WORLD_ENTRY_LEAFS[] = "SLeafs";
constexpr char WORLD_ENTRY_NODES[] = "SNodes";
constexpr char WORLD_ENTRY_VISIBILITY[] = "SVisibility";
constexpr char WORLD_ENTRY_GRIDPOINTS[] = "SGridPoints";
constexpr char WORLD_ENTRY_OBJECTS[] = "SObjects";

constexpr uint32_t WORLD_MAGIC = 0x5053425Au;  // "ZBSP" as a little-endian word
constexpr int32_t WORLD_VERSION = 50;

constexpr int WORLD_LIGHTMAP_SIZE = 128;                                     // texels a side
constexpr int WORLD_LIGHTMAP_BYTES = WORLD_LIGHTMAP_SIZE * WORLD_LIGHTMAP_SIZE * 3;  // stored RGB
// Lightmap blocks the backends keep per world.
constexpr int WORLD_MAX_LIGHTMAPS = 512;
// Bytes of each decoded visibility row buffer, and the clusters it holds.
constexpr int WORLD_VIS_ROW_BUFFER = 32000;
constexpr int WORLD_MAX_CLUSTERS = WORLD_VIS_ROW_BUFFER * 8;
// Light-grid cell size along x, y, z.
constexpr float WORLD_GRID_CELL[3] = {64.0f, 64.0f, 128.0f};

// Surface types.
enum
{
    WORLD_SURF_PLANAR = 1,
    WORLD_SURF_PATCH = 2,
    WORLD_SURF_TRIMESH = 3,
    WORLD_SURF_EFFECT = 4,
};

// The file records, 32-bit little-endian layouts. The readers below hand
// them out converted to host byte order.
#pragma pack(push, 4)
struct SWorldFileHeader
{
    uint32_t mnMagic;
    int32_t mnVersion;
};

struct SWorldFileTexInfo
{
    float mVecs[2][4];  // s axis (x, y, z, offset), then t axis
    int32_t mnFlags;    // 0x4 sky
    int32_t mnUnused;
    char mszName[36];   // effector name
};

struct SWorldFileLightStyle
{
    int32_t mnStyle;
    int32_t mnX;  // rectangle in its surface's lightmap (texels)
    int32_t mnY;
    int32_t mnWidth;
    int32_t mnHeight;
    int32_t mnDataOffset;  // in SLStyleData: width x height RGB texels, row by row
};

struct SWorldFilePlane
{
    float mNormal[3];
    float mfDist;
    int32_t mnType;  // low byte: 0, 1, 2 axial, 3 other
};

struct SWorldFileBrushSide
{
    int32_t mnPlane;
    int32_t mnTexInfo;  // negative: the built-in "Clip" texture info
};

struct SWorldFileBrush
{
    int32_t mnFirstSide;
    int32_t mnSides;  // low byte
    int32_t mnFlags;  // 0x40000 sound environment
};

struct SWorldFileFog
{
    char mszName[64];  // effector name
    int32_t mnBrush;   // first six sides: -x, +x, -y, +y, -z, +z
    int32_t mnVisibleSide;
};

struct SWorldFileSurface
{
    int32_t mnTexInfo;
    int32_t mnFog;  // -1 none
    int32_t mnType;
    int32_t mnFirstVertex;
    int32_t mnVertexes;
    int32_t mnFirstIndex;
    int32_t mnIndexes;
    int32_t mnFirstVertex2;
    int32_t mnVertexes2;
    int32_t mnFirstIndex2;
    int32_t mnIndexes2;  // non-zero: a planar polygon takes the second set
    int32_t mnLightmap;  // negative: none
    int32_t mnLightmapX;
    int32_t mnLightmapY;
    int32_t mnLightmapWidth;
    int32_t mnLightmapHeight;
    float mLightmapOrigin[3];  // triangle mesh: centre of its bounding sphere
    float mLightmapS[3];       // patch, triangle mesh: bounds minimum
    float mLightmapT[3];       // patch, triangle mesh: bounds maximum
    float mNormal[3];          // triangle mesh: [0] radius of its bounding sphere
    int32_t mnLightStyles;     // negative counts as 0
    int32_t mnFirstLightStyle;
    int32_t mnFlags;  // non-zero: texture coordinates stay unscaled
    int32_t mnPlane;
    int32_t mnPatchWidth;
    int32_t mnPatchHeight;
};

struct SWorldFileVertex
{
    float mXyz[3];
    float mSt[2];
    float mLightSt[2];
    float mNormal[3];
    uint8_t mColor[4];  // R, G, B, A
};

struct SWorldFileModel
{
    float mMins[3];
    float mMaxs[3];
    float mOrigin[3];
    int32_t mnFirstSurface;
    int32_t mnSurfaces;
    int32_t mnValue;  // kept, not used by the driver
    int32_t mnUnused[2];
};

struct SWorldFileLeaf
{
    int32_t mnCluster;  // -1 none
    int32_t mnArea;
    int32_t mMins[3];
    int32_t mMaxs[3];
    int32_t mnFirstLeafFace;
    int32_t mnLeafFaces;
    int16_t mnValue0;  // kept, not used by the driver
    int16_t mnValue1;
    int32_t mnContents;  // never -1: that marks nodes in memory
};

struct SWorldFileNode
{
    int32_t mnPlane;
    int32_t mChildren[2];  // front, back: >= 0 a node, c < 0 leaf -(c + 1)
    int32_t mMins[3];
    int32_t mMaxs[3];
};

struct SWorldFileGridPoint
{
    uint8_t mAmbient[3];
    uint8_t mDirected[3];
    uint8_t mDirection[2];  // 1/256 of a turn each
};
#pragma pack(pop)

static_assert(sizeof(SWorldFileHeader) == 8);
static_assert(sizeof(SWorldFileTexInfo) == 76);
static_assert(offsetof(SWorldFileTexInfo, mnFlags) == 32);
static_assert(offsetof(SWorldFileTexInfo, mszName) == 40);
static_assert(sizeof(SWorldFileLightStyle) == 24);
static_assert(offsetof(SWorldFileLightStyle, mnDataOffset) == 20);
static_assert(sizeof(SWorldFilePlane) == 20);
static_assert(offsetof(SWorldFilePlane, mnType) == 16);
static_assert(sizeof(SWorldFileBrushSide) == 8);
static_assert(sizeof(SWorldFileBrush) == 12);
static_assert(offsetof(SWorldFileBrush, mnFlags) == 8);
static_assert(sizeof(SWorldFileFog) == 72);
static_assert(offsetof(SWorldFileFog, mnBrush) == 64);
static_assert(sizeof(SWorldFileSurface) == 136);
static_assert(offsetof(SWorldFileSurface, mnIndexes2) == 40);
static_assert(offsetof(SWorldFileSurface, mnLightmap) == 44);
static_assert(offsetof(SWorldFileSurface, mLightmapOrigin) == 64);
static_assert(offsetof(SWorldFileSurface, mLightmapS) == 76);
static_assert(offsetof(SWorldFileSurface, mLightmapT) == 88);
static_assert(offsetof(SWorldFileSurface, mNormal) == 100);
static_assert(offsetof(SWorldFileSurface, mnLightStyles) == 112);
static_assert(offsetof(SWorldFileSurface, mnPlane) == 124);
static_assert(offsetof(SWorldFileSurface, mnPatchWidth) == 128);
static_assert(offsetof(SWorldFileSurface, mnPatchHeight) == 132);
static_assert(sizeof(SWorldFileVertex) == 44);
static_assert(offsetof(SWorldFileVertex, mSt) == 12);
static_assert(offsetof(SWorldFileVertex, mLightSt) == 20);
static_assert(offsetof(SWorldFileVertex, mNormal) == 28);
static_assert(offsetof(SWorldFileVertex, mColor) == 40);
static_assert(sizeof(SWorldFileModel) == 56);
static_assert(offsetof(SWorldFileModel, mnFirstSurface) == 36);
static_assert(offsetof(SWorldFileModel, mnValue) == 44);
static_assert(sizeof(SWorldFileLeaf) == 48);
static_assert(offsetof(SWorldFileLeaf, mMins) == 8);
static_assert(offsetof(SWorldFileLeaf, mnFirstLeafFace) == 32);
static_assert(offsetof(SWorldFileLeaf, mnValue0) == 40);
static_assert(offsetof(SWorldFileLeaf, mnValue1) == 42);
static_assert(offsetof(SWorldFileLeaf, mnContents) == 44);
static_assert(sizeof(SWorldFileNode) == 36);
static_assert(offsetof(SWorldFileNode, mChildren) == 4);
static_assert(offsetof(SWorldFileNode, mMins) == 12);
static_assert(offsetof(SWorldFileNode, mMaxs) == 24);
static_assert(sizeof(SWorldFileGridPoint) == 8);

// Conversion of one record from file to host byte order, in place. Names
// that fill their field get a NUL in its last byte.
void fWorldConvert(SWorldFileHeader& rRecord);
void fWorldConvert(SWorldFileTexInfo& rRecord);
void fWorldConvert(SWorldFileLightStyle& rRecord);
void fWorldConvert(SWorldFilePlane& rRecord);
void fWorldConvert(SWorldFileBrushSide& rRecord);
void fWorldConvert(SWorldFileBrush& rRecord);
void fWorldConvert(SWorldFileFog& rRecord);
void fWorldConvert(SWorldFileSurface& rRecord);
void fWorldConvert(SWorldFileVertex& rRecord);
void fWorldConvert(SWorldFileModel& rRecord);
void fWorldConvert(SWorldFileLeaf& rRecord);
void fWorldConvert(SWorldFileNode& rRecord);
void fWorldConvert(SWorldFileGridPoint& rRecord);
void fWorldConvert(int32_t& rnValue);

// The bytes of one entry; {null, 0} when the entry is missing or empty.
using SWorldEntry = SPackEntry;

// The whole records of an entry, read in place, each copy converted to host
// byte order.
struct SWorldFixUp
{
    template <class T>
    void operator()(T& rRecord) const
    {
        fWorldConvert(rRecord);
    }
};
template <class T>
using TWorldRecords = TEntryRecords<T, SWorldFixUp>;

using TWorldIndexes = TWorldRecords<int32_t>;

// Header checks, each a level-3 log line with the model's name: missing or
// not 8 bytes, wrong magic, wrong version. True when the header is good.
bool fWorldReadHeader(const SWorldEntry& Entry, const char* szModel, SWorldFileHeader* pHeader = nullptr);

// Entry readers with their size checks: a length that is no multiple of the
// record size reports "CModelBsp::mfLoad...: funny data size in resource
// <model>" through the fatal service; the whole records are read all the same.
TWorldRecords<SWorldFileTexInfo> fWorldReadTexInfos(const SWorldEntry& Entry, const char* szModel);
// Both entries must hold data for any style to be read.
TWorldRecords<SWorldFileLightStyle> fWorldReadLightStyles(const SWorldEntry& Styles, const SWorldEntry& Data,
                                                          const char* szModel);
TWorldRecords<SWorldFilePlane> fWorldReadPlanes(const SWorldEntry& Entry, const char* szModel);
TWorldRecords<SWorldFileBrushSide> fWorldReadBrushSides(const SWorldEntry& Entry, const char* szModel);
TWorldRecords<SWorldFileBrush> fWorldReadBrushes(const SWorldEntry& Entry, const char* szModel);
TWorldRecords<SWorldFileFog> fWorldReadFogs(const SWorldEntry& Entry, const char* szModel);
TWorldRecords<SWorldFileSurface> fWorldReadSurfaces(const SWorldEntry& Entry, const char* szModel);
TWorldIndexes fWorldReadLeafFaces(const SWorldEntry& Entry, const char* szModel);
TWorldRecords<SWorldFileModel> fWorldReadModels(const SWorldEntry& Entry, const char* szModel);
TWorldIndexes fWorldReadLeafBrushes(const SWorldEntry& Entry, const char* szModel);
TWorldRecords<SWorldFileLeaf> fWorldReadLeafs(const SWorldEntry& Entry, const char* szModel);
TWorldRecords<SWorldFileNode> fWorldReadNodes(const SWorldEntry& Entry, const char* szModel);
// No size check: the whole records.
inline TWorldIndexes fWorldReadIndexes(const SWorldEntry& Entry) { return TWorldIndexes(Entry); }
inline TWorldRecords<SWorldFileVertex> fWorldReadVertexes(const SWorldEntry& Entry)
{
    return TWorldRecords<SWorldFileVertex>(Entry);
}
// Lightmaps of 49152 bytes (128 x 128 RGB); a remainder is ignored.
inline int fWorldLightmapCount(const SWorldEntry& Entry) { return Entry.mnLength / WORLD_LIGHTMAP_BYTES; }

// The light grid laid over submodel 0's bounds as loaded (the file's bounds
// grown by 1.0 on every side).
struct SWorldGridLayout
{
    float mOrigin[3];
    int mCounts[3];
    int mnPoints;  // 0 when the bounds give no grid
};
SWorldGridLayout fWorldGridLayout(const float* pMins, const float* pMaxs);
// The layout of a world: over submodel 0 of the file (no grid without one).
SWorldGridLayout fWorldGridLayout(const TWorldRecords<SWorldFileModel>& Models);
// The grid points, or none: a present entry whose length is not 8 bytes a
// point logs "Light grid mismatch" at level 3.
TWorldRecords<SWorldFileGridPoint> fWorldReadGridPoints(const SWorldEntry& Entry, const SWorldGridLayout& Layout);

// Visibility: the cluster count and the two row offsets of each cluster,
// converted on access. Use fWorldCheckVisibility before trusting them.
class CWorldVisibility
{
public:
    CWorldVisibility() = default;
    explicit CWorldVisibility(const SWorldEntry& Entry) : mEntry(Entry) {}

    bool mfPresent() const { return mEntry.mnLength > 0; }
    const SWorldEntry& mfEntry() const { return mEntry; }
    int mfClusters() const;  // 0 when the entry is shorter than its count
    // Row offset of a cluster: set 0 visible, 1 hearable.
    int mfRowOffset(int nCluster, int nSet) const;

private:
    SWorldEntry mEntry;
};
// Bytes of one decoded row for n clusters.
inline int fWorldVisRowBytes(int nClusters) { return (nClusters + 7) / 8; }
// Converts the header of a copy of the visibility entry in place (the
// copy's length must have passed fWorldCheckVisibility).
void fWorldConvertVisibilityHeader(uint8_t* pCopy);

// Shift and rescale of one stored RGB colour (lightmap texels, grid
// colours): each component shifted left by nShift (right when negative);
// when one exceeds 255 all three are scaled so the largest becomes 255.
void fWorldShiftColor(uint8_t* pRgb, int nShift);
// The same for nCount colours stored nStride bytes apart.
void fWorldShiftColors(uint8_t* pRgb, int nCount, int nStride, int nShift);
// Stored RGB texels to RGBA (alpha 255), shifted and rescaled; red and blue
// exchanged when bSwap.
void fWorldConvertTexels(const uint8_t* pIn, uint8_t* pOut, int nTexels, int nShift, bool bSwap);
