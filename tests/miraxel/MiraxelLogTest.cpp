// "OpenGL.log": opened and closed by gl_Log, emptied above 65536 bytes, and
// left alone by the close of a driver that was never opened.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "RenderDll/Miraxo_dll/GLVars.h"
#include "tests/miraxel/MiraxelTestSupport.h"

namespace
{
// Checks how the gl_Log variable opens, keeps, empties and closes the renderer's log file. Each
// test runs inside its own temporary folder, because the log is opened by a bare file name. A test
// changes the variable and runs the log step through mfSetLog, then looks at the renderer's file
// pointer or at the text on disk. The text is read after the log was closed, when all of it has
// been written.
class CMiraxelLogTest : public CHostTest
{
protected:
    void SetUp() override
    {
        CHostTest::SetUp();
        ASSERT_NE(mkdtemp(mszFolder), nullptr);
        ASSERT_NE(getcwd(mszSavedFolder, sizeof(mszSavedFolder)), nullptr);
        ASSERT_EQ(chdir(mszFolder), 0);
        mpRenderer.reset(new CRender3DOpenGL(0, 0));
    }
    // The order matters: the log is closed before its file is removed, and rmdir takes only an
    // empty folder.
    void TearDown() override
    {
        mfSetLog("0");
        mpRenderer->mfClose(0);
        mpRenderer.reset();
        std::remove("OpenGL.log");
        EXPECT_EQ(chdir(mszSavedFolder), 0);
        rmdir(mszFolder);
        CHostTest::TearDown();
    }

    // Setting the variable marks it as changed, and mfUpdateLog acts only on that mark, so the two
    // calls belong together.
    void mfSetLog(const char* szValue)
    {
        mfVars().mfSet("gl_Log", szValue);
        mpRenderer->mfUpdateLog();
    }

    // Gives an empty string when there is no file.
    static std::string fLogText()
    {
        std::ifstream File("OpenGL.log", std::ios::binary);
        std::stringstream Text;
        Text << File.rdbuf();
        return Text.str();
    }

    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the renderer opens it.
    static void fWriteLog(size_t nBytes) { std::ofstream("OpenGL.log", std::ios::binary) << std::string(nBytes, 'x'); }

    // mkdtemp overwrites the X characters in place, so this must be a writable array.
    char mszFolder[32] = "/tmp/miraxel-log-XXXXXX";
    char mszSavedFolder[1024] = {};
    std::unique_ptr<CRender3DOpenGL, SRendererDelete> mpRenderer;
};

TEST_F(CMiraxelLogTest, OpensOnceAndClosesWithOneLeadingLineFeed)
{
    mfSetLog("1");
    ASSERT_NE(mpRenderer->mpLogFile, nullptr);
    FILE* pFirst = mpRenderer->mpLogFile;
    EXPECT_TRUE(mfConsole().mfContains(eConsoleLog, "OpenGL log file 'OpenGL.log'\n"));
    mfSetLog("2");  // on again: the open log is kept
    EXPECT_EQ(mpRenderer->mpLogFile, pFirst);
    mfSetLog("0");
    EXPECT_EQ(mpRenderer->mpLogFile, nullptr);

    std::string Text = fLogText();
    const std::string Rule = "==========================================\n";
    EXPECT_EQ(Text.find("\n" + Rule + "OpenGL Log file open: "), 0u);
    // The rule ending the open entry, one blank line, then the rule that starts the close entry.
    size_t nClose = Text.find(Rule + "\n" + Rule + "OpenGL Log file close: ");
    ASSERT_NE(nClose, std::string::npos);
    EXPECT_EQ(Text.find("\n\n\n"), std::string::npos);
    EXPECT_EQ(Text.find("open:", nClose), std::string::npos);
    EXPECT_EQ(Text.compare(Text.size() - Rule.size(), Rule.size(), Rule), 0);
}

// Closing a driver that was never opened does nothing to the log: only the
// log step closes it then.
TEST_F(CMiraxelLogTest, CloseOfADriverNeverOpenedLeavesTheLogOpen)
{
    mfSetLog("1");
    FILE* pLog = mpRenderer->mpLogFile;
    ASSERT_NE(pLog, nullptr);
    mpRenderer->mfClose(0);
    EXPECT_EQ(mpRenderer->mpLogFile, pLog);
    mfSetLog("0");
    EXPECT_EQ(mpRenderer->mpLogFile, nullptr);
    // Two blank lines ahead of the close entry would mean that mfClose had already written to the
    // log.
    EXPECT_EQ(fLogText().find("==\n\n\n==========================================\nOpenGL Log file close: "),
              std::string::npos);
}

// At 65536 bytes the old text stays and the new entries follow it; at 65537 the file starts
// afresh. The open entry is expected both times.
TEST_F(CMiraxelLogTest, GrownLogIsEmptiedOnlyAboveTheLimit)
{
    for (size_t nBytes : {size_t(65536), size_t(65537)})
    {
        SCOPED_TRACE(nBytes);
        fWriteLog(nBytes);
        mfSetLog("1");
        mfSetLog("0");
        std::string Text = fLogText();
        bool bKept = Text.compare(0, nBytes, std::string(nBytes, 'x')) == 0;
        EXPECT_EQ(bKept, nBytes == 65536);
        EXPECT_NE(Text.find("OpenGL Log file open: "), std::string::npos);
    }
}

TEST_F(CMiraxelLogTest, UnchangedVariableDoesNothing)
{
    mfSetLog("1");
    FILE* pOpen = mpRenderer->mpLogFile;
    mpRenderer->mfUpdateLog();  // no change flag: no step
    EXPECT_EQ(mpRenderer->mpLogFile, pOpen);
    // The log step has to clear the mark itself, or the next call would act again.
    EXPECT_EQ(gl_Log.mnFlags & CVF_MODIFIED, 0u);
}
}  // namespace
