// The screen of the GDI stand-in: display modes, mode changes and the
// device gamma ramp.
#include <cstring>

#include "StandinFaults.h"
#include "StandinGL.h"
#include "WglInternal.h"

namespace
{
// Every mode reports this one rate. fChange never looks at a requested dmDisplayFrequency, so a
// mode is told apart by width, height and depth alone.
constexpr int REFRESH_RATE = 60;

TStandinVector<SStandinDisplayMode> fDefaultModes()
{
    return {{640, 480, 16}, {640, 480, 32}, {800, 600, 16}, {800, 600, 32}, {1024, 768, 16}, {1024, 768, 32}};
}

// One instance, reached through fState(), holds all that the calls below read or change. The
// registry mode is what a null mode change goes back to; the current mode is what GetDeviceCaps
// reports.
struct SDisplayState
{
    TStandinVector<SStandinDisplayMode> mModes = fDefaultModes();
    SStandinDisplayMode mRegistry = {1024, 768, 32};
    SStandinDisplayMode mCurrent = {1024, 768, 32};
    TStandinVector<SStandinModeRequest> mRequests;
    WORD mRamp[3][256];

    SDisplayState() { mfIdentityRamp(); }
    void mfIdentityRamp()
    {
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 256; ++i)
                mRamp[c][i] = static_cast<WORD>(i * 257);
    }
};

SDisplayState& fState()
{
    static SDisplayState gState;
    return gState;
}

// Asks the fault table whether this call is to fail; if so, its result becomes the last error and
// the caller must return its own failure value.
bool fFails(const char* szCall)
{
    HRESULT nResult = 0;
    if (!fStandinCallFails(szCall, &nResult))
        return false;
    SetLastError(static_cast<DWORD>(nResult));
    return true;
}

bool fOffered(const SStandinDisplayMode& Mode)
{
    for (const SStandinDisplayMode& Offered : fState().mModes)
        if (Offered.mnWidth == Mode.mnWidth && Offered.mnHeight == Mode.mnHeight && Offered.mnBits == Mode.mnBits)
            return true;
    return false;
}

// Returns a DISP_CHANGE code and leaves both stored modes alone on every path that is refused.
LONG fChange(const DEVMODEA* pMode, DWORD nFlags)
{
    SDisplayState& State = fState();
    if (!pMode)
    {
        // A null mode means a return to the registry mode; the flags are ignored here.
        State.mCurrent = State.mRegistry;
        return DISP_CHANGE_SUCCESSFUL;
    }
    // Callers of older systems pass the shorter record without the panning fields.
    if (pMode->dmSize != sizeof(DEVMODEA) && pMode->dmSize != offsetof(DEVMODEA, dmPanningWidth))
        return DISP_CHANGE_BADPARAM;
    // Starting from the current mode lets a request name only some fields. From 1024x768x32, width
    // 800 and height 600 give 800x600x32, which is in the default list; width 800 alone gives
    // 800x768x32 and ends in DISP_CHANGE_BADMODE.
    SStandinDisplayMode Wanted = State.mCurrent;
    if (pMode->dmFields & DM_PELSWIDTH)
        Wanted.mnWidth = static_cast<int>(pMode->dmPelsWidth);
    if (pMode->dmFields & DM_PELSHEIGHT)
        Wanted.mnHeight = static_cast<int>(pMode->dmPelsHeight);
    if (pMode->dmFields & DM_BITSPERPEL)
        Wanted.mnBits = static_cast<int>(pMode->dmBitsPerPel);
    if (!fOffered(Wanted))
        return DISP_CHANGE_BADMODE;
    // With CDS_TEST the caller learns whether the mode is offered, and the current mode stays as
    // it is.
    if (!(nFlags & CDS_TEST))
        State.mCurrent = Wanted;
    if (nFlags & CDS_UPDATEREGISTRY)
        State.mRegistry = Wanted;
    return DISP_CHANGE_SUCCESSFUL;
}

// Only these five fields are written. dmSize keeps whatever the caller put there, and fChange
// checks it if the record is passed on to ChangeDisplaySettingsA.
void fFill(DEVMODEA* pMode, const SStandinDisplayMode& Mode)
{
    pMode->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
    pMode->dmBitsPerPel = static_cast<DWORD>(Mode.mnBits);
    pMode->dmPelsWidth = static_cast<DWORD>(Mode.mnWidth);
    pMode->dmPelsHeight = static_cast<DWORD>(Mode.mnHeight);
    pMode->dmDisplayFrequency = REFRESH_RATE;
}
}  // namespace

