// The Win32 part of the linux32 stand-in: library names, headless windows
// and COM initialisation.
#include <StandinDDraw.h>

#include "tests/support/TestHost.h"

namespace
{
class CStandinWin32Test : public CHostTest
{
protected:
    void SetUp() override
    {
        CHostTest::SetUp();
        fStandinReset();
    }
    void TearDown() override
    {
        fStandinReset();
        CHostTest::TearDown();
    }

    // Takes the wanted client size and grows it by the frame of nStyle, so callers never handle
    // outer sizes. The class is registered on each call and the result ignored, since it may
    // already exist from an earlier call in the same test. Returns null when creation fails.
    HWND mfWindow(DWORD nStyle, int nClientWidth, int nClientHeight)
    {
        WNDCLASSA Class = {};
        Class.lpszClassName = "StandinClass";
        RegisterClassA(&Class);
        RECT Outer = {0, 0, nClientWidth, nClientHeight};
        AdjustWindowRect(&Outer, nStyle, FALSE);
        // The class name is in lower case on purpose of the lookup: it must still find
        // "StandinClass", and the window list records the registered spelling.
        return CreateWindowExA(0, "standinclass", "Title", nStyle, 0, 0, Outer.right - Outer.left,
                               Outer.bottom - Outer.top, nullptr, nullptr, nullptr, nullptr);
    }
};

TEST_F(CStandinWin32Test, WindowsLibraryNamesReachTheBuiltInModule)
{
    const char* gNames[] = {"ddraw.dll", "DDRAW.DLL", "ddraw", "C:\\WINDOWS\\SYSTEM\\DDraw.dll"};
    HMODULE hFirst = LoadLibraryA(gNames[0]);
    ASSERT_NE(hFirst, nullptr);
    for (const char* szName : gNames)
    {
        SCOPED_TRACE(szName);
        // Each load in the loop is paired with a FreeLibrary, so only the reference of hFirst is
        // left afterwards, whichever spelling was used.
        HMODULE hModule = LoadLibraryA(szName);
        EXPECT_EQ(hModule, hFirst);
        EXPECT_NE(GetProcAddress(hModule, "DirectDrawCreateEx"), nullptr);
        EXPECT_NE(GetProcAddress(hModule, "DirectDrawEnumerateExA"), nullptr);
        EXPECT_EQ(GetProcAddress(hModule, "directdrawcreateex"), nullptr);  // entry points keep their case
        EXPECT_TRUE(FreeLibrary(hModule));
    }
    EXPECT_EQ(fStandinModuleRefs("ddraw.dll"), 1);
    EXPECT_TRUE(FreeLibrary(hFirst));
    EXPECT_EQ(fStandinModuleRefs("ddraw"), 0);
    // The module has no references left, so one more release is refused.
    EXPECT_FALSE(FreeLibrary(hFirst));
    EXPECT_EQ(LoadLibraryA("nosuchlibrary.dll"), nullptr);
}

TEST_F(CStandinWin32Test, LibraryFailuresAreScriptable)
{
    fStandinHideModule("ddraw.dll", true);
    EXPECT_EQ(LoadLibraryA("ddraw.dll"), nullptr);
    fStandinHideModule("ddraw.dll", false);

    // The library name in the key matches DDRAW.DLL regardless of case, and the second argument is
    // what GetLastError reports after the failure.
    fStandinFailOnce("LoadLibraryA:ddraw.dll", 126);
    EXPECT_EQ(LoadLibraryA("DDRAW.DLL"), nullptr);
    EXPECT_EQ(GetLastError(), 126u);
    HMODULE hModule = LoadLibraryA("ddraw.dll");
    ASSERT_NE(hModule, nullptr);

    // Only this entry point fails, and it keeps failing; the lookup of DirectDrawCreateEx before
    // it still works. The count under the plain call name covers all three lookups, failed ones
    // included.
    fStandinFailAlways("GetProcAddress:DirectDrawEnumerateExA", 127);
    EXPECT_NE(GetProcAddress(hModule, "DirectDrawCreateEx"), nullptr);
    EXPECT_EQ(GetProcAddress(hModule, "DirectDrawEnumerateExA"), nullptr);
    EXPECT_EQ(GetProcAddress(hModule, "DirectDrawEnumerateExA"), nullptr);
    EXPECT_EQ(fStandinCallCount("GetProcAddress"), 3);
    EXPECT_EQ(fStandinCallCount("LoadLibraryA:ddraw.dll"), 3);  // the hidden, the failed and the good load
    FreeLibrary(hModule);
}

TEST_F(CStandinWin32Test, WindowsKeepTheClientSizeThroughTheFrameOfTheirStyle)
{
    struct SCase
    {
        DWORD mnStyle;
        int mnWidth, mnHeight;
    };
    const SCase gCases[] = {{WS_VISIBLE | WS_CAPTION, 640, 480}, {WS_POPUP | WS_VISIBLE, 800, 600},
                            {WS_OVERLAPPEDWINDOW, 16, 16}};
    for (const SCase& Case : gCases)
    {
        SCOPED_TRACE(Case.mnStyle);
        HWND hWnd = mfWindow(Case.mnStyle, Case.mnWidth, Case.mnHeight);
        ASSERT_NE(hWnd, nullptr);
        RECT Client;
        ASSERT_TRUE(GetClientRect(hWnd, &Client));
        // A client rectangle starts at (0, 0), so its right and bottom edges are the width and
        // height.
        EXPECT_EQ(Client.right, Case.mnWidth);
        EXPECT_EQ(Client.bottom, Case.mnHeight);
        EXPECT_TRUE(DestroyWindow(hWnd));
        EXPECT_FALSE(IsWindow(hWnd));
    }
    // Destroyed windows stay in the list in order of creation, so their styles and class names can
    // still be read while the live count is 0.
    ASSERT_EQ(fStandinWindows().size(), 3u);
    EXPECT_EQ(fStandinWindows()[1].mnStyle, WS_POPUP | WS_VISIBLE);
    EXPECT_EQ(fStandinWindows()[0].mClassName, "StandinClass");
    EXPECT_EQ(fStandinLiveWindows(), 0);
}

TEST_F(CStandinWin32Test, WindowCreationFailsOnceWhenAsked)
{
    fStandinFailOnce("CreateWindowExA", 8);
    EXPECT_EQ(mfWindow(WS_POPUP, 64, 64), nullptr);
    HWND hWnd = mfWindow(WS_POPUP, 64, 64);
    ASSERT_NE(hWnd, nullptr);
    // The failed attempt left no entry, so index 0 below is the window that was really made.
    EXPECT_EQ(fStandinWindows().size(), 1u);

    ShowWindow(hWnd, SW_SHOW);
    UpdateWindow(hWnd);
    SetForegroundWindow(hWnd);
    SetFocus(hWnd);
    EXPECT_EQ(fStandinWindows()[0].mnShowCommand, SW_SHOW);
    EXPECT_TRUE(fStandinWindows()[0].mbUpdated);
    EXPECT_EQ(GetForegroundWindow(), hWnd);
    EXPECT_EQ(fStandinFocusWindow(), hWnd);

    EXPECT_FALSE(UnregisterClassA("StandinClass", nullptr));  // a window of the class is alive
    DestroyWindow(hWnd);
    // Destroying the window also takes the focus away and frees its class to be unregistered.
    EXPECT_EQ(fStandinFocusWindow(), nullptr);
    EXPECT_TRUE(UnregisterClassA("StandinClass", nullptr));
}

TEST_F(CStandinWin32Test, ComInitialisationCountsAndFailsWhenAsked)
{
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    // S_FALSE is still a success: it means COM was already initialised, and it needs its own
    // CoUninitialize. The call that fails with E_OUTOFMEMORY does not raise the count and needs
    // none.
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    EXPECT_EQ(fStandinComInitCount(), 2);
    fStandinFailOnce("CoInitialize", E_OUTOFMEMORY);
    EXPECT_EQ(CoInitialize(nullptr), E_OUTOFMEMORY);
    EXPECT_EQ(fStandinComInitCount(), 2);
    CoUninitialize();
    CoUninitialize();
    // One call more than the two successful initialisations; the count stays at 0 and does not go
    // negative.
    CoUninitialize();
    EXPECT_EQ(fStandinComInitCount(), 0);
}
}  // namespace
