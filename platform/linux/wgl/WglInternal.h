// Links between the parts of the GDI and WGL stand-in.
#pragma once

#include <windows.h>
#include <wingdi.h>

#include "StandinAlloc.h"

constexpr int STANDIN_GL11_COUNT = 336;
extern const char* const gStandinGL11Names[STANDIN_GL11_COUNT];

// Mesa's off-screen library, loaded on first use and never unloaded
// (reloading Mesa in one process is fragile). Null entries when it is
// missing.
struct SOSMesaApi
{
    void* (*mpfCreateContextExt)(unsigned int nFormat, int nDepthBits, int nStencilBits, int nAccumBits,
                                 void* pShare);
    void (*mpfDestroyContext)(void* pContext);
    unsigned char (*mpfMakeCurrent)(void* pContext, void* pBuffer, unsigned int nType, int nWidth, int nHeight);
    void* (*mpfGetProcAddress)(const char* szName);
    void (*mpfFinish)();
    const unsigned char* (*mpfGetString)(unsigned int nName);
    void* mhLibrary;
};
const SOSMesaApi& fOSMesa();
// An export of the library (null when it or the name is missing).
FARPROC fOSMesaExport(const char* szName);

// An extension entry point the stand-in can hand out, and the extension
// that must be announced for it.
struct SStandinExtensionProc
{
    const char* mszName;
    const char* mszExtension;
};
const SStandinExtensionProc* fStandinFindExtensionProc(const char* szName);
FARPROC fStandinExtensionProcAddress(const SStandinExtensionProc& Proc);

// Any function as an export of a module.
template <class TFunction>
FARPROC fStandinProc(TFunction pfFunction)
{
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(pfFunction));
}

// True when the blank-separated list holds the word.
bool fStandinListHas(const char* szList, const char* szWord);

// Device contexts and rendering contexts (WglContexts.cpp).
bool fStandinIsDC(HDC hDC);
bool fStandinHasCurrentContext();
void fStandinResetContexts();

// The GL strings with the test's overrides, for the current context (null
// without one).
const unsigned char* fStandinGLString(unsigned int nName);
void fStandinResetStrings();

// The display (GdiDisplay.cpp).
void fStandinResetDisplay();

// The WGL functions the GL libraries export.
BOOL WINAPI fWglCopyContext(HGLRC hSource, HGLRC hDest, UINT nMask);
HGLRC WINAPI fWglCreateContext(HDC hDC);
HGLRC WINAPI fWglCreateLayerContext(HDC hDC, int nLayer);
BOOL WINAPI fWglDeleteContext(HGLRC hRC);
HGLRC WINAPI fWglGetCurrentContext();
HDC WINAPI fWglGetCurrentDC();
BOOL WINAPI fWglMakeCurrent(HDC hDC, HGLRC hRC);
BOOL WINAPI fWglShareLists(HGLRC hFirst, HGLRC hSecond);
BOOL WINAPI fWglSwapIntervalEXT(int nInterval);
int WINAPI fWglGetSwapIntervalEXT();
