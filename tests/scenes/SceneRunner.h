// A scene of the table drawn by one driver as a host does: the renderer
// made by the export (the renderer global set), opened windowed through
// slot 12 on the scene's Data tree, the world loaded through slot 20, and per
// frame lock (15), view set-up (78), render frame (19), the shot's own calls,
// screen read (44) and unlock (16); close (13) and delete (11) at the end.
// A driver's runner says how it is set up, how its points are read and what
// its library's unload gives back. Every scene ends with no fatal report,
// no invalid free and nothing live.
#pragma once

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Core/ResFile.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "host/DriverLoader.h"
#include "tests/scenes/Scene.h"
#include "tests/support/TestHost.h"

extern "C" CRender3D* PackageRenderConstructor(int a, int b, SRenderHostTable* pTable);

class CSceneTest : public CHostTest, public ::testing::WithParamInterface<SScene>
{
protected:
    enum
    {
        SLOT_DESTROY = 11,
        SLOT_OPEN = 12,
        SLOT_CLOSE = 13,
        SLOT_RENDER_TYPE = 14,
        SLOT_LOCK = 15,
        SLOT_UNLOCK = 16,
        SLOT_RENDER_FRAME = 19,
        SLOT_LOAD_MODEL = 20,
        SLOT_READ_PIXELS = 44,
        SLOT_SETUP_VIEW = 78,
    };
    static constexpr int RENDER_TYPE_PRESENTED = 3;  // slot 44 shows the frame presented last

    // The driver's host set-up before its export is called.
    virtual void mfPrepareHost() = 0;
    // What the library's unload would give back, after close and delete.
    virtual void mfUnload() = 0;
    // Called after the lock of each frame.
    virtual void mfFrameLocked() {}
    // Whether slot 44 is read after the unlock (it shows the frame
    // presented last) rather than before it.
    virtual bool mfReadsAfterUnlock(bool bPresented) { return bPresented; }
    // Draws the scene once before the one checked: for a GL library that
    // keeps, through the program's allocator, what it builds for each new
    // kind of drawing.
    virtual bool mfWarmsUp() { return false; }
    // Leaves out of the leak check the blocks still live that the first
    // frame of the checked run allocated: for a GL library whose code
    // generator keeps, per context, what it builds for that frame's kinds
    // of drawing (feedback, clip planes). What the open, the load, the
    // later frames and the close leave live is still counted.
    virtual bool mfKeepsFirstFrameBlocks() { return false; }
    // The SCENE_UNCHECKED_ON_ bit of this runner's platform.
    virtual uint32_t mfPlatformBit() { return 0; }
    // The colours of the points after the last frame of a shot: from slot 44
    // unless the runner knows better.
    virtual std::vector<uint32_t> mfReadPoints(const SSceneShot& Shot, std::vector<std::string>* pNotes)
    {
        (void)pNotes;
        std::vector<uint8_t> Screen(size_t(SCENE_W) * SCENE_H * 4, 0);
        fCallSlot<void>(mpRenderer, SLOT_READ_PIXELS, static_cast<void*>(Screen.data()));
        std::vector<uint32_t> Colors;
        for (const SScenePoint& Point : Shot.mPoints)
        {
            const uint8_t* p = &Screen[(size_t(Point.y) * SCENE_W + size_t(Point.x)) * 4];
            Colors.push_back(fRgb(p[0], p[1], p[2]));
        }
        return Colors;
    }

    void SetUp() override
    {
        CHostTest::SetUp();
        mfPrepareHost();
        CSceneData Data(mFolder);
        mfWriteBaseData(Data);
        GetParam().mfWrite(Data);
        Data.mfFinish();
        mfHost().mfSetDataRoot(mFolder.mfRoot().c_str());
        mfVars().mfSet("vid_fullscreen", "0");
        mfVars().mfSet("vid_width", std::to_string(SCENE_W).c_str());
        mfVars().mfSet("vid_height", std::to_string(SCENE_H).c_str());
        mfVars().mfSet("vid_colordepth", "32");
        mfVars().mfSet("vid_zdepth", "24");
        for (SLightStyleValue& Style : mLightStyles)
            Style.mColor[0] = Style.mColor[1] = Style.mColor[2] = 1.0f;
        std::memset(mAreaBits, 0xFF, sizeof(mAreaBits));
    }

