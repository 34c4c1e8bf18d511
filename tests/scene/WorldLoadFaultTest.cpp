// Bad world packs through renderer slot 20, one table: each case breaks the
// box room's entries at byte offsets of the file layout and names the
// message it must give, and whether the world still loads. A world whose
// load stopped is not left current.
#include <functional>
#include <memory>

#include "RenderDll/Common/Elements/REWorld.h"
#include "tests/scene/WorldLoadTestFixture.h"

namespace
{
using TEntries = std::vector<SWorldPackEntry>;

// The console channel a message must appear in. LOG also demands that the case gives no fatal
// message at all.
enum EKind
{
    LOG,
    FATAL,
};

// One broken pack: mfBreak edits a copy of the good entries, and mbLoads says whether the world
// must still end up loaded and current.
struct SFaultCase
{
    const char* mszWhat;
    std::function<void(TEntries&)> mfBreak;
    EKind meKind;
    const char* mszMessage;
    bool mbLoads;
};

void fDrop(TEntries& E, const char* szName)
{
    for (size_t i = 0; i < E.size(); ++i)
        if (E[i].mName == szName)
            E.erase(E.begin() + static_cast<long>(i));
}

// nBytes must not exceed the entry's size, or the unsigned subtraction wraps to a huge length.
void fTrim(TEntries& E, const char* szName, size_t nBytes)
{
    TPackBytes& Bytes = fEntryBytes(E, szName);
    Bytes.resize(Bytes.size() - nBytes);
}

// One byte is less than a record of the entries this is used on, so their length stops being a
// whole multiple of the record size.
void fGrow(TEntries& E, const char* szName) { fEntryBytes(E, szName).push_back(0); }

// Surface n's field at a byte offset of its 136-byte record.
void fSurface(TEntries& E, int n, int nOffset, int32_t nValue)
{
    fPokeLong(fEntryBytes(E, "SSurfaces"), 136 * n + nOffset, nValue);
}

// n more 48-byte leaves (cluster -1, no faces, contents 0), the last in
// area nLastArea and the others in area 0.
void fAddLeaves(TEntries& E, int n, int32_t nLastArea)
{
    TPackBytes& Bytes = fEntryBytes(E, "SLeafs");
    // The old length is taken before growing, as the new records start there. Growing fills them
    // with zeros, which already gives area 0, no faces and contents 0; what remains is the cluster
    // at byte 0 and the last leaf's area at byte 4.
    const size_t nFirst = Bytes.size();
    Bytes.resize(nFirst + 48 * static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i)
        fPokeLong(Bytes, nFirst + 48 * i, -1);
    // n must be at least 1 here. One leaf with a high area number is enough to size the table:
    // 33000 x 33000 words is 4,356,000,000 bytes, past 32 bits, while 46341 x 46341 is
    // 2,147,488,281 words, past the largest signed 32-bit number.
    fPokeLong(Bytes, nFirst + 48 * (n - 1) + 4, nLastArea);
}

// Both macros join string literals at compile time, so the loader argument must itself be a quoted
// literal.
#define RES " in resource <bad.zlv>"
#define FUNNY(loader) "CModelBsp::" loader ": funny data size" RES

std::vector<SFaultCase> fCases()
{
    // Some rows sit right at a limit. The room has five texinfos, so side texinfo 5 is the first
    // bad number. Cutting one 36-byte node leaves node 9 with a child, 10, that is gone.
    return {
        // The header.
        {"no header", [](TEntries& E) { fDrop(E, "SHeader"); }, LOG, "<bad.zlv> is not a ZLV file\n", false},
        {"short header", [](TEntries& E) { fTrim(E, "SHeader", 1); }, LOG, "<bad.zlv> is not a ZLV file\n", false},
        {"magic", [](TEntries& E) { fPokeLong(fEntryBytes(E, "SHeader"), 0, 0x50534259); }, LOG,
         "LoadBSPModel: <bad.zlv> is not a ZLV file\n", false},
        {"version", [](TEntries& E) { fPokeLong(fEntryBytes(E, "SHeader"), 4, 49); }, LOG,
         "LoadBSPModel: <bad.zlv> has wrong version number (49 should be 50)\n", false},
        // Entries of no whole number of records: reported, the whole records load.
        {"texinfo size", [](TEntries& E) { fGrow(E, "STexInfo"); }, FATAL, FUNNY("mfLoadTexinfo"), true},
        {"styles size", [](TEntries& E) { fGrow(E, "SLStyles"); }, FATAL, FUNNY("mfLoadLightStyles"), true},
        {"planes size", [](TEntries& E) { fGrow(E, "SPlanes"); }, FATAL, FUNNY("mfLoadPlanes"), true},
        {"sides size", [](TEntries& E) { fGrow(E, "SBrushSides"); }, FATAL, FUNNY("mfLoadBrushSides"), true},
        {"brushes size", [](TEntries& E) { fGrow(E, "SBrushes"); }, FATAL, FUNNY("mfLoadBrushes"), true},
        {"fog size", [](TEntries& E) { fGrow(E, "SFog"); }, FATAL, FUNNY("mfLoadFog"), true},
        {"surfaces size", [](TEntries& E) { fGrow(E, "SSurfaces"); }, FATAL, FUNNY("mfLoadSurfaces"), true},
        {"leaf faces size", [](TEntries& E) { fGrow(E, "SLeafFaces"); }, FATAL, FUNNY("mfLoadLeafFaces"), true},
        {"models size", [](TEntries& E) { fGrow(E, "SModels"); }, FATAL, FUNNY("mfLoadBModels"), true},
        {"leaf brushes size", [](TEntries& E) { fGrow(E, "SLeafBrushes"); }, FATAL, FUNNY("mfLoadLeafBrushes"), true},
        {"leafs size", [](TEntries& E) { fGrow(E, "SLeafs"); }, FATAL, FUNNY("mfLoadLeafs"), true},
        {"nodes size", [](TEntries& E) { fGrow(E, "SNodes"); }, FATAL, FUNNY("mfLoadNodes"), true},
        // References the loader stops at.
        {"surface texinfo", [](TEntries& E) { fSurface(E, 1, 0, 9); }, FATAL,
         "CModelBsp::mfLoadFaces: Error texinfo number (9 >= 5)", false},
        {"leaf face", [](TEntries& E) { fPokeLong(fEntryBytes(E, "SLeafFaces"), 4 * 3, 7); }, FATAL,
         "CModelBsp::mfLoadLeafFaces: bad surface number", false},
        {"side texinfo", [](TEntries& E) { fPokeLong(fEntryBytes(E, "SBrushSides"), 4, 5); }, FATAL,
         "CModelBsp::mfLoadBrushSides: Bad brushside texinfo", false},
        {"fog brush", [](TEntries& E) { fPokeLong(fEntryBytes(E, "SFog"), 64, 7); }, FATAL,
         "CModelBsp::mfLoadFog: fog brushNumber out of range (7)" RES, false},
        {"fog sides",
         [](TEntries& E) {
             // The record of brush 6 starts at byte 72. Its first word becomes 40, the number the
             // message quotes, and the word after it 2.
             fPokeLong(fEntryBytes(E, "SBrushes"), 12 * 6, 40);
             fPokeLong(fEntryBytes(E, "SBrushes"), 12 * 6 + 4, 2);
         },
         FATAL, "CModelBsp::mfLoadFog: fog brush sideNumber out of range (40)" RES, false},
        {"patch grid", [](TEntries& E) { fSurface(E, 6, 16, 8); }, FATAL, "Bad Curve patch definition", false},
        // Counts past the data, out-of-range indices, truncated entries.
        {"vertexes cut", [](TEntries& E) { fTrim(E, "SVertexes", 1); }, FATAL,
         "CModelBsp::mfLoadFaces: surface 6 vertexes out of range (24, 9)" RES, false},
        {"index", [](TEntries& E) { fPokeLong(fEntryBytes(E, "SIndexes"), 4 * 8, 4); }, FATAL,
         "CModelBsp::mfLoadFaces: surface 1 index out of range (4)" RES, false},
        {"leaf face count", [](TEntries& E) { fPokeLong(fEntryBytes(E, "SLeafs"), 48 * 1 + 36, 8); }, FATAL,
         "CModelBsp::mfLoadLeafs: leaf 1 leaf faces out of range (7, 8)" RES, false},
        {"style data cut", [](TEntries& E) { fTrim(E, "SLStyleData", 3); }, FATAL,
         "CModelBsp::mfLoadLightStyles: style 0 data offset out of range (0)" RES, false},
        {"nodes cut", [](TEntries& E) { fTrim(E, "SNodes", 36); }, FATAL,
         "CModelBsp::mfLoadNodes: node 9 child out of range (10)" RES, false},
        {"node child", [](TEntries& E) { fPokeLong(fEntryBytes(E, "SNodes"), 36 * 1 + 4, -40); }, FATAL,
         "CModelBsp::mfLoadNodes: node 1 child out of range (-40)" RES, false},
        // What the loader reports and goes on past.
        {"surface type", [](TEntries& E) { fSurface(E, 3, 8, 7); }, FATAL, "Unknown surface type 7\n", true},
        {"patch sizes negative",
         [](TEntries& E) {
             // Both sizes go negative together, so their product is still a positive 9. The case
             // is logged, not fatal, and the world loads without the patch.
             fSurface(E, 6, 128, -3);
             fSurface(E, 6, 132, -3);
         },
         LOG, "Empty curve patch!\n", true},
        {"world effect", [](TEntries& E) { fSurface(E, 2, 8, 4); }, LOG,
         "World effect 'textures/room/wall' hasn't ClientEffect stage (ignoring)\n", true},
        {"grid short", [](TEntries& E) { fTrim(E, "SGridPoints", 8); }, LOG, "Light grid mismatch", true},
        // An area-pair table of areas x areas words whose bytes, or whose
        // words, no 32-bit size holds.
        {"area pair bytes", [](TEntries& E) { fAddLeaves(E, 33000, 33000); }, FATAL,
         "CModelBsp::mfLoadModel: no memory for TArray" RES, false},
        {"area pair words", [](TEntries& E) { fAddLeaves(E, 46341, 46341); }, FATAL,
         "CModelBsp::mfLoadModel: no memory for TArray" RES, false},
    };
}

class CWorldLoadFaultTest : public CWorldLoadTest
{
protected:
    // The base fixture comes first, then effectors are started before a pack is loaded. The
    // entries built here are the good pack that the tests damage, made anew for each test.
    void SetUp() override
    {
        CWorldLoadTest::SetUp();
        mfStartEffectors();
        SBoxRoomDesc Room;
        Room.mFogEffector = "fog/mist";
        mpEntries.reset(new TEntries(fWorldPackEntries(fWorldBoxRoom(Room))));
    }
    void TearDown() override
    {
        mpEntries.reset();
        CWorldLoadTest::TearDown();
    }

