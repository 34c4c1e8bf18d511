// The client-polygon element: what its draw appends to the render buffer,
// its copy and status page, and the base element's slots as reached by
// position.
#include <new>
#include <string>
#include <typeinfo>
#include <vector>

#include "Core/HostTable.h"
#include "Geometry/MathLib.h"
#include "RenderDll/Common/Render/BackendHooks.h"
#include "host/DriverLoader.h"
#include "tests/effects/RendItemsTest.h"

// Checks how a client polygon becomes vertices and indices in the shared render buffer, and how
// render elements copy themselves and answer calls by slot position. mfPoly empties the polygon
// pool and fills its first entry through the renderer; mfBatch begins a batch and then sets the
// buffer counters by hand. A draw comes after mfBatch, because it appends at whatever position
// those counters give. Pool, buffer arrays, counters, clock and renderer pointer are all global,
// so a test sets the ones its result depends on.
class CClientPolyTest : public CRendItemsTest
{
protected:
    // Pool entry 0 filled as slot 65 fills it.
    CREClientPoly& mfPoly(SEffector* pEffector, int n, float fX, uint32_t nColor = 0x11223344)
    {
        // With the count at zero the next polygon added lands in entry 0, which is the one
        // returned. A second call refills the same entry, so a reference from an earlier call then
        // shows the new polygon.
        gNumClientPolys = 0;
        std::vector<float> Words = mfPolygon(n, fX, nColor);
        mpRenderer->mfAddPolygon(pEffector->mnId, n, Words.data());
        return gClientPolys[0];
    }

    // Starts a batch of the effector holding nVerts vertices already.
    void mfBatch(SEffector* pEffector, int nVerts)
    {
        mpRenderer->mfRB_BeginEffector(pEffector, nullptr);
        // Set after the begin call so that these values hold when the draw starts, whatever that
        // call left in the counters. No vertices are written; the buffer only counts as partly
        // full.
        gRBNumVerts = nVerts;
        gRBNumIndices = nVerts;
    }
};

TEST_F(CClientPolyTest, PoolEntriesAreClientPolygonElements)
{
    // No polygon is added in this test, so type and flags have to be in place before an entry is
    // ever filled.
    const CREClientPoly& Entry = gClientPolys[MAX_CLIENT_POLYS - 1];
    EXPECT_EQ(Entry.mnType, ERE_ClientPoly);
    EXPECT_EQ(Entry.mnFlags, FRE_OBJECTSPACE);
    EXPECT_EQ(Entry.mbDynLights, 0);
}

TEST_F(CClientPolyTest, DrawAppendsTheFanAfterTheBufferedVertices)
{
    SEffector* pEffector = mfEffector(ESORT_Opaque);
    struct SCase
    {
        int mnVerts;
        int mnIndices;
    };
    // A fan of n vertices has n - 2 triangles and so 3 * (n - 2) indices: 3 vertices give 3, 5
    // give 9 and 16 give 42.
    for (const SCase& Case : {SCase{3, 3}, SCase{5, 9}, SCase{16, 42}})
    {
        SCOPED_TRACE(Case.mnVerts);
        CREClientPoly& Poly = mfPoly(pEffector, Case.mnVerts, 100.0f, 0xA1B2C3D4);
        mfBatch(pEffector, 10);

        EXPECT_EQ(Poly.mfDraw(), Case.mnVerts);

        EXPECT_EQ(gRBNumVerts, 10 + Case.mnVerts);
        // Asserted, not just expected, because the loop below reads that many indices.
        ASSERT_EQ(gRBNumIndices, 10 + Case.mnIndices);
        for (int t = 0; t < Case.mnVerts - 2; ++t)
        {
            // Each triangle starts at the fan's first vertex, and indices count from the start of
            // the buffer, not of the polygon: with 10 vertices buffered, triangle 1 is 10, 12, 13.
            EXPECT_EQ(gRBIndices[10 + 3 * t], 10);
            EXPECT_EQ(gRBIndices[10 + 3 * t + 1], 10 + t + 1);
            EXPECT_EQ(gRBIndices[10 + 3 * t + 2], 10 + t + 2);
        }
        for (int i = 0; i < Case.mnVerts; ++i)
        {
            const int k = 10 + i;
            EXPECT_EQ(gRBVerts[k].mXYZ[0], 100.0f + i);
            EXPECT_EQ(gRBVerts[k].mXYZ[1], float(i));
            EXPECT_EQ(gRBTexCoords0[k].mfS, float(i));
            EXPECT_EQ(gRBTexCoords0[k].mfT, -float(i));
            uint32_t nColor;
            // Copying the four bytes into one word makes the comparison sensitive to their order,
            // so exchanged channels would show.
            memcpy(&nColor, gRBColors[k].mC, sizeof(nColor));
            EXPECT_EQ(nColor, 0xA1B2C3D4u + uint32_t(i)) << "colour bytes as packed";
        }
    }
    // The statistics add up over the three draws; neither a new batch nor a refilled pool entry
    // clears them.
    EXPECT_EQ(gClientPolyStats.mnRendered, 3);
    EXPECT_EQ(gClientPolyStats.mnVerts, 3 + 5 + 16);
    EXPECT_EQ(gClientPolyStats.mnIndices, 3 + 9 + 42);
}

