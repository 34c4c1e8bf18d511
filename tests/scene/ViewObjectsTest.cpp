// The objects of a view: models asked to occlude themselves, client effects
// culled and queued, the view's own entity, sun objects; and the client
// polygons a 3D view queues with their fog volume.
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "RenderDll/Common/Elements/REClientPoly.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "host/DriverLoader.h"
#include "tests/scene/ViewTestWorld.h"

namespace
{
// A model that counts slot 2.
class COccludeModel : public CModel
{
public:
    CModel* mfDestroy(unsigned int nFlags) override { return fModelDestroy(this, nFlags); }
    void mfOcclude() override
    {
        // Only the call count and the object current at that moment are recorded, so a test can
        // tell that gRBCurObject was set before slot 2 was called.
        ++mnOccludes;
        mpObject = gRBCurObject;
    }
    ~COccludeModel() = default;

    int mnOccludes = 0;
    CCObject* mpObject = nullptr;
};

// A client-effect element whose cull answers as told and counts its calls.
class CEffectElement : public CRendElement
{
public:
    int mfCull(int) override
    {
        // The call is counted whatever the answer, which lets a test tell an effect that was never
        // asked from one that was asked and culled.
        ++mnCulls;
        return mbCulled;
    }
    ~CEffectElement() = default;

    int mbCulled = 0;
    int mnCulls = 0;
};

// Fixture with one registered model and one effector whose client effect is mElement. Both are
// members of the fixture, so TearDown has to take their addresses out of the registry and the
// effector again.
class CViewObjectsTest : public CViewTest
{
protected:
    void SetUp() override
    {
        CViewTest::SetUp();
        mfBuildCorridor();
        mnSavedModels = CModel::mModels.mnUse;
        // An empty registry first gets a null entry, so that mModel never becomes number 0, which
        // the tests use for an object without a model.
        if (!CModel::mModels.mnUse)
            CModel::mModels.AddElem(nullptr);
        // The count before AddElem is the index the new entry gets, so it has to be read first.
        mnModel = CModel::mModels.mnUse;
        CModel::mModels.AddElem(&mModel);
        mpEffect = mfEffector(ESORT_Additive);
        mpEffect->mpClientEffect = &mElement;
    }
    void TearDown() override
    {
        // The effector must let go of the element before the base TearDown shuts the effectors
        // down, because mElement is a member and not a heap object.
        mpEffect->mpClientEffect = nullptr;
        // Swapping with an empty temporary also gives back the vector's storage, which clear()
        // would keep.
        std::vector<std::unique_ptr<CCObject>>().swap(mObjects);
        std::vector<CCObject*>().swap(mPointers);
        // Cutting the count back drops mModel, and the null entry if SetUp added one. The storage
        // is freed only if the registry was empty at the start.
        CModel::mModels.mnUse = mnSavedModels;
        if (!mnSavedModels)
            CModel::mModels.Free();
        CViewTest::TearDown();
    }

    // Makes a zeroed object owned by mObjects. The returned pointer stays valid when the vector
    // grows, since only the unique_ptr moves. The model number is stored in eight bits, so it must
    // be below 256.
    CCObject* mfObject(uint32_t nFlags, int nModel)
    {
        mObjects.emplace_back(new CCObject());
        CCObject* pObject = mObjects.back().get();
        pObject->mnFlags = nFlags;
        pObject->mnModel = uint8_t(nModel);
        pObject->mpClientEffect = mpEffect;
        return pObject;
    }

    // The view from room 0 with the objects made so far.
    SViewDef mfView()
    {
        // The view points into mPointers, which is refilled here, so a view from an earlier call
        // must not be used after the next one.
        mPointers.clear();
        for (auto& pObject : mObjects)
            mPointers.push_back(pObject.get());
        SViewDef View = fViewAt(100, 0, 0, 0);
        View.mnNumObjects = int(mPointers.size());
        View.mppObjects = mPointers.data();
        return View;
    }

