// The sun-flare sets and renderer slot 75.
#include "RenderDll/Common/Elements/REFlare.h"
#include "RenderDll/Common/Render/Render3D.h"

TArray<SFlareSet*> gFlares;

namespace
{
// Its destructor frees the sets at unload. It is defined after gFlares, so it is destroyed first,
// while the list is still intact.
struct SFlareSetsRelease
{
    ~SFlareSetsRelease() { fFreeFlareSets(); }
} gFlareSetsRelease;
}  // namespace

void fFreeFlareSets()
{
    for (int i = 0; i < gFlares.mnUse; ++i)
    {
        if (!gFlares.mpData[i])
            continue;
        // The array goes before the set holding its pointer.
        delete[] gFlares.mpData[i]->mpFlares;
        delete gFlares.mpData[i];
    }
    gFlares.Free();
}

void* CRender3D::mfGetFlares() { return &gFlares; }
