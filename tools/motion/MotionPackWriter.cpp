/*
 * Encodes the records of a motion pack into bytes and stores them as named entries of a resource
 * pack. fMotionPackEntries gathers one entry per record kind: fEncodeAll walks the kinds of fixed
 * size, while bones go through fMotionEncodeBone because their layout depends on the format. The
 * encoders put each field at a Layout offset into a buffer of zeros, so bytes without a field stay
 * 0. Header counts are written as they stand, so fMotionSetCounts has to run after the last record
 * is added and before anything is encoded.
 */
#include "tools/motion/MotionPackWriter.h"

#include "tools/packs/ZpckWriter.h"

namespace
{
// The byte layout of every record as the file format documents it. The
// offsets are written out here, not taken from the driver's records or its
// bone layout table: a field the driver reads from another place reads back
// wrong.
namespace Layout
{
// Offsets count from the start of the entry. The gaps at 82 and 158 are the reserved words, which
// fEncodeHeader writes as the offset before them plus 2.
constexpr int HEADER_VERSION = 64, HEADER_VERTEXES = 68, HEADER_TEXCOORDS = 70, HEADER_BONES = 72,
              HEADER_FACES = 74, HEADER_CHILDS = 76, HEADER_PARENTS = 78, HEADER_WEIGHTS = 80, HEADER_JOINTS = 84,
              HEADER_DEPENDS = 86, HEADER_RENDCMDS = 88, HEADER_EFFECTOR = 92, HEADER_ROOT = 156, HEADER_SCALE = 160,
              HEADER_BONE_EFFECTOR_BYTES = 164, HEADER_EFFECTOR_NAMES = 166;
// Position and normal take 12 bytes each, and the 12 bytes from 24 up to the flags at 36 are the
// reserved ones.
constexpr int VERTEX_SIZE = 40, VERTEX_POSITION = 0, VERTEX_NORMAL = 12, VERTEX_FLAGS = 36;
constexpr int TEXCOORD_SIZE = 8, TEXCOORD_S = 0, TEXCOORD_T = 4;
constexpr int NAME_SIZE = 64;
constexpr int FACE_SIZE = 16, FACE_VERTEXES = 0, FACE_TEXCOORDS = 6, FACE_VALUE = 12;
constexpr int WEIGHT_SIZE = 8, WEIGHT_VERTEX = 0, WEIGHT_VALUE = 4;
constexpr int JOINT_SIZE = 32, JOINT_VALUES = 0, JOINT_BONE_A = 12, JOINT_BONE_B = 13, JOINT_FIRST_A = 14,
              JOINT_FIRST_B = 16, JOINT_COUNT_A = 18, JOINT_COUNT_B = 20, JOINT_FLAGS_A = 24, JOINT_FLAGS_B = 28;
// The vertex numbers fill bytes 2 to 9 and the bone numbers 10 to 13, which leaves room for four
// of each.
constexpr int DEPEND_SIZE = 14, DEPEND_COUNT = 0, DEPEND_VERTEXES = 2, DEPEND_BONES = 10;
// Bone fields shared by the three formats.
constexpr int BONE_NAME = 0, BONE_PIVOT = 64, BONE_BOX = 112, BONE_KEPT = 136, BONE_VALUE = 184, BONE_FLAGS = 188;

// Per bone format: size, face count, first face, parent count, first
// parent, child count, first child, first vertex, vertex count, command
// words, first command, matrix flags, rest matrix, effector count and
// effector offset (-1: not in the format).
struct SBoneFormat
{
    // Offsets count from the start of the bone record, and the order of the members must match the
    // columns of BONE_FORMATS, which is filled by position.
    int mnSize, mnFaces, mnFirstFace, mnParents, mnFirstParent, mnChilds, mnFirstChild, mnFirstVertex, mnVertexes,
        mnRendCmds, mnFirstRendCmd, mnMatrixFlags, mnRestMatrix, mnEffectors, mnEffectorOffset;
};
// The row is the format number. Format 1 is format 0 with two effector words added at 284, right
// after the 64-byte matrix at 220. In format 2 the fields from the face count on sit further back,
// so no offset of theirs can be shared.
constexpr SBoneFormat BONE_FORMATS[3] = {
    {284, 192, 194, 196, 198, 200, 202, 204, 206, 208, 212, 216, 220, -1, -1},
    {292, 192, 194, 196, 198, 200, 202, 204, 206, 208, 212, 216, 220, 284, 288},
    {324, 196, 204, 212, 214, 216, 218, 220, 222, 224, 232, 248, 252, 316, 320},
};
}  // namespace Layout

// The type of Value decides how many bytes are written, so the width of the record's field has to
// match the layout; an array goes in whole. memcpy works at offsets that are not aligned for T.
// The offset is not checked, so the buffer must already reach nOffset + sizeof(T).
template <class T>
void fPut(TPackBytes& Bytes, size_t nOffset, const T& Value)
{
    std::memcpy(Bytes.data() + nOffset, &Value, sizeof(T));
}

// Each record into nSize bytes by pfEncode(bytes of the record, record).
template <class T, class TfEncode>
TPackBytes fEncodeAll(const std::vector<T>& Records, int nSize, TfEncode pfEncode)
{
    // The size is set once up front because the encoders write in place and never grow the buffer.
    // No records give an empty buffer, which fMotionPackEntries then leaves out.
    TPackBytes Bytes(Records.size() * static_cast<size_t>(nSize), 0);
    for (size_t i = 0; i < Records.size(); ++i)
        pfEncode(Bytes, i * static_cast<size_t>(nSize), Records[i]);
    return Bytes;
}

// Each word is a record of 2 bytes, so the child, parent and command lists can share fEncodeAll.
TPackBytes fEncodeWords(const std::vector<uint16_t>& Words)
{
    return fEncodeAll(Words, 2, [](TPackBytes& B, size_t o, uint16_t n) { fPut(B, o, n); });
}

TPackBytes fEncodeHeader(const SMotionPackDesc& Desc)
{
    using namespace Layout;
    const SMotionFileHeader& H = Desc.mHeader;
    // The length has to be at least 164, since the scale at 160 is written in either case and ends
    // there.
    TPackBytes Bytes(static_cast<size_t>(Desc.mnHeaderLength), 0);
    std::memcpy(Bytes.data(), H.mReserved, sizeof(H.mReserved));
    fPut(Bytes, HEADER_VERSION, H.mnVersion);
    fPut(Bytes, HEADER_VERTEXES, H.mnVertexes);
    fPut(Bytes, HEADER_TEXCOORDS, H.mnTexCoords);
    fPut(Bytes, HEADER_BONES, H.mnBones);
    fPut(Bytes, HEADER_FACES, H.mnFaces);
    fPut(Bytes, HEADER_CHILDS, H.mnChilds);
    fPut(Bytes, HEADER_PARENTS, H.mnParents);
    fPut(Bytes, HEADER_WEIGHTS, H.mnWeights);
    fPut(Bytes, HEADER_WEIGHTS + 2, H.mnReserved82);
    fPut(Bytes, HEADER_JOINTS, H.mnJoints);
    fPut(Bytes, HEADER_DEPENDS, H.mnDepends);
    fPut(Bytes, HEADER_RENDCMDS, H.mnRendCmds);
    fPut(Bytes, HEADER_EFFECTOR, H.mszEffector);
    fPut(Bytes, HEADER_ROOT, H.mnRoot);
    fPut(Bytes, HEADER_ROOT + 2, H.mnReserved158);
    fPut(Bytes, HEADER_SCALE, H.mfScale);
    // The last effector word ends at 166 + 2 = 168. A 164-byte header fails this test, and both
    // words are left out rather than written past its end.
    if (Desc.mnHeaderLength >= HEADER_EFFECTOR_NAMES + 2)
    {
        fPut(Bytes, HEADER_BONE_EFFECTOR_BYTES, H.mnBoneEffectorBytes);
        fPut(Bytes, HEADER_EFFECTOR_NAMES, H.mnEffectorNames);
    }
    return Bytes;
}

// Record sizes differ by format, so each bone is encoded into a buffer of its own and appended;
// all bones of a model share the one format.
TPackBytes fEncodeBones(const SMotionPackDesc& Desc)
{
    TPackBytes Bytes;
    for (const SMotionFileBone& Bone : Desc.mBones)
    {
        const TPackBytes Record = fMotionEncodeBone(Bone, Desc.mnFormat);
        Bytes.insert(Bytes.end(), Record.begin(), Record.end());
    }
    return Bytes;
}

void fEncodeVertex(TPackBytes& B, size_t o, const SMotionFileVertex& V)
{
    fPut(B, o + Layout::VERTEX_POSITION, V.mPosition);
    fPut(B, o + Layout::VERTEX_NORMAL, V.mNormal);
    // The reserved bytes follow the three floats of the normal, hence the + 12.
    fPut(B, o + Layout::VERTEX_NORMAL + 12, V.mReserved);
    fPut(B, o + Layout::VERTEX_FLAGS, V.mnFlags);
}

void fEncodeTexCoord(TPackBytes& B, size_t o, const SMotionFileTexCoord& T)
{
    fPut(B, o + Layout::TEXCOORD_S, T.mfS);
    fPut(B, o + Layout::TEXCOORD_T, T.mfT);
}

void fEncodeName(TPackBytes& B, size_t o, const SMotionFileEffectorName& N) { fPut(B, o, N.mszName); }

void fEncodeFace(TPackBytes& B, size_t o, const SMotionFileFace& F)
{
    fPut(B, o + Layout::FACE_VERTEXES, F.mVertexes);
    fPut(B, o + Layout::FACE_TEXCOORDS, F.mTexCoords);
    fPut(B, o + Layout::FACE_VALUE, F.mnValue);
}

void fEncodeWeight(TPackBytes& B, size_t o, const SMotionFileWeight& W)
{
    fPut(B, o + Layout::WEIGHT_VERTEX, W.mnVertex);
    fPut(B, o + Layout::WEIGHT_VERTEX + 2, W.mnReserved);
    fPut(B, o + Layout::WEIGHT_VALUE, W.mfWeight);
}

// The record keeps the two first-weight indexes together and then the two counts, so side A's
// range is split over offsets 14 and 18, and side B's over 16 and 20.
void fEncodeJoint(TPackBytes& B, size_t o, const SMotionFileJoint& J)
{
    using namespace Layout;
    fPut(B, o + JOINT_VALUES, J.mValues);
    fPut(B, o + JOINT_BONE_A, J.mnBoneA);
    fPut(B, o + JOINT_BONE_B, J.mnBoneB);
    fPut(B, o + JOINT_FIRST_A, J.mnFirstWeightA);
    fPut(B, o + JOINT_FIRST_B, J.mnFirstWeightB);
    fPut(B, o + JOINT_COUNT_A, J.mnWeightsA);
    fPut(B, o + JOINT_COUNT_B, J.mnWeightsB);
    fPut(B, o + JOINT_COUNT_B + 2, J.mnReserved);
    fPut(B, o + JOINT_FLAGS_A, J.mnFlagsA);
    fPut(B, o + JOINT_FLAGS_B, J.mnFlagsB);
}

void fEncodeDepend(TPackBytes& B, size_t o, const SMotionFileDepend& D)
{
    fPut(B, o + Layout::DEPEND_COUNT, D.mnBones);
    fPut(B, o + Layout::DEPEND_VERTEXES, D.mVertexes);
    fPut(B, o + Layout::DEPEND_BONES, D.mBones);
}
}  // namespace

