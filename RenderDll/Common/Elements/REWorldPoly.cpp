// Planar world polygons.
#include "Core/Guard.h"
#include "RenderDll/Common/Elements/REWorld.h"
#include "RenderDll/Common/Elements/REWorldAppend.h"
#include "RenderDll/Common/Elements/REWorldLightMarks.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "RenderDll/Common/Render/RenderBuffer.h"
#include "RenderDll/Common/World/WorldSurface.h"

namespace
{
// Slack in world units around the plane. With a plane distance of 100, front culling drops the
// polygon only when the view origin projects below 92, and the opposite mode only above 108.
constexpr float POLY_CULL_EPSILON = 8.0f;

inline float fDot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
}  // namespace

CREPoly::CREPoly()
{
    mnType = ERE_Poly;
    mnFlags = FRE_OBJECTSPACE;
    mbDynLights = 1;
}

// The copy points at the same vertex and index arrays as Other but clears mbOwnsArrays, so its
// destructor leaves them alone. Whoever owns the arrays must therefore outlive the copy; setting
// the flag here would free them twice.
CREPoly::CREPoly(const CREPoly& Other) : CRendElement(Other)
{
    mPlane = Other.mPlane;
    mpSurface = Other.mpSurface;
    mnNumVerts = Other.mnNumVerts;
    mnNumIndices = Other.mnNumIndices;
    mpVerts = Other.mpVerts;
    mpIndices = Other.mpIndices;
    mLightmap = Other.mLightmap;
    for (int i = 0; i < 2; ++i)
        mnTexMins[i] = Other.mnTexMins[i];
    for (int i = 0; i < 3; ++i)
    {
        mLightOrigin[i] = Other.mLightOrigin[i];
        mLightAxisS[i] = Other.mLightAxisS[i];
        mLightAxisT[i] = Other.mLightAxisT[i];
    }
    mpLightTexels = Other.mpLightTexels;
    mnDLightMask = Other.mnDLightMask;
    mnSurfaceValue = Other.mnSurfaceValue;
    mbOwnsArrays = 0;
}

CREPoly::~CREPoly()
{
    if (!mbOwnsArrays)
        return;
    delete[] mpVerts;
    delete[] mpIndices;
}

CRendElement* CREPoly::mfDestroy(unsigned int nFlags) { return fElementDestroy(this, nFlags); }

CRendElement* CREPoly::mfCopy() { return new CREPoly(*this); }

SPlane* CREPoly::mfGetPlane(SPlane* pOut)
{
    *pOut = mPlane;
    return pOut;
}

// Gives 1 when culled, 0 when the polygon should be drawn. ECULL_None skips the plane test
// altogether, and mnRendPolys counts only the polygons that pass.
int CREPoly::mfCull(int nCullMode)
{
    ++gPolyStats.mnOccluded;
    if (nCullMode != ECULL_None)
    {
        const float d = fDot(gViewOrigin, mPlane.mNormal);
        const bool bCulled = nCullMode == ECULL_Front ? d < mPlane.mfDist - POLY_CULL_EPSILON
                                                      : d > mPlane.mfDist + POLY_CULL_EPSILON;
        if (bCulled)
            return 1;
    }
    ++gPolyStats.mnRendPolys;
    return 0;
}

void CREPoly::mfMarkLights(SWorldSurface* pSurface, uint32_t nMask)
{
    // A light reaches the polygon when its sphere touches the plane on either side: with radius
    // 200, a signed distance of -150 is accepted and 250 is refused. Only the plane is tested
    // here, not the polygon's edges. New bits are ORed in, so marks from earlier calls stay.
    mnDLightMask |= fMarkReachingLights(pSurface, nMask, [this](const SDynLight& Light) {
        const float d = fDot(Light.mOrigin, mPlane.mNormal) - mPlane.mfDist;
        return !(d < -Light.mfRadius || d > Light.mfRadius);
    });
}

int CREPoly::mfDraw()
{
    GUARDED_BEGIN
    const int n = mnNumVerts;
    gPolyStats.mnVerts += n;
    gPolyStats.mnIndices += mnNumIndices;
    gRBLightMask |= mnDLightMask;
    // The room check counts n - 2 triangles; an index list longer than
    // that asks for the room it needs.
    const int nIndexTris = (mnNumIndices + 2) / 3;
    // A quad with 6 indices asks for 2 triangles by either count; with 9 indices the list needs (9
    // + 2) / 3 = 3, and that larger number is passed. When there is no room, nothing is appended
    // and 0 vertices are reported.
    if (!gRenderer->mfRB_CheckOverflow(n, n - 2 > nIndexTris ? n - 2 : nIndexTris))
        return 0;
    RB_AppendWorldSurface(mpVerts, n, mpIndices, mnNumIndices);
    return n;
    GUARDED_END("CREPoly::mfDraw")
}
