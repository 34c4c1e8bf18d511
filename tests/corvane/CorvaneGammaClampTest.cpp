// vid_gamma outside [0.5, 3.0] is set back to the nearer bound before the
// gamma table and ramp are made from it.
#include "tests/corvane/CorvaneDeviceFixture.h"

namespace
{
using CCorvaneGammaClampTest = CCorvaneDeviceTest;
}  // namespace

TEST_F(CCorvaneGammaClampTest, GammaOutsideItsRangeIsSetToTheBound)
{
    struct SCase
    {
        const char* mszGamma;
        float mfUsed;
        int mnTable64;  // floor((64/255)^(1/gamma) x 255 + 0.5)
    };
    const SCase kCases[] = {
        {"0.1", 0.5f, 16}, {"0.5", 0.5f, 16}, {"1.5", 1.5f, 101}, {"3.0", 3.0f, 161}, {"5.0", 3.0f, 161},
    };
    for (const SCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mszGamma);
        mfVars().mfSet("vid_gamma", Case.mszGamma);
        ASSERT_EQ(mfOpen("Corvane"), 1);
        EXPECT_EQ(mfVars().mfFind("vid_gamma")->mfValue, Case.mfUsed);
        EXPECT_EQ(mpRenderer->mGammaTable[64], Case.mnTable64);
        mpRenderer->mfClose(0);
    }
}