    void TearDown() override
    {
        mfCloseDriver();
        for (const auto& Text : mfConsole().mfTexts(eConsoleFatal))
            ADD_FAILURE() << "fatal report: " << Text.c_str();
        EXPECT_EQ(mfMemory().mfInvalidFreeCount(), 0);
        // The report comes first: a failing expectation allocates too.
        CHostAllocator& Memory = mfMemory();
        const int nKept = mnFirstFrameEnd ? Memory.mfLiveSince(mnFirstFrameStart) - Memory.mfLiveSince(mnFirstFrameEnd) : 0;
        const int nLeaks = Memory.mfLiveSince(mnMark) - nKept;
        if (nLeaks)
            Memory.mfReport(stdout, mnMark);
        EXPECT_EQ(nLeaks, 0) << "blocks allocated in this test are still live (" << nKept
                             << " of the first frame left out)";
        EXPECT_EQ(Memory.mfInvalidFreesSince(mnMark), 0);
    }

    // Fonts (their effectors draw a white texture) and a white picture.
    static void mfWriteBaseData(CSceneData& Data);

    // Close and delete as the host does, then what the unload gives back.
    void mfCloseDriver()
    {
        if (mpRenderer)
        {
            fCallSlot<void>(mpRenderer, SLOT_CLOSE, 0);
            fCallSlot<void*>(mpRenderer, SLOT_DESTROY, 1u);
            mpRenderer = nullptr;
        }
        mfUnload();
        fResCacheEmptyAll();  // the model packs stay cached for the library's life
    }

    void mfRunScene()
    {
        if (mfWarmsUp())
        {
            {
                SCOPED_TRACE("warm-up");
                mfDrawScene();
            }
            mfCloseDriver();
            mnMark = mfMemory().mfMark();
        }
        mbChecked = true;
        mfDrawScene();
    }

