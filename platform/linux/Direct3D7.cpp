// IDirect3D7 of the stand-in.
#include <cstring>

#include "DDrawObjects.h"
#include "StandinFaults.h"

// pDirectDraw must not be null. The reference taken here keeps it alive until the destructor, so
// the other methods use it unchecked.
CDirect3D::CDirect3D(CDirectDraw* pDirectDraw)
    : CStandinObject("IDirect3D7", static_cast<IDirect3D7*>(this)), mpDirectDraw(pDirectDraw)
{
    mpDirectDraw->mfAddRef();
}

CDirect3D::~CDirect3D() { mpDirectDraw->mfRelease(); }

HRESULT CDirect3D::QueryInterface(REFIID riid, void** ppvObject)
{
    STANDIN_CALL("IDirect3D7::QueryInterface");
    if (!ppvObject)
        return DDERR_INVALIDPARAMS;
    *ppvObject = nullptr;
    if (riid == IID_IDirect3D7 || riid == IID_IUnknown)
    {
        mfAddRef();
        *ppvObject = static_cast<IDirect3D7*>(this);
        return DD_OK;
    }
    // The reference is added to the DirectDraw object, because that is the one the caller will
    // release.
    if (riid == IID_IDirectDraw7)
    {
        mpDirectDraw->mfAddRef();
        *ppvObject = static_cast<IDirectDraw7*>(mpDirectDraw);
        return DD_OK;
    }
    return E_NOINTERFACE;
}

HRESULT CDirect3D::EnumDevices(LPD3DENUMDEVICESCALLBACK7 pCallback, LPVOID pContext)
{
    STANDIN_CALL("IDirect3D7::EnumDevices");
    if (!pCallback)
        return DDERR_INVALIDPARAMS;
    // A copy of the list, so the callback can't disturb the loop by changing the adapter's
    // devices.
    const TStandinVector<SStandinD3DDevice> Devices = mpDirectDraw->mfAdapter().mDevices;
    for (const SStandinD3DDevice& Device : Devices)
    {
        // The callback takes writable pointers. Local copies keep its changes away from the list
        // and make them last for one call only.
        CStandinString Description = Device.mDescription;
        CStandinString Name = Device.mName;
        D3DDEVICEDESC7 Desc = Device.mDesc;
        if (pCallback(&Description[0], &Name[0], &Desc, pContext) == D3DENUMRET_CANCEL)
            break;
    }
    return D3D_OK;
}

// The output is nulled before the lookups, so a failed call leaves no stale pointer. An unknown
// device type or surface is reported before a missing capability.
HRESULT CDirect3D::CreateDevice(REFCLSID deviceType, LPDIRECTDRAWSURFACE7 pTarget, LPDIRECT3DDEVICE7* ppDevice)
{
    STANDIN_CALL("IDirect3D7::CreateDevice");
    if (!ppDevice)
        return DDERR_INVALIDPARAMS;
    *ppDevice = nullptr;
    const SStandinD3DDevice* pDevice = mpDirectDraw->mfFindDevice(deviceType);
    CDDrawSurface* pSurface = CStandinObject::mfFindAs<CDDrawSurface>(pTarget);
    if (!pDevice || !pSurface)
        return DDERR_INVALIDPARAMS;
    // The target must have been created with DDSCAPS_3DDEVICE; otherwise no device is built on it.
    if (!(pSurface->mfDesc().ddsCaps.dwCaps & DDSCAPS_3DDEVICE))
        return DDERR_INVALIDCAPS;
    *ppDevice = new CD3DDevice(this, pSurface, *pDevice);
    return D3D_OK;
}

HRESULT CDirect3D::CreateVertexBuffer(LPD3DVERTEXBUFFERDESC pDesc, LPDIRECT3DVERTEXBUFFER7* ppBuffer, DWORD)
{
    STANDIN_CALL("IDirect3D7::CreateVertexBuffer");
    if (!ppBuffer)
        return DDERR_INVALIDPARAMS;
    *ppBuffer = nullptr;
    // A count equal to D3DMAXNUMVERTICES is still accepted. A vertex format whose size comes out
    // as 0 is refused, as no buffer size could be worked out from it.
    if (!pDesc || pDesc->dwSize != sizeof(D3DVERTEXBUFFERDESC) || pDesc->dwNumVertices == 0 ||
        pDesc->dwNumVertices > D3DMAXNUMVERTICES || fStandinFVFSize(pDesc->dwFVF) == 0)
        return DDERR_INVALIDPARAMS;
    *ppBuffer = new CD3DVertexBuffer(this, *pDesc);
    return D3D_OK;
}

// Formats belong to a device type, so an unknown type is an error and not an empty enumeration.
// The callback gets a copy of each format and can stop early with D3DENUMRET_CANCEL.
HRESULT CDirect3D::EnumZBufferFormats(REFCLSID deviceType, LPD3DENUMPIXELFORMATSCALLBACK pCallback, LPVOID pContext)
{
    STANDIN_CALL("IDirect3D7::EnumZBufferFormats");
    const SStandinD3DDevice* pDevice = mpDirectDraw->mfFindDevice(deviceType);
    if (!pCallback || !pDevice)
        return DDERR_INVALIDPARAMS;
    const TStandinVector<DDPIXELFORMAT> Formats = pDevice->mZBufferFormats;
    for (const DDPIXELFORMAT& Format : Formats)
    {
        DDPIXELFORMAT Copy = Format;
        if (pCallback(&Copy, pContext) == D3DENUMRET_CANCEL)
            break;
    }
    return D3D_OK;
}

HRESULT CDirect3D::EvictManagedTextures()
{
    STANDIN_CALL("IDirect3D7::EvictManagedTextures");
    return D3D_OK;
}
