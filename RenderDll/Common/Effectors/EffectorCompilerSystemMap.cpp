// The ZelphMap section: map-tool settings of an effector, kept only while
// the host runs its editor.
#include <cstdio>

#include "Core/Guard.h"
#include "Core/HostTable.h"
#include "RenderDll/Common/Effectors/EffectorCompilerText.h"
#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Common/Effectors/EffectorMapInfo.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "platform/crt/Crt.h"

namespace
{
// Parses the map-tool keywords of an effector into a fresh SEfMapInfo that hangs off the effector.
// Outside the editor the section is dropped before any parsing, so mpMapInfo is left as it was. In
// the editor each section replaces the whole previous record, so settings from two sections do not
// add up. Keywords that merely switch something on work bare, while the others are skipped with a
// warning when their value is empty.
enum
{
    MAP_TransHole = 1,
    MAP_LMRes = 2,
    MAP_NoSkyLight = 3,
    MAP_NoLightmap = 4,
    MAP_SurfLight = 5,
    MAP_SurfColor = 6,
    MAP_SurfLStyle = 7,
    MAP_SunParms = 8,
    MAP_LFType = 9,
    MAP_LFScale = 10,
    MAP_LFNormalizedColor = 11,
    MAP_LFPerPixel = 12,
    MAP_LFFunc = 13,
    MAP_MapTexture = 14,
};

// Table order decides prefix matches.
const SScriptToken kMapTokens[] = {
    {MAP_LMRes, "LMRes"},
    {MAP_TransHole, "TransHole"},
    {MAP_NoLightmap, "NoLightmap"},
    {MAP_SurfLight, "SurfLight"},
    {MAP_SurfLStyle, "SurfLStyle"},
    {MAP_SurfColor, "SurfColor"},
    {MAP_SunParms, "SunParms"},
    {MAP_MapTexture, "MapTexture"},
    {MAP_NoSkyLight, "NoSkyLight"},
    {MAP_LFType, "LFType"},
    {MAP_LFFunc, "LFFunc"},
    {MAP_LFScale, "LFScale"},
    {MAP_LFPerPixel, "LFPerPixel"},
    {MAP_LFNormalizedColor, "LFNormalizedColor"},
    {0, nullptr},
};

// One accepted word and the number stored for it, searched by fFindWord.
struct SMapWord
{
    const char* mszName;
    int32_t mnValue;
};

// AlphaColor and ColorAlpha are two spellings of the same filter type.
const SMapWord kLightFilterTypes[] = {
    {"Color", ELF_TYPE_Color},
    {"Alpha", ELF_TYPE_Alpha},
    {"AlphaColor", ELF_TYPE_AlphaColor},
    {"ColorAlpha", ELF_TYPE_AlphaColor},
};

// Case-insensitive search that writes *pValue only on a match. The caller can therefore pass a
// settings field directly, and an unknown word leaves that field as it was.
bool fFindWord(const SMapWord* pWords, size_t nCount, const char* szWord, int32_t* pValue)
{
    for (size_t i = 0; i < nCount; ++i)
        if (!_stricmp(pWords[i].mszName, szWord))
        {
            *pValue = pWords[i].mnValue;
            return true;
        }
    return false;
}

// Keywords that need no value.
bool fSetsOnly(int nId)
{
    // Ids listed here bypass the empty-value check in mfCompileZelphMap. A new keyword without an
    // argument must be added, or it would be warned about and skipped.
    return nId == MAP_TransHole || nId == MAP_NoLightmap || nId == MAP_NoSkyLight ||
           nId == MAP_LFPerPixel || nId == MAP_LFNormalizedColor || nId == MAP_SurfColor;
}

// Reverse lookup from id to keyword, used for warnings. An unknown id yields an empty string, not
// null, so the result can always be printed with %s.
const char* fKeyword(int nId)
{
    for (const SScriptToken* pToken = kMapTokens; pToken->mszKeyword; ++pToken)
        if (pToken->mnId == nId)
            return pToken->mszKeyword;
    return "";
}
}  // namespace

