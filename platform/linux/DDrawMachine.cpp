// The scripted machine: its default contents, builders and the device log.
#include <cstring>

#include "DDrawObjects.h"
#include "StandinDDraw.h"
#include "Win32Internal.h"

namespace
{
constexpr DWORD MEGABYTE = 1024 * 1024;

// Total and free video memory get the same figure, so this describes a card with nothing allocated
// yet. bWindowed affects a single bit, DDCAPS2_CANRENDERWINDOWED.
DDCAPS fHardwareCaps(DWORD nVideoMemory, bool bWindowed)
{
    DDCAPS Caps;
    // Zeroing has to come before the assignments; the fields not named below then read as "not
    // supported" instead of stack garbage.
    std::memset(&Caps, 0, sizeof(Caps));
    Caps.dwSize = sizeof(DDCAPS);
    Caps.dwCaps = DDCAPS_3D | DDCAPS_BLT | DDCAPS_BLTCOLORFILL | DDCAPS_BLTDEPTHFILL | DDCAPS_BLTSTRETCH |
                  DDCAPS_COLORKEY | DDCAPS_ZBLTS | DDCAPS_CANBLTSYSMEM;
    Caps.dwCaps2 = DDCAPS2_PRIMARYGAMMA | DDCAPS2_WIDESURFACES | DDCAPS2_FLIPNOVSYNC |
                   (bWindowed ? DDCAPS2_CANRENDERWINDOWED : 0);
    Caps.dwCKeyCaps = DDCKEYCAPS_SRCBLT;
    Caps.dwZBufferBitDepths = DDBD_16 | DDBD_24 | DDBD_32;
    Caps.dwVidMemTotal = nVideoMemory;
    Caps.dwVidMemFree = nVideoMemory;
    Caps.ddsCaps.dwCaps = DDSCAPS_3DDEVICE | DDSCAPS_BACKBUFFER | DDSCAPS_COMPLEX | DDSCAPS_FLIP |
                          DDSCAPS_FRONTBUFFER | DDSCAPS_MIPMAP | DDSCAPS_OFFSCREENPLAIN | DDSCAPS_PRIMARYSURFACE |
                          DDSCAPS_SYSTEMMEMORY | DDSCAPS_TEXTURE | DDSCAPS_VIDEOMEMORY | DDSCAPS_ZBUFFER;
    return Caps;
}

// The software side of an adapter. It leaves out DDCAPS_3D, the 24-bit depth buffer and the video
// memory surface caps, and its memory totals stay at zero.
DDCAPS fEmulationCaps()
{
    DDCAPS Caps;
    std::memset(&Caps, 0, sizeof(Caps));
    Caps.dwSize = sizeof(DDCAPS);
    Caps.dwCaps = DDCAPS_BLT | DDCAPS_BLTCOLORFILL | DDCAPS_BLTSTRETCH | DDCAPS_COLORKEY;
    Caps.dwCaps2 = DDCAPS2_CANRENDERWINDOWED;
    Caps.dwZBufferBitDepths = DDBD_16 | DDBD_32;
    Caps.ddsCaps.dwCaps = DDSCAPS_3DDEVICE | DDSCAPS_OFFSCREENPLAIN | DDSCAPS_PRIMARYSURFACE |
                          DDSCAPS_SYSTEMMEMORY | DDSCAPS_TEXTURE | DDSCAPS_ZBUFFER;
    return Caps;
}

// fStandinDevice uses this one set for both lines and triangles, on software and hardware devices
// alike, so an edit here changes what they all report.
D3DPRIMCAPS fPrimitiveCaps()
{
    D3DPRIMCAPS Caps;
    std::memset(&Caps, 0, sizeof(Caps));
    Caps.dwSize = sizeof(D3DPRIMCAPS);
    Caps.dwMiscCaps = D3DPMISCCAPS_MASKZ | D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW;
    Caps.dwRasterCaps = D3DPRASTERCAPS_DITHER | D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_SUBPIXEL |
                        D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_FOGTABLE | D3DPRASTERCAPS_MIPMAPLODBIAS |
                        D3DPRASTERCAPS_ZBIAS;
    Caps.dwZCmpCaps = 0xFF;
    Caps.dwSrcBlendCaps = 0x1FFF;
    Caps.dwDestBlendCaps = 0x1FFF;
    Caps.dwAlphaCmpCaps = 0xFF;
    Caps.dwShadeCaps = D3DPSHADECAPS_COLORGOURAUDRGB | D3DPSHADECAPS_SPECULARGOURAUDRGB |
                       D3DPSHADECAPS_ALPHAGOURAUDBLEND | D3DPSHADECAPS_FOGGOURAUD;
    Caps.dwTextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_ALPHA |
                         D3DPTEXTURECAPS_TRANSPARENCY;
    Caps.dwTextureFilterCaps = D3DPTFILTERCAPS_NEAREST | D3DPTFILTERCAPS_LINEAR | D3DPTFILTERCAPS_MIPNEAREST |
                               D3DPTFILTERCAPS_MIPLINEAR | D3DPTFILTERCAPS_LINEARMIPNEAREST |
                               D3DPTFILTERCAPS_LINEARMIPLINEAR | D3DPTFILTERCAPS_MINFPOINT |
                               D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MIPFPOINT | D3DPTFILTERCAPS_MIPFLINEAR |
                               D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
    Caps.dwTextureBlendCaps = D3DPTBLENDCAPS_DECAL | D3DPTBLENDCAPS_MODULATE | D3DPTBLENDCAPS_MODULATEALPHA |
                              D3DPTBLENDCAPS_ADD | D3DPTBLENDCAPS_COPY;
    Caps.dwTextureAddressCaps = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_CLAMP;
    return Caps;
}

// Finds the lowest unbroken run of set bits, returns its length and stores its position in
// pnShift. The mask 0x07E0 gives 6 bits at shift 5; an empty mask gives 0 for both.
DWORD fMaskBits(DWORD nMask, DWORD* pnShift)
{
    DWORD nShift = 0;
    // The test for a nonzero mask ends the loop on an empty mask, which has no set bit to stop at.
    while (nMask && !(nMask & 1))
    {
        nMask >>= 1;
        ++nShift;
    }
    DWORD nBits = 0;
    // Counting stops at the first gap, so set bits above it are ignored: 0x0F0F counts as 4 bits
    // at shift 0.
    while (nMask & 1)
    {
        nMask >>= 1;
        ++nBits;
    }
    *pnShift = nShift;
    return nBits;
}

// Scales an 8-bit channel value to the width of the mask and moves it into place. The value 128
// with mask 0x07E0 gives (128 * 63 + 127) / 255 = 32, shifted by 5 to 0x0400.
DWORD fScaleChannel(DWORD nValue, DWORD nMask)
{
    DWORD nShift = 0;
    DWORD nBits = fMaskBits(nMask, &nShift);
    // A channel the format lacks adds no bits to the packed pixel.
    if (!nBits)
        return 0;
    // Shifting a 32-bit value by 32 is undefined in C++, so a full-width mask gets its maximum as
    // a constant.
    DWORD nMax = (nBits >= 32) ? 0xFFFFFFFFu : ((1u << nBits) - 1);
    // Adding 127 before the division rounds to the nearest step instead of down. The ends stay
    // exact: 0 gives 0 and 255 gives nMax.
    return ((nValue * nMax + 127) / 255) << nShift;
}

// Hands out the machine without checking that it has been filled. Code outside this namespace goes
// through fStandinMachine, which does check.
SStandinMachine& fMachineStorage()
{
    static SStandinMachine gMachine;
    return gMachine;
}

// A function-local static is constructed on the first call, so the log can be used from other
// static initialisers whatever their order.
SStandinLog& fLogStorage()
{
    static SStandinLog gLog;
    return gLog;
}

// Set by the first build and not cleared again: resets call fBuildDefaultMachine directly rather
// than lowering this flag.
bool gbMachineBuilt = false;
}  // namespace

