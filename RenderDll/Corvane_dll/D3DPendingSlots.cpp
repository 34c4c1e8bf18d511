// Slots whose bodies belong to the frame cycle, drawing, portals and video
// of the driver, not in this build yet. Each reports through the fatal
// service that it was reached and answers nothing.
#include "Core/HostTable.h"
#include "RenderDll/Corvane_dll/Render3DD3D.h"

namespace
{
void fNotBuilt(const char* szMethod)
{
    gHost.mConsole->mfFatal("%s: not in this build\n", szMethod);
}
}  // namespace

void CRender3DD3D::mfUpdateCoronas(float*, CCObject*) { fNotBuilt("CRender3DD3D::mfUpdateCoronas"); }

int CRender3DD3D::mfDrawParticles(SParticleInfo*, int)
{
    fNotBuilt("CRender3DD3D::mfDrawParticles");
    return 0;
}

