// The DirectDraw 7 / Direct3D 7 machine of the linux32 stand-in.
#include <cstring>
#include <string>
#include <vector>

#include <StandinDDraw.h>

#include "tests/support/TestHost.h"

namespace
{
struct SEnumerated
{
    // False for the primary display, which is enumerated with a null GUID.
    bool mbGuid;
    std::string mDescription;
    bool mbNullDriverName;
};

BOOL CALLBACK fCollectAdapter(GUID* pGuid, LPSTR szDescription, LPSTR szDriverName, LPVOID pContext, HMONITOR)
{
    // pContext is the vector handed to the enumeration call. A null description is stored as
    // "(null)", since a std::string must not be built from a null pointer; of the driver name only
    // its being null is kept.
    static_cast<std::vector<SEnumerated>*>(pContext)->push_back(
        {pGuid != nullptr, szDescription ? szDescription : "(null)", szDriverName == nullptr});
    // TRUE asks for the next adapter; FALSE would end the enumeration here.
    return TRUE;
}

HRESULT CALLBACK fCollectMode(LPDDSURFACEDESC2 pMode, LPVOID pContext)
{
    // Packs width and colour depth into one decimal number: 640 wide at 16 bits gives 640 * 100 +
    // 16 = 64016. The height is dropped, so two modes that differ only in height would look the
    // same.
    static_cast<std::vector<DWORD>*>(pContext)->push_back(pMode->dwWidth * 100 + pMode->ddpfPixelFormat.dwRGBBitCount);
    return DDENUMRET_OK;
}

// Zeroes the whole structure before filling it, so a field the caller forgets reads as 0 and not
// as stack contents. For each size, count or format flag in nFlags the caller must still set the
// matching field itself.
DDSURFACEDESC2 fDesc(DWORD nFlags, DWORD nCaps)
{
    DDSURFACEDESC2 Desc;
    std::memset(&Desc, 0, sizeof(Desc));
    Desc.dwSize = sizeof(Desc);
    Desc.dwFlags = nFlags;
    Desc.ddsCaps.dwCaps = nCaps;
    return Desc;
}

class CStandinDDrawTest : public CHostTest
{
protected:
    void SetUp() override
    {
        CHostTest::SetUp();
        fStandinReset();
        WNDCLASSA Class = {};
        Class.lpszClassName = "StandinDDraw";
        RegisterClassA(&Class);
        mhWnd = CreateWindowExA(0, "StandinDDraw", "", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, nullptr,
                                nullptr);
    }
    void TearDown() override
    {
        // Counted before the reset, so the number is what the test itself left behind. One missing
        // Release in a test shows up here, not in the test's own checks.
        EXPECT_EQ(fStandinLiveObjects(), 0);
        fStandinReset();
        CHostTest::TearDown();
    }

    // A null pGuid opens the primary display. The caller owns the returned reference. The check is
    // an EXPECT because a gtest ASSERT cannot be used in a function that returns a value.
    IDirectDraw7* mfCreate(GUID* pGuid = nullptr)
    {
        void* p = nullptr;
        EXPECT_EQ(DirectDrawCreateEx(pGuid, &p, IID_IDirectDraw7, nullptr), DD_OK);
        return static_cast<IDirectDraw7*>(p);
    }

    // Full screen at 640x480x16 with one back buffer; returns the primary.
    IDirectDrawSurface7* mfFlipChain(IDirectDraw7* pDD, IDirectDrawSurface7** ppBack)
    {
        // Exclusive use has to come first: without it SetDisplayMode answers
        // DDERR_NOEXCLUSIVEMODE.
        EXPECT_EQ(pDD->SetCooperativeLevel(mhWnd, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), DD_OK);
        EXPECT_EQ(pDD->SetDisplayMode(640, 480, 16, 0, 0), DD_OK);
        DDSURFACEDESC2 Desc = fDesc(DDSD_CAPS | DDSD_BACKBUFFERCOUNT,
                                    DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE);
        Desc.dwBackBufferCount = 1;
        IDirectDrawSurface7* pPrimary = nullptr;
        EXPECT_EQ(pDD->CreateSurface(&Desc, &pPrimary, nullptr), DD_OK);
        DDSCAPS2 Caps = {DDSCAPS_BACKBUFFER, 0, 0, {0}};
        // The back buffer arrives with a reference of its own, on top of the one the chain holds.
        // The caller therefore releases both *ppBack and the returned primary.
        EXPECT_EQ(pPrimary->GetAttachedSurface(&Caps, ppBack), DD_OK);
        return pPrimary;
    }

