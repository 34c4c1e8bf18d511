// The render buffer's storage, tables, batches and overflow rule.
#include <cmath>
#include <cstdint>

#include "tests/effects/RenderBufferTest.h"

namespace
{
// Checks the render buffer from its allocation to the batches drawn from it. The arrays live in
// one block; mfRB_BeginEffector resets the counters and picks the layers, either the effector's
// own or a working copy with fog added; elements ask mfRB_CheckOverflow before they append, and it
// ends and restarts the batch when room runs out. This state is global, so tests often set the
// counters directly, starting from the small buffer of 16 vertices and 8 triangles that the
// fixture creates.
bool fAligned32(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 31) == 0; }
}  // namespace

using RenderBufferStorage = CRenderBufferTest;

TEST_F(RenderBufferStorage, ArraysAreAlignedInOneBlockWithTheFunctionTableCopied)
{
    EXPECT_EQ(TEST_MAX_VERTS, gRBMaxVerts);
    EXPECT_EQ(TEST_MAX_TRIS, gRBMaxTris);
    const void* pArrays[] = {gRBVerts,  gRBNormals,         gRBTexCoords0,      gRBTexCoords1,
                             gRBColors, gRBOutColors,       gRBFog,             gRBIndices,
                             gRBOutTexCoords[0], gRBOutTexCoords[1], gRBOutTexCoords[2]};
    for (const void* p : pArrays)
    {
        ASSERT_NE(nullptr, p);
        EXPECT_TRUE(fAligned32(p));
    }
    // The vertex and normal arrays hold two spare entries.
    EXPECT_GE(reinterpret_cast<const uint8_t*>(gRBNormals) - reinterpret_cast<const uint8_t*>(gRBVerts),
              (TEST_MAX_VERTS + 2) * 16);
    // The eleven arrays share one allocation, so they are released together.
    EXPECT_EQ(1, mfMemory().mfLiveCount("malloc"));
    for (int i = 0; i < NUM_RB_FUNCS; ++i)
        EXPECT_EQ(gRBFuncTable[i], gRBFuncs[i]) << "slot " << i;
    EXPECT_EQ(gRBFuncTable[ERBF_AlphaGenTimeDecay], gRBFuncTable[ERBF_Unused27]);
    EXPECT_EQ(gRBFuncTable[ERBF_RGBGenLightingDiffuse], gRBFuncTable[ERBF_RGBGenDynLightingDiffuse]);

    RB_FreeBuffers();
    EXPECT_EQ(0, mfMemory().mfLiveCount("malloc"));
    EXPECT_EQ(nullptr, gRBVerts);
    EXPECT_EQ(0, gRBMaxVerts);
}

// The fixture already holds a buffer, so these calls also show that a refused or failed init
// leaves no old one behind. Indices are 16-bit and reach vertex 65535 at most, which is why 65536
// vertices are accepted and 65537 are not.
TEST_F(RenderBufferStorage, BadCapacityOrFailedAllocationLeavesNoBuffer)
{
    struct SCase
    {
        int mnVerts, mnTris;
    } const kCases[] = {{0, 8}, {16, 0}, {65537, 8}, {-1, -1}};
    for (const SCase& c : kCases)
    {
        mfConsole().mfClear();
        EXPECT_EQ(0, RB_InitBuffers(c.mnVerts, c.mnTris)) << c.mnVerts << " " << c.mnTris;
        EXPECT_EQ(1, mfFatalCount());
        EXPECT_EQ(nullptr, gRBVerts);
        EXPECT_EQ(0, mfMemory().mfLiveCount("malloc"));
    }
    mfMemory().mfFailNext(1);
    EXPECT_EQ(0, RB_InitBuffers(16, 8));
    EXPECT_EQ(nullptr, gRBIndices);
    EXPECT_EQ(1, RB_InitBuffers(65536, 8));
}

