// Wave evaluation shared by effectors, fog, particles and deformations.
#include "Core/HostTable.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "RenderDll/Common/Eval/RenderEvalMath.h"

namespace
{
// Table value of the wave type at index i; bReported after a bad type.
float fWaveValue(int nType, int i, const char* szCaller, bool& bReported)
{
    switch (nType)
    {
    case EWF_Sin: return gSinTable[i];
    case EWF_Square: return gSquareTable[i];
    case EWF_Triangle: return gTriangleTable[i];
    case EWF_SawTooth: return gSawToothTable[i];
    case EWF_InverseSawTooth: return gInverseSawToothTable[i];
    case EWF_Hill: return gHillTable[i];
    // There is no table of its own for this type; it mirrors the hill within 0..1.
    case EWF_InverseHill: return 1.0f - gHillTable[i];
    case EWF_None:
        gHost.mConsole->mfFatal("%s called with 'EWF_None' in Effector '%s'\n", szCaller,
                                fRBEffectorName());
        break;
    default:
        gHost.mConsole->mfFatal("%s: bad EWF '%d' in Effector '%s'\n", szCaller, nType,
                                fRBEffectorName());
        break;
    }
    // Reached only from the two error cases, when mfFatal returns.
    bReported = true;
    return 1.0f;
}

float fEvaluate(const SWaveForm* pWave, int nIndex, const char* szCaller)
{
    bool bReported = false;
    const float fValue = fWaveValue(pWave->meType, nIndex, szCaller, bReported);
    // After an error the result is a plain 1.0, without amplitude and level. Otherwise table value
    // 1 with amplitude 0.5 and level 2 gives 2.5.
    return bReported ? 1.0f : fValue * pWave->mfAmp + pWave->mfLevel;
}
}  // namespace

float EvalWaveForm(SWaveForm* pWave)
{
    // Time times frequency plus phase counts whole waves; the table size turns that into table
    // steps.
    const int i = fRBWaveIndex((gTime * pWave->mfFreq + pWave->mfPhase) * WAVE_TABLE_SIZE);
    return fEvaluate(pWave, i, "EvalWaveForm");
}

float EvalWaveForm2(SWaveForm* pWave, float fTime)
{
    const float fIndex = (fTime * pWave->mfFreq + pWave->mfPhase) * WAVE_TABLE_SIZE;
    int i;
    // A clamped wave runs once and then holds its last entry, and before its start it holds the
    // first. With 1024 steps, frequency 1 and phase 0, time 0.5 reads entry 512 and time 1.5 entry
    // 1023.
    if (pWave->mnClamp)
    {
        const int32_t n = fRBTrunc(fIndex);
        // A value outside the int range saturates to its own side.
        i = (n == INT32_MIN && fIndex > 0.0f) || n > WAVE_TABLE_MASK ? WAVE_TABLE_MASK
            : n < 0 ? 0 : n;
    }
    else
        i = fRBWaveIndex(fIndex);
    return fEvaluate(pWave, i, "EvalWaveForm2");
}
