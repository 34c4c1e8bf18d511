// The world's lightmaps: stored RGB pages become RGBA pages in one block,
// shifted by the overbright difference (or shown in false colour). The block
// is the lighting entry's own, grown and converted in place, when the pack
// hands it over.
#include <cmath>
#include <cstring>
#include <utility>

#include "Core/ResFile.h"
#include "RenderDll/Common/Models/ModelRegistry.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Common/World/ModelBsp.h"
#include "RenderDll/Common/World/ModelBspLighting.h"
#include "RenderDll/Common/World/ModelBspLoadHelpers.h"
#include "RenderDll/Common/World/WorldFileEntries.h"

namespace
{
constexpr int PAGE_TEXELS = WORLD_LIGHTMAP_SIZE * WORLD_LIGHTMAP_SIZE;
constexpr int PAGE_RGBA_BYTES = PAGE_TEXELS * 4;

uint8_t fUnitByte(float f) { return static_cast<uint8_t>(f * 255.0f); }

// The false-colour texel of a stored colour; the hue grows as the
// luminance falls. A black texel stays black and counts for nothing.
float fFalseColor(const uint8_t* pRgb, uint8_t* pOut)
{
    const float fLum = 0.33f * pRgb[0] + 0.685f * pRgb[1] + 0.063f * pRgb[2];
    float Rgb[3] = {};
    float fHue = 0.0f;
    if (fLum > 0.0f)
    {
        fHue = fLum > 255.0f ? 1.0f : 1.0f / fLum;
        HsvToRgb(fHue, 1.0f, 0.5f, Rgb);
    }
    for (int i = 0; i < 3; ++i)
        pOut[i] = fUnitByte(Rgb[i]);
    return fHue;
}

// One page in false colour; the largest hue of its texels.
float fFalseColorPage(const uint8_t* pIn, uint8_t* pOut)
{
    float fBrightest = 0.0f;
    for (int i = 0; i < PAGE_TEXELS; ++i, pIn += 3, pOut += 4)
    {
        const float fHue = fFalseColor(pIn, pOut);
        if (fHue > fBrightest)
            fBrightest = fHue;
        pOut[3] = 255;
        if (gSwapRB)
            std::swap(pOut[0], pOut[2]);
    }
    return fBrightest;
}

// The lighting entry's own bytes, handed over by the pack being loaded;
// null when they are not the pack's to give.
uint8_t* fTakeLighting(const SWorldEntry& Lighting)
{
    if (!gModelPack || gModelPack->mfFileGetBuf(WORLD_ENTRY_LIGHTING) != Lighting.mpData)
        return nullptr;
    return gModelPack->mfFileTake(WORLD_ENTRY_LIGHTING);
}

// A converted page that would overwrite stored bytes it still reads.
uint8_t gLightmapWork[PAGE_RGBA_BYTES];
}  // namespace

void HsvToRgb(float fHue, float fSaturation, float fValue, float* pOut)
{
    const float fSector = std::floor(fHue * 5.0f);
    const float f = fHue * 5.0f - fSector;
    const float p = fValue * (1.0f - fSaturation);
    const float q = fValue * (1.0f - f * fSaturation);
    const float t = fValue * (1.0f - (1.0f - f) * fSaturation);
    const float Sectors[6][3] = {{fValue, t, p}, {q, fValue, p}, {p, fValue, t},
                                 {p, q, fValue}, {t, p, fValue}, {fValue, p, q}};
    if (!(fSector >= 0.0f && fSector <= 5.0f))
        return;
    const int nSector = static_cast<int>(fSector);
    for (int i = 0; i < 3; ++i)
        pOut[i] = Sectors[nSector][i];
}

bool CModelBsp::mfLoadLighting(const SWorldFileEntries& E)
{
    mnLightingLength = E.mLighting.mnLength;
    if (!mnLightingLength)
        return true;
    const int nPages = E.mnLightmaps;
    if (nPages <= 0 || r_VertexLight.mnValue)
    {
        // Vertex lighting keeps the block as made.
        if (nPages > 0 && !(mpLightmaps = fWorldAllocBlock(nPages * PAGE_RGBA_BYTES, mszName, true)))
            return false;
        mnNumLightmaps = nPages;
        return true;
    }
    const uint8_t* pStored = E.mLighting.mpData;
    uint8_t* pOwn = fTakeLighting(E.mLighting);
    const bool bInPlace = pOwn != nullptr;
    if (bInPlace)
    {
        mpLightmaps = static_cast<uint8_t*>(gHost.mMemory->mfRealloc(pOwn, nPages * PAGE_RGBA_BYTES, "malloc"));
        if (!mpLightmaps)
        {
            gHost.mMemory->mfFree(pOwn);
            return fWorldNoMemory("malloc", mszName);
        }
        pStored = mpLightmaps;
    }
    else
    {
        mpLightmaps = fWorldAllocBlock(nPages * PAGE_RGBA_BYTES, mszName, false);
        if (!mpLightmaps)
            return false;
    }
    mnNumLightmaps = nPages;

    const bool bFalseColor = r_LightMap.mnValue == 2;
    const int nShift = fWorldLightShift();
    float fBrightest = 0.0f;
    // From the last page back, so that a page written over stored bytes
    // covers only pages already converted; a page over its own stored bytes
    // goes through the work area.
    for (int n = nPages - 1; n >= 0; --n)
    {
        const uint8_t* pIn = pStored + static_cast<size_t>(n) * WORLD_LIGHTMAP_BYTES;
        uint8_t* pPage = mpLightmaps + static_cast<size_t>(n) * PAGE_RGBA_BYTES;
        const bool bOverlap =
            bInPlace && static_cast<size_t>(n) * (PAGE_RGBA_BYTES - WORLD_LIGHTMAP_BYTES) < WORLD_LIGHTMAP_BYTES;
        uint8_t* pOut = bOverlap ? gLightmapWork : pPage;
        if (bFalseColor)
        {
            const float fPageBrightest = fFalseColorPage(pIn, pOut);
            if (fPageBrightest > fBrightest)
                fBrightest = fPageBrightest;
        }
        else
        {
            fWorldConvertTexels(pIn, pOut, PAGE_TEXELS, nShift, gSwapRB != 0);
        }
        if (bOverlap)
            std::memcpy(pPage, gLightmapWork, PAGE_RGBA_BYTES);
    }
    if (bFalseColor)
        gHost.mConsole->mfLog(5, "Brightest lightmap value: %d\n", static_cast<int>(fBrightest) * 255);
    return true;
}