SMotionFileHeader fMotionDefaultHeader()
{
    // Zeroing first gives every count and the root index a defined value before the two settings
    // below.
    SMotionFileHeader Header = {};
    Header.mnVersion = MOTION_VERSION;
    Header.mfScale = 1.0f;
    return Header;
}

// Touches only the counts; version, scale, root and default effector keep what the caller set.
// Calling it again after adding records is fine, as each value is taken afresh from an array size.
void fMotionSetCounts(SMotionPackDesc& rDesc)
{
    SMotionFileHeader& H = rDesc.mHeader;
    const SMotionPackDesc& D = rDesc;
    H.mnVertexes = static_cast<int16_t>(D.mVertexes.size());
    H.mnTexCoords = static_cast<int16_t>(D.mTexCoords.size());
    H.mnBones = static_cast<int16_t>(D.mBones.size());
    H.mnFaces = static_cast<int16_t>(D.mFaces.size());
    H.mnChilds = static_cast<int16_t>(D.mChilds.size());
    H.mnParents = static_cast<int16_t>(D.mParents.size());
    H.mnWeights = static_cast<int16_t>(D.mWeights.size());
    H.mnJoints = static_cast<int16_t>(D.mJoints.size());
    H.mnDepends = static_cast<int16_t>(D.mDepends.size());
    // Counts 16-bit words, not strips: a single triangle with its end word counts 8.
    H.mnRendCmds = static_cast<int32_t>(D.mRendCmds.size());
    // A bone's effector reference is one byte, so the byte count is also the number of references.
    H.mnBoneEffectorBytes = static_cast<int16_t>(D.mBoneEffectors.size());
    H.mnEffectorNames = static_cast<int16_t>(D.mEffectorNames.size());
}

