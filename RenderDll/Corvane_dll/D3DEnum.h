// Enumeration callbacks of the device set-up; each context is the list the
// callback appends to.
#pragma once

#include <windows.h>
#include <ddraw.h>
#include <d3d.h>

#include "RenderDll/Corvane_dll/D3DErrors.h"
#include "Shared/TCommon.h"

// Appends a copy of Record to the list an enumeration fills; the answer
// for the enumeration: go on, or, when the list cannot grow, stop after
// the report of fD3DNoMemory.
template <class T>
int fEnumAppend(void* pContext, const T& Record, const char* szList)
{
    if (static_cast<TUArray<T>*>(pContext)->AddItem(Record) != INDEX_NONE)
        return DDENUMRET_OK;
    fD3DNoMemory(szList);
    return DDENUMRET_CANCEL;
}

// Context: the renderer's TUArray<SDDrawDevice>.
BOOL WINAPI D3D_DDrawDeviceCallback(GUID* pGuid, LPSTR szDescription, LPSTR szDriverName,
                                    LPVOID pContext, HMONITOR hMonitor);
// Context: TUArray<DDSURFACEDESC2>.
HRESULT WINAPI D3D_DisplayModeCallback(LPDDSURFACEDESC2 pMode, LPVOID pContext);
// Context: TUArray<D3DDEVICEDESC7>.
HRESULT CALLBACK D3D_DeviceCallback(LPSTR szDescription, LPSTR szName, LPD3DDEVICEDESC7 pDesc,
                                    LPVOID pContext);
// Context: TUArray<DDPIXELFORMAT>; only depth-buffer formats are kept.
HRESULT CALLBACK D3D_ZBufferFormatCallback(LPDDPIXELFORMAT pFormat, LPVOID pContext);
// Context: TUArray<DDPIXELFORMAT>; every texture format is kept.
HRESULT CALLBACK D3D_TextureFormatCallback(LPDDPIXELFORMAT pFormat, LPVOID pContext);
