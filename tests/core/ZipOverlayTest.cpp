/*
 * Each test writes a zip pack, and often loose files, into a folder, opens it through CZipArchive
 * with an overlay directory beside it, and checks which members the archive then lists and where
 * their bytes come from. Packs and loose files are written before the archive is constructed,
 * because the checks are about what it finds when it opens. Results are read by walking the entry
 * list, through mfRead where the bytes matter, or by asking mfFindFile for a name.
 */
#include <utime.h>

#include <ctime>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "Core/ZipArchive.h"
#include "tests/support/TestHost.h"
#include "tools/packs/PackFolder.h"
#include "tools/packs/ZipWriter.h"

namespace
{
class ZipOverlayTest : public CHostTest
{
protected:
    void SetUp() override
    {
        // GoogleTest keeps its trace stack once made: make it before the mark.
        SCOPED_TRACE("");
        CHostTest::SetUp();
    }

    // Every member by name with its bytes (null results left out).
    std::map<std::string, std::string> mfRead(CZipArchive& Archive)
    {
        // Keyed by name, so if two entries share a name the later one in the list gives the bytes.
        std::map<std::string, std::string> Members;
        for (const SZipEntry* p = Archive.mfFirstEntry(); p; p = p->mpNext)
        {
            uint32_t nSize = 0;
            uint8_t* pData = Archive.mfReadFile(p->mszName, &nSize);
            // A null result is skipped, while an empty member with a buffer is kept as an empty
            // string.
            if (pData)
                Members[p->mszName] = std::string(pData, pData + nSize);
            // The buffer belongs to the caller; deleting null does nothing.
            delete[] pData;
        }
        return Members;
    }

    // GoogleTest builds a new fixture for each test, so every test has its own CPackFolder;
    // mfWrite returns the path to open.
    CPackFolder mFolder;
};

// The extension is cut from the path only, so the dot in "base.d" stays. A backslash is added
// after the base and at the end unless a slash of either kind is already there: "root/" and
// "pack.zpk" give "root/pack\".
TEST_F(ZipOverlayTest, OverlayDirectoryIsTheBaseAndThePathWithoutItsExtension)
{
    struct SCase
    {
        const char* mszBase;
        // A std::string because the 304-character path, too long for an overlay directory, is
        // built at run time.
        std::string mPath;
        const char* mszExpected;  // null: no overlay directory
    };
    const SCase Cases[] = {
        {"", "data/pack.zpk", "data/pack\\"},
        {"root", "data/pack.zpk", "root\\data/pack\\"},
        {"root/", "pack.zpk", "root/pack\\"},
        {"root\\", "pack", "root\\pack\\"},
        {"base.d", "pack", "base.d\\pack\\"},
        {"", "folder/", "folder/"},
        {"", std::string(300, 'p') + ".zpk", nullptr},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mPath);
        CZipArchive Archive(Case.mPath.c_str(), true, Case.mszBase);
        if (Case.mszExpected)
        {
            // Fatal, so a null directory never reaches the string comparison.
            ASSERT_NE(Archive.mfOverlayDir(), nullptr);
            EXPECT_STREQ(Archive.mfOverlayDir(), Case.mszExpected);
        }
        else
        {
            EXPECT_EQ(Archive.mfOverlayDir(), nullptr);
        }
        EXPECT_EQ(Archive.mfEntryCount(), 0);
    }
}

// A name in both places reads from the loose file, a name in one place reads from there. The zip
// inside the overlay adds its member e.txt under its plain name, and the subfolder's file is
// listed with a backslash.
TEST_F(ZipOverlayTest, LooseFilesOfTheOverlayStandInForMembers)
{
    CZipWriter Zip;
    Zip.mfAddStored("a.txt", fBytesOf("zip-a"));
    Zip.mfAddDeflated("b.txt", fBytesOf("zip-b"));
    const std::string Path = mFolder.mfWrite("pack.zpk", Zip.mfBuild());
    mFolder.mfWrite("pack/a.txt", fBytesOf("loose-a"));
    mFolder.mfWrite("pack/c.txt", fBytesOf("loose-c"));
    mFolder.mfWrite("pack/sub/d.txt", fBytesOf("loose-d"));
    CZipWriter Inner;
    Inner.mfAddDeflated("e.txt", fBytesOf("inner-e"));
    mFolder.mfWrite("pack/inner.zip", Inner.mfBuild());

    CZipArchive Archive(Path.c_str(), true, "");
    const std::map<std::string, std::string> Expected = {
        {"a.txt", "loose-a"}, {"b.txt", "zip-b"}, {"c.txt", "loose-c"}, {"sub\\d.txt", "loose-d"}, {"e.txt", "inner-e"},
    };
    EXPECT_EQ(mfRead(Archive), Expected);
    EXPECT_STREQ(Archive.mfFirstEntry()->mszName, "a.txt");  // replaced where it stood
    // c.txt exists only on disk, so its entry is made up from the file. The loop passes silently
    // if it is absent; the map comparison above covers that.
    for (const SZipEntry* p = Archive.mfFirstEntry(); p; p = p->mpNext)
    {
        if (std::string(p->mszName) != "c.txt")
            continue;
        EXPECT_EQ(p->mnMethod, ZIP_METHOD_LOOSE_FILE);
        EXPECT_EQ(p->mnVersionMadeBy, 0x0616);
        EXPECT_EQ(p->mnVersionNeeded, 20);
        // "loose-c" is 7 bytes, and with no compression both sizes are equal.
        EXPECT_EQ(p->mnUncompressedSize, 7u);
        EXPECT_EQ(p->mnCompressedSize, 7u);
        // The top seven bits hold the year less 1980, so a file just written gives at least 20.
        EXPECT_GE(p->mnDate >> 9, 2000 - 1980);
    }
}

