// A world pack loaded through renderer slot 20: the records as written, the
// world current, the leaf and cluster slots, lightmap pages handed to the
// lightmap manager, and freeing.
#include <cstring>
#include <memory>

#include "Engine/CurvWorld.h"
#include "RenderDll/Common/Models/ModelRegistry.h"
#include "RenderDll/Common/Elements/REWorld.h"
#include "RenderDll/Common/Render/RenderBuffer.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "tests/scene/WorldLoadTestFixture.h"

namespace
{
// Holds one box-room description for a test to alter through mpDesc before writing the pack; the
// checks then compare the loaded world with that same description, so expected counts follow the
// room's generator.
class CWorldLoadSlotTest : public CWorldLoadTest
{
protected:
    void SetUp() override
    {
        CWorldLoadTest::SetUp();
        // The effectors start before any world is loaded, because the room's fog names fog/mist
        // and that script has to be known by then.
        mfStartEffectors();
        SBoxRoomDesc Room;
        Room.mFogEffector = "fog/mist";
        mpDesc.reset(new SWorldPackDesc(fWorldBoxRoom(Room)));
    }
    void TearDown() override
    {
        mpDesc.reset();
        CWorldLoadTest::TearDown();
    }

    std::unique_ptr<SWorldPackDesc> mpDesc;
};

// Narrows container sizes to int, so that EXPECT_EQ compares them with the world's int counts
// without mixing signed and unsigned values.
int fCount(size_t n) { return static_cast<int>(n); }

TEST_F(CWorldLoadSlotTest, BoxRoomLoadsWithEveryRecordAsWritten)
{
    for (bool bPacked : {false, true})
    {
        SCOPED_TRACE(bPacked);
        // Both passes use the name box.zlv, so the model of the first pass is dropped before its
        // pack is overwritten and asked for again.
        CModel::mfClearAll();
        mfWriteWorld("box.zlv", *mpDesc, bPacked);
        CModelBsp* pWorld = mfLoad("box.zlv");
        ASSERT_NE(pWorld, nullptr);
        EXPECT_EQ(pWorld->mbLoaded, 1);
        EXPECT_EQ(gWorldModel, pWorld);
        EXPECT_EQ(pWorld->mnNumTexInfos, fCount(mpDesc->mTexInfos.size()));
        EXPECT_EQ(pWorld->mnNumPlanes, fCount(mpDesc->mPlanes.size()));
        // The plane array holds 12 entries more than mnNumPlanes reports; the count covers the
        // stored planes alone, so the two are not interchangeable.
        EXPECT_EQ(pWorld->mPlanes.mnUse, pWorld->mnNumPlanes + 12);
        // Seven brushes of six sides each: 7 * 6 = 42.
        EXPECT_EQ(pWorld->mnNumBrushSides, 42);
        EXPECT_EQ(pWorld->mnNumBrushes, 7);
        EXPECT_EQ(pWorld->mnNumSurfaces, 7);
        EXPECT_EQ(pWorld->mnNumLeafFaces, fCount(mpDesc->mLeafFaces.size()));
        EXPECT_EQ(pWorld->mnNumLeafBrushes, fCount(mpDesc->mLeafBrushes.size()));
        EXPECT_EQ(pWorld->mnNumLeafs, 12);
        // The leaf array likewise runs past its count: 19 entries in use, of which mnNumLeafs
        // reports the 12 stored ones.
        EXPECT_EQ(pWorld->mLeafs.mnUse, 12 + 7);
        EXPECT_EQ(pWorld->mnNumNodes, 11);
        EXPECT_EQ(pWorld->mnNumSubmodels, 1);
        // Index 0 stands for no fog, so a room with one fog volume has two entries and its volume
        // is number 1.
        EXPECT_EQ(pWorld->mnNumFogs, 2);
        EXPECT_EQ(pWorld->mLightStyles.mnUse, 1);
        EXPECT_EQ(pWorld->mnNumLightmaps, 1);
        EXPECT_EQ(pWorld->mnLightingLength, WORLD_LIGHTMAP_BYTES);
        EXPECT_EQ(pWorld->mnNumClusters, 2);
        EXPECT_EQ(pWorld->mnNumGridPoints, fCount(mpDesc->mGridPoints.size()));
        EXPECT_GT(pWorld->mnNumGridPoints, 0);
        ASSERT_NE(pWorld->mpVisHeader, nullptr);
        EXPECT_EQ(pWorld->mpVisHeader->mnNumClusters, 2);
        ASSERT_NE(pWorld->mpObjects, nullptr);
        // A string comparison, so the loaded object text must end in a zero byte as well as match.
        EXPECT_STREQ(reinterpret_cast<char*>(pWorld->mpObjects), mpDesc->mObjects.c_str());
        // The global points into the world's own array rather than at a copy, so it must be
        // cleared when the world is freed.
        EXPECT_EQ(gWorldFogs, pWorld->mFogs.mpData);
        EXPECT_EQ(gNumWorldFogs, 2);
        EXPECT_EQ(mfConsole().mfCount(eConsoleFatal), 0);
    }
}

TEST_F(CWorldLoadSlotTest, SurfacesGetTheirElements)
{
    mfWriteWorld("box.zlv", *mpDesc);
    CModelBsp* pWorld = mfLoad("box.zlv");
    ASSERT_NE(pWorld, nullptr);
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        const SWorldSurface& Surface = pWorld->mSurfaces.mpData[i];
        ASSERT_NE(Surface.mpElement, nullptr);
        ASSERT_EQ(Surface.mpElement->mnType, ERE_Poly);
        const CREPoly& Poly = *static_cast<const CREPoly*>(Surface.mpElement);
        EXPECT_EQ(Poly.mnNumVerts, 4);
        // A four-sided polygon is drawn as two triangles: (4 - 2) * 3 = 6 indices.
        EXPECT_EQ(Poly.mnNumIndices, 6);
        EXPECT_EQ(Poly.mpSurface, &Surface);
        EXPECT_EQ(Surface.mpPlane, &pWorld->mPlanes.mpData[mpDesc->mSurfaces[i].mnPlane]);
        const SWorldFileSurface& Stored = mpDesc->mSurfaces[i];
        // The stored position counts texels on a page 128 wide, and converted texels take 4 bytes:
        // X 3, Y 2 gives (2 * 128 + 3) * 4 = 1036. No page offset is added, as the room has a
        // single page.
        const uint8_t* pTexel = pWorld->mpLightmaps + ((Stored.mnLightmapY * 128) + Stored.mnLightmapX) * 4;
        EXPECT_EQ(Poly.mpLightTexels, pTexel);
        EXPECT_NE(Surface.mpEffector, nullptr);
        EXPECT_EQ(Surface.mpTexInfo->mpEffector, Surface.mpEffector);
    }
    // The floor lies in the fog volume and carries the light style.
    EXPECT_EQ(pWorld->mSurfaces.mpData[0].mnFogNum, 1);
    EXPECT_EQ(pWorld->mSurfaces.mpData[1].mnFogNum, 0);
    EXPECT_EQ(pWorld->mSurfaces.mpData[0].mnNumLightStyles, 1);
    EXPECT_EQ(pWorld->mSurfaces.mpData[0].mpLightStyles, pWorld->mLightStyles.mpData);
    const SWorldSurface& Patch = pWorld->mSurfaces.mpData[6];
    ASSERT_NE(Patch.mpElement, nullptr);
    ASSERT_EQ(Patch.mpElement->mnType, ERE_Curve);
    const CRECurve& Curve = *static_cast<const CRECurve*>(Patch.mpElement);
    EXPECT_NE(Curve.mpCollide, nullptr);
    // Both empty halves list the patch's collision, marked for the host.
    for (int nLeaf : {0, 1})
    {
        const SWorldLeaf& Leaf = pWorld->mLeafs.mpData[nLeaf];
        ASSERT_EQ(Leaf.mnNumPatches, 1);
        // The leaf refers to the curve's own collision object, so a mark set through one leaf is
        // seen from the other.
        EXPECT_EQ(Leaf.mpPatches[0], Curve.mpCollide);
    }
    EXPECT_EQ(Curve.mpCollide->mnCheckMark, -1);
    EXPECT_TRUE(mfLogged("\n  6 Faces loaded\n"));
    EXPECT_TRUE(mfLogged("  1 Curve patches loaded\n"));
}

