// A motion model object through a frame as the front end and a backend
// drive it: slot 2 chooses the level of detail, poses the skeleton and
// queues one part object and render item per visible bone; each item's
// element then draws the bone's corners into the render buffer, a rigid
// bone from its own vertices, a skinned one bent towards its parent.
#include <array>
#include <cmath>
#include <cstring>

#include "RenderDll/Common/Elements/REModelPart.h"
#include "RenderDll/Common/Items/RendItems.h"
#include "RenderDll/Common/Motion/MotionPartPool.h"
#include "RenderDll/Common/Motion/MotionPose.h"
#include "RenderDll/Common/Render/RenderBuffer.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Common/View/RenderView.h"
#include "tests/scene/MotionDrawTestFixture.h"
#include "tools/anims/ZmaWriter.h"
#include "tools/motion/MotionModelDesc.h"

namespace
{
// Engine axes (x, y, z) are the file's (-z, -x, y): a point given in engine
// axes is written as (-y, z, -x).
SMotionVertexDesc fEngineVertex(float x, float y, float z)
{
    SMotionVertexDesc V;
    V.mPosition[0] = -y;
    V.mPosition[1] = z;
    V.mPosition[2] = -x;
    return V;
}

void fEngineTranslate(SMotionBoneDesc& rBone, float x, float y, float z)
{
    rBone.mRestMatrix[12] = -y;
    rBone.mRestMatrix[13] = z;
    rBone.mRestMatrix[14] = -x;
}

// Root; "Upper" with a triangle; "Lower", 10 along x from it, whose three
// vertices (5, 0, 0), (5, 0, 2) and (4, 0, 0) bend with "Upper" by weights
// 0.5, 1 and 0; "Hat", 20 up from the root, in no joint.
SMotionModelDesc fArm()
{
    SMotionModelDesc Arm;
    Arm.mTexCoords = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}};
    SMotionBoneDesc Root;
    Root.mName = "Root";
    SMotionBoneDesc Upper;
    Upper.mName = "Upper";
    Upper.mnParent = 0;
    Upper.mnMatrixFlags = MOTION_MATRIX_TRANSLATE | 1;
    Upper.mVertexes = {fEngineVertex(0, 0, 0), fEngineVertex(8, 0, 0), fEngineVertex(0, 1, 0)};
    Upper.mFaces = {{{0, 1, 2}, {0, 1, 2}}};
    SMotionBoneDesc Lower = Upper;
    Lower.mName = "Lower";
    Lower.mnParent = 1;
    fEngineTranslate(Lower, 10, 0, 0);
    Lower.mVertexes = {fEngineVertex(5, 0, 0), fEngineVertex(5, 0, 2), fEngineVertex(4, 0, 0)};
    SMotionBoneDesc Hat = Upper;
    Hat.mName = "Hat";
    Hat.mnParent = 0;
    fEngineTranslate(Hat, 0, 0, 20);
    Hat.mVertexes = {fEngineVertex(1, 0, 0), fEngineVertex(0, 1, 0), fEngineVertex(0, 0, 1)};
    SMotionJointDesc Elbow;
    Elbow.mnChild = 2;
    Elbow.mnParent = 1;
    Elbow.mChildWeights = {{0, 0.5f}, {1, 1.0f}};
    Elbow.mParentWeights = {{0, 0.0f}};
    Arm.mBones = {Root, Upper, Lower, Hat};
    Arm.mJoints = {Elbow};
    return Arm;
}

// "Bend" turns the lower arm 90 degrees about z.
SAnimDesc fBend()
{
    SAnimDesc Anims;
    SAnimActionDesc Bend;
    Bend.mName = "Bend";
    Bend.mParams = {fAnimFloatParam("FrameTime", 0.25f)};
    Bend.mTracks = {{"Root", {fAnimKey(0, 0, 0, 0), fAnimKey(2, 0, 0, 0)}},
                    {"Lower", {fAnimKey(0, 0, 90, 0), fAnimKey(2, 0, 90, 0)}}};
    Anims.mActions = {Bend};
    return Anims;
}

int fItemBone(const SRendItem& Item) { return static_cast<CREModelPart*>(Item.mpElement)->mnBone; }

