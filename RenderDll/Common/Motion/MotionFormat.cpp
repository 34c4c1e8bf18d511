/*
 * Turns the named entries of a motion model into typed record views, with a size test of each
 * entry against the header's counts. The header is read first, because its length and counts
 * decide how all later entries are judged. Vertex, face and similar records stay in place in the
 * source's bytes, while bone records have three layouts and are decoded field by field through one
 * offset table. Control runs from fMotionReadEntries through the size tests to the cross-reference
 * check, and the first failure ends it.
 */
#include "RenderDll/Common/Motion/MotionFormat.h"

#include "Core/HostTable.h"
#include "Core/ResFile.h"
#include "RenderDll/Common/Motion/MotionFormatChecks.h"

namespace
{
// One row per format, columns in the member order of SMotionBoneLayout. The sizes follow from the
// last fields: format 0 ends with the 64-byte rest matrix at 220, so 284; format 1 adds two 4-byte
// effector fields, 292; format 2 has its matrix at 252 and effectors at 316, 324 in all.
constexpr SMotionBoneLayout gBoneLayouts[MOTION_FORMATS] = {
    {284, 192, 194, 196, 198, 200, 202, 204, 206, 208, 212, 216, 220, -1, -1},
    {292, 192, 194, 196, 198, 200, 202, 204, 206, 208, 212, 216, 220, 284, 288},
    {324, 196, 204, 212, 214, 216, 218, 220, 222, 224, 232, 248, 252, 316, 320},
};

// The destination's type sets how many bytes are read, whole arrays included, so a member of
// SMotionFileBone must keep its stored width. Copying bytes also makes the alignment of pRecord
// irrelevant.
template <class T>
void fGet(const uint8_t* pRecord, int nOffset, T& rValue)
{
    std::memcpy(&rValue, pRecord + nOffset, sizeof(T));
}

// Entries by name from the caller's source.
struct SSource
{
    TfMotionEntrySource mpfSource;
    void* mpContext;

