/*
 * Tests the numbers by which a motion model's entries refer to one another, before other code
 * follows them as indexes. A failing test goes through fFault, which logs it and gives the false
 * that the callers hand straight up, so the first fault ends the run. The bone test has to come
 * first, because the later ones use the bones' ranges and vertex counts without testing them
 * again. The hierarchy test borrows a scratch block from the host and gives it back before it
 * returns; apart from that the tests share no state and change nothing in the entries.
 */
#include "RenderDll/Common/Motion/MotionFormatChecks.h"

#include "Core/HostTable.h"

namespace
{
// first .. first + count - 1 inside 0 .. nTotal - 1 (an empty range at nTotal too).
bool fRangeInside(int64_t nFirst, int64_t nCount, int64_t nTotal)
{
    // The 64-bit parameters keep the sum from wrapping: a first of 2147483647 with a count of 1
    // gives 2147483648 and fails, where 32-bit signed arithmetic would overflow. Unsigned fields
    // also widen without turning negative.
    return nFirst >= 0 && nCount >= 0 && nFirst + nCount <= nTotal;
}

bool fIndexInside(int64_t n, int64_t nTotal) { return n >= 0 && n < nTotal; }

// The constant false lets a caller log and fail in one return statement. The format travels as a
// plain pointer, so the caller must match its specifiers to the arguments; several callers cast a
// field to int for a %d.
template <class... TArgs>
bool fFault(const char* szFormat, TArgs... Args)
{
    gHost.mConsole->mfLog(3, szFormat, Args...);
    return false;
}

// Takes a vertex number counted over the whole model, not within the bone: with a first vertex of
// 10 and 5 vertexes, 10 to 14 pass and 15 fails. Once fCheckRanges has passed, the sum cannot
// exceed the number of vertexes in the file.
bool fVertexOfBone(int nVertex, const SMotionFileBone& Bone)
{
    return nVertex >= Bone.mnFirstVertex && nVertex < Bone.mnFirstVertex + Bone.mnVertexes;
}

// Has to pass before the face and command tests, which index the entries from these first values
// and counts without a bounds test of their own.
bool fCheckRanges(int nBone, const SMotionFileBone& Bone, const SMotionFileEntries& E, const char* szModel)
{
    if (!fRangeInside(Bone.mnFirstVertex, Bone.mnVertexes, E.mVertexes.mfCount()))
        return fFault("Bone %d: vertexes out of range (%d, %d) in file <%s>\n", nBone, Bone.mnFirstVertex,
                      Bone.mnVertexes, szModel);
    if (!fRangeInside(Bone.mnFirstFace, Bone.mnFaces, E.mFaces.mfCount()))
        return fFault("Bone %d: faces out of range (%d, %d) in file <%s>\n", nBone, Bone.mnFirstFace, Bone.mnFaces,
                      szModel);
    if (!fRangeInside(Bone.mnFirstParent, Bone.mnParents, E.mParents.mfCount()))
        return fFault("Bone %d: parents out of range (%d, %d) in file <%s>\n", nBone, Bone.mnFirstParent,
                      Bone.mnParents, szModel);
    if (!fRangeInside(Bone.mnFirstChild, Bone.mnChilds, E.mChilds.mfCount()))
        return fFault("Bone %d: childs out of range (%d, %d) in file <%s>\n", nBone, Bone.mnFirstChild,
                      Bone.mnChilds, szModel);
    if (!fRangeInside(Bone.mnFirstRendCmd, Bone.mnRendCmds, E.mRendCmds.mfCount()))
        return fFault("Bone %d: render commands out of range (%u, %d) in file <%s>\n", nBone, Bone.mnFirstRendCmd,
                      Bone.mnRendCmds, szModel);
    return true;
}

bool fCheckEffectors(int nBone, const SMotionFileBone& Bone, const SMotionFileEntries& E, const char* szModel)
{
    // Offset and count are unsigned and are compared as 64-bit values, so a huge offset fails here
    // instead of wrapping around in the 32-bit sum that indexes mpData below.
    if (!fRangeInside(Bone.mnEffectorOffset, Bone.mnEffectors, E.mBoneEffectors.mnLength))
        return fFault("Bone %d: effectors out of range (%u, %u) in file <%s>\n", nBone, Bone.mnEffectorOffset,
                      Bone.mnEffectors, szModel);
    for (uint32_t i = 0; i < Bone.mnEffectors; ++i)
    {
        const int nName = E.mBoneEffectors.mpData[Bone.mnEffectorOffset + i];
        if (!fIndexInside(nName, E.mEffectorNames.mfCount()))
            return fFault("Bone %d: effector name %d out of range in file <%s>\n", nBone, nName, szModel);
    }
    return true;
}

bool fCheckFaces(int nBone, const SMotionFileBone& Bone, const SMotionFileEntries& E, const char* szModel)
{
    for (int i = 0; i < Bone.mnFaces; ++i)
    {
        const SMotionFileFace Face = E.mFaces[Bone.mnFirstFace + i];
        for (int k = 0; k < 3; ++k)
        {
            // A corner's vertex must belong to this very bone, while its texture coordinate may be
            // any in the model, because the bones share one list of those.
            if (!fVertexOfBone(Face.mVertexes[k], Bone) || !fIndexInside(Face.mTexCoords[k], E.mTexCoords.mfCount()))
                return fFault("Bone %d: face %d out of range in file <%s>\n", nBone, Bone.mnFirstFace + i, szModel);
        }
    }
    return true;
}

bool fCheckRendCmds(int nBone, const SMotionFileBone& Bone, const SMotionFileEntries& E, const char* szModel)
{
    // fCheckRanges has already held this end within the entry's word count, so the narrowing casts
    // to int below lose nothing.
    const int64_t nEnd = static_cast<int64_t>(Bone.mnFirstRendCmd) + Bone.mnRendCmds;
    int64_t nWord = Bone.mnFirstRendCmd;
    while (nWord < nEnd)
    {
        // The count word is read as signed, and only its size matters here: 0xFFFD reads as -3,
        // which means three corners just as 3 does.
        const int nCount = static_cast<int16_t>(E.mRendCmds[static_cast<int>(nWord)]);
        if (nCount == 0)
            break;
        const int nCorners = nCount < 0 ? -nCount : nCount;
        // A command takes its count word plus two words per corner. Three corners need 1 + 2 * 3 =
        // 7 words, so starting at word 0 they fit an end of 7 and fail an end of 6. Testing this
        // before the corner loop keeps that loop from reading words outside the bone's range.
        if (nWord + 1 + 2 * static_cast<int64_t>(nCorners) > nEnd)
            return fFault("Bone %d: render command at word %d runs past the bone's words in file <%s>\n", nBone,
                          static_cast<int>(nWord), szModel);
        for (int i = 0; i < nCorners; ++i)
        {
            // Each pair holds the texture coordinate first and the vertex second. For a command at
            // word 10 the pairs start at words 11, 13, 15 and so on.
            const int nPair = static_cast<int>(nWord) + 1 + 2 * i;
            if (!fIndexInside(E.mRendCmds[nPair], E.mTexCoords.mfCount()) ||
                !fVertexOfBone(E.mRendCmds[nPair + 1], Bone))
                return fFault("Bone %d: render command corner at word %d out of range in file <%s>\n", nBone, nPair,
                              szModel);
        }
        nWord += 1 + 2 * static_cast<int64_t>(nCorners);
    }
    return true;
}

bool fCheckBone(int nBone, const SMotionFileEntries& E, const char* szModel)
{
    const SMotionFileBone Bone = E.mBones[nBone];
    // The short-circuit order matters: the ranges are proved first, and the other three tests read
    // through them.
    if (!fCheckRanges(nBone, Bone, E, szModel) || !fCheckEffectors(nBone, Bone, E, szModel) ||
        !fCheckFaces(nBone, Bone, E, szModel) || !fCheckRendCmds(nBone, Bone, E, szModel))
        return false;
    // Every face corner may need its own corner entry after the vertices'
    // (a bone's command pairs, at most 32767 / 2, always fit).
    const int nCorners = Bone.mnVertexes + 3 * Bone.mnFaces;
    // This is the worst case, with no corner shared: 100 vertexes and 150 faces count as 100 + 450
    // = 550.
    if (nCorners > MOTION_MAX_PART_CORNERS)
        return fFault("Bone %d: too many corners (%d) in file <%s>\n", nBone, nCorners, szModel);
    return true;
}

// Serves both the child and the parent words. szFormat must take the word's index, its value and
// the model name, in that order.
bool fCheckBoneWords(const TMotionWords& Words, int nBones, const char* szFormat, const char* szModel)
{
    for (int i = 0; i < Words.mfCount(); ++i)
    {
        if (!fIndexInside(Words[i], nBones))
            return fFault(szFormat, i, static_cast<int>(Words[i]), szModel);
    }
    return true;
}

// Depth-first walk of the child lists from the root; every bone reached once.
bool fCheckTree(int nRoot, const SMotionFileEntries& E, const char* szModel)
{
    const int nBones = E.mBones.mfCount();
    // The reached marks, then the stack: no bone is pushed twice.
    const int nMarks = (nBones + 1) & ~1;
    // One block holds a byte per bone for the marks and then 16 bits per bone for the stack.
    // Rounding the marks up to an even count keeps the stack aligned: 5 bones give 6 + 10 = 16
    // bytes.
    uint8_t* pReached = static_cast<uint8_t*>(gHost.mMemory->mfAlloc(nMarks + nBones * 2, "malloc"));
    // Failing to get the scratch block counts as a fault, so an unchecked hierarchy is not
    // accepted.
    if (!pReached)
        return fFault("Out of memory checking the bones of file <%s>\n", szModel);
    std::memset(pReached, 0, nBones);
    uint16_t* pStack = reinterpret_cast<uint16_t*>(pReached + nMarks);
    int nStack = 0;
    bool bTree = true;
    // Marking the root before the walk makes a child link back to it count as a second visit.
    pReached[nRoot] = 1;
    pStack[nStack++] = static_cast<uint16_t>(nRoot);
    while (bTree && nStack > 0)
    {
        // The bone's child range and the child words themselves must have been tested by now,
        // since both are used as plain indexes here and the child also indexes pReached.
        const SMotionFileBone Bone = E.mBones[pStack[--nStack]];
        for (int i = 0; i < Bone.mnChilds; ++i)
        {
            const int nChild = E.mChilds[Bone.mnFirstChild + i];
            // Bones are marked when pushed, not when popped, which bounds the stack at nBones
            // entries. If bone 0 has childs 1 and 2, and both of those list 3, then 2 is popped
            // first and marks 3, and the visit to 1 finds it marked and fails.
            if (pReached[nChild])
            {
                bTree = fFault("Bone %d: reached twice from the root in file <%s>\n", nChild, szModel);
                // Leaves only the child loop; the cleared bTree then ends the walk, so the block
                // is freed on this path too.
                break;
            }
            pReached[nChild] = 1;
            pStack[nStack++] = static_cast<uint16_t>(nChild);
        }
    }
    gHost.mMemory->mfFree(pReached);
    // A bone that the walk did not reach is no fault; only a second visit is.
    return bTree;
}

// Weight vertexes count from 0 within the bone, unlike face corners, which count over the model.
// nBone is used as an index here, so the caller must have tested it.
bool fCheckWeights(int nJoint, int nFirst, int nCount, int nBone, const SMotionFileEntries& E, const char* szModel)
{
    if (!fRangeInside(nFirst, nCount, E.mWeights.mfCount()))
        return fFault("Joint %d: weights out of range (%d, %d) in file <%s>\n", nJoint, nFirst, nCount, szModel);
    const SMotionFileBone Bone = E.mBones[nBone];
    for (int i = 0; i < nCount; ++i)
    {
        const int nVertex = E.mWeights[nFirst + i].mnVertex;
        if (!fIndexInside(nVertex, Bone.mnVertexes))
            return fFault("Joint %d: weighted vertex %d out of range in file <%s>\n", nJoint, nVertex, szModel);
    }
    return true;
}

bool fDeformable(int nBone, const SMotionFileEntries& E)
{
    return E.mBones[nBone].mnVertexes <= MOTION_MAX_DEFORM_VERTEXES;
}

bool fDeformFault(int nBone, const SMotionFileEntries& E, const char* szModel)
{
    return fFault("Bone %d: too many vertexes to deform (%d) in file <%s>\n", nBone,
                  static_cast<int>(E.mBones[nBone].mnVertexes), szModel);
}
}  // namespace