TPackBytes fMotionEncodeBone(const SMotionFileBone& Bone, int nFormat)
{
    using namespace Layout;
    // nFormat indexes the table directly and has to be 0, 1 or 2.
    const SBoneFormat& L = BONE_FORMATS[nFormat];
    TPackBytes Bytes(static_cast<size_t>(L.mnSize), 0);
    fPut(Bytes, BONE_NAME, Bone.mszName);
    fPut(Bytes, BONE_PIVOT, Bone.mPivot);
    fPut(Bytes, BONE_BOX, Bone.mMins);
    fPut(Bytes, BONE_BOX + 12, Bone.mMaxs);
    fPut(Bytes, BONE_KEPT, Bone.mKept);
    fPut(Bytes, BONE_VALUE, Bone.mnValue);
    fPut(Bytes, BONE_FLAGS, Bone.mnFlags);
    fPut(Bytes, L.mnFaces, Bone.mnFaces);
    fPut(Bytes, L.mnFirstFace, Bone.mnFirstFace);
    fPut(Bytes, L.mnParents, Bone.mnParents);
    fPut(Bytes, L.mnFirstParent, Bone.mnFirstParent);
    fPut(Bytes, L.mnChilds, Bone.mnChilds);
    fPut(Bytes, L.mnFirstChild, Bone.mnFirstChild);
    fPut(Bytes, L.mnFirstVertex, Bone.mnFirstVertex);
    fPut(Bytes, L.mnVertexes, Bone.mnVertexes);
    fPut(Bytes, L.mnRendCmds, Bone.mnRendCmds);
    fPut(Bytes, L.mnFirstRendCmd, Bone.mnFirstRendCmd);
    fPut(Bytes, L.mnMatrixFlags, Bone.mnMatrixFlags);
    fPut(Bytes, L.mnRestMatrix, Bone.mRestMatrix);
    // Format 0 has -1 here; writing at that offset would land before the buffer.
    if (L.mnEffectors >= 0)
    {
        fPut(Bytes, L.mnEffectors, Bone.mnEffectors);
        fPut(Bytes, L.mnEffectorOffset, Bone.mnEffectorOffset);
    }
    return Bytes;
}

