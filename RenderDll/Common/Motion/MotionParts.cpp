// Part building: every bone with vertices or effectors becomes a render
// element with its corners (one render-buffer vertex per distinct vertex and
// texture coordinate) and its triangle indices or strip and fan commands.
#include <cstring>

#include "Core/HostTable.h"
#include "RenderDll/Common/Elements/REModelPart.h"
#include "RenderDll/Common/Motion/MotionModel.h"
#include "RenderDll/Common/Render/RenderVars.h"

namespace
{
// r_MotModelRenderType: 0 direct command lists, 2 no geometry, else triangles.
constexpr int PART_RENDER_DIRECT = 0;
constexpr int PART_RENDER_NONE = 2;

struct SCornerEntry
{
    uint32_t mbUsed;
    uint16_t mnVertex;
    uint16_t mnTexCoord;
};

// The scratch of one build, from the build's memory.
class CPartScratch
{
public:
    explicit CPartScratch(CMotionMemory& Memory)
        : mpCorners(static_cast<SCornerEntry*>(
              Memory.mfAlloc(MOTION_MAX_PART_CORNERS * static_cast<int>(sizeof(SCornerEntry))))),
          mpIndices(static_cast<uint16_t*>(
              Memory.mfAlloc(MOTION_MAX_PART_INDEXES * static_cast<int>(sizeof(uint16_t)))))
    {
    }
    ~CPartScratch()
    {
        gHost.mMemory->mfFree(mpCorners);
        gHost.mMemory->mfFree(mpIndices);
    }
    CPartScratch(const CPartScratch&) = delete;
    CPartScratch& operator=(const CPartScratch&) = delete;

    SCornerEntry* mpCorners;
    uint16_t* mpIndices;
};

// Corner matching and index collection of one bone. Entries 0 .. vertex
// count - 1 stand for the vertices; other texture coordinates of a vertex
// get entries after them. A corner off the bone's vertices or past the
// scratch marks the bone as not fitting.
class CBoneCorners
{
public:
    CBoneCorners(CPartScratch& rScratch, int nVertexes)
        : mpEntries(rScratch.mpCorners), mpIndices(rScratch.mpIndices), mnVertexes(nVertexes),
          mnNext(nVertexes), mbFits(nVertexes <= MOTION_MAX_PART_CORNERS)
    {
        if (mbFits && nVertexes > 0)
            std::memset(mpEntries, 0, static_cast<size_t>(nVertexes) * sizeof(SCornerEntry));
    }

    // Appends the corner index of {v, t}; v is bone-relative.
    void mfAddCorner(int v, int t)
    {
        if (!mbFits)
            return;
        if (v < 0 || v >= mnVertexes)
        {
            mbOutside = true;
            mbFits = false;
            return;
        }
        mfAddWord(static_cast<uint16_t>(mfCornerIndex(v, static_cast<uint16_t>(t))));
    }

    void mfAddWord(uint16_t nWord)
    {
        if (!mbFits)
            return;
        if (mnIndices >= MOTION_MAX_PART_INDEXES)
        {
            mbFits = false;
            return;
        }
        mpIndices[mnIndices++] = nWord;
    }

    bool mfFits() const { return mbFits; }
    bool mfOutside() const { return mbOutside; }

    // The bone's indices and corners (entries 0 .. the last one made).
    void mfStore(SMBone& rBone, CMotionMemory& Memory) const
    {
        rBone.mIndices.Free();
        rBone.mCorners.Free();
        if (!mbFits)
            return;
        for (int i = 0; i < mnIndices; ++i)
            Memory.mfAppend(rBone.mIndices, mpIndices[i]);
        for (int i = 0; i <= mnLast; ++i)
        {
            const SCornerEntry& Entry = mpEntries[i];
            const SMCorner Corner = Entry.mbUsed ? SMCorner{Entry.mnVertex, Entry.mnTexCoord} : SMCorner{0, 0};
            Memory.mfAppend(rBone.mCorners, Corner);
        }
    }

private:
    int mfCornerIndex(int v, uint16_t t)
    {
        SCornerEntry& Own = mpEntries[v];
        if (!Own.mbUsed)
        {
            Own = {1, static_cast<uint16_t>(v), t};
            mfMade(v);
            return v;
        }
        if (Own.mnTexCoord == t)
            return v;
        for (int i = mnVertexes; i < mnNext; ++i)
            if (mpEntries[i].mnVertex == v && mpEntries[i].mnTexCoord == t)
                return i;
        if (mnNext >= MOTION_MAX_PART_CORNERS)
        {
            mbFits = false;
            return 0;
        }
        mpEntries[mnNext] = {1, static_cast<uint16_t>(v), t};
        mfMade(mnNext);
        return mnNext++;
    }

    void mfMade(int nEntry)
    {
        if (nEntry > mnLast)
            mnLast = nEntry;
    }

