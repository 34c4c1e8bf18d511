// Slots whose bodies belong to the open, the frame cycle, drawing,
// textures, portals and video of the driver, not in this build yet. Each
// reports through the fatal service that it was reached and answers nothing.
#include "Core/HostTable.h"
#include "RenderDll/Miraxo_dll/Render3DOpenGL.h"

namespace
{
void fNotBuilt(const char* szMethod) { gHost.mConsole->mfFatal("%s: not in this build\n", szMethod); }
}  // namespace

void CRender3DOpenGL::mfSetupPortalFrustum(SPortal*) { fNotBuilt("CRender3DOpenGL::mfSetupPortalFrustum"); }

void CRender3DOpenGL::mfUpdateCoronas(float*, CCObject*) { fNotBuilt("CRender3DOpenGL::mfUpdateCoronas"); }

int CRender3DOpenGL::mfGetScreenRect(SPortal*, int*, int*, int*, int*, float*)
{
    fNotBuilt("CRender3DOpenGL::mfGetScreenRect");
    return 0;
}

int CRender3DOpenGL::mfRenderWarpZone(SPortal*, SRenderView*)
{
    fNotBuilt("CRender3DOpenGL::mfRenderWarpZone");
    return 0;
}

int CRender3DOpenGL::mfDrawParticles(SParticleInfo*, int)
{
    fNotBuilt("CRender3DOpenGL::mfDrawParticles");
    return 0;
}
