// World polygons and triangle meshes: what their draws append to the render
// buffer (order, vertex format, custom normals, frame step, room check),
// polygon culling and light marking, copies and the slot layout.
#include <cstring>
#include <vector>

#include "RenderDll/Common/Elements/REWorld.h"
#include "RenderDll/Common/World/WorldSurface.h"
#include "host/DriverLoader.h"
#include "tests/effects/RenderBufferTest.h"

namespace
{
// None of these marks can come out of fVertex, whose light coordinates are zero or more, edges
// start at 100 and normal components are zero or more. A slot still holding its mark after a draw
// was therefore not written.
constexpr float LIGHT_ST_MARK = -77.0f;
constexpr int EDGE_MARK = -5;
constexpr float NORMAL_MARK = -9.0f;

// Each index gives its own position and edge, so a vertex copied to the wrong slot shows up. The
// fractions are exact in binary, which is why the tests can compare floats with EXPECT_EQ.
SWorldVertex fVertex(int i)
{
    SWorldVertex v = {};
    v.mXYZ[0] = 10.0f + i;
    v.mXYZ[1] = 20.0f + i;
    v.mXYZ[2] = 30.0f + i;
    v.mST[0] = 0.5f * i;
    v.mST[1] = -0.5f * i;
    v.mLightST[0] = 0.25f * i;
    v.mLightST[1] = 0.75f * i;
    v.mNormal[0] = 0.0f;
    v.mNormal[1] = 1.0f;
    v.mNormal[2] = float(i);
    v.mnEdge = 100 + i;
    return v;
}

// An element's arrays as the world loader makes them.
template <class TElement>
void fFill(TElement& Element, int nVerts, std::vector<int32_t> Indices)
{
    Element.mnNumVerts = nVerts;
    // Each element gets its own new[] arrays. The tests don't free them directly but end the
    // element through mfDestroy(1).
    Element.mpVerts = new SWorldVertex[nVerts];
    for (int i = 0; i < nVerts; ++i)
        Element.mpVerts[i] = fVertex(i);
    Element.mnNumIndices = int32_t(Indices.size());
    Element.mpIndices = new int32_t[Indices.size()];
    // The indices count from the element's own first vertex. Shifting them to the batch's position
    // is the draw's work.
    std::memcpy(Element.mpIndices, Indices.data(), Indices.size() * sizeof(int32_t));
}
}  // namespace

// The statistics, the view light count and the show-normals variable are globals shared by all
// tests, so they are reset on both sides of each test.
class CREWorldPolyTest : public CRenderBufferTest
{
protected:
    void SetUp() override
    {
        CRenderBufferTest::SetUp();
        fResetWorldElementStats();
        r_ShowNormals.mnValue = 0;
        gNumViewLights = 0;
    }
    void TearDown() override
    {
        r_ShowNormals.mnValue = 0;
        // gViewLights may still point at a finished test's local lights. A count of zero keeps
        // those entries out of use.
        gNumViewLights = 0;
        CRenderBufferTest::TearDown();
    }

    // A quad: 4 vertices, 2 triangles.
    CREPoly* mfQuad()
    {
        // The caller ends the polygon with mfDestroy(1). Its plane lies at z = 100 while its
        // vertices lie at z 30 to 33, so the cull and light tests get their expected distances
        // from the plane and not from the vertices.
        CREPoly* pPoly = new CREPoly();
        fFill(*pPoly, 4, {0, 1, 2, 0, 2, 3});
        pPoly->mPlane.mNormal.mfSet(0.0f, 0.0f, 1.0f);
        pPoly->mPlane.mfDist = 100.0f;
        return pPoly;
    }

