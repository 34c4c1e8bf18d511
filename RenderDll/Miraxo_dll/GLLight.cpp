// The lightmap uploads need the texture records and the texture units,
// which this build does not have yet: each operation reports that it was
// reached.
#include "RenderDll/Miraxo_dll/GLLight.h"

#include "Core/HostTable.h"

namespace
{
void fNotBuilt(const char* szMethod) { gHost.mConsole->mfFatal("%s: not in this build\n", szMethod); }
}  // namespace

void CLightOGL::mfUploadBlock(unsigned char*) { fNotBuilt("CLightOGL::mfUploadBlock"); }

void CLightOGL::mfBeginBuild(void*) { fNotBuilt("CLightOGL::mfBeginBuild"); }

void CLightOGL::mfEndBuild() { fNotBuilt("CLightOGL::mfEndBuild"); }

int CLightOGL::mfUpdateBlock(int, int, SSurfaceLightStyle*)
{
    fNotBuilt("CLightOGL::mfUpdateBlock");
    return 0;
}
