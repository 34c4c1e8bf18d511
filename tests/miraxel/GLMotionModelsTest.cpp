// Motion models in frames: two of different shapes, each object drawn with
// the geometry of its own model; a model kept across a free of resources.
#include "host/DriverLoader.h"
#include "tests/miraxel/MiraxelMotionModelsFixture.h"

TEST_F(CMiraxelMotionModelsTest, EachObjectShowsTheShapeOfItsOwnModel)
{
    // The box (16 wide, 24 high, 12 deep) and the pyramid (the same base,
    // its apex 24 above) stand 100 ahead, 30 to the left and 30 to the
    // right, their base 2 below the eye. Over 90 x 73.74 degrees a point
    // (x, y, z) shows at (80 - 80 y / x, 60 - 80 z / x).
    const uint32_t BLACK = 0xFF000000u;
    const struct
    {
        int mnX, mnY;
        uint32_t mnBoxLeft, mnPyramidLeft;  // colour with the box at the left, or the pyramid
    } kProbes[] = {
        {50, 44, GREEN, BLACK},  // upper corner of the left object's near face
        {56, 56, GREEN, GREEN},  // its middle
        {98, 44, BLACK, GREEN},  // upper corner of the right object's near face
        {104, 56, GREEN, GREEN},
    };
    mfTwice([&] {
        const int nBox = mfLoadMotionModel("box.zmd");
        const int nPyramid = mfLoadMotionModel("pyramid.zmd");
        for (bool bBoxLeft : {true, false})
        {
            SCOPED_TRACE(bBoxLeft ? "box at the left" : "pyramid at the left");
            CCObject* pLeft = mfObject(bBoxLeft ? nBox : nPyramid, 100, 30, -10);
            CCObject* pRight = mfObject(bBoxLeft ? nPyramid : nBox, 100, -30, -10);
            const std::vector<uint8_t> Screen = mfObjectsFrame({pLeft, pRight});
            for (const auto& Probe : kProbes)
                EXPECT_PRED2(fNear, fPixel(Screen, Probe.mnX, Probe.mnY),
                             bBoxLeft ? Probe.mnBoxLeft : Probe.mnPyramidLeft)
                    << Probe.mnX << ", " << Probe.mnY;
        }
    });
}

// A free that keeps the models keeps their effectors too: the box is drawn
// after it with the colour of its own skin.
TEST_F(CMiraxelMotionModelsTest, AFreeKeepingTheModelsLeavesThemDrawnWithTheirOwnSkins)
{
    mfTwice([&] {
        CCObject* pBox = mfObject(mfLoadMotionModel("box.zmd"), 100, 30, -10);
        for (int nFlags : {0, 2})
        {
            SCOPED_TRACE(nFlags);
            EXPECT_EQ(fCallSlot<int>(mpRenderer, 68, nFlags), 1);
            const std::vector<uint8_t> Screen = mfObjectsFrame({pBox});
            EXPECT_PRED2(fNear, fPixel(Screen, 56, 56), GREEN);
        }
    });
}
