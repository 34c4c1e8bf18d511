// Device creation of one set-up attempt, after the display mode: device
// type, surfaces, depth buffer, device, viewport, capabilities, vertex
// buffers, adapter fixes, the gamma control, texture formats, device
// defaults and the texture pools.
#include <cstring>

#include "Core/HostTable.h"
#include "platform/crt/Crt.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Common/View/RenderView.h"
#include "RenderDll/Corvane_dll/D3DEnum.h"
#include "RenderDll/Corvane_dll/D3DStep.h"
#include "RenderDll/Corvane_dll/D3DVars.h"
#include "RenderDll/Corvane_dll/Render3DD3D.h"

namespace
{
// PCI vendor ids, compared with the dwVendorId that DirectDraw reports for the adapter.
constexpr DWORD VENDOR_ATI = 0x1002;
constexpr DWORD VENDOR_3DFX = 0x121A;
constexpr DWORD VENDOR_INTEL = 0x8086;
constexpr DWORD VENDOR_NVIDIA = 0x10DE;
constexpr DWORD VENDOR_MATROX = 0x102B;
// Capacity, in vertices, of the transform buffer made in mfGetDirectDrawCaps.
constexpr int TRANSFORM_VERTS = 512;

// Pairs a number with a log line. In gVendors mnId is a device id tested for equality, while in
// gTextureOps it is a capability bit tested with a mask.
struct SDeviceName
{
    DWORD mnId;
    const char* mszLine;
};

struct SVendorName
{
    DWORD mnId;
    const char* mszLine;
    // Entries not listed are zero-filled, so a null mszLine marks an empty place. A fifth device
    // for one vendor needs a larger array.
    SDeviceName mDevices[4];
};

const SVendorName gVendors[] = {
    {VENDOR_ATI,
     "D3D Detected: ATI video card\n",
     {{0x4742, "D3D Detected: ATI Rage Pro\n"}, {0x5246, "D3D Detected: ATI Rage 128\n"}}},
    {VENDOR_3DFX,
     "D3D Detected: 3dfx video card\n",
     {{1, "D3D Detected: 3dfx Voodoo\n"},
      {2, "D3D Detected: 3dfx Voodoo2\n"},
      {3, "D3D Detected: 3dfx Voodoo Banshee\n"},
      {5, "D3D Detected: 3dfx Voodoo3\n"}}},
    {VENDOR_INTEL, "D3D Detected: Intel video card\n", {{0x7800, "D3D Detected: Intel i740\n"}}},
    {VENDOR_NVIDIA,
     "D3D Detected: NVidia video card\n",
     {{0x20, "D3D Detected: Riva TNT\n"},
      {0x28, "D3D Detected: Riva TNT2\n"},
      {0x29, "D3D Detected: Riva TNT2 Ultra\n"},
      {0x100, "D3D Detected: NVidia GeForce256\n"}}},
    {VENDOR_MATROX,
     "D3D Detected: Matrox video card\n",
     {{0x521, "D3D Detected: Matrox G200\n"}, {0x525, "D3D Detected: Matrox G400\n"}}},
};

struct SDeviceType
{
    // Compared without regard to case against the start of d3d_DeviceIID, so any text after the
    // prefix is ignored.
    const char* mszPrefix;
    const GUID* mpGuid;
    // Copied to mbHardware of the renderer, which later decides the memory of the depth buffer and
    // which set of DirectDraw capabilities is kept.
    int mbHardware;
};

// The first match wins. No prefix here begins another one, so the order has no effect; a new entry
// that does would have to come before the shorter one.
const SDeviceType gDeviceTypes[] = {
    {"RGB", &IID_IDirect3DRGBDevice, 0},
    {"HAL", &IID_IDirect3DHALDevice, 1},
    {"MMX", &IID_IDirect3DMMXDevice, 0},
    {"REF", &IID_IDirect3DRefDevice, 0},
    {"TnLHAL", &IID_IDirect3DTnLHalDevice, 1},
};

struct SDeviceTypeName
{
    const GUID* mpGuid;
    const char* mszLine;
};

const SDeviceTypeName gDeviceTypeNames[] = {
    {&IID_IDirect3DTnLHalDevice, "D3D Driver: Device GUID - IID_IDirect3DTnLHalDevice\n"},
    {&IID_IDirect3DRGBDevice, "D3D Driver: Device GUID - IID_IDirect3DRGBDevice\n"},
    {&IID_IDirect3DMMXDevice, "D3D Driver: Device GUID - IID_IDirect3DMMXDevice\n"},
    {&IID_IDirect3DHALDevice, "D3D Driver: Device GUID - IID_IDirect3DHALDevice\n"},
    {&IID_IDirect3DRefDevice, "D3D Driver: Device GUID - IID_IDirect3DRefDevice\n"},
};

// Texture operations whose support is logged, in log order.
const SDeviceName gTextureOps[] = {
    {D3DTEXOPCAPS_ADDSIGNED2X, "D3D Driver: Supports D3DTOP_ADDSIGNED2X\n"},
    {D3DTEXOPCAPS_BUMPENVMAP, "D3D Driver: Supports D3DTOP_BUMPENVMAP\n"},
    {D3DTEXOPCAPS_BUMPENVMAPLUMINANCE, "D3D Driver: Supports D3DTOP_BUMPENVMAPLUMINANCE\n"},
    {D3DTEXOPCAPS_DOTPRODUCT3, "D3D Driver: Supports D3DTOP_DOTPRODUCT3\n"},
    {D3DTEXOPCAPS_MODULATEALPHA_ADDCOLOR, "D3D Driver: Supports D3DTOP_MODULATEALPHA_ADDCOLOR\n"},
    {D3DTEXOPCAPS_MODULATECOLOR_ADDALPHA, "D3D Driver: Supports D3DTOP_MODULATECOLOR_ADDALPHA\n"},
};

// Passes the text as an argument of "%s", so a percent sign in it is not taken as a format.
void fLog(const char* szLine) { gHost.mConsole->mfLog(4, "%s", szLine); }

int fMaxInt(int a, int b) { return a > b ? a : b; }

// In the pass for depth nPass, a format of that depth replaces the choice
// when the choice is deeper than the pass, or else when the format has fewer
// stencil bits: a shallower choice stays unless it carries more stencil.
void fPickDepthPass(const TUArray<DDPIXELFORMAT>& Formats, DWORD nPass, const DDPIXELFORMAT*& pChoice)
{
    for (int i = 0; i < Formats.Num(); ++i)
    {
        const DDPIXELFORMAT& Format = *Formats(i);
        if (Format.dwZBufferBitDepth != nPass)
            continue;
        // With a 32-bit format of 8 stencil bits first and a 16-bit one without stencil second,
        // the pass for 16 moves from the deeper first entry to the second. The pass for 32 then
        // keeps it, because 8 stencil bits are not fewer than 0.
        if (pChoice->dwZBufferBitDepth > nPass || Format.dwStencilBitDepth < pChoice->dwStencilBitDepth)
            pChoice = &Format;
    }
}
}  // namespace

