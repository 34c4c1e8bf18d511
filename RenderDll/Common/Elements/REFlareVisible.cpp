// A flare in a view: its projected point, fade state and colour per portal
// depth, its object in the view's list and its corona's render item.
#include <cstdint>
#include <cstring>

#include "Core/Guard.h"
#include "Core/HostRecords.h"
#include "RenderDll/Common/Effectors/EffectorRecord.h"
#include "RenderDll/Common/Elements/REFlare.h"
#include "RenderDll/Common/Items/RendItems.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Common/View/RenderView.h"

namespace
{
// Puts the fade start far enough back that a restarted slot does not look freshly changed.
constexpr float FADE_RESTART = 2.0f;  // seconds before the view time

float fClamp01(float f) { return f < 0.0f ? 0.0f : f > 1.0f ? 1.0f : f; }

// 1 / sqrt(x): the bit trick with one Newton step.
float fFastInvSqrt(float x)
{
    // The bits are copied to an integer for the first estimate, and one refinement follows: x = 4
    // gives about 0.5. For x = 0 the result is large but finite, so multiplying it by a zero
    // distance gives 0 and not NaN.
    int32_t n;
    memcpy(&n, &x, sizeof(n));
    n = 0x5f3759df - (n >> 1);
    float y;
    memcpy(&y, &n, sizeof(y));
    return y * (1.5f - 0.5f * x * y * y);
}

// How far a break of the light has dimmed it.
float fBreakFactor(const CREFlare& Flare)
{
    // A zero start means no break. Otherwise the light drops to 0 within a quarter second, stays
    // dark, and returns over the last second. With start 10 and end 15, time 10.1 gives 0.6, 12
    // gives 0, and 14.5 gives 0.5.
    if (Flare.mfBreakStart == 0.0f || Flare.mfBreakStart > gTime + 0.01f ||
        Flare.mfBreakEnd <= gTime)
        return 1.0f;
    const float d = gTime - Flare.mfBreakStart;
    if (d < 0.25f)
        return 1.0f - 4.0f * d;
    const float e = Flare.mfBreakEnd - gTime;
    return e >= 1.0f ? 0.0f : 1.0f - e;
}

// The view's value of the style; a number outside the view's light styles
// (or a view without them) gives the flare's own colour.
void fStyleColor(const CREFlare& Flare, int nStyle, float* pColor)
{
    const bool bStyle = gViewDef.mpLightStyles && nStyle >= 0 && nStyle < MAX_LIGHT_STYLES;
    memcpy(pColor, bStyle ? gViewDef.mpLightStyles[nStyle].mColor : Flare.mColor, 3 * sizeof(float));
    pColor[3] = 1.0f;
}
}  // namespace

// Refreshes the slot for the current portal depth, then queues the object and corona. The early
// exits for a point out of view leave the slot's frame number old, which makes the next sighting
// restart the fade.
int CREFlare::mfCheckVisible(CCObject* pObject, SEffector* pEffector)
{
    GUARDED_BEGIN
    if (!r_Coronas.mnValue || !pObject || !pEffector || !pEffector->mpClientEffect ||
        pEffector->mpClientEffect->mnType != ERE_FlareProp)
        return 1;
    const auto* pProp = static_cast<const CREFlareProp*>(pEffector->mpClientEffect);
    int nDepth = gRenderer ? gRenderer->mnPortalLevel : 0;
    // Levels deeper than the last slot share that slot, as they do in fCoronaSlot.
    nDepth = nDepth < 0 ? 0 : nDepth >= MAX_FLARE_VIEW_SLOTS ? MAX_FLARE_VIEW_SLOTS - 1 : nDepth;
    SFlareViewSlot& Slot = mSlots[nDepth];

    float Eye[4], Clip[4], Normalized[3], Screen[3];
    ProjectPoint(pObject->mOrigin, gCurTransform.mModelView, gCurView.mProjection, Eye, Clip);
    const float w = Clip[3];
    // Requiring all comparisons to hold also rejects a w of zero or less and NaN, before the point
    // is taken to the screen.
    if (!(-w < Clip[0] && Clip[0] < w && -w < Clip[1] && Clip[1] < w && -w < Clip[2] && Clip[2] < w))
        return 1;
    ClipToScreen(Clip, nullptr, Normalized, Screen);
    // Screen is relative to the viewport's corner, so it is compared with the width and height.
    // The corner is added only when the slot is filled.
    if (!(Screen[0] >= 0.0f && Screen[0] <= gCurView.mViewport[2] && Screen[1] >= 0.0f &&
          Screen[1] <= gCurView.mViewport[3]))
        return 1;

    // Not seen in the previous frame: the slot goes back to hidden, so the next positive corona
    // test counts as a change and fades the glow in.
    if (Slot.mnFrame != gFrameCounter - 1)
    {
        Slot.mnVisible = 0;
        Slot.mfFadeStart = gViewDef.mfTime - FADE_RESTART;
    }
    Slot.mnFrame = gFrameCounter;

    float f = fBreakFactor(*this);
    float Color[4];
    if (pProp->mnRgbStyle == EFRGB_LightStyle)
    {
        // A style of its own overrides the break dimming, so f is reset to 1. Without one, the
        // base style's colour is used and still dimmed.
        if (mnLightStyle >= 0)
        {
            fStyleColor(*this, mnLightStyle, Color);
            f = 1.0f;
        }
        else
            fStyleColor(*this, mnBaseLightStyle, Color);
    }
    else
    {
        memcpy(Color, mColor, sizeof(mColor));
        Color[3] = mfAlpha;
        // Scales the colour by alpha while also keeping alpha in the fourth component.
        if (mfAlpha != 1.0f)
            for (int c = 0; c < 3; ++c)
                Color[c] *= mfAlpha;
    }
    if (f != 1.0f)
        for (int c = 0; c < 3; ++c)
            Color[c] *= f;
    // Polygon lights dim with the cosine between the normal and the direction to the eye: 60
    // degrees off halves the colour. From behind, the factor is negative and the clamp below turns
    // the colour black. Alpha is not scaled.
    if (pProp->mnEmitType == EFEMIT_Poly)
    {
        float d[3];
        for (int a = 0; a < 3; ++a)
            d[a] = gCurView.mOrigin[a] - pObject->mOrigin[a];
        const float fInv = fFastInvSqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        const float fFacing = (d[0] * mNormal[0] + d[1] * mNormal[1] + d[2] * mNormal[2]) * fInv;
        for (int c = 0; c < 3; ++c)
            Color[c] *= fFacing;
    }
    for (int c = 0; c < 4; ++c)
        Slot.mColor[c] = fClamp01(Color[c]);
    Slot.mnScreenX = int(gCurView.mViewport[0] + Screen[0]);
    Slot.mnScreenY = int(gCurView.mViewport[1] + Screen[1]);
    Slot.mfDepth = Eye[2];

    // The slot has been updated by now, so a flare without a usable corona still records its
    // position and colour while reporting that nothing was queued.
    SEffector* pCorona = pProp->mpCorona;
    if (!pCorona || !pCorona->mpClientEffect)
        return 1;
    // The render item's key needs the object's index in the view, so the object is added first. A
    // negative index means nothing can be queued.
    const int nObject = fAddViewObject(pObject);
    if (nObject < 0)
        return 1;
    fAppendRendItem(fRendItemKey(pCorona->meSort, nObject, pCorona->mnId, 0, 0),
                    pCorona->mpClientEffect);
    return 0;
    GUARDED_END("CREFlare::mfCheckVisible")
}
