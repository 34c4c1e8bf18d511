// The library's unload gives back what outlives the renderer: the host
// loads libCorvane.so, opens the driver windowed over the stand-in, closes
// and deletes it, unloads, and finds nothing of its allocations live.
#include <windows.h>

#include <string>

#include "tests/corvane/CorvaneDriverCheck.h"
#include "tools/effectors/EffectorScriptWriter.h"
#include "tools/fonts/FontMetricsWriter.h"
#include "tools/packs/PackFolder.h"

namespace
{
constexpr int SLOT_DESTROY = 11;
constexpr int SLOT_OPEN = 12;
constexpr int SLOT_CLOSE = 13;
constexpr int SLOT_IS_OPENED = 21;

const char* const kFontNames[] = {"Font_medium", "Font_large", "Font_Menu"};

class CCorvaneUnloadTest : public CHostTest
{
protected:
    // A data root with the font effectors and their three metric files.
    void mfWriteDataRoot()
    {
        CEffectorScript Script;
        for (const char* szName : kFontNames)
            Script.mfEffector(szName, fEfSection("Layer", {std::string("Map = fonts/") + szName}));
        mFolder.mfWrite("effectors/test.zes", fBytesOf(Script.mfEnd().mfText()));
        for (const char* szName : kFontNames)
            mFolder.mfWrite(std::string("system/") + szName + ".ofs",
                            fFontMetricsBytes(fFontGridGlyphs(94, 8, 12, 256)));
        mfHost().mfSetDataRoot(mFolder.mfRoot().c_str());
    }

    void mfSetWindowedVideo()
    {
        static int gInstance;
        mfHost().mfSetInstance(&gInstance);
        mfHost().mfSetWndProc(reinterpret_cast<void*>(&DefWindowProcA));
        mfHost().mfSetDriverName("Corvane");
        mfVars().mfSet("vid_fullscreen", "0");
        mfVars().mfSet("vid_width", "640");
        mfVars().mfSet("vid_height", "480");
        mfVars().mfSet("vid_colordepth", "16");
    }

    CPackFolder mFolder;
};
}  // namespace

// Both kinds of close: a plain one keeps the TEXF_KEEP textures, the other
// frees every texture's data; the records stay with the library either way.
TEST_F(CCorvaneUnloadTest, OpenCloseDeleteUnloadLeavesNothingLive)
{
    mfWriteDataRoot();
    mfSetWindowedVideo();
    for (int bKeep : {0, 1})
    {
        SCOPED_TRACE(bKeep);
        CLeakCheck Leaks;
        {
            CDriverLoader Loader;
            ASSERT_TRUE(Loader.mfLoad(fCorvaneLibraryPath().c_str())) << Loader.mfError();
            SRenderHostTable& Table = mfHost().mfTable();
            void* pRenderer = Loader.mfConstruct(&Table);
            ASSERT_NE(pRenderer, nullptr);

            EXPECT_NE(fCallSlot<int>(pRenderer, SLOT_OPEN, "Corvane"), 0);
            EXPECT_EQ(fCallSlot<int>(pRenderer, SLOT_IS_OPENED), 1);
            EXPECT_GT(*static_cast<int*>(Table.mpnEffectors), 0);  // the fonts at least
            fCallSlot<void>(pRenderer, SLOT_CLOSE, bKeep);
            EXPECT_EQ(fCallSlot<int>(pRenderer, SLOT_IS_OPENED), 0);
            EXPECT_EQ(fCallSlot<void*>(pRenderer, SLOT_DESTROY, 1u), pRenderer);

            // The records, the effectors and the lightmap manager outlive
            // the renderer until the unload.
            EXPECT_NE(static_cast<void**>(Table.mpTextures)[0], nullptr);
            EXPECT_GT(Leaks.mfLeaks(), 0);
        }
        EXPECT_EQ(Leaks.mfLeaks(), 0);
        EXPECT_EQ(mfMemory().mfInvalidFreeCount(), 0);
    }
}
