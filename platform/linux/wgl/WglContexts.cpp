// Device contexts, pixel formats and rendering contexts over OSMesa: a
// window's device context owns the memory its GL context draws into.
#include <cstdlib>
#include <cstring>

#include "StandinFaults.h"
#include "StandinGL.h"
#include "StandinWin32.h"
#include "WglInternal.h"

#include <GL/gl.h>

namespace
{
// OSMesa's colour formats and the buffer type of RGB 565.
constexpr unsigned int OSMESA_RGBA = GL_RGBA;
constexpr unsigned int OSMESA_RGB_565 = 0x5;
constexpr unsigned int BUFFER_TYPE_565 = 0x8363;  // GL_UNSIGNED_SHORT_5_6_5

constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_INVALID_PIXEL_FORMAT = 2000;
// A made-up handle that is only compared, never followed.
const HWND DESKTOP_WINDOW = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x10001));

// The object's address is the HDC given to callers, so it must not move while in use; that is why
// SWglState keeps pointers to these and not the objects themselves.
struct SDeviceContext
{
    HWND mhWnd;  // null for the screen
    // Counts from 1, as an index into mFormats plus one; 0 means no format has been set.
    int mnPixelFormat;
    // OSMesa draws straight into this memory through a raw pointer, so a resize must be followed
    // by a new mpfMakeCurrent, as fBind does.
    TStandinVector<unsigned char> mPixels;
    int mnWidth;
    int mnHeight;
    int mnBytesPerPixel;
    int mnSwaps;
};

// Its address is the HGLRC. The format number is kept so that fWglMakeCurrent can insist on a
// device context with the same one.
struct SContext
{
    void* mpMesa;
    int mnPixelFormat;
    bool mb565;
};

// A colour depth of 16 gives the 5-6-5 layout with red at bit 11, green at 5 and blue at 0. Any
// other depth gives 8 bits each, with red at bit 0, green at 8, blue at 16 and any alpha at 24.
PIXELFORMATDESCRIPTOR fFormat(BYTE nColor, BYTE nAlpha, BYTE nDepth, BYTE nStencil)
{
    PIXELFORMATDESCRIPTOR Format = {};
    Format.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    Format.nVersion = 1;
    Format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    Format.iPixelType = PFD_TYPE_RGBA;
    Format.cColorBits = nColor;
    bool b565 = nColor == 16;
    Format.cRedBits = b565 ? 5 : 8;
    Format.cRedShift = b565 ? 11 : 0;
    Format.cGreenBits = b565 ? 6 : 8;
    Format.cGreenShift = b565 ? 5 : 8;
    Format.cBlueBits = b565 ? 5 : 8;
    Format.cBlueShift = b565 ? 0 : 16;
    Format.cAlphaBits = nAlpha;
    Format.cAlphaShift = nAlpha ? 24 : 0;
    Format.cDepthBits = nDepth;
    Format.cStencilBits = nStencil;
    Format.iLayerType = PFD_MAIN_PLANE;
    return Format;
}

// The order matters: a format's number is its position plus one, and ChoosePixelFormat settles
// ties in favour of the earlier entry.
TStandinVector<PIXELFORMATDESCRIPTOR> fDefaultFormats()
{
    return {fFormat(32, 8, 24, 8), fFormat(32, 8, 24, 0), fFormat(32, 8, 16, 0), fFormat(32, 8, 0, 0),
            fFormat(16, 0, 16, 0)};
}

// Holds every handle given out and the current binding. mpCurrent and mpCurrentDC are set together
// after a successful fBind and cleared together by fUnbind, so either both are null or neither is.
struct SWglState
{
    // A library that holds the stand-in gives its window DCs back at unload.
    ~SWglState()
    {
        for (SDeviceContext* pDC : mDCs)
        {
            pDC->~SDeviceContext();
            std::free(pDC);
        }
    }

    // The screen lives inside the state and not in mDCs, so it is never freed on its own. Its null
    // window makes SetPixelFormat refuse it.
    SDeviceContext mScreen = {};
    TStandinVector<SDeviceContext*> mDCs;
    TStandinVector<SContext*> mContexts;
    TStandinVector<PIXELFORMATDESCRIPTOR> mFormats = fDefaultFormats();
    SContext* mpCurrent = nullptr;
    SDeviceContext* mpCurrentDC = nullptr;
    int mnSwapInterval = 0;
};

SWglState& fState()
{
    static SWglState gState;
    return gState;
}