    SCornerEntry* mpEntries;
    uint16_t* mpIndices;
    int mnVertexes;
    int mnNext;
    int mnLast = -1;
    int mnIndices = 0;
    bool mbFits;
    bool mbOutside = false;
};

void fCornersFromFaces(const SMBone& Bone, CBoneCorners& rCorners)
{
    for (int i = 0; i < Bone.mFaces.mnUse; ++i)
    {
        const SMotionFileFace& Face = Bone.mFaces.mpData[i];
        for (int k = 0; k < 3; ++k)
            rCorners.mfAddCorner(Face.mVertexes[k] - Bone.mnFirstVertex, Face.mTexCoords[k]);
    }
}

// The command list: each count word, its |count| corner indices, a final 0.
// The bone's words end at a count of 0 or at their last word; a command
// that would run past them is not read. Gives the number of corner indices.
int fCornersFromCommands(const SMBone& Bone, CBoneCorners& rCorners)
{
    const uint16_t* pWords = Bone.mRendCmds.mpData;
    const int nWords = Bone.mRendCmds.mnUse;
    int nCmdIndexes = 0;
    int nWord = 0;
    while (nWord < nWords)
    {
        const int nCount = static_cast<int16_t>(pWords[nWord]);
        const int nPairs = nCount < 0 ? -nCount : nCount;
        if (nCount == 0 || nWord + 1 + 2 * nPairs > nWords)
            break;
        rCorners.mfAddWord(pWords[nWord]);
        for (int i = 0; i < nPairs; ++i)
        {
            const int nPair = nWord + 1 + 2 * i;
            rCorners.mfAddCorner(pWords[nPair + 1] - Bone.mnFirstVertex, pWords[nPair]);
        }
        nCmdIndexes += nPairs;
        nWord += 1 + 2 * nPairs;
    }
    rCorners.mfAddWord(0);
    return nCmdIndexes;
}

bool fBoneInJointOrDepend(const CRModelMotion& Model, int nBone)
{
    for (int i = 0; i < Model.mJoints.mnUse; ++i)
    {
        const SMJoint* pJoint = Model.mJoints.mpData[i];
        if (pJoint && (pJoint->mnBoneA == nBone || pJoint->mnBoneB == nBone))
            return true;
    }
    for (int i = 0; i < Model.mDepends.mnUse; ++i)
    {
        const SMDepend& Depend = Model.mDepends.mpData[i];
        const int nSlots = Depend.mnBones < MAX_DEPEND_BONES ? Depend.mnBones : MAX_DEPEND_BONES;
        for (int k = 0; k < nSlots; ++k)
            if (Depend.mBones[k] == nBone)
                return true;
    }
    return false;
}

bool fBoneHasGeometry(const SMBone& Bone) { return Bone.mnVertexes > 0 || Bone.mSkins.mnUse > 0; }
}  // namespace

bool CRModelMotion::mfBuildParts()
{
    mbRigidModel = (mJoints.mnUse == 0 && mDepends.mnUse == 0) ? 1 : 0;
    mbNoGeometry = 1;
    for (int i = 0; i < mBones.mnUse; ++i)
        if (mBones.mpData[i] && fBoneHasGeometry(*mBones.mpData[i]))
            mbNoGeometry = 0;
    if (mJoints.mnUse > MOTION_MAX_JOINTS)
        gHost.mConsole->mfLog(3, "Model '%s' has too many joints (%d), only the first %d are linked\n", mszName,
                              mJoints.mnUse, MOTION_MAX_JOINTS);

    const int nRenderType = r_MotModelRenderType.mnValue;
    uint8_t Messages[MOTION_MAX_JOINTS] = {};
    CMotionMemory Memory;
    CPartScratch Scratch(Memory);
    for (int nBone = 0; nBone < mBones.mnUse && !Memory.mfOut(); ++nBone)
    {
        SMBone* pBone = mBones.mpData[nBone];
        if (!pBone || !fBoneHasGeometry(*pBone))
            continue;
        pBone->mnFlags |= MBONE_RIGID;
        if (fBoneInJointOrDepend(*this, nBone))
            pBone->mnFlags &= ~MBONE_RIGID;
        mfCheckJoints(nBone, pBone, Messages, Memory);

        if (nRenderType != PART_RENDER_DIRECT)
            pBone->mpPart = Memory.mfNew<CREModelPart>(nBone);
        else
            pBone->mpPartDirect = Memory.mfNew<CREModelPartDirect>(nBone);

        if (nRenderType != PART_RENDER_NONE)
        {
            CBoneCorners Corners(Scratch, pBone->mnVertexes);
            int nCmdIndexes = 0;
            if (nRenderType == PART_RENDER_DIRECT)
                nCmdIndexes = fCornersFromCommands(*pBone, Corners);
            else
                fCornersFromFaces(*pBone, Corners);
            if (Corners.mfOutside())
                gHost.mConsole->mfLog(3, "Bone '%s' has a corner outside its vertexes (model: %s)\n", pBone->mszName,
                                      mszName);
            else if (!Corners.mfFits())
                gHost.mConsole->mfLog(3, "Bone '%s' does not fit the part scratch (model: %s)\n", pBone->mszName,
                                      mszName);
            Corners.mfStore(*pBone, Memory);
            pBone->mnCmdIndexes = Corners.mfFits() ? nCmdIndexes : 0;
        }
        pBone->mRendCmds.Free();
    }
    mfFreeJoints();
    return !Memory.mfOut();
}