    void mfDrawScene()
    {
        const SScene& Scene = GetParam();
        mpRenderer = PackageRenderConstructor(0, 0, &mfHost().mfTable());
        ASSERT_NE(mpRenderer, nullptr);
        // Lightmap texels drawn as stored: no overbright shift at load. The
        // renderer registers these with their defaults, so they are set
        // after the export, before the open.
        mfVars().mfSet("r_MapOverbrightBits", "0");
        mfVars().mfSet("r_OverbrightBits", "0");
        for (const auto& Var : Scene.mVars)
            mfVars().mfSet(Var.first, Var.second);
        ASSERT_NE(fCallSlot<int>(mpRenderer, SLOT_OPEN, "Scene"), 0);
        if (Scene.mbReopen)
        {
            fCallSlot<void>(mpRenderer, SLOT_CLOSE, 0);
            ASSERT_NE(fCallSlot<int>(mpRenderer, SLOT_OPEN, "Scene"), 0);
        }
        if (Scene.mszWorld)
        {
            ASSERT_NE(fCallSlot<void*>(mpRenderer, SLOT_LOAD_MODEL, Scene.mszWorld, 1), nullptr) << Scene.mszWorld;
        }
        const bool bAfterUnlock =
            mfReadsAfterUnlock(fCallSlot<int>(mpRenderer, SLOT_RENDER_TYPE) == RENDER_TYPE_PRESENTED);
        float fTime = 1.0f;
        for (const SSceneShot& Shot : Scene.mShots)
        {
            SCOPED_TRACE(Shot.mszName);
            std::vector<uint32_t> Colors;
            std::vector<std::string> Notes;
            for (int nFrame = 0; nFrame < Shot.mnFrames; ++nFrame, fTime += 0.5f)
            {
                SSceneFrame Frame{mpRenderer, nFrame, fTime};
                SViewDef View = mfView(Shot, Scene.mszWorld != nullptr, fTime);
                if (Shot.mfView)
                    Shot.mfView(View, Frame);
                mfHost().mfSetTime(fTime);
                const bool bFirst = mbChecked && !mnFirstFrameEnd && mfKeepsFirstFrameBlocks();
                if (bFirst)
                    mnFirstFrameStart = mfMemory().mfMark();
                ASSERT_EQ(fCallSlot<int>(mpRenderer, SLOT_LOCK, 0, 0.0f), 1);
                mfFrameLocked();
                if (Shot.mfBefore)
                    Shot.mfBefore(Frame);
                fCallSlot<void>(mpRenderer, SLOT_SETUP_VIEW, 0);
                fCallSlot<void>(mpRenderer, SLOT_RENDER_FRAME, &View);
                if (Shot.mfAfter)
                    Shot.mfAfter(Frame);
                const bool bLast = nFrame + 1 == Shot.mnFrames;
                if (bLast && !bAfterUnlock)
                    Colors = mfReadPoints(Shot, &Notes);
                fCallSlot<void>(mpRenderer, SLOT_UNLOCK);
                if (bLast && bAfterUnlock)
                    Colors = mfReadPoints(Shot, &Notes);
                if (bFirst)
                    mnFirstFrameEnd = mfMemory().mfMark();
            }
            ASSERT_EQ(Colors.size(), Shot.mPoints.size());
            for (size_t i = 0; i < Colors.size(); ++i)
            {
                const SScenePoint& Point = Shot.mPoints[i];
                if (Point.mnUncheckedOn & mfPlatformBit())
                    continue;
                EXPECT_PRED2(fNear, Colors[i], Point.mnColor)
                    << Point.mszWhat << " at (" << Point.x << ", " << Point.y << ")"
                    << (i < Notes.size() ? Notes[i] : std::string());
            }
        }
    }

    SViewDef mfView(const SSceneShot& Shot, bool bWorld, float fTime)
    {
        SViewDef View;
        std::memset(&View, 0, sizeof(View));
        View.mnWidth = SCENE_W;
        View.mnHeight = SCENE_H;
        View.mfFovX = 90.0f;
        View.mfFovY = 73.74f;  // 2 atan(0.75)
        std::memcpy(View.mOrigin, Shot.mEye, sizeof(View.mOrigin));
        std::memcpy(View.mAngles, Shot.mAngles, sizeof(View.mAngles));
        View.mfTime = fTime;
        View.mnFlags = bWorld ? 0 : VDF_NOWORLD;
        View.mpAreaBits = mAreaBits;
        View.mpLightStyles = mLightStyles;
        return View;
    }

    static bool fNear(uint32_t nGot, uint32_t nWant)
    {
        for (int nShift : {16, 8, 0})
            if (std::abs(int((nGot >> nShift) & 0xFF) - int((nWant >> nShift) & 0xFF)) > SCENE_TOLERANCE)
                return false;
        return true;
    }

    CPackFolder mFolder;
    CRender3D* mpRenderer = nullptr;
    bool mbChecked = false;  // drawing the run whose leaks are checked
    uint64_t mnFirstFrameStart = 0, mnFirstFrameEnd = 0;
    uint8_t mAreaBits[32];
    SLightStyleValue mLightStyles[256] = {};
};

// The table as GoogleTest parameters, named by scene.
#define SCENE_TABLE_TESTS(Fixture)                                        \
    TEST_P(Fixture, Draws) { mfRunScene(); }                              \
    INSTANTIATE_TEST_SUITE_P(Scenes, Fixture, ::testing::ValuesIn(fScenes()), \
                             [](const ::testing::TestParamInfo<SScene>& Info) { return fSceneName(Info.param); })
