// Device creation of an attempt: device type, surfaces, depth buffer, the
// adapter tables, the capability log with its variable fixes, the depth
// mode and the gamma control.
#include <cstring>

#include "RenderDll/Common/View/RenderView.h"
#include "tests/corvane/CorvaneDeviceFixture.h"

namespace
{
using CCorvaneSetupTest = CCorvaneDeviceTest;

// Looked up on each call, so no reference is kept across a reset or a new adapter list. Changes
// must be made before mfOpen, which reads the adapter.
SStandinAdapter& fAdapter() { return fStandinMachine().mAdapters[0]; }

// Changes the description of every Direct3D device of the adapter.
template <class TfChange>
void fForEachDevice(TfChange Change)
{
    // d3d_DeviceIID decides which device is opened, so all of them are changed and the test
    // needn't know which one that is.
    for (SStandinD3DDevice& Device : fAdapter().mDevices)
        Change(Device.mDesc);
}

// Sets the ids the driver gets from GetDeviceIdentifier and looks up in its adapter tables.
void fSetAdapterIds(DWORD nVendor, DWORD nDevice)
{
    fAdapter().mIdentifier.dwVendorId = nVendor;
    fAdapter().mIdentifier.dwDeviceId = nDevice;
}

DDSURFACEDESC2 fSurface(IDirectDrawSurface7* pSurface)
{
    DDSURFACEDESC2 Desc = {};
    EXPECT_TRUE(fStandinSurfaceDesc(pSurface, &Desc));
    return Desc;
}
}  // namespace

TEST_F(CCorvaneSetupTest, DeviceTypeFollowsTheVariable)
{
    struct SCase
    {
        const char* mszValue;
        int mnResult;
        int mbHardware;
        const char* mszLine;
    };
    // Case doesn't matter, and "RGBX" is still taken as RGB. "Best" and "auto" search the adapter
    // and end at the TnL device. An unknown word isn't replaced by a default: it goes on to
    // CreateDevice, which refuses it.
    const SCase Cases[] = {
        {"HAL", 1, 1, "D3D Driver: Device GUID - IID_IDirect3DHALDevice\n"},
        {"hal", 1, 1, "D3D Driver: Device GUID - IID_IDirect3DHALDevice\n"},
        {"tnlhal", 1, 1, "D3D Driver: Device GUID - IID_IDirect3DTnLHalDevice\n"},
        {"RGBX", 1, 0, "D3D Driver: Device GUID - IID_IDirect3DRGBDevice\n"},
        {"Best", 1, 1, "D3D Driver: Device GUID - IID_IDirect3DTnLHalDevice\n"},
        {"auto", 1, 1, "D3D Driver: Device GUID - IID_IDirect3DTnLHalDevice\n"},
        {"Something", 0, 0, "CreateDevice failed (DDERR_INVALIDPARAMS)\n"},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mszValue);
        mfVars().mfSet("d3d_DeviceIID", Case.mszValue);
        EXPECT_EQ(mfOpen("Corvane"), Case.mnResult);
        EXPECT_TRUE(mfLogged(Case.mszLine));
        // mbHardware is compared only after a successful open.
        if (Case.mnResult)
        {
            EXPECT_EQ(mpRenderer->mbHardware, Case.mbHardware);
        }
        mpRenderer->mfClose(1);
        EXPECT_EQ(fStandinLiveObjects(), 0);
    }
}

TEST_F(CCorvaneSetupTest, BestSearchNeedsAHardwareDevice)
{
    mfVars().mfSet("d3d_DeviceIID", "Best");
    // The software device is listed first, so taking the first entry would give the wrong one.
    fAdapter().mDevices = {fStandinDevice(IID_IDirect3DRGBDevice, "Software", "RGB"),
                           fStandinDevice(IID_IDirect3DHALDevice, "Hal", "HAL")};
    EXPECT_EQ(mfOpen("Corvane"), 1);
    EXPECT_TRUE(mfLogged("D3D Driver: Device GUID - IID_IDirect3DHALDevice\n"));
    mpRenderer->mfClose(1);

    // The search doesn't fall back to software, although the same kind of device opens when RGB is
    // asked for by name.
    fAdapter().mDevices = {fStandinDevice(IID_IDirect3DRGBDevice, "Software", "RGB")};
    EXPECT_EQ(mfOpen("Corvane"), 0);
    EXPECT_TRUE(mfLogged("Can't find any hardware device\n (DD_OK)\n"));
    mfExpectReleased();
}

