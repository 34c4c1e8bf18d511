// The device set-up: the DirectDraw device chosen by the device part of the
// host's driver name, tried in attempts, each up to the display mode here
// and continued by the device creation (D3DSetup.cpp).
#include <cstdlib>
#include <cstring>

#include "Core/HostTable.h"
#include "platform/crt/Crt.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Corvane_dll/D3DEnum.h"
#include "RenderDll/Corvane_dll/D3DErrors.h"
#include "RenderDll/Corvane_dll/D3DFillers.h"
#include "RenderDll/Corvane_dll/D3DStep.h"
#include "RenderDll/Corvane_dll/D3DVars.h"
#include "RenderDll/Corvane_dll/Render3DD3D.h"

namespace
{
// Brings a DirectDraw device from the host's driver name to the point where the Direct3D device
// can be created. mfSetRes loads the library, lists the DirectDraw devices and runs mfAttempt on
// one of them, or on one after another for "auto". An attempt creates the DirectDraw object,
// gathers capabilities, identity, display modes and Direct3D devices, then sets the cooperative
// level and, in full screen, the mode, before mfCreateDevice takes over. The order matters,
// because the device rules and the mode choice read lists filled by earlier steps. Fallible steps
// give 0 to end the attempt, with the last DirectX result kept in gLastResult.
typedef HRESULT(WINAPI* TfDirectDrawCreateEx)(GUID* pGuid, LPVOID* ppObject, REFIID Iid,
                                              IUnknown* pOuter);
typedef HRESULT(WINAPI* TfDirectDrawEnumerateExA)(LPDDENUMCALLBACKEXA pCallback,
                                                  LPVOID pContext, DWORD nFlags);

// Filled by mfLoadDirectDraw and usable only while that library stays loaded.
TfDirectDrawCreateEx gpfDirectDrawCreateEx;
TfDirectDrawEnumerateExA gpfDirectDrawEnumerateExA;

// The host's vid_ records, looked up once per set-up and read when needed.
struct SVidVars
{
    SConsoleVar* mpFullScreen;
    SConsoleVar* mpWidth;
    SConsoleVar* mpHeight;
    SConsoleVar* mpColorDepth;
} gVid;

// A library's entry point as the function type it has.
template <class TfEntry>
TfEntry fEntryPoint(HMODULE hModule, const char* szName)
{
    // Going through a plain function type avoids a direct cast between unrelated function
    // signatures. A name the library lacks stays null, which mfLoadDirectDraw tests.
    typedef void (*TfAny)();
    return reinterpret_cast<TfEntry>(reinterpret_cast<TfAny>(GetProcAddress(hModule, szName)));
}

constexpr int DEVICE_PART_SIZE = 64;

// Reads the text after the first dot, ignoring case: "x.auto" tries devices in turn, "x.3dfx" asks
// for a non-primary one and "x.2" selects index 2. A null name, a missing dot or an unknown word
// leaves the choice at its defaults.
SDeviceChoice fReadDeviceChoice(const char* szDriverName)
{
    SDeviceChoice Choice;
    char szPart[DEVICE_PART_SIZE] = {};
    const char* pDot = szDriverName ? std::strchr(szDriverName, '.') : nullptr;
    // Copies at most 63 characters into the zeroed buffer, so a longer part is cut and still
    // terminated.
    if (pDot)
        std::strncpy(szPart, pDot + 1, DEVICE_PART_SIZE - 1);
    if (!_stricmp(szPart, "auto"))
        Choice.mbAuto = 1;
    else if (!_stricmp(szPart, "3dfx"))
        Choice.mb3dfx = 1;
    else if (szPart[0] >= '0' && szPart[0] <= '9')
    {
        // The first character is a digit, so no sign can occur. Where long has 32 bits, an
        // overflowing number comes back as 0x7FFFFFFF, an index past the list that mfSetRes
        // replaces with the primary device.
        long nIndex = std::strtol(szPart, nullptr, 10);
        Choice.mnIndex = nIndex < 0 || nIndex > 0x7FFFFFFF ? 0 : static_cast<int>(nIndex);
    }
    return Choice;
}

void fSetHostVar(const char* szName, int nValue)
{
    char szValue[16];
    snprintf(szValue, sizeof(szValue), "%i", nValue);
    gHost.mpfSetVar(szName, szValue);
}
}  // namespace

