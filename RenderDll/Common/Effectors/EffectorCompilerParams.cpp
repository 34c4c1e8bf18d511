// The Params section of an effector body: effector-wide settings and the
// sky settings of the manager.
#include <cstdio>
#include <cstring>
#include <utility>

#include "Core/Guard.h"
#include "Core/HostTable.h"
#include "RenderDll/Common/Effectors/EffectorCompilerText.h"
#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "platform/crt/Crt.h"

namespace
{
// Turns the text of a Params section into settings. CEffector::mfCompileParams reads one statement
// at a time through kParamTokens, tries the keywords that only raise flag bits first, then
// switches on the statement id and hands the longer arguments to the helpers in the unnamed
// namespace. Results go into the SEffector passed in, except for the sky statements, which write
// the manager's own members and so are shared between effectors. Order matters for the sky: SkyBox
// resets the other sky values, so they have to come after it. A bad argument never ends the loop.
enum
{
    PARM_NoMipmaps = 1,
    PARM_PolygonOffset = 2,
    PARM_FogParms = 3,
    PARM_FogGen = 4,
    PARM_Portal = 5,
    PARM_Lightning = 6,
    PARM_DeformVertexes = 7,
    PARM_TessSize = 8,
    PARM_SkyBox = 9,
    PARM_SkyTessPoint = 10,
    PARM_SkySmoothZone0 = 11,
    PARM_SkySmoothZone1 = 12,
    PARM_SkySmoothLayersMask = 13,
    PARM_SkyBorderColor = 14,
    PARM_Cull = 15,
    PARM_FogOnly = 16,
    PARM_Sort = 17,
    PARM_NoSpots = 18,
    PARM_Material = 19,
    PARM_NoDeformEdges = 20,
    PARM_Detail = 21,
    PARM_NoDetail = 22,
    PARM_Normal = 23,
    PARM_BumpEval = 24,
    PARM_BumpScale = 25,
    PARM_BumpOffset = 26,
    PARM_SndEnvironment = 27,
};

// Table order decides prefix matches. "Lightning" joins with its block.
const SScriptToken kParamTokens[] = {
    {PARM_NoMipmaps, "NoMipmaps"},
    {PARM_NoSpots, "NoSpots"},
    {PARM_Material, "Material"},
    {PARM_PolygonOffset, "PolygonOffset"},
    {PARM_FogParms, "FogParms"},
    {PARM_FogGen, "FogGen"},
    {PARM_Portal, "Portal"},
    {PARM_Lightning, "Lightning"},
    {PARM_DeformVertexes, "DeformVertexes"},
    {PARM_NoDeformEdges, "NoDeformEdges"},
    {PARM_TessSize, "TessSize"},
    {PARM_SkyBox, "SkyBox"},
    {PARM_SkyTessPoint, "SkyTessPoint"},
    {PARM_SkySmoothZone0, "SkySmoothZone0"},
    {PARM_SkySmoothZone1, "SkySmoothZone1"},
    {PARM_SkyBorderColor, "SkyBorderColor"},
    {PARM_SkySmoothLayersMask, "SkySmoothLayersMask"},
    {PARM_Cull, "Cull"},
    {PARM_FogOnly, "FogOnly"},
    {PARM_Sort, "Sort"},
    {PARM_Detail, "Detail"},
    {PARM_NoDetail, "NoDetail"},
    {PARM_Normal, "Normal"},
    {PARM_BumpEval, "BumpEval"},
    {PARM_BumpScale, "BumpScale"},
    {PARM_BumpOffset, "BumpOffset"},
    {PARM_SndEnvironment, "SndEnvironment"},
    {0, nullptr},
};

// Keywords that only set flags bits.
struct SFlagKeyword
{
    // A PARM_ id, compared with the id of the statement just read.
    int mnId;
    uint32_t mnFlag;
};

// mfCompileParams goes through these rows before its switch, so the keywords need no case there
// and any argument they carry is ignored. A new keyword that only sets a bit needs an id, a token
// and a row here.
const SFlagKeyword kFlagKeywords[] = {
    {PARM_NoMipmaps, EF_NOMIPMAPS},       {PARM_NoSpots, EF_NOSPOTS},
    {PARM_PolygonOffset, EF_POLYGONOFFSET}, {PARM_NoDeformEdges, EF_NODEFORMEDGES},
    {PARM_FogOnly, EF_FOGONLY},           {PARM_NoDetail, EF_NODETAIL},
};

enum
{
    FOG_Color = 1,
    FOG_Density = 2,
    FOG_Axis = 3,
};

// The row with id 0 and a null name ends the table. mfRead is given no count, so each token table
// needs that last row.
const SScriptToken kFogTokens[] = {
    {FOG_Color, "Color"},
    {FOG_Density, "Density"},
    {FOG_Axis, "Axis"},
    {0, nullptr},
};

struct SNamedNumber
{
    const char* mszName;
    int mnValue;
};

// Looked up by whole name before a Sort value is tried as a number.
const SNamedNumber kSortNames[] = {
    {"Portal", ESORT_Portal},         {"Sky", ESORT_Sky},         {"Opaque", ESORT_Opaque},
    {"Decal", ESORT_Decal},           {"SeeThrough", ESORT_SeeThrough},
    {"Banner", ESORT_Banner},         {"UnderWater", ESORT_UnderWater},
    {"Water", ESORT_Water},           {"Additive", ESORT_Additive},
    {"Nearest", ESORT_Nearest},       {"FogOnly", ESORT_FogOnly},
};

// A Sort number n gives the class n + 6.
constexpr int SORT_NUMBER_BASE = 6;
// Highest class a number may reach. With the base of 6 the largest accepted number is 15 - 6 = 9.
constexpr int SORT_MAX = 15;

// The position in this list is the value stored in mnSndEnvironment, for example 0 for GENERIC and
// 8 for CAVE. Inserting or reordering names changes the stored number of every name behind the
// change.
const char* const kSndEnvironments[] = {
    "GENERIC",  "PADDEDCELL", "ROOM",        "BATHROOM",        "LIVINGROOM",
    "STONEROOM", "AUDITORIUM", "CONCERTHALL", "CAVE",            "ARENA",
    "CARPETEDHALLWAY", "HALLWAY", "STONECORRIDOR", "ALLEY",       "FOREST",
    "CITY",     "MOUNTAINS",  "QUARRY",      "PLAIN",           "PARKINGLOT",
    "SEWERPIPE", "UNDERWATER", "DRUGGED",    "DIZZY",           "PSYCHOTIC",
};

// The order fixes which slot of the texture array a side lands in: "rt" goes to slot 0 and "dn" to
// slot 5.
const char* const kSkySides[NUM_SKY_SIDES] = {"rt", "bk", "lf", "ft", "up", "dn"};

constexpr int SKY_TEXTURE_FLAGS = 0x8000B;
constexpr int SKY_TEXTURE_FORMAT = 0x65;
constexpr int DETAIL_TEXTURE_FLAGS = 0x200000;
// A record first loaded for a screen picture keeps this in its flags.
constexpr uint32_t TEX_SCREEN_PICTURE = 0x4000;
constexpr float SKY_GREY = 252.0f / 255.0f;
constexpr float SKY_SMOOTH_ZONE0 = 2048.0f;
constexpr float SKY_SMOOTH_ZONE1 = 16384.0f;

// Compares whole names without regard to case. On a miss *pValue keeps what the caller put there,
// so the result has to be checked first.
bool fFindNamed(const SNamedNumber* pTable, size_t nCount, const char* szName, int* pValue)
{
    for (size_t i = 0; i < nCount; ++i)
        if (!_stricmp(pTable[i].mszName, szName))
        {
            *pValue = pTable[i].mnValue;
            return true;
        }
    return false;
}

// Only the length of szPrefix is compared, ignoring case, so "Backface" begins with "Back".
// Neither pointer may be null.
bool fBegins(const char* szText, const char* szPrefix)
{
    return !_strnicmp(szText, szPrefix, strlen(szPrefix));
}

// Writes a colour in the channel order in use. With gSwapRB set, red 1.0, green 0.5, blue 0.0 is
// stored as 0.0, 0.5, 1.0. Code that loads such a stored colour back into an SColorRGBA must undo
// the exchange first.
void fStoreColor(const SColorRGBA& Color, float* pOut)
{
    pOut[0] = gSwapRB ? Color.b : Color.r;
    pOut[1] = Color.g;
    pOut[2] = gSwapRB ? Color.r : Color.b;
    pOut[3] = Color.a;
}

// All three colour channels get the same value, about 0.988, so the result is right with or
// without gSwapRB. Alpha is full.
void fSetGrey(float* pColor)
{
    pColor[0] = pColor[1] = pColor[2] = SKY_GREY;
    pColor[3] = 1.0f;
}

// The six sides "<name>_rt" .. "<name>_dn".
void fLoadSkySides(const char* szName, STexPic** ppSides)
{
    // Room for the underscore, two side letters and the closing zero. "sky" needs 3 + 4 = 7 bytes
    // for "sky_rt".
    size_t nSize = strlen(szName) + 4;
    char* szSide = static_cast<char*>(gHost.mMemory->mfAlloc(static_cast<int>(nSize), "malloc"));
    // Without the name buffer no slot is touched, so ppSides keeps its former pointers.
    if (!szSide)
        return;
    for (int i = 0; i < NUM_SKY_SIDES; ++i)
    {
        snprintf(szSide, nSize, "%s_%s", szName, kSkySides[i]);
        // Without a renderer the slots are cleared rather than left with textures of an earlier
        // sky.
        ppSides[i] = gRenderer ? gRenderer->mfLoadTexture(szSide, SKY_TEXTURE_FLAGS,
                                                          SKY_TEXTURE_FORMAT)
                               : nullptr;
    }
    gHost.mMemory->mfFree(szSide);
}

// The three words for no culling must match in full, while Back and Front match as prefixes, so
// "FrontSided" also counts as Front. Case is ignored throughout.
void fCompileCull(SEffector* pEffector, const char* szValue)
{
    if (fEfIsEmpty(szValue))
    {
        // A missing argument falls back to front culling and returns before EF_CULL is raised, so
        // the flag tells that an argument was given.
        pEffector->mnCull = ECULL_Front;
        fEfWarn("missing Cull argument in Effector '%s'\n", pEffector->mszName);
        return;
    }
    pEffector->mnFlags |= EF_CULL;
    if (!_stricmp(szValue, "None") || !_stricmp(szValue, "TwoSided") ||
        !_stricmp(szValue, "Disable"))
        pEffector->mnCull = ECULL_None;
    else if (fBegins(szValue, "Back"))
        pEffector->mnCull = ECULL_Back;
    else if (fBegins(szValue, "Front"))
        pEffector->mnCull = ECULL_Front;
    else
        fEfWarn("invalid Cull parm '%s' in Effector '%s'\n", szValue, pEffector->mszName);
}

// Accepts a class name or a number. The names come first, and a value that is neither leaves
// meSort as it was and warns.
void fCompileSort(SEffector* pEffector, const char* szValue)
{
    int nSort = 0;
    if (fFindNamed(kSortNames, sizeof(kSortNames) / sizeof(kSortNames[0]), szValue, &nSort))
    {
        pEffector->meSort = static_cast<eSort>(nSort);
        return;
    }
    // Only a leading digit makes the value a number, so "-2" ends at the bad value warning below.
    if (szValue[0] >= '0' && szValue[0] <= '9')
    {
        int nNumber = fScriptGetInt(szValue);
        // The range is checked before the cast so that meSort never gets a class above SORT_MAX.
        // "3" gives class 9 and "9" gives class 15, while "10" would give 16 and is refused.
        if (nNumber >= 1 - SORT_NUMBER_BASE && nNumber <= SORT_MAX - SORT_NUMBER_BASE)
            pEffector->meSort = static_cast<eSort>(nNumber + SORT_NUMBER_BASE);
        else
            fEfWarn("Sort value '%s' out of range in Effector '%s'\n", szValue,
                    pEffector->mszName);
        return;
    }
    fEfWarn("Bad Sort value '%s' in Effector '%s'\n", szValue, pEffector->mszName);
}

// The caller has already ruled out an empty value. Custom and Wave also read the argument behind
// the mode word; the others need the word alone. An unknown word changes nothing and gives no
// warning.
void fCompileNormal(SEffector* pEffector, const SEfStatement& Statement)
{
    const char* szValue = Statement.mfValue();
    char* szArgument = Statement.mfArgument();
    if (!_stricmp(szValue, "Custom"))
    {
        pEffector->mnNormalMode = ENORMAL_Custom;
        // Starts at zero so that the vector is fully defined before the reader writes to it.
        float Normal[3] = {0.0f, 0.0f, 0.0f};
        if (fEfIsEmpty(szArgument) || fScriptGetVector(szArgument, Normal) <= 0)
        {
            // Without a usable vector the normal is the x axis. All three components are set again
            // because the reader may have been at work on them.
            Normal[0] = 1.0f;
            Normal[1] = Normal[2] = 0.0f;
        }
        memcpy(pEffector->mCustomNormal, Normal, sizeof(Normal));
    }
    else if (!_stricmp(szValue, "Wave"))
    {
        pEffector->mnNormalMode = ENORMAL_Wave;
        CEffector::mfCompileWaveForm(&pEffector->mNormalWave, szArgument);
    }
    else if (fBegins(szValue, "Front"))
        pEffector->mnNormalMode = ENORMAL_Front;
    else if (fBegins(szValue, "Back"))
        pEffector->mnNormalMode = ENORMAL_Back;
    else if (!_stricmp(szValue, "Edge"))
        pEffector->mnNormalMode = ENORMAL_Edge;
    else if (!_stricmp(szValue, "InvEdge"))
        pEffector->mnNormalMode = ENORMAL_InvEdge;
}

// Checks for an empty value itself, unlike the other helpers whose caller does so, because here a
// missing argument also resets the mode to EBUMP_None. An unknown word leaves the mode alone
// without a warning.
void fCompileBumpEval(SEffector* pEffector, const SEfStatement& Statement)
{
    const char* szValue = Statement.mfValue();
    if (fEfIsEmpty(szValue))
    {
        pEffector->mnBumpEval = EBUMP_None;
        fEfWarn("missing BumpEval argument in Effector '%s'\n", pEffector->mszName);
    }
    else if (!_stricmp(szValue, "Zelph"))
        pEffector->mnBumpEval = EBUMP_Zelph;
    else if (!_stricmp(szValue, "Eye"))
        pEffector->mnBumpEval = EBUMP_Eye;
    else if (!_stricmp(szValue, "Wave"))
    {
        pEffector->mnBumpEval = EBUMP_Wave;
        CEffector::mfCompileWaveForm(&pEffector->mBumpWave, Statement.mfArgument());
    }
}

// Stores the index of the matching name. On a miss the earlier environment stays in place.
void fCompileSndEnvironment(SEffector* pEffector, const char* szValue)
{
    int nCount = static_cast<int>(sizeof(kSndEnvironments) / sizeof(kSndEnvironments[0]));
    for (int i = 0; i < nCount; ++i)
        if (!_stricmp(kSndEnvironments[i], szValue))
        {
            pEffector->mnSndEnvironment = i;
            return;
        }
    fEfWarn("Bad SndEnvironment value '%s' in Effector '%s'\n", szValue, pEffector->mszName);
}

// Walks the inner statements of the block. szData is a local copy of the pointer that mfRead moves
// forward, so the caller's pointer does not change.
void fCompileFogParms(SEffector* pEffector, char* szData)
{
    SEfStatement Statement;
    while (Statement.mfRead(&szData, kFogTokens))
    {
        if (Statement.mnId == FOG_Color)
        {
            // The present fog colour is the starting value, so a component the reader does not
            // write keeps its setting.
            SColorRGBA Color = {pEffector->mFogColor[0], pEffector->mFogColor[1],
                                pEffector->mFogColor[2], pEffector->mFogColor[3]};
            // mFogColor is held in the stored channel order. Red and blue go back to their own
            // places here because fStoreColor exchanges them again; without this step an untouched
            // red would end up as blue.
            if (gSwapRB)
                std::swap(Color.r, Color.b);
            fScriptGetColor(Statement.mszData, &Color);
            fStoreColor(Color, pEffector->mFogColor);
        }
        else if (!fEfIsEmpty(Statement.mszData))
        {
            // Color was handled above, so what is neither Color nor Density is Axis. A new fog
            // token needs its own branch, or it would be written to mnFogAxis.
            if (Statement.mnId == FOG_Density)
                pEffector->mfFogDensity = fScriptGetFloat(Statement.mszData);
            else
                pEffector->mnFogAxis = fScriptGetInt(Statement.mszData);
        }
    }
}

// Raises EF_DETAIL before the load and takes it back together with the pointer when the texture
// turns out to be a screen picture.
void fCompileDetail(SEffector* pEffector, const char* szValue)
{
    pEffector->mnFlags |= EF_DETAIL;
    pEffector->mpDetailTexture =
        gRenderer ? gRenderer->mfLoadTexture(szValue, DETAIL_TEXTURE_FLAGS, 0) : nullptr;
    // A screen picture is no detail texture.
    if (pEffector->mpDetailTexture && (pEffector->mpDetailTexture->mnFlags & TEX_SCREEN_PICTURE))
    {
        pEffector->mpDetailTexture = nullptr;
        pEffector->mnFlags &= ~EF_DETAIL;
    }
}
}  // namespace