TEST_F(CWorldLoadSlotTest, LeafAndClusterSlotsAnswerInsideEachHalf)
{
    mfWriteWorld("box.zlv", *mpDesc);
    CModelBsp* pWorld = mfLoad("box.zlv");
    ASSERT_NE(pWorld, nullptr);
    struct SPointCase
    {
        float mPoint[3];
        int mnCluster;
    };
    // The sign of x decides the half: negative lies in cluster 0, positive in cluster 1. The
    // second and fourth points sit close to corners of the room, where a wrong plane side would
    // show first.
    const SPointCase kCases[] = {{{-100, 0, 100}, 0}, {{-250, -190, 2}, 0}, {{100, 50, 200}, 1}, {{255, 191, 255}, 1}};
    for (const SPointCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mnCluster);
        SWorldLeaf* pLeaf = fCallSlot<SWorldLeaf*>(pWorld, 26, Case.mPoint);
        ASSERT_NE(pLeaf, nullptr);
        EXPECT_EQ(pLeaf->mnCluster, Case.mnCluster);
        // In this room the first two leaves are the two empty halves, so leaf index and cluster
        // number agree.
        EXPECT_EQ(pLeaf, &pWorld->mLeafs.mpData[Case.mnCluster]);
        uint8_t* pRow = fCallSlot<uint8_t*>(pWorld, 27, Case.mnCluster);
        // Bits 0 and 1 are the two clusters; 0x3 means that the row lists the cluster itself and
        // its neighbour.
        EXPECT_EQ(pRow[0] & 0x3, 0x3);
        pRow = fCallSlot<uint8_t*>(pWorld, 28, Case.mnCluster);
        EXPECT_EQ(pRow[0] & 0x3, 0x3);
    }
    // Behind a wall: a solid leaf without a cluster.
    const float Outside[3] = {0, 0, -8};
    SWorldLeaf* pSolid = fCallSlot<SWorldLeaf*>(pWorld, 26, Outside);
    ASSERT_NE(pSolid, nullptr);
    EXPECT_EQ(pSolid->mnCluster, -1);
    EXPECT_EQ(pSolid->mpParent->mnContents, WORLD_NODE_MARKER);
}

