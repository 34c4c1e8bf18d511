// The fog colour functions against a transcription of their one-vertex
// arithmetic: the same bytes on random batches of every size up to the
// buffer's, fog values inside and outside 0..1, infinite and not numbers
// among them (the truncation's out-of-range rule), products of more than 16
// bits, colours of every byte; and batches of fog in 0..1 alone, which the
// modulations take through a shorter form; in the eight-lane form where the
// processor has it, and in the four-lane form.
#include <cmath>
#include <cstdint>
#include <limits>

#include "RenderDll/Common/Eval/RenderEvalFogLanes.h"
#include "RenderDll/Common/World/WorldFog.h"
#include "tests/effects/RenderBufferTest.h"

namespace
{
int fRefTrunc(float f)
{
    if (!(f > -2147483648.0f && f < 2147483648.0f))
        return INT32_MIN;
    return static_cast<int>(f);
}

uint8_t fRefByte(float f) { return static_cast<uint8_t>(fRefTrunc(f)); }

class RenderEvalFogExact : public CRenderBufferTest
{
protected:
    uint32_t mfNext()
    {
        mnSeed = mnSeed * 1664525u + 1013904223u;
        return mnSeed >> 8;
    }

    // Fog in [0, 1] as fCalcFog_C gives it (1 - f in [0, 1] for every
    // vertex): the ends, the steps next to them and signed zeros among them.
    float mfUnitFog()
    {
        static const float kSpecial[] = {0.0f, -0.0f, 1.0f, 0.5f, 1.0f - 5.9604645e-8f, 5.9604645e-8f, 1e-30f,
                                         -1e-30f};
        const uint32_t n = mfNext();
        if (n % 4 == 0)
            return kSpecial[(n >> 4) % (sizeof(kSpecial) / sizeof(kSpecial[0]))];
        return static_cast<float>(n % 1000001) / 1000000.0f;
    }

    float mfFog()
    {
        if (mbUnitFog)
            return mfUnitFog();
        static const float kSpecial[] = {0.0f, 1.0f, -1.0f, 0.5f, 2.0f, -1e10f, 1e10f, 300.0f, -1000.0f, 1e5f,
                                         std::numeric_limits<float>::infinity(),
                                         -std::numeric_limits<float>::infinity(),
                                         std::numeric_limits<float>::quiet_NaN()};
        const uint32_t n = mfNext();
        if (n % 4 == 0)
            return kSpecial[(n >> 4) % (sizeof(kSpecial) / sizeof(kSpecial[0]))];
        return static_cast<float>(n % 30000) / 10000.0f - 1.0f;
    }

    // A batch of n vertices: fog values and colours in gRBOutColors and mIn.
    void mfBatch(int n)
    {
        gRBNumVerts = n;
        for (int i = 0; i < n; ++i)
        {
            gRBFog[i] = mfFog();
            const uint32_t c = mfNext();
            mIn[i] = SRBColor{{static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16),
                               static_cast<uint8_t>(mfNext())}};
            gRBOutColors[i] = mIn[i];
        }
        for (int i = n; i < TEST_MAX_VERTS; ++i)
            gRBOutColors[i] = PAST_BATCH;
    }

    // The colours after the batch are not written.
    void mfExpectPastBatchKept(int n, const char* szWhat)
    {
        for (int i = n; i < TEST_MAX_VERTS; ++i)
            EXPECT_EQ(gRBOutColors[i], PAST_BATCH) << szWhat << ", vertex " << i << " after the batch";
    }

    void mfRestore(int n)
    {
        for (int i = 0; i < n; ++i)
            gRBOutColors[i] = mIn[i];
    }

