// IDirectDrawSurface7 of the stand-in: real memory, attachments, flipping.
#include <cstdlib>
#include <cstring>

#include "DDrawObjects.h"
#include "StandinFaults.h"

namespace
{
// Gives the number of memory rows that lPitch is multiplied by. FOURCC formats are counted in rows
// of four-pixel-high blocks, rounded up: a height of 10 gives (10 + 3) / 4 = 3, and a height of 1
// still gives 1.
DWORD fRows(const DDSURFACEDESC2& Desc)
{
    return (Desc.ddpfPixelFormat.dwFlags & DDPF_FOURCC) ? (Desc.dwHeight + 3) / 4 : Desc.dwHeight;
}

RECT fWhole(const DDSURFACEDESC2& Desc)
{
    return RECT{0, 0, static_cast<LONG>(Desc.dwWidth), static_cast<LONG>(Desc.dwHeight)};
}

// Every wanted bit must be present, while extra bits in Have do no harm. A Want of zero therefore
// matches any surface. Only dwCaps and dwCaps2 are compared.
bool fCapsMatch(const DDSCAPS2& Have, const DDSCAPS2& Want)
{
    return (Have.dwCaps & Want.dwCaps) == Want.dwCaps && (Have.dwCaps2 & Want.dwCaps2) == Want.dwCaps2;
}
}  // namespace

// The description must arrive with lPitch already worked out, because the size of the memory is
// taken from it. The owner is told last, when the surface already has its memory.
CDDrawSurface::CDDrawSurface(CDirectDraw* pOwner, const DDSURFACEDESC2& Desc, bool bVideoMemory)
    : CStandinObject("IDirectDrawSurface7", static_cast<IDirectDrawSurface7*>(this)),
      mpOwner(pOwner),
      mDesc(Desc),
      mbVideoMemory(bVideoMemory)
{
    mnBytes = static_cast<DWORD>(mDesc.lPitch) * fRows(mDesc);
    // Memory starts zeroed. At least one byte is requested, since calloc may return null for a
    // size of zero.
    mpMemory = static_cast<BYTE*>(std::calloc(mnBytes ? mnBytes : 1, 1));
    // The stored description never carries a pointer. Lock and fStandinSurfaceDesc put the current
    // one into the caller's copy, which matters because Flip moves memory between surfaces.
    mDesc.lpSurface = nullptr;
    if (mpOwner)
        mpOwner->mfSurfaceCreated(this);
}

// Drops the references held on the clipper and the attachments, then reports to the owner, then
// frees the memory. After a Flip this may be a buffer that another surface allocated, but each
// surface still holds exactly one.
CDDrawSurface::~CDDrawSurface()
{
    if (mpClipper)
        static_cast<CDDrawClipper*>(mpClipper)->mfRelease();
    TStandinVector<SAttached> Attached;
    // The list is emptied before anything is released, so code that runs during a release finds no
    // attachments here.
    Attached.swap(mAttached);
    for (const SAttached& Each : Attached)
        Each.mpSurface->mfRelease();
    if (mpOwner)
    {
        if (mbVideoMemory)
            mpOwner->mfGiveVideoMemory(mnBytes);
        mpOwner->mfSurfaceDestroyed(this);
    }
    std::free(mpMemory);
}

DWORD CDDrawSurface::mfBytesPerPixel() const { return fStandinBytesPerPixel(mDesc.ddpfPixelFormat); }

// Returns the first attached depth surface without adding a reference. AddAttachedSurface uses it
// to refuse a second one.
CDDrawSurface* CDDrawSurface::mfAttachedZ() const
{
    for (const SAttached& Each : mAttached)
        if (Each.mpSurface->mDesc.ddsCaps.dwCaps & DDSCAPS_ZBUFFER)
            return Each.mpSurface;
    return nullptr;
}

// Follows only attachments made through mfAttachImplicit. The pointer is borrowed, and null marks
// the last level.
CDDrawSurface* CDDrawSurface::mfNextMipLevel() const
{
    for (const SAttached& Each : mAttached)
        if (Each.mbImplicit && (Each.mpSurface->mDesc.ddsCaps.dwCaps & DDSCAPS_MIPMAP))
            return Each.mpSurface;
    return nullptr;
}

