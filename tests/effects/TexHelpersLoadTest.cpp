// The image search under the textures root: extension order, what is taken,
// what reaches the backend's upload, and that nothing outlives a load.
#include <cstring>
#include <string>
#include <vector>

#include "RenderDll/Common/Textures/TexHelpers.h"
#include "tests/effects/TexHelpersTest.h"
#include "tools/packs/PackFolder.h"

namespace
{
// These tests write small generated images under a temporary data root, call LoadImageAnyExt by
// name and look at what came out. The base fixture resets the backend's hooks and creates the
// renderer, and this one then points the host at its folder. Each load leaves its trace in the
// hooks' upload list, which is shared by a whole test, so loops clear it when they expect a single
// upload. The return value, the console entries and the host's live memory show the failures and
// the clean-up.
class CLoadImageAnyExtTest : public CTexHelpersTest
{
protected:
    void SetUp() override
    {
        CTexHelpersTest::SetUp();
        mfHost().mfSetDataRoot(mFolder.mfRoot().c_str());
    }
    // A file "textures/<name>" under the data root.
    void mfWrite(const std::string& Name, const TImageBytes& Bytes)
    {
        mFolder.mfWrite("textures/" + Name, Bytes);
    }
    // The reference points into the hooks' list, so it lasts only until that list is next cleared.
    // A wrong count is reported without stopping the test, and the static empty record keeps
    // front() from being called on an empty list.
    const STestUpload& mfOnlyUpload()
    {
        const THostVector<STestUpload>& Uploads = fTestBackendHooks().mUploads;
        EXPECT_EQ(Uploads.size(), 1u);
        static const STestUpload kNone{};
        return Uploads.empty() ? kNone : Uploads.front();
    }

    CPackFolder mFolder;
};

TImageBytes fTruncated(TImageBytes Bytes)
{
    Bytes.resize(Bytes.size() / 2);
    return Bytes;
}

TEST_F(CLoadImageAnyExtTest, TakesTheFirstExtensionThatDecodes)
{
    struct SFile
    {
        const char* mszExtension;
        TImageBytes mBytes;
    };
    struct SCase
    {
        const char* mszName;
        // Written in this order; the six precedence rows put the expected loser first, so the
        // order of creation cannot explain the winner.
        std::vector<SFile> mFiles;
        int mnFormat;
    };
    const TImageBytes Tga = fTexTga(2, 2, 24, {0, 0, 0, 0});
    // The decoder follows the content, not the extension: each pair holds
    // files of different formats so the upload shows which one was taken.
    const SCase kCases[] = {
        {"jpg before jpeg", {{"jpeg", Tga}, {"jpg", fTexJpeg()}}, IMGFMT_Jpeg},
        {"jpeg before png", {{"png", fTexPng(true)}, {"jpeg", fTexJpeg()}}, IMGFMT_Jpeg},
        {"png before tga", {{"tga", Tga}, {"png", fTexPng(true)}}, IMGFMT_Png},
        {"tga before pcx", {{"pcx", fTexPcx()}, {"tga", Tga}}, IMGFMT_Tga},
        {"pcx before gif", {{"gif", fTexGif(-1)}, {"pcx", fTexPcx()}}, IMGFMT_Pcx},
        {"jpg before tga", {{"tga", Tga}, {"jpg", fTexJpeg()}}, IMGFMT_Jpeg},
        {"corrupt png, good gif", {{"png", fTruncated(fTexPng(true))}, {"gif", fTexGif(-1)}}, IMGFMT_Gif},
        {"undecodable jpg, pcx", {{"jpg", TImageBytes(40, 0x11)}, {"pcx", fTexPcx()}}, IMGFMT_Pcx},
        {"true-colour pcx, gif", {{"gif", fTexGif(-1)}, {"pcx", fTexTrueColourPcx()}}, IMGFMT_Gif},
    };
    int nCase = 0;
    for (const SCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mszName);
        fTestBackendHooks().mUploads.clear();
        // Files of earlier rows stay in the folder, so each row takes a new stem: stone0, stone1
        // and so on. With one shared stem the jpg of the first row would win over the png expected
        // in the third.
        const std::string Stem = "walls/stone" + std::to_string(nCase++);
        for (const SFile& File : Case.mFiles)
            mfWrite(Stem + "." + File.mszExtension, File.mBytes);

        STexPic* pTex = LoadImageAnyExt(Stem.c_str(), 0x4003, 0xA0);
        const STestTexture* pRecord = mpRenderer->mfTexture(pTex);
        ASSERT_NE(pRecord, nullptr);  // the upload's own record
        EXPECT_EQ(pRecord->mName, Stem.c_str());
        const STestUpload& Upload = mfOnlyUpload();
        // The upload carries the format that was decoded, but the name as passed in, without the
        // extension that was found.
        EXPECT_EQ(Upload.mnFormat, Case.mnFormat);
        EXPECT_EQ(Upload.mName, Stem.c_str());
        EXPECT_EQ(Upload.mGroup, "AllImages");
        EXPECT_EQ(Upload.mnFlags, 0x4003u);
        EXPECT_EQ(Upload.mnBind, 0xA0);
    }
}