TEST_F(RenderBufferStorage, WaveTables)
{
    struct SCase
    {
        const float* mpTable;
        int mnIndex;
        float mfValue;
    } const kCases[] = {
        {gSinTable, 0, 0.0f},
        {gSinTable, 256, 0.9999988f},
        {gCosTable, 0, 1.0f},
        {gSquareTable, 511, 1.0f},
        {gSquareTable, 512, -1.0f},
        {gTriangleTable, 100, 100 / 256.0f},
        {gTriangleTable, 300, 1.0f - 44 / 256.0f},
        {gTriangleTable, 600, 1.0f - 88 / 256.0f},
        {gTriangleTable, 900, 132 / 256.0f},
        {gSawToothTable, 512, 0.5f},
        {gInverseSawToothTable, 256, 0.75f},
        {gHillTable, 0, 0.0f},
        {gHillTable, 1023, 0.0f},
        {gHillTable, 511, 0.9999988f},
    };
    for (const SCase& c : kCases)
        EXPECT_NEAR(c.mfValue, c.mpTable[c.mnIndex], 2e-6f) << "index " << c.mnIndex;
    for (int i = 0; i < WAVE_TABLE_SIZE; ++i)
        ASSERT_TRUE(gTriangleTable[i] >= 0.0f && gTriangleTable[i] <= 1.0f) << i;
}

// Entry 8192 corresponds to an input of 0.5: squared it is 0.25, cubed 0.125. A new value alone
// does not rebuild the table; the modified flag does, and the update clears it, so further calls
// keep the table until the next change.
TEST_F(RenderBufferStorage, SpecularTableFollowsShininessWhenModified)
{
    EXPECT_NEAR(0.25f, gSpecularTable[8192], 1e-6f);  // r_Shininess 2 at init
    r_Shininess.mfValue = 3.0f;
    RB_UpdateSpecularTable();
    EXPECT_NEAR(0.25f, gSpecularTable[8192], 1e-6f);  // no modified flag: kept
    r_Shininess.mnFlags |= CVF_MODIFIED;
    RB_UpdateSpecularTable();
    EXPECT_NEAR(0.125f, gSpecularTable[8192], 1e-6f);
    EXPECT_EQ(0u, r_Shininess.mnFlags & CVF_MODIFIED);
}

using RenderBufferOverflow = CRenderBufferTest;

// The rule is filled + new >= capacity: the batch is ended through slot 77 and restarted, even
// when it was empty. If the request alone still reaches a limit, a fatal is raised for that limit
// and the answer is 0. In the last row 4 + 40 = 44 and 3 + 3 * 20 = 63 cause one flush, then 40
// and 60 raise one fatal each.
TEST_F(RenderBufferOverflow, FlushesBeforeTheBatchWouldReachCapacity)
{
    struct SCase
    {
        int mnFilledVerts, mnFilledIndices, mnVerts, mnTris;
        int mnFlushes, mnResult, mnFatals;
    } const kCases[] = {
        {0, 0, 15, 7, 0, 1, 0},    // 15 < 16 vertices, 21 < 24 indices: fits
        {10, 0, 6, 1, 1, 1, 0},    // exactly reaches 16 vertices: flushed first
        {0, 18, 2, 2, 1, 1, 0},    // exactly reaches 24 indices
        {0, 0, 16, 1, 1, 0, 1},    // larger than the empty buffer
        {0, 0, 3, 8, 1, 0, 1},     // 24 indices never fit
        {4, 3, 40, 20, 1, 0, 2},   // both reported
    };
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.mnFilledVerts << "/" << c.mnFilledIndices << " + "
                                        << c.mnVerts << "/" << c.mnTris);
        mfConsole().mfClear();
        mpRenderer->mfClearCalls();
        mpRenderer->mfRB_BeginEffector(mpEffector, nullptr);
        // The fill levels are written after the begin call, which would zero them. The light mask
        // of 5 is there to be seen cleared by a restart.
        gRBNumVerts = c.mnFilledVerts;
        gRBNumIndices = c.mnFilledIndices;
        gRBLightMask = 5;
        EXPECT_EQ(c.mnResult, mpRenderer->mfRB_CheckOverflow(c.mnVerts, c.mnTris));
        EXPECT_EQ(c.mnFlushes, mpRenderer->mfCallCount(77));
        EXPECT_EQ(c.mnFatals, mfFatalCount());
        if (c.mnFlushes)
        {
            // Restarted with the same effector.
            EXPECT_EQ(0, gRBNumVerts);
            EXPECT_EQ(0, gRBNumIndices);
            EXPECT_EQ(0u, gRBLightMask);
            EXPECT_EQ(mpEffector, gRBCurEffector);
        }
    }
    // The console is cleared for each case, so these messages come from the last row.
    EXPECT_TRUE(mfFatalContains("CRender3D::mfRB_CheckOverflow: verts > MAX (40 > 16)\n"));
    EXPECT_TRUE(mfFatalContains("CRender3D::mfRB_CheckOverflow: indices > MAX (60 > 24)\n"));
}

