// The COM objects of the stand-in's DirectDraw 7 / Direct3D 7 machine.
#pragma once

#include <d3d.h>

#include "StandinAlloc.h"
#include "StandinDDraw.h"
#include "StandinObject.h"

// Declares the reference-counted objects through which a program drives the simulated DirectDraw
// and Direct3D. CDirectDraw stands at the root with its own adapter description, a video memory
// count and a list of its surfaces; surfaces point back to it until mfOwnerGone cuts that link.
// CDirect3D refers to a CDirectDraw, and vertex buffers and devices refer to a CDirect3D. A device
// draws into a CDDrawSurface and keeps the current render state, while the free functions at the
// end serve formats, events, vertices and matrices.
class CDDrawSurface;

// Holds its adapter by value, so edits to the machine's adapter list after creation do not reach
// an object that already exists.
class CDirectDraw final : public IDirectDraw7, public CStandinObject
{
public:
    explicit CDirectDraw(const SStandinAdapter& Adapter);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
    // Supplies AddRef and Release, which the COM interface leaves abstract. Without them this
    // final class could not be instantiated; the other classes here use the same macro for the
    // same reason.
    STANDIN_REFCOUNT_METHODS
    HRESULT STDMETHODCALLTYPE Compact() override;
    HRESULT STDMETHODCALLTYPE CreateClipper(DWORD, LPDIRECTDRAWCLIPPER*, IUnknown*) override;
    HRESULT STDMETHODCALLTYPE CreatePalette(DWORD, LPPALETTEENTRY, LPDIRECTDRAWPALETTE*, IUnknown*) override;
    HRESULT STDMETHODCALLTYPE CreateSurface(LPDDSURFACEDESC2, LPDIRECTDRAWSURFACE7*, IUnknown*) override;
    HRESULT STDMETHODCALLTYPE DuplicateSurface(LPDIRECTDRAWSURFACE7, LPDIRECTDRAWSURFACE7*) override;
    HRESULT STDMETHODCALLTYPE EnumDisplayModes(DWORD, LPDDSURFACEDESC2, LPVOID, LPDDENUMMODESCALLBACK2) override;
    HRESULT STDMETHODCALLTYPE EnumSurfaces(DWORD, LPDDSURFACEDESC2, LPVOID, LPDDENUMSURFACESCALLBACK7) override;
    HRESULT STDMETHODCALLTYPE FlipToGDISurface() override;
    HRESULT STDMETHODCALLTYPE GetCaps(LPDDCAPS, LPDDCAPS) override;
    HRESULT STDMETHODCALLTYPE GetDisplayMode(LPDDSURFACEDESC2) override;
    HRESULT STDMETHODCALLTYPE GetFourCCCodes(LPDWORD, LPDWORD) override;
    HRESULT STDMETHODCALLTYPE GetGDISurface(LPDIRECTDRAWSURFACE7*) override;
    HRESULT STDMETHODCALLTYPE GetMonitorFrequency(LPDWORD) override;
    HRESULT STDMETHODCALLTYPE GetScanLine(LPDWORD) override;
    HRESULT STDMETHODCALLTYPE GetVerticalBlankStatus(BOOL*) override;
    HRESULT STDMETHODCALLTYPE Initialize(GUID*) override;
    HRESULT STDMETHODCALLTYPE RestoreDisplayMode() override;
    HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND, DWORD) override;
    HRESULT STDMETHODCALLTYPE SetDisplayMode(DWORD, DWORD, DWORD, DWORD, DWORD) override;
    HRESULT STDMETHODCALLTYPE WaitForVerticalBlank(DWORD, HANDLE) override;
    HRESULT STDMETHODCALLTYPE GetAvailableVidMem(LPDDSCAPS2, LPDWORD, LPDWORD) override;
    HRESULT STDMETHODCALLTYPE GetSurfaceFromDC(HDC, LPDIRECTDRAWSURFACE7*) override;
    HRESULT STDMETHODCALLTYPE RestoreAllSurfaces() override;
    HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override;
    HRESULT STDMETHODCALLTYPE GetDeviceIdentifier(LPDDDEVICEIDENTIFIER2, DWORD) override;
    HRESULT STDMETHODCALLTYPE StartModeTest(LPSIZE, DWORD, DWORD) override;
    HRESULT STDMETHODCALLTYPE EvaluateMode(DWORD, DWORD*) override;

    // The reference points into this object, so it is good only while the DirectDraw object lives.
    const SStandinAdapter& mfAdapter() const { return mAdapter; }
    const SStandinD3DDevice* mfFindDevice(REFCLSID Type) const;
    DWORD mfVideoMemoryFree() const;
    // Takes video memory for a surface; false when it does not fit.
    bool mfTakeVideoMemory(DWORD nBytes);
    // The counterpart of mfTakeVideoMemory. It has to be given the same byte count that was taken,
    // and not after a take that returned false, or the running total drifts.
    void mfGiveVideoMemory(DWORD nBytes);
    // Enters the surface in the owner's list. The list holds plain pointers, so the surface has to
    // leave it through mfSurfaceDestroyed before its memory is gone.
    void mfSurfaceCreated(CDDrawSurface* pSurface);
    void mfSurfaceDestroyed(CDDrawSurface* pSurface);
    // Looks at this object's own flags, not at the machine's. Other cooperative flags may be set
    // alongside without changing the answer.
    bool mfHasExclusiveMode() const { return (mnCooperativeFlags & DDSCL_EXCLUSIVE) != 0; }

