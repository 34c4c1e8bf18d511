/*
 * Turns a bone-by-bone model description into the flat record arrays of a motion pack and writes
 * it, alone or with its levels of detail. fMotionPackFromModel passes one shared pack through the
 * steps: every bone appends its vertices, faces, strips and skins, then hierarchy, joints and
 * shares follow, and the counts come last. A range is the array's size before appending plus a
 * count, so the arrays may only grow, or ranges noted earlier would point at the wrong records.
 */
#include <algorithm>
#include <cstdio>

#include "tools/motion/MotionModelDesc.h"

namespace
{
// A plain cast without a range check: the number has to fit T, so at most 32767 for int16_t.
template <class T>
T fNarrow(size_t n)
{
    return static_cast<T>(n);
}

// The first vertex seeds both corners, so the box does not stretch to the origin when the mesh
// lies to one side of it. A bone without vertices keeps the zero box it came with.
void fSetBox(const SMotionBoneDesc& Desc, SMotionFileBone& rBone)
{
    for (size_t i = 0; i < Desc.mVertexes.size(); ++i)
    {
        for (int k = 0; k < 3; ++k)
        {
            const float f = Desc.mVertexes[i].mPosition[k];
            rBone.mMins[k] = i == 0 ? f : std::min(rBone.mMins[k], f);
            rBone.mMaxs[k] = i == 0 ? f : std::max(rBone.mMaxs[k], f);
        }
    }
}

void fAddVertexes(const SMotionBoneDesc& Desc, SMotionFileBone& rBone, SMotionPackDesc& rPack)
{
    // Taken before the loop appends, so it is the model-wide number of this bone's first vertex.
    rBone.mnFirstVertex = fNarrow<int16_t>(rPack.mVertexes.size());
    rBone.mnVertexes = fNarrow<int16_t>(Desc.mVertexes.size());
    for (const SMotionVertexDesc& V : Desc.mVertexes)
    {
        SMotionFileVertex Vertex = {};
        std::copy(V.mPosition, V.mPosition + 3, Vertex.mPosition);
        std::copy(V.mNormal, V.mNormal + 3, Vertex.mNormal);
        Vertex.mnFlags = V.mbEdge ? MOTION_VERTEX_EDGE : 0;
        rPack.mVertexes.push_back(Vertex);
    }
    fSetBox(Desc, rBone);
}

// The faces, and the same triangles as 3-corner strips ended by a 0 word.
void fAddFaces(const SMotionBoneDesc& Desc, SMotionFileBone& rBone, SMotionPackDesc& rPack)
{
    // fAddVertexes has to run first for the same bone, since corners are shifted by mnFirstVertex.
    // A face takes seven command words, the 3 and three pairs of texture coordinate and vertex, so
    // 12 faces give 12 * 7 + 1 = 85 words with the closing 0.
    rBone.mnFirstFace = fNarrow<int16_t>(rPack.mFaces.size());
    rBone.mnFaces = fNarrow<int16_t>(Desc.mFaces.size());
    rBone.mnFirstRendCmd = fNarrow<uint32_t>(rPack.mRendCmds.size());
    for (const SMotionFaceDesc& F : Desc.mFaces)
    {
        SMotionFileFace Face = {};
        rPack.mRendCmds.push_back(3);
        for (int k = 0; k < 3; ++k)
        {
            Face.mVertexes[k] = static_cast<uint16_t>(rBone.mnFirstVertex + F.mVertexes[k]);
            Face.mTexCoords[k] = static_cast<uint16_t>(F.mTexCoords[k]);
            rPack.mRendCmds.push_back(Face.mTexCoords[k]);
            rPack.mRendCmds.push_back(Face.mVertexes[k]);
        }
        rPack.mFaces.push_back(Face);
    }
    // A bone without faces gets no end word either, which leaves its command range empty with
    // count 0.
    if (!Desc.mFaces.empty())
        rPack.mRendCmds.push_back(0);
    rBone.mnRendCmds = fNarrow<int16_t>(rPack.mRendCmds.size() - rBone.mnFirstRendCmd);
}

// A skin name is stored once per model and bones refer to it by a one-byte index. If bone 0 uses x
// and y and bone 1 uses y, the names are x, y and the index bytes 0, 1, 1, with bone 1 at offset
// 2.
void fAddSkins(const SMotionBoneDesc& Desc, SMotionFileBone& rBone, SMotionPackDesc& rPack)
{
    rBone.mnEffectorOffset = fNarrow<uint32_t>(rPack.mBoneEffectors.size());
    rBone.mnEffectors = fNarrow<uint32_t>(Desc.mSkins.size());
    for (const std::string& Skin : Desc.mSkins)
    {
        size_t nName = 0;
        while (nName < rPack.mEffectorNames.size() && Skin != rPack.mEffectorNames[nName].mszName)
            ++nName;
        if (nName == rPack.mEffectorNames.size())
        {
            SMotionFileEffectorName Name;
            fMotionSetName(Name.mszName, Skin);
            rPack.mEffectorNames.push_back(Name);
        }
        rPack.mBoneEffectors.push_back(fNarrow<uint8_t>(nName));
    }
}

// MChilds: the root's number first (the header's root indexes it), then the
// children of every bone; MParents: every bone's parent.
void fAddHierarchy(const SMotionModelDesc& Model, SMotionPackDesc& rPack)
{
    // Needs every bone in rPack.mBones already, as the ranges are filled in place. Parents -1, 0,
    // 1 give the child list 0, 1, 2: the root entry, then bone 0's child at index 1 and bone 1's
    // at index 2. The parent list becomes 0, 1.
    const int nBones = static_cast<int>(Model.mBones.size());
    for (int i = 0; i < nBones; ++i)
    {
        if (Model.mBones[i].mnParent < 0)
        {
            // This entry lands at index 0, which is where the header's zero root index looks.
            rPack.mChilds.push_back(static_cast<uint16_t>(i));
            break;
        }
    }
    for (int i = 0; i < nBones; ++i)
    {
        SMotionFileBone& Bone = rPack.mBones[i];
        Bone.mnFirstChild = fNarrow<int16_t>(rPack.mChilds.size());
        for (int k = 0; k < nBones; ++k)
        {
            if (Model.mBones[k].mnParent == i)
                rPack.mChilds.push_back(static_cast<uint16_t>(k));
        }
        Bone.mnChilds = fNarrow<int16_t>(rPack.mChilds.size() - Bone.mnFirstChild);
        Bone.mnFirstParent = fNarrow<int16_t>(rPack.mParents.size());
        if (Model.mBones[i].mnParent >= 0)
            rPack.mParents.push_back(static_cast<uint16_t>(Model.mBones[i].mnParent));
        Bone.mnParents = fNarrow<int16_t>(rPack.mParents.size() - Bone.mnFirstParent);
    }
}

// Appends one side's weights to the list shared by all joints and returns its range through the
// references. A first joint with 2 child and 3 parent weights gets the ranges 0 to 1 and 2 to 4.
void fAddWeights(const std::vector<SMotionWeightDesc>& Weights, int16_t& rnFirst, int16_t& rnCount,
                 SMotionPackDesc& rPack)
{
    rnFirst = fNarrow<int16_t>(rPack.mWeights.size());
    rnCount = fNarrow<int16_t>(Weights.size());
    for (const SMotionWeightDesc& W : Weights)
        rPack.mWeights.push_back(SMotionFileWeight{static_cast<int16_t>(W.mnVertex), 0, W.mfWeight});
}

void fAddJoints(const SMotionModelDesc& Model, SMotionPackDesc& rPack)
{
    for (const SMotionJointDesc& J : Model.mJoints)
    {
        SMotionFileJoint Joint = {};
        Joint.mnBoneA = static_cast<uint8_t>(J.mnChild);
        Joint.mnBoneB = static_cast<uint8_t>(J.mnParent);
        Joint.mnFlagsA = MOTION_JOINT_CHILD;
        fAddWeights(J.mChildWeights, Joint.mnFirstWeightA, Joint.mnWeightsA, rPack);
        fAddWeights(J.mParentWeights, Joint.mnFirstWeightB, Joint.mnWeightsB, rPack);
        rPack.mJoints.push_back(Joint);
    }
}

void fAddShares(const SMotionModelDesc& Model, SMotionPackDesc& rPack)
{
    for (const SMotionShareDesc& S : Model.mShares)
    {
        SMotionFileDepend Depend = {};
        // Corners beyond the limit are dropped, because the record holds a fixed number of them.
        Depend.mnBones = fNarrow<uint16_t>(std::min<size_t>(S.mCorners.size(), MOTION_MAX_DEPEND_BONES));
        for (int k = 0; k < Depend.mnBones; ++k)
        {
            Depend.mBones[k] = static_cast<uint8_t>(S.mCorners[k].first);
            Depend.mVertexes[k] = static_cast<uint16_t>(S.mCorners[k].second);
        }
        rPack.mDepends.push_back(Depend);
    }
}
}  // namespace

