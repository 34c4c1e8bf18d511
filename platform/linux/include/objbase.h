// COM subset of the linux32 stand-in: IUnknown and the COM initialisation.
#pragma once

#include "windows.h"

struct IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) = 0;
    virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
    virtual ULONG STDMETHODCALLTYPE Release() = 0;
};
typedef IUnknown* LPUNKNOWN;

extern const IID IID_IUnknown;

// S_OK on the first call, S_FALSE when COM is already initialised; every
// successful call needs its CoUninitialize.
HRESULT WINAPI CoInitialize(LPVOID pReserved);
void WINAPI CoUninitialize();
