// Slot 18: the render buffer made at open.
#include <cstdint>

#include <gtest/gtest.h>

#include "RenderDll/Common/Items/RendItems.h"
#include "RenderDll/Common/Render/RenderBuffer.h"
#include "RenderDll/Corvane_dll/D3DVars.h"
#include "tests/corvane/CorvaneDeviceFixture.h"

namespace
{
// The render buffer's arrays and capacities are globals that outlive a test, so the teardown frees
// the block and puts back 2048 vertices and 4096 triangles for whatever runs next. Each test sets
// a small capacity and then calls the init directly.
class D3DRenderBufferInitTest : public CCorvaneDeviceTest
{
protected:
    void TearDown() override
    {
        RB_FreeBuffers();
        mfSetCapacity(2048, 4096);
        CCorvaneDeviceTest::TearDown();
    }

    // Takes effect only at the next mfRB_Init, which reads both values, so it has to be called
    // first.
    void mfSetCapacity(int nVerts, int nTris)
    {
        d3d_RB_Verts.mnValue = nVerts;
        d3d_RB_Tris.mnValue = nTris;
    }
};

// A multiple of 32 has its low five bits clear: 0x1040 & 31 is 0, while 0x1050 & 31 is 16.
bool fAligned32(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 31) == 0; }

TEST_F(D3DRenderBufferInitTest, CarvesAlignedZeroedArraysForTheCapacity)
{
    mfSetCapacity(64, 32);
    // Nonzero beforehand, so the zeros checked below prove that the init resets the counters.
    mpRenderer->mnRendEffectors = 5;
    mpRenderer->mnRendIndices = 7;
    gNumRendItems = 3;
    mpRenderer->mfRB_Init();

    EXPECT_TRUE(mfLogged("\nInit render buffer (64 verts, 32 tris)...\n"));
    EXPECT_EQ(gRBMaxVerts, 64);
    EXPECT_EQ(gRBMaxTris, 32);
    const void* Arrays[] = {gRBVerts,     gRBNormals,         gRBTexCoords0,      gRBTexCoords1,
                            gRBColors,    gRBOutColors,       gRBFog,             gRBIndices,
                            gRBOutTexCoords[0], gRBOutTexCoords[1], gRBOutTexCoords[2]};
    for (const void* p : Arrays)
    {
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(fAligned32(p));
    }
    // The guard slots the flush reads start at zero.
    EXPECT_EQ(gRBVerts[63].mXYZ[0], 0.0f);
    EXPECT_EQ(gRBIndices[3 * 32 - 1], 0);
    EXPECT_EQ(mpRenderer->mnRendEffectors, 0);
    EXPECT_EQ(mpRenderer->mnRendIndices, 0);
    EXPECT_EQ(gNumRendItems, 0);
    EXPECT_EQ(gRBFuncs[ERBF_CalcFog], gRBFuncTable[ERBF_CalcFog]);
    EXPECT_FLOAT_EQ(gTriangleTable[512], 1.0f);

    EXPECT_EQ(gRBStrided.position.lpvData, gRBVerts);
    // Three floats of position and four more bytes make 16; a packed colour takes 4 and a pair of
    // texture coordinates 8.
    EXPECT_EQ(gRBStrided.position.dwStride, 16u);
    EXPECT_EQ(gRBStrided.diffuse.dwStride, 4u);
    EXPECT_EQ(gRBStrided.textureCoords[0].dwStride, 8u);
    EXPECT_EQ(gRBStrided.textureCoords[1].dwStride, 8u);
    EXPECT_EQ(gRBStrided.normal.lpvData, nullptr);
}

TEST_F(D3DRenderBufferInitTest, ReopenReplacesTheBlockWithoutLeaking)
{
    mfSetCapacity(64, 32);
    mpRenderer->mfRB_Init();
    // Counts blocks, not bytes, so the doubled capacity leaves it unchanged as long as the old
    // block is released.
    const int nLive = mfMemory().mfLiveCount("malloc");
    mfSetCapacity(128, 64);
    mpRenderer->mfRB_Init();
    EXPECT_EQ(gRBMaxVerts, 128);
    EXPECT_EQ(mfMemory().mfLiveCount("malloc"), nLive);
    // The stream has to follow the new block, or draws would read freed memory.
    EXPECT_EQ(gRBStrided.position.lpvData, gRBVerts);
}

TEST_F(D3DRenderBufferInitTest, AllocationFailureIsFatalAndLeavesNoBuffer)
{
    mfSetCapacity(64, 32);
    // Makes the init's allocation fail; the capacity must then read 0, not the 64 requested, to
    // agree with the null arrays.
    mfMemory().mfFailNext(1);
    mpRenderer->mfRB_Init();
    EXPECT_NE(std::string(mfConsole().mfLastFatal()).find("Can't allocate buffers for RB"), std::string::npos);
    EXPECT_EQ(gRBVerts, nullptr);
    EXPECT_EQ(gRBMaxVerts, 0);
}
}  // namespace