// An element that honours the answer writes nothing past the capacity, even
// when the fatal service returns.
TEST_F(RenderBufferOverflow, ElementTooLargeForTheBufferAppendsNothing)
{
    // Plays the part of a drawing element: it asks first and writes nothing on refusal. The
    // counters advance last because the new indices are based on the old vertex count.
    auto fAppend = [this](int nVerts, int nTris) {
        if (!mpRenderer->mfRB_CheckOverflow(nVerts, nTris))
            return false;
        for (int i = 0; i < nVerts; ++i)
            gRBVerts[gRBNumVerts + i] = SRBVertex{{1.0f, 2.0f, 3.0f}, 0};
        for (int i = 0; i < 3 * nTris; ++i)
            gRBIndices[gRBNumIndices + i] = static_cast<uint16_t>(gRBNumVerts);
        gRBNumVerts += nVerts;
        gRBNumIndices += 3 * nTris;
        return true;
    };
    // Marks entry 17, the second of the two spares. The refused request for 18 vertices below
    // would overwrite it if it were written from entry 0.
    gRBVerts[TEST_MAX_VERTS + 1] = SRBVertex{{-7.0f, 0.0f, 0.0f}, 0};
    EXPECT_TRUE(fAppend(9, 3));
    EXPECT_TRUE(fAppend(9, 3));  // flushed first
    EXPECT_EQ(9, gRBNumVerts);
    EXPECT_FALSE(fAppend(TEST_MAX_VERTS + 2, 1));
    EXPECT_EQ(0, gRBNumVerts);
    EXPECT_EQ(-7.0f, gRBVerts[TEST_MAX_VERTS + 1].mXYZ[0]);
    EXPECT_EQ(1, mfFatalCount());
}

class RenderBufferBatch : public CRenderBufferTest
{
protected:
    // Lives until the fixture's tear-down has cleared the globals pointing at it.
    SWorldFog mFogs[2] = {};
};

TEST_F(RenderBufferBatch, BeginWithoutFogUsesTheEffectorsLayers)
{
    gWorldFogs = mFogs;
    gNumWorldFogs = 2;
    uint16_t ExtIndices[3] = {};
    mpEffector->mnNumLayers = 2;
    // A null fog and entry 0 of the fog array both give fog number 0, and the layer pointer then
    // goes to the effector's own array, not to a copy. The fog pointer is still kept in gRBCurFog.
    for (SWorldFog* pFog : {static_cast<SWorldFog*>(nullptr), &mFogs[0]})
    {
        gRBNumVerts = 4;
        gRBNumIndices = 6;
        gRBLightMask = 3;
        gRBExtIndices = ExtIndices;
        mpRenderer->mfRB_BeginEffector(mpEffector, pFog);
        EXPECT_EQ(0, gRBNumVerts);
        EXPECT_EQ(0, gRBNumIndices);
        EXPECT_EQ(0u, gRBLightMask);
        EXPECT_EQ(nullptr, gRBExtIndices);
        EXPECT_EQ(mpEffector, gRBCurEffector);
        EXPECT_EQ(pFog, gRBCurFog);
        EXPECT_EQ(mpEffector->mLayers, gRBLayerArray);
        EXPECT_EQ(2, gRBNumLayers);
        EXPECT_EQ(0, gRBFogNum);
    }
}

