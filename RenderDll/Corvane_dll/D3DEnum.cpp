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
    if (pDevice)
    {
        if (pGuid)
            std::memcpy(&pDevice->Guid, pGuid, sizeof(GUID));
        pDevice->Description = szDescription ? szDescription : "";
        pDevice->DriverName = szDriverName ? szDriverName : "";
    }
    gHost.mConsole->mfLog(4, "   %s (%s)\n", szDriverName ? szDriverName : "None",
                          szDescription ? szDescription : "None");
    return TRUE;
}

HRESULT WINAPI D3D_DisplayModeCallback(LPDDSURFACEDESC2 pMode, LPVOID pContext)
{
    static_cast<TUArray<DDSURFACEDESC2>*>(pContext)->AddItem(*pMode);
    return DDENUMRET_OK;
}

HRESULT CALLBACK D3D_DeviceCallback(LPSTR, LPSTR, LPD3DDEVICEDESC7 Desc, LPVOID pContext)
{
    if (HOST_ASSERT(Desc))
        static_cast<TUArray<D3DDEVICEDESC7>*>(pContext)->AddItem(*Desc);
    return D3DENUMRET_OK;
}

HRESULT CALLBACK D3D_ZBufferFormatCallback(LPDDPIXELFORMAT pFormat, LPVOID pContext)
{
    if (pFormat->dwFlags & DDPF_ZBUFFER)
        static_cast<TUArray<DDPIXELFORMAT>*>(pContext)->AddItem(*pFormat);
    return D3DENUMRET_OK;
}