private:
    // Private, so outside code can neither delete the object nor place it on the stack; its life
    // ends through the reference count. The base class destructor is virtual, which lets the
    // object be destroyed through CStandinObject.
    ~CDirectDraw() override;
    bool mfFormatAllowed(const DDSURFACEDESC2& Desc) const;

    // A full copy with modes, devices and formats, not a reference to the machine's entry.
    SStandinAdapter mAdapter;
    // Zero until a cooperative level is set, so a new object does not have exclusive mode.
    DWORD mnCooperativeFlags = 0;
    HWND mhWnd = nullptr;
    // Kept per object, next to the flag of the same name in the machine, so one object's mode
    // change can be told from another's.
    bool mbModeChanged = false;
    // Running total in bytes, raised and lowered by the take and give methods. It must not exceed
    // what the adapter offers, which is why mfTakeVideoMemory can refuse.
    DWORD mnVideoMemoryUsed = 0;
    // Plain pointers, with no reference counting by the list itself. A surface knows its place
    // through mnOwnerIndex, so code that moves an entry must update the index of the surface it
    // moved.
    TStandinVector<CDDrawSurface*> mSurfaces;
};

// Its own state is a window handle; there is no member that stores clip rectangles.
class CDDrawClipper final : public IDirectDrawClipper, public CStandinObject
{
public:
    CDDrawClipper();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
    STANDIN_REFCOUNT_METHODS
    HRESULT STDMETHODCALLTYPE GetClipList(LPRECT, LPRGNDATA, LPDWORD) override;
    HRESULT STDMETHODCALLTYPE GetHWnd(HWND*) override;
    HRESULT STDMETHODCALLTYPE Initialize(LPDIRECTDRAW, DWORD) override;
    HRESULT STDMETHODCALLTYPE IsClipListChanged(BOOL*) override;
    HRESULT STDMETHODCALLTYPE SetClipList(LPRGNDATA, DWORD) override;
    HRESULT STDMETHODCALLTYPE SetHWnd(DWORD, HWND) override;

private:
    // Nothing to clean up: the handle names a window that belongs to someone else.
    ~CDDrawClipper() override = default;
    HWND mhWnd = nullptr;
};

