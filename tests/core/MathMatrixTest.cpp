/*
 * Checks matrix products, inverses and decomposition against plain reference arithmetic. Helpers
 * build a matrix from known angles, scales and a move, the library function under test works on
 * it, and the result is compared with the known parts or with a product recomputed in double
 * precision. Matrices are flat row-major arrays acting on row vectors, so a move sits in elements
 * 12 to 14 and the left factor of a product acts first. The case that raises a fatal error runs on
 * a host fixture, through which it reads the console's message count.
 */
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "Geometry/MathLib.h"
#include "tests/support/TestHost.h"

namespace
{
constexpr double PI = 3.141592653589793;

// Row-vector rotations: row i is the image of axis i.
void fRotationX(double a, float* m)
{
    // A quarter turn (cosine 0, sine 1) makes row 1 equal (0, 0, 1), so +y goes to +z. Moving the
    // minus sign to the other sine gives the transpose, which turns the opposite way.
    const float R[16] = {1, 0, 0, 0, 0, float(std::cos(a)), float(std::sin(a)), 0,
                         0, float(-std::sin(a)), float(std::cos(a)), 0, 0, 0, 0, 1};
    std::memcpy(m, R, sizeof(R));
}
void fRotationY(double a, float* m)
{
    // The minus sign sits in the upper row here, unlike the x and z cases: a quarter turn takes +z
    // to +x and +x to -z.
    const float R[16] = {float(std::cos(a)), 0, float(-std::sin(a)), 0, 0, 1, 0, 0,
                         float(std::sin(a)), 0, float(std::cos(a)), 0, 0, 0, 0, 1};
    std::memcpy(m, R, sizeof(R));
}
void fRotationZ(double a, float* m)
{
    const float R[16] = {float(std::cos(a)), float(std::sin(a)), 0, 0, float(-std::sin(a)), float(std::cos(a)), 0, 0,
                         0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(m, R, sizeof(R));
}

// v * M for a row vector (x, y, z, 1).
void fTransform(const float* m, const float* v, double* pOut)
{
    // A product of two floats is exact in double, so rounding can enter only through the
    // additions. The fourth result is not divided out; it stays 1 for an affine matrix.
    for (int j = 0; j < 4; ++j)
        pOut[j] = v[0] * double(m[j]) + v[1] * double(m[4 + j]) + v[2] * double(m[8 + j]) + double(m[12 + j]);
}

// Sums in double and rounds once per element. Elements are written while the inputs are still
// being read, so pOut must not overlap a or b.
void fNaiveMul(const float* a, const float* b, float* pOut)  // a * b, row-major
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            double s = 0;
            for (int k = 0; k < 4; ++k)
                s += double(a[4 * i + k]) * b[4 * k + j];
            pOut[4 * i + j] = float(s);
        }
}

void fExpectIdentity(const float* m, double dTolerance)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m[i], gIdentity4[i], dTolerance) << "element " << i;
}

// The matrix that first rotates about x, then y, then z, scales rows and moves.
void fComposeXYZ(const float* pAngles, const float* pScale, const float* pMove, float* pOut)
{
    float X[16], Y[16], Z[16];
    fRotationX(pAngles[0], X);
    fRotationY(pAngles[1], Y);
    fRotationZ(pAngles[2], Z);
    float XY[16];
    // The left factor meets the row vector first, hence X, then Y, then Z. XY is a separate array
    // because fNaiveMul cannot write over its own input.
    fNaiveMul(X, Y, XY);
    fNaiveMul(XY, Z, pOut);
    // Scaling row r is the same as putting a scale matrix on the left: a point is scaled before it
    // is rotated, and row r gets the length of pScale[r]. Row 3 is left out, so the move is not
    // scaled.
    for (int r = 0; r < 3; ++r)
        for (int i = 0; i < 3; ++i)
            pOut[4 * r + i] *= pScale[r];
    for (int i = 0; i < 3; ++i)
        pOut[12 + i] = pMove[i];
}

// Rotation rows (row-vector form) of a unit quaternion w, x, y, z.
void fRotationOfQuaternion(const float* q, double* a)
{
    const double w = q[0], x = q[1], y = q[2], z = q[3];
    // This is the usual matrix for column vectors; the loop below transposes it. For a turn by a
    // about z, w = cos(a/2) and z = sin(a/2), so entry 3 is 2zw = sin a, and it lands in row 0,
    // column 1, where fRotationZ has it too.
    const double Column[9] = {1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w),
                              2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w),
                              2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            a[3 * i + j] = Column[3 * j + i];
}