// Takes no reference of its own, yet the destructor releases every entry, so the caller hands over
// the reference it holds.
void CDDrawSurface::mfAttachImplicit(CDDrawSurface* pSurface) { mAttached.push_back({pSurface, true}); }

// Right and bottom are exclusive: on a surface 640 wide, right may be 640 but not 641. Empty
// rectangles pass, so a caller that needs some area must test for that itself, as Blt does.
bool CDDrawSurface::mfRectInside(const RECT& Rect) const
{
    return Rect.left >= 0 && Rect.top >= 0 && Rect.left <= Rect.right && Rect.top <= Rect.bottom &&
           Rect.right <= static_cast<LONG>(mDesc.dwWidth) && Rect.bottom <= static_cast<LONG>(mDesc.dwHeight);
}

// Does no clipping, so the rectangle must already lie inside the surface; null means all of it. A
// format with no whole byte count per pixel leaves the memory untouched.
void CDDrawSurface::mfFill(const RECT* pRect, DWORD nPixel)
{
    RECT Rect = pRect ? *pRect : fWhole(mDesc);
    DWORD nBytes = mfBytesPerPixel();
    if (!nBytes)
        return;
    for (LONG y = Rect.top; y < Rect.bottom; ++y)
    {
        // With a pitch of 2560 and 4 bytes per pixel, row 2 and column 3 start at 2 * 2560 + 3 * 4
        // = 5132.
        BYTE* pRow = mpMemory + y * mDesc.lPitch + Rect.left * nBytes;
        for (LONG x = Rect.left; x < Rect.right; ++x, pRow += nBytes)
            std::memcpy(pRow, &nPixel, nBytes);
    }
}

HRESULT CDDrawSurface::QueryInterface(REFIID riid, void** ppvObject)
{
    STANDIN_CALL("IDirectDrawSurface7::QueryInterface");
    if (!ppvObject)
        return DDERR_INVALIDPARAMS;
    *ppvObject = nullptr;
    if (riid == IID_IDirectDrawSurface7 || riid == IID_IUnknown)
    {
        mfAddRef();
        *ppvObject = static_cast<IDirectDrawSurface7*>(this);
        return DD_OK;
    }
    // Gamma control is offered only on a primary surface whose adapter reports PRIMARYGAMMA. Each
    // successful query creates a new control object rather than sharing one.
    if (riid == IID_IDirectDrawGammaControl && (mDesc.ddsCaps.dwCaps & DDSCAPS_PRIMARYSURFACE) && mpOwner &&
        (mpOwner->mfAdapter().mHardwareCaps.dwCaps2 & DDCAPS2_PRIMARYGAMMA))
    {
        *ppvObject = static_cast<IDirectDrawGammaControl*>(new CDDrawGammaControl(this));
        return DD_OK;
    }
    return E_NOINTERFACE;
}

// Accepts only a depth surface, and only on a surface that is not one itself and has none yet.
HRESULT CDDrawSurface::AddAttachedSurface(LPDIRECTDRAWSURFACE7 pSurface)
{
    STANDIN_CALL("IDirectDrawSurface7::AddAttachedSurface");
    CDDrawSurface* pZ = CStandinObject::mfFindAs<CDDrawSurface>(pSurface);
    if (!pZ || pZ == this)
        return DDERR_INVALIDPARAMS;
    // Tested before the capability checks, so attaching the same depth surface twice reports the
    // duplicate and not the general refusal.
    for (const SAttached& Each : mAttached)
        if (Each.mpSurface == pZ)
            return DDERR_SURFACEALREADYATTACHED;
    if (!(pZ->mDesc.ddsCaps.dwCaps & DDSCAPS_ZBUFFER) || (mDesc.ddsCaps.dwCaps & DDSCAPS_ZBUFFER) || mfAttachedZ())
        return DDERR_CANNOTATTACHSURFACE;
    // A larger depth surface is allowed: 800x600 fits a 640x480 target, but 640x400 does not.
    if (pZ->mDesc.dwWidth < mDesc.dwWidth || pZ->mDesc.dwHeight < mDesc.dwHeight)
        return DDERR_CANNOTATTACHSURFACE;
    // This reference belongs to the list entry; DeleteAttachedSurface or the destructor gives it
    // back.
    pZ->mfAddRef();
    mAttached.push_back({pZ, false});
    return DD_OK;
}

