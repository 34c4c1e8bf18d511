// The GL libraries an open tries, by the device part of the host's driver
// name: the default library alone, a named one and then the default, or in
// the automatic mode the default and then the libraries of the current
// folder in search order.
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/miraxel/GLOpenFixture.h"

namespace
{
const char* const kOpening = "\n  **** Opening OpenGL library '";
// The longest file name whose driver name, with its terminator, fills the
// host's buffer exactly.
std::string fLongest() { return std::string(55, 'b'); }

class CGLOpenCandidatesTest : public CGLOpenTest
{
protected:
    void SetUp() override
    {
        CGLOpenTest::SetUp();
        // Neither a file that is not a library, nor one whose name starts
        // with a dot, nor a folder is a candidate; nor is a library whose
        // driver name would not fit in the host's buffer of 64 bytes.
        for (const char* szName : {"aaa.dll", ".hidden.dll", "mesagl.dll", "zzz.dll", "readme.txt", "bbb.dll/x.dll"})
            mLibraries.mfWrite(szName, TPackBytes(4, 0));
        mLibraries.mfWrite(fLongest() + ".dll", TPackBytes(4, 0));
        mLibraries.mfWrite(std::string(56, 'c') + ".dll", TPackBytes(4, 0));
        ASSERT_NE(getcwd(mszOldFolder, sizeof(mszOldFolder)), nullptr);
    }
    void TearDown() override
    {
        EXPECT_EQ(chdir(mszOldFolder), 0);
        fStandinGLAddLibrary(SStandinGLLibrary());
        CGLOpenTest::TearDown();
    }

    static void fSetLibrary(const char* szName, bool bGL)
    {
        SStandinGLLibrary Library;
        Library.mszName = szName;
        Library.mbNotGL = !bGL;
        fStandinGLAddLibrary(Library);
    }

    // The candidates of the last open, as its log names them.
    std::vector<std::string> mfTried()
    {
        std::vector<std::string> Names;
        const std::string Opening(kOpening);
        for (const std::string& Line : mfLog())
            if (Line.compare(0, Opening.size(), Opening) == 0)
                Names.push_back(Line.substr(Opening.size(), Line.size() - Opening.size() - 7));
        return Names;
    }

    CPackFolder mLibraries;
    CPackFolder mEmpty;
    char mszOldFolder[1024] = {};
};

TEST_F(CGLOpenCandidatesTest, DeviceModeChoosesTheCandidates)
{
    const struct
    {
        const char* mszDriverName;
        bool mbDefaultIsGL;
        bool mbFolderHasGL;
        bool mbEmptyFolder;
        std::vector<std::string> mTried;
        int mnResult;
        const char* mszNameAfter;
    } kCases[] = {
        {"Miraxel", false, true, false, {"Miraxel.Opengl32"}, 0, "Miraxel.Opengl32"},
        {"Miraxel.", false, true, false, {"Miraxel.Opengl32"}, 0, "Miraxel.Opengl32"},
        {"Miraxel.mesagl", true, false, false, {"Miraxel.mesagl", "Miraxel.Opengl32"}, 1, "Miraxel.Opengl32"},
        {"Miraxel.aut", true, true, false, {"Miraxel.aut", "Miraxel.Opengl32"}, 1, "Miraxel.Opengl32"},
        {"Miraxel.AUTO", true, true, false, {"Miraxel.Opengl32"}, 1, "Miraxel.Opengl32"},
        {"Miraxel.autodetect",
         false,
         true,
         false,
         {"Miraxel.Opengl32", "Miraxel.aaa", "Miraxel." + fLongest(), "Miraxel.mesagl"},
         1,
         "Miraxel.mesagl"},
        {"Miraxel.Auto",
         false,
         false,
         false,
         {"Miraxel.Opengl32", "Miraxel.aaa", "Miraxel." + fLongest(), "Miraxel.mesagl", "Miraxel.zzz"},
         0,
         "Miraxel.zzz"},
        {"Miraxel.auto", false, true, true, {"Miraxel.Opengl32"}, 0, "Miraxel.Opengl32"},
    };
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.mszDriverName);
        fSetLibrary("opengl32", Case.mbDefaultIsGL);
        fSetLibrary("mesagl", Case.mbFolderHasGL);
        ASSERT_EQ(chdir((Case.mbEmptyFolder ? mEmpty : mLibraries).mfRoot().c_str()), 0);
        mfHost().mfSetDriverName(Case.mszDriverName);
        mfConsole().mfClear();
        EXPECT_EQ(mpRenderer->mfOpen("Game"), Case.mnResult);
        EXPECT_EQ(mfTried(), Case.mTried);
        EXPECT_STREQ(gHost.mpDriverName, Case.mszNameAfter);
        EXPECT_EQ(mpRenderer->mbOpened, Case.mnResult);
        mpRenderer->mfClose(0);
        mfExpectClosed();
    }
}
}  // namespace