    // DirectDraw, Direct3D, the flip chain of mfFlipChain and a HAL device on
    // its back buffer.
    struct SHalDevice
    {
        IDirectDraw7* mpDD = nullptr;
        IDirect3D7* mpD3D = nullptr;
        IDirectDrawSurface7* mpPrimary = nullptr;
        IDirectDrawSurface7* mpBack = nullptr;
        IDirect3DDevice7* mpDevice = nullptr;

        // In the driver's order: device, back, primary, Direct3D, DirectDraw.
        void mfRelease()
        {
            // There are no null checks, so call this only after mfOpenHalDevice returned true.
            mpDevice->Release();
            mpBack->Release();
            mpPrimary->Release();
            mpD3D->Release();
            mpDD->Release();
        }
    };
    // False when the device is not made.
    bool mfOpenHalDevice(SHalDevice* pHal)
    {
        // Each object is stored in pHal as soon as it is made. When the result is false, those
        // made before the device still hold their references.
        pHal->mpDD = mfCreate();
        pHal->mpDD->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&pHal->mpD3D));
        pHal->mpPrimary = mfFlipChain(pHal->mpDD, &pHal->mpBack);
        return pHal->mpD3D->CreateDevice(IID_IDirect3DHALDevice, pHal->mpBack, &pHal->mpDevice) == DD_OK;
    }

    // Exclusive mode needs a real window; asking for it with a null one gives DDERR_INVALIDPARAMS.
    HWND mhWnd = nullptr;
};

TEST_F(CStandinDDrawTest, EnumerationGivesTheScriptedAdaptersInOrder)
{
    SStandinAdapter AddOn = fStandinAddOnAdapter();
    AddOn.mbNullDriverName = true;
    // The machine gets a copy, so the local AddOn stays valid for its GUID further down, but
    // changing it after this point would not reach the enumeration.
    fStandinMachine().mAdapters.push_back(AddOn);
    std::vector<SEnumerated> Found;
    ASSERT_EQ(DirectDrawEnumerateExA(fCollectAdapter, &Found, 0), DD_OK);
    ASSERT_EQ(Found.size(), 2u);
    EXPECT_FALSE(Found[0].mbGuid);
    EXPECT_EQ(Found[0].mDescription, "Primary Display Driver");
    EXPECT_FALSE(Found[0].mbNullDriverName);
    EXPECT_TRUE(Found[1].mbGuid);
    EXPECT_EQ(Found[1].mDescription, "3D Add-on Accelerator");
    EXPECT_TRUE(Found[1].mbNullDriverName);

    // The add-on card opens by its GUID and reports its own identity and modes.
    IDirectDraw7* pDD = mfCreate(&AddOn.mGuid);
    DDDEVICEIDENTIFIER2 Id;
    ASSERT_EQ(pDD->GetDeviceIdentifier(&Id, 0), DD_OK);
    EXPECT_EQ(Id.dwVendorId, 0x121Au);
    std::vector<DWORD> Modes;
    pDD->EnumDisplayModes(0, nullptr, &Modes, fCollectMode);
    // The add-on card offers 16-bit modes only, 640 and 800 wide, so this list cannot be mistaken
    // for the primary display's, which also has 32-bit modes and a width of 1024.
    EXPECT_EQ(Modes, (std::vector<DWORD>{64016, 80016}));
    pDD->Release();

    GUID Unknown = AddOn.mGuid;
    // Flipping the lowest bit of Data1 gives a GUID that differs from the add-on card's and
    // belongs to no adapter in the list.
    Unknown.Data1 ^= 1;
    void* p = nullptr;
    EXPECT_EQ(DirectDrawCreateEx(&Unknown, &p, IID_IDirectDraw7, nullptr), DDERR_INVALIDDIRECTDRAWGUID);
    EXPECT_EQ(p, nullptr);
}