TEST_F(CCorvaneSetupTest, WindowedSurfacesAreAtLeast32Pixels)
{
    struct SCase
    {
        int mnWidth, mnHeight;
        DWORD mnSurfaceWidth, mnSurfaceHeight;
    };
    // Width and height are raised separately: 100x20 becomes 100x32, and only the height changes.
    const SCase Cases[] = {{640, 480, 640, 480}, {16, 16, 32, 32}, {100, 20, 100, 32}};
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mnWidth);
        SVideoRequest Video;
        Video.mnWidth = Case.mnWidth;
        Video.mnHeight = Case.mnHeight;
        ASSERT_EQ(mfOpen("Corvane", Video), 1);
        // The depth buffer must have the same size as the back buffer it is used with, so both are
        // raised alike.
        for (IDirectDrawSurface7* pSurface : {mpRenderer->mBackSurface7, mpRenderer->mZSurface7})
        {
            DDSURFACEDESC2 Desc = fSurface(pSurface);
            EXPECT_EQ(Desc.dwWidth, Case.mnSurfaceWidth);
            EXPECT_EQ(Desc.dwHeight, Case.mnSurfaceHeight);
        }
        // A window needs the clipper. The full-screen test below expects none.
        EXPECT_NE(mpRenderer->mClipper, nullptr);
        // The viewport keeps the asked size: for 16x16 it is 16 wide on a surface of 32.
        EXPECT_EQ(fStandinLog().mViewport.dwWidth, static_cast<DWORD>(Case.mnWidth));
        EXPECT_EQ(fStandinLog().mViewport.dvMaxZ, 1.0f);
        mpRenderer->mfClose(1);
    }
}

TEST_F(CCorvaneSetupTest, TripleBufferFallsBackToDoubleBuffer)
{
    SVideoRequest Video;
    Video.mbFullScreen = 1;
    mfSetInt("d3d_UseTriplebuffering", 1);
    // The first surface created is the triple-buffered primary, so this failure hits it and the
    // double-buffered retry goes through.
    fStandinFailOnce("IDirectDraw7::CreateSurface", DDERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(mfOpen("Corvane", Video), 1);
    EXPECT_TRUE(mfLogged("CreateSurface failed for primary triple-buffer, trying double-buffer\n"));
    EXPECT_EQ(mpRenderer->mClipper, nullptr);
    EXPECT_NE(mpRenderer->mBackSurface7, nullptr);
    // The depth buffer is created after the fallback, with the full width of the mode.
    EXPECT_EQ(fSurface(mpRenderer->mZSurface7).dwWidth, 640u);
}

TEST_F(CCorvaneSetupTest, DepthFormatChoice)
{
    struct SCase
    {
        std::vector<DDPIXELFORMAT> mFormats;
        int mnBits;
        DWORD mnDepth, mnStencil;
    };
    // Each row gives the formats as depth and stencil bits, then the colour bits and the expected
    // format. The order within a row matters, as the formats are looked at in turn. In the fifth
    // row 24/0 replaces 16/8 because 0 stencil bits are fewer than 8.
    const SCase Cases[] = {
        // At 16-bit colour the 16-bit depth with the fewest stencil bits.
        {{fStandinZFormat(24, 8), fStandinZFormat(16, 0)}, 16, 16, 0},
        {{fStandinZFormat(16, 8), fStandinZFormat(32, 0), fStandinZFormat(16, 0)}, 16, 16, 0},
        // At 32-bit colour the deeper passes replace a 16-bit choice only by
        // fewer stencil bits: 16/0 stays before 24/8 and 32/0.
        {{fStandinZFormat(24, 8), fStandinZFormat(16, 0)}, 32, 16, 0},
        {{fStandinZFormat(16, 0), fStandinZFormat(24, 8), fStandinZFormat(32, 0)}, 32, 16, 0},
        {{fStandinZFormat(16, 8), fStandinZFormat(24, 0)}, 32, 24, 0},
        {{fStandinZFormat(32, 8), fStandinZFormat(32, 0)}, 32, 32, 0},
        {{fStandinZFormat(16, 0)}, 32, 16, 0},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mnBits);
        // Every device gets the list, whichever one the open picks.
        for (SStandinD3DDevice& Device : fAdapter().mDevices)
            Device.mZBufferFormats.assign(Case.mFormats.begin(), Case.mFormats.end());
        SVideoRequest Video;
        // In a window the display mode stays as it is, so only full screen lets mnBits decide the
        // colour depth.
        Video.mbFullScreen = 1;
        Video.mnBits = Case.mnBits;
        ASSERT_EQ(mfOpen("Corvane", Video), 1);
        DDSURFACEDESC2 Desc = fSurface(mpRenderer->mZSurface7);
        EXPECT_EQ(Desc.ddpfPixelFormat.dwZBufferBitDepth, Case.mnDepth);
        EXPECT_EQ(Desc.ddpfPixelFormat.dwStencilBitDepth, Case.mnStencil);
        mpRenderer->mfClose(1);
    }
}