TEST_F(CClientPolyTest, DrawLeavesTheEdgeMarkAlone)
{
    SEffector* pEffector = mfEffector(ESORT_Opaque);
    CREClientPoly& Poly = mfPoly(pEffector, 3, 0.0f);
    mfBatch(pEffector, 0);
    // The draw fills these same three vertices, so the marker survives only if this member is left
    // unwritten.
    for (int i = 0; i < 3; ++i)
        gRBVerts[i].mnEdge = 77;
    Poly.mfDraw();
    EXPECT_EQ(gRBVerts[2].mnEdge, 77);
}

TEST_F(CClientPolyTest, AFullBufferIsFlushedFirst)
{
    SEffector* pEffector = mfEffector(ESORT_Opaque);
    CREClientPoly& Poly = mfPoly(pEffector, 4, 5.0f);
    // Leaves room for two vertices while the polygon needs four.
    mfBatch(pEffector, TEST_MAX_VERTS - 2);

    EXPECT_EQ(Poly.mfDraw(), 4);

    // The buffered batch goes out as it stood, and the polygon then starts at vertex 0: triangles
    // 0, 1, 2 and 0, 2, 3, so the sixth index is 3.
    ASSERT_EQ(mpRenderer->mBatches.size(), 1u);
    EXPECT_EQ(mpRenderer->mBatches[0].mnVerts, TEST_MAX_VERTS - 2);
    EXPECT_EQ(gRBNumVerts, 4);
    EXPECT_EQ(gRBNumIndices, 6);
    EXPECT_EQ(gRBIndices[5], 3);
    EXPECT_EQ(gRBVerts[0].mXYZ[0], 5.0f);
}

TEST_F(CClientPolyTest, APolygonLargerThanTheBufferIsReportedAndNotWritten)
{
    RB_FreeBuffers();
    // With a limit of 8 vertices, a polygon of 16 does not fit even an empty buffer, so flushing
    // first cannot help.
    ASSERT_EQ(RB_InitBuffers(8, 4), 1);
    SEffector* pEffector = mfEffector(ESORT_Opaque);
    CREClientPoly& Poly = mfPoly(pEffector, 16, 0.0f);
    mfBatch(pEffector, 0);

    EXPECT_EQ(Poly.mfDraw(), 0);

    EXPECT_TRUE(mfConsole().mfContains(eConsoleFatal,
                                       "CRender3D::mfRB_CheckOverflow: verts > MAX (16 > 8)\n"));
    EXPECT_EQ(gRBNumVerts, 0);
    EXPECT_EQ(gRBNumIndices, 0);
}

