// The demo host: builds our host and uses its service table the way a
// driver does, then prints the allocator's report.
//
//   rd_demo [data-folder]
#include <cstdio>
#include <cstring>

#include "host/CHost.h"

namespace
{
SConsoleVar gDemoSpeed = {"r_DemoSpeed", "1.5", 0, 0.0f, 0, nullptr, {}};
SConsoleVar gDemoName = {"r_DemoName", "corridor", CVF_HOST_10, 0.0f, 0, nullptr, {}};

void fPrintVar(const SRenderHostTable& Host, const char* szName)
{
    const SConsoleVar* pVar = Host.mpfFindVar(szName);
    if (!pVar)
    {
        printf("  %s: not defined\n", szName);
        return;
    }
    printf("  %s = \"%s\" (float %g, int %d%s)\n", pVar->mszName, pVar->mszValue, pVar->mfValue,
           pVar->mnValue, pVar->mnFlags & CVF_MODIFIED ? ", modified" : "");
}

// What a driver does with the table it is handed, in small.
void fRunAsDriver(const SRenderHostTable& Host)
{
    Host.mConsole->mfLog(4, "Demo driver: %s\n", "start");

    Host.mpfRegisterVar(&gDemoSpeed);
    Host.mpfRegisterVar(&gDemoName);
    printf("Console variables:\n");
    fPrintVar(Host, "vid_width");
    fPrintVar(Host, "vid_gamma");
    fPrintVar(Host, "r_demospeed");
    Host.mpfSetVar("r_demospeed", "3.25");
    fPrintVar(Host, "R_DEMOSPEED");
    gDemoSpeed.mnFlags &= ~CVF_MODIFIED;

    char szPath[HOST_PATH_SIZE];
    Host.mPaths->mfBuildPath("demo.zlv", Host.mWorldsPath, szPath);
    printf("World path: %s\n", szPath);

    CHostMemory& Memory = *Host.mMemory;
    void* pFile = Memory.mfAlloc(4096, "malloc");
    void* pArray = Memory.mfRealloc(nullptr, 16 * 12, "TArray");
    pArray = Memory.mfRealloc(pArray, 64 * 12, "TArray");
    void* pObject = Memory.mfAlloc(992, "new CCObject");
    memset(pObject, 0, 992);

    Memory.mfFree(pObject);
    Memory.mfRealloc(pArray, 0, "TArray");
    Memory.mfFree(pFile);
    Memory.mfCheckpoint();

    Host.mpfUnregisterVar(&gDemoSpeed);
    Host.mpfUnregisterVar(&gDemoName);
    Host.mConsole->mfLog(4, "Demo driver: %s\n", "done");
}
}  // namespace

int main(int nArgs, char** pszArgs)
{
    CHost Host(nArgs > 1 ? pszArgs[1] : ".");
    Host.mfMakeCurrent();
    Host.mfSetDriverName("Demo.Default");

    // The driver keeps its own copy of the table it was given.
    SRenderHostTable Saved = Host.mfTable();
    uint64_t nMark = Host.mfMemory().mfMark();
    fRunAsDriver(Saved);

    printf("Console:\n");
    for (const SConsoleEntry& Entry : Host.mfConsole().mfEntries())
        printf("  [%d] %s", Entry.mnLevel, Entry.mText.c_str());
    printf("Allocator: %d calls, %d checkpoints\n", Host.mfMemory().mfCallCount(),
           Host.mfMemory().mfCheckpointCount());
    int nLeaks = Host.mfMemory().mfReport(stdout, nMark);
    return nLeaks == 0 ? 0 : 1;
}
