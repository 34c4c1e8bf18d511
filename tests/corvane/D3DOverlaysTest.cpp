// The debug overlays of slot 77: r_ShowLines draws each flushed batch again
// as white wireframe without depth test, r_ShowNormals a line along every
// normal; in frames of the one-room level and on batches made by hand.
#include <gtest/gtest.h>

#include <cstring>

#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Corvane_dll/D3DTexPic.h"
#include "StandinFaults.h"
#include "host/DriverLoader.h"
#include "tests/corvane/CorvaneOneRoom.h"
#include "tests/corvane/CorvaneOpenFixture.h"
#include "tests/corvane/D3DRenderBufferTestFixture.h"

namespace
{
// The colour of a lit vertex: the dword at byte 16, after x, y, z and the
// reserved dword.
uint32_t fLitVertexColour(const SStandinDraw& Draw, DWORD n)
{
    uint32_t nColour;
    std::memcpy(&nColour, &Draw.mVertexData[n * Draw.mnStride + 16], sizeof(nColour));
    return nColour;
}

void fResetOverlayVars()
{
    r_ShowLines.mnValue = 0;
    r_ShowNormals.mnValue = 0;
    r_NormalsLength.mfValue = 10.0f;
}

class D3DOverlayFrameTest : public CCorvaneOpenTest
{
protected:
    void SetUp() override
    {
        CCorvaneOpenTest::SetUp();
        mfWriteWhiteTexture();
        ASSERT_TRUE(fWriteRoomLevel(mFolder, "room.zlv", SRoomLevelSpec(), mCentre));
        ASSERT_EQ(mfOpenDriver(), 1);
        ASSERT_NE(fCallSlot<CModel*>(mpRenderer, 20, "room.zlv", 1), nullptr);
        mfConsole().mfClear();
    }

    void TearDown() override
    {
        fResetOverlayVars();
        std::vector<SDrawState>().swap(mDrawStates);
        EXPECT_EQ(mfMemory().mfInvalidFreeCount(), 0);
        CCorvaneOpenTest::TearDown();
    }

    // The draws of the 3D view of a frame through the slots, looking along +x.
    std::vector<SStandinDraw> mfFrame()
    {
        SViewDef View = fRoomView(mCentre, 0, 0);
        EXPECT_EQ(fCallSlot<int>(mpRenderer, 15, 0, 0.0f), 1);
        fStandinClearLog();
        fCallSlot<void>(mpRenderer, 19, &View);
        std::vector<SStandinDraw> Draws(fStandinLog().mDraws.begin(), fStandinLog().mDraws.end());
        // The fill mode and depth test each draw was made with (0 while
        // the frame had not set them).
        mDrawStates.clear();
        DWORD nFill = 0, nDepth = 0;
        for (const SStandinEvent& Event : fStandinLog().mEvents)
        {
            if (Event.meKind == SEV_RENDERSTATE && Event.mnState == D3DRENDERSTATE_FILLMODE)
                nFill = Event.mnValue;
            else if (Event.meKind == SEV_RENDERSTATE && Event.mnState == D3DRENDERSTATE_ZENABLE)
                nDepth = Event.mnValue;
            else if (Event.meKind == SEV_DRAW)
                mDrawStates.push_back({nFill, nDepth});
        }
        fCallSlot<void>(mpRenderer, 16);
        return Draws;
    }

    // The surface of the renderer's white texture, bound on stage 0 here.
    IDirectDrawSurface7* mfWhiteSurface()
    {
        mpRenderer->mfBindTexture(fD3DTex(mpRenderer->mpWhiteTexture)->mnBind, 0);
        return fStandinLog().mpTextures[0];
    }