TEST_F(CLoadImageAnyExtTest, NameWithOrWithoutTheDotFindsTheFile)
{
    mfWrite("sky.tga", fTexTga(1, 1, 32, {0x80102030}));
    for (const char* szName : {"sky", "sky."})
    {
        SCOPED_TRACE(szName);
        fTestBackendHooks().mUploads.clear();
        EXPECT_NE(LoadImageAnyExt(szName, 0, 0), nullptr);
        // The pixel 0xAARRGGBB = 0x80102030 is expected here with its alpha moved to the low byte:
        // 0x10203080.
        EXPECT_EQ(mfOnlyUpload().mnFirstPixel, 0x10203080u) << "the image is live during the upload";
    }
}

TEST_F(CLoadImageAnyExtTest, PathsOfAtMost123CharactersAreSearched)
{
    // The built path is the textures root, a separator and the name.
    const int nRoot = int(strlen(gHost.mTexturesPath)) + 1;
    // Keeps the subtraction below positive; a root longer than the path would wrap to a huge
    // size_t.
    ASSERT_LT(nRoot, 100);
    struct SCase
    {
        int mnPathLength;
        bool mbFound;
    };
    for (const SCase& Case : {SCase{122, true}, SCase{123, true}, SCase{124, false}})
    {
        SCOPED_TRACE(Case.mnPathLength);
        fTestBackendHooks().mUploads.clear();
        // The letter changes with the length (122 % 26 = 18 gives 's', then 't' and 'u'), so a
        // name cut short cannot match the file of another case.
        const std::string Name(size_t(Case.mnPathLength - nRoot), char('a' + Case.mnPathLength % 26));
        // The file is written for the 124 case too, so a null there comes from the length and not
        // from an absent file.
        mfWrite(Name + ".jpeg", fTexJpeg());
        EXPECT_EQ(LoadImageAnyExt(Name.c_str(), 0, 0) != nullptr, Case.mbFound);
        EXPECT_EQ(fTestBackendHooks().mUploads.size(), Case.mbFound ? 1u : 0u);
    }
    EXPECT_TRUE(mfConsole().mfEntries().empty());
}

TEST_F(CLoadImageAnyExtTest, NoDecodableFileGivesNullSilently)
{
    mfWrite("broken.png", fTruncated(fTexPng(false)));
    mfWrite("broken.gif", TImageBytes(20, 0x47));
    const std::string LongName(300, 'a');
    for (const char* szName : {"missing", "broken", LongName.c_str()})
        EXPECT_EQ(LoadImageAnyExt(szName, 0, 0), nullptr);
    EXPECT_TRUE(fTestBackendHooks().mUploads.empty());
    EXPECT_TRUE(mfConsole().mfEntries().empty());
}

TEST_F(CLoadImageAnyExtTest, DecodedImageIsDestroyedAfterTheUpload)
{
    mfWrite("wood.jpg", fTexJpeg());
    // The jpg comes first in the search; this file would be uploaded only if the search went on
    // after a failed upload.
    mfWrite("wood.tga", fTexTga(2, 2, 32, {0, 0, 0, 0}));
    for (bool bUploadFails : {false, true})
    {
        SCOPED_TRACE(bUploadFails ? "upload fails" : "upload succeeds");
        fTestBackendHooks().mbUploadFails = bUploadFails;
        const uint64_t nMark = mfMemory().mfMark();
        STexPic* pTexture = LoadImageAnyExt("wood", 0, 0);
        EXPECT_EQ(pTexture != nullptr, !bUploadFails);
        EXPECT_EQ(mfMemory().mfLiveSince(nMark), 0);
    }
    // One upload for each pass: the failed upload of the jpg did not lead to a try with the tga.
    EXPECT_EQ(fTestBackendHooks().mUploads.size(), 2u);
}
}  // namespace