// Gives access to gamma through a surface. It has no ramp member of its own; the ramp that
// fBuildDefaultMachine fills is part of the machine.
class CDDrawGammaControl final : public IDirectDrawGammaControl, public CStandinObject
{
public:
    explicit CDDrawGammaControl(IDirectDrawSurface7* pSurface);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
    STANDIN_REFCOUNT_METHODS
    HRESULT STDMETHODCALLTYPE GetGammaRamp(DWORD, LPDDGAMMARAMP) override;
    HRESULT STDMETHODCALLTYPE SetGammaRamp(DWORD, LPDDGAMMARAMP) override;

private:
    ~CDDrawGammaControl() override;
    // Held as the interface type, so this class works through the public surface methods and not
    // through CDDrawSurface internals.
    IDirectDrawSurface7* mpSurface;
};

// One class serves for primary surfaces, back buffers, textures and depth buffers; the caps and
// format in mDesc tell them apart. Related surfaces are joined in two ways: attachments lead to
// depth buffers and mip levels, and the flipping chain lists the buffers that take turns on
// screen.
class CDDrawSurface final : public IDirectDrawSurface7, public CStandinObject
{
public:
    // Desc is complete (caps, size, pitch, format); the memory is allocated here.
    CDDrawSurface(CDirectDraw* pOwner, const DDSURFACEDESC2& Desc, bool bVideoMemory);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
    STANDIN_REFCOUNT_METHODS
    HRESULT STDMETHODCALLTYPE AddAttachedSurface(LPDIRECTDRAWSURFACE7) override;
    HRESULT STDMETHODCALLTYPE AddOverlayDirtyRect(LPRECT) override;
    HRESULT STDMETHODCALLTYPE Blt(LPRECT, LPDIRECTDRAWSURFACE7, LPRECT, DWORD, LPDDBLTFX) override;
    HRESULT STDMETHODCALLTYPE BltBatch(LPDDBLTBATCH, DWORD, DWORD) override;
    HRESULT STDMETHODCALLTYPE BltFast(DWORD, DWORD, LPDIRECTDRAWSURFACE7, LPRECT, DWORD) override;
    HRESULT STDMETHODCALLTYPE DeleteAttachedSurface(DWORD, LPDIRECTDRAWSURFACE7) override;
    HRESULT STDMETHODCALLTYPE EnumAttachedSurfaces(LPVOID, LPDDENUMSURFACESCALLBACK7) override;
    HRESULT STDMETHODCALLTYPE EnumOverlayZOrders(DWORD, LPVOID, LPDDENUMSURFACESCALLBACK7) override;
    // In DirectDraw a flip exchanges the memory behind the surfaces while the interface pointers
    // stay put, so a program keeps drawing through the same back buffer pointer.
    HRESULT STDMETHODCALLTYPE Flip(LPDIRECTDRAWSURFACE7, DWORD) override;
    // Under COM rules the caller owns the returned reference and must release it. mfAttachedZ is
    // the internal route to an attached depth buffer and hands back the class itself.
    HRESULT STDMETHODCALLTYPE GetAttachedSurface(LPDDSCAPS2, LPDIRECTDRAWSURFACE7*) override;
    HRESULT STDMETHODCALLTYPE GetBltStatus(DWORD) override;
    HRESULT STDMETHODCALLTYPE GetCaps(LPDDSCAPS2) override;
    HRESULT STDMETHODCALLTYPE GetClipper(LPDIRECTDRAWCLIPPER*) override;
    HRESULT STDMETHODCALLTYPE GetColorKey(DWORD, LPDDCOLORKEY) override;
    HRESULT STDMETHODCALLTYPE GetDC(HDC*) override;
    HRESULT STDMETHODCALLTYPE GetFlipStatus(DWORD) override;
    HRESULT STDMETHODCALLTYPE GetOverlayPosition(LPLONG, LPLONG) override;
    HRESULT STDMETHODCALLTYPE GetPalette(LPDIRECTDRAWPALETTE*) override;
    HRESULT STDMETHODCALLTYPE GetPixelFormat(LPDDPIXELFORMAT) override;
    HRESULT STDMETHODCALLTYPE GetSurfaceDesc(LPDDSURFACEDESC2) override;
    HRESULT STDMETHODCALLTYPE Initialize(LPDIRECTDRAW, LPDDSURFACEDESC2) override;
    HRESULT STDMETHODCALLTYPE IsLost() override;
    // Callers must step from row to row by the lPitch they get back, not by width times pixel
    // size, since a surface may have padding at the end of its rows.
    HRESULT STDMETHODCALLTYPE Lock(LPRECT, LPDDSURFACEDESC2, DWORD, HANDLE) override;
    HRESULT STDMETHODCALLTYPE ReleaseDC(HDC) override;
    HRESULT STDMETHODCALLTYPE Restore() override;
    HRESULT STDMETHODCALLTYPE SetClipper(LPDIRECTDRAWCLIPPER) override;
    HRESULT STDMETHODCALLTYPE SetColorKey(DWORD, LPDDCOLORKEY) override;
    HRESULT STDMETHODCALLTYPE SetOverlayPosition(LONG, LONG) override;
    HRESULT STDMETHODCALLTYPE SetPalette(LPDIRECTDRAWPALETTE) override;
    HRESULT STDMETHODCALLTYPE Unlock(LPRECT) override;
    HRESULT STDMETHODCALLTYPE UpdateOverlay(LPRECT, LPDIRECTDRAWSURFACE7, LPRECT, DWORD, LPDDOVERLAYFX) override;
    HRESULT STDMETHODCALLTYPE UpdateOverlayDisplay(DWORD) override;
    HRESULT STDMETHODCALLTYPE UpdateOverlayZOrder(DWORD, LPDIRECTDRAWSURFACE7) override;
    HRESULT STDMETHODCALLTYPE GetDDInterface(LPVOID*) override;
    HRESULT STDMETHODCALLTYPE PageLock(DWORD) override;
    HRESULT STDMETHODCALLTYPE PageUnlock(DWORD) override;
    HRESULT STDMETHODCALLTYPE SetSurfaceDesc(LPDDSURFACEDESC2, DWORD) override;
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID, LPVOID, DWORD, DWORD) override;
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID, LPVOID, LPDWORD) override;
    HRESULT STDMETHODCALLTYPE FreePrivateData(REFGUID) override;
    HRESULT STDMETHODCALLTYPE GetUniquenessValue(LPDWORD) override;
    HRESULT STDMETHODCALLTYPE ChangeUniquenessValue() override;
    HRESULT STDMETHODCALLTYPE SetPriority(DWORD) override;
    HRESULT STDMETHODCALLTYPE GetPriority(LPDWORD) override;
    HRESULT STDMETHODCALLTYPE SetLOD(DWORD) override;
    HRESULT STDMETHODCALLTYPE GetLOD(LPDWORD) override;

    const DDSURFACEDESC2& mfDesc() const { return mDesc; }
    // Returns the pixels whether or not the surface is locked; internal code that cares has to ask
    // mfIsLocked itself. The surface keeps ownership of the memory.
    BYTE* mfMemory() const { return mpMemory; }
    DWORD mfBytesPerPixel() const;
    bool mfIsLocked() const { return mbLocked; }
    CDDrawSurface* mfAttachedZ() const;
    // The next level of a mip chain, or null at its last level.
    CDDrawSurface* mfNextMipLevel() const;
    // Attaches a surface made with this one (back buffers, mip levels); this
    // surface holds the attached one's first reference.
    void mfAttachImplicit(CDDrawSurface* pSurface);
    // The flipping chain, front first (primary surfaces).
    void mfSetFlipChain(const TStandinVector<CDDrawSurface*>& Chain) { mFlipChain = Chain; }
    // Called when the DirectDraw object goes away before the surface. From then on mpOwner is
    // null, so code that uses it has to test it first.
    void mfOwnerGone() { mpOwner = nullptr; }
    // Place in the owner's list of surfaces.
    size_t mnOwnerIndex = 0;
    // Fills a rectangle (whole surface when null) with a raw pixel value.
    void mfFill(const RECT* pRect, DWORD nPixel);

