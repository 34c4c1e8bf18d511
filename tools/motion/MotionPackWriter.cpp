#include "tools/motion/MotionPackWriter.h"

#include "tools/packs/ZpckWriter.h"

namespace
{
// The records are little-endian layouts of the file, written as they are
// (the tools run on little-endian hosts, as the drivers do).
template <class T>
TPackBytes fEncodeAll(const std::vector<T>& Records)
{
    TPackBytes Bytes;
    fAppendBytes(Bytes, Records.data(), Records.size() * sizeof(T));
    return Bytes;
}

template <class T>
void fPut(TPackBytes& Bytes, int nOffset, const T& Value)
{
    std::memcpy(Bytes.data() + nOffset, &Value, sizeof(T));
}

TPackBytes fEncodeHeader(const SMotionPackDesc& Desc)
{
    TPackBytes Bytes;
    fAppendBytes(Bytes, &Desc.mHeader, static_cast<size_t>(Desc.mnHeaderLength));
    return Bytes;
}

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
}  // namespace

SMotionFileHeader fMotionDefaultHeader()
{
    SMotionFileHeader Header = {};
    Header.mnVersion = MOTION_VERSION;
    Header.mfScale = 1.0f;
    return Header;
}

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
    H.mnRendCmds = static_cast<int32_t>(D.mRendCmds.size());
    H.mnBoneEffectorBytes = static_cast<int16_t>(D.mBoneEffectors.size());
    H.mnEffectorNames = static_cast<int16_t>(D.mEffectorNames.size());
}

TPackBytes fMotionEncodeBone(const SMotionFileBone& Bone, int nFormat)
{
    const SMotionBoneLayout& L = fMotionBoneLayout(nFormat);
    TPackBytes Bytes(static_cast<size_t>(L.mnSize), 0);
    fPut(Bytes, MOTION_BONE_NAME, Bone.mszName);
    fPut(Bytes, MOTION_BONE_PIVOT, Bone.mPivot);
    fPut(Bytes, MOTION_BONE_BOX, Bone.mMins);
    fPut(Bytes, MOTION_BONE_BOX + 12, Bone.mMaxs);
    fPut(Bytes, MOTION_BONE_KEPT, Bone.mKept);
    fPut(Bytes, MOTION_BONE_VALUE, Bone.mnValue);
    fPut(Bytes, MOTION_BONE_FLAGS, Bone.mnFlags);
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
    if (L.mnEffectors >= 0)
    {
        fPut(Bytes, L.mnEffectors, Bone.mnEffectors);
        fPut(Bytes, L.mnEffectorOffset, Bone.mnEffectorOffset);
    }
    return Bytes;
}

std::vector<SMotionPackEntry> fMotionPackEntries(const SMotionPackDesc& Desc)
{
    std::vector<SMotionPackEntry> All = {
        {MOTION_ENTRY_INFO, fEncodeHeader(Desc)},
        {MOTION_ENTRY_VERTEXES, fEncodeAll(Desc.mVertexes)},
        {MOTION_ENTRY_TEXCOORDS, fEncodeAll(Desc.mTexCoords)},
        {MOTION_ENTRY_BONES, fEncodeBones(Desc)},
        {MOTION_ENTRY_BONE_EFFECTORS, Desc.mBoneEffectors},
        {MOTION_ENTRY_NAME_EFFECTORS, fEncodeAll(Desc.mEffectorNames)},
        {MOTION_ENTRY_FACES, fEncodeAll(Desc.mFaces)},
        {MOTION_ENTRY_CHILDS, fEncodeAll(Desc.mChilds)},
        {MOTION_ENTRY_PARENTS, fEncodeAll(Desc.mParents)},
        {MOTION_ENTRY_WEIGHTS, fEncodeAll(Desc.mWeights)},
        {MOTION_ENTRY_JOINTS, fEncodeAll(Desc.mJoints)},
        {MOTION_ENTRY_RENDCMDS, fEncodeAll(Desc.mRendCmds)},
        {MOTION_ENTRY_DEPENDS, fEncodeAll(Desc.mDepends)},
    };
    std::vector<SMotionPackEntry> Entries;
    for (SMotionPackEntry& Entry : All)
    {
        if (Entry.mName == MOTION_ENTRY_INFO || !Entry.mBytes.empty())
            Entries.push_back(std::move(Entry));
    }
    return Entries;
}

TPackBytes fMotionPackEntry(const SMotionPackDesc& Desc, const std::string& Name)
{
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
    return fWriteFileBytes(Path, fMotionBuildPack(Desc, bPacked));
}