// The default machine and a fresh log; failures and counts stay.
static void fBuildDefaultMachine();

// Describes one Direct3D device. The class id decides between hardware and software limits and is
// also stored in the description as deviceGUID.
SStandinD3DDevice fStandinDevice(REFCLSID type, const char* szDescription, const char* szName)
{
    SStandinD3DDevice Device;
    Device.mDescription = szDescription;
    Device.mName = szName;
    D3DDEVICEDESC7& Desc = Device.mDesc;
    std::memset(&Desc, 0, sizeof(Desc));
    // Just these two class ids count as hardware. Anything else, such as the RGB device, gets the
    // smaller software limits below.
    bool bHardware = type == IID_IDirect3DHALDevice || type == IID_IDirect3DTnLHalDevice;
    Desc.dwDevCaps = D3DDEVCAPS_FLOATTLVERTEX | D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY |
                     D3DDEVCAPS_DRAWPRIMTLVERTEX | D3DDEVCAPS_DRAWPRIMITIVES2 | D3DDEVCAPS_DRAWPRIMITIVES2EX;
    if (bHardware)
        Desc.dwDevCaps |= D3DDEVCAPS_HWRASTERIZATION | D3DDEVCAPS_TEXTUREVIDEOMEMORY | D3DDEVCAPS_CANRENDERAFTERFLIP;
    // The transform and lighting bit comes on top of the hardware bits, because this class id also
    // made bHardware true.
    if (type == IID_IDirect3DTnLHalDevice)
        Desc.dwDevCaps |= D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    Desc.dpcLineCaps = fPrimitiveCaps();
    Desc.dpcTriCaps = fPrimitiveCaps();
    Desc.dwDeviceRenderBitDepth = DDBD_16 | DDBD_32;
    Desc.dwDeviceZBufferBitDepth = DDBD_16 | DDBD_24 | DDBD_32;
    Desc.dwMinTextureWidth = 1;
    Desc.dwMinTextureHeight = 1;
    Desc.dwMaxTextureWidth = bHardware ? 2048 : 1024;
    Desc.dwMaxTextureHeight = bHardware ? 2048 : 1024;
    Desc.dwMaxTextureRepeat = 2048;
    Desc.dwMaxTextureAspectRatio = bHardware ? 2048 : 1024;
    Desc.dwMaxAnisotropy = 1;
    Desc.dwStencilCaps = 0xFF;
    Desc.dwFVFCaps = 8;
    Desc.dwTextureOpCaps = D3DTEXOPCAPS_DISABLE | D3DTEXOPCAPS_SELECTARG1 | D3DTEXOPCAPS_SELECTARG2 |
                           D3DTEXOPCAPS_MODULATE | D3DTEXOPCAPS_MODULATE2X | D3DTEXOPCAPS_MODULATE4X |
                           D3DTEXOPCAPS_ADD | D3DTEXOPCAPS_ADDSIGNED | D3DTEXOPCAPS_ADDSIGNED2X |
                           D3DTEXOPCAPS_SUBTRACT | D3DTEXOPCAPS_ADDSMOOTH | D3DTEXOPCAPS_BLENDDIFFUSEALPHA |
                           D3DTEXOPCAPS_BLENDTEXTUREALPHA | D3DTEXOPCAPS_BLENDFACTORALPHA |
                           D3DTEXOPCAPS_BLENDCURRENTALPHA | D3DTEXOPCAPS_MODULATEALPHA_ADDCOLOR |
                           D3DTEXOPCAPS_MODULATECOLOR_ADDALPHA | D3DTEXOPCAPS_DOTPRODUCT3;
    // Stages and textures are separate limits: a hardware device reports eight blend stages but
    // can sample from two textures at once.
    Desc.wMaxTextureBlendStages = bHardware ? 8 : 1;
    Desc.wMaxSimultaneousTextures = bHardware ? 2 : 1;
    Desc.dwMaxActiveLights = 8;
    Desc.dvMaxVertexW = 1e10f;
    Desc.deviceGUID = type;
    Desc.wMaxUserClipPlanes = 6;
    Desc.wMaxVertexBlendMatrices = 4;
    Desc.dwVertexProcessingCaps = D3DVTXPCAPS_TEXGEN | D3DVTXPCAPS_MATERIALSOURCE7 | D3DVTXPCAPS_VERTEXFOG |
                                  D3DVTXPCAPS_DIRECTIONALLIGHTS | D3DVTXPCAPS_POSITIONALLIGHTS;
    // The first argument is the total bit count, so the last entry is a 32-bit format with 24 bits
    // of depth and 8 of stencil.
    Device.mZBufferFormats = {fStandinZFormat(16, 0), fStandinZFormat(24, 0), fStandinZFormat(32, 8)};
    return Device;
}

