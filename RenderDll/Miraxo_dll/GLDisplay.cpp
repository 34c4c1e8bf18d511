// The display mode of the OpenGL driver: the requested full-screen mode,
// the same with doubled width (two monitors side by side), windowed at the
// requested size, and windowed at 640 x 480 as the safe mode.
#include <cstring>

#include "Core/Guard.h"
#include "Core/HostTable.h"
#include "RenderDll/Miraxo_dll/Render3DOpenGL.h"

namespace
{
// Puts the screen into the mode the vid_ variables ask for and has the rendering window made to
// match. mfSetMode reads the variables and passes them to mfCreateWindow, which tries full screen,
// then full screen at doubled width, then a window. The two methods report differently:
// mfCreateWindow returns 0 for success and 2 for failure, mfSetMode 1 for success and 0 for
// failure. Each windowed path first brings back the registry mode, so that an earlier full-screen
// mode does not stay behind the window.
constexpr int SAFE_WIDTH = 640;
constexpr int SAFE_HEIGHT = 480;
constexpr WORD DEVMODE_REQUEST_SIZE = 148;

void fLog(const char* szText) { gHost.mConsole->mfLog(4, "%s", szText); }

// The registry mode back on the screen.
void fRestoreRegistryMode() { ChangeDisplaySettingsA(nullptr, 0); }

// Returns the raw ChangeDisplaySettingsA code, so callers compare it with DISP_CHANGE_SUCCESSFUL
// instead of testing for non-zero.
LONG fRequestFullScreen(int nWidth, int nHeight, int nColorDepth)
{
    DEVMODEA Mode;
    std::memset(&Mode, 0, sizeof(Mode));
    Mode.dmSize = DEVMODE_REQUEST_SIZE;
    Mode.dmPelsWidth = static_cast<DWORD>(nWidth);
    Mode.dmPelsHeight = static_cast<DWORD>(nHeight);
    Mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    // Windows takes only the members flagged in dmFields, so a depth of 0 leaves the choice of
    // depth to the system.
    if (nColorDepth)
    {
        Mode.dmBitsPerPel = static_cast<DWORD>(nColorDepth);
        Mode.dmFields |= DM_BITSPERPEL;
    }
    return ChangeDisplaySettingsA(&Mode, CDS_FULLSCREEN);
}
}  // namespace

int CRender3DOpenGL::mfSetMode()
{
    GUARDED_BEGIN
    SConsoleVar* pFullScreen = gHost.mpfFindVar("vid_fullscreen");
    SConsoleVar* pHeight = gHost.mpfFindVar("vid_height");
    SConsoleVar* pWidth = gHost.mpfFindVar("vid_width");
    // Without permission for mode changes, a fresh change of vid_fullscreen is turned back: a new
    // 1 becomes 0 and a new 0 becomes 1.
    if (!mGLC.mbAllowCDS && (pFullScreen->mnFlags & CVF_MODIFIED))
    {
        gHost.mConsole->mfLog(4, "CRender3DOpenGL::mfSetMode - CDS not allowed with this driver\n");
        gHost.mpfSetVar("vid_fullscreen", pFullScreen->mnValue ? "0" : "1");
    }
    pFullScreen->mnFlags &= ~CVF_MODIFIED;

    if (mfCreateWindow(pFullScreen->mnValue, pWidth->mnValue, pHeight->mnValue) == 0)
        return 1;

    gHost.mConsole->mfLog(4, "CRender3DOpenGL::mfSetMode - invalid mode\n");
    // Being windowed, this attempt also undoes a display switch that the first attempt made before
    // its window failed. The size variables are written only once it has succeeded.
    if (mfCreateWindow(0, SAFE_WIDTH, SAFE_HEIGHT) == 0)
    {
        gHost.mpfSetVar("vid_width", "640");
        gHost.mpfSetVar("vid_height", "480");
        return 1;
    }
    gHost.mConsole->mfLog(4, "CRender3DOpenGL::mfSetMode - could not revert to safe mode\n");
    return 0;
    GUARDED_END("CRender3DOpenGL::mfSetMode")
}

int CRender3DOpenGL::mfCreateWindow(int bFullScreen, int nWidth, int nHeight)
{
    GUARDED_BEGIN
    fLog("Initializing OpenGL display...\n");
    gHost.mConsole->mfLog(4, "Setting - Width: %i, Height: %i, (%s)\n", nWidth, nHeight,
                          bFullScreen ? "Full screen" : "Windowed");
    int bMade;
    if (!bFullScreen)
    {
        fLog("...setting windowed mode\n");
        fRestoreRegistryMode();
        bMade = mfSetOpenGLWindow(nWidth, nHeight, 0);
    }
    else
    {
        fLog("...attempting to use full screen\n");
        if (mGLC.mhWnd)
            mfDestroyWindow();

        int nColorDepth = gHost.mpfFindVar("vid_colordepth")->mnValue;
        if (nColorDepth)
        {
            gHost.mConsole->mfLog(4, "...attempting to use vid_colordepth: %d\n", nColorDepth);
        }
        else
        {
            HDC hScreen = GetDC(GetDesktopWindow());
            gHost.mConsole->mfLog(4, "...attempting to use desktop display depth of %d\n",
                                  GetDeviceCaps(hScreen, BITSPIXEL));
            ReleaseDC(GetDesktopWindow(), hScreen);
        }

        fLog("...calling CDS\n");
        if (fRequestFullScreen(nWidth, nHeight, nColorDepth) == DISP_CHANGE_SUCCESSFUL)
        {
            mbModeChanged = 1;
            fLog("...ok\n");
            bMade = mfSetOpenGLWindow(nWidth, nHeight, 1);
        }
        else
        {
            fLog("...failed\n");
            fLog("...calling CDS assuming dual monitors:\n");
            // Only the display mode is doubled: for 1024 x 768 the request is 2048 x 768, while
            // the window is still made 1024 wide.
            if (fRequestFullScreen(2 * nWidth, nHeight, nColorDepth) == DISP_CHANGE_SUCCESSFUL)
            {
                mbModeChanged = 1;
                fLog("...ok\n");
                bMade = mfSetOpenGLWindow(nWidth, nHeight, 1);
            }
            else
            {
                fLog("...failed\n");
                fLog("...setting windowed mode\n");
                // Both requests were refused, so the variable is brought into line with the window
                // that is made instead.
                gHost.mpfSetVar("vid_fullscreen", "0");
                fRestoreRegistryMode();
                bMade = mfSetOpenGLWindow(nWidth, nHeight, 0);
            }
        }
    }
    return bMade == 1 ? 0 : 2;
    GUARDED_END("CRender3DOpenGL::mfCreateWindow")
}