TEST_F(CClientPolyTest, DrawShowsTheSequenceFrameDue)
{
    SEffector* pEffector = mfEffector(ESORT_Opaque);
    // The two frames are linked in a ring, so a step from either one finds the other.
    STexPic* pFirst = mpRenderer->mfLoadTexture("frame0", 0, 0);
    STexPic* pSecond = mpRenderer->mfLoadTexture("frame1", 0, 0);
    STexPic* pStill = mpRenderer->mfLoadTexture("still", 0, 0);
    *fBackendNextFrame(pFirst) = pSecond;
    *fBackendNextFrame(pSecond) = pFirst;
    SEfTexture& Animated = pEffector->mLayers[0].mStages[0];
    // The texture shown at first is neither frame, so already the first case proves that the draw
    // sets it.
    Animated.mpTexture = pStill;
    Animated.mpFirstFrame = pFirst;
    Animated.mfFrameTime = 1.0f;
    Animated.mnFrameCount = 2;
    SEfTexture& Still = pEffector->mLayers[0].mStages[1];
    Still.mpTexture = pStill;
    Still.mpFirstFrame = pFirst;
    Still.mnFrameCount = 2;  // frame time 0: never steps
    CREClientPoly& Poly = mfPoly(pEffector, 3, 0.0f);

    // Frame trunc(time / frame time) modulo the count.
    struct SCase
    {
        float mfTime;
        STexPic* mpShown;
    };
    // With a frame time of 1 and two frames, 2.5 gives 2 modulo 2 = frame 0, and 3.0 gives 3
    // modulo 2 = frame 1.
    for (const SCase& Case : {SCase{0.5f, pFirst}, SCase{1.5f, pSecond}, SCase{2.5f, pFirst},
                              SCase{3.0f, pSecond}})
    {
        SCOPED_TRACE(Case.mfTime);
        mfBatch(pEffector, 0);
        gTime = Case.mfTime;
        Poly.mfDraw();
        EXPECT_EQ(Animated.mpTexture, Case.mpShown);
        EXPECT_EQ(Still.mpTexture, pStill);
    }

    // A chain shorter than its count keeps the texture shown.
    *fBackendNextFrame(pFirst) = nullptr;
    // Time 5 asks for frame 5 modulo 2 = 1, which the cut chain no longer reaches. The second
    // frame is what the last case of the loop left showing.
    gTime = 5.0f;
    mfBatch(pEffector, 0);
    Poly.mfDraw();
    EXPECT_EQ(Animated.mpTexture, pSecond);
}

TEST_F(CClientPolyTest, CopyIsAClientPolygonOfItsOwn)
{
    SEffector* pEffector = mfEffector(ESORT_Opaque);
    CREClientPoly& Poly = mfPoly(pEffector, 6, 3.0f);

    CRendElement* pCopy = Poly.mfCopy();
    ASSERT_NE(pCopy, nullptr);
    ASSERT_NE(pCopy, &Poly);
    EXPECT_EQ(pCopy->mnType, ERE_ClientPoly);
    // The type tag checked above is what justifies this unchecked downcast.
    auto* pPoly = static_cast<CREClientPoly*>(pCopy);
    EXPECT_EQ(pPoly->mpEffector, pEffector);
    EXPECT_EQ(pPoly->mnNumVerts, 6);
    EXPECT_EQ(pPoly->mnNumIndices, 12);
    EXPECT_EQ(memcmp(pPoly->mVerts, Poly.mVerts, sizeof(Poly.mVerts)), 0);
    EXPECT_EQ(memcmp(pPoly->mIndices, Poly.mIndices, sizeof(Poly.mIndices)), 0);

    // Its draw is the client polygon's.
    mfBatch(pEffector, 0);
    EXPECT_EQ(pCopy->mfDraw(), 6);
    // The copy belongs to the caller and is freed here; the pointer returned is only compared, not
    // used.
    EXPECT_EQ(pCopy->mfDestroy(1), pCopy);
}

namespace
{
// Records the status page instead of drawing it. Each entry is the text x position, the text, and
// then flags and flush run together, so "31" is flags 3 and flush 1.
class CStatusRenderer : public CBatchRenderer
{
public:
    CRender3D* mfDestroy(unsigned int nFlags) override { return fRendererDestroy(this, nFlags); }
    int mfPrintText(const char* szText, int nFlags, int bFlush) override
    {
        // The position is noted before it is set back to 0, so an entry shows 4 only if the
        // printing code sets the position again for that line.
        mLines.push_back(std::to_string(*gHost.mpTextX) + "|" + szText + "|" +
                         std::to_string(nFlags) + std::to_string(bFlush));
        *gHost.mpTextX = 0;
        return 1;
    }
    std::vector<std::string> mLines;
};
}  // namespace

