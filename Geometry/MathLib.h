// Vectors, planes and matrices shared by the front end, the loaders and the
// backends.
//
// Vectors are three 32-bit floats. 4x4 matrices are 16 floats, row-major,
// translation in elements 12..14, used with row vectors (v' = v * M); 3x3
// matrices are 9 floats, row-major. Angles given in are degrees (pitch, yaw,
// roll); angles given out by the decomposition are radians. Arithmetic runs
// in double precision, results are stored as floats.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Geometry/SqrtTable.h"

struct SVec3
{
    float x, y, z;

    SVec3& mfSet(float fX, float fY, float fZ);
    // 0 and no change when the squared length is below 1e-8 (or not a
    // number), else 1 after scaling to unit length.
    int mfNormalize();

    // The components as a float[3], for the routines below.
    operator float*() { return &x; }
    operator const float*() const { return &x; }
};

static_assert(sizeof(SVec3) == 12);

// A plane of the world or of a collision patch: the points p with
// mNormal . p == mfDist. Read by the host in place inside the world records.
struct SPlane
{
    SVec3 mNormal;
    float mfDist;
    uint8_t mnType;         // PLANE_X/Y/Z when that component is exactly 1.0, else PLANE_ANY
    uint8_t mnSignBits;     // bit i set when mNormal[i] is negative
    uint8_t mnNormalIndex;  // NormalToIndex(mNormal)
    uint8_t mnPad;
};

static_assert(sizeof(SPlane) == 20);
static_assert(offsetof(SPlane, mNormal) == 0);
static_assert(offsetof(SPlane, mfDist) == 12);
static_assert(offsetof(SPlane, mnType) == 16);
static_assert(offsetof(SPlane, mnSignBits) == 17);
static_assert(offsetof(SPlane, mnNormalIndex) == 18);

enum
{
    PLANE_X = 0,
    PLANE_Y = 1,
    PLANE_Z = 2,
    PLANE_ANY = 3,
};

// Results of BoxPlaneSide.
enum
{
    BOX_FRONT = 1,
    BOX_BACK = 2,
    BOX_ACROSS = 3,
};

// The parts of a 4x4 matrix found by MatDecompose.
struct SMatParts
{
    float mTranslation[3];
    float mScale[3];
    float mAngles[3];      // radians, about x, y, z
    float mQuaternion[4];  // w, x, y, z
    float mRotation[9];    // rows of the orthonormal rotation
};

static_assert(sizeof(SMatParts) == 22 * sizeof(float));

constexpr int NORMAL_TABLE_SIZE = 162;

// Unit vectors of a subdivided icosahedron; row i is the vector of index i.
extern const float gNormalTable[NORMAL_TABLE_SIZE][3];
extern const float gIdentity4[16];

// Full-precision length (not rounded to a float).
double VectorLength(const float* pVec);
// Index of the table row with the largest positive dot product (the first on
// a tie); 0 for a null vector or when no dot product is positive.
int NormalToIndex(const float* pVec);
// pOut = pPoint moved along pNormal onto the plane through the origin; the
// normal need not be of unit length.
void ProjectPointOnPlane(float* pOut, const float* pPoint, const float* pNormal);
// A unit vector perpendicular to pVec (not a number when pVec is zero).
void MakePerpendicular(float* pOut, const float* pVec);
// pPoint rotated by fDegrees about the unit axis pDir through the origin.
void RotateAroundAxis(float* pOut, const float* pDir, const float* pPoint, float fDegrees);
// Axes of the angles (pitch, yaw, roll in degrees); each output may be null.
void AnglesToAxes(const float* pAngles, float* pForward, float* pRight, float* pUp);

// 3x3: pOut = pA * pB; pOut must not be pB.
void Mat3Multiply(const float* pA, const float* pB, float* pOut);
// 4x4: pOut = pSecond * pFirst (apply pSecond, then pFirst, to a row vector).
// pOut may be pFirst; it must not be pSecond.
void Mat4Multiply(const float* pFirst, const float* pSecond, float* pOut);
// 4x4 inverse. A singular affine matrix gives the identity; the general
// branch does not test for singular blocks.
void Mat4Invert(const float* pIn, float* pOut);
// 4x4 inverse by Gauss-Jordan elimination with partial pivoting, in either
// element order (the inverse of the transpose is the transposed inverse): 1,
// or 0 with pResult as it was when a pivot is zero.
int InvertMatrix(const float* pSource, float* pResult);

// Translation, scale, orthonormal rotation, its angles and its quaternion.
// Only the axis order "xyz" is supported.
void MatDecompose(const float* pMatrix, SMatParts* pOut, const char* szOrder);
// MatDecompose with order "xyz" into the non-null outputs; 0 for a null
// matrix, else 1.
int MatDecomposeXYZ(const float* pMatrix, float* pTranslation, float* pScale, float* pQuaternion,
                    float* pAngles);

// BOX_FRONT, BOX_BACK or BOX_ACROSS; 0 (after a fatal report) when neither
// side test holds, which only non-finite values or wrong sign bits cause.
int BoxPlaneSide(const float* pMins, const float* pMaxs, const SPlane* pPlane);
int PlaneAxisType(const float* pNormal);
// Replaces the plane's sign bits from its normal.
void PlaneSignBits(SPlane* pPlane);

// 0 for n < 1, n for a power of two, else the next higher power of two.
int NextPow2(int n);
