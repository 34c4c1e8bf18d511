// The lightmap manager over an opened stand-in device: blocks of a world
// load become single-level textures bound on stage 1, the stages are left
// for single-texture drawing, the table holds MAX_LIGHTSURFS blocks and no
// more, and light-style updates rewrite the union rectangle of a block.
#include <cstring>
#include <vector>

#include "RenderDll/Common/Effectors/EffectorRecord.h"
#include "RenderDll/Corvane_dll/D3DLight.h"
#include "tests/corvane/CorvaneDeviceFixture.h"
#include "tests/corvane/D3DTexTestFixture.h"

namespace
{
// One lightmap block is a square of 128 by 128 texels, 16384 in all. At four bytes a texel a block
// buffer holds 65536 bytes.
constexpr int BLOCK_TEXELS = LIGHTMAP_SIZE * LIGHTMAP_SIZE;
// Compared as a whole string, so the trailing newline belongs to the expected report.
const char LIMIT_TEXT[] = "CLightD3D::mfUploadBlock() - MAX_LIGHTSURFS exceeded\n";

// Counts the binds logged since the last fStandinClearLog(). bNull picks between real textures and
// unbinds, which are logged with a null surface. The whole && chain is evaluated before +=, so an
// event adds 0 or 1.
int fStageTextureBinds(DWORD nStage, bool bNull)
{
    int n = 0;
    for (const SStandinEvent& Event : fStandinLog().mEvents)
        n += Event.meKind == SEV_TEXTURE && Event.mnStage == nStage && (Event.mpSurface == nullptr) == bNull;
    return n;
}

// Counts writes, whatever value they carried. Together with the log's mnStageStates this tells a
// state that was written again from one that already held the right value.
int fStageStateWrites(DWORD nStage, DWORD nState)
{
    int n = 0;
    for (const SStandinEvent& Event : fStandinLog().mEvents)
        n += Event.meKind == SEV_STAGESTATE && Event.mnStage == nStage && Event.mnState == nState;
    return n;
}
}  // namespace

// Opens the device and gives the tests a way to play the world loader: mfBlock() makes and owns
// the texels, mfLoadWorld() passes them through begin, upload and end, and mfLevel0() reads back
// what the texture holds. The lightmap table and its count are globals that outlive a test, so
// TearDown has to reset them.
class CD3DLightTest : public CCorvaneDeviceTest
{
protected:
    void SetUp() override
    {
        CCorvaneDeviceTest::SetUp();
        ASSERT_EQ(mfOpen("Corvane"), 1);
        ASSERT_NE(gLight, nullptr);
    }

    void TearDown() override
    {
        // An ASSERT that fails in SetUp ends only SetUp; TearDown still runs, possibly without a
        // renderer.
        if (mpRenderer)
            mpRenderer->mfUnSetRes();
        mTable.mfClear();
        for (STexPic*& pTex : gLightmapTextures)
            pTex = nullptr;
        gNumLightmapTextures = 0;
        // Swapping with a temporary releases the storage at once, where clear() would keep the
        // capacity. The blocks go only after the table that refers to them has been reset.
        std::vector<std::vector<uint8_t>>().swap(mBlocks);
        CCorvaneDeviceTest::TearDown();
    }

    // A world's static lightmaps, as the loader hands them over: block k's
    // texels count up from seed k, alpha 7 everywhere.
    uint8_t* mfBlock(int nSeed)
    {
        // Growing mBlocks moves the inner vectors but not their heap buffers, so texel pointers
        // handed out for earlier blocks stay valid. The reference taken below is good only until
        // the next push_back.
        mBlocks.push_back(fTexPattern(BLOCK_TEXELS, 4, nSeed));
        std::vector<uint8_t>& Block = mBlocks.back();
        // An update writes alpha 255, so a 7 read back later marks a texel that still comes from
        // the upload.
        for (int t = 0; t < BLOCK_TEXELS; ++t)
            Block[t * 4 + 3] = 7;
        return Block.data();
    }

    // Blocks are appended to mBlocks and never replaced. After loads of (2, 1) and (2, 50), block
    // 1 of the second world is mBlocks[3], made from seed 51.
    void mfLoadWorld(int nBlocks, int nFirstSeed = 1)
    {
        gLight->mfBeginBuild(nullptr);
        for (int i = 0; i < nBlocks; ++i)
            gLight->mfUploadBlock(mfBlock(nFirstSeed + i));
        gLight->mfEndBuild();
    }

