// The built-in "ddraw.dll": DirectDrawCreateEx, DirectDrawEnumerateExA and
// the interface identifiers.
#include <cstring>

#include "DDrawObjects.h"
#include "StandinFaults.h"
#include "Win32Internal.h"

// Defines the interface and device identifiers and the two entry points through which a program
// finds adapters and creates its first DirectDraw object. Enumeration passes each adapter's GUID
// to the callback; handing that GUID to DirectDrawCreateEx selects the same adapter from the
// shared machine state. From there the other objects are reached through the created object. The
// export table at the end offers both functions by name.
const IID IID_IDirectDraw7 = {0x15E65EC0, 0x3B9C, 0x11D2, {0xB9, 0x2F, 0x00, 0x60, 0x97, 0x97, 0xEA, 0x5B}};
const IID IID_IDirectDrawSurface7 = {0x06675A80, 0x3B9B, 0x11D2, {0xB9, 0x2F, 0x00, 0x60, 0x97, 0x97, 0xEA, 0x5B}};
const IID IID_IDirectDrawPalette = {0x6C14DB84, 0xA733, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const IID IID_IDirectDrawClipper = {0x6C14DB85, 0xA733, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const IID IID_IDirectDrawGammaControl = {0x69C11C3E, 0xB46B, 0x11D1, {0xAD, 0x7A, 0x00, 0xC0, 0x4F, 0xC2, 0x9B, 0x4E}};
const IID IID_IDirect3D7 = {0xF5049E77, 0x4861, 0x11D2, {0xA4, 0x07, 0x00, 0xA0, 0xC9, 0x06, 0x29, 0xA8}};
const IID IID_IDirect3DDevice7 = {0xF5049E79, 0x4861, 0x11D2, {0xA4, 0x07, 0x00, 0xA0, 0xC9, 0x06, 0x29, 0xA8}};
const IID IID_IDirect3DVertexBuffer7 = {0xF5049E7D, 0x4861, 0x11D2, {0xA4, 0x07, 0x00, 0xA0, 0xC9, 0x06, 0x29, 0xA8}};
// From here on the identifiers name kinds of rendering device. CDirectDraw::mfFindDevice compares
// values of this sort with the deviceGUID of the adapter's devices.
const IID IID_IDirect3DRampDevice = {0xF2086B20, 0x259F, 0x11CF, {0xA3, 0x1A, 0x00, 0xAA, 0x00, 0xB9, 0x33, 0x56}};
const IID IID_IDirect3DRGBDevice = {0xA4665C60, 0x2673, 0x11CF, {0xA3, 0x1A, 0x00, 0xAA, 0x00, 0xB9, 0x33, 0x56}};
const IID IID_IDirect3DHALDevice = {0x84E63DE0, 0x46AA, 0x11CF, {0x81, 0x6F, 0x00, 0x00, 0xC0, 0x20, 0x15, 0x6E}};
const IID IID_IDirect3DMMXDevice = {0x881949A1, 0xD6F3, 0x11D0, {0x89, 0xAB, 0x00, 0xA0, 0xC9, 0x05, 0x41, 0x29}};
const IID IID_IDirect3DRefDevice = {0x50936643, 0x13E9, 0x11D1, {0x89, 0xAA, 0x00, 0xA0, 0xC9, 0x05, 0x41, 0x29}};
const IID IID_IDirect3DNullDevice = {0x8767DF22, 0xBACC, 0x11D1, {0x89, 0x69, 0x00, 0xA0, 0xC9, 0x06, 0x29, 0xA8}};
const IID IID_IDirect3DTnLHalDevice = {0xF5049E78, 0x4861, 0x11D2, {0xA4, 0x07, 0x00, 0xA0, 0xC9, 0x06, 0x29, 0xA8}};

namespace
{
// Turns a function of any signature into the untyped form that the export table holds, by way of a
// plain function pointer. The signature is lost, so a caller must cast back to the right type
// before calling.
template <class T>
FARPROC fProc(T* pfFunction)
{
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(pfFunction));
}

const SStandinAdapter* fAdapterOfGuid(const GUID* pGuid)
{
    static const GUID gNull = {};
    for (const SStandinAdapter& Adapter : fStandinMachine().mAdapters)
    {
        // A null pointer or a GUID equal to gNull asks for the default adapter, which is the first
        // one without a GUID. Any other value must match exactly, and adapters without a GUID are
        // passed over even if their mGuid field happens to be equal.
        if (!pGuid || *pGuid == gNull)
        {
            if (!Adapter.mbHasGuid)
                return &Adapter;
        }
        else if (Adapter.mbHasGuid && Adapter.mGuid == *pGuid)
            return &Adapter;
    }
    return nullptr;
}
}  // namespace

HRESULT WINAPI DirectDrawCreateEx(GUID* pGuid, LPVOID* ppDirectDraw, REFIID riid, IUnknown* pOuter)
{
    STANDIN_CALL("DirectDrawCreateEx");
    if (!ppDirectDraw)
        return DDERR_INVALIDPARAMS;
    *ppDirectDraw = nullptr;
    // The output is already null here, so each failure from this point on leaves the caller with a
    // null pointer.
    if (pOuter)
        return CLASS_E_NOAGGREGATION;
    // Only the version 7 interface can be created directly, and asking even for IUnknown is an
    // error.
    if (riid != IID_IDirectDraw7)
        return DDERR_INVALIDPARAMS;
    // The adapter is looked up before anything is created, so an unknown GUID leaves no object
    // behind.
    const SStandinAdapter* pAdapter = fAdapterOfGuid(pGuid);
    if (!pAdapter)
        return DDERR_INVALIDDIRECTDRAWGUID;
    *ppDirectDraw = static_cast<IDirectDraw7*>(new CDirectDraw(*pAdapter));
    return DD_OK;
}

HRESULT WINAPI DirectDrawEnumerateExA(LPDDENUMCALLBACKEXA pCallback, LPVOID pContext, DWORD)
{
    STANDIN_CALL("DirectDrawEnumerateExA");
    if (!pCallback)
        return DDERR_INVALIDPARAMS;
    // The callback gets its own copies: it may keep nothing but what it copies.
    const TStandinVector<SStandinAdapter> Adapters = fStandinMachine().mAdapters;
    for (const SStandinAdapter& Adapter : Adapters)
    {
        // The callback takes non-const pointers, so these copies are made anew for each adapter;
        // writing to them changes neither the machine nor the entries that follow.
        GUID Guid = Adapter.mGuid;
        CStandinString Description = Adapter.mDescription;
        CStandinString DriverName = Adapter.mDriverName;
        // The default adapter is announced with a null GUID, which DirectDrawCreateEx accepts in
        // turn. Description and driver name can be null as well if the adapter is set up that way,
        // so a callback has to cope with that. The monitor argument is null for every adapter.
        BOOL bGoOn = pCallback(Adapter.mbHasGuid ? &Guid : nullptr,
                               Adapter.mbNullDescription ? nullptr : &Description[0],
                               Adapter.mbNullDriverName ? nullptr : &DriverName[0], pContext, nullptr);
        // A callback that returns FALSE ends the enumeration early, and the function still reports
        // success.
        if (!bGoOn)
            break;
    }
    return DD_OK;
}

const SStandinExport* fStandinDDrawExports(int* pnExports)
{
    // The table is static, so the returned pointer stays valid after the call and the caller must
    // not free it. The count is taken from the array itself, so a new entry needs no other change
    // here.
    static const SStandinExport gExports[] = {
        {"DirectDrawCreateEx", fProc(&DirectDrawCreateEx)},
        {"DirectDrawEnumerateExA", fProc(&DirectDrawEnumerateExA)},
    };
    *pnExports = sizeof(gExports) / sizeof(gExports[0]);
    return gExports;
}
