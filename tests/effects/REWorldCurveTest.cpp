// Curve elements: columns and rows chosen by the level of detail, strips
// split to the batch limits and the buffer's capacity, light marking and
// copies.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Core/HostTable.h"
#include "RenderDll/Common/Elements/REWorld.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "RenderDll/Common/Render/RenderBuffer.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Common/View/RenderView.h"
#include "RenderDll/Common/World/WorldSurface.h"
#include "tests/support/TestHost.h"
#include "tests/support/TestRenderer.h"

namespace
{
// The test backend, also noting the batch size at every flush.
class CBatchRecorder : public CTestRenderer
{
public:
    // The counts are read before the base class ends the batch, so they are those being flushed.
    // Past MAX_FLUSHES the sizes are dropped while mnFlushes goes on counting, so readers must
    // limit their index as well.
    void mfRB_End() override
    {
        if (mnFlushes < MAX_FLUSHES)
        {
            mFlushVerts[mnFlushes] = gRBNumVerts;
            mFlushIndices[mnFlushes] = gRBNumIndices;
        }
        ++mnFlushes;
        CTestRenderer::mfRB_End();
    }

    // The fixture makes this renderer with plain new instead of CTestRenderer::mfCreate, and its
    // destruction goes through fRendererDestroy accordingly.
    CRender3D* mfDestroy(unsigned int nFlags) override { return fRendererDestroy(this, nFlags); }
    // Records a line as column, text, then flags and flush run together: "4|Num Verts: 2\n|31" is
    // column 4, flags 3, flush 1. The column goes back to 0 afterwards, so a page that fails to
    // set it for its next line shows up as 0.
    int mfPrintText(const char* szText, int nFlags, int bFlush) override
    {
        mLines.push_back(std::to_string(*gHost.mpTextX) + "|" + szText + "|" +
                         std::to_string(nFlags) + std::to_string(bFlush));
        *gHost.mpTextX = 0;
        return 1;
    }

    std::vector<std::string> mLines;
    static constexpr int MAX_FLUSHES = 64;
    int mnFlushes = 0;
    int mFlushVerts[MAX_FLUSHES] = {};
    int mFlushIndices[MAX_FLUSHES] = {};
};

// Takes the array from the host's allocator. The contents are not set here; mfCurve fills in each
// entry.
template <class T>
T* fHostArray(int n)
{
    return static_cast<T*>(gHost.mMemory->mfAlloc(n * int(sizeof(T)), "malloc"));
}
}  // namespace

// Draws curves into a real render buffer with a recording renderer. The tests work on globals, so
// SetUp gives the view, lights, counters and level-of-detail bias known values, and TearDown puts
// the saved view and bias back.
class CREWorldCurveTest : public CHostTest
{
protected:
    void SetUp() override
    {
        CHostTest::SetUp();
        mpRenderer = new CBatchRecorder();
        gRenderer = mpRenderer;
        gRenderType = 4;
        mfBuffer(2048, 4096);
        mpEffector = new SEffector();
        gViewDef = SViewDef{};
        mSavedView = gCurView;
        gCurView = SRenderView{};
        // The eye is at the origin looking along x, so the depth of a point is simply its x.
        gCurView.mForward[0] = 1.0f;
        std::memset(gObjOrigin, 0, sizeof(gObjOrigin));
        const float Identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        std::memcpy(gObjAxes, Identity, sizeof(gObjAxes));
        mfSaveLodBias = r_CurveLodBias.mfValue;
        // Makes the level of detail 100 / depth, which gives round numbers in the cases below.
        r_CurveLodBias.mfValue = 100.0f;
        gNumViewLights = 0;
        fResetWorldElementStats();
        // Opens the batch that mfDraw appends to, so the buffers and the effector must exist by
        // now.
        mpRenderer->mfRB_BeginEffector(mpEffector, nullptr);
    }

    void TearDown() override
    {
        r_CurveLodBias.mfValue = mfSaveLodBias;
        gCurView = mSavedView;
        gNumViewLights = 0;
        // These globals refer to the effector that was begun, so they are cleared before it is
        // deleted.
        gRBCurEffector = nullptr;
        gRBLayerArray = nullptr;
        delete mpEffector;
        RB_FreeBuffers();
        mpRenderer->mfDestroy(1);
        CHostTest::TearDown();
    }

