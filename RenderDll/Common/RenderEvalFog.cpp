// Per-vertex fog of the current fog volume, the generated fog layers'
// colours and the fog modulation of a layer's colours.
#include "RenderDll/Common/Render3D.h"
#include "RenderDll/Common/RenderEvalMath.h"

namespace
{
uint8_t fTimesClearness(uint8_t c, float f) { return fRBByte(c * (1.0f - f)); }
}  // namespace

void fCalcFog_C()
{
    SWorldFog* pFog = gRBCurFog;
    if (!pFog)
        return;
    if (pFog->mFogWave.meType != EWF_None)
    {
        float w = EvalWaveForm(&pFog->mFogWave);
        if (w < 1.0f)
            w = 1.0f;
        pFog->mfDistScale = pFog->mnFogAxis ? 2.0f / (w * w) : 1.0f / w;
    }
    const float q = pFog->mfDistScale;
    const float* n = pFog->mPlaneNormal;
    const float N[3] = {q * fRBDot(gObjAxes[0], n), q * fRBDot(gObjAxes[1], n),
                        q * fRBDot(gObjAxes[2], n)};
    const float d = q * (pFog->mfPlaneDist - fRBDot(gObjOrigin, n));
    const float e = fRBDot(N, gViewOrigin) - d;
    for (int i = 0; i < gRBNumVerts; ++i)
    {
        const float* v = gRBVerts[i].mXYZ;
        const float fDepth = fRBDot(N, v) - d;
        if (fDepth < 0.0f)
        {
            gRBFog[i] = 0.0f;
            continue;
        }
        const float D[3] = {gViewOrigin[0] - v[0], gViewOrigin[1] - v[1], gViewOrigin[2] - v[2]};
        const float fDist = FastSqrt(fRBDot(D, D));
        float f = e >= 0.0f ? (fDepth + e) * fDist * 0.5f
                            : fDepth * fDepth / (fDepth - e) * fDist * 0.5f;
        gRBFog[i] = f > 1.0f ? 1.0f : f;
    }
}

void fEvalFogColorAlpha_C(SRBColor* pOut)
{
    if (!gRBCurFog)
        return;
    const uint8_t* pColor = gRBCurFog->mColor;
    for (int i = 0; i < gRBNumVerts; ++i)
        pOut[i] = SRBColor{{pColor[0], pColor[1], pColor[2], fRBByte(gRBFog[i] * 255.0f)}};
}

void fEvalColorFromFog_C(SRBColor* pOut)
{
    if (!gRBCurFog)
        return;
    const float* pColor = gRBCurFog->mFogColor;
    for (int i = 0; i < gRBNumVerts; ++i)
    {
        const float f = gRBFog[i] * 255.0f;
        pOut[i] = SRBColor{
            {fRBByte(f * pColor[0]), fRBByte(f * pColor[1]), fRBByte(f * pColor[2]), 255}};
    }
}

void fEvalGreyOneMinusFog_C(SRBColor* pOut)
{
    for (int i = 0; i < gRBNumVerts; ++i)
    {
        const uint8_t nGrey = fRBByte((1.0f - gRBFog[i]) * 255.0f);
        pOut[i] = SRBColor{{nGrey, nGrey, nGrey, 255}};
    }
}

void fModulateColorsByFog_C(SRBColor* pOut)
{
    for (int i = 0; i < gRBNumVerts; ++i)
        for (int c = 0; c < 3; ++c)
            pOut[i].mC[c] = fTimesClearness(pOut[i].mC[c], gRBFog[i]);
}

void fModulateAlphasByFog_C(SRBColor* pOut)
{
    for (int i = 0; i < gRBNumVerts; ++i)
        pOut[i].mC[3] = fTimesClearness(pOut[i].mC[3], gRBFog[i]);
}

void fModulateRGBAsByFog_C(SRBColor* pOut)
{
    for (int i = 0; i < gRBNumVerts; ++i)
        for (uint8_t& c : pOut[i].mC)
            c = fTimesClearness(c, gRBFog[i]);
}