TEST_F(CCorvaneSetupTest, AdapterTablesLogAndFix)
{
    struct SCase
    {
        DWORD mnVendor, mnDevice;
        std::vector<const char*> mLines;
        bool mb3dfx;  // "d3d_usevertexspecular" set to "0", aspect 8
        int mnMaxWidth, mnMaxHeight;  // 0: the modes' maximum
        const char* mszLowWorld;
        const char* mszLowSkins;
    };
    const char* const ATI = "D3D Detected: ATI video card\n";
    const char* const FX = "D3D Detected: 3dfx video card\n";
    const char* const NV = "D3D Detected: NVidia video card\n";
    const char* const MGA = "D3D Detected: Matrox video card\n";
    // A known vendor logs its own line, then a second one if the device is known too; 0x5333 is in
    // no table and gets the generic line. The low-detail flags don't need a known device:
    // 0x10DE:0x27 sets both, 0x28 and 0x29 only the skins, and 0x100 neither.
    const SCase Cases[] = {
        {0x1002, 0x4742, {ATI, "D3D Detected: ATI Rage Pro\n"}, false, 0, 0, "0", "0"},
        {0x1002, 0x5246, {ATI, "D3D Detected: ATI Rage 128\n"}, false, 0, 0, "0", "0"},
        {0x1002, 0x1111, {ATI}, false, 0, 0, "0", "0"},
        {0x121A, 0, {FX}, true, 0, 0, "1", "1"},
        {0x121A, 1, {FX, "D3D Detected: 3dfx Voodoo\n"}, true, 640, 480, "1", "1"},
        {0x121A, 2, {FX, "D3D Detected: 3dfx Voodoo2\n"}, true, 800, 600, "0", "0"},
        {0x121A, 3, {FX, "D3D Detected: 3dfx Voodoo Banshee\n"}, true, 0, 0, "0", "0"},
        {0x121A, 5, {FX, "D3D Detected: 3dfx Voodoo3\n"}, true, 0, 0, "0", "0"},
        {0x8086, 0x7800, {"D3D Detected: Intel video card\n", "D3D Detected: Intel i740\n"}, false, 0, 0, "0", "0"},
        {0x10DE, 0x20, {NV, "D3D Detected: Riva TNT\n"}, false, 0, 0, "1", "1"},
        {0x10DE, 0x27, {NV}, false, 0, 0, "1", "1"},
        {0x10DE, 0x28, {NV, "D3D Detected: Riva TNT2\n"}, false, 0, 0, "0", "1"},
        {0x10DE, 0x29, {NV, "D3D Detected: Riva TNT2 Ultra\n"}, false, 0, 0, "0", "1"},
        {0x10DE, 0x100, {NV, "D3D Detected: NVidia GeForce256\n"}, false, 0, 0, "0", "0"},
        {0x102B, 0x521, {MGA, "D3D Detected: Matrox G200\n"}, false, 0, 0, "0", "0"},
        {0x102B, 0x525, {MGA, "D3D Detected: Matrox G400\n"}, false, 0, 0, "0", "0"},
        {0x5333, 0x8A22, {"D3D Detected: Generic 3D accelerator\n"}, false, 0, 0, "0", "0"},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << Case.mnVendor << ":" << Case.mnDevice);
        fStandinReset();
        fSetAdapterIds(Case.mnVendor, Case.mnDevice);
        // Registered afresh: every variable at its default.
        mpRenderer->mfUnRegisterVariables();
        mpRenderer->mfRegisterVariables();
        // Set to 1 after the registration, so that a 0 after the open can come only from the 3dfx
        // fix.
        mfVars().mfSet("d3d_usevertexspecular", "1");
        ASSERT_EQ(mfOpen("Corvane"), 1);
        std::vector<std::string> Detected;
        for (const std::string& Line : mfLines())
            if (Line.rfind("D3D Detected:", 0) == 0)
                Detected.push_back(Line);
        // The number of lines is checked as well, so a second table entry matching the same ids
        // would show.
        ASSERT_EQ(Detected.size(), Case.mLines.size());
        for (size_t i = 0; i < Detected.size(); ++i)
            EXPECT_EQ(Detected[i], Case.mLines[i]);
        if (Case.mb3dfx)
        {
            EXPECT_STREQ(mfHostVar("d3d_usevertexspecular"), "0");
            EXPECT_TRUE(mfLogged("D3D Driver: Textures (1x1)-(2048x2048), Max aspect 8\n"));
        }
        else
        {
            EXPECT_STREQ(mfHostVar("d3d_usevertexspecular"), "1");
            EXPECT_TRUE(mfLogged("D3D Driver: Textures (1x1)-(2048x2048), Max aspect 2048\n"));
        }
        // The table's limit replaces the maximum of the modes: 800 for 0x121A:2, and 1024 where
        // the row has 0.
        EXPECT_EQ(mpRenderer->mnMaxWidth, Case.mnMaxWidth ? Case.mnMaxWidth : 1024);
        EXPECT_EQ(mpRenderer->mnMaxHeight, Case.mnMaxHeight ? Case.mnMaxHeight : 768);
        EXPECT_STREQ(mfHostVar("d3d_LowDetailWorld"), Case.mszLowWorld);
        EXPECT_STREQ(mfHostVar("d3d_LowDetailSkins"), Case.mszLowSkins);
        mpRenderer->mfClose(1);
    }
}

