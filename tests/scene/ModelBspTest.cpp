// The world in memory: point in leaf over a small tree, decoded cluster
// rows, the slots the host calls by position, and destruction.
#include <cstring>
#include <string>
#include <vector>

#include "RenderDll/Common/Elements/RendElement.h"
#include "RenderDll/Common/Models/ModelKinds.h"
#include "RenderDll/Common/Render/RenderBuffer.h"
#include "RenderDll/Common/World/ModelBsp.h"
#include "host/DriverLoader.h"
#include "tests/support/TestHost.h"

namespace
{
// Keeps one world per test, made by name in SetUp. A test that destroys the world itself must set
// mpWorld to null, or TearDown would destroy it a second time.
class CModelBspTest : public CHostTest
{
protected:
    void SetUp() override
    {
        CHostTest::SetUp();
        mpWorld = static_cast<CModelBsp*>(fNewModelForName("test.zlv"));
    }
    void TearDown() override
    {
        if (mpWorld)
            mpWorld->mfDestroy(1);
        CHostTest::TearDown();
    }

    // Root splits on x = 0 (front: leaf 0); its back child splits on
    // y = 4 (front: leaf 1, back: leaf 2).
    void mfBuildTree()
    {
        CModelBsp& W = *mpWorld;
        // The counts tell how many entries the tree uses; the arrays are longer, here 2 planes in
        // an array of 14. The memsets go by mnUse, so they clear the spare entries too.
        W.mnNumPlanes = 2;
        W.mPlanes = TArray<SPlane>(2 + 12);
        std::memset(W.mPlanes.mpData, 0, W.mPlanes.mnUse * sizeof(SPlane));
        // The distance stays 0 from the memset, which puts this plane at x = 0.
        W.mPlanes.mpData[0].mNormal.mfSet(1, 0, 0);
        W.mPlanes.mpData[1].mNormal.mfSet(0, 1, 0);
        W.mPlanes.mpData[1].mfDist = 4;
        W.mnNumLeafs = 3;
        W.mLeafs = TArray<SWorldLeaf>(3 + 7);
        std::memset(W.mLeafs.mpData, 0, W.mLeafs.mnUse * sizeof(SWorldLeaf));
        W.mnNumNodes = 2;
        W.mNodes = TArray<SWorldNode>(2 + 6);
        std::memset(W.mNodes.mpData, 0, W.mNodes.mnUse * sizeof(SWorldNode));
        SWorldNode* pNodes = W.mNodes.mpData;
        SWorldLeaf* pLeafs = W.mLeafs.mpData;
        // Children are node pointers even where they lead to a leaf, so the marker in mnContents
        // sets the nodes apart; the leaves keep the zeroed value.
        for (int i = 0; i < 2; ++i)
        {
            pNodes[i].mnContents = WORLD_NODE_MARKER;
            pNodes[i].mpPlane = &W.mPlanes.mpData[i];
        }
        pNodes[0].mpChildren[0] = reinterpret_cast<SWorldNode*>(&pLeafs[0]);
        pNodes[0].mpChildren[1] = &pNodes[1];
        pNodes[1].mpChildren[0] = reinterpret_cast<SWorldNode*>(&pLeafs[1]);
        pNodes[1].mpChildren[1] = reinterpret_cast<SWorldNode*>(&pLeafs[2]);
    }

    // A copied visibility block: header, offsets, then the coded rows.
    void mfSetVisibility(int nClusters, const std::vector<std::vector<uint8_t>>& Rows)
    {
        // Four bytes of cluster count, then two 4-byte offsets per cluster, visible row first.
        // With 12 clusters the rows begin at byte 4 + 96 = 100.
        std::vector<uint8_t> Block(4 + nClusters * 8);
        std::memcpy(Block.data(), &nClusters, 4);
        for (int c = 0; c < nClusters; ++c)
            for (int nSet = 0; nSet < 2; ++nSet)
            {
                // Taken before the insert, the block's size is where the coming row will start,
                // counted from the block's first byte.
                int32_t nOffset = static_cast<int32_t>(Block.size());
                std::memcpy(&Block[4 + c * 8 + nSet * 4], &nOffset, 4);
                // The modulo lets a short list serve many clusters: a single row stands for both
                // sets of every cluster. Rows must not be empty.
                const std::vector<uint8_t>& Row = Rows[(c * 2 + nSet) % Rows.size()];
                Block.insert(Block.end(), Row.begin(), Row.end());
            }
        // The world keeps this block until its destruction, so it comes from the host's allocator
        // and not from the local vector, which ends with this function.
        mpWorld->mpVisData = static_cast<uint8_t*>(gHost.mMemory->mfAlloc(static_cast<int>(Block.size()), "malloc"));
        std::memcpy(mpWorld->mpVisData, Block.data(), Block.size());
        // The header is the start of the same block and no allocation of its own.
        mpWorld->mpVisHeader = reinterpret_cast<SWorldVisHeader*>(mpWorld->mpVisData);
        mpWorld->mnNumClusters = nClusters;
    }