class RenderBufferFoggedBatch : public CRenderBufferTest
{
protected:
    void SetUp() override
    {
        CRenderBufferTest::SetUp();
        mpRenderer->mpWhiteTexture = mpRenderer->mfLoadTexture("white", 0, 0);
        Fogs[2].mnBrush = 7;
        gWorldFogs = Fogs;
        gNumWorldFogs = 3;
    }

    // Marks the first n layers as used. Layers past n keep what an earlier call gave them.
    void mfUseLayers(int n)
    {
        mpEffector->mnNumLayers = n;
        for (int i = 0; i < n; ++i)
        {
            mpEffector->mLayers[i].mnInUse = 1;
            mpEffector->mLayers[i].mnState = 0x100;
        }
    }

    SWorldFog Fogs[3] = {};
};

TEST_F(RenderBufferFoggedBatch, OnePassFogAddsOneGeneratedLayer)
{
    mfUseLayers(2);
    mpEffector->mLayers[1].mnFoggedFogMode = 3;
    mpRenderer->mfRB_BeginEffector(mpEffector, &Fogs[2]);
    ASSERT_EQ(gRBLayers, gRBLayerArray);
    // The fog number is the fog's position in gWorldFogs. Two effector layers and one generated
    // layer make the 3 below.
    EXPECT_EQ(2, gRBFogNum);
    EXPECT_EQ(3, gRBNumLayers);
    const SEfLayer& rFog = gRBLayers[2];
    EXPECT_EQ(1, rFog.mnInUse);
    EXPECT_EQ(7, rFog.mnRgbGen);
    EXPECT_EQ(8, rFog.mnAlphaGen);
    EXPECT_EQ(0x65u, rFog.mnState);
    EXPECT_EQ(mpRenderer->mpWhiteTexture, rFog.mStages[0].mpTexture);
    EXPECT_EQ(ETC_None, rFog.mStages[0].meTCSource);
    EXPECT_NE(0, rFog.mnFogLayer);
    // Fog modes take the fogged fog modes; the effector's layers are untouched.
    EXPECT_EQ(3, gRBLayers[1].mnFogMode);
    EXPECT_EQ(0, mpEffector->mLayers[1].mnFogMode);
    EXPECT_EQ(0, mpEffector->mLayers[2].mnInUse);
}

TEST_F(RenderBufferFoggedBatch, TwoPartFogAddsTwoLayers)
{
    r_TwoPartFog.mnValue = 1;
    mfUseLayers(1);
    mpRenderer->mfRB_BeginEffector(mpEffector, &Fogs[2]);
    // One effector layer plus two fog layers; the generated pair starts at index 1, right behind
    // it.
    EXPECT_EQ(3, gRBNumLayers);
    const struct
    {
        int mnRgb, mnAlpha;
        uint32_t mnState;
    } kExpected[] = {{8, 9, 0x13}, {9, 10, 0x22}};
    for (int i = 0; i < 2; ++i)
    {
        const SEfLayer& rLayer = gRBLayers[1 + i];
        EXPECT_EQ(1, rLayer.mnInUse);
        EXPECT_EQ(kExpected[i].mnRgb, rLayer.mnRgbGen);
        EXPECT_EQ(kExpected[i].mnAlpha, rLayer.mnAlphaGen);
        EXPECT_EQ(kExpected[i].mnState, rLayer.mnState);
        EXPECT_EQ(mpRenderer->mpWhiteTexture, rLayer.mStages[0].mpTexture);
    }
}

// A single fog layer is refused at 8 effector layers, two-part fog already at 6. The layer count
// still goes up by one, but no working layer is marked as a fog layer.
TEST_F(RenderBufferFoggedBatch, FullEffectorLogsTheOverflowAndDrawsWithoutFog)
{
    struct SCase
    {
        int mnTwoPart, mnLayers;
    } const kCases[] = {{0, 8}, {1, 6}, {1, 7}};
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.mnTwoPart << " " << c.mnLayers);
        mfConsole().mfClear();
        r_TwoPartFog.mnValue = c.mnTwoPart;
        mfUseLayers(c.mnLayers);
        mpRenderer->mfRB_BeginEffector(mpEffector, &Fogs[2]);
        EXPECT_TRUE(mfConsole().mfContains(
            eConsoleLog, "overflowed Effector layer in Effector 'test/effector'\n"));
        EXPECT_EQ(c.mnLayers + 1, gRBNumLayers);
        for (const SEfLayer& rLayer : gRBLayers)
            EXPECT_EQ(0, rLayer.mnFogLayer);
    }
}