TEST_F(CCorvaneSetupTest, RagePaletteFixAndNoDeviceId)
{
    mfVars().mfSet("d3d_UsePalettes", "1");
    fSetAdapterIds(0x1002, 0x4742);
    ASSERT_EQ(mfOpen("Corvane"), 1);
    EXPECT_STREQ(mfHostVar("d3d_UsePalettes"), "0");
    mpRenderer->mfClose(1);

    // The first open has turned the variable to 0, so it is set again before the second.
    mfVars().mfSet("d3d_UsePalettes", "1");
    mfSetInt("d3d_NoDeviceID", 1);
    // By the table above these ids would log a 3dfx card and limit the width to 800. The 1024
    // below shows that the limit is skipped along with the log lines.
    fSetAdapterIds(0x121A, 2);
    ASSERT_EQ(mfOpen("Corvane"), 1);
    EXPECT_STREQ(mfHostVar("d3d_UsePalettes"), "1");
    EXPECT_TRUE(mfLogged("D3D Detected: -nodeviceid specified, 3D device identification skipped\n"));
    EXPECT_EQ(mfCount("D3D Detected: 3dfx video card\n"), 0);
    EXPECT_EQ(mpRenderer->mnMaxWidth, 1024);
}

TEST_F(CCorvaneSetupTest, CapabilityLogAndFixes)
{
    // Takes away all four mipmap filters and the alpha palettes, and adds the square-only rule and
    // the bump operation. Each change is answered by a log line or a variable below.
    fForEachDevice([](D3DDEVICEDESC7& Desc) {
        Desc.dpcTriCaps.dwTextureFilterCaps &= ~(D3DPTFILTERCAPS_MIPNEAREST | D3DPTFILTERCAPS_MIPLINEAR |
                                                 D3DPTFILTERCAPS_LINEARMIPNEAREST |
                                                 D3DPTFILTERCAPS_LINEARMIPLINEAR);
        Desc.dpcTriCaps.dwTextureCaps |= D3DPTEXTURECAPS_SQUAREONLY | D3DPTEXTURECAPS_POW2;
        Desc.dpcTriCaps.dwTextureCaps &= ~D3DPTEXTURECAPS_ALPHAPALETTE;
        Desc.dwTextureOpCaps |= D3DTEXOPCAPS_BUMPENVMAP;
    });
    mfSetInt("d3d_UseTrilinear", 1);
    mfSetInt("r_UseBumpmap", 1);
    ASSERT_EQ(mfOpen("Corvane"), 1);
    EXPECT_STREQ(mfHostVar("d3d_UseMipmapping"), "0");
    EXPECT_TRUE(mfLogged("D3D Driver: Mipmapping not available with this driver\n"));
    // Trilinear filtering isn't available either, but its variable keeps the 1: on this open the
    // mipmapping rule applies and the trilinear one is passed over.
    EXPECT_STREQ(mfHostVar("d3d_UseTrilinear"), "1");
    EXPECT_FALSE(mfLogged("D3D Driver: Supports trilinear\n"));
    EXPECT_STREQ(mfHostVar("d3d_UseAlphaPalettes"), "0");
    EXPECT_TRUE(mfLogged("D3D Driver: Requires square textures\n"));
    EXPECT_FALSE(mfLogged("D3D Driver: Supports non-power-of-2 textures\n"));
    EXPECT_TRUE(mfLogged("D3D Driver: Supports D3DTOP_BUMPENVMAP\n"));
    // The square-only flag brings the aspect limit down to 1.
    EXPECT_TRUE(mfLogged("D3D Driver: Textures (1x1)-(2048x2048), Max aspect 1\n"));
    EXPECT_TRUE(mfLogged("D3D Driver: wMaxTextureBlendStages=8\n"));
    EXPECT_TRUE(mfLogged("D3D Driver: wMaxSimultaneousTextures=2\n"));
    // Follows from the two simultaneous textures logged above.
    EXPECT_EQ(mpRenderer->mbMultitexture, 1);
    EXPECT_EQ(mpRenderer->mbBumpEnv, 1);
    EXPECT_EQ(mpRenderer->mbDetailTextures, 0);
    mpRenderer->mfClose(1);

    // Without mipmapping asked for, the trilinear rule applies instead.
    mfVars().mfSet("d3d_UseMipmapping", "0");
    // The capability is still there, so the 0 in mbBumpEnv at the end comes from this variable
    // alone: both are needed.
    mfSetInt("r_UseBumpmap", 0);
    // An aspect ratio of 0 means no limit is given. The log then shows the largest texture side,
    // 2048.
    fForEachDevice([](D3DDEVICEDESC7& Desc) { Desc.dwMaxTextureAspectRatio = 0; });
    // With the flag left on, the aspect limit would be 1 again and hide the handling of the 0.
    fForEachDevice([](D3DDEVICEDESC7& Desc) { Desc.dpcTriCaps.dwTextureCaps &= ~D3DPTEXTURECAPS_SQUAREONLY; });
    ASSERT_EQ(mfOpen("Corvane"), 1);
    EXPECT_STREQ(mfHostVar("d3d_UseTrilinear"), "0");
    EXPECT_TRUE(mfLogged("D3D Driver: Textures (1x1)-(2048x2048), Max aspect 2048\n"));
    EXPECT_EQ(mpRenderer->mbBumpEnv, 0);
}