    SMotionEntry operator()(const char* szName) const
    {
        SMotionEntry Entry = mpfSource(mpContext, szName);
        // Brings every unusable result to {null, 0}. fReadCounted relies on this: a negative
        // length would turn into a huge unsigned one there.
        if (Entry.mnLength <= 0 || !Entry.mpData)
            Entry = SMotionEntry{};
        return Entry;
    }
};

SMotionEntry fEntryOfPack(void* pPack, const char* szName)
{
    return fPackEntry(*static_cast<CResFile*>(pPack), szName);
}

// The constant false lets a caller log and fail in one return statement.
bool fSizeFault(const char* szMessage, const char* szModel)
{
    gHost.mConsole->mfLog(3, szMessage, szModel);
    return false;
}

// The size test of one entry: its whole records must be nCount (a 16-bit
// count sign-extended, so a negative one never matches).
template <class T>
bool fReadCounted(const SSource& Pack, const char* szName, int nCount, const char* szMessage, const char* szModel,
                  TMotionRecords<T>& rRecords)
{
    const SMotionEntry Entry = Pack(szName);
    // Both sides are compared as signed 64-bit values, so a count of -1 can't match by wrapping.
    // Trailing bytes are tolerated: 85 bytes of 40-byte vertices count as 2. A missing entry
    // passes only with a count of 0.
    if (static_cast<int64_t>(static_cast<uint32_t>(Entry.mnLength) / sizeof(T)) != nCount)
        return fSizeFault(szMessage, szModel);
    rRecords = TMotionRecords<T>(Entry);
    return true;
}

bool fReadSizes(const SSource& Pack, const char* szModel, SMotionFileEntries& E)
{
    if (!fMotionReadHeader(Pack(MOTION_ENTRY_INFO), szModel, E.mHeader, E.mnHeaderLength))
        return false;
    const SMotionFileHeader& H = E.mHeader;

    if (!fReadCounted(Pack, MOTION_ENTRY_VERTEXES, H.mnVertexes, "Incorrect size of Vertexes in file <%s>\n", szModel,
                      E.mVertexes))
        return false;
    if (!fReadCounted(Pack, MOTION_ENTRY_TEXCOORDS, H.mnTexCoords, "Incorrect size of TexCoords in file <%s>\n",
                      szModel, E.mTexCoords))
        return false;

    const SMotionEntry Bones = Pack(MOTION_ENTRY_BONES);
    const int nFormat = fMotionBoneFormat(E.mnHeaderLength, Bones.mnLength, H.mnBones);
    if (nFormat < 0)
        return fSizeFault("Incorrect size of Bones in file <%s>\n", szModel);
    E.mBones = CMotionBones(Bones, nFormat);

    // With the short header this block is skipped, and mBoneEffectors and mEffectorNames stay as
    // the caller passed them.
    if (E.mnHeaderLength == MOTION_HEADER_LONG)
    {
        const SMotionEntry BoneEffectors = Pack(MOTION_ENTRY_BONE_EFFECTORS);
        // Compared in bytes, with no rounding to records.
        if (BoneEffectors.mnLength != H.mnBoneEffectorBytes)
            return fSizeFault("Incorrect size of Bone Effectors in file <%s>\n", szModel);
        E.mBoneEffectors = BoneEffectors;
        if (!fReadCounted(Pack, MOTION_ENTRY_NAME_EFFECTORS, H.mnEffectorNames,
                          "Incorrect size of Bone Effector Names in file <%s>\n", szModel, E.mEffectorNames))
            return false;
    }

    // The && chain keeps the reading order and stops at the first mismatch, so one failure logs
    // one message.
    return fReadCounted(Pack, MOTION_ENTRY_FACES, H.mnFaces, "Incorrect size of Faces in file <%s>\n", szModel,
                        E.mFaces) &&
           fReadCounted(Pack, MOTION_ENTRY_CHILDS, H.mnChilds, "Incorrect size of Childs in file <%s>\n", szModel,
                        E.mChilds) &&
           fReadCounted(Pack, MOTION_ENTRY_PARENTS, H.mnParents, "Incorrect size of Parents in file <%s>\n", szModel,
                        E.mParents) &&
           fReadCounted(Pack, MOTION_ENTRY_WEIGHTS, H.mnWeights, "Incorrect size of Weights in file <%s>\n", szModel,
                        E.mWeights) &&
           fReadCounted(Pack, MOTION_ENTRY_JOINTS, H.mnJoints, "Incorrect size of Joints in file <%s>\n", szModel,
                        E.mJoints) &&
           fReadCounted(Pack, MOTION_ENTRY_RENDCMDS, H.mnRendCmds, "Incorrect size of RendCmds in file <%s>\n",
                        szModel, E.mRendCmds) &&
           fReadCounted(Pack, MOTION_ENTRY_DEPENDS, H.mnDepends, "Incorrect size of Depends in file <%s>\n", szModel,
                        E.mDepends);
}
}  // namespace

// nFormat is used as an index without a check.
const SMotionBoneLayout& fMotionBoneLayout(int nFormat) { return gBoneLayouts[nFormat]; }

SMotionFileBone fMotionDecodeBone(const uint8_t* pRecord, int nFormat)
{
    const SMotionBoneLayout& L = gBoneLayouts[nFormat];
    // Zeroing first is what gives format 0 its effector values of 0, as nothing below writes them.
    SMotionFileBone Bone = {};
    fGet(pRecord, MOTION_BONE_NAME, Bone.mszName);
    Bone.mszName[MOTION_NAME_SIZE - 1] = 0;
    fGet(pRecord, MOTION_BONE_PIVOT, Bone.mPivot);
    fGet(pRecord, MOTION_BONE_BOX, Bone.mMins);
    // The maxs follow the three floats of the mins: 112 + 12 = 124, ending at 136 where the kept
    // data starts.
    fGet(pRecord, MOTION_BONE_BOX + 12, Bone.mMaxs);
    fGet(pRecord, MOTION_BONE_KEPT, Bone.mKept);
    fGet(pRecord, MOTION_BONE_VALUE, Bone.mnValue);
    fGet(pRecord, MOTION_BONE_FLAGS, Bone.mnFlags);
    fGet(pRecord, L.mnFaces, Bone.mnFaces);
    fGet(pRecord, L.mnFirstFace, Bone.mnFirstFace);
    fGet(pRecord, L.mnParents, Bone.mnParents);
    fGet(pRecord, L.mnFirstParent, Bone.mnFirstParent);
    fGet(pRecord, L.mnChilds, Bone.mnChilds);
    fGet(pRecord, L.mnFirstChild, Bone.mnFirstChild);
    fGet(pRecord, L.mnFirstVertex, Bone.mnFirstVertex);
    fGet(pRecord, L.mnVertexes, Bone.mnVertexes);
    fGet(pRecord, L.mnRendCmds, Bone.mnRendCmds);
    fGet(pRecord, L.mnFirstRendCmd, Bone.mnFirstRendCmd);
    fGet(pRecord, L.mnMatrixFlags, Bone.mnMatrixFlags);
    fGet(pRecord, L.mnRestMatrix, Bone.mRestMatrix);
    if (L.mnEffectors >= 0)
    {
        fGet(pRecord, L.mnEffectors, Bone.mnEffectors);
        fGet(pRecord, L.mnEffectorOffset, Bone.mnEffectorOffset);
    }
    return Bone;
}

