// Loading of a motion model: the entries of its pack tested, then the model
// built from them (vertices, bones and their hierarchy, effectors, joints,
// shared vertices, animations, parts), cut to its bone limit, skinned,
// scaled and bounded.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Core/Guard.h"
#include "Core/HostTable.h"
#include "Core/PathHelpers.h"
#include "Core/ResFile.h"
#include "Geometry/MathLib.h"
#include "RenderDll/Common/Animation/AnimBuild.h"
#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Common/Motion/MotionModel.h"
#include "RenderDll/Common/Motion/MotionPose.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "platform/crt/Crt.h"

namespace
{
constexpr int MOTION_PATH_SIZE = 1024;
constexpr float MOTION_MAX_BONE_RADIUS = 8192.0f;
constexpr float MOTION_BOUNDS_START = 99999.0f;

// Gives null while there is no renderer, so callers must be ready for that.
SEffector* fEffectorForName(const char* szName, int nKind)
{
    return gRenderer ? gRenderer->mfEffectorForName(szName, -1, nKind, 0) : nullptr;
}

// nIndex is a position in the parent or child words, not a bone number; the bone pointer stays
// null until it is resolved.
SMBoneLink* fNewLink(CMotionMemory& Memory, int nIndex)
{
    SMBoneLink* pLink = Memory.mfNew<SMBoneLink>();
    if (pLink)
        *pLink = {nullptr, nIndex};
    return pLink;
}

// Links are made while the bones are still being added, so they can only note where their word
// lies: a first of 7 and a count of 2 give links for words 7 and 8. A link that could not be
// appended has no owner and is deleted here. Failures are not reported to the caller, which asks
// Memory once afterwards.
void fAddLinks(CMotionMemory& Memory, TArray<SMBoneLink*>& rLinks, int nFirst, int nCount)
{
    for (int i = 0; i < nCount; ++i)
        if (SMBoneLink* pLink = fNewLink(Memory, nFirst + i))
            if (!Memory.mfAppend(rLinks, pLink))
                delete pLink;
}

// The second pass over the links. It may run only when all bones exist, since a word can name a
// bone that comes later in the file. The index is then spent and set to -1.
void fResolveLinks(const CRModelMotion& Model, TArray<SMBoneLink*>& rLinks, const TMotionWords& Words)
{
    for (int i = 0; i < rLinks.mnUse; ++i)
    {
        SMBoneLink* pLink = rLinks.mpData[i];
        pLink->mpBone = Model.mfBone(Words[pLink->mnIndex]);
        pLink->mnIndex = -1;
    }
}

// Box, center and radius of a bone from its file box.
void fSetBoneBox(SMBone& rBone, const SMotionFileBone& File)
{
    float Far[3];
    for (int j = 0; j < 3; ++j)
    {
        rBone.mMins[j] = File.mMins[j];
        rBone.mMaxs[j] = File.mMaxs[j];
        rBone.mCenter[j] = (File.mMins[j] + File.mMaxs[j]) * 0.5f;
        // Takes on each axis the bound farther from zero, so the radius is measured from the
        // bone's origin and not from mCenter. A box from (-3, -4, 0) to (2, 1, 0) gives (-3, -4,
        // 0) and a radius of 5.
        Far[j] = std::fabs(File.mMins[j]) > std::fabs(File.mMaxs[j]) ? File.mMins[j] : File.mMaxs[j];
    }
    rBone.mfRadius = static_cast<float>(VectorLength(Far));
    // A bone this large loses its box and radius but is kept in the model, together with its
    // center.
    if (rBone.mfRadius > MOTION_MAX_BONE_RADIUS)
    {
        std::memset(rBone.mMins, 0, sizeof(rBone.mMins));
        std::memset(rBone.mMaxs, 0, sizeof(rBone.mMaxs));
        rBone.mfRadius = 0.0f;
    }
}

void fSetRestPose(SMBone& rBone, const SMotionFileBone& File)
{
    std::memcpy(rBone.mRestMatrix, File.mRestMatrix, sizeof(rBone.mRestMatrix));
    float Trans[3] = {};
    float Angles[3] = {};
    MatDecomposeXYZ(File.mRestMatrix, Trans, nullptr, nullptr, Angles);
    for (int j = 0; j < 3; ++j)
    {
        // The pivot goes into the separate translation only; the copied rest matrix stays as the
        // file has it. The angles turn from radians to degrees, 0.3183098861837907 being 1 / pi,
        // so 1.5707963 becomes 90.
        rBone.mRestTrans[j] = Trans[j] + File.mPivot[j];
        rBone.mRestAngles[j] = static_cast<float>(Angles[j] * 180.0 * 0.3183098861837907);
    }
}

// Reads Source without a bounds test of its own and relies on ranges like those that
// fMotionCheckBones proves.
template <class T, class TSource>
void fCopyRange(CMotionMemory& Memory, TArray<T>& rOut, const TSource& Source, int nFirst, int nCount)
{
    for (int i = 0; i < nCount; ++i)
        Memory.mfAppend(rOut, Source[nFirst + i]);
}

void fReadBoneSkins(CMotionMemory& Memory, SMBone& rBone, const SMotionFileBone& File, const SMotionFileEntries& E)
{
    // The kind of effector depends on whether the bone has a shape of its own to skin.
    const int nKind = File.mnVertexes > 0 ? MOTION_EFFECTOR_SKIN : MOTION_EFFECTOR_MODEL;
    for (uint32_t i = 0; i < File.mnEffectors; ++i)
    {
        const int nName = E.mBoneEffectors.mpData[File.mnEffectorOffset + i];
        // A name without an effector is skipped and leaves no gap: if the second of three is
        // missing, mSkins has two entries, and the third name's skin sits at index 1.
        if (SEffector* pSkin = fEffectorForName(E.mEffectorNames[nName].mszName, nKind))
            Memory.mfAppend(rBone.mSkins, pSkin);
    }
}
}  // namespace