TEST_F(CCorvaneSetupTest, DepthModeUsesWBufferUnlessNVidiaAbove16Bits)
{
    struct SCase
    {
        DWORD mnVendor;
        int mnBits;
        DWORD mnZEnable;
    };
    // Vendor 0x1234 gets the w-buffer even at 32 bits. For 0x10DE the colour depth decides: 16
    // bits still use it, 32 bits don't.
    const SCase Cases[] = {{0x1234, 32, D3DZB_USEW}, {0x10DE, 16, D3DZB_USEW}, {0x10DE, 32, D3DZB_TRUE}};
    fForEachDevice([](D3DDEVICEDESC7& Desc) { Desc.dpcTriCaps.dwRasterCaps |= D3DPRASTERCAPS_WBUFFER; });
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mnBits);
        // The events are counted per row, so those of the row before must be gone.
        fStandinClearLog();
        fSetAdapterIds(Case.mnVendor, 0x200);
        SVideoRequest Video;
        Video.mbFullScreen = 1;
        Video.mnBits = Case.mnBits;
        ASSERT_EQ(mfOpen("Corvane", Video), 1);
        // The depth-buffer mode goes to the device before the defaults turn the test off.
        int nUseW = 0;
        for (const SStandinEvent& Event : fStandinLog().mEvents)
            nUseW += Event.meKind == SEV_RENDERSTATE && Event.mnState == D3DRENDERSTATE_ZENABLE &&
                     Event.mnValue == DWORD(D3DZB_USEW);
        // Exactly one w-buffer state is expected, or none. In the last row only its absence is
        // checked.
        EXPECT_EQ(nUseW, Case.mnZEnable == D3DZB_USEW ? 1 : 0);
        EXPECT_EQ(mfLogged("D3D Driver: Supports w-buffering\n"), Case.mnZEnable == D3DZB_USEW);
        mpRenderer->mfClose(1);
    }
}