// Runs the steps in an order where each uses what earlier ones stored in the members: the device
// type picks the depth formats, the surfaces carry the device, and the capabilities steer all the
// set-up after them. The first failing step ends the attempt with 0. This method releases nothing
// itself, so objects already made remain in their members for the caller to deal with.
int CRender3DD3D::mfCreateDevice(TUArray<D3DDEVICEDESC7>& Devices)
{
    GUID Type;
    if (!mfChooseDeviceType(Devices, &Type))
        return 0;
    if (!mfCreateSurfaces())
        return 0;
    if (!fSetupStep("GetZBuffer", [&] { return mfCreateZBuffer(Type); }))
        return 0;
    if (!fSetupStep("CreateIDirect3DDevice", [&] {
            gLastResult = mDirect3D7->CreateDevice(Type, mBackSurface7, &mDirect3DDevice7);
            if (FAILED(gLastResult))
            {
                // Keeps the member null after a failure, as other code such as mfDrawSky tests it
                // to learn whether a device exists.
                mDirect3DDevice7 = nullptr;
                return mfError("CreateDevice failed", gLastResult);
            }
            return 1;
        }))
        return 0;
    if (!fSetupStep("SetViewport", [this] {
            // Covers the whole screen area and maps depth to the full range 0 to 1.
            D3DVIEWPORT7 Viewport = {0, 0, static_cast<DWORD>(mnScreenWidth),
                                     static_cast<DWORD>(mnScreenHeight), 0.0f, 1.0f};
            gLastResult = mDirect3DDevice7->SetViewport(&Viewport);
            if (FAILED(gLastResult))
                return mfError("SetViewport failed", gLastResult);
            return 1;
        }))
        return 0;
    // Fills mDevDesc, mDDCaps and mbMultitexture. The adapter fixes, the bump mapping test, the
    // depth mode and the gamma control below read them, so it has to come first.
    if (!fSetupStep("GetDirectDrawCaps", [this] { return mfGetDirectDrawCaps(); }))
        return 0;
    fSetupStep("InitTextureFormats", [this] { mfInitTextureFormats(); });
    // Must precede mfLogCapabilities: an aspect limit set here for an adapter survives there
    // because only a limit of zero is filled in.
    mfDetectAdapter();
    mfSetProjectionDepth();
    mfLogCapabilities();
    mfSetDepthMode();
    // Environment bump mapping needs the user's setting, the texture operation, at least three
    // blend stages and multitexturing. Turning off r_UseMultitexture therefore turns it off too,
    // through mbMultitexture.
    mbBumpEnv = r_UseBumpmap.mnValue && (mDevDesc.dwTextureOpCaps & D3DTEXOPCAPS_BUMPENVMAP) &&
                        mDevDesc.wMaxTextureBlendStages >= 3 && mbMultitexture
                    ? 1
                    : 0;
    fSetupStep("InitGammaControl", [this] { mfInitGammaControl(); });
    fSetupStep("InitRenderState", [this] { mfInitRenderState(); });
    fSetupStep("InitTextureStageState", [this] { mfInitTextureStageState(); });
    mfLimitTextureSizes();
    if (!fSetupStep("AllocPools", [this] { return mfAllocPools(); }))
        return 0;
    return fSetupStep("AllocTextures", [this] { return mfAllocTextures(); });
}