bool fFails(const char* szCall)
{
    HRESULT nResult = 0;
    if (!fStandinCallFails(szCall, &nResult))
        return false;
    SetLastError(static_cast<DWORD>(nResult));
    return true;
}

// Turns a handle into an object by comparing addresses with the known ones. The pointer is not
// followed before it matches, so an unknown or null handle yields null.
SDeviceContext* fDC(HDC hDC)
{
    SWglState& State = fState();
    SDeviceContext* pDC = reinterpret_cast<SDeviceContext*>(hDC);
    if (pDC == &State.mScreen)
        return pDC;
    for (SDeviceContext* pKnown : State.mDCs)
        if (pKnown == pDC)
            return pDC;
    return nullptr;
}

// Works as fDC does: a context already deleted is no longer in the list, and its handle yields
// null.
SContext* fContext(HGLRC hRC)
{
    for (SContext* pKnown : fState().mContexts)
        if (reinterpret_cast<HGLRC>(pKnown) == hRC)
            return pKnown;
    return nullptr;
}

// A destroyed window can stay in the list with its flag set, so a matching handle alone is not
// enough.
const SStandinWindow* fLiveWindow(HWND hWnd)
{
    for (const SStandinWindow& Window : fStandinWindows())
        if (Window.mhWnd == hWnd && !Window.mbDestroyed)
            return &Window;
    return nullptr;
}

// Sizes the device context's memory to its window and makes the context
// current on it.
bool fBind(SContext* pContext, SDeviceContext* pDC)
{
    // The screen has no window, and a destroyed window is not found; both end up with size 0 and
    // are refused, as is a window with an empty client area.
    const SStandinWindow* pWindow = pDC->mhWnd ? fLiveWindow(pDC->mhWnd) : nullptr;
    int nWidth = pWindow ? pWindow->mnClientWidth : 0;
    int nHeight = pWindow ? pWindow->mnClientHeight : 0;
    if (nWidth <= 0 || nHeight <= 0)
        return false;
    pDC->mnBytesPerPixel = pContext->mb565 ? 2 : 4;
    pDC->mnWidth = nWidth;
    pDC->mnHeight = nHeight;
    // A 640x480 window needs 1,228,800 bytes at 4 per pixel, or 614,400 in 565. The resize may
    // move the memory, so it has to come before data() is handed to OSMesa. A window that changes
    // size later keeps the old buffer until the next fWglMakeCurrent.
    pDC->mPixels.resize(static_cast<size_t>(nWidth) * nHeight * pDC->mnBytesPerPixel);
    return fOSMesa().mpfMakeCurrent(pContext->mpMesa, pDC->mPixels.data(),
                                    pContext->mb565 ? BUFFER_TYPE_565 : GL_UNSIGNED_BYTE, nWidth, nHeight) != 0;
}

void fUnbind()
{
    SWglState& State = fState();
    // Calling fOSMesa() loads the library on first use, so the test also lets a program that never
    // drew be reset without loading Mesa.
    if (State.mpCurrent)
        fOSMesa().mpfMakeCurrent(nullptr, nullptr, 0, 0, 0);
    State.mpCurrent = nullptr;
    State.mpCurrentDC = nullptr;
}

// The context is unbound first, while it still exists, so that neither OSMesa nor the state goes
// on using it after it is destroyed. pContext must be one that fContext or mContexts supplied, and
// it is gone on return.
void fDestroy(SContext* pContext)
{
    SWglState& State = fState();
    if (State.mpCurrent == pContext)
        fUnbind();
    fOSMesa().mpfDestroyContext(pContext->mpMesa);
    for (size_t i = 0; i < State.mContexts.size(); ++i)
        if (State.mContexts[i] == pContext)
            State.mContexts.erase(State.mContexts.begin() + static_cast<long>(i));
    // Pairs with the malloc in fWglCreateContext. SContext has only plain members, so no
    // destructor call is needed.
    std::free(pContext);
}

// Only the current device context can have drawing still under way; finishing it makes its pixels
// complete before they are counted as a frame or read. The export may be missing, hence the null
// test.
void fFinishIfCurrent(const SDeviceContext* pDC)
{
    if (fState().mpCurrentDC == pDC && fOSMesa().mpfFinish)
        fOSMesa().mpfFinish();
}

