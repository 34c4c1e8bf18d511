// Writer of motion models (.zmd): the records of every entry, given as the
// file holds them, stored into a ZPCK resource pack. Counts in the header are
// written as given; fMotionSetCounts fills them from the records. The
// records are held in the driver's record types, but every byte is placed
// by the writer's own table of the documented offsets.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "RenderDll/Common/Motion/MotionFormat.h"
#include "tools/packs/PackBytes.h"

SMotionFileHeader fMotionDefaultHeader();  // version 1, scale 1, everything else 0

struct SMotionPackDesc
{
    SMotionFileHeader mHeader = fMotionDefaultHeader();
    int mnHeaderLength = MOTION_HEADER_LONG;  // 164: the two effector words are left out
    int mnFormat = 1;                         // bone layout 0, 1 or 2
    std::vector<SMotionFileVertex> mVertexes;
    std::vector<SMotionFileTexCoord> mTexCoords;
    std::vector<SMotionFileBone> mBones;
    TPackBytes mBoneEffectors;
    std::vector<SMotionFileEffectorName> mEffectorNames;
    std::vector<SMotionFileFace> mFaces;
    std::vector<uint16_t> mChilds;
    std::vector<uint16_t> mParents;
    std::vector<SMotionFileWeight> mWeights;
    std::vector<SMotionFileJoint> mJoints;
    std::vector<uint16_t> mRendCmds;
    std::vector<SMotionFileDepend> mDepends;
};

// Sets every count of the header, and the two effector words, from the records.
void fMotionSetCounts(SMotionPackDesc& rDesc);

struct SMotionPackEntry
{
    std::string mName;
    TPackBytes mBytes;
};

// One bone record in format 0, 1 or 2 (284, 292 or 324 bytes, the unnamed
// bytes 0).
TPackBytes fMotionEncodeBone(const SMotionFileBone& Bone, int nFormat);

// The encoded entries in the loader's order; entries without data are left
// out, the header is always written.
std::vector<SMotionPackEntry> fMotionPackEntries(const SMotionPackDesc& Desc);
// The bytes of one entry (empty when it has no data).
TPackBytes fMotionPackEntry(const SMotionPackDesc& Desc, const std::string& Name);

// A ZPCK pack of the entries, stored or LZSS-packed.
TPackBytes fMotionPackFromEntries(const std::vector<SMotionPackEntry>& Entries, bool bPacked = false);
TPackBytes fMotionBuildPack(const SMotionPackDesc& Desc, bool bPacked = false);
bool fMotionWritePack(const std::string& Path, const SMotionPackDesc& Desc, bool bPacked = false);

// Copies a name into a fixed field (cut to leave its NUL).
template <size_t N>
void fMotionSetName(char (&szField)[N], const std::string& Name)
{
    std::memset(szField, 0, N);
    Name.copy(szField, N - 1);
}
