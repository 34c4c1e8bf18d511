/*
 * Builds a small BSP world in memory: a box room with optional patch, light style and floor fog,
 * plus the brushes, tree, visibility, light grid and entity text that go with it. One builder
 * appends to the arrays of a single world description, and the parts refer to each other by index.
 * The order of the steps in mfBuild is therefore part of the result: texture infos precede
 * vertexes, surfaces and brushes precede the tree, and the model precedes the grid. Face k, its
 * lightmap tile and its wall brush share the number k.
 */
#include "tools/world/BoxRoomWorld.h"

#include <cmath>
#include <cstdio>

#include "tools/world/WorldBoxBsp.h"
#include "tools/world/WorldVisibility.h"

namespace
{
// Side lengths in lightmap texels of the square tile given to a wall face and to the patch.
constexpr int FACE_TEXELS = 32;
constexpr int PATCH_TEXELS = 16;
constexpr float WALL_THICKNESS = 16.0f;
constexpr float FOG_DEPTH = 64.0f;
constexpr int CONTENTS_SOLID = 1;

// Indexes into mTexInfos, so the order here must match the order of the calls in mfTexInfos.
enum
{
    TEX_FLOOR,
    TEX_CEILING,
    TEX_WALL_X,
    TEX_WALL_Y,
    TEX_PATCH,
};

struct SVec
{
    float v[3];
};

struct SLightRect
{
    int mnX, mnY, mnSize;
};

// Holds the description by reference, so that must outlive the builder. Each step appends to
// mWorld, so a builder serves for one mfBuild call.
class CBoxRoomBuilder
{
public:
    explicit CBoxRoomBuilder(const SBoxRoomDesc& Desc) : mDesc(Desc) {}

    SWorldPackDesc mfBuild()
    {
        // The full lightmap page must exist before any face is added, because mfPaint writes into
        // it by index.
        mWorld.mLighting.assign(WORLD_LIGHTMAP_BYTES, 0);
        mfTexInfos();
        // Faces: axis a, side s (0 at the minimum, facing +a; 1 at the maximum, facing -a).
        const int Faces[6][2] = {{2, 0}, {2, 1}, {0, 0}, {0, 1}, {1, 0}, {1, 1}};
        // Runs before the other surfaces so that the floor is surface 0, where mfLightStyle looks
        // for it.
        for (int k = 0; k < 6; ++k)
            mfFace(k, Faces[k][0], Faces[k][1]);
        if (mDesc.mbPatch)
            mfPatch();
        if (mDesc.mbLightStyle)
            mfLightStyle();
        // The walls take brushes 0 to 5, the numbers mfHalf uses; a fog brush must come after them
        // and becomes 6.
        for (int k = 0; k < 6; ++k)
            mfWallBrush(Faces[k][0], Faces[k][1]);
        if (!mDesc.mFogEffector.empty())
            mfFog();
        // Needs the finished surface list and the fog brush, since both empty leaves refer to
        // them.
        mfTree();
        mfModel();
        mfVisibility();
        mfGrid();
        mWorld.mObjects = mDesc.mEntities.empty() ? mfDefaultEntities() : mDesc.mEntities;
        return mWorld;
    }

private:
    // Returns the index of an axis-aligned plane, reusing an identical one. The comparison is
    // bytewise, which is why the plane starts zeroed; planes of opposite direction stay separate,
    // and so do distances 0.0 and -0.0.
    int mfPlane(int nAxis, float fSign, float fDist)
    {
        SWorldFilePlane Plane = {};
        Plane.mNormal[nAxis] = fSign;
        Plane.mfDist = fDist;
        Plane.mnType = nAxis;
        for (size_t i = 0; i < mWorld.mPlanes.size(); ++i)
        {
            const SWorldFilePlane& Old = mWorld.mPlanes[i];
            if (std::memcmp(&Old, &Plane, sizeof(Plane)) == 0)
                return static_cast<int>(i);
        }
        mWorld.mPlanes.push_back(Plane);
        return static_cast<int>(mWorld.mPlanes.size() - 1);
    }

