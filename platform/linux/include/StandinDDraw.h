// Control of the scriptable DirectDraw 7 / Direct3D 7 machine of the linux32
// stand-in (tests only).
//
// The machine is a list of adapters, each with its identifier, capabilities,
// display modes, Direct3D devices with their depth formats, and texture
// formats. Tests change fStandinMachine() before the driver opens and read
// the device log afterwards. Surfaces are real memory; nothing rasterises.
//
//   fStandinReset();                                     // default machine
//   fStandinMachine().mAdapters[0].mIdentifier.dwVendorId = 0x121A;
//   fStandinFailOnce("IDirectDraw7::SetDisplayMode", DDERR_INVALIDMODE);
//   ... open the driver ...
//   EXPECT_EQ(fStandinLiveObjects(), 0);                 // after closing
#pragma once

#include <d3d.h>

#include "StandinAlloc.h"
#include "StandinFaults.h"
#include "StandinWin32.h"

struct SStandinD3DDevice
{
    CStandinString mDescription;
    CStandinString mName;
    D3DDEVICEDESC7 mDesc;  // deviceGUID names the device type
    TStandinVector<DDPIXELFORMAT> mZBufferFormats;
};

struct SStandinAdapter
{
    bool mbHasGuid;  // false: enumerated with a NULL GUID (the primary display driver)
    GUID mGuid;
    CStandinString mDescription;
    CStandinString mDriverName;
    bool mbNullDescription;  // enumerated with NULL strings
    bool mbNullDriverName;
    DDDEVICEIDENTIFIER2 mIdentifier;
    DDCAPS mHardwareCaps;  // dwVidMemTotal, dwVidMemFree: video memory before any surface
    DDCAPS mEmulationCaps;
    TStandinVector<DDSURFACEDESC2> mDisplayModes;
    TStandinVector<SStandinD3DDevice> mDevices;
    TStandinVector<DDPIXELFORMAT> mTextureFormats;
};

struct SStandinMachine
{
    TStandinVector<SStandinAdapter> mAdapters;
    DDSURFACEDESC2 mDesktopMode;  // the display mode outside exclusive use
    DDGAMMARAMP mGammaRamp;       // the display's ramp (identity by default)
    LONG mnPitchPadding;          // bytes added to every surface row (default 0)
    bool mbDeviceLost;            // TestCooperativeLevel and IsLost answer DDERR_SURFACELOST

    // What the last DirectDraw object did to the display.
    DDSURFACEDESC2 mCurrentMode;
    bool mbModeChanged;
    DWORD mnCooperativeFlags;
    HWND mhCooperativeWnd;
};

// The machine: scripted data and display state.
SStandinMachine& fStandinMachine();

// Pieces of the default machine, for building others.
SStandinAdapter fStandinPrimaryAdapter();        // "Primary Display Driver", HAL + TnLHal + RGB devices
SStandinAdapter fStandinAddOnAdapter();          // an add-on 3D card that renders full screen only
SStandinD3DDevice fStandinDevice(REFCLSID type, const char* szDescription, const char* szName);
DDSURFACEDESC2 fStandinMode(DWORD nWidth, DWORD nHeight, DWORD nBits);  // 8 palettised, else RGB
// dwZBufferBitDepth = nBits in all, nStencil of them stencil bits.
DDPIXELFORMAT fStandinZFormat(DWORD nBits, DWORD nStencil);
DDPIXELFORMAT fStandinRGBFormat(DWORD nBits, DWORD nRed, DWORD nGreen, DWORD nBlue, DWORD nAlpha);
DDPIXELFORMAT fStandinPixelFormatOfMode(DWORD nBits);
DWORD fStandinFVFSize(DWORD nFVF);