// Lower is better; -1 when the format lacks a wanted property.
int fMismatch(const PIXELFORMATDESCRIPTOR& Format, const PIXELFORMATDESCRIPTOR& Wanted)
{
    const DWORD nRequired = PFD_DRAW_TO_WINDOW | PFD_DRAW_TO_BITMAP | PFD_SUPPORT_GDI | PFD_SUPPORT_OPENGL |
                            PFD_DOUBLEBUFFER;
    // Masks out the required flags that were asked for but are not offered; one such flag, or
    // another pixel type, rules the format out.
    if ((Wanted.dwFlags & nRequired & ~Format.dwFlags) || Format.iPixelType != Wanted.iPixelType)
        return -1;
    int nScore = 0;
    // Stereo is a preference and not a condition: a difference either way costs points but does
    // not exclude the format.
    if ((Format.dwFlags ^ Wanted.dwFlags) & PFD_STEREO)
        nScore += 100000;
    // Having too little costs more than having too much. For a wanted depth of 24, a format with
    // 32 scores 8, while one with 16 scores 2 * 8 + 64 = 80. The weights below then put colour
    // before depth, and depth before stencil and alpha.
    auto fDistance = [](int nHave, int nWant) { return nHave >= nWant ? nHave - nWant : 2 * (nWant - nHave) + 64; };
    nScore += 256 * fDistance(Format.cColorBits, Wanted.cColorBits);
    nScore += 16 * fDistance(Format.cDepthBits, Wanted.cDepthBits);
    nScore += fDistance(Format.cStencilBits, Wanted.cStencilBits);
    nScore += fDistance(Format.cAlphaBits, Wanted.cAlphaBits);
    return nScore;
}
}  // namespace

// --- device contexts ----------------------------------------------------------
HWND WINAPI GetDesktopWindow() { return DESKTOP_WINDOW; }

HDC WINAPI GetDC(HWND hWnd)
{
    if (fFails("GetDC"))
        return nullptr;
    SWglState& State = fState();
    if (!hWnd || hWnd == DESKTOP_WINDOW)
        return reinterpret_cast<HDC>(&State.mScreen);
    if (!fLiveWindow(hWnd))
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Each window has a single device context, so asking again returns the same handle with its
    // pixel format, pixels and swap count intact.
    for (SDeviceContext* pDC : State.mDCs)
        if (pDC->mhWnd == hWnd)
            return reinterpret_cast<HDC>(pDC);
    // Built in malloc'ed memory, so it must be ended by an explicit destructor call and free,
    // never by delete. Both the state's destructor and fStandinResetContexts do that.
    SDeviceContext* pDC = new (std::malloc(sizeof(SDeviceContext))) SDeviceContext{hWnd, 0, {}, 0, 0, 0, 0};
    State.mDCs.push_back(pDC);
    return reinterpret_cast<HDC>(pDC);
}

// Nothing is freed here: the device context lives until the reset or the end of the state. The
// result only says whether the handle is known and belongs to the given window; for the screen,
// null and the desktop window both count.
int WINAPI ReleaseDC(HWND hWnd, HDC hDC)
{
    if (fFails("ReleaseDC"))
        return 0;
    SDeviceContext* pDC = fDC(hDC);
    if (!pDC)
        return 0;
    bool bOwner = pDC->mhWnd ? hWnd == pDC->mhWnd : !hWnd || hWnd == DESKTOP_WINDOW;
    return bOwner ? 1 : 0;
}

bool fStandinIsDC(HDC hDC) { return fDC(hDC) != nullptr; }

// --- pixel formats ------------------------------------------------------------
int WINAPI ChoosePixelFormat(HDC hDC, const PIXELFORMATDESCRIPTOR* pWanted)
{
    if (fFails("ChoosePixelFormat"))
        return 0;
    if (!fDC(hDC) || !pWanted)
        return 0;
    const TStandinVector<PIXELFORMATDESCRIPTOR>& Formats = fState().mFormats;
    // Zero stands for no match so far, and it is also what the caller gets if every format is
    // ruled out.
    int nBest = 0;
    int nBestScore = 0;
    for (size_t i = 0; i < Formats.size(); ++i)
    {
        int nScore = fMismatch(Formats[i], *pWanted);
        // Only a strictly lower score replaces the best one. Asking the default formats for 32
        // colour, 24 depth and 8 stencil bits with no alpha scores 8 for the first and 88 for the
        // second, so format 1 wins.
        if (nScore >= 0 && (nBest == 0 || nScore < nBestScore))
        {
            nBest = static_cast<int>(i) + 1;
            nBestScore = nScore;
        }
    }
    return nBest;
}