// mbLoaded is set only after both the entries and the build have succeeded. A missing pack or a
// failed step leaves it untouched.
void CRModelMotion::mfLoadModel()
{
    GUARDED_BEGIN
    if (!gModelPack)
        return;
    SMotionFileEntries Entries;
    if (!fMotionReadEntries(*gModelPack, mszName, Entries))
        return;
    if (mfPostLoad(Entries))
        mbLoaded = 1;
    GUARDED_END("CRModelMotion::mfLoadModel")
}

void CRModelMotion::mfLoadDefaultEffector(const char* szName)
{
    GUARDED_BEGIN
    SEffector* pEffector = szName[0] ? fEffectorForName(szName, MOTION_EFFECTOR_SKIN) : gEfManager.mpDefaultModelEffector;
    // The manager's general default is not accepted for a model; like a failed lookup, it is
    // replaced by the default meant for models.
    if (!pEffector || pEffector == gEfManager.mpDefaultEffector)
        pEffector = gEfManager.mpDefaultModelEffector;
    mpDefaultEffector = pEffector;
    GUARDED_END("CRModelMotion::mfLoadDefaultEffector")
}

void CRModelMotion::mfLoadScript()
{
    GUARDED_BEGIN
    mAnim.mfSetModel(this, mfScale);
    char szPath[MOTION_PATH_SIZE] = {};
    gHost.mPaths->mfBuildPath(mszName, gHost.mModelsPath, szPath);
    szPath[MOTION_PATH_SIZE - 1] = 0;
    char szBase[MOTION_PATH_SIZE];
    StripFileExtension(szPath, szBase, sizeof(szBase));
    // The four extra bytes hold the extension: a base of up to 1023 characters, 4 for the
    // extension and the closing zero make 1028.
    char szFile[MOTION_PATH_SIZE + 4];
    std::snprintf(szFile, sizeof(szFile), "%s.zma", szBase);
    // Opened only to learn whether the file exists; mfLoadBinary is given the path, not this
    // handle.
    if (FILE* pFile = fCrtOpen(szFile, "rb"))
    {
        std::fclose(pFile);
        mAnim.mfLoadBinary(szFile);
        return;
    }
    std::snprintf(szFile, sizeof(szFile), "%s.zms", szBase);
    FILE* pFile = fCrtOpen(szFile, "rb");
    if (!pFile)
        return;
    std::fseek(pFile, 0, SEEK_END);
    const long nLength = std::ftell(pFile);
    std::fseek(pFile, 0, SEEK_SET);
    // The extra byte is for the closing zero. A negative length means that ftell failed; nothing
    // is allocated then, and the memory message below is skipped as well.
    char* pText = nLength >= 0 ? static_cast<char*>(gHost.mMemory->mfAlloc(static_cast<int>(nLength) + 1, "malloc"))
                               : nullptr;
    if (pText)
    {
        const size_t nRead = std::fread(pText, 1, static_cast<size_t>(nLength), pFile);
        // Ends the text after the bytes really read, so a short read still leaves a proper string.
        pText[nRead] = 0;
        mAnim.mfCompileScript(pText);
        gHost.mMemory->mfFree(pText);
    }
    else if (nLength >= 0)
    {
        gHost.mConsole->mfLog(3, MOTION_NO_MEMORY, szFile);
    }
    std::fclose(pFile);
    GUARDED_END("CRModelMotion::mfLoadScript")
}

