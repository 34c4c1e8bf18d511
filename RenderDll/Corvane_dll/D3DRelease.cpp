// Tear-down of the device (everything the set-up made, in reverse), the
// device-state flush and the gamma set-up.
#include <cmath>

#include "Core/HostTable.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Corvane_dll/D3DRelease.h"
#include "RenderDll/Corvane_dll/D3DVars.h"
#include "RenderDll/Corvane_dll/Render3DD3D.h"

// Takes the driver down and works out its gamma and overbright state. mfUnSetRes calls mfFlush
// first, while the device can still unbind its textures, and mfFlush ends in mfSetGamma. Then go
// the device, the surfaces and, once the display mode and cooperative level have been restored
// through it, DirectDraw itself. Pointers and flags are cleared along the way, so a repeated call
// passes over the objects already released.
int CRender3DD3D::mfUnSetRes()
{
    mfFlush();
    mfReleasePools();
    mVB.Exit();
    fReleaseObject(mTransformVertexBuffer7, "mTransformVertexBuffer7->Release()");

    // The flush applied the driver's ramp: the desktop gets its own back
    // before the gamma control goes.
    if (mGammaControl)
        fGuardedRelease("mGammaControl->SetGammaRamp()",
                        [this] { mGammaControl->SetGammaRamp(0, &mSavedGammaRamp); });
    fReleaseObject(mGammaControl, "mGammaControl->Release()");
    fReleaseObject(mDirect3DDevice7, "mDirect3DDevice7->Release()");
    fReleaseObject(mZSurface7, "mZSurface7->Release()");
    fReleaseObject(mClipper, "mClipper->Release()");
    fReleaseObject(mBackSurface7, "mBackSurface7->Release()");
    fReleaseObject(mPrimarySurface7, "mPrimarySurface7->Release()");

    if (mbModeChanged && mDirectDraw7)
    {
        fGuardedRelease("mDirectDraw7->RestoreDisplayMode()",
                        [this] { mDirectDraw7->RestoreDisplayMode(); });
        fGuardedRelease("mDirectDraw7->FlipToGDISurface()",
                        [this] { mDirectDraw7->FlipToGDISurface(); });
    }
    mbModeChanged = 0;
    if (mbExclusive && mDirectDraw7)
        fGuardedRelease("mDirectDraw7->SetCooperativeLevel(mhWnd,DDSCL_NORMAL)",
                        [this] { mDirectDraw7->SetCooperativeLevel(mhWnd, DDSCL_NORMAL); });
    mbExclusive = 0;
    fReleaseObject(mDirect3D7, "mDirect3D7->Release()");
    fReleaseObject(mDirectDraw7, "mDirectDraw7->Release()");

    // COM is closed only after the last interface is released, and only if the flag says it was
    // opened.
    if (mbCoInitialized)
    {
        CoUninitialize();
        mbCoInitialized = 0;
    }
    // The DLL holds the code behind the DirectDraw interfaces, so it is unloaded after their last
    // Release call.
    if (mhDDrawModule)
    {
        FreeLibrary(mhDDrawModule);
        mhDDrawModule = nullptr;
    }
    return 1;
}

void CRender3DD3D::mfFlush()
{
    // The device keeps a reference to each bound texture, so the stages are emptied before the
    // textures are flushed.
    if (mDirect3DDevice7)
        for (DWORD nStage = 0; nStage < mDevDesc.wMaxSimultaneousTextures; ++nStage)
            mDirect3DDevice7->SetTexture(nStage, nullptr);
    mfFlushTextures();
    mfSetGamma();
}

void CRender3DD3D::mfSetGamma()
{
    // Overbright needs the ramp to brighten the picture again, so it is 0 in a window or without
    // gamma control. The limit is 1 up to 16 bits and 2 above: a setting of 3 at 32 bits becomes
    // 2, which gives mLightScale 0.25 and mnLightScale255 63.
    int nOverbright = r_OverbrightBits.mnValue;
    if (!mGammaControl || !mbFullScreen)
        nOverbright = 0;
    int nMaxOverbright = mnColorBits <= 16 ? 1 : 2;
    if (nOverbright > nMaxOverbright)
        nOverbright = nMaxOverbright;
    if (nOverbright < 0)
        nOverbright = 0;
    mnOverbright = nOverbright;
    mLightScale = 1.0f / static_cast<float>(1 << mnOverbright);
    mnLightScale255 = static_cast<int>(mLightScale * 255.0f);

    float fGamma = 1.0f;
    if (SConsoleVar* pGamma = gHost.mpfFindVar("vid_gamma"))
    {
        if (pGamma->mfValue < 0.5f)
            gHost.mpfSetVar("vid_gamma", "0.5");
        if (pGamma->mfValue > 3.0f)
            gHost.mpfSetVar("vid_gamma", "3.0");
        fGamma = pGamma->mfValue;
    }

    DDGAMMARAMP Ramp;
    for (int i = 0; i < 256; ++i)
    {
        // With gamma 2 and overbright 0, entry 64 becomes 128 and is stored as 32768. With
        // overbright 1 the shift makes it 256, cut to 255 and stored as 65280. mGammaTable takes
        // the gamma curve without the overbright shift.
        int nValue = i;
        if (fGamma != 1.0f)
            nValue = static_cast<int>(std::pow(i * (1.0f / 255.0f), 1.0f / fGamma) * 255.0f + 0.5f);
        nValue <<= mnOverbright;
        if (nValue > 255)
            nValue = 255;
        if (nValue < 0)
            nValue = 0;
        Ramp.red[i] = Ramp.green[i] = Ramp.blue[i] = static_cast<WORD>(nValue * 256);
        mGammaTable[i] = static_cast<unsigned char>(
            std::floor(std::pow(i / 255.0f, 1.0f / fGamma) * 255.0f + 0.5f));
    }
    if (mGammaControl)
        mGammaControl->SetGammaRamp(0, &Ramp);
}