    // Points into the live texels of the texture, so a test that compares before and after an
    // update must copy them first. Null when there is no record or no mip level.
    static const uint8_t* mfLevel0(int nBlock)
    {
        STexPicD3D* pTex = fD3DTex(gLightmapTextures[nBlock]);
        return pTex && pTex->mMips.Num() > 0 ? (*pTex->mMips(0))->mData.mpData : nullptr;
    }

    CTexTable mTable;
    std::vector<std::vector<uint8_t>> mBlocks;
};

TEST_F(CD3DLightTest, BlocksOfAWorldBecomeSingleLevelTexturesInBlockOrder)
{
    // Drops the events of opening the device, so the bind counts below belong to this load alone.
    fStandinClearLog();
    mfLoadWorld(3);

    ASSERT_EQ(gNumLightmapTextures, 3);
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        STexPicD3D* pTex = fD3DTex(gLightmapTextures[i]);
        ASSERT_NE(pTex, nullptr);
        EXPECT_STREQ(pTex->msName, ("$lightmap" + std::to_string(i)).c_str());
        EXPECT_EQ(pTex->mnLightmap, i);
        EXPECT_EQ(pTex->mnFlags, 0x1003u);
        EXPECT_EQ(pTex->mnWidth, LIGHTMAP_SIZE);
        EXPECT_EQ(pTex->mnHeight, LIGHTMAP_SIZE);
        EXPECT_EQ(pTex->mMips.Num(), 1);
        ASSERT_NE(mfLevel0(i), nullptr);
        EXPECT_EQ(std::memcmp(mfLevel0(i), mBlocks[i].data(), LIGHTMAP_BLOCK_BYTES), 0);
        // Compares addresses, not contents: the manager keeps the loader's own buffer, which
        // therefore has to outlive the world's updates.
        EXPECT_EQ(fD3DStaticLightmap(i), mBlocks[i].data());
    }
    EXPECT_EQ(fD3DStaticLightmap(3), nullptr);
    // Bound on stage 1 of the multitexture device, unbound at the end.
    EXPECT_EQ(fStageTextureBinds(1, false), 3);
    EXPECT_EQ(fStageTextureBinds(0, false), 0);
    EXPECT_EQ(fStageTextureBinds(1, true), 1);
    EXPECT_EQ(mfConsole().mfLastFatal(), nullptr);
}

TEST_F(CD3DLightTest, BuildSetsStagesForLightmappingAndLeavesStageOneDisabled)
{
    struct SCase
    {
        int mbMultitexture;
        int mnBuildStage;
    };
    for (const SCase& Case : {SCase{1, 1}, SCase{0, 0}})
    {
        SCOPED_TRACE(Case.mbMultitexture);
        mpRenderer->mbMultitexture = Case.mbMultitexture;
        // Neither 40 nor 5 is a value mfBeginBuild() should leave, so the resets to 1 and 0 become
        // visible.
        gFrameCounter = 40;
        gNumLightmapTextures = 5;
        fStandinClearLog();
        gLight->mfBeginBuild(nullptr);
        // A reference to the live log: the checks after mfEndBuild() read the states as they are
        // by then.
        const SStandinLog& Log = fStandinLog();
        EXPECT_EQ(mpRenderer->mnCurStage, Case.mnBuildStage);
        EXPECT_EQ(gFrameCounter, 1);
        EXPECT_EQ(gNumLightmapTextures, 0);
        // These values are expected in both cases: stage 1 is set to modulate even when
        // multitexturing is off and the blocks are built on stage 0.
        EXPECT_EQ(Log.mnStageStates[0][D3DTSS_COLOROP], DWORD(D3DTOP_MODULATE));
        EXPECT_EQ(Log.mnStageStates[1][D3DTSS_COLOROP], DWORD(D3DTOP_MODULATE));
        EXPECT_EQ(Log.mnStageStates[1][D3DTSS_ALPHAOP], DWORD(D3DTOP_SELECTARG2));
        EXPECT_EQ(mpRenderer->mnTexEnvMode[0], 1);
        EXPECT_EQ(mpRenderer->mnTexEnvMode[1], 1);
        // Stage 0 was modulating already: the cache spares the write.
        EXPECT_EQ(fStageStateWrites(0, D3DTSS_COLOROP), 0);

        gLight->mfUploadBlock(mfBlock(1));
        gLight->mfEndBuild();
        EXPECT_EQ(mpRenderer->mnCurStage, 0);
        EXPECT_EQ(Log.mnStageStates[0][D3DTSS_COLOROP], DWORD(D3DTOP_MODULATE));
        EXPECT_EQ(Log.mnStageStates[1][D3DTSS_COLOROP], DWORD(D3DTOP_DISABLE));
        EXPECT_EQ(Log.mnStageStates[1][D3DTSS_ALPHAOP], DWORD(D3DTOP_DISABLE));
        EXPECT_EQ(mpRenderer->mnTexEnvMode[1], 0);
        EXPECT_EQ(Log.mpTextures[Case.mnBuildStage], nullptr);
    }
}

