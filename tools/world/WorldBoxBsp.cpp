/*
 * Turns a region and its empty boxes into BSP nodes, leaves, planes and brushes, all appended to
 * the pack description. mfBuild makes one piece per empty box, mfNode decides whether a region is
 * a leaf or is split, and mfSplit cuts the pieces at a plane and hands both halves back to mfNode.
 * The world surfaces and their vertexes must be in the description before the builder is
 * constructed, because their bounds are read there. The root is node 0 only when the node array
 * starts empty.
 */
#include "tools/world/WorldBoxBsp.h"

#include <cmath>
#include <cstring>

namespace
{
// Slack for every box comparison here: faces at 512 and 512.005 count as the same face, so
// rounding makes no sliver leaves.
constexpr float BOX_EPSILON = 0.01f;

// The part of an empty box that lies in the region being built. Cuts change mBox only; mnEmpty
// still leads back to the original box for its cluster and area.
struct SPiece
{
    SWorldBox mBox;
    int mnEmpty;  // index into the input's empty boxes
};

bool fSameBox(const SWorldBox& a, const SWorldBox& b)
{
    for (int i = 0; i < 3; ++i)
        if (std::fabs(a.mMins[i] - b.mMins[i]) > BOX_EPSILON || std::fabs(a.mMaxs[i] - b.mMaxs[i]) > BOX_EPSILON)
            return false;
    return true;
}

// The bounds of the vertices a surface draws (its first set).
SWorldBox fSurfaceBounds(const SWorldPackDesc& Desc, const SWorldFileSurface& Surface)
{
    // Starts inside out so that the first vertex sets both ends. A surface without vertexes stays
    // inside out, and fTouches then rejects it against an ordinary leaf.
    SWorldBox Box = {{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
    for (int v = 0; v < Surface.mnVertexes; ++v)
    {
        const SWorldFileVertex& Vertex = Desc.mVertexes[Surface.mnFirstVertex + v];
        for (int i = 0; i < 3; ++i)
        {
            Box.mMins[i] = std::fmin(Box.mMins[i], Vertex.mXyz[i]);
            Box.mMaxs[i] = std::fmax(Box.mMaxs[i], Vertex.mXyz[i]);
        }
    }
    return Box;
}

// Touching with some area: the boxes meet on every axis, and overlap by
// more than the epsilon on at least two.
bool fTouches(const SWorldBox& Surface, const SWorldBox& Leaf)
{
    int nOverlaps = 0;
    for (int i = 0; i < 3; ++i)
    {
        const float fLow = std::fmax(Surface.mMins[i], Leaf.mMins[i]);
        const float fHigh = std::fmin(Surface.mMaxs[i], Leaf.mMaxs[i]);
        if (fHigh < fLow - BOX_EPSILON)
            return false;
        // A floor quad is flat in z, so it counts on x and y only, which is enough. Against the
        // region beyond a wall it shares just an edge: one overlap, not listed.
        if (fHigh - fLow > BOX_EPSILON)
            ++nOverlaps;
    }
    return nOverlaps >= 2;
}

// Keeps references to the description and the input, so both must outlive the builder.
class CBoxBspBuilder
{
public:
    CBoxBspBuilder(SWorldPackDesc& rDesc, const SWorldBspInput& Input) : mrDesc(rDesc), mInput(Input)
    {
        // Computed once, since each empty leaf is tested against all the world surfaces.
        for (int i = 0; i < Input.mnWorldSurfaces; ++i)
            mSurfaceBounds.push_back(fSurfaceBounds(rDesc, rDesc.mSurfaces[i]));
    }

    void mfBuild()
    {
        std::vector<SPiece> Pieces;
        for (size_t i = 0; i < mInput.mEmpty.size(); ++i)
            Pieces.push_back({mInput.mEmpty[i].mBox, static_cast<int>(i)});
        // Node 0 is the root: a region that is one leaf is split in the
        // middle of x all the same.
        const SWorldBox& Bounds = mInput.mBounds;
        // For these two cases mfNode would return a leaf number and add no node, leaving the tree
        // without a root. A single box filling x 0..512 is therefore cut at 256 into two leaves of
        // the same cluster.
        const bool bOneLeaf = Pieces.empty() || (Pieces.size() == 1 && fSameBox(Pieces[0].mBox, Bounds));
        if (!bOneLeaf)
        {
            mfNode(Bounds, Pieces);
            return;
        }
        mfSplit(Bounds, Pieces, 0, (Bounds.mMins[0] + Bounds.mMaxs[0]) * 0.5f);
    }

private:
    static void fSetBounds(int32_t* pMins, int32_t* pMaxs, const SWorldBox& Box)
    {
        for (int i = 0; i < 3; ++i)
        {
            // Rounds outwards, so the whole-number bounds still hold the box: 10.5..20.5 becomes
            // 10..21.
            pMins[i] = static_cast<int32_t>(std::floor(Box.mMins[i]));
            pMaxs[i] = static_cast<int32_t>(std::ceil(Box.mMaxs[i]));
        }
    }

    int32_t mfLeaf(const SWorldBox& Box, int nCluster, int nArea, int nContents, const std::vector<int32_t>& Faces,
                   const std::vector<int32_t>& Brushes)
    {
        SWorldFileLeaf Leaf = {};
        Leaf.mnCluster = nCluster;
        Leaf.mnArea = nArea;
        fSetBounds(Leaf.mMins, Leaf.mMaxs, Box);
        // The start is read before the insert, which makes the leaf's faces one unbroken run; the
        // brushes below follow the same rule.
        Leaf.mnFirstLeafFace = static_cast<int32_t>(mrDesc.mLeafFaces.size());
        Leaf.mnLeafFaces = static_cast<int32_t>(Faces.size());
        mrDesc.mLeafFaces.insert(mrDesc.mLeafFaces.end(), Faces.begin(), Faces.end());
        Leaf.mnValue0 = static_cast<int16_t>(mrDesc.mLeafBrushes.size());
        Leaf.mnValue1 = static_cast<int16_t>(Brushes.size());
        mrDesc.mLeafBrushes.insert(mrDesc.mLeafBrushes.end(), Brushes.begin(), Brushes.end());
        Leaf.mnContents = nContents;
        mrDesc.mLeafs.push_back(Leaf);
        // The size is read after the push, so leaf 0 gives -1 and leaf 1 gives -2. Zero is left
        // free to mean node 0.
        return -static_cast<int32_t>(mrDesc.mLeafs.size());  // child number of the new leaf
    }

    // Cluster -1 marks the leaf as outside every cluster; fWorldListInLeaf skips such leaves.
    int32_t mfSolidLeaf(const SWorldBox& Box)
    {
        const int nBrush = fWorldBoxBrush(mrDesc, Box, WORLD_CONTENTS_SOLID);
        return mfLeaf(Box, -1, -1, WORLD_CONTENTS_SOLID, {}, {nBrush});
    }

    int32_t mfEmptyLeaf(const SWorldBox& Box, const SWorldEmptyBox& Empty)
    {
        std::vector<int32_t> Faces;
        // A surface that reaches into several leaves is listed in each of them.
        for (size_t i = 0; i < mSurfaceBounds.size(); ++i)
            if (fTouches(mSurfaceBounds[i], Box))
                Faces.push_back(static_cast<int32_t>(i));
        std::vector<int32_t> Brushes;
        // A cluster of -1, or one past the end of mClusterBrushes, gets no extra brushes, so the
        // input may leave that list short or empty.
        if (Empty.mnCluster >= 0 && Empty.mnCluster < static_cast<int>(mInput.mClusterBrushes.size()))
            Brushes = mInput.mClusterBrushes[Empty.mnCluster];
        return mfLeaf(Box, Empty.mnCluster, Empty.mnArea, 0, Faces, Brushes);
    }

    // The split nearest the middle of the region, relative to its extent,
    // among the piece faces strictly inside it.
    static bool fChooseSplit(const SWorldBox& Region, const std::vector<SPiece>& Pieces, int& rnAxis, float& rfAt)
    {
        // Higher than a real score can be: a face strictly inside the region scores below 0.5. A
        // value still above 1 at the end means no face was found.
        float fBest = 2.0f;
        for (const SPiece& Piece : Pieces)
        {
            for (int a = 0; a < 3; ++a)
            {
                const float fExtent = Region.mMaxs[a] - Region.mMins[a];
                const float fMiddle = (Region.mMins[a] + Region.mMaxs[a]) * 0.5f;
                for (float fAt : {Piece.mBox.mMins[a], Piece.mBox.mMaxs[a]})
                {
                    // A split on the region's own border would leave one half without thickness
                    // and the other as large as before, so the recursion would make no progress.
                    if (fAt <= Region.mMins[a] + BOX_EPSILON || fAt >= Region.mMaxs[a] - BOX_EPSILON)
                        continue;
                    const float fScore = std::fabs(fAt - fMiddle) / fExtent;
                    // For a region x 0..1600, a face at 512 scores 288 / 1600 = 0.18 and one at
                    // 544 scores 0.16, so 544 wins. A face at 1056 ties with it, and the strict
                    // comparison keeps the one met first.
                    if (fScore < fBest)
                    {
                        fBest = fScore;
                        rnAxis = a;
                        rfAt = fAt;
                    }
                }
            }
        }
        return fBest <= 1.0f;
    }

    // The child number of the region's subtree: a node number, or a leaf -(n + 1).
    int32_t mfNode(const SWorldBox& Region, const std::vector<SPiece>& Pieces)
    {
        // No empty piece reaches into this region, so it is all solid.
        if (Pieces.empty())
            return mfSolidLeaf(Region);
        if (Pieces.size() == 1 && fSameBox(Pieces[0].mBox, Region))
            return mfEmptyLeaf(Region, mInput.mEmpty[Pieces[0].mnEmpty]);
        int nAxis = 0;
        float fAt = 0.0f;
        // Nothing is left to split on, so the first piece gives the leaf its cluster and area.
        if (!fChooseSplit(Region, Pieces, nAxis, fAt))
            return mfEmptyLeaf(Region, mInput.mEmpty[Pieces[0].mnEmpty]);

        return mfSplit(Region, Pieces, nAxis, fAt);
    }

    // A node on the plane nAxis = fAt, front above it; its number.
    int32_t mfSplit(const SWorldBox& Region, const std::vector<SPiece>& Pieces, int nAxis, float fAt)
    {
        SWorldBox Front = Region;
        SWorldBox Back = Region;
        Front.mMins[nAxis] = fAt;
        Back.mMaxs[nAxis] = fAt;
        std::vector<SPiece> FrontPieces;
        std::vector<SPiece> BackPieces;
        for (const SPiece& Piece : Pieces)
        {
            // A piece crossing the plane goes to both sides, cut there: 512..1088 split at 800
            // gives 800..1088 in front and 512..800 behind. A piece that only meets the plane goes
            // to one side.
            if (Piece.mBox.mMaxs[nAxis] > fAt + BOX_EPSILON)
            {
                SPiece Cut = Piece;
                Cut.mBox.mMins[nAxis] = std::fmax(Cut.mBox.mMins[nAxis], fAt);
                FrontPieces.push_back(Cut);
            }
            if (Piece.mBox.mMins[nAxis] < fAt - BOX_EPSILON)
            {
                SPiece Cut = Piece;
                Cut.mBox.mMaxs[nAxis] = std::fmin(Cut.mBox.mMaxs[nAxis], fAt);
                BackPieces.push_back(Cut);
            }
        }
        // The number is fixed and the node pushed before the recursion, so a parent comes before
        // its children in the array.
        const int32_t nNode = static_cast<int32_t>(mrDesc.mNodes.size());
        SWorldFileNode Node = {};
        Node.mnPlane = fWorldAxialPlane(mrDesc, nAxis, 1.0f, fAt);
        fSetBounds(Node.mMins, Node.mMaxs, Region);
        mrDesc.mNodes.push_back(Node);
        const int32_t nFront = mfNode(Front, FrontPieces);
        const int32_t nBack = mfNode(Back, BackPieces);
        // Written by index after both subtrees are done: their pushes may move the array, and a
        // reference taken earlier would dangle.
        mrDesc.mNodes[nNode].mChildren[0] = nFront;
        mrDesc.mNodes[nNode].mChildren[1] = nBack;
        return nNode;
    }

    SWorldPackDesc& mrDesc;
    const SWorldBspInput& mInput;
    // Entry i belongs to surface i, so the index doubles as the leaf face number.
    std::vector<SWorldBox> mSurfaceBounds;
};
}  // namespace

// Points to four rows in static storage, so the caller has nothing to free.
const float (*fWorldQuadCorners(float fFacing))[2]
{
    // u x v is the axis, so (0, 0) (1, 0) (1, 1) (0, 1) runs counter-clockwise
    // seen from the positive side.
    static const float kFacingNegative[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    static const float kFacingPositive[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    return fFacing > 0 ? kFacingPositive : kFacingNegative;
}

int fWorldAxialPlane(SWorldPackDesc& rDesc, int nAxis, float fSign, float fDist)
{
    SWorldFilePlane Plane = {};
    Plane.mNormal[nAxis] = fSign;
    Plane.mfDist = fDist;
    Plane.mnType = nAxis;
    // Compares bytes, so distances 0.0 and -0.0 make separate planes, as do opposite normals.
    for (size_t i = 0; i < rDesc.mPlanes.size(); ++i)
        if (std::memcmp(&rDesc.mPlanes[i], &Plane, sizeof(Plane)) == 0)
            return static_cast<int>(i);
    rDesc.mPlanes.push_back(Plane);
    return static_cast<int>(rDesc.mPlanes.size() - 1);
}

int fWorldBoxBrush(SWorldPackDesc& rDesc, const SWorldBox& Box, int32_t nFlags, const int* pTexInfos)
{
    const SWorldFileBrush Brush = {static_cast<int32_t>(rDesc.mBrushSides.size()), 6, nFlags};
    for (int nSide = 0; nSide < 6; ++nSide)
    {
        const int nAxis = nSide / 2;
        // The distance is measured along the outward normal: a box from 32 to 96 gets -32 on its
        // low side and 96 on its high side.
        const int nPlane = nSide % 2 == 0 ? fWorldAxialPlane(rDesc, nAxis, -1.0f, -Box.mMins[nAxis])
                                          : fWorldAxialPlane(rDesc, nAxis, 1.0f, Box.mMaxs[nAxis]);
        rDesc.mBrushSides.push_back({nPlane, pTexInfos ? pTexInfos[nSide] : -1});
    }
    rDesc.mBrushes.push_back(Brush);
    return static_cast<int>(rDesc.mBrushes.size() - 1);
}

void fWorldBuildBoxBsp(SWorldPackDesc& rDesc, const SWorldBspInput& Input) { CBoxBspBuilder(rDesc, Input).mfBuild(); }