    // A batch of nVerts vertices and as many indices, with marks in the
    // components a draw may skip.
    void mfBatch(int nVerts)
    {
        // The effector is begun before the marks and counts are written, so the counts below are
        // what the next draw finds.
        mpRenderer->mfRB_BeginEffector(mpEffector, nullptr);
        // The whole buffer is marked, not just the first nVerts entries, so both the vertices
        // before the draw and the ones it appends can be checked.
        for (int i = 0; i < TEST_MAX_VERTS; ++i)
        {
            gRBTexCoords1[i] = SRBTexCoord{LIGHT_ST_MARK, LIGHT_ST_MARK};
            gRBVerts[i].mnEdge = EDGE_MARK;
            gRBNormals[i] = SRBNormal{{NORMAL_MARK, NORMAL_MARK, NORMAL_MARK}, 0.0f};
        }
        gRBNumVerts = nVerts;
        gRBNumIndices = nVerts;
    }
};

TEST_F(CREWorldPolyTest, ElementsCarryTheirTypeFlagsAndLightFlag)
{
    CREPoly Poly;
    CRETriMesh Mesh;
    CRECurve Curve;
    struct SCase
    {
        const CRendElement* mpElement;
        int mnType;
        int mbDynLights;
    };
    for (const SCase& Case : {SCase{&Poly, ERE_Poly, 1}, SCase{&Mesh, ERE_TriMesh, 0},
                              SCase{&Curve, ERE_Curve, 1}})
    {
        EXPECT_EQ(Case.mpElement->mnType, Case.mnType);
        EXPECT_EQ(Case.mpElement->mnFlags, FRE_OBJECTSPACE);
        EXPECT_EQ(Case.mpElement->mbDynLights, Case.mbDynLights);
    }
}

TEST_F(CREWorldPolyTest, PolygonDrawAppendsByTheVertexFormat)
{
    struct SCase
    {
        int mnFormat;
        int mbShowNormals;
        bool mbLightmap, mbEdge, mbNormals;
    };
    // Bit 1 of the format asks for light map coordinates, 2 for edges and 4 for normals.
    // r_ShowNormals adds normals whatever the format: format 3 with it on expects all three,
    // format 0 normals alone.
    const SCase Cases[] = {
        {0, 0, false, false, false}, {1, 0, true, false, false}, {2, 0, false, true, false},
        {4, 0, false, false, true},  {7, 0, true, true, true},   {0, 1, false, false, true},
        {3, 1, true, true, true},    {5, 1, true, false, true},  {6, 0, false, true, true},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << Case.mnFormat << " show normals "
                                        << Case.mbShowNormals);
        mpEffector->mnVertexBits = Case.mnFormat;
        r_ShowNormals.mnValue = Case.mbShowNormals;
        CREPoly* pPoly = mfQuad();
        pPoly->mnDLightMask = 0x5;
        // Three vertices and three indices are already in the batch, so the quad must land behind
        // them.
        mfBatch(3);

        EXPECT_EQ(pPoly->mfDraw(), 4);

        EXPECT_EQ(gRBNumVerts, 7);
        ASSERT_EQ(gRBNumIndices, 9);
        // The quad's 0 1 2 0 2 3, each raised by the 3 vertices already there.
        const int Expected[] = {3, 4, 5, 3, 5, 6};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(gRBIndices[3 + i], Expected[i]);
        EXPECT_EQ(gRBLightMask, 0x5u);
        for (int i = 0; i < 4; ++i)
        {
            const int k = 3 + i;
            const SWorldVertex v = fVertex(i);
            EXPECT_EQ(gRBVerts[k].mXYZ[0], v.mXYZ[0]);
            EXPECT_EQ(gRBVerts[k].mXYZ[2], v.mXYZ[2]);
            EXPECT_EQ(gRBTexCoords0[k].mfS, v.mST[0]);
            EXPECT_EQ(gRBTexCoords0[k].mfT, v.mST[1]);
            EXPECT_EQ(gRBTexCoords1[k].mfT, Case.mbLightmap ? v.mLightST[1] : LIGHT_ST_MARK);
            EXPECT_EQ(gRBVerts[k].mnEdge, Case.mbEdge ? v.mnEdge : EDGE_MARK);
            EXPECT_EQ(gRBNormals[k].mXYZ[2], Case.mbNormals ? v.mNormal[2] : NORMAL_MARK);
        }
        // Vertex 2 is the last one before the quad and would be the first hit by an append that
        // starts too early.
        EXPECT_EQ(gRBVerts[2].mnEdge, EDGE_MARK) << "earlier vertices untouched";
        pPoly->mfDestroy(1);
    }
    // The statistics add up over the nine cases, since they are reset in SetUp and not in the
    // loop. The vertices preset by mfBatch don't count.
    EXPECT_EQ(gPolyStats.mnVerts, 4 * 9);
    EXPECT_EQ(gPolyStats.mnIndices, 6 * 9);
}