private:
    ~CDDrawSurface() override;
    // By Win32 convention right and bottom lie one past the last pixel, so {0, 0, 640, 480} covers
    // a 640x480 surface exactly.
    bool mfRectInside(const RECT& Rect) const;

    // Null after mfOwnerGone, because a surface can outlive the object that made it.
    CDirectDraw* mpOwner;
    // A copy made for this surface, so the caller's description need not stay alive.
    DDSURFACEDESC2 mDesc;
    BYTE* mpMemory = nullptr;
    // Size of the pixel memory, kept so that the same amount can be handed back to the owner when
    // the surface goes.
    DWORD mnBytes = 0;
    // Has no default, so the constructor must set it. It records whether the pixels count against
    // the owner's video memory.
    bool mbVideoMemory;
    // A flag and not a counter, so it cannot represent nested locks.
    bool mbLocked = false;
    // Pairs an attached surface with how it came to be there. Implicit ones were made together
    // with this surface and carry their first reference, so they must be told apart from those a
    // program attached itself.
    struct SAttached
    {
        CDDrawSurface* mpSurface;
        bool mbImplicit;
    };
    TStandinVector<SAttached> mAttached;
    // Holds plain pointers and is replaced as a whole by mfSetFlipChain. It stays empty for
    // surfaces that are not given a chain.
    TStandinVector<CDDrawSurface*> mFlipChain;
    IDirectDrawClipper* mpClipper = nullptr;
    DDCOLORKEY mColorKeys[4] = {};
    DWORD mnPriority = 0;
    DWORD mnLod = 0;
    // Starts at 1 because DirectDraw reserves 0 for a surface whose state is indeterminate.
    DWORD mnUniqueness = 1;
};

