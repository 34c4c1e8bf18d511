/*
 * Checks how the world entry readers split an entry's bytes into records and what they report when
 * a length or header is off. A test builds a memory pack, from bare bytes or from the box room
 * with one part changed, then reads one entry or the whole pack and compares counts and console
 * texts. A table drives the length checks, pairing each record size and message with a counting
 * call. The later tests on grid layout, colour shifts and texel conversion call their functions
 * directly, without a pack.
 */
#include <algorithm>
#include <functional>
#include <vector>

#include "RenderDll/Common/World/WorldTexelsWide.h"
#include "tests/scene/WorldFormatTestFixture.h"

namespace
{
using WorldFormatSizeTest = CWorldFormatTest;

// Whole records an entry reader gives for the entry.
using TfCountRecords = std::function<int(const SWorldEntry&)>;

// One length check: mszMessage must be the sole fatal text when the entry is not a multiple of
// mnRecordSize bytes.
struct SSizeCase
{
    const char* mszEntry;
    int mnRecordSize;
    const char* mszMessage;
    TfCountRecords mfCount;
};

// T is deduced from the reader passed in, so readers of different record types fit one table
// column. The light style reader needs a second entry, so it has its own lambda below.
template <class T>
TfCountRecords fCounter(TWorldRecords<T> (*pfRead)(const SWorldEntry&, const char*))
{
    return [pfRead](const SWorldEntry& Entry) { return pfRead(Entry, WORLD_TEST_MODEL).mfCount(); };
}

// Light style records of zeros are read against these bytes, since the reader gives no styles when
// the pack has no style data. The array is at namespace scope, so the pointer put in an entry
// stays valid during the read.
const TPackBytes gStyleData(64, 7);

std::vector<SSizeCase> fSizeCases()
{
    return {
        {WORLD_ENTRY_TEXINFO, 76, "CModelBsp::mfLoadTexinfo: funny data size in resource <maps/box.zlv>",
         fCounter(fWorldReadTexInfos)},
        {WORLD_ENTRY_LIGHTSTYLES, 24, "CModelBsp::mfLoadLightStyles: funny data size in resource <maps/box.zlv>",
         [](const SWorldEntry& Entry) {
             const SWorldEntry Data = {gStyleData.data(), static_cast<int>(gStyleData.size())};
             return fWorldReadLightStyles(Entry, Data, WORLD_TEST_MODEL).mfCount();
         }},
        {WORLD_ENTRY_PLANES, 20, "CModelBsp::mfLoadPlanes: funny data size in resource <maps/box.zlv>",
         fCounter(fWorldReadPlanes)},
        {WORLD_ENTRY_BRUSHSIDES, 8, "CModelBsp::mfLoadBrushSides: funny data size in resource <maps/box.zlv>",
         fCounter(fWorldReadBrushSides)},
        {WORLD_ENTRY_BRUSHES, 12, "CModelBsp::mfLoadBrushes: funny data size in resource <maps/box.zlv>",
         fCounter(fWorldReadBrushes)},
        {WORLD_ENTRY_FOG, 72, "CModelBsp::mfLoadFog: funny data size in resource <maps/box.zlv>",
         fCounter(fWorldReadFogs)},
        {WORLD_ENTRY_SURFACES, 136, "CModelBsp::mfLoadSurfaces: funny data size in resource <maps/box.zlv>",
         fCounter(fWorldReadSurfaces)},
        {WORLD_ENTRY_LEAFFACES, 4, "CModelBsp::mfLoadLeafFaces: funny data size in resource <maps/box.zlv>",
         fCounter(fWorldReadLeafFaces)},
        {WORLD_ENTRY_MODELS, 56, "CModelBsp::mfLoadBModels: funny data size in resource <maps/box.zlv>",
         fCounter(fWorldReadModels)},
        {WORLD_ENTRY_LEAFBRUSHES, 4, "CModelBsp::mfLoadLeafBrushes: funny data size in resource <maps/box.zlv>",
         fCounter(fWorldReadLeafBrushes)},
        {WORLD_ENTRY_LEAFS, 48, "CModelBsp::mfLoadLeafs: funny data size in resource <maps/box.zlv>",
         fCounter(fWorldReadLeafs)},
        {WORLD_ENTRY_NODES, 36, "CModelBsp::mfLoadNodes: funny data size in resource <maps/box.zlv>",
         fCounter(fWorldReadNodes)},
    };
}

TEST_F(WorldFormatSizeTest, EachSizeCheckGivesItsMessageAndTheWholeRecordsStillRead)
{
    for (const SSizeCase& Case : fSizeCases())
    {
        SCOPED_TRACE(Case.mszEntry);
        // For a 76-byte record the remainders are 0, 1, 38 and 75; for a 4-byte one 0, 1, 2 and 3.
        // The last is one byte short of a fourth record, which must still count as three.
        for (int nExtra : {0, 1, Case.mnRecordSize / 2, Case.mnRecordSize - 1})
        {
            SCOPED_TRACE(nExtra);
            // The comparison below is with the whole list of fatal texts, so each length has to
            // start from an empty console.
            mfConsole().mfClear();
            const TPackBytes Bytes(static_cast<size_t>(Case.mnRecordSize * 3 + nExtra), 0);
            CWorldMemoryPack Pack({{Case.mszEntry, Bytes}});
            EXPECT_EQ(Case.mfCount(Pack.mfEntry(Case.mszEntry)), 3);
            const std::vector<std::string> Fatal = fWorldFatalTexts();
            if (nExtra == 0)
            {
                EXPECT_TRUE(Fatal.empty());
            }
            else
            {
                EXPECT_EQ(Fatal, std::vector<std::string>{Case.mszMessage});
            }
        }
    }
}

TEST_F(WorldFormatSizeTest, EntriesWithoutASizeCheckReadTheirWholeRecordsSilently)
{
    // Each entry ends in a partial record: 23 bytes hold five 4-byte indexes, 131 hold two 44-byte
    // vertexes, and 98404 hold two lightmaps of 49152 bytes.
    CWorldMemoryPack Pack({{WORLD_ENTRY_INDEXES, TPackBytes(4 * 5 + 3, 0)},
                           {WORLD_ENTRY_VERTEXES, TPackBytes(44 * 2 + 43, 0)},
                           {WORLD_ENTRY_LIGHTING, TPackBytes(49152 * 2 + 100, 9)}});
    EXPECT_EQ(fWorldReadIndexes(Pack.mfEntry(WORLD_ENTRY_INDEXES)).mfCount(), 5);
    EXPECT_EQ(fWorldReadVertexes(Pack.mfEntry(WORLD_ENTRY_VERTEXES)).mfCount(), 2);
    EXPECT_EQ(fWorldLightmapCount(Pack.mfEntry(WORLD_ENTRY_LIGHTING)), 2);
    EXPECT_TRUE(fWorldFatalTexts().empty());
}

TEST_F(WorldFormatSizeTest, LightStylesNeedTheirData)
{
    // Two whole records, so the length is right and the absent data entry is what makes the result
    // empty, with no fatal text.
    const TPackBytes Styles(24 * 2, 0);
    CWorldMemoryPack Pack({{WORLD_ENTRY_LIGHTSTYLES, Styles}});
    EXPECT_TRUE(fWorldReadLightStyles(Pack.mfEntry(WORLD_ENTRY_LIGHTSTYLES), Pack.mfEntry(WORLD_ENTRY_LIGHTSTYLEDATA),
                                      WORLD_TEST_MODEL)
                    .mfEmpty());
    EXPECT_TRUE(fWorldFatalTexts().empty());
}

TEST_F(WorldFormatSizeTest, AWrongSizeInAWholePackIsReportedAndTheLoadGoesOn)
{
    const SWorldPackDesc Desc = fWorldBoxRoom();
    TPackBytes Planes = fWorldPackEntry(Desc, WORLD_ENTRY_PLANES);
    // Three bytes are less than one 20-byte plane, so the plane count stays that of the
    // description while the length check fires.
    Planes.insert(Planes.end(), {1, 2, 3});
    CWorldMemoryPack Pack(fWorldEntriesWith(Desc, WORLD_ENTRY_PLANES, Planes));
    SWorldFileEntries Entries;
    EXPECT_TRUE(Pack.mfRead(Entries));
    EXPECT_EQ(Entries.mPlanes.mfCount(), static_cast<int>(Desc.mPlanes.size()));
    EXPECT_EQ(Entries.mNodes.mfCount(), static_cast<int>(Desc.mNodes.size()));
    EXPECT_EQ(fWorldFatalTexts(),
              std::vector<std::string>{"CModelBsp::mfLoadPlanes: funny data size in resource <maps/box.zlv>"});
}

TEST_F(WorldFormatSizeTest, APackWithoutItsOptionalEntriesReads)
{
    SWorldPackDesc Desc = fWorldBoxRoom();
    Desc.mLighting.clear();
    Desc.mLightStyles.clear();
    Desc.mLightStyleData.clear();
    Desc.mFogs.clear();
    Desc.mVisibility = SWorldVisibilityDesc();
    Desc.mGridPoints.clear();
    Desc.mObjects.clear();
    for (SWorldFileSurface& Surface : Desc.mSurfaces)
    {
        // The surfaces are changed along with the cleared lists, so they keep no lightmap or style
        // values from the full room.
        Surface.mnLightmap = -2;
        Surface.mnLightStyles = 0;
    }
    CWorldMemoryPack Pack(fWorldPackEntries(Desc));
    SWorldFileEntries Entries;
    ASSERT_TRUE(Pack.mfRead(Entries));
    EXPECT_EQ(Entries.mnLightmaps, 0);
    EXPECT_TRUE(Entries.mLightStyles.mfEmpty());
    EXPECT_TRUE(Entries.mFogs.mfEmpty());
    EXPECT_FALSE(Entries.mVisibility.mfPresent());
    EXPECT_TRUE(Entries.mGridPoints.mfEmpty());
    EXPECT_EQ(Entries.mObjects.mnLength, 0);
    EXPECT_TRUE(fWorldFatalTexts().empty());
    EXPECT_TRUE(fWorldLogTexts(-1).empty());
}

// A header of the given bytes, with the level-3 line it gives.
struct SHeaderCase
{
    const char* mszWhat;
    TPackBytes mBytes;
    const char* mszLine;
};

TEST_F(WorldFormatSizeTest, HeaderFaultsAreLevelThreeLines)
{
    // A good header is eight bytes: four letters, then the version with its low byte first, here
    // 50. Lengths of 0, 7 and 9 all give the same message, so a header that is too long is refused
    // as well. Wrong letters and a wrong version have their own LoadBSPModel lines.
    const std::vector<SHeaderCase> Cases = {
        {"missing", {}, "<maps/box.zlv> is not a ZLV file\n"},
        {"short", {'Z', 'B', 'S', 'P', 50, 0, 0}, "<maps/box.zlv> is not a ZLV file\n"},
        {"long", {'Z', 'B', 'S', 'P', 50, 0, 0, 0, 0}, "<maps/box.zlv> is not a ZLV file\n"},
        {"magic", {'Z', 'B', 'S', 'Q', 50, 0, 0, 0}, "LoadBSPModel: <maps/box.zlv> is not a ZLV file\n"},
        {"version", {'Z', 'B', 'S', 'P', 46, 0, 0, 0},
         "LoadBSPModel: <maps/box.zlv> has wrong version number (46 should be 50)\n"},
    };
    for (const SHeaderCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mszWhat);
        mfConsole().mfClear();
        // In the missing case the header is in the list with no bytes; it is not taken out.
        CWorldMemoryPack Pack(fWorldEntriesWith(fWorldBoxRoom(), WORLD_ENTRY_HEADER, Case.mBytes));
        SWorldFileEntries Entries;
        EXPECT_FALSE(Pack.mfRead(Entries));
        EXPECT_EQ(fWorldLogTexts(3), std::vector<std::string>{Case.mszLine});
        EXPECT_TRUE(Entries.mTexInfos.mfEmpty());
    }
}