TEST_F(CStandinDDrawTest, InjectedFailureFiresOnceOrOnTheChosenCall)
{
    IDirectDraw7* pDD = mfCreate();
    // The failure is used up by the first call, so the same call succeeds right after it. Both
    // calls count, the failed one included, which makes the total 2.
    fStandinFailOnce("IDirectDraw7::SetCooperativeLevel", DDERR_EXCLUSIVEMODEALREADYSET);
    EXPECT_EQ(pDD->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DDERR_EXCLUSIVEMODEALREADYSET);
    EXPECT_EQ(pDD->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
    EXPECT_EQ(fStandinCallCount("IDirectDraw7::SetCooperativeLevel"), 2);

    // The second surface of a windowed set-up (the back buffer) fails; its output stays null.
    fStandinFailOnce("IDirectDraw7::CreateSurface", DDERR_OUTOFVIDEOMEMORY, 1);
    // The last argument of fStandinFailOnce is the number of calls to let through first. With 1,
    // the primary is created, the back buffer after it fails, and the third CreateSurface works
    // again.
    DDSURFACEDESC2 Primary = fDesc(DDSD_CAPS, DDSCAPS_PRIMARYSURFACE);
    DDSURFACEDESC2 Back = fDesc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE);
    Back.dwWidth = 64;
    Back.dwHeight = 64;
    IDirectDrawSurface7* pPrimary = nullptr;
    // Starts as the marker value 1 and not as null, so the check after the failed call can tell an
    // output left alone from one that was cleared. The marker must never be dereferenced; the
    // retry replaces it with a real surface.
    IDirectDrawSurface7* pBack = reinterpret_cast<IDirectDrawSurface7*>(1);
    EXPECT_EQ(pDD->CreateSurface(&Primary, &pPrimary, nullptr), DD_OK);
    EXPECT_EQ(pDD->CreateSurface(&Back, &pBack, nullptr), DDERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(pBack, reinterpret_cast<IDirectDrawSurface7*>(1));
    EXPECT_EQ(pDD->CreateSurface(&Back, &pBack, nullptr), DD_OK);

    // Unlike a one-time failure this one stays in force for call after call until
    // fStandinClearFailures removes it.
    fStandinFailAlways("IDirectDraw7::GetCaps", DDERR_GENERIC);
    DDCAPS Caps = {};
    Caps.dwSize = sizeof(Caps);
    EXPECT_EQ(pDD->GetCaps(&Caps, nullptr), DDERR_GENERIC);
    EXPECT_EQ(pDD->GetCaps(&Caps, nullptr), DDERR_GENERIC);
    fStandinClearFailures();
    EXPECT_EQ(pDD->GetCaps(&Caps, nullptr), DD_OK);
    pBack->Release();
    pPrimary->Release();
    pDD->Release();
}

TEST_F(CStandinDDrawTest, RaisingCallsThrowAndReleaseDropsItsReferenceFirst)
{
    IDirectDraw7* pDD = mfCreate();
    // The 1 lets one call pass: the first SetCooperativeLevel sets DDSCL_NORMAL, the second throws
    // before it changes anything, and the third runs normally again.
    fStandinRaiseOnce("IDirectDraw7::SetCooperativeLevel", 1);
    EXPECT_EQ(pDD->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
    EXPECT_THROW(pDD->SetCooperativeLevel(mhWnd, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), SStandinFault);
    EXPECT_EQ(fStandinMachine().mnCooperativeFlags, static_cast<DWORD>(DDSCL_NORMAL))
        << "a raising call does nothing";
    EXPECT_EQ(pDD->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK) << "once only";

    IDirectDrawSurface7* pSurfaces[2] = {};
    DDSURFACEDESC2 Desc = fDesc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, DDSCAPS_OFFSCREENPLAIN);
    Desc.dwWidth = Desc.dwHeight = 8;
    for (IDirectDrawSurface7*& pSurface : pSurfaces)
        ASSERT_EQ(pDD->CreateSurface(&Desc, &pSurface, nullptr), DD_OK);
    // Release is the exception to the rule that a raising call does nothing: it gives up the
    // reference and throws afterwards. Both surfaces are therefore gone although neither call
    // returned, and code that catches the fault must not release them a second time.
    fStandinRaiseAlways("IDirectDrawSurface7::Release");
    for (IDirectDrawSurface7* pSurface : pSurfaces)
        EXPECT_THROW(pSurface->Release(), SStandinFault);
    EXPECT_EQ(fStandinLiveObjects("IDirectDrawSurface7"), 0) << "each release happened before the fault";
    EXPECT_EQ(fStandinCallCount("IDirectDrawSurface7::Release"), 2);
    fStandinClearFailures();
    pDD->Release();
}

TEST_F(CStandinDDrawTest, EveryObjectReachesZeroAndTheDisplayComesBack)
{
    IDirectDraw7* pDD = mfCreate();
    DWORD nTotal = 0, nFreeBefore = 0, nFree = 0;
    DDSCAPS2 VideoCaps = {DDSCAPS_VIDEOMEMORY, 0, 0, {0}};
    // The baseline, taken before any surface exists. It is compared once with all surfaces alive
    // and once after they are gone.
    pDD->GetAvailableVidMem(&VideoCaps, &nTotal, &nFreeBefore);
    IDirect3D7* pD3D = nullptr;
    ASSERT_EQ(pDD->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&pD3D)), DD_OK);
    IDirectDrawSurface7* pBack = nullptr;
    IDirectDrawSurface7* pPrimary = mfFlipChain(pDD, &pBack);
    EXPECT_EQ(fStandinMachine().mCurrentMode.dwWidth, 640u);
    // One reference came from GetAttachedSurface in mfFlipChain, the other belongs to the flip
    // chain.
    EXPECT_EQ(fStandinRefCount(pBack), 2u);

    DDSURFACEDESC2 ZDesc = fDesc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT, DDSCAPS_ZBUFFER);
    ZDesc.dwWidth = 640;
    ZDesc.dwHeight = 480;
    ZDesc.ddpfPixelFormat = fStandinZFormat(16, 0);
    IDirectDrawSurface7* pZ = nullptr;
    ASSERT_EQ(pDD->CreateSurface(&ZDesc, &pZ, nullptr), DD_OK);
    // Attaching adds a reference that the back buffer holds, so pZ's own Release below still
    // leaves 1.
    ASSERT_EQ(pBack->AddAttachedSurface(pZ), DD_OK);
    IDirect3DDevice7* pDevice = nullptr;
    ASSERT_EQ(pD3D->CreateDevice(IID_IDirect3DHALDevice, pBack, &pDevice), DD_OK);
    D3DVERTEXBUFFERDESC VBDesc = {sizeof(VBDesc), 0, D3DFVF_XYZRHW, 512};
    IDirect3DVertexBuffer7* pVB = nullptr;
    ASSERT_EQ(pD3D->CreateVertexBuffer(&VBDesc, &pVB, 0), DD_OK);
    IDirectDrawGammaControl* pGamma = nullptr;
    ASSERT_EQ(pPrimary->QueryInterface(IID_IDirectDrawGammaControl, reinterpret_cast<void**>(&pGamma)), DD_OK);
    pDD->GetAvailableVidMem(&VideoCaps, &nTotal, &nFree);
    // Primary, back buffer and Z buffer take 640 * 480 * 2 = 614400 bytes each, 1843200 in all.
    // The vertex buffer, the device and the gamma control do not show up in this figure.
    EXPECT_EQ(nFreeBefore - nFree, 2u * 640 * 480 * 2 + 640 * 480 * 2);
    EXPECT_EQ(fStandinLiveObjects(), 8);  // DirectDraw, D3D, primary, back, Z, device, vertex buffer, gamma

    // Released in the driver's order: gamma, device, Z, back, primary, then D3D and DirectDraw.
    EXPECT_EQ(pGamma->Release(), 0u);
    EXPECT_EQ(pDevice->Release(), 0u);
    EXPECT_EQ(pVB->Release(), 0u);
    EXPECT_EQ(pZ->Release(), 1u);  // still attached to the back buffer
    EXPECT_EQ(pBack->Release(), 1u);  // still held by the flipping chain
    // The last reference to the primary takes the chain down with it: the back buffer loses the
    // chain's reference, and the Z buffer in turn loses the back buffer's. That is how the surface
    // count gets to zero without further calls.
    EXPECT_EQ(pPrimary->Release(), 0u);
    EXPECT_EQ(fStandinLiveObjects("IDirectDrawSurface7"), 0);
    pDD->GetAvailableVidMem(&VideoCaps, &nTotal, &nFree);
    EXPECT_EQ(nFree, nFreeBefore);
    EXPECT_EQ(pD3D->Release(), 0u);
    EXPECT_EQ(pDD->Release(), 0u);
    // Nobody called RestoreDisplayMode; the final Release of DirectDraw brought back the
    // 1024-pixel desktop.
    EXPECT_FALSE(fStandinMachine().mbModeChanged);
    EXPECT_EQ(fStandinMachine().mCurrentMode.dwWidth, 1024u);
}