std::vector<SMotionPackEntry> fMotionPackEntries(const SMotionPackDesc& Desc)
{
    // Every entry is encoded first, empty or not, and the loop below picks the ones to keep
    // without disturbing their order.
    std::vector<SMotionPackEntry> All = {
        {MOTION_ENTRY_INFO, fEncodeHeader(Desc)},
        {MOTION_ENTRY_VERTEXES, fEncodeAll(Desc.mVertexes, Layout::VERTEX_SIZE, fEncodeVertex)},
        {MOTION_ENTRY_TEXCOORDS, fEncodeAll(Desc.mTexCoords, Layout::TEXCOORD_SIZE, fEncodeTexCoord)},
        {MOTION_ENTRY_BONES, fEncodeBones(Desc)},
        {MOTION_ENTRY_BONE_EFFECTORS, Desc.mBoneEffectors},
        {MOTION_ENTRY_NAME_EFFECTORS, fEncodeAll(Desc.mEffectorNames, Layout::NAME_SIZE, fEncodeName)},
        {MOTION_ENTRY_FACES, fEncodeAll(Desc.mFaces, Layout::FACE_SIZE, fEncodeFace)},
        {MOTION_ENTRY_CHILDS, fEncodeWords(Desc.mChilds)},
        {MOTION_ENTRY_PARENTS, fEncodeWords(Desc.mParents)},
        {MOTION_ENTRY_WEIGHTS, fEncodeAll(Desc.mWeights, Layout::WEIGHT_SIZE, fEncodeWeight)},
        {MOTION_ENTRY_JOINTS, fEncodeAll(Desc.mJoints, Layout::JOINT_SIZE, fEncodeJoint)},
        {MOTION_ENTRY_RENDCMDS, fEncodeWords(Desc.mRendCmds)},
        {MOTION_ENTRY_DEPENDS, fEncodeAll(Desc.mDepends, Layout::DEPEND_SIZE, fEncodeDepend)},
    };
    std::vector<SMotionPackEntry> Entries;
    for (SMotionPackEntry& Entry : All)
    {
        // The filter goes by bytes, so a model without joints simply has no joint entry. Entries
        // are moved to avoid copying the encoded data.
        if (Entry.mName == MOTION_ENTRY_INFO || !Entry.mBytes.empty())
            Entries.push_back(std::move(Entry));
    }
    return Entries;
}

