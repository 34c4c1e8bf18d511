// Win32 subset of the linux32 stand-in: the types, constants and calls the
// drivers use, declared so that their sources compile unchanged against the
// real platform headers in the win32 build. Windows are headless records
// with a client size; libraries are built-in modules of the stand-in or
// shared objects (see Win32Library.cpp). Tests steer it through
// StandinWin32.h.
#pragma once

#include <cstddef>
#include <cstdint>

// Calling conventions: one compiler for host and driver, default conventions.
#define WINAPI
#define CALLBACK
#ifndef APIENTRY  // the GL headers define it too, as nothing on this platform
#define APIENTRY
#endif
#define STDMETHODCALLTYPE
// The C linkage keeps the exported name unmangled, so GetProcAddress can find the function by its
// plain name.
#define STDAPI extern "C" HRESULT

// --- basic types --------------------------------------------------------------
typedef unsigned long DWORD;
// An int, not a bool: any nonzero value means true, so test it against FALSE or directly rather
// than comparing with TRUE.
typedef int BOOL;
typedef BOOL WINBOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
typedef unsigned int UINT;
typedef long LONG;
typedef unsigned long ULONG;
typedef short SHORT;
typedef unsigned short USHORT;
typedef char CHAR;
typedef float FLOAT;
typedef int INT;
typedef long long LONGLONG;
typedef unsigned long long ULONGLONG;
typedef long HRESULT;
typedef void VOID;
typedef void* PVOID;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef wchar_t WCHAR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef DWORD* LPDWORD;
typedef WORD* LPWORD;
typedef LONG* LPLONG;
typedef BYTE* LPBYTE;
typedef BOOL* LPBOOL;
typedef int INT_PTR;
typedef unsigned int UINT_PTR;
typedef long LONG_PTR;
typedef unsigned long ULONG_PTR;
typedef ULONG_PTR DWORD_PTR;
// The two message parameters differ in sign: WPARAM is unsigned, LPARAM signed, so widening or
// shifting them behaves differently.
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef WORD ATOM;
typedef DWORD COLORREF;

// On 64-bit Linux long and pointers take 8 bytes, which would change the layout of the structures
// here. A build without the 32-bit target stops at this line instead.
static_assert(sizeof(DWORD) == 4 && sizeof(LONG) == 4 && sizeof(void*) == 4, "32-bit build");

// Handles: distinct pointer types, as with STRICT.
#define RD_DECLARE_HANDLE(name) \
    struct name##__             \
    {                           \
        int unused;             \
    };                          \
    typedef name##__* name
typedef void* HANDLE;
// Expands to struct HWND__ and a typedef HWND for a pointer to it. Passing an HDC where an HWND is
// expected is thus a compile error.
RD_DECLARE_HANDLE(HWND);
RD_DECLARE_HANDLE(HINSTANCE);
RD_DECLARE_HANDLE(HICON);
RD_DECLARE_HANDLE(HBRUSH);
RD_DECLARE_HANDLE(HMENU);
RD_DECLARE_HANDLE(HDC);
RD_DECLARE_HANDLE(HMONITOR);
RD_DECLARE_HANDLE(HGLRC);
#undef RD_DECLARE_HANDLE
typedef HINSTANCE HMODULE;
typedef HICON HCURSOR;
// Untyped, so the result of GetStockObject needs a cast before it can go into hbrBackground, which
// is an HBRUSH.
typedef void* HGDIOBJ;

// In C++ the empty list means no parameters, so a pointer from GetProcAddress must be cast to the
// function's real type before the call.
typedef int(WINAPI* FARPROC)();
typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);

// The 32-bit Linux ABI aligns a long long member to 4 bytes, so the 8 is forced here. LowPart
// comes first because the machine is little-endian: QuadPart 0x100000002 reads as HighPart 1 and
// LowPart 2.
union alignas(8) LARGE_INTEGER
{
    struct
    {
        DWORD LowPart;
        LONG HighPart;
    };
    LONGLONG QuadPart;
};
typedef LARGE_INTEGER* PLARGE_INTEGER;

