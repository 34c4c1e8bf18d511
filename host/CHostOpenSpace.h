// The open space of a level for the host's traces: boxes of air (rooms,
// door tunnels) in a world that is solid everywhere else. A segment runs
// through the union of the boxes, crossing from one box into another where
// they touch or overlap, until it leaves them.
#pragma once

#include <cstdint>

#include "Core/HostRecords.h"
#include "host/CHost.h"
#include "host/HostMalloc.h"

// The sides of an open box, in the order of its face flags.
enum
{
    HOST_FACE_MIN_X,
    HOST_FACE_MAX_X,
    HOST_FACE_MIN_Y,
    HOST_FACE_MAX_Y,
    HOST_FACE_MIN_Z,
    HOST_FACE_MAX_Z,
    HOST_FACES
};

struct SHostOpenBox
{
    SHostBox mBox;
    SHostSurface mFaces[HOST_FACES];  // the surface a segment leaving through that side hits
};

class CHostOpenSpace
{
public:
    // pFaceFlags: the surface flags of the sides in HOST_FACE_ order; null: all 0.
    void mfAdd(const float* pMins, const float* pMaxs, const uint32_t* pFaceFlags);
    void mfClear() { mBoxes.clear(); }
    bool mfEmpty() const { return mBoxes.empty(); }

    // Where the segment start + t (end - start), t in [0, 1], leaves the
    // open space: false when it stays inside up to the end. On leaving,
    // fExit is t, pNormal the unit normal of the side it leaves through
    // (pointing back into the box) and pSurface that side's surface; a
    // start outside every box leaves at 0 with a zero normal and the
    // surface of the solid.
    bool mfLeaves(const float* pStart, const float* pEnd, float& fExit, float* pNormal,
                  SHostSurface*& pSurface);

private:
    THostVector<SHostOpenBox> mBoxes;
    SHostSurface mSolid = {};
};
