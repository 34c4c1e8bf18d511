// The dynamic specular alphas, taken vertex after vertex, against their
// definition: the view's specular alphas, then each active light added by
// fAlphaGenDynSpecularLight_C in turn. Random batches, lights in and out of
// range, lights without range, the no-specular view flag.
#include <cstdint>

#include "tests/effects/RenderBufferTest.h"

namespace
{
// Fills the global vertex, normal, colour and view inputs with pseudo-random values. The seed is a
// member, so each test starts at 12345 and a failing batch number stands for the same data on each
// run.
class RenderEvalSpecularSum : public CRenderBufferTest
{
protected:
    float mfRandom(float fLow, float fHigh)
    {
        mnSeed = mnSeed * 1664525u + 1013904223u;
        // The shift leaves 24 bits, which a float holds exactly; divided by 2^24 they give a
        // fraction from 0 to just below 1.
        return fLow + (fHigh - fLow) * static_cast<float>(mnSeed >> 8) / 16777216.0f;
    }
    void mfRandomBatch()
    {
        for (int i = 0; i < TEST_MAX_VERTS; ++i)
        {
            for (int k = 0; k < 3; ++k)
            {
                gRBVerts[i].mXYZ[k] = mfRandom(-20.0f, 20.0f);
                gRBNormals[i].mXYZ[k] = mfRandom(-1.0f, 1.0f);
            }
            gRBOutColors[i] = SRBColor{{1, 2, 3, static_cast<uint8_t>(mfRandom(0.0f, 255.0f))}};
        }
        gRBNumVerts = TEST_MAX_VERTS;
        for (int k = 0; k < 3; ++k)
        {
            gViewOrigin[k] = mfRandom(-40.0f, 40.0f);
            gSpecularLightDir[k] = mfRandom(-1.0f, 1.0f);
        }
    }
    uint32_t mnSeed = 12345;
};
}  // namespace

TEST_F(RenderEvalSpecularSum, EqualsTheViewTermThenEachLightInTurn)
{
    r_Shininess.mfValue = 6.0f;
    RB_BuildSpecularTable();
    SDynLight Lights[5] = {};
    for (int nBatch = 0; nBatch < 40; ++nBatch)
    {
        SCOPED_TRACE(nBatch);
        mfRandomBatch();
        gViewDef.mnFlags = nBatch % 3 == 0 ? VDF_NOSPECULARALPHA : 0;
        for (int l = 0; l < 5; ++l)
        {
            for (int k = 0; k < 3; ++k)
                Lights[l].mObjOrigin[k] = mfRandom(-30.0f, 30.0f);
            Lights[l].mfRadius = l == 2 ? 0.0f : mfRandom(10.0f, 2000.0f);
            // Slot 4 is null although the active count is 5, so the function under test has to
            // pass over an empty slot. The reference loop stops at 4 for that reason. Slot 2 has
            // radius 0 and stays in both sums.
            gViewLights[l] = l == 4 ? nullptr : &Lights[l];
        }
        gNumActiveDLights = 5;

        SRBColor Expected[TEST_MAX_VERTS];
        if (gViewDef.mnFlags & VDF_NOSPECULARALPHA)
            for (SRBColor& c : Expected)
                c.mC[3] = 0;
        else
            fAlphaGenSpecular_C(Expected);
        for (int l = 0; l < 4; ++l)
            fAlphaGenDynSpecularLight_C(Lights[l].mObjOrigin, Lights[l].mfRadius, Expected);

        // The output still holds random alphas from mfRandomBatch, so an old value that leaked
        // into the sum would show. Equality is exact on bytes: rounding and limiting must match
        // the light-by-light reference.
        fAlphaGenDynSpecular_C(gRBOutColors);
        for (int i = 0; i < TEST_MAX_VERTS; ++i)
            EXPECT_EQ(gRBOutColors[i].mC[3], Expected[i].mC[3]) << "vertex " << i;
    }
}