    // A void function because ASSERT_EQ needs one; a failure leaves this function but not its
    // caller. Tests call it again to replace the buffers with smaller ones.
    void mfBuffer(int nVerts, int nTris) { ASSERT_EQ(RB_InitBuffers(nVerts, nTris), 1); }

    // A w x h curve: vertex (r, c) at (c, r, 0) with st (c, r); errors 0.
    // Its level-of-detail sphere sits 10 units ahead of the eye.
    CRECurve* mfCurve(int w, int h)
    {
        CRECurve* pCurve = new CRECurve();
        pCurve->mnWidth = w;
        pCurve->mnHeight = h;
        pCurve->mpGrid = fHostArray<SPatchControl>(w * h);
        pCurve->mpColumnErrors = fHostArray<float>(w);
        pCurve->mpRowErrors = fHostArray<float>(h);
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c)
            {
                SPatchControl& v = pCurve->mpGrid[r * w + c];
                v = SPatchControl{};
                v.mXYZ[0] = float(c);
                v.mXYZ[1] = float(r);
                v.mST[0] = float(c);
                v.mST[1] = float(r);
                v.mNormal[2] = 1.0f;
            }
        // A row or column is drawn when its error does not exceed the level of detail, so with 0
        // the whole curve is drawn until a test sets larger errors.
        std::memset(pCurve->mpColumnErrors, 0, w * sizeof(float));
        std::memset(pCurve->mpRowErrors, 0, h * sizeof(float));
        pCurve->mLodCenter[0] = 10.0f;
        return pCurve;
    }

    CBatchRecorder* mpRenderer = nullptr;
    SEffector* mpEffector = nullptr;
    float mfSaveLodBias = 0.0f;
    SRenderView mSavedView = {};
};

TEST_F(CREWorldCurveTest, LevelOfDetailPicksColumnsAndRows)
{
    // Depth 10 - radius; lod = 100 / depth (depth at least 1).
    struct SCase
    {
        float mfRadius;
        int mnCols;  // drawn of the errors {0, 20, 5, 10.5, 0}
    };
    // 12.5 takes 10.5; 20 takes the error equal to it; depths below 1
    // count as 1 (lod 100, not 200 or negative).
    for (const SCase& Case : {SCase{0.0f, 2}, SCase{2.0f, 3}, SCase{5.0f, 4}, SCase{9.5f, 4},
                              SCase{20.0f, 4}})
    {
        SCOPED_TRACE(Case.mfRadius);
        CRECurve* pCurve = mfCurve(5, 3);
        // 200 is above the largest possible level of 100, so column 1 is left out in each case.
        // The zeros at both ends keep the first and last columns. Radius 0 gives 100 / 10 = 10,
        // which leaves out 10.5 too, so 2 columns remain.
        const float Errors[5] = {0.0f, 200.0f, 20.0f, 10.5f, 0.0f};
        std::memcpy(pCurve->mpColumnErrors, Errors, sizeof(Errors));
        pCurve->mpRowErrors[1] = 1000.0f;  // never: only rows 0 and 2
        pCurve->mfLodRadius = Case.mfRadius;
        // Starts an empty batch; otherwise the counts below would include the case before.
        mpRenderer->mfRB_BeginEffector(mpEffector, nullptr);

        const int n = pCurve->mfDraw();

        EXPECT_EQ(n, 2 * Case.mnCols);
        EXPECT_EQ(gRBNumVerts, 2 * Case.mnCols);
        // Two rows make one row of quads, with two triangles or 6 indices for each gap between
        // columns.
        EXPECT_EQ(gRBNumIndices, 6 * (Case.mnCols - 1));
        EXPECT_EQ(gRBVerts[Case.mnCols].mXYZ[1], 2.0f) << "second copied row is row 2";
        EXPECT_EQ(gRBVerts[Case.mnCols - 1].mXYZ[0], 4.0f) << "last column always drawn";
        pCurve->mfDestroy(1);
    }
}

