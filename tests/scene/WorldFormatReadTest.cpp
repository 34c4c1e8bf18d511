/*
 * Writes a level description to a pack, reads it back and compares each entry with what was
 * written, through files on disk and through memory. A table with one row per entry does the
 * comparing and is shared by the round trip and the byte order tests. For the latter the pack is
 * written in swapped order and the conversion functions in the global gHost are replaced for the
 * length of a test, so a field read without conversion comes out wrong. Further tests cover name
 * fields, the coding of visibility rows and whether the room's tree, leaves and fog agree with
 * each other.
 */
#include <cstring>
#include <functional>

#include "Core/HostTable.h"
#include "Core/ResFile.h"
#include "tests/scene/WorldFormatTestFixture.h"
#include "tools/packs/PackFolder.h"
#include "tools/world/WorldVisibility.h"

namespace
{
using WorldFormatReadTest = CWorldFormatTest;

// The fog volume matters here: without it the fog entry would have no records, and the round trip
// demands data for each row of the table.
SWorldPackDesc fFullRoom()
{
    SBoxRoomDesc Room;
    Room.mFogEffector = "fog/mist";
    return fWorldBoxRoom(Room);
}

// Compares records byte for byte, so floats have to match in their bits and not just in value. T
// must be a plain record that may be compared as raw memory.
template <class T>
void fExpectRecords(const TWorldRecords<T>& Read, const std::vector<T>& Written)
{
    // A fatal assertion leaves this function at once, so the loop cannot index Written past its
    // end when the counts differ.
    ASSERT_EQ(Read.mfCount(), static_cast<int>(Written.size()));
    for (int i = 0; i < Read.mfCount(); ++i)
    {
        const T Record = Read[i];
        EXPECT_EQ(std::memcmp(&Record, &Written[i], sizeof(T)), 0) << "record " << i;
    }
}

void fExpectBytes(const SWorldEntry& Entry, const TPackBytes& Written)
{
    ASSERT_EQ(Entry.mnLength, static_cast<int>(Written.size()));
    // An empty entry or vector may have a null data pointer, which memcmp must not be given.
    if (Entry.mnLength > 0)
    {
        EXPECT_EQ(std::memcmp(Entry.mpData, Written.data(), Written.size()), 0);
    }
}

// Decodes one row the way the world's row decoder does.
TWorldVisRow fDecodeRow(const SWorldEntry& Entry, int nOffset, int nRowBytes)
{
    // A nonzero byte stands for itself; a zero is followed by the number of zeros it stands for.
    // With a row of 5 bytes, 05 00 03 81 gives 05 00 00 00 81. Decoding ends when the row is full
    // or the entry runs out. A run that overshoots is not cut, so the row gets too long and the
    // comparison with the expected one fails.
    TWorldVisRow Row;
    int nPos = nOffset;
    while (static_cast<int>(Row.size()) < nRowBytes && nPos < Entry.mnLength)
    {
        const uint8_t nByte = Entry.mpData[nPos++];
        if (nByte != 0)
            Row.push_back(nByte);
        else if (nPos < Entry.mnLength)
            Row.insert(Row.end(), Entry.mpData[nPos++], 0);
    }
    return Row;
}

struct SEntryCase
{
    const char* mszName;
    std::function<void(const SWorldFileEntries&, const SWorldPackDesc&)> mfExpect;
};

// One row per entry of the pack. The round trip test compares this table's size with the number of
// entries written, so a new entry needs a row here.
std::vector<SEntryCase> fEntryCases()
{
    return {
        {WORLD_ENTRY_HEADER,
         [](const SWorldFileEntries& E, const SWorldPackDesc& D) {
             EXPECT_EQ(E.mHeader.mnMagic, WORLD_MAGIC);
             EXPECT_EQ(E.mHeader.mnVersion, WORLD_VERSION);
         }},
        {WORLD_ENTRY_TEXINFO, [](const SWorldFileEntries& E, const SWorldPackDesc& D) { fExpectRecords(E.mTexInfos, D.mTexInfos); }},
        {WORLD_ENTRY_LIGHTING,
         [](const SWorldFileEntries& E, const SWorldPackDesc& D) {
             EXPECT_EQ(E.mnLightmaps, 1);
             fExpectBytes(E.mLighting, D.mLighting);
         }},
        {WORLD_ENTRY_LIGHTSTYLES, [](const SWorldFileEntries& E, const SWorldPackDesc& D) { fExpectRecords(E.mLightStyles, D.mLightStyles); }},
        {WORLD_ENTRY_LIGHTSTYLEDATA, [](const SWorldFileEntries& E, const SWorldPackDesc& D) { fExpectBytes(E.mLightStyleData, D.mLightStyleData); }},
        {WORLD_ENTRY_PLANES, [](const SWorldFileEntries& E, const SWorldPackDesc& D) { fExpectRecords(E.mPlanes, D.mPlanes); }},
        {WORLD_ENTRY_BRUSHSIDES, [](const SWorldFileEntries& E, const SWorldPackDesc& D) { fExpectRecords(E.mBrushSides, D.mBrushSides); }},
        {WORLD_ENTRY_BRUSHES, [](const SWorldFileEntries& E, const SWorldPackDesc& D) { fExpectRecords(E.mBrushes, D.mBrushes); }},
        {WORLD_ENTRY_FOG, [](const SWorldFileEntries& E, const SWorldPackDesc& D) { fExpectRecords(E.mFogs, D.mFogs); }},
        {WORLD_ENTRY_SURFACES, [](const SWorldFileEntries& E, const SWorldPackDesc& D) { fExpectRecords(E.mSurfaces, D.mSurfaces); }},
        {WORLD_ENTRY_INDEXES, [](const SWorldFileEntries& E, const SWorldPackDesc& D) { fExpectRecords(E.mIndexes, D.mIndexes); }},
        {WORLD_ENTRY_VERTEXES, [](const SWorldFileEntries& E, const SWorldPackDesc& D) { fExpectRecords(E.mVertexes, D.mVertexes); }},
        {WORLD_ENTRY_LEAFFACES, [](const SWorldFileEntries& E, const SWorldPackDesc& D) { fExpectRecords(E.mLeafFaces, D.mLeafFaces); }},
        {WORLD_ENTRY_MODELS, [](const SWorldFileEntries& E, const SWorldPackDesc& D) { fExpectRecords(E.mModels, D.mModels); }},
        {WORLD_ENTRY_LEAFBRUSHES, [](const SWorldFileEntries& E, const SWorldPackDesc& D) { fExpectRecords(E.mLeafBrushes, D.mLeafBrushes); }},
        {WORLD_ENTRY_LEAFS, [](const SWorldFileEntries& E, const SWorldPackDesc& D) { fExpectRecords(E.mLeafs, D.mLeafs); }},
        {WORLD_ENTRY_NODES, [](const SWorldFileEntries& E, const SWorldPackDesc& D) { fExpectRecords(E.mNodes, D.mNodes); }},
        {WORLD_ENTRY_VISIBILITY,
         [](const SWorldFileEntries& E, const SWorldPackDesc& D) {
             // Asserted before the offsets are used. The assertion leaves just this lambda, and
             // the other entries are still compared.
             ASSERT_TRUE(E.mVisibility.mfPresent());
             const int nClusters = D.mVisibility.mnClusters;
             ASSERT_EQ(E.mVisibility.mfClusters(), nClusters);
             for (int c = 0; c < nClusters; ++c)
             {
                 // The entry keeps its rows coded as in the file, so they are decoded here before
                 // the comparison. Row 0 of a cluster is what it sees, row 1 what it hears.
                 const SWorldEntry& Raw = E.mVisibility.mfEntry();
                 EXPECT_EQ(fDecodeRow(Raw, E.mVisibility.mfRowOffset(c, 0), fWorldVisRowBytes(nClusters)), D.mVisibility.mVisible[c]);
                 EXPECT_EQ(fDecodeRow(Raw, E.mVisibility.mfRowOffset(c, 1), fWorldVisRowBytes(nClusters)), D.mVisibility.mHearable[c]);
             }
         }},
        {WORLD_ENTRY_GRIDPOINTS,
         [](const SWorldFileEntries& E, const SWorldPackDesc& D) {
             // The grid's size is not taken from the entry: it is worked out again from model 0,
             // and the product of the three counts has to equal the number of points.
             int Counts[3];
             fWorldGridCounts(D.mModels[0], Counts);
             for (int i = 0; i < 3; ++i)
                 EXPECT_EQ(E.mGrid.mCounts[i], Counts[i]);
             EXPECT_EQ(E.mGrid.mnPoints, Counts[0] * Counts[1] * Counts[2]);
             fExpectRecords(E.mGridPoints, D.mGridPoints);
         }},
        {WORLD_ENTRY_OBJECTS, [](const SWorldFileEntries& E, const SWorldPackDesc& D) { fExpectBytes(E.mObjects, fBytesOf(D.mObjects)); }},
    };
}

void fExpectEveryEntry(const SWorldFileEntries& Entries, const SWorldPackDesc& Desc)
{
    for (const SEntryCase& Case : fEntryCases())
    {
        SCOPED_TRACE(Case.mszName);
        Case.mfExpect(Entries, Desc);
    }
}

TEST_F(WorldFormatReadTest, AWrittenPackReadsBackFieldForFieldStoredAndPacked)
{
    const SWorldPackDesc Desc = fFullRoom();
    // Guards the table: an entry without a row in fEntryCases, or a row whose entry was left out
    // for lack of data, would go untested without notice.
    ASSERT_EQ(fWorldPackEntries(Desc).size(), fEntryCases().size()) << "every entry has data";
    CPackFolder Folder;
    for (bool bPacked : {false, true})
    {
        SCOPED_TRACE(bPacked ? "packed" : "stored");
        const std::string Path = Folder.mfPath(bPacked ? "packed.zlv" : "stored.zlv");
        ASSERT_TRUE(fWorldWritePack(Path, Desc, bPacked));
        CResFile Pack(Path.c_str());
        ASSERT_EQ(Pack.Open(RES_MODE_READ), 1);
        SWorldFileEntries Entries;
        ASSERT_TRUE(fWorldReadEntries(Pack, WORLD_TEST_MODEL, Entries));
        fExpectEveryEntry(Entries, Desc);
        EXPECT_TRUE(fWorldFatalTexts().empty());
        EXPECT_TRUE(fWorldLogTexts(-1).empty());
        // A plane record takes 20 bytes in the file, so the length is also right for the packed
        // file only if it is the unpacked one.
        EXPECT_EQ(fPackEntry(Pack, "splanes").mnLength, static_cast<int>(Desc.mPlanes.size() * 20));
        // A name that is not in the pack gives an empty entry, null with length 0.
        const SWorldEntry Missing = fPackEntry(Pack, "SNoSuchEntry");
        EXPECT_EQ(Missing.mpData, nullptr);
        EXPECT_EQ(Missing.mnLength, 0);
        Pack.Close();
    }
}

// Byte-order services of a host whose order differs from the files'.
int16_t fSwapShort(int16_t n) { return static_cast<int16_t>(__builtin_bswap16(static_cast<uint16_t>(n))); }
// Reverses the four bytes: 0x01020304 becomes 0x04030201. Applied twice it gives the value back,
// so the same function serves to predict what is stored.
int32_t fSwapLong(int32_t n) { return static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(n))); }
// The bits go through an integer by memcpy, since a cast would convert the number instead of
// moving its bytes.
float fSwapFloat(float f)
{
    uint32_t n;
    std::memcpy(&n, &f, sizeof(n));
    n = __builtin_bswap32(n);
    std::memcpy(&f, &n, sizeof(f));
    return f;
}

