// Wave evaluation: table per type, index wrap and clamp, bad types.
#include "tests/effects/RenderBufferTest.h"

using RenderEvalWaves = CRenderBufferTest;

// The index is (phase + time * frequency) * 1024, wrapped to 0..1023, and the result is level +
// amplitude * entry. For the square wave, 1.0 * 0.75 gives entry 768, which holds -1, so 1 - 2 =
// -1.
TEST_F(RenderEvalWaves, TypesReadTheirTablesAtTheTimeIndex)
{
    struct SCase
    {
        EWF meType;
        float mfTime, mfPhase, mfFreq;
        float mfExpected;  // with level 1, amplitude 2
    } const kCases[] = {
        {EWF_Sin, 0.0f, 0.25f, 0.0f, 1.0f + 2.0f * 0.9999988f},  // entry 256
        {EWF_Sin, 7.5f, 0.25f, 0.0f, 1.0f + 2.0f * 0.9999988f},  // any time
        {EWF_Square, 1.0f, 0.0f, 0.75f, 1.0f - 2.0f},            // entry 768
        {EWF_Triangle, 0.0f, 0.125f, 0.0f, 1.0f + 2.0f * 0.5f},  // entry 128
        {EWF_SawTooth, 2.0f, 0.0f, 0.25f, 1.0f + 2.0f * 0.5f},   // entry 512
        {EWF_InverseSawTooth, 0.0f, 0.25f, 0.0f, 1.0f + 2.0f * 0.75f},
        {EWF_Hill, 0.0f, 0.0f, 1.0f, 1.0f},                       // entry 0
        {EWF_InverseHill, 0.0f, 0.0f, 0.0f, 1.0f + 2.0f},
        {EWF_SawTooth, -0.25f, 0.0f, 1.0f, 1.0f + 2.0f * 0.75f},  // -256 wraps to 768
    };
    for (const SCase& c : kCases)
    {
        gTime = c.mfTime;
        SWaveForm w = mfWave(c.meType, 1.0f, 2.0f, c.mfPhase, c.mfFreq);
        EXPECT_NEAR(c.mfExpected, EvalWaveForm(&w), 1e-5f) << "type " << c.meType;
        // EvalWaveForm takes the time from gTime, EvalWaveForm2 from its argument; with equal
        // times both must agree.
        EXPECT_NEAR(c.mfExpected, EvalWaveForm2(&w, c.mfTime), 1e-5f) << "type " << c.meType;
    }
    EXPECT_EQ(0, mfFatalCount());
}

// With the clamp flag, time 1.5 gives index 1536, held at 1023; without it 1536 wraps to 512,
// which reads 0.5. A negative index is held at 0.
TEST_F(RenderEvalWaves, ClampedIndexSaturatesInsteadOfWrapping)
{
    SWaveForm w = mfWave(EWF_SawTooth, 0.0f, 1.0f, 0.0f, 1.0f, 1);
    EXPECT_NEAR(1023 / 1024.0f, EvalWaveForm2(&w, 1.5f), 1e-6f);  // past one period: last entry
    EXPECT_NEAR(0.0f, EvalWaveForm2(&w, -0.5f), 1e-6f);
    // This index is far beyond 32 bits, so the limit must also hold for values an int cannot
    // represent.
    EXPECT_NEAR(1023 / 1024.0f, EvalWaveForm2(&w, 1e12f), 1e-6f);
    w.mnClamp = 0;
    EXPECT_NEAR(0.5f, EvalWaveForm2(&w, 1.5f), 1e-6f);
    // EvalWaveForm ignores the flag.
    w.mnClamp = 1;
    gTime = 1.5f;
    EXPECT_NEAR(0.5f, EvalWaveForm(&w), 1e-6f);
}

// The result is exactly 1, not the level 5 of the wave, and each function reports under its own
// name.
TEST_F(RenderEvalWaves, BadTypesReportAndGiveOne)
{
    struct SCase
    {
        int mnType;
        const char* mszWave;
        const char* mszWave2;
    } const kCases[] = {
        {EWF_None, "EvalWaveForm called with 'EWF_None' in Effector 'test/effector'\n",
         "EvalWaveForm2 called with 'EWF_None' in Effector 'test/effector'\n"},
        {8, "EvalWaveForm: bad EWF '8' in Effector 'test/effector'\n",
         "EvalWaveForm2: bad EWF '8' in Effector 'test/effector'\n"},
    };
    for (const SCase& c : kCases)
    {
        // Messages of the previous case must go first, or they could satisfy the searches below.
        mfConsole().mfClear();
        SWaveForm w = mfWave(static_cast<EWF>(c.mnType), 5.0f, 3.0f, 0.1f, 1.0f);
        EXPECT_EQ(1.0f, EvalWaveForm(&w));
        EXPECT_EQ(1.0f, EvalWaveForm2(&w, 0.5f));
        EXPECT_TRUE(mfFatalContains(c.mszWave));
        EXPECT_TRUE(mfFatalContains(c.mszWave2));
    }
}