HRESULT CDDrawSurface::AddOverlayDirtyRect(LPRECT)
{
    STANDIN_CALL("IDirectDrawSurface7::AddOverlayDirtyRect");
    return DDERR_NOTAOVERLAYSURFACE;
}

// Settles the destination first, then either fills it or copies from a source with stretching. Of
// nFlags only the two fill bits are read. An event is recorded only when pixels were processed
// successfully, so the error returns leave no trace in the event list.
HRESULT CDDrawSurface::Blt(LPRECT pDestRect, LPDIRECTDRAWSURFACE7 pSource, LPRECT pSourceRect, DWORD nFlags,
                           LPDDBLTFX pEffects)
{
    STANDIN_CALL("IDirectDrawSurface7::Blt");
    if (mbLocked)
        return DDERR_SURFACEBUSY;
    RECT Dest = pDestRect ? *pDestRect : fWhole(mDesc);
    // The unclipped rectangle is kept because the stretch ratio must come from what was asked for.
    // Using the clipped size would squeeze the whole source into the visible part.
    RECT Requested = Dest;
    if (mpClipper)
    {
        // A clipper (the window's) cuts the destination to the surface.
        RECT Whole = fWhole(mDesc);
        Dest = RECT{Dest.left > 0 ? Dest.left : 0, Dest.top > 0 ? Dest.top : 0,
                    Dest.right < Whole.right ? Dest.right : Whole.right,
                    Dest.bottom < Whole.bottom ? Dest.bottom : Whole.bottom};
        // Nothing is left to draw, which counts as success but records no event.
        if (Dest.left >= Dest.right || Dest.top >= Dest.bottom)
            return DD_OK;
    }
    // Without a clipper, a destination that sticks out is an error. The tests on Requested reject
    // the empty rectangles that mfRectInside lets through.
    if (!mfRectInside(Dest) || Requested.left >= Requested.right || Requested.top >= Requested.bottom)
        return DDERR_INVALIDRECT;
    SStandinEvent Event = fStandinEvent(SEV_BLT);
    Event.mpSurface = this;
    Event.mpSource = pSource;
    Event.mRect = Dest;
    // Fills are handled before the source is looked up, so pSource may be null here. If both fill
    // bits are set, the colour is used.
    if (nFlags & (DDBLT_COLORFILL | DDBLT_DEPTHFILL))
    {
        if (!pEffects || pEffects->dwSize != sizeof(DDBLTFX))
            return DDERR_INVALIDPARAMS;
        mfFill(&Dest, (nFlags & DDBLT_COLORFILL) ? pEffects->dwFillColor : pEffects->dwFillDepth);
        fStandinAddEvent(Event);
        return DD_OK;
    }
    CDDrawSurface* pFrom = CStandinObject::mfFindAs<CDDrawSurface>(pSource);
    if (!pFrom)
        return DDERR_INVALIDPARAMS;
    if (pFrom->mbLocked)
        return DDERR_SURFACEBUSY;
    RECT Source = pSourceRect ? *pSourceRect : fWhole(pFrom->mDesc);
    if (!pFrom->mfRectInside(Source))
        return DDERR_INVALIDRECT;
    // An empty source would pass mfRectInside but has no pixel to sample.
    if (Source.right == Source.left || Source.bottom == Source.top)
        return DDERR_INVALIDRECT;
    // Only the pixel sizes are compared, because the bytes are copied as they are, with no
    // conversion between formats. A size of zero means pixels can't be addressed singly.
    DWORD nBytes = mfBytesPerPixel();
    if (!nBytes || nBytes != pFrom->mfBytesPerPixel())
        return DDERR_UNSUPPORTED;
    LONG nDestW = Dest.right - Dest.left, nDestH = Dest.bottom - Dest.top;
    LONG nReqW = Requested.right - Requested.left, nReqH = Requested.bottom - Requested.top;
    LONG nSrcW = Source.right - Source.left, nSrcH = Source.bottom - Source.top;
    // Nearest-neighbour stretch; rows go through a copy in case source and destination overlap.
    TStandinVector<BYTE> Row(static_cast<size_t>(nDestW) * nBytes + 1);
    for (LONG y = 0; y < nDestH; ++y)
    {
        // The offset from the requested top picks the source row. With a request from -10 to 90
        // clipped to start at 0 and a source 50 high, the first row is (0 + 10 + 0) * 50 / 100 =
        // 5. The offset stays below nReqH, so the result stays above Source.bottom's row.
        LONG sy = Source.top + (Dest.top - Requested.top + y) * nSrcH / nReqH;
        const BYTE* pSrcRow = pFrom->mpMemory + sy * pFrom->mDesc.lPitch;
        for (LONG x = 0; x < nDestW; ++x)
        {
            // Works like the row formula, measured from the requested left edge, so clipped
            // columns are skipped and not squeezed.
            LONG sx = Source.left + (Dest.left - Requested.left + x) * nSrcW / nReqW;
            std::memcpy(&Row[x * nBytes], pSrcRow + sx * nBytes, nBytes);
        }
        std::memcpy(mpMemory + (Dest.top + y) * mDesc.lPitch + Dest.left * nBytes, Row.data(),
                    static_cast<size_t>(nDestW) * nBytes);
    }
    fStandinAddEvent(Event);
    return DD_OK;
}

