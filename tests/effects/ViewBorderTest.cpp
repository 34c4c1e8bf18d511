// The border tiled around a view narrower than the screen.
#include <vector>

#include <gtest/gtest.h>

#include "RenderDll/Common/Render/RenderBuffer.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "tests/support/TestHost.h"
#include "tests/support/TestRenderer.h"

namespace
{
struct SPiece
{
    int mnPic;
    int mDest[4];
    int mSource[4];
    float mColor[4];
    int mnFlags;
};

// Records slots 32 and 42.
class CBorderRenderer : public CTestRenderer
{
public:
    CRender3D* mfDestroy(unsigned int nFlags) override { return fRendererDestroy(this, nFlags); }
    int mfFindPic(const char* szName, int nFlags) override
    {
        mFound.push_back(szName);
        mnFindFlags = nFlags;
        // An arbitrary number that the test expects back in every drawn piece, which ties the
        // draws to this lookup.
        return 7;
    }
    int mfDrawPartialPicForTexNum(int n, int* pDest, int* pSource, float* pColor, int nFlags) override
    {
        // The rectangles and the colour are the caller's arrays, so their values are copied rather
        // than the pointers kept.
        SPiece Piece = {n, {}, {}, {}, nFlags};
        for (int i = 0; i < 4; ++i)
        {
            Piece.mDest[i] = pDest[i];
            Piece.mSource[i] = pSource[i];
            Piece.mColor[i] = pColor[i];
        }
        mPieces.push_back(Piece);
        return 1;
    }

    std::vector<std::string> mFound;
    // Starts at a value the test does not expect, so that a 0 can only come from a call.
    int mnFindFlags = -1;
    std::vector<SPiece> mPieces;
};

class CViewBorderTest : public CHostTest
{
protected:
    void SetUp() override
    {
        CHostTest::SetUp();
        mpRenderer = new CBorderRenderer;
        gRenderer = mpRenderer;
        mpRenderer->mnScreenWidth = 640;
        mpRenderer->mnScreenHeight = 480;
    }
    void TearDown() override
    {
        // The view is global; without this a reduced view would carry over into the next test.
        gViewDef = SViewDef{};
        mpRenderer->mfDestroy(1);
        CHostTest::TearDown();
    }
    CBorderRenderer* mpRenderer = nullptr;
};

TEST_F(CViewBorderTest, FourPiecesTileThePictureAroundAReducedView)
{
    gViewDef.mnX = 64;
    gViewDef.mnY = 48;
    gViewDef.mnWidth = 512;
    gViewDef.mnHeight = 384;
    mpRenderer->mfDrawViewBorder();
    ASSERT_EQ(mpRenderer->mFound.size(), 1u);
    EXPECT_EQ(mpRenderer->mFound[0], r_BorderTexture.mszValue);
    EXPECT_EQ(mpRenderer->mnFindFlags, 0);
    // The view covers x 64 to 576 and y 48 to 432. The side pieces take the full height and the
    // other two only the width of the view, so the corners are drawn once.
    const int kPieces[4][4] = {
        {0, 0, 64, 480},     // left
        {576, 0, 64, 480},   // right
        {64, 0, 512, 48},    // top
        {64, 432, 512, 48},  // bottom
    };
    ASSERT_EQ(mpRenderer->mPieces.size(), 4u);
    for (int p = 0; p < 4; ++p)
    {
        SCOPED_TRACE(p);
        const SPiece& Piece = mpRenderer->mPieces[p];
        EXPECT_EQ(Piece.mnPic, 7);
        EXPECT_EQ(Piece.mnFlags, 0);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(Piece.mDest[i], kPieces[p][i]);
            // Source equals destination, so the pattern follows screen position and runs on from
            // piece to piece.
            EXPECT_EQ(Piece.mSource[i], kPieces[p][i]);
        }
        EXPECT_FLOAT_EQ(Piece.mColor[0], 252.0f / 255.0f);
        EXPECT_FLOAT_EQ(Piece.mColor[2], 252.0f / 255.0f);
        EXPECT_FLOAT_EQ(Piece.mColor[3], 1.0f);
    }
}

TEST_F(CViewBorderTest, AViewFromTheLeftEdgeHasNoBorder)
{
    gViewDef.mnWidth = 640;
    // The lower 80 rows of the screen stay uncovered, yet no border is expected.
    gViewDef.mnHeight = 400;
    mpRenderer->mfDrawViewBorder();
    EXPECT_TRUE(mpRenderer->mFound.empty());
    EXPECT_TRUE(mpRenderer->mPieces.empty());
}
}  // namespace
