// Sprites and beams of a view turned into client polygons facing the view.
#include <cmath>
#include <cstring>

#include "Core/HostRecords.h"
#include "RenderDll/Common/View/RenderView.h"
#include "tests/effects/RendItemsTest.h"

namespace
{
// The view looks along +x with right -y and up +z.
const float kForward[3] = {1.0f, 0.0f, 0.0f};
const float kLeft[3] = {0.0f, 1.0f, 0.0f};
const float kUp[3] = {0.0f, 0.0f, 1.0f};

// Positions get a tolerance of 1e-4 because they come from scaled and possibly turned axes;
// texture coordinates and colour must match exactly.
void fExpectVert(const SClientPolyVertex& Vert, float fX, float fY, float fZ, float fS, float fT,
                 uint32_t nColor)
{
    EXPECT_NEAR(Vert.mXYZ[0], fX, 1e-4f);
    EXPECT_NEAR(Vert.mXYZ[1], fY, 1e-4f);
    EXPECT_NEAR(Vert.mXYZ[2], fZ, 1e-4f);
    EXPECT_EQ(Vert.mST[0], fS);
    EXPECT_EQ(Vert.mST[1], fT);
    EXPECT_EQ(Vert.mnColor, nColor);
}
}  // namespace

class CRendItemsSpritesTest : public CRendItemsTest
{
protected:
    // Appends a sprite centred on (100, 10, 20) and returns a reference to the stored entry, so a
    // test can still add beam fields before mfAddSprites runs. There is no bound check: at most
    // MAX_SPRITES calls fit before mnSprites is set back to 0.
    SSpriteDef& mfSprite(SEffector* pEffector, float fAngle, float fSize)
    {
        SSpriteDef Sprite = {};
        Sprite.mfAngle = fAngle;
        Sprite.mfSize = fSize;
        Sprite.mOrigin[0] = 100.0f;
        Sprite.mOrigin[1] = 10.0f;
        Sprite.mOrigin[2] = 20.0f;
        Sprite.mnStartColor = 0xFF0000FFu;
        Sprite.mnEndColor = 0x00FF00FFu;
        // The sprite carries the effector's number, not its address; the tests compare mpEffector
        // of the finished polygon to see the number resolved back to the same effector.
        Sprite.mnEffector = int16_t(pEffector->mnId);
        mSprites[mnSprites] = Sprite;
        return mSprites[mnSprites++];
    }

    void mfAddSprites()
    {
        // gViewDef points at this local array, so it is cleared again after the call and no global
        // is left pointing into a dead stack frame.
        SSpriteDef* Pointers[MAX_SPRITES];
        for (int i = 0; i < mnSprites; ++i)
            Pointers[i] = &mSprites[i];
        gViewDef = SViewDef{};
        gViewDef.mnNumSprites = mnSprites;
        gViewDef.mppSprites = Pointers;
        gCurView = SRenderView{};
        std::memcpy(gCurView.mForward, kForward, sizeof(kForward));
        std::memcpy(gCurView.mLeft, kLeft, sizeof(kLeft));
        std::memcpy(gCurView.mUp, kUp, sizeof(kUp));
        mpRenderer->mfAddSprites();
        gViewDef = SViewDef{};
    }

    static constexpr int MAX_SPRITES = 2;
    SSpriteDef mSprites[MAX_SPRITES] = {};
    int mnSprites = 0;
};

// Size is the half extent: around the centre (100, 10, 20) with R = (0, -8, 0) and U = (0, 0, 8),
// the first corner is (100, 10 - 8, 20 + 8) = (100, 2, 28), and opposite edges lie 16 apart.
TEST_F(CRendItemsSpritesTest, ASpriteOfSizeEightIsASixteenUnitQuadFacingTheView)
{
    SEffector* pEffector = mfEffector(ESORT_Additive);
    mfSprite(pEffector, 0.0f, 8.0f);
    mfAddSprites();

    ASSERT_EQ(gNumClientPolys, 1);
    const CREClientPoly& Quad = gClientPolys[0];
    EXPECT_EQ(Quad.mpEffector, pEffector);
    ASSERT_EQ(Quad.mnNumVerts, 4);
    // O + R + U, O - R + U, O - R - U, O + R - U.
    fExpectVert(Quad.mVerts[0], 100.0f, 2.0f, 28.0f, 0.0f, 0.0f, 0xFF0000FFu);
    fExpectVert(Quad.mVerts[1], 100.0f, 18.0f, 28.0f, 1.0f, 0.0f, 0xFF0000FFu);
    fExpectVert(Quad.mVerts[2], 100.0f, 18.0f, 12.0f, 1.0f, 1.0f, 0xFF0000FFu);
    fExpectVert(Quad.mVerts[3], 100.0f, 2.0f, 12.0f, 0.0f, 1.0f, 0xFF0000FFu);
}