void fExpectOrthonormal(const float* a)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            const double d = double(a[3 * i]) * a[3 * j] + double(a[3 * i + 1]) * a[3 * j + 1] +
                             double(a[3 * i + 2]) * a[3 * j + 2];
            EXPECT_NEAR(d, i == j ? 1.0 : 0.0, 1e-6) << "rows " << i << ", " << j;
        }
    // Unit, perpendicular rows also describe mirrors, whose determinant is -1. Asking for +1
    // leaves proper rotations alone.
    const double dDet = a[0] * (double(a[4]) * a[8] - double(a[5]) * a[7]) -
                        a[1] * (double(a[3]) * a[8] - double(a[5]) * a[6]) +
                        a[2] * (double(a[3]) * a[7] - double(a[4]) * a[6]);
    EXPECT_NEAR(dDet, 1.0, 1e-6);
}

const float MOVE[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
const float SCALE[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1};
}  // namespace

// Mat4Multiply(first, second) applies second to a row vector, then first.
TEST(MathMatrix, Multiply4AppliesSecondThenFirst)
{
    float Out[16];
    // The result is SCALE * MOVE, so (1, 1, 1) becomes (2, 3, 4) and then (12, 23, 34).
    Mat4Multiply(MOVE, SCALE, Out);
    const float Point[3] = {1, 1, 1};
    double Moved[4];
    fTransform(Out, Point, Moved);
    EXPECT_DOUBLE_EQ(Moved[0], 12);  // scaled, then moved
    EXPECT_DOUBLE_EQ(Moved[1], 23);
    EXPECT_DOUBLE_EQ(Moved[2], 34);
    EXPECT_DOUBLE_EQ(Moved[3], 1);

    // With the arguments swapped the point becomes (11, 21, 31) first, then (22, 63, 124).
    Mat4Multiply(SCALE, MOVE, Out);
    fTransform(Out, Point, Moved);
    EXPECT_DOUBLE_EQ(Moved[0], 22);  // moved, then scaled
    EXPECT_DOUBLE_EQ(Moved[1], 63);
    EXPECT_DOUBLE_EQ(Moved[2], 124);
}

TEST(MathMatrix, Multiply4InPlaceOnFirstMatchesSeparateOutput)
{
    float A[16], B[16];
    for (int i = 0; i < 16; ++i)
    {
        // A holds multiples of 0.25 and B small whole numbers, so every product and sum fits a
        // float exactly. That is why the results can be compared with EXPECT_EQ whatever the order
        // of summation.
        A[i] = float(i % 5) - 1.5f + 0.25f * i;
        B[i] = float((i * 7) % 11) - 4.0f;
    }
    float Expected[16], Separate[16];
    fNaiveMul(B, A, Expected);
    Mat4Multiply(A, B, Separate);
    // This call must come last: it overwrites A, which the two products above still need as input.
    Mat4Multiply(A, B, A);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(Separate[i], Expected[i]) << i;
        EXPECT_EQ(A[i], Separate[i]) << i;
    }
}

TEST(MathMatrix, Multiply3IsRowMajorProduct)
{
    const float A[9] = {1, 2, 3, 4, 5, 6, 7, 8, 10};
    const float B[9] = {0, 1, 0, -1, 0, 0, 0, 0, 2};
    float Out[9];
    Mat3Multiply(A, B, Out);
    // Here the first argument is the left factor, the reverse of Mat4Multiply. Row 0 is (1, 2, 3)
    // * B = (-2, 1, 6); B * A would start with (4, 5, 6).
    const float Expected[9] = {-2, 1, 6, -5, 4, 12, -8, 7, 20};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(Out[i], Expected[i]) << i;
}

TEST(MathMatrix, InvertAffineAndGeneral)
{
    const float Angles[3] = {0.3f, -1.1f, 2.0f};
    const float Scale[3] = {1.5f, 0.5f, 2.0f};
    const float Move[3] = {-7, 3, 12};
    float Affine[16];
    fComposeXYZ(Angles, Scale, Move, Affine);
    // The rows are neither perpendicular nor of unit length, so transposing the 3x3 part would not
    // invert it. Its determinant is 25.
    const float Skewed[16] = {1, 2, 0, 0, 0, 1, 3, 0, 4, 0, 1, 0, 5, 6, 7, 1};
    // Non-affine: a projection with a perspective column.
    const float Projection[16] = {1.5f, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1.01f, 1, 0, 0, -4.04f, 0};
    const float General[16] = {2, 1, 0, 0.5f, 1, 3, 1, 0, 0, 1, 4, 1, 0.25f, 0, 1, 2};

    // The cast gives the list one element type. Affine is not const, and a braced list mixing
    // float* and const float* has no common type to deduce.
    for (const float* pIn : {static_cast<const float*>(Affine), Skewed, Projection, General})
    {
        float Inverse[16], Product[16];
        Mat4Invert(pIn, Inverse);
        fNaiveMul(pIn, Inverse, Product);
        fExpectIdentity(Product, 1e-5);
        fNaiveMul(Inverse, pIn, Product);
        fExpectIdentity(Product, 1e-5);
    }
}