    // Comparing the whole list checks the number, the order and the text of the fatal messages at
    // once.
    std::vector<std::string> mfFatals() const
    {
        std::vector<std::string> Texts;
        for (const auto& Text : fTestHost().mfConsole().mfTexts(eConsoleFatal))
            Texts.emplace_back(Text.c_str());
        return Texts;
    }

    CModelBsp* mpWorld = nullptr;
};

struct SPointCase
{
    float mPoint[3];
    int mnLeaf;
};

// A point goes to the front child only at a distance above 0. For (0, 5, 0) the root gives 0, so
// back, then 5 - 4 = 1, so front: leaf 1. For (-1, 4, 0) both steps go back, to leaf 2.
TEST_F(CModelBspTest, PointsFindTheirLeafAndPlanesSendPointsBack)
{
    mfBuildTree();
    const SPointCase kCases[] = {
        {{5, 0, 0}, 0}, {{0.001f, 100, 0}, 0}, {{-1, 5, 0}, 1},
        {{-1, 3, 0}, 2}, {{0, 5, 0}, 1},  // on the root plane: back
        {{-1, 4, 0}, 2},                   // on both planes
    };
    for (const SPointCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mnLeaf);
        EXPECT_EQ(mpWorld->mfPointInLeaf(Case.mPoint), &mpWorld->mLeafs.mpData[Case.mnLeaf]);
    }
    EXPECT_TRUE(mfFatals().empty());
}

TEST_F(CModelBspTest, PointInLeafOfAWorldWithoutNodesOrOfAnotherTypeGivesNull)
{
    const float Point[3] = {0, 0, 0};
    EXPECT_EQ(mpWorld->mfPointInLeaf(Point), nullptr);
    EXPECT_TRUE(mfFatals().empty());
    // With the tree in place the origin would reach leaf 2, so the null below can come only from
    // the changed type. The earlier null, for a world without nodes, raises no fatal.
    mfBuildTree();
    mpWorld->mnType = MODEL_MOTION;
    EXPECT_EQ(mpWorld->mfPointInLeaf(Point), nullptr);
    EXPECT_EQ(mfFatals(), std::vector<std::string>{"CModelBsp::mfPointInLeaf: bad object"});
}

struct SRowCase
{
    const char* mszName;
    int mnClusters;
    std::vector<uint8_t> mCode;
    std::vector<uint8_t> mRow;  // the row, then one untouched 0xAA guard
    int mnFatals;
};

// A nonzero byte is copied; a zero byte is followed by the number of zeros to write. A row takes
// one bit per cluster, rounded up to bytes: 9 clusters need 2. With 24 clusters the row is 3
// bytes, so after 0x01 and 0x02 the run of 5 is cut to 1.
TEST_F(CModelBspTest, RowsDecodeRunsOfZerosWithinTheRowLength)
{
    const SRowCase kCases[] = {
        {"nine clusters, one run", 9, {0x00, 0x02}, {0x00, 0x00, 0xAA}, 0},
        {"literal bytes", 16, {0x81, 0x7F}, {0x81, 0x7F, 0xAA}, 0},
        {"run past the end stops", 24, {0x01, 0x02, 0x00, 0x05}, {0x01, 0x02, 0x00, 0xAA}, 0},
        {"mixed", 32, {0x00, 0x01, 0x10, 0x00, 0x01, 0x20}, {0x00, 0x10, 0x00, 0x20, 0xAA}, 0},
        {"zero repeat writes nothing", 16, {0x00, 0x00, 0x03, 0x04}, {0x03, 0x04, 0xAA}, 1},
    };
    for (const SRowCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mszName);
        fTestHost().mfConsole().mfClear();
        // The header is lent from the stack and must be taken back before this pass ends, or the
        // world would keep a pointer to a dead local.
        SWorldVisHeader Header = {Case.mnClusters};
        mpWorld->mpVisHeader = &Header;
        std::vector<uint8_t> Out(Case.mRow.size(), 0xAA);
        mpWorld->mfDecompressVis(Case.mCode.data(), Out.data());
        mpWorld->mpVisHeader = nullptr;
        EXPECT_EQ(Out, Case.mRow);
        // An expected count of 0 makes an empty list, so the same line also checks that no fatal
        // was raised.
        EXPECT_EQ(mfFatals(), std::vector<std::string>(Case.mnFatals, "CModelBsp::mfDecompressVis: 0 repeat"));
    }
}