// Gives 1 once a device is up and 0 when no attempt succeeds. Only "auto" moves on after a
// failure; an index or "3dfx" gets a single attempt.
int CRender3DD3D::mfSetRes()
{
    GUARDED_BEGIN
    gVid.mpFullScreen = gHost.mpfFindVar("vid_fullscreen");
    gVid.mpWidth = gHost.mpfFindVar("vid_width");
    gVid.mpHeight = gHost.mpfFindVar("vid_height");
    gVid.mpColorDepth = gHost.mpfFindVar("vid_colordepth");
    mfUnSetRes();

    SDeviceChoice Choice = fReadDeviceChoice(gHost.mpDriverName);
    if (!fSetupStep("DynamicallyLoadDLL", [this] { return mfLoadDirectDraw(); }))
        return 0;
    if (!fSetupStep("EnumDirectDraws", [this] { return mfEnumDirectDraws(); }))
        return 0;

    // With two devices listed and "x.5" requested, index 5 is past the end, so the primary device
    // is tried once. The list cannot be empty here, since mfEnumDirectDraws fails in that case.
    for (int nIndex = Choice.mnIndex;; ++nIndex)
    {
        gHost.mConsole->mfLog(4, "\n");
        if (nIndex >= mDDrawDevices.Num())
        {
            // Running off the end in automatic mode means every device from the starting index on
            // has failed.
            if (Choice.mbAuto)
                return 0;
            gHost.mConsole->mfLog(4, "Can't find %d DirectDraw device (Use primary)\n", nIndex);
            // Index 0 is only the fallback; mbPrimary makes mfFindBestDriver search the
            // descriptions first.
            nIndex = 0;
            Choice.mbPrimary = 1;
        }
        // A failed attempt released COM and the library with everything else.
        if (!fSetupStep("DynamicallyLoadDLL", [this] { return mfLoadDirectDraw(); }))
            return 0;
        // A new list for each attempt keeps the Direct3D devices of a failed adapter out of the
        // next one's choice.
        TUArray<D3DDEVICEDESC7> Devices;
        if (mfAttempt(Choice, nIndex, Devices))
        {
            D3D_InitTexFillers(this);
            mfFlush();
            return 1;
        }
        if (!Choice.mbAuto)
            return 0;
    }
    GUARDED_END("CRender3DD3D::mfSetRes")
}

// Can be called repeatedly: COM and the library are each set up only if they are not already held.
// mfSetRes relies on this by calling it before the enumeration and again before each attempt.
int CRender3DD3D::mfLoadDirectDraw()
{
    if (!mbCoInitialized)
    {
        gLastResult = CoInitialize(nullptr);
        // S_FALSE, which COM returns when the thread was already initialized, passes as success
        // and still needs its own CoUninitialize.
        if (FAILED(gLastResult))
            return mfError("CoInitialize failed", gLastResult);
        mbCoInitialized = 1;
    }
    if (mhDDrawModule)
        return 1;
    mhDDrawModule = LoadLibraryA("ddraw.dll");
    if (!mhDDrawModule)
        return mfError("DirectDraw not installed", 0);
    gpfDirectDrawCreateEx = fEntryPoint<TfDirectDrawCreateEx>(mhDDrawModule, "DirectDrawCreateEx");
    gpfDirectDrawEnumerateExA =
        fEntryPoint<TfDirectDrawEnumerateExA>(mhDDrawModule, "DirectDrawEnumerateExA");
    // Both entry points are required; a DirectDraw library older than DirectX 7 has no
    // DirectDrawCreateEx.
    if (!gpfDirectDrawCreateEx || !gpfDirectDrawEnumerateExA)
        return mfError("DirectDraw GetProcAddress failed", 0);
    return 1;
}