    // The plane of a face, facing into the room.
    int mfInwardPlane(int nAxis, int nSide)
    {
        // A point p lies on a plane when normal · p equals the distance, so turning the normal
        // round also negates the distance. A maximum of 256 gives normal -1 and distance -256, and
        // a point at 100 is in front because -100 is greater than -256.
        return nSide == 0 ? mfPlane(nAxis, 1.0f, mDesc.mMins[nAxis]) : mfPlane(nAxis, -1.0f, -mDesc.mMaxs[nAxis]);
    }

    // nS and nT choose the world axis that each texture coordinate follows, with fS and fT as its
    // scale. The offsets in the fourth column stay zero.
    void mfTexInfo(const std::string& Name, int nS, float fS, int nT, float fT)
    {
        SWorldFileTexInfo Info = {};
        Info.mVecs[0][nS] = fS;
        Info.mVecs[1][nT] = fT;
        fWorldSetName(Info.mszName, Name);
        mWorld.mTexInfos.push_back(Info);
    }

    void mfTexInfos()
    {
        mfTexInfo(mDesc.mFloorEffector, 0, 1.0f, 1, 1.0f);
        mfTexInfo(mDesc.mCeilingEffector, 0, 1.0f, 1, 1.0f);
        // The negative scale makes t fall as z rises, so a texture's t axis points down the wall:
        // z = 100 gives t = -100.
        mfTexInfo(mDesc.mWallEffector, 1, 1.0f, 2, -1.0f);
        mfTexInfo(mDesc.mWallEffector, 0, 1.0f, 2, -1.0f);
        mfTexInfo(mDesc.mPatchEffector, 0, 1.0f, 1, 1.0f);
    }

    static int fFaceTexInfo(int nAxis, int nSide)
    {
        if (nAxis == 2)
            return nSide == 0 ? TEX_FLOOR : TEX_CEILING;
        return nAxis == 0 ? TEX_WALL_X : TEX_WALL_Y;
    }

    // Texels of a rectangle of lightmap 0: a face colour brightening along s.
    void mfPaint(const SLightRect& Rect, int nSeed)
    {
        for (int y = 0; y < Rect.mnSize; ++y)
        {
            for (int x = 0; x < Rect.mnSize; ++x)
            {
                // Rows of the page follow each other with three bytes per texel.
                uint8_t* p = &mWorld.mLighting[((Rect.mnY + y) * WORLD_LIGHTMAP_SIZE + Rect.mnX + x) * 3];
                // The widest tile has 32 columns, so the level runs from 96 to 220 and fits a
                // byte; the largest subtraction below still leaves 64.
                const int nLevel = 96 + x * 4;
                p[0] = static_cast<uint8_t>(nLevel);
                // The remainders by 3 and by 4 form a different pair for each seed from 0 to 6, so
                // every tile gets its own tint.
                p[1] = static_cast<uint8_t>(nLevel - 16 * (nSeed % 3));
                p[2] = static_cast<uint8_t>(nLevel - 8 * (nSeed % 4));
            }
        }
    }

    // Packs the tiles without overlap: slots 0 to 3 fill the first row, 4 and 5 start the second,
    // and the patch sits beside them at (64, 32).
    static SLightRect fRectOf(int nSlot)
    {
        if (nSlot < 6)
            return {(nSlot % 4) * FACE_TEXELS, (nSlot / 4) * FACE_TEXELS, FACE_TEXELS};
        return {2 * FACE_TEXELS, FACE_TEXELS, PATCH_TEXELS};
    }

    void mfSetLightmap(SWorldFileSurface& Surface, const SLightRect& Rect)
    {
        Surface.mnLightmap = 0;
        Surface.mnLightmapX = Rect.mnX;
        Surface.mnLightmapY = Rect.mnY;
        Surface.mnLightmapWidth = Rect.mnSize;
        Surface.mnLightmapHeight = Rect.mnSize;
    }

