// IDirectDraw7 of the stand-in.
#include <cstring>

#include "DDrawObjects.h"
#include "StandinFaults.h"

namespace
{
// Implements display modes, cooperative levels and surface creation for one adapter description,
// and keeps account of the video memory used and of the surfaces alive. Mode and cooperative state
// exist twice, in this object and in the shared machine state; the setters write both, and the
// destructor undoes what this object set. SetCooperativeLevel has to come before CreateSurface,
// and exclusive mode before SetDisplayMode or a flip chain. CreateSurface first plans every
// surface of a request as a description, then reserves memory for their sum, and only then creates
// and links the objects.
LONG fPitch(DWORD nWidth, DWORD nBytesPerPixel)
{
    DWORD nRow = nWidth * nBytesPerPixel;
    // Rows are rounded up to 4 bytes before the machine's padding is added: 101 pixels of 2 bytes
    // are 202 bytes, rounded to 204. Code that walks a surface must therefore step by the pitch,
    // not by width times pixel size.
    return static_cast<LONG>(((nRow + 3) & ~3u) + static_cast<DWORD>(fStandinMachine().mnPitchPadding));
}

// Row layout of a surface: pitch and rows of memory (FourCC formats in 4x4 blocks).
void fLayout(DDSURFACEDESC2& Desc, DWORD* pnRows)
{
    const DDPIXELFORMAT& Format = Desc.ddpfPixelFormat;
    if (Format.dwFlags & DDPF_FOURCC)
    {
        DWORD nBlockBytes = Format.dwFourCC == 0x31545844 /* DXT1 */ ? 8 : 16;
        // Partial blocks count as whole ones, so a 10 x 10 DXT1 surface is 3 blocks wide with a
        // pitch of 24 and has 3 rows, 72 bytes in all. Here the pitch spans a row of blocks, not
        // of pixels, and even a 1 x 1 mip level takes a full block.
        DWORD nBlocksWide = (Desc.dwWidth + 3) / 4;
        Desc.lPitch = static_cast<LONG>(nBlocksWide * nBlockBytes);
        *pnRows = (Desc.dwHeight + 3) / 4;
        return;
    }
    Desc.lPitch = fPitch(Desc.dwWidth, fStandinBytesPerPixel(Format));
    *pnRows = Desc.dwHeight;
}

// System memory and managed textures are not video memory; a request that names no placement is.
bool fInVideoMemory(const DDSCAPS2& Caps)
{
    if (Caps.dwCaps & DDSCAPS_SYSTEMMEMORY)
        return false;
    if (Caps.dwCaps2 & (DDSCAPS2_TEXTUREMANAGE | DDSCAPS2_D3DTEXTUREMANAGE))
        return false;
    return true;
}
}  // namespace

CDirectDraw::CDirectDraw(const SStandinAdapter& Adapter)
    : CStandinObject("IDirectDraw7", static_cast<IDirectDraw7*>(this)), mAdapter(Adapter)
{
}

CDirectDraw::~CDirectDraw()
{
    // The surfaces were built with a pointer to this object, so those still listed are told that
    // it is going away. The handler must not lead back to mfSurfaceDestroyed, which would change
    // the vector while it is walked.
    for (CDDrawSurface* pSurface : mSurfaces)
        pSurface->mfOwnerGone();
    SStandinMachine& Machine = fStandinMachine();
    // The desktop mode comes back only if this object changed the mode, so destroying an object
    // that never did leaves the current mode alone.
    if (mbModeChanged)
    {
        Machine.mCurrentMode = Machine.mDesktopMode;
        Machine.mbModeChanged = false;
    }
    if (mnCooperativeFlags)
    {
        Machine.mnCooperativeFlags = 0;
        Machine.mhCooperativeWnd = nullptr;
    }
}

HRESULT CDirectDraw::QueryInterface(REFIID riid, void** ppvObject)
{
    STANDIN_CALL("IDirectDraw7::QueryInterface");
    if (!ppvObject)
        return DDERR_INVALIDPARAMS;
    *ppvObject = nullptr;
    if (riid == IID_IDirectDraw7 || riid == IID_IUnknown)
    {
        mfAddRef();
        *ppvObject = static_cast<IDirectDraw7*>(this);
        return DD_OK;
    }
    // Every query builds a new Direct3D object on top of this one, so two queries give two
    // different pointers.
    if (riid == IID_IDirect3D7)
    {
        *ppvObject = static_cast<IDirect3D7*>(new CDirect3D(this));
        return DD_OK;
    }
    return E_NOINTERFACE;
}