    std::unique_ptr<TEntries> mpEntries;
};

TEST_F(CWorldLoadFaultTest, EveryBadPackGivesItsMessage)
{
    for (const SFaultCase& Case : fCases())
    {
        SCOPED_TRACE(Case.mszWhat);
        // Every case loads the same name, bad.zlv, so the models left by the case before are
        // cleared first, and the console with them to keep an old message from matching.
        CModel::mfClearAll();
        mfConsole().mfClear();
        TEntries Entries = *mpEntries;
        Case.mfBreak(Entries);
        mfWriteEntries("bad.zlv", Entries);
        CModelBsp* pWorld = mfLoad("bad.zlv");
        ASSERT_NE(pWorld, nullptr);  // a world stays registered
        EXPECT_TRUE(mfConsole().mfContains(Case.meKind == LOG ? eConsoleLog : eConsoleFatal, Case.mszMessage))
            << "last fatal: " << (mfConsole().mfLastFatal() ? mfConsole().mfLastFatal() : "none");
        // A stopped load still returns the world object, so its state is read from mbLoaded and
        // from gWorldModel, which must be null then and the world itself otherwise.
        EXPECT_EQ(pWorld->mbLoaded, Case.mbLoads ? 1 : 0);
        EXPECT_EQ(gWorldModel, Case.mbLoads ? pWorld : nullptr);
        // FATAL cases do not limit the number of fatal messages; they require just the one text to
        // be present.
        if (Case.meKind == LOG)
        {
            EXPECT_EQ(mfConsole().mfCount(eConsoleFatal), 0);
        }
    }
}

TEST_F(CWorldLoadFaultTest, BadPartsThatLoadAreLeftOut)
{
    // Pairs a break with a check of the loaded world's data, for faults the table above marks as
    // loading.
    struct SPartCase
    {
        const char* mszWhat;
        std::function<void(TEntries&)> mfBreak;
        std::function<void(const CModelBsp&)> mfCheck;
    };
    const SPartCase kCases[] = {
        {"surface type", [](TEntries& E) { fSurface(E, 3, 8, 7); },
         [](const CModelBsp& W) { EXPECT_EQ(W.mSurfaces.mpData[3].mpElement, nullptr); }},
        {"patch sizes negative",
         [](TEntries& E) {
             fSurface(E, 6, 128, -3);
             fSurface(E, 6, 132, -3);
         },
         [](const CModelBsp& W) {
             EXPECT_EQ(W.mSurfaces.mpData[6].mpElement, nullptr);
             EXPECT_EQ(W.mLeafs.mpData[0].mnNumPatches, 0);
         }},
        {"grid short", [](TEntries& E) { fTrim(E, "SGridPoints", 8); },
         [](const CModelBsp& W) {
             EXPECT_EQ(W.mnNumGridPoints, 0);
             EXPECT_EQ(W.mGridPoints.mpData, nullptr);
         }},
        {"planes size", [](TEntries& E) { fGrow(E, "SPlanes"); },
         [](const CModelBsp& W) { EXPECT_EQ(W.mPlanes.mnUse, W.mnNumPlanes + 12); }},
    };
    for (const SPartCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mszWhat);
        // The console is not cleared between cases here, since the check after the loop looks for
        // a line the patch case logged.
        CModel::mfClearAll();
        TEntries Entries = *mpEntries;
        Case.mfBreak(Entries);
        mfWriteEntries("bad.zlv", Entries);
        CModelBsp* pWorld = mfLoad("bad.zlv");
        ASSERT_NE(pWorld, nullptr);
        ASSERT_EQ(pWorld->mbLoaded, 1);
        Case.mfCheck(*pWorld);
    }
    // The patch's own sizes were the tessellator's to refuse.
    EXPECT_TRUE(mfLogged("Error patch matrix (-3 x -3)\n"));
}