void fMotionFinish(SMotionFileEffectorName& rRecord) { rRecord.mszName[MOTION_NAME_SIZE - 1] = 0; }

CMotionBones::CMotionBones(const SMotionEntry& Entry, int nFormat)
    : mpData(Entry.mnLength > 0 ? Entry.mpData : nullptr), mnFormat(nFormat)
{
    // A partial record at the end is dropped by the division. Without data the count keeps its
    // default of 0.
    if (mpData)
        mnCount = Entry.mnLength / gBoneLayouts[nFormat].mnSize;
}

SMotionFileBone CMotionBones::operator[](int n) const
{
    // Each access decodes the whole record again and returns a copy, so keep the result in a local
    // when several fields are needed.
    return fMotionDecodeBone(mpData + static_cast<size_t>(n) * gBoneLayouts[mnFormat].mnSize, mnFormat);
}

int fMotionBoneFormat(int nHeaderLength, int nBoneBytes, int nBones)
{
    const uint32_t nBytes = nBoneBytes > 0 ? static_cast<uint32_t>(nBoneBytes) : 0;
    auto fHolds = [nBytes, nBones](int nFormat) {
        return static_cast<int64_t>(nBytes / gBoneLayouts[nFormat].mnSize) == nBones;
    };
    if (nHeaderLength == MOTION_HEADER_SHORT)
        return fHolds(0) ? 0 : -1;
    // A remainder rules a format out here. For 2 bones, 584 bytes give format 1; 648 bytes leave
    // 64 over 292 but are exactly 2 * 324, so format 2. Where both sizes divide the length, as
    // with 23652 bytes, the bone count decides: 81 for format 1, 73 for format 2.
    for (int nFormat = 1; nFormat < MOTION_FORMATS; ++nFormat)
    {
        if (nBytes % gBoneLayouts[nFormat].mnSize == 0 && fHolds(nFormat))
            return nFormat;
    }
    return -1;
}

bool fMotionReadHeader(const SMotionEntry& Entry, const char* szModel, SMotionFileHeader& rHeader, int& rnLength)
{
    if (!Entry.mpData || (Entry.mnLength != MOTION_HEADER_SHORT && Entry.mnLength != MOTION_HEADER_LONG))
        return fSizeFault("Incorrect ZMD file <%s>", szModel);
    // A short header fills only the first 164 bytes, so the two effector counts keep this zero.
    // The length test above bounds the copy to the struct's size.
    SMotionFileHeader Header = {};
    std::memcpy(static_cast<void*>(&Header), Entry.mpData, Entry.mnLength);
    if (Header.mnVersion != MOTION_VERSION)
        return fSizeFault("Incorrect ZMD file <%s>", szModel);
    Header.mszEffector[MOTION_NAME_SIZE - 1] = 0;
    // The outputs are written only once every test has passed; a rejected header leaves them
    // untouched.
    rHeader = Header;
    rnLength = Entry.mnLength;
    return true;
}

bool fMotionReadEntries(TfMotionEntrySource pfSource, void* pContext, const char* szModel,
                        SMotionFileEntries& rEntries)
{
    const SSource Pack = {pfSource, pContext};
    // The order matters: cross references are checked only after the counts are known to match the
    // entries.
    return fReadSizes(Pack, szModel, rEntries) && fMotionCheckEntries(rEntries, szModel);
}

bool fMotionReadEntries(CResFile& Pack, const char* szModel, SMotionFileEntries& rEntries)
{
    return fMotionReadEntries(fEntryOfPack, &Pack, szModel, rEntries);
}