    // Texture coordinates come from projecting the position on the texture info's two vectors, so
    // that info must already exist. fU and fV run from 0 to 1 across the lightmap tile.
    SWorldFileVertex mfVertex(const SVec& Pos, const float* pNormal, int nTexInfo, const SLightRect& Rect, float fU,
                              float fV)
    {
        SWorldFileVertex Vertex = {};
        const SWorldFileTexInfo& Info = mWorld.mTexInfos[nTexInfo];
        for (int i = 0; i < 3; ++i)
        {
            Vertex.mXyz[i] = Pos.v[i];
            Vertex.mNormal[i] = pNormal[i];
            Vertex.mSt[0] += Pos.v[i] * Info.mVecs[0][i];
            Vertex.mSt[1] += Pos.v[i] * Info.mVecs[1][i];
        }
        Vertex.mSt[0] += Info.mVecs[0][3];
        Vertex.mSt[1] += Info.mVecs[1][3];
        const float fSpan = static_cast<float>(Rect.mnSize - 1);
        // Maps to texel centres: for a 32-texel tile at 0, fU = 0 gives 0.5 and fU = 1 gives 31.5
        // before the division. Bilinear filtering at the edge then stays within the tile.
        Vertex.mLightSt[0] = (Rect.mnX + 0.5f + fU * fSpan) / WORLD_LIGHTMAP_SIZE;
        Vertex.mLightSt[1] = (Rect.mnY + 0.5f + fV * fSpan) / WORLD_LIGHTMAP_SIZE;
        Vertex.mColor[0] = Vertex.mColor[1] = Vertex.mColor[2] = Vertex.mColor[3] = 255;
        return Vertex;
    }

    // The floor is put in fog 0 when the description names a fog; -1 means none.
    int mfFogFor(int nAxis, int nSide) const
    {
        return !mDesc.mFogEffector.empty() && nAxis == 2 && nSide == 0 ? 0 : -1;
    }

    void mfFace(int nSlot, int nAxis, int nSide)
    {
        // Taking the other two axes in cyclic order keeps the three right-handed: for z they are x
        // and y, for x they are y and z.
        const int nU = (nAxis + 1) % 3;
        const int nV = (nAxis + 2) % 3;
        const float fAt = nSide == 0 ? mDesc.mMins[nAxis] : mDesc.mMaxs[nAxis];
        float Normal[3] = {};
        Normal[nAxis] = nSide == 0 ? 1.0f : -1.0f;
        const SLightRect Rect = fRectOf(nSlot);
        const int nTexInfo = fFaceTexInfo(nAxis, nSide);

        SWorldFileSurface Surface = {};
        Surface.mnTexInfo = nTexInfo;
        Surface.mnFog = mfFogFor(nAxis, nSide);
        Surface.mnType = WORLD_SURF_PLANAR;
        Surface.mnFirstVertex = static_cast<int32_t>(mWorld.mVertexes.size());
        Surface.mnVertexes = 4;
        Surface.mnFirstIndex = static_cast<int32_t>(mWorld.mIndexes.size());
        Surface.mnIndexes = 6;
        mfSetLightmap(Surface, Rect);
        const float(*Corners)[2] = fWorldQuadCorners(Normal[nAxis]);
        for (int k = 0; k < 4; ++k)
        {
            const float* Corner = Corners[k];
            SVec Pos = {};
            Pos.v[nAxis] = fAt;
            Pos.v[nU] = Corner[0] == 0 ? mDesc.mMins[nU] : mDesc.mMaxs[nU];
            Pos.v[nV] = Corner[1] == 0 ? mDesc.mMins[nV] : mDesc.mMaxs[nV];
            mWorld.mVertexes.push_back(mfVertex(Pos, Normal, nTexInfo, Rect, Corner[0], Corner[1]));
        }
        // The indexes count from the surface's own first vertex, so they are the same for each
        // face. The two triangles share the diagonal from corner 0 to corner 2.
        for (int32_t n : {0, 1, 2, 0, 2, 3})
            mWorld.mIndexes.push_back(n);
        Surface.mLightmapOrigin[nAxis] = fAt;
        Surface.mLightmapOrigin[nU] = mDesc.mMins[nU];
        Surface.mLightmapOrigin[nV] = mDesc.mMins[nV];
        // Lightmap texels per world unit, matching the spread used in mfVertex: a width of 256
        // gives 31 / 256. The room must have a non-zero extent along both axes.
        Surface.mLightmapS[nU] = (Rect.mnSize - 1) / (mDesc.mMaxs[nU] - mDesc.mMins[nU]);
        Surface.mLightmapT[nV] = (Rect.mnSize - 1) / (mDesc.mMaxs[nV] - mDesc.mMins[nV]);
        for (int i = 0; i < 3; ++i)
            Surface.mNormal[i] = Normal[i];
        Surface.mnPlane = mfInwardPlane(nAxis, nSide);
        mWorld.mSurfaces.push_back(Surface);
        mfPaint(Rect, nSlot);
    }