TEST_F(CModelBspTest, ClustersGiveTheirOwnDecodedRowsInSharedBuffers)
{
    // 12 clusters: 2-byte rows. Visible set of cluster c: byte c+1, then
    // zeros; hearable set: 0xF0 0x0F.
    std::vector<std::vector<uint8_t>> Rows;
    for (int c = 0; c < 12; ++c)
    {
        // Decodes to c + 1 and a single zero. The pushes alternate visible and hearable, the order
        // in which mfSetVisibility picks rows.
        Rows.push_back({static_cast<uint8_t>(c + 1), 0x00, 0x01});
        Rows.push_back({0xF0, 0x0F});
    }
    mfSetVisibility(12, Rows);
    for (int c : {0, 5, 11})
    {
        SCOPED_TRACE(c);
        // Both rows live in shared buffers that the next call overwrites. The fill removes the
        // previous cluster's row and shows that the third byte is left alone.
        std::memset(gPVSRow, 0xAA, 4);
        uint8_t* pRow = mpWorld->mfClusterPVS(c);
        EXPECT_EQ(pRow, gPVSRow);
        EXPECT_EQ(std::vector<uint8_t>(pRow, pRow + 3), (std::vector<uint8_t>{static_cast<uint8_t>(c + 1), 0, 0xAA}));
        uint8_t* pHear = mpWorld->mfClusterPHS(c);
        EXPECT_EQ(pHear, gPHSRow);
        EXPECT_EQ(std::vector<uint8_t>(pHear, pHear + 2), (std::vector<uint8_t>{0xF0, 0x0F}));
    }
}

TEST_F(CModelBspTest, ClustersWithoutARowSeeEverything)
{
    // -1, clusters outside the header, and any cluster of a world without
    // visibility: the world's row bytes all 0xFF, nothing beyond.
    mpWorld->mnNumClusters = 20;
    // Without a header the row length comes from mnNumClusters: 20 clusters make 3 bytes, and the
    // fourth keeps its 0.
    std::memset(gPVSRow, 0, 4);
    mpWorld->mfClusterPVS(3);
    EXPECT_EQ(std::vector<uint8_t>(gPVSRow, gPVSRow + 4), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0}));

    // The stored rows decode to zeros, so 0xFF cannot come from them. Cluster 20 is the first one
    // past the end.
    mfSetVisibility(20, {{0x00, 0x03}});
    for (int c : {-1, 20, 1000, -7})
    {
        SCOPED_TRACE(c);
        std::memset(gPHSRow, 0, 4);
        mpWorld->mfClusterPHS(c);
        EXPECT_EQ(std::vector<uint8_t>(gPHSRow, gPHSRow + 4), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0}));
    }
}

TEST_F(CModelBspTest, RowsNeverPassTheRowBuffer)
{
    // A header claiming more clusters than a row buffer holds.
    SWorldVisHeader Header = {WORLD_MAX_CLUSTERS * 2};
    mpWorld->mpVisHeader = &Header;
    std::vector<uint8_t> Code = {0x00, 0xFF};
    // Fills the code with pairs of 0x00 0xFF, runs of 255 zeros. The division rounds down, so one
    // extra pair covers the remainder and the second runs past the buffer.
    Code.resize(2 * (WORLD_VIS_ROW_BUFFER / 255 + 2), 0);
    for (size_t i = 1; i < Code.size(); i += 2)
        Code[i] = 0xFF;
    std::vector<uint8_t> Out(WORLD_VIS_ROW_BUFFER + 1, 0xAA);
    mpWorld->mfDecompressVis(Code.data(), Out.data());
    mpWorld->mpVisHeader = nullptr;
    // The last byte shows that the row was filled to its limit, the guard after it that writing
    // stopped there.
    EXPECT_EQ(Out[WORLD_VIS_ROW_BUFFER - 1], 0);
    EXPECT_EQ(Out[WORLD_VIS_ROW_BUFFER], 0xAA);
}