LONG WINAPI ChangeDisplaySettingsA(LPDEVMODEA pMode, DWORD nFlags)
{
    SStandinModeRequest Request = {};
    Request.mnFlags = nFlags;
    if (pMode)
    {
        Request.mnFields = pMode->dmFields;
        Request.mMode = {static_cast<int>(pMode->dmPelsWidth), static_cast<int>(pMode->dmPelsHeight),
                         static_cast<int>(pMode->dmBitsPerPel)};
    }
    // A forced failure skips fChange, so no mode moves, yet the request is still recorded with its
    // result. A null pMode is recorded with zero fields and a zero mode.
    Request.mnResult = fFails("ChangeDisplaySettingsA") ? DISP_CHANGE_FAILED : fChange(pMode, nFlags);
    fState().mRequests.push_back(Request);
    return Request.mnResult;
}

// Numbers from 0 upwards walk the mode list, and FALSE past its end tells the caller to stop. The
// two ENUM_ values are huge as DWORDs, so they do not collide with a real index.
BOOL WINAPI EnumDisplaySettingsA(LPCSTR, DWORD nMode, LPDEVMODEA pMode)
{
    if (!pMode || fFails("EnumDisplaySettingsA"))
        return FALSE;
    SDisplayState& State = fState();
    if (nMode == ENUM_CURRENT_SETTINGS)
        fFill(pMode, State.mCurrent);
    else if (nMode == ENUM_REGISTRY_SETTINGS)
        fFill(pMode, State.mRegistry);
    else if (nMode < State.mModes.size())
        fFill(pMode, State.mModes[nMode]);
    else
        return FALSE;
    return TRUE;
}

int WINAPI GetDeviceCaps(HDC hDC, int nIndex)
{
    if (!fStandinIsDC(hDC))
        return 0;
    // The numbers describe the screen's current mode, whichever known device context is asked, so
    // a window's context does not report its client size.
    const SStandinDisplayMode& Mode = fState().mCurrent;
    switch (nIndex)
    {
    case HORZRES:
        return Mode.mnWidth;
    case VERTRES:
        return Mode.mnHeight;
    case BITSPIXEL:
        return Mode.mnBits;
    case PLANES:
        return 1;
    case VREFRESH:
        return REFRESH_RATE;
    default:
        return 0;
    }
}

BOOL WINAPI GetDeviceGammaRamp(HDC hDC, LPVOID pRamp)
{
    if (fFails("GetDeviceGammaRamp") || !fStandinIsDC(hDC) || !pRamp)
        return FALSE;
    // The copy is 3 x 256 WORDs, 1536 bytes, and the caller's buffer must hold them all. One ramp
    // serves every device context.
    std::memcpy(pRamp, fState().mRamp, sizeof(fState().mRamp));
    return TRUE;
}

BOOL WINAPI SetDeviceGammaRamp(HDC hDC, LPVOID pRamp)
{
    if (fFails("SetDeviceGammaRamp") || !fStandinIsDC(hDC) || !pRamp)
        return FALSE;
    std::memcpy(fState().mRamp, pRamp, sizeof(fState().mRamp));
    return TRUE;
}

// Makes Registry both the stored and the current mode without looking for it in the list. A count
// of zero or less leaves no modes, after which every non-null change is refused. Recorded requests
// and the gamma ramp are kept.
void fStandinGdiSetModes(const SStandinDisplayMode* pModes, int nModes, const SStandinDisplayMode& Registry)
{
    SDisplayState& State = fState();
    State.mModes.assign(pModes, pModes + (nModes > 0 ? nModes : 0));
    State.mRegistry = Registry;
    State.mCurrent = Registry;
}

SStandinDisplayMode fStandinGdiCurrentMode() { return fState().mCurrent; }

// This is the live list: the next ChangeDisplaySettingsA call may move its elements, and
// fStandinResetDisplay empties it.
const TStandinVector<SStandinModeRequest>& fStandinGdiModeRequests() { return fState().mRequests; }

void fStandinGdiSetGammaRamp(const WORD (*pRamp)[256]) { std::memcpy(fState().mRamp, pRamp, sizeof(fState().mRamp)); }

const WORD (*fStandinGdiGammaRamp())[256] { return fState().mRamp; }

void fStandinResetDisplay()
{
    SDisplayState& State = fState();
    State.mModes = fDefaultModes();
    State.mRegistry = State.mCurrent = {1024, 768, 32};
    State.mRequests.clear();
    State.mfIdentityRamp();
}
