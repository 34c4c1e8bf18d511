// Alpha generators of the per-vertex table: specular, object, wave, decay.
#include <cmath>

#include "RenderDll/Common/Render3D.h"
#include "RenderDll/Common/RenderEvalMath.h"
#include "RenderDll/Common/RenderVars.h"

namespace
{
// The specular power of p >= 0: from the table up to 1.0, by pow above.
float fSpecularValue(float p)
{
    if (p <= 1.0f)
        return gSpecularTable[fRBTrunc(p * (SPECULAR_TABLE_SIZE - 1))];
    return static_cast<float>(std::pow(p, r_Shininess.mfValue));
}

uint8_t fSpecularAlpha(float p)
{
    if (p < 0.0f)
        return 0;
    const int n = fRBTrunc(255.0f * fSpecularValue(p));
    return static_cast<uint8_t>(n > 255 ? 255 : n);
}

// Unit vector from vertex i to the eye.
void fToEye(int i, float* pOut)
{
    const float* v = gRBVerts[i].mXYZ;
    for (int k = 0; k < 3; ++k)
        pOut[k] = gViewOrigin[k] - v[k];
    fRBNormalize(pOut);
}

void fSetAlphas(SRBColor* pOut, uint8_t nAlpha)
{
    for (int i = 0; i < gRBNumVerts; ++i)
        pOut[i].mC[3] = nAlpha;
}
}  // namespace

void fAlphaGenSpecular_C(SRBColor* pOut)
{
    for (int i = 0; i < gRBNumVerts; ++i)
    {
        float R[3];
        fRBReflect(gRBNormals[i].mXYZ, gSpecularLightDir, R);
        float D[3];
        fToEye(i, D);
        pOut[i].mC[3] = fSpecularAlpha(fRBDot(D, R));
    }
}

void fAlphaGenDynSpecularLight_C(const float* pOrigin, float fRadius, SRBColor* pOut)
{
    // A light without range reaches nothing (and would divide by zero).
    if (!(fRadius > 0.0f))
        return;
    for (int i = 0; i < gRBNumVerts; ++i)
    {
        const float* v = gRBVerts[i].mXYZ;
        float D[3] = {pOrigin[0] - v[0], pOrigin[1] - v[1], pOrigin[2] - v[2]};
        const float q = fRBDot(D, D);
        if (q > fRadius)
            continue;
        fRBNormalize(D);
        const float a = (fRadius - q) / fRadius;
        float R[3];
        fRBReflect(gRBNormals[i].mXYZ, D, R);
        float E[3];
        fToEye(i, E);
        const float p = fRBDot(E, R);
        if (p < 0.0f)
            continue;
        const int n = pOut[i].mC[3] + fRBTrunc(fSpecularValue(p) * a * 255.0f);
        pOut[i].mC[3] = static_cast<uint8_t>(n > 255 ? 255 : n);
    }
}

void fAlphaGenDynSpecular_C(SRBColor* pOut)
{
    if (gViewDef.mnFlags & VDF_NOSPECULARALPHA)
        fSetAlphas(pOut, 0);
    else
        fAlphaGenSpecular_C(pOut);
    for (int l = 0; l < gNumActiveDLights && l < MAX_VIEW_LIGHTS; ++l)
    {
        const SDynLight* pLight = gViewLights[l];
        if (pLight)
            fAlphaGenDynSpecularLight_C(pLight->mObjOrigin, pLight->mfRadius, pOut);
    }
}

void fAlphaGenObject_C(SRBColor* pOut)
{
    if (gRBCurObject)
        fSetAlphas(pOut, gRBCurObject->mColor[3]);
}

void fAlphaGenOneMinusObject_C(SRBColor* pOut)
{
    if (gRBCurObject)
        fSetAlphas(pOut, static_cast<uint8_t>(255 - gRBCurObject->mColor[3]));
}

void fAlphaGenWave_C(SRBColor* pOut, SWaveForm* pWave)
{
    int n = fRBTrunc(EvalWaveForm(pWave) * 255.0f);
    n = n < 0 ? 0 : (n > 255 ? 255 : n);
    fSetAlphas(pOut, static_cast<uint8_t>(n));
}

void fAlphaGenVertDecay_C(SRBColor* pOut, int nStart, int nEnd, int nHeight)
{
    if (gRBNumVerts <= 0)
        return;
    float fTop = gRBVerts[0].mXYZ[2];
    for (int i = 1; i < gRBNumVerts; ++i)
        if (gRBVerts[i].mXYZ[2] > fTop)
            fTop = gRBVerts[i].mXYZ[2];
    const float fHeight = static_cast<int16_t>(nHeight);
    for (int i = 0; i < gRBNumVerts; ++i)
    {
        const float fBelow = fTop - gRBVerts[i].mXYZ[2];
        // A height of 0 is the limit of a sharp edge: full at the top only.
        float g = fHeight != 0.0f ? 1.0f - fBelow / fHeight : (fBelow > 0.0f ? 0.0f : 1.0f);
        if (g < 0.0f)
            g = 0.0f;
        pOut[i].mC[3] = fRBByte((nStart - nEnd) * g + nEnd);
    }
}

void EmptyFunc(SRBColor*, int, int, int) {}