int CRender3DD3D::mfEnumDirectDraws()
{
    // Emptied first so that a repeated set-up does not list the devices twice and shift their
    // indexes.
    mDDrawDevices.Empty();
    gHost.mConsole->mfLog(4, "DirectDraw drivers detected:\n");
    // The flags add secondary displays and devices that drive no desktop, which the "3dfx" choice
    // depends on. Success is judged by the list being filled, not by this call's result.
    gpfDirectDrawEnumerateExA(D3D_DDrawDeviceCallback, &mDDrawDevices,
                              DDENUM_ATTACHEDSECONDARYDEVICES | DDENUM_DETACHEDSECONDARYDEVICES |
                                  DDENUM_NONDISPLAYDEVICES);
    if (!mDDrawDevices.Num())
        return mfError("No DirectDraw drivers found\n", 0);
    return 1;
}

// Returns an index into mDDrawDevices. nIndex must be valid, as it is used whenever no description
// matches; the primary request outranks "3dfx", so the fallback in mfSetRes works for both.
int CRender3DD3D::mfFindBestDriver(const SDeviceChoice& Choice, int nIndex, int* pb3dfxChoice)
{
    *pb3dfxChoice = 0;
    int nChosen = -1;
    if (Choice.mbPrimary)
    {
        // The loop does not stop at a match, so the last description containing "Primary" wins.
        for (int i = 0; i < mDDrawDevices.Num(); ++i)
            if (std::strstr(*mDDrawDevices(i)->Description, "Primary"))
                nChosen = i;
    }
    else if (Choice.mb3dfx)
    {
        // Takes the first device not described as primary: with the primary at 0 and another board
        // at 1, it gives 1 and sets the flag. If there is none, the flag stays 0 and nIndex is
        // used.
        for (int i = 0; i < mDDrawDevices.Num() && nChosen < 0; ++i)
            if (!std::strstr(*mDDrawDevices(i)->Description, "Primary"))
            {
                nChosen = i;
                *pb3dfxChoice = 1;
            }
    }
    if (nChosen < 0)
        nChosen = nIndex;
    gHost.mConsole->mfLog(4, "  *** Try DDraw Device '%s' ***\n",
                          *mDDrawDevices(nChosen)->Description);
    return nChosen;
}

