// The Windows C run-time facts: rand, directory search, path splitting,
// date and time texts and opening Windows-style paths.
#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/crt/Crt.h"
#include "tests/support/TestHost.h"

namespace fs = std::filesystem;

namespace
{
// Code that depends on the Windows random numbers needs this exact sequence on each platform, so
// the first eight values after seed 1 are pinned.
TEST(CrtRand, MatchesTheWindowsSequence)
{
    fCrtSrand(1);
    const int kFromSeed1[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (int nExpected : kFromSeed1)
        EXPECT_EQ(fCrtRand(), nExpected);

    // Seeding again restarts the sequence, whatever was drawn before.
    fCrtSrand(1);
    EXPECT_EQ(fCrtRand(), 41);

    fCrtSrand(12345);
    for (int i = 0; i < 10000; i++)
    {
        const int n = fCrtRand();
        // ASSERT stops at the first value out of range instead of reporting up to 10000 of them.
        ASSERT_GE(n, 0);
        ASSERT_LE(n, CRT_RAND_MAX);
    }
}

// A fresh folder of its own under the temporary folder, removed afterwards;
// search handles must give back what they took from the host.
class CrtFiles : public CHostTest
{
protected:
    void SetUp() override
    {
        const fs::path Base = fs::temp_directory_path();
        const std::string Stem = "rd_crt_" + std::to_string(static_cast<long long>(time(nullptr))) + "_";
        // create_directory returns false when the folder already exists, so the number goes up
        // until this run has made a folder of its own. Other errors throw and end the loop.
        for (int n = 0; mRoot.empty(); n++)
        {
            const fs::path Candidate = Base / (Stem + std::to_string(n));
            if (fs::create_directory(Candidate))
                mRoot = Candidate;
        }
        // The base set-up comes last and the base tear-down first: mRoot holds memory for longer
        // than the test body, and must not look like something the test took and kept.
        CHostTest::SetUp();
    }
    void TearDown() override
    {
        CHostTest::TearDown();
        std::error_code Error;
        // The error_code form does not throw, so a folder that can't be removed does not fail the
        // test.
        fs::remove_all(mRoot, Error);
    }

    void mfWrite(const std::string& Relative, const std::string& Content)
    {
        const fs::path Path = mRoot / Relative;
        fs::create_directories(Path.parent_path());
        // The temporary stream closes at the end of this statement, so the content is on disk
        // before a search or open follows. Binary mode keeps the size equal to the text's length.
        std::ofstream(Path, std::ios::binary) << Content;
    }

    std::string mfPath(const std::string& Relative) const { return (mRoot / Relative).string(); }

    // Every name _findfirst/_findnext report for the pattern, in order.
    std::vector<std::string> mfFind(const std::string& Pattern, std::vector<_finddata_t>* pData = nullptr)
    {
        std::vector<std::string> Names;
        _finddata_t Data;
        const intptr_t hFind = _findfirst(Pattern.c_str(), &Data);
        if (hFind == -1)
            return Names;
        // _findfirst has already filled Data with the first match, so the body runs before the
        // first _findnext.
        do
        {
            Names.push_back(Data.name);
            if (pData)
                pData->push_back(Data);
        } while (_findnext(hFind, &Data) == 0);
        // A finished search must keep answering -1, and its handle must still close without error.
        EXPECT_EQ(_findnext(hFind, &Data), -1);
        EXPECT_EQ(_findclose(hFind), 0);
        return Names;
    }

    fs::path mRoot;
};

// Names come back with the case they have on disk, sorted without regard to case. "*.*" also
// matches names without a dot, such as "noext", and a search does not descend, so inner.txt does
// not appear.
TEST_F(CrtFiles, FindMatchesWildcardsWithoutRegardToCase)
{
    mfWrite("Pack/b.txt", "bb");
    mfWrite("Pack/a.TXT", "a");
    mfWrite("Pack/c.dat", "ccc");
    mfWrite("Pack/noext", "");
    mfWrite("Pack/Sub/inner.txt", "");
    // The folder on disk is "Pack"; the upper case and the backslash make the folder part of the
    // pattern go through the same matching as the name.
    const std::string Folder = mfPath("PACK") + "\\";

    using TNames = std::vector<std::string>;
    const struct
    {
        const char* mszPattern;
        TNames mExpected;
    } kCases[] = {
        {"*.txt", {"a.TXT", "b.txt"}},
        {"*.DAT", {"c.dat"}},
        {"?.t*", {"a.TXT", "b.txt"}},
        {"*.*", {".", "..", "a.TXT", "b.txt", "c.dat", "noext", "Sub"}},
        {"*", {".", "..", "a.TXT", "b.txt", "c.dat", "noext", "Sub"}},
        {"sub", {"Sub"}},
        {"*.zzz", {}},
    };
    for (const auto& Case : kCases)
        EXPECT_EQ(mfFind(Folder + Case.mszPattern), Case.mExpected) << Case.mszPattern;
    EXPECT_EQ(mfFind(mfPath("Missing") + "\\*"), TNames{});
}

TEST_F(CrtFiles, FindReportsFolderAttributeAndSize)
{
    mfWrite("Pack/c.dat", "ccc");
    mfWrite("Pack/Sub/inner.txt", "");
    std::vector<_finddata_t> Data;
    // Both searches append to Data: index 0 is c.dat with its 3 bytes, index 1 the folder Sub. The
    // forward slash is accepted as well.
    mfFind(mfPath("Pack") + "/*.dat", &Data);
    mfFind(mfPath("Pack") + "/Sub", &Data);
    ASSERT_EQ(Data.size(), 2u);
    EXPECT_EQ(Data[0].size, 3u);
    EXPECT_EQ(Data[0].attrib & _A_SUBDIR, 0u);
    EXPECT_NE(Data[1].attrib & _A_SUBDIR, 0u);
}

TEST_F(CrtFiles, FindWithoutMatchFails)
{
    _finddata_t Data;
    EXPECT_EQ(_findfirst(mfPath("nothing*.here").c_str(), &Data), -1);
}

#if !defined(_WIN32)
// Each allocation of a search refused in turn (the state, the first names,
// their growth past 16): no handle, errno ENOMEM, nothing kept. Only the
// Linux stand-in searches with the host's memory: Windows has its own.
TEST_F(CrtFiles, FindWithoutMemoryFailsAsSuchAndKeepsNothing)
{
    for (int i = 0; i < 20; i++)
        mfWrite("Pack/f" + std::to_string(i) + ".txt", "");
    // The pattern is built once, before the loop, so that its own allocations are not counted as
    // requests of the search. SCOPED_TRACE stands before mfFailRequest for the same reason.
    const std::string Pattern = mfPath("Pack") + "\\*.txt";
    for (int nRefused = 1; nRefused <= 3; nRefused++)
    {
        SCOPED_TRACE(nRefused);
        fTestHost().mfMemory().mfFailRequest(nRefused);
        _finddata_t Data;
        // Clearing errno keeps the ENOMEM of the previous round from passing for this one.
        errno = 0;
        EXPECT_EQ(_findfirst(Pattern.c_str(), &Data), -1);
        EXPECT_EQ(errno, ENOMEM);
    }
    // With no refusal pending, the same search finds all 20 files; a search that simply matches
    // nothing reports ENOENT, so callers can tell the two apart.
    EXPECT_EQ(mfFind(Pattern).size(), 20u);
    _finddata_t Data;
    EXPECT_EQ(_findfirst(mfPath("nothing*.here").c_str(), &Data), -1);
    EXPECT_EQ(errno, ENOENT);
}
#endif

// Folders and file name differ in case from the disk, and the separators are mixed. A missing file
// and a missing folder both give null.
TEST_F(CrtFiles, OpenMatchesEachComponentWithoutRegardToCase)
{
    mfWrite("dir/Sub/File.txt", "hello");
    FILE* pFile = fCrtOpen((mfPath("Dir") + "\\SUB\\file.TXT").c_str(), "rb");
    ASSERT_NE(pFile, nullptr);
    char szRead[16] = {};
    // One byte less than the buffer is read, so the zero fill leaves a NUL after "hello".
    EXPECT_EQ(fread(szRead, 1, sizeof(szRead) - 1, pFile), 5u);
    EXPECT_STREQ(szRead, "hello");
    fclose(pFile);

    EXPECT_EQ(fCrtOpen((mfPath("Dir") + "\\SUB\\missing.txt").c_str(), "rb"), nullptr);
    EXPECT_EQ(fCrtOpen((mfPath("NoDir") + "\\file.txt").c_str(), "rb"), nullptr);
}

// The folder part resolves to the existing dir/Sub, while a name that matches nothing is created
// with the case given.
TEST_F(CrtFiles, OpenForWritingCreatesInTheMatchingFolder)
{
    mfWrite("dir/Sub/File.txt", "hello");
    FILE* pFile = fCrtOpen((mfPath("DIR") + "\\sub\\New.txt").c_str(), "wb");
    ASSERT_NE(pFile, nullptr);
    fputs("new", pFile);
    fclose(pFile);
    EXPECT_TRUE(fs::exists(mRoot / "dir" / "Sub" / "New.txt"));

    // "FILE.txt" matches the existing File.txt, so writing truncates that file to 0 bytes rather
    // than creating a second one beside it.
    pFile = fCrtOpen((mfPath("DIR") + "\\sub\\FILE.txt").c_str(), "wb");
    ASSERT_NE(pFile, nullptr);
    fclose(pFile);
    EXPECT_EQ(fs::file_size(mRoot / "dir" / "Sub" / "File.txt"), 0u);
}

// The drive keeps its colon, the folder its last separator and the extension its dot, so the four
// parts joined give the path again. Only the last dot after the last separator starts an
// extension: "a/b.c/d" has none, "x.tar.gz" has ".gz", and ".hidden" is all extension.
TEST(CrtSplitPath, SplitsDriveFolderNameAndExtension)
{
    const struct
    {
        const char* mszPath;
        const char* mszDrive;
        const char* mszDir;
        const char* mszName;
        const char* mszExt;
    } kCases[] = {
        {"C:\\dir\\sub\\name.ext", "C:", "\\dir\\sub\\", "name", ".ext"},
        {"name", "", "", "name", ""},
        {"a/b.c/d", "", "a/b.c/", "d", ""},
        {"dir/.hidden", "", "dir/", "", ".hidden"},
        {"x.tar.gz", "", "", "x.tar", ".gz"},
        {"", "", "", "", ""},
    };
    for (const auto& Case : kCases)
    {
        char szDrive[_MAX_DRIVE], szDir[_MAX_DIR], szName[_MAX_FNAME], szExt[_MAX_EXT];
        _splitpath(Case.mszPath, szDrive, szDir, szName, szExt);
        EXPECT_STREQ(szDrive, Case.mszDrive) << Case.mszPath;
        EXPECT_STREQ(szDir, Case.mszDir) << Case.mszPath;
        EXPECT_STREQ(szName, Case.mszName) << Case.mszPath;
        EXPECT_STREQ(szExt, Case.mszExt) << Case.mszPath;
    }

    char szName[_MAX_FNAME];
    // A null output means that the part is not wanted and is skipped.
    _splitpath("C:\\dir\\only.name", nullptr, nullptr, szName, nullptr);
    EXPECT_STREQ(szName, "only");
}

TEST(CrtSplitPath, KeepsLongPartsInsideTheirBuffers)
{
    const std::string Long(400, 'n');
    char szDir[_MAX_DIR];
    char szName[_MAX_FNAME];
    // 400 characters exceed both buffers. A length below the buffer size shows that the part was
    // cut and its NUL still fits.
    _splitpath((Long + "\\" + Long + ".e").c_str(), nullptr, szDir, szName, nullptr);
    EXPECT_LT(strlen(szDir), static_cast<size_t>(_MAX_DIR));
    EXPECT_LT(strlen(szName), static_cast<size_t>(_MAX_FNAME));
}

// "MM/DD/YY" and "HH:MM:SS": two digits, separator, two, separator, two.
void fExpectClockText(const char* szText, char cSeparator)
{
    // The length is checked first, because the loop reads eight characters. A failed ASSERT leaves
    // only this helper, not the test that called it.
    ASSERT_EQ(strlen(szText), 8u) << szText;
    for (int i = 0; i < 8; i++)
    {
        if (i == 2 || i == 5)
            EXPECT_EQ(szText[i], cSeparator) << szText;
        else
            EXPECT_TRUE(isdigit(static_cast<unsigned char>(szText[i]))) << szText;
    }
}

// The clock can't be fixed, so the test checks the shape of the texts. Nine bytes hold eight
// characters and the NUL, and both functions return the buffer they were given.
TEST(CrtDateTime, Formats)
{
    char szDate[9];
    char szTime[9];
    EXPECT_EQ(_strdate(szDate), szDate);
    EXPECT_EQ(_strtime(szTime), szTime);
    fExpectClockText(szDate, '/');
    fExpectClockText(szTime, ':');
    // atoi stops at the first '/', so it reads just the month.
    const int nMonth = atoi(szDate);
    EXPECT_GE(nMonth, 1);
    EXPECT_LE(nMonth, 12);
}
}  // namespace
