// Motion models (.zmd): resource packs whose named entries hold a skinned,
// bone-animated model. This layer knows the file records, reads each entry
// in place with its size test against the header's counts, and decodes the
// three bone layouts. Numbers are little-endian and read as stored; the
// file's axes are kept (the loader converts them).
#pragma once

#include "RenderDll/Common/Models/EntryRecords.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

class CResFile;

// Entry names, in the order the loader reads them.
constexpr char MOTION_ENTRY_INFO[] = "MModelInfo";
constexpr char MOTION_ENTRY_VERTEXES[] = "MVertexes";
constexpr char MOTION_ENTRY_TEXCOORDS[] = "MTexCoords";
constexpr char MOTION_ENTRY_BONES[] = "MBones";
constexpr char MOTION_ENTRY_BONE_EFFECTORS[] = "MBoneEffectors";
constexpr char MOTION_ENTRY_NAME_EFFECTORS[] = "MNameEffectors";
constexpr char MOTION_ENTRY_FACES[] = "MFaces";
constexpr char MOTION_ENTRY_CHILDS[] = "MChilds";
constexpr char MOTION_ENTRY_PARENTS[] = "MParents";
constexpr char MOTION_ENTRY_WEIGHTS[] = "MWeights";
constexpr char MOTION_ENTRY_JOINTS[] = "MJoints";
constexpr char MOTION_ENTRY_RENDCMDS[] = "MRendCmds";
constexpr char MOTION_ENTRY_DEPENDS[] = "MDepends";

constexpr uint32_t MOTION_VERSION = 1;
// Header lengths: the short one gives bone format 0 and has no effector entries.
constexpr int MOTION_HEADER_SHORT = 164;
constexpr int MOTION_HEADER_LONG = 168;
constexpr int MOTION_FORMATS = 3;
constexpr int MOTION_NAME_SIZE = 64;

// Levels of detail next to a model: "<path without extension>_<n>.zmd", n = 1..15.
constexpr int MOTION_MAX_LEVELS = 15;

// Scratch limits of part building and deformation: vertices of a bone that
// is deformed, corner entries and index words of one bone, joints of a model.
constexpr int MOTION_MAX_DEFORM_VERTEXES = 1024;
constexpr int MOTION_MAX_PART_CORNERS = 65536;
constexpr int MOTION_MAX_PART_INDEXES = 65536;
constexpr int MOTION_MAX_JOINTS = 1024;

// Vertex flags.
constexpr uint32_t MOTION_VERTEX_EDGE = 0x20;
// Bone flags as stored.
constexpr uint32_t MOTION_BONE_NO_BOUNDS = 0x1;
constexpr uint32_t MOTION_BONE_CLEARED_ON_LOAD = 0x2;
// Bone matrix flags: bits 0-2 rotation order 1..6, bit 3 translation.
constexpr uint32_t MOTION_MATRIX_ORDER_MASK = 0x7;
constexpr uint32_t MOTION_MATRIX_TRANSLATE = 0x8;
// Joint side flags.
constexpr uint32_t MOTION_JOINT_CHILD = 0x1;
constexpr int MOTION_MAX_DEPEND_BONES = 4;

#pragma pack(push, 4)
// "MModelInfo": 168 bytes; a 164-byte header ends before mnBoneEffectorBytes
// (read as 0 then).
struct SMotionFileHeader
{
    uint8_t mReserved[64];
    uint32_t mnVersion;
    int16_t mnVertexes;
    int16_t mnTexCoords;
    int16_t mnBones;
    int16_t mnFaces;
    int16_t mnChilds;
    int16_t mnParents;
    int16_t mnWeights;
    int16_t mnReserved82;
    int16_t mnJoints;
    int16_t mnDepends;
    int32_t mnRendCmds;                   // words
    char mszEffector[MOTION_NAME_SIZE];   // default effector, empty for none
    int16_t mnRoot;                       // index into MChilds of the root bone's number
    int16_t mnReserved158;
    float mfScale;                        // 0 means 1.0
    int16_t mnBoneEffectorBytes;
    int16_t mnEffectorNames;
};

struct SMotionFileVertex
{
    float mPosition[3];  // in the owning bone's frame
    float mNormal[3];
    uint32_t mReserved[3];
    uint32_t mnFlags;  // MOTION_VERTEX_EDGE
};

struct SMotionFileTexCoord
{
    float mfS;
    float mfT;  // the loader keeps 1 - t
};

struct SMotionFileEffectorName
{
    char mszName[MOTION_NAME_SIZE];
};