HRESULT CDDrawSurface::BltBatch(LPDDBLTBATCH, DWORD, DWORD)
{
    STANDIN_CALL("IDirectDrawSurface7::BltBatch");
    return DDERR_UNSUPPORTED;
}

// Builds a destination of the source's size and leaves the rest to Blt, so nothing is stretched
// and Blt's lock, clipper and bounds rules apply. At x = 10, a source from 5 to 25 lands on 10 to
// 30. Blt's own STANDIN_CALL runs as well.
HRESULT CDDrawSurface::BltFast(DWORD x, DWORD y, LPDIRECTDRAWSURFACE7 pSource, LPRECT pSourceRect, DWORD)
{
    STANDIN_CALL("IDirectDrawSurface7::BltFast");
    CDDrawSurface* pFrom = CStandinObject::mfFindAs<CDDrawSurface>(pSource);
    if (!pFrom)
        return DDERR_INVALIDPARAMS;
    RECT Source = pSourceRect ? *pSourceRect : fWhole(pFrom->mDesc);
    RECT Dest{static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(x) + Source.right - Source.left,
              static_cast<LONG>(y) + Source.bottom - Source.top};
    return Blt(&Dest, pSource, &Source, 0, nullptr);
}

// Null detaches every explicitly attached surface and succeeds even if there was none. Implicit
// attachments can't be removed, and naming one gives DDERR_SURFACENOTATTACHED.
HRESULT CDDrawSurface::DeleteAttachedSurface(DWORD, LPDIRECTDRAWSURFACE7 pSurface)
{
    STANDIN_CALL("IDirectDrawSurface7::DeleteAttachedSurface");
    for (size_t i = 0; i < mAttached.size(); ++i)
    {
        // Copied because the erase below invalidates the element while its pointer is still needed
        // for the release.
        SAttached Each = mAttached[i];
        if (Each.mbImplicit || (pSurface && Each.mpSurface != CStandinObject::mfFindAs<CDDrawSurface>(pSurface)))
            continue;
        mAttached.erase(mAttached.begin() + i);
        Each.mpSurface->mfRelease();
        if (pSurface)
            return DD_OK;
        // Stays on the same index, since the next element has moved into it. At index 0 the
        // unsigned value wraps and the loop's increment brings it back to 0.
        --i;
    }
    return pSurface ? DDERR_SURFACENOTATTACHED : DD_OK;
}