    // Adds a 3 x 3 grid of control points in the middle of the floor, 64 units wide. It carries no
    // indexes, so the index count stays zero.
    void mfPatch()
    {
        const SLightRect Rect = fRectOf(6);
        const float Up[3] = {0.0f, 0.0f, 1.0f};
        SWorldFileSurface Surface = {};
        Surface.mnTexInfo = TEX_PATCH;
        Surface.mnFog = mfFogFor(2, 0);
        Surface.mnType = WORLD_SURF_PATCH;
        Surface.mnFirstVertex = static_cast<int32_t>(mWorld.mVertexes.size());
        Surface.mnVertexes = 9;
        Surface.mnPatchWidth = 3;
        Surface.mnPatchHeight = 3;
        mfSetLightmap(Surface, Rect);
        const float fCx = (mDesc.mMins[0] + mDesc.mMaxs[0]) * 0.5f;
        const float fCy = (mDesc.mMins[1] + mDesc.mMaxs[1]) * 0.5f;
        // One unit above the floor, so the patch's edge does not coincide with the floor face.
        const float fFloor = mDesc.mMins[2] + 1.0f;
        for (int j = 0; j < 3; ++j)
        {
            for (int i = 0; i < 3; ++i)
            {
                // Just the middle point is raised: with the floor at 0 the outer points lie at 1
                // and the centre at 25.
                const SVec Pos = {{fCx + (i - 1) * 32.0f, fCy + (j - 1) * 32.0f, fFloor + (i == 1 && j == 1 ? 24.0f : 0.0f)}};
                mWorld.mVertexes.push_back(mfVertex(Pos, Up, TEX_PATCH, Rect, i * 0.5f, j * 0.5f));
            }
        }
        const float Mins[3] = {fCx - 32.0f, fCy - 32.0f, fFloor};
        const float Maxs[3] = {fCx + 32.0f, fCy + 32.0f, fFloor + 24.0f};
        for (int i = 0; i < 3; ++i)
        {
            // For a patch these two vectors hold the bounds of its control points, not the texel
            // scales that a flat face stores there.
            Surface.mLightmapS[i] = Mins[i];
            Surface.mLightmapT[i] = Maxs[i];
            Surface.mNormal[i] = Up[i];
        }
        Surface.mnPlane = mfInwardPlane(2, 0);
        mWorld.mSurfaces.push_back(Surface);
        mfPaint(Rect, 6);
    }

    // Gives the floor a second set of lightmap texels of the same size as its tile, so the
    // surfaces must exist already. The data offset is read before the texels are appended and so
    // marks their first byte.
    void mfLightStyle()
    {
        const SLightRect Rect = fRectOf(0);
        SWorldFileLightStyle Style = {1, Rect.mnX, Rect.mnY, Rect.mnSize, Rect.mnSize,
                                      static_cast<int32_t>(mWorld.mLightStyleData.size())};
        mWorld.mLightStyles.push_back(Style);
        for (int n = 0; n < Rect.mnSize * Rect.mnSize; ++n)
        {
            // The level runs from 40 to 133 across the 32 columns; green and blue are fixed
            // fractions of it.
            const uint8_t nLevel = static_cast<uint8_t>(40 + (n % Rect.mnSize) * 3);
            mWorld.mLightStyleData.insert(mWorld.mLightStyleData.end(),
                                          {nLevel, static_cast<uint8_t>(nLevel * 3 / 4), static_cast<uint8_t>(nLevel / 2)});
        }
        SWorldFileSurface& Floor = mWorld.mSurfaces[0];
        Floor.mnLightStyles = 1;
        Floor.mnFirstLightStyle = 0;
    }