struct SMotionFileFace
{
    uint16_t mVertexes[3];   // model-wide, inside the owning bone's range
    uint16_t mTexCoords[3];
    uint32_t mnValue;        // copied with the face
};

struct SMotionFileWeight
{
    int16_t mnVertex;  // within the owning bone's vertex range
    int16_t mnReserved;
    float mfWeight;
};

struct SMotionFileJoint
{
    uint32_t mValues[3];  // copied with the joint
    uint8_t mnBoneA;
    uint8_t mnBoneB;
    int16_t mnFirstWeightA;
    int16_t mnFirstWeightB;
    int16_t mnWeightsA;
    int16_t mnWeightsB;
    int16_t mnReserved;
    uint32_t mnFlagsA;  // MOTION_JOINT_CHILD: this side's bone is the child
    uint32_t mnFlagsB;
};

struct SMotionFileDepend
{
    uint16_t mnBones;  // 1..4 bones share the vertex
    uint16_t mVertexes[MOTION_MAX_DEPEND_BONES];  // within each bone's vertex range
    uint8_t mBones[MOTION_MAX_DEPEND_BONES];
};
#pragma pack(pop)

static_assert(sizeof(SMotionFileHeader) == MOTION_HEADER_LONG);
static_assert(offsetof(SMotionFileHeader, mnVersion) == 64);
static_assert(offsetof(SMotionFileHeader, mnVertexes) == 68);
static_assert(offsetof(SMotionFileHeader, mnWeights) == 80);
static_assert(offsetof(SMotionFileHeader, mnJoints) == 84);
static_assert(offsetof(SMotionFileHeader, mnDepends) == 86);
static_assert(offsetof(SMotionFileHeader, mnRendCmds) == 88);
static_assert(offsetof(SMotionFileHeader, mszEffector) == 92);
static_assert(offsetof(SMotionFileHeader, mnRoot) == 156);
static_assert(offsetof(SMotionFileHeader, mfScale) == 160);
static_assert(offsetof(SMotionFileHeader, mnBoneEffectorBytes) == MOTION_HEADER_SHORT);
static_assert(offsetof(SMotionFileHeader, mnEffectorNames) == 166);
static_assert(sizeof(SMotionFileVertex) == 40);
static_assert(offsetof(SMotionFileVertex, mnFlags) == 36);
static_assert(sizeof(SMotionFileTexCoord) == 8);
static_assert(sizeof(SMotionFileEffectorName) == 64);
static_assert(sizeof(SMotionFileFace) == 16);
static_assert(offsetof(SMotionFileFace, mnValue) == 12);
static_assert(sizeof(SMotionFileWeight) == 8);
static_assert(offsetof(SMotionFileWeight, mfWeight) == 4);
static_assert(sizeof(SMotionFileJoint) == 32);
static_assert(offsetof(SMotionFileJoint, mnBoneA) == 12);
static_assert(offsetof(SMotionFileJoint, mnFirstWeightA) == 14);
static_assert(offsetof(SMotionFileJoint, mnWeightsB) == 20);
static_assert(offsetof(SMotionFileJoint, mnFlagsA) == 24);
static_assert(offsetof(SMotionFileJoint, mnFlagsB) == 28);
static_assert(sizeof(SMotionFileDepend) == 14);
static_assert(offsetof(SMotionFileDepend, mVertexes) == 2);
static_assert(offsetof(SMotionFileDepend, mBones) == 10);

// A bone record of any format, decoded.
struct SMotionFileBone
{
    char mszName[MOTION_NAME_SIZE];
    float mPivot[3];    // added to the rest matrix's translation
    float mMins[3];     // box of the bone's vertices in its frame
    float mMaxs[3];
    float mKept[12];    // two vectors and a second box (mins, maxs)
    int32_t mnValue;    // kept as a float
    uint32_t mnFlags;   // MOTION_BONE_*
    int16_t mnFaces;
    int16_t mnFirstFace;
    int16_t mnParents;
    int16_t mnFirstParent;
    int16_t mnChilds;
    int16_t mnFirstChild;
    int16_t mnFirstVertex;
    int16_t mnVertexes;
    int16_t mnRendCmds;       // words
    uint32_t mnFirstRendCmd;  // word index
    uint32_t mnMatrixFlags;   // MOTION_MATRIX_*
    float mRestMatrix[16];    // row-major, translation in the last row
    uint32_t mnEffectors;     // formats 1 and 2, else 0
    uint32_t mnEffectorOffset;  // byte offset into MBoneEffectors
};