int WINAPI DescribePixelFormat(HDC hDC, int nFormat, UINT nBytes, LPPIXELFORMATDESCRIPTOR pFormat)
{
    if (fFails("DescribePixelFormat"))
        return 0;
    const TStandinVector<PIXELFORMATDESCRIPTOR>& Formats = fState().mFormats;
    if (!fDC(hDC))
        return 0;
    // A null pFormat asks only for the number of formats, so nFormat is not checked in that case.
    if (pFormat)
    {
        if (nFormat < 1 || nFormat > static_cast<int>(Formats.size()))
        {
            SetLastError(ERROR_INVALID_PIXEL_FORMAT);
            return 0;
        }
        // Copies no more than the caller says it has room for; a smaller nBytes gets just the
        // start of the record.
        std::memcpy(pFormat, &Formats[nFormat - 1],
                    nBytes < sizeof(PIXELFORMATDESCRIPTOR) ? nBytes : sizeof(PIXELFORMATDESCRIPTOR));
    }
    return static_cast<int>(Formats.size());
}

int WINAPI GetPixelFormat(HDC hDC)
{
    SDeviceContext* pDC = fDC(hDC);
    return pDC ? pDC->mnPixelFormat : 0;
}

// Setting the number a window already has succeeds again; a different one is refused. The
// descriptor argument is ignored, since the number alone picks the format.
BOOL WINAPI SetPixelFormat(HDC hDC, int nFormat, const PIXELFORMATDESCRIPTOR*)
{
    if (fFails("SetPixelFormat"))
        return FALSE;
    SDeviceContext* pDC = fDC(hDC);
    // The screen takes no format; a window takes one once.
    if (!pDC || !pDC->mhWnd || nFormat < 1 || nFormat > static_cast<int>(fState().mFormats.size()) ||
        (pDC->mnPixelFormat && pDC->mnPixelFormat != nFormat))
    {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return FALSE;
    }
    pDC->mnPixelFormat = nFormat;
    return TRUE;
}

BOOL WINAPI SwapBuffers(HDC hDC)
{
    if (fFails("SwapBuffers"))
        return FALSE;
    SDeviceContext* pDC = fDC(hDC);
    if (!pDC || !pDC->mnPixelFormat)
        return FALSE;
    // There is one buffer and nothing is exchanged: a swap finishes the drawing and raises the
    // count that fStandinGLSwapCount reports.
    fFinishIfCurrent(pDC);
    ++pDC->mnSwaps;
    return TRUE;
}

// --- rendering contexts -------------------------------------------------------
HGLRC WINAPI fWglCreateContext(HDC hDC)
{
    if (fFails("wglCreateContext"))
        return nullptr;
    SDeviceContext* pDC = fDC(hDC);
    const SOSMesaApi& Api = fOSMesa();
    // A missing Mesa library leaves this pointer null, so it is reported in the same way as a
    // device context without a format.
    if (!pDC || !pDC->mnPixelFormat || !Api.mpfCreateContextExt)
    {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return nullptr;
    }
    // Format numbers start at 1, so number 1 is element 0.
    const PIXELFORMATDESCRIPTOR& Format = fState().mFormats[pDC->mnPixelFormat - 1];
    bool b565 = Format.cColorBits == 16;
    // The last two arguments ask for no accumulation buffer and no context to share objects with.
    void* pMesa = Api.mpfCreateContextExt(b565 ? OSMESA_RGB_565 : OSMESA_RGBA, Format.cDepthBits,
                                          Format.cStencilBits, 0, nullptr);
    if (!pMesa)
        return nullptr;
    SContext* pContext = new (std::malloc(sizeof(SContext))) SContext{pMesa, pDC->mnPixelFormat, b565};
    fState().mContexts.push_back(pContext);
    return reinterpret_cast<HGLRC>(pContext);
}

HGLRC WINAPI fWglCreateLayerContext(HDC hDC, int nLayer)
{
    return nLayer == 0 ? fWglCreateContext(hDC) : nullptr;
}

BOOL WINAPI fWglDeleteContext(HGLRC hRC)
{
    if (fFails("wglDeleteContext"))
        return FALSE;
    SContext* pContext = fContext(hRC);
    if (!pContext)
        return FALSE;
    fDestroy(pContext);
    return TRUE;
}

