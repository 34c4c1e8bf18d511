// Part building of motion models: elements, corners, index and command
// lists, joint and dependency links, and the scratch limits.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RenderDll/Common/Elements/REModelPart.h"
#include "RenderDll/Common/Motion/MotionModel.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "tests/scene/MotionFormatTestFixture.h"

namespace
{
// What the loader hands over to part building, from the file's entries.
void fFillModel(const SMotionFileEntries& E, CRModelMotion& rModel)
{
    CMotionMemory Memory;
    // Bones go in first and in file order, because the joints and dependencies added below name
    // their bones by that position.
    for (int i = 0; i < E.mBones.mfCount(); ++i)
    {
        const SMotionFileBone Record = E.mBones[i];
        SMBone* pBone = rModel.mfAddBone(Memory, Record.mszName);
        pBone->mnFirstVertex = Record.mnFirstVertex;
        pBone->mnVertexes = Record.mnVertexes;
        // A record holds only a start and a count into the table shared by all bones, so its run
        // is copied out face by face. A bone with a count of 0 keeps an empty list.
        for (int f = 0; f < Record.mnFaces; ++f)
            pBone->mFaces.AddElem(E.mFaces[Record.mnFirstFace + f]);
        for (int w = 0; w < Record.mnRendCmds; ++w)
            pBone->mRendCmds.AddElem(E.mRendCmds[static_cast<int>(Record.mnFirstRendCmd) + w]);
    }
    for (int i = 0; i < E.mJoints.mfCount(); ++i)
    {
        const SMotionFileJoint Record = E.mJoints[i];
        // Nothing here deletes the joint: the pointer is handed to the model's list, which
        // mfBuildParts leaves empty.
        SMJoint* pJoint = new SMJoint();
        pJoint->mnBoneA = Record.mnBoneA;
        pJoint->mnBoneB = Record.mnBoneB;
        pJoint->mnFlagsA = Record.mnFlagsA;
        pJoint->mnFlagsB = Record.mnFlagsB;
        for (int w = 0; w < Record.mnWeightsA; ++w)
        {
            const SMotionFileWeight W = E.mWeights[Record.mnFirstWeightA + w];
            pJoint->mWeightsA.AddElem({W.mfWeight, W.mnVertex});
        }
        for (int w = 0; w < Record.mnWeightsB; ++w)
        {
            const SMotionFileWeight W = E.mWeights[Record.mnFirstWeightB + w];
            pJoint->mWeightsB.AddElem({W.mfWeight, W.mnVertex});
        }
        rModel.mJoints.AddElem(pJoint);
    }
    for (int i = 0; i < E.mDepends.mfCount(); ++i)
    {
        const SMotionFileDepend Record = E.mDepends[i];
        // Zeroed first, so the slots past the record's bone count read as 0.
        SMDepend Depend = {};
        Depend.mnBones = Record.mnBones;
        // The loop also stops at MAX_DEPEND_BONES, so a larger count in the record writes no slot
        // at or past it; mnBones still keeps the record's own number.
        for (int k = 0; k < Record.mnBones && k < MAX_DEPEND_BONES; ++k)
        {
            Depend.mVertexes[k] = Record.mVertexes[k];
            Depend.mBones[k] = Record.mBones[k];
        }
        rModel.mDepends.AddElem(Depend);
    }
}

// Builds a bone by hand, without a pack. Vertex numbers in Faces count from the start of the
// model, not of the bone: with nFirstVertex 10, the bone's first vertex is written as 10. The
// caller still has to run mfBuildParts.
SMBone* fAddMeshBone(CRModelMotion& rModel, const char* szName, int nFirstVertex, int nVertexes,
                     const std::vector<std::vector<int>>& Faces)  // each: v0 v1 v2 t0 t1 t2
{
    CMotionMemory Memory;
    SMBone* pBone = rModel.mfAddBone(Memory, szName);
    pBone->mnFirstVertex = nFirstVertex;
    pBone->mnVertexes = nVertexes;
    for (const std::vector<int>& F : Faces)
    {
        SMotionFileFace Face = {};
        for (int k = 0; k < 3; ++k)
        {
            // Both numbers are stored in 16 bits, so callers must stay within 0 to 65535; a larger
            // one would wrap to another vertex.
            Face.mVertexes[k] = static_cast<uint16_t>(F[k]);
            Face.mTexCoords[k] = static_cast<uint16_t>(F[3 + k]);
        }
        pBone->mFaces.AddElem(Face);
    }
    return pBone;
}

// Weights get vertexes 0 to n - 1, with 0.5 on side A and 0.25 on side B. A count of 0 leaves that
// side's list empty, which is how a joint without weighted vertexes is made.
SMJoint* fAddJoint(CRModelMotion& rModel, int nA, int nB, uint32_t nFlagsA, uint32_t nFlagsB, int nWeightsA,
                   int nWeightsB)
{
    SMJoint* pJoint = new SMJoint();
    pJoint->mnBoneA = nA;
    pJoint->mnBoneB = nB;
    pJoint->mnFlagsA = nFlagsA;
    pJoint->mnFlagsB = nFlagsB;
    for (int i = 0; i < nWeightsA; ++i)
        pJoint->mWeightsA.AddElem({0.5f, i});
    for (int i = 0; i < nWeightsB; ++i)
        pJoint->mWeightsB.AddElem({0.25f, i});
    rModel.mJoints.AddElem(pJoint);
    return pJoint;
}

std::vector<int> fIndices(const SMBone& Bone) { return {Bone.mIndices.mpData, Bone.mIndices.mpData + Bone.mIndices.mnUse}; }

// Vertex and texture coordinate of each corner in scratch order, so an index of the bone can be
// used directly on the result. The vertex counts from the bone's first one.
std::vector<std::pair<int, int>> fCorners(const SMBone& Bone)
{
    std::vector<std::pair<int, int>> Corners;
    for (int i = 0; i < Bone.mCorners.mnUse; ++i)
        Corners.push_back({Bone.mCorners.mpData[i].mnVertex, Bone.mCorners.mpData[i].mnTexCoord});
    return Corners;
}

// Counts the log lines that begin with Start. Searching back from position 0 can match only at the
// very beginning, so text after the prefix is ignored and a match further in does not count.
int fCountLines(const std::string& Start)
{
    int n = 0;
    for (const std::string& Line : fMotionLogTexts())
        n += Line.rfind(Start, 0) == 0 ? 1 : 0;
    return n;
}

// Each test starts from an empty named model and render type 1, which builds triangle parts. A
// test wanting another type must set it before mfBuildParts runs. The variable is global, so its
// old value is put back afterwards.
class CMotionPartsTest : public CMotionFormatTest
{
protected:
    void SetUp() override
    {
        CMotionFormatTest::SetUp();
        mnRenderType = r_MotModelRenderType.mnValue;
        r_MotModelRenderType.mnValue = 1;
        mpModel = new CRModelMotion();
        // The loader would normally fill in the name; the messages checked below quote it, as in
        // "(model: models/test.zmd)".
        std::strcpy(mpModel->mszName, "models/test.zmd");
    }
    void TearDown() override
    {
        r_MotModelRenderType.mnValue = mnRenderType;
        // The model goes before the base teardown, while the host that the fixture set up is still
        // there for its destructor.
        delete mpModel;
        CMotionFormatTest::TearDown();
    }

