/*
 * Builds a test level of rooms on an x/y grid, joined by tunnels, and returns it with a record of
 * where its rooms, doors and surfaces ended up. Layout comes first, because the surface, tree,
 * visibility and entity steps all read the room and door lists it fills. Each quad or patch takes
 * a lightmap rectangle and a texture info as it is appended to the shared pack, so the order of
 * calls fixes the surface numbers. The box tree is then built from the empty boxes, and
 * visibility, light grid and entity text follow. The grid needs at least one room, since several
 * steps read room 0 without a check.
 */
#include "tools/world/LargeLevelWorld.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>

#include "tools/world/WorldBoxBsp.h"

namespace
{
constexpr int RECT_TEXELS = 16;
// The division assumes that the page size is a multiple of RECT_TEXELS, so that rectangles tile a
// page without a remainder.
constexpr int RECTS_PER_ROW = WORLD_LIGHTMAP_SIZE / RECT_TEXELS;
constexpr int RECTS_PER_PAGE = RECTS_PER_ROW * RECTS_PER_ROW;
constexpr float CRATE_SIZE = 64.0f;
constexpr float PATCH_HALF = 32.0f;
constexpr float PATCH_BULGE = 24.0f;
constexpr int SKY_TEXINFO_FLAG = 0x4;

// One lightmap rectangle: its page and the texel position of its low corner in that page. Its size
// is always RECT_TEXELS squared.
struct SRect
{
    int mnPage, mnX, mnY;
};

// Holds the level under construction. An instance serves for one build, because mfBuild moves the
// result out at the end.
class CLargeLevelBuilder
{
public:
    explicit CLargeLevelBuilder(const SLargeLevelDesc& Desc) : mDesc(Desc) {}

    // The order matters. World surfaces come before crates so that they form one run from 0, the
    // world model must be model 0, and the fog brush must exist before the tree is built because
    // the tree input refers to it by number.
    SLargeLevel mfBuild()
    {
        mfLayout();
        for (size_t k = 0; k < mLevel.mRooms.size(); ++k)
            mfRoomSurfaces(static_cast<int>(k));
        // Tunnel surfaces follow all room surfaces, and patches follow the tunnels. Door is taken
        // by non-const reference because its first surface number is written back.
        for (SLargeLevelDoor& Door : mLevel.mDoors)
            mfTunnelSurfaces(Door);
        for (int nRoom : mDesc.mPatchRooms)
            if (nRoom >= 0 && nRoom < static_cast<int>(mLevel.mRooms.size()))
                mfPatch(nRoom);
        // Taken before any crate is made, so the count covers only rooms, tunnels and patches. The
        // world model and the tree input both use it.
        mLevel.mnWorldSurfaces = static_cast<int>(mPack().mSurfaces.size());
        mfLightStyles();
        SWorldBspInput Bsp;
        mfFog(Bsp);
        mfWorldModel();
        for (int n = 1; n <= mDesc.mnSubmodels; ++n)
            mfCrate(n);
        Bsp.mBounds = mfOuterBounds();
        for (const SLargeLevelRoom& Room : mLevel.mRooms)
            Bsp.mEmpty.push_back({fBox(Room.mMins, Room.mMaxs), Room.mnCluster, 0});
        // A tunnel has no cluster of its own: it joins that of its low room. The cluster count
        // therefore stays equal to the room count, which mfVisibility relies on.
        for (const SLargeLevelDoor& Door : mLevel.mDoors)
            Bsp.mEmpty.push_back({fBox(Door.mMins, Door.mMaxs), Door.mnRooms[0], 0});
        Bsp.mnWorldSurfaces = mLevel.mnWorldSurfaces;
        fWorldBuildBoxBsp(mPack(), Bsp);
        mfFogBrushNotFirst();
        mfVisibility();
        mfGrid();
        mfEntities();
        // mLevel is a member, so without the explicit move the whole pack would be copied.
        return std::move(mLevel);
    }

private:
    // Shorthand for the pack inside mLevel. References to elements of its vectors last only until
    // the next append to the same vector.
    SWorldPackDesc& mPack() { return mLevel.mPack; }

    static SWorldBox fBox(const float* pMins, const float* pMaxs)
    {
        SWorldBox Box;
        std::copy(pMins, pMins + 3, Box.mMins);
        std::copy(pMaxs, pMaxs + 3, Box.mMaxs);
        return Box;
    }