SMotionPackDesc fMotionPackFromModel(const SMotionModelDesc& Model)
{
    SMotionPackDesc Pack;
    Pack.mnFormat = Model.mnFormat;
    // Format 0 takes the short header without the effector words, and its bone records have no
    // effector fields, so fAddSkins is skipped for it below.
    Pack.mnHeaderLength = Model.mnFormat == 0 ? MOTION_HEADER_SHORT : MOTION_HEADER_LONG;
    fMotionSetName(Pack.mHeader.mszEffector, Model.mEffector);
    Pack.mHeader.mfScale = Model.mfScale;
    Pack.mTexCoords = Model.mTexCoords;
    for (const SMotionBoneDesc& Desc : Model.mBones)
    {
        SMotionFileBone Bone = {};
        fMotionSetName(Bone.mszName, Desc.mName);
        std::copy(Desc.mPivot, Desc.mPivot + 3, Bone.mPivot);
        std::copy(Desc.mRestMatrix, Desc.mRestMatrix + 16, Bone.mRestMatrix);
        Bone.mnMatrixFlags = Desc.mnMatrixFlags;
        Bone.mnFlags = Desc.mnFlags;
        fAddVertexes(Desc, Bone, Pack);
        fAddFaces(Desc, Bone, Pack);
        if (Model.mnFormat != 0)
            fAddSkins(Desc, Bone, Pack);
        Pack.mBones.push_back(Bone);
    }
    fAddHierarchy(Model, Pack);
    fAddJoints(Model, Pack);
    fAddShares(Model, Pack);
    // Has to follow the last append, as it reads the array sizes.
    fMotionSetCounts(Pack);
    return Pack;
}