    // Every colour function on 240 batches against the one-vertex bytes.
    void mfCheckBatches()
    {
        SWorldFog Fog = {};
        Fog.mFogColor[0] = 0.25f;
        Fog.mFogColor[1] = 1.0f;
        Fog.mFogColor[2] = 0.7f;
        gRBCurFog = &Fog;
        for (int b = 0; b < 240; ++b)
        {
            const int n = 1 + b % TEST_MAX_VERTS;
            SCOPED_TRACE(testing::Message() << "batch " << b << " of " << n << mszForm);
            mfBatch(n);
            auto fClear = [](uint8_t c, float f) { return fRefByte(c * (1.0f - f)); };

            fModulateRGBAsByFog_C(gRBOutColors);
            mfExpectPastBatchKept(n, "RGBAs");
            for (int i = 0; i < n; ++i)
                for (int c = 0; c < 4; ++c)
                    EXPECT_EQ(gRBOutColors[i].mC[c], fClear(mIn[i].mC[c], gRBFog[i])) << "RGBAs, vertex " << i;

            mfRestore(n);
            fModulateColorsByFog_C(gRBOutColors);
            mfExpectPastBatchKept(n, "colours");
            for (int i = 0; i < n; ++i)
            {
                for (int c = 0; c < 3; ++c)
                    EXPECT_EQ(gRBOutColors[i].mC[c], fClear(mIn[i].mC[c], gRBFog[i])) << "colours, vertex " << i;
                EXPECT_EQ(gRBOutColors[i].mC[3], mIn[i].mC[3]) << "colours keep the alpha, vertex " << i;
            }

            mfRestore(n);
            fModulateAlphasByFog_C(gRBOutColors);
            mfExpectPastBatchKept(n, "alphas");
            for (int i = 0; i < n; ++i)
            {
                for (int c = 0; c < 3; ++c)
                    EXPECT_EQ(gRBOutColors[i].mC[c], mIn[i].mC[c]) << "alphas keep the colour, vertex " << i;
                EXPECT_EQ(gRBOutColors[i].mC[3], fClear(mIn[i].mC[3], gRBFog[i])) << "alphas, vertex " << i;
            }

            fEvalColorFromFog_C(gRBOutColors);
            mfExpectPastBatchKept(n, "from fog");
            for (int i = 0; i < n; ++i)
            {
                const float f = gRBFog[i] * 255.0f;
                for (int c = 0; c < 3; ++c)
                    EXPECT_EQ(gRBOutColors[i].mC[c], fRefByte(f * Fog.mFogColor[c])) << "from fog, vertex " << i;
                EXPECT_EQ(gRBOutColors[i].mC[3], 255) << "from fog, vertex " << i;
            }

            fEvalGreyOneMinusFog_C(gRBOutColors);
            mfExpectPastBatchKept(n, "grey");
            for (int i = 0; i < n; ++i)
            {
                const uint8_t nGrey = fRefByte((1.0f - gRBFog[i]) * 255.0f);
                EXPECT_EQ(gRBOutColors[i], (SRBColor{{nGrey, nGrey, nGrey, 255}})) << "grey, vertex " << i;
            }
        }
        gRBCurFog = nullptr;
    }

    static constexpr SRBColor PAST_BATCH = {{0xA5, 0x5A, 0xC3, 0x3C}};
    SRBColor mIn[TEST_MAX_VERTS] = {};
    bool mbUnitFog = false;
    const char* mszForm = "";
    uint32_t mnSeed = 1979;
};
}  // namespace

TEST_F(RenderEvalFogExact, ColourFunctionsGiveTheOneVertexBytes) { mfCheckBatches(); }

TEST_F(RenderEvalFogExact, FourLaneFormGivesTheOneVertexBytes)
{
    const bool bWide = gRBWideLanes;
    gRBWideLanes = false;
    mfCheckBatches();
    gRBWideLanes = bWide;
}

TEST_F(RenderEvalFogExact, FogInZeroToOneGivesTheOneVertexBytesInEitherForm)
{
    const bool bWide = gRBWideLanes;
    mbUnitFog = true;
    for (const bool bForm : {bWide, false})
    {
        mszForm = bForm ? ", eight lanes" : ", four lanes";
        gRBWideLanes = bForm;
        mfCheckBatches();
    }
    gRBWideLanes = bWide;
}