    // Row by row, x fastest: with 3 rooms along x, cell (1, 2) is room 7. mfLayout appends rooms
    // in the same order, so this number is both the index in mRooms and the cluster.
    int mfRoomIndex(int i, int j) const { return j * mDesc.mnRoomsX + i; }

    // Rooms start at the origin and repeat every room size plus wall thickness. With rooms 512
    // wide and walls 16 thick, the second room spans 528 to 1040, and the gap of 16 is the length
    // of the tunnel.
    void mfLayout()
    {
        for (int j = 0; j < mDesc.mnRoomsY; ++j)
        {
            for (int i = 0; i < mDesc.mnRoomsX; ++i)
            {
                SLargeLevelRoom Room = {};
                const int Cell[2] = {i, j};
                for (int a = 0; a < 2; ++a)
                {
                    Room.mMins[a] = Cell[a] * (mDesc.mRoomSize[a] + mDesc.mfWallThickness);
                    Room.mMaxs[a] = Room.mMins[a] + mDesc.mRoomSize[a];
                }
                Room.mMins[2] = 0.0f;
                Room.mMaxs[2] = mDesc.mRoomSize[2];
                for (int a = 0; a < 3; ++a)
                    Room.mCenter[a] = (Room.mMins[a] + Room.mMaxs[a]) * 0.5f;
                Room.mnCluster = mfRoomIndex(i, j);
                Room.mnPatchSurface = -1;
                mLevel.mRooms.push_back(Room);
            }
        }
        // Second pass, because a door reads the bounds of both its rooms. Each room links only to
        // its higher neighbours, so no pair gets two doors. A 2 x 2 grid gives 0-1, 0-2, 1-3 and
        // 2-3.
        for (int j = 0; j < mDesc.mnRoomsY; ++j)
        {
            for (int i = 0; i < mDesc.mnRoomsX; ++i)
            {
                if (i + 1 < mDesc.mnRoomsX)
                    mfDoor(mfRoomIndex(i, j), mfRoomIndex(i + 1, j), 0);
                if (j + 1 < mDesc.mnRoomsY)
                    mfDoor(mfRoomIndex(i, j), mfRoomIndex(i, j + 1), 1);
            }
        }
    }

    // A tunnel along nAxis (0 x, 1 y) from room nLow to room nHigh.
    void mfDoor(int nLow, int nHigh, int nAxis)
    {
        const SLargeLevelRoom& Low = mLevel.mRooms[nLow];
        const SLargeLevelRoom& High = mLevel.mRooms[nHigh];
        const int nAcross = 1 - nAxis;
        SLargeLevelDoor Door = {};
        // Copied, not recomputed: mfDoorInWall and mfTunnelSurfaces find the door's axis by
        // comparing this value with the low room's maximum for exact equality.
        Door.mMins[nAxis] = Low.mMaxs[nAxis];
        Door.mMaxs[nAxis] = High.mMins[nAxis];
        // The low room's centre serves for both ends, since rooms joined along one axis share
        // their extent on the other.
        Door.mMins[nAcross] = Low.mCenter[nAcross] - mDesc.mDoorSize[0] * 0.5f;
        Door.mMaxs[nAcross] = Low.mCenter[nAcross] + mDesc.mDoorSize[0] * 0.5f;
        Door.mMins[2] = 0.0f;
        Door.mMaxs[2] = mDesc.mDoorSize[1];
        Door.mnRooms[0] = nLow;
        Door.mnRooms[1] = nHigh;
        mLevel.mDoors.push_back(Door);
    }

    // The texture info of an effector projected along the plane of a face
    // whose normal lies on nAxis.
    int mfTexInfo(const std::string& Name, int nAxis, int nFlags = 0)
    {
        // One entry for each pair of name and axis, as the projection depends on the axis. A wall
        // effector used on both wall directions therefore takes two texture infos.
        const auto Key = std::make_pair(Name, nAxis);
        auto Found = mTexInfos.find(Key);
        if (Found != mTexInfos.end())
            return Found->second;
        SWorldFileTexInfo Info = {};
        // S runs along y for walls facing x, and along x for everything else. T runs along y on
        // floors and ceilings and down z on walls. The vectors have unit length, so S and T
        // advance by one for each world unit.
        const int nS = nAxis == 2 ? 0 : nAxis == 0 ? 1 : 0;
        Info.mVecs[0][nS] = 1.0f;
        if (nAxis == 2)
            Info.mVecs[1][1] = 1.0f;
        else
            Info.mVecs[1][2] = -1.0f;
        Info.mnFlags = nFlags;
        fWorldSetName(Info.mszName, Name);
        mPack().mTexInfos.push_back(Info);
        const int nIndex = static_cast<int>(mPack().mTexInfos.size() - 1);
        mTexInfos[Key] = nIndex;
        return nIndex;
    }