// The Direct3D side of a DirectDraw object, kept as a separate object with a reference count of
// its own. It passes on the DirectDraw object it was made from, which is where the adapter and its
// list of devices are found.
class CDirect3D final : public IDirect3D7, public CStandinObject
{
public:
    explicit CDirect3D(CDirectDraw* pDirectDraw);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
    STANDIN_REFCOUNT_METHODS
    HRESULT STDMETHODCALLTYPE EnumDevices(LPD3DENUMDEVICESCALLBACK7, LPVOID) override;
    // The surface argument becomes the first render target; SetRenderTarget can replace it later.
    HRESULT STDMETHODCALLTYPE CreateDevice(REFCLSID, LPDIRECTDRAWSURFACE7, LPDIRECT3DDEVICE7*) override;
    HRESULT STDMETHODCALLTYPE CreateVertexBuffer(LPD3DVERTEXBUFFERDESC, LPDIRECT3DVERTEXBUFFER7*, DWORD) override;
    HRESULT STDMETHODCALLTYPE EnumZBufferFormats(REFCLSID, LPD3DENUMPIXELFORMATSCALLBACK, LPVOID) override;
    HRESULT STDMETHODCALLTYPE EvictManagedTextures() override;

    // Returns the pointer without adding a reference, so callers must not release it or keep it
    // longer than this object.
    CDirectDraw* mfDirectDraw() const { return mpDirectDraw; }

private:
    ~CDirect3D() override;
    CDirectDraw* mpDirectDraw;
};

// A block of vertices in a single vertex format. The stride is stored next to the description, so
// draws need not work it out from the format each time.
class CD3DVertexBuffer final : public IDirect3DVertexBuffer7, public CStandinObject
{
public:
    CD3DVertexBuffer(CDirect3D* pDirect3D, const D3DVERTEXBUFFERDESC& Desc);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
    STANDIN_REFCOUNT_METHODS
    HRESULT STDMETHODCALLTYPE Lock(DWORD, LPVOID*, LPDWORD) override;
    HRESULT STDMETHODCALLTYPE Unlock() override;
    // The device argument supplies the transforms and viewport, because a vertex buffer has none.
    // This is the use for CD3DDevice's mfTransform, mfViewport and mfAddToClipStatus.
    HRESULT STDMETHODCALLTYPE ProcessVertices(DWORD, DWORD, DWORD, LPDIRECT3DVERTEXBUFFER7, DWORD, LPDIRECT3DDEVICE7,
                                              DWORD) override;
    HRESULT STDMETHODCALLTYPE GetVertexBufferDesc(LPD3DVERTEXBUFFERDESC) override;
    HRESULT STDMETHODCALLTYPE Optimize(LPDIRECT3DDEVICE7, DWORD) override;
    HRESULT STDMETHODCALLTYPE ProcessVerticesStrided(DWORD, DWORD, DWORD, LPD3DDRAWPRIMITIVESTRIDEDDATA, DWORD,
                                                     LPDIRECT3DDEVICE7, DWORD) override;