// The slot numbers are part of the host's interface: 25 decodes a row, 26 finds a leaf, 27 and 28
// give the visible and hearable rows. Adding or moving a virtual method ahead of them would break
// these calls.
TEST_F(CModelBspTest, TheHostReachesTheWorldSlotsByPosition)
{
    mfBuildTree();
    const float Point[3] = {-1, 5, 0};
    EXPECT_EQ(fCallSlot<SWorldLeaf*>(mpWorld, 26, Point), &mpWorld->mLeafs.mpData[1]);
    mpWorld->mnNumClusters = 8;
    EXPECT_EQ(fCallSlot<uint8_t*>(mpWorld, 27, -1), gPVSRow);
    EXPECT_EQ(fCallSlot<uint8_t*>(mpWorld, 28, -1), gPHSRow);
    SWorldVisHeader Header = {8};
    mpWorld->mpVisHeader = &Header;
    const uint8_t Code[] = {0x00, 0x01};
    uint8_t Out[2] = {0xAA, 0xAA};
    fCallSlot<void>(mpWorld, 25, Code, Out);
    mpWorld->mpVisHeader = nullptr;
    EXPECT_EQ(Out[0], 0);
    EXPECT_EQ(Out[1], 0xAA);
}

// Counts the elements destroyed with the freeing flag.
int gnElementsFreed = 0;
// Counts before handing on to the base, which does the actual destruction; bit 0 of the flags asks
// for the memory to be freed.
class CCountedElement : public CRendElement
{
public:
    CRendElement* mfDestroy(unsigned int nFlags) override
    {
        if (nFlags & 1)
            ++gnElementsFreed;
        return CRendElement::mfDestroy(nFlags);
    }
};

TEST_F(CModelBspTest, DestructionFreesWhatTheWorldOwnsAndClearsTheCurrentWorld)
{
    mfBuildTree();
    mfSetVisibility(4, {{0x0F}});
    CModelBsp& W = *mpWorld;
    W.mnNumSurfaces = 3;
    W.mSurfaces = TArray<SWorldSurface>(3);
    std::memset(W.mSurfaces.mpData, 0, 3 * sizeof(SWorldSurface));
    W.mSurfaces.mpData[0].mpElement = new CCountedElement;
    // Surface 1 keeps the null element from the memset, so destruction must skip it and the count
    // below is 2, not 3.
    W.mSurfaces.mpData[2].mpElement = new CCountedElement;
    W.mnNumTexInfos = 1;
    W.mTexInfos = TArray<SWorldTexInfo>(1);
    std::memset(W.mTexInfos.mpData, 0, sizeof(SWorldTexInfo));
    W.mTexInfos.mpData[0].mszName = new char[6];
    W.mnNumFogs = 2;
    W.mFogs = TArray<SWorldFog>(2);
    W.mnNumLightmaps = 1;
    W.mpLightmaps = static_cast<uint8_t*>(gHost.mMemory->mfAlloc(65536, "malloc"));
    W.mpObjects = static_cast<uint8_t*>(gHost.mMemory->mfAlloc(16, "malloc"));
    W.mGridPoints = TArray<SWorldGridPoint>(4);
    W.mAreaPairs = TArray<int32_t>(4);
    gWorldModel = mpWorld;
    // Points into the world's own fog array, so it would dangle after destruction unless it is
    // cleared along with gWorldModel.
    gWorldFogs = W.mFogs.mpData;
    gNumWorldFogs = 2;

    gnElementsFreed = 0;
    mpWorld->mfDestroy(1);
    mpWorld = nullptr;
    EXPECT_EQ(gnElementsFreed, 2);
    EXPECT_EQ(gWorldModel, nullptr);
    EXPECT_EQ(gWorldFogs, nullptr);
    EXPECT_EQ(gNumWorldFogs, 0);
}

TEST_F(CModelBspTest, DestroyingAnotherWorldKeepsTheCurrentOne)
{
    CModelBsp* pOther = static_cast<CModelBsp*>(fNewModelForName("other.zlv"));
    // The world destroyed first is not the current one, so the global must survive; it is cleared
    // when pOther itself goes.
    gWorldModel = pOther;
    mpWorld->mfDestroy(1);
    mpWorld = nullptr;
    EXPECT_EQ(gWorldModel, pOther);
    pOther->mfDestroy(1);
    EXPECT_EQ(gWorldModel, nullptr);
}

TEST_F(CModelBspTest, AWorldNameMakesAnEmptyWorldWaitingForItsLoad)
{
    CModel* pModel = CModel::mfFindName("maps/Start.ZLV");
    ASSERT_NE(pModel, nullptr);
    CModelBsp* pWorld = dynamic_cast<CModelBsp*>(pModel);
    ASSERT_NE(pWorld, nullptr);
    EXPECT_EQ(pWorld->mnType, MODEL_WORLD);
    EXPECT_EQ(pWorld->mbLoadPending, 1);
    EXPECT_EQ(pWorld->mnNumLeafs, 0);
    EXPECT_EQ(pWorld->mpVisHeader, nullptr);
    // This world belongs to the registry and TearDown destroys only mpWorld, so the registry is
    // emptied here.
    CModel::mfClearAll();
}
}  // namespace