    // Hands out the next free rectangle, filling a page row by row, and paints it. If a page were
    // 128 texels wide it would hold 8 x 8 rectangles, and number 77 would land on page 1 at x 80,
    // y 16. Rectangles are never shared or given back.
    SRect mfNewRect(int nSeed)
    {
        const int n = mnRects++;
        const SRect Rect = {n / RECTS_PER_PAGE, (n % RECTS_PER_ROW) * RECT_TEXELS,
                            ((n % RECTS_PER_PAGE) / RECTS_PER_ROW) * RECT_TEXELS};
        // Lighting grows by whole pages as a rectangle first needs them, and texels not yet handed
        // out stay zero.
        const size_t nNeeded = static_cast<size_t>(Rect.mnPage + 1) * WORLD_LIGHTMAP_BYTES;
        if (mPack().mLighting.size() < nNeeded)
            mPack().mLighting.resize(nNeeded, 0);
        for (int y = 0; y < RECT_TEXELS; ++y)
        {
            for (int x = 0; x < RECT_TEXELS; ++x)
            {
                uint8_t* p = &mPack().mLighting[static_cast<size_t>(Rect.mnPage) * WORLD_LIGHTMAP_BYTES +
                                                ((Rect.mnY + y) * WORLD_LIGHTMAP_SIZE + Rect.mnX + x) * 3];
                // A ramp along x from 80 to 170. The seed takes at most 36 from green and 40 from
                // blue, so the smallest value is 40 and no byte wraps. The differing tints make
                // neighbouring rooms distinguishable.
                const int nLevel = 80 + x * 6;
                p[0] = static_cast<uint8_t>(nLevel);
                p[1] = static_cast<uint8_t>(nLevel - 12 * (nSeed % 4));
                p[2] = static_cast<uint8_t>(nLevel - 20 * (nSeed % 3));
            }
        }
        return Rect;
    }

    // fU and fV run from 0 to 1 across the lightmap rectangle. The texture info must already be in
    // the pack, because the texture coordinates are the dot products of the position with its two
    // vectors.
    SWorldFileVertex mfVertex(const float* pPos, const float* pNormal, int nTexInfo, const SRect& Rect, float fU,
                              float fV)
    {
        SWorldFileVertex Vertex = {};
        const SWorldFileTexInfo& Info = mPack().mTexInfos[nTexInfo];
        for (int i = 0; i < 3; ++i)
        {
            Vertex.mXyz[i] = pPos[i];
            Vertex.mNormal[i] = pNormal[i];
            Vertex.mSt[0] += pPos[i] * Info.mVecs[0][i];
            Vertex.mSt[1] += pPos[i] * Info.mVecs[1][i];
        }
        // The half texel offset and the span of 15 put the edges on the centres of the first and
        // last texels. For a rectangle at x 16 that is 16.5 to 31.5, so filtering does not blend
        // in the neighbouring rectangle.
        const float fSpan = static_cast<float>(RECT_TEXELS - 1);
        Vertex.mLightSt[0] = (Rect.mnX + 0.5f + fU * fSpan) / WORLD_LIGHTMAP_SIZE;
        Vertex.mLightSt[1] = (Rect.mnY + 0.5f + fV * fSpan) / WORLD_LIGHTMAP_SIZE;
        Vertex.mColor[0] = Vertex.mColor[1] = Vertex.mColor[2] = Vertex.mColor[3] = 255;
        return Vertex;
    }

    static void fSetLightmap(SWorldFileSurface& Surface, const SRect& Rect)
    {
        Surface.mnLightmap = Rect.mnPage;
        Surface.mnLightmapX = Rect.mnX;
        Surface.mnLightmapY = Rect.mnY;
        Surface.mnLightmapWidth = RECT_TEXELS;
        Surface.mnLightmapHeight = RECT_TEXELS;
    }

