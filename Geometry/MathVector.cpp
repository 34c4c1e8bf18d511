/*
 * Vector helpers on three floats, with intermediate sums in doubles, and a power-of-two rounding
 * for integers. RotateAroundAxis is the longest path: MakePerpendicular projects a coordinate axis
 * onto the plane across the direction, a frame is built from the result, and Mat3Multiply turns
 * that frame into a rotation matrix.
 */
#include <cmath>

#include "Geometry/MathLib.h"

namespace
{
constexpr double PI = 3.141592653589793;

// The casts come before the products, so neither the products nor their sum is rounded to float.
double fDot(const float* pA, const float* pB)
{
    return static_cast<double>(pA[0]) * pB[0] + static_cast<double>(pA[1]) * pB[1] +
           static_cast<double>(pA[2]) * pB[2];
}
}  // namespace

SVec3& SVec3::mfSet(float fX, float fY, float fZ)
{
    x = fX;
    y = fY;
    z = fZ;
    return *this;
}

int SVec3::mfNormalize()
{
    const double dSquared = fDot(*this, *this);
    // Vectors shorter than 0.0001 stay unchanged and give 0. Written as a negated test so that a
    // NaN length is refused too.
    if (!(dSquared >= 1e-8))
        return 0;
    const double dInverse = 1.0 / std::sqrt(dSquared);
    x = static_cast<float>(x * dInverse);
    y = static_cast<float>(y * dInverse);
    z = static_cast<float>(z * dInverse);
    return 1;
}

double VectorLength(const float* pVec)
{
    return std::sqrt(fDot(pVec, pVec));
}

void ProjectPointOnPlane(float* pOut, const float* pPoint, const float* pNormal)
{
    // The offset along the normal is (n . p) / (n . n) times n itself, so a
    // normal of any length gives the same foot point.
    const double dAlong = fDot(pNormal, pPoint) / fDot(pNormal, pNormal);
    for (int i = 0; i < 3; ++i)
        pOut[i] = static_cast<float>(pPoint[i] - dAlong * pNormal[i]);
}

// Starts from the axis on which pVec has its smallest component, as that one is furthest from
// parallel. For (0, 0, 1) the first zero wins, so the x axis is projected and (1, 0, 0) results.
// pVec must not be zero.
void MakePerpendicular(float* pOut, const float* pVec)
{
    int nAxis = 0;
    double dSmallest = 1.0;
    for (int i = 0; i < 3; ++i)
    {
        if (std::fabs(pVec[i]) < dSmallest)
        {
            nAxis = i;
            dSmallest = std::fabs(pVec[i]);
        }
    }
    float Axis[3] = {0.0f, 0.0f, 0.0f};
    Axis[nAxis] = 1.0f;
    ProjectPointOnPlane(pOut, Axis, pVec);
    const double dLength = VectorLength(pOut);
    if (dLength != 0.0)
    {
        for (int i = 0; i < 3; ++i)
            pOut[i] = static_cast<float>(pOut[i] / dLength);
    }
}

// pDir must have unit length, since the frame's transpose serves as its inverse. Turning (1, 0, 0)
// by 90 degrees around (0, 0, 1) gives about (0, 1, 0). pOut must not be pPoint, which is read in
// full for each component written.
void RotateAroundAxis(float* pOut, const float* pDir, const float* pPoint, float fDegrees)
{
    float Right[3];
    MakePerpendicular(Right, pDir);
    const float Up[3] = {
        static_cast<float>(static_cast<double>(Right[1]) * pDir[2] - static_cast<double>(Right[2]) * pDir[1]),
        static_cast<float>(static_cast<double>(Right[2]) * pDir[0] - static_cast<double>(Right[0]) * pDir[2]),
        static_cast<float>(static_cast<double>(Right[0]) * pDir[1] - static_cast<double>(Right[1]) * pDir[0]),
    };

    // Columns: right, up, direction.
    float Frame[9];
    float FrameT[9];
    for (int i = 0; i < 3; ++i)
    {
        Frame[3 * i + 0] = Right[i];
        Frame[3 * i + 1] = Up[i];
        Frame[3 * i + 2] = pDir[i];
        FrameT[0 + i] = Right[i];
        FrameT[3 + i] = Up[i];
        FrameT[6 + i] = pDir[i];
    }

    const double dRadians = fDegrees * PI * 0.005555555555555556;
    const float fCos = static_cast<float>(std::cos(dRadians));
    const float fSin = static_cast<float>(std::sin(dRadians));
    const float Turn[9] = {fCos, fSin, 0.0f, -fSin, fCos, 0.0f, 0.0f, 0.0f, 1.0f};

    float Temp[9];
    float Rotation[9];
    Mat3Multiply(Frame, Turn, Temp);
    Mat3Multiply(Temp, FrameT, Rotation);
    for (int i = 0; i < 3; ++i)
        pOut[i] = static_cast<float>(fDot(&Rotation[3 * i], pPoint));
}

// Angles are pitch, yaw and roll in degrees, and a null output is skipped. Zero angles give
// forward (1, 0, 0), right (0, -1, 0) and up (0, 0, 1); a positive pitch tips forward towards
// negative z.
void AnglesToAxes(const float* pAngles, float* pForward, float* pRight, float* pUp)
{
    constexpr double DEG_TO_RAD = 0.017453292519943295;
    const double dPitch = pAngles[0] * DEG_TO_RAD;
    const double dYaw = pAngles[1] * DEG_TO_RAD;
    const double dRoll = pAngles[2] * DEG_TO_RAD;
    const double sp = std::sin(dPitch), cp = std::cos(dPitch);
    const double sy = std::sin(dYaw), cy = std::cos(dYaw);
    const double sr = std::sin(dRoll), cr = std::cos(dRoll);

    if (pForward)
    {
        pForward[0] = static_cast<float>(cp * cy);
        pForward[1] = static_cast<float>(cp * sy);
        pForward[2] = static_cast<float>(-sp);
    }
    if (pRight)
    {
        pRight[0] = static_cast<float>(cr * sy - sr * sp * cy);
        pRight[1] = static_cast<float>(-(sr * sp * sy + cr * cy));
        pRight[2] = static_cast<float>(-sr * cp);
    }
    if (pUp)
    {
        pUp[0] = static_cast<float>(cr * sp * cy + sr * sy);
        pUp[1] = static_cast<float>(cr * sp * sy - sr * cy);
        pUp[2] = static_cast<float>(cr * cp);
    }
}

// Powers of two come back unchanged and values below 1 give 0. For 5 the highest set bit is 2, so
// the result is 8. The result fits an int for n up to 2^30.
int NextPow2(int n)
{
    if (n < 1)
        return 0;
    const uint32_t nValue = static_cast<uint32_t>(n);
    if ((nValue & (nValue - 1)) == 0)
        return n;
    int nHighest = 31;
    while (!(nValue & (1u << nHighest)))
        --nHighest;
    return static_cast<int>(1u << (nHighest + 1));
}