TEST_F(CStandinDDrawTest, LockGivesWritableMemoryOfPitchTimesHeight)
{
    // Set before the surfaces are made. The padding makes a row longer than its pixels, 640 * 2 +
    // 12 = 1292 bytes, so code that steps by width instead of lPitch would be caught.
    fStandinMachine().mnPitchPadding = 12;
    IDirectDraw7* pDD = mfCreate();
    IDirectDrawSurface7* pBack = nullptr;
    IDirectDrawSurface7* pPrimary = mfFlipChain(pDD, &pBack);
    DDSURFACEDESC2 Locked = fDesc(0, 0);
    ASSERT_EQ(pBack->Lock(nullptr, &Locked, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_EQ(Locked.dwWidth, 640u);
    EXPECT_EQ(Locked.dwHeight, 480u);
    EXPECT_EQ(Locked.lPitch, 640 * 2 + 12);
    EXPECT_EQ(Locked.ddpfPixelFormat.dwRGBBitCount, 16u);
    // Kept for the later rectangle lock, because Locked is reused by the calls in between.
    BYTE* pBytes = static_cast<BYTE*>(Locked.lpSurface);
    // Fills the padding as well as the pixels, 1292 * 480 = 620160 bytes, so the whole range has
    // to be writable.
    std::memset(pBytes, 0x5A, static_cast<size_t>(Locked.lPitch) * Locked.dwHeight);
    // DDLOCK_WAIT does not wait for a lock already held on the same surface. The refused call
    // leaves the first lock in place, so one Unlock succeeds and the next finds nothing locked.
    EXPECT_EQ(pBack->Lock(nullptr, &Locked, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
    EXPECT_EQ(pBack->Unlock(nullptr), DD_OK);
    EXPECT_EQ(pBack->Unlock(nullptr), DDERR_NOTLOCKED);

    // A rectangle lock points into the same memory; a flip hands the back buffer's pixels to the front.
    RECT Corner = {10, 20, 11, 21};
    ASSERT_EQ(pBack->Lock(&Corner, &Locked, DDLOCK_WAIT, nullptr), DD_OK);
    // Pixel (10, 20) lies 20 * 1292 + 10 * 2 = 25860 bytes from the start of the surface.
    EXPECT_EQ(static_cast<BYTE*>(Locked.lpSurface), pBytes + 20 * (640 * 2 + 12) + 10 * 2);
    pBack->Unlock(nullptr);
    // The right edge, 641, is one past the width of 640. The rectangle is refused as a whole and
    // not trimmed to fit.
    RECT Outside = {630, 470, 641, 480};
    EXPECT_EQ(pBack->Lock(&Outside, &Locked, DDLOCK_WAIT, nullptr), DDERR_INVALIDRECT);
    ASSERT_EQ(pPrimary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    DDSURFACEDESC2 Front;
    ASSERT_TRUE(fStandinSurfaceDesc(pPrimary, &Front));
    // Byte 640 * 2 + 11 = 1291 is the last padding byte of the first row. Finding the fill value
    // there shows that the flip carried over whole rows of lPitch bytes, not just the visible
    // pixels.
    EXPECT_EQ(static_cast<BYTE*>(Front.lpSurface)[640 * 2 + 11], 0x5A);
    EXPECT_EQ(fStandinLog().mfCount(SEV_FLIP), 1);
    pBack->Release();
    pPrimary->Release();
    pDD->Release();
}

TEST_F(CStandinDDrawTest, WindowedBltLandsAtTheClientOriginCutByTheClipper)
{
    // This is the wanted client area. AdjustWindowRect widens it by the frame, after which left
    // and top may be negative, so the window size is the difference of the edges and the client
    // origin is the window position minus Outer.left and Outer.top.
    RECT Outer = {0, 0, 64, 32};
    AdjustWindowRect(&Outer, WS_VISIBLE | WS_CAPTION, FALSE);
    HWND hWnd = CreateWindowExA(0, "StandinDDraw", "", WS_VISIBLE | WS_CAPTION, 990, 100, Outer.right - Outer.left,
                                Outer.bottom - Outer.top, nullptr, nullptr, nullptr, nullptr);
    POINT Origin = {0, 0};
    ASSERT_TRUE(ClientToScreen(hWnd, &Origin));
    EXPECT_EQ(Origin.x, 990 - Outer.left);
    EXPECT_EQ(Origin.y, 100 - Outer.top);

    IDirectDraw7* pDD = mfCreate();
    // Normal use is enough for a windowed set-up: the desktop keeps its mode, and the primary
    // surface is the whole 1024-pixel desktop.
    ASSERT_EQ(pDD->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
    DDSURFACEDESC2 PrimaryDesc = fDesc(DDSD_CAPS, DDSCAPS_PRIMARYSURFACE);
    DDSURFACEDESC2 BackDesc = fDesc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE);
    BackDesc.dwWidth = 64;
    BackDesc.dwHeight = 32;
    IDirectDrawSurface7* pPrimary = nullptr;
    IDirectDrawSurface7* pBack = nullptr;
    IDirectDrawClipper* pClipper = nullptr;
    ASSERT_EQ(pDD->CreateSurface(&PrimaryDesc, &pPrimary, nullptr), DD_OK);
    ASSERT_EQ(pDD->CreateSurface(&BackDesc, &pBack, nullptr), DD_OK);
    ASSERT_EQ(pDD->CreateClipper(0, &pClipper, nullptr), DD_OK);
    pClipper->SetHWnd(0, hWnd);
    pPrimary->SetClipper(pClipper);
    // The test and the primary surface hold one reference each. The Release at the end drops the
    // first, and the primary gives up the second when it goes.
    EXPECT_EQ(fStandinRefCount(pClipper), 2u);

    DDBLTFX Fill = {};
    Fill.dwSize = sizeof(Fill);
    Fill.dwFillColor = 0x00ABCDEF;
    ASSERT_EQ(pBack->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &Fill), DD_OK);
    RECT Dest = {Origin.x, Origin.y, Origin.x + 64, Origin.y + 32};  // runs past the 1024-pixel desktop
    ASSERT_EQ(pPrimary->Blt(&Dest, pBack, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    DDSURFACEDESC2 Screen;
    ASSERT_TRUE(fStandinSurfaceDesc(pPrimary, &Screen));
    // lPitch counts bytes, so the row is found through a byte pointer and only then read as 32-bit
    // pixels.
    const DWORD* pRow = reinterpret_cast<const DWORD*>(static_cast<BYTE*>(Screen.lpSurface) +
                                                       Origin.y * Screen.lPitch);
    EXPECT_EQ(pRow[Origin.x], 0x00ABCDEFu);
    // Column 1023 is the last one on the desktop. Even with a frame of no width the client area
    // would run from 990 to 1053, so the blit has to be cut here and still succeed. The column
    // just left of the client area stays 0.
    EXPECT_EQ(pRow[1023], 0x00ABCDEFu);
    EXPECT_EQ(pRow[Origin.x - 1], 0u);

    pClipper->Release();
    pBack->Release();
    pPrimary->Release();
    pDD->Release();
}

TEST_F(CStandinDDrawTest, DrawLogKeepsTheVerticesOfEachDraw)
{
    SHalDevice Hal;
    ASSERT_TRUE(mfOpenHalDevice(&Hal));
    IDirect3DDevice7* pDevice = Hal.mpDevice;

    D3DTLVERTEX Quad[3] = {{1, 2, 0.5f, 1, 0xFF102030, 0, 0.25f, 0.75f},
                           {3, 4, 0.5f, 1, 0xFF405060, 0, 1, 0},
                           {5, 6, 0.5f, 1, 0xFF708090, 0, 0, 1}};
    // Outside a scene the draw is refused and leaves no entry in the log. That is why the fan
    // drawn after BeginScene is entry 0 and three entries are expected for four calls.
    EXPECT_EQ(pDevice->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_TLVERTEX, Quad, 3, 0), D3DERR_SCENE_NOT_IN_SCENE);
    ASSERT_EQ(pDevice->BeginScene(), DD_OK);
    pDevice->SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_USEW);
    ASSERT_EQ(pDevice->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_TLVERTEX, Quad, 3, D3DDP_DONOTLIGHT), DD_OK);

    // Strided streams are gathered into the interleaved layout of their format.
    float Positions[2][3] = {{1, 2, 3}, {4, 5, 6}};
    DWORD Colours[2] = {0x11223344, 0x55667788};
    float TexCoords[2][2] = {{0.5f, 0.25f}, {0.125f, 1}};
    D3DDRAWPRIMITIVESTRIDEDDATA Streams = {};
    // The strides are the sizes of the elements: three floats are 12 bytes, a colour 4, two
    // texture coordinates 8. Gathered into one vertex they make the stride of 24 checked below.
    Streams.position = {Positions, 12};
    Streams.diffuse = {Colours, 4};
    Streams.textureCoords[0] = {TexCoords, 8};
    WORD Indices[3] = {0, 1, 1};
    const DWORD nFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
    ASSERT_EQ(pDevice->DrawIndexedPrimitiveStrided(D3DPT_TRIANGLELIST, nFVF, &Streams, 2, Indices, 3, 0), DD_OK);
    // Two vertices allow the indices 0 and 1, so the 2 is out of range. This draw is refused too,
    // but inside a scene it is logged and marked as rejected.
    WORD Beyond[3] = {0, 1, 2};
    EXPECT_EQ(pDevice->DrawIndexedPrimitiveStrided(D3DPT_TRIANGLELIST, nFVF, &Streams, 2, Beyond, 3, 0),
              DDERR_INVALIDPARAMS);
    pDevice->EndScene();

    const SStandinLog& Log = fStandinLog();
    ASSERT_EQ(Log.mDraws.size(), 3u);
    const SStandinDraw& Fan = Log.mDraws[0];
    EXPECT_EQ(Fan.meType, D3DPT_TRIANGLEFAN);
    EXPECT_EQ(Fan.mnFVF, D3DFVF_TLVERTEX);
    EXPECT_EQ(Fan.mnFlags, D3DDP_DONOTLIGHT);
    ASSERT_EQ(Fan.mVertexData.size(), sizeof(Quad));
    EXPECT_EQ(std::memcmp(Fan.mVertexData.data(), Quad, sizeof(Quad)), 0);
    const SStandinDraw& List = Log.mDraws[1];
    EXPECT_EQ(List.mnStride, 24u);
    // Counted in floats, a gathered vertex has its position at 0 to 2, its colour at 3 and its
    // texture coordinates at 4 and 5.
    EXPECT_EQ(List.mfVertex(1)[2], 6.0f);
    DWORD nColour = 0;
    // The colour's bits sit in an array of floats; copying them out avoids both a numeric
    // conversion and a read through a pointer of the wrong type.
    std::memcpy(&nColour, List.mfVertex(1) + 3, 4);
    EXPECT_EQ(nColour, 0x55667788u);
    EXPECT_EQ(List.mfVertex(1)[4], 0.125f);
    EXPECT_EQ(List.mIndices, (TStandinVector<WORD>{0, 1, 1}));
    EXPECT_TRUE(Log.mDraws[2].mbRejected);
    // The log keeps render states in two ways, as the last value that was set and as a table
    // indexed by state; both must agree.
    EXPECT_EQ(Log.mfLastRenderState(D3DRENDERSTATE_ZENABLE), D3DZB_USEW);
    EXPECT_EQ(Log.mnRenderStates[D3DRENDERSTATE_ZENABLE], static_cast<DWORD>(D3DZB_USEW));

    Hal.mfRelease();
}

TEST_F(CStandinDDrawTest, ProcessVerticesGrowsTheClipExtentsOnTheScreen)
{
    SHalDevice Hal;
    ASSERT_TRUE(mfOpenHalDevice(&Hal));
    IDirect3D7* pD3D = Hal.mpD3D;
    IDirect3DDevice7* pDevice = Hal.mpDevice;
    D3DVERTEXBUFFERDESC SourceDesc = {sizeof(SourceDesc), 0, D3DFVF_XYZ, 4};
    D3DVERTEXBUFFERDESC ScreenDesc = {sizeof(ScreenDesc), 0, D3DFVF_XYZRHW, 4};
    IDirect3DVertexBuffer7* pSource = nullptr;
    IDirect3DVertexBuffer7* pScreen = nullptr;
    ASSERT_EQ(pD3D->CreateVertexBuffer(&SourceDesc, &pSource, 0), DD_OK);
    ASSERT_EQ(pD3D->CreateVertexBuffer(&ScreenDesc, &pScreen, 0), DD_OK);
    float* pIn = nullptr;
    ASSERT_EQ(pSource->Lock(DDLOCK_WRITEONLY, reinterpret_cast<void**>(&pIn), nullptr), DD_OK);
    // No transform is set, so the points go to the 640 x 480 screen as they are: x = -0.5 lands at
    // (-0.5 + 1) * 320 = 160 and x = 0.5 at 480. Screen y runs downwards, so y = 0.5 lands at (1 -
    // 0.5) * 240 = 120 and -0.5 at 360.
    const float gPoints[4][3] = {{-0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}, {0, 0, 0.5f}};
    std::memcpy(pIn, gPoints, sizeof(gPoints));
    pSource->Unlock();

    // The extents start inside out, each minimum at 1e9 and each maximum at -1e9, so the first
    // vertex replaces them all. The intersection bits start set and survive only if every vertex
    // lies outside the same plane. Starting from zeros would leave minx and miny at 0 and hide a
    // missing update.
    D3DCLIPSTATUS Status = {D3DCLIPSTATUS_EXTENTS2, D3DSTATUS_CLIPINTERSECTIONALL, 1e9f, -1e9f, 1e9f, -1e9f, 0, 0};
    ASSERT_EQ(pDevice->SetClipStatus(&Status), DD_OK);
    ASSERT_EQ(pScreen->ProcessVertices(D3DVOP_TRANSFORM | D3DVOP_CLIP | D3DVOP_EXTENTS, 0, 4, pSource, 0, pDevice,
                                       D3DPV_DONOTCOPYDATA),
              DD_OK);
    ASSERT_EQ(pDevice->GetClipStatus(&Status), DD_OK);
    EXPECT_FLOAT_EQ(Status.minx, 160.0f);
    EXPECT_FLOAT_EQ(Status.maxx, 480.0f);
    EXPECT_FLOAT_EQ(Status.miny, 120.0f);
    EXPECT_FLOAT_EQ(Status.maxy, 360.0f);
    EXPECT_EQ(Status.dwStatus & D3DSTATUS_CLIPINTERSECTIONALL, 0u);  // all inside
    float* pOut = nullptr;
    pScreen->Lock(DDLOCK_READONLY, reinterpret_cast<void**>(&pOut), nullptr);
    // An output vertex has four floats, x, y, z and rhw, so vertex 3, the centre point, begins at
    // index 12.
    EXPECT_FLOAT_EQ(pOut[3 * 4 + 0], 320.0f);
    EXPECT_FLOAT_EQ(pOut[3 * 4 + 1], 240.0f);
    pScreen->Unlock();

    pScreen->Release();
    pSource->Release();
    Hal.mfRelease();
}

TEST_F(CStandinDDrawTest, DisplayModesNeedExclusiveUseAndExistInTheList)
{
    IDirectDraw7* pDD = mfCreate();
    std::vector<DWORD> Modes;
    DDSURFACEDESC2 Filter = fDesc(DDSD_CAPS, DDSCAPS_3DDEVICE);
    ASSERT_EQ(pDD->EnumDisplayModes(0, &Filter, &Modes, fCollectMode), DD_OK);
    // Three widths in two depths each. The filter names only a capability and no size or format,
    // so it narrows nothing down.
    EXPECT_EQ(Modes, (std::vector<DWORD>{64016, 64032, 80016, 80032, 102416, 102432}));
    ASSERT_EQ(pDD->SetCooperativeLevel(nullptr, DDSCL_NORMAL | DDSCL_FPUSETUP), DD_OK);
    EXPECT_EQ(pDD->SetDisplayMode(800, 600, 16, 0, 0), DDERR_NOEXCLUSIVEMODE);
    // The window, not the flags, is what is wrong here: the same two flags are accepted with mhWnd
    // on the next call.
    EXPECT_EQ(pDD->SetCooperativeLevel(nullptr, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), DDERR_INVALIDPARAMS);
    ASSERT_EQ(pDD->SetCooperativeLevel(mhWnd, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE | DDSCL_ALLOWREBOOT), DD_OK);
    // A mode has to match an entry exactly; 601 lines are not rounded to 600.
    EXPECT_EQ(pDD->SetDisplayMode(800, 601, 16, 0, 0), DDERR_INVALIDMODE);
    ASSERT_EQ(pDD->SetDisplayMode(800, 600, 32, 0, 0), DD_OK);
    EXPECT_TRUE(fStandinMachine().mbModeChanged);
    EXPECT_EQ(pDD->RestoreDisplayMode(), DD_OK);
    EXPECT_FALSE(fStandinMachine().mbModeChanged);
    EXPECT_EQ(fStandinMachine().mCurrentMode.dwWidth, 1024u);
    pDD->Release();
    // Read from the machine because pDD is gone by now. The last Release also gives up exclusive
    // use.
    EXPECT_EQ(fStandinMachine().mnCooperativeFlags, 0u);
}
}  // namespace