// Puts the swapping functions into the global host table for its own lifetime. As a local object
// it also undoes this when a fatal assertion leaves the test early, so later tests find the table
// as it was.
class CSwappingHost
{
public:
    // The table is copied in the initializer list, before the body overwrites the three entries.
    CSwappingHost() : mSaved(gHost)
    {
        gHost.mpfLEShort = fSwapShort;
        gHost.mpfLELong = fSwapLong;
        gHost.mpfLEFloat = fSwapFloat;
    }
    // Restores just the three conversions, including one that a test replaced again in the
    // meantime; other changes to the table are left alone.
    ~CSwappingHost()
    {
        gHost.mpfLEShort = mSaved.mpfLEShort;
        gHost.mpfLELong = mSaved.mpfLELong;
        gHost.mpfLEFloat = mSaved.mpfLEFloat;
    }

private:
    SRenderHostTable mSaved;
};

// The pack holds its words in swapped order, so reading is right only if each field is converted
// exactly once. A 1 that was missed would read as 0x01000000, that is 16777216.
TEST_F(WorldFormatReadTest, EveryMultiByteFieldGoesThroughTheHostByteOrder)
{
    const SWorldPackDesc Desc = fFullRoom();
    CWorldMemoryPack Pack(fWorldPackEntries(Desc, true));
    CSwappingHost Swapping;
    SWorldFileEntries Entries;
    ASSERT_TRUE(Pack.mfRead(Entries));
    fExpectEveryEntry(Entries, Desc);
    EXPECT_TRUE(fWorldFatalTexts().empty());

    // The loader's copy of the visibility gets its header converted in place.
    const SWorldEntry& Raw = Entries.mVisibility.mfEntry();
    // The conversion writes into its argument, so it works on a copy and the entry's own bytes
    // stay as a reference.
    std::vector<uint8_t> Copy(Raw.mpData, Raw.mpData + Raw.mnLength);
    fWorldConvertVisibilityHeader(Copy.data());
    // One word for the count and two offsets per cluster: cluster c has its offsets at words 1 +
    // 2c and 2 + 2c.
    std::vector<int32_t> Header(1 + 2 * Desc.mVisibility.mnClusters);
    std::memcpy(Header.data(), Copy.data(), Header.size() * 4);
    EXPECT_EQ(Header[0], Desc.mVisibility.mnClusters);
    for (int c = 0; c < Desc.mVisibility.mnClusters; ++c)
    {
        EXPECT_EQ(Header[1 + 2 * c], Entries.mVisibility.mfRowOffset(c, 0));
        EXPECT_EQ(Header[2 + 2 * c], Entries.mVisibility.mfRowOffset(c, 1));
    }
    // The rows are single bytes without an order, so the conversion must stop at the end of the
    // header.
    EXPECT_EQ(std::memcmp(Copy.data() + Header.size() * 4, Raw.mpData + Header.size() * 4,
                          Copy.size() - Header.size() * 4),
              0);
}

