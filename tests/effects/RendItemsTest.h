// Shared fixture of the render-item and client-polygon tests: a recording
// test backend whose slot 77 keeps what each batch held, a render buffer,
// and an effector registry of the manager's size with effectors made on
// request. Everything is released before the leak check.
#pragma once

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Common/Elements/REClientPoly.h"
#include "RenderDll/Common/Items/RendItems.h"
#include "RenderDll/Common/Render/RenderBuffer.h"
#include "tests/support/TestHost.h"
#include "tests/support/TestRenderer.h"

// What one slot 77 call found in the render buffer.
struct SBatch
{
    SEffector* mpEffector;
    int mnVerts;
    int mnIndices;
    float mfFirstX;  // x of the batch's first vertex
};

class CBatchRenderer : public CTestRenderer
{
public:
    CRender3D* mfDestroy(unsigned int nFlags) override { return fRendererDestroy(this, nFlags); }

    void mfRB_End() override
    {
        CTestRenderer::mfRB_End();
        mBatches.push_back({gRBCurEffector, gRBNumVerts, gRBNumIndices,
                            gRBNumVerts ? gRBVerts[0].mXYZ[0] : 0.0f});
    }

    std::vector<SBatch> mBatches;
};

class CRendItemsTest : public CHostTest
{
protected:
    static constexpr int TEST_MAX_VERTS = 2048;
    static constexpr int TEST_MAX_TRIS = 4096;

    void SetUp() override
    {
        CHostTest::SetUp();
        gSwapRB = 0;
        gTime = 0.0f;
        mpRenderer = new CBatchRenderer;
        gRenderer = mpRenderer;
        ASSERT_EQ(RB_InitBuffers(TEST_MAX_VERTS, TEST_MAX_TRIS), 1);
        gEffectors.mnMax = MAX_COPY_EFFECTORS;
        gEffectors.mnUse = 0;
        gEffectors.Realloc();
        ASSERT_EQ(gEffectors.mnMax, MAX_COPY_EFFECTORS);
        gEffectors.mnUse = MAX_COPY_EFFECTORS;
        memset(gEffectors.mpData, 0, sizeof(SEffector*) * MAX_COPY_EFFECTORS);
        gNumEffectors = 0;
        gNumRendItems = 0;
        gNumClientPolys = 0;
        gClientPolyStats = {};
    }

    void TearDown() override
    {
        gNumRendItems = 0;
        gNumClientPolys = 0;
        gRBCurEffector = nullptr;
        gRBLayerArray = nullptr;
        CEffector::mfShutdown();
        RB_FreeBuffers();
        mpRenderer->mfDestroy(1);
        CHostTest::TearDown();
    }

    // A registered effector of that sort class with one layer in use.
    SEffector* mfEffector(int nSort)
    {
        SEffector* pEffector = CEffector::mfAlloc(EFK_System, -1);
        pEffector->meSort = eSort(nSort);
        pEffector->mLayers[0].mnInUse = 1;
        pEffector->mnNumLayers = 1;
        return pEffector;
    }

    // Slot 65 input of an n-gon: vertex i at x = fX + i, y = i, z = 0,
    // colour nColor + i, s = i, t = -i.
    static std::vector<float> mfPolygon(int n, float fX, uint32_t nColor = 0x11223344)
    {
        std::vector<float> Words;
        for (int i = 0; i < n; ++i)
        {
            const uint32_t nVertColor = nColor + uint32_t(i);
            float fColor;
            memcpy(&fColor, &nVertColor, sizeof(fColor));
            Words.insert(Words.end(), {fX + i, float(i), 0.0f, fColor, float(i), -float(i)});
        }
        return Words;
    }

    int mfAddPolygon(SEffector* pEffector, int n, float fX)
    {
        std::vector<float> Words = mfPolygon(n, fX);
        return mpRenderer->mfAddPolygon(pEffector->mnId, n, Words.data());
    }

    CBatchRenderer* mpRenderer = nullptr;
};