TEST_F(CD3DLightTest, TheMaximumBlockIsStoredThenReportedAndTheNextRefusedUnstored)
{
    gLight->mfBeginBuild(nullptr);
    gLight->mfUploadBlock(mfBlock(1));
    STexPic* pFirst = gLightmapTextures[0];
    // Blocks 1 .. 509 of a full world are plain uploads; start at the edge.
    gNumLightmapTextures = MAX_LIGHTSURFS - 2;
    // The count was moved to 510, so this upload takes index 510 and the next one index 511, the
    // last slot of the table.
    gLight->mfUploadBlock(mfBlock(2));
    EXPECT_EQ(mfConsole().mfLastFatal(), nullptr) << "block 511 of 512 is a plain upload";
    gLight->mfUploadBlock(mfBlock(3));
    ASSERT_NE(mfConsole().mfLastFatal(), nullptr) << "the report follows the upload of the 512th block";
    EXPECT_STREQ(mfConsole().mfLastFatal(), LIMIT_TEXT);
    ASSERT_EQ(gNumLightmapTextures, MAX_LIGHTSURFS);
    ASSERT_NE(gLightmapTextures[MAX_LIGHTSURFS - 1], nullptr) << "the 512th block is stored before the report";
    EXPECT_STREQ(gLightmapTextures[MAX_LIGHTSURFS - 1]->msName, "$lightmap511");

    EXPECT_EQ(mfConsole().mfCount(eConsoleFatal), 1);

    // The console returned: a further block is refused, not written past the table.
    const int nTextures = gNumTextures;
    gLight->mfUploadBlock(mfBlock(4));
    EXPECT_EQ(mfConsole().mfCount(eConsoleFatal), 2);
    EXPECT_STREQ(mfConsole().mfLastFatal(), LIMIT_TEXT);
    EXPECT_EQ(gNumLightmapTextures, MAX_LIGHTSURFS);
    EXPECT_EQ(gNumTextures, nTextures) << "no texture made for the refused block";
    // Block 0 is checked because an index that wrapped round would overwrite the start of the
    // table.
    EXPECT_EQ(gLightmapTextures[0], pFirst);
    gLight->mfEndBuild();
}

TEST_F(CD3DLightTest, NextWorldStartsAtBlockZeroAndFindsTheRecordsByName)
{
    mfLoadWorld(2, 1);
    STexPic* pFirst[2] = {gLightmapTextures[0], gLightmapTextures[1]};
    const int nTextures = gNumTextures;
    // Block 1's record was released since; block 0's is still in use.
    pFirst[1]->mbUsed = 0;

    mfLoadWorld(2, 50);
    EXPECT_EQ(gNumLightmapTextures, 2);
    EXPECT_EQ(gNumTextures, nTextures);
    EXPECT_EQ(gLightmapTextures[0], pFirst[0]);
    EXPECT_EQ(gLightmapTextures[1], pFirst[1]);
    // The second world offered texels of seed 50 for this block, yet the record still in use keeps
    // those of seed 1.
    EXPECT_EQ(std::memcmp(mfLevel0(0), mBlocks[0].data(), LIGHTMAP_BLOCK_BYTES), 0) << "in use: kept";
    EXPECT_EQ(std::memcmp(mfLevel0(1), mBlocks[3].data(), LIGHTMAP_BLOCK_BYTES), 0) << "released: rebuilt";
    EXPECT_EQ(pFirst[1]->mbUsed, 1);
}

class CD3DLightUpdateTest : public CD3DLightTest
{
protected:
    void SetUp() override
    {
        CD3DLightTest::SetUp();
        mfLoadWorld(1);
        // mfUpdateBlock() takes the texture's bind number beside the block number.
        mnBind = fD3DTex(gLightmapTextures[0])->mnBind;
    }