TEST_F(CRendItemsSpritesTest, ARolledSpriteTurnsAboutTheViewAxis)
{
    SEffector* pEffector = mfEffector(ESORT_Additive);
    mfSprite(pEffector, 90.0f, 8.0f);
    mfAddSprites();

    ASSERT_EQ(gNumClientPolys, 1);
    const CREClientPoly& Quad = gClientPolys[0];
    // Still 16 x 16 in the view plane (x constant), corners on the axes
    // turned by a quarter.
    for (const SClientPolyVertex& Vert : Quad.mVerts)
    {
        if (&Vert - Quad.mVerts == 4)
            break;
        EXPECT_NEAR(Vert.mXYZ[0], 100.0f, 1e-4f);
        EXPECT_NEAR(std::fabs(Vert.mXYZ[1] - 10.0f), 8.0f, 1e-4f);
        EXPECT_NEAR(std::fabs(Vert.mXYZ[2] - 20.0f), 8.0f, 1e-4f);
    }
    // Without roll this edge goes from y = 2 to y = 18 at constant z. After a quarter turn it must
    // run along z, so the y part is 0 and the 16 units of the sum come from z.
    const float fEdgeY = Quad.mVerts[1].mXYZ[1] - Quad.mVerts[0].mXYZ[1];
    const float fEdgeZ = Quad.mVerts[1].mXYZ[2] - Quad.mVerts[0].mXYZ[2];
    EXPECT_NEAR(std::fabs(fEdgeY) + std::fabs(fEdgeZ), 16.0f, 1e-4f);
    EXPECT_NEAR(fEdgeY, 0.0f, 1e-4f) << "the first edge runs along the turned right axis";
}

// The beam runs from (100, 10, 20) to (100, 10, 148). The side quad spreads 2 units along y, to 8
// and 12; the checked corners of the cross quad are displaced along z, 20 - 2 = 18 and 148 + 2 =
// 150; the cap is centred on the start point. Corners at the start carry mnStartColor, those at
// the far end mnEndColor.
TEST_F(CRendItemsSpritesTest, ABeamIsTwoCrossedQuadsAndACap)
{
    SEffector* pBeam = mfEffector(ESORT_Additive);
    SEffector* pCap = mfEffector(ESORT_Additive);
    SSpriteDef& Sprite = mfSprite(pBeam, 0.0f, 2.0f);
    Sprite.mnBeam = 1;
    Sprite.mnCapEffector = int16_t(pCap->mnId);
    Sprite.mEnd[0] = 100.0f;
    Sprite.mEnd[1] = 10.0f;
    Sprite.mEnd[2] = 148.0f;
    mfAddSprites();

    ASSERT_EQ(gNumClientPolys, 3);
    const CREClientPoly& Side = gClientPolys[0];
    EXPECT_EQ(Side.mpEffector, pBeam);
    fExpectVert(Side.mVerts[0], 100.0f, 12.0f, 20.0f, 0.0f, 0.0f, 0xFF0000FFu);
    fExpectVert(Side.mVerts[1], 100.0f, 8.0f, 20.0f, 1.0f, 0.0f, 0xFF0000FFu);
    fExpectVert(Side.mVerts[2], 100.0f, 8.0f, 148.0f, 1.0f, 1.0f, 0x00FF00FFu);
    fExpectVert(Side.mVerts[3], 100.0f, 12.0f, 148.0f, 0.0f, 1.0f, 0x00FF00FFu);
    const CREClientPoly& Cross = gClientPolys[1];
    EXPECT_EQ(Cross.mpEffector, pBeam);
    fExpectVert(Cross.mVerts[0], 100.0f, 10.0f, 18.0f, 0.0f, 0.0f, 0xFF0000FFu);
    fExpectVert(Cross.mVerts[2], 100.0f, 10.0f, 150.0f, 1.0f, 1.0f, 0x00FF00FFu);
    const CREClientPoly& Cap = gClientPolys[2];
    EXPECT_EQ(Cap.mpEffector, pCap);
    fExpectVert(Cap.mVerts[0], 100.0f, 12.0f, 18.0f, 0.0f, 0.0f, 0xFF0000FFu);
    fExpectVert(Cap.mVerts[2], 100.0f, 8.0f, 22.0f, 1.0f, 1.0f, 0xFF0000FFu);
}

TEST_F(CRendItemsSpritesTest, ABeamWithTheRepeatFlagTilesItsTextureAlongItsLength)
{
    SEffector* pBeam = mfEffector(ESORT_Additive);
    SEfLayer& Layer = pBeam->mLayers[0];
    Layer.mStages[0].mpTexture = mpRenderer->mfLoadTexture("$lightmap", 0, 0);
    Layer.mStages[0].mnLightmapStage = 1;
    // Set between the two loads. The beam length 148 - 20 = 128 over this height of 32 gives the
    // four repeats expected below.
    mpRenderer->mnTextureHeight = 32;
    Layer.mStages[1].mpTexture = mpRenderer->mfLoadTexture("beam", 0, 0);

    struct SCase
    {
        const char* mszName;
        uint32_t mnFlags;
        float mfRepeat;
    };
    const SCase Cases[] = {
        {"without the flag", 0, 1.0f},
        {"length 128 over height 32", SPRF_BEAM, 4.0f},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mszName);
        // Client polygons accumulate across calls and the checks read from index 0, so both counts
        // restart here; otherwise the second case would read the first one's results.
        gNumClientPolys = 0;
        mnSprites = 0;
        SSpriteDef& Sprite = mfSprite(pBeam, 0.0f, 1.0f);
        Sprite.mnBeam = 1;
        Sprite.mnFlags = Case.mnFlags;
        Sprite.mnCapEffector = int16_t(pBeam->mnId);
        Sprite.mEnd[0] = 100.0f;
        Sprite.mEnd[1] = 10.0f;
        Sprite.mEnd[2] = 148.0f;
        mfAddSprites();
        ASSERT_EQ(gNumClientPolys, 3);
        // Vertices 2 and 3 sit at the far end, where T holds the repeat count. One is read from
        // each of the two crossed quads.
        EXPECT_FLOAT_EQ(gClientPolys[0].mVerts[2].mST[1], Case.mfRepeat);
        EXPECT_FLOAT_EQ(gClientPolys[1].mVerts[3].mST[1], Case.mfRepeat);
    }
}