TEST_F(CREWorldCurveTest, LevelOfDetailFollowsTheViewBeingRendered)
{
    // The host's view stays at the origin looking along x; the view being
    // rendered (a portal's, say) decides the depth of the sphere at (10, 0, 0).
    struct SCase
    {
        const char* mszName;
        float mOrigin[3];
        float mForward[3];
        int mnCols;  // drawn of the errors {0, 200, 20, 10.5, 0}
    };
    const SCase kCases[] = {
        {"the host's view: depth 10, lod 10", {0, 0, 0}, {1, 0, 0}, 2},
        {"nearer origin: depth 2, lod 50", {8, 0, 0}, {1, 0, 0}, 4},
        {"looking across: depth 1, lod 100", {0, 0, 0}, {0, 1, 0}, 4},
        {"farther origin: depth 100, lod 1", {-90, 0, 0}, {1, 0, 0}, 2},
    };
    for (const SCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mszName);
        // Only gCurView changes; gViewDef keeps its values from SetUp. A draw that took its depth
        // from the host's view would give the same column count in all four cases.
        std::memcpy(gCurView.mOrigin, Case.mOrigin, sizeof(Case.mOrigin));
        std::memcpy(gCurView.mForward, Case.mForward, sizeof(Case.mForward));
        CRECurve* pCurve = mfCurve(5, 3);
        const float Errors[5] = {0.0f, 200.0f, 20.0f, 10.5f, 0.0f};
        std::memcpy(pCurve->mpColumnErrors, Errors, sizeof(Errors));
        pCurve->mpRowErrors[1] = 1000.0f;
        mpRenderer->mfRB_BeginEffector(mpEffector, nullptr);

        EXPECT_EQ(pCurve->mfDraw(), 2 * Case.mnCols);
        pCurve->mfDestroy(1);
    }
}