// Builds in a fixed order: bones before links, parts before the bone cut, and scaling before the
// pose that gives the bounds. Running out of memory gives false with the model already released.
bool CRModelMotion::mfPostLoad(const SMotionFileEntries& E)
{
    const SMotionFileHeader& H = E.mHeader;
    // A scale of 0 in the file counts as none and becomes 1; otherwise it would shrink the model
    // to a point.
    mfScale = H.mfScale == 0.0f ? 1.0f : H.mfScale;
    mfLoadDefaultEffector(H.mszEffector);
    CMotionMemory Memory;
    // Shared by the points where memory may have run out. It releases what was built so far, so
    // the caller has nothing to clean up.
    auto fNoMemory = [this]() {
        gHost.mConsole->mfLog(3, MOTION_NO_MEMORY, mszName);
        mfRelease();
        return false;
    };

    // The results of the appends are not looked at one by one; Memory.mfOut() is asked after the
    // bone loop and again after the dependencies.
    for (int i = 0; i < E.mVertexes.mfCount(); ++i)
    {
        const SMotionFileVertex& File = E.mVertexes[i];
        SMVertex Vertex = {};
        std::memcpy(Vertex.mPosition, File.mPosition, sizeof(Vertex.mPosition));
        std::memcpy(Vertex.mNormal, File.mNormal, sizeof(Vertex.mNormal));
        Vertex.mbEdge = (File.mnFlags & MOTION_VERTEX_EDGE) ? 1 : 0;
        Memory.mfAppend(mVertices, Vertex);
    }
    for (int i = 0; i < E.mTexCoords.mfCount(); ++i)
        Memory.mfAppend(mTexCoords, {E.mTexCoords[i].mfS, E.mTexCoords[i].mfT});

    for (int i = 0; i < E.mBones.mfCount(); ++i)
    {
        const SMotionFileBone File = E.mBones[i];
        SMBone* pBone = mfAddBone(Memory, File.mszName);
        if (!pBone)
            break;
        fSetBoneBox(*pBone, File);
        std::memcpy(pBone->mKept, File.mKept, sizeof(pBone->mKept));
        pBone->mfFileValue = static_cast<float>(File.mnValue);
        pBone->mnFlags = File.mnFlags & ~MOTION_BONE_CLEARED_ON_LOAD;
        pBone->mnFirstVertex = File.mnFirstVertex;
        pBone->mnVertexes = File.mnVertexes;
        pBone->mnMatrixFlags = File.mnMatrixFlags;
        fSetRestPose(*pBone, File);
        fCopyRange(Memory, pBone->mFaces, E.mFaces, File.mnFirstFace, File.mnFaces);
        fAddLinks(Memory, pBone->mParentLinks, File.mnFirstParent, File.mnParents);
        fAddLinks(Memory, pBone->mChildLinks, File.mnFirstChild, File.mnChilds);
        fCopyRange(Memory, pBone->mRendCmds, E.mRendCmds, static_cast<int>(File.mnFirstRendCmd), File.mnRendCmds);
        fReadBoneSkins(Memory, *pBone, File, E);
    }
    if (mBones.mnUse > 0)
    {
        // The root link gets -1 because its bone is set directly: the header's root picks a child
        // word, and that word names the bone.
        mpRoot = fNewLink(Memory, -1);
        if (mpRoot)
            mpRoot->mpBone = mfBone(E.mChilds[H.mnRoot]);
    }
    // Has to come before the links are resolved, because that step looks bones up by number and
    // needs the list to be complete.
    if (Memory.mfOut())
        return fNoMemory();
    for (int i = 0; i < mBones.mnUse; ++i)
    {
        fResolveLinks(*this, mBones.mpData[i]->mParentLinks, E.mParents);
        fResolveLinks(*this, mBones.mpData[i]->mChildLinks, E.mChilds);
    }

    for (int i = 0; i < E.mJoints.mfCount(); ++i)
    {
        const SMotionFileJoint& File = E.mJoints[i];
        SMJoint* pJoint = Memory.mfNew<SMJoint>();
        if (!pJoint)
            break;
        std::memcpy(pJoint->mValues, File.mValues, sizeof(pJoint->mValues));
        pJoint->mnBoneA = File.mnBoneA;
        pJoint->mnBoneB = File.mnBoneB;
        pJoint->mnFlagsA = File.mnFlagsA;
        pJoint->mnFlagsB = File.mnFlagsB;
        for (int k = 0; k < File.mnWeightsA; ++k)
            Memory.mfAppend(pJoint->mWeightsA, {E.mWeights[File.mnFirstWeightA + k].mfWeight,
                                                E.mWeights[File.mnFirstWeightA + k].mnVertex});
        for (int k = 0; k < File.mnWeightsB; ++k)
            Memory.mfAppend(pJoint->mWeightsB, {E.mWeights[File.mnFirstWeightB + k].mfWeight,
                                                E.mWeights[File.mnFirstWeightB + k].mnVertex});
        // A joint that did not get into mJoints is out of mfRelease's reach, so it is freed here,
        // its weight arrays first.
        if (!Memory.mfAppend(mJoints, pJoint))
        {
            pJoint->mWeightsA.Free();
            pJoint->mWeightsB.Free();
            delete pJoint;
        }
    }
    for (int i = 0; i < E.mDepends.mfCount(); ++i)
    {
        const SMotionFileDepend& File = E.mDepends[i];
        SMDepend Depend = {};
        Depend.mnBones = File.mnBones;
        // The second bound keeps k inside the fixed arrays of the dependency, whatever count the
        // record holds.
        for (int k = 0; k < File.mnBones && k < MAX_DEPEND_BONES; ++k)
        {
            Depend.mVertexes[k] = File.mVertexes[k];
            Depend.mBones[k] = File.mBones[k];
        }
        Memory.mfAppend(mDepends, Depend);
    }
    if (Memory.mfOut())
        return fNoMemory();

    // Gives no result, so a model loads even when its animations do not. It runs after the bones
    // are in place and before the parts are built.
    mfLoadScript();
    if (!mfBuildParts())
        return fNoMemory();
    mfOptimize();
    // A model over the limit is cut down and logged, not refused.
    if (mBones.mnUse > MAX_MOTION_BONES)
    {
        mfCutBones(MAX_MOTION_BONES);
        gHost.mConsole->mfLog(3, "Model '%s' has to many bones\n", mszName);
    }
    static const CCObject Zero = {};
    static const SMAnimState ZeroState = {};
    mfSetSkins(&Zero, &ZeroState);

    // Vertex positions are scaled here, so of the rest matrix only the translation in elements 12
    // to 14 follows. Scaling its axes as well would apply the factor to the vertexes twice. At a
    // scale of 2 a translation of 10 becomes 20 while rotations and normals stay as they are.
    if (mfScale != 1.0f)
    {
        for (int i = 0; i < mVertices.mnUse; ++i)
            for (float& f : mVertices.mpData[i].mPosition)
                f *= mfScale;
        for (int i = 0; i < mBones.mnUse; ++i)
        {
            SMBone& B = *mBones.mpData[i];
            for (int j = 0; j < 3; ++j)
            {
                B.mCenter[j] *= mfScale;
                B.mRestTrans[j] *= mfScale;
                B.mMins[j] *= mfScale;
                B.mMaxs[j] *= mfScale;
                B.mAnimTrans[j] *= mfScale;
                B.mRestMatrix[12 + j] *= mfScale;
                B.mRestFrame[j] *= mfScale;
            }
        }
    }

    // The bounds start inside out, so the first point sets both sides: an x of 5 is below 99999
    // and above -99999 and becomes minimum and maximum. If no vertex counts, they stay inside out.
    for (int j = 0; j < 3; ++j)
    {
        mMins[j] = MOTION_BOUNDS_START;
        mMaxs[j] = -MOTION_BOUNDS_START;
    }
    SMAnimState ZeroPose = {};
    // Poses the model with an all-zero state, after the scaling so that the bounds come out in
    // final units.
    mfSetAnimState(&ZeroPose, 1);
    mfCalcPose(false);
    // ZeroPose is a local variable, so mAnim must not keep pointing at it after the return. The
    // pose above still needed it.
    mAnim.mpState = nullptr;
    for (int i = 0; i < mBones.mnUse; ++i)
    {
        const SMBone& B = *mBones.mpData[i];
        if (B.mnFlags & MBONE_NO_BOUNDS)
            continue;
        for (int v = 0; v < B.mnVertexes; ++v)
        {
            float p[3];
            // The bone's vertexes are a run in the model's shared list. Each is taken as a row
            // vector through the model matrix: with no rotation and a translation of (0, 0, 10),
            // (1, 2, 3) becomes (1, 2, 13).
            const float* pPos = mVertices.mpData[B.mnFirstVertex + v].mPosition;
            for (int j = 0; j < 3; ++j)
                p[j] = pPos[0] * B.mModelMatrix[j] + pPos[1] * B.mModelMatrix[4 + j] + pPos[2] * B.mModelMatrix[8 + j] +
                       B.mModelMatrix[12 + j];
            for (int j = 0; j < 3; ++j)
            {
                if (p[j] < mMins[j])
                    mMins[j] = p[j];
                if (p[j] > mMaxs[j])
                    mMaxs[j] = p[j];
            }
        }
    }
    return true;
}