// Counts the host's conversions of 32-bit words.
int gnLongSwaps = 0;
// Counts and still swaps, so the values read remain correct while they are being counted.
int32_t fCountedSwapLong(int32_t n)
{
    ++gnLongSwaps;
    return fSwapLong(n);
}

// Surfaces, indexes, brush sides, leaves and nodes are read by the checks and
// again by the loaders: their records pass through the host's byte order
// once, and read the same without memory for the converted copies.
TEST_F(WorldFormatReadTest, RecordsReadAgainAreConvertedOnce)
{
    const SWorldPackDesc Desc = fFullRoom();
    CWorldMemoryPack Pack(fWorldPackEntries(Desc, true));
    CSwappingHost Swapping;
    // Has to follow the construction of Swapping, which would overwrite it; the destructor of
    // Swapping takes it out again.
    gHost.mpfLELong = fCountedSwapLong;
    for (bool bMemory : {true, false})
    {
        SCOPED_TRACE(bMemory);
        SWorldFileEntries Entries;
        // Five failures, one for the converted copy of each of the five entries read twice. The
        // read must succeed all the same, with records converted on each access instead.
        if (!bMemory)
            mfMemory().mfFailNext(5);
        ASSERT_TRUE(Pack.mfRead(Entries));
        fExpectEveryEntry(Entries, Desc);
        // Each entry read whole once more: conversions only without the copies.
        const std::function<void()> kReads[] = {
            [&] {
                for (int i = 0; i < Entries.mSurfaces.mfCount(); ++i)
                    EXPECT_EQ(Entries.mSurfaces[i].mnTexInfo, Desc.mSurfaces[i].mnTexInfo);
            },
            [&] {
                for (int i = 0; i < Entries.mIndexes.mfCount(); ++i)
                    EXPECT_EQ(Entries.mIndexes[i], Desc.mIndexes[i]);
            },
            [&] {
                for (int i = 0; i < Entries.mBrushSides.mfCount(); ++i)
                    EXPECT_EQ(Entries.mBrushSides[i].mnPlane, Desc.mBrushSides[i].mnPlane);
            },
            [&] {
                for (int i = 0; i < Entries.mLeafs.mfCount(); ++i)
                    EXPECT_EQ(Entries.mLeafs[i].mnCluster, Desc.mLeafs[i].mnCluster);
            },
            [&] {
                for (int i = 0; i < Entries.mNodes.mfCount(); ++i)
                    EXPECT_EQ(Entries.mNodes[i].mChildren[1], Desc.mNodes[i].mChildren[1]);
            },
        };
        for (size_t k = 0; k < sizeof(kReads) / sizeof(kReads[0]); ++k)
        {
            SCOPED_TRACE(k);
            // Reading the pack and comparing the entries has already raised the counter, so it
            // starts again for each entry.
            gnLongSwaps = 0;
            kReads[k]();
            // With a converted copy an access costs no conversion at all. Without one the test
            // asks just for some, as the number depends on how many fields a record has.
            if (bMemory)
                EXPECT_EQ(gnLongSwaps, 0);
            else
                EXPECT_GT(gnLongSwaps, 0);
        }
        // The raw bytes stay as stored, in the file's order.
        int32_t nStoredTexInfo;
        // The texture info is the first field of a surface record, so the first four raw bytes are
        // that of surface 0. They must still be swapped, whether or not a converted copy exists.
        std::memcpy(&nStoredTexInfo, Entries.mSurfaces.mfRawBytes(), 4);
        EXPECT_EQ(nStoredTexInfo, fSwapLong(Desc.mSurfaces[0].mnTexInfo));
    }
}