    // A style of the block with its contribution bytes (one texel repeated).
    SSurfaceLightStyle& mfStyle(int x, int y, int w, int h, const uint8_t Rgb[3], float r = 1, float g = 1,
                                float b = 1)
    {
        // Both sides are tested before multiplying: a negative product would turn into a huge
        // size_t, and two negative sides would give a positive one.
        mData.emplace_back(static_cast<size_t>(w > 0 && h > 0 ? w * h : 0) * 3);
        for (size_t i = 0; i < mData.back().size(); ++i)
            mData.back()[i] = Rgb[i % 3];
        // Value-initialised, so mpNext is null and a style that is never linked ends its list.
        SSurfaceLightStyle Style{};
        Style.mfRed = r;
        Style.mfGreen = g;
        Style.mfBlue = b;
        Style.mnX = x;
        Style.mnY = y;
        Style.mnWidth = w;
        Style.mnHeight = h;
        // Stays valid as mData grows, since the inner buffers keep their addresses when the outer
        // vector moves them.
        Style.mpData = mData.back().data();
        mStyles.push_back(Style);
        // The reference holds only until the next mfStyle(), which may move the whole array.
        return mStyles.back();
    }

    // The styles made, linked in order.
    SSurfaceLightStyle* mfList()
    {
        // Linked only once the styles are made, because adding one may move the others and leave
        // old links dangling. Calling this again after further styles rebuilds every link.
        for (size_t i = 0; i + 1 < mStyles.size(); ++i)
            mStyles[i].mpNext = &mStyles[i + 1];
        return mStyles.empty() ? nullptr : &mStyles[0];
    }

    // The static texels and the texture's lie in the device's order: blue,
    // green, red, alpha bytes; these helpers speak red, green, blue.
    void mfSetStatic(int x, int y, uint8_t r, uint8_t g, uint8_t b)
    {
        // Texel (5, 6) starts at byte (6 * 128 + 5) * 4 = 3092. This is the buffer the manager
        // reads by pointer, so the next update sees the change without an upload; alpha stays 7.
        uint8_t* p = mBlocks[0].data() + (y * LIGHTMAP_SIZE + x) * 4;
        p[0] = b;
        p[1] = g;
        p[2] = r;
    }

    static std::vector<uint8_t> mfTexel(int x, int y)
    {
        const uint8_t* p = mfLevel0(0) + (y * LIGHTMAP_SIZE + x) * 4;
        return {p[2], p[1], p[0], p[3]};
    }

    std::vector<uint8_t> mfStatic(int x, int y) const
    {
        const uint8_t* p = mBlocks[0].data() + (y * LIGHTMAP_SIZE + x) * 4;
        return {p[2], p[1], p[0], p[3]};
    }

    void TearDown() override
    {
        // The styles point into mData, so they go first.
        std::vector<SSurfaceLightStyle>().swap(mStyles);
        std::vector<std::vector<uint8_t>>().swap(mData);
        CD3DLightTest::TearDown();
    }

    int mnBind = 0;
    std::vector<SSurfaceLightStyle> mStyles;
    std::vector<std::vector<uint8_t>> mData;
};

TEST_F(CD3DLightUpdateTest, SumsAreClampedKeepingTheHue)
{
    struct SCase
    {
        uint8_t mStatic[3];
        uint8_t mContribution[3];
        float mScale[3];
        uint8_t mExpected[3];
    };
    // Columns are static texel, contribution, scale and result. A sum below zero becomes 0; when
    // the largest channel passes 255, all three are scaled by 255 / largest, then truncated. For
    // 300, 100, 50 the factor is 0.85, giving 255, 85 and 42 (from 42.5).
    const SCase Cases[] = {
        {{0, 0, 0}, {255, 255, 100}, {2, 1, 1}, {255, 127, 50}},    // sums 510, 255, 100
        {{0, 20, 40}, {5, 0, 0}, {-1, 1, 1}, {0, 20, 40}},          // -5, 20, 40
        {{255, 0, 0}, {1, 0, 0}, {0.9f, 1, 1}, {255, 0, 0}},         // 255.9, 0, 0
        {{10, 20, 30}, {100, 50, 25}, {0.5f, 0.5f, 0.5f}, {60, 45, 42}},  // truncated
        {{200, 100, 50}, {100, 0, 0}, {1, 1, 1}, {255, 85, 42}},     // 300, 100, 50
        {{0, 0, 0}, {200, 0, 10}, {1, 1, 0.5f}, {200, 0, 5}},       // red stays red
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << int(Case.mExpected[0]) << "," << int(Case.mExpected[1]) << ","
                                        << int(Case.mExpected[2]));
        // Leaves one style per case. The cases can share a texel because an update starts from the
        // static texels, not from the previous result.
        mStyles.clear();
        mfSetStatic(5, 6, Case.mStatic[0], Case.mStatic[1], Case.mStatic[2]);
        mfStyle(5, 6, 1, 1, Case.mContribution, Case.mScale[0], Case.mScale[1], Case.mScale[2]);
        ASSERT_EQ(gLight->mfUpdateBlock(0, mnBind, mfList()), 1);
        EXPECT_EQ(mfTexel(5, 6), (std::vector<uint8_t>{Case.mExpected[0], Case.mExpected[1], Case.mExpected[2], 255}));
    }
}

