// Vertex deformations on hand-checked vertices.
#include "tests/effects/RenderBufferTest.h"

namespace
{
// The deforms move gRBVerts in place, so a test sets its vertices again before each further call;
// otherwise the shifts would add up.
class RenderEvalDeforms : public CRenderBufferTest
{
protected:
    void mfExpectPos(int i, float x, float y, float z, float fTolerance = 1e-4f)
    {
        EXPECT_NEAR(x, gRBVerts[i].mXYZ[0], fTolerance) << "vertex " << i;
        EXPECT_NEAR(y, gRBVerts[i].mXYZ[1], fTolerance) << "vertex " << i;
        EXPECT_NEAR(z, gRBVerts[i].mXYZ[2], fTolerance) << "vertex " << i;
    }
    // fSpread scales a vertex's coordinate sum into a position in the 1024-entry wave table: a sum
    // of 25 with 0.01 lands on entry 256.
    static SEfDeform mfDeform(int nType, SWaveForm w, float fSpread = 0.01f)
    {
        return SEfDeform{nType, w, fSpread};
    }
};
}  // namespace

TEST_F(RenderEvalDeforms, WaveWithoutFrequencyMovesAllVerticesAlike)
{
    r_WaveScale.mfValue = 0.5f;
    // Phase 0.25 reads entry 256, where all three shapes are expected to be 1, so one set of
    // results serves them all.
    for (EWF eType : {EWF_Sin, EWF_Square, EWF_Triangle})
    {
        // The second vertex has another position and normal: it must move by the same 2, but along
        // its own x axis, from 5 to 7.
        mfSetVerts({{{0, 0, 0}, {0, 0, 1}, 0}, {{5, 7, 0}, {1, 0, 0}, 0}});
        SEfDeform d = mfDeform(EDEF_Wave, mfWave(eType, 1.0f, 2.0f, 0.25f, 0.0f));
        fWaveDeform_C(&d);
        // (sin[256] + level) x amp x r_WaveScale = (1 + 1) x 2 x 0.5.
        mfExpectPos(0, 0, 0, 2.0f);
        mfExpectPos(1, 7.0f, 7, 0);
    }
}

TEST_F(RenderEvalDeforms, WaveSpreadsAlongTheVertexSum)
{
    mfSetVerts({{{0, 0, 0}, {0, 0, 1}, 0}, {{10, 10, 5}, {0, 0, 1}, 0}});
    SEfDeform d = mfDeform(EDEF_Wave, mfWave(EWF_Sin, 0.5f, 1.0f, 0.0f, 1.0f));
    fWaveDeform_C(&d);  // k = 0 and 25 x 0.01 x 1024 = 256
    mfExpectPos(0, 0, 0, 0.5f);
    // The sine is 1 at entry 256, so the shift is 1 + 0.5 and z goes from 5 to 6.5. Vertex 0 reads
    // entry 0 and moves by the level alone.
    mfExpectPos(1, 10, 10, 6.5f);

    // Square: no per-vertex term; time 0.75 reads entry 768 (-1).
    gTime = 0.75f;
    mfSetVerts({{{0, 0, 0}, {0, 0, 1}, 0}, {{10, 10, 5}, {0, 0, 1}, 0}});
    d.mWave.meType = EWF_Square;
    fWaveDeform_C(&d);
    mfExpectPos(0, 0, 0, -0.5f);
    // Both vertices move by -1 + 0.5 = -0.5, although their coordinate sums differ.
    mfExpectPos(1, 10, 10, 4.5f);
}

TEST_F(RenderEvalDeforms, InvalidWaveReportsAndMovesNothing)
{
    mfSetVerts({{{1, 2, 3}, {0, 0, 1}, 0}});
    SEfDeform d = mfDeform(EDEF_Wave, mfWave(EWF_SawTooth, 1.0f, 1.0f, 0.0f, 0.0f));
    fWaveDeform_C(&d);
    mfExpectPos(0, 1, 2, 3);
    EXPECT_TRUE(mfFatalContains(
        "ERROR: fWaveDeform_C called with invalid function '4' in Effector 'test/effector'\n"));
}