    const D3DVERTEXBUFFERDESC& mfDesc() const { return mDesc; }
    // Does not check the lock. Vertex i starts at this address plus i * mfStride().
    BYTE* mfMemory() const { return mpMemory; }
    DWORD mfStride() const { return mnStride; }
    bool mfIsLocked() const { return mbLocked; }

private:
    ~CD3DVertexBuffer() override;
    CDirect3D* mpDirect3D;
    D3DVERTEXBUFFERDESC mDesc;
    // Bytes per vertex, following from the vertex format: position, normal and one pair of texture
    // coordinates take 12 + 12 + 8 = 32. Members are initialised in the order declared, so the
    // stride is ready when mpMemory is set.
    DWORD mnStride;
    BYTE* mpMemory;
    // Lets a draw or a second lock find out that a program still has the vertices open.
    bool mbLocked = false;
};

// Keeps the complete current state of one rendering device: render and stage states, transforms,
// lights, material, clip planes and textures. The log has state fields of its own for several of
// these, so the two must not be mistaken for one store.
class CD3DDevice final : public IDirect3DDevice7, public CStandinObject
{
public:
    // The device description arrives as a constant reference; the caps are kept by value in mCaps.
    CD3DDevice(CDirect3D* pDirect3D, CDDrawSurface* pTarget, const SStandinD3DDevice& Device);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
    STANDIN_REFCOUNT_METHODS
    HRESULT STDMETHODCALLTYPE GetCaps(LPD3DDEVICEDESC7) override;
    HRESULT STDMETHODCALLTYPE EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK, LPVOID) override;
    HRESULT STDMETHODCALLTYPE BeginScene() override;
    HRESULT STDMETHODCALLTYPE EndScene() override;
    HRESULT STDMETHODCALLTYPE GetDirect3D(LPDIRECT3D7*) override;
    HRESULT STDMETHODCALLTYPE SetRenderTarget(LPDIRECTDRAWSURFACE7, DWORD) override;
    HRESULT STDMETHODCALLTYPE GetRenderTarget(LPDIRECTDRAWSURFACE7*) override;
    HRESULT STDMETHODCALLTYPE Clear(DWORD, LPD3DRECT, DWORD, D3DCOLOR, D3DVALUE, DWORD) override;
    HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE, LPD3DMATRIX) override;
    HRESULT STDMETHODCALLTYPE GetTransform(D3DTRANSFORMSTATETYPE, LPD3DMATRIX) override;
    HRESULT STDMETHODCALLTYPE SetViewport(LPD3DVIEWPORT7) override;
    HRESULT STDMETHODCALLTYPE MultiplyTransform(D3DTRANSFORMSTATETYPE, LPD3DMATRIX) override;
    HRESULT STDMETHODCALLTYPE GetViewport(LPD3DVIEWPORT7) override;
    HRESULT STDMETHODCALLTYPE SetMaterial(LPD3DMATERIAL7) override;
    HRESULT STDMETHODCALLTYPE GetMaterial(LPD3DMATERIAL7) override;
    HRESULT STDMETHODCALLTYPE SetLight(DWORD, LPD3DLIGHT7) override;
    HRESULT STDMETHODCALLTYPE GetLight(DWORD, LPD3DLIGHT7) override;
    HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE, DWORD) override;
    HRESULT STDMETHODCALLTYPE GetRenderState(D3DRENDERSTATETYPE, LPDWORD) override;
    HRESULT STDMETHODCALLTYPE BeginStateBlock() override;
    HRESULT STDMETHODCALLTYPE EndStateBlock(LPDWORD) override;
    HRESULT STDMETHODCALLTYPE PreLoad(LPDIRECTDRAWSURFACE7) override;
    HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE, DWORD, LPVOID, DWORD, DWORD) override;
    // Indices are 16-bit words, so a single call can address at most 65536 vertices.
    HRESULT STDMETHODCALLTYPE DrawIndexedPrimitive(D3DPRIMITIVETYPE, DWORD, LPVOID, DWORD, LPWORD, DWORD,
                                                   DWORD) override;
    HRESULT STDMETHODCALLTYPE SetClipStatus(LPD3DCLIPSTATUS) override;
    HRESULT STDMETHODCALLTYPE GetClipStatus(LPD3DCLIPSTATUS) override;
    // Strided data has a separate stream for each vertex component. fStandinGatherStrided turns
    // such streams into the interleaved layout that the other draw calls take directly.
    HRESULT STDMETHODCALLTYPE DrawPrimitiveStrided(D3DPRIMITIVETYPE, DWORD, LPD3DDRAWPRIMITIVESTRIDEDDATA, DWORD,
                                                   DWORD) override;
    HRESULT STDMETHODCALLTYPE DrawIndexedPrimitiveStrided(D3DPRIMITIVETYPE, DWORD, LPD3DDRAWPRIMITIVESTRIDEDDATA, DWORD,
                                                          LPWORD, DWORD, DWORD) override;
    HRESULT STDMETHODCALLTYPE DrawPrimitiveVB(D3DPRIMITIVETYPE, LPDIRECT3DVERTEXBUFFER7, DWORD, DWORD, DWORD) override;
    HRESULT STDMETHODCALLTYPE DrawIndexedPrimitiveVB(D3DPRIMITIVETYPE, LPDIRECT3DVERTEXBUFFER7, DWORD, DWORD, LPWORD,
                                                     DWORD, DWORD) override;
    HRESULT STDMETHODCALLTYPE ComputeSphereVisibility(LPD3DVECTOR, LPD3DVALUE, DWORD, DWORD, LPDWORD) override;
    HRESULT STDMETHODCALLTYPE GetTexture(DWORD, LPDIRECTDRAWSURFACE7*) override;
    HRESULT STDMETHODCALLTYPE SetTexture(DWORD, LPDIRECTDRAWSURFACE7) override;
    HRESULT STDMETHODCALLTYPE GetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, LPDWORD) override;
    HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD) override;
    HRESULT STDMETHODCALLTYPE ValidateDevice(LPDWORD) override;
    HRESULT STDMETHODCALLTYPE ApplyStateBlock(DWORD) override;
    HRESULT STDMETHODCALLTYPE CaptureStateBlock(DWORD) override;
    HRESULT STDMETHODCALLTYPE DeleteStateBlock(DWORD) override;
    HRESULT STDMETHODCALLTYPE CreateStateBlock(D3DSTATEBLOCKTYPE, LPDWORD) override;
    HRESULT STDMETHODCALLTYPE Load(LPDIRECTDRAWSURFACE7, LPPOINT, LPDIRECTDRAWSURFACE7, LPRECT, DWORD) override;
    HRESULT STDMETHODCALLTYPE LightEnable(DWORD, BOOL) override;
    HRESULT STDMETHODCALLTYPE GetLightEnable(DWORD, BOOL*) override;
    HRESULT STDMETHODCALLTYPE SetClipPlane(DWORD, D3DVALUE*) override;
    HRESULT STDMETHODCALLTYPE GetClipPlane(DWORD, D3DVALUE*) override;
    HRESULT STDMETHODCALLTYPE GetInfo(DWORD, LPVOID, DWORD) override;

    const D3DVIEWPORT7& mfViewport() const { return mViewport; }
    // Indexes the array without a range check, so the caller must pass a valid transform state.
    // The highest one in Direct3D 7 is the texture stage 7 matrix at 23, well inside the 32 slots.
    const D3DMATRIX& mfTransform(D3DTRANSFORMSTATETYPE eState) const { return mTransforms[eState]; }
    // Grows the clip status by screen-space vertices and their clip codes.
    void mfAddToClipStatus(float x, float y, float z, DWORD nClipCodes);