BOOL WINAPI fWglMakeCurrent(HDC hDC, HGLRC hRC)
{
    if (fFails("wglMakeCurrent"))
        return FALSE;
    // A null context releases the current one, and hDC is not looked at.
    if (!hRC)
    {
        fUnbind();
        return TRUE;
    }
    SContext* pContext = fContext(hRC);
    SDeviceContext* pDC = fDC(hDC);
    if (!pContext || !pDC || pDC->mnPixelFormat != pContext->mnPixelFormat)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // After a failed bind the former context is released too, so the caller is left with nothing
    // current. The state is updated only once OSMesa has accepted the buffer.
    if (!fBind(pContext, pDC))
    {
        fUnbind();
        return FALSE;
    }
    fState().mpCurrent = pContext;
    fState().mpCurrentDC = pDC;
    return TRUE;
}

HGLRC WINAPI fWglGetCurrentContext() { return reinterpret_cast<HGLRC>(fState().mpCurrent); }

HDC WINAPI fWglGetCurrentDC() { return reinterpret_cast<HDC>(fState().mpCurrentDC); }

// OSMesa shares objects only when a context is made: neither is offered.
BOOL WINAPI fWglCopyContext(HGLRC, HGLRC, UINT) { return FALSE; }
BOOL WINAPI fWglShareLists(HGLRC, HGLRC) { return FALSE; }

BOOL WINAPI fWglSwapIntervalEXT(int nInterval)
{
    if (fFails("wglSwapIntervalEXT") || nInterval < 0)
        return FALSE;
    // The interval is only remembered for the two getters; SwapBuffers does not wait for it.
    fState().mnSwapInterval = nInterval;
    return TRUE;
}

int WINAPI fWglGetSwapIntervalEXT() { return fState().mnSwapInterval; }

bool fStandinHasCurrentContext() { return fState().mpCurrent != nullptr; }

// --- control ------------------------------------------------------------------
void fStandinGLSetPixelFormats(const PIXELFORMATDESCRIPTOR* pFormats, int nFormats)
{
    // Replaces the whole list, and with it the meaning of format numbers. A count of zero or less
    // leaves it empty, and then ChoosePixelFormat returns 0.
    fState().mFormats.assign(pFormats, pFormats + (nFormats > 0 ? nFormats : 0));
}

const TStandinVector<PIXELFORMATDESCRIPTOR>& fStandinGLPixelFormats() { return fState().mFormats; }

int fStandinGLLiveContexts() { return static_cast<int>(fState().mContexts.size()); }

// Returns the device context's own memory, not a copy: it stays valid only until the next bind on
// that device context or a reset. Null comes back for an unknown handle or one that was never made
// current. Each size pointer may be null.
const unsigned char* fStandinGLPixels(HDC hDC, int* pnWidth, int* pnHeight, int* pnBytesPerPixel)
{
    SDeviceContext* pDC = fDC(hDC);
    if (!pDC || pDC->mPixels.empty())
        return nullptr;
    fFinishIfCurrent(pDC);
    if (pnWidth)
        *pnWidth = pDC->mnWidth;
    if (pnHeight)
        *pnHeight = pDC->mnHeight;
    if (pnBytesPerPixel)
        *pnBytesPerPixel = pDC->mnBytesPerPixel;
    return pDC->mPixels.data();
}

int fStandinGLSwapCount(HDC hDC)
{
    SDeviceContext* pDC = fDC(hDC);
    return pDC ? pDC->mnSwaps : 0;
}

int fStandinGLSwapInterval() { return fState().mnSwapInterval; }

// Contexts go before device contexts, because a bound context draws into a device context's
// pixels. Afterwards every window HDC and every HGLRC handed out earlier is invalid, while the
// screen keeps its address with fresh contents.
void fStandinResetContexts()
{
    SWglState& State = fState();
    fUnbind();
    // Each fDestroy call takes its context off the list, which is what ends the loop.
    while (!State.mContexts.empty())
        fDestroy(State.mContexts.back());
    for (SDeviceContext* pDC : State.mDCs)
    {
        pDC->~SDeviceContext();
        std::free(pDC);
    }
    State.mDCs.clear();
    State.mScreen = SDeviceContext{};
    State.mFormats = fDefaultFormats();
    State.mnSwapInterval = 0;
}

void fStandinGLReset()
{
    fStandinResetContexts();
    fStandinResetStrings();
    fStandinResetDisplay();
}
