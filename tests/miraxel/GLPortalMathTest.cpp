// The matrix inversion and unprojection behind the portal clip planes of the
// OpenGL driver.
#include <gtest/gtest.h>

#include "Geometry/MathLib.h"
#include "RenderDll/Miraxo_dll/GLPortalMath.h"

namespace
{
TEST(CGLPortalMathTest, InversionKeepsTheResultOfASingularMatrix)
{
    // Column order: scales 2, 4, 8 and a translation (1, 2, 3).
    const float Scale[16] = {2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 1, 2, 3, 1};
    float Inverse[16] = {};
    ASSERT_EQ(InvertMatrix(Scale, Inverse), 1);
    const float Expected[16] = {0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.125f, 0, -0.5f, -0.5f, -0.375f, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(Inverse[i], Expected[i]) << i;
    // A pivot needs the row swap: the first column's largest entry is last.
    const float Swapped[16] = {0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0};
    ASSERT_EQ(InvertMatrix(Swapped, Inverse), 1);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(Inverse[i], Swapped[i]) << i;  // its own inverse

    const float Singular[16] = {1, 2, 0, 0, 2, 4, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float Untouched[16] = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
    EXPECT_EQ(InvertMatrix(Singular, Untouched), 0);
    for (float f : Untouched)
        EXPECT_EQ(f, 7.0f);
}

TEST(CGLPortalMathTest, UnprojectionUndoesProjectionAndViewport)
{
    const float Identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // A perspective of near 1 and far 3: depth 0 and 1 give z = -1 and -3.
    const float Projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -2, -1, 0, 0, -3, 0};
    const int Viewport[4] = {10, 20, 100, 50};
    const struct
    {
        float mfX, mfY, mfDepth;
        const float* mpProjection;
        float mOut[3];
    } kCases[] = {
        {85, 32.5f, 1, Identity, {0.5f, -0.5f, 1}},
        {60, 45, 0, Projection, {0, 0, -1}},
        {110, 70, 1, Projection, {3, 3, -3}},  // the window's top right corner on the far plane
    };
    for (const auto& Case : kCases)
    {
        float x = 0, y = 0, z = 0;
        ASSERT_EQ(UnProject(Case.mfX, Case.mfY, Case.mfDepth, Identity, Case.mpProjection, Viewport, &x, &y, &z), 1);
        EXPECT_NEAR(x, Case.mOut[0], 1e-5f);
        EXPECT_NEAR(y, Case.mOut[1], 1e-5f);
        EXPECT_NEAR(z, Case.mOut[2], 1e-5f);
    }
    // A product without an inverse is used as it is; w = 0 then fails.
    const float Flat[16] = {};
    float x, y, z;
    EXPECT_EQ(UnProject(0, 0, 0, Flat, Identity, Viewport, &x, &y, &z), 0);
}
}  // namespace
