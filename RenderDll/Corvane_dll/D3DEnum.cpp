/*
 * Turns what DirectDraw and Direct3D report during enumeration into records appended to the
 * caller's lists, one per callback call, and ends an enumeration early once its list cannot grow.
 */
#include "RenderDll/Corvane_dll/D3DEnum.h"

#include <cstring>

#include "Core/Fatal.h"
#include "Core/HostTable.h"
#include "RenderDll/Corvane_dll/Render3DD3D.h"

BOOL WINAPI D3D_DDrawDeviceCallback(GUID* pGuid, LPSTR szDescription, LPSTR szDriverName,
                                    LPVOID pContext, HMONITOR)
{
    auto& Devices = *static_cast<TUArray<SDDrawDevice>*>(pContext);
    SDDrawDevice* pDevice = new (Devices) SDDrawDevice();
    if (!pDevice)
    {
        fD3DNoMemory("DirectDraw drivers");
        return FALSE;
    }
    // DirectDraw passes a null GUID for the primary display driver; Guid then keeps what
    // construction gave it.
    if (pGuid)
        std::memcpy(&pDevice->Guid, pGuid, sizeof(GUID));
    pDevice->Description = szDescription ? szDescription : "";
    pDevice->DriverName = szDriverName ? szDriverName : "";
    gHost.mConsole->mfLog(4, "   %s (%s)\n", szDriverName ? szDriverName : "None",
                          szDescription ? szDescription : "None");
    return TRUE;
}

HRESULT WINAPI D3D_DisplayModeCallback(LPDDSURFACEDESC2 pMode, LPVOID pContext)
{
    return fEnumAppend(pContext, *pMode, "display modes");
}

HRESULT CALLBACK D3D_DeviceCallback(LPSTR, LPSTR, LPD3DDEVICEDESC7 Desc, LPVOID pContext)
{
    if (!HOST_ASSERT(Desc))
        return D3DENUMRET_OK;
    // The DDENUMRET answers of fEnumAppend serve here too, since Direct3D defines its D3DENUMRET
    // codes as the same values.
    return fEnumAppend(pContext, *Desc, "Direct3D devices");
}

HRESULT CALLBACK D3D_ZBufferFormatCallback(LPDDPIXELFORMAT pFormat, LPVOID pContext)
{
    // Answering OK skips this format yet lets later ones still arrive.
    if (!(pFormat->dwFlags & DDPF_ZBUFFER))
        return D3DENUMRET_OK;
    return fEnumAppend(pContext, *pFormat, "z-buffer formats");
}
