/*
 * Compares the vector, plane, rotation and angle helpers with hand-worked vectors or with the same
 * formula computed in double. fCross and fDot supply the double-precision side, and fExpectVec
 * compares float results component by component. The frame tests fix the axis convention: at zero
 * angles forward is +x, right is -y and up is +z.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Geometry/MathLib.h"

namespace
{
constexpr double PI = 3.141592653589793;

struct SVec3d
{
    double x, y, z;
};

SVec3d fCross(const float* a, const float* b)
{
    // Casting one factor makes each product double. The product of two floats needs at most 48
    // bits, so it is exact there.
    return {static_cast<double>(a[1]) * b[2] - static_cast<double>(a[2]) * b[1],
            static_cast<double>(a[2]) * b[0] - static_cast<double>(a[0]) * b[2],
            static_cast<double>(a[0]) * b[1] - static_cast<double>(a[1]) * b[0]};
}

double fDot(const float* a, const float* b)
{
    return static_cast<double>(a[0]) * b[0] + static_cast<double>(a[1]) * b[1] + static_cast<double>(a[2]) * b[2];
}

void fExpectVec(const float* pActual, float x, float y, float z, float fTolerance = 1e-6f)
{
    // A tolerance of 0 asks for equal values, which the null-output test uses.
    EXPECT_NEAR(pActual[0], x, fTolerance);
    EXPECT_NEAR(pActual[1], y, fTolerance);
    EXPECT_NEAR(pActual[2], z, fTolerance);
}
}  // namespace

TEST(MathVector, NormalizeScalesOrLeavesTinyAndInvalidVectors)
{
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    // The first three vectors are scaled and give 1; the shorter ones are left as they are and
    // give 0. The cases place the cutoff between lengths 1e-5 and 2e-4.
    struct SCase
    {
        SVec3 In;
        int nResult;
        SVec3 Out;
    } Cases[] = {
        {{3, 4, 0}, 1, {0.6f, 0.8f, 0}},
        {{0, -2, 0}, 1, {0, -1, 0}},
        {{2e-4f, 0, 0}, 1, {1, 0, 0}},
        {{1e-5f, 0, 0}, 0, {1e-5f, 0, 0}},
        {{0, 0, 0}, 0, {0, 0, 0}},
    };
    for (const SCase& Case : Cases)
    {
        SVec3 v = Case.In;
        EXPECT_EQ(v.mfNormalize(), Case.nResult) << Case.In.x << " " << Case.In.y;
        fExpectVec(v, Case.Out.x, Case.Out.y, Case.Out.z);
    }

    // NaN never equals itself, so it is the untouched y that shows the vector was not scaled.
    SVec3 Bad = {fNaN, 1, 0};
    EXPECT_EQ(Bad.mfNormalize(), 0);
    EXPECT_EQ(Bad.y, 1.0f);
}

TEST(MathVector, SetReturnsTheVectorAndLengthIsNotRounded)
{
    SVec3 v;
    EXPECT_EQ(&v.mfSet(1, 1, 0), &v);
    EXPECT_DOUBLE_EQ(VectorLength(v), std::sqrt(2.0));
    // The two roots of 2 differ from about the eighth decimal, so a length rounded to float would
    // fail here.
    EXPECT_NE(VectorLength(v), static_cast<double>(std::sqrt(2.0f)));
}

TEST(MathVector, NextPow2)
{
    // Zero and negative input give 0, a power of two gives itself, and 1 << 30 is the largest
    // power of two a 32-bit int can hold.
    const int Cases[][2] = {{0, 0}, {-5, 0}, {1, 1}, {2, 2}, {3, 4}, {64, 64}, {65, 128}, {1000, 1024},
                            {1 << 30, 1 << 30}};
    for (const auto& Case : Cases)
        EXPECT_EQ(NextPow2(Case[0]), Case[1]) << Case[0];
}

TEST(MathVector, ProjectPointOnPlaneAcceptsUnnormalisedNormal)
{
    const float Point[3] = {1, 2, 3};
    const float Normal[3] = {0, 0, 2};
    float Out[3];
    // The plane passes through the origin. The dot product is 6 and the normal's squared length 4,
    // so 1.5 normals are taken off: z goes from 3 to 0.
    ProjectPointOnPlane(Out, Point, Normal);
    fExpectVec(Out, 1, 2, 0);

    const float Slanted[3] = {1, 1, 0};
    // Here the dot product is 3 and the squared length 2, so x and y each lose 1.5.
    ProjectPointOnPlane(Out, Point, Slanted);
    fExpectVec(Out, -0.5f, 0.5f, 3);
}

TEST(MathVector, MakePerpendicularIsUnitAndUsesSmallestAxis)
{
    // Inputs need not be unit length, and (5, 5, 5) has no single smallest component.
    const float Cases[][3] = {{0, 0, 1}, {1, 0, 0}, {0.3f, -0.9f, 0.1f}, {5, 5, 5}, {-2, 0.5f, 0.4f}};
    for (const auto& v : Cases)
    {
        float Out[3];
        MakePerpendicular(Out, v);
        EXPECT_NEAR(fDot(Out, v), 0.0, 1e-6) << v[0] << " " << v[1] << " " << v[2];
        EXPECT_NEAR(VectorLength(Out), 1.0, 1e-6);
    }
    // For (0, 0, 1) the x axis is the first strictly smallest component.
    const float Up[3] = {0, 0, 1};
    float Out[3];
    MakePerpendicular(Out, Up);
    fExpectVec(Out, 1, 0, 0);
}

// Rotation about an axis follows the right-hand rule.
TEST(MathVector, RotateAroundAxisMatchesRodrigues)
{
    struct SCase
    {
        float Dir[3];
        float Point[3];
        float fDegrees;
    } Cases[] = {
        {{0, 0, 1}, {1, 0, 0}, 90},
        {{1, 0, 0}, {0, 1, 0}, 90},
        {{0, 1, 0}, {0, 0, 1}, 90},
        {{0, 0, 1}, {1, 2, 3}, -30},
        {{0.48f, 0.6f, 0.64f}, {3, -1, 2}, 137},
        {{0.48f, 0.6f, 0.64f}, {0.48f, 0.6f, 0.64f}, 45},  // on the axis
    };
    for (const SCase& Case : Cases)
    {
        float Out[3];
        RotateAroundAxis(Out, Case.Dir, Case.Point, Case.fDegrees);

        // The formula is p cos a + (d x p) sin a + d (d . p)(1 - cos a) and needs a unit
        // direction; 0.48, 0.6 and 0.64 qualify because their squares add up to 1. For (1, 2, 3)
        // turned by -30 degrees about z it gives about (1.866, 1.232, 3).
        const double a = Case.fDegrees * PI / 180.0;
        const SVec3d k = fCross(Case.Dir, Case.Point);
        const double dAlong = fDot(Case.Dir, Case.Point) * (1 - std::cos(a));
        const double Expected[3] = {
            Case.Point[0] * std::cos(a) + k.x * std::sin(a) + Case.Dir[0] * dAlong,
            Case.Point[1] * std::cos(a) + k.y * std::sin(a) + Case.Dir[1] * dAlong,
            Case.Point[2] * std::cos(a) + k.z * std::sin(a) + Case.Dir[2] * dAlong,
        };
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(Out[i], Expected[i], 2e-6) << "angle " << Case.fDegrees << " component " << i;
    }
    // The basic case spelled out: x turns into y about z.
    const float Z[3] = {0, 0, 1}, X[3] = {1, 0, 0};
    float Out[3];
    RotateAroundAxis(Out, Z, X, 90);
    fExpectVec(Out, 0, 1, 0);
}

TEST(MathVector, AnglesToAxesConventions)
{
    // angles pitch, yaw, roll -> forward, right, up
    struct SCase
    {
        float Angles[3];
        float Forward[3], Right[3], Up[3];
    } Cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
        {{0, 90, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{90, 0, 0}, {0, 0, -1}, {0, -1, 0}, {1, 0, 0}},   // pitch down
        {{0, 0, 90}, {1, 0, 0}, {0, 0, -1}, {0, -1, 0}},
        {{-90, 180, 0}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}},
    };
    for (const SCase& Case : Cases)
    {
        float Forward[3], Right[3], Up[3];
        AnglesToAxes(Case.Angles, Forward, Right, Up);
        // fExpectVec reports its own lines, so the trace is what names the failing angles.
        SCOPED_TRACE(testing::Message() << Case.Angles[0] << " " << Case.Angles[1] << " " << Case.Angles[2]);
        fExpectVec(Forward, Case.Forward[0], Case.Forward[1], Case.Forward[2]);
        fExpectVec(Right, Case.Right[0], Case.Right[1], Case.Right[2]);
        fExpectVec(Up, Case.Up[0], Case.Up[1], Case.Up[2]);
    }
}

TEST(MathVector, AnglesToAxesGivesOrthonormalFrameAndSkipsNullOutputs)
{
    const float Angles[][3] = {{10, 20, 30}, {-45, 270, 15}, {89, -120, -60}};
    for (const auto& a : Angles)
    {
        float Forward[3], Right[3], Up[3];
        AnglesToAxes(a, Forward, Right, Up);
        EXPECT_NEAR(fDot(Forward, Right), 0.0, 1e-6);
        EXPECT_NEAR(fDot(Forward, Up), 0.0, 1e-6);
        EXPECT_NEAR(fDot(Right, Up), 0.0, 1e-6);
        // right points away from the left-handed side: up = right x forward
        const SVec3d c = fCross(Right, Forward);
        EXPECT_NEAR(c.x, Up[0], 1e-6);
        EXPECT_NEAR(c.y, Up[1], 1e-6);
        EXPECT_NEAR(c.z, Up[2], 1e-6);

        float OnlyUp[3];
        // Leaving out forward and right must not change up, so the comparison below allows no
        // difference.
        AnglesToAxes(a, nullptr, nullptr, OnlyUp);
        fExpectVec(OnlyUp, Up[0], Up[1], Up[2], 0);
    }
}
