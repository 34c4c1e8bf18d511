// The world's loaders for leaf faces, submodels, leaves, nodes, visibility,
// the light grid and the entity text.
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "RenderDll/Common/World/ModelBsp.h"
#include "RenderDll/Common/World/ModelBspLoadHelpers.h"
#include "RenderDll/Common/World/WorldFileEntries.h"

namespace
{
// Extra zero-filled records behind the file's own, not part of the mnNum counts: 10 leaves give 17
// records and an mnNumLeafs of 10.
constexpr int SPARE_LEAFBRUSHES = 1;
constexpr int SPARE_LEAFS = 7;
constexpr int SPARE_NODES = 6;

void fToFloats(float* pOut, const int32_t* pIn)
{
    for (int i = 0; i < 3; ++i)
        pOut[i] = static_cast<float>(pIn[i]);
}
}  // namespace

// Replaces surface numbers by addresses, so mSurfaces must already have its final place. Leaves
// then refer to runs of this list.
bool CModelBsp::mfLoadLeafFaces(const SWorldFileEntries& E)
{
    const int nCount = E.mLeafFaces.mfCount();
    if (!fWorldAllocArray(mLeafFaces, nCount, mszName))
        return false;
    mnNumLeafFaces = nCount;
    for (int i = 0; i < nCount; ++i)
        mLeafFaces.mpData[i] = &mSurfaces.mpData[E.mLeafFaces[i]];
    return true;
}

bool CModelBsp::mfLoadBModels(const SWorldFileEntries& E)
{
    const int nCount = E.mModels.mfCount();
    if (!fWorldAllocArray(mSubmodels, nCount, mszName))
        return false;
    mnNumSubmodels = nCount;
    for (int i = 0; i < nCount; ++i)
    {
        const SWorldFileModel Record = E.mModels[i];
        SWorldModel& rModel = mSubmodels.mpData[i];
        float fSquares = 0.0f;
        for (int a = 0; a < 3; ++a)
        {
            // The bounds grow by one unit on each side, and the radius below is taken from the
            // grown box.
            rModel.mMins[a] = Record.mMins[a] - 1.0f;
            rModel.mMaxs[a] = Record.mMaxs[a] + 1.0f;
            rModel.mOrigin[a] = Record.mOrigin[a];
            // The radius reaches from the coordinate origin, not from the box's centre, to the
            // farthest corner. Minimums (0, -1, -1) and maximums (0, 0, 1) grow to (-1, -2, -2)
            // and (1, 1, 2); the larger distances are 1, 2 and 2, so the radius is 3.
            const float fLow = std::fabs(rModel.mMins[a]);
            const float fHigh = std::fabs(rModel.mMaxs[a]);
            const float fFar = fLow > fHigh ? fLow : fHigh;
            fSquares += fFar * fFar;
        }
        rModel.mfRadius = std::sqrt(fSquares);
        rModel.mnFirstSurface = Record.mnFirstSurface;
        rModel.mnNumSurfaces = Record.mnSurfaces;
        rModel.mnStored44 = Record.mnValue;
    }
    return true;
}

bool CModelBsp::mfLoadLeafBrushes(const SWorldFileEntries& E)
{
    const int nCount = E.mLeafBrushes.mfCount();
    if (!fWorldAllocArray(mLeafBrushes, nCount + SPARE_LEAFBRUSHES, mszName))
        return false;
    mnNumLeafBrushes = nCount;
    // Brushes stay numbers here, while the leaf faces became pointers.
    for (int i = 0; i < nCount; ++i)
        mLeafBrushes.mpData[i] = E.mLeafBrushes[i];
    return true;
}

bool CModelBsp::mfLoadLeafs(const SWorldFileEntries& E)
{
    const int nCount = E.mLeafs.mfCount();
    if (!fWorldAllocArray(mLeafs, nCount + SPARE_LEAFS, mszName))
        return false;
    mnNumLeafs = nCount;
    // Starting at -1 makes the counts below come out as 0 when no leaf has a cluster or an area. A
    // highest cluster of 41 gives 42 clusters.
    int nMaxCluster = -1;
    int nMaxArea = -1;
    for (int i = 0; i < nCount; ++i)
    {
        const SWorldFileLeaf Record = E.mLeafs[i];
        SWorldLeaf& rLeaf = mLeafs.mpData[i];
        rLeaf.mnContents = Record.mnContents;
        fToFloats(rLeaf.mMins, Record.mMins);
        fToFloats(rLeaf.mMaxs, Record.mMaxs);
        rLeaf.mnCluster = Record.mnCluster;
        rLeaf.mnArea = Record.mnArea;
        // Without any leaf faces the pointer stays null instead of being an offset from null.
        rLeaf.mpFirstLeafFace = mLeafFaces.mpData ? mLeafFaces.mpData + Record.mnFirstLeafFace : nullptr;
        rLeaf.mnNumLeafFaces = Record.mnLeafFaces;
        rLeaf.mnStored[0] = Record.mnValue0;
        rLeaf.mnStored[1] = Record.mnValue1;
        if (Record.mnCluster > nMaxCluster)
            nMaxCluster = Record.mnCluster;
        if (Record.mnArea > nMaxArea)
            nMaxArea = Record.mnArea;
    }
    mnNumClusters = nMaxCluster + 1;
    mnNumAreas = nMaxArea + 1;
    // Area numbers are below the leaf count (the format layer checks them);
    // a pair table of more words than a 32-bit size holds cannot be made.
    const int64_t nPairs = static_cast<int64_t>(mnNumAreas) * mnNumAreas;
    if (nPairs > INT_MAX)
        return fWorldNoMemory("TArray", mszName);
    // The pair table has one entry for each ordered pair of areas. Both tables start out as zeros.
    return fWorldAllocArray(mAreas, mnNumAreas, mszName) &&
           fWorldAllocArray(mAreaPairs, static_cast<int>(nPairs), mszName);
}