HRESULT CDDrawSurface::EnumAttachedSurfaces(LPVOID pContext, LPDDENUMSURFACESCALLBACK7 pCallback)
{
    STANDIN_CALL("IDirectDrawSurface7::EnumAttachedSurfaces");
    if (!pCallback)
        return DDERR_INVALIDPARAMS;
    // Walking a copy keeps the loop valid if the callback attaches or detaches surfaces.
    TStandinVector<SAttached> Attached = mAttached;
    for (const SAttached& Each : Attached)
    {
        // This reference passes to the callback, which has to release it.
        Each.mpSurface->mfAddRef();
        DDSURFACEDESC2 Desc = Each.mpSurface->mDesc;
        if (pCallback(Each.mpSurface, &Desc, pContext) == DDENUMRET_CANCEL)
            break;
    }
    return DD_OK;
}

HRESULT CDDrawSurface::EnumOverlayZOrders(DWORD, LPVOID, LPDDENUMSURFACESCALLBACK7)
{
    STANDIN_CALL("IDirectDrawSurface7::EnumOverlayZOrders");
    return DDERR_NOTAOVERLAYSURFACE;
}

// Rotates the memory pointers and moves no pixels; the surface objects keep their identity.
// Descriptions and byte counts stay put, so all surfaces in the chain must share one size and
// pitch.
HRESULT CDDrawSurface::Flip(LPDIRECTDRAWSURFACE7, DWORD)
{
    STANDIN_CALL("IDirectDrawSurface7::Flip");
    if (mFlipChain.size() < 2)
        return DDERR_NOTFLIPPABLE;
    if (fStandinMachine().mbDeviceLost)
        return DDERR_SURFACELOST;
    // A pointer handed out by Lock would end up in another surface's memory after the rotation.
    // The whole chain is checked before anything changes.
    for (CDDrawSurface* pSurface : mFlipChain)
        if (pSurface->mbLocked)
            return DDERR_SURFACEBUSY;
    // The front takes the first back buffer's memory, each back buffer the next one's.
    BYTE* pFront = mFlipChain[0]->mpMemory;
    // A chain holding buffers 1, 2, 3 becomes 2, 3, 3 here, and the saved front pointer then makes
    // it 2, 3, 1.
    for (size_t i = 0; i + 1 < mFlipChain.size(); ++i)
        mFlipChain[i]->mpMemory = mFlipChain[i + 1]->mpMemory;
    mFlipChain.back()->mpMemory = pFront;
    SStandinEvent Event = fStandinEvent(SEV_FLIP);
    Event.mpSurface = this;
    fStandinAddEvent(Event);
    return DD_OK;
}

// Returns the first match in order of attachment, with a reference that the caller must release.
// The output is null when nothing matches.
HRESULT CDDrawSurface::GetAttachedSurface(LPDDSCAPS2 pCaps, LPDIRECTDRAWSURFACE7* ppSurface)
{
    STANDIN_CALL("IDirectDrawSurface7::GetAttachedSurface");
    if (!pCaps || !ppSurface)
        return DDERR_INVALIDPARAMS;
    *ppSurface = nullptr;
    for (const SAttached& Each : mAttached)
        if (fCapsMatch(Each.mpSurface->mDesc.ddsCaps, *pCaps))
        {
            Each.mpSurface->mfAddRef();
            *ppSurface = Each.mpSurface;
            return DD_OK;
        }
    return DDERR_NOTFOUND;
}

// Blt finishes its copying before it returns, so there is never a blit to wait for.
HRESULT CDDrawSurface::GetBltStatus(DWORD)
{
    STANDIN_CALL("IDirectDrawSurface7::GetBltStatus");
    return DD_OK;
}

HRESULT CDDrawSurface::GetCaps(LPDDSCAPS2 pCaps)
{
    STANDIN_CALL("IDirectDrawSurface7::GetCaps");
    if (!pCaps)
        return DDERR_INVALIDPARAMS;
    *pCaps = mDesc.ddsCaps;
    return DD_OK;
}

// The caller receives its own reference. With no clipper set, the output is null and the result is
// an error.
HRESULT CDDrawSurface::GetClipper(LPDIRECTDRAWCLIPPER* ppClipper)
{
    STANDIN_CALL("IDirectDrawSurface7::GetClipper");
    if (!ppClipper)
        return DDERR_INVALIDPARAMS;
    *ppClipper = mpClipper;
    if (!mpClipper)
        return DDERR_NOCLIPPERATTACHED;
    mpClipper->AddRef();
    return DD_OK;
}