TEST_F(WorldFormatSizeTest, ALightGridOnePointShortIsAMismatch)
{
    SWorldPackDesc Desc = fWorldBoxRoom();
    // One point too few drops the whole grid, not just the last point, yet the pack still reads.
    Desc.mGridPoints.pop_back();
    CWorldMemoryPack Pack(fWorldPackEntries(Desc));
    SWorldFileEntries Entries;
    ASSERT_TRUE(Pack.mfRead(Entries));
    EXPECT_TRUE(Entries.mGridPoints.mfEmpty());
    EXPECT_EQ(fWorldLogTexts(3), std::vector<std::string>{"Light grid mismatch"});
}

TEST_F(WorldFormatSizeTest, GridLayoutFollowsTheGrownBounds)
{
    // -1 .. 129 along x: points at 0, 64, 128; -1 .. 129 along z: 0, 128.
    const float Mins[3] = {-1.0f, -65.0f, -1.0f};
    // Along y the points are -64 and 0, as -65 rounds up to a multiple of 64 and 63 rounds down.
    // With three along x and two along z that makes 3 * 2 * 2 = 12.
    const float Maxs[3] = {129.0f, 63.0f, 129.0f};
    const SWorldGridLayout Layout = fWorldGridLayout(Mins, Maxs);
    EXPECT_EQ(Layout.mCounts[0], 3);
    EXPECT_EQ(Layout.mCounts[1], 2);
    EXPECT_EQ(Layout.mCounts[2], 2);
    EXPECT_EQ(Layout.mnPoints, 12);
    EXPECT_FLOAT_EQ(Layout.mOrigin[0], 0.0f);
    EXPECT_FLOAT_EQ(Layout.mOrigin[1], -64.0f);
    // A bound this large gives more points than an int can count, and the layout answers with zero
    // points. Bounds given the wrong way round and an empty model list end the same way.
    const float Huge[3] = {1.0e30f, 1.0e30f, 1.0e30f};
    EXPECT_EQ(fWorldGridLayout(Mins, Huge).mnPoints, 0);
    EXPECT_EQ(fWorldGridLayout(Maxs, Mins).mnPoints, 0);
    EXPECT_EQ(fWorldGridLayout(TWorldRecords<SWorldFileModel>()).mnPoints, 0);
}

