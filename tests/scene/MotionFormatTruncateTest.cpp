// Damaged models: every read stays inside the entries' bytes (each entry
// sits in a host block of exactly its length, so the sanitizer build catches
// a read past it), and whatever the checks let through can be followed the
// way the loader follows it without leaving the data.
#include <functional>

#include "tests/scene/MotionFormatTestFixture.h"

namespace
{
using MotionFormatTruncateTest = CMotionFormatTest;

// Fails the test when n is outside 0 to nCount - 1, and also returns the verdict, because the
// expectations do not stop the caller: it must skip the access itself. With a count of 0 every n
// fails.
bool fInside(int64_t n, int64_t nCount)
{
    EXPECT_GE(n, 0);
    EXPECT_LT(n, nCount);
    return n >= 0 && n < nCount;
}

// Called for its argument alone: the record is indexed although nothing uses it.
template <class T>
void fTouch(const T&)
{
}

// Follows one bone's ranges into the shared lists. Each first index plus count is tested item by
// item, and an item is looked up only after its position passed.
void fWalkBone(const SMotionFileEntries& E, const SMotionFileBone& Bone)
{
    for (int i = 0; i < Bone.mnVertexes; ++i)
    {
        if (fInside(Bone.mnFirstVertex + i, E.mVertexes.mfCount()))
            fTouch(E.mVertexes[Bone.mnFirstVertex + i]);
    }
    for (int i = 0; i < Bone.mnFaces; ++i)
    {
        if (!fInside(Bone.mnFirstFace + i, E.mFaces.mfCount()))
            continue;
        const SMotionFileFace Face = E.mFaces[Bone.mnFirstFace + i];
        for (int k = 0; k < 3; ++k)
        {
            // Face vertexes are numbered across the whole file but must belong to this bone: with
            // first vertex 4 and three vertexes, 4 to 6 pass and 3 gives -1. Texture coordinates
            // have no such range and are tested against the full list.
            fInside(Face.mVertexes[k] - Bone.mnFirstVertex, Bone.mnVertexes);
            fInside(Face.mTexCoords[k], E.mTexCoords.mfCount());
        }
    }
    for (int i = 0; i < Bone.mnChilds; ++i)
    {
        // The list holds bone numbers, so both the position in it and the value found there are
        // tested.
        if (fInside(Bone.mnFirstChild + i, E.mChilds.mfCount()))
            fInside(E.mChilds[Bone.mnFirstChild + i], E.mBones.mfCount());
    }
    for (int i = 0; i < Bone.mnParents; ++i)
    {
        if (fInside(Bone.mnFirstParent + i, E.mParents.mfCount()))
            fInside(E.mParents[Bone.mnFirstParent + i], E.mBones.mfCount());
    }
    for (uint32_t i = 0; i < Bone.mnEffectors; ++i)
    {
        // The sum is made in 64 bits, so a huge offset counts as outside instead of wrapping round
        // to a small index.
        if (fInside(static_cast<int64_t>(Bone.mnEffectorOffset) + i, E.mBoneEffectors.mnLength))
            fInside(E.mBoneEffectors.mpData[Bone.mnEffectorOffset + i], E.mEffectorNames.mfCount());
    }
    const int64_t nEnd = static_cast<int64_t>(Bone.mnFirstRendCmd) + Bone.mnRendCmds;
    // Each command is a signed count word followed by one pair of words per corner. The walk ends
    // at a zero count or at the end of the bone's range, and since a nonzero count moves it by at
    // least three words, it cannot hang.
    for (int64_t nWord = Bone.mnFirstRendCmd; nWord < nEnd;)
    {
        if (!fInside(nWord, E.mRendCmds.mfCount()))
            break;
        // The cast restores the sign: the word 0xFFFC reads as -4, a command with four corners.
        const int nCount = static_cast<int16_t>(E.mRendCmds[static_cast<int>(nWord)]);
        if (nCount == 0)
            break;
        const int nCorners = nCount < 0 ? -nCount : nCount;
        for (int i = 0; i < nCorners; ++i)
        {
            const int64_t nPair = nWord + 1 + 2 * i;
            // Tests the second word of the pair against the bone's own end, so a command that runs
            // on into the next bone's words fails too.
            if (fInside(nPair + 1, nEnd))
            {
                // The first word of a pair is a texture coordinate, the second a file-wide vertex
                // number that must fall in this bone.
                fInside(E.mRendCmds[static_cast<int>(nPair)], E.mTexCoords.mfCount());
                fInside(E.mRendCmds[static_cast<int>(nPair) + 1] - Bone.mnFirstVertex, Bone.mnVertexes);
            }
        }
        // Steps over the count and its pairs: four corners starting at word 10 lead to word 19.
        nWord += 1 + 2 * static_cast<int64_t>(nCorners);
    }
}

// Follows every index the loader, the part builder and the deformation use.
void fWalkLikeTheLoader(const SMotionFileEntries& E)
{
    for (int i = 0; i < E.mBones.mfCount(); ++i)
        fWalkBone(E, E.mBones[i]);
    // The root is a position in the child list, not a bone number, so it takes two lookups. A file
    // without bones has no root to follow.
    if (E.mBones.mfCount() > 0 && fInside(E.mHeader.mnRoot, E.mChilds.mfCount()))
        fInside(E.mChilds[E.mHeader.mnRoot], E.mBones.mfCount());
    for (int i = 0; i < E.mJoints.mfCount(); ++i)
    {
        const SMotionFileJoint J = E.mJoints[i];
        const int Bones[2] = {J.mnBoneA, J.mnBoneB};
        const int Firsts[2] = {J.mnFirstWeightA, J.mnFirstWeightB};
        const int Counts[2] = {J.mnWeightsA, J.mnWeightsB};
        // Runs the same tests on side A and side B; a side with a bad bone number is skipped, as
        // its vertex count could not be read.
        for (int s = 0; s < 2; ++s)
        {
            if (!fInside(Bones[s], E.mBones.mfCount()))
                continue;
            const SMotionFileBone Bone = E.mBones[Bones[s]];
            EXPECT_LE(Bone.mnVertexes, MOTION_MAX_DEFORM_VERTEXES);
            for (int w = 0; w < Counts[s]; ++w)
            {
                // A weight's vertex is numbered within its bone, so unlike a face vertex it is
                // compared without subtracting the first vertex.
                if (fInside(Firsts[s] + w, E.mWeights.mfCount()))
                    fInside(E.mWeights[Firsts[s] + w].mnVertex, Bone.mnVertexes);
            }
        }
    }
    for (int i = 0; i < E.mDepends.mfCount(); ++i)
    {
        const SMotionFileDepend D = E.mDepends[i];
        EXPECT_LE(D.mnBones, MOTION_MAX_DEPEND_BONES);
        // The expectation above does not end the test, so the loop repeats the limit to keep k in
        // range after a count that is too high.
        for (int k = 0; k < D.mnBones && k < MOTION_MAX_DEPEND_BONES; ++k)
        {
            if (fInside(D.mBones[k], E.mBones.mfCount()))
                fInside(D.mVertexes[k], E.mBones[D.mBones[k]].mnVertexes);
        }
    }
}

// Reads the entries; when they pass, walks them as the loader would.
void fReadAndWalk(const std::vector<SMotionPackEntry>& Entries)
{
    // A refused read is a good result here and its log is not examined; only data that passed is
    // walked.
    CMotionMemoryPack Pack(Entries);
    SMotionFileEntries Read;
    if (Pack.mfRead(Read))
        fWalkLikeTheLoader(Read);
}

// Shortening one record list of a description (the header counts follow).
struct SCut
{
    const char* mszName;
    std::function<size_t(const SMotionPackDesc&)> mfSize;
    // Leaves the first n records of the list.
    std::function<void(SMotionPackDesc&, size_t)> mfCut;
};

// Makes the size and cut functions for one list from its member pointer. The record type
// disappears behind std::function, so lists of different types fit in one vector.
template <class T>
SCut fCut(const char* szName, std::vector<T> SMotionPackDesc::*pRecords)
{
    return {szName, [pRecords](const SMotionPackDesc& D) { return (D.*pRecords).size(); },
            [pRecords](SMotionPackDesc& D, size_t n) { (D.*pRecords).resize(n); }};
}

TEST_F(MotionFormatTruncateTest, ShortenedRecordListsAreCaughtByTheChecks)
{
    const std::vector<SCut> Cuts = {
        fCut("vertexes", &SMotionPackDesc::mVertexes),   fCut("texcoords", &SMotionPackDesc::mTexCoords),
        fCut("bones", &SMotionPackDesc::mBones),         fCut("bone effectors", &SMotionPackDesc::mBoneEffectors),
        fCut("names", &SMotionPackDesc::mEffectorNames), fCut("faces", &SMotionPackDesc::mFaces),
        fCut("childs", &SMotionPackDesc::mChilds),       fCut("parents", &SMotionPackDesc::mParents),
        fCut("weights", &SMotionPackDesc::mWeights),     fCut("joints", &SMotionPackDesc::mJoints),
        fCut("rendcmds", &SMotionPackDesc::mRendCmds),   fCut("depends", &SMotionPackDesc::mDepends),
    };
    for (int nFormat = 0; nFormat < MOTION_FORMATS; ++nFormat)
    {
        const SMotionPackDesc Desc = fMotionRichDesc(nFormat);
        for (const SCut& Cut : Cuts)
        {
            SCOPED_TRACE(Cut.mszName);
            // Tries each shorter length, from empty to one record missing; three bones give 0, 1
            // and 2.
            for (size_t n = 0; n < Cut.mfSize(Desc); ++n)
            {
                SCOPED_TRACE(n);
                mfConsole().mfClear();
                SMotionPackDesc Short = Desc;
                Cut.mfCut(Short, n);
                // Brings the header counts into line with the cut list. Without this the size
                // tests would refuse each case, and the checks between lists would never be
                // reached.
                fMotionSetCounts(Short);
                CMotionMemoryPack Pack(Short);
                SMotionFileEntries Read;
                // Either what is left still holds what the others refer
                // to, or one fault line tells.
                if (Pack.mfRead(Read))
                    fWalkLikeTheLoader(Read);
                else
                    EXPECT_EQ(fMotionLogTexts().size(), 1u);
            }
        }
    }
}

TEST_F(MotionFormatTruncateTest, TruncatedEntriesNeverReadOutsideTheirData)
{
    const std::vector<SMotionPackEntry> Entries = fMotionPackEntries(fMotionRichDesc(2));
    for (size_t nEntry = 0; nEntry < Entries.size(); ++nEntry)
    {
        SCOPED_TRACE(Entries[nEntry].mName);
        // Cuts at each byte, the header entry included. The other entries keep their full length,
        // and the header its counts: two 40-byte records cut to 79 bytes hold one whole record
        // while two are still counted.
        for (size_t n = 0; n < Entries[nEntry].mBytes.size(); ++n)
        {
            mfConsole().mfClear();
            std::vector<SMotionPackEntry> Cut = Entries;
            Cut[nEntry].mBytes.resize(n);
            fReadAndWalk(Cut);
        }
    }
}

TEST_F(MotionFormatTruncateTest, CorruptedBytesNeverReadOutsideTheData)
{
    for (int nFormat = 0; nFormat < MOTION_FORMATS; ++nFormat)
    {
        const std::vector<SMotionPackEntry> Entries = fMotionPackEntries(fMotionRichDesc(nFormat));
        // A fixed seed per format makes each run produce the same damage, so a failing round
        // number can be found again.
        uint32_t nSeed = 777u + nFormat;
        auto fRandom = [&nSeed](uint32_t nRange) {
            nSeed = nSeed * 1103515245u + 12345u;
            // Drops the low 8 bits, which repeat after short periods in a generator of this kind.
            // The range must not be 0.
            return (nSeed >> 8) % nRange;
        };
        for (int nRound = 0; nRound < 1500; ++nRound)
        {
            mfConsole().mfClear();
            // A fresh copy per round keeps the damage from adding up. The pick below starts at
            // index 1 because entry 0 is the header.
            std::vector<SMotionPackEntry> Damaged = Entries;
            // The header's counts are left alone: the size tests would stop
            // most damaged headers before any cross reference is followed.
            SMotionPackEntry& Entry = Damaged[1 + fRandom(static_cast<uint32_t>(Damaged.size() - 1))];
            // One to four writes. They may hit the same byte twice or store the value already
            // there, so a round can leave the entry intact and still has to pass.
            const int nBytes = 1 + static_cast<int>(fRandom(4));
            for (int i = 0; i < nBytes; ++i)
                Entry.mBytes[fRandom(static_cast<uint32_t>(Entry.mBytes.size()))] =
                    static_cast<uint8_t>(fRandom(256));
            SCOPED_TRACE(Entry.mName);
            SCOPED_TRACE(nRound);
            fReadAndWalk(Damaged);
        }
    }
}
}  // namespace