// The depth terms are written into the current view's projection, which
// goes to the device with the other twelve elements the last view left.
TEST_F(CCorvaneSetupTest, ProjectionDepthTermsGoToTheDeviceThroughTheCurrentView)
{
    mfVars().mfSet("r_ZNear", "4");
    mfVars().mfSet("r_ZFar", "4100");
    // The view is a global that outlives the test, so its matrix is saved here and put back at the
    // end.
    float* m = gCurView.mProjection;
    float Before[16];
    std::memcpy(Before, m, sizeof Before);
    // Gives each element a value of its own, so a moved or overwritten one can be recognised: m[9]
    // is 9.5 and m[13] is 13.5.
    for (int i = 0; i < 16; ++i)
        m[i] = 0.5f + i;
    ASSERT_EQ(mfOpen("Corvane"), 1);
    // This is far / (far - near) with near 4 and far 4100. Together with m[14], -16400/4096, a
    // depth of 4 gives 0, and a depth of 4100 gives 4100 before and 1 after the division by the
    // depth.
    EXPECT_FLOAT_EQ(m[10], 4100.0f / 4096.0f);
    EXPECT_FLOAT_EQ(m[11], 1.0f);
    EXPECT_FLOAT_EQ(m[14], -4.0f * 4100.0f / 4096.0f);
    EXPECT_FLOAT_EQ(m[15], 0.0f);
    // The device's matrix has the same order, row by row: _33 is m[10], _43 is m[14] and _32 is
    // m[9].
    const D3DMATRIX& M = fStandinLog().mTransforms[D3DTRANSFORMSTATE_PROJECTION];
    EXPECT_FLOAT_EQ(M._33, 4100.0f / 4096.0f);
    EXPECT_FLOAT_EQ(M._34, 1.0f);
    EXPECT_FLOAT_EQ(M._43, -4.0f * 4100.0f / 4096.0f);
    EXPECT_FLOAT_EQ(M._44, 0.0f);
    EXPECT_FLOAT_EQ(M._11, 0.5f);
    EXPECT_FLOAT_EQ(M._32, 9.5f);
    EXPECT_FLOAT_EQ(M._42, 13.5f);
    EXPECT_FLOAT_EQ(m[0], 0.5f);
    std::memcpy(m, Before, sizeof Before);
}

TEST_F(CCorvaneSetupTest, GammaControlAndTheDesktopRamp)
{
    SVideoRequest Video;
    Video.mbFullScreen = 1;
    // Set before the open, because the ramp is already on the display when the open returns.
    mfVars().mfSet("vid_gamma", "2.0");
    ASSERT_EQ(mfOpen("Corvane", Video), 1);
    ASSERT_NE(mpRenderer->mGammaControl, nullptr);
    EXPECT_EQ(mpRenderer->mfIsHWGamma(), 1);
    // The ramp found at the open, saved for the way back. Its entries are i * 257, which spreads 0
    // to 255 over 0 to 65535.
    EXPECT_EQ(mpRenderer->mSavedGammaRamp.red[128], 128 * 257);
    // The driver's ramp is on the display while the device lives ...
    EXPECT_NE(fStandinMachine().mGammaRamp.red[64], 64 * 257);
    // With gamma 2.0 the entry is 255 * sqrt(64 / 255), about 127.7, rounded to 128.
    EXPECT_EQ(mpRenderer->mGammaTable[64], 128);
    mpRenderer->mfClose(1);
    // ... and the desktop's is back after the release.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(fStandinMachine().mGammaRamp.red[i], i * 257) << i;
    EXPECT_EQ(mpRenderer->mfIsHWGamma(), 0);

    // Without this capability the open still succeeds. Only the gamma control is left out, and
    // overbright stays at 0.
    fAdapter().mHardwareCaps.dwCaps2 &= ~DDCAPS2_PRIMARYGAMMA;
    ASSERT_EQ(mfOpen("Corvane", Video), 1);
    EXPECT_EQ(mpRenderer->mGammaControl, nullptr);
    EXPECT_TRUE(mfLogged("D3D Driver: Gamma control not available. Brightness adjustment won't work.\n"));
    EXPECT_EQ(mpRenderer->mnOverbright, 0);
}