TEST_F(CD3DLightUpdateTest, UnionRectangleIsRewrittenFromTheStaticTexels)
{
    const uint8_t One[3] = {1, 2, 3};
    // Covering (0, 0) to (16, 8) and (100, 120) to (128, 128): the whole block.
    mfStyle(0, 0, 16, 8, One);
    mfStyle(100, 120, 28, 8, One, 10, 10, 10);
    fStandinClearLog();
    ASSERT_EQ(gLight->mfUpdateBlock(0, mnBind, mfList()), 1);

    std::vector<uint8_t> Expect = mfStatic(60, 60);
    Expect[3] = 255;
    EXPECT_EQ(mfTexel(60, 60), Expect) << "static texel between the contributions, alpha made opaque";
    EXPECT_EQ(mfTexel(127, 0)[3], 255);
    EXPECT_EQ(mfTexel(0, 127)[3], 255);
    Expect = mfStatic(3, 4);
    // The casts would wrap above 255 where the manager scales down, so the seed must keep these
    // sums in range.
    EXPECT_EQ(mfTexel(3, 4), (std::vector<uint8_t>{uint8_t(Expect[0] + 1), uint8_t(Expect[1] + 2),
                                                    uint8_t(Expect[2] + 3), 255}));
    // The texture is bound on the current stage with its new texels.
    EXPECT_EQ(fStageTextureBinds(DWORD(mpRenderer->mnCurStage), false), 1);
    // The list is left as it was for the caller.
    EXPECT_EQ(mStyles[0].mpNext, &mStyles[1]);
    EXPECT_EQ(mStyles[1].mpNext, nullptr);
}

TEST_F(CD3DLightUpdateTest, StageBindAppliesTheBlocksPendingLightsOnce)
{
    const uint8_t One[3] = {1, 2, 3};
    mfStyle(0, 0, 4, 4, One);
    gDynLightLists[0] = mfList();
    SEfTexture Stage{};
    Stage.mpTexture = gLightmapTextures[0];
    Stage.mnLightmapStage = 1;
    // Copied now, since the static texel is overwritten further down.
    const std::vector<uint8_t> Static = mfStatic(1, 1);

    ASSERT_EQ(Stage.mfBindTexture(0, 0), 1);
    EXPECT_EQ(gDynLightLists[0], nullptr);
    const std::vector<uint8_t> Lit{uint8_t(Static[0] + 1), uint8_t(Static[1] + 2), uint8_t(Static[2] + 3), 255};
    EXPECT_EQ(mfTexel(1, 1), Lit);

    // The second bind of the frame finds the list emptied: the block is not
    // rewritten from its (now different) static texels.
    mfSetStatic(1, 1, 9, 9, 9);
    ASSERT_EQ(Stage.mfBindTexture(0, 0), 1);
    // A rewrite from the new static texel would show 9, 9, 9, or 10, 11, 12 with the light added
    // again.
    EXPECT_EQ(mfTexel(1, 1), Lit);
}

