// Each driver library as a host engine meets it: loaded through our driver
// loader (dlopen or LoadLibrary, never linked in), constructed through its
// export, opened windowed, run for a few frames, closed, deleted through
// slot 11 and unloaded. The program keeps the C heap's new and delete, as a
// host does, so the driver's allocations reach the host allocator only
// through the driver's own operators and run-time: nothing may stay live,
// no free may miss the allocator, no fatal report may be made. Every cycle
// runs against both answers a host may give to a reallocation to size 0:
// null, or a live block the driver must free later.
#if defined(_WIN32)
#include <windows.h>
#endif

#include "host/DriverLoader.h"
#include "tests/support/DriverDataRoot.h"
#include "tests/support/TestHost.h"

namespace
{
constexpr int SLOT_DESTROY = 11;
constexpr int SLOT_OPEN = 12;
constexpr int SLOT_CLOSE = 13;
constexpr int SLOT_GET_RENDER_TYPE = 14;
constexpr int SLOT_LOCK = 15;
constexpr int SLOT_UNLOCK = 16;
constexpr int SLOT_IS_OPENED = 21;

struct SDriverCase
{
    const char* mszName;     // the plug-in part of the driver name
    const char* mszLibrary;  // the built library
    int mnRenderType;
    int mnFrames;            // lock and unlock pairs between open and close
};

const SDriverCase kDrivers[] = {
    {"Corvane", RD_CORVANE_LIBRARY, 3, 3},
    {"Miraxel", RD_MIRAXEL_LIBRARY, 4, 3},
};

struct SZeroReallocCase
{
    const char* mszName;
    EZeroRealloc meMode;
};

const SZeroReallocCase kZeroReallocs[] = {
    {"size-0 realloc gives null", eZeroReallocNull},
    {"size-0 realloc gives a block", eZeroReallocBlock},
};

class CDriverCycleTest : public CHostTest
{
protected:
    // A data root with what an open needs; a windowed 640x480 open.
    void SetUp() override
    {
        CHostTest::SetUp();
        fWriteFontDataRoot(mFolder);
        mfHost().mfSetDataRoot(mFolder.mfRoot().c_str());
#if defined(_WIN32)
        mfHost().mfSetInstance(reinterpret_cast<void*>(GetModuleHandleA(nullptr)));
        mfHost().mfSetWndProc(reinterpret_cast<void*>(&DefWindowProcA));
#else
        static int gInstance;
        mfHost().mfSetInstance(&gInstance);
#endif
        mfVars().mfSet("vid_fullscreen", "0");
        mfVars().mfSet("vid_width", "640");
        mfVars().mfSet("vid_height", "480");
        mfVars().mfSet("vid_colordepth", "16");
    }

    CPackFolder mFolder;
};
}  // namespace

TEST_F(CDriverCycleTest, LoadConstructOpenFramesCloseDeleteUnloadLeavesNothing)
{
    for (const SZeroReallocCase& ZeroRealloc : kZeroReallocs)
        for (const SDriverCase& Driver : kDrivers)
        {
            SCOPED_TRACE(ZeroRealloc.mszName);
            SCOPED_TRACE(Driver.mszName);
            mfConsole().mfClear();
            mfHost().mfSetDriverName(Driver.mszName);
            CLeakCheck Leaks;
            mfMemory().mfSetZeroRealloc(ZeroRealloc.meMode);
            {
                CDriverLoader Loader;
                ASSERT_TRUE(Loader.mfLoad(fLibraryLoaderPath(Driver.mszLibrary).c_str())) << Loader.mfError();
                void* pRenderer = Loader.mfConstruct(&mfHost().mfTable());
                ASSERT_NE(pRenderer, nullptr);
                EXPECT_EQ(mfMemory().mfInvalidFreesSince(Leaks.mfMark()), 0) << "at construction";
                EXPECT_EQ(fCallSlot<int>(pRenderer, SLOT_GET_RENDER_TYPE), Driver.mnRenderType);

                ASSERT_EQ(fCallSlot<int>(pRenderer, SLOT_OPEN, Driver.mszName), 1);
                EXPECT_EQ(fCallSlot<int>(pRenderer, SLOT_IS_OPENED), 1);
                for (int nFrame = 0; nFrame < Driver.mnFrames; ++nFrame)
                {
                    mfHost().mfSetTime(nFrame / 30.0f);
                    EXPECT_NE(fCallSlot<int>(pRenderer, SLOT_LOCK, 0, 0.0f), 0) << "frame " << nFrame;
                    fCallSlot<void>(pRenderer, SLOT_UNLOCK);
                }
                fCallSlot<void>(pRenderer, SLOT_CLOSE, 0);
                EXPECT_EQ(fCallSlot<int>(pRenderer, SLOT_IS_OPENED), 0);
                EXPECT_EQ(fCallSlot<void*>(pRenderer, SLOT_DESTROY, 1u), pRenderer);
                Loader.mfUnload();
            }
            mfMemory().mfSetZeroRealloc(eZeroReallocNull);
            EXPECT_EQ(mfConsole().mfCount(eConsoleFatal), 0) << mfConsole().mfLastFatal();
            EXPECT_EQ(Leaks.mfLeaks(), 0);
            EXPECT_EQ(Leaks.mfInvalidFrees(), 0);
        }
}

// A host that closes the driver while a movie plays never deletes the video
// texture: its staging image goes with the library like the records.
TEST_F(CDriverCycleTest, AVideoTextureLeftAtCloseGoesWithTheLibrary)
{
    constexpr int SLOT_CREATE_VIDEO_SURF = 52;
    for (const SDriverCase& Driver : kDrivers)
    {
        SCOPED_TRACE(Driver.mszName);
        mfConsole().mfClear();
        mfHost().mfSetDriverName(Driver.mszName);
        CLeakCheck Leaks;
        {
            CDriverLoader Loader;
            ASSERT_TRUE(Loader.mfLoad(fLibraryLoaderPath(Driver.mszLibrary).c_str())) << Loader.mfError();
            void* pRenderer = Loader.mfConstruct(&mfHost().mfTable());
            ASSERT_NE(pRenderer, nullptr);
            ASSERT_EQ(fCallSlot<int>(pRenderer, SLOT_OPEN, Driver.mszName), 1);
            int w = 0, h = 0;
            fCallSlot<int>(pRenderer, SLOT_CREATE_VIDEO_SURF, 320, 240, 16, &w, &h);
            EXPECT_GT(w, 0);
            EXPECT_GT(h, 0);
            fCallSlot<void>(pRenderer, SLOT_CLOSE, 0);
            EXPECT_EQ(fCallSlot<void*>(pRenderer, SLOT_DESTROY, 1u), pRenderer);
            Loader.mfUnload();
        }
        EXPECT_EQ(mfConsole().mfCount(eConsoleFatal), 0) << mfConsole().mfLastFatal();
        EXPECT_EQ(Leaks.mfLeaks(), 0);
        EXPECT_EQ(Leaks.mfInvalidFrees(), 0);
    }
}