void fExpectVerts(const std::vector<std::array<float, 3>>& Verts, std::vector<std::array<float, 3>> Expected)
{
    ASSERT_EQ(Verts.size(), Expected.size());
    for (size_t i = 0; i < Verts.size(); ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(Verts[i][j], Expected[i][j], 1e-4) << "vertex " << i << " axis " << j;
}

TEST_F(CMotionDrawTest, BentArmDrawsItsRigidAndSkinnedPartsAtHandComputedPlaces)
{
    ASSERT_TRUE(fMotionWriteModel(mfModelPath("arm.zmd"), fArm()));
    ASSERT_TRUE(fWriteFileBytes(mfModelPath("arm.zma"), fZmaPack(fBend())));
    CRModelMotion* pArm = mfLoad("arm.zmd");
    ASSERT_NE(pArm, nullptr);
    mpObject->mnModel = static_cast<uint8_t>(pArm->mnIndex);
    mpObject->mOrigin[0] = 100.0f;
    ASSERT_EQ(fCallSlot<int>(pArm, 4, reinterpret_cast<SMAnimState*>(mpObject->mAnimState), "Bend", 0, 0, 2, -1, -1,
                             static_cast<const SMAITableEntry*>(nullptr), static_cast<TfMAnimEvent>(nullptr), 0.0f),
              1);

    mfOcclude(pArm);
    ASSERT_EQ(gNumRendItems, 3);
    EXPECT_EQ(gRBNumObjects, 4);  // the host's object, then three part objects
    EXPECT_EQ(gNumMotParts, 4);   // one entry per bone of the model
    EXPECT_EQ(gMotStats.mnModels, 1);

    gRBCurEffector = pArm->mBones.mpData[1]->mpEffector;
    ASSERT_NE(gRBCurEffector, nullptr);
    for (int i = 0; i < gNumRendItems; ++i)
    {
        const int nBone = fItemBone(gRendItems[i]);
        SCOPED_TRACE(nBone);
        const int nObject = static_cast<int>((gRendItems[i].mnSortKey >> RIK_OBJECT_SHIFT) & RIK_OBJECT_MASK);
        const CCObject* pPart = gRBObjects[nObject];
        const std::vector<std::array<float, 3>> Verts = mfDrawItem(i);
        if (nBone == 1)
        {
            // Its parent's weight 0: the upper arm is drawn as it lies.
            fExpectVerts(Verts, {{0, 0, 0}, {8, 0, 0}, {0, 1, 0}});
            EXPECT_NEAR(pPart->mOrigin[0], 100.0f, 1e-4);
        }
        else if (nBone == 2)
        {
            // The lower arm turned 90 degrees at (110, 0, 0); in its own
            // frame weight 0.5 meets halfway between the turned and the
            // straight place, weight 1 lies where the straight arm puts it.
            fExpectVerts(Verts, {{2.5f, -2.5f, 0}, {0, -5, 2}, {4, 0, 0}});
            EXPECT_NEAR(pPart->mOrigin[0], 110.0f, 1e-4);
            EXPECT_NEAR(pPart->mAxes[0][1], 1.0f, 1e-5);  // its x axis is the world's y
        }
        else
        {
            ASSERT_EQ(nBone, 3);
            EXPECT_NE(pArm->mBones.mpData[3]->mnFlags & MBONE_RIGID, 0u);
            fExpectVerts(Verts, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
            EXPECT_NEAR(pPart->mOrigin[2], 20.0f, 1e-4);
        }
    }
    EXPECT_EQ(gMotStats.mnBones, 3);
    EXPECT_EQ(gRBNumIndices, 9);
    // The second part's indices follow the first part's corners.
    EXPECT_EQ(gRBIndices[3], 3);

    // Without deformation every bone is drawn from its own vertices.
    r_MotModelNoDeform.mnValue = 1;
    for (int i = 0; i < gNumRendItems; ++i)
        if (fItemBone(gRendItems[i]) == 2)
            fExpectVerts(mfDrawItem(i), {{5, 0, 0}, {5, 0, 2}, {4, 0, 0}});
    r_MotModelNoDeform.mnValue = 0;
}

// A part's draw sets the deform centre to its bone's centre: the midpoint of
// the bone's box, in engine axes, scaled with the model; a box dropped for
// its radius keeps its centre.
TEST_F(CMotionDrawTest, EachPartDeformsAboutTheMidpointOfItsBox)
{
    SMotionModelDesc Arm = fArm();
    SMotionBoneDesc Far = Arm.mBones[3];
    Far.mName = "Far";
    Far.mVertexes = {fEngineVertex(0, 0, 0), fEngineVertex(10000, 0, 0), fEngineVertex(0, 2, 0)};
    Arm.mBones.push_back(Far);
    const float kCentres[5][3] = {{}, {4, 0.5f, 0}, {4.5f, 0, 1}, {0.5f, 0.5f, 0.5f}, {5000, 1, 0}};
    for (float fScale : {1.0f, 2.0f})
    {
        SCOPED_TRACE(fScale);
        Arm.mfScale = fScale;
        const std::string Name = "arm" + std::to_string(static_cast<int>(fScale)) + ".zmd";
        ASSERT_TRUE(fMotionWriteModel(mfModelPath(Name), Arm));
        CRModelMotion* pArm = mfLoad(Name.c_str());
        ASSERT_NE(pArm, nullptr);
        mpObject->mnModel = static_cast<uint8_t>(pArm->mnIndex);
        fMotResetFrame();
        gNumRendItems = 0;
        gRBNumObjects = 1;
        gRBNumVerts = gRBNumIndices = 0;
        mfOcclude(pArm);
        ASSERT_EQ(gNumRendItems, 4);
        for (int i = 0; i < gNumRendItems; ++i)
        {
            const int nBone = fItemBone(gRendItems[i]);
            for (float& f : gRBDeformCenter)
                f = -1.0f;
            mfDrawItem(i);
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(gRBDeformCenter[j], kCentres[nBone][j] * fScale, 1e-3)
                    << "bone " << nBone << " axis " << j;
        }
    }
}

struct SLodCase
{
    float mfDistance;
    const char* mszLevel;
};

TEST_F(CMotionDrawTest, DistanceChoosesTheLevelOfDetail)
{
    ASSERT_TRUE(fMotionWriteAnimatedSample(mfModelPath("hero.zmd")));
    CRModelMotion* pHero = mfLoad("hero.zmd");
    ASSERT_NE(pHero, nullptr);
    r_MotModelLodBias.mfValue = 250.0f;
    const SLodCase kCases[] = {{100, "hero.zmd"}, {260, "hero_1.zmd"}, {600, "hero_2.zmd"}, {5000, "hero_2.zmd"}};
    for (const SLodCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mfDistance);
        fMotResetFrame();
        gNumRendItems = 0;
        gRBNumObjects = 1;
        mpObject->mOrigin[0] = Case.mfDistance;
        mfOcclude(pHero);
        ASSERT_EQ(gNumRendItems, 1);  // the spine
        const CCObject* pPart = gRBObjects[1];
        EXPECT_STREQ(CModel::mModels.mpData[pPart->mnModel]->mszName, Case.mszLevel);
    }
}

TEST_F(CMotionDrawTest, ObjectsThatAreNotDrawn)
{
    ASSERT_TRUE(fMotionWriteAnimatedSample(mfModelPath("hero.zmd")));
    CRModelMotion* pHero = mfLoad("hero.zmd");
    ASSERT_NE(pHero, nullptr);
    // A view model without r_Hand, a pool that cannot take three more bones,
    // r_NoMotModel, and a frustum the model lies behind.
    mpObject->mnFlags = COF_VIEWMODEL;
    r_Hand.mnValue = 0;
    mfOcclude(pHero);
    EXPECT_EQ(gNumRendItems, 0);
    mpObject->mnFlags = 0;
    gNumMotParts = MAX_MOT_PARTS - 3;
    mfOcclude(pHero);
    EXPECT_EQ(gNumRendItems, 0);
    gNumMotParts = MAX_MOT_PARTS - 4;
    mfOcclude(pHero);
    EXPECT_EQ(gNumRendItems, 1);
    fMotResetFrame();
    gNumRendItems = 0;
    r_NoMotModel.mnValue = 1;
    mfOcclude(pHero);
    EXPECT_EQ(gNumRendItems, 0);
    r_NoMotModel.mnValue = 0;
    gFrustum[0].mfDist = 1e6f;
    mfOcclude(pHero);
    EXPECT_EQ(gNumRendItems, 0);
    EXPECT_EQ(gMotStats.mnOccluded, 1);  // since the reset: the culled one
    EXPECT_EQ(gMotStats.mnModels, 0);
    r_Hand.mnValue = 1;
}
}  // namespace

