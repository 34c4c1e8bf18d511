/*
 * Describes the level to the host's traces as boxes: open ones for rooms and doors, solid ones for
 * submodels. Surface flags come from the world pack, through surface and texture info.
 */
#include "host/demo/DemoTraceWorld.h"

#include "host/CHostOpenSpace.h"

namespace
{
constexpr int32_t WORLD_TEXINFO_SKY = 0x4;  // texture info flag of a sky surface

// An index out of range at either step gives no flags, so the face counts as ordinary.
uint32_t fSurfaceFlags(const SWorldPackDesc& Pack, int nSurface)
{
    if (nSurface < 0 || size_t(nSurface) >= Pack.mSurfaces.size())
        return 0;
    const int32_t nTexInfo = Pack.mSurfaces[size_t(nSurface)].mnTexInfo;
    if (nTexInfo < 0 || size_t(nTexInfo) >= Pack.mTexInfos.size())
        return 0;
    return (Pack.mTexInfos[size_t(nTexInfo)].mnFlags & WORLD_TEXINFO_SKY) ? uint32_t(HSURF_SKY) : 0u;
}
}  // namespace

void fDemoAddTraceWorld(CHost& Host, const SLargeLevel& World)
{
    for (const SLargeLevelRoom& Room : World.mRooms)
    {
        uint32_t Faces[HOST_FACES] = {};
        Faces[HOST_FACE_MIN_Z] = fSurfaceFlags(World.mPack, Room.mnFloorSurface);
        Faces[HOST_FACE_MAX_Z] = fSurfaceFlags(World.mPack, Room.mnFloorSurface + 1);  // its ceiling
        Host.mfAddOpenBox(Room.mMins, Room.mMaxs, Faces);
    }
    for (const SLargeLevelDoor& Door : World.mDoors)
        Host.mfAddOpenBox(Door.mMins, Door.mMaxs);
    // Starts at 1 because model 0 is the world itself; a solid box for it would fill the rooms.
    for (size_t n = 1; n < World.mPack.mModels.size(); ++n)
        Host.mfAddSolidBox(World.mPack.mModels[n].mMins, World.mPack.mModels[n].mMaxs);
}