bool fMotionCheckBones(const SMotionFileEntries& Entries, const char* szModel)
{
    for (int i = 0; i < Entries.mBones.mfCount(); ++i)
    {
        if (!fCheckBone(i, Entries, szModel))
            return false;
    }
    return true;
}

bool fMotionCheckHierarchy(const SMotionFileEntries& Entries, const char* szModel)
{
    const int nBones = Entries.mBones.mfCount();
    if (!fCheckBoneWords(Entries.mChilds, nBones, "Child %d: bone %d out of range in file <%s>\n", szModel) ||
        !fCheckBoneWords(Entries.mParents, nBones, "Parent %d: bone %d out of range in file <%s>\n", szModel))
        return false;
    // Without bones the child and parent entries are known to be empty at this point, as any word
    // in them would have failed against a bone count of 0.
    if (nBones == 0)
        return true;
    const int nRoot = Entries.mHeader.mnRoot;
    if (!fIndexInside(nRoot, Entries.mChilds.mfCount()))
        return fFault("Root %d out of range in file <%s>\n", nRoot, szModel);
    // The root is found in two steps: a header root of 4 picks child word 4, and that word's value
    // is the bone where the walk starts.
    return fCheckTree(Entries.mChilds[nRoot], Entries, szModel);
}

bool fMotionCheckJoints(const SMotionFileEntries& Entries, const char* szModel)
{
    const int nJoints = Entries.mJoints.mfCount();
    if (nJoints > MOTION_MAX_JOINTS)
        return fFault("Too many joints (%d) in file <%s>\n", nJoints, szModel);
    const int nBones = Entries.mBones.mfCount();
    for (int i = 0; i < nJoints; ++i)
    {
        const SMotionFileJoint Joint = Entries.mJoints[i];
        // Comes before the weight tests because those look up the two bones by number.
        if (!fIndexInside(Joint.mnBoneA, nBones) || !fIndexInside(Joint.mnBoneB, nBones))
            return fFault("Joint %d: bones out of range (%d, %d) in file <%s>\n", i, Joint.mnBoneA, Joint.mnBoneB,
                          szModel);
        if (!fCheckWeights(i, Joint.mnFirstWeightA, Joint.mnWeightsA, Joint.mnBoneA, Entries, szModel) ||
            !fCheckWeights(i, Joint.mnFirstWeightB, Joint.mnWeightsB, Joint.mnBoneB, Entries, szModel))
            return false;
    }
    return true;
}

