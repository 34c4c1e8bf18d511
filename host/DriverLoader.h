// Loads a render driver library, calls its export and reaches the renderer
// through the raw virtual table by slot number, as the host engine does.
#pragma once

#include "Core/HostTable.h"
#include "host/HostMalloc.h"

// The driver's one export, a plain cdecl function.
typedef void* (*TfPackageRenderConstructor)(int, int, SRenderHostTable*);

class CDriverLoader
{
public:
    CDriverLoader() = default;
    ~CDriverLoader();  // unloads
    CDriverLoader(const CDriverLoader&) = delete;
    CDriverLoader& operator=(const CDriverLoader&) = delete;

    // Loads the library; false with mfError set when it or its export is
    // missing. A library already loaded is unloaded first.
    bool mfLoad(const char* szPath);
    // Calls PackageRenderConstructor(0, 0, pTable); the renderer or null.
    void* mfConstruct(SRenderHostTable* pTable);
    void mfUnload();

    bool mfIsLoaded() const { return mhModule != nullptr; }
    void* mfSymbol(const char* szName) const;  // null when not loaded or missing
    const char* mfError() const { return mError.c_str(); }

private:
    void* mhModule = nullptr;
    TfPackageRenderConstructor mpfConstructor = nullptr;
    THostString mError;
};

// Member functions of the driver: thiscall in the Windows build.
#if defined(_WIN32)
#define HOST_THISCALL __attribute__((thiscall))
#else
#define HOST_THISCALL
#endif

// The function in slot nSlot of the object's virtual table.
inline void* fVirtualSlot(void* pObject, int nSlot)
{
    void** pTable = *static_cast<void***>(pObject);
    return pTable[nSlot];
}

// Calls slot nSlot of pObject with the given arguments (a member function,
// so thiscall where the platform has it). Argument and result types must be
// those of the slot: 32-bit ints and pointers, floats, doubles.
template <class TResult, class... TArgs>
TResult fCallSlot(void* pObject, int nSlot, TArgs... Args)
{
    typedef TResult(HOST_THISCALL * TfSlot)(void*, TArgs...);
    return reinterpret_cast<TfSlot>(fVirtualSlot(pObject, nSlot))(pObject, Args...);
}

// Calls a variadic slot (cdecl in every build). The arguments after the
// fixed ones are passed as given: promote floats to double yourself.
template <class TResult, class... TArgs>
TResult fCallVariadicSlot(void* pObject, int nSlot, TArgs... Args)
{
    typedef TResult (*TfSlot)(void*, TArgs...);
    return reinterpret_cast<TfSlot>(fVirtualSlot(pObject, nSlot))(pObject, Args...);
}