// Both names fill their fields to the last byte and leave no room for a terminator. The reader has
// to give up the last character for it: 36 bytes come back as 35 letters, 64 as 63. Without the
// terminator the strings built below would run on past the field.
TEST_F(WorldFormatReadTest, FullNameFieldsReadWithATerminatingNul)
{
    SWorldPackDesc Desc = fFullRoom();
    std::memset(Desc.mTexInfos[0].mszName, 'a', sizeof(Desc.mTexInfos[0].mszName));
    std::memset(Desc.mFogs[0].mszName, 'f', sizeof(Desc.mFogs[0].mszName));
    CWorldMemoryPack Pack(fWorldPackEntries(Desc));
    SWorldFileEntries Entries;
    ASSERT_TRUE(Pack.mfRead(Entries));
    EXPECT_EQ(std::string(Entries.mTexInfos[0].mszName), std::string(35, 'a'));
    EXPECT_EQ(std::string(Entries.mFogs[0].mszName), std::string(63, 'f'));
}

// Only zeros are run coded, and a repeat count is one byte, so 300 zeros are split into runs of
// 255 and 45. The row that sees all clusters sets one bit per cluster from the lowest bit up: 9
// clusters give FF 01, and 16 fill two bytes without starting a third.
TEST_F(WorldFormatReadTest, VisibilityRowsAreRunLengthCoded)
{
    TWorldVisRow Row = {0x05, 0x00, 0x00, 0x00, 0x81};
    EXPECT_EQ(fWorldEncodeVisRow(Row), (TPackBytes{0x05, 0x00, 0x03, 0x81}));
    TWorldVisRow Long(300, 0);
    Long.push_back(0x01);
    EXPECT_EQ(fWorldEncodeVisRow(Long), (TPackBytes{0x00, 255, 0x00, 45, 0x01}));
    EXPECT_EQ(fWorldAllVisibleRow(9), (TWorldVisRow{0xFF, 0x01}));
    EXPECT_EQ(fWorldAllVisibleRow(16), (TWorldVisRow{0xFF, 0xFF}));
}