// Turns the text of d3d_DeviceIID into a device GUID and sets mbHardware to match. A named type is
// taken without looking for it in Devices, so a type the machine lacks only fails later, at device
// creation; "Best" and "Auto" choose from the list.
int CRender3DD3D::mfChooseDeviceType(TUArray<D3DDEVICEDESC7>& Devices, GUID* pType)
{
    // The string functions below cannot take a null pointer, so a variable without text is read as
    // an empty string.
    const char* szWanted = d3d_DeviceIID.mszValue ? d3d_DeviceIID.mszValue : "";
    bool bFound = false;
    for (const SDeviceType& Entry : gDeviceTypes)
        if (!_strnicmp(szWanted, Entry.mszPrefix, std::strlen(Entry.mszPrefix)))
        {
            *pType = *Entry.mpGuid;
            mbHardware = Entry.mbHardware;
            bFound = true;
            break;
        }
    if (!bFound && (!_strnicmp(szWanted, "Best", 4) || !_strnicmp(szWanted, "Auto", 4)))
    {
        *pType = IID_IDirect3DRGBDevice;
        mbHardware = 0;
        // A transform and lighting device ends the search at once, while a plain HAL device is
        // only remembered, since a better one may follow. The list RGB, HAL, TnLHAL gives TnLHAL;
        // without its last entry it gives HAL.
        for (int i = 0; i < Devices.Num(); ++i)
        {
            const GUID& Guid = Devices(i)->deviceGUID;
            if (IsEqualGUID(Guid, IID_IDirect3DTnLHalDevice))
            {
                *pType = Guid;
                mbHardware = 1;
                break;
            }
            if (IsEqualGUID(Guid, IID_IDirect3DHALDevice))
            {
                *pType = Guid;
                mbHardware = 1;
            }
        }
        // The automatic choice accepts no software device. With only RGB and MMX in the list
        // mbHardware stays 0 and the set-up ends here; a software device has to be named in the
        // variable.
        if (!mbHardware)
            return mfError("Can't find any hardware device\n", 0);
        bFound = true;
    }
    // A value naming no device type is refused as the device creation.
    if (!bFound)
        return mfError("CreateDevice failed", DDERR_INVALIDPARAMS);

    // Stands if the chosen GUID matches no entry of the name table.
    const char* szLine = "D3D Driver: Unknown Device GUID\n";
    for (const SDeviceTypeName& Entry : gDeviceTypeNames)
        if (IsEqualGUID(*pType, *Entry.mpGuid))
            szLine = Entry.mszLine;
    fLog(szLine);
    return 1;
}