    // Counts the main view's items that carry the effect element and have nObject in the object
    // bits of their sort key. Nested views are not looked at.
    int mfEffectItems(int nObject) const
    {
        int n = 0;
        for (const SRendItem& Item : mpRenderer->mViews[0].mItems)
            if (Item.mpElement == &mElement && int((Item.mnSortKey >> RIK_OBJECT_SHIFT) & RIK_OBJECT_MASK) == nObject)
                ++n;
        return n;
    }

    COccludeModel mModel;
    CEffectElement mElement;
    SEffector* mpEffect = nullptr;
    int mnModel = 0;
    int mnSavedModels = 0;
    std::vector<std::unique_ptr<CCObject>> mObjects;
    std::vector<CCObject*> mPointers;
};

TEST_F(CViewObjectsTest, ModelsOccludeAndClientEffectsAreQueuedWithTheirObject)
{
    CCObject* pShown = mfObject(0, mnModel);
    mfObject(0, 0);  // the null model: no slot 2
    mfFrame(mfView());
    EXPECT_EQ(mModel.mnOccludes, 1);
    EXPECT_EQ(mModel.mpObject, pShown);
    EXPECT_EQ(gNumHostObjects, 2);
    // Both effects were asked; both queued, each with its own object index.
    EXPECT_EQ(mElement.mnCulls, 2);
    EXPECT_EQ(mfEffectItems(0), 1);
    EXPECT_EQ(mfEffectItems(1), 1);

    mElement.mbCulled = 1;
    mfFrame(mfView());
    EXPECT_EQ(mfEffectItems(0) + mfEffectItems(1), 0);

    r_DrawObjects.mnValue = 0;
    mfFrame(mfView());
    // The counter runs on over the frames: the first two asked the model once each, so a total of
    // 2 shows that the third did not ask it.
    EXPECT_EQ(mModel.mnOccludes, 2);
    r_DrawObjects.mnValue = 1;
    mfExpectNoFatal();
}

TEST_F(CViewObjectsTest, TheViewsOwnEntityShowsOnlyItsEffectOutsidePortalViews)
{
    CCObject* pOwn = mfObject(COF_VIEWENTITY, mnModel);
    mElement.mbCulled = 1;
    mfFrame(mfView());
    EXPECT_EQ(gOwnViewObject, pOwn);
    EXPECT_EQ(mModel.mnOccludes, 0);
    // Its effect is queued whatever the cull said.
    EXPECT_EQ(mElement.mnCulls, 1);
    EXPECT_EQ(mfEffectItems(0), 1);

    // In a mirror the entity is an object like any other.
    mpWorld->mSurfaces.mpData[1].mpEffector = mfEffector(ESORT_Portal);
    // The main view still skips the entity, so the single call expected below comes from the
    // nested view.
    mfFrame(mfView());
    ASSERT_EQ(mpRenderer->mViews.size(), 2u);
    EXPECT_EQ(mModel.mnOccludes, 1);
    mfExpectNoFatal();
}

TEST_F(CViewObjectsTest, ASunObjectSetsTheSunAndTheLightDirection)
{
    CCObject* pSun = mfObject(COF_SUN, 0);
    pSun->mOrigin[0] = 10.0f;
    pSun->mOrigin[1] = 20.0f;
    mfFrame(mfView());
    // The eye is at x = 100 and the object at x = 10, which gives 110; the height expected is 2000
    // although both have z = 0.
    EXPECT_FLOAT_EQ(gSunOrigin[0], 110.0f);
    EXPECT_FLOAT_EQ(gSunOrigin[1], 20.0f);
    EXPECT_FLOAT_EQ(gSunOrigin[2], 2000.0f);
    // The light direction is the sun's position divided by its length, so it is a unit vector.
    const float fLength = std::sqrt(110.0f * 110.0f + 20.0f * 20.0f + 2000.0f * 2000.0f);
    EXPECT_NEAR(gLightVector[2], 2000.0f / fLength, 1e-5f);
    mfExpectNoFatal();
}

TEST_F(CViewObjectsTest, AModelNumberPastTheRegistryIsLoggedAndItsEffectStillConsidered)
{
    // The registry holds far fewer than 200 entries here, so the number is out of range although
    // it fits the eight-bit field.
    mfObject(0, 200);
    mfFrame(mfView());
    const std::string Text = "Model number: 200 (> " + std::to_string(CModel::mModels.mnUse) + "\n";
    EXPECT_TRUE(mfConsole().mfContains(eConsoleLog, Text.c_str()));
    EXPECT_EQ(mfConsole().mfTexts(eConsoleLog, 3).size(), 1u);
    EXPECT_EQ(mElement.mnCulls, 1);
    mfExpectNoFatal();
}

TEST_F(CViewObjectsTest, ClientPolygonsInViewAreQueuedWithTheFogVolumeTheyOverlap)
{
    // One fog volume over room 1.
    mpWorld->mFogs = TArray<SWorldFog>(2);
    std::memset(mpWorld->mFogs.mpData, 0, 2 * sizeof(SWorldFog));
    mpWorld->mnNumFogs = 2;
    SWorldFog& Fog = mpWorld->mFogs.mpData[1];
    const float kFogMins[3] = {200, -100, -100};
    const float kFogMaxs[3] = {400, 100, 100};
    std::memcpy(Fog.mMins, kFogMins, sizeof(kFogMins));
    std::memcpy(Fog.mMaxs, kFogMaxs, sizeof(kFogMaxs));

    // Triangles: in room 0, in the fog of room 1, and behind the eye.
    SEffector* pEffector = mfEffector(ESORT_Additive);
    const float kX[3] = {150, 300, -50};
    for (float fX : kX)
    {
        // Three vertices of six words, each starting with its position. All share one x, so each
        // triangle lies across the corridor at that x.
        const float kWords[18] = {fX, 0, 0, 0, 0, 0, fX, 10, 0, 0, 1, 0, fX, 0, 10, 0, 0, 1};
        mpRenderer->mfAddPolygon(pEffector->mnId, 3, const_cast<float*>(kWords));
    }
    mfFrame(mfView());
    std::vector<int> Fogs;
    for (const SRendItem& Item : mpRenderer->mViews[0].mItems)
        for (int i = 0; i < 3; ++i)
            if (Item.mpElement == &gClientPolys[i])
                Fogs.push_back(i * 10 + int((Item.mnSortKey >> RIK_FOG_SHIFT) & RIK_FOG_MASK));
    // Each entry is ten times the polygon's number plus its fog: polygon 0 has fog 0, and polygon
    // 1 has fog 1 and gives 11. Polygon 2 behind the eye would add an entry of 20 or more.
    EXPECT_EQ(Fogs, (std::vector<int>{0, 11}));
    // The counter takes in all three polygons, including the one that was not queued.
    EXPECT_EQ(gClientPolyStats.mnOccluded, 3);
    mpWorld->mFogs.Free();
    mpWorld->mnNumFogs = 0;
    mfExpectNoFatal();
}
// A polygon whose effector slot 63 removed before the frame is not queued;
// the others are.
TEST_F(CViewObjectsTest, ClientPolygonsOfARemovedEffectorAreLeftOut)
{
    SEffector* pKept = mfEffector(ESORT_Additive);
    SEffector* pGone = mfEffector(ESORT_Additive);
    // The doomed effector's polygon goes in first and becomes polygon 0, the kept one's becomes
    // polygon 1. A result of {1} therefore also shows that leaving one out does not stop the walk.
    for (SEffector* pEffector : {pGone, pKept})
    {
        const float kWords[18] = {150, 0, 0, 0, 0, 0, 150, 10, 0, 0, 1, 0, 150, 0, 10, 0, 0, 1};
        fCallSlot<int>(mpRenderer, 65, pEffector->mnId, 3, const_cast<float*>(kWords));
    }
    // The removal comes after both polygons were added, so polygon 0 still carries the number of
    // an effector that is gone when the frame is built.
    fCallSlot<void>(mpRenderer, 63, pGone);
    mfFrame(mfView());
    std::vector<int> Queued;
    for (const SRendItem& Item : mpRenderer->mViews[0].mItems)
        for (int i = 0; i < 2; ++i)
            if (Item.mpElement == &gClientPolys[i])
                Queued.push_back(i);
    EXPECT_EQ(Queued, (std::vector<int>{1}));
    mfExpectNoFatal();
}
}  // namespace