// The leaf a point falls in, walking the file's nodes.
int fLeafOf(const SWorldFileEntries& E, const float* pPoint)
{
    // Starts at the root and takes child 0 in front of the plane, child 1 behind or exactly on it.
    // A negative child is a leaf, -1 being leaf 0 and -2 leaf 1. In a tree a path meets a node at
    // most once, so the node count bounds the steps; -1 comes back if no leaf was reached and is
    // no index into the leaves.
    int nNode = 0;
    for (int nSteps = 0; nSteps < E.mNodes.mfCount(); ++nSteps)
    {
        const SWorldFileNode Node = E.mNodes[nNode];
        const SWorldFilePlane Plane = E.mPlanes[Node.mnPlane];
        const float fSide = Plane.mNormal[0] * pPoint[0] + Plane.mNormal[1] * pPoint[1] +
                            Plane.mNormal[2] * pPoint[2] - Plane.mfDist;
        const int nChild = Node.mChildren[fSide > 0 ? 0 : 1];
        if (nChild < 0)
            return -(nChild + 1);
        nNode = nChild;
    }
    return -1;
}

TEST_F(WorldFormatReadTest, TheBoxRoomIsAConsistentLevel)
{
    const SWorldPackDesc Desc = fFullRoom();
    CWorldMemoryPack Pack(fWorldPackEntries(Desc));
    SWorldFileEntries E;
    ASSERT_TRUE(Pack.mfRead(E));
    EXPECT_EQ(E.mSurfaces.mfCount(), 7);
    EXPECT_EQ(E.mSurfaces[6].mnType, WORLD_SURF_PATCH);
    // Low and High differ just in the sign of x and must fall into the room's two clusters.
    // Outside and Below lie beyond the walls and under the floor, where leaves belong to no
    // cluster.
    const float Low[3] = {-100.0f, 0.0f, 50.0f};
    const float High[3] = {100.0f, 0.0f, 50.0f};
    const float Outside[3] = {0.0f, 300.0f, 50.0f};
    const float Below[3] = {-100.0f, 0.0f, -5.0f};
    EXPECT_EQ(E.mLeafs[fLeafOf(E, Low)].mnCluster, 0);
    EXPECT_EQ(E.mLeafs[fLeafOf(E, High)].mnCluster, 1);
    // Cluster -1 marks a leaf that takes no part in visibility; its contents must say that it is
    // solid, hence not 0.
    const SWorldFileLeaf Solid = E.mLeafs[fLeafOf(E, Outside)];
    EXPECT_EQ(Solid.mnCluster, -1);
    EXPECT_NE(Solid.mnContents, 0);
    const SWorldFileLeaf Floor = E.mLeafs[fLeafOf(E, Below)];
    EXPECT_EQ(Floor.mnCluster, -1);
    ASSERT_EQ(Floor.mnValue1, 1);  // the floor slab is its one leaf brush
    // In a leaf, mnValue0 is the first place in the leaf brush list and mnValue1 the number of
    // places, so the brush is found through that list and not directly.
    EXPECT_EQ(E.mLeafBrushes[Floor.mnValue0], 0);
    // Fog bounds from the fog brush's six sides.
    const SWorldFileBrush FogBrush = E.mBrushes[E.mFogs[0].mnBrush];
    // Sides 4 and 5 bound the fog along one axis. The lower side faces the negative way, so its
    // plane distance is the bound negated and the sign is turned back here; the upper side gives
    // its bound as it stands. The fog thus reaches from 0 to 64.
    EXPECT_FLOAT_EQ(-E.mPlanes[E.mBrushSides[FogBrush.mnFirstSide + 4].mnPlane].mfDist, 0.0f);
    EXPECT_FLOAT_EQ(E.mPlanes[E.mBrushSides[FogBrush.mnFirstSide + 5].mnPlane].mfDist, 64.0f);
    // Surface 0 lies in fog 0, the room's one volume, while -1 on surface 1 means no fog.
    EXPECT_EQ(E.mSurfaces[0].mnFog, 0);
    EXPECT_EQ(E.mSurfaces[1].mnFog, -1);
}
}  // namespace