// Runs one device through all steps up to the Direct3D device, leaving its results in members and
// Devices. A 0 return can leave some steps done, so the caller must not assume the earlier state.
int CRender3DD3D::mfAttempt(const SDeviceChoice& Choice, int nIndex,
                            TUArray<D3DDEVICEDESC7>& Devices)
{
    int b3dfxChoice = 0;
    // The result is an index and 0 is a valid one, so it is not tested as a failure.
    int nDevice = fSetupStep("FindBestDriver", [&] {
        return mfFindBestDriver(Choice, nIndex, &b3dfxChoice);
    });
    // Points into the list entry, so the list must not change before DirectDrawCreateEx has read
    // it.
    GUID* pGuid = &mDDrawDevices(nDevice)->Guid;

    if (!fSetupStep("CreateDirectDraw", [&] {
            gLastResult = gpfDirectDrawCreateEx(pGuid, reinterpret_cast<LPVOID*>(&mDirectDraw7),
                                                IID_IDirectDraw7, nullptr);
            if (FAILED(gLastResult))
            {
                // Leaves null rather than whatever the failed call wrote, so that the member never
                // looks like a live object.
                mDirectDraw7 = nullptr;
                return mfError("DirectDrawCreateEx failed", gLastResult);
            }
            return 1;
        }))
        return 0;
    if (!fSetupStep("CheckWindowedCaps", [&] { return mfCheckWindowedCaps(b3dfxChoice); }))
        return 0;
    // Neither of these two steps can end the attempt; a missing identity or an empty mode list is
    // handled later.
    fSetupStep("GetDeviceIdentifier", [this] { mfGetDeviceIdentifier(); });
    fSetupStep("EnumDisplayModes", [this] { mfEnumDisplayModes(); });
    if (!fSetupStep("GetDirect3D", [this] {
            // The query adds a reference of its own, so mDirect3D7 has to be released separately
            // from mDirectDraw7.
            gLastResult = mDirectDraw7->QueryInterface(IID_IDirect3D7,
                                                       reinterpret_cast<LPVOID*>(&mDirect3D7));
            if (FAILED(gLastResult))
            {
                mDirect3D7 = nullptr;
                return mfError("IDirectDraw7 failed query for IDirect3D7\n", gLastResult);
            }
            return 1;
        }))
        return 0;
    mDirect3D7->EnumDevices(D3D_DeviceCallback, &Devices);
    // Needs the identifier, the display modes and the Direct3D devices, so it follows all three
    // queries.
    mfApplyDeviceRules(Devices);

    // These are the requested values; in full screen mfChooseDisplayMode replaces the size and
    // depth with those of a real mode.
    mnScreenWidth = fVarInt(gVid.mpWidth);
    mnScreenHeight = fVarInt(gVid.mpHeight);
    mnColorBits = fVarInt(gVid.mpColorDepth);
    mbFullScreen = fVarInt(gVid.mpFullScreen);

    // Exclusive full screen is tied to the host's window and has to be in force before the mode
    // can be switched. DDSCL_FPUSETUP tells Direct3D that the caller keeps the FPU in single
    // precision with exceptions off, sparing it from setting that up on each call.
    if (mbFullScreen)
        gLastResult = mDirectDraw7->SetCooperativeLevel(
            mhWnd, DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT | DDSCL_EXCLUSIVE | DDSCL_FPUSETUP);
    else
        gLastResult = mDirectDraw7->SetCooperativeLevel(nullptr, DDSCL_NORMAL | DDSCL_FPUSETUP);
    if (FAILED(gLastResult))
        return mfError("SetCooperativeLevel failed\n", gLastResult);
    // Set for a window as well, so it records that a cooperative level is in force rather than
    // full screen.
    mbExclusive = 1;

    if (mbFullScreen)
    {
        if (!mDisplayModes.Num())
            return mfError("No fullscreen display modes found\n", 0);
        if (!fSetupStep("FindBestMatchingMode", [this] { return mfChooseDisplayMode(); }))
            return 0;
        if (!fSetupStep("SetDisplayMode", [this] {
                // The zeros leave the refresh rate to the driver and request no special mode
                // flags.
                gLastResult = mDirectDraw7->SetDisplayMode(mnScreenWidth, mnScreenHeight,
                                                           mnColorBits, 0, 0);
                if (FAILED(gLastResult))
                    return mfError("SetDisplayMode failed", gLastResult);
                mbModeChanged = 1;
                return 1;
            }))
            return 0;
    }
    return mfCreateDevice(Devices);
}

// Fails only when the capabilities cannot be read, or when a window is wanted on a
// full-screen-only device. The "3dfx" choice together with d3d_3DFXAllowWindow lifts that second
// refusal.
int CRender3DD3D::mfCheckWindowedCaps(int b3dfxChoice)
{
    DDCAPS Hardware = {};
    DDCAPS Emulation = {};
    // DirectDraw checks the size field and rejects a structure whose size is not filled in.
    Hardware.dwSize = Emulation.dwSize = sizeof(DDCAPS);
    gLastResult = mDirectDraw7->GetCaps(&Hardware, &Emulation);
    if (FAILED(gLastResult))
        return mfError("IDirectDraw failed GetCaps", gLastResult);
    CHostConsole* pConsole = gHost.mConsole;
    if (!(Hardware.dwCaps2 & DDCAPS2_CANRENDERWINDOWED))
    {
        pConsole->mfLog(4, "D3D Device: Fullscreen only\n");
        mbFullScreenOnly = 1;
        bool bWindowAllowed = b3dfxChoice && d3d_3DFXAllowWindow.mnValue;
        // Reads the host variable itself because mbFullScreen is not assigned until later in
        // mfAttempt.
        if (!fVarInt(gVid.mpFullScreen) && !bWindowAllowed)
            return mfError("Can't render to window", gLastResult);
    }
    if (Hardware.dwCaps & DDCAPS_CANBLTSYSMEM)
        pConsole->mfLog(4, "D3D Device: Supports system memory DMA blts\n");
    if (Hardware.dwCaps2 & DDCAPS2_NOPAGELOCKREQUIRED)
        pConsole->mfLog(4, "D3D Device: No page lock required\n");
    // Bytes to kilobytes: 8388608 >> 10 prints as 8192K.
    pConsole->mfLog(4, "D3D Device %iK vram, %iK free\n",
                    static_cast<int>(Hardware.dwVidMemTotal >> 10),
                    static_cast<int>(Hardware.dwVidMemFree >> 10));
    return 1;
}

