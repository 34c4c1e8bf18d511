// Start and end of a frame: host time and key, the work of changed console
// variables, the lost-device test and rebuild, scene begin/end, presentation.
#include <cstdio>

#include "Core/Guard.h"
#include "Core/HostTable.h"
#include "RenderDll/Common/Render/RenderBuffer.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Corvane_dll/D3DVars.h"
#include "RenderDll/Corvane_dll/Render3DD3D.h"

// Brackets each frame between mfLock, which returns 1 only with a scene open, and mfUnlock, which
// ends the scene and presents it. This flag carries a lost device from one frame to the next:
// mfLock sets it while the cooperative test fails and rebuilds through mfSetRes on the first frame
// that passes. Changed console variables and the frame's counters are handled only once a device
// is known to exist.
int gDeviceLost;

namespace
{
const char* const FRAME_BANNER = "***********************************\n";

bool fTakeModified(SConsoleVar* pVar)
{
    // Tests and clears in one step, so that a change is acted on once. A null variable counts as
    // unchanged, which lets the result of a lookup be passed in directly.
    if (!pVar || !(pVar->mnFlags & CVF_MODIFIED))
        return false;
    pVar->mnFlags &= ~CVF_MODIFIED;
    return true;
}
}  // namespace

int CRender3DD3D::mfLock(int, float)
{
    GUARDED_BEGIN
    ++gFrameCounter;
    if (gHost.mpTime)
        gTime = *gHost.mpTime;
    if (gHost.mpLastKey)
        gLastKey = *gHost.mpLastKey;
    mfLogPrintf("%s", FRAME_BANNER);
    mfLogPrintf("*********** BeginFrame ************\n");
    mfLogPrintf("%s", FRAME_BANNER);

    // A failed rebuild or scene begin released every object: nothing to test.
    if (!mDirectDraw7)
        return 0;
    HRESULT nCooperative = DD_OK;
    try
    {
        nCooperative = mDirectDraw7->TestCooperativeLevel();
    }
    catch (...)
    {
        // Notes which call threw, then passes the exception on unchanged.
        fGuardTrace("TestCooperativeLevel");
        throw;
    }
    if (nCooperative != DD_OK)
    {
        gDeviceLost = 1;
        return 0;
    }
    if (gDeviceLost)
    {
        gDeviceLost = 0;
        if (!mfSetRes())
        {
            gHost.mConsole->mfFatal("Error Reset 3D environment\n");
            return 0;
        }
    }
    // DirectDraw can exist without a 3D device, and the steps from here on call the device
    // directly.
    if (!mDirect3DDevice7)
        return 0;

    if (fTakeModified(&r_SkyColor))
        fScriptGetColor(r_SkyColor.mszValue, &gSkyColor);
    RB_UpdateSpecularTable();
    if (fTakeModified(gHost.mpfFindVar("vid_gamma")))
        mfSetGamma();

    // Counters restart only on frames that get this far; a skipped frame leaves the last figures
    // standing.
    for (int& nStat : mTexStats)
        nStat = 0;
    for (SPixelFormat* pFormat = mpFormatList; pFormat; pFormat = pFormat->Next)
    {
        pFormat->FrameTextures = 0;
        pFormat->FrameTextureBytes = 0;
        pFormat->FrameBinds = 0;
        pFormat->FrameUploads = 0;
        pFormat->FrameUploadTicks = 0;
    }

    if (d3d_Clear.mnValue)
        mDirect3DDevice7->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    gLastResult = mDirect3DDevice7->BeginScene();
    // A failed begin is tried once more before it is treated as fatal.
    if (FAILED(gLastResult))
        gLastResult = mDirect3DDevice7->BeginScene();
    if (FAILED(gLastResult))
    {
        mfError("BeginScene failed", gLastResult);
        gHost.mConsole->mfFatal("Error Lock Scene");
        return 0;
    }
    // Each frame starts in 2D state, whatever the last one left on the device.
    mfSet2DState();
    mfUpdateLog();
    return 1;
    GUARDED_END("CRender3DD3D::mfLock")
}

void CRender3DD3D::mfUnlock()
{
    GUARDED_BEGIN
    mfLogPrintf("%s", FRAME_BANNER);
    mfLogPrintf("************ EndFrame *************\n");
    mfLogPrintf("%s\n\n", FRAME_BANNER);
    // After an error released the device there is no scene to end.
    if (mDirect3DDevice7)
        mDirect3DDevice7->EndScene();
    mfSwapBuffers();
    GUARDED_END("CRender3DD3D::mfUnlock")
}

void CRender3DD3D::mfSwapBuffers()
{
    GUARDED_BEGIN
    if (mpLogFile)
        std::fflush(mpLogFile);
    // The log has been flushed by now, so its lines reach the file even when there is nothing to
    // present.
    if (!mPrimarySurface7)
        return;
    if (mbFullScreen)
    {
        DWORD nFlags = DDFLIP_WAIT;
        if (d3d_UseVSync.mnValue)
            nFlags |= DDFLIP_NOVSYNC;
        mPrimarySurface7->Flip(nullptr, nFlags);
        return;
    }
    if (!mBackSurface7)
        return;
    POINT Origin = {0, 0};
    ClientToScreen(mhWnd, &Origin);
    // The primary surface covers the whole desktop, so the target must be in screen coordinates: a
    // 640x480 client area at (100, 50) gives (100, 50, 740, 530).
    RECT Dest = {Origin.x, Origin.y, Origin.x + mnScreenWidth, Origin.y + mnScreenHeight};
    RECT Source = {0, 0, mnScreenWidth, mnScreenHeight};
    mPrimarySurface7->Blt(&Dest, mBackSurface7, &Source, DDBLT_WAIT, nullptr);
    GUARDED_END("CRender3DD3D::mfSwapBuffers")
}
