// The deformation of a skinned bone, bit for bit against the straightforward
// form: every weighted vertex through the frames one point at a time with
// fMotFramePoint, for random vertices, weights and part frames.
#include <cstring>
#include <random>
#include <vector>

#include "Geometry/MathLib.h"
#include "RenderDll/Common/Motion/MotionPartPool.h"
#include "RenderDll/Common/Motion/MotionPose.h"
#include "RenderDll/Common/Render/RenderBuffer.h"
#include "tests/scene/MotionModelTestFixture.h"
#include "tests/support/ElbowArm.h"
#include "tools/motion/MotionModelDesc.h"

namespace
{
constexpr int kVertexes = 64;

// Root, "Upper" and "Lower" with random vertices; the elbow weights random
// vertices of both sides (some more than once) by random weights.
SMotionModelDesc fRandomArm(std::mt19937& Random)
{
    std::uniform_real_distribution<float> Coord(-20.0f, 20.0f), Weight(0.0f, 1.0f);
    std::uniform_int_distribution<int> Vertex(0, kVertexes - 1);
    SMotionModelDesc Arm = fElbowArm();
    Arm.mBones[2].mRestMatrix[12] = 3.0f;
    for (int i = 0; i < kVertexes; ++i)
    {
        // One variable serves both bones; only its position is drawn anew, the other fields keep
        // their defaults.
        SMotionVertexDesc V;
        for (float& f : V.mPosition)
            f = Coord(Random);
        Arm.mBones[1].mVertexes.push_back(V);
        for (float& f : V.mPosition)
            f = Coord(Random);
        Arm.mBones[2].mVertexes.push_back(V);
    }
    SMotionJointDesc& Elbow = Arm.mJoints[0];
    // 72 picks among 64 vertices must repeat at least one, so the test also covers vertices that a
    // joint moves more than once.
    for (int i = 0; i < kVertexes + 8; ++i)
    {
        Elbow.mChildWeights.push_back({Vertex(Random), Weight(Random)});
        Elbow.mParentWeights.push_back({Vertex(Random), Weight(Random)});
    }
    return Arm;
}

// A frame near a rotation, with a random origin.
void fRandomFrame(std::mt19937& Random, float* pFrame)
{
    std::uniform_real_distribution<float> Origin(-50.0f, 50.0f), Tilt(-0.3f, 0.3f);
    for (int j = 0; j < 3; ++j)
        pFrame[j] = Origin(Random);
    // A frame is three floats of origin and then a 3 by 3 matrix. The diagonal lies at k = 0, 4
    // and 8, so it gets 1 plus the tilt, the rest the tilt alone.
    for (int k = 0; k < 9; ++k)
        pFrame[3 + k] = (k % 4 == 0 ? 1.0f : 0.0f) + Tilt(Random);
}

// The straightforward form of a bone's deformation by its joint links.
std::vector<SMVertex> fDeformReference(const CRModelMotion& Model, const SMBone& Bone, const SMPartObject& Self)
{
    // Works on a copy, so the model keeps its rest positions for the code under test.
    std::vector<SMVertex> Out(Model.mVertices.mpData + Bone.mnFirstVertex,
                              Model.mVertices.mpData + Bone.mnFirstVertex + Bone.mnVertexes);
    for (int l = 0; l < Bone.mJointLinks.mnUse; ++l)
    {
        const SMJointLink& Link = Bone.mJointLinks.mpData[l];
        // Parts of one model lie in bone order from mnFirstPart on, so the other bone's index
        // leads straight to its part.
        const SMPartObject& Other = gMotParts[Self.mnFirstPart + Link.mnOther];
        float F[12];
        // For a child link one composed frame takes a vertex directly to where the other bone
        // would carry it. Otherwise the other bone's rest frame is applied on top of this one's
        // frame and inverted, to bring a point into the other bone's space.
        if (Link.mbChild)
            fMotFrameCompose(Other.mModelFrame, Bone.mRestFrame, F);
        else
        {
            float Rest[12], N[16], NInv[16];
            fMotFrameCompose(Self.mModelFrame, Model.mfBone(Link.mnOther)->mRestFrame, Rest);
            fMotFrameMatrix(Rest, N);
            Mat4Invert(N, NInv);
            fMotFrameOf(NInv, F);
        }
        for (int i = 0; i < Link.mnWeights; ++i)
        {
            // Points into the output, so a vertex named again starts from its already moved
            // position; the order of links and weights therefore matters.
            float* p = Out[Link.mpWeights[i].mnVertex].mPosition;
            const float w = Link.mpWeights[i].mfWeight;
            float q[3], s[3], t[3], r[3];
            if (Link.mbChild)
            {
                fMotFramePoint(F, p, s);
                fMotFramePoint(Self.mModelFrame, p, q);
                // A weight of 0 keeps the bone's own point and 1 gives the other bone's. The other
                // branch blends the same way but in another order of operations, which rounds
                // differently; neither may be rewritten if the bits are to match.
                for (int j = 0; j < 3; ++j)
                    r[j] = q[j] - (q[j] - s[j]) * w;
            }
            else
            {
                fMotFramePoint(Self.mModelFrame, p, q);
                fMotFramePoint(F, q, s);
                fMotFramePoint(Other.mModelFrame, s, t);
                for (int j = 0; j < 3; ++j)
                    r[j] = (t[j] - q[j]) * w + q[j];
            }
            // Brings the blended point back into the bone's own space, in which the vertices are
            // stored.
            fMotFramePoint(Self.mInvModelFrame, r, p);
        }
    }
    return Out;
}

// Resets the global current object after each test, as it points at a part that the test filled
// in.
class CMotionDeformExactTest : public CMotionModelTest
{
protected:
    void TearDown() override
    {
        gRBCurObject = nullptr;
        CMotionModelTest::TearDown();
    }
};

TEST_F(CMotionDeformExactTest, BothSidesOfAJointMatchThePointByPointFormBitForBit)
{
    // The fixed seed gives the same arms and frames in every run, so a mismatch can be repeated.
    std::mt19937 Random(20261224);
    for (int nRound = 0; nRound < 4; ++nRound)
    {
        // A new name for each round makes the registry load the new pack instead of finding the
        // previous arm.
        const std::string Name = "arm" + std::to_string(nRound) + ".zmd";
        mFolder.mfWrite("models/" + Name, fMotionBuildPack(fMotionPackFromModel(fRandomArm(Random))));
        CRModelMotion* pArm = mfLoad(Name.c_str());
        ASSERT_NE(pArm, nullptr);
        ASSERT_EQ(pArm->mBones.mnUse, 3);
        for (int b = 0; b < 3; ++b)
        {
            SMPartObject& Part = gMotParts[b];
            Part.mnFirstPart = 0;
            Part.mnBone = b;
            fRandomFrame(Random, Part.mModelFrame);
            // Drawn on its own and not a true inverse. Both forms use the same numbers, so the
            // comparison still holds.
            fRandomFrame(Random, Part.mInvModelFrame);
        }
        for (int b = 1; b <= 2; ++b)
        {
            SMBone& Bone = *pArm->mBones.mpData[b];
            // Without links the deformation would have nothing to move and the comparison would
            // prove nothing.
            ASSERT_GT(Bone.mJointLinks.mnUse, 0) << "bone " << b;
            const std::vector<SMVertex> Expected = fDeformReference(*pArm, Bone, gMotParts[b]);
            // mfDeformBone gets the model and the bone but not the part, so the current object
            // must be set before the call.
            gRBCurObject = &gMotParts[b].mObject;
            const SMVertex* pGot = CRModelMotion::mfDeformBone(pArm, &Bone);
            ASSERT_EQ(static_cast<int>(Expected.size()), Bone.mnVertexes);
            for (int v = 0; v < Bone.mnVertexes; ++v)
                for (int j = 0; j < 3; ++j)
                    EXPECT_EQ(std::memcmp(&pGot[v].mPosition[j], &Expected[v].mPosition[j], sizeof(float)), 0)
                        << "round " << nRound << " bone " << b << " vertex " << v << " axis " << j << ": "
                        << pGot[v].mPosition[j] << " against " << Expected[v].mPosition[j];
        }
    }
}
}  // namespace
