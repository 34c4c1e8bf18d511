// Slots 12 and 13: the open builds window, device, default textures, render
// buffer, effectors and fonts; a failed step closes everything again.
#include <cstdio>

#include "Core/Guard.h"
#include "Core/HostTable.h"
#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Common/Render/RenderBuffer.h"
#include "RenderDll/Corvane_dll/D3DTextures.h"
#include "RenderDll/Corvane_dll/D3DVars.h"
#include "RenderDll/Corvane_dll/Render3DD3D.h"

// Opens the driver step by step and takes it down again, also after an open that failed halfway.
// mfOpen needs its order: the window comes before the device, and the device before textures,
// effectors and fonts. Any failed step goes through mfFailOpen into mfClose, which therefore has
// to cope with parts that were never built. This variable keeps the argument of the last close, so
// a failed reopen treats the resources as that close did; a successful open sets it back to 0.
int gLastCloseArg = 0;

namespace
{
const char* fYesNo(int bValue) { return bValue ? "Yes" : "No"; }

int fHostVarInt(const char* szName)
{
    const SConsoleVar* pVar = gHost.mpfFindVar(szName);
    // A missing variable is reported but does not stop the open.
    if (!pVar)
        gHost.mConsole->mfLog(4, "Host variable %s is missing\n", szName);
    return fVarInt(pVar);
}
}  // namespace

void CRender3DD3D::mfLogOpenStats()
{
    CHostConsole* pConsole = gHost.mConsole;
    pConsole->mfLog(4, "\n ****** D3D Render Stats ******\n");
    pConsole->mfLog(4, " Driver description: %s\n", *mDriverDesc);
    pConsole->mfLog(4, " Hardware acceleration: %s\n", fYesNo(mbHardware));
    pConsole->mfLog(4, " Full screen only: %s\n", fYesNo(mbFullScreenOnly));
    pConsole->mfLog(4, " Detail textures: %s\n", fYesNo(mbDetailTextures));
    // The cast matches %d, because a DWORD is an unsigned long and is not converted when passed to
    // a variadic function.
    pConsole->mfLog(4, " Use multitexture mode: %s (%d texture(s))\n", fYesNo(mbMultitexture),
                    static_cast<int>(mDevDesc.wMaxSimultaneousTextures));
    pConsole->mfLog(4, " Use environment bumpmapping: %s\n", fYesNo(mbBumpEnv));
    pConsole->mfLog(4, " Current Resolution: %dx%dx%d %s\n", mnScreenWidth, mnScreenHeight,
                    mnColorBits, mbFullScreen ? "Full Screen" : "Windowed");
    pConsole->mfLog(4, " Maximum Resolution: %dx%d\n", mnMaxWidth, mnMaxHeight);
    pConsole->mfLog(4, " Maximum Texture size: %dx%d (Max Aspect: %d)\n",
                    static_cast<int>(mDevDesc.dwMaxTextureWidth),
                    static_cast<int>(mDevDesc.dwMaxTextureHeight),
                    static_cast<int>(mDevDesc.dwMaxTextureAspectRatio));
    pConsole->mfLog(4, " Use trilinear texture filter: %s\n", fYesNo(fVarInt(&d3d_UseTrilinear)));
    pConsole->mfLog(4, " Use %d bits textures\n", mnTextureBits);
    pConsole->mfLog(4, " Gamma control: %s\n", mGammaControl ? "Hardware" : "Software");
    pConsole->mfLog(4, " *****************************************\n\n");
}

int CRender3DD3D::mfOpen(const char* szTitle)
{
    GUARDED_BEGIN
    mDriverDesc = "";
    const int bFullScreen = fHostVarInt("vid_fullscreen");
    const int nWidth = fHostVarInt("vid_width");
    const int nHeight = fHostVarInt("vid_height");
    gHost.mConsole->mfLog(4, "Direct3D driver is opening...\n");
    // The format prints two decimals, so 1.1 appears as 1.10.
    gHost.mConsole->mfLog(4, "\nZelph Direct3D driver version %4.2f (%s <%s>).\n", 1.1, __DATE__,
                          __TIME__);

    mMipCaps = {};
    mMipCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_MIPMAP;
    // A title too long for the buffer is cut and still terminated; a null title becomes empty.
    std::snprintf(mTitle, sizeof(mTitle), "%s", szTitle ? szTitle : "");

    if (!mfSetWindow(nWidth, nHeight, bFullScreen))
        return mfFailOpen();
    D3D_InitFormatClass();
    if (!mfSetRes())
        return mfFailOpen();
    // Comes after mfSetRes so that the report shows the mode and device now in use.
    mfLogOpenStats();

    mfLoadDefaultTextures();
    gHost.mConsole->mfLog(4, "\nRender subsystem init...\n");
    mfRB_Init();
    gHost.mConsole->mfLog(4, "\nInitializing Effectors...\n");
    gEfManager.mfInit();
    if (!mfLoadFonts())
    {
        gHost.mConsole->mfLog(4, "...Error loading fonts!\n");
        return mfFailOpen();
    }
    mbOpened = 1;
    gLastCloseArg = 0;
    // The result on success is whatever the memory checkpoint returns, while the failure paths
    // return 0.
    return gHost.mMemory->mfCheckpoint();
    GUARDED_END("CRender3DD3D::mfOpen")
}

int CRender3DD3D::mfFailOpen()
{
    mfClose(gLastCloseArg);
    return 0;
}

// The desktop ramp goes back inside mfUnSetRes, after its flush has applied
// the driver's ramp a last time. The render buffer lives from open to close.
void CRender3DD3D::mfClose(int bKeepResources)
{
    // The argument 1 frees the models as well and asks for no rebuild of the default textures.
    // This runs first, while the device that the textures belong to still exists.
    if (!bKeepResources)
        mfFreeResources(1);
    mbOpened = 0;
    RB_FreeBuffers();
    mfUnSetRes();
    // The window goes after the device that draws into it, and the log is closed last so that the
    // earlier steps can still write to it.
    mfDestroyWindow();
    mfCloseLog();
    gLastCloseArg = bKeepResources;
}