TEST_F(CREWorldPolyTest, CustomNormalsReplaceTheCopiedOnes)
{
    // Format 4 makes the draw copy the mesh's normals, (0, 1, i), so there is something for the
    // custom normal to replace.
    mpEffector->mnVertexBits = 4;
    mpEffector->mnNormalMode = ENORMAL_Custom;
    mpEffector->mCustomNormal[0] = 0.6f;
    mpEffector->mCustomNormal[1] = 0.0f;
    mpEffector->mCustomNormal[2] = 0.8f;
    CRETriMesh* pMesh = new CRETriMesh();
    fFill(*pMesh, 3, {0, 1, 2});
    mfBatch(2);

    EXPECT_EQ(pMesh->mfDraw(), 3);

    for (int k = 2; k < 5; ++k)
    {
        EXPECT_EQ(gRBNormals[k].mXYZ[0], 0.6f);
        EXPECT_EQ(gRBNormals[k].mXYZ[2], 0.8f);
    }
    // Vertex 1 was in the batch before the mesh, and the custom normal must not spread back to it.
    EXPECT_EQ(gRBNormals[1].mXYZ[0], NORMAL_MARK);
    pMesh->mfDestroy(1);
}

TEST_F(CREWorldPolyTest, DrawStepsSequenceFrames)
{
    STestTexture Frames[2];
    Frames[0].mpNextFrame = &Frames[1].mPic;
    SEfLayer& Layer = mpEffector->mLayers[0];
    Layer.mnInUse = 1;
    SEfTexture& Stage = Layer.mStages[0];
    Stage.mpFirstFrame = &Frames[0].mPic;
    Stage.mpTexture = &Frames[0].mPic;
    Stage.mnFrameCount = 2;
    Stage.mfFrameTime = 1.0f;
    // At one second a frame, time 1.5 falls in the second of the two frames, so the draw has to
    // follow mpNextFrame once.
    gTime = 1.5f;
    CREPoly* pPoly = mfQuad();
    mfBatch(0);

    pPoly->mfDraw();

    EXPECT_EQ(gRBLayerArray[0].mStages[0].mpTexture, &Frames[1].mPic);
    // Frames dies with this test body while the effector belongs to the fixture, so the stage must
    // let go of its pointers first.
    Stage.mpFirstFrame = nullptr;
    Stage.mpTexture = nullptr;
    pPoly->mfDestroy(1);
}