// right and bottom lie just outside the area, so the width is right - left: {0, 0, 640, 480} is
// 640 wide.
struct RECT
{
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;

struct POINT
{
    LONG x;
    LONG y;
};
typedef POINT* LPPOINT;

struct SIZE
{
    LONG cx;
    LONG cy;
};
typedef SIZE* LPSIZE;

struct PALETTEENTRY
{
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};
typedef PALETTEENTRY* LPPALETTEENTRY;

struct RGNDATAHEADER
{
    DWORD dwSize;
    DWORD iType;
    DWORD nCount;
    DWORD nRgnSize;
    RECT rcBound;
};
// Buffer is the start of a variable-length list of nCount rectangles. Two of them need 32 bytes of
// header plus 2 * 16, which is 64 in all, so sizeof(RGNDATA) is too small for an allocation.
struct RGNDATA
{
    RGNDATAHEADER rdh;
    char Buffer[1];
};
typedef RGNDATA* LPRGNDATA;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Packs a 16-bit number into a pointer, so the result must not be read as a string. A pointer
// value below 0x10000 marks such a number.
#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEA
// The halves of 0x12345678 are 0x5678 from LOWORD and 0x1234 from HIWORD. Both come out unsigned,
// so signed coordinates need a further cast to SHORT.
#define LOWORD(l) (static_cast<WORD>(static_cast<DWORD_PTR>(l) & 0xffff))
#define HIWORD(l) (static_cast<WORD>((static_cast<DWORD_PTR>(l) >> 16) & 0xffff))

// --- GUIDs and COM ------------------------------------------------------------
struct GUID
{
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
typedef GUID IID;
typedef GUID CLSID;
typedef GUID* LPGUID;
typedef const GUID& REFGUID;
// The reference types and HRESULT must be declared before objbase.h is included further down,
// because IUnknown uses them there.
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;

bool IsEqualGUID(REFGUID a, REFGUID b);
inline bool IsEqualIID(REFIID a, REFIID b) { return IsEqualGUID(a, b); }
// IID and CLSID are the same type as GUID, so this one operator and the next serve all three.
inline bool operator==(REFGUID a, REFGUID b) { return IsEqualGUID(a, b); }
inline bool operator!=(REFGUID a, REFGUID b) { return !IsEqualGUID(a, b); }

constexpr HRESULT S_OK = 0;
// A success code that is not zero: a check against S_OK would take it for a failure, for instance
// when CoInitialize finds COM already initialised. Use SUCCEEDED or FAILED, which look at the
// sign.
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001ul);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002ul);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003ul);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005ul);
// Facility 7 wraps a Win32 error number in the low word: 0x0E is error 14 here, and 0x57 in
// E_INVALIDARG is error 87.
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eul);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057ul);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110ul);
constexpr HRESULT RPC_E_CHANGED_MODE = static_cast<HRESULT>(0x80010106ul);
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)

#include "objbase.h"

// --- library loading ----------------------------------------------------------
HMODULE WINAPI LoadLibraryA(LPCSTR szName);
FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR szName);
// Balances one LoadLibraryA. Function pointers taken from the module must not be used once its
// last reference is gone.
BOOL WINAPI FreeLibrary(HMODULE hModule);
// Takes no reference, so its result must not be passed to FreeLibrary.
HMODULE WINAPI GetModuleHandleA(LPCSTR szName);
DWORD WINAPI GetLastError();
void WINAPI SetLastError(DWORD nError);
// These macros replace every later use of the plain name, including a class member that happens to
// be called so.
#define LoadLibrary LoadLibraryA
#define GetModuleHandle GetModuleHandleA

// --- window classes and windows -----------------------------------------------
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_OWNDC = 0x0020;

// Zero, so it cannot be tested with &.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_BORDER = 0x00800000;
// Equals WS_BORDER | WS_DLGFRAME (0x00800000 | 0x00400000). Compare the whole mask, since a
// nonzero & may come from the border alone.
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_POPUP = 0x80000000;
// The sum of WS_CAPTION, WS_SYSMENU, WS_THICKFRAME and both box styles: 0xC00000 + 0x80000 +
// 0x40000 + 0x20000 + 0x10000.
constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
// The smallest int, so it has to be recognised before any arithmetic on a position or size.
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
// Same value as SW_SHOWNORMAL, as SW_MAXIMIZE is that of SW_SHOWMAXIMIZED; a switch can list one
// name of each pair.
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;
constexpr int SW_SHOWDEFAULT = 10;

// The cursor and the icon share the number 32512; LoadCursorA or LoadIconA decides which is meant.
#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define IDI_APPLICATION MAKEINTRESOURCEA(32512)

constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;

constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;

struct WNDCLASSA
{
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};
typedef WNDCLASSA WNDCLASS;

// Unlike WNDCLASSA it starts with its own size, which the caller sets to sizeof(WNDCLASSEXA)
// before registering: 12 members of 4 bytes, 48 in this build.
struct WNDCLASSEXA
{
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
    HICON hIconSm;
};
typedef WNDCLASSEXA WNDCLASSEX;

ATOM WINAPI RegisterClassA(const WNDCLASSA* pClass);
ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* pClass);
BOOL WINAPI UnregisterClassA(LPCSTR szClassName, HINSTANCE hInstance);
HWND WINAPI CreateWindowExA(DWORD nExStyle, LPCSTR szClassName, LPCSTR szWindowName, DWORD nStyle, int x, int y,
                            int nWidth, int nHeight, HWND hParent, HMENU hMenu, HINSTANCE hInstance, LPVOID pParam);
BOOL WINAPI DestroyWindow(HWND hWnd);
BOOL WINAPI IsWindow(HWND hWnd);
BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow);
BOOL WINAPI UpdateWindow(HWND hWnd);
HWND WINAPI SetFocus(HWND hWnd);
HWND WINAPI GetFocus();
BOOL WINAPI SetForegroundWindow(HWND hWnd);
HWND WINAPI GetForegroundWindow();
BOOL WINAPI GetClientRect(HWND hWnd, LPRECT pRect);
BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT pRect);
BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT pPoint);
BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT pPoint);
// Changes the rectangle in place from the wanted client area to the outer window, so left and top
// can turn negative. CreateWindowExA takes the outer size, right - left and bottom - top of the
// result.
BOOL WINAPI AdjustWindowRect(LPRECT pRect, DWORD nStyle, BOOL bMenu);
BOOL WINAPI AdjustWindowRectEx(LPRECT pRect, DWORD nStyle, BOOL bMenu, DWORD nExStyle);
BOOL WINAPI SetWindowTextA(HWND hWnd, LPCSTR szText);
LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
HICON WINAPI LoadIconA(HINSTANCE hInstance, LPCSTR szName);
HCURSOR WINAPI LoadCursorA(HINSTANCE hInstance, LPCSTR szName);
HGDIOBJ WINAPI GetStockObject(int nObject);
int WINAPI GetSystemMetrics(int nIndex);
#define RegisterClass RegisterClassA
#define RegisterClassEx RegisterClassExA
#define UnregisterClass UnregisterClassA
#define CreateWindowEx CreateWindowExA
#define SetWindowText SetWindowTextA
#define DefWindowProc DefWindowProcA
#define LoadIcon LoadIconA
#define LoadCursor LoadCursorA

// --- keyboard -----------------------------------------------------------------
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_F1 = 0x70;
// The top bit of the result means the key is down, which makes the SHORT negative; test it with &
// 0x8000 or < 0.
SHORT WINAPI GetAsyncKeyState(int nKey);
SHORT WINAPI GetKeyState(int nKey);

// --- system -------------------------------------------------------------------
constexpr DWORD VER_PLATFORM_WIN32s = 0;
// Needed next to the version number, as major version 4 occurs both in this family and in Windows
// NT.
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

// The caller fills in dwOSVersionInfoSize before GetVersionExA, which tells the structure's
// version by it.
struct OSVERSIONINFOA
{
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
};
typedef OSVERSIONINFOA OSVERSIONINFO;
typedef OSVERSIONINFOA* LPOSVERSIONINFOA;
// Five DWORDs and 128 characters: 5 * 4 + 128 = 148.
static_assert(sizeof(OSVERSIONINFOA) == 148, "OSVERSIONINFOA layout");

BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA pInfo);
#define GetVersionEx GetVersionExA
void WINAPI Sleep(DWORD nMilliseconds);
// Wraps to 0 after 2^32 milliseconds, about 49.7 days. Unsigned subtraction of two readings still
// gives the right span: 0x10 - 0xFFFFFFF0 = 0x20.
DWORD WINAPI GetTickCount();
// Counts in units of its own; divide the difference of two readings by QueryPerformanceFrequency
// to get seconds.
BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* pCount);
BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* pFrequency);
void WINAPI OutputDebugStringA(LPCSTR szText);
#define OutputDebugString OutputDebugStringA