// nBits is the size of the whole pixel, stencil included. Depth takes the low bits and stencil
// sits above it: (32, 8) gives a depth mask of 0x00FFFFFF and a stencil mask of 0xFF000000.
DDPIXELFORMAT fStandinZFormat(DWORD nBits, DWORD nStencil)
{
    DDPIXELFORMAT Format;
    std::memset(&Format, 0, sizeof(Format));
    Format.dwSize = sizeof(Format);
    Format.dwFlags = DDPF_ZBUFFER | (nStencil ? DDPF_STENCILBUFFER : 0);
    Format.dwZBufferBitDepth = nBits;
    Format.dwStencilBitDepth = nStencil;
    // The values are unsigned, so a stencil larger than the pixel would wrap to a huge depth; it
    // becomes 0 instead, and the depth mask with it.
    DWORD nDepth = nBits > nStencil ? nBits - nStencil : 0;
    // A format of 32 bits without stencil needs the constant, since 1u << 32 is undefined.
    Format.dwZBitMask = nDepth >= 32 ? 0xFFFFFFFFu : (1u << nDepth) - 1;
    Format.dwStencilBitMask = nStencil ? (((1u << nStencil) - 1) << nDepth) : 0;
    return Format;
}

// The masks are stored as given. A nonzero alpha mask is what turns on DDPF_ALPHAPIXELS, and
// fStandinPackColor relies on that flag to write alpha.
DDPIXELFORMAT fStandinRGBFormat(DWORD nBits, DWORD nRed, DWORD nGreen, DWORD nBlue, DWORD nAlpha)
{
    DDPIXELFORMAT Format;
    std::memset(&Format, 0, sizeof(Format));
    Format.dwSize = sizeof(Format);
    Format.dwFlags = DDPF_RGB | (nAlpha ? DDPF_ALPHAPIXELS : 0);
    Format.dwRGBBitCount = nBits;
    Format.dwRBitMask = nRed;
    Format.dwGBitMask = nGreen;
    Format.dwBBitMask = nBlue;
    Format.dwRGBAlphaBitMask = nAlpha;
    return Format;
}