private:
    ~CD3DDevice() override;
    // Takes the result as an argument and returns one, so a draw method can end with this call and
    // a refused draw can be recorded along with its error.
    HRESULT mfRecordDraw(SStandinDraw& Draw, HRESULT nResult);
    // Const, so checking a draw cannot alter the device. Keeping it apart from mfRecordDraw lets
    // the different draw methods share the same rules.
    HRESULT mfCheckDraw(D3DPRIMITIVETYPE eType, DWORD nFVF) const;

    CDirect3D* mpDirect3D;
    CDDrawSurface* mpTarget;
    D3DDEVICEDESC7 mCaps;
    TStandinVector<DDPIXELFORMAT> mTextureFormats;
    // Indexed by the render state number, so a state must be below 256 before it is used here.
    // These arrays have no initialisers, unlike mpTextures, and rely on the constructor to fill
    // them.
    DWORD mnRenderStates[256];
    // First index is the texture stage, second the stage state; both need a range check before
    // use.
    DWORD mnStageStates[8][32];
    D3DMATRIX mTransforms[32];
    D3DVIEWPORT7 mViewport;
    D3DCLIPSTATUS mClipStatus;
    // One slot per stage, matching the eight blend stages a hardware device reports. Null means
    // that no texture is bound to the stage.
    CDDrawSurface* mpTextures[8] = {};
    D3DMATERIAL7 mMaterial = {};
    // Programs choose light numbers freely, so lights are stored as a list of entries with their
    // number. Lights 0 and 1000 then take two entries instead of 1001 slots.
    struct SLight
    {
        DWORD mnIndex;
        D3DLIGHT7 mLight;
        BOOL mbEnabled;
    };
    TStandinVector<SLight> mLights;
    // One row per plane with the four coefficients of its equation, zeroed at the start. There is
    // room for more planes than the six that fStandinDevice reports.
    float mClipPlanes[32][4] = {};
    // Tracks whether a BeginScene is still waiting for its EndScene.
    bool mbInScene = false;
    // Handles are counted from 1, which leaves 0 free to mean no state block.
    DWORD mnNextStateBlock = 1;
};

