// GDI and WGL subset of the linux32 stand-in: device contexts, display
// settings, device gamma ramps and pixel formats, declared as the OpenGL
// driver uses them so that its sources compile unchanged against the real
// platform headers in the win32 build. Device contexts draw through Mesa's
// off-screen library (see platform/linux/wgl); tests steer the display, the
// pixel formats and the GL libraries through StandinGL.h.
//
// The WGL functions themselves (wglCreateContext and the others) are not
// declared here: the stand-in's GL libraries export them, and the driver
// reaches them only through GetProcAddress.
#pragma once

#include <cstddef>

#include <windows.h>

typedef int(WINAPI* PROC)();

// --- device contexts ----------------------------------------------------------
HDC WINAPI GetDC(HWND hWnd);  // null or the desktop window: the screen
int WINAPI ReleaseDC(HWND hWnd, HDC hDC);
HWND WINAPI GetDesktopWindow();

constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int VREFRESH = 116;
int WINAPI GetDeviceCaps(HDC hDC, int nIndex);

// --- display settings ---------------------------------------------------------
struct POINTL
{
    LONG x;
    LONG y;
};

constexpr int CCHDEVICENAME = 32;
constexpr int CCHFORMNAME = 32;

struct DEVMODEA
{
    BYTE dmDeviceName[CCHDEVICENAME];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    union
    {
        struct
        {
            short dmOrientation;
            short dmPaperSize;
            short dmPaperLength;
            short dmPaperWidth;
            short dmScale;
            short dmCopies;
            short dmDefaultSource;
            short dmPrintQuality;
        };
        struct
        {
            POINTL dmPosition;
            DWORD dmDisplayOrientation;
            DWORD dmDisplayFixedOutput;
        };
    };
    short dmColor;
    short dmDuplex;
    short dmYResolution;
    short dmTTOption;
    short dmCollate;
    BYTE dmFormName[CCHFORMNAME];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    union
    {
        DWORD dmDisplayFlags;
        DWORD dmNup;
    };
    DWORD dmDisplayFrequency;
    DWORD dmICMMethod;
    DWORD dmICMIntent;
    DWORD dmMediaType;
    DWORD dmDitherType;
    DWORD dmReserved1;
    DWORD dmReserved2;  // a caller's dmSize of 148 ends here
    DWORD dmPanningWidth;
    DWORD dmPanningHeight;
};
typedef DEVMODEA DEVMODE;
typedef DEVMODEA* LPDEVMODEA;
static_assert(sizeof(DEVMODEA) == 156, "DEVMODEA layout");
static_assert(offsetof(DEVMODEA, dmFields) == 40, "DEVMODEA layout");
static_assert(offsetof(DEVMODEA, dmBitsPerPel) == 104, "DEVMODEA layout");
static_assert(offsetof(DEVMODEA, dmPelsWidth) == 108, "DEVMODEA layout");
static_assert(offsetof(DEVMODEA, dmDisplayFrequency) == 120, "DEVMODEA layout");
static_assert(offsetof(DEVMODEA, dmPanningWidth) == 148, "DEVMODEA layout");

constexpr DWORD DM_BITSPERPEL = 0x00040000;
constexpr DWORD DM_PELSWIDTH = 0x00080000;
constexpr DWORD DM_PELSHEIGHT = 0x00100000;
constexpr DWORD DM_DISPLAYFLAGS = 0x00200000;
constexpr DWORD DM_DISPLAYFREQUENCY = 0x00400000;

constexpr DWORD CDS_UPDATEREGISTRY = 0x00000001;
constexpr DWORD CDS_TEST = 0x00000002;
constexpr DWORD CDS_FULLSCREEN = 0x00000004;

constexpr LONG DISP_CHANGE_SUCCESSFUL = 0;
constexpr LONG DISP_CHANGE_RESTART = 1;
constexpr LONG DISP_CHANGE_FAILED = -1;
constexpr LONG DISP_CHANGE_BADMODE = -2;
constexpr LONG DISP_CHANGE_BADFLAGS = -4;
constexpr LONG DISP_CHANGE_BADPARAM = -5;