TEST_F(CD3DLightUpdateTest, ContributionsAddUpAndTexelsOutsideTheRectangleStay)
{
    const uint8_t Ten[3] = {10, 10, 10};
    const uint8_t Four[3] = {4, 0, 8};
    // Scaled, this style adds (10, 20, 0) over x 10 to 13, y 20 to 22, and the next adds (4, 0, 4)
    // over x 12 to 14, y 21 to 23. They overlap at (12, 21), which gets (14, 20, 4).
    mfStyle(10, 20, 4, 3, Ten, 1, 2, 0);
    mfStyle(12, 21, 3, 3, Four, 1, 1, 0.5f);
    for (int y = 19; y < 25; ++y)
        for (int x = 9; x < 16; ++x)
            mfSetStatic(x, y, 0, 0, 0);
    // One texel just past the left, right and bottom edges of the union. Their static texels are
    // zero by now while the texture still holds the upload, so a rewrite that strayed would show.
    const std::vector<uint8_t> Before[3] = {mfTexel(9, 20), mfTexel(15, 21), mfTexel(10, 24)};
    ASSERT_EQ(gLight->mfUpdateBlock(0, mnBind, mfList()), 1);

    EXPECT_EQ(mfTexel(10, 20), (std::vector<uint8_t>{10, 20, 0, 255}));
    EXPECT_EQ(mfTexel(12, 21), (std::vector<uint8_t>{14, 20, 4, 255}));
    EXPECT_EQ(mfTexel(14, 23), (std::vector<uint8_t>{4, 0, 4, 255}));
    EXPECT_EQ(mfTexel(10, 23), (std::vector<uint8_t>{0, 0, 0, 255})) << "inside the union, no contribution";
    // Outside the union rectangle (10, 20) to (15, 24): the upload's texels.
    EXPECT_EQ(mfTexel(9, 20), Before[0]);
    EXPECT_EQ(mfTexel(15, 21), Before[1]);
    EXPECT_EQ(mfTexel(10, 24), Before[2]);
    EXPECT_EQ(Before[2][3], 7);
}

TEST_F(CD3DLightUpdateTest, EmptyRectangleRewritesNothing)
{
    const uint8_t One[3] = {1, 1, 1};
    // Both records have height but no width, so their union has no area either.
    mfStyle(30, 0, 0, 5, One);
    mfStyle(30, 9, 0, 2, One);
    std::vector<uint8_t> Before(mfLevel0(0), mfLevel0(0) + LIGHTMAP_BLOCK_BYTES);
    fStandinClearLog();
    EXPECT_EQ(gLight->mfUpdateBlock(0, mnBind, mfList()), 0);
    EXPECT_EQ(std::memcmp(mfLevel0(0), Before.data(), Before.size()), 0);
    EXPECT_EQ(fStandinLog().mfCount(SEV_TEXTURE), 0);
}

TEST_F(CD3DLightUpdateTest, RecordsLeavingTheBlockAreSkipped)
{
    const uint8_t One[3] = {1, 1, 1};
    // 120 + 9 = 129, one texel beyond the 128 of a row; the next record passes the bottom by the
    // same amount.
    mfStyle(120, 0, 9, 1, One);     // past the right edge
    mfStyle(0, 127, 1, 2, One);     // past the bottom
    mfStyle(-1, 0, 2, 2, One);
    std::vector<uint8_t> Before(mfLevel0(0), mfLevel0(0) + LIGHTMAP_BLOCK_BYTES);
    EXPECT_EQ(gLight->mfUpdateBlock(0, mnBind, mfList()), 0);
    EXPECT_EQ(std::memcmp(mfLevel0(0), Before.data(), Before.size()), 0);

    // A valid record in the same list is still applied.
    mfStyle(2, 2, 1, 1, One);
    ASSERT_EQ(gLight->mfUpdateBlock(0, mnBind, mfList()), 1);
    std::vector<uint8_t> Expect = mfStatic(2, 2);
    EXPECT_EQ(mfTexel(2, 2), (std::vector<uint8_t>{uint8_t(Expect[0] + 1), uint8_t(Expect[1] + 1),
                                                    uint8_t(Expect[2] + 1), 255}));
    // Alpha 7 right beside the valid texel shows that the skipped records did not widen the
    // rewritten rectangle.
    EXPECT_EQ(mfTexel(1, 2)[3], 7);
}

TEST_F(CD3DLightUpdateTest, BlockNotUploadedInThisWorldIsLeftAlone)
{
    const uint8_t One[3] = {1, 1, 1};
    mfStyle(0, 0, 4, 4, One);
    // With one block loaded, 1 is the first number past the count; -1 covers the other end.
    EXPECT_EQ(gLight->mfUpdateBlock(1, mnBind, mfList()), 0);
    EXPECT_EQ(gLight->mfUpdateBlock(-1, mnBind, mfList()), 0);
}
