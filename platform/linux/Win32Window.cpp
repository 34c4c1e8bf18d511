// Window classes and headless windows.
#include <cstring>

#include "StandinFaults.h"
#include "StandinText.h"
#include "StandinWin32.h"
#include "Win32Internal.h"

namespace
{
constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;
constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr DWORD ERROR_CLASS_HAS_WINDOWS = 1412;
// Handles are HANDLE_BASE plus 4 times the window's index, so the third window is 0x10008. The
// base keeps the first handle from being null.
constexpr UINT_PTR HANDLE_BASE = 0x10000;

struct SWindowState
{
    // Entries are only marked destroyed, not erased: erasing one would shift the others and make
    // their handles name the wrong windows.
    TStandinVector<SStandinWindow> mWindows;
    TStandinVector<SStandinWindowClass> mClasses;
    HWND mhFocus = nullptr;
    HWND mhForeground = nullptr;
};

SWindowState& fState()
{
    static SWindowState gState;
    return gState;
}

// Turns a handle back into its record, or null for a malformed, out of range or destroyed one. The
// pointer is good only until mWindows next grows, so callers must not keep it across
// CreateWindowExA.
SStandinWindow* fWindow(HWND hWnd)
{
    UINT_PTR n = reinterpret_cast<UINT_PTR>(hWnd);
    TStandinVector<SStandinWindow>& Windows = fState().mWindows;
    // The base test comes first because the subtraction is unsigned and would wrap for smaller
    // values.
    if (n < HANDLE_BASE || (n - HANDLE_BASE) % 4 != 0 || (n - HANDLE_BASE) / 4 >= Windows.size())
        return nullptr;
    SStandinWindow* pWindow = &Windows[(n - HANDLE_BASE) / 4];
    return pWindow->mbDestroyed ? nullptr : pWindow;
}

// Class names match without regard to case. The pointer is lost when a class is added or removed.
SStandinWindowClass* fClass(const char* szName)
{
    for (SStandinWindowClass& Class : fState().mClasses)
        if (fStandinSameText(Class.mName.c_str(), szName))
            return &Class;
    return nullptr;
}

// Frame added around the client area by a style (classic metrics).
RECT fFrame(DWORD nStyle, BOOL bMenu)
{
    // The widest frame wins, so the order of the tests matters: WS_CAPTION contains both WS_BORDER
    // and WS_DLGFRAME and must get 3, not 1.
    LONG nBorder = 0;
    if (nStyle & WS_THICKFRAME)
        nBorder = 4;
    else if (nStyle & WS_DLGFRAME)
        nBorder = 3;
    else if (nStyle & WS_BORDER)
        nBorder = 1;
    LONG nTop = nBorder;
    // WS_CAPTION is two bits, so both must be present; a plain border or dialog frame alone has no
    // title bar.
    if ((nStyle & WS_CAPTION) == WS_CAPTION)
        nTop += 19;
    if (bMenu)
        nTop += 19;
    // The RECT holds four thicknesses, not corners. A caption with a thick frame gives 4, 23, 4,
    // 4, and a menu raises the top to 42.
    return RECT{nBorder, nTop, nBorder, nBorder};
}

// Both register functions end here, so RegisterClassExA is counted, and can be made to fail, under
// the name "RegisterClassA".
ATOM fRegister(const WNDCLASSA& Class)
{
    HRESULT nResult = 0;
    if (fStandinCallFails("RegisterClassA", &nResult))
    {
        SetLastError(static_cast<DWORD>(nResult));
        return 0;
    }
    if (!Class.lpszClassName || !*Class.lpszClassName)
        return 0;
    if (fClass(Class.lpszClassName))
    {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    SStandinWindowClass Record{Class.lpszClassName, Class};
    // The caller's strings may not outlive the call, so their pointers are not kept; the name
    // lives in mName.
    Record.mClass.lpszClassName = nullptr;
    Record.mClass.lpszMenuName = nullptr;
    fState().mClasses.push_back(Record);
    // Computed after the push, so the first class gets 0xC001. Zero is left to mean failure.
    return static_cast<ATOM>(0xC000 + fState().mClasses.size());
}
}  // namespace

// Includes destroyed windows, in order of creation; check mbDestroyed when reading it.
const TStandinVector<SStandinWindow>& fStandinWindows() { return fState().mWindows; }

int fStandinLiveWindows()
{
    int n = 0;
    for (const SStandinWindow& Window : fState().mWindows)
        n += Window.mbDestroyed ? 0 : 1;
    return n;
}

const TStandinVector<SStandinWindowClass>& fStandinWindowClasses() { return fState().mClasses; }
HWND fStandinFocusWindow() { return fState().mhFocus; }
HWND fStandinForegroundWindow() { return fState().mhForeground; }

// Indexes start again at zero, so the next window reuses the first handle value. No handle may be
// kept across a reset.
void fStandinResetWindows()
{
    SWindowState& State = fState();
    State.mWindows.clear();
    State.mClasses.clear();
    State.mhFocus = nullptr;
    State.mhForeground = nullptr;
}

ATOM WINAPI RegisterClassA(const WNDCLASSA* pClass) { return pClass ? fRegister(*pClass) : 0; }

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* pClass)
{
    // The size must match exactly, otherwise nothing is registered and no call is counted.
    if (!pClass || pClass->cbSize != sizeof(WNDCLASSEXA))
        return 0;
    // Filled by position, so the order must follow the fields of WNDCLASSA. The small icon has no
    // place there and is dropped.
    WNDCLASSA Class{pClass->style,         pClass->lpfnWndProc,  pClass->cbClsExtra, pClass->cbWndExtra,
                    pClass->hInstance,     pClass->hIcon,        pClass->hCursor,    pClass->hbrBackground,
                    pClass->lpszMenuName,  pClass->lpszClassName};
    return fRegister(Class);
}

