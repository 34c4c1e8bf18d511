// An opened stand-in device with a small render buffer, a test effector
// whose render routine draws each layer as a strided triangle list, and
// batches appended by hand.
#pragma once

#include <cstring>
#include <vector>

#include "RenderDll/Common/Render/RenderBuffer.h"
#include "RenderDll/Corvane_dll/D3DVars.h"
#include "tests/corvane/CorvaneDeviceFixture.h"

// Layers the test routine was given, in call order.
inline std::vector<SEfLayer*>& fRenderedLayers()
{
    static std::vector<SEfLayer*> Layers;
    return Layers;
}

// Draws the batch's triangles with the streams of the flush.
inline void fTestRenderLayer(SEfLayer* pLayer)
{
    fRenderedLayers().push_back(pLayer);
    gRBStrided.diffuse.lpvData = gRBOutColors;
    gRBStrided.textureCoords[0].lpvData = gRBOutTexCoords[0];
    gRenderD3D->mDirect3DDevice7->DrawIndexedPrimitiveStrided(
        D3DPT_TRIANGLELIST, D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1, &gRBStrided, gRBNumVerts,
        gRBIndices, gRBNumIndices, 0);
}

class CD3DRenderBufferTest : public CCorvaneDeviceTest
{
protected:
    void SetUp() override
    {
        CCorvaneDeviceTest::SetUp();
        ASSERT_EQ(mfOpen("Corvane"), 1);
        d3d_RB_Verts.mnValue = 64;
        d3d_RB_Tris.mnValue = 32;
        mpRenderer->mfRB_Init();
        ASSERT_NE(gRBVerts, nullptr);
        fRenderedLayers().clear();
        mpEffector = new SEffector();
        std::strcpy(mpEffector->mszName, "test/effector");
        mpEffector->mnId = 5;
        mpEffector->mpfRender = &fTestRenderLayer;
        mfSetLayers(mpEffector, 1);
        mpRenderer->mDirect3DDevice7->BeginScene();
        fStandinClearLog();
    }

    void TearDown() override
    {
        if (mpRenderer->mDirect3DDevice7)
            mpRenderer->mDirect3DDevice7->EndScene();
        fStandinClearLog();
        std::vector<SEfLayer*>().swap(fRenderedLayers());
        delete mpEffector;
        delete mpOther;
        RB_FreeBuffers();
        d3d_RB_Verts.mnValue = 2048;
        d3d_RB_Tris.mnValue = 4096;
        gRBCurEffector = nullptr;
        CCorvaneDeviceTest::TearDown();
    }

    static void mfSetLayers(SEffector* pEffector, int nLayers)
    {
        pEffector->mnNumLayers = nLayers;
        for (int n = 0; n < MAX_EF_LAYERS; ++n)
        {
            pEffector->mLayers[n].mnInUse = n < nLayers;
            pEffector->mLayers[n].mnRgbGen = 0;
            pEffector->mLayers[n].mnAlphaGen = 0;
        }
    }

    // Appends one triangle whose first vertex lies at x = fX.
    static void mfAppendTriangle(float fX)
    {
        for (int n = 0; n < 3; ++n)
        {
            SRBVertex& V = gRBVerts[gRBNumVerts + n];
            V.mXYZ[0] = fX + n;
            V.mXYZ[1] = float(n == 2);
            V.mXYZ[2] = 0.5f;
            gRBIndices[gRBNumIndices + n] = static_cast<uint16_t>(gRBNumVerts + n);
        }
        gRBNumVerts += 3;
        gRBNumIndices += 3;
    }

    SEffector* mpEffector = nullptr;
    SEffector* mpOther = nullptr;
};