// The four key flags are consecutive bits starting at DDCKEY_DESTBLT, so the shift is also the
// array index: DDCKEY_SRCBLT is two bits up and uses entry 2. If several are set, the lowest one
// is answered.
HRESULT CDDrawSurface::GetColorKey(DWORD nFlags, LPDDCOLORKEY pKey)
{
    STANDIN_CALL("IDirectDrawSurface7::GetColorKey");
    if (!pKey)
        return DDERR_INVALIDPARAMS;
    for (int i = 0; i < 4; ++i)
        if (nFlags & (DDCKEY_DESTBLT << i))
        {
            *pKey = mColorKeys[i];
            return DD_OK;
        }
    return DDERR_INVALIDPARAMS;
}

// No device context is ever handed out, which is why ReleaseDC can answer DDERR_NODC every time.
HRESULT CDDrawSurface::GetDC(HDC* phDC)
{
    STANDIN_CALL("IDirectDrawSurface7::GetDC");
    if (phDC)
        *phDC = nullptr;
    return DDERR_CANTCREATEDC;
}

HRESULT CDDrawSurface::GetFlipStatus(DWORD)
{
    STANDIN_CALL("IDirectDrawSurface7::GetFlipStatus");
    return mFlipChain.empty() ? DDERR_NOTFLIPPABLE : DD_OK;
}

HRESULT CDDrawSurface::GetOverlayPosition(LPLONG, LPLONG)
{
    STANDIN_CALL("IDirectDrawSurface7::GetOverlayPosition");
    return DDERR_NOTAOVERLAYSURFACE;
}

HRESULT CDDrawSurface::GetPalette(LPDIRECTDRAWPALETTE* ppPalette)
{
    STANDIN_CALL("IDirectDrawSurface7::GetPalette");
    if (ppPalette)
        *ppPalette = nullptr;
    return DDERR_NOPALETTEATTACHED;
}

HRESULT CDDrawSurface::GetPixelFormat(LPDDPIXELFORMAT pFormat)
{
    STANDIN_CALL("IDirectDrawSurface7::GetPixelFormat");
    if (!pFormat || pFormat->dwSize != sizeof(DDPIXELFORMAT))
        return DDERR_INVALIDPARAMS;
    *pFormat = mDesc.ddpfPixelFormat;
    return DD_OK;
}

// The caller must set dwSize beforehand. The lpSurface returned is null, as memory is reached
// through Lock.
HRESULT CDDrawSurface::GetSurfaceDesc(LPDDSURFACEDESC2 pDesc)
{
    STANDIN_CALL("IDirectDrawSurface7::GetSurfaceDesc");
    if (!pDesc || pDesc->dwSize != sizeof(DDSURFACEDESC2))
        return DDERR_INVALIDPARAMS;
    *pDesc = mDesc;
    return DD_OK;
}

HRESULT CDDrawSurface::Initialize(LPDIRECTDRAW, LPDDSURFACEDESC2)
{
    STANDIN_CALL("IDirectDrawSurface7::Initialize");
    return DDERR_ALREADYINITIALIZED;
}

// Loss is a single flag of the machine, not a state of each surface, so all surfaces are lost and
// regained together.
HRESULT CDDrawSurface::IsLost()
{
    STANDIN_CALL("IDirectDrawSurface7::IsLost");
    return fStandinMachine().mbDeviceLost ? DDERR_SURFACELOST : DD_OK;
}

