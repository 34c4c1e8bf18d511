/*
 * Keeps a registry of live COM objects and their reference counts. The registry is two parallel
 * vectors, one of objects and one of interface pointers, and an object's entries share the index
 * it stores. The constructor appends to both, the destructor removes from both, and the lookup and
 * count functions read them.
 */
#include "StandinObject.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "StandinAlloc.h"
#include "StandinDDraw.h"

namespace
{
TStandinVector<CStandinObject*>& fLive()
{
    static TStandinVector<CStandinObject*> gLive;
    return gLive;
}

TStandinVector<const void*>& fLiveInterfaces()
{
    static TStandinVector<const void*> gInterfaces;
    return gInterfaces;
}
}  // namespace

void* CStandinObject::operator new(std::size_t nSize)
{
    void* p = std::malloc(nSize);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void CStandinObject::operator delete(void* p) { std::free(p); }

// The index is read before the push, so it is the slot this object is about to fill.
CStandinObject::CStandinObject(const char* szInterface, const void* pInterface)
    : mszInterface(szInterface), mnLiveIndex(fLive().size())
{
    fLive().push_back(this);
    fLiveInterfaces().push_back(pInterface);
}

CStandinObject::~CStandinObject()
{
    // The last object takes this one's place: thousands of texture surfaces
    // come and go with every device.
    TStandinVector<CStandinObject*>& Live = fLive();
    TStandinVector<const void*>& Interfaces = fLiveInterfaces();
    CStandinObject* pLast = Live.back();
    Live[mnLiveIndex] = pLast;
    Interfaces[mnLiveIndex] = Interfaces.back();
    // Without this the moved object would later clear the wrong slot. When this object is itself
    // the last, the copies change nothing and the pops remove it.
    pLast->mnLiveIndex = mnLiveIndex;
    Live.pop_back();
    Interfaces.pop_back();
}

ULONG CStandinObject::mfRelease()
{
    if (mnRefs == 0)
        return 0;
    ULONG nRefs = --mnRefs;
    if (nRefs == 0)
        delete this;
    return nRefs;
}

ULONG CStandinObject::mfReleaseCall()
{
    char szCall[64];
    // The name is formatted first because mfRelease may delete this object.
    std::snprintf(szCall, sizeof(szCall), "%s::Release", mszInterface);
    ULONG nRefs = mfRelease();
    HRESULT nIgnored = 0;
    // Only counts the call: the outcome is dropped and the caller gets the true count.
    fStandinCallFails(szCall, &nIgnored);
    return nRefs;
}

CStandinObject* CStandinObject::mfFind(const void* pInterface)
{
    if (!pInterface)
        return nullptr;
    const TStandinVector<const void*>& Interfaces = fLiveInterfaces();
    // Linear search; an index found here is valid in fLive() too.
    for (size_t i = 0; i < Interfaces.size(); ++i)
        if (Interfaces[i] == pInterface)
            return fLive()[i];
    return nullptr;
}

int fStandinLiveObjects(const char* szInterface)
{
    int n = 0;
    for (CStandinObject* pObject : fLive())
        if (!szInterface || std::strcmp(pObject->mfInterface(), szInterface) == 0)
            ++n;
    return n;
}

ULONG fStandinRefCount(IUnknown* pObject)
{
    CStandinObject* pFound = CStandinObject::mfFind(pObject);
    return pFound ? pFound->mfRefs() : 0;
}
