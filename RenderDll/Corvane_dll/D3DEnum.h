// Enumeration callbacks of the device set-up; each context is the list the
// callback appends to.
#pragma once

#include <windows.h>
#include <ddraw.h>
#include <d3d.h>

#include "Shared/TCommon.h"

// A list of the set-up that cannot grow: reported through the host's fatal
// service; gives the answer that stops the enumeration.
int fEnumNoMemory(const char* szList);

// Appends a copy of Record to the list an enumeration fills; the answer
// for the enumeration: go on, or stop when the list cannot grow.
template <class T>
int fEnumAppend(void* pContext, const T& Record, const char* szList)
{
    if (static_cast<TUArray<T>*>(pContext)->AddItem(Record) != INDEX_NONE)
        return DDENUMRET_OK;
    return fEnumNoMemory(szList);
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
