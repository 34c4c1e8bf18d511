// Inside the facet build: how a fatal report ends the build of one patch,
// and a holder that frees a winding on every way out.
#pragma once

#include "Engine/CurvWorld.h"

// A fatal report, or a block the host could not give, stops the build of the
// patch: the step that meets it writes nothing more and returns at once, and
// every step after it tests fPatchStopped() and returns too, so that
// mfCreatePatchFacets gives no result. fPatchStart clears the mark.
void fPatchStart();
void fPatchFatal(const char* szFormat, ...);
void fPatchStop();
bool fPatchStopped();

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