    // A planar quad over the box (flat on nAxis) facing nFacing (+1 or -1)
    // along it; its surface number.
    int mfQuad(const SWorldBox& Box, int nAxis, float fFacing, int nTexInfo, int nSeed, int nFog = -1)
    {
        // The two in-plane axes follow nAxis cyclically: a face on y has U along z and V along x.
        // Corners, lightmap origin and lightmap vectors all use this pairing and must change
        // together.
        const int nU = (nAxis + 1) % 3;
        const int nV = (nAxis + 2) % 3;
        float Normal[3] = {};
        Normal[nAxis] = fFacing;
        const SRect Rect = mfNewRect(nSeed);
        SWorldFileSurface Surface = {};
        Surface.mnTexInfo = nTexInfo;
        Surface.mnFog = nFog;
        Surface.mnType = WORLD_SURF_PLANAR;
        Surface.mnFirstVertex = static_cast<int32_t>(mPack().mVertexes.size());
        Surface.mnVertexes = 4;
        Surface.mnFirstIndex = static_cast<int32_t>(mPack().mIndexes.size());
        Surface.mnIndexes = 6;
        fSetLightmap(Surface, Rect);
        // The corner order depends on the facing, which lets the same six indexes below serve both
        // directions.
        const float(*Corners)[2] = fWorldQuadCorners(fFacing);
        for (int k = 0; k < 4; ++k)
        {
            const float* Corner = Corners[k];
            float Pos[3];
            // The box is flat on nAxis, so its minimum and maximum are equal there and either
            // would do.
            Pos[nAxis] = Box.mMins[nAxis];
            Pos[nU] = Corner[0] == 0 ? Box.mMins[nU] : Box.mMaxs[nU];
            Pos[nV] = Corner[1] == 0 ? Box.mMins[nV] : Box.mMaxs[nV];
            mPack().mVertexes.push_back(mfVertex(Pos, Normal, nTexInfo, Rect, Corner[0], Corner[1]));
        }
        // Indexes count from the surface's own first vertex, not from the start of the vertex
        // array.
        for (int32_t n : {0, 1, 2, 0, 2, 3})
            mPack().mIndexes.push_back(n);
        Surface.mLightmapOrigin[nAxis] = Box.mMins[nAxis];
        Surface.mLightmapOrigin[nU] = Box.mMins[nU];
        Surface.mLightmapOrigin[nV] = Box.mMins[nV];
        // Lightmap texels for each world unit: 15 / 512 for a side of 512, which matches the span
        // used for the vertices. The lower bound of 1 avoids a division by zero on a piece without
        // width.
        Surface.mLightmapS[nU] = (RECT_TEXELS - 1) / std::max(1.0f, Box.mMaxs[nU] - Box.mMins[nU]);
        Surface.mLightmapT[nV] = (RECT_TEXELS - 1) / std::max(1.0f, Box.mMaxs[nV] - Box.mMins[nV]);
        std::copy(Normal, Normal + 3, Surface.mNormal);
        // The distance is measured along the normal, hence the sign: a ceiling at z 256 facing
        // down has distance -256.
        Surface.mnPlane = fWorldAxialPlane(mPack(), nAxis, fFacing, fFacing * Box.mMins[nAxis]);
        mPack().mSurfaces.push_back(Surface);
        return static_cast<int>(mPack().mSurfaces.size() - 1);
    }

    // The face of a box on one side of an axis, flattened.
    static SWorldBox fFace(const SWorldBox& Box, int nAxis, bool bMax)
    {
        SWorldBox Face = Box;
        const float fAt = bMax ? Box.mMaxs[nAxis] : Box.mMins[nAxis];
        Face.mMins[nAxis] = Face.mMaxs[nAxis] = fAt;
        return Face;
    }

    // The door that opens the given wall of a room, or null for a closed wall. The low room has
    // the door in its maximum wall and the high room in its minimum wall, so one record answers
    // for both sides.
    const SLargeLevelDoor* mfDoorInWall(int nRoom, int nAxis, bool bMax) const
    {
        for (const SLargeLevelDoor& Door : mLevel.mDoors)
        {
            const SLargeLevelRoom& Low = mLevel.mRooms[Door.mnRooms[0]];
            const bool bAlong = Door.mMins[nAxis] == Low.mMaxs[nAxis];
            if (!bAlong)
                continue;
            if ((bMax && Door.mnRooms[0] == nRoom) || (!bMax && Door.mnRooms[1] == nRoom))
                return &Door;
        }
        return nullptr;
    }