// The bones past nKeep are released now, with every reference to them: the
// hierarchy's links, the joint and dependency links of the kept bones (the
// deformation would read part objects of bones the model no longer has)
// the alias groups' members and the aliases.
void CRModelMotion::mfCutBones(int nKeep)
{
    // Relies on mnNumber being the bone's index in mBones. A link without a bone counts as not
    // kept.
    auto fKept = [nKeep](const SMBone* pBone) { return pBone && pBone->mnNumber < nKeep; };
    for (int i = 0; i < nKeep; ++i)
    {
        SMBone* pBone = mBones.mpData[i];
        for (TArray<SMBoneLink*>* pLinks : {&pBone->mParentLinks, &pBone->mChildLinks})
        {
            // Packs the array in place: nOut never passes k, so no entry is overwritten before it
            // has been read. The links belong to the array, so dropped ones are deleted.
            int nOut = 0;
            for (int k = 0; k < pLinks->mnUse; ++k)
            {
                if (fKept(pLinks->mpData[k]->mpBone))
                    pLinks->mpData[nOut++] = pLinks->mpData[k];
                else
                    delete pLinks->mpData[k];
            }
            pLinks->mnUse = nOut;
        }
        int nOut = 0;
        for (int k = 0; k < pBone->mJointLinks.mnUse; ++k)
        {
            if (pBone->mJointLinks.mpData[k].mnOther < nKeep)
                pBone->mJointLinks.mpData[nOut++] = pBone->mJointLinks.mpData[k];
            else
                gHost.mMemory->mfFree(pBone->mJointLinks.mpData[k].mpWeights);
        }
        pBone->mJointLinks.mnUse = nOut;
        nOut = 0;
        for (int k = 0; k < pBone->mDependLinks.mnUse; ++k)
        {
            const SMDependLink& Link = pBone->mDependLinks.mpData[k];
            bool bKeep = true;
            // One cut bone is enough to drop the whole dependency: with nKeep at 64, a link to
            // bones 3 and 70 goes.
            for (int o = 0; o < Link.mnOthers; ++o)
                bKeep = bKeep && Link.mOthers[o] < nKeep;
            if (bKeep)
                pBone->mDependLinks.mpData[nOut++] = Link;
        }
        pBone->mDependLinks.mnUse = nOut;
    }
    // The root link itself stays, so code that starts from it must allow for a null bone.
    if (mpRoot && !fKept(mpRoot->mpBone))
        mpRoot->mpBone = nullptr;
    for (int i = 0; i < mAliasGroups.mnUse; ++i)
    {
        TArray<int32_t>& rBones = mAliasGroups.mpData[i]->mBones;
        int nOut = 0;
        for (int k = 0; k < rBones.mnUse; ++k)
            if (rBones.mpData[k] >= 0 && rBones.mpData[k] < nKeep)
                rBones.mpData[nOut++] = rBones.mpData[k];
        rBones.mnUse = nOut;
    }
    // An alias of a cut bone names no bone: every slot answers it as missing.
    for (int i = 0; i < mAliases.mnUse; ++i)
        if (mAliases.mpData[i].mnBone >= nKeep)
            mAliases.mpData[i].mnBone = -1;
    // Freed last, because fKept reads mnNumber through links that may point at these very bones.
    // The count drops only after they have been freed.
    for (int i = nKeep; i < mBones.mnUse; ++i)
        mfFreeBone(mBones.mpData[i]);
    mBones.mnUse = nKeep;
}