HRESULT CDirectDraw::Compact()
{
    STANDIN_CALL("IDirectDraw7::Compact");
    return DD_OK;
}

HRESULT CDirectDraw::CreateClipper(DWORD, LPDIRECTDRAWCLIPPER* ppClipper, IUnknown* pOuter)
{
    STANDIN_CALL("IDirectDraw7::CreateClipper");
    if (!ppClipper)
        return DDERR_INVALIDPARAMS;
    *ppClipper = nullptr;
    if (pOuter)
        return CLASS_E_NOAGGREGATION;
    *ppClipper = new CDDrawClipper();
    return DD_OK;
}

HRESULT CDirectDraw::CreatePalette(DWORD, LPPALETTEENTRY, LPDIRECTDRAWPALETTE* ppPalette, IUnknown*)
{
    STANDIN_CALL("IDirectDraw7::CreatePalette");
    if (ppPalette)
        *ppPalette = nullptr;
    return DDERR_UNSUPPORTED;
}

// Judges a format by the surface's role, and the depth test comes first, so a surface with both
// the Z-buffer and texture caps is judged as a depth buffer. Textures must match the adapter's
// list. Other surfaces may use the display format or an RGB format with a known pixel size.
bool CDirectDraw::mfFormatAllowed(const DDSURFACEDESC2& Desc) const
{
    const DDPIXELFORMAT& Format = Desc.ddpfPixelFormat;
    if (Desc.ddsCaps.dwCaps & DDSCAPS_ZBUFFER)
    {
        // The formats of all the adapter's devices count, since a surface description does not say
        // which device will render with it. Only the depth and stencil bit counts are compared,
        // not the masks.
        for (const SStandinD3DDevice& Device : mAdapter.mDevices)
            for (const DDPIXELFORMAT& ZFormat : Device.mZBufferFormats)
                if ((Format.dwFlags & DDPF_ZBUFFER) && Format.dwZBufferBitDepth == ZFormat.dwZBufferBitDepth &&
                    Format.dwStencilBitDepth == ZFormat.dwStencilBitDepth)
                    return true;
        return false;
    }
    if (Desc.ddsCaps.dwCaps & DDSCAPS_TEXTURE)
    {
        for (const DDPIXELFORMAT& TextureFormat : mAdapter.mTextureFormats)
            if (fStandinSameFormat(Format, TextureFormat))
                return true;
        return false;
    }
    return fStandinSameFormat(Format, fStandinMachine().mCurrentMode.ddpfPixelFormat) ||
           ((Format.dwFlags & DDPF_RGB) && fStandinBytesPerPixel(Format) > 0);
}

