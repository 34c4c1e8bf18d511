// Slots 12 and 13: the open tries the GL libraries the host's driver name
// selects until one opens completely; the close releases what the open made.
#include <cstdio>
#include <cstring>

#include "Core/HostTable.h"
#include "Core/PathHelpers.h"
#include "RenderDll/Common/Render/RenderBuffer.h"
#include "RenderDll/Miraxo_dll/Render3DOpenGL.h"
#include "platform/crt/Crt.h"

int gLastCloseArg = 0;

namespace
{
const char DEFAULT_DRIVER[] = "Miraxel.Opengl32";
const char DRIVER_PREFIX[] = "Miraxel.";

// A host without a driver-name buffer is told nothing; the library load
// then takes the default library.
void fWriteDriverName(const char* szName)
{
    if (gHost.mpDriverName)
        std::strcpy(gHost.mpDriverName, szName);
}

// Tries every other library of the current folder. Any library there is
// loaded into the process while it is tried: the automatic mode trusts the
// folder the host runs in. A name whose candidate would not fit in the
// host's driver-name buffer (the bound slot 71 keeps as well) is skipped.
int fOpenFromFolder(CRender3DOpenGL& Renderer, const char* szTitle)
{
    _finddata_t Entry;
    const intptr_t hFind = _findfirst("*.dll", &Entry);
    if (hFind == -1)
        return 0;
    int bOpened = 0;
    do
    {
        if ((Entry.attrib & _A_SUBDIR) || Entry.name[0] == '.')
            continue;
        char szCandidate[MAX_DRIVER_NAME];
        char szStem[_MAX_PATH];
        StripExtension(Entry.name, szStem, sizeof(szStem));
        if (std::snprintf(szCandidate, sizeof(szCandidate), "%s%s", DRIVER_PREFIX, szStem) >=
            static_cast<int>(sizeof(szCandidate)))
            continue;
        fWriteDriverName(szCandidate);
        bOpened = Renderer.mfOpenDrv(szTitle);
    } while (!bOpened && _findnext(hFind, &Entry) == 0);
    _findclose(hFind);
    return bOpened;
}
}  // namespace

int CRender3DOpenGL::mfOpen(const char* szTitle)
{
    gHost.mConsole->mfLog(4, "OpenGL driver is opening...\n");
    gHost.mConsole->mfLog(4, "\nZelph OpenGL driver version %4.2f (%s <%s>).\n", 2.1, __DATE__, __TIME__);
    std::snprintf(mGLC.mTitle, sizeof(mGLC.mTitle), "%s", szTitle ? szTitle : "");

    const char* szDot = gHost.mpDriverName ? std::strchr(gHost.mpDriverName, '.') : nullptr;
    const char* szDevice = szDot ? szDot + 1 : "";
    if (!*szDevice)
    {
        fWriteDriverName(DEFAULT_DRIVER);
        return mfOpenDrv(szTitle);
    }
    if (_strnicmp(szDevice, "auto", 4) == 0)
    {
        fWriteDriverName(DEFAULT_DRIVER);
        if (mfOpenDrv(szTitle))
            return 1;
        return fOpenFromFolder(*this, szTitle);
    }
    if (mfOpenDrv(szTitle))
        return 1;
    fWriteDriverName(DEFAULT_DRIVER);
    return mfOpenDrv(szTitle);
}

// The render buffer lives from open to close; an attempt that failed after
// making it releases it here too, or the block would outlive the renderer.
void CRender3DOpenGL::mfClose(int bKeepResources)
{
    if (!mbOpened)
    {
        RB_FreeBuffers();
        if (mGLC.mhWnd)
        {
            mfDestroyWindow();
            mfFreeLibrary();
        }
        return;
    }
    mbOpened = 0;
    mfFreeResources(bKeepResources ? 0 : 1);
    RB_FreeBuffers();
    mfRestoreGamma();
    mfDestroyWindow();
    mfFreeLibrary();
    mfCloseLog();
    gLastCloseArg = bKeepResources;
}