struct SShiftCase
{
    uint8_t mIn[3];
    int mnShift;
    uint8_t mOut[3];
};

TEST_F(WorldFormatSizeTest, ColoursShiftAndRescale)
{
    // In the second row 200, 100, 50 doubles to 400, 200, 100. The largest is over 255, so all
    // three are scaled by 255 / 400 with the fraction dropped: 255, 127, 63. A shift of 40 is
    // wider than an int, yet the ratio between components survives: 255, 255, 1 comes back
    // unchanged.
    const std::vector<SShiftCase> Cases = {
        {{64, 32, 16}, 1, {128, 64, 32}},
        {{200, 100, 50}, 1, {255, 127, 63}},
        {{200, 100, 50}, 0, {200, 100, 50}},
        // A negative shift (map overbright below the bits in use) darkens.
        {{200, 100, 51}, -1, {100, 50, 25}},
        {{255, 255, 1}, 40, {255, 255, 1}},
        {{255, 8, 1}, -20, {0, 0, 0}},
    };
    for (const SShiftCase& Case : Cases)
    {
        uint8_t Rgb[3] = {Case.mIn[0], Case.mIn[1], Case.mIn[2]};
        fWorldShiftColor(Rgb, Case.mnShift);
        EXPECT_EQ(Rgb[0], Case.mOut[0]) << Case.mnShift;
        EXPECT_EQ(Rgb[1], Case.mOut[1]) << Case.mnShift;
        EXPECT_EQ(Rgb[2], Case.mOut[2]) << Case.mnShift;
    }
}
// The rescale of every shift the loader meets equals integer division by
// the largest component, for every pair of components (the third 0 or 255),
// for colours and lightmap texels alike.
TEST_F(WorldFormatSizeTest, RescaleMatchesIntegerDivision)
{
    for (int nShift = 1; nShift <= 5; ++nShift)
    {
        int nWrong = 0;
        for (int a = 0; a < 256; ++a)
            for (int b = 0; b < 256; ++b)
                for (int c : {0, 255})
                {
                    const uint8_t Stored[3] = {static_cast<uint8_t>(a), static_cast<uint8_t>(b),
                                               static_cast<uint8_t>(c)};
                    uint8_t Rgb[3] = {Stored[0], Stored[1], Stored[2]};
                    fWorldShiftColor(Rgb, nShift);
                    // Lightmap texels: the same colour into RGBA, and with red and blue exchanged.
                    uint8_t Texel[4] = {};
                    uint8_t Swapped[4] = {};
                    fWorldConvertTexels(Stored, Texel, 1, nShift, false);
                    fWorldConvertTexels(Stored, Swapped, 1, nShift, true);
                    const int In[3] = {a << nShift, b << nShift, c << nShift};
                    const int nMax = std::max(In[0], std::max(In[1], In[2]));
                    for (int i = 0; i < 3; ++i)
                    {
                        // With 200, 100, 0 and a shift of 1 the largest is 400, so the expected
                        // colour is 255, 127, 0. A largest value of zero takes the other branch,
                        // so nothing is divided by it.
                        const int nExpected = nMax > 255 ? In[i] * 255 / nMax : In[i];
                        nWrong += Rgb[i] != nExpected;
                        nWrong += Texel[i] != nExpected;
                        nWrong += Swapped[2 - i] != nExpected;
                    }
                    nWrong += Texel[3] != 255 || Swapped[3] != 255;
                }
        EXPECT_EQ(nWrong, 0) << nShift;
    }
}