// A loose member's time and date are its file's last change, local time,
// in DOS form: date (year - 1980) << 9 | month << 5 | day, time hour << 11 |
// minute << 5 | seconds / 2.
TEST_F(ZipOverlayTest, ALooseMemberCarriesTheTimeOfItsFileInDosForm)
{
    struct SStampCase
    {
        const char* mszName;
        int mnYear, mnMonth, mnDay, mnHour, mnMinute, mnSecond;
        uint16_t mnDate, mnTime;
    };
    // For late.txt, 41 << 9 | 11 << 5 | 23 is 0x5377, and 14 << 11 | 37 << 5 | 29 is 0x74BD: the
    // odd second 59 halves down to 29.
    const SStampCase kCases[] = {
        {"late.txt", 2021, 11, 23, 14, 37, 59, 0x5377, 0x74BD},
        {"early.txt", 1999, 2, 5, 3, 4, 8, 0x2645, 0x1884},
    };
    CZipWriter Zip;
    Zip.mfAddStored("zip.txt", fBytesOf("zip"));
    const std::string Path = mFolder.mfWrite("pack.zpk", Zip.mfBuild());
    for (const SStampCase& Case : kCases)
    {
        std::tm Local = {};
        Local.tm_year = Case.mnYear - 1900;
        Local.tm_mon = Case.mnMonth - 1;
        Local.tm_mday = Case.mnDay;
        Local.tm_hour = Case.mnHour;
        Local.tm_min = Case.mnMinute;
        Local.tm_sec = Case.mnSecond;
        // Lets mktime work out daylight saving for the date, so the local hour comes back
        // unchanged.
        Local.tm_isdst = -1;
        utimbuf Times = {};
        Times.actime = Times.modtime = std::mktime(&Local);
        const std::string Loose = mFolder.mfWrite(std::string("pack/") + Case.mszName, fBytesOf("loose"));
        // Must follow the write, which would itself set the time to now.
        ASSERT_EQ(utime(Loose.c_str(), &Times), 0) << Case.mszName;
    }

    CZipArchive Archive(Path.c_str(), true, "");
    for (const SStampCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mszName);
        const SZipEntry* pEntry = Archive.mfFirstEntry();
        while (pEntry && std::string(pEntry->mszName) != Case.mszName)
            pEntry = pEntry->mpNext;
        ASSERT_NE(pEntry, nullptr);
        EXPECT_EQ(pEntry->mnDate, Case.mnDate);
        EXPECT_EQ(pEntry->mnTime, Case.mnTime);
    }
}

// With "-dir-.zip" in the overlay, its entries are the member list: neither the pack's own names
// nor other files on disk are added.
TEST_F(ZipOverlayTest, IndexFileListsTheMembersInsteadOfTheArchive)
{
    CZipWriter Zip;
    Zip.mfAddStored("ignored.txt", fBytesOf("zip"));
    const std::string Path = mFolder.mfWrite("pack.zpk", Zip.mfBuild());
    mFolder.mfWrite("secret.txt", fBytesOf("secret"));
    mFolder.mfWrite("pack/x.txt", fBytesOf("loose-x"));
    mFolder.mfWrite("pack/walked.txt", fBytesOf("not walked"));
    CZipWriter Index;
    Index.mfAddStored("x.txt", fBytesOf("index-x"));
    Index.mfAddStored("listed.txt", fBytesOf("index"));
    // Marked as a loose file with none on disk, so it must be dropped.
    Index.mfAddRaw("gone.txt", ZIP_METHOD_LOOSE_FILE, {}, 0, 0);
    // The file this name leads to does exist, one level above the overlay, so its absence below
    // comes from the name and not from a missing file.
    Index.mfAddRaw("../secret.txt", ZIP_METHOD_LOOSE_FILE, {}, 0, 0);
    mFolder.mfWrite("pack/-dir-.zip", Index.mfBuild());

    CZipArchive Archive(Path.c_str(), true, "");
    std::map<std::string, std::string> Members = mfRead(Archive);
    // Indexing adds an empty string for a missing name, so the check fails instead of throwing.
    EXPECT_EQ(Members["x.txt"], "loose-x");
    EXPECT_EQ(Archive.mfFindFile("listed.txt", nullptr), 1);
    EXPECT_EQ(Archive.mfFindFile("gone.txt", nullptr), 0);
    EXPECT_EQ(Archive.mfFindFile("../secret.txt", nullptr), 0);
    EXPECT_EQ(Archive.mfFindFile("ignored.txt", nullptr), 0);
    EXPECT_EQ(Archive.mfFindFile("walked.txt", nullptr), 0);
    // Compares bytes as well as names, in case the file was listed under another spelling.
    for (const auto& Member : Members)
        EXPECT_NE(Member.second, "secret") << Member.first;
}
}  // namespace
