// Bodies of the effector system that belong to steps not in the build yet:
// the client effects. A step that brings the real body removes it from here;
// the file goes when it is empty.
#include "RenderDll/Common/EffectorPending.h"

#include "Core/HostTable.h"

namespace
{
void fNotBuilt(const char* szFunction)
{
    gHost.mConsole->mfFatal("%s: not in this build\n", szFunction);
}
}  // namespace

int fEfClientEffectIsAlive(CRendElement*, SEffector*, CCObject*, float)
{
    fNotBuilt("fEfClientEffectIsAlive");
    return 0;
}

CRendElement* fEfCopyClientEffect(CRendElement*)
{
    fNotBuilt("fEfCopyClientEffect");
    return nullptr;
}

void fEfDeleteClientEffect(CRendElement*) { fNotBuilt("fEfDeleteClientEffect"); }