// --- machine helpers ----------------------------------------------------------
// Bytes per pixel of a non-compressed format, 0 for FourCC formats.
DWORD fStandinBytesPerPixel(const DDPIXELFORMAT& Format);
// Ignores fields that do not affect the pixel layout, so it suits matching a requested format
// against an adapter's list where a bytewise comparison would be too strict.
bool fStandinSameFormat(const DDPIXELFORMAT& a, const DDPIXELFORMAT& b);
// Pairs with fStandinEvent: get a blank event, fill in the fields that apply, then add it. Events
// keep the order in which they are added, and the log's searches depend on that.
void fStandinAddEvent(const SStandinEvent& Event);
SStandinEvent fStandinEvent(EStandinEvent eKind);
// Copies nVertices vertices of format nFVF from strided streams into an
// interleaved buffer; false when a stream the format needs is missing.
bool fStandinGatherStrided(DWORD nFVF, const D3DDRAWPRIMITIVESTRIDEDDATA& Data, DWORD nVertices,
                           TStandinVector<BYTE>& Out);
// Matrix products depend on the order of the arguments. Direct3D multiplies row vectors from the
// left, so in a product the transform applied first stands on the left.
D3DMATRIX fStandinMultiply(const D3DMATRIX& a, const D3DMATRIX& b);
// Returns a fresh matrix by value, so callers may change it freely. The log's transforms start
// from it on a reset.
D3DMATRIX fStandinIdentity();
// Converts an A8R8G8B8 colour to a pixel of the format.
DWORD fStandinPackColor(const DDPIXELFORMAT& Format, D3DCOLOR nColor);
