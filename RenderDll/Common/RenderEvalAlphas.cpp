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

// The specular alpha of vertex i for the view's specular direction, with
// its eye vector E.
uint8_t fStaticSpecular(int i, const float* E)
{
    float R[3];
    fRBReflect(gRBNormals[i].mXYZ, gSpecularLightDir, R);
    return fSpecularAlpha(fRBDot(E, R));
}

// One light's term added to alpha n of vertex i; fRadius > 0. The eye
// vector E is found on first need (*pbHaveE tells whether it is there).
int fAddLightSpecular(int i, float* E, bool* pbHaveE, const float* pOrigin, float fRadius, int n)
{
    const float* v = gRBVerts[i].mXYZ;
    float D[3] = {pOrigin[0] - v[0], pOrigin[1] - v[1], pOrigin[2] - v[2]};
    const float q = fRBDot(D, D);
    if (q > fRadius)
        return n;
    fRBNormalize(D);
    const float a = (fRadius - q) / fRadius;
    float R[3];
    fRBReflect(gRBNormals[i].mXYZ, D, R);
    if (!*pbHaveE)
    {
        fToEye(i, E);
        *pbHaveE = true;
    }
    const float p = fRBDot(E, R);
    if (p < 0.0f)
        return n;
    n += fRBTrunc(fSpecularValue(p) * a * 255.0f);
    return n > 255 ? 255 : n;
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
        float E[3];
        fToEye(i, E);
        pOut[i].mC[3] = fStaticSpecular(i, E);
    }
}

void fAlphaGenDynSpecularLight_C(const float* pOrigin, float fRadius, SRBColor* pOut)
{
    // A light without range reaches nothing (and would divide by zero).
    if (!(fRadius > 0.0f))
        return;
    for (int i = 0; i < gRBNumVerts; ++i)
    {
        float E[3];
        bool bHaveE = false;
        pOut[i].mC[3] = static_cast<uint8_t>(fAddLightSpecular(i, E, &bHaveE, pOrigin, fRadius, pOut[i].mC[3]));
    }
}

// The sum fAlphaGenDynSpecularLight_C makes light after light, taken vertex
// after vertex so that each eye vector is found at most once.
void fAlphaGenDynSpecular_C(SRBColor* pOut)
{
    const SDynLight* pLights[MAX_VIEW_LIGHTS];
    int nLights = 0;
    for (int l = 0; l < gNumActiveDLights && l < MAX_VIEW_LIGHTS; ++l)
        if (gViewLights[l] && gViewLights[l]->mfRadius > 0.0f)
            pLights[nLights++] = gViewLights[l];
    const bool bStatic = !(gViewDef.mnFlags & VDF_NOSPECULARALPHA);
    for (int i = 0; i < gRBNumVerts; ++i)
    {
        float E[3];
        bool bHaveE = bStatic;
        if (bStatic)
            fToEye(i, E);
        int n = bStatic ? fStaticSpecular(i, E) : 0;
        for (int l = 0; l < nLights; ++l)
            n = fAddLightSpecular(i, E, &bHaveE, pLights[l]->mObjOrigin, pLights[l]->mfRadius, n);
        pOut[i].mC[3] = static_cast<uint8_t>(n);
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