TEST_F(CREWorldPolyTest, RoomCheckFlushesAFullBatchAndRefusesAnOversizedElement)
{
    CREPoly* pPoly = mfQuad();
    // The quad would bring the count to exactly TEST_MAX_VERTS, and that already has to flush: the
    // last slot is not filled.
    mfBatch(TEST_MAX_VERTS - 4);
    mpRenderer->mfClearCalls();

    EXPECT_EQ(pPoly->mfDraw(), 4);
    EXPECT_EQ(mpRenderer->mfCallCount(77), 1) << "flushed once";
    EXPECT_EQ(gRBNumVerts, 4);
    EXPECT_EQ(gRBNumIndices, 6);
    // The quad's last index stays 3, because the vertices it would have been shifted by left with
    // the flush.
    EXPECT_EQ(gRBIndices[5], 3) << "indices start over at 0";
    pPoly->mfDestroy(1);

    // More vertices than the buffer holds: reported, nothing written.
    CRETriMesh* pMesh = new CRETriMesh();
    std::vector<int32_t> Indices;
    // A fan around vertex 0. The last triangle ends at TEST_MAX_VERTS - 1, so the mesh uses every
    // one of its vertices.
    for (int t = 0; t < TEST_MAX_VERTS - 2; ++t)
        Indices.insert(Indices.end(), {0, t + 1, t + 2});
    fFill(*pMesh, TEST_MAX_VERTS, Indices);
    // The batch is empty, so a flush could not make room and the draw has to give up with 0.
    mfBatch(0);
    // Vertex 0 of the mesh has x = 10, so a -1 that survives shows that no position was copied
    // there.
    gRBVerts[0].mXYZ[0] = -1.0f;

    EXPECT_EQ(pMesh->mfDraw(), 0);
    EXPECT_TRUE(mfFatalContains("CRender3D::mfRB_CheckOverflow: verts > MAX"));
    EXPECT_EQ(gRBNumVerts, 0);
    EXPECT_EQ(gRBNumIndices, 0);
    EXPECT_EQ(gRBVerts[0].mXYZ[0], -1.0f);
    pMesh->mfDestroy(1);
}

TEST_F(CREWorldPolyTest, IndexListLongerThanTheFanAsksForItsRoom)
{
    // 4 vertices but 4 triangles: the fan count (2) would let the indices
    // run past the 24 the buffer holds.
    CREPoly* pPoly = new CREPoly();
    fFill(*pPoly, 4, {0, 1, 2, 0, 2, 3, 0, 1, 3, 1, 2, 3});
    mfBatch(4);
    // That leaves 17 of 24 indices in use. A fan's 6 would fit at 23, but the list's 12 would
    // reach 29, so the flush happens only if the draw asks by the real index count.
    gRBNumIndices = 3 * TEST_MAX_TRIS - 7;
    mpRenderer->mfClearCalls();

    EXPECT_EQ(pPoly->mfDraw(), 4);
    EXPECT_EQ(mpRenderer->mfCallCount(77), 1);
    EXPECT_EQ(gRBNumIndices, 12);
    pPoly->mfDestroy(1);
}

TEST_F(CREWorldPolyTest, PolygonCullByModeAndDistance)
{
    struct SCase
    {
        int mnMode;
        float mfEyeZ;  // plane at z = 100 facing +z
        int mbCulled;
    };
    // The eye's distance to the plane is its z minus 100, with a tolerance of 8 on the hidden
    // side. Front culling keeps 92 (-8) and drops 91.9 (-8.1); back culling keeps 108 and drops
    // 108.1.
    const SCase Cases[] = {
        {ECULL_Front, 92.0f, 0}, {ECULL_Front, 91.9f, 1}, {ECULL_Front, 150.0f, 0},
        {ECULL_Back, 108.0f, 0}, {ECULL_Back, 108.1f, 1}, {ECULL_Back, 50.0f, 0},
        {ECULL_None, -1000.0f, 0}, {ECULL_None, 1000.0f, 0},
    };
    CREPoly* pPoly = mfQuad();
    int nVisible = 0;
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << Case.mnMode << " eye " << Case.mfEyeZ);
        gViewOrigin[2] = Case.mfEyeZ;
        EXPECT_EQ(pPoly->mfCull(Case.mnMode), Case.mbCulled);
        nVisible += !Case.mbCulled;
    }
    // This counter rises on every call, culled or not, while mnRendPolys counts just the polygons
    // that were kept.
    EXPECT_EQ(gPolyStats.mnOccluded, 8);
    EXPECT_EQ(gPolyStats.mnRendPolys, nVisible);
    pPoly->mfDestroy(1);
}