    struct SDrawState
    {
        DWORD mnFill, mnDepth;
    };
    float mCentre[3] = {};
    std::vector<SDrawState> mDrawStates;
};

// The room arrives as three batches (floor, ceiling, walls), each one
// two-stage draw; each overlay follows its batch's draw.
TEST_F(D3DOverlayFrameTest, OverlaysFollowEveryBatchAsTheVariablesAsk)
{
    const struct
    {
        int mbLines, mbNormals;
    } kCases[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.mbLines * 10 + Case.mbNormals);
        r_ShowLines.mnValue = Case.mbLines;
        r_ShowNormals.mnValue = Case.mbNormals;
        r_NormalsLength.mfValue = 4.0f;
        const std::vector<SStandinDraw> Draws = mfFrame();
        IDirectDrawSurface7* pWhite = mfWhiteSurface();
        ASSERT_NE(pWhite, nullptr);
        const size_t nPerBatch = 1 + Case.mbLines + Case.mbNormals;
        ASSERT_EQ(Draws.size(), 3 * nPerBatch);
        for (size_t b = 0; b < 3; ++b)
        {
            const SStandinDraw& Batch = Draws[b * nPerBatch];
            EXPECT_EQ(Batch.mnFVF, DWORD(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2));
            EXPECT_NE(mDrawStates[b * nPerBatch].mnFill, DWORD(D3DFILL_WIREFRAME));
            size_t n = b * nPerBatch + 1;
            if (Case.mbLines)
            {
                const SStandinDraw& Lines = Draws[n++];
                EXPECT_TRUE(Lines.mbIndexed && Lines.mbStrided && !Lines.mbRejected);
                EXPECT_EQ(Lines.meType, D3DPT_TRIANGLELIST);
                EXPECT_EQ(Lines.mnFVF, DWORD(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1));
                EXPECT_EQ(Lines.mnVertices, Batch.mnVertices);
                EXPECT_EQ(Lines.mIndices, Batch.mIndices);
                EXPECT_EQ(Lines.mpTextures[0], pWhite);
                EXPECT_NE(Batch.mpTextures[0], pWhite);
                // State word 0x11000: wireframe without depth test.
                EXPECT_EQ(mDrawStates[n - 1].mnFill, DWORD(D3DFILL_WIREFRAME));
                EXPECT_EQ(mDrawStates[n - 1].mnDepth, DWORD(D3DZB_FALSE));
            }
            if (Case.mbNormals)
            {
                const SStandinDraw& Normals = Draws[n++];
                EXPECT_FALSE(Normals.mbIndexed || Normals.mbStrided);
                EXPECT_EQ(Normals.meType, D3DPT_LINELIST);
                EXPECT_EQ(Normals.mnFVF, DWORD(D3DFVF_LVERTEX));
                EXPECT_EQ(Normals.mnFlags, DWORD(D3DDP_DONOTUPDATEEXTENTS | D3DDP_DONOTLIGHT));
                EXPECT_EQ(Normals.mpTextures[0], pWhite);
                EXPECT_EQ(mDrawStates[n - 1].mnFill, DWORD(D3DFILL_WIREFRAME));
                EXPECT_EQ(mDrawStates[n - 1].mnDepth, DWORD(D3DZB_FALSE));
                ASSERT_EQ(Normals.mnVertices, 2 * Batch.mnVertices);
                // Each line starts at its vertex and runs 4 units from it.
                for (DWORD v = 0; v < Batch.mnVertices; ++v)
                {
                    float d2 = 0.0f;
                    for (int k = 0; k < 3; ++k)
                    {
                        EXPECT_FLOAT_EQ(Normals.mfVertex(2 * v)[k], Batch.mfVertex(v)[k]);
                        const float d = Normals.mfVertex(2 * v + 1)[k] - Batch.mfVertex(v)[k];
                        d2 += d * d;
                    }
                    EXPECT_NEAR(d2, 16.0f, 1e-2f) << v;
                    EXPECT_EQ(fLitVertexColour(Normals, 2 * v), 0xFFFFFFFFu) << v;
                    EXPECT_EQ(fLitVertexColour(Normals, 2 * v + 1), 0xFFFFFFFFu) << v;
                }
            }
        }
    }
}