TEST_F(RenderEvalDeforms, EdgeVerticesStayWithNoDeformEdges)
{
    struct SCase
    {
        void (*mpfDeform)(SEfDeform*);
        bool mbKeepsEdges;
    } const kCases[] = {{fWaveDeform_C, true},
                        {fBulgeDeform_C, true},
                        {fSqueezeDeform_C, true},
                        {fFromCenterDeform_C, false}};
    // With this flag set, a vertex whose mnEdge is nonzero stays put in three of the deforms;
    // fFromCenterDeform_C moves it all the same.
    mpEffector->mnFlags |= EF_NODEFORMEDGES;
    for (const SCase& c : kCases)
    {
        mfSetVerts({{{0, 0, 1}, {0, 0, 1}, 0}, {{0, 0, 1}, {0, 0, 1}, 1}});
        // Every deform moves by 2 here: table entry 0 (sin 0) x 1 + 2.
        SEfDeform d = mfDeform(EDEF_Wave, mfWave(EWF_Sin, 2.0f, 1.0f, 0.0f, 0.0f), 0.0f);
        // The function is called directly, so the EDEF_Wave in d does not choose the deform. For
        // the push from the centre, the centre is the origin after the reset, and the vertex at z
        // = 1 therefore moves along +z like the others.
        c.mpfDeform(&d);
        mfExpectPos(0, 0, 0, 3.0f);
        mfExpectPos(1, 0, 0, c.mbKeepsEdges ? 1.0f : 3.0f);
    }
    // Without the flag the edge mark has no effect, and the squeeze moves the vertex from 1 to 3.
    mpEffector->mnFlags &= ~EF_NODEFORMEDGES;
    mfSetVerts({{{0, 0, 1}, {0, 0, 1}, 1}});
    SEfDeform d = mfDeform(EDEF_Squeeze, mfWave(EWF_Sin, 2.0f, 0.0f, 0.0f, 0.0f));
    fSqueezeDeform_C(&d);
    mfExpectPos(0, 0, 0, 3.0f);
}

TEST_F(RenderEvalDeforms, BulgeAddsTheBaseCoordinates)
{
    mfSetVerts({{{0, 0, 0}, {0, 1, 0}, 0}, {{0, 0, 0}, {0, 1, 0}, 0}});
    gRBTexCoords0[0] = SRBTexCoord{20.0f, 5.0f};  // 25 x 0.01 -> entry 256
    gRBTexCoords0[1] = SRBTexCoord{0.0f, 0.0f};
    // The wave type is EWF_None, yet a sine is expected: 1 x 2 + 0.5 = 2.5 at entry 256 and 0.5 at
    // entry 0. Position and normal are the same for both vertices, so the difference comes from
    // the texture coordinates.
    SEfDeform d = mfDeform(EDEF_Bulge, mfWave(EWF_None, 0.5f, 2.0f, 0.0f, 1.0f));
    fBulgeDeform_C(&d);
    mfExpectPos(0, 0, 2.5f, 0);
    mfExpectPos(1, 0, 0.5f, 0);
}

TEST_F(RenderEvalDeforms, FromCenterPushesAwayFromTheCentreOverTheObjectsLife)
{
    gRBDeformCenter[0] = 1.0f;
    // Vertex 0 is (3, 4, 0) from the centre, a distance of 5, which gives the direction (0.6, 0.8,
    // 0). Vertex 1 has distance 0 and thus no direction to move in. The normals play no part.
    mfSetVerts({{{4, 4, 0}, {0, 0, 1}, 0}, {{1, 0, 0}, {0, 0, 1}, 0}});
    CCObject Object = {};
    Object.mfSpawnTime = 10.0f;
    gRBCurObject = &Object;
    gTime = 10.5f;  // half a period after the spawn: saw tooth 0.5, x 4
    SEfDeform d = mfDeform(EDEF_FromCenter, mfWave(EWF_SawTooth, 0.0f, 4.0f, 0.0f, 1.0f, 1));
    fFromCenterDeform_C(&d);
    mfExpectPos(0, 4 + 0.6f * 2, 4 + 0.8f * 2, 0, 2e-3f);  // direction (0.6, 0.8, 0)
    mfExpectPos(1, 1, 0, 0);                                 // at the centre: not moved
    // Without an object the life starts at time 0: clamped past the period.
    gRBCurObject = nullptr;
    // The age is now 10.5 periods. The clamp holds the wave at its last entry, 1023 / 1024,
    // instead of wrapping round to 0.5, so the push is just under 4.
    mfSetVerts({{{1, 0, 3}, {0, 0, 1}, 0}});
    fFromCenterDeform_C(&d);
    mfExpectPos(0, 1, 0, 3 + 4 * 1023 / 1024.0f, 2e-3f);
}