BOOL WINAPI UnregisterClassA(LPCSTR szClassName, HINSTANCE)
{
    if (!szClassName)
        return FALSE;
    TStandinVector<SStandinWindowClass>& Classes = fState().mClasses;
    for (size_t i = 0; i < Classes.size(); ++i)
    {
        if (!fStandinSameText(Classes[i].mName.c_str(), szClassName))
            continue;
        // Live windows hold their class; destroyed ones keep their record but do not block the
        // removal.
        for (const SStandinWindow& Window : fState().mWindows)
            if (!Window.mbDestroyed && fStandinSameText(Window.mClassName.c_str(), szClassName))
            {
                SetLastError(ERROR_CLASS_HAS_WINDOWS);
                return FALSE;
            }
        Classes.erase(Classes.begin() + i);
        return TRUE;
    }
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return FALSE;
}

// Records a window without showing it or calling its window procedure. The parent and the creation
// parameter are ignored, and the class must already be registered.
HWND WINAPI CreateWindowExA(DWORD nExStyle, LPCSTR szClassName, LPCSTR szWindowName, DWORD nStyle, int x, int y,
                            int nWidth, int nHeight, HWND, HMENU hMenu, HINSTANCE hInstance, LPVOID)
{
    HRESULT nResult = 0;
    if (fStandinCallFails("CreateWindowExA", &nResult))
    {
        SetLastError(static_cast<DWORD>(nResult));
        return nullptr;
    }
    if (!szClassName || !fClass(szClassName))
    {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    // A default x decides both coordinates, whatever y holds. The width does the same for the size
    // below.
    if (x == CW_USEDEFAULT)
        x = y = 0;
    if (nWidth == CW_USEDEFAULT)
    {
        nWidth = 640;
        nHeight = 480;
    }
    // The given size is the outer one. A 640x480 window with caption and thick frame but no menu
    // gets a client area of 640 - 8 = 632 by 480 - 23 - 4 = 453.
    RECT Frame = fFrame(nStyle, hMenu != nullptr);
    SStandinWindow Window;
    TStandinVector<SStandinWindow>& Windows = fState().mWindows;
    // The handle encodes the slot the push below will fill, so nothing may be added to mWindows in
    // between.
    Window.mhWnd = reinterpret_cast<HWND>(HANDLE_BASE + 4 * Windows.size());
    Window.mClassName = fClass(szClassName)->mName;
    Window.mTitle = szWindowName ? szWindowName : "";
    Window.mnStyle = nStyle;
    Window.mnExStyle = nExStyle;
    Window.mnX = x;
    Window.mnY = y;
    Window.mnWidth = nWidth;
    Window.mnHeight = nHeight;
    Window.mnClientWidth = nWidth - Frame.left - Frame.right;
    Window.mnClientHeight = nHeight - Frame.top - Frame.bottom;
    // A window smaller than its frame has an empty client area, not a negative one.
    if (Window.mnClientWidth < 0)
        Window.mnClientWidth = 0;
    if (Window.mnClientHeight < 0)
        Window.mnClientHeight = 0;
    Window.mhInstance = hInstance;
    // Stands for no ShowWindow call yet; SW_HIDE is 0, so zero would be ambiguous.
    Window.mnShowCommand = -1;
    Window.mbUpdated = false;
    Window.mbDestroyed = false;
    Windows.push_back(Window);
    return Window.mhWnd;
}

BOOL WINAPI DestroyWindow(HWND hWnd)
{
    SStandinWindow* pWindow = fWindow(hWnd);
    if (!pWindow)
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // From here on fWindow rejects the handle, so destroying it twice fails with the invalid
    // handle error. Focus and foreground are dropped so that neither names a dead window.
    pWindow->mbDestroyed = true;
    if (fState().mhFocus == hWnd)
        fState().mhFocus = nullptr;
    if (fState().mhForeground == hWnd)
        fState().mhForeground = nullptr;
    return TRUE;
}

BOOL WINAPI IsWindow(HWND hWnd) { return fWindow(hWnd) != nullptr; }

BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow)
{
    SStandinWindow* pWindow = fWindow(hWnd);
    if (!pWindow)
        return FALSE;
    // Read before the style changes, because the result is the former visibility and not success.
    BOOL bWasVisible = (pWindow->mnStyle & WS_VISIBLE) != 0;
    pWindow->mnShowCommand = nCmdShow;
    // Every command except SW_HIDE makes the window visible; the exact command is kept in
    // mnShowCommand.
    if (nCmdShow == SW_HIDE)
        pWindow->mnStyle &= ~WS_VISIBLE;
    else
        pWindow->mnStyle |= WS_VISIBLE;
    return bWasVisible;
}

