#include "Core/Fatal.h"
#include "Geometry/MathLib.h"

int NormalToIndex(const float* pVec)
{
    if (!pVec)
        return 0;
    float fBest = 0.0f;
    int nIndex = 0;
    for (int i = 0; i < NORMAL_TABLE_SIZE; ++i)
    {
        const float* pRow = gNormalTable[i];
        // Compared as stored, so equal dot products keep the first row.
        const float fDot = static_cast<float>(static_cast<double>(pRow[0]) * pVec[0] +
                                              static_cast<double>(pRow[1]) * pVec[1] +
                                              static_cast<double>(pRow[2]) * pVec[2]);
        if (fDot > fBest)
        {
            fBest = fDot;
            nIndex = i;
        }
    }
    return nIndex;
}

int BoxPlaneSide(const float* pMins, const float* pMaxs, const SPlane* pPlane)
{
    if (pPlane->mnType < PLANE_ANY)
    {
        const int nAxis = pPlane->mnType;
        if (pPlane->mfDist <= pMins[nAxis])
            return BOX_FRONT;
        if (pPlane->mfDist >= pMaxs[nAxis])
            return BOX_BACK;
        return BOX_ACROSS;
    }

    // The corner nearest along the normal and the one farthest behind.
    double dNear = 0.0;
    double dFar = 0.0;
    for (int i = 0; i < 3; ++i)
    {
        const bool bNegative = (pPlane->mnSignBits >> i) & 1;
        const double dNormal = pPlane->mNormal[i];
        dNear += dNormal * (bNegative ? pMins[i] : pMaxs[i]);
        dFar += dNormal * (bNegative ? pMaxs[i] : pMins[i]);
    }

    int nSides = 0;
    if (dNear >= pPlane->mfDist)
        nSides = BOX_FRONT;
    if (dFar < pPlane->mfDist)
        nSides |= BOX_BACK;
    if (nSides == 0)
        fAssertReport("sides != 0", "Geometry\\MathLib", 695);
    return nSides;
}

int PlaneAxisType(const float* pNormal)
{
    if (pNormal[0] == 1.0f)
        return PLANE_X;
    if (pNormal[1] == 1.0f)
        return PLANE_Y;
    if (pNormal[2] == 1.0f)
        return PLANE_Z;
    return PLANE_ANY;
}

void PlaneSignBits(SPlane* pPlane)
{
    uint8_t nBits = 0;
    for (int i = 0; i < 3; ++i)
    {
        if (!(pPlane->mNormal[i] >= 0.0f))
            nBits |= static_cast<uint8_t>(1 << i);
    }
    pPlane->mnSignBits = nBits;
}