// Each pass of the loop deals with one statement, and a later statement overwrites an earlier one
// for the same field. szData is parsed in place through a moving pointer, so it has to be writable
// text.
int CEffector::mfCompileParams(SEffector* pEffector, char* szData)
{
    GUARDED_BEGIN
    const char* szName = pEffector->mszName;
    SEfStatement Statement;
    while (Statement.mfRead(&szData, kParamTokens))
    {
        int nId = Statement.mnId;
        char* szValue = Statement.mfValue();
        bool bFlag = false;
        // Raises the bit of a matching keyword. The bits are only added, so a flag set before this
        // section stays set.
        for (const SFlagKeyword& Keyword : kFlagKeywords)
            if (Keyword.mnId == nId)
            {
                pEffector->mnFlags |= Keyword.mnFlag;
                bFlag = true;
            }
        if (bFlag)
            continue;

        // Worked out once for the cases below. Those that take their text from Statement.mszData
        // or can do without a value make their own check.
        bool bEmpty = fEfIsEmpty(szValue);
        switch (nId)
        {
        case PARM_Portal:
            // The same class as "Sort Portal". If both kinds of statement appear, the last one
            // decides.
            pEffector->meSort = ESORT_Portal;
            break;
        case PARM_Material:
            // The host's material hook is optional. When it is not set, the name is dropped
            // without a warning and mpMaterial keeps its value.
            if (bEmpty)
                fEfWarn("missing Material name in Effector '%s'\n", szName);
            else if (gHost.mpfGetMaterial)
                pEffector->mpMaterial = gHost.mpfGetMaterial(szValue, 1);
            break;
        case PARM_FogParms:
            if (bEmpty)
                fEfWarn("missing FogParms argument in Effector '%s'\n", szName);
            else
                fCompileFogParms(pEffector, Statement.mszData ? Statement.mszData : szValue);
            break;
        case PARM_FogGen:
            // The wave is read from the whole data of the statement, so that is what gets tested,
            // not the first value.
            if (fEfIsEmpty(Statement.mszData))
                fEfWarn("missing FogGen argument in Effector '%s'\n", szName);
            else
                mfCompileWaveForm(&pEffector->mFogWave, Statement.mszData);
            break;
        case PARM_Lightning:
            if (bEmpty)
                fEfWarn("missing Lightning name in Effector '%s'\n", szName);
            else
                mfCompileLightning(pEffector, Statement.mszData);
            break;
        case PARM_DeformVertexes:
            // No empty check here: the name and the data are passed on as they are, and
            // mfCompileDeform has to deal with a missing part.
            mfCompileDeform(pEffector, Statement.mszName, Statement.mszData);
            break;
        case PARM_TessSize:
            if (bEmpty)
                fEfWarn("missing TessSize argument in Effector '%s'\n", szName);
            else
                pEffector->mnTessSize = fScriptGetInt(szValue);
            break;
        case PARM_SkyBox:
            // The check comes before any member is touched, so a SkyBox without a name leaves the
            // current sky as it is.
            if (bEmpty)
            {
                fEfWarn("missing SkyBox argument in Effector '%s'\n", szName);
                break;
            }
            // From here on the manager's sky is replaced. All settings below go back to their
            // defaults, so a SkyBorderColor or SkySmoothZone0 written ahead of SkyBox in the text
            // is lost.
            mbSkyBoxDeclared = 1;
            fLoadSkySides(szValue, mSkyTextures);
            // Only the first entry of each of the four colour arrays is set here.
            fSetGrey(mSkyPointColors[0]);
            fSetGrey(mSkyCornerColors[0]);
            fSetGrey(mSkySmoothCornerColors0[0]);
            fSetGrey(mSkySmoothCornerColors1[0]);
            fSetGrey(mSkyBorderColor);
            mSkyTessPoint[0] = mSkyTessPoint[1] = mSkyTessPoint[2] = 0.0f;
            mfSkySmoothZone0 = SKY_SMOOTH_ZONE0;
            mfSkySmoothZone1 = SKY_SMOOTH_ZONE1;
            mnSkySmoothLayersMask = 1;
            break;
        case PARM_SkyTessPoint:
            if (bEmpty)
                fEfWarn("missing SkyTessPoint argument in Effector '%s'\n", szName);
            else
                fScriptGetVector(szValue, mSkyTessPoint);
            break;
        case PARM_SkySmoothZone0:
            if (bEmpty)
                fEfWarn("missing SkySmoothZone0 argument in Effector '%s'\n", szName);
            else
                mfSkySmoothZone0 = fScriptGetFloat(szValue);
            break;
        case PARM_SkySmoothZone1:
            if (bEmpty)
                fEfWarn("missing SkySmoothZone1 argument in Effector '%s'\n", szName);
            else
                mfSkySmoothZone1 = fScriptGetFloat(szValue);
            break;
        case PARM_SkyBorderColor:
            if (bEmpty)
                fEfWarn("missing SkyBorderColor argument in Effector '%s'\n", szName);
            else
            {
                // The same round trip as for the fog colour: load the stored value, undo the
                // channel exchange, read over it, and store it in the order in use.
                SColorRGBA Color = {mSkyBorderColor[0], mSkyBorderColor[1], mSkyBorderColor[2],
                                    mSkyBorderColor[3]};
                if (gSwapRB)
                    std::swap(Color.r, Color.b);
                fScriptGetColor(szValue, &Color);
                fStoreColor(Color, mSkyBorderColor);
            }
            break;
        case PARM_SkySmoothLayersMask:
            if (bEmpty)
                fEfWarn("missing SkySmoothLayersMask argument in Effector '%s'\n", szName);
            else
                mnSkySmoothLayersMask = fScriptGetInt(szValue);
            break;
        case PARM_Cull:
            // Called even without a value, because fCompileCull has its own default for that.
            fCompileCull(pEffector, szValue);
            break;
        case PARM_Sort:
            if (bEmpty)
                fEfWarn("missing Sort argument in Effector '%s'\n", szName);
            else
                fCompileSort(pEffector, szValue);
            break;
        case PARM_Detail:
            if (bEmpty)
                fEfWarn("missing Detail argument in Effector '%s'\n", szName);
            else
                fCompileDetail(pEffector, szValue);
            break;
        case PARM_Normal:
            // A Normal statement without a mode word is passed over without a warning.
            if (!bEmpty)
                fCompileNormal(pEffector, Statement);
            break;
        case PARM_BumpEval:
            fCompileBumpEval(pEffector, Statement);
            break;
        case PARM_BumpScale:
        case PARM_BumpOffset:
            // Both keywords share this case for the sake of one warning text; the id then picks
            // the field.
            if (bEmpty)
                fEfWarn("missing %s argument in Effector '%s'\n",
                        nId == PARM_BumpScale ? "BumpScale" : "BumpOffset", szName);
            else if (nId == PARM_BumpScale)
                pEffector->mfBumpScale = fScriptGetFloat(szValue);
            else
                pEffector->mfBumpOffset = fScriptGetFloat(szValue);
            break;
        case PARM_SndEnvironment:
            if (bEmpty)
                fEfWarn("missing SndEnvironment argument in Effector '%s'\n", szName);
            else
                fCompileSndEnvironment(pEffector, szValue);
            break;
        }
    }
    // The result is 1 however many statements were refused, so callers cannot learn of bad
    // arguments from it.
    return 1;
    GUARDED_END("CEffector::mfCompileParams")
}