HRESULT CDirectDraw::CreateSurface(LPDDSURFACEDESC2 pDesc, LPDIRECTDRAWSURFACE7* ppSurface, IUnknown* pOuter)
{
    STANDIN_CALL("IDirectDraw7::CreateSurface");
    if (!ppSurface || !pDesc || pDesc->dwSize != sizeof(DDSURFACEDESC2) || !(pDesc->dwFlags & DDSD_CAPS))
        return DDERR_INVALIDPARAMS;
    *ppSurface = nullptr;
    if (pOuter)
        return CLASS_E_NOAGGREGATION;
    if (!mnCooperativeFlags)
        return DDERR_NOCOOPERATIVELEVELSET;

    // The description is built from zero and takes over only the caps; further fields are copied
    // after they have been checked. The flags already announce the pitch, which fLayout fills in
    // later.
    DDSURFACEDESC2 Desc;
    std::memset(&Desc, 0, sizeof(Desc));
    Desc.dwSize = sizeof(Desc);
    Desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
    Desc.ddsCaps = pDesc->ddsCaps;
    const DDSURFACEDESC2& Mode = fStandinMachine().mCurrentMode;
    DWORD nCaps = Desc.ddsCaps.dwCaps;
    DWORD nBackBuffers = 0;
    if (nCaps & DDSCAPS_PRIMARYSURFACE)
    {
        // Each DirectDraw object can have one primary surface at a time, found by its caps in the
        // list of living surfaces.
        for (CDDrawSurface* pSurface : mSurfaces)
            if (pSurface->mfDesc().ddsCaps.dwCaps & DDSCAPS_PRIMARYSURFACE)
                return DDERR_PRIMARYSURFACEALREADYEXISTS;
        // The primary surface takes its size and format from the current display mode, so a
        // request that states them is refused.
        if (pDesc->dwFlags & (DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT))
            return DDERR_INVALIDPARAMS;
        // A flipping primary needs exclusive mode, the COMPLEX cap and at least one back buffer.
        // Without the FLIP cap any back buffer count is ignored and nBackBuffers stays 0.
        if (nCaps & DDSCAPS_FLIP)
        {
            if (!mfHasExclusiveMode())
                return DDERR_NOEXCLUSIVEMODE;
            if (!(nCaps & DDSCAPS_COMPLEX) || !(pDesc->dwFlags & DDSD_BACKBUFFERCOUNT) ||
                pDesc->dwBackBufferCount == 0)
                return DDERR_INVALIDCAPS;
            nBackBuffers = pDesc->dwBackBufferCount;
        }
        Desc.dwWidth = Mode.dwWidth;
        Desc.dwHeight = Mode.dwHeight;
        Desc.ddpfPixelFormat = Mode.ddpfPixelFormat;
        Desc.ddsCaps.dwCaps |= DDSCAPS_VISIBLE | (nBackBuffers ? DDSCAPS_FRONTBUFFER : 0);
    }
    else
    {
        // Both sides must be given and lie in 1 to 16384. At 4 bytes a pixel the largest surface
        // takes 1,073,741,824 bytes before padding, so its size still fits in a DWORD.
        if ((pDesc->dwFlags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT) || !pDesc->dwWidth ||
            !pDesc->dwHeight || pDesc->dwWidth > 16384 || pDesc->dwHeight > 16384)
            return DDERR_INVALIDPARAMS;
        Desc.dwWidth = pDesc->dwWidth;
        Desc.dwHeight = pDesc->dwHeight;
        // A surface without a stated format gets that of the display, except a Z buffer, which has
        // to name its depth.
        if (pDesc->dwFlags & DDSD_PIXELFORMAT)
        {
            if (pDesc->ddpfPixelFormat.dwSize != sizeof(DDPIXELFORMAT))
                return DDERR_INVALIDPIXELFORMAT;
            Desc.ddpfPixelFormat = pDesc->ddpfPixelFormat;
        }
        else if (nCaps & DDSCAPS_ZBUFFER)
            return DDERR_INVALIDPIXELFORMAT;
        else
            Desc.ddpfPixelFormat = Mode.ddpfPixelFormat;
        if (!mfFormatAllowed(Desc))
            return DDERR_INVALIDPIXELFORMAT;
    }

    // The surfaces of the request: the surface itself, then back buffers or mip levels.
    DWORD nLevels = 1;
    // A mip chain is made only when MIPMAP and COMPLEX are both set; a lone MIPMAP cap gives a
    // single level.
    if ((nCaps & DDSCAPS_MIPMAP) && (nCaps & DDSCAPS_COMPLEX))
    {
        DWORD nMax = 1;
        // Counts the levels down to 1 x 1, holding the shorter side at 1 once it gets there. For
        // 256 x 64 the longer side is halved 8 times, which gives 9 levels.
        for (DWORD w = Desc.dwWidth, h = Desc.dwHeight; w > 1 || h > 1; w = w > 1 ? w / 2 : 1, h = h > 1 ? h / 2 : 1)
            ++nMax;
        // A caller may ask for a shorter chain, but a count of 0 or one beyond the full chain is
        // an error and is not clamped.
        nLevels = (pDesc->dwFlags & DDSD_MIPMAPCOUNT) ? pDesc->dwMipMapCount : nMax;
        if (nLevels == 0 || nLevels > nMax)
            return DDERR_INVALIDPARAMS;
        Desc.dwFlags |= DDSD_MIPMAPCOUNT;
    }
    // Decides whether the request is charged to the video memory account. A primary without back
    // buffers is not charged, though its caps below still report video memory; in a flip chain the
    // front buffer is charged along with the back buffers.
    bool bVideo = fInVideoMemory(Desc.ddsCaps) && (nBackBuffers || !(nCaps & DDSCAPS_PRIMARYSURFACE));
    // The placement caps of the caller are replaced by the decision, so the surface reports where
    // it was placed and not what was asked for.
    Desc.ddsCaps.dwCaps &= ~(DDSCAPS_SYSTEMMEMORY | DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM);
    Desc.ddsCaps.dwCaps |= bVideo ? (DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM)
                                  : ((nCaps & DDSCAPS_PRIMARYSURFACE) ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY);

    TStandinVector<DDSURFACEDESC2> Descs;
    DDSURFACEDESC2 Level = Desc;
    for (DWORD i = 0; i < nLevels; ++i)
    {
        // The count covers this level and those below it, so a chain of 9 carries 9, 8, down to 1.
        Level.dwMipMapCount = nLevels - i;
        if (i > 0)
        {
            // Level keeps its values from one pass to the next, so each halving builds on the
            // previous level. The floor of 1 keeps long, narrow textures from reaching a side of
            // 0.
            Level.dwWidth = Level.dwWidth > 1 ? Level.dwWidth / 2 : 1;
            Level.dwHeight = Level.dwHeight > 1 ? Level.dwHeight / 2 : 1;
            Level.ddsCaps.dwCaps2 |= DDSCAPS2_MIPMAPSUBLEVEL;
        }
        Descs.push_back(Level);
    }
    for (DWORD i = 0; i < nBackBuffers; ++i)
    {
        DDSURFACEDESC2 Back = Desc;
        // Back buffers share size and format with the front but must drop its caps, or the search
        // for an existing primary would match them too. Only the first one is marked BACKBUFFER.
        Back.ddsCaps.dwCaps &= ~(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FRONTBUFFER | DDSCAPS_VISIBLE);
        Back.ddsCaps.dwCaps |= i == 0 ? DDSCAPS_BACKBUFFER : 0;
        Descs.push_back(Back);
    }
    DWORD nBytes = 0;
    // The loop runs by reference because fLayout stores the pitch in each entry, and the surfaces
    // are later built from these entries. A 640 x 480 display at 2 bytes a pixel with one back
    // buffer needs 2 * 1280 * 480 = 1,228,800 bytes without padding.
    for (DDSURFACEDESC2& Each : Descs)
    {
        DWORD nRows = 0;
        fLayout(Each, &nRows);
        nBytes += static_cast<DWORD>(Each.lPitch) * nRows;
    }
    // Memory is reserved for the whole request before any object exists, so a failure has nothing
    // to undo and leaves the caller's pointer null.
    if (bVideo && !mfTakeVideoMemory(nBytes))
        return DDERR_OUTOFVIDEOMEMORY;

    TStandinVector<CDDrawSurface*> Made;
    for (const DDSURFACEDESC2& Each : Descs)
        Made.push_back(new CDDrawSurface(this, Each, bVideo));
    // Each surface is attached to the one before it, which forms a chain: front to first back
    // buffer to second, or each mip level to the next smaller one.
    for (size_t i = 1; i < Made.size(); ++i)
        Made[i - 1]->mfAttachImplicit(Made[i]);
    // Made[0] is the front buffer and the only surface handed to the caller; the others are
    // reached through it.
    if (nBackBuffers)
        Made[0]->mfSetFlipChain(Made);
    *ppSurface = Made[0];
    return DD_OK;
}