// With a fogged fog mode on the first layer the count is 2 + 1 - 1 = 2. EF_FOGONLY lifts the
// deduction and the same effector gives 3.
TEST_F(RenderBufferFoggedBatch, FoggedFirstLayerCountsOneLayerLessUnlessFogOnly)
{
    mfUseLayers(2);
    mpEffector->mLayers[0].mnFoggedFogMode = 1;
    mpRenderer->mfRB_BeginEffector(mpEffector, &Fogs[2]);
    EXPECT_EQ(2, gRBNumLayers);
    EXPECT_EQ(1, gRBLayers[0].mnFogMode);
    mpEffector->mnFlags |= EF_FOGONLY;
    mpRenderer->mfRB_BeginEffector(mpEffector, &Fogs[2]);
    EXPECT_EQ(3, gRBNumLayers);
}

// The working copy never owns the effector's stage patterns: both can be
// released (the leak check and the sanitizers see a double free).
TEST_F(RenderBufferFoggedBatch, WorkingLayersShareNoPatternStrings)
{
    mfUseLayers(1);
    mpEffector->mLayers[0].mStages[0].mPattern = "textures/anim#";
    mpRenderer->mfRB_BeginEffector(mpEffector, &Fogs[2]);
    EXPECT_EQ(0, gRBLayers[0].mStages[0].mPattern.Num());
    EXPECT_STREQ("textures/anim#", *mpEffector->mLayers[0].mStages[0].mPattern);
    delete mpEffector;
    // Cleared so the fixture keeps no pointer to the deleted effector.
    mpEffector = nullptr;
}

TEST_F(RenderBufferBatch, CustomNormalsOnlyForTheCustomModeAndWithinCapacity)
{
    // The entries, spares included, start as (0, 0, 1), so a write shows as a change.
    for (int i = 0; i < TEST_MAX_VERTS + 2; ++i)
        gRBNormals[i] = SRBNormal{{0.0f, 0.0f, 1.0f}, 0.0f};
    gRBNumVerts = 2;
    mpEffector->mCustomNormal[0] = 0.5f;
    mpEffector->mCustomNormal[1] = -1.0f;
    mpEffector->mCustomNormal[2] = 0.0f;
    mpEffector->mnNormalMode = ENORMAL_Wave;
    RB_SetCustomNormals(3);
    EXPECT_EQ(1.0f, gRBNormals[2].mXYZ[2]);
    mpEffector->mnNormalMode = ENORMAL_Custom;
    // Writing starts at gRBNumVerts, so the call belongs before that count is advanced: from 2
    // with 3 vertices it fills entries 2 to 4, and entries 1 and 5 stay as they were.
    RB_SetCustomNormals(3);
    for (int i = 2; i < 5; ++i)
    {
        EXPECT_EQ(0.5f, gRBNormals[i].mXYZ[0]);
        EXPECT_EQ(-1.0f, gRBNormals[i].mXYZ[1]);
        EXPECT_EQ(0.0f, gRBNormals[i].mXYZ[2]);
    }
    EXPECT_EQ(1.0f, gRBNormals[1].mXYZ[2]);
    EXPECT_EQ(1.0f, gRBNormals[5].mXYZ[2]);
    // From entry 16 there is room for two more normals; the request for 100 fills 16 and 17 and
    // ends there.
    gRBNumVerts = TEST_MAX_VERTS;
    RB_SetCustomNormals(100);  // stops at the array's end (the sanitizers watch)
    EXPECT_EQ(0.5f, gRBNormals[TEST_MAX_VERTS + 1].mXYZ[0]);
}
