// Shared fixture of the render-buffer and evaluator tests: the recording
// test backend as gRenderer, a small render buffer, one blank effector as
// the current one, and the view and object-space state reset.
#pragma once

#include <cstring>
#include <initializer_list>
#include <ostream>

#include <gtest/gtest.h>

#include "RenderDll/Common/Render/Render3D.h"
#include "RenderDll/Common/Render/RenderBuffer.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "tests/support/TestHost.h"
#include "tests/support/TestRenderer.h"

// Compares the alpha byte too, so EXPECT_EQ on a colour also fails when a generator wrongly writes
// or skips alpha.
inline bool operator==(const SRBColor& a, const SRBColor& b)
{
    return std::memcmp(a.mC, b.mC, 4) == 0;
}
// The int casts make the bytes print as numbers; streamed as they are, they would come out as
// characters.
inline std::ostream& operator<<(std::ostream& os, const SRBColor& c)
{
    return os << int(c.mC[0]) << "," << int(c.mC[1]) << "," << int(c.mC[2]) << "," << int(c.mC[3]);
}

struct STestVertex
{
    float mXYZ[3];
    float mNormal[3];
    int mnEdge;
};

// The code under test works on globals, so SetUp builds that state afresh and TearDown takes it
// apart. A derived fixture calls the base SetUp first, because the buffers that mfSetVerts and
// mfSetPlainVerts write to are made there, and the base TearDown last.
class CRenderBufferTest : public CHostTest
{
protected:
    static constexpr int TEST_MAX_VERTS = 16;
    static constexpr int TEST_MAX_TRIS = 8;

    void SetUp() override
    {
        CHostTest::SetUp();
        gSwapRB = 0;
        gTime = 0.0f;
        mpRenderer = CTestRenderer::mfCreate();
        mpRenderer->mLightScale = 1.0f;
        // Earlier tests may leave the host's change mark on the record.
        r_Shininess.mfValue = 2.0f;
        r_Shininess.mnFlags &= ~CVF_MODIFIED;
        r_WaveScale.mfValue = 1.0f;
        r_TwoPartFog.mnValue = 0;
        r_NoFog.mnValue = 0;
        // If this fails, SetUp returns here and gtest skips the test body but still runs TearDown,
        // where deleting the null mpEffector does no harm.
        ASSERT_EQ(1, RB_InitBuffers(TEST_MAX_VERTS, TEST_MAX_TRIS));
        mpEffector = new SEffector();
        // Several tests look for this name in the text of a reported error.
        std::strcpy(mpEffector->mszName, "test/effector");
        mfResetViewState();
        mpRenderer->mfRB_BeginEffector(mpEffector, nullptr);
    }

    // The globals outlive the fixture, so pointers to the effector or to a test's own objects are
    // cleared here. r_Shininess leaves with 15, not with SetUp's 2.
    void TearDown() override
    {
        delete mpEffector;
        gRBCurEffector = nullptr;
        gRBCurFog = nullptr;
        gRBCurObject = nullptr;
        gRBLayerArray = nullptr;
        gWorldFogs = nullptr;
        gNumWorldFogs = 0;
        RB_FreeBuffers();
        gTime = 0.0f;
        gSwapRB = 0;
        r_Shininess.mfValue = 15.0f;
        r_TwoPartFog.mnValue = 0;
        r_NoFog.mnValue = 0;
        mpRenderer->mfDestroy(1);
        CHostTest::TearDown();
    }

    // Identity axes and a zero origin make object space and world space coincide, so a test can
    // give eye, lights and vertices in one set of coordinates.
    static void mfResetViewState()
    {
        static const float kIdentity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        std::memcpy(gObjAxes, kIdentity, sizeof(gObjAxes));
        std::memset(gObjOrigin, 0, sizeof(gObjOrigin));
        std::memset(gViewOrigin, 0, sizeof(gViewOrigin));
        std::memset(gSpecularLightDir, 0, sizeof(gSpecularLightDir));
        std::memset(gDiffuseLightDir, 0, sizeof(gDiffuseLightDir));
        std::memset(gAmbientColor, 0, sizeof(gAmbientColor));
        std::memset(gDirectedColor, 0, sizeof(gDirectedColor));
        gAmbientPacked = SRBColor{{0, 0, 0, 255}};
        gViewDef = SViewDef{};
        gNumActiveDLights = 0;
        // A test may have pointed these at lights on its own stack, which are gone by the time the
        // next SetUp runs.
        for (SDynLight*& p : gViewLights)
            p = nullptr;
        gRBCurObject = nullptr;
        std::memset(gRBDeformCenter, 0, sizeof(gRBDeformCenter));
    }

    // Puts the vertices into the buffer as an element would.
    static void mfSetVerts(std::initializer_list<STestVertex> Verts)
    {
        int i = 0;
        for (const STestVertex& v : Verts)
        {
            std::memcpy(gRBVerts[i].mXYZ, v.mXYZ, sizeof(v.mXYZ));
            gRBVerts[i].mnEdge = v.mnEdge;
            std::memcpy(gRBNormals[i].mXYZ, v.mNormal, sizeof(v.mNormal));
            ++i;
        }
        // Sets the count instead of adding to it, so a second call starts over with fresh
        // vertices. The list must fit the TEST_MAX_VERTS entries the buffers were made for.
        gRBNumVerts = i;
    }

    // n vertices at the origin with normal +z.
    static void mfSetPlainVerts(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            gRBVerts[i] = SRBVertex{{0.0f, 0.0f, 0.0f}, 0};
            gRBNormals[i] = SRBNormal{{0.0f, 0.0f, 1.0f}, 0.0f};
        }
        gRBNumVerts = n;
    }

    static SWaveForm mfWave(EWF eType, float fLevel, float fAmp, float fPhase, float fFreq,
                            int nClamp = 0)
    {
        return SWaveForm{eType, fLevel, fAmp, fPhase, fFreq, nClamp};
    }

    int mfFatalCount() { return mfConsole().mfCount(eConsoleFatal); }
    bool mfFatalContains(const char* szText)
    {
        return mfConsole().mfContains(eConsoleFatal, szText);
    }

    CTestRenderer* mpRenderer = nullptr;
    SEffector* mpEffector = nullptr;
};