HRESULT CDirectDraw::DuplicateSurface(LPDIRECTDRAWSURFACE7, LPDIRECTDRAWSURFACE7* ppDuplicate)
{
    STANDIN_CALL("IDirectDraw7::DuplicateSurface");
    if (ppDuplicate)
        *ppDuplicate = nullptr;
    return DDERR_CANTDUPLICATE;
}

HRESULT CDirectDraw::EnumDisplayModes(DWORD, LPDDSURFACEDESC2 pFilter, LPVOID pContext,
                                      LPDDENUMMODESCALLBACK2 pCallback)
{
    STANDIN_CALL("IDirectDraw7::EnumDisplayModes");
    if (!pCallback || (pFilter && pFilter->dwSize != sizeof(DDSURFACEDESC2)))
        return DDERR_INVALIDPARAMS;
    for (const DDSURFACEDESC2& Mode : mAdapter.mDisplayModes)
    {
        if (pFilter)
        {
            // A filter field counts only if its flag is set. Of the pixel format just the bit
            // count is compared, so 16-bit modes with different colour masks all match.
            if ((pFilter->dwFlags & DDSD_WIDTH) && pFilter->dwWidth != Mode.dwWidth)
                continue;
            if ((pFilter->dwFlags & DDSD_HEIGHT) && pFilter->dwHeight != Mode.dwHeight)
                continue;
            if ((pFilter->dwFlags & DDSD_PIXELFORMAT) &&
                pFilter->ddpfPixelFormat.dwRGBBitCount != Mode.ddpfPixelFormat.dwRGBBitCount)
                continue;
        }
        // The callback gets a copy, so it cannot change the adapter's mode list. Cancelling ends
        // the enumeration but still returns DD_OK.
        DDSURFACEDESC2 Copy = Mode;
        if (pCallback(&Copy, pContext) == DDENUMRET_CANCEL)
            break;
    }
    return DD_OK;
}