// --- the device log -----------------------------------------------------------
enum EStandinEvent
{
    SEV_RENDERSTATE,   // mnState = D3DRENDERSTATETYPE, mnValue
    SEV_STAGESTATE,    // mnStage, mnState = D3DTEXTURESTAGESTATETYPE, mnValue
    SEV_TEXTURE,       // mnStage, mpSurface
    SEV_TRANSFORM,     // mnState = D3DTRANSFORMSTATETYPE, mMatrix (the result of MultiplyTransform too)
    SEV_VIEWPORT,      // mViewport
    SEV_CLEAR,         // mnValue = colour, mnState = flags, mfZ, mnStage = stencil, mnRects
    SEV_DRAW,          // mnDraw: index into mDraws
    SEV_BEGINSCENE,
    SEV_ENDSCENE,
    SEV_CLIPSTATUS,    // mClipStatus (SetClipStatus)
    SEV_CLIPPLANE,     // mnStage = plane index, mPlane
    SEV_FLIP,          // mpSurface = the primary flipped
    SEV_BLT,           // mpSurface = destination, mpSource, mRect = destination rectangle (whole surface when null)
    SEV_GAMMARAMP,     // SetGammaRamp on the display
};

struct SStandinEvent
{
    EStandinEvent meKind;
    DWORD mnStage;
    DWORD mnState;
    DWORD mnValue;
    float mfZ;
    DWORD mnRects;
    int mnDraw;
    D3DMATRIX mMatrix;
    D3DVIEWPORT7 mViewport;
    D3DCLIPSTATUS mClipStatus;
    float mPlane[4];
    RECT mRect;
    IDirectDrawSurface7* mpSurface;  // identity only: may be released since
    IDirectDrawSurface7* mpSource;
};

// A draw call with its vertices copied: interleaved in the order of the FVF
// (strided and vertex-buffer draws are gathered into the same layout).
struct SStandinDraw
{
    D3DPRIMITIVETYPE meType;
    DWORD mnFVF;
    DWORD mnFlags;
    DWORD mnVertices;
    DWORD mnStride;  // bytes per vertex, fStandinFVFSize(mnFVF)
    bool mbIndexed;
    bool mbStrided;
    bool mbVertexBuffer;
    bool mbRejected;  // refused by the device (index out of range, bad stream): nothing drawn
    TStandinVector<BYTE> mVertexData;
    TStandinVector<WORD> mIndices;
    IDirectDrawSurface7* mpTextures[8];  // bound at the draw

    const float* mfVertex(DWORD n) const { return reinterpret_cast<const float*>(&mVertexData[n * mnStride]); }
};

struct SStandinLog
{
    TStandinVector<SStandinEvent> mEvents;
    TStandinVector<SStandinDraw> mDraws;

    // State of the last device created: set by its calls, defaults at CreateDevice.
    DWORD mnRenderStates[256];
    DWORD mnStageStates[8][32];
    D3DMATRIX mTransforms[32];
    D3DVIEWPORT7 mViewport;
    D3DCLIPSTATUS mClipStatus;
    IDirectDrawSurface7* mpTextures[8];
    bool mbInScene;

    int mfCount(EStandinEvent eKind) const;
    // The value of the last SetRenderState of eState in the log, or -1 when none.
    long long mfLastRenderState(D3DRENDERSTATETYPE eState) const;
};

SStandinLog& fStandinLog();
void fStandinClearLog();

// --- objects ------------------------------------------------------------------
// Stand-in COM objects alive (reference count above zero), all kinds or one
// interface ("IDirectDrawSurface7", "IDirectDraw7", ...).
int fStandinLiveObjects(const char* szInterface = nullptr);
// The reference count of a stand-in object, without changing it.
ULONG fStandinRefCount(IUnknown* pObject);
// The memory and description of a stand-in surface (lpSurface, lPitch, size,
// format, caps), whether or not it is locked; false when not a live surface.
bool fStandinSurfaceDesc(IDirectDrawSurface7* pSurface, DDSURFACEDESC2* pDesc);

// Restores the default machine: one primary adapter (ids 0x1234 / 0x5678,
// which no adapter table knows; 32 MB video memory; windowed rendering; gamma
// control) with an RGB, a HAL and a TnLHal device, modes 640x480, 800x600 and
// 1024x768 at 16 and 32 bits, a 1024x768x32 desktop, depth formats of 16 bits,
// 24 bits and 32 bits with 8 of them stencil, texture formats 565, 1555, 4444,
// 8888 and X888; clears the log, failures and counts. Objects still alive are
// not freed (they stay counted as live).
void fStandinDDrawReset();

// fStandinDDrawReset and fStandinWin32Reset.
void fStandinReset();
