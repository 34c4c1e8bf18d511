// Control of the Win32 part of the linux32 stand-in (tests only).
#pragma once

#include <windows.h>

#include "StandinAlloc.h"

// A window made by CreateWindowExA, kept after DestroyWindow.
struct SStandinWindow
{
    HWND mhWnd;
    CStandinString mClassName;
    CStandinString mTitle;
    DWORD mnStyle;
    DWORD mnExStyle;
    int mnX, mnY;
    int mnWidth, mnHeight;              // outer size as created
    int mnClientWidth, mnClientHeight;  // outer size less the frame of the style
    HINSTANCE mhInstance;
    int mnShowCommand;  // last ShowWindow command, -1 before
    bool mbUpdated;     // UpdateWindow was called
    bool mbDestroyed;
};

struct SStandinWindowClass
{
    CStandinString mName;
    WNDCLASSA mClass;  // as registered, with lpszClassName and lpszMenuName null (the name is mName)
};

// Every window created since the last reset, in creation order.
const TStandinVector<SStandinWindow>& fStandinWindows();
int fStandinLiveWindows();
// The registered classes.
const TStandinVector<SStandinWindowClass>& fStandinWindowClasses();
HWND fStandinFocusWindow();
HWND fStandinForegroundWindow();

// Key state read by GetAsyncKeyState and GetKeyState.
void fStandinSetKeyDown(int nVirtualKey, bool bDown);

// The version GetVersionExA reports (default 4.10 build 2222, Windows 98 family).
void fStandinSetVersion(DWORD nMajor, DWORD nMinor, DWORD nBuild, DWORD nPlatformId);

// COM initialisations not yet undone.
int fStandinComInitCount();

// Built-in modules: LoadLibraryA maps a Windows library name (ignoring case,
// with or without ".dll", without a path) to one of these before it tries a
// shared object. "ddraw" is built in.
struct SStandinExport
{
    const char* mszName;
    FARPROC mpfProc;
};
void fStandinAddModule(const char* szName, const SStandinExport* pExports, int nExports);
// Loads not yet freed of a built-in module (0 when never loaded or unknown).
int fStandinModuleRefs(const char* szName);
// A built-in module that LoadLibraryA does not find (missing library).
void fStandinHideModule(const char* szName, bool bHidden);

// Forgets windows, classes, focus, keys, version, COM count, hidden modules
// and module references.
void fStandinWin32Reset();