HRESULT CDirectDraw::EnumSurfaces(DWORD, LPDDSURFACEDESC2, LPVOID, LPDDENUMSURFACESCALLBACK7)
{
    STANDIN_CALL("IDirectDraw7::EnumSurfaces");
    return DDERR_UNSUPPORTED;
}

HRESULT CDirectDraw::FlipToGDISurface()
{
    STANDIN_CALL("IDirectDraw7::FlipToGDISurface");
    return DD_OK;
}

HRESULT CDirectDraw::GetCaps(LPDDCAPS pDriverCaps, LPDDCAPS pEmulationCaps)
{
    STANDIN_CALL("IDirectDraw7::GetCaps");
    // Either structure may be left out but not both, and each one passed must carry its size.
    if ((!pDriverCaps && !pEmulationCaps) || (pDriverCaps && pDriverCaps->dwSize != sizeof(DDCAPS)) ||
        (pEmulationCaps && pEmulationCaps->dwSize != sizeof(DDCAPS)))
        return DDERR_INVALIDPARAMS;
    if (pDriverCaps)
    {
        *pDriverCaps = mAdapter.mHardwareCaps;
        // The free figure comes from this object's running account, so it shrinks as surfaces are
        // created, unlike the other caps.
        pDriverCaps->dwVidMemFree = mfVideoMemoryFree();
    }
    if (pEmulationCaps)
        *pEmulationCaps = mAdapter.mEmulationCaps;
    return DD_OK;
}

HRESULT CDirectDraw::GetDisplayMode(LPDDSURFACEDESC2 pDesc)
{
    STANDIN_CALL("IDirectDraw7::GetDisplayMode");
    if (!pDesc || pDesc->dwSize != sizeof(DDSURFACEDESC2))
        return DDERR_INVALIDPARAMS;
    *pDesc = fStandinMachine().mCurrentMode;
    return DD_OK;
}

HRESULT CDirectDraw::GetFourCCCodes(LPDWORD pnCodes, LPDWORD pCodes)
{
    STANDIN_CALL("IDirectDraw7::GetFourCCCodes");
    if (!pnCodes)
        return DDERR_INVALIDPARAMS;
    DWORD n = 0;
    for (const DDPIXELFORMAT& Format : mAdapter.mTextureFormats)
        if (Format.dwFlags & DDPF_FOURCC)
        {
            // Codes beyond the caller's capacity are counted but not written. With room for 1 and
            // 3 FourCC formats, one code is stored and 3 is returned, so a call with a null array
            // yields the size needed. The capacity is read here, so the count may be overwritten
            // only after the loop.
            if (pCodes && n < *pnCodes)
                pCodes[n] = Format.dwFourCC;
            ++n;
        }
    *pnCodes = n;
    return DD_OK;
}

HRESULT CDirectDraw::GetGDISurface(LPDIRECTDRAWSURFACE7* ppSurface)
{
    STANDIN_CALL("IDirectDraw7::GetGDISurface");
    if (ppSurface)
        *ppSurface = nullptr;
    return DDERR_NOTFOUND;
}

HRESULT CDirectDraw::GetMonitorFrequency(LPDWORD pnFrequency)
{
    STANDIN_CALL("IDirectDraw7::GetMonitorFrequency");
    if (!pnFrequency)
        return DDERR_INVALIDPARAMS;
    *pnFrequency = fStandinMachine().mCurrentMode.dwRefreshRate;
    return DD_OK;
}

HRESULT CDirectDraw::GetScanLine(LPDWORD pnScanLine)
{
    STANDIN_CALL("IDirectDraw7::GetScanLine");
    if (!pnScanLine)
        return DDERR_INVALIDPARAMS;
    *pnScanLine = 0;
    return DD_OK;
}