// Fog values at the edges of the modulations' short form (not numbers of
// either sign, signed zeros and infinities, values just past 0 and 1), each
// in a batch of fog in 0..1 at every vertex in turn, that vertex white: the
// modulations give the one-vertex bytes in either form.
TEST_F(RenderEvalFogExact, ModulationsAtTheShortFormsEdgesGiveTheOneVertexBytesInEitherForm)
{
    const float kInf = std::numeric_limits<float>::infinity(), kNaN = std::numeric_limits<float>::quiet_NaN();
    const float kEdges[] = {kNaN, -kNaN, -0.0f, 0.0f, 1.0f, kInf, -kInf, 1.00000012f, -5.9604645e-8f, -1e-30f,
                            -1.4e-45f, -0.5f, 2.0f, -1e10f, 1e10f, 0.99999994f};
    struct SModulation
    {
        void (*mpfModulate)(SRBColor*);
        int mnChannels;  // bit c: channel c is modulated, the others kept
        const char* mszName;
    } const kModulations[] = {{fModulateRGBAsByFog_C, 0xF, "RGBAs"},
                              {fModulateColorsByFog_C, 0x7, "colours"},
                              {fModulateAlphasByFog_C, 0x8, "alphas"}};
    const bool bWide = gRBWideLanes;
    for (const bool bForm : {bWide, false})
    {
        gRBWideLanes = bForm;
        for (const float fEdge : kEdges)
            for (int nAt = 0; nAt < TEST_MAX_VERTS; ++nAt)
                for (const SModulation& m : kModulations)
                {
                    gRBNumVerts = TEST_MAX_VERTS;
                    for (int i = 0; i < TEST_MAX_VERTS; ++i)
                    {
                        gRBFog[i] = i == nAt ? fEdge : static_cast<float>(i + 1) / (TEST_MAX_VERTS + 1);
                        mIn[i] = i == nAt ? SRBColor{{255, 255, 255, 255}}
                                          : SRBColor{{static_cast<uint8_t>(37 * i), 0x80, 0xFF, static_cast<uint8_t>(200 - i)}};
                        gRBOutColors[i] = mIn[i];
                    }
                    m.mpfModulate(gRBOutColors);
                    for (int i = 0; i < TEST_MAX_VERTS; ++i)
                        for (int c = 0; c < 4; ++c)
                        {
                            const uint8_t nWant =
                                m.mnChannels >> c & 1 ? fRefByte(mIn[i].mC[c] * (1.0f - gRBFog[i])) : mIn[i].mC[c];
                            EXPECT_EQ(gRBOutColors[i].mC[c], nWant)
                                << m.mszName << (bForm ? ", eight lanes" : ", four lanes") << ", fog " << fEdge
                                << " at vertex " << nAt << ", vertex " << i << ", channel " << c;
                        }
                }
    }
    gRBWideLanes = bWide;
}

// The grey of every byte and of the values next to the byte's range: fog
// with (1 - f) 255 a quarter and nine tenths past each whole value from -4 to
// 259, in batches of the buffer's size, in either form.
TEST_F(RenderEvalFogExact, GreyOneMinusFogGivesEveryByteInEitherForm)
{
    const bool bWide = gRBWideLanes;
    float Fogs[2 * 264];
    int nFogs = 0;
    for (int n = -4; n < 260; ++n)
        for (const float fPast : {0.25f, 0.9f})
            Fogs[nFogs++] = 1.0f - (static_cast<float>(n) + fPast) / 255.0f;
    for (const bool bForm : {bWide, false})
    {
        gRBWideLanes = bForm;
        for (int nFirst = 0; nFirst < nFogs; nFirst += TEST_MAX_VERTS)
        {
            gRBNumVerts = TEST_MAX_VERTS;
            for (int i = 0; i < TEST_MAX_VERTS; ++i)
                gRBFog[i] = Fogs[(nFirst + i) % nFogs];
            fEvalGreyOneMinusFog_C(gRBOutColors);
            for (int i = 0; i < TEST_MAX_VERTS; ++i)
            {
                const uint8_t nGrey = fRefByte((1.0f - gRBFog[i]) * 255.0f);
                EXPECT_EQ(gRBOutColors[i], (SRBColor{{nGrey, nGrey, nGrey, 255}}))
                    << (bForm ? "eight lanes" : "four lanes") << ", fog " << gRBFog[i];
            }
        }
    }
    gRBWideLanes = bWide;
}
