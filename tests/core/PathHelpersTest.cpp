// Slash conversion, extension stripping and default extensions.
#include <gtest/gtest.h>

#include <cstring>

#include "Core/PathHelpers.h"

namespace
{
struct SPathCase
{
    const char* mszInput;
    const char* mszExpected;
};

// Each case through the stripper into another buffer and in place.
template <size_t N>
void fExpectStrips(void (*pfStrip)(const char*, char*, size_t), const SPathCase (&Cases)[N])
{
    for (const SPathCase& Case : Cases)
    {
        // The strippers are told of no size limit, so each expected result must fit in 64 bytes
        // with its terminator.
        char szOut[64];
        pfStrip(Case.mszInput, szOut, PATH_UNBOUNDED);
        EXPECT_STREQ(szOut, Case.mszExpected) << Case.mszInput;

        char szInPlace[64];
        // A literal can't be written to, so a copy serves as both input and output; the result
        // must not depend on having two separate buffers.
        strcpy(szInPlace, Case.mszInput);
        pfStrip(szInPlace, szInPlace, PATH_UNBOUNDED);
        EXPECT_STREQ(szInPlace, Case.mszExpected) << Case.mszInput << " in place";
    }
}

TEST(PathHelpers, ConvertSlashes)
{
    char szOut[64];
    ConvertSlashes(szOut, "a/b\\c//d");
    EXPECT_STREQ(szOut, "a\\b\\c\\\\d");

    char szInPlace[] = "textures/sky/day.tga";
    ConvertSlashes(szInPlace, szInPlace);
    EXPECT_STREQ(szInPlace, "textures\\sky\\day.tga");

    // Room for five characters and the terminator, so the cut falls after the d.
    char szSmall[6] = "-----";
    ConvertSlashes(szSmall, "abc/defgh", sizeof(szSmall));
    EXPECT_STREQ(szSmall, "abc\\d");
}

TEST(PathHelpers, StripExtension)
{
    // The cut is at the first dot that isn't part of a leading ./ or ../ step, even when that dot
    // is in a folder name: a.b/c.tga becomes a.
    const SPathCase kCases[] = {
        {"../Data/file.tga", "../Data/file"},
        {"a.b/c.tga", "a"},
        {"name.", "name"},
        {"..\\up\\x.y.z", "..\\up\\x"},
        {"./plain", "./plain"},
        {"", ""},
    };
    fExpectStrips(StripExtension, kCases);

    char szSmall[4];
    StripExtension("abcdef.tga", szSmall, sizeof(szSmall));
    EXPECT_STREQ(szSmall, "abc");
}

TEST(PathHelpers, StripFileExtensionKeepsTheDotsOfFolders)
{
    // Only dots after the last slash of either kind count, and the first of them is the cut:
    // robot.x.zmd becomes robot.
    const SPathCase kCases[] = {
        {"data/Game.v2/models/robot.zmd", "data/Game.v2/models/robot"},
        {"Game.v2\\robot.x.zmd", "Game.v2\\robot"},
        {"a.b/c.tga", "a.b/c"},
        {"../Data/file.tga", "../Data/file"},
        {"my.dir/plain", "my.dir/plain"},
        {"name.", "name"},
        {"folder.d/", "folder.d/"},
        {"", ""},
    };
    fExpectStrips(StripFileExtension, kCases);

    // The limit may fall inside a folder name; its dot is still kept because a slash follows later
    // in the input.
    char szFolderCut[4];
    StripFileExtension("a.b.c/d.tga", szFolderCut, sizeof(szFolderCut));
    EXPECT_STREQ(szFolderCut, "a.b");
    char szNameCut[6];
    StripFileExtension("a.b/cdef.tga", szNameCut, sizeof(szNameCut));
    EXPECT_STREQ(szNameCut, "a.b/c");
}

TEST(PathHelpers, AddDefaultExtension)
{
    // A dot after the last forward slash counts as an extension. A backslash doesn't end the
    // search, so the path with my.dir and a backslash is left alone.
    const SPathCase kCases[] = {
        {"fonts/Font_medium", "fonts/Font_medium.ofs"},
        {"fonts/Font_medium.dat", "fonts/Font_medium.dat"},
        {"my.dir/Font", "my.dir/Font.ofs"},
        {"my.dir\\Font", "my.dir\\Font"},
        {"", ".ofs"},
    };
    for (const SPathCase& Case : kCases)
    {
        char szPath[64];
        strcpy(szPath, Case.mszInput);
        AddDefaultExtension(szPath, ".ofs");
        EXPECT_STREQ(szPath, Case.mszExpected) << Case.mszInput;
    }
}

TEST(PathHelpers, AddDefaultExtensionAppendsOnlyWhatFits)
{
    // Eight characters and a terminator fill the 9 bytes. With one byte less nothing is appended,
    // not even a part of the extension.
    char szExact[9] = "name";
    AddDefaultExtension(szExact, ".ofs", sizeof(szExact));
    EXPECT_STREQ(szExact, "name.ofs");

    char szTight[8] = "name";
    AddDefaultExtension(szTight, ".ofs", sizeof(szTight));
    EXPECT_STREQ(szTight, "name");
}
}  // namespace