// Any depth without a case of its own gets the 32-bit layout, so the function has a result for
// every input.
DDPIXELFORMAT fStandinPixelFormatOfMode(DWORD nBits)
{
    switch (nBits)
    {
    case 8:
    {
        DDPIXELFORMAT Format;
        std::memset(&Format, 0, sizeof(Format));
        Format.dwSize = sizeof(Format);
        // A palettised pixel is an index, so the channel masks stay zero. fStandinPackColor
        // recognises this flag and passes such values through.
        Format.dwFlags = DDPF_RGB | DDPF_PALETTEINDEXED8;
        Format.dwRGBBitCount = 8;
        return Format;
    }
    // Depth 15 is stored in 16-bit pixels with the top bit unused, so the format reports a bit
    // count of 16 and differs from depth 16 in its masks.
    case 15:
        return fStandinRGBFormat(16, 0x7C00, 0x03E0, 0x001F, 0);
    case 16:
        return fStandinRGBFormat(16, 0xF800, 0x07E0, 0x001F, 0);
    case 24:
        return fStandinRGBFormat(24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
    default:
        return fStandinRGBFormat(32, 0xFF0000, 0x00FF00, 0x0000FF, 0);
    }
}

// Describes a display mode with tightly packed rows; the machine's mnPitchPadding plays no part
// here.
DDSURFACEDESC2 fStandinMode(DWORD nWidth, DWORD nHeight, DWORD nBits)
{
    DDSURFACEDESC2 Mode;
    std::memset(&Mode, 0, sizeof(Mode));
    Mode.dwSize = sizeof(Mode);
    Mode.dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT | DDSD_REFRESHRATE;
    Mode.dwWidth = nWidth;
    Mode.dwHeight = nHeight;
    Mode.ddpfPixelFormat = fStandinPixelFormatOfMode(nBits);
    // The pixel format must be set first, because the pitch comes from its bit count and not from
    // nBits. A mode 640 wide at depth 15 has 640 * 2 = 1280 bytes per row.
    Mode.lPitch = static_cast<LONG>(nWidth * ((Mode.ddpfPixelFormat.dwRGBBitCount + 7) / 8));
    Mode.dwRefreshRate = 60;
    return Mode;
}

// The adapter of the default machine. fStandinAddOnAdapter starts from it too, so a change here
// also reaches the fields which that function leaves alone.
SStandinAdapter fStandinPrimaryAdapter()
{
    SStandinAdapter Adapter;
    Adapter.mbHasGuid = false;
    std::memset(&Adapter.mGuid, 0, sizeof(GUID));
    Adapter.mDescription = "Primary Display Driver";
    Adapter.mDriverName = "display";
    Adapter.mbNullDescription = false;
    Adapter.mbNullDriverName = false;
    DDDEVICEIDENTIFIER2& Id = Adapter.mIdentifier;
    std::memset(&Id, 0, sizeof(Id));
    std::strcpy(Id.szDriver, "standin.drv");
    std::strcpy(Id.szDescription, "Stand-in 3D Accelerator");
    // Each part packs two 16-bit numbers, the higher one first, so together they read as version
    // 4.12.1.1000.
    Id.liDriverVersion.HighPart = (4 << 16) | 12;
    Id.liDriverVersion.LowPart = (1 << 16) | 1000;
    Id.dwVendorId = 0x1234;
    Id.dwDeviceId = 0x5678;
    Id.dwSubSysId = 0x00011234;
    Id.dwRevision = 1;
    Adapter.mHardwareCaps = fHardwareCaps(32 * MEGABYTE, true);
    Adapter.mEmulationCaps = fEmulationCaps();
    // Adds six modes, ordered by size and within a size by depth: 640x480 at 16 bits, then at 32
    // bits, and so on up to 1024x768.
    for (DWORD nSize = 0; nSize < 3; ++nSize)
    {
        static const DWORD gSizes[3][2] = {{640, 480}, {800, 600}, {1024, 768}};
        Adapter.mDisplayModes.push_back(fStandinMode(gSizes[nSize][0], gSizes[nSize][1], 16));
        Adapter.mDisplayModes.push_back(fStandinMode(gSizes[nSize][0], gSizes[nSize][1], 32));
    }
    Adapter.mDevices.push_back(fStandinDevice(IID_IDirect3DRGBDevice, "Microsoft Direct3D RGB Software Emulation",
                                              "RGB Emulation"));
    Adapter.mDevices.push_back(
        fStandinDevice(IID_IDirect3DHALDevice, "Microsoft Direct3D Hardware acceleration through Direct3D HAL",
                       "Direct3D HAL"));
    Adapter.mDevices.push_back(fStandinDevice(IID_IDirect3DTnLHalDevice,
                                              "Microsoft Direct3D Hardware Transform and Lighting acceleration "
                                              "capable device",
                                              "Direct3D T&L HAL"));
    // The order matters: fStandinAddOnAdapter keeps the first three entries, so the 16-bit formats
    // have to stay in front.
    Adapter.mTextureFormats = {
        fStandinRGBFormat(16, 0xF800, 0x07E0, 0x001F, 0),
        fStandinRGBFormat(16, 0x7C00, 0x03E0, 0x001F, 0x8000),
        fStandinRGBFormat(16, 0x0F00, 0x00F0, 0x000F, 0xF000),
        fStandinRGBFormat(32, 0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000),
        fStandinRGBFormat(32, 0xFF0000, 0x00FF00, 0x0000FF, 0),
    };
    return Adapter;
}

// Copies the primary adapter and then overrides what differs. Fields not touched here, such as the
// emulation caps and the driver version, remain those of the primary.
SStandinAdapter fStandinAddOnAdapter()
{
    SStandinAdapter Adapter = fStandinPrimaryAdapter();
    Adapter.mbHasGuid = true;
    Adapter.mGuid = GUID{0x3DF00001, 0x0002, 0x0003, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};
    Adapter.mDescription = "3D Add-on Accelerator";
    Adapter.mDriverName = "addon.dll";
    std::strcpy(Adapter.mIdentifier.szDriver, "addon.dll");
    std::strcpy(Adapter.mIdentifier.szDescription, "Stand-in 3D Add-on Accelerator");
    Adapter.mIdentifier.dwVendorId = 0x121A;
    Adapter.mIdentifier.dwDeviceId = 0x0002;
    Adapter.mHardwareCaps = fHardwareCaps(12 * MEGABYTE, false);
    // Must follow the assignment above, which replaces the whole struct and would bring the gamma
    // bit back.
    Adapter.mHardwareCaps.dwCaps2 &= ~DDCAPS2_PRIMARYGAMMA;
    Adapter.mDisplayModes = {fStandinMode(640, 480, 16), fStandinMode(800, 600, 16)};
    SStandinD3DDevice Hal = fStandinDevice(IID_IDirect3DHALDevice, "Add-on Direct3D HAL", "Direct3D HAL");
    Hal.mDesc.dwMaxTextureWidth = Hal.mDesc.dwMaxTextureHeight = 256;
    Hal.mDesc.dwMaxTextureAspectRatio = 8;
    Hal.mZBufferFormats = {fStandinZFormat(16, 0)};
    // Replaces the three copied devices, leaving neither a software device nor a transform and
    // lighting device.
    Adapter.mDevices = {Hal};
    // Cuts the copied list to its three 16-bit formats, dropping both 32-bit ones.
    Adapter.mTextureFormats.resize(3);
    return Adapter;
}

// Changes made through the returned reference last until the next reset, since the defaults are
// built once and not reapplied on later calls.
SStandinMachine& fStandinMachine()
{
    if (!gbMachineBuilt)
        fBuildDefaultMachine();
    return fMachineStorage();
}

// Reading the log does not build the machine. Its state fields receive their defaults in
// fBuildDefaultMachine.
SStandinLog& fStandinLog() { return fLogStorage(); }

// Empties the recorded lists but leaves the current state, such as render states, transforms and
// textures, so a caller can start counting afresh in the middle of a run.
void fStandinClearLog()
{
    SStandinLog& Log = fLogStorage();
    Log.mEvents.clear();
    Log.mDraws.clear();
}

static void fBuildDefaultMachine()
{
    // Raised before the work starts, so a call to fStandinMachine during the build would return
    // the storage instead of starting a second build.
    gbMachineBuilt = true;
    SStandinMachine& Machine = fMachineStorage();
    // Assigning the list also removes adapters that were added since the last build.
    Machine.mAdapters = {fStandinPrimaryAdapter()};
    Machine.mDesktopMode = fStandinMode(1024, 768, 32);
    // Multiplying by 257 spreads 0..255 evenly over the full 16 bits, giving a ramp that changes
    // nothing: 128 becomes 32896 and 255 becomes exactly 65535.
    for (int i = 0; i < 256; ++i)
        Machine.mGammaRamp.red[i] = Machine.mGammaRamp.green[i] = Machine.mGammaRamp.blue[i] =
            static_cast<WORD>(i * 257);
    Machine.mnPitchPadding = 0;
    Machine.mbDeviceLost = false;
    // Has to come after the desktop mode is set, as it takes a copy of it.
    Machine.mCurrentMode = Machine.mDesktopMode;
    Machine.mbModeChanged = false;
    Machine.mnCooperativeFlags = 0;
    Machine.mhCooperativeWnd = nullptr;
    SStandinLog& Log = fLogStorage();
    fStandinClearLog();
    std::memset(Log.mnRenderStates, 0, sizeof(Log.mnRenderStates));
    std::memset(Log.mnStageStates, 0, sizeof(Log.mnStageStates));
    // Transforms start as identity and not as zero, because a zero matrix would collapse every
    // vertex.
    for (D3DMATRIX& Matrix : Log.mTransforms)
        Matrix = fStandinIdentity();
    std::memset(&Log.mViewport, 0, sizeof(Log.mViewport));
    std::memset(&Log.mClipStatus, 0, sizeof(Log.mClipStatus));
    std::memset(Log.mpTextures, 0, sizeof(Log.mpTextures));
    Log.mbInScene = false;
}

// Resets the graphics side alone and leaves the Win32 state as it is. Unlike a plain rebuild, it
// also resets the faults.
void fStandinDDrawReset()
{
    fBuildDefaultMachine();
    fStandinFaultsReset();
}

// Resets the graphics side first, then the Win32 side.
void fStandinReset()
{
    fStandinDDrawReset();
    fStandinWin32Reset();
}

// Reads the current mode, not the desktop mode, so the result follows mode changes. Calling it
// before anything else builds the machine and yields 1024 by 768. Both pointers must be valid.
void fStandinDisplaySize(int* pnWidth, int* pnHeight)
{
    const DDSURFACEDESC2& Mode = fStandinMachine().mCurrentMode;
    *pnWidth = static_cast<int>(Mode.dwWidth);
    *pnHeight = static_cast<int>(Mode.dwHeight);
}

// Counts the events recorded since the log was last cleared, walking the whole list on each call.
int SStandinLog::mfCount(EStandinEvent eKind) const
{
    int n = 0;
    for (const SStandinEvent& Event : mEvents)
        n += Event.meKind == eKind ? 1 : 0;
    return n;
}

// Searches the events from the newest back, so the latest setting wins. It does not consult
// mnRenderStates, so after fStandinClearLog it returns -1 even for a state that was set earlier.
long long SStandinLog::mfLastRenderState(D3DRENDERSTATETYPE eState) const
{
    // The index is tested before it is decremented, so the body sees size - 1 down to 0 and an
    // empty list ends at once without the unsigned index wrapping.
    for (size_t i = mEvents.size(); i-- > 0;)
        if (mEvents[i].meKind == SEV_RENDERSTATE && mEvents[i].mnState == static_cast<DWORD>(eState))
            return mEvents[i].mnValue;
    // The wider return type keeps -1 distinct from every 32-bit state value, including 0xFFFFFFFF.
    return -1;
}

// Gives callers an event with its fields zeroed, ready for them to fill in what applies. The
// bytewise clearing requires SStandinEvent to stay a plain struct; a string or vector member would
// be corrupted by it.
SStandinEvent fStandinEvent(EStandinEvent eKind)
{
    SStandinEvent Event;
    std::memset(&Event, 0, sizeof(Event));
    Event.meKind = eKind;
    // Set apart from the zeroed fields so that 0 stays usable as a real draw number.
    Event.mnDraw = -1;
    return Event;
}

// Stores a copy, so the caller may reuse its event. Appending can move the list, which invalidates
// references to earlier events.
void fStandinAddEvent(const SStandinEvent& Event) { fLogStorage().mEvents.push_back(Event); }

DWORD fStandinBytesPerPixel(const DDPIXELFORMAT& Format)
{
    if (Format.dwFlags & DDPF_FOURCC)
        return 0;
    // Rounds up to whole bytes: 15 bits take 2 bytes and 24 bits take 3. Depth formats work as
    // well, because DDPIXELFORMAT keeps their bit depth in the same union as dwRGBBitCount.
    return (Format.dwRGBBitCount + 7) / 8;
}

// Compares the flags that define the kind of format, then the layout. Flags outside nKinds and the
// dwSize field do not affect the answer.
bool fStandinSameFormat(const DDPIXELFORMAT& a, const DDPIXELFORMAT& b)
{
    const DWORD nKinds = DDPF_RGB | DDPF_ZBUFFER | DDPF_FOURCC | DDPF_ALPHAPIXELS | DDPF_PALETTEINDEXED8 |
                         DDPF_BUMPDUDV | DDPF_LUMINANCE | DDPF_STENCILBUFFER;
    if ((a.dwFlags & nKinds) != (b.dwFlags & nKinds))
        return false;
    // The flags already match here, so both formats are FourCC ones and the code alone identifies
    // them.
    if (a.dwFlags & DDPF_FOURCC)
        return a.dwFourCC == b.dwFourCC;
    // For depth formats these fields share storage with the depth and stencil masks, so the same
    // comparison tells 24-bit depth from 24 bits with stencil.
    return a.dwRGBBitCount == b.dwRGBBitCount && a.dwRBitMask == b.dwRBitMask && a.dwGBitMask == b.dwGBitMask &&
           a.dwBBitMask == b.dwBBitMask && a.dwRGBAlphaBitMask == b.dwRGBAlphaBitMask;
}

// Splits the colour into 8-bit channels and scales each to its mask. In a 5-6-5 format, 0xFFFF8000
// becomes 0xF800 for red plus 0x0400 for green, giving 0xFC00.
DWORD fStandinPackColor(const DDPIXELFORMAT& Format, D3DCOLOR nColor)
{
    // Depth values and palette indices are not colours, so they go through unchanged.
    if (!(Format.dwFlags & DDPF_RGB) || (Format.dwFlags & DDPF_PALETTEINDEXED8))
        return nColor;
    return fScaleChannel((nColor >> 16) & 0xFF, Format.dwRBitMask) |
           fScaleChannel((nColor >> 8) & 0xFF, Format.dwGBitMask) | fScaleChannel(nColor & 0xFF, Format.dwBBitMask) |
           ((Format.dwFlags & DDPF_ALPHAPIXELS) ? fScaleChannel(nColor >> 24, Format.dwRGBAlphaBitMask) : 0);
}
