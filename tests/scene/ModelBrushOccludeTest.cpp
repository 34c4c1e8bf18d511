// A world submodel's slot 2 for the current object: the surfaces of its run
// that face the view become render items of that object, with the fog
// volume its box lies in, and nothing is queued for a box outside the view.
#include <memory>

#include "RenderDll/Common/Elements/REWorld.h"
#include "RenderDll/Common/Items/RendItems.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Common/View/RenderView.h"
#include "RenderDll/Common/World/ModelBrush.h"
#include "tests/scene/WorldLoadTestFixture.h"
#include "tools/world/LargeLevelWorld.h"

namespace
{
class CModelBrushOccludeTest : public CWorldLoadTest
{
protected:
    void SetUp() override
    {
        CWorldLoadTest::SetUp();
        mfStartEffectors();
        mfLoadRooms();
        mpObject.reset(new CCObject());
        for (int i = 0; i < 3; ++i)
            mpObject->mAxes[i][i] = 1.0f;
        mfSetFrustum(-1.0e6f);
        mSavedNoCull = r_NoCull.mnValue;
        r_NoCull.mnValue = 0;
        gNumActiveDLights = 0;
        gNumRendItems = 0;
    }
    void TearDown() override
    {
        r_NoCull.mnValue = mSavedNoCull;
        gRBCurObject = nullptr;
        gNumRendItems = 0;
        mpObject.reset();
        CWorldLoadTest::TearDown();
    }

    // Four planes with every point in front (a low distance) or behind.
    void mfSetFrustum(float fDist)
    {
        for (SPlane& Plane : gFrustum)
        {
            Plane.mNormal.mfSet(0.0f, 0.0f, 1.0f);
            Plane.mfDist = fDist;
            Plane.mnType = static_cast<uint8_t>(PlaneAxisType(Plane.mNormal));
            PlaneSignBits(&Plane);
        }
    }

    // The submodel "*n" with the fields the host writes from the world's record.
    CModelBrush* mfSubmodel(int n)
    {
        CModel* pModel = CModel::mfForName(("*" + std::to_string(n)).c_str(), 1);
        CModelBrush* pBrush = static_cast<CModelBrush*>(pModel);
        const SWorldModel& Record = mpWorld->mSubmodels.mpData[n];
        for (int i = 0; i < 3; ++i)
        {
            pBrush->mMins[i] = Record.mMins[i];
            pBrush->mMaxs[i] = Record.mMaxs[i];
        }
        pBrush->mfRadius = Record.mfRadius;
        pBrush->mnFirstSurface = Record.mnFirstSurface;
        pBrush->mnNumSurfaces = Record.mnNumSurfaces;
        return pBrush;
    }

    // Slot 2 with the object current at view-list index nIndex.
    void mfOcclude(CModelBrush* pBrush, int nIndex)
    {
        gNumRendItems = 0;
        gRBCurObject = mpObject.get();
        gRBCurObjectIndex = nIndex;
        fCallSlot<void>(pBrush, 2);
    }

