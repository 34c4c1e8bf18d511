// Frustum culls of the world's meshes and curves: their bounding sphere
// first, their box (in the current object's space) when the sphere crosses.
#include "RenderDll/Common/Elements/REWorld.h"
#include "RenderDll/Common/View/RenderView.h"

namespace
{
int fCullBounds(const float* pMins, const float* pMaxs)
{
    const float Bounds[6] = {pMins[0], pMins[1], pMins[2], pMaxs[0], pMaxs[1], pMaxs[2]};
    return CullOrientedBox(Bounds);
}
}  // namespace

int CRETriMesh::mfCull(int)
{
    ++gTriMeshStats.mnOccluded;
    const int nSphere = CullSphere(mCenter, mfRadius);
    if (nSphere != CULL_CROSSING)
        return nSphere == CULL_OUTSIDE;
    return fCullBounds(mMins, mMaxs) == CULL_OUTSIDE;
}

int CRECurve::mfCull(int)
{
    ++gCurveStats.mnOccluded;
    switch (CullSphere(mCenter, mfRadius))
    {
    case CULL_OUTSIDE:
        ++gCurveStats.mnSphereOut;
        return 1;
    case CULL_INSIDE:
        ++gCurveStats.mnSphereIn;
        return 0;
    default:
        ++gCurveStats.mnSphereClip;
        break;
    }
    switch (fCullBounds(mMins, mMaxs))
    {
    case CULL_OUTSIDE:
        ++gCurveStats.mnBoxOut;
        return 1;
    case CULL_CROSSING:
        ++gCurveStats.mnBoxClip;
        return 0;
    default:
        ++gCurveStats.mnBoxIn;
        return 0;
    }
}
