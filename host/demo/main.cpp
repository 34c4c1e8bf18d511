// The demo host: writes the demo scene's Data tree, then loads each render
// driver named on the command line, calls its export with our service table,
// talks to the renderer through its virtual slots as the engine does (opens
// it in a window, runs a few frames, closes it), deletes it, unloads the
// library, and prints the console and the allocator's report.
//
//   rd_demo [--data folder] driver-library...
#include <cstdio>
#include <cstring>

#include "host/CHost.h"
#include "host/DriverLoader.h"
#include "tools/demo/DemoData.h"

namespace
{
enum
{
    SLOT_DESTROY = 11,
    SLOT_OPEN = 12,
    SLOT_CLOSE = 13,
    SLOT_GET_RENDER_TYPE = 14,
    SLOT_LOCK = 15,
    SLOT_UNLOCK = 16,
    SLOT_GET_DRIVER_NAME = 70,
};

// The plug-in part of the driver name: the library's file name without
// folder, "lib" prefix and extension; the driver picks its default device.
THostString fPlugInName(const char* szPath)
{
    const char* szBase = szPath;
    for (const char* p = szPath; *p; ++p)
        if (*p == '/' || *p == '\\')
            szBase = p + 1;
    if (strncmp(szBase, "lib", 3) == 0)
        szBase += 3;
    THostString Name(szBase);
    return Name.substr(0, Name.find('.'));
}

bool fRunDriver(CHost& Host, const char* szPath)
{
    printf("Driver %s\n", szPath);
    CDriverLoader Loader;
    if (!Loader.mfLoad(szPath))
    {
        printf("  cannot load: %s\n", Loader.mfError());
        return false;
    }
    int nVarsBefore = Host.mfVars().mfRegisteredCount();
    void* pRenderer = Loader.mfConstruct(&Host.mfTable());
    if (!pRenderer)
    {
        printf("  the export gave no renderer\n");
        return false;
    }
    SRenderHostTable& Table = Host.mfTable();
    printf("  render type %d, driver name \"%s\"\n", fCallSlot<int>(pRenderer, SLOT_GET_RENDER_TYPE),
           fCallSlot<const char*>(pRenderer, SLOT_GET_DRIVER_NAME));
    printf("  %d console variables registered\n",
           Host.mfVars().mfRegisteredCount() - nVarsBefore);
    printf("  outputs: models %p/%p, textures %p, effectors %p/%p\n", Table.mppModels,
           Table.mpnModels, Table.mpTextures, Table.mppEffectors, Table.mpnEffectors);
    const int nOpened = fCallSlot<int>(pRenderer, SLOT_OPEN, "Demo");
    printf("  open: %s; window %p\n", nOpened ? "done" : "failed", Host.mfWindow());
    if (nOpened)
    {
        constexpr int DEMO_FRAMES = 3;
        int nPresented = 0;
        for (int nFrame = 0; nFrame < DEMO_FRAMES; ++nFrame)
        {
            Host.mfSetTime(nFrame / 30.0f);
            if (!fCallSlot<int>(pRenderer, SLOT_LOCK, 0, 0.0f))
                break;
            fCallSlot<void>(pRenderer, SLOT_UNLOCK);
            ++nPresented;
        }
        printf("  frames presented: %d of %d\n", nPresented, DEMO_FRAMES);
    }
    fCallSlot<void>(pRenderer, SLOT_CLOSE, 0);
    fCallSlot<void>(pRenderer, SLOT_DESTROY, 1);
    printf("  deleted; %d console variables left registered\n",
           Host.mfVars().mfRegisteredCount() - nVarsBefore);
    Loader.mfUnload();
    return true;
}
}  // namespace

int main(int nArgs, char** pszArgs)
{
    const char* szData = "demo-data";
    int nFirst = 1;
    if (nArgs > 2 && strcmp(pszArgs[1], "--data") == 0)
    {
        szData = pszArgs[2];
        nFirst = 3;
    }
    if (nFirst >= nArgs)
    {
        fprintf(stderr, "usage: rd_demo [--data folder] driver-library...\n");
        return 2;
    }

    if (!fWriteDemoData(szData))
    {
        fprintf(stderr, "cannot write the demo data below %s\n", szData);
        return 1;
    }

    CHost Host(szData);
    Host.mfMakeCurrent();
    uint64_t nMark = Host.mfMemory().mfMark();

    bool bAllRan = true;
    for (int i = nFirst; i < nArgs; ++i)
    {
        Host.mfSetDriverName(fPlugInName(pszArgs[i]).c_str());
        bAllRan = fRunDriver(Host, pszArgs[i]) && bAllRan;
    }

    printf("Console:\n");
    for (const SConsoleEntry& Entry : Host.mfConsole().mfEntries())
        printf("  [%d] %s%s", Entry.mnLevel, Entry.mText.c_str(),
               Entry.mText.empty() || Entry.mText.back() != '\n' ? "\n" : "");
    printf("Allocator: %d calls\n", Host.mfMemory().mfCallCount());
    int nLeaks = Host.mfMemory().mfReport(stdout, nMark);
    return bAllRan && nLeaks == 0 ? 0 : 1;
}