BOOL WINAPI UpdateWindow(HWND hWnd)
{
    SStandinWindow* pWindow = fWindow(hWnd);
    if (!pWindow)
        return FALSE;
    pWindow->mbUpdated = true;
    return TRUE;
}

HWND WINAPI SetFocus(HWND hWnd)
{
    // Null is allowed and clears the focus. A null result can therefore mean either a bad handle
    // or that no window had the focus.
    if (hWnd && !fWindow(hWnd))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    HWND hPrevious = fState().mhFocus;
    fState().mhFocus = hWnd;
    return hPrevious;
}

HWND WINAPI GetFocus() { return fState().mhFocus; }

BOOL WINAPI SetForegroundWindow(HWND hWnd)
{
    // Unlike SetFocus, null is refused here, and no error code is set.
    if (!fWindow(hWnd))
        return FALSE;
    fState().mhForeground = hWnd;
    return TRUE;
}

HWND WINAPI GetForegroundWindow() { return fState().mhForeground; }

// Client coordinates, so the origin is 0, 0 and right and bottom equal the client size worked out
// at creation.
BOOL WINAPI GetClientRect(HWND hWnd, LPRECT pRect)
{
    SStandinWindow* pWindow = fWindow(hWnd);
    if (!pWindow || !pRect)
        return FALSE;
    *pRect = RECT{0, 0, pWindow->mnClientWidth, pWindow->mnClientHeight};
    return TRUE;
}