// A failure is logged but not fatal: the set-up continues with a zeroed identifier and the
// description "Unknown".
void CRender3DD3D::mfGetDeviceIdentifier()
{
    std::memset(&mDeviceIdentifier, 0, sizeof(mDeviceIdentifier));
    gLastResult = mDirectDraw7->GetDeviceIdentifier(&mDeviceIdentifier, 0);
    CHostConsole* pConsole = gHost.mConsole;
    if (FAILED(gLastResult))
    {
        // Whatever the failed call wrote must not match an adapter rule.
        std::memset(&mDeviceIdentifier, 0, sizeof(mDeviceIdentifier));
        pConsole->mfLog(4, "GetDeviceIdentifier failed (%s)\n", D3DErrorName(gLastResult));
        mDriverDesc = "Unknown";
        return;
    }
    const DDDEVICEIDENTIFIER2& Id = mDeviceIdentifier;
    // The version is four 16-bit parts, high word first: 0x0004000C and 0x00010214 print as 4, 12,
    // 1 and 532.
    DWORD nHigh = static_cast<DWORD>(Id.liDriverVersion.HighPart);
    DWORD nLow = Id.liDriverVersion.LowPart;
    pConsole->mfLog(4, "D3D Device: szDriver=%s\n", Id.szDriver);
    pConsole->mfLog(4, "D3D Device: szDescription=%s\n", Id.szDescription);
    pConsole->mfLog(4, "D3D Device: wProduct=%i\n", static_cast<int>(HIWORD(nHigh)));
    pConsole->mfLog(4, "D3D Device: wVersion=%i\n", static_cast<int>(LOWORD(nHigh)));
    pConsole->mfLog(4, "D3D Device: wSubVersion=%i\n", static_cast<int>(HIWORD(nLow)));
    pConsole->mfLog(4, "D3D Device: wBuild=%i\n", static_cast<int>(LOWORD(nLow)));
    pConsole->mfLog(4, "D3D Device: dwVendorId=%i\n", static_cast<int>(Id.dwVendorId));
    pConsole->mfLog(4, "D3D Device: dwDeviceId=%i\n", static_cast<int>(Id.dwDeviceId));
    pConsole->mfLog(4, "D3D Device: dwSubSysId=%i\n", static_cast<int>(Id.dwSubSysId));
    pConsole->mfLog(4, "D3D Device: dwRevision=%i\n", static_cast<int>(Id.dwRevision));
    mDriverDesc = Id.szDescription;
}

void CRender3DD3D::mfEnumDisplayModes()
{
    DDSURFACEDESC2 Filter = {};
    Filter.dwSize = sizeof(Filter);
    Filter.dwFlags = DDSD_CAPS;
    // Restricts the list to modes whose surfaces can serve a 3D device.
    Filter.ddsCaps.dwCaps = DDSCAPS_3DDEVICE;
    mDisplayModes.Empty();
    // Without the refresh-rate flag, modes that differ only in refresh rate are listed once.
    mDirectDraw7->EnumDisplayModes(0, &Filter, &mDisplayModes, D3D_DisplayModeCallback);
    mnMaxWidth = 0;
    mnMaxHeight = 0;
    // Width and height are maximized separately, so the pair need not be a real mode: 1600x900 and
    // 1280x1024 give 1600 and 1024. An empty list leaves both at 0.
    for (int i = 0; i < mDisplayModes.Num(); ++i)
    {
        const DDSURFACEDESC2& Mode = *mDisplayModes(i);
        if (static_cast<int>(Mode.dwWidth) > mnMaxWidth)
            mnMaxWidth = static_cast<int>(Mode.dwWidth);
        if (static_cast<int>(Mode.dwHeight) > mnMaxHeight)
            mnMaxHeight = static_cast<int>(Mode.dwHeight);
    }
}