TEST(MathMatrix, InvertSingularAffineGivesIdentity)
{
    // A zero row and, below, rows that are multiples of one another both give a zero determinant.
    // The expected result is the complete identity, so the move (5, 6, 7) is dropped as well.
    const float Flat[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 5, 6, 7, 1};
    const float Rank1[16] = {1, 2, 3, 0, 2, 4, 6, 0, -1, -2, -3, 0, 0, 0, 0, 1};
    for (const float* pIn : {Flat, Rank1})
    {
        float Out[16];
        // Filling the bytes with 0x7F makes each float about 3.4e38, so an element the function
        // left unwritten could not pass as 0 or 1.
        std::memset(Out, 0x7F, sizeof(Out));
        Mat4Invert(pIn, Out);
        fExpectIdentity(Out, 0);
    }
}

TEST(MathDecompose, IdentityAndNullMatrix)
{
    // The 9s show who wrote what: Move must keep them after the null matrix, and Move and Angles
    // must lose them after the identity.
    float Move[3] = {9, 9, 9}, Scale[3], Quaternion[4], Angles[3] = {9, 9, 9};
    EXPECT_EQ(MatDecomposeXYZ(nullptr, Move, Scale, Quaternion, Angles), 0);
    EXPECT_EQ(Move[0], 9.0f);

    EXPECT_EQ(MatDecomposeXYZ(gIdentity4, Move, Scale, Quaternion, Angles), 1);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(Move[i], 0.0f);
        EXPECT_EQ(Scale[i], 1.0f);
        EXPECT_EQ(Angles[i], 0.0f);
    }
    // The real part w comes first in the quaternion, which fRotationOfQuaternion relies on too.
    EXPECT_EQ(Quaternion[0], 1.0f);
    EXPECT_EQ(Quaternion[1], 0.0f);
    EXPECT_EQ(Quaternion[2], 0.0f);
    EXPECT_EQ(Quaternion[3], 0.0f);

    float OnlyScale[3];
    // Outputs are optional one by one: null skips a part, and the rest is still delivered.
    EXPECT_EQ(MatDecomposeXYZ(SCALE, nullptr, OnlyScale, nullptr, nullptr), 1);
    EXPECT_EQ(OnlyScale[0], 2.0f);
    EXPECT_EQ(OnlyScale[1], 3.0f);
    EXPECT_EQ(OnlyScale[2], 4.0f);
}

// Angles (x, y, z) of a matrix that rotates about x, then y, then z; the
// quaternion (every branch of its extraction) rebuilds the rotation.
TEST(MathDecompose, RecoversPartsOfComposedMatrices)
{
    // For a small y angle the diagonal is close to (cos z, cos x * cos z, cos x). So {3.0, 0.1,
    // 3.0} gives about (-0.99, 0.98, -0.99) with y largest, and {0.2, 0.1, 3.0} makes z largest.
    // The y angles stay inside a quarter turn and the others inside a half turn; beyond that the
    // same matrix would have a second set of angles and the comparison would fail.
    const float Cases[][3] = {
        {0.3f, -0.4f, 1.2f},  {-2.5f, 0.2f, 0.1f}, {3.0f, 0.1f, 0.2f},   // trace below zero, x largest
        {3.0f, 0.1f, 3.0f},   {0.2f, 0.1f, 3.0f},  {3.1f, 0.3f, -3.0f},
        {1.5f, -1.5f, -1.5f}, {0, 0, 0.5f},
    };
    const float Scale[3] = {2, 0.5f, 3};
    const float Move[3] = {1, -2, 3};
    for (const auto& a : Cases)
    {
        SCOPED_TRACE(testing::Message() << a[0] << " " << a[1] << " " << a[2]);
        float m[16];
        fComposeXYZ(a, Scale, Move, m);
        SMatParts Parts;
        MatDecompose(m, &Parts, "xyz");
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(Parts.mTranslation[i], Move[i]);
            EXPECT_NEAR(Parts.mScale[i], Scale[i], 1e-5);
            EXPECT_NEAR(Parts.mAngles[i], a[i], 1e-5);
        }
        fExpectOrthonormal(Parts.mRotation);
        double Rebuilt[9];
        fRotationOfQuaternion(Parts.mQuaternion, Rebuilt);
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(Rebuilt[i], Parts.mRotation[i], 1e-5) << "element " << i;
        // The rotation is stored with three floats a row and the matrix with four. Dividing by the
        // scale undoes the row scaling of fComposeXYZ.
        for (int r = 0; r < 3; ++r)
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(Parts.mRotation[3 * r + i], m[4 * r + i] / Scale[r], 1e-6);
    }
}