constexpr DWORD ENUM_CURRENT_SETTINGS = static_cast<DWORD>(-1);
constexpr DWORD ENUM_REGISTRY_SETTINGS = static_cast<DWORD>(-2);

LONG WINAPI ChangeDisplaySettingsA(LPDEVMODEA pMode, DWORD nFlags);
BOOL WINAPI EnumDisplaySettingsA(LPCSTR szDevice, DWORD nMode, LPDEVMODEA pMode);
#define ChangeDisplaySettings ChangeDisplaySettingsA
#define EnumDisplaySettings EnumDisplaySettingsA

// --- gamma ramps: 3 x 256 WORDs, red, green, blue ---------------------------------
BOOL WINAPI GetDeviceGammaRamp(HDC hDC, LPVOID pRamp);
BOOL WINAPI SetDeviceGammaRamp(HDC hDC, LPVOID pRamp);

// --- pixel formats ------------------------------------------------------------
struct PIXELFORMATDESCRIPTOR
{
    WORD nSize;
    WORD nVersion;
    DWORD dwFlags;
    BYTE iPixelType;
    BYTE cColorBits;
    BYTE cRedBits;
    BYTE cRedShift;
    BYTE cGreenBits;
    BYTE cGreenShift;
    BYTE cBlueBits;
    BYTE cBlueShift;
    BYTE cAlphaBits;
    BYTE cAlphaShift;
    BYTE cAccumBits;
    BYTE cAccumRedBits;
    BYTE cAccumGreenBits;
    BYTE cAccumBlueBits;
    BYTE cAccumAlphaBits;
    BYTE cDepthBits;
    BYTE cStencilBits;
    BYTE cAuxBuffers;
    BYTE iLayerType;
    BYTE bReserved;
    DWORD dwLayerMask;
    DWORD dwVisibleMask;
    DWORD dwDamageMask;
};
typedef PIXELFORMATDESCRIPTOR* LPPIXELFORMATDESCRIPTOR;
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40, "PIXELFORMATDESCRIPTOR layout");

constexpr DWORD PFD_DOUBLEBUFFER = 0x00000001;
constexpr DWORD PFD_STEREO = 0x00000002;
constexpr DWORD PFD_DRAW_TO_WINDOW = 0x00000004;
constexpr DWORD PFD_DRAW_TO_BITMAP = 0x00000008;
constexpr DWORD PFD_SUPPORT_GDI = 0x00000010;
constexpr DWORD PFD_SUPPORT_OPENGL = 0x00000020;
constexpr DWORD PFD_GENERIC_FORMAT = 0x00000040;
constexpr DWORD PFD_NEED_PALETTE = 0x00000080;
constexpr DWORD PFD_NEED_SYSTEM_PALETTE = 0x00000100;
constexpr DWORD PFD_SWAP_EXCHANGE = 0x00000200;
constexpr DWORD PFD_SWAP_COPY = 0x00000400;
constexpr DWORD PFD_SWAP_LAYER_BUFFERS = 0x00000800;
constexpr DWORD PFD_GENERIC_ACCELERATED = 0x00001000;
constexpr BYTE PFD_TYPE_RGBA = 0;
constexpr BYTE PFD_TYPE_COLORINDEX = 1;
constexpr BYTE PFD_MAIN_PLANE = 0;

int WINAPI ChoosePixelFormat(HDC hDC, const PIXELFORMATDESCRIPTOR* pWanted);
int WINAPI DescribePixelFormat(HDC hDC, int nFormat, UINT nBytes, LPPIXELFORMATDESCRIPTOR pFormat);
int WINAPI GetPixelFormat(HDC hDC);
BOOL WINAPI SetPixelFormat(HDC hDC, int nFormat, const PIXELFORMATDESCRIPTOR* pFormat);
BOOL WINAPI SwapBuffers(HDC hDC);

// Every program that uses GDI links the stand-in's GL libraries, which
// register themselves before the program's first LoadLibraryA.
extern int gnStandinGLModules;
[[maybe_unused]] __attribute__((used)) static int* const gpStandinGLModules = &gnStandinGLModules;
