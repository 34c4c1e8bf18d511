// Render-buffer batches drawn through the driver's own render routines on
// the stand-in device, with two small resident textures.
#pragma once

#include <vector>

#include "RenderDll/Common/Render/RenderVars.h"
#include "tests/corvane/D3DRenderBufferTestFixture.h"
#include "tests/corvane/D3DTexTestFixture.h"

class CD3DRenderFuncsTest : public CD3DRenderBufferTest
{
protected:
    void SetUp() override
    {
        CD3DRenderBufferTest::SetUp();
        mpTexA = mfTexture();
        mpTexB = mfTexture();
        mpTexC = mfTexture();
        mnBumpmap = r_UseBumpmap.mnValue;
    }

    void TearDown() override
    {
        r_UseBumpmap.mnValue = mnBumpmap;
        gRBFogModulated = 0;
        gNumViewLights = 0;
        gViewLights[0] = gViewLights[1] = nullptr;
        if (mpRenderer->mDirect3DDevice7)
            mpRenderer->mDirect3DDevice7->EndScene();
        mpRenderer->mfUnSetRes();
        mTable.mfClear();
        CD3DRenderBufferTest::TearDown();
    }

    STexPicD3D* mfTexture()
    {
        STexPicD3D* pTex = mTable.mfAdd(16, 16);
        std::vector<uint8_t> Pixels = fTexPattern(16 * 16, 4, pTex->mnSlot * 16 + 3);
        D3D_BuildSingleMip(pTex, Pixels.data(), 0, 0);
        return pTex;
    }

    // The layer draws with the routine of the draw kind.
    SEfLayer& mfUseKind(int nKind)
    {
        mpEffector->mpfRender = mpRenderer->mfGetDrawFunc(nKind);
        SEfLayer& Layer = mpEffector->mLayers[0];
        Layer.mStages[0].mpTexture = mpTexA;
        Layer.mStages[0].meTCSource = ETC_Texture;
        Layer.mStages[0].mnColorOp = ECO_Modulate;
        return Layer;
    }

    // Gives the layer a second stage (lightmap coordinates).
    static void mfAddStage(SEfLayer& Layer, int nStage, STexPic* pTex)
    {
        Layer.mStages[nStage].mpTexture = pTex;
        Layer.mStages[nStage].meTCSource = ETC_Lightmap;
        Layer.mStages[nStage].mnColorOp = ECO_Modulate;
    }

    // Begins the batch and appends nTris triangles; texture coordinates u are
    // 0.25 in the base set and 0.75 in the lightmap set.
    void mfBegin(int nTris = 2)
    {
        mpRenderer->mfRB_BeginEffector(mpEffector, nullptr);
        for (int t = 0; t < nTris; ++t)
            mfAppendTriangle(10.0f * t);
        for (int i = 0; i < gRBNumVerts; ++i)
        {
            gRBTexCoords0[i] = {0.25f, 0.5f};
            gRBTexCoords1[i] = {0.75f, 0.5f};
        }
    }

    void mfFlush(int nTris = 2)
    {
        mfBegin(nTris);
        mpRenderer->mfRB_End();
    }

    // Bigger buffers for batches past the working arrays of 1024 vertices.
    void mfUseBigBuffer()
    {
        RB_FreeBuffers();
        d3d_RB_Verts.mnValue = 2048;
        d3d_RB_Tris.mnValue = 4096;
        mpRenderer->mfRB_Init();
        ASSERT_NE(gRBVerts, nullptr);
    }

    // Stage-state sets of one state on one stage in the log, in order.
    static std::vector<DWORD> fStageSets(DWORD nStage, D3DTEXTURESTAGESTATETYPE eState)
    {
        std::vector<DWORD> Values;
        for (const SStandinEvent& Event : fStandinLog().mEvents)
            if (Event.meKind == SEV_STAGESTATE && Event.mnStage == nStage && Event.mnState == DWORD(eState))
                Values.push_back(Event.mnValue);
        return Values;
    }

    static IDirectDrawSurface7* fBound(int nStage) { return fStandinLog().mpTextures[nStage]; }

    CTexTable mTable;
    STexPicD3D* mpTexA = nullptr;
    STexPicD3D* mpTexB = nullptr;
    STexPicD3D* mpTexC = nullptr;
    int mnBumpmap = 0;
};
