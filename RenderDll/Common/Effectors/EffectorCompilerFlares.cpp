// Flares of world effects ("Flare"), sun-flare sets ("SunFlares") and the
// choice of the current set ("CurFlare").
#include <cstring>

#include "Core/Guard.h"
#include "RenderDll/Common/Effectors/EffectorCompilerText.h"
#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Common/Elements/REFlare.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "platform/crt/Crt.h"

namespace
{
// The ids from 1 to 5 also index kMissing in mfClEfCompileFlareProp, so the order here and the
// order of the messages there must change together. NoBreakable comes last because it takes no
// value and has no message.
enum
{
    FLARE_Flare = 1,
    FLARE_RgbStyle = 2,
    FLARE_ColorScale = 3,
    FLARE_EmitType = 4,
    FLARE_Offset = 5,
    FLARE_NoBreakable = 6,
};

const SScriptToken kFlarePropTokens[] = {
    {FLARE_Flare, "Flare"},         {FLARE_RgbStyle, "RgbStyle"}, {FLARE_ColorScale, "ColorScale"},
    {FLARE_EmitType, "EmitType"},   {FLARE_Offset, "Offset"},     {FLARE_NoBreakable, "NoBreakable"},
    {0, nullptr},
};

enum
{
    SUN_Flare = 1,
};

const SScriptToken kSunFlaresTokens[] = {
    {SUN_Flare, "Flare"},
    {0, nullptr},
};

// These ids index the kMissing messages in mfCompileFlare, so both lists must keep the same order.
enum
{
    SUNFLARE_Name = 1,
    SUNFLARE_Location = 2,
    SUNFLARE_Scale = 3,
    SUNFLARE_Color = 4,
};

const SScriptToken kSunFlareTokens[] = {
    {SUNFLARE_Name, "Name"},
    {SUNFLARE_Location, "Location"},
    {SUNFLARE_Scale, "Scale"},
    {SUNFLARE_Color, "Color"},
    {0, nullptr},
};

constexpr int CORONA_KIND = 2;  // world effect or flare
// About 0.988, the red, green and blue of a Fixed style that gives no colour; its alpha is 1.
constexpr float FIXED_GREY = 252.0f / 255.0f;
constexpr int SUN_FLARE_TEXTURE_FLAGS = 3;

// A script colour, red and blue exchanged under gSwapRB.
void fReadColor(const char* szValue, float* pOut)
{
    SColorRGBA Color = {pOut[0], pOut[1], pOut[2], pOut[3]};
    fScriptGetColor(szValue, &Color);
    pOut[0] = gSwapRB ? Color.b : Color.r;
    pOut[1] = Color.g;
    pOut[2] = gSwapRB ? Color.r : Color.b;
    pOut[3] = Color.a;
}

// Needs a statement with a value, since szWord goes straight to _stricmp; mfClEfCompileFlareProp
// turns away empty values before it calls this. A word that matches no style selects Identity
// without a warning.
void fCompileRgbStyle(CREFlareProp* pProp, const SEfStatement& Statement, const char* szName)
{
    const char* szWord = Statement.mfValue();
    const char* szValue = Statement.mfArgument();
    if (!_stricmp(szWord, "Poly"))
        pProp->mnRgbStyle = EFRGB_Poly;
    else if (!_stricmp(szWord, "LightStyle"))
    {
        pProp->mnRgbStyle = EFRGB_LightStyle;
        // Cleared first, so a LightStyle without a number uses style 0 and not the number of an
        // earlier statement.
        pProp->mnLightStyle = 0;
        if (fEfIsEmpty(szValue))
            fEfWarn("missing RgbStyle LightStyle value in Effector '%s' (use 0)\n", szName);
        else
            pProp->mnLightStyle = fScriptGetInt(szValue);
    }
    else if (!_stricmp(szWord, "Fixed"))
    {
        pProp->mnRgbStyle = EFRGB_Fixed;
        if (fEfIsEmpty(szValue))
        {
            fEfWarn("missing RgbStyle Fixed value in Effector '%s' (use 1.0)\n", szName);
            pProp->mFixedColor[0] = pProp->mFixedColor[1] = pProp->mFixedColor[2] = FIXED_GREY;
            pProp->mFixedColor[3] = 1.0f;
        }
        else
            fReadColor(szValue, pProp->mFixedColor);
    }
    else
        pProp->mnRgbStyle = EFRGB_Identity;
}

// The set of that name already in gFlares (a rebuild compiles the system
// effectors again), or null.
SFlareSet* fFindFlareSet(const char* szName)
{
    // Null slots of the array are skipped, and names are compared without regard to case.
    for (int i = 0; i < gFlares.mnUse; ++i)
        if (gFlares.mpData[i] && !_stricmp(gFlares.mpData[i]->mszName, szName))
            return gFlares.mpData[i];
    return nullptr;
}

// Copies at most nSize - 1 characters and ends the text itself, because strncpy writes no
// terminator when the source fills its limit. With a size of 8, "abcdefghij" becomes "abcdefg". A
// null source gives an empty text; nSize must be at least 1.
void fCopyCut(char* szOut, size_t nSize, const char* szIn)
{
    strncpy(szOut, szIn ? szIn : "", nSize - 1);
    szOut[nSize - 1] = 0;
}
}  // namespace