// Allows one lock at a time for the whole surface, even for rectangles that don't overlap. The
// caller's description is written only after every check has passed.
HRESULT CDDrawSurface::Lock(LPRECT pRect, LPDDSURFACEDESC2 pDesc, DWORD, HANDLE)
{
    STANDIN_CALL("IDirectDrawSurface7::Lock");
    if (!pDesc || pDesc->dwSize != sizeof(DDSURFACEDESC2))
        return DDERR_INVALIDPARAMS;
    if (fStandinMachine().mbDeviceLost)
        return DDERR_SURFACELOST;
    if (mbLocked)
        return DDERR_SURFACEBUSY;
    RECT Rect = pRect ? *pRect : fWhole(mDesc);
    if (!mfRectInside(Rect))
        return DDERR_INVALIDRECT;
    *pDesc = mDesc;
    DWORD nBytes = mfBytesPerPixel();
    // Points at the rectangle's top left corner, while lPitch remains that of the full surface, so
    // the caller steps from row to row by lPitch and not by the rectangle's width.
    pDesc->lpSurface = mpMemory + Rect.top * mDesc.lPitch + Rect.left * nBytes;
    mbLocked = true;
    return DD_OK;
}

HRESULT CDDrawSurface::ReleaseDC(HDC)
{
    STANDIN_CALL("IDirectDrawSurface7::ReleaseDC");
    return DDERR_NODC;
}

// Fails for as long as the machine's flag is set. Afterwards nothing needs rebuilding, because
// losing the device does not free the memory.
HRESULT CDDrawSurface::Restore()
{
    STANDIN_CALL("IDirectDrawSurface7::Restore");
    return fStandinMachine().mbDeviceLost ? DDERR_WRONGMODE : DD_OK;
}

HRESULT CDDrawSurface::SetClipper(LPDIRECTDRAWCLIPPER pClipper)
{
    STANDIN_CALL("IDirectDrawSurface7::SetClipper");
    if (pClipper && !CStandinObject::mfFindAs<CDDrawClipper>(pClipper))
        return DDERR_INVALIDPARAMS;
    // The new clipper is referenced before the old one is released. In the other order, setting
    // the same clipper again could destroy it in between.
    if (pClipper)
        pClipper->AddRef();
    if (mpClipper)
        static_cast<CDDrawClipper*>(mpClipper)->mfRelease();
    mpClipper = pClipper;
    return DD_OK;
}

// Uses the same flag-to-index mapping as GetColorKey. A null key resets the entry to zero values.
HRESULT CDDrawSurface::SetColorKey(DWORD nFlags, LPDDCOLORKEY pKey)
{
    STANDIN_CALL("IDirectDrawSurface7::SetColorKey");
    for (int i = 0; i < 4; ++i)
        if (nFlags & (DDCKEY_DESTBLT << i))
        {
            if (pKey)
                mColorKeys[i] = *pKey;
            else
                mColorKeys[i] = DDCOLORKEY{};
            return DD_OK;
        }
    return DDERR_INVALIDPARAMS;
}

HRESULT CDDrawSurface::SetOverlayPosition(LONG, LONG)
{
    STANDIN_CALL("IDirectDrawSurface7::SetOverlayPosition");
    return DDERR_NOTAOVERLAYSURFACE;
}

HRESULT CDDrawSurface::SetPalette(LPDIRECTDRAWPALETTE)
{
    STANDIN_CALL("IDirectDrawSurface7::SetPalette");
    return DDERR_UNSUPPORTED;
}

// The rectangle is ignored, since a surface has at most one lock to end.
HRESULT CDDrawSurface::Unlock(LPRECT)
{
    STANDIN_CALL("IDirectDrawSurface7::Unlock");
    if (!mbLocked)
        return DDERR_NOTLOCKED;
    mbLocked = false;
    return DD_OK;
}

HRESULT CDDrawSurface::UpdateOverlay(LPRECT, LPDIRECTDRAWSURFACE7, LPRECT, DWORD, LPDDOVERLAYFX)
{
    STANDIN_CALL("IDirectDrawSurface7::UpdateOverlay");
    return DDERR_NOTAOVERLAYSURFACE;
}

HRESULT CDDrawSurface::UpdateOverlayDisplay(DWORD)
{
    STANDIN_CALL("IDirectDrawSurface7::UpdateOverlayDisplay");
    return DDERR_NOTAOVERLAYSURFACE;
}

HRESULT CDDrawSurface::UpdateOverlayZOrder(DWORD, LPDIRECTDRAWSURFACE7)
{
    STANDIN_CALL("IDirectDrawSurface7::UpdateOverlayZOrder");
    return DDERR_NOTAOVERLAYSURFACE;
}

