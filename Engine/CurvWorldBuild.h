// Inside the facet build: how a fatal report ends the build of one patch,
// and a holder that frees a winding on every way out.
#pragma once

#include "Engine/CurvWorld.h"

// Thrown after a fatal report the host returned from; mfCreatePatchFacets
// catches it and gives no result.
struct SPatchAbort
{
};

[[noreturn]] void fPatchFatal(const char* szFormat, ...);

class CWindingHold
{
public:
    explicit CWindingHold(SWinding* pWinding = nullptr) : mp(pWinding) {}
    ~CWindingHold()
    {
        if (mp)
            gCurvWorld.mfFreeWinding(mp);
    }
    CWindingHold(const CWindingHold&) = delete;
    CWindingHold& operator=(const CWindingHold&) = delete;

    SWinding** operator&() { return &mp; }
    SWinding* operator->() const { return mp; }
    SWinding* mfGet() const { return mp; }
    SWinding* mfRelease()
    {
        SWinding* p = mp;
        mp = nullptr;
        return p;
    }

private:
    SWinding* mp;
};

inline float fDot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