TEST_F(CClientPolyTest, StatusPagePrintsItsCountersLineByLine)
{
    auto* pStatus = new CStatusRenderer;
    gRenderer = pStatus;
    // The four values differ, so a counter printed under the wrong label would show.
    gClientPolyStats = {5, 2, 40, 60};

    CREClientPoly::mfPrintStatus();

    // The order is part of the check: the heading is printed last, after the counters.
    const std::vector<std::string> Expected = {
        "4|Num Indices: 60\n|31",
        "4|Num Verts: 40\n|31",
        "4|Num Render Client Polys: 5\n|31",
        "4|Num Occluded Client Polys: 2\n|31",
        "4|\nClient Polygons status info:\n|31",
    };
    EXPECT_EQ(pStatus->mLines, Expected);
    pStatus->mfDestroy(1);
    // Without this the global would keep pointing at the recorder just destroyed.
    gRenderer = mpRenderer;
}

namespace
{
// A base element that records nothing of its own.
class CPlainElement : public CRendElement
{
public:
    CPlainElement()
    {
        mnType = ERE_TriMesh;
        mnFlags = 0x10001;
        mbDynLights = 1;
    }
};
}  // namespace

TEST_F(CClientPolyTest, BaseElementSlotsAnswerInTheirOrder)
{
    // fCallSlot gets only a position and the signature, so a virtual method inserted or moved in
    // the element class makes these calls reach the wrong one.
    auto* pElement = new CPlainElement;
    EXPECT_EQ(fCallSlot<int>(pElement, 1), 0);
    EXPECT_EQ(fCallSlot<int>(pElement, 2, static_cast<CCObject*>(nullptr),
                             static_cast<SEffector*>(nullptr)),
              0);
    EXPECT_EQ(fCallSlot<int>(pElement, 3, 1), 0);
    EXPECT_EQ(fCallSlot<CRendElement*>(pElement, 4, static_cast<SEffector*>(nullptr),
                                       static_cast<SWorldSurface*>(nullptr),
                                       static_cast<const SWorldFileSurface*>(nullptr)),
              nullptr);
    fCallSlot<void>(pElement, 5, static_cast<SWorldSurface*>(nullptr), 0xFFu);

    CRendElement* pCopy = fCallSlot<CRendElement*>(pElement, 6);
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->mnType, ERE_TriMesh);
    EXPECT_EQ(pCopy->mnFlags, 0x10001u);
    EXPECT_EQ(pCopy->mbDynLights, 1);
    EXPECT_TRUE(typeid(*pCopy) == typeid(CRendElement)) << "a base element, not the subclass";

    SPlane Plane;
    // The fill pattern ensures that the zeros checked below were written by the call and were not
    // there by chance.
    memset(&Plane, 0xCD, sizeof(Plane));
    EXPECT_EQ(fCallSlot<SPlane*>(pElement, 7, &Plane), &Plane);
    EXPECT_EQ(Plane.mNormal.z, 1.0f);
    EXPECT_EQ(Plane.mNormal.x, 0.0f);
    EXPECT_EQ(Plane.mfDist, 0.0f);
    EXPECT_EQ(Plane.mnType, 0);
    EXPECT_EQ(Plane.mnSignBits, 0);

    EXPECT_EQ(fCallSlot<int>(pElement, 8, static_cast<SEffector*>(nullptr),
                             static_cast<CCObject*>(nullptr), 1.0f),
              1);

    // Slot 0 with bit 0 frees both (the leak check sees it); without it the
    // storage stays the caller's.
    EXPECT_EQ(fCallSlot<CRendElement*>(pCopy, 0, 1u), pCopy);
    // A plain byte array has no alignment of its own to rely on; placement new needs that of the
    // element.
    alignas(CPlainElement) unsigned char Storage[sizeof(CPlainElement)];
    auto* pPlaced = new (Storage) CPlainElement;
    EXPECT_EQ(fCallSlot<CRendElement*>(pPlaced, 0, 0u), pPlaced);
    EXPECT_EQ(fCallSlot<CRendElement*>(pElement, 0, 1u), pElement);
}