// Sets host variables from what the adapter offers. They are only ever switched to "1" here, so a
// variable set for one adapter stays set when the next is tried.
void CRender3DD3D::mfApplyDeviceRules(TUArray<D3DDEVICEDESC7>& Devices)
{
    bool bDeepMode = false;
    for (int i = 0; i < mDisplayModes.Num(); ++i)
        if (mDisplayModes(i)->ddpfPixelFormat.dwRGBBitCount >= 24)
            bDeepMode = true;
    bool bMultitexture = false;
    for (int i = 0; i < Devices.Num(); ++i)
        if (Devices(i)->wMaxSimultaneousTextures >= 2)
            bMultitexture = true;
    // The two conditions are independent: any mode of 24 bits or more and any Direct3D device with
    // two simultaneous textures are enough.
    if (bDeepMode && bMultitexture)
        gHost.mpfSetVar("d3d_certified", "1");

    DWORD nVendor = mDeviceIdentifier.dwVendorId;
    DWORD nDevice = mDeviceIdentifier.dwDeviceId;
    // For vendor 0x10DE, device 0x20 lowers world and skins, 0x28 skins only and 0x2A neither; for
    // 0x121A, device 1 lowers both and 2 neither. A zeroed identifier matches no rule.
    bool bLowWorld = (nVendor == 0x10DE && nDevice < 0x28) || (nVendor == 0x121A && nDevice <= 1);
    bool bLowSkins = bLowWorld || (nVendor == 0x10DE && (nDevice == 0x28 || nDevice == 0x29));
    if (bLowWorld)
        gHost.mpfSetVar("d3d_lowdetailworld", "1");
    if (bLowSkins)
        gHost.mpfSetVar("d3d_lowdetailskins", "1");
}

// Picks the usable mode with the smallest sum of differences in width, height and depth, then
// makes it the current request. It reads mDisplayModes, so mfEnumDisplayModes has to run first.
int CRender3DD3D::mfChooseDisplayMode()
{
    int nBestError = 0x7FFFFFFF;
    const DDSURFACEDESC2* pBest = nullptr;
    for (int i = 0; i < mDisplayModes.Num(); ++i)
    {
        const DDSURFACEDESC2& Mode = *mDisplayModes(i);
        int nBits = static_cast<int>(Mode.ddpfPixelFormat.dwRGBBitCount);
        // One bit of depth weighs as much as one pixel: for 800x600x32, the mode 800x600x16 scores
        // 16 and 1024x768x32 scores 224 + 168 = 392, so size wins over depth.
        int nError = std::abs(static_cast<int>(Mode.dwWidth) - mnScreenWidth) +
                     std::abs(static_cast<int>(Mode.dwHeight) - mnScreenHeight) +
                     std::abs(nBits - mnColorBits);
        bool bUsable = (nBits == 16 || nBits == 24 || nBits == 32) &&
                       (Mode.ddpfPixelFormat.dwFlags & DDPF_RGB);
        // The strict comparison keeps the earliest listed mode on a tie, and an 8-bit mode is
        // never taken even with error 0.
        if (nError < nBestError && bUsable)
        {
            nBestError = nError;
            pBest = &Mode;
        }
    }
    if (!pBest)
        return mfError("No acceptable display modes found\n", 0);
    // Assigned only after the loop, which compares each mode with the original request.
    mnScreenWidth = static_cast<int>(pBest->dwWidth);
    mnScreenHeight = static_cast<int>(pBest->dwHeight);
    mnColorBits = static_cast<int>(pBest->ddpfPixelFormat.dwRGBBitCount);
    gHost.mConsole->mfLog(4, "Best-match display mode: %ix%ix%i (Error=%i)\n", mnScreenWidth,
                          mnScreenHeight, mnColorBits, nBestError);
    // Writes the mode back so that the host's variables match what is really set, not what was
    // asked for.
    fSetHostVar("vid_width", mnScreenWidth);
    fSetHostVar("vid_height", mnScreenHeight);
    fSetHostVar("vid_colordepth", mnColorBits);
    // A nonzero r_TextureBits overrides the texture depth; 0 follows the chosen mode, so a 32-bit
    // mode gives 32.
    mnTextureBits = r_TextureBits.mnValue ? r_TextureBits.mnValue : mnColorBits;
    return 1;
}
