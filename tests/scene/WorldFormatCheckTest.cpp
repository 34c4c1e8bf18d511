/*
 * Breaks one field at a time in the description of a good level and checks that reading the level
 * reports exactly the expected fatal text. A description is turned into pack entries, held in a
 * memory pack and read into SWorldFileEntries; the texts then come from the console the fixture
 * keeps. A reference out of range ends the read with failure, while a bad visibility entry is
 * reported and dropped and the read goes on. Two further tests cover the unbroken room and the
 * surface types whose unused references are not checked.
 */
#include <functional>

#include "tests/scene/WorldFormatTestFixture.h"

namespace
{
using WorldFormatCheckTest = CWorldFormatTest;

// The box room with a fog volume: 5 texture infos, 42 brush sides, 7 brushes
// (6 the fog's), 7 surfaces (6 the patch), 33 vertexes, 36 indexes, one
// lightmap, one light style of 32 x 32 texels, 12 leaves, 14 leaf faces and
// 11 nodes.
SWorldPackDesc fRoom()
{
    // The fog effector is what gives the room its fog volume, and the cases below depend on it:
    // they index mFogs[0] and brush 6. A change to the room's counts shifts the limits, so the
    // numbers in the fault cases and in their messages have to follow.
    SBoxRoomDesc Room;
    Room.mFogEffector = "fog/mist";
    return fWorldBoxRoom(Room);
}

// One way to break the room. The text has to match the report in full, numbers included, because
// it is compared as a whole string.
struct SFaultCase
{
    const char* mszWhat;
    // Receives a fresh copy of the good description and edits it in place, so a case need not undo
    // what it did.
    std::function<void(SWorldPackDesc&)> mfBreak;
    const char* mszMessage;
};

// Joined to the preceding literal by the compiler, hence the leading space. Messages that do not
// name the resource, such as the one for a bad patch definition, are written without it.
#define IN_BOX " in resource <maps/box.zlv>"

std::vector<SFaultCase> fFaultCases()
{
    // Many values sit right at a limit, so a check that is off by one shows up. Texture info 5 is
    // one past 0..4, and node child 11 one past 0..10. A negative child n names leaf -(n + 1), so
    // -13 means leaf 12, one past 0..11. Ranges fail by their end: sides 40 + 6 = 46 exceed 42,
    // vertexes 31 + 4 = 35 exceed 33, indexes 33 + 6 = 39 exceed 36. Index values count from the
    // surface's first vertex, so 4 is too high for a surface of four.
    return {
        {"style number", [](SWorldPackDesc& D) { D.mLightStyles[0].mnStyle = -1; },
         "CModelBsp::mfLoadLightStyles: style 0 number out of range (-1)" IN_BOX},
        {"style rectangle", [](SWorldPackDesc& D) { D.mLightStyles[0].mnWidth = 200; },
         "CModelBsp::mfLoadLightStyles: style 0 rectangle out of range" IN_BOX},
        {"style data", [](SWorldPackDesc& D) { D.mLightStyles[0].mnDataOffset = 1; },
         "CModelBsp::mfLoadLightStyles: style 0 data offset out of range (1)" IN_BOX},
        {"side texinfo", [](SWorldPackDesc& D) { D.mBrushSides[0].mnTexInfo = 5; },
         "CModelBsp::mfLoadBrushSides: Bad brushside texinfo"},
        {"side plane", [](SWorldPackDesc& D) { D.mBrushSides[3].mnPlane = 999; },
         "CModelBsp::mfLoadBrushSides: brushside 3 plane number out of range (999)" IN_BOX},
        {"brush sides", [](SWorldPackDesc& D) { D.mBrushes[2].mnFirstSide = 40; },
         "CModelBsp::mfLoadBrushes: brush 2 sides out of range (40, 6)" IN_BOX},
        {"fog brush", [](SWorldPackDesc& D) { D.mFogs[0].mnBrush = 7; },
         "CModelBsp::mfLoadFog: fog brushNumber out of range (7)" IN_BOX},
        {"fog brush negative", [](SWorldPackDesc& D) { D.mFogs[0].mnBrush = -1; },
         "CModelBsp::mfLoadFog: fog brushNumber out of range (-1)" IN_BOX},
        {"fog sides",
         [](SWorldPackDesc& D) {
             // Sides 40 and 41 exist, since 40 + 2 = 42, so the brush passes its own check. The
             // fog needs six sides to take its bounds from, and 40 + 6 = 46 runs past the end, so
             // it is the fog check that has to report.
             D.mBrushes[6].mnFirstSide = 40;
             D.mBrushes[6].mnSides = 2;
         },
         "CModelBsp::mfLoadFog: fog brush sideNumber out of range (40)" IN_BOX},
        {"surface texinfo", [](SWorldPackDesc& D) { D.mSurfaces[1].mnTexInfo = 9; },
         "CModelBsp::mfLoadFaces: Error texinfo number (9 >= 5)"},
        {"surface texinfo negative", [](SWorldPackDesc& D) { D.mSurfaces[1].mnTexInfo = -1; },
         "CModelBsp::mfLoadFaces: Error texinfo number (-1 >= 5)"},
        {"surface fog", [](SWorldPackDesc& D) { D.mSurfaces[2].mnFog = 1; },
         "CModelBsp::mfLoadFaces: surface 2 fog number out of range (1)" IN_BOX},
        {"surface vertexes", [](SWorldPackDesc& D) { D.mSurfaces[2].mnFirstVertex = 31; },
         "CModelBsp::mfLoadFaces: surface 2 vertexes out of range (31, 4)" IN_BOX},
        {"surface indexes", [](SWorldPackDesc& D) { D.mSurfaces[2].mnFirstIndex = 33; },
         "CModelBsp::mfLoadFaces: surface 2 indexes out of range (33, 6)" IN_BOX},
        {"index value", [](SWorldPackDesc& D) { D.mIndexes[8] = 4; },
         "CModelBsp::mfLoadFaces: surface 1 index out of range (4)" IN_BOX},
        {"index negative", [](SWorldPackDesc& D) { D.mIndexes[0] = -1; },
         "CModelBsp::mfLoadFaces: surface 0 index out of range (-1)" IN_BOX},
        {"second set",
         [](SWorldPackDesc& D) {
             // The second set gets four vertexes and six indexes, so that the report comes from
             // its index range: 100 + 6 lies far past the 36 indexes, while the surface's first
             // set stays good.
             D.mSurfaces[3].mnVertexes2 = 4;
             D.mSurfaces[3].mnFirstIndex2 = 100;
             D.mSurfaces[3].mnIndexes2 = 6;
         },
         "CModelBsp::mfLoadFaces: surface 3 indexes out of range (100, 6)" IN_BOX},
        {"patch grid", [](SWorldPackDesc& D) { D.mSurfaces[6].mnVertexes = 8; }, "Bad Curve patch definition"},
        {"patch size negative", [](SWorldPackDesc& D) { D.mSurfaces[6].mnPatchWidth = -3; },
         "Bad Curve patch definition"},
        {"patch vertexes", [](SWorldPackDesc& D) { D.mSurfaces[6].mnFirstVertex = 30; },
         "CModelBsp::mfLoadFaces: surface 6 vertexes out of range (30, 9)" IN_BOX},
        {"lightmap number", [](SWorldPackDesc& D) { D.mSurfaces[0].mnLightmap = 1; },
         "CModelBsp::mfLoadFaces: surface 0 lightmap number out of range (1)" IN_BOX},
        {"lightmap rectangle", [](SWorldPackDesc& D) { D.mSurfaces[4].mnLightmapX = 120; },
         "CModelBsp::mfLoadFaces: surface 4 lightmap rectangle out of range" IN_BOX},
        {"patch lightmap", [](SWorldPackDesc& D) { D.mSurfaces[6].mnLightmapHeight = -1; },
         "CModelBsp::mfLoadFaces: surface 6 lightmap rectangle out of range" IN_BOX},
        {"surface styles", [](SWorldPackDesc& D) { D.mSurfaces[0].mnLightStyles = 2; },
         "CModelBsp::mfLoadFaces: surface 0 light styles out of range (0, 2)" IN_BOX},
        {"surface plane", [](SWorldPackDesc& D) { D.mSurfaces[5].mnPlane = -1; },
         "CModelBsp::mfLoadFaces: surface 5 plane number out of range (-1)" IN_BOX},
        {"leaf face", [](SWorldPackDesc& D) { D.mLeafFaces[3] = 7; }, "CModelBsp::mfLoadLeafFaces: bad surface number"},
        {"leaf face negative", [](SWorldPackDesc& D) { D.mLeafFaces[3] = -1; },
         "CModelBsp::mfLoadLeafFaces: bad surface number"},
        {"model surfaces", [](SWorldPackDesc& D) { D.mModels[0].mnSurfaces = 8; },
         "CModelBsp::mfLoadBModels: model 0 surfaces out of range (0, 8)" IN_BOX},
        {"leaf brush", [](SWorldPackDesc& D) { D.mLeafBrushes[0] = 7; },
         "CModelBsp::mfLoadLeafBrushes: brush number out of range (7)" IN_BOX},
        {"leaf faces", [](SWorldPackDesc& D) { D.mLeafs[1].mnLeafFaces = 8; },
         "CModelBsp::mfLoadLeafs: leaf 1 leaf faces out of range (7, 8)" IN_BOX},
        {"leaf cluster", [](SWorldPackDesc& D) { D.mLeafs[0].mnCluster = WORLD_MAX_CLUSTERS; },
         "CModelBsp::mfLoadLeafs: leaf 0 cluster out of range (256000)" IN_BOX},
        {"leaf cluster negative", [](SWorldPackDesc& D) { D.mLeafs[0].mnCluster = -2; },
         "CModelBsp::mfLoadLeafs: leaf 0 cluster out of range (-2)" IN_BOX},
        {"leaf area", [](SWorldPackDesc& D) { D.mLeafs[0].mnArea = 12; },
         "CModelBsp::mfLoadLeafs: leaf 0 area out of range (12)" IN_BOX},
        {"leaf contents", [](SWorldPackDesc& D) { D.mLeafs[2].mnContents = -1; },
         "CModelBsp::mfLoadLeafs: leaf 2 contents -1" IN_BOX},
        {"node plane", [](SWorldPackDesc& D) { D.mNodes[4].mnPlane = 999; },
         "CModelBsp::mfLoadNodes: node 4 plane number out of range (999)" IN_BOX},
        {"node child", [](SWorldPackDesc& D) { D.mNodes[0].mChildren[0] = 11; },
         "CModelBsp::mfLoadNodes: node 0 child out of range (11)" IN_BOX},
        {"leaf child", [](SWorldPackDesc& D) { D.mNodes[1].mChildren[1] = -13; },
         "CModelBsp::mfLoadNodes: node 1 child out of range (-13)" IN_BOX},
        {"node cycle", [](SWorldPackDesc& D) { D.mNodes[5].mChildren[0] = 1; },
         "CModelBsp::mfLoadNodes: node 1 reached twice" IN_BOX},
        {"root as child", [](SWorldPackDesc& D) { D.mNodes[3].mChildren[0] = 0; },
         "CModelBsp::mfLoadNodes: node 0 reached twice" IN_BOX},
    };
}

// The control for the fault cases: if the untouched room already failed, their reports would prove
// nothing. Visibility is asked for separately, because a dropped visibility entry does not make
// mfRead fail.
TEST_F(WorldFormatCheckTest, TheWholeRoomPassesEveryCheck)
{
    CWorldMemoryPack Pack(fWorldPackEntries(fRoom()));
    SWorldFileEntries Entries;
    EXPECT_TRUE(Pack.mfRead(Entries));
    EXPECT_TRUE(Entries.mVisibility.mfPresent());
    EXPECT_TRUE(fWorldFatalTexts().empty());
}

TEST_F(WorldFormatCheckTest, OutOfRangeReferencesAreReportedAndStopTheRead)
{
    for (const SFaultCase& Case : fFaultCases())
    {
        SCOPED_TRACE(Case.mszWhat);
        // The expected list holds a single text, so reports of the previous case must be gone
        // before this one reads.
        mfConsole().mfClear();
        // Built anew for each case; otherwise the damage of earlier cases would add up and an
        // earlier check could report first.
        SWorldPackDesc Desc = fRoom();
        Case.mfBreak(Desc);
        CWorldMemoryPack Pack(fWorldPackEntries(Desc));
        SWorldFileEntries Entries;
        EXPECT_FALSE(Pack.mfRead(Entries));
        // Comparing the whole list also proves that the read stopped at the first fault and gave
        // no follow-up reports.
        EXPECT_EQ(fWorldFatalTexts(), std::vector<std::string>{Case.mszMessage});
    }
}

// The wild numbers set here would be reported on a plain surface. They must pass, because a
// surface of these types does not use the field in question, and rejecting them would refuse good
// levels.
TEST_F(WorldFormatCheckTest, SurfacesOfOtherTypesReferToTheirOwnSets)
{
    SWorldPackDesc Desc = fRoom();
    // A world effect refers to no vertexes; a triangle mesh to the first set only.
    Desc.mSurfaces[5].mnType = WORLD_SURF_EFFECT;
    // Far past the 33 vertexes, yet accepted for an effect.
    Desc.mSurfaces[5].mnFirstVertex = 1000;
    Desc.mSurfaces[4].mnType = WORLD_SURF_TRIMESH;
    // Neither the plane nor the lightmap number is checked for a triangle mesh, though the room
    // has one lightmap and so 7 is no valid number.
    Desc.mSurfaces[4].mnPlane = 1000;
    Desc.mSurfaces[4].mnLightmap = 7;
    Desc.mSurfaces[3].mnType = 9;  // unknown: the loader reports it itself
    Desc.mSurfaces[3].mnFirstIndex = 1000;
    CWorldMemoryPack Pack(fWorldPackEntries(Desc));
    SWorldFileEntries Entries;
    EXPECT_TRUE(Pack.mfRead(Entries));
    EXPECT_TRUE(fWorldFatalTexts().empty());
}

// Lays out a visibility entry: the cluster count, then two row offsets per cluster, then the coded
// rows. Offsets count from the start of the entry, so with two clusters the header takes 4 + 2 * 8
// = 20 bytes and the first row begins at 20. The count is written as given and not compared with
// the offsets, which lets a case make them disagree.
TPackBytes fVisibility(int32_t nClusters, const std::vector<int32_t>& Offsets, const TPackBytes& Rows)
{
    TPackBytes Bytes;
    fAppend32(Bytes, static_cast<uint32_t>(nClusters));
    for (int32_t nOffset : Offsets)
        fAppend32(Bytes, static_cast<uint32_t>(nOffset));
    Bytes.insert(Bytes.end(), Rows.begin(), Rows.end());
    return Bytes;
}

struct SVisCase
{
    const char* mszWhat;
    TPackBytes mBytes;
    const char* mszMessage;  // null: the visibility is good
};

TEST_F(WorldFormatCheckTest, BadVisibilityIsReportedAndDroppedAndTheReadGoesOn)
{
    const TPackBytes Good = fWorldPackEntry(fRoom(), WORLD_ENTRY_VISIBILITY);
    // The sizes decide each case. 1000 clusters need a header of 4 + 8000 bytes, but that entry
    // has 13. With two clusters and four row bytes the entry is 24 long, so offset 24 is the first
    // one outside. Nine clusters have a 76 byte header; all 18 offsets point at the lone zero byte
    // there, whose repeat count is missing. A repeat count of zero is accepted, and so is a count
    // of no clusters with nothing after it.
    const std::vector<SVisCase> Cases = {
        {"short header", TPackBytes(Good.begin(), Good.begin() + 3),
         "CModelBsp::mfLoadVisibility: bad visibility header" IN_BOX},
        {"count past the entry", fVisibility(1000, {20, 20}, {3}),
         "CModelBsp::mfLoadVisibility: bad visibility header" IN_BOX},
        {"negative count", fVisibility(-1, {}, {3}), "CModelBsp::mfLoadVisibility: bad visibility header" IN_BOX},
        {"rows past the row buffer", fVisibility(WORLD_MAX_CLUSTERS + 1, {}, {}),
         "CModelBsp::mfLoadVisibility: bad visibility header" IN_BOX},
        {"offset past the entry", fVisibility(2, {20, 21, 22, 24}, {3, 3, 3, 3}),
         "CModelBsp::mfLoadVisibility: cluster 1 row out of range" IN_BOX},
        {"negative offset", fVisibility(2, {20, -1, 22, 23}, {3, 3, 3, 3}),
         "CModelBsp::mfLoadVisibility: cluster 0 row out of range" IN_BOX},
        {"cut entry", TPackBytes(Good.begin(), Good.end() - 1),
         "CModelBsp::mfLoadVisibility: cluster 1 row out of range" IN_BOX},
        {"run without its count", fVisibility(9, std::vector<int32_t>(18, 76), {0}),
         "CModelBsp::mfLoadVisibility: cluster 0 row out of range" IN_BOX},
        {"zero repeat, decoded later", fVisibility(1, {12, 12}, {0, 0, 1}), nullptr},
        {"no clusters", fVisibility(0, {}, {}), nullptr},
    };
    for (const SVisCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mszWhat);
        mfConsole().mfClear();
        // Only the visibility bytes are exchanged; the other entries stay those of the good room,
        // so a report can come from nowhere else.
        CWorldMemoryPack Pack(fWorldEntriesWith(fRoom(), WORLD_ENTRY_VISIBILITY, Case.mBytes));
        SWorldFileEntries Entries;
        // True even for the bad cases: a level can be read without visibility, unlike one with a
        // broken reference.
        EXPECT_TRUE(Pack.mfRead(Entries));
        if (Case.mszMessage)
        {
            EXPECT_EQ(fWorldFatalTexts(), std::vector<std::string>{Case.mszMessage});
            EXPECT_FALSE(Entries.mVisibility.mfPresent());
        }
        else
        {
            EXPECT_TRUE(fWorldFatalTexts().empty());
            EXPECT_TRUE(Entries.mVisibility.mfPresent());
        }
        // Grid points being filled shows that the bad entry did not cut the read short.
        EXPECT_FALSE(Entries.mGridPoints.mfEmpty()) << "read on after the visibility";
    }
}
}  // namespace