    // Emits the floor, the ceiling and then the walls -x, +x, -y, +y, all facing inwards. A closed
    // wall is one quad and a wall with a door is three, so a room with two doors has 10 surfaces.
    void mfRoomSurfaces(int nRoom)
    {
        SLargeLevelRoom& Room = mLevel.mRooms[nRoom];
        const SWorldBox Box = fBox(Room.mMins, Room.mMaxs);
        const bool bFog = !mDesc.mFogEffector.empty() && nRoom == mDesc.mnFogRoom;
        // The floor number is kept because mfLightStyles looks up its lightmap rectangle through
        // it. Fog index 0 is the single fog record that mfFog adds later.
        Room.mnFloorSurface = mfQuad(fFace(Box, 2, false), 2, 1.0f, mfTexInfo(mDesc.mFloorEffector, 2), nRoom,
                                     bFog ? 0 : -1);
        const int nCeiling = nRoom == mDesc.mnSkyRoom ? mfTexInfo(mDesc.mSkyEffector, 2, SKY_TEXINFO_FLAG)
                                                      : mfTexInfo(mDesc.mCeilingEffector, 2);
        mfQuad(fFace(Box, 2, true), 2, -1.0f, nCeiling, nRoom);
        for (int nAxis = 0; nAxis < 2; ++nAxis)
        {
            for (bool bMax : {false, true})
            {
                const SWorldBox Wall = fFace(Box, nAxis, bMax);
                const float fFacing = bMax ? -1.0f : 1.0f;
                const int nTexInfo = mfTexInfo(mDesc.mWallEffector, nAxis);
                const SLargeLevelDoor* pDoor = mfDoorInWall(nRoom, nAxis, bMax);
                if (!pDoor)
                {
                    mfQuad(Wall, nAxis, fFacing, nTexInfo, nRoom);
                    continue;
                }
                // Three quads around the opening: beside it on each side, above it.
                const int nAcross = 1 - nAxis;
                // For a wall from 0 to 512 and 256 high with a door 96 wide and 128 high, Left
                // covers 0 to 208, Right 304 to 512, and Above 208 to 304 from z 128 up.
                SWorldBox Left = Wall, Right = Wall, Above = Wall;
                Left.mMaxs[nAcross] = pDoor->mMins[nAcross];
                Right.mMins[nAcross] = pDoor->mMaxs[nAcross];
                Above.mMins[nAcross] = pDoor->mMins[nAcross];
                Above.mMaxs[nAcross] = pDoor->mMaxs[nAcross];
                Above.mMins[2] = pDoor->mMaxs[2];
                for (const SWorldBox& Piece : {Left, Right, Above})
                    mfQuad(Piece, nAxis, fFacing, nTexInfo, nRoom);
            }
        }
    }

    // Four quads facing into the tunnel: floor, ceiling and two sides. The ends stay open, where
    // the room walls leave their openings. The four are consecutive, so mnFirstSurface locates
    // them all.
    void mfTunnelSurfaces(SLargeLevelDoor& Door)
    {
        const SWorldBox Box = fBox(Door.mMins, Door.mMaxs);
        const int nAlong = Door.mMins[0] == mLevel.mRooms[Door.mnRooms[0]].mMaxs[0] ? 0 : 1;
        const int nAcross = 1 - nAlong;
        const int nSeed = Door.mnRooms[0];
        Door.mnFirstSurface = mfQuad(fFace(Box, 2, false), 2, 1.0f, mfTexInfo(mDesc.mDoorEffector, 2), nSeed);
        mfQuad(fFace(Box, 2, true), 2, -1.0f, mfTexInfo(mDesc.mDoorEffector, 2), nSeed);
        mfQuad(fFace(Box, nAcross, false), nAcross, 1.0f, mfTexInfo(mDesc.mDoorEffector, nAcross), nSeed);
        mfQuad(fFace(Box, nAcross, true), nAcross, -1.0f, mfTexInfo(mDesc.mDoorEffector, nAcross), nSeed);
    }