// Runs in two steps: swap in a new record, then fill it keyword by keyword. A keyword given twice
// takes its later value, and a bad one costs only its own setting.
void CEffector::mfCompileZelphMap(SEffector* pEffector, char* szData)
{
    GUARDED_BEGIN
    if (!gHost.mEditorMode)
        return;
    SEfMapInfo* pInfo = new SEfMapInfo();
    if (!pInfo)
        return;
    // The effector owns its record, so the old one is freed before the pointer is replaced.
    // Deleting null is harmless, which covers the first section.
    delete pEffector->mpMapInfo;
    pEffector->mpMapInfo = pInfo;

    const char* szName = pEffector->mszName;
    SEfStatement Statement;
    while (szData && Statement.mfRead(&szData, kMapTokens))
    {
        int nId = Statement.mnId;
        const char* szValue = Statement.mfValue();
        // One check serves every keyword that takes a value, so the cases below need not test for
        // an empty one.
        if (!fSetsOnly(nId) && fEfIsEmpty(szValue))
        {
            fEfWarn("missing %s argument in Effector '%s'\n", fKeyword(nId), szName);
            continue;
        }
        switch (nId)
        {
        case MAP_LMRes:
            pInfo->mnLightmapRes = fScriptGetInt(szValue);
            break;
        case MAP_TransHole:
            pInfo->mnFlags |= EMAP_TRANSHOLE;
            break;
        case MAP_NoLightmap:
            pInfo->mnFlags |= EMAP_NOLIGHTMAP;
            break;
        case MAP_NoSkyLight:
            pInfo->mbNoSkyLight = 1;
            break;
        case MAP_SurfLight:
            pInfo->mfSurfLight = fScriptGetFloat(szValue);
            break;
        case MAP_SurfColor:
        {
            // Colours are stored in the backend's channel order.
            float* pColor = pInfo->mSurfColor;
            SColorRGBA Color = {pColor[0], pColor[1], pColor[2], pColor[3]};
            fScriptGetColor(szValue, &Color);
            // With gSwapRB set, red and blue trade places: a script colour of 1 0 0 1 is stored as
            // 0 0 1 1. Green and alpha keep their slots either way.
            pColor[0] = gSwapRB ? Color.b : Color.r;
            pColor[1] = Color.g;
            pColor[2] = gSwapRB ? Color.r : Color.b;
            pColor[3] = Color.a;
            break;
        }
        case MAP_SurfLStyle:
            pInfo->mnSurfLightStyle = fScriptGetInt(szValue);
            break;
        case MAP_SunParms:
            // Kept as raw text, cut to the buffer's size if longer; the numbers are not parsed
            // here.
            snprintf(pInfo->mszSunParms, sizeof(pInfo->mszSunParms), "%s", szValue);
            break;
        case MAP_MapTexture:
            snprintf(pInfo->mszMapTexture, sizeof(pInfo->mszMapTexture), "%s", szValue);
            break;
        case MAP_LFPerPixel:
            pInfo->mbLightFilterPerPixel = 1;
            break;
        case MAP_LFNormalizedColor:
            pInfo->mbLightFilterNormalizedColor = 1;
            break;
        case MAP_LFScale:
            pInfo->mfLightFilterScale = fScriptGetFloat(szValue);
            break;
        case MAP_LFFunc:
            // Modulate is the one function accepted; any other word warns and leaves
            // mnLightFilterFunc unchanged.
            if (!_stricmp(szValue, "Modulate"))
                pInfo->mnLightFilterFunc = ELF_FUNC_Modulate;
            else
                fEfWarn("Unknown LFFunc '%s' in Effector '%s'\n", szValue, szName);
            break;
        case MAP_LFType:
            // The sizeof division yields the number of rows and works only while kLightFilterTypes
            // is a true array, not a pointer.
            if (!fFindWord(kLightFilterTypes, sizeof(kLightFilterTypes) / sizeof(kLightFilterTypes[0]),
                           szValue, &pInfo->mnLightFilterType))
                fEfWarn("Unknown LFType '%s' in Effector '%s'\n", szValue, szName);
            break;
        }
    }
    GUARDED_END("CEffector::mfCompileZelphMap")
}
