// Slot 19 as both backends run it, around the backend's own steps
// (mfStartRenderFrame, mfRenderView, mfDrawSunFlares, mfSet2DState,
// mfEndRenderFrame): the host's view record into gViewDef, the frame's view
// rendered, the view light level, the item list emptied, the view counter
// and flags written back to the host, and the frame's lines in the log.
#pragma once

#include <cstring>

#include "Core/HostRecords.h"
#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "RenderDll/Common/View/RenderView.h"
#include "RenderDll/Common/World/ModelBsp.h"

template <class TRenderer>
void fRenderHostFrame(TRenderer& Renderer, SViewDef* pView)
{
    Renderer.mfLogPrintf("\n--Start Render frame %i\n", gFrameCounter);
    const int t0 = fLogTimeMs(Renderer.mpLogFile != nullptr);
    std::memcpy(&gViewDef, pView, sizeof gViewDef);
    Renderer.mfStartRenderFrame();

    SRenderView View;
    Renderer.mfMakeFrameView(&View);
    Renderer.mfRenderView(&View);
    // A view left unrendered for want of a world shows no sun either.
    if (gWorldModel || (gViewDef.mnFlags & VDF_NOWORLD))
        Renderer.mfDrawSunFlares(gCurFlare);
    Renderer.mfCalcViewLightLevel();
    Renderer.mfSet2DState();
    Renderer.mfEndRenderFrame();
    Renderer.mfClearRendItems();
    pView->mnVisFrame = gVisFrame;
    pView->mnFlags = gViewDef.mnFlags;
    const int t1 = fLogTimeMs(Renderer.mpLogFile != nullptr);
    Renderer.mfLogPrintf("TotalTime 'RenderWorld': %d ms\n", t1 - t0);
    Renderer.mfLogPrintf("--End Render frame\n");
}