    // A box brush: sides -x, +x, -y, +y, -z, +z; nInner is the side facing
    // the room, drawn with nTexInfo (the others clip).
    int mfBoxBrush(const float* pMins, const float* pMaxs, int nInner, int nTexInfo, int32_t nFlags)
    {
        SWorldFileBrush Brush = {static_cast<int32_t>(mWorld.mBrushSides.size()), 6, nFlags};
        for (int nSide = 0; nSide < 6; ++nSide)
        {
            const int nAxis = nSide / 2;
            // Even sides are minimums, odd ones maximums, with normals pointing out of the box. A
            // minimum of -16 gives normal -1 and distance 16.
            const int nPlane = nSide % 2 == 0 ? mfPlane(nAxis, -1.0f, -pMins[nAxis]) : mfPlane(nAxis, 1.0f, pMaxs[nAxis]);
            mWorld.mBrushSides.push_back({nPlane, nSide == nInner ? nTexInfo : -1});
        }
        mWorld.mBrushes.push_back(Brush);
        return static_cast<int>(mWorld.mBrushes.size() - 1);
    }

    // Starts from the room grown by the wall thickness in each direction, then pulls one side back
    // to the room's face. The slabs therefore overlap at edges and corners and leave no gap. For a
    // room from 0 to 256, the minimum wall spans -16 to 0.
    void mfWallBrush(int nAxis, int nSide)
    {
        float Mins[3];
        float Maxs[3];
        for (int i = 0; i < 3; ++i)
        {
            Mins[i] = mDesc.mMins[i] - WALL_THICKNESS;
            Maxs[i] = mDesc.mMaxs[i] + WALL_THICKNESS;
        }
        if (nSide == 0)
            Maxs[nAxis] = mDesc.mMins[nAxis];
        else
            Mins[nAxis] = mDesc.mMaxs[nAxis];
        // The slab's side towards the room: +axis for the minimum wall.
        mfBoxBrush(Mins, Maxs, nAxis * 2 + (nSide == 0 ? 1 : 0), fFaceTexInfo(nAxis, nSide), CONTENTS_SOLID);
    }

    void mfFog()
    {
        float Maxs[3] = {mDesc.mMaxs[0], mDesc.mMaxs[1], mDesc.mMins[2] + FOG_DEPTH};
        SWorldFileFog Fog = {};
        fWorldSetName(Fog.mszName, mDesc.mFogEffector);
        // Side 5 is +z, the top of the fog box and its visible side. Contents of 0 keep the brush
        // from being solid.
        Fog.mnBrush = mfBoxBrush(mDesc.mMins, Maxs, 5, -1, 0);
        Fog.mnVisibleSide = 5;
        mWorld.mFogs.push_back(Fog);
    }

    static void fSetBounds(int32_t* pMins, int32_t* pMaxs, const float* pFloatMins, const float* pFloatMaxs)
    {
        for (int i = 0; i < 3; ++i)
        {
            // Rounding outwards keeps the integer box from being smaller than the real one: -0.5
            // becomes -1 and 0.5 becomes 1.
            pMins[i] = static_cast<int32_t>(std::floor(pFloatMins[i]));
            pMaxs[i] = static_cast<int32_t>(std::ceil(pFloatMaxs[i]));
        }
    }

    // Appends the faces and brushes to lists shared by the leaves and records where each run
    // starts and how long it is. The starts must be read before inserting. mnValue0 and mnValue1
    // hold the brush run.
    int mfLeaf(int nCluster, int nArea, const float* pMins, const float* pMaxs, int nContents,
               const std::vector<int32_t>& Faces, const std::vector<int32_t>& Brushes)
    {
        SWorldFileLeaf Leaf = {};
        Leaf.mnCluster = nCluster;
        Leaf.mnArea = nArea;
        fSetBounds(Leaf.mMins, Leaf.mMaxs, pMins, pMaxs);
        Leaf.mnFirstLeafFace = static_cast<int32_t>(mWorld.mLeafFaces.size());
        Leaf.mnLeafFaces = static_cast<int32_t>(Faces.size());
        mWorld.mLeafFaces.insert(mWorld.mLeafFaces.end(), Faces.begin(), Faces.end());
        Leaf.mnValue0 = static_cast<int16_t>(mWorld.mLeafBrushes.size());
        Leaf.mnValue1 = static_cast<int16_t>(Brushes.size());
        mWorld.mLeafBrushes.insert(mWorld.mLeafBrushes.end(), Brushes.begin(), Brushes.end());
        Leaf.mnContents = nContents;
        mWorld.mLeafs.push_back(Leaf);
        return static_cast<int>(mWorld.mLeafs.size() - 1);
    }

