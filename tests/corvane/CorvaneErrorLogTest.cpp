// Error names, the error exit, and "Direct3D.log" opened and closed by
// d3d_Log in the current folder.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "RenderDll/Corvane_dll/D3DErrors.h"
#include "RenderDll/Corvane_dll/D3DVars.h"
#include "tests/corvane/CorvaneDeviceFixture.h"

namespace
{
using CCorvaneErrorTest = CCorvaneDeviceTest;

// A fresh folder as the current one for the test's lifetime.
class CCorvaneLogTest : public CCorvaneDeviceTest
{
protected:
    // The new folder becomes current before the base SetUp runs, so a log opened by its bare name
    // lands in it. A failed ASSERT here returns from SetUp, and gtest then skips the test body.
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so the template has to be a writable array. The array
        // ends with SetUp, hence the copy in mFolder for TearDown.
        char szTemplate[] = "/tmp/corvane-log-XXXXXX";
        ASSERT_NE(mkdtemp(szTemplate), nullptr);
        mFolder = szTemplate;
        ASSERT_NE(getcwd(mszPrevious, sizeof(mszPrevious)), nullptr);
        ASSERT_EQ(chdir(mFolder.c_str()), 0);
        CCorvaneDeviceTest::SetUp();
    }

    void TearDown() override
    {
        // The base tears the driver down while the folder is still current. The log is then
        // removed and the old folder made current again, because rmdir takes only an empty folder.
        CCorvaneDeviceTest::TearDown();
        std::remove("Direct3D.log");
        EXPECT_EQ(chdir(mszPrevious), 0);
        rmdir(mFolder.c_str());
    }

    void mfSetLog(const char* szValue)
    {
        // The order matters: mfUpdateLog acts on a changed variable and clears its CVF_MODIFIED
        // flag, so a call before the set would leave the file as it was.
        mfVars().mfSet("d3d_Log", szValue);
        mpRenderer->mfUpdateLog();
    }

    static std::string mfRead()
    {
        // Binary mode keeps the newlines as written, since the tests compare the banners byte for
        // byte. A file that cannot be opened gives an empty string.
        std::ifstream File("Direct3D.log", std::ios::binary);
        std::stringstream Text;
        Text << File.rdbuf();
        return Text.str();
    }

    static int mfCountOf(const std::string& Text, const char* szPart)
    {
        int n = 0;
        // Each search starts one character after the last hit. RULE ends in a newline, so a rule
        // line is counted once although it is a long run of equal characters.
        for (size_t i = Text.find(szPart); i != std::string::npos; i = Text.find(szPart, i + 1))
            ++n;
        return n;
    }

    std::string mFolder;
    char mszPrevious[512] = {};
};

const char* const RULE = "==========================================\n";
}  // namespace

TEST(CorvaneErrorNames, KnownUnknownAndGeneric)
{
    struct SCase
    {
        HRESULT mnCode;
        const char* mszName;
    };
    // The names belong to exact codes. The 0x8007.... and 0x8000.... entries are general COM
    // results that DirectDraw reuses. The last three entries have no name in the table, not even
    // DDERR_NOSTEREOHARDWARE, and come back as eight upper-case hex digits padded with zeros.
    const SCase Cases[] = {
        {0, "DD_OK"},
        {DDERR_ALREADYINITIALIZED, "DDERR_ALREADYINITIALIZED"},
        {DDERR_SURFACELOST, "DDERR_SURFACELOST"},
        {DDERR_DEVICEDOESNTOWNSURFACE, "DDERR_DEVICEDOESNTOWNSURFACE"},
        {static_cast<HRESULT>(0x8007000Eul), "DDERR_OUTOFMEMORY"},
        {static_cast<HRESULT>(0x80070057ul), "DDERR_INVALIDPARAMS"},
        {static_cast<HRESULT>(0x80004001ul), "DDERR_UNSUPPORTED"},
        {static_cast<HRESULT>(0x80004005ul), "DDERR_GENERIC"},
        {static_cast<HRESULT>(0x800401F0ul), "DDERR_NOTINITIALIZED"},
        {DDERR_NOSTEREOHARDWARE, "Unknown D3D error (887600B5)"},
        {static_cast<HRESULT>(0x887602BCul), "Unknown D3D error (887602BC)"},
        {1, "Unknown D3D error (00000001)"},
    };
    for (const SCase& Case : Cases)
        EXPECT_STREQ(D3DErrorName(Case.mnCode), Case.mszName);
}

TEST(CorvaneErrorNames, UnknownCodesShareOneBuffer)
{
    const char* szFirst = D3DErrorName(static_cast<HRESULT>(0x88760001ul));
    // Copied before the second call, which overwrites the text behind szFirst. A caller that needs
    // two unknown names at once has to do the same.
    std::string First = szFirst;
    const char* szSecond = D3DErrorName(static_cast<HRESULT>(0x88760002ul));
    // On two char pointers EXPECT_EQ compares addresses, not text, which is what proves the shared
    // buffer.
    EXPECT_EQ(szFirst, szSecond);
    EXPECT_EQ(First, "Unknown D3D error (88760001)");
    EXPECT_STREQ(szSecond, "Unknown D3D error (88760002)");
}

