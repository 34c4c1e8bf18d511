// An opened stand-in device with a view looking down +x (left +y, up +z)
// over a clip rectangle, set up as slot 19 leaves it before its first item.
#pragma once

#include <cstring>

#include "RenderDll/Common/Render/RenderBuffer.h"
#include "RenderDll/Common/View/RenderView.h"
#include "tests/corvane/CorvaneDeviceFixture.h"

struct SViewRequest
{
    float mOrigin[3] = {0, 0, 0};
    int16_t mRect[4] = {0, 0, 640, 480};  // y from the bottom
    float mfFovX = 90.0f;
    float mfFovY = 90.0f;
};

class CCorvaneViewTest : public CCorvaneDeviceTest
{
protected:
    void mfOpenView(const SViewRequest& View)
    {
        ASSERT_EQ(mfOpen("Corvane"), 1);
        mfConsole().mfClear();
        std::memset(&gCurView, 0, sizeof gCurView);
        std::memcpy(gCurView.mOrigin, View.mOrigin, sizeof View.mOrigin);
        gCurView.mForward[0] = gCurView.mLeft[1] = gCurView.mUp[2] = 1.0f;
        std::memcpy(gCurView.mClipRect, View.mRect, sizeof View.mRect);
        std::memcpy(gCurView.mViewport, View.mRect, sizeof View.mRect);
        gViewDef.mfFovX = View.mfFovX;
        gViewDef.mfFovY = View.mfFovY;
        gViewDef.mnNumObjects = 0;
        mpRenderer->mnFogMode = 0;
        mpRenderer->mfSetupWorldMatrix();
        fStandinClearLog();
    }

    void TearDown() override
    {
        EXPECT_EQ(mfConsole().mfCount(eConsoleFatal), 0);
        std::memset(&gCurView, 0, sizeof gCurView);
        gbD3DMirrorView = 0;
        CCorvaneDeviceTest::TearDown();
    }
};