HRESULT CDDrawSurface::GetDDInterface(LPVOID* ppDirectDraw)
{
    STANDIN_CALL("IDirectDrawSurface7::GetDDInterface");
    if (!ppDirectDraw)
        return DDERR_INVALIDPARAMS;
    *ppDirectDraw = nullptr;
    // A surface may exist without an owner, and then there is no interface to return.
    if (!mpOwner)
        return DDERR_INVALIDOBJECT;
    mpOwner->mfAddRef();
    *ppDirectDraw = static_cast<IDirectDraw7*>(mpOwner);
    return DD_OK;
}

HRESULT CDDrawSurface::PageLock(DWORD)
{
    STANDIN_CALL("IDirectDrawSurface7::PageLock");
    return DD_OK;
}

HRESULT CDDrawSurface::PageUnlock(DWORD)
{
    STANDIN_CALL("IDirectDrawSurface7::PageUnlock");
    return DD_OK;
}

HRESULT CDDrawSurface::SetSurfaceDesc(LPDDSURFACEDESC2, DWORD)
{
    STANDIN_CALL("IDirectDrawSurface7::SetSurfaceDesc");
    return DDERR_UNSUPPORTED;
}

// Storing is refused, so GetPrivateData and FreePrivateData can always answer that nothing was
// found.
HRESULT CDDrawSurface::SetPrivateData(REFGUID, LPVOID, DWORD, DWORD)
{
    STANDIN_CALL("IDirectDrawSurface7::SetPrivateData");
    return DDERR_UNSUPPORTED;
}

HRESULT CDDrawSurface::GetPrivateData(REFGUID, LPVOID, LPDWORD)
{
    STANDIN_CALL("IDirectDrawSurface7::GetPrivateData");
    return DDERR_NOTFOUND;
}

HRESULT CDDrawSurface::FreePrivateData(REFGUID)
{
    STANDIN_CALL("IDirectDrawSurface7::FreePrivateData");
    return DDERR_NOTFOUND;
}

HRESULT CDDrawSurface::GetUniquenessValue(LPDWORD pnValue)
{
    STANDIN_CALL("IDirectDrawSurface7::GetUniquenessValue");
    if (!pnValue)
        return DDERR_INVALIDPARAMS;
    *pnValue = mnUniqueness;
    return DD_OK;
}

HRESULT CDDrawSurface::ChangeUniquenessValue()
{
    STANDIN_CALL("IDirectDrawSurface7::ChangeUniquenessValue");
    ++mnUniqueness;
    return DD_OK;
}

HRESULT CDDrawSurface::SetPriority(DWORD nPriority)
{
    STANDIN_CALL("IDirectDrawSurface7::SetPriority");
    mnPriority = nPriority;
    return DD_OK;
}

HRESULT CDDrawSurface::GetPriority(LPDWORD pnPriority)
{
    STANDIN_CALL("IDirectDrawSurface7::GetPriority");
    if (!pnPriority)
        return DDERR_INVALIDPARAMS;
    *pnPriority = mnPriority;
    return DD_OK;
}

HRESULT CDDrawSurface::SetLOD(DWORD nLod)
{
    STANDIN_CALL("IDirectDrawSurface7::SetLOD");
    mnLod = nLod;
    return DD_OK;
}

HRESULT CDDrawSurface::GetLOD(LPDWORD pnLod)
{
    STANDIN_CALL("IDirectDrawSurface7::GetLOD");
    if (!pnLod)
        return DDERR_INVALIDPARAMS;
    *pnLod = mnLod;
    return DD_OK;
}

// Reads a surface's state without locking it or passing through STANDIN_CALL. No reference is
// added, and the pointer stays this surface's memory only until the next Flip or its destruction.
bool fStandinSurfaceDesc(IDirectDrawSurface7* pSurface, DDSURFACEDESC2* pDesc)
{
    CDDrawSurface* pFound = CStandinObject::mfFindAs<CDDrawSurface>(pSurface);
    if (!pFound || !pDesc)
        return false;
    *pDesc = pFound->mfDesc();
    pDesc->lpSurface = pFound->mfMemory();
    return true;
}
