// Control of the GDI and WGL part of the linux32 stand-in (tests only).
//
// GL libraries are built-in modules that LoadLibraryA finds by name. Each
// exports what its profile says; their GL entry points are Mesa's off-screen
// library (OSMesa), drawing into memory that belongs to the window's device
// context. "opengl32" (a system library: the 336 entry points of OpenGL 1.1
// and the WGL functions) and "gdi32" (pixel formats, buffer swap, gamma) are
// always there. wglGetProcAddress answers only for the extension entry
// points of extensions that the current GL_EXTENSIONS string announces and
// that the library does not lack, so the missing-function paths of a driver
// can be reached.
//
// Calls count themselves and fail on request through StandinFaults.h under
// their names ("ChangeDisplaySettingsA", "GetDeviceGammaRamp",
// "wglCreateContext", ...).
#pragma once

#include <windows.h>
#include <wingdi.h>

#include "StandinAlloc.h"

struct SStandinGLLibrary
{
    const char* mszName = "opengl32";  // as LoadLibraryA is asked for it, with or without ".dll"
    // A library that is no GL driver: it exports one unrelated function.
    bool mbNotGL = false;
    // Blank-separated entry points the library lacks: neither exported nor
    // handed out by its wglGetProcAddress.
    const char* mszMissing = "";
    // Blank-separated extension entry points it also exports by name.
    const char* mszExtraExports = "";
};

// Adds a library, or replaces the profile of one of that name. At most 16
// libraries (the two built-in ones included).
void fStandinGLAddLibrary(const SStandinGLLibrary& Library);

// GL_RENDERER, GL_VENDOR, GL_VERSION or GL_EXTENSIONS as glGetString answers
// it while a context is current; null gives Mesa's own string back.
void fStandinGLSetString(unsigned int nName, const char* szValue);
// Mesa's own extension string (a current context is made for the query).
const char* fStandinGLMesaExtensions();

// The pixel formats every device context offers, numbered from 1. The
// default list is what OSMesa can create: RGBA 8888 with depth 24 and
// stencil 8, depth 24, depth 16, no depth; RGB 565 with depth 16; all
// double-buffered window formats with OpenGL support.
void fStandinGLSetPixelFormats(const PIXELFORMATDESCRIPTOR* pFormats, int nFormats);
const TStandinVector<PIXELFORMATDESCRIPTOR>& fStandinGLPixelFormats();

// Rendering contexts not yet deleted.
int fStandinGLLiveContexts();
// The pixels of the device context's window, bottom row first (4 bytes R,
// G, B, A; or 2 bytes of RGB 565), with the drawing finished when its
// context is current; null when no context was ever made current on it.
// The buffer swaps of the device context so far.
const unsigned char* fStandinGLPixels(HDC hDC, int* pnWidth, int* pnHeight, int* pnBytesPerPixel);
int fStandinGLSwapCount(HDC hDC);
// The interval last set through wglSwapIntervalEXT (0 before).
int fStandinGLSwapInterval();

// Display modes of the screen. The default list holds 640x480, 800x600 and
// 1024x768 at 16 and 32 bits; the registry mode is 1024x768 at 32 bits.
struct SStandinDisplayMode
{
    int mnWidth;
    int mnHeight;
    int mnBits;
};
void fStandinGdiSetModes(const SStandinDisplayMode* pModes, int nModes, const SStandinDisplayMode& Registry);
SStandinDisplayMode fStandinGdiCurrentMode();
// Every ChangeDisplaySettingsA request as it was asked (a null mode is
// recorded with width, height and bits 0), and whether it was granted.
struct SStandinModeRequest
{
    SStandinDisplayMode mMode;
    DWORD mnFields;
    DWORD mnFlags;
    LONG mnResult;
};
const TStandinVector<SStandinModeRequest>& fStandinGdiModeRequests();

// The display's gamma ramp (red, green, blue, 256 entries each); identity
// (i * 257) by default.
void fStandinGdiSetGammaRamp(const WORD (*pRamp)[256]);
const WORD (*fStandinGdiGammaRamp())[256];

// Deletes every context and device context and restores the defaults:
// strings, pixel formats, display modes, the registry mode and the ramp.
// Libraries added stay registered.
void fStandinGLReset();
