// Joint and dependency links of the drawable bones, and the release of what
// part building leaves in a model and its bones.
#include <cstring>

#include "Core/HostTable.h"
#include "RenderDll/Common/Elements/REModelPart.h"
#include "RenderDll/Common/Motion/MotionModel.h"

namespace
{
// Reported-fault bits of a joint: each message comes once per joint.
constexpr uint8_t JOINT_MSG_TWO_CHILDS = 0x1;
constexpr uint8_t JOINT_MSG_EMPTY = 0x2;
constexpr uint8_t JOINT_MSG_SAME_BONES = 0x4;

const char* fBoneName(const CRModelMotion& Model, int nBone)
{
    // A number out of range or an empty slot gives an empty string, so the log formats still get a
    // valid argument.
    if (nBone < 0 || nBone >= Model.mBones.mnUse || !Model.mBones.mpData[nBone])
        return "";
    return Model.mBones.mpData[nBone]->mszName;
}

void fReportOnce(uint8_t& rMessages, uint8_t nBit, const char* szFormat, int nJoint, const char* szA,
                 const char* szB, const char* szModel)
{
    // mfCheckJoints meets the same joint again for each drawable bone, so the bit kept in
    // rMessages is what stops repeats.
    if (rMessages & nBit)
        return;
    rMessages |= nBit;
    gHost.mConsole->mfLog(3, szFormat, nJoint, szA, szB, szModel);
}

// This bone's side of a joint: a link with a copy of the side's weights.
void fLinkSide(CMotionMemory& Memory, const CRModelMotion& Model, SMBone* pBone, int nOther, uint32_t nFlags,
               const TArray<SMJointWeight>& Weights)
{
    const int32_t bChild = (nFlags & MOTION_JOINT_CHILD) ? 1 : 0;
    // A side without weights is logged and gets no link, so a stored link has mnWeights above 0.
    if (Weights.mnUse <= 0)
    {
        const char* szFormat = bChild ? "Child '%s' hasn't weighted vertexes with parent '%s' (model: %s)\n"
                                      : "Parent '%s' hasn't weighted vertexes with child '%s' (model: %s)\n";
        gHost.mConsole->mfLog(3, szFormat, pBone->mszName, fBoneName(Model, nOther), Model.mszName);
        return;
    }
    const int nBytes = Weights.mnUse * static_cast<int>(sizeof(SMJointWeight));
    SMJointWeight* pWeights = static_cast<SMJointWeight*>(Memory.mfAlloc(nBytes));
    if (!pWeights)
        return;
    // The weights are copied because mfFreeJoints releases the joint's own arrays once the parts
    // are built, while the link stays with the bone.
    std::memcpy(pWeights, Weights.mpData, nBytes);
    const SMJointLink Link = {bChild, nOther, Weights.mnUse, pWeights};
    // A link that could not be stored leaves its weight block without an owner, so the block is
    // freed here; otherwise mfFreeBoneParts frees it later.
    if (!Memory.mfAppend(pBone->mJointLinks, Link))
        gHost.mMemory->mfFree(pWeights);
}

void fLinkDepends(CMotionMemory& Memory, const CRModelMotion& Model, int nBone, SMBone* pBone)
{
    for (int i = 0; i < Model.mDepends.mnUse; ++i)
    {
        const SMDepend& Depend = Model.mDepends.mpData[i];
        // The cap keeps the slot loops inside the four-entry arrays whatever mnBones holds.
        const int nSlots = Depend.mnBones < MAX_DEPEND_BONES ? Depend.mnBones : MAX_DEPEND_BONES;
        int nOwn = 0;
        while (nOwn < nSlots && Depend.mBones[nOwn] != nBone)
            ++nOwn;
        if (nOwn == nSlots)
            continue;
        // The bone's own slot supplies mnVertex and the remaining slots, at most three, become the
        // others. With bones {3, 7, 9} and vertexes {10, 20, 30}, bone 7 gets vertex 20, others
        // {3, 9} and their vertexes {10, 30}.
        SMDependLink Link = {};
        Link.mnVertex = Depend.mVertexes[nOwn];
        for (int k = 0; k < nSlots; ++k)
        {
            if (k == nOwn)
                continue;
            Link.mOthers[Link.mnOthers] = Depend.mBones[k];
            Link.mOtherVertexes[Link.mnOthers] = Depend.mVertexes[k];
            ++Link.mnOthers;
        }
        Memory.mfAppend(pBone->mDependLinks, Link);
    }
}
}  // namespace

