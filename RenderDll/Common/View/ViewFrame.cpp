// The view globals and the frame start of a view.
#include <x86intrin.h>

#include "Core/Guard.h"
#include "Core/HostTable.h"
#include "RenderDll/Common/Elements/REClientPoly.h"
#include "RenderDll/Common/Elements/REParticleSpray.h"
#include "RenderDll/Common/Elements/REPolyBlend.h"
#include "RenderDll/Common/Elements/REWorld.h"
#include "RenderDll/Common/Items/RendItems.h"
#include "RenderDll/Common/Motion/MotionPartPool.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "RenderDll/Common/View/RenderView.h"
#include "RenderDll/Common/World/ModelBsp.h"

SRenderView gCurView = {};
SRenderView gMainView = {};
// An alias into gCurView, not a separate array: assigning gCurView swaps the planes too, so
// restoring a saved view after a portal brings its frustum back.
SPlane (&gFrustum)[4] = gCurView.mFrustum;
int gNumViews = 0;
int gVisFrame = 0;
int gSurfVisFrame = 0;
CCObject* gRBObjects[MAX_VIEW_OBJECTS] = {};
int gRBNumObjects = 0;
int gNumHostObjects = 0;
int gRBCurObjectIndex = 0;
CCObject* gOwnViewObject = nullptr;
float gLightVector[3] = {};
float gSunOrigin[3] = {};
SColorRGBA gSkyColor = {0.8f, 0.7f, 0.4f, 1.0f};

uint64_t fReadTimeStamp() { return __rdtsc(); }

int fElapsedMs(uint64_t nStart)
{
    // The subtraction is done on the integers, before the conversion to double could cost a large
    // counter its low digits.
    return int(double(__rdtsc() - nStart) * gHost.mSecondsPerTick * 1000.0);
}

int fLogTimeMs(int bLogOpen)
{
    if (!bLogOpen)
        return 0;
    return static_cast<int>(static_cast<double>(__rdtsc()) * gHost.mSecondsPerTick * 1000.0);
}

// Indices run from 0 to 1022, which leaves 1023 free to mean none.
int fAddViewObject(CCObject* pObject)
{
    if (gRBNumObjects >= MAX_VIEW_OBJECTS)
        return -1;
    gRBObjects[gRBNumObjects] = pObject;
    return gRBNumObjects++;
}

// Makes pView the current view, or gives 0 before any view global changes when there is no world
// and the view does not allow that.
int CRender3D::mfEnterView(const SRenderView* pView, const char* szRenderer)
{
    if (!gWorldModel && !(gViewDef.mnFlags & VDF_NOWORLD))
    {
        gHost.mConsole->mfFatal("%s::mfRenderView: NULL world model", szRenderer);
        return 0;
    }
    // The copy also overwrites gFrustum with the planes in pView, so mfSetupFrustum has to run
    // after it.
    gCurView = *pView;
    if (!pView->mbPortal)
        gMainView = *pView;
    ++gNumViews;
    // A new value makes the marks of earlier views stale at once, with no pass over the surfaces
    // to clear them.
    ++gSurfVisFrame;
    return 1;
}

// gViewDef must already hold the host's record, as the object list is filled from it here.
void CRender3D::mfResetFrameCounters()
{
    GUARDED_BEGIN
    gNumRendItems = 0;
    mnRendElements = 0;
    mnRendEffectors = 0;
    mnRendVerts = 0;
    mnRendIndices = 0;
    mnRendIndicesByPass = 0;
    mOverdrawSum = 0.0f;
    mnPortalLevel = 0;
    mpCurPortal = nullptr;
    mnPortalsMet = 0;
    mnPortalsPending = 0;
    mbSkySeen = 0;
    mbFirstViewDone = 0;
    // The element counters of the status pages (each element kind that has
    // a page resets its own here).
    fResetWorldElementStats();
    gClientPolyStats = SClientPolyStats{};
    fMotResetFrame();
    gPolyBlendStats = SPolyBlendStats{};
    gParticleStats = SParticleStats{};

    // The view's lists start with the host's objects and no lights.
    gRBNumObjects = 0;
    // The condition does the appending and stops at the first refusal: of 1100 host objects the
    // first 1023 are kept. A null list leaves the view empty.
    if (gViewDef.mppObjects)
        for (int i = 0; i < gViewDef.mnNumObjects && fAddViewObject(gViewDef.mppObjects[i]) >= 0; ++i)
        {
        }
    // Taken before the driver adds objects of its own, so indices below this count are the host's.
    gNumHostObjects = gRBNumObjects;
    gNumViewLights = 0;
    GUARDED_END("CRender3D::mfResetFrameCounters")
}
