// The base of every COM object of the linux32 stand-in: a real reference
// count, C-heap storage and the registry of live objects.
#pragma once

#include <cstddef>

#include <objbase.h>

class CStandinObject
{
public:
    static void* operator new(std::size_t nSize);
    static void operator delete(void* p);

    ULONG mfAddRef() { return ++mnRefs; }
    // The stand-in's own release of a reference it holds.
    ULONG mfRelease();
    // Release as the driver calls it: may raise a fault, after the release.
    ULONG mfReleaseCall();
    ULONG mfRefs() const { return mnRefs; }
    const char* mfInterface() const { return mszInterface; }

    // The live object behind an interface pointer, or null.
    static CStandinObject* mfFind(const void* pInterface);
    template <class T>
    static T* mfFindAs(const void* pInterface)
    {
        return dynamic_cast<T*>(mfFind(pInterface));
    }

protected:
    CStandinObject(const char* szInterface, const void* pInterface);
    virtual ~CStandinObject();
    CStandinObject(const CStandinObject&) = delete;
    CStandinObject& operator=(const CStandinObject&) = delete;

private:
    ULONG mnRefs = 1;
    const char* mszInterface;
    size_t mnLiveIndex;  // place in the registry of live objects
};

// AddRef and Release of a COM class deriving from CStandinObject.
#define STANDIN_REFCOUNT_METHODS                                           \
    ULONG STDMETHODCALLTYPE AddRef() override { return mfAddRef(); }      \
    ULONG STDMETHODCALLTYPE Release() override { return mfReleaseCall(); }

// Counts the call and returns its injected failure, if any.
#define STANDIN_CALL(name)                       \
    do                                           \
    {                                            \
        HRESULT nInjected_ = 0;                  \
        if (fStandinCallFails(name, &nInjected_)) \
            return nInjected_;                   \
    } while (0)