// Builds the flare template of a world effect and returns 1 only if a usable corona was found.
// Otherwise the new template is destroyed and the effector is left with no client effect, even if
// it had one before the call.
int CEffector::mfClEfCompileFlareProp(SEffector* pEffector, char* szBlock)
{
    GUARDED_BEGIN
    const char* szName = pEffector->mszName;
    auto* pProp = new CREFlareProp();
    if (!pProp)
        return 0;
    // A second template of one effector replaces the first.
    if (pEffector->mpClientEffect)
        pEffector->mpClientEffect->mfDestroy(1);
    pEffector->mpClientEffect = pProp;

    static const char* const kMissing[] = {
        nullptr,
        "missing Flare argument for Flare Stage in Effector '%s'\n",
        "missing RgbStyle argument for Light Stage in Effector '%s'\n",
        "missing ColorScale argument for Light Stage in Effector '%s'\n",
        "missing EmitType argument for Light Stage in Effector '%s'\n",
        "missing Offset argument for Light Stage in Effector '%s'\n",
    };
    SEfStatement Statement;
    while (szBlock && Statement.mfRead(&szBlock, kFlarePropTokens))
    {
        // Handled ahead of the value check, since this keyword is a bare flag and its id lies past
        // the end of kMissing.
        if (Statement.mnId == FLARE_NoBreakable)
        {
            pEffector->mnFlags |= EF_NOBREAKABLE;
            continue;
        }
        const char* szValue = Statement.mfValue();
        if (fEfIsEmpty(szValue))
        {
            fEfWarn(kMissing[Statement.mnId], szName);
            continue;
        }
        switch (Statement.mnId)
        {
        case FLARE_Flare:
            pProp->mpCorona = mfForName(szValue, -1, CORONA_KIND, 0);
            // An effector flagged EF_NOSCRIPT counts as no corona, which makes the whole template
            // fail below.
            if (pProp->mpCorona && (pProp->mpCorona->mnFlags & EF_NOSCRIPT))
                pProp->mpCorona = nullptr;
            break;
        case FLARE_RgbStyle:
            fCompileRgbStyle(pProp, Statement, szName);
            break;
        case FLARE_ColorScale:
            pProp->mfColorScale = fScriptGetFloat(szValue);
            break;
        case FLARE_EmitType:
            // Another word leaves the emit type as it was, without a warning.
            if (!_stricmp(szValue, "Poly"))
                pProp->mnEmitType = EFEMIT_Poly;
            else if (!_stricmp(szValue, "Point"))
                pProp->mnEmitType = EFEMIT_Point;
            break;
        case FLARE_Offset:
            pProp->mfOffset = fScriptGetFloat(szValue);
            break;
        }
    }
    // A scale of zero or less becomes 1: "ColorScale -2" gives 1, while 0.5 is kept.
    if (pProp->mfColorScale <= 0.0f)
        pProp->mfColorScale = 1.0f;
    if (!pProp->mpCorona)
    {
        pProp->mfDestroy(1);
        pEffector->mpClientEffect = nullptr;
        return 0;
    }
    return 1;
    GUARDED_END("CEffector::mfClEfCompileFlareProp")
}