    // Takes a sample through the pack reader and on to built parts. The assertion leaves only this
    // helper, so after a failed read the test itself carries on with a model that has no bones.
    void mfLoadSample(const SMotionModelDesc& Desc)
    {
        CMotionMemoryPack Pack(fMotionPackFromModel(Desc));
        SMotionFileEntries Entries;
        ASSERT_TRUE(Pack.mfRead(Entries));
        fFillModel(Entries, *mpModel);
        mpModel->mfBuildParts();
    }

    int mnRenderType = 0;
    CRModelMotion* mpModel = nullptr;
};

// Every index of a triangle part names a corner carrying the face's pair.
TEST_F(CMotionPartsTest, SampleModelTrianglePartsMatchTheFaces)
{
    mfLoadSample(fMotionSampleModel());
    EXPECT_EQ(mpModel->mbRigidModel, 1);
    EXPECT_EQ(mpModel->mbNoGeometry, 0);
    int nParts = 0;
    for (int b = 0; b < mpModel->mBones.mnUse; ++b)
    {
        const SMBone& Bone = *mpModel->mBones.mpData[b];
        EXPECT_EQ(Bone.mpPartDirect, nullptr);
        EXPECT_EQ(Bone.mRendCmds.mnUse, 0);
        // A bone without vertexes gets no part and no flags, not even the rigid one, and this does
        // not stop the model as a whole from being rigid.
        if (Bone.mnVertexes == 0)
        {
            EXPECT_EQ(Bone.mpPart, nullptr) << Bone.mszName;
            EXPECT_EQ(Bone.mnFlags, 0u);
            continue;
        }
        ++nParts;
        ASSERT_NE(Bone.mpPart, nullptr);
        EXPECT_EQ(Bone.mpPart->mnType, ERE_ModelPart);
        EXPECT_EQ(Bone.mpPart->mnFlags, FRE_OBJECTSPACE);
        EXPECT_EQ(Bone.mpPart->mnBone, b);
        EXPECT_EQ(Bone.mnFlags & MBONE_RIGID, MBONE_RIGID);
        // Three indices per face, even where faces share corners: sharing shortens the corner
        // list, never the index list.
        ASSERT_EQ(Bone.mIndices.mnUse, 3 * Bone.mFaces.mnUse);
        const std::vector<std::pair<int, int>> Corners = fCorners(Bone);
        for (int f = 0; f < Bone.mFaces.mnUse; ++f)
            for (int k = 0; k < 3; ++k)
            {
                // The bound is asserted before the lookup, because a bad index would read past the
                // end of Corners.
                const int nIndex = Bone.mIndices.mpData[3 * f + k];
                ASSERT_LT(nIndex, static_cast<int>(Corners.size()));
                const SMotionFileFace& Face = Bone.mFaces.mpData[f];
                EXPECT_EQ(Corners[nIndex], std::make_pair(Face.mVertexes[k] - Bone.mnFirstVertex,
                                                          static_cast<int>(Face.mTexCoords[k])));
            }
    }
    // Without this count the loop would also pass on a model where no bone had vertexes.
    EXPECT_EQ(nParts, 1);
}

// The direct part's list is the strips with corner indices, ended by 0.
TEST_F(CMotionPartsTest, SampleModelDirectPartsGetCommandLists)
{
    // Type 0 must be set before loading, since mfLoadSample builds the parts in the same call.
    r_MotModelRenderType.mnValue = 0;
    mfLoadSample(fMotionSampleModel());
    for (int b = 0; b < mpModel->mBones.mnUse; ++b)
    {
        const SMBone& Bone = *mpModel->mBones.mpData[b];
        if (Bone.mnVertexes == 0)
            continue;
        EXPECT_EQ(Bone.mpPart, nullptr);
        ASSERT_NE(Bone.mpPartDirect, nullptr);
        EXPECT_EQ(Bone.mpPartDirect->mnType, ERE_ModelPart);
        EXPECT_EQ(Bone.mpPartDirect->mnBone, b);
        // Only corner indices are counted here, not the strip lengths or the closing 0. Two faces
        // would give 6 indices in a list of 2 * 4 + 1 = 9 words.
        EXPECT_EQ(Bone.mnCmdIndexes, 3 * Bone.mFaces.mnUse);
        ASSERT_EQ(Bone.mIndices.mnUse, 4 * Bone.mFaces.mnUse + 1);
        const std::vector<std::pair<int, int>> Corners = fCorners(Bone);
        for (int f = 0; f < Bone.mFaces.mnUse; ++f)
        {
            // Each face is a strip of its own, so face f starts at word 4 * f with its length, 3,
            // and its corners follow. For face 1 that is word 4, then words 5 to 7.
            EXPECT_EQ(Bone.mIndices.mpData[4 * f], 3);
            for (int k = 0; k < 3; ++k)
            {
                const SMotionFileFace& Face = Bone.mFaces.mpData[f];
                EXPECT_EQ(Corners[Bone.mIndices.mpData[4 * f + 1 + k]],
                          std::make_pair(Face.mVertexes[k] - Bone.mnFirstVertex, static_cast<int>(Face.mTexCoords[k])));
            }
        }
        EXPECT_EQ(Bone.mIndices.mpData[Bone.mIndices.mnUse - 1], 0);
    }
}

// Type 2 still gives the meshed bone an mpPart, but builds neither corners nor indices for it.
TEST_F(CMotionPartsTest, RenderTypeTwoMakesPartsWithoutGeometry)
{
    r_MotModelRenderType.mnValue = 2;
    mfLoadSample(fMotionSampleModel());
    int nParts = 0;
    for (int b = 0; b < mpModel->mBones.mnUse; ++b)
    {
        const SMBone& Bone = *mpModel->mBones.mpData[b];
        nParts += Bone.mpPart ? 1 : 0;
        EXPECT_EQ(Bone.mIndices.mnUse, 0);
        EXPECT_EQ(Bone.mCorners.mnUse, 0);
    }
    EXPECT_EQ(nParts, 1);
}

// A vertex seen with a second texture coordinate gets an entry after the
// bone's vertices, reused by the next face with that pair; an unused vertex
// below the last entry gives {0, 0}.
TEST_F(CMotionPartsTest, CornersSplitVertexesByTextureCoordinate)
{
    // The bone's four vertexes own entries 0 to 3. The first face fills 0, 2 and 3. The second
    // wants vertex 0 with coordinate 5, but entry 0 already holds coordinate 0, so entry 4 is
    // added. The third finds 3, 2 and 4 in place. Vertex 11 is in no face, which leaves entry 1 at
    // {0, 0}.
    fAddMeshBone(*mpModel, "a", 10, 4, {{10, 12, 13, 0, 2, 3}, {10, 12, 13, 5, 2, 3}, {13, 12, 10, 3, 2, 5}});
    mpModel->mfBuildParts();
    const SMBone& Bone = *mpModel->mBones.mpData[0];
    EXPECT_EQ(fIndices(Bone), (std::vector<int>{0, 2, 3, 4, 2, 3, 3, 2, 4}));
    EXPECT_EQ(fCorners(Bone), (std::vector<std::pair<int, int>>{{0, 0}, {0, 0}, {2, 2}, {3, 3}, {0, 5}}));
}

// The rich sample: bone 2 is the child of bone 1 through a weighted joint,
// and vertex 3 of bone 1 is welded to vertex 2 of bone 2.
TEST_F(CMotionPartsTest, JointsAndDependenciesBecomeLinks)
{
    mfLoadSample(fMotionRichModel(1));
    EXPECT_EQ(mpModel->mbRigidModel, 0);
    // Both lists are only input for part building: their content now lives in the links of the
    // bones, and the lists are emptied.
    EXPECT_EQ(mpModel->mJoints.mnUse, 0);
    EXPECT_EQ(mpModel->mDepends.mnUse, 0);
    const SMBone& Parent = *mpModel->mBones.mpData[1];
    const SMBone& Child = *mpModel->mBones.mpData[2];
    // A joint takes the rigid flag from both of its bones, the parent as well as the child.
    EXPECT_EQ(Parent.mnFlags & MBONE_RIGID, 0u);
    EXPECT_EQ(Child.mnFlags & MBONE_RIGID, 0u);

    // One joint yields a link on each side. mbChild tells whether the bone holding the link is the
    // child, and mnOther is the index of the bone at the far end.
    ASSERT_EQ(Child.mJointLinks.mnUse, 1);
    const SMJointLink& C = Child.mJointLinks.mpData[0];
    EXPECT_EQ(C.mbChild, 1);
    EXPECT_EQ(C.mnOther, 1);
    ASSERT_EQ(C.mnWeights, 2);
    EXPECT_EQ(C.mpWeights[0].mnVertex, 0);
    EXPECT_FLOAT_EQ(C.mpWeights[0].mfWeight, 0.5f);
    EXPECT_EQ(C.mpWeights[1].mnVertex, 1);
    EXPECT_FLOAT_EQ(C.mpWeights[1].mfWeight, 1.0f);
    ASSERT_EQ(Parent.mJointLinks.mnUse, 1);
    const SMJointLink& P = Parent.mJointLinks.mpData[0];
    EXPECT_EQ(P.mbChild, 0);
    EXPECT_EQ(P.mnOther, 2);
    ASSERT_EQ(P.mnWeights, 1);
    EXPECT_EQ(P.mpWeights[0].mnVertex, 2);

    ASSERT_EQ(Parent.mDependLinks.mnUse, 1);
    ASSERT_EQ(Child.mDependLinks.mnUse, 1);
    // A dependency link names the bone's own vertex in mnVertex and leaves the bone itself out of
    // mnOthers. mOthers and mOtherVertexes run in parallel, so a weld of two bones gives each of
    // them one entry pointing at the other.
    const SMDependLink& DP = Parent.mDependLinks.mpData[0];
    EXPECT_EQ(DP.mnOthers, 1);
    EXPECT_EQ(DP.mnVertex, 3);
    EXPECT_EQ(DP.mOthers[0], 2);
    EXPECT_EQ(DP.mOtherVertexes[0], 2);
    const SMDependLink& DC = Child.mDependLinks.mpData[0];
    EXPECT_EQ(DC.mnVertex, 2);
    EXPECT_EQ(DC.mOthers[0], 1);
    EXPECT_EQ(DC.mOtherVertexes[0], 3);
}

// Faulty joints are reported once each, however many of their bones have parts.
TEST_F(CMotionPartsTest, FaultyJointsAreReportedOncePerJoint)
{
    // One vertex is enough for a bone to get a part, so no faces are needed. With parts on every
    // bone, a joint is met from both ends and could be reported twice.
    for (const char* szName : {"a", "b", "c"})
        fAddMeshBone(*mpModel, szName, 0, 1, {});
    // In order: both ends marked as child, neither end marked, a bone joined to itself, and a
    // proper child and parent with no weights at all.
    fAddJoint(*mpModel, 0, 1, MOTION_JOINT_CHILD, MOTION_JOINT_CHILD, 1, 1);
    fAddJoint(*mpModel, 0, 1, 0, 0, 1, 1);
    fAddJoint(*mpModel, 2, 2, MOTION_JOINT_CHILD, 0, 1, 1);
    fAddJoint(*mpModel, 1, 2, MOTION_JOINT_CHILD, 0, 0, 0);
    mpModel->mfBuildParts();
    EXPECT_EQ(fCountLines("Joint 0 ('a'<->'b') has two childs (model: models/test.zmd)"), 1);
    EXPECT_EQ(fCountLines("Joint 1 ('a'<->'b') is empty (model: models/test.zmd)"), 1);
    EXPECT_EQ(fCountLines("Joint 2 has two the same bones 'c' (model: models/test.zmd)"), 1);
    // The last joint is the one that gives two lines, one for each side whose weight list is
    // empty.
    EXPECT_EQ(fCountLines("Child 'b' hasn't weighted vertexes with parent 'c' (model: models/test.zmd)"), 1);
    EXPECT_EQ(fCountLines("Parent 'c' hasn't weighted vertexes with child 'b' (model: models/test.zmd)"), 1);
    // A refused joint leaves no link, yet its bones do not count as rigid: 'c' is named only by
    // joints 2 and 3, both refused.
    for (int b = 0; b < 3; ++b)
    {
        EXPECT_EQ(mpModel->mBones.mpData[b]->mJointLinks.mnUse, 0);
        EXPECT_EQ(mpModel->mBones.mpData[b]->mnFlags & MBONE_RIGID, 0u);
    }
}

// One bone named "big" that must be refused: its vertex count, its faces and how often they
// repeat, and the text expected right after "Bone 'big' ".
struct SLimitCase
{
    const char* mszName;
    int mnRenderType;
    int mnVertexes;
    std::vector<std::vector<int>> mFaces;
    int mnRepeat;  // times the faces are added
    const char* mszMessage;
};

// Corners and index words past the scratch, or corners off the bone's
// vertices, leave the bone's part without geometry.
TEST_F(CMotionPartsTest, ScratchLimitsRefuseWhatDoesNotFit)
{
    // With N corners allowed, "vertexes" needs N + 1 at once. "extra corners" starts at N - 1 and
    // adds two, as vertex 0 is seen with coordinates 0, 1 and 2. "indexes" repeats a single
    // corner, so only the index count goes over. "outside" uses vertex 2 where the bone has only 0
    // and 1.
    const SLimitCase Cases[] = {
        {"vertexes", 1, MOTION_MAX_PART_CORNERS + 1, {}, 1, "does not fit the part scratch"},
        {"extra corners", 1, MOTION_MAX_PART_CORNERS - 1, {{0, 0, 0, 0, 1, 2}}, 1, "does not fit the part scratch"},
        {"indexes", 1, 1, {{0, 0, 0, 0, 0, 0}}, MOTION_MAX_PART_INDEXES / 3 + 1, "does not fit the part scratch"},
        {"outside", 1, 2, {{0, 1, 2, 0, 0, 0}}, 1, "has a corner outside its vertexes"},
    };
    for (const SLimitCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mszName);
        mfConsole().mfClear();
        // A fresh model for each case keeps the bone at index 0, and the cleared console makes the
        // message count belong to this case alone.
        CRModelMotion Model;
        r_MotModelRenderType.mnValue = Case.mnRenderType;
        std::vector<std::vector<int>> Faces;
        for (int i = 0; i < Case.mnRepeat; ++i)
            Faces.insert(Faces.end(), Case.mFaces.begin(), Case.mFaces.end());
        fAddMeshBone(Model, "big", 0, Case.mnVertexes, Faces);
        Model.mfBuildParts();
        const SMBone& Bone = *Model.mBones.mpData[0];
        // Refusal drops the geometry, not the part: the bone keeps an element with empty lists.
        EXPECT_NE(Bone.mpPart, nullptr);
        EXPECT_EQ(Bone.mIndices.mnUse, 0);
        EXPECT_EQ(Bone.mCorners.mnUse, 0);
        EXPECT_EQ(fCountLines(std::string("Bone 'big' ") + Case.mszMessage), 1);
    }
}