bool fMotionCheckDepends(const SMotionFileEntries& Entries, const char* szModel)
{
    const int nBones = Entries.mBones.mfCount();
    for (int i = 0; i < Entries.mDepends.mfCount(); ++i)
    {
        const SMotionFileDepend Depend = Entries.mDepends[i];
        // The record's bone and vertex arrays have a fixed size, so the count is tested before k
        // runs over them. A count of 0 passes.
        if (Depend.mnBones > MOTION_MAX_DEPEND_BONES)
            return fFault("Depend %d: bad bone count %d in file <%s>\n", i, static_cast<int>(Depend.mnBones),
                          szModel);
        for (int k = 0; k < Depend.mnBones; ++k)
        {
            const int nBone = Depend.mBones[k];
            if (!fIndexInside(nBone, nBones))
                return fFault("Depend %d: bone %d out of range in file <%s>\n", i, nBone, szModel);
            // The vertex counts within its bone, and the bone number just tested gives the limit.
            if (!fIndexInside(Depend.mVertexes[k], Entries.mBones[nBone].mnVertexes))
                return fFault("Depend %d: vertex %d out of range in file <%s>\n", i,
                              static_cast<int>(Depend.mVertexes[k]), szModel);
        }
    }
    return true;
}

// Looks bones up by the numbers in the joints and dependencies without testing them, so those two
// checks must have passed. A bone named by neither is not held to this limit.
bool fMotionCheckDeformedBones(const SMotionFileEntries& Entries, const char* szModel)
{
    for (int i = 0; i < Entries.mJoints.mfCount(); ++i)
    {
        const SMotionFileJoint Joint = Entries.mJoints[i];
        if (!fDeformable(Joint.mnBoneA, Entries))
            return fDeformFault(Joint.mnBoneA, Entries, szModel);
        if (!fDeformable(Joint.mnBoneB, Entries))
            return fDeformFault(Joint.mnBoneB, Entries, szModel);
    }
    for (int i = 0; i < Entries.mDepends.mfCount(); ++i)
    {
        const SMotionFileDepend Depend = Entries.mDepends[i];
        for (int k = 0; k < Depend.mnBones; ++k)
        {
            if (!fDeformable(Depend.mBones[k], Entries))
                return fDeformFault(Depend.mBones[k], Entries, szModel);
        }
    }
    return true;
}

bool fMotionCheckEntries(const SMotionFileEntries& Entries, const char* szModel)
{
    return fMotionCheckBones(Entries, szModel) && fMotionCheckHierarchy(Entries, szModel) &&
           fMotionCheckJoints(Entries, szModel) && fMotionCheckDepends(Entries, szModel) &&
           fMotionCheckDeformedBones(Entries, szModel);
}

bool fMotionCheckLevelBones(int nModelBones, int nLevelBones, const char* szLevel)
{
    // Surplus bones in the level are accepted: for a model of 20 bones a level with 25 passes and
    // one with 19 fails.
    if (nLevelBones >= nModelBones)
        return true;
    return fFault("Level of detail <%s> has %d bones, its model %d\n", szLevel, nLevelBones, nModelBones);
}
