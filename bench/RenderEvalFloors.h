// The floors of the computing per-vertex functions: the same math written
// once as one straight loop over plain arrays (one array per coordinate),
// which the compiler may vectorise.
#pragma once

#include <cstdint>
#include <vector>

struct SEvalFloorArrays
{
    explicit SEvalFloorArrays(int nVerts);

    int mnVerts;
    std::vector<float> mVX, mVY, mVZ;  // positions
    std::vector<float> mNX, mNY, mNZ;  // unit normals
    std::vector<float> mS, mT;         // texture coordinates
    std::vector<uint8_t> mR, mG, mB, mA;
};

void fFloorRotate(SEvalFloorArrays& A, float fSin, float fCos);
void fFloorTransform(SEvalFloorArrays& A, const float* pU, const float* pV, const float* pT);
void fFloorTurbulence(SEvalFloorArrays& A, const float* pSin, float fPhase, float fAmp);
void fFloorLightingDiffuse(SEvalFloorArrays& A, const float* pLightDir, const float* pDirected,
                           const float* pAmbient);
void fFloorLightingDiffuseSpecular(SEvalFloorArrays& A, const float* pEye, const float* pLightDir);
// The view's specular alpha plus nLights lights' terms (origin, squared
// radius), powers from pTable (nTableSize entries over 0 to 1).
void fFloorDynSpecular(SEvalFloorArrays& A, const float* pEye, const float* pLightDir, const float (*pOrigins)[3],
                       const float* pRadii, int nLights, const float* pTable, int nTableSize);
