// IDirectDrawClipper and IDirectDrawGammaControl of the stand-in.
#include "DDrawObjects.h"
#include "StandinFaults.h"

// Provides a clipper that remembers nothing but a window, and a gamma control that reads and
// writes the one ramp in the shared machine state. Clip lists are not stored, so the window set by
// SetHWnd is what decides the answers of GetHWnd and SetClipList. The gamma control keeps its
// surface alive with a reference of its own but does not consult it for the ramp.
CDDrawClipper::CDDrawClipper() : CStandinObject("IDirectDrawClipper", static_cast<IDirectDrawClipper*>(this)) {}

HRESULT CDDrawClipper::QueryInterface(REFIID riid, void** ppvObject)
{
    STANDIN_CALL("IDirectDrawClipper::QueryInterface");
    if (!ppvObject)
        return DDERR_INVALIDPARAMS;
    *ppvObject = nullptr;
    if (riid != IID_IDirectDrawClipper && riid != IID_IUnknown)
        return E_NOINTERFACE;
    mfAddRef();
    *ppvObject = static_cast<IDirectDrawClipper*>(this);
    return DD_OK;
}

HRESULT CDDrawClipper::GetClipList(LPRECT, LPRGNDATA, LPDWORD)
{
    STANDIN_CALL("IDirectDrawClipper::GetClipList");
    return DDERR_NOCLIPLIST;
}

HRESULT CDDrawClipper::GetHWnd(HWND* phWnd)
{
    STANDIN_CALL("IDirectDrawClipper::GetHWnd");
    if (!phWnd)
        return DDERR_INVALIDPARAMS;
    *phWnd = mhWnd;
    return DD_OK;
}

HRESULT CDDrawClipper::Initialize(LPDIRECTDRAW, DWORD)
{
    STANDIN_CALL("IDirectDrawClipper::Initialize");
    return DDERR_ALREADYINITIALIZED;
}

HRESULT CDDrawClipper::IsClipListChanged(BOOL* pbChanged)
{
    STANDIN_CALL("IDirectDrawClipper::IsClipListChanged");
    if (!pbChanged)
        return DDERR_INVALIDPARAMS;
    *pbChanged = FALSE;
    return DD_OK;
}

HRESULT CDDrawClipper::SetClipList(LPRGNDATA, DWORD)
{
    STANDIN_CALL("IDirectDrawClipper::SetClipList");
    // A clipper bound to a window refuses a list. Without a window the call succeeds, but the list
    // is dropped, so GetClipList still reports that there is none.
    return mhWnd ? DDERR_CLIPPERISUSINGHWND : DD_OK;
}

HRESULT CDDrawClipper::SetHWnd(DWORD, HWND hWnd)
{
    STANDIN_CALL("IDirectDrawClipper::SetHWnd");
    // Null is accepted and unbinds the window, after which SetClipList succeeds again. A refused
    // handle leaves the old binding in place.
    if (hWnd && !IsWindow(hWnd))
        return DDERR_INVALIDPARAMS;
    mhWnd = hWnd;
    return DD_OK;
}

CDDrawGammaControl::CDDrawGammaControl(IDirectDrawSurface7* pSurface)
    : CStandinObject("IDirectDrawGammaControl", static_cast<IDirectDrawGammaControl*>(this)), mpSurface(pSurface)
{
    // The reference makes sure that the surface outlives this object, even when the caller
    // releases its own pointer first.
    mpSurface->AddRef();
}

// The cast holds only if the pointer given to the constructor was a CDDrawSurface; another
// implementation of the interface must not be passed there.
CDDrawGammaControl::~CDDrawGammaControl() { static_cast<CDDrawSurface*>(mpSurface)->mfRelease(); }

HRESULT CDDrawGammaControl::QueryInterface(REFIID riid, void** ppvObject)
{
    STANDIN_CALL("IDirectDrawGammaControl::QueryInterface");
    if (!ppvObject)
        return DDERR_INVALIDPARAMS;
    *ppvObject = nullptr;
    if (riid != IID_IDirectDrawGammaControl && riid != IID_IUnknown)
        return E_NOINTERFACE;
    mfAddRef();
    *ppvObject = static_cast<IDirectDrawGammaControl*>(this);
    return DD_OK;
}

HRESULT CDDrawGammaControl::GetGammaRamp(DWORD, LPDDGAMMARAMP pRamp)
{
    STANDIN_CALL("IDirectDrawGammaControl::GetGammaRamp");
    if (!pRamp)
        return DDERR_INVALIDPARAMS;
    *pRamp = fStandinMachine().mGammaRamp;
    return DD_OK;
}

HRESULT CDDrawGammaControl::SetGammaRamp(DWORD, LPDDGAMMARAMP pRamp)
{
    STANDIN_CALL("IDirectDrawGammaControl::SetGammaRamp");
    if (!pRamp)
        return DDERR_INVALIDPARAMS;
    // The ramp is stored before the event is added, so whoever handles the event already finds the
    // new values. The event itself is not given the ramp here.
    fStandinMachine().mGammaRamp = *pRamp;
    fStandinAddEvent(fStandinEvent(SEV_GAMMARAMP));
    return DD_OK;
}