// The overlay's draw fails: the error path reports it and releases the
// device; the flush and the frame end without using it.
TEST_F(D3DOverlayFrameTest, AFailedLinesDrawIsReportedAndTheFrameEndsSafely)
{
    r_ShowLines.mnValue = 1;
    r_ShowNormals.mnValue = 1;
    fStandinFailOnce("IDirect3DDevice7::DrawIndexedPrimitiveStrided", DDERR_GENERIC, 1);
    const std::vector<SStandinDraw> Draws = mfFrame();
    EXPECT_TRUE(mfConsole().mfContains(eConsoleLog, "CRender3DD3D::mfShowLines: DrawIndexedPrimitiveStrided error"));
    EXPECT_EQ(mpRenderer->mDirect3DDevice7, nullptr);
    EXPECT_EQ(fStandinCallCount("IDirect3DDevice7::DrawPrimitive"), 0);
}

// The white texture of the normals fails to upload: the bind's error path
// releases the device, and the normals are not drawn on it.
TEST_F(D3DOverlayFrameTest, NormalsWhoseTextureFailsToUploadAreNotDrawn)
{
    r_ShowNormals.mnValue = 1;
    fD3DTex(mpRenderer->mpWhiteTexture)->mnDirty = 15u;
    fStandinFailOnce("IDirectDrawSurface7::Lock", DDERR_SURFACELOST);
    const std::vector<SStandinDraw> Draws = mfFrame();
    EXPECT_TRUE(mfConsole().mfContains(eConsoleLog,
                                       "D3D Driver: Lock failed while loading system surface (DDERR_SURFACELOST)\n"));
    EXPECT_EQ(mpRenderer->mDirect3DDevice7, nullptr);
    EXPECT_EQ(Draws.size(), 1u) << "the first batch alone";
    EXPECT_EQ(fStandinCallCount("IDirect3DDevice7::DrawPrimitive"), 0);
}

class D3DOverlayBatchTest : public CD3DRenderBufferTest
{
protected:
    void TearDown() override
    {
        fResetOverlayVars();
        gRBExtIndices = nullptr;
        CD3DRenderBufferTest::TearDown();
    }
};

TEST_F(D3DOverlayBatchTest, LinesOfACommandArrayAreItsStripsAndFans)
{
    r_ShowLines.mnValue = 1;
    uint16_t Commands[] = {4, 0, 1, 2, 3, static_cast<uint16_t>(-3), 3, 4, 5, 0};
    mpEffector->mpfRender = nullptr;  // the overlay's draws alone
    mpRenderer->mfRB_BeginEffector(mpEffector, nullptr);
    mfAppendTriangle(10.0f);
    mfAppendTriangle(20.0f);
    gRBExtIndices = Commands;
    mpRenderer->mfRB_End();
    const SStandinLog& Log = fStandinLog();
    ASSERT_EQ(Log.mDraws.size(), 2u);
    EXPECT_EQ(Log.mDraws[0].meType, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(Log.mDraws[0].mIndices.size(), 4u);
    EXPECT_EQ(Log.mDraws[1].meType, D3DPT_TRIANGLEFAN);
    EXPECT_EQ(Log.mDraws[1].mIndices.size(), 3u);
    EXPECT_EQ(Log.mDraws[1].mIndices[0], 3);
}
// A polygon-offset batch whose overlay fails: the depth bias is not reset
// on the device the error path released.
TEST_F(D3DOverlayBatchTest, AFailedOverlayOfAnOffsetBatchLeavesTheReleasedDeviceAlone)
{
    r_ShowLines.mnValue = 1;
    mpEffector->mpfRender = nullptr;
    mpEffector->mnFlags |= EF_POLYGONOFFSET;
    fStandinFailOnce("IDirect3DDevice7::DrawIndexedPrimitiveStrided", DDERR_GENERIC);
    mpRenderer->mfRB_BeginEffector(mpEffector, nullptr);
    mfAppendTriangle(10.0f);
    mpRenderer->mfRB_End();
    EXPECT_EQ(mpRenderer->mDirect3DDevice7, nullptr);
    EXPECT_TRUE(mfConsole().mfContains(eConsoleLog, "CRender3DD3D::mfShowLines: DrawIndexedPrimitiveStrided error"));
}
}  // namespace