HRESULT CDirectDraw::GetVerticalBlankStatus(BOOL* pbInBlank)
{
    STANDIN_CALL("IDirectDraw7::GetVerticalBlankStatus");
    if (!pbInBlank)
        return DDERR_INVALIDPARAMS;
    *pbInBlank = FALSE;
    return DD_OK;
}

HRESULT CDirectDraw::Initialize(GUID*)
{
    STANDIN_CALL("IDirectDraw7::Initialize");
    return DDERR_ALREADYINITIALIZED;
}

HRESULT CDirectDraw::RestoreDisplayMode()
{
    STANDIN_CALL("IDirectDraw7::RestoreDisplayMode");
    // An object that did not change the mode does nothing here and still succeeds. Both flags are
    // cleared, so the destructor will not restore a second time.
    if (mbModeChanged)
    {
        SStandinMachine& Machine = fStandinMachine();
        Machine.mCurrentMode = Machine.mDesktopMode;
        Machine.mbModeChanged = false;
        mbModeChanged = false;
    }
    return DD_OK;
}

HRESULT CDirectDraw::SetCooperativeLevel(HWND hWnd, DWORD nFlags)
{
    STANDIN_CALL("IDirectDraw7::SetCooperativeLevel");
    bool bExclusive = (nFlags & DDSCL_EXCLUSIVE) != 0;
    bool bFullScreen = (nFlags & DDSCL_FULLSCREEN) != 0;
    bool bNormal = (nFlags & DDSCL_NORMAL) != 0;
    // Two combinations pass: exclusive together with full screen, or normal alone. Exclusive
    // without full screen, normal mixed with exclusive, and neither are all refused.
    if (bExclusive != bFullScreen || bExclusive == bNormal)
        return DDERR_INVALIDPARAMS;
    // Exclusive mode needs a window. Normal mode may do without one, but a handle that is given
    // must be a real window.
    if ((bExclusive && !hWnd) || (hWnd && !IsWindow(hWnd)))
        return DDERR_INVALIDPARAMS;
    SStandinMachine& Machine = fStandinMachine();
    // Exclusive mode belongs to one object at a time. The holder may set its level again, even
    // back to normal, while others asking for it are turned away.
    if (bExclusive && (Machine.mnCooperativeFlags & DDSCL_EXCLUSIVE) && !(mnCooperativeFlags & DDSCL_EXCLUSIVE))
        return DDERR_EXCLUSIVEMODEALREADYSET;
    mnCooperativeFlags = nFlags;
    mhWnd = hWnd;
    Machine.mnCooperativeFlags = nFlags;
    Machine.mhCooperativeWnd = hWnd;
    return DD_OK;
}

HRESULT CDirectDraw::SetDisplayMode(DWORD nWidth, DWORD nHeight, DWORD nBitsPerPixel, DWORD, DWORD)
{
    STANDIN_CALL("IDirectDraw7::SetDisplayMode");
    if (!mfHasExclusiveMode())
        return DDERR_NOEXCLUSIVEMODE;
    // The first listed mode with this size and depth wins; the refresh rate and flags are not
    // looked at. An unknown mode changes nothing.
    for (const DDSURFACEDESC2& Mode : mAdapter.mDisplayModes)
        if (Mode.dwWidth == nWidth && Mode.dwHeight == nHeight && Mode.ddpfPixelFormat.dwRGBBitCount == nBitsPerPixel)
        {
            SStandinMachine& Machine = fStandinMachine();
            Machine.mCurrentMode = Mode;
            Machine.mbModeChanged = true;
            mbModeChanged = true;
            return DD_OK;
        }
    return DDERR_INVALIDMODE;
}

HRESULT CDirectDraw::WaitForVerticalBlank(DWORD, HANDLE)
{
    STANDIN_CALL("IDirectDraw7::WaitForVerticalBlank");
    return DD_OK;
}

// The caps only have to be present; they do not narrow the figures, which are the same for every
// kind of surface.
HRESULT CDirectDraw::GetAvailableVidMem(LPDDSCAPS2 pCaps, LPDWORD pnTotal, LPDWORD pnFree)
{
    STANDIN_CALL("IDirectDraw7::GetAvailableVidMem");
    if (!pCaps || (!pnTotal && !pnFree))
        return DDERR_INVALIDPARAMS;
    if (pnTotal)
        *pnTotal = mAdapter.mHardwareCaps.dwVidMemTotal;
    if (pnFree)
        *pnFree = mfVideoMemoryFree();
    return DD_OK;
}