// Screen coordinates of the outer frame; right and bottom lie one past the last pixel.
BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT pRect)
{
    SStandinWindow* pWindow = fWindow(hWnd);
    if (!pWindow || !pRect)
        return FALSE;
    *pRect = RECT{pWindow->mnX, pWindow->mnY, pWindow->mnX + pWindow->mnWidth, pWindow->mnY + pWindow->mnHeight};
    return TRUE;
}

// The client area starts inside the frame of the window's style (no menus here).
BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT pPoint)
{
    SStandinWindow* pWindow = fWindow(hWnd);
    if (!pWindow || !pPoint)
        return FALSE;
    RECT Frame = fFrame(pWindow->mnStyle, FALSE);
    // A window at 100, 50 with only WS_CAPTION has a frame of 3 and a top of 22, so client point
    // 0, 0 becomes 103, 72.
    pPoint->x += pWindow->mnX + Frame.left;
    pPoint->y += pWindow->mnY + Frame.top;
    return TRUE;
}

BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT pPoint)
{
    SStandinWindow* pWindow = fWindow(hWnd);
    if (!pWindow || !pPoint)
        return FALSE;
    // Must use the same frame as ClientToScreen, so that converting there and back returns the
    // same point.
    RECT Frame = fFrame(pWindow->mnStyle, FALSE);
    pPoint->x -= pWindow->mnX + Frame.left;
    pPoint->y -= pWindow->mnY + Frame.top;
    return TRUE;
}

BOOL WINAPI AdjustWindowRectEx(LPRECT pRect, DWORD nStyle, BOOL bMenu, DWORD)
{
    if (!pRect)
        return FALSE;
    // Grows a client rectangle to the outer one, the reverse of the sum in CreateWindowExA. With
    // WS_CAPTION, 0, 0, 640, 480 becomes -3, -22, 643, 483; a window of that 646x505 size gets a
    // 640x480 client area again.
    RECT Frame = fFrame(nStyle, bMenu);
    pRect->left -= Frame.left;
    pRect->top -= Frame.top;
    pRect->right += Frame.right;
    pRect->bottom += Frame.bottom;
    return TRUE;
}

BOOL WINAPI AdjustWindowRect(LPRECT pRect, DWORD nStyle, BOOL bMenu) { return AdjustWindowRectEx(pRect, nStyle, bMenu, 0); }

BOOL WINAPI SetWindowTextA(HWND hWnd, LPCSTR szText)
{
    SStandinWindow* pWindow = fWindow(hWnd);
    if (!pWindow)
        return FALSE;
    pWindow->mTitle = szText ? szText : "";
    return TRUE;
}

LRESULT WINAPI DefWindowProcA(HWND, UINT, WPARAM, LPARAM) { return 0; }

// Icons, cursors and stock objects are tokens: nothing draws them.
HICON WINAPI LoadIconA(HINSTANCE, LPCSTR)
{
    static HICON__ gIcon;
    return &gIcon;
}

HCURSOR WINAPI LoadCursorA(HINSTANCE, LPCSTR)
{
    static HICON__ gCursor;
    return &gCursor;
}

HGDIOBJ WINAPI GetStockObject(int nObject)
{
    // Each index has its own address, so different stock objects compare unequal and the same one
    // stays equal between calls.
    static int gStock[20];
    return nObject >= 0 && nObject < 20 ? &gStock[nObject] : nullptr;
}

int WINAPI GetSystemMetrics(int nIndex)
{
    int nWidth = 0, nHeight = 0;
    // Asked anew on each call, so the answer follows changes of display mode. Metrics other than
    // the screen size are 0.
    fStandinDisplaySize(&nWidth, &nHeight);
    if (nIndex == SM_CXSCREEN)
        return nWidth;
    if (nIndex == SM_CYSCREEN)
        return nHeight;
    return 0;
}