// Long runs of texels (eight at a time where the processor allows, and one
// at a time) give integer division by the largest component for every
// shift, every pair of components and a third of 0, 255 or in between,
// texels past the last whole group of eight included.
TEST_F(WorldFormatSizeTest, TexelRunsRescaleInBothWidths)
{
    // The loops store 256 * 256 * 3 = 196608 texels, a multiple of eight, so the five added after
    // them are the ones left over from the last group.
    std::vector<uint8_t> Stored;
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b)
            for (int c : {0, 255, (a * 7 + b * 13) & 0xFF})
                Stored.insert(Stored.end(), {static_cast<uint8_t>(a), static_cast<uint8_t>(b), static_cast<uint8_t>(c)});
    Stored.insert(Stored.end(), {200, 3, 90, 7, 250, 1, 0, 0, 0, 128, 64, 255, 33, 66, 99});  // 5 more
    const int nTexels = static_cast<int>(Stored.size() / 3);
    std::vector<uint8_t> Texels(Stored.size() / 3 * 4);
    const bool bWide = gWorldWideTexels;
    // Where the wide code is off to begin with, both passes run with it off, so the test does not
    // force on what the processor may lack.
    for (bool bUseWide : {false, bWide})
    {
        gWorldWideTexels = bUseWide;
        for (int nShift : {1, 2, 3, 4, 5, 6, 7, 8, 12})
            for (bool bSwap : {false, true})
            {
                SCOPED_TRACE(testing::Message() << "wide " << bUseWide << " shift " << nShift << " swap " << bSwap);
                fWorldConvertTexels(Stored.data(), Texels.data(), nTexels, nShift, bSwap);
                // Past 8 a larger shift changes nothing: a component of 1 or more already becomes
                // at least 256, so the colour is rescaled and just its ratios count. Shifts of 8
                // and 12 thus expect the same bytes.
                const int nLeft = nShift < 8 ? nShift : 8;
                int nWrong = 0;
                for (int t = 0; t < nTexels; ++t)
                {
                    const uint8_t* p = &Stored[size_t(t) * 3];
                    const uint8_t* q = &Texels[size_t(t) * 4];
                    const int nMax = std::max(p[0], std::max(p[1], p[2]));
                    for (int i = 0; i < 3; ++i)
                    {
                        // The shift cancels out of the division, so the stored values are used as
                        // they are. For 200, 3, 90 at shift 1 the largest becomes 400 and the
                        // result is 255, 3, 114. A black texel does not reach the division.
                        const int nExpected = (nMax << nLeft) > 255 ? p[i] * 255 / nMax : p[i] << nLeft;
                        nWrong += q[bSwap ? 2 - i : i] != nExpected;
                    }
                    nWrong += q[3] != 255;
                }
                EXPECT_EQ(nWrong, 0);
            }
    }
    // The switch is global and outlives this test, so its first value is put back. The checks
    // above are EXPECTs, which do not return early and skip this line.
    gWorldWideTexels = bWide;
}
}  // namespace