HRESULT CDirectDraw::GetSurfaceFromDC(HDC, LPDIRECTDRAWSURFACE7* ppSurface)
{
    STANDIN_CALL("IDirectDraw7::GetSurfaceFromDC");
    if (ppSurface)
        *ppSurface = nullptr;
    return DDERR_NOTFOUND;
}

HRESULT CDirectDraw::RestoreAllSurfaces()
{
    STANDIN_CALL("IDirectDraw7::RestoreAllSurfaces");
    return fStandinMachine().mbDeviceLost ? DDERR_WRONGMODE : DD_OK;
}

HRESULT CDirectDraw::TestCooperativeLevel()
{
    STANDIN_CALL("IDirectDraw7::TestCooperativeLevel");
    // A lost device is reported according to the caller's mode: an object with exclusive mode is
    // told that it lost it, the others that the display mode is wrong.
    if (fStandinMachine().mbDeviceLost)
        return mfHasExclusiveMode() ? DDERR_NOEXCLUSIVEMODE : DDERR_WRONGMODE;
    return DD_OK;
}

HRESULT CDirectDraw::GetDeviceIdentifier(LPDDDEVICEIDENTIFIER2 pIdentifier, DWORD)
{
    STANDIN_CALL("IDirectDraw7::GetDeviceIdentifier");
    if (!pIdentifier)
        return DDERR_INVALIDPARAMS;
    *pIdentifier = mAdapter.mIdentifier;
    return DD_OK;
}

HRESULT CDirectDraw::StartModeTest(LPSIZE, DWORD, DWORD)
{
    STANDIN_CALL("IDirectDraw7::StartModeTest");
    return DDERR_UNSUPPORTED;
}

HRESULT CDirectDraw::EvaluateMode(DWORD, DWORD*)
{
    STANDIN_CALL("IDirectDraw7::EvaluateMode");
    return DDERR_UNSUPPORTED;
}

// The result points into this object's adapter data and must not be used after that is gone. Null
// means the adapter has no such device.
const SStandinD3DDevice* CDirectDraw::mfFindDevice(REFCLSID Type) const
{
    for (const SStandinD3DDevice& Device : mAdapter.mDevices)
        if (Device.mDesc.deviceGUID == Type)
            return &Device;
    return nullptr;
}

DWORD CDirectDraw::mfVideoMemoryFree() const
{
    DWORD nFree = mAdapter.mHardwareCaps.dwVidMemFree;
    // The difference is held at 0, since an unsigned subtraction below zero would report a huge
    // amount of free memory.
    return nFree > mnVideoMemoryUsed ? nFree - mnVideoMemoryUsed : 0;
}

bool CDirectDraw::mfTakeVideoMemory(DWORD nBytes)
{
    // With 1000 bytes free, a request for 1000 passes and one for 1001 fails and takes nothing.
    // This keeps the used amount within the adapter's limit, so the addition cannot overflow.
    if (nBytes > mfVideoMemoryFree())
        return false;
    mnVideoMemoryUsed += nBytes;
    return true;
}

// Returning more than is in use brings the account to 0 instead of wrapping round.
void CDirectDraw::mfGiveVideoMemory(DWORD nBytes) { mnVideoMemoryUsed -= nBytes < mnVideoMemoryUsed ? nBytes : mnVideoMemoryUsed; }

void CDirectDraw::mfSurfaceCreated(CDDrawSurface* pSurface)
{
    // The surface remembers its place in the list, so it can be removed later without a search.
    // The index must be read before the push, while the size is still the new slot.
    pSurface->mnOwnerIndex = mSurfaces.size();
    mSurfaces.push_back(pSurface);
}

// The last surface takes the place of the one destroyed.
void CDirectDraw::mfSurfaceDestroyed(CDDrawSurface* pSurface)
{
    size_t nIndex = pSurface->mnOwnerIndex;
    // A surface that is not at its recorded place is not in this list, and the call is ignored.
    if (nIndex >= mSurfaces.size() || mSurfaces[nIndex] != pSurface)
        return;
    mSurfaces[nIndex] = mSurfaces.back();
    // The moved surface must learn its new place, or its own removal would fail the check above
    // and leave a dangling pointer. Destroying A in A, B, C gives C, B with C at index 0. If the
    // surface is the last one, it is moved onto itself and then dropped.
    mSurfaces[nIndex]->mnOwnerIndex = nIndex;
    mSurfaces.pop_back();
}