// The last entry of the corner scratch is still usable.
TEST_F(CMotionPartsTest, CornersFillTheWholeScratch)
{
    // The vertexes own all entries but the last. Vertex 0 with coordinate 1 takes that one, and
    // vertex 5 keeps its own entry. One more differing coordinate would be the refused case above.
    fAddMeshBone(*mpModel, "big", 0, MOTION_MAX_PART_CORNERS - 1, {{0, 0, 5, 0, 1, 5}});
    mpModel->mfBuildParts();
    const SMBone& Bone = *mpModel->mBones.mpData[0];
    EXPECT_EQ(fIndices(Bone), (std::vector<int>{0, MOTION_MAX_PART_CORNERS - 1, 5}));
    EXPECT_EQ(Bone.mCorners.mnUse, MOTION_MAX_PART_CORNERS);
}

TEST_F(CMotionPartsTest, JointsPastTheMessageTableAreNotLinked)
{
    fAddMeshBone(*mpModel, "a", 0, 1, {});
    fAddMeshBone(*mpModel, "b", 1, 1, {});
    // The loop runs to the limit inclusive, so there is one joint too many: 1025 with a limit of
    // 1024.
    for (int j = 0; j <= MOTION_MAX_JOINTS; ++j)
        fAddJoint(*mpModel, 0, 1, MOTION_JOINT_CHILD, 0, 1, 1);
    mpModel->mfBuildParts();
    // The joints within the limit are still linked; only the one past it is left out, and it too
    // is gone from mJoints afterwards.
    EXPECT_EQ(mpModel->mBones.mpData[0]->mJointLinks.mnUse, MOTION_MAX_JOINTS);
    EXPECT_EQ(fCountLines("Model 'models/test.zmd' has too many joints (1025)"), 1);
    EXPECT_EQ(mpModel->mJoints.mnUse, 0);
}
}  // namespace
