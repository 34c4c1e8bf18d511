// Client polygons: small convex polygons that screen drawing, text, sprites
// and the host queue through renderer slot 65 into a fixed pool. Each pool
// entry is a render element whose draw appends its fan of triangles.
#pragma once

#include <cstdint>

#include "RenderDll/Common/Elements/RendElement.h"

constexpr int MAX_CLIENT_POLYS = 2048;
constexpr int MAX_CLIENT_POLY_VERTS = 16;
constexpr int MAX_CLIENT_POLY_INDICES = 3 * (MAX_CLIENT_POLY_VERTS - 2);

struct SClientPolyVertex
{
    float mXYZ[3];
    float mST[2];
    uint32_t mnColor;  // packed RGBA, channel order the caller's
};

static_assert(sizeof(SClientPolyVertex) == 24);

class CREClientPoly : public CRendElement
{
public:
    CREClientPoly();
    ~CREClientPoly() = default;
    CREClientPoly(const CREClientPoly&) = default;
    CREClientPoly& operator=(const CREClientPoly&) = default;

    int mfDraw() override;              // 1
    CRendElement* mfCopy() override;    // 6

    // Fills the entry from slot 65's input: n vertices of six words each
    // (x, y, z, packed colour, s, t); the triangles form a fan. n must be
    // 3..MAX_CLIENT_POLY_VERTS.
    void mfSet(SEffector* pEffector, int n, const float* pVerts);

    // The effector the polygon was queued with while it is still registered
    // under its id; null once slot 63 or a free removed it.
    SEffector* mfLiveEffector() const;

    // The page of the render status (printed bottom line first).
    static void mfPrintStatus();

    // 1 when the box lies outside the view's frustum; counted on the page.
    static int mfCullBox(const float* pMins, const float* pMaxs);

    SEffector* mpEffector = nullptr;
    int mnEffectorId = -1;  // of mpEffector: the registry tells whether it still lives
    int16_t mnNumVerts = 0;
    int16_t mnNumIndices = 0;
    SClientPolyVertex mVerts[MAX_CLIENT_POLY_VERTS] = {};
    uint8_t mIndices[MAX_CLIENT_POLY_INDICES] = {};
};

// Counters of the status page, reset at each frame start.
struct SClientPolyStats
{
    int mnRendered;
    int mnOccluded;
    int mnVerts;
    int mnIndices;
};

extern SClientPolyStats gClientPolyStats;

extern CREClientPoly gClientPolys[MAX_CLIENT_POLYS];
extern int gNumClientPolys;