    // Returns an index because later nodes can move the array. Both children stay 0 until the
    // caller links them.
    int mfNode(int nPlane, const float* pMins, const float* pMaxs)
    {
        SWorldFileNode Node = {};
        Node.mnPlane = nPlane;
        fSetBounds(Node.mMins, Node.mMaxs, pMins, pMaxs);
        mWorld.mNodes.push_back(Node);
        return static_cast<int>(mWorld.mNodes.size() - 1);
    }

    // Leaves are stored as negative children, shifted by one so that leaf 0 becomes -1 and cannot
    // be mistaken for node 0.
    static int32_t fLeafChild(int nLeaf) { return -(nLeaf + 1); }

    // One half of the room: five nodes, one per wall around it, each with
    // the solid leaf behind its wall; the last node's front is the half's
    // empty leaf.
    int mfHalf(int nHalf, const float* pMins, const float* pMaxs, int nEmptyLeaf)
    {
        // Walls around the half: its own x wall, then y and z walls (faces 4, 5, 0, 1).
        const int Walls[5][3] = {{0, nHalf, nHalf == 0 ? 2 : 3}, {1, 0, 4}, {1, 1, 5}, {2, 0, 0}, {2, 1, 1}};
        int nFirst = -1;
        int nPrevious = -1;
        for (const auto& Wall : Walls)
        {
            // The plane faces into the room, so child 0 leads on towards the room and child 1 is
            // the solid behind the wall.
            const int nNode = mfNode(mfInwardPlane(Wall[0], Wall[1]), pMins, pMaxs);
            const int nBrush = Wall[2];
            const SWorldFileBrush& Brush = mWorld.mBrushes[nBrush];
            float Mins[3];
            float Maxs[3];
            for (int i = 0; i < 3; ++i)
            {
                // Recovers the wall's box from its side planes, which come in pairs of -axis and
                // +axis. The minimum is stored negated, so a distance of 16 reads back as -16.
                Mins[i] = -mWorld.mPlanes[mWorld.mBrushSides[Brush.mnFirstSide + i * 2].mnPlane].mfDist;
                Maxs[i] = mWorld.mPlanes[mWorld.mBrushSides[Brush.mnFirstSide + i * 2 + 1].mnPlane].mfDist;
            }
            const int nSolid = mfLeaf(-1, -1, Mins, Maxs, CONTENTS_SOLID, {}, {nBrush});
            mWorld.mNodes[nNode].mChildren[1] = fLeafChild(nSolid);
            // Each node becomes the front child of the one before; the first one is returned as
            // the entry to the half.
            if (nPrevious >= 0)
                mWorld.mNodes[nPrevious].mChildren[0] = nNode;
            else
                nFirst = nNode;
            nPrevious = nNode;
        }
        mWorld.mNodes[nPrevious].mChildren[0] = fLeafChild(nEmptyLeaf);
        return nFirst;
    }

