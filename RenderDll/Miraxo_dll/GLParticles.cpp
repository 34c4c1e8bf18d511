// The particles of a spray (slot 81): GL points, or lines from each
// particle's trail position to its position.
#include "Core/Guard.h"
#include "RenderDll/Common/Effectors/EffectorRecord.h"
#include "RenderDll/Common/Elements/REParticleSpray.h"
#include "RenderDll/Common/Render/RenderBuffer.h"
#include "RenderDll/Miraxo_dll/GLProcs.h"
#include "RenderDll/Miraxo_dll/Render3DOpenGL.h"

namespace
{
constexpr uint32_t PARTICLE_SMOOTH = 0x1;
}  // namespace

int CRender3DOpenGL::mfDrawParticles(SParticleInfo* pInfo, int)
{
    GUARDED_BEGIN
    if (gRBLayerArray)
    {
        // The first stage of layer 0 supplies the texture and state for the whole spray. Without a
        // layer array the current GL state is used.
        gRBLayerArray[0].mStages[0].mfBindTexture(0, -1);
        mfState(gRBLayerArray[0].mnState);
    }
    if (!pInfo)
        return 1;
    const SParticleParams& Params = pInfo->mParticle;
    const bool bLines = Params.mnDrawType == EPDT_Lines;
    const bool bSmooth = (Params.mnFlags & PARTICLE_SMOOTH) != 0;
    // A start size of 0 means size 1. Width and point size are set before pglBegin because GL
    // rejects these calls between begin and end.
    const float fSize = Params.mfStartSize != 0.0f ? Params.mfStartSize : 1.0f;
    const GLenum nSmooth = bLines ? GL_LINE_SMOOTH : GL_POINT_SMOOTH;
    if (bSmooth)
    {
        pglEnable(nSmooth);
        pglHint(bLines ? GL_LINE_SMOOTH_HINT : GL_POINT_SMOOTH_HINT, GL_DONT_CARE);
    }
    if (bLines)
        pglLineWidth(fSize);
    else
        pglPointSize(fSize);
    if (pInfo->mpActive)
    {
        pglBegin(bLines ? GL_LINES : GL_POINTS);
        for (const SParticle* p = pInfo->mpActive; p; p = p->mpNext)
        {
            // A line takes two vertices, the trail position first. Each end has its own colour, so
            // under smooth shading the line blends from mPrevColor to mColor.
            if (bLines)
            {
                pglColor4fv(p->mPrevColor);
                pglVertex3fv(p->mTrail[0]);
            }
            pglColor4fv(p->mColor);
            pglVertex3fv(p->mPos);
        }
        pglEnd();
    }
    if (bSmooth)
        pglDisable(nSmooth);
    // Puts back GL's default size of 1; a start size of 0 was drawn at 1 and leaves nothing to
    // undo.
    if (Params.mfStartSize != 0.0f)
    {
        if (bLines)
            pglLineWidth(1.0f);
        else
            pglPointSize(1.0f);
    }
    return 1;
    GUARDED_END("CRender3DOpenGL::mfDrawParticles")
}
