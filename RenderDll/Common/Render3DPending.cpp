// Base slots whose bodies belong to parts of the front end that are not in
// the build yet (flares). Each reports
// through the fatal service that it was reached and answers nothing. A part that brings the real body removes its
// functions from here; the file goes when it is empty.
#include "Core/HostTable.h"
#include "RenderDll/Common/Render3D.h"

namespace
{
void fNotBuilt(const char* szMethod)
{
    gHost.mConsole->mfFatal("%s: not in this build\n", szMethod);
}
}  // namespace

void* CRender3D::mfGetFlares()
{
    fNotBuilt("CRender3D::mfGetFlares");
    return nullptr;
}
