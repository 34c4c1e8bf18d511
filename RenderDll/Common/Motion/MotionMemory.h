// The allocations of one build: a motion model's post-load, its part
// building, or one load of its animations. Every array growth, record and
// block the build makes goes through its CMotionMemory. The first one that
// gets no memory marks the build, and from then on nothing more is made
// (each call answers false or null without asking the host), so a builder
// does not test each call: it looks at the mark where a step ends and stops
// there with its no-memory report.
#pragma once

#include <cstring>
#include <utility>

#include "Core/HostTable.h"
#include "Shared/TArray.h"

// The report of a motion model or compiled animation whose build ran out of
// memory (level 3, the model's name or the file's path); the load stops.
constexpr char MOTION_NO_MEMORY[] = "Out of memory loading file <%s>\n";

class CMotionMemory
{
public:
    // Appends Elem; false when the build is out of memory.
    template <class T>
    bool mfAppend(TArray<T>& rArray, const T& Elem)
    {
        return mfMade(!mbOut && rArray.AddElem(Elem) != nullptr);
    }

    // Grows the array by n zero-filled elements; false when out of memory.
    template <class T>
    bool mfGrowZeroed(TArray<T>& rArray, int n)
    {
        if (mbOut)
            return false;
        const int nOld = rArray.mnUse;
        rArray.Grow(n);
        if (!mfMade(rArray.mnUse == nOld + n))
            return false;
        std::memset(static_cast<void*>(rArray.mpData + nOld), 0, sizeof(T) * static_cast<size_t>(n));
        return true;
    }

    // new T(Args...); null when out of memory.
    template <class T, class... TArgs>
    T* mfNew(TArgs&&... Args)
    {
        T* p = mbOut ? nullptr : new T(std::forward<TArgs>(Args)...);
        mfMade(p != nullptr);
        return p;
    }

    // A host block of nBytes with the tag "malloc"; null when out of memory.
    void* mfAlloc(int nBytes)
    {
        void* p = mbOut ? nullptr : gHost.mMemory->mfAlloc(nBytes, "malloc");
        mfMade(p != nullptr);
        return p;
    }

    bool mfOut() const { return mbOut; }

private:
    bool mfMade(bool bMade)
    {
        if (!bMade)
            mbOut = true;
        return bMade;
    }

    bool mbOut = false;
};