    // Adds nine control points, level except for the raised middle one. A patch has no indexes,
    // only its width and height in points.
    void mfPatch(int nRoom)
    {
        SLargeLevelRoom& Room = mLevel.mRooms[nRoom];
        const SRect Rect = mfNewRect(nRoom + 7);
        const float Up[3] = {0.0f, 0.0f, 1.0f};
        const int nTexInfo = mfTexInfo(mDesc.mPatchEffector, 2);
        SWorldFileSurface Surface = {};
        Surface.mnTexInfo = nTexInfo;
        Surface.mnFog = !mDesc.mFogEffector.empty() && nRoom == mDesc.mnFogRoom ? 0 : -1;
        Surface.mnType = WORLD_SURF_PATCH;
        Surface.mnFirstVertex = static_cast<int32_t>(mPack().mVertexes.size());
        Surface.mnVertexes = 9;
        Surface.mnPatchWidth = 3;
        Surface.mnPatchHeight = 3;
        fSetLightmap(Surface, Rect);
        // Off the centre, where the crates stand.
        const float fCx = Room.mCenter[0] - mDesc.mRoomSize[0] * 0.25f;
        const float fCy = Room.mCenter[1];
        // One unit above the floor, so that the level outer points do not lie in the plane of the
        // floor quad.
        const float fFloor = Room.mMins[2] + 1.0f;
        for (int j = 0; j < 3; ++j)
        {
            for (int i = 0; i < 3; ++i)
            {
                const float Pos[3] = {fCx + (i - 1) * PATCH_HALF, fCy + (j - 1) * PATCH_HALF,
                                      fFloor + (i == 1 && j == 1 ? PATCH_BULGE : 0.0f)};
                mPack().mVertexes.push_back(mfVertex(Pos, Up, nTexInfo, Rect, i * 0.5f, j * 0.5f));
            }
        }
        const float Mins[3] = {fCx - PATCH_HALF, fCy - PATCH_HALF, fFloor};
        const float Maxs[3] = {fCx + PATCH_HALF, fCy + PATCH_HALF, fFloor + PATCH_BULGE};
        // For a patch these two fields carry the bounds of its control points, not lightmap
        // vectors as in mfQuad.
        std::copy(Mins, Mins + 3, Surface.mLightmapS);
        std::copy(Maxs, Maxs + 3, Surface.mLightmapT);
        std::copy(Up, Up + 3, Surface.mNormal);
        Surface.mnPlane = fWorldAxialPlane(mPack(), 2, 1.0f, Room.mMins[2]);
        mPack().mSurfaces.push_back(Surface);
        Room.mnPatchSurface = static_cast<int>(mPack().mSurfaces.size() - 1);
        ++mLevel.mnPatches;
    }

    // Gives the floors of the listed rooms a second light layer over the same rectangle as their
    // lightmap. It needs the floor surfaces to exist.
    void mfLightStyles()
    {
        for (size_t n = 0; n < mDesc.mLightStyleRooms.size(); ++n)
        {
            const int nRoom = mDesc.mLightStyleRooms[n];
            if (nRoom < 0 || nRoom >= static_cast<int>(mLevel.mRooms.size()))
                continue;
            SWorldFileSurface& Floor = mPack().mSurfaces[mLevel.mRooms[nRoom].mnFloorSurface];
            // The style number follows the position in the list, so a skipped entry still uses one
            // up: with the second of three rooms out of range, the styles are 1 and 3. The last
            // field is the byte offset of the texels, read before they are appended.
            const SWorldFileLightStyle Style = {static_cast<int32_t>(n + 1), Floor.mnLightmapX, Floor.mnLightmapY,
                                                RECT_TEXELS, RECT_TEXELS,
                                                static_cast<int32_t>(mPack().mLightStyleData.size())};
            Floor.mnLightStyles = 1;
            Floor.mnFirstLightStyle = static_cast<int32_t>(mPack().mLightStyles.size());
            mPack().mLightStyles.push_back(Style);
            for (int t = 0; t < RECT_TEXELS * RECT_TEXELS; ++t)
            {
                // Red runs from 32 to 92 along x. Each style adds 16 x 16 x 3 = 768 bytes.
                const uint8_t nLevel = static_cast<uint8_t>(32 + (t % RECT_TEXELS) * 4);
                mPack().mLightStyleData.insert(mPack().mLightStyleData.end(),
                                               {nLevel, static_cast<uint8_t>(nLevel / 2), static_cast<uint8_t>(nLevel / 4)});
            }
        }
    }

    // Makes the fog brush and its record, and lists the brush under the cluster of its room for
    // the tree builder.
    void mfFog(SWorldBspInput& rBsp)
    {
        // Done before the early return, so the tree input has one list for each cluster even
        // without fog.
        rBsp.mClusterBrushes.resize(mLevel.mRooms.size());
        if (mDesc.mFogEffector.empty() || mDesc.mnFogRoom < 0 || mDesc.mnFogRoom >= static_cast<int>(mLevel.mRooms.size()))
            return;
        const SLargeLevelRoom& Room = mLevel.mRooms[mDesc.mnFogRoom];
        SWorldBox Box = fBox(Room.mMins, Room.mMaxs);
        Box.mMaxs[2] = Box.mMins[2] + mDesc.mfFogDepth;
        SWorldFileFog Fog = {};
        fWorldSetName(Fog.mszName, mDesc.mFogEffector);
        Fog.mnBrush = fWorldBoxBrush(mPack(), Box, 0);
        Fog.mnVisibleSide = 5;
        mPack().mFogs.push_back(Fog);
        rBsp.mClusterBrushes[Room.mnCluster].push_back(Fog.mnBrush);
    }