    void mfTree()
    {
        const float fMid = (mDesc.mMins[0] + mDesc.mMaxs[0]) * 0.5f;
        float LowMaxs[3] = {fMid, mDesc.mMaxs[1], mDesc.mMaxs[2]};
        float HighMins[3] = {fMid, mDesc.mMins[1], mDesc.mMins[2]};
        std::vector<int32_t> Faces;
        for (size_t i = 0; i < mWorld.mSurfaces.size(); ++i)
            Faces.push_back(static_cast<int32_t>(i));
        std::vector<int32_t> Brushes;
        if (!mWorld.mFogs.empty())
            Brushes.push_back(mWorld.mFogs[0].mnBrush);
        // The empty leaves are made first, so leaf numbers 0 and 1 equal their clusters. Both list
        // every surface and the fog brush, whichever half those lie in.
        const int nLow = mfLeaf(0, 0, mDesc.mMins, LowMaxs, 0, Faces, Brushes);
        const int nHigh = mfLeaf(1, 0, HighMins, mDesc.mMaxs, 0, Faces, Brushes);
        // Created before the halves so that the root is node 0. Its normal is +x, so the front
        // child is the upper half; the high half fills nodes 1 to 5 and the low half 6 to 10.
        const int nRoot = mfNode(mfPlane(0, 1.0f, fMid), mDesc.mMins, mDesc.mMaxs);
        const int nFront = mfHalf(1, HighMins, mDesc.mMaxs, nHigh);
        const int nBack = mfHalf(0, mDesc.mMins, LowMaxs, nLow);
        mWorld.mNodes[nRoot].mChildren[0] = nFront;
        mWorld.mNodes[nRoot].mChildren[1] = nBack;
    }

    void mfModel()
    {
        SWorldFileModel World = {};
        for (int i = 0; i < 3; ++i)
        {
            World.mMins[i] = mDesc.mMins[i];
            World.mMaxs[i] = mDesc.mMaxs[i];
        }
        World.mnSurfaces = static_cast<int32_t>(mWorld.mSurfaces.size());
        mWorld.mModels.push_back(World);
    }

    // Both clusters see and hear each other, so nothing is culled between the halves.
    void mfVisibility()
    {
        mWorld.mVisibility.mnClusters = 2;
        mWorld.mVisibility.mVisible = {fWorldAllVisibleRow(2), fWorldAllVisibleRow(2)};
        mWorld.mVisibility.mHearable = {fWorldAllVisibleRow(2), fWorldAllVisibleRow(2)};
    }

    void mfGrid()
    {
        int Counts[3];
        // The counts come from the model's bounds, so mfModel must have run.
        fWorldGridCounts(mWorld.mModels[0], Counts);
        for (int z = 0; z < Counts[2]; ++z)
        {
            for (int n = 0; n < Counts[0] * Counts[1]; ++n)
            {
                // Ambient light depends on the height layer alone: 40 in the lowest, 56 in the
                // next.
                const uint8_t nAmbient = static_cast<uint8_t>(40 + 16 * z);
                mWorld.mGridPoints.push_back({{nAmbient, nAmbient, static_cast<uint8_t>(nAmbient + 8)},
                                              {200, 180, 150},
                                              {static_cast<uint8_t>(32 + n % 8), 96}});
            }
        }
    }

    // Places the player start a quarter of the way along x and the light in the middle. In a room
    // from 0 to 256 the start is at 64, clear of the tree's splitting plane at 128.
    std::string mfDefaultEntities() const
    {
        const float fCx = (mDesc.mMins[0] + mDesc.mMaxs[0]) * 0.5f;
        const float fCy = (mDesc.mMins[1] + mDesc.mMaxs[1]) * 0.5f;
        char szText[512];
        std::snprintf(szText, sizeof(szText),
                      "{\n\"classname\" \"worldspawn\"\n\"message\" \"Box room\"\n}\n"
                      "{\n\"classname\" \"info_player_start\"\n\"origin\" \"%g %g %g\"\n\"angle\" \"0\"\n}\n"
                      "{\n\"classname\" \"light\"\n\"origin\" \"%g %g %g\"\n\"light\" \"300\"\n}\n",
                      (mDesc.mMins[0] + fCx) * 0.5f, fCy, mDesc.mMins[2] + 40.0f, fCx, fCy, mDesc.mMaxs[2] - 32.0f);
        return szText;
    }

    const SBoxRoomDesc& mDesc;
    SWorldPackDesc mWorld;
};
}  // namespace

SWorldPackDesc fWorldBoxRoom(const SBoxRoomDesc& Desc) { return CBoxRoomBuilder(Desc).mfBuild(); }