bool fMotionWriteModel(const std::string& Path, const SMotionModelDesc& Model, bool bPacked)
{
    return fMotionWritePack(Path, fMotionPackFromModel(Model), bPacked);
}

std::string fMotionLevelPath(const std::string& ModelPath, int nLevel)
{
    const size_t nSlash = ModelPath.find_last_of("/\\");
    const size_t nDot = ModelPath.find_last_of('.');
    // A dot counts only after the last slash: "a.b/box" has no extension, while "a/box.zmd" at
    // level 2 becomes "a/box_2.zmd".
    const bool bExtension = nDot != std::string::npos && (nSlash == std::string::npos || nDot > nSlash);
    const std::string Base = bExtension ? ModelPath.substr(0, nDot) : ModelPath;
    char szSuffix[32];
    std::snprintf(szSuffix, sizeof(szSuffix), "_%d.zmd", nLevel);
    return Base + szSuffix;
}

bool fMotionWriteModelWithLevels(const std::string& Path, const SMotionModelDesc& Model,
                                 const std::vector<SMotionModelDesc>& Levels, bool bPacked)
{
    // The level count is tested first, so too many levels write no file at all.
    if (Levels.size() > static_cast<size_t>(MOTION_MAX_LEVELS) || !fMotionWriteModel(Path, Model, bPacked))
        return false;
    for (size_t i = 0; i < Levels.size(); ++i)
    {
        // Numbers start at 1 because the model itself is the finest level. A failure stops here
        // and leaves the files already written in place.
        if (!fMotionWriteModel(fMotionLevelPath(Path, static_cast<int>(i) + 1), Levels[i], bPacked))
            return false;
    }
    return true;
}