TEST_F(CCorvaneErrorTest, ErrorExitLogsReleasesAndGivesZero)
{
    ASSERT_EQ(mfOpen("Corvane"), 1);
    // Drops the lines of the successful open, so that the list compared below holds the error's
    // line alone.
    mfConsole().mfClear();
    EXPECT_EQ(mpRenderer->mfError("Lock failed", DDERR_SURFACELOST), 0);
    EXPECT_EQ(mfLines(), std::vector<std::string>{"Lock failed (DDERR_SURFACELOST)\n"});
    mfExpectReleased();

    // mfSetRes by itself builds the device again after an error exit; the renderer needs no second
    // mfOpen.
    ASSERT_EQ(mpRenderer->mfSetRes(), 1);
    mfConsole().mfClear();
    // A null message leaves out the log line, but the release still takes place.
    EXPECT_EQ(mpRenderer->mfError(nullptr, DDERR_GENERIC), 0);
    EXPECT_EQ(mfConsole().mfCount(eConsoleLog), 0);
    mfExpectReleased();
    // Nothing to release: still 0 and quiet.
    EXPECT_EQ(mpRenderer->mfError(nullptr, 0), 0);
}

TEST_F(CCorvaneLogTest, OpensAndClosesWithTheVariable)
{
    mfSetLog("1");
    ASSERT_NE(mpRenderer->mpLogFile, nullptr);
    EXPECT_TRUE(mfConsole().mfContains(eConsoleLog, "Direct3D log file 'Direct3D.log'\n"));
    mpRenderer->mfLogPrintf("frame %d\n", 3);
    // Set again while open: nothing is written.
    mfVars().mfSet("d3d_Log", "2");
    // The new value is non-zero and the file is already open, so no second open banner may appear;
    // the count of one below checks this.
    mpRenderer->mfUpdateLog();
    mfSetLog("0");
    EXPECT_EQ(mpRenderer->mpLogFile, nullptr);
    EXPECT_EQ(d3d_Log.mnFlags & CVF_MODIFIED, 0u);

    std::string Text = mfRead();
    // With start position 0, rfind can match only at the front, so this is a "starts with" test:
    // the file begins with a newline and a rule.
    EXPECT_EQ(Text.rfind(std::string("\n") + RULE + "Direct3D Log file open: ", 0), 0u);
    EXPECT_NE(Text.find("frame 3\n"), std::string::npos);
    // The first newline ends the logged line, the second belongs to the close banner.
    EXPECT_NE(Text.find(std::string("frame 3\n\n") + RULE + "Direct3D Log file close: "), std::string::npos);
    EXPECT_EQ(mfCountOf(Text, "Log file open"), 1);
    // The open and the close banner together hold four rules.
    EXPECT_EQ(mfCountOf(Text, RULE), 4);

    // Unchanged variable: the procedure does nothing.
    mpRenderer->mfUpdateLog();
    EXPECT_EQ(mpRenderer->mpLogFile, nullptr);
}

TEST_F(CCorvaneLogTest, CloseBannerOfTheDriverHasTwoNewlines)
{
    mfSetLog("1");
    // The variable is still "1" here, so it is mfClose itself that has to close the file.
    mpRenderer->mfClose(1);
    EXPECT_EQ(mpRenderer->mpLogFile, nullptr);
    EXPECT_NE(mfRead().find(std::string("\n\n") + RULE + "Direct3D Log file close: "), std::string::npos);
}

TEST_F(CCorvaneLogTest, GrownLogIsEmptiedAboveTheLimit)
{
    // The two sizes sit on either side of the limit: a log of 65536 bytes is kept and written on,
    // one byte more and it is emptied at the open.
    for (long nSize : {65536L, 65537L})
    {
        SCOPED_TRACE(nSize);
        {
            // The inner block closes the stream, so all bytes are in the file before the driver
            // looks at its size. The trunc flag also wipes the log of the pass before.
            std::ofstream File("Direct3D.log", std::ios::binary | std::ios::trunc);
            File << std::string(static_cast<size_t>(nSize), 'x');
        }
        mfSetLog("1");
        mfSetLog("0");
        std::string Text = mfRead();
        bool bKept = nSize == 65536;
        // A kept log still starts with the filler; an emptied one starts with the banner's
        // newline.
        EXPECT_EQ(Text.compare(0, 4, "xxxx") == 0, bKept);
        EXPECT_EQ(mfCountOf(Text, "Log file open"), 1);
    }
}

TEST_F(CCorvaneLogTest, UnopenableLogStaysClosed)
{
    // A folder with the log's name makes the open fail whatever rights the test runs with, which a
    // read-only file would not do for root.
    ASSERT_EQ(mkdir("Direct3D.log", 0700), 0);
    mfSetLog("1");
    EXPECT_EQ(mpRenderer->mpLogFile, nullptr);
    rmdir("Direct3D.log");
}
