// Bodies of the effector system that belong to steps not in the build yet:
// the system effectors, preparation and client effects. A step that brings
// the real body removes it from here; the file goes when it is empty.
#include "RenderDll/Common/EffectorPending.h"

#include "Core/HostTable.h"
#include "RenderDll/Common/EffectorManager.h"

namespace
{
void fNotBuilt(const char* szFunction)
{
    gHost.mConsole->mfFatal("%s: not in this build\n", szFunction);
}
}  // namespace

// Only "<default>" so far; the scripted system effectors come with their
// sections.
void CEffector::mfCompileSystemEffectors()
{
    if (!gEfQuiet)
        gHost.mConsole->mfLog(4, "Construct Effector '<default>'...");
    mfBuildDefaultEffector();
    if (!gEfQuiet)
        gHost.mConsole->mfLog(4, "Ok.\n");
    gEfQuiet = 1;
    mbInited = 1;
}

// Preparation runs on every effector made: until it is built an effector
// stays as the compiler left it, without a report on each lookup.
void CEffector::mfPrepare(SEffector*) {}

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