TEST(MathDecompose, QuarterTurnAboutYLocksRoll)
{
    // With y at a quarter turn, row 1 becomes (sin(x - z), cos(x - z), 0), so just the difference
    // x - z can be recovered. Reporting z as 0 puts the whole 0.5 into x.
    const float Angles[3] = {0.5f, float(PI / 2), 0};
    const float Scale[3] = {1, 1, 1};
    const float Move[3] = {0, 0, 0};
    float m[16];
    fComposeXYZ(Angles, Scale, Move, m);
    float Out[3];
    MatDecomposeXYZ(m, nullptr, nullptr, nullptr, Out);
    EXPECT_NEAR(Out[0], 0.5f, 1e-5);
    // The expected float lies about 1.3e-6 below a quarter turn and must match exactly.
    EXPECT_EQ(Out[1], 1.570795f);
    EXPECT_EQ(Out[2], 0.0f);

    const float Down[3] = {0.5f, float(-PI / 2), 0};
    fComposeXYZ(Down, Scale, Move, m);
    MatDecomposeXYZ(m, nullptr, nullptr, nullptr, Out);
    EXPECT_EQ(Out[1], -1.570795f);
}

TEST(MathDecompose, MirrorNegatesScalesAndKeepsRotationProper)
{
    // The determinant is -24. Negating all three scales, not just the first, leaves rows (1, 0,
    // 0), (0, -1, 0) and (0, 0, -1), whose determinant is +1.
    const float Mirror[16] = {-2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1};
    SMatParts Parts;
    MatDecompose(Mirror, &Parts, "xyz");
    EXPECT_EQ(Parts.mScale[0], -2.0f);
    EXPECT_EQ(Parts.mScale[1], -3.0f);
    EXPECT_EQ(Parts.mScale[2], -4.0f);
    fExpectOrthonormal(Parts.mRotation);
    for (int r = 0; r < 3; ++r)
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Parts.mRotation[3 * r + i] * Parts.mScale[r], Mirror[4 * r + i]);
}

// Rows that are not orthogonal: each row loses its parts along the unit rows
// before it, so scale and rotation stay those of the orthogonalised rows.
TEST(MathDecompose, ShearedRowsGiveOrthonormalRotation)
{
    // Row 1 loses its 1 along x and becomes (0, 3, 0), so its scale is 3 and not the square root
    // of 10. Row 2 loses 1 along x and 1 along y, which leaves 4.
    const float Sheared[16] = {2, 0, 0, 0, 1, 3, 0, 0, 1, 1, 4, 0, 0, 0, 0, 1};
    SMatParts Parts;
    MatDecompose(Sheared, &Parts, "xyz");
    EXPECT_FLOAT_EQ(Parts.mScale[0], 2);
    EXPECT_FLOAT_EQ(Parts.mScale[1], 3);
    EXPECT_FLOAT_EQ(Parts.mScale[2], 4);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(Parts.mRotation[i], (i % 4 == 0) ? 1.0f : 0.0f, 1e-7) << i;
    EXPECT_NEAR(Parts.mQuaternion[0], 1.0f, 1e-7);

    float Rotated[16], Turned[16];
    const float Angles[3] = {0.4f, 0.7f, -0.9f}, Unit[3] = {1, 1, 1}, Zero[3] = {0, 0, 0};
    fComposeXYZ(Angles, Unit, Zero, Rotated);
    // Rotating after the shear turns the rows together and keeps their lengths and mutual angles.
    // The scales therefore stay the same, and the rotation found is the added one.
    fNaiveMul(Sheared, Rotated, Turned);
    MatDecompose(Turned, &Parts, "xyz");
    fExpectOrthonormal(Parts.mRotation);
    EXPECT_NEAR(Parts.mScale[1], 3, 1e-5);
    EXPECT_NEAR(Parts.mScale[2], 4, 1e-5);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(Parts.mAngles[i], Angles[i], 1e-5);
}

class MathDecomposeOrder : public CHostTest
{
};

TEST_F(MathDecomposeOrder, OtherOrderIsReportedAndGivesNoAngles)
{
    const float Angles[3] = {0.3f, 0.2f, 0.1f}, Scale[3] = {2, 2, 2}, Move[3] = {4, 5, 6};
    float m[16];
    fComposeXYZ(Angles, Scale, Move, m);
    SMatParts Parts;
    // An unsupported order is reported once, but the call still returns with translation, scale
    // and rotation filled in and the angles set to exactly 0.
    MatDecompose(m, &Parts, "zyx");
    EXPECT_EQ(mfConsole().mfCount(eConsoleFatal), 1);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(Parts.mAngles[i], 0.0f);
        EXPECT_EQ(Parts.mTranslation[i], Move[i]);
        EXPECT_NEAR(Parts.mScale[i], 2.0f, 1e-6);
    }
    fExpectOrthonormal(Parts.mRotation);
}