TEST_F(CREWorldCurveTest, StripTrianglesJoinConsecutiveRows)
{
    CRECurve* pCurve = mfCurve(3, 2);
    mpRenderer->mfRB_BeginEffector(mpEffector, nullptr);
    // Pretends that the batch already holds 5 vertices, so the indices must be counted from 5 and
    // not from 0.
    gRBNumVerts = 5;
    gRBNumIndices = 0;

    EXPECT_EQ(pCurve->mfDraw(), 6);

    // Row 0 is vertices 5 to 7 and row 1 is 8 to 10. The first quad is 5, 8, 6 and 6, 8, 9; the
    // second is the same one column further on.
    const uint16_t Expected[] = {5, 8, 6, 6, 8, 9, 6, 9, 7, 7, 9, 10};
    ASSERT_EQ(gRBNumIndices, 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(gRBIndices[i], Expected[i]) << i;
    // Vertex 5 + 4 = 9 is row 1, column 1, whose texture coordinates are (1, 1).
    EXPECT_EQ(gRBTexCoords0[5 + 4].mfS, 1.0f);
    EXPECT_EQ(gRBTexCoords0[5 + 4].mfT, 1.0f);
    // The counters take what this draw added, 6 vertices, without the 5 that were there before.
    EXPECT_EQ(gCurveStats.mnVerts, 6);
    EXPECT_EQ(gCurveStats.mnIndices, 12);
    pCurve->mfDestroy(1);
}

TEST_F(CREWorldCurveTest, LargeCurveIsDrawnInStripsSharingTheirBoundaryRow)
{
    // 20 columns x 65 rows = 1300 vertices: 49 rows fit the first batch.
    mpEffector->mnVertexBits = 2;
    CRECurve* pCurve = mfCurve(20, 65);

    // 49 + 17 = 66 rows for a curve of 65, because the boundary row is copied into both strips.
    EXPECT_EQ(pCurve->mfDraw(), 49 * 20 + 17 * 20);

    // One flush separates the strips; the second stays in the open batch, where the gRB counters
    // below find it.
    ASSERT_EQ(mpRenderer->mnFlushes, 1);
    EXPECT_EQ(mpRenderer->mFlushVerts[0], 49 * 20);
    EXPECT_EQ(mpRenderer->mFlushIndices[0], 6 * 48 * 19);
    EXPECT_EQ(gRBNumVerts, 17 * 20);
    // 17 rows enclose 16 rows of quads. With the 48 of the first strip that makes the 64 rows of
    // quads of the whole curve.
    EXPECT_EQ(gRBNumIndices, 6 * 16 * 19);
    EXPECT_EQ(gRBVerts[0].mXYZ[1], 48.0f) << "second strip starts on the first one's last row";
    EXPECT_EQ(gRBVerts[0].mnEdge, 0);
    EXPECT_EQ(gCurveStats.mnIndices, 6 * 64 * 19) << "every quad once";
    pCurve->mfDestroy(1);
}

TEST_F(CREWorldCurveTest, SmallBufferIsNeverOverrun)
{
    struct SCase
    {
        int mnVerts, mnTris;
        int mnWidth, mnHeight;
    };
    // The 5 x 9 curve has 45 vertices, within 100, but 4 * 8 * 2 = 64 triangles, more than 60, so
    // the triangle limit alone splits it. 9 x 33 exceeds both limits, and 30 vertices hold just
    // three rows of 9. 3 x 65 needs 4 triangles per row of quads, so 20 triangles hold at most
    // five of them.
    for (const SCase& Case : {SCase{100, 60, 5, 9}, SCase{30, 200, 9, 33}, SCase{64, 20, 3, 65}})
    {
        SCOPED_TRACE(testing::Message() << Case.mnVerts << " verts " << Case.mnTris << " tris");
        mfBuffer(Case.mnVerts, Case.mnTris);
        // The renderer and the counters outlive a case, so they are reset before the next curve.
        mpRenderer->mnFlushes = 0;
        fResetWorldElementStats();
        CRECurve* pCurve = mfCurve(Case.mnWidth, Case.mnHeight);
        mpRenderer->mfRB_BeginEffector(mpEffector, nullptr);

        pCurve->mfDraw();

        const int nFlushes = mpRenderer->mnFlushes;
        // None of the curves fits in one batch; without a flush the limits below would not have
        // been tested.
        ASSERT_GT(nFlushes, 0);
        for (int i = 0; i < nFlushes && i < CBatchRecorder::MAX_FLUSHES; ++i)
        {
            EXPECT_LE(mpRenderer->mFlushVerts[i], Case.mnVerts);
            EXPECT_LE(mpRenderer->mFlushIndices[i], 3 * Case.mnTris);
        }
        // The last strip has not been flushed, so its size is checked separately from the recorded
        // ones.
        EXPECT_LE(gRBNumVerts, Case.mnVerts);
        EXPECT_LE(gRBNumIndices, 3 * Case.mnTris);
        // Shared rows repeat vertices but not triangles, so the index total does not depend on
        // where the curve was split.
        EXPECT_EQ(gCurveStats.mnIndices, 6 * (Case.mnWidth - 1) * (Case.mnHeight - 1));
        EXPECT_EQ(mfConsole().mfCount(eConsoleFatal), 0);
        pCurve->mfDestroy(1);
    }
}

TEST_F(CREWorldCurveTest, RowsWiderThanTheBufferAreReportedNotLooped)
{
    // A strip needs two rows, here 2 * 9 = 18 vertices, which even an empty buffer of 16 cannot
    // hold. Flushing would not help, so the draw has to give up and return 0 instead of trying
    // again.
    mfBuffer(16, 64);
    CRECurve* pCurve = mfCurve(9, 3);
    mpRenderer->mfRB_BeginEffector(mpEffector, nullptr);

    EXPECT_EQ(pCurve->mfDraw(), 0);

    EXPECT_TRUE(mfConsole().mfContains(eConsoleFatal, "verts > MAX"));
    EXPECT_EQ(gRBNumVerts, 0);
    pCurve->mfDestroy(1);
}

TEST_F(CREWorldCurveTest, MarkLightsTestsTheBox)
{
    CRECurve* pCurve = mfCurve(3, 3);
    for (int a = 0; a < 3; ++a)
    {
        pCurve->mMins[a] = 0.0f;
        pCurve->mMaxs[a] = 10.0f;
    }
    SDynLight Lights[3] = {};
    // With radius 5 the first light reaches exactly x = 10, and touching counts. The second
    // reaches y = -0.1, just short of the box.
    Lights[0].mOrigin[0] = 15.0f;  // touches x = 10 with radius 5
    Lights[1].mOrigin[1] = -5.1f;  // misses y = 0
    Lights[2].mOrigin[2] = 5.0f;   // inside
    for (int i = 0; i < 3; ++i)
    {
        Lights[i].mfRadius = 5.0f;
        gViewLights[i] = &Lights[i];
    }
    gNumViewLights = 3;
    SWorldSurface Surface = {};

    pCurve->mfMarkLights(&Surface, 0x7);

    // Bits 0 and 2 of the offered mask 0x7 remain; bit 1 belongs to the light that misses.
    EXPECT_EQ(pCurve->mnDLightMask, 0x5u);
    // The global list points at the local Lights, so it is cleared before they go out of scope.
    for (SDynLight*& p : gViewLights)
        p = nullptr;
    pCurve->mfDestroy(1);
}

TEST_F(CREWorldCurveTest, CopySharesTheGridAndFreesNothing)
{
    CRECurve* pCurve = mfCurve(3, 3);
    pCurve->mfLodRadius = 2.0f;
    CRendElement* pCopy = pCurve->mfCopy();
    ASSERT_EQ(pCopy->mnType, ERE_Curve);
    EXPECT_EQ(static_cast<CRECurve*>(pCopy)->mpGrid, pCurve->mpGrid);
    EXPECT_EQ(static_cast<CRECurve*>(pCopy)->mfLodRadius, 2.0f);
    // The copy goes first and must leave the shared grid alone, because the original still owns it
    // and is destroyed next.
    pCopy->mfDestroy(1);
    pCurve->mfDestroy(1);
}

TEST_F(CREWorldCurveTest, StatusPagesPrintTheirCountersLineByLine)
{
    // The nonzero counters all differ, so two of them printed under each other's label would show.
    gCurveStats = SCurveStats{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    gPolyStats = SPolyStats{11, 12, 0, 0, 13, 14};
    gTriMeshStats = STriMeshStats{21, 22, 23, 24};

    CRECurve::mfPrintStatus();
    CREPoly::mfPrintStatus();
    CRETriMesh::mfPrintStatus();

    // A page prints its counters first and its heading last. The lines are compared in order,
    // across the three pages.
    const std::vector<std::string> Expected = {
        "4|Num Indices: 1\n|31",
        "4|Num Verts: 2\n|31",
        "4|BBox Clip: 3\n|31",
        "4|BBox In: 4\n|31",
        "4|BBox Out: 5\n|31",
        "4|Sphere Clip: 6\n|31",
        "4|Sphere In: 7\n|31",
        "4|Sphere Out: 8\n|31",
        "4|Num Render Curves: 9\n|31",
        "4|Num BSP Occlude Curves: 10\n|31",
        "4|\nCurves status info:\n|31",
        "4|Num Indices: 11\n|31",
        "4|Num Verts: 12\n|31",
        "4|Num Rend. Details: 0\n|31",
        "4|Num Calc. Details: 0\n|31",
        "4|Num Rend Polys: 13\n|31",
        "4|Num BSP Occluded Polys: 14\n|31",
        "4|\nPolys status info:\n|31",
        "4|Num Indices: 21\n|31",
        "4|Num Verts: 22\n|31",
        "4|Num Rend. Meshs: 23\n|31",
        "4|Num Occlude Meshs: 24\n|31",
        "4|\nTriMeshs status info:\n|31",
    };
    EXPECT_EQ(mpRenderer->mLines, Expected);
    mpRenderer->mLines.clear();
    // clear() keeps the vector's storage; shrink_to_fit asks for it to be released before TearDown
    // destroys the renderer.
    mpRenderer->mLines.shrink_to_fit();

    fResetWorldElementStats();
    EXPECT_EQ(gCurveStats.mnSphereOut, 0);
    EXPECT_EQ(gPolyStats.mnRendPolys, 0);
}
