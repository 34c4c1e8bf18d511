// The world's lightmaps: stored RGB pages become RGBA pages in one block,
// shifted by the overbright difference (or shown in false colour).
#include <cmath>
#include <cstring>
#include <utility>

#include "RenderDll/Common/Models/ModelBsp.h"
#include "RenderDll/Common/Models/ModelBspLighting.h"
#include "RenderDll/Common/Models/ModelBspLoadHelpers.h"
#include "RenderDll/Common/Models/WorldFileEntries.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "RenderDll/Common/Render/RenderVars.h"

namespace
{
constexpr int PAGE_TEXELS = WORLD_LIGHTMAP_SIZE * WORLD_LIGHTMAP_SIZE;
constexpr int PAGE_RGBA_BYTES = PAGE_TEXELS * 4;

// Truncates and does not clamp, so f must lie in 0..1; 0.5 gives 127.
uint8_t fUnitByte(float f) { return static_cast<uint8_t>(f * 255.0f); }

// The false-colour texel of a stored colour; the hue grows as the
// luminance falls. A black texel stays black and counts for nothing.
float fFalseColor(const uint8_t* pRgb, uint8_t* pOut)
{
    const float fLum = 0.33f * pRgb[0] + 0.685f * pRgb[1] + 0.063f * pRgb[2];
    // Zeroed because HsvToRgb leaves its output untouched for a hue it cannot place, and black
    // texels skip the call.
    float Rgb[3] = {};
    float fHue = 0.0f;
    if (fLum > 0.0f)
    {
        // The weights add up to 1.078, so white reaches about 274.9 and takes the fixed hue 1.0; a
        // luminance of 100 gives 0.01.
        fHue = fLum > 255.0f ? 1.0f : 1.0f / fLum;
        HsvToRgb(fHue, 1.0f, 0.5f, Rgb);
    }
    for (int i = 0; i < 3; ++i)
        pOut[i] = fUnitByte(Rgb[i]);
    return fHue;
}
}  // namespace

void HsvToRgb(float fHue, float fSaturation, float fValue, float* pOut)
{
    // The hue circle is scaled by 5, so hue 1.0 lands exactly on the sixth table row. Hue 0.5 with
    // saturation 1 and value 0.5 gives sector 2 and f 0.5, hence (0, 0.5, 0.25).
    const float fSector = std::floor(fHue * 5.0f);
    const float f = fHue * 5.0f - fSector;
    const float p = fValue * (1.0f - fSaturation);
    const float q = fValue * (1.0f - f * fSaturation);
    const float t = fValue * (1.0f - (1.0f - f) * fSaturation);
    const float Sectors[6][3] = {{fValue, t, p}, {q, fValue, p}, {p, fValue, t},
                                 {p, q, fValue}, {t, p, fValue}, {fValue, p, q}};
    // Tested before the cast to keep the table index within 0..5. The negated form also rejects
    // NaN, for which both comparisons are false.
    if (!(fSector >= 0.0f && fSector <= 5.0f))
        return;
    const int nSector = static_cast<int>(fSector);
    for (int i = 0; i < 3; ++i)
        pOut[i] = Sectors[nSector][i];
}

bool CModelBsp::mfLoadLighting(const SWorldFileEntries& E)
{
    mnLightingLength = E.mLighting.mnLength;
    // A world without lighting data is no error: it loads with no lightmap block.
    if (!mnLightingLength)
        return true;
    const int nPages = E.mnLightmaps;
    if (nPages > 0)
    {
        // Every page is converted into it, unless vertex lighting keeps it as made.
        mpLightmaps = fWorldAllocBlock(nPages * PAGE_RGBA_BYTES, mszName, r_VertexLight.mnValue != 0);
        if (!mpLightmaps)
            return false;
    }
    mnNumLightmaps = nPages;
    // With vertex lighting the block and page count are set, but the pages are not converted.
    if (r_VertexLight.mnValue)
        return true;

    const bool bFalseColor = r_LightMap.mnValue == 2;
    // Used by the normal conversion only; false colours are made from the stored values without
    // the shift.
    const int nShift = fWorldLightShift();
    float fBrightest = 0.0f;
    for (int n = 0; n < nPages; ++n)
    {
        // Input and output pages have different sizes, so each offset is computed from its own
        // page size, widened to size_t before multiplying.
        const uint8_t* pIn = E.mLighting.mpData + static_cast<size_t>(n) * WORLD_LIGHTMAP_BYTES;
        uint8_t* pPage = mpLightmaps + static_cast<size_t>(n) * PAGE_RGBA_BYTES;
        if (!bFalseColor)
        {
            // The converter is told about the red and blue swap, so this path needs no swap
            // afterwards.
            fWorldConvertTexels(pIn, pPage, PAGE_TEXELS, nShift, gSwapRB != 0);
            continue;
        }
        uint8_t* pOut = pPage;
        // Input advances by three bytes and output by four, the fourth being the opaque alpha set
        // below.
        for (int i = 0; i < PAGE_TEXELS; ++i, pIn += 3, pOut += 4)
        {
            const float fHue = fFalseColor(pIn, pOut);
            if (fHue > fBrightest)
                fBrightest = fHue;
            pOut[3] = 255;
            // The swap comes after fFalseColor, which writes red first.
            if (gSwapRB)
                std::swap(pOut[0], pOut[2]);
        }
    }
    if (bFalseColor)
        gHost.mConsole->mfLog(5, "Brightest lightmap value: %d\n", static_cast<int>(fBrightest) * 255);
    return true;
}