TEST_F(CWorldLoadFaultTest, ZeroRunInAVisibilityRowIsReportedWhenDecoded)
{
    // Two clusters: cluster 0's visible row is coded 0x00 0x00 0x03, every
    // other row 0x03.
    TPackBytes Vis;
    // Five 32-bit words, low byte first: the cluster count 2, then four row offsets. The words
    // take 20 bytes, so the first row starts at byte 20 and takes three bytes; the other three
    // rows share the single byte at 23.
    for (int32_t n : {2, 20, 23, 23, 23})
        for (int i = 0; i < 4; ++i)
            Vis.push_back(static_cast<uint8_t>(static_cast<uint32_t>(n) >> (8 * i)));
    // A zero byte is followed by its run length, so 0x00 0x00 is a run of no bytes.
    for (uint8_t n : {0x00, 0x00, 0x03, 0x03})
        Vis.push_back(n);
    // The fixture's own entries are changed here without a copy, as SetUp builds new ones for the
    // next test.
    fEntryBytes(*mpEntries, "SVisibility") = Vis;
    mfWriteEntries("bad.zlv", *mpEntries);
    CModelBsp* pWorld = mfLoad("bad.zlv");
    ASSERT_NE(pWorld, nullptr);
    ASSERT_EQ(pWorld->mbLoaded, 1);
    // Loading reports nothing about the row; the message comes once slot 27 is asked for cluster
    // 0.
    EXPECT_EQ(mfConsole().mfCount(eConsoleFatal), 0);
    uint8_t* pRow = fCallSlot<uint8_t*>(pWorld, 27, 0);
    EXPECT_TRUE(mfFatal("CModelBsp::mfDecompressVis: 0 repeat"));
    // The empty run adds nothing to the row, so its first byte is the 0x03 that follows, with the
    // bits of both clusters set.
    EXPECT_EQ(pRow[0], 0x03);
    EXPECT_EQ(fCallSlot<uint8_t*>(pWorld, 28, 1)[0], 0x03);
}
}  // namespace