    std::unique_ptr<CCObject> mpObject;
    int mSavedNoCull = 0;
};

int fObjectOf(uint32_t nKey) { return int((nKey >> RIK_OBJECT_SHIFT) & RIK_OBJECT_MASK); }
int fFogOf(uint32_t nKey) { return int((nKey >> RIK_FOG_SHIFT) & RIK_FOG_MASK); }

TEST_F(CModelBrushOccludeTest, FacesTowardTheViewAreQueuedForTheObject)
{
    ASSERT_NE(mpWorld, nullptr);
    CModelBrush* pCrate = mfSubmodel(1);  // in room 0, 64 units a side
    const SLargeLevelRoom& Room = mpLevel->mRooms[0];
    // Beside the crate's +x face, above its top: +x and +z face the view.
    gCurView.mOrigin[0] = Room.mCenter[0] + 100.0f;
    gCurView.mOrigin[1] = Room.mCenter[1];
    gCurView.mOrigin[2] = 100.0f;
    mfOcclude(pCrate, 5);
    ASSERT_EQ(gNumRendItems, 2);
    const SWorldSurface* pFirst = &mpWorld->mSurfaces.mpData[pCrate->mnFirstSurface];
    for (int i = 0; i < gNumRendItems; ++i)
    {
        SCOPED_TRACE(i);
        const CRendElement* pElement = gRendItems[i].mpElement;
        // Faces in order -x, +x, -y, +y, -z, +z: the +x and +z faces.
        EXPECT_EQ(pElement, pFirst[i == 0 ? 1 : 5].mpElement);
        EXPECT_EQ(fObjectOf(gRendItems[i].mnSortKey), 5);
        EXPECT_EQ(fFogOf(gRendItems[i].mnSortKey), 0);
        EXPECT_EQ(fRendItemEffectorId(gRendItems[i].mnSortKey), pFirst[i == 0 ? 1 : 5].mpEffector->mnId);
    }

    // Flag 0x200: the items name no object.
    mpObject->mnFlags = 0x200;
    mfOcclude(pCrate, 5);
    ASSERT_EQ(gNumRendItems, 2);
    EXPECT_EQ(fObjectOf(gRendItems[0].mnSortKey), REND_ITEM_NO_OBJECT);
}

// A planar face is queued only when the view lies more than 0.031 in front
// of its plane: here the crate's +x face, the view level with its middle.
TEST_F(CModelBrushOccludeTest, PlanarFacesNeedTheViewMoreThanTheEdgeInFront)
{
    ASSERT_NE(mpWorld, nullptr);
    CModelBrush* pCrate = mfSubmodel(1);
    const SWorldSurface& Face = mpWorld->mSurfaces.mpData[pCrate->mnFirstSurface + 1];
    ASSERT_EQ(Face.mpElement->mnType, ERE_Poly);
    const SPlane& Plane = static_cast<CREPoly*>(Face.mpElement)->mPlane;
    ASSERT_EQ(Plane.mNormal.x, 1.0f);
    const SLargeLevelRoom& Room = mpLevel->mRooms[0];
    const struct
    {
        float mfInFront;
        int mnItems;
    } kCases[] = {{-1.0f, 0}, {0.0f, 0}, {0.02f, 0}, {0.05f, 1}, {1.0f, 1}};
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.mfInFront);
        gCurView.mOrigin[0] = Plane.mfDist + Case.mfInFront;
        gCurView.mOrigin[1] = Room.mCenter[1];
        gCurView.mOrigin[2] = (pCrate->mMins[2] + pCrate->mMaxs[2]) * 0.5f;
        mfOcclude(pCrate, 0);
        ASSERT_EQ(gNumRendItems, Case.mnItems);
        if (Case.mnItems)
        {
            EXPECT_EQ(gRendItems[0].mpElement, Face.mpElement);
        }
    }
}

// Curved patches of the run are skipped when r_Curves is 0: a submodel
// whose run is the patch on the floor of room 0, seen from above.
TEST_F(CModelBrushOccludeTest, CurvedPatchesFollowRCurves)
{
    ASSERT_NE(mpWorld, nullptr);
    const SLargeLevelRoom& Room = mpLevel->mRooms[0];
    ASSERT_GE(Room.mnPatchSurface, 0);
    CModelBrush* pPatch = mfSubmodel(1);
    pPatch->mnFirstSurface = Room.mnPatchSurface;
    pPatch->mnNumSurfaces = 1;
    for (int i = 0; i < 3; ++i)
    {
        pPatch->mMins[i] = Room.mMins[i];
        pPatch->mMaxs[i] = Room.mCenter[i];
    }
    const SWorldSurface& Surface = mpWorld->mSurfaces.mpData[Room.mnPatchSurface];
    ASSERT_EQ(Surface.mpElement->mnType, ERE_Curve);
    for (int i = 0; i < 3; ++i)
        gCurView.mOrigin[i] = Room.mCenter[i];
    const int nSaved = r_Curves.mnValue;
    for (int nCurves : {1, 0})
    {
        SCOPED_TRACE(nCurves);
        r_Curves.mnValue = nCurves;
        mfOcclude(pPatch, 0);
        ASSERT_EQ(gNumRendItems, nCurves);
        if (nCurves)
        {
            EXPECT_EQ(gRendItems[0].mpElement, Surface.mpElement);
        }
    }
    r_Curves.mnValue = nSaved;
}

