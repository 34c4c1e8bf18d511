// Device state of 2D drawing and the fog render states.
#include <cstring>

#include "Core/Guard.h"
#include "Core/HostRecords.h"
#include "RenderDll/Corvane_dll/D3DColor.h"
#include "RenderDll/Corvane_dll/D3DState.h"
#include "RenderDll/Corvane_dll/D3DVars.h"
#include "RenderDll/Corvane_dll/Render3DD3D.h"
#include "platform/crt/Crt.h"

namespace
{
// Prepares the device for 2D drawing and turns the host's fog settings into render states. Fog
// takes two steps: mfSetFog only stores mode, density and colour, and mfSetupFog later sends them
// to the device. Render states take a DWORD, so float parameters pass through this function with
// their bits unchanged: 1.0f becomes 0x3F800000, where a plain cast would give 1.
DWORD fFogFloatBits(float f)
{
    DWORD n;
    std::memcpy(&n, &f, sizeof n);
    return n;
}

struct SFogModeName
{
    const char* mszName;
    int mnMode;
};

// mfSetupFog uses the number less one as an index into its mode table, so the two must stay in
// step.
const SFogModeName gFogModeNames[] = {{"None", 0}, {"Linear", 1}, {"Exp", 2}, {"Exp2", 3}};
}  // namespace

void CRender3DD3D::mfSet2DState()
{
    GUARDED_BEGIN
    IDirect3DDevice7* pDevice = mDirect3DDevice7;
    if (!pDevice)
        return;
    // Covers the whole screen again, as a 3D view may have left a smaller viewport.
    D3DVIEWPORT7 Viewport = {0, 0, static_cast<DWORD>(mnScreenWidth),
                             static_cast<DWORD>(mnScreenHeight), 0.0f, 1.0f};
    gLastResult = pDevice->SetViewport(&Viewport);
    if (FAILED(gLastResult))
    {
        mfError("SetViewport failed\n", gLastResult);
        return;
    }
    D3DCLIPSTATUS Clip = {};
    Clip.dwFlags = D3DCLIPSTATUS_EXTENTS2;
    Clip.dwStatus = D3DSTATUS_CLIPINTERSECTIONALL;
    Clip.maxx = static_cast<float>(mnScreenWidth);
    Clip.maxy = static_cast<float>(mnScreenHeight);
    gLastResult = pDevice->SetClipStatus(&Clip);
    if (FAILED(gLastResult))
    {
        mfError("SetClipStatus failed\n", gLastResult);
        return;
    }
    D3DMATRIX Identity = {};
    Identity._11 = Identity._22 = Identity._33 = Identity._44 = 1.0f;
    pDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &Identity);
    mfState(STATE_WORD_2D);
    // mnTexEnvMode mirrors the device's colour operation to save calls; code that changes one must
    // change the other, or a later call is wrongly skipped.
    if (mnTexEnvMode[0] != 1)
    {
        pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        mnTexEnvMode[0] = 1;
    }
    pDevice->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    pDevice->SetRenderState(D3DRENDERSTATE_CLIPPLANEENABLE, 0);
    pDevice->SetRenderState(D3DRENDERSTATE_ZBIAS, 0);
    GUARDED_END("CRender3DD3D::mfSet2DState")
}

void CRender3DD3D::mfSetFog(SFogDef* pFog)
{
    GUARDED_BEGIN
    mnViewCluster = -1;
    // No fog is the default, kept for a null definition, a null mode or an unknown name. A null
    // definition also leaves the old density and colour in place.
    mnFogMode = 0;
    if (pFog)
    {
        mFogDensity = pFog->mfDensity;
        for (int i = 0; i < 3; ++i)
            mFogColor[i] = pFog->mColor[i];
        for (const SFogModeName& Entry : gFogModeNames)
            if (pFog->mszMode && !_stricmp(pFog->mszMode, Entry.mszName))
                mnFogMode = Entry.mnMode;
    }
    mfFlush();
    GUARDED_END("CRender3DD3D::mfSetFog")
}

void CRender3DD3D::mfSetupFog()
{
    GUARDED_BEGIN
    IDirect3DDevice7* pDevice = mDirect3DDevice7;
    if (!pDevice)
        return;
    if (d3d_NoHWfog.mnValue || !mnFogMode)
    {
        // The other fog states are left as they are; they have no effect while fog is off.
        pDevice->SetRenderState(D3DRENDERSTATE_FOGENABLE, 0);
        return;
    }
    static const DWORD gTableModes[] = {D3DFOG_LINEAR, D3DFOG_EXP, D3DFOG_EXP2};
    pDevice->SetRenderState(D3DRENDERSTATE_FOGENABLE, 1);
    // Mode 0 has returned above and the names give at most 3, so the index runs from 0 to 2.
    pDevice->SetRenderState(D3DRENDERSTATE_FOGTABLEMODE, gTableModes[mnFogMode - 1]);
    if (mnFogMode == 1)
    {
        pDevice->SetRenderState(D3DRENDERSTATE_FOGSTART, fFogFloatBits(1.0f));
        // Linear fog scales the density up to a distance, 0.2 giving an end at 2000; the
        // exponential modes scale it down, 5 giving 0.0005.
        pDevice->SetRenderState(D3DRENDERSTATE_FOGEND, fFogFloatBits(mFogDensity * 10000.0f));
    }
    else
        pDevice->SetRenderState(D3DRENDERSTATE_FOGDENSITY, fFogFloatBits(mFogDensity * 0.0001f));
    pDevice->SetRenderState(D3DRENDERSTATE_FOGCOLOR,
                            fD3DPackColor(mFogColor[0], mFogColor[1], mFogColor[2], 1.0f));
    GUARDED_END("CRender3DD3D::mfSetupFog")
}