    // A fog record whose brush is brush 0 reads as no volume (entry 0 of the
    // world's fog array holds brush 0): the fog brush, made before the
    // solid ones, trades places with the last brush.
    void mfFogBrushNotFirst()
    {
        std::vector<SWorldFileBrush>& Brushes = mPack().mBrushes;
        const int32_t nLast = static_cast<int32_t>(Brushes.size()) - 1;
        if (mPack().mFogs.empty() || mPack().mFogs[0].mnBrush != 0 || nLast < 1)
            return;
        std::swap(Brushes[0], Brushes[size_t(nLast)]);
        // The leaves refer to brushes by number, so both numbers must be exchanged here as well.
        // With 40 brushes, 0 becomes 39 and 39 becomes 0, and the others keep their place.
        for (int32_t& nBrush : mPack().mLeafBrushes)
            nBrush = nBrush == 0 ? nLast : nBrush == nLast ? 0 : nBrush;
        mPack().mFogs[0].mnBrush = nLast;
    }

    // The bounds of all rooms, grown by one wall thickness so that solid space surrounds the
    // outermost rooms.
    SWorldBox mfOuterBounds() const
    {
        SWorldBox Box = fBox(mLevel.mRooms[0].mMins, mLevel.mRooms[0].mMaxs);
        for (const SLargeLevelRoom& Room : mLevel.mRooms)
        {
            for (int a = 0; a < 3; ++a)
            {
                Box.mMins[a] = std::min(Box.mMins[a], Room.mMins[a]);
                Box.mMaxs[a] = std::max(Box.mMaxs[a], Room.mMaxs[a]);
            }
        }
        for (int a = 0; a < 3; ++a)
        {
            Box.mMins[a] -= mDesc.mfWallThickness;
            Box.mMaxs[a] += mDesc.mfWallThickness;
        }
        return Box;
    }

    void mfWorldModel()
    {
        const SWorldBox Bounds = mfOuterBounds();
        SWorldFileModel World = {};
        for (int a = 0; a < 3; ++a)
        {
            // Takes the wall thickness off again, so the model's bounds enclose just the rooms.
            // mfGrid derives its point counts from these bounds.
            World.mMins[a] = Bounds.mMins[a] + mDesc.mfWallThickness;
            World.mMaxs[a] = Bounds.mMaxs[a] - mDesc.mfWallThickness;
        }
        World.mnSurfaces = mLevel.mnWorldSurfaces;
        mPack().mModels.push_back(World);
    }

    // Crate models count from 1, as model 0 is the world, and go to the rooms in turn. With 4
    // rooms, model 5 returns to room 0 and stands in the same place as model 1.
    void mfCrate(int nModel)
    {
        const SLargeLevelRoom& Room = mLevel.mRooms[(nModel - 1) % mLevel.mRooms.size()];
        SWorldBox Box;
        for (int a = 0; a < 2; ++a)
        {
            Box.mMins[a] = Room.mCenter[a] - CRATE_SIZE * 0.5f;
            Box.mMaxs[a] = Room.mCenter[a] + CRATE_SIZE * 0.5f;
        }
        Box.mMins[2] = Room.mMins[2];
        Box.mMaxs[2] = Room.mMins[2] + CRATE_SIZE;
        SWorldFileModel Model = {};
        std::copy(Box.mMins, Box.mMins + 3, Model.mMins);
        std::copy(Box.mMaxs, Box.mMaxs + 3, Model.mMaxs);
        Model.mnFirstSurface = static_cast<int32_t>(mPack().mSurfaces.size());
        // The facing is opposite to that of a room: the maximum side faces up its axis, because a
        // crate is seen from outside.
        for (int nAxis = 0; nAxis < 3; ++nAxis)
            for (bool bMax : {false, true})
                mfQuad(fFace(Box, nAxis, bMax), nAxis, bMax ? 1.0f : -1.0f, mfTexInfo(mDesc.mCrateEffector, nAxis),
                       nModel);
        Model.mnSurfaces = 6;
        mPack().mModels.push_back(Model);
    }

