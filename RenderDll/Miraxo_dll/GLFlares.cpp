// Around the world geometry of a view: the corona test of the flare
// elements against the depth buffer (slot 69) and the sun flares along the
// line from the sun through the screen centre.
#include <cmath>
#include <cstring>

#include "Core/Guard.h"
#include "Core/HostRecords.h"
#include "Core/HostTable.h"
#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Common/Elements/REFlare.h"
#include "RenderDll/Common/Render/RenderBuffer.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Common/View/RenderView.h"
#include "RenderDll/Miraxo_dll/GLProcs.h"
#include "RenderDll/Miraxo_dll/GLRender.h"
#include "RenderDll/Miraxo_dll/GLTex.h"
#include "RenderDll/Miraxo_dll/Render3DOpenGL.h"

namespace
{
constexpr float CORONA_HIDE_DEPTH = 24.0f;
constexpr unsigned int SUN_FLARE_STATE = 0x10022;
}  // namespace

void CRender3DOpenGL::mfUpdateCoronas(float* pColor, CCObject* pFlareObject)
{
    GUARDED_BEGIN
    if (!pColor || !pFlareObject || !pFlareObject->mpOwner)
        return;
    SFlareViewSlot& Slot = fCoronaSlot(static_cast<CREFlare*>(pFlareObject->mpOwner), mnPortalLevel);
    GLfloat fDepth = 1.0f;
    pglReadPixels(Slot.mnScreenX, Slot.mnScreenY, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &fDepth);
    const float* m = gCurView.mProjection;
    const float z = m[14] / ((2.0f * fDepth - 1.0f) * m[11] - m[10]);
    fFadeCorona(Slot, z - Slot.mfDepth < CORONA_HIDE_DEPTH ? 1.0f : 0.0f, pColor);
    GUARDED_END("CRender3DOpenGL::mfUpdateCoronas")
}

void CRender3DOpenGL::mfDrawSunFlares(SFlareSet* pSet)
{
    GUARDED_BEGIN
    if (!r_SunFlares.mnValue || !pSet || !gHost.mpfTrace)
        return;
    if (!fSunInSight() || !fPlaceSunFlares(pSet))
        return;
    // The flares stand in world space, within the view: its matrix and its
    // scissor rectangle, which the view's items leave in force only when it
    // had any.
    const int16_t* pRect = gCurView.mClipRect;
    pglScissor(pRect[0], pRect[1], pRect[2], pRect[3]);
    pglLoadMatrixf(gCurView.mTransform.mModelView);
    const int nFlares = pSet->mnNumFlares < 0 ? 0 : pSet->mnNumFlares;
    mfState(SUN_FLARE_STATE);
    GL_SetCullMode(ECULL_None);
    static const float kCorners[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    static const float kST[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int n = 0; n < nFlares; ++n)
    {
        const SFlare& Flare = pSet->mpFlares[n];
        if (Flare.mpTexture)
            GL_Bind(fGLTex(Flare.mpTexture)->mnBind);
        pglColor3fv(Flare.mColor);
        pglBegin(GL_QUADS);
        for (int k = 0; k < 4; ++k)
        {
            float P[3];
            for (int i = 0; i < 3; ++i)
                P[i] = Flare.mScratch[i] +
                       Flare.mScratch[3] * (kCorners[k][0] * gCurView.mLeft[i] + kCorners[k][1] * gCurView.mUp[i]);
            pglTexCoord2f(kST[k][0], kST[k][1]);
            pglVertex3fv(P);
        }
        pglEnd();
    }
    GUARDED_END("CRender3DOpenGL::mfDrawSunFlares")
}