TPackBytes fMotionPackEntry(const SMotionPackDesc& Desc, const std::string& Name)
{
    // Encodes the whole model to find one entry. The list is a temporary that lives until the loop
    // ends, so the bytes can be moved out of it.
    for (SMotionPackEntry& Entry : fMotionPackEntries(Desc))
    {
        if (Entry.mName == Name)
            return std::move(Entry.mBytes);
    }
    return TPackBytes();
}

TPackBytes fMotionPackFromEntries(const std::vector<SMotionPackEntry>& Entries, bool bPacked)
{
    CZpckWriter Writer;
    for (const SMotionPackEntry& Entry : Entries)
    {
        // The choice holds for all entries of the pack; names and order are the same either way.
        if (bPacked)
            Writer.mfAddPacked(Entry.mName, Entry.mBytes);
        else
            Writer.mfAddStored(Entry.mName, Entry.mBytes);
    }
    return Writer.mfBuild();
}

TPackBytes fMotionBuildPack(const SMotionPackDesc& Desc, bool bPacked)
{
    return fMotionPackFromEntries(fMotionPackEntries(Desc), bPacked);
}

bool fMotionWritePack(const std::string& Path, const SMotionPackDesc& Desc, bool bPacked)
{
    // The pack is complete in memory before the file is written, and the result is that of the
    // write.
    return fWriteFileBytes(Path, fMotionBuildPack(Desc, bPacked));
}
