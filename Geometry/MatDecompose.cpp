/*
 * Splits a 4x4 matrix into translation, scale and a pure rotation, and expresses that rotation as
 * angles and as a quaternion. The rows are made orthonormal in double precision, with their
 * lengths kept as the scale. Any mirroring is then moved into the scale, which must happen before
 * the angles and quaternion are taken, since both are read from the finished rotation.
 */
#include <cmath>
#include <cstring>

#include "Core/Fatal.h"
#include "Geometry/MathLib.h"

namespace
{
double fDot(const double* pA, const double* pB)
{
    return pA[0] * pB[0] + pA[1] * pB[1] + pA[2] * pB[2];
}

// pRow minus its part along the unit vector pUnit.
void fRemoveAlong(double* pRow, const double* pUnit)
{
    const double dShear = fDot(pRow, pUnit);
    for (int i = 0; i < 3; ++i)
        pRow[i] -= dShear * pUnit[i];
}

// Scales pRow to unit length; returns its former length.
double fNormalizeRow(double* pRow)
{
    const double dLength = std::sqrt(fDot(pRow, pRow));
    for (int i = 0; i < 3; ++i)
        pRow[i] /= dLength;
    return dLength;
}

void fAnglesXYZ(const float* a, float* pAngles)
{
    const double s = -a[2];
    const double c = std::sqrt(1.0 - s * s);
    // With the y angle near a quarter turn, the elements used below all approach zero and the x
    // and z turns can no longer be told apart. The z angle is set to 0 and x takes the whole turn.
    if (c < 1e-5f)
    {
        pAngles[0] = static_cast<float>(std::atan2(-a[7], a[4]));
        pAngles[1] = s > 0.0 ? 1.570795f : -1.570795f;
        pAngles[2] = 0.0f;
    }
    else
    {
        pAngles[0] = static_cast<float>(std::atan2(a[5], a[8]));
        pAngles[1] = static_cast<float>(std::atan2(s, c));
        pAngles[2] = static_cast<float>(std::atan2(a[1], a[0]));
    }
}

// a: rotation rows; pQuaternion: w, x, y, z.
void fQuaternion(const float* a, float* pQuaternion)
{
    const auto At = [a](int i, int j) { return static_cast<double>(a[3 * i + j]); };
    const double dTrace = At(0, 0) + At(1, 1) + At(2, 2);
    if (dTrace > 0.0)
    {
        // For a rotation the trace is 4w^2 - 1, so s is 2w. The identity has trace 3, giving s =
        // 2, k = 0.25 and the quaternion (1,0,0,0).
        const double s = std::sqrt(dTrace + 1.0);
        const double k = 0.5 / s;
        pQuaternion[0] = static_cast<float>(0.5 * s);
        pQuaternion[1] = static_cast<float>((At(1, 2) - At(2, 1)) * k);
        pQuaternion[2] = static_cast<float>((At(2, 0) - At(0, 2)) * k);
        pQuaternion[3] = static_cast<float>((At(0, 1) - At(1, 0)) * k);
        return;
    }

    // Starting from the largest diagonal element keeps s well away from zero for the division. A
    // half turn about x has diagonal 1, -1, -1, so i = 0, s = 2, x = 1 and w = 0. The cyclic order
    // of i, j, l gives w its right sign.
    static const int NEXT[3] = {1, 2, 0};
    int i = 0;
    if (At(1, 1) > At(0, 0))
        i = 1;
    if (At(2, 2) > At(i, i))
        i = 2;
    const int j = NEXT[i];
    const int l = NEXT[j];
    const double s = std::sqrt(At(i, i) - (At(j, j) + At(l, l)) + 1.0);
    const double k = 0.5 / s;
    float* pVector = pQuaternion + 1;
    pVector[i] = static_cast<float>(0.5 * s);
    pQuaternion[0] = static_cast<float>((At(j, l) - At(l, j)) * k);
    pVector[j] = static_cast<float>((At(i, j) + At(j, i)) * k);
    pVector[l] = static_cast<float>((At(i, l) + At(l, i)) * k);
}
}  // namespace

void MatDecompose(const float* pMatrix, SMatParts* pOut, const char* szOrder)
{
    for (int i = 0; i < 3; ++i)
        pOut->mTranslation[i] = pMatrix[12 + i];

    // Gram-Schmidt on the three rows: each row loses its parts along the
    // unit rows before it, so the rotation is orthonormal even when the
    // matrix carries shear.
    double Rows[3][3];
    for (int r = 0; r < 3; ++r)
        for (int i = 0; i < 3; ++i)
            Rows[r][i] = pMatrix[4 * r + i];
    double Scale[3];
    for (int r = 0; r < 3; ++r)
    {
        // Earlier rows are already of unit length here, as fRemoveAlong needs. Rows (2,0,0) and
        // (1,3,0) become (1,0,0) and (0,1,0) with scales 2 and 3; the shear of 1 is not reported.
        for (int q = 0; q < r; ++q)
            fRemoveAlong(Rows[r], Rows[q]);
        Scale[r] = fNormalizeRow(Rows[r]);
    }

    const double Cross[3] = {
        Rows[1][1] * Rows[2][2] - Rows[1][2] * Rows[2][1],
        Rows[1][2] * Rows[2][0] - Rows[1][0] * Rows[2][2],
        Rows[1][0] * Rows[2][1] - Rows[1][1] * Rows[2][0],
    };
    // A negative triple product means the rows mirror. Negating all three makes a true rotation,
    // and negating the scales as well keeps their product unchanged: diagonal (-1,1,1) gives
    // scales of -1 and the rotation (1,-1,-1).
    const double dSign = fDot(Rows[0], Cross) < 0.0 ? -1.0 : 1.0;
    for (int r = 0; r < 3; ++r)
    {
        pOut->mScale[r] = static_cast<float>(dSign * Scale[r]);
        for (int i = 0; i < 3; ++i)
            pOut->mRotation[3 * r + i] = static_cast<float>(dSign * Rows[r][i]);
    }

    // Another order yields zero angles, while the quaternion, which does not depend on it, is
    // still filled in.
    if (HOST_ASSERT(std::strcmp(szOrder, "xyz") == 0))
        fAnglesXYZ(pOut->mRotation, pOut->mAngles);
    else
        pOut->mAngles[0] = pOut->mAngles[1] = pOut->mAngles[2] = 0.0f;
    fQuaternion(pOut->mRotation, pOut->mQuaternion);
}

int MatDecomposeXYZ(const float* pMatrix, float* pTranslation, float* pScale, float* pQuaternion,
                    float* pAngles)
{
    if (!pMatrix)
        return 0;
    // The matrix is fully read before the first copy, so an output may overlap it.
    SMatParts Parts;
    MatDecompose(pMatrix, &Parts, "xyz");
    if (pTranslation)
        std::memcpy(pTranslation, Parts.mTranslation, sizeof(Parts.mTranslation));
    if (pScale)
        std::memcpy(pScale, Parts.mScale, sizeof(Parts.mScale));
    if (pQuaternion)
        std::memcpy(pQuaternion, Parts.mQuaternion, sizeof(Parts.mQuaternion));
    if (pAngles)
        std::memcpy(pAngles, Parts.mAngles, sizeof(Parts.mAngles));
    return 1;
}