// Full screen makes one flipping chain that already contains the back buffer. In a window the
// primary surface is shared with the desktop and cannot flip, so the back buffer is a separate
// surface and a clipper is added.
int CRender3DD3D::mfCreateSurfaces()
{
    DDSURFACEDESC2 Desc = {};
    Desc.dwSize = sizeof(Desc);
    if (mbFullScreen)
    {
        Desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
        // The count leaves out the primary surface, so 2 means triple buffering and 1 double
        // buffering.
        Desc.dwBackBufferCount = d3d_UseTriplebuffering.mnValue ? 2 : 1;
        Desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
    }
    else
    {
        Desc.dwFlags = DDSD_CAPS;
        Desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_3DDEVICE;
    }
    gLastResult = mDirectDraw7->CreateSurface(&Desc, &mPrimarySurface7, nullptr);
    // A third full-screen buffer may not fit in video memory, so that case gets one more try with
    // a single back buffer. A failure with one back buffer or in a window is final.
    if (FAILED(gLastResult) && mbFullScreen && Desc.dwBackBufferCount == 2)
    {
        fLog("CreateSurface failed for primary triple-buffer, trying double-buffer\n");
        Desc.dwBackBufferCount = 1;
        gLastResult = mDirectDraw7->CreateSurface(&Desc, &mPrimarySurface7, nullptr);
    }
    if (FAILED(gLastResult))
    {
        mPrimarySurface7 = nullptr;
        return mfError("CreateSurface failed for primary", gLastResult);
    }

    if (mbFullScreen)
    {
        DDSCAPS2 Caps = {};
        Caps.dwCaps = DDSCAPS_BACKBUFFER;
        // The chain was created as a whole, so the back buffer is fetched, not created. The call
        // adds a reference, which mBackSurface7 then holds.
        gLastResult = mPrimarySurface7->GetAttachedSurface(&Caps, &mBackSurface7);
        if (FAILED(gLastResult))
        {
            mBackSurface7 = nullptr;
            return mfError("GetAttachedSurface failed for back\n", gLastResult);
        }
        return 1;
    }

    DDSURFACEDESC2 Back = {};
    Back.dwSize = sizeof(Back);
    Back.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    Back.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
    // Neither side goes below 32 pixels; a 20x100 window gets a 32x100 surface. mfCreateZBuffer
    // applies the same minimum, and the two must stay alike because a depth surface has to match
    // the size of the surface it is attached to.
    Back.dwWidth = fMaxInt(mnScreenWidth, 32);
    Back.dwHeight = fMaxInt(mnScreenHeight, 32);
    gLastResult = mDirectDraw7->CreateSurface(&Back, &mBackSurface7, nullptr);
    if (FAILED(gLastResult))
    {
        mBackSurface7 = nullptr;
        return mfError("CreateSurface failed for back\n", gLastResult);
    }
    gLastResult = mDirectDraw7->CreateClipper(0, &mClipper, nullptr);
    if (FAILED(gLastResult))
    {
        mClipper = nullptr;
        return mfError("CreateClipper failed\n", gLastResult);
    }
    // Ties the clip list to the window, so that blits to the primary surface touch only its
    // visible parts and not windows lying over it.
    mClipper->SetHWnd(0, mhWnd);
    mPrimarySurface7->SetClipper(mClipper);
    return 1;
}

