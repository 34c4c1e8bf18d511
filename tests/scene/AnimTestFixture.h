// Shared helpers of the animation tests: a motion model with named bones,
// actions built key by key, and the console's messages as std::strings.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RenderDll/Common/Animation/AnimBuild.h"
#include "RenderDll/Common/Motion/MotionModel.h"
#include "tests/support/TestHost.h"

std::unique_ptr<CRModelMotion> fAnimModel(std::initializer_list<const char*> Bones, float fScale = 1.0f);

// A key with angles and translation as stored in memory.
SMKey fMemKey(float a0, float a1, float a2, float t0 = 0.0f, float t1 = 0.0f, float t2 = 0.0f, uint32_t nFlags = 0);

struct STrackSpec
{
    int mnBone;
    std::vector<SMKey> mKeys;  // frames 0, 1, 2, ...
};

// An action with a "FrameTime" parameter (none when fFrameTime < 0) and
// tracks whose keys are stored at frames 0..n-1 and finished.
SMAction* fAnimAction(CMAnimation& Anim, const char* szName, float fFrameTime, const std::vector<STrackSpec>& Tracks);

std::vector<std::string> fAnimLog(int nLevel);
std::vector<std::string> fAnimPrints();
bool fAnimLogged(int nLevel, const std::string& Text);

// Resets the host and empties the resource-pack cache around each test.
class CAnimTest : public CHostTest
{
protected:
    void SetUp() override;
    void TearDown() override;
};