// Collects the flares in a local array, then gives the set an array of the exact size. The set
// enters gFlares before its flares are read and stays there with a count of 0 when none compiles,
// although the result is then 0.
int CEffector::mfCompileSunFlares(SEffector* pEffector, const char* szName, char* szBlock)
{
    GUARDED_BEGIN
    SFlareSet* pSet = fFindFlareSet(szName ? szName : "");
    if (pSet)
    {
        // The set object itself is reused, so a gCurFlare that points at it stays valid over a
        // rebuild. Pointer and count are reset at once, because the early returns below would
        // otherwise leave the set with freed flares.
        delete[] pSet->mpFlares;
        pSet->mpFlares = nullptr;
        pSet->mnNumFlares = 0;
    }
    else
    {
        pSet = new SFlareSet();
        if (!pSet)
            return 0;
        fCopyCut(pSet->mszName, sizeof(pSet->mszName), szName);
        if (!gFlares.AddElem(pSet))
        {
            // The list did not take the set, so it is still owned here and has to be freed.
            delete pSet;
            return 0;
        }
    }

    SFlare Flares[MAX_SUN_FLARES] = {};
    int nFlares = 0;
    SEfStatement Statement;
    while (szBlock && Statement.mfRead(&szBlock, kSunFlaresTokens))
    {
        // Tested after a further statement has been read, so exactly MAX_SUN_FLARES flares give no
        // warning. One more gives the warning and ends the loop, and the flares gathered so far
        // are kept.
        if (nFlares >= MAX_SUN_FLARES)
        {
            fEfWarn("Too many flares in system Effector '%s'\n", pEffector->mszName);
            break;
        }
        // The count moves on only for a compiled flare; a rejected one has its slot used again by
        // the next.
        if (mfCompileFlare(pEffector, &Flares[nFlares], Statement.mszData))
            ++nFlares;
    }
    if (!nFlares)
        return 0;
    pSet->mpFlares = new SFlare[nFlares];
    if (!pSet->mpFlares)
        return 0;
    memcpy(pSet->mpFlares, Flares, sizeof(SFlare) * nFlares);
    pSet->mnNumFlares = nFlares;
    return 1;
    GUARDED_END("CEffector::mfCompileSunFlares")
}

// Fills one slot of the caller's array. A keyword without a value or a flare without a name
// rejects the whole flare with 0. The texture is loaded after the last statement, so a rejected
// flare loads none.
int CEffector::mfCompileFlare(SEffector* pEffector, SFlare* pFlare, char* szBlock)
{
    GUARDED_BEGIN
    const char* szName = pEffector->mszName;
    static const char* const kMissing[] = {
        nullptr,
        "Missing flare name in system Effector '%s'\n",
        "Missing Location arg in system Effector '%s'\n",
        "Missing Scale arg in system Effector '%s'\n",
        "Missing Color arg in system Effector '%s'\n",
    };
    char szTexture[FLARE_TEXTURE_NAME_SIZE] = {};
    SEfStatement Statement;
    while (szBlock && Statement.mfRead(&szBlock, kSunFlareTokens))
    {
        const char* szValue = Statement.mfValue();
        if (fEfIsEmpty(szValue))
        {
            fEfWarn(kMissing[Statement.mnId], szName);
            return 0;
        }
        switch (Statement.mnId)
        {
        case SUNFLARE_Name:
            fCopyCut(szTexture, sizeof(szTexture), szValue);
            break;
        case SUNFLARE_Location:
            pFlare->mfLocation = fScriptGetFloat(szValue);
            break;
        case SUNFLARE_Scale:
            pFlare->mfScale = fScriptGetFloat(szValue);
            break;
        case SUNFLARE_Color:
            fReadColor(szValue, pFlare->mColor);
            break;
        }
    }
    // A flare without a texture name has nothing to draw.
    if (!szTexture[0])
    {
        fEfWarn(kMissing[SUNFLARE_Name], szName);
        return 0;
    }
    // Without a renderer the flare still counts as compiled and carries a null texture.
    pFlare->mpTexture =
        gRenderer ? gRenderer->mfLoadTexture(szTexture, SUN_FLARE_TEXTURE_FLAGS, 0) : nullptr;
    return 1;
    GUARDED_END("CEffector::mfCompileFlare")
}

// Finds only sets already in gFlares, so the SunFlares statement has to be compiled before the
// CurFlare that names it. An empty name keeps the current set, whereas an unknown name clears
// gCurFlare to null.
void CEffector::mfCompileCurFlare(SEffector* pEffector, const char* szName)
{
    GUARDED_BEGIN
    if (fEfIsEmpty(szName))
    {
        fEfWarn("missing CurFlare name in Effector '%s' (skipping)!\n", pEffector->mszName);
        return;
    }
    gCurFlare = fFindFlareSet(szName);
    if (!gCurFlare)
        fEfWarn("Can't find Global Flare '%s' in Effector '%s' (skipping)!\n", szName,
                pEffector->mszName);
    GUARDED_END("CEffector::mfCompileCurFlare")
}