// Faces are marked with the lights active for the object, the low n bits
// of the mask: of two view lights only the second reaches the +x face.
TEST_F(CModelBrushOccludeTest, FacesAreMarkedWithTheObjectsActiveLights)
{
    ASSERT_NE(mpWorld, nullptr);
    CModelBrush* pCrate = mfSubmodel(1);
    CREPoly* pFace = static_cast<CREPoly*>(mpWorld->mSurfaces.mpData[pCrate->mnFirstSurface + 1].mpElement);
    const SLargeLevelRoom& Room = mpLevel->mRooms[0];
    const float fMiddle = (pCrate->mMins[2] + pCrate->mMaxs[2]) * 0.5f;
    SDynLight Far = {};
    Far.mOrigin[0] = pFace->mPlane.mfDist + 1000.0f;
    Far.mfRadius = 10.0f;
    SDynLight Near = {};
    Near.mOrigin[0] = pFace->mPlane.mfDist + 8.0f;
    Near.mOrigin[1] = Room.mCenter[1];
    Near.mOrigin[2] = fMiddle;
    Near.mfRadius = 20.0f;
    gViewLights[0] = &Far;
    gViewLights[1] = &Near;
    gNumViewLights = 2;
    gCurView.mOrigin[0] = pFace->mPlane.mfDist + 100.0f;
    gCurView.mOrigin[1] = Room.mCenter[1];
    gCurView.mOrigin[2] = fMiddle;
    const struct
    {
        int mnActive;
        uint32_t mnMark;
    } kCases[] = {{0, 0}, {1, 0}, {2, 2}};
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.mnActive);
        gNumActiveDLights = Case.mnActive;
        pFace->mnDLightMask = 0;
        mfOcclude(pCrate, 0);
        ASSERT_EQ(gNumRendItems, 1);
        EXPECT_EQ(pFace->mnDLightMask, Case.mnMark);
        EXPECT_EQ(gRendItems[0].mnSortKey & 1u, Case.mnMark ? 1u : 0u);
    }
    pFace->mnDLightMask = 0;
    gViewLights[0] = gViewLights[1] = nullptr;
    gNumViewLights = 0;
    gNumActiveDLights = 0;
}

TEST_F(CModelBrushOccludeTest, BoxInAFogVolumeTakesItsNumber)
{
    ASSERT_NE(mpWorld, nullptr);
    CModelBrush* pCrate = mfSubmodel(2);  // in room 1, standing in the fog over its floor
    const SLargeLevelRoom& Room = mpLevel->mRooms[1];
    gCurView.mOrigin[0] = Room.mCenter[0];
    gCurView.mOrigin[1] = Room.mCenter[1];
    gCurView.mOrigin[2] = 200.0f;  // only the top faces the view
    mfOcclude(pCrate, 0);
    ASSERT_EQ(gNumRendItems, 1);
    EXPECT_EQ(fFogOf(gRendItems[0].mnSortKey), 1);
}

TEST_F(CModelBrushOccludeTest, NothingIsQueuedOutsideTheView)
{
    ASSERT_NE(mpWorld, nullptr);
    CModelBrush* pCrate = mfSubmodel(1);
    gCurView.mOrigin[2] = 100.0f;
    mfSetFrustum(1.0e6f);
    mfOcclude(pCrate, 0);
    EXPECT_EQ(gNumRendItems, 0);
    r_NoCull.mnValue = 1;  // the same box is kept when culling is off
    mfOcclude(pCrate, 0);
    EXPECT_GT(gNumRendItems, 0);
}

TEST_F(CModelBrushOccludeTest, RotatedObjectUsesItsRadiusAndModelSpaceView)
{
    ASSERT_NE(mpWorld, nullptr);
    CModelBrush* pCrate = mfSubmodel(1);
    const SLargeLevelRoom& Room = mpLevel->mRooms[0];
    // A quarter turn about z: the object's forward axis is the world's y.
    mpObject->mAxes[0][0] = 0.0f;
    mpObject->mAxes[0][1] = 1.0f;
    mpObject->mAxes[1][0] = -1.0f;
    mpObject->mAxes[1][1] = 0.0f;
    // Model space: the view at (x + 100, y, 32) of the crate's centre (x, y),
    // in front of its +x face only.
    gCurView.mOrigin[0] = -Room.mCenter[1];
    gCurView.mOrigin[1] = Room.mCenter[0] + 100.0f;
    gCurView.mOrigin[2] = 32.0f;
    mfOcclude(pCrate, 0);
    ASSERT_EQ(gNumRendItems, 1);
    EXPECT_EQ(gRendItems[0].mpElement, mpWorld->mSurfaces.mpData[pCrate->mnFirstSurface + 1].mpElement);
}
}  // namespace