    // A room sees itself and the rooms one door away, and hears up to two doors away. For three
    // rooms in a row, the row of room 0 is 3 for sight and 7 for hearing.
    void mfVisibility()
    {
        const int nRooms = static_cast<int>(mLevel.mRooms.size());
        std::vector<std::vector<int>> Neighbours(nRooms);
        for (const SLargeLevelDoor& Door : mLevel.mDoors)
        {
            Neighbours[Door.mnRooms[0]].push_back(Door.mnRooms[1]);
            Neighbours[Door.mnRooms[1]].push_back(Door.mnRooms[0]);
        }
        SWorldVisibilityDesc& Vis = mPack().mVisibility;
        Vis.mnClusters = nRooms;
        for (int k = 0; k < nRooms; ++k)
        {
            TWorldVisRow Visible(fWorldVisRowBytes(nRooms), 0);
            TWorldVisRow Hearable(fWorldVisRowBytes(nRooms), 0);
            // One bit for each cluster, lowest first: cluster 10 is bit 2 of byte 1. Setting a bit
            // twice does no harm, which matters because a neighbour's list leads back to the room
            // itself.
            auto fSet = [](TWorldVisRow& Row, int n) { Row[n / 8] |= static_cast<uint8_t>(1 << (n % 8)); };
            fSet(Visible, k);
            fSet(Hearable, k);
            for (int nNear : Neighbours[k])
            {
                fSet(Visible, nNear);
                fSet(Hearable, nNear);
                for (int nFar : Neighbours[nNear])
                    fSet(Hearable, nFar);
            }
            Vis.mVisible.push_back(Visible);
            Vis.mHearable.push_back(Hearable);
        }
    }

    // Fills the light grid with x fastest, then y, then z. It needs the world model in place as
    // model 0.
    void mfGrid()
    {
        int Counts[3];
        fWorldGridCounts(mPack().mModels[0], Counts);
        for (int z = 0; z < Counts[2]; ++z)
        {
            for (int y = 0; y < Counts[1]; ++y)
            {
                for (int x = 0; x < Counts[0]; ++x)
                {
                    // Ambient light repeats every four layers with the values 32, 56, 80 and 104.
                    const uint8_t nAmbient = static_cast<uint8_t>(32 + 24 * (z % 4));
                    mPack().mGridPoints.push_back({{nAmbient, static_cast<uint8_t>(nAmbient + 8), nAmbient},
                                                   {static_cast<uint8_t>(160 + x % 64), 150, 120},
                                                   {static_cast<uint8_t>(x * 16), static_cast<uint8_t>(64 + y * 8)}});
                }
            }
        }
    }

    // Writes the entity text: worldspawn first, then the player start in room 0, then one light
    // for each room, 32 units below its ceiling.
    void mfEntities()
    {
        std::string Text = "{\n\"classname\" \"worldspawn\"\n\"message\" \"Rooms and doors\"\n}\n";
        char szLine[256];
        const SLargeLevelRoom& First = mLevel.mRooms[0];
        // The start is 64 units in from the -x wall. In a room 512 wide, a patch begins at 96 and
        // a crate at 224, so it stands clear of both.
        std::snprintf(szLine, sizeof(szLine),
                      "{\n\"classname\" \"info_player_start\"\n\"origin\" \"%g %g %g\"\n\"angle\" \"0\"\n}\n",
                      First.mMins[0] + 64.0f, First.mCenter[1], First.mMins[2] + 40.0f);
        Text += szLine;
        for (const SLargeLevelRoom& Room : mLevel.mRooms)
        {
            std::snprintf(szLine, sizeof(szLine), "{\n\"classname\" \"light\"\n\"origin\" \"%g %g %g\"\n\"light\" \"300\"\n}\n",
                          Room.mCenter[0], Room.mCenter[1], Room.mMaxs[2] - 32.0f);
            Text += szLine;
        }
        mPack().mObjects = Text;
    }

    // A reference, so the description must outlive the builder. fWorldLargeLevel ensures this by
    // finishing the build within a single expression.
    const SLargeLevelDesc& mDesc;
    SLargeLevel mLevel;
    // Maps effector name and face axis to the index in the pack's texture infos.
    std::map<std::pair<std::string, int>, int> mTexInfos;
    // Rectangles handed out so far, which is also the number of the next one.
    int mnRects = 0;
};
}  // namespace

SLargeLevel fWorldLargeLevel(const SLargeLevelDesc& Desc) { return CLargeLevelBuilder(Desc).mfBuild(); }