namespace
{
TEST_F(CMotionDrawTest, AttachedWeaponShowsItsFlashOnlyWhenAsked)
{
    ASSERT_TRUE(fMotionWriteAnimatedSample(mfModelPath("hero.zmd")));
    SAnimDesc Flash;
    Flash.mAliases = {{"WeapFlash", "Bip01 Spine"}};
    SAnimGroupDesc Group;
    Group.mName = "Flash";
    Group.mBones = {"Bip01 Spine"};
    Flash.mGroups = {Group};
    ASSERT_TRUE(fMotionWriteModel(mfModelPath("gun.zmd"), fMotionSampleModel()));
    ASSERT_TRUE(fWriteFileBytes(mfModelPath("gun.zma"), fZmaPack(Flash)));
    CRModelMotion* pHero = mfLoad("hero.zmd");
    CRModelMotion* pGun = mfLoad("gun.zmd");
    ASSERT_TRUE(pHero && pGun);
    mpObject->mnFlags = COF_ATTACHED;
    mpObject->mnAttachBone = 2;  // the head
    mpObject->mnAttachedModel = static_cast<int16_t>(pGun->mnIndex);
    mpObject->mGroupSkins[0] = 3;

    mfOcclude(pHero);
    ASSERT_EQ(gNumRendItems, 1);  // the flash is hidden: the gun's only mesh
    EXPECT_EQ(mpObject->mGroupSkins[0], 3);

    fMotResetFrame();
    gNumRendItems = 0;
    gRBNumObjects = 1;
    mpObject->mnFlags |= COF_WEAPONFLASH;
    mfOcclude(pHero);
    ASSERT_EQ(gNumRendItems, 2);
    const int nObject = static_cast<int>((gRendItems[1].mnSortKey >> RIK_OBJECT_SHIFT) & RIK_OBJECT_MASK);
    const CCObject* pPart = gRBObjects[nObject];
    EXPECT_EQ(pPart->mnModel, pGun->mnIndex);
    // The gun's spine sits 8 above the head, 32 above the carrier's origin.
    EXPECT_NEAR(pPart->mOrigin[2], 40.0f, 1e-4);
    EXPECT_EQ(mpObject->mGroupSkins[0], 3);
}

// An attached model whose slot 2 throws, as a host fatal report can: its
// weapon flash alias names group 0.
class CThrowingModel final : public CModel
{
public:
    CModel* mfDestroy(unsigned int nFlags) override { return fModelDestroy(this, nFlags); }
    void mfOcclude() override { throw "fault in the attached model"; }
    int mfFindAlias(const char*) override { return 0; }
    int mfGetBoneEffector(int) override { return 0; }
};

TEST_F(CMotionDrawTest, AnAttachedModelThatThrowsLeavesNoNestingBehind)
{
    ASSERT_TRUE(fMotionWriteAnimatedSample(mfModelPath("hero.zmd")));
    ASSERT_TRUE(fMotionWriteModel(mfModelPath("gun.zmd"), fMotionSampleModel()));
    CRModelMotion* pHero = mfLoad("hero.zmd");
    CRModelMotion* pGun = mfLoad("gun.zmd");
    ASSERT_TRUE(pHero && pGun);
    auto* pThrower = new CThrowingModel();
    pThrower->mnIndex = CModel::mModels.mnUse;
    ASSERT_NE(CModel::mModels.AddElem(pThrower), nullptr);
    mpObject->mnFlags = COF_ATTACHED;
    mpObject->mnAttachBone = 2;
    mpObject->mnAttachedModel = static_cast<int16_t>(pGun->mnIndex);
    mfOcclude(pHero);
    const int nItems = gNumRendItems;
    ASSERT_GT(nItems, 0);

    fMotResetFrame();
    gNumRendItems = 0;
    gRBNumObjects = 1;
    mpObject->mnAttachedModel = static_cast<int16_t>(pThrower->mnIndex);
    mpObject->mnBaseSkin = 7;
    mpObject->mGroupSkins[0] = 3;
    EXPECT_THROW(mfOcclude(pHero), const char*);
    EXPECT_EQ(gMotPose.mbNested, 0);
    EXPECT_EQ(gRBCurModel, pHero);
    EXPECT_EQ(mpObject->mnBaseSkin, 7);
    EXPECT_EQ(mpObject->mGroupSkins[0], 3);

    // The next frame draws the carrier and its weapon again.
    fMotResetFrame();
    gNumRendItems = 0;
    gRBNumObjects = 1;
    mpObject->mnAttachedModel = static_cast<int16_t>(pGun->mnIndex);
    mfOcclude(pHero);
    EXPECT_EQ(gNumRendItems, nItems);
    gMotPose = SMotPose{};
}

TEST_F(CMotionDrawTest, DeveloperKeysMoveTheViewModel)
{
    ASSERT_TRUE(fMotionWriteAnimatedSample(mfModelPath("hero.zmd")));
    CRModelMotion* pHero = mfLoad("hero.zmd");
    ASSERT_NE(pHero, nullptr);
    mpObject->mnFlags = COF_VIEWMODEL;
    r_Custom_Offs_Viewmodel.mnValue = 1;
    gLastKey = '6';
    mfOcclude(pHero);
    EXPECT_EQ(gLastKey, 0);
    ASSERT_EQ(gNumRendItems, 1);
    EXPECT_NEAR(gRBObjects[1]->mOrigin[2], 8.0f - 1.0f, 1e-4);
    r_Custom_Offs_Viewmodel.mnValue = 0;
    gMotPose = SMotPose{};
}
}  // namespace