// Runs once per drawable bone and links just that bone's side. pMessages needs MOTION_MAX_JOINTS
// entries that start at zero and persist from bone to bone, or messages would be lost or repeated.
void CRModelMotion::mfCheckJoints(int nBone, SMBone* pBone, uint8_t* pMessages, CMotionMemory& Memory)
{
    const int nJoints = mJoints.mnUse < MOTION_MAX_JOINTS ? mJoints.mnUse : MOTION_MAX_JOINTS;
    for (int j = 0; j < nJoints; ++j)
    {
        const SMJoint* pJoint = mJoints.mpData[j];
        if (!pJoint)
            continue;
        const char* szA = fBoneName(*this, pJoint->mnBoneA);
        const char* szB = fBoneName(*this, pJoint->mnBoneB);
        const bool bChildA = (pJoint->mnFlagsA & MOTION_JOINT_CHILD) != 0;
        const bool bChildB = (pJoint->mnFlagsB & MOTION_JOINT_CHILD) != 0;
        // A joint is linked when exactly one side is the child; the two checks drop other joints,
        // whichever bone is being linked.
        if (bChildA && bChildB)
        {
            fReportOnce(pMessages[j], JOINT_MSG_TWO_CHILDS, "Joint %d ('%s'<->'%s') has two childs (model: %s)\n", j,
                        szA, szB, mszName);
            continue;
        }
        if (!bChildA && !bChildB)
        {
            fReportOnce(pMessages[j], JOINT_MSG_EMPTY, "Joint %d ('%s'<->'%s') is empty (model: %s)\n", j, szA, szB,
                        mszName);
            continue;
        }
        const bool bIsA = pJoint->mnBoneA == nBone;
        const bool bIsB = pJoint->mnBoneB == nBone;
        // A joint from a bone to itself gets no link. It is logged directly because its format
        // takes one bone name, where fReportOnce passes two.
        if (bIsA && bIsB)
        {
            if (!(pMessages[j] & JOINT_MSG_SAME_BONES))
            {
                pMessages[j] |= JOINT_MSG_SAME_BONES;
                gHost.mConsole->mfLog(3, "Joint %d has two the same bones '%s' (model: %s)\n", j, pBone->mszName,
                                      mszName);
            }
        }
        else if (bIsA)
            fLinkSide(Memory, *this, pBone, pJoint->mnBoneB, pJoint->mnFlagsA, pJoint->mWeightsA);
        else if (bIsB)
            fLinkSide(Memory, *this, pBone, pJoint->mnBoneA, pJoint->mnFlagsB, pJoint->mWeightsB);
    }
    fLinkDepends(Memory, *this, nBone, pBone);
}

void CRModelMotion::mfFreeJoints()
{
    for (int i = 0; i < mJoints.mnUse; ++i)
    {
        SMJoint* pJoint = mJoints.mpData[i];
        if (!pJoint)
            continue;
        pJoint->mWeightsA.Free();
        pJoint->mWeightsB.Free();
        delete pJoint;
    }
    mJoints.Free();
    mDepends.Free();
}

void CRModelMotion::mfFreeBoneParts(SMBone* pBone)
{
    pBone->mFaces.Free();
    pBone->mRendCmds.Free();
    pBone->mIndices.Free();
    pBone->mCorners.Free();
    // The links hold the pointers to their weight blocks, so the blocks are freed before the array
    // of links.
    for (int i = 0; i < pBone->mJointLinks.mnUse; ++i)
        gHost.mMemory->mfFree(pBone->mJointLinks.mpData[i].mpWeights);
    pBone->mJointLinks.Free();
    pBone->mDependLinks.Free();
    if (pBone->mpPart)
        pBone->mpPart->mfDestroy(1);
    if (pBone->mpPartDirect)
        pBone->mpPartDirect->mfDestroy(1);
    // Cleared pointers let a repeated call skip the parts already destroyed.
    pBone->mpPart = nullptr;
    pBone->mpPartDirect = nullptr;
}
