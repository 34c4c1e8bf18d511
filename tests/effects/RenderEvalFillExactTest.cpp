// The constant colour and alpha generators on batches of every size up to
// the buffer's: every colour (or only every alpha) of the batch set, the
// other channels and the colours past the batch as they were.
#include <cstdint>
#include <cstring>

#include "tests/effects/RenderBufferTest.h"

namespace
{
class RenderEvalFillExact : public CRenderBufferTest
{
protected:
    // Colours of every byte in all of the buffer; a batch of n.
    void mfBatch(int n)
    {
        gRBNumVerts = n;
        for (int i = 0; i < TEST_MAX_VERTS; ++i)
        {
            mnSeed = mnSeed * 1664525u + 1013904223u;
            const uint32_t c = mnSeed;
            mIn[i] = SRBColor{{static_cast<uint8_t>(c >> 24), static_cast<uint8_t>(c >> 16),
                               static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)}};
            gRBOutColors[i] = mIn[i];
        }
    }

    // Colours 0 to n - 1 Expected(input), the rest untouched.
    template <class TfExpected>
    void mfExpect(int n, const char* szWhat, TfExpected fExpected)
    {
        for (int i = 0; i < TEST_MAX_VERTS; ++i)
            EXPECT_EQ(gRBOutColors[i], i < n ? fExpected(mIn[i]) : mIn[i]) << szWhat << ", colour " << i;
    }

    SRBColor mIn[TEST_MAX_VERTS] = {};
    uint32_t mnSeed = 77;
    CCObject mObject;
};
}  // namespace

TEST_F(RenderEvalFillExact, EveryColourOfTheBatchAndNoOther)
{
    const uint8_t kColor[4] = {10, 20, 30, 40};
    std::memcpy(mObject.mColor, kColor, 4);
    gRBCurObject = &mObject;
    SWaveForm Wave = {};
    Wave.meType = EWF_Sin;
    Wave.mfLevel = 0.5f;
    for (int n = 0; n < TEST_MAX_VERTS; ++n)
    {
        SCOPED_TRACE(testing::Message() << "batch of " << n);
        auto fAlpha = [](uint8_t a) { return [a](SRBColor c) { return c.mC[3] = a, c; }; };
        auto fAll = [](SRBColor Color) { return [Color](SRBColor) { return Color; }; };
        mfBatch(n);
        fAlphaGenObject_C(gRBOutColors);
        mfExpect(n, "alpha of the object", fAlpha(40));
        mfBatch(n);
        fAlphaGenOneMinusObject_C(gRBOutColors);
        mfExpect(n, "one minus the object's alpha", fAlpha(215));
        mfBatch(n);
        fAlphaGenWave_C(gRBOutColors, &Wave);
        mfExpect(n, "alpha of the wave", fAlpha(127));
        mfBatch(n);
        fRGBGenObject_C(gRBOutColors);
        mfExpect(n, "colour of the object", fAll(SRBColor{{10, 20, 30, 40}}));
        mfBatch(n);
        fRGBGenOneMinusObject_C(gRBOutColors);
        mfExpect(n, "one minus the object's colour", fAll(SRBColor{{245, 235, 225, 215}}));
        mfBatch(n);
        fRGBGenWave_C(gRBOutColors, &Wave);
        mfExpect(n, "grey of the wave", fAll(SRBColor{{127, 127, 127, 255}}));
    }
    gRBCurObject = nullptr;
}