// Lists the depth formats of the chosen device type, picks one and attaches a surface of that
// format to the back surface. It needs the back surface to exist, and it has to run before
// CreateDevice, which takes its depth buffer from the surface it renders to.
int CRender3DD3D::mfCreateZBuffer(const GUID& Type)
{
    // Matrox device ids from 0x525 upward also get the deeper passes below when the colour depth
    // is 16 bits.
    bool bG400 = mDeviceIdentifier.dwVendorId == VENDOR_MATROX && mDeviceIdentifier.dwDeviceId >= 0x525;
    // Formats from an earlier call would otherwise mix with those the callback adds now.
    mZBufferFormats.Empty();
    mDirect3D7->EnumZBufferFormats(Type, D3D_ZBufferFormatCallback, &mZBufferFormats);
    if (!mZBufferFormats.Num())
        return mfError("No z-buffer formats found", 0);

    // Starting from the first format means there is always a choice, even if no pass finds a
    // format of its depth. The pointer refers into mZBufferFormats, so the array must not change
    // until the format is copied below.
    const DDPIXELFORMAT* pChoice = mZBufferFormats(0);
    fPickDepthPass(mZBufferFormats, 16, pChoice);
    // At 16-bit colour only the 16-bit pass runs for other adapters, which keeps the depth buffer
    // at 16 bits if such a format is listed. Deeper colour allows the 24-bit and 32-bit passes to
    // replace it.
    if (mnColorBits > 16 || bG400)
    {
        fPickDepthPass(mZBufferFormats, 24, pChoice);
        fPickDepthPass(mZBufferFormats, 32, pChoice);
    }

    DDSURFACEDESC2 Desc = {};
    Desc.dwSize = sizeof(Desc);
    Desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    Desc.dwWidth = fMaxInt(mnScreenWidth, 32);
    Desc.dwHeight = fMaxInt(mnScreenHeight, 32);
    Desc.ddpfPixelFormat = *pChoice;
    // The depth buffer has to lie where the device can reach it: video memory for a hardware
    // device, system memory for a software one.
    Desc.ddsCaps.dwCaps = DDSCAPS_ZBUFFER | (mbHardware ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY);
    gLastResult = mDirectDraw7->CreateSurface(&Desc, &mZSurface7, nullptr);
    if (FAILED(gLastResult))
    {
        mZSurface7 = nullptr;
        return mfError("CreateSurface failed for Z", gLastResult);
    }
    gLastResult = mBackSurface7->AddAttachedSurface(mZSurface7);
    if (FAILED(gLastResult))
        return mfError("AddAttachedSurface failed for Z", gLastResult);
    return 1;
}

// Collects what the device and DirectDraw can do, then makes the vertex buffers. The later set-up
// steps treat the members filled here as settled.
int CRender3DD3D::mfGetDirectDrawCaps()
{
    mDirect3DDevice7->GetCaps(&mDevDesc);
    DDCAPS Hardware = {};
    DDCAPS Emulation = {};
    std::memset(&mDDCaps, 0, sizeof(mDDCaps));
    // DirectDraw checks dwSize on entry, so it has to be set before GetCaps is called.
    mDDCaps.dwSize = Hardware.dwSize = Emulation.dwSize = sizeof(DDCAPS);
    gLastResult = mDirectDraw7->GetCaps(&Hardware, &Emulation);
    if (FAILED(gLastResult))
        return mfError("DirectDraw GetCaps failed", gLastResult);
    // The first structure describes the hardware and the second the software emulation; the one
    // that fits the chosen device is kept.
    mDDCaps = mbHardware ? Hardware : Emulation;

    CHostConsole* pConsole = gHost.mConsole;
    pConsole->mfLog(4, "D3D Driver: wMaxTextureBlendStages=%i\n",
                    static_cast<int>(mDevDesc.wMaxTextureBlendStages));
    pConsole->mfLog(4, "D3D Driver: wMaxSimultaneousTextures=%i\n",
                    static_cast<int>(mDevDesc.wMaxSimultaneousTextures));
    // Needs two textures in one pass as well as the user's setting.
    mbMultitexture = r_UseMultitexture.mnValue && mDevDesc.wMaxSimultaneousTextures >= 2 ? 1 : 0;

    if (!mVB.Init(this))
        return 0;
    D3DVERTEXBUFFERDESC Desc = {};
    Desc.dwSize = sizeof(Desc);
    // Four floats per vertex: a screen position and the reciprocal of w. At 512 vertices the
    // buffer holds 8192 bytes.
    Desc.dwFVF = D3DFVF_XYZRHW;
    Desc.dwNumVertices = TRANSFORM_VERTS;
    gLastResult = mDirect3D7->CreateVertexBuffer(&Desc, &mTransformVertexBuffer7, 0);
    if (FAILED(gLastResult))
    {
        mTransformVertexBuffer7 = nullptr;
        return mfError("TransformVertices - CreateVertexBuffer", gLastResult);
    }
    return 1;
}

