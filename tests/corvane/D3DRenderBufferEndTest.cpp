// Slot 77: a batch flushed through every working layer of its effector.
#include <gtest/gtest.h>

#include "tests/corvane/D3DRenderBufferTestFixture.h"

namespace
{
using D3DRenderBufferEndTest = CD3DRenderBufferTest;

// Six vertices and six indices are appended once and reused for each of the three layers. The
// flush must hand the layers to the effector's routine in array order, one draw per layer.
TEST_F(D3DRenderBufferEndTest, DrawsEveryWorkingLayerWithTheBatchVertices)
{
    mfSetLayers(mpEffector, 3);
    mpEffector->mLayers[1].mnRgbGen = 0;
    mpRenderer->mfRB_BeginEffector(mpEffector, nullptr);
    mfAppendTriangle(10.0f);
    mfAppendTriangle(20.0f);
    mpRenderer->mfRB_End();

    ASSERT_EQ(fRenderedLayers().size(), 3u);
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(fRenderedLayers()[n], &mpEffector->mLayers[n]);
    const SStandinLog& Log = fStandinLog();
    ASSERT_EQ(Log.mDraws.size(), 3u);
    const SStandinDraw& Draw = Log.mDraws[0];
    EXPECT_TRUE(Draw.mbIndexed && Draw.mbStrided && !Draw.mbRejected);
    // 0x142 is D3DFVF_XYZ (0x002), D3DFVF_DIFFUSE (0x040) and D3DFVF_TEX1 (0x100) together.
    EXPECT_EQ(Draw.mnFVF, DWORD(0x142));
    EXPECT_EQ(Draw.mnVertices, 6u);
    ASSERT_EQ(Draw.mIndices.size(), 6u);
    EXPECT_EQ(Draw.mIndices[5], 5);
    // Vertex 3 opens the second triangle, so its x is 20 + 0; vertex 2 closes the first, the one
    // corner of it with y = 1.
    EXPECT_FLOAT_EQ(Draw.mfVertex(3)[0], 20.0f);
    EXPECT_FLOAT_EQ(Draw.mfVertex(2)[1], 1.0f);
    // Several layers: the routines point the streams themselves.
    EXPECT_EQ(mpEffector->mnFlags & EF_BACKENDMARK, 0u);
    EXPECT_EQ(mpRenderer->mnRendEffectors, 1);
    EXPECT_EQ(mpRenderer->mnRendVerts, 6);
    // The batch's 6 indices count once here, while the total below counts them for each layer: 6 x
    // 3 = 18.
    EXPECT_EQ(mpRenderer->mnRendIndicesByPass, 6);
    EXPECT_EQ(mpRenderer->mnRendIndices, 18);
}

TEST_F(D3DRenderBufferEndTest, SingleLayerPointsTheStreamsOnceAndMarksTheEffector)
{
    // Cleared so that a pointer left from an earlier set-up cannot satisfy the check after the
    // flush.
    gRBStrided.diffuse.lpvData = nullptr;
    mpRenderer->mfRB_BeginEffector(mpEffector, nullptr);
    mfAppendTriangle(0.0f);
    mpRenderer->mfRB_End();
    EXPECT_NE(mpEffector->mnFlags & EF_BACKENDMARK, 0u);
    EXPECT_EQ(gRBStrided.diffuse.lpvData, gRBOutColors);
    EXPECT_EQ(gRBStrided.textureCoords[0].lpvData, gRBOutTexCoords[0]);
    EXPECT_EQ(gRBStrided.position.lpvData, gRBVerts);
}

TEST_F(D3DRenderBufferEndTest, EmptyOrFogOnlyOutsideFogBatchSetsNothing)
{
    mpRenderer->mfRB_BeginEffector(mpEffector, nullptr);
    mpRenderer->mfRB_End();
    // Set after the begin call, so the flush has to read the flag from the effector itself; the
    // triangle rules out emptiness as the reason for skipping.
    mpEffector->mnFlags |= EF_FOGONLY;
    mfAppendTriangle(0.0f);
    mpRenderer->mfRB_End();
    EXPECT_TRUE(fRenderedLayers().empty());
    EXPECT_TRUE(fStandinLog().mEvents.empty());
    EXPECT_EQ(mpRenderer->mnRendEffectors, 0);
}

// A mirrored view reverses the winding of triangles on screen, so the culled winding swaps for
// back and front and stays at none for ECULL_None.
struct SCullCase
{
    int mnCull;
    int mbMirror;
    DWORD mnExpected;
};

TEST_F(D3DRenderBufferEndTest, CullModeFollowsTheEffectorAndTheMirror)
{
    const SCullCase Cases[] = {
        {ECULL_None, 0, D3DCULL_NONE}, {ECULL_None, 1, D3DCULL_NONE},
        {ECULL_Back, 0, D3DCULL_CW},   {ECULL_Back, 1, D3DCULL_CCW},
        {ECULL_Front, 0, D3DCULL_CCW}, {ECULL_Front, 1, D3DCULL_CW},
    };
    for (const SCullCase& Case : Cases)
    {
        mpEffector->mnCull = Case.mnCull;
        gbD3DMirrorView = Case.mbMirror;
        mpRenderer->mfRB_BeginEffector(mpEffector, nullptr);
        mfAppendTriangle(0.0f);
        mpRenderer->mfRB_End();
        // The log is not cleared between cases, and neighbouring cases can expect the same mode,
        // so the last recorded value is compared rather than a new event.
        EXPECT_EQ(fStandinLog().mfLastRenderState(D3DRENDERSTATE_CULLMODE),
                  (long long)Case.mnExpected)
            << Case.mnCull << " mirror " << Case.mbMirror;
    }
    // The mirror flag is a global and would otherwise carry over into later tests.
    gbD3DMirrorView = 0;
}

TEST_F(D3DRenderBufferEndTest, PolygonOffsetBiasesDepthOnlyDuringTheFlush)
{
    mpEffector->mnFlags |= EF_POLYGONOFFSET;
    mpRenderer->mfRB_BeginEffector(mpEffector, nullptr);
    mfAppendTriangle(0.0f);
    mpRenderer->mfRB_End();
    std::vector<DWORD> Bias;
    // The writes are gathered in order because the final state alone would show only the reset to
    // 0, not the 15 in force before it.
    for (const SStandinEvent& Event : fStandinLog().mEvents)
        if (Event.meKind == SEV_RENDERSTATE && Event.mnState == D3DRENDERSTATE_ZBIAS)
            Bias.push_back(Event.mnValue);
    EXPECT_EQ(Bias, (std::vector<DWORD>{15, 0}));
}

TEST_F(D3DRenderBufferEndTest, WritesPastTheGuardSlotsAreReportedAndStillDrawn)
{
    mpRenderer->mfRB_BeginEffector(mpEffector, nullptr);
    mfAppendTriangle(0.0f);
    // With room for 32 triangles and 64 vertices these are index 95 and vertex 63. The flush takes
    // a nonzero value there as an overrun; the batch itself uses only slots 0 to 2, so it can
    // still be drawn.
    gRBIndices[3 * gRBMaxTris - 1] = 1;
    gRBVerts[gRBMaxVerts - 1].mXYZ[0] = 1.0f;
    mpRenderer->mfRB_End();
    EXPECT_TRUE(mfConsole().mfContains(eConsoleFatal, "Effector MAX_RENDTRIS hit"));
    EXPECT_TRUE(mfConsole().mfContains(eConsoleFatal, "Effector MAX_RENDVERTS hit"));
    EXPECT_EQ(fStandinLog().mDraws.size(), 1u);
}

// The error path releases the device inside a pass; the flush stops there
// and later flushes draw nothing instead of using the released device.
void fFailingRenderLayer(SEfLayer* pLayer)
{
    // Recorded before the error is raised, so the list also counts the layer that failed.
    fRenderedLayers().push_back(pLayer);
    gRenderD3D->mfError("test draw", DDERR_GENERIC);
}

TEST_F(D3DRenderBufferEndTest, DeviceReleasedMidFlushStopsTheFlush)
{
    mfSetLayers(mpEffector, 2);
    // The offset gives the flush a depth bias to reset after its layers, a step that must not
    // reach the released device.
    mpEffector->mnFlags |= EF_POLYGONOFFSET;
    mpEffector->mpfRender = &fFailingRenderLayer;
    mpRenderer->mfRB_BeginEffector(mpEffector, nullptr);
    mfAppendTriangle(0.0f);
    mpRenderer->mfRB_End();
    EXPECT_EQ(fRenderedLayers().size(), 1u);
    EXPECT_EQ(mpRenderer->mDirect3DDevice7, nullptr);
    mpRenderer->mfRB_End();
    EXPECT_EQ(fRenderedLayers().size(), 1u);
}
}  // namespace
