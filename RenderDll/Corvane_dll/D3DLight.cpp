// The lightmap uploads need the texture records and pools, which this build
// does not have yet: each operation reports that it was reached.
#include "RenderDll/Corvane_dll/D3DLight.h"

#include "Core/HostTable.h"

namespace
{
void fNotBuilt(const char* szMethod)
{
    gHost.mConsole->mfFatal("%s: not in this build\n", szMethod);
}
}  // namespace

void CLightD3D::mfUploadBlock(unsigned char*) { fNotBuilt("CLightD3D::mfUploadBlock"); }

void CLightD3D::mfBeginBuild(void*) { fNotBuilt("CLightD3D::mfBeginBuild"); }

void CLightD3D::mfEndBuild() { fNotBuilt("CLightD3D::mfEndBuild"); }

int CLightD3D::mfUpdateBlock(int, int, SSurfaceLightStyle*)
{
    fNotBuilt("CLightD3D::mfUpdateBlock");
    return 0;
}