// Logs the adapter's name and applies settings for certain adapters. Besides variables it changes
// mDevDesc and the largest screen size, so d3d_NoDeviceID skips those adjustments together with
// the log lines.
void CRender3DD3D::mfDetectAdapter()
{
    if (d3d_NoDeviceID.mnValue)
    {
        fLog("D3D Detected: -nodeviceid specified, 3D device identification skipped\n");
        return;
    }
    DWORD nVendor = mDeviceIdentifier.dwVendorId;
    DWORD nDevice = mDeviceIdentifier.dwDeviceId;
    const SVendorName* pVendor = nullptr;
    for (const SVendorName& Entry : gVendors)
        if (Entry.mnId == nVendor)
            pVendor = &Entry;
    // Leaves before the adjustments below, so a vendor needs an entry in gVendors before an
    // adjustment for it can take effect.
    if (!pVendor)
    {
        fLog("D3D Detected: Generic 3D accelerator\n");
        return;
    }
    fLog(pVendor->mszLine);
    // The test of mszLine keeps the empty, zero-filled places from matching a device id of 0.
    for (const SDeviceName& Device : pVendor->mDevices)
        if (Device.mszLine && Device.mnId == nDevice)
            fLog(Device.mszLine);

    if (nVendor == VENDOR_ATI && nDevice == 0x4742)
        gHost.mpfSetVar("d3d_usepalettes", "0");
    // The size limits apply to device ids 1 and 2 only, the other two settings to each adapter of
    // this vendor.
    if (nVendor == VENDOR_3DFX)
    {
        if (nDevice == 1)
        {
            mnMaxWidth = 640;
            mnMaxHeight = 480;
        }
        else if (nDevice == 2)
        {
            mnMaxWidth = 800;
            mnMaxHeight = 600;
        }
        gHost.mpfSetVar("d3d_usevertexspecular", "0");
        // A limit of 8 lets a texture 256 wide be no less than 32 high. mfLogCapabilities still
        // lowers it to 1 if the driver demands square textures.
        mDevDesc.dwMaxTextureAspectRatio = 8;
    }
}

void CRender3DD3D::mfSetProjectionDepth()
{
    // The depth terms go into the current view's projection (_33, _34, _43,
    // _44); its other elements keep what the last view left there.
    float fNear = r_ZNear.mfValue;
    float fFar = r_ZFar.mfValue;
    float* m = gCurView.mProjection;
    // Maps view depth fNear to 0 and fFar to 1 after the division by w. With near 1 and far 5,
    // m[10] is 1.25 and m[14] is -1.25: depth 1 gives 0 / 1 = 0 and depth 5 gives 5 / 5 = 1. The
    // two variables must differ, as their difference is the divisor.
    m[10] = fFar / (fFar - fNear);
    // With m[15] at zero this makes w equal to the view depth, which both the perspective division
    // and w-buffering depend on.
    m[11] = 1.0f;
    m[14] = -m[10] * fNear;
    m[15] = 0.0f;
    D3DMATRIX Projection;
    std::memcpy(&Projection, m, sizeof Projection);
    mDirect3DDevice7->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &Projection);
}