TEST_F(CWorldLoadSlotTest, LightmapPagesReachTheLightmapManager)
{
    mpDesc->mLighting.resize(WORLD_LIGHTMAP_BYTES * 3);
    mfWriteWorld("box.zlv", *mpDesc);
    CModelBsp* pWorld = mfLoad("box.zlv");
    ASSERT_NE(pWorld, nullptr);
    EXPECT_EQ(mLight.mnBegins, 1);
    EXPECT_EQ(mLight.mpWorld, pWorld);
    EXPECT_EQ(mLight.mnEnds, 1);
    ASSERT_EQ(mLight.mnPages, 3);
    // Pages lie back to back in the converted block, each 128 * 128 * 4 = 65536 bytes.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(mLight.mPages[k], pWorld->mpLightmaps + k * 65536);
    EXPECT_TRUE(mfLogged("\n  Upload static lightmaps (3 lightmaps)...\n"));
}

TEST_F(CWorldLoadSlotTest, WorldWithoutLightingMakesNoLightmapCall)
{
    mpDesc->mLighting.clear();
    for (SWorldFileSurface& Surface : mpDesc->mSurfaces)
        Surface.mnLightmap = -1;
    mfWriteWorld("dark.zlv", *mpDesc);
    CModelBsp* pWorld = mfLoad("dark.zlv");
    ASSERT_NE(pWorld, nullptr);
    EXPECT_EQ(pWorld->mbLoaded, 1);
    EXPECT_EQ(pWorld->mpLightmaps, nullptr);
    // None of the counters can go below zero, so a sum of zero proves that all three are zero.
    EXPECT_EQ(mLight.mnBegins + mLight.mnEnds + mLight.mnPages, 0);
    // The surfaces were stored with -1; the load turns that into -2, the same value that
    // full-bright mode gives.
    for (int i = 0; i < pWorld->mnNumSurfaces; ++i)
        EXPECT_EQ(pWorld->mSurfaces.mpData[i].mnLightmap, -2);
}

TEST_F(CWorldLoadSlotTest, FreeingLeavesNothingLiveAndLoadingAgainWorks)
{
    mfWriteWorld("box.zlv", *mpDesc);
    // Marked after the pack is written, so the memory used for building it stays out of the count.
    const uint64_t nMark = mfMemory().mfMark();
    for (int nRound = 0; nRound < 2; ++nRound)
    {
        SCOPED_TRACE(nRound);
        CModelBsp* pWorld = mfLoad("box.zlv");
        ASSERT_NE(pWorld, nullptr);
        EXPECT_EQ(pWorld->mbLoaded, 1);
        EXPECT_EQ(gWorldModel, pWorld);
        CModel::mfClearAll();
        EXPECT_EQ(gWorldModel, nullptr);
        EXPECT_EQ(gWorldFogs, nullptr);
        // The effectors the world asked for stay the manager's.
        CEffector::mfShutdown();
        fResCacheEmptyAll();
        // Counted once models, effectors and cached resources have all been released; taken
        // earlier, the count would include what the effector manager still holds.
        EXPECT_EQ(mfMemory().mfLiveSince(nMark), 0);
        // Brings the effector system back for the next round; the script file is still in the data
        // folder.
        gEfManager.mfInit();
    }
    EXPECT_EQ(mfMemory().mfInvalidFreeCount(), 0);
}
}  // namespace