TEST_F(CREWorldPolyTest, MarkLightsKeepsLightsReachingThePlane)
{
    CREPoly* pPoly = mfQuad();
    SDynLight Lights[4] = {};
    // The distances to the plane are 10, -11, 11 and 400. Light 0 just touches and stays; lights 1
    // and 2 miss by one unit, one on each side.
    const float Heights[4] = {110.0f, 89.0f, 111.0f, 500.0f};  // radius 10, plane z = 100
    for (int i = 0; i < 4; ++i)
    {
        Lights[i].mOrigin[2] = Heights[i];
        Lights[i].mfRadius = 10.0f;
        gViewLights[i] = &Lights[i];
    }
    SWorldSurface Surface = {};

    // No lights in the view: the whole mask.
    pPoly->mfMarkLights(&Surface, 0xF0);
    EXPECT_EQ(pPoly->mnDLightMask, 0xF0u);

    // Cleared so that bits from the call without lights can't be taken for results of the next
    // one.
    pPoly->mnDLightMask = 0;
    gNumViewLights = 4;
    // Light 3 is 400 away and would fail the distance test, so its bit in the result can only come
    // from the surface.
    Surface.mnDLightBits = 0x8;  // light 3 already recorded: kept untested
    pPoly->mfMarkLights(&Surface, 0xF);
    EXPECT_EQ(pPoly->mnDLightMask, 0x1u | 0x8u) << "touching kept, 11 away dropped";
    pPoly->mfDestroy(1);
}

TEST_F(CREWorldPolyTest, CopiesShareTheArraysAndFreeNothing)
{
    CREPoly* pPoly = mfQuad();
    pPoly->mnDLightMask = 3;
    pPoly->mLightmap.mnWidth = 17;
    CRendElement* pCopy = pPoly->mfCopy();
    auto* pPolyCopy = static_cast<CREPoly*>(pCopy);
    EXPECT_EQ(pCopy->mnType, ERE_Poly);
    EXPECT_EQ(pPolyCopy->mpVerts, pPoly->mpVerts);
    EXPECT_EQ(pPolyCopy->mLightmap.mnWidth, 17);
    EXPECT_EQ(pPolyCopy->mnDLightMask, 3u);
    SPlane Plane;
    EXPECT_EQ(pCopy->mfGetPlane(&Plane), &Plane);
    EXPECT_EQ(Plane.mfDist, 100.0f);
    // The copy goes first, while the original is still in use. If it freed the shared arrays, the
    // read below and the original's own mfDestroy would touch freed memory.
    pCopy->mfDestroy(1);
    EXPECT_EQ(pPoly->mpVerts[3].mnEdge, 103) << "the original's arrays live on";
    pPoly->mfDestroy(1);

    CRETriMesh* pMesh = new CRETriMesh();
    fFill(*pMesh, 3, {0, 1, 2});
    pMesh->mfRadius = 4.0f;
    CRendElement* pMeshCopy = pMesh->mfCopy();
    EXPECT_EQ(static_cast<CRETriMesh*>(pMeshCopy)->mfRadius, 4.0f);
    pMeshCopy->mfDestroy(1);
    pMesh->mfDestroy(1);
}

TEST_F(CREWorldPolyTest, SlotsAreReachedByPosition)
{
    CREPoly* pPoly = mfQuad();
    SPlane Plane;
    // An eye at z = 0 is 100 behind the plane, so the two modes give opposite answers and a mode
    // lost on the way through the slot would show.
    gViewOrigin[2] = 0.0f;
    EXPECT_EQ(fCallSlot<SPlane*>(pPoly, 7, &Plane)->mfDist, 100.0f);
    EXPECT_EQ(fCallSlot<int>(pPoly, 3, int(ECULL_Back)), 0);
    EXPECT_EQ(fCallSlot<int>(pPoly, 3, int(ECULL_Front)), 1);
    // Slot 0 called with 1 ends the polygon here in place of mfDestroy(1), so pPoly must not be
    // used afterwards.
    fCallSlot<CRendElement*>(pPoly, 0, 1u);
}