// Does more than log: it switches off variables for features the driver lacks and settles the
// texture aspect limit in mDevDesc. It has to run after the capabilities are read and before
// anything uses these values.
void CRender3DD3D::mfLogCapabilities()
{
    const D3DPRIMCAPS& Tri = mDevDesc.dpcTriCaps;
    const DWORD nMipFilters = D3DPTFILTERCAPS_MIPNEAREST | D3DPTFILTERCAPS_MIPLINEAR |
                              D3DPTFILTERCAPS_LINEARMIPNEAREST | D3DPTFILTERCAPS_LINEARMIPLINEAR;
    // Mipmapping is turned off only if none of the four filters is present. Whether trilinear
    // filtering stays on is decided in the other two branches.
    if (d3d_UseMipmapping.mnValue && !(Tri.dwTextureFilterCaps & nMipFilters))
    {
        gHost.mpfSetVar("d3d_usemipmapping", "0");
        fLog("D3D Driver: Mipmapping not available with this driver\n");
    }
    else if (Tri.dwTextureFilterCaps & D3DPTFILTERCAPS_LINEARMIPLINEAR)
        fLog("D3D Driver: Supports trilinear\n");
    else
        gHost.mpfSetVar("d3d_usetrilinear", "0");

    if (Tri.dwShadeCaps & D3DPSHADECAPS_SPECULARGOURAUDRGB)
        fLog("D3D Driver: Supports specular gouraud\n");
    mbDetailTextures = 0;
    if (mDevDesc.dwTextureOpCaps & D3DTEXOPCAPS_BLENDDIFFUSEALPHA)
        fLog("D3D Driver: Supports BLENDDIFFUSEALPHA\n");
    if (Tri.dwTextureCaps & D3DPTEXTURECAPS_ALPHAPALETTE)
        fLog("D3D Driver: Supports alpha palettes\n");
    else
        gHost.mpfSetVar("d3d_usealphapalettes", "0");
    // A demand for square textures overrides any limit already present, including the one from
    // mfDetectAdapter.
    if (Tri.dwTextureCaps & D3DPTEXTURECAPS_SQUAREONLY)
    {
        mDevDesc.dwMaxTextureAspectRatio = 1;
        fLog("D3D Driver: Requires square textures\n");
    }
    else if (!mDevDesc.dwMaxTextureAspectRatio)
    {
        // Zero means the driver names no limit, so the larger side takes its place: 2048x1024
        // gives 2048. The fallback of 1 keeps the value above zero if the driver reports no sizes
        // either.
        DWORD nLargest = mDevDesc.dwMaxTextureWidth > mDevDesc.dwMaxTextureHeight
                             ? mDevDesc.dwMaxTextureWidth
                             : mDevDesc.dwMaxTextureHeight;
        mDevDesc.dwMaxTextureAspectRatio = nLargest ? nLargest : 1;
    }
    // This bit states a restriction, so support is shown by its absence.
    if (!(Tri.dwTextureCaps & D3DPTEXTURECAPS_POW2))
        fLog("D3D Driver: Supports non-power-of-2 textures\n");
    if (Tri.dwRasterCaps & D3DPRASTERCAPS_MIPMAPLODBIAS)
        fLog("D3D Driver: Supports LOD biasing\n");
    if (Tri.dwRasterCaps & D3DPRASTERCAPS_ZBIAS)
        fLog("D3D Driver: Supports Z biasing\n");
    for (const SDeviceName& Op : gTextureOps)
        if (mDevDesc.dwTextureOpCaps & Op.mnId)
            fLog(Op.mszLine);
    gHost.mConsole->mfLog(4, "D3D Driver: Textures (%ix%i)-(%ix%i), Max aspect %i\n",
                          static_cast<int>(mDevDesc.dwMinTextureWidth),
                          static_cast<int>(mDevDesc.dwMinTextureHeight),
                          static_cast<int>(mDevDesc.dwMaxTextureWidth),
                          static_cast<int>(mDevDesc.dwMaxTextureHeight),
                          static_cast<int>(mDevDesc.dwMaxTextureAspectRatio));
}

// Sets ordinary z-buffering first, then replaces it with w-buffering if the device offers that. On
// NVidia adapters w-buffering is used at 16-bit colour only; at 32 bits the first setting stands.
void CRender3DD3D::mfSetDepthMode()
{
    mDirect3DDevice7->SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_TRUE);
    bool bWBuffer = mDevDesc.dpcTriCaps.dwRasterCaps & D3DPRASTERCAPS_WBUFFER;
    if (bWBuffer && (mDeviceIdentifier.dwVendorId != VENDOR_NVIDIA || mnColorBits == 16))
    {
        mDirect3DDevice7->SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_USEW);
        fLog("D3D Driver: Supports w-buffering\n");
    }
}

// Needs the primary surface and the capabilities in mDDCaps. mGammaControl ends up null if there
// is no control, and mfReadPixels relies on that to decide whether to apply the gamma table.
void CRender3DD3D::mfInitGammaControl()
{
    mGammaControl = nullptr;
    // The interface is requested only if the capability bit is set, because the second operand is
    // not evaluated otherwise.
    if ((mDDCaps.dwCaps2 & DDCAPS2_PRIMARYGAMMA) &&
        FAILED(mPrimarySurface7->QueryInterface(IID_IDirectDrawGammaControl,
                                                reinterpret_cast<LPVOID*>(&mGammaControl))))
        mGammaControl = nullptr;
    if (!mGammaControl)
    {
        fLog("D3D Driver: Gamma control not available. Brightness adjustment won't work.\n");
        return;
    }
    // Keeps the ramp that is in force at this moment in set-up.
    mGammaControl->GetGammaRamp(0, &mSavedGammaRamp);
}