// Recurses into the first child and loops on the second, so only chains of first children deepen
// the stack. Leaves get their parent through the same SWorldNode pointer, which requires both
// types to agree on the place of mpParent and of whatever fWorldIsNode reads.
void CModelBsp::mfSetParent(SWorldNode* pNode, SWorldNode* pParent)
{
    // The format layer made sure the nodes form a tree below the root.
    while (true)
    {
        pNode->mpParent = pParent;
        if (!fWorldIsNode(pNode))
            return;
        mfSetParent(pNode->mpChildren[0], pNode);
        pParent = pNode;
        pNode = pNode->mpChildren[1];
    }
}

bool CModelBsp::mfLoadNodes(const SWorldFileEntries& E)
{
    const int nCount = E.mNodes.mfCount();
    if (!fWorldAllocArray(mNodes, nCount + SPARE_NODES, mszName))
        return false;
    mnNumNodes = nCount;
    for (int i = 0; i < nCount; ++i)
    {
        const SWorldFileNode Record = E.mNodes[i];
        SWorldNode& rNode = mNodes.mpData[i];
        // Marks the record as a node, since child pointers to nodes and to leaves share one type.
        rNode.mnContents = WORLD_NODE_MARKER;
        fToFloats(rNode.mMins, Record.mMins);
        fToFloats(rNode.mMaxs, Record.mMaxs);
        rNode.mpPlane = &mPlanes.mpData[Record.mnPlane];
        for (int c = 0; c < 2; ++c)
        {
            const int nChild = Record.mChildren[c];
            rNode.mnChildNums[c] = nChild;
            // A number from 0 up is a node, a negative one a leaf: -1 is leaf 0 and -5 is leaf 4.
            // The address of a node later in the array is valid before that node is filled,
            // because the array already has its full size.
            rNode.mpChildren[c] =
                nChild >= 0 ? &mNodes.mpData[nChild] : reinterpret_cast<SWorldNode*>(&mLeafs.mpData[-(nChild + 1)]);
        }
    }
    // Parents are set only after the loop, when every child pointer exists. Node 0 is the root and
    // gets a null parent.
    if (nCount > 0)
        mfSetParent(mNodes.mpData, nullptr);
    return true;
}

// A world without this entry loads successfully and leaves the visibility pointers untouched.
bool CModelBsp::mfLoadVisibility(const SWorldFileEntries& E)
{
    if (!E.mVisibility.mfPresent())
        return true;
    const SWorldEntry& Entry = E.mVisibility.mfEntry();
    mpVisData = fWorldAllocBlock(Entry.mnLength, mszName);
    if (!mpVisData)
        return false;
    std::memcpy(mpVisData, Entry.mpData, static_cast<size_t>(Entry.mnLength));
    // The header is converted inside the world's own copy, so the file's entry keeps its stored
    // form.
    fWorldConvertVisibilityHeader(mpVisData);
    // A view of the start of the same block, not a second allocation; it must not be freed by
    // itself.
    mpVisHeader = reinterpret_cast<SWorldVisHeader*>(mpVisData);
    return true;
}

// The cell sizes, origin and counts are set even if no points follow. mGridInvSize holds the
// reciprocals, so a position can be turned into a cell by multiplying.
bool CModelBsp::mfLoadGridPoints(const SWorldFileEntries& E)
{
    for (int a = 0; a < 3; ++a)
    {
        mGridSize[a] = WORLD_GRID_CELL[a];
        mGridInvSize[a] = 1.0f / WORLD_GRID_CELL[a];
        mGridOrigin[a] = E.mGrid.mOrigin[a];
        mGridBounds[a] = E.mGrid.mCounts[a];
    }
    const int nCount = E.mGridPoints.mfCount();
    if (!nCount)
        return true;
    if (!fWorldAllocArray(mGridPoints, nCount, mszName))
        return false;
    mnNumGridPoints = nCount;
    for (int i = 0; i < nCount; ++i)
        mGridPoints.mpData[i] = E.mGridPoints[i];
    const int nShift = fWorldLightShift();
    // Record 0 exists here because an empty grid has returned above.
    uint8_t* pFirst = mGridPoints.mpData[0].mAmbient;
    // Each call steps by a whole record and shifts one colour in all points: first the ambient
    // one, then the directed one.
    fWorldShiftColors(pFirst, nCount, sizeof(SWorldGridPoint), nShift);
    fWorldShiftColors(pFirst + offsetof(SWorldGridPoint, mDirected), nCount, sizeof(SWorldGridPoint), nShift);
    return true;
}

bool CModelBsp::mfLoadObjects(const SWorldFileEntries& E)
{
    const int nLength = E.mObjects.mnLength;
    if (nLength <= 0)
        return true;
    // One byte more than stored: the text always ends in a NUL.
    mpObjects = fWorldAllocBlock(nLength + 1, mszName);
    if (!mpObjects)
        return false;
    // Writes all but the last byte, which keeps the zero from fWorldAllocBlock's default fill; a
    // call with bZeroFill false would lose the terminator.
    std::memcpy(mpObjects, E.mObjects.mpData, static_cast<size_t>(nLength));
    return true;
}