// Byte offsets of the fields of a bone record; the name, pivot, box, kept
// data, integer and flags sit at the same offsets in every format.
constexpr int MOTION_BONE_NAME = 0;
constexpr int MOTION_BONE_PIVOT = 64;
constexpr int MOTION_BONE_BOX = 112;
constexpr int MOTION_BONE_KEPT = 136;
constexpr int MOTION_BONE_VALUE = 184;
constexpr int MOTION_BONE_FLAGS = 188;

struct SMotionBoneLayout
{
    int mnSize;
    int mnFaces;
    int mnFirstFace;
    int mnParents;
    int mnFirstParent;
    int mnChilds;
    int mnFirstChild;
    int mnFirstVertex;
    int mnVertexes;
    int mnRendCmds;
    int mnFirstRendCmd;
    int mnMatrixFlags;
    int mnRestMatrix;
    int mnEffectors;  // -1: not in this format
    int mnEffectorOffset;
};

// nFormat 0, 1 or 2.
const SMotionBoneLayout& fMotionBoneLayout(int nFormat);
// The record at pRecord (fMotionBoneLayout(nFormat).mnSize bytes). The name
// gets a NUL in its last byte.
SMotionFileBone fMotionDecodeBone(const uint8_t* pRecord, int nFormat);

// The bytes of one entry; {null, 0} when the entry is missing or empty.
using SMotionEntry = SPackEntry;

// Fix-ups of a record copied from the file: names that fill their field
// get a NUL in its last byte.
template <class T>
void fMotionFinish(T&)
{
}
void fMotionFinish(SMotionFileEffectorName& rRecord);

// The whole records of an entry, read in place, each copy finished.
struct SMotionFixUp
{
    template <class T>
    void operator()(T& rRecord) const
    {
        fMotionFinish(rRecord);
    }
};
template <class T>
using TMotionRecords = TEntryRecords<T, SMotionFixUp>;

using TMotionWords = TMotionRecords<uint16_t>;

// The whole bone records of an entry in one format, decoded on access.
class CMotionBones
{
public:
    CMotionBones() = default;
    CMotionBones(const SMotionEntry& Entry, int nFormat);

    int mfCount() const { return mnCount; }
    int mfFormat() const { return mnFormat; }
    SMotionFileBone operator[](int n) const;  // 0 <= n < mfCount()

private:
    const uint8_t* mpData = nullptr;
    int mnCount = 0;
    int mnFormat = 0;
};

// The bone format of a file: 0 for the short header; for the long one 1 when
// the entry holds exactly nBones records of 292 bytes, else 2 when it holds
// exactly nBones of 324; -1 when neither (format 0: -1 unless
// length / 284 = nBones, a remainder is allowed).
int fMotionBoneFormat(int nHeaderLength, int nBoneBytes, int nBones);

// The header: 164 or 168 bytes with version 1, else "Incorrect ZMD file <%s>"
// at level 3. rnLength receives its length.
bool fMotionReadHeader(const SMotionEntry& Entry, const char* szModel, SMotionFileHeader& rHeader,
                       int& rnLength);

// Every entry of a motion model, as the size tests passed them.
struct SMotionFileEntries
{
    SMotionFileHeader mHeader = {};
    int mnHeaderLength = 0;
    TMotionRecords<SMotionFileVertex> mVertexes;
    TMotionRecords<SMotionFileTexCoord> mTexCoords;
    CMotionBones mBones;  // its format is the file's
    SMotionEntry mBoneEffectors;  // bytes, each an index into mEffectorNames
    TMotionRecords<SMotionFileEffectorName> mEffectorNames;
    TMotionRecords<SMotionFileFace> mFaces;
    TMotionWords mChilds;
    TMotionWords mParents;
    TMotionRecords<SMotionFileWeight> mWeights;
    TMotionRecords<SMotionFileJoint> mJoints;
    TMotionWords mRendCmds;
    TMotionRecords<SMotionFileDepend> mDepends;
};

// Where the entries come from: the bytes of an entry by name.
typedef SMotionEntry (*TfMotionEntrySource)(void* pContext, const char* szName);

// Reads the entries in the loader's order with their size tests; the first
// that fails logs its "Incorrect size of ... in file <%s>\n" line at level 3
// and the read stops there (false). Then the cross references are checked
// (fMotionCheckEntries); the first fault also gives false. The entries read
// up to a failure are set.
bool fMotionReadEntries(TfMotionEntrySource pfSource, void* pContext, const char* szModel,
                        SMotionFileEntries& rEntries);
// From an open pack: the bytes stay the pack's, valid while it is open.
bool fMotionReadEntries(CResFile& Pack, const char* szModel, SMotionFileEntries& rEntries);
