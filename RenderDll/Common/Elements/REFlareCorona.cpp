/*
 * Turns the result of a corona visibility test into a fading colour. The fade state and base
 * colour live in the flare's slot for a portal depth, which CREFlare::mfCheckVisible must have
 * filled first.
 */
#include "RenderDll/Common/Elements/REFlare.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Common/Render/RenderBuffer.h"
#include "RenderDll/Common/View/RenderView.h"

namespace
{
float fClamp01(float f) { return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f); }
}  // namespace

SFlareViewSlot& fCoronaSlot(CREFlare* pFlare, int nLevel)
{
    const int n = nLevel < 0 ? 0 : (nLevel >= MAX_FLARE_VIEW_SLOTS ? MAX_FLARE_VIEW_SLOTS - 1 : nLevel);
    return pFlare->mSlots[n];
}

void fFadeCorona(SFlareViewSlot& Slot, float fCoverage, float* pColor)
{
    const float fTime = gViewDef.mfTime;
    const int bVisible = fCoverage != 0.0f;
    if ((Slot.mnVisible != 0) != (bVisible != 0))
    {
        Slot.mnVisible = bVisible;
        // Starting a millisecond back makes the elapsed time positive even in the frame of the
        // change.
        Slot.mfFadeStart = fTime - 0.001f;
    }
    // With a fade rate of 4, 0.125 seconds gives 0.5: a visible corona at coverage 0.5 gets alpha
    // 0.25, a hidden one 0.5.
    const float fFade = (fTime - Slot.mfFadeStart) * r_CoronaFade.mfValue;
    const float fAlpha = bVisible ? (fFade < 1.0f ? fFade : 1.0f) * fCoverage : 1.0f - fFade;
    for (int i = 0; i < 3; ++i)
        pColor[i] = Slot.mColor[i];
    pColor[3] = fClamp01(fAlpha);
}
