// World-wide sections handed to the host or kept by the manager: light
// styles, materials and the lightning of the sky.
#include <cstdio>
#include <cstring>

#include "Core/Guard.h"
#include "Core/HostRecords.h"
#include "Core/HostTable.h"
#include "RenderDll/Common/Effectors/EffectorCompilerText.h"
#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "platform/crt/Crt.h"

namespace
{
// Compiles effector sections whose results live outside the effector: light styles and materials
// go to the host through gHost, while lightning settings go into the manager's single mLightning
// record. mfCompileSystemSection switches on the statement id and hands name and block to the
// matching compile method; mfCompileLightning is not reached from that switch. The compile loops
// here share one shape: mfRead matches a keyword against a token table and moves the cursor on,
// and mfValue gives its text. An empty value is warned about and skipped, so the setting keeps
// what it had. The effector itself receives only flag bits.
enum
{
    STYLE_ValueString = 1,
};

// Token tables carry no length; the entry with a null keyword closes them and must stay last.
const SScriptToken kLightStyleTokens[] = {
    {STYLE_ValueString, "ValueString"},
    {0, nullptr},
};

enum
{
    MAT_Type = 1,
    MAT_Friction = 2,
    MAT_FootSound = 3,
    MAT_RFootSound = 4,
    MAT_HitSound = 5,
    MAT_ExplodeSound = 6,
    MAT_AmbientSound = 7,
};

const SScriptToken kMaterialTokens[] = {
    {MAT_Type, "Type"},
    {MAT_Friction, "Friction"},
    {MAT_FootSound, "FootSound"},
    {MAT_RFootSound, "RFootSound"},
    {MAT_HitSound, "HitSound"},
    {MAT_ExplodeSound, "ExplodeSound"},
    {MAT_AmbientSound, "AmbientSound"},
    {0, nullptr},
};

// Pairs a script word with the host's material type number; fMaterialType searches these pairs.
struct SMaterialType
{
    const char* mszName;
    int32_t mnType;
};

const SMaterialType kMaterialTypes[] = {
    {"Stone", MATERIAL_STONE}, {"Glass", MATERIAL_GLASS},     {"Wood", MATERIAL_WOOD},
    {"Water", MATERIAL_WATER}, {"HotLava", MATERIAL_HOTLAVA}, {"Metal", MATERIAL_METAL},
    {"Poison", MATERIAL_POISON}, {"Soft", MATERIAL_SOFT},
};

// The sound fields of a material by keyword, with the keyword's name.
struct SMaterialSound
{
    int mnId;
    const char* mszKeyword;
    // Pointer to member, so one loop can store whichever sound the keyword names. A new sound
    // needs an id, a token and a row in kMaterialSounds.
    int32_t SHostMaterial::*mpField;
};

const SMaterialSound kMaterialSounds[] = {
    {MAT_FootSound, "FootSound", &SHostMaterial::mnFootSound},
    {MAT_RFootSound, "RFootSound", &SHostMaterial::mnRFootSound},
    {MAT_HitSound, "HitSound", &SHostMaterial::mnHitSound},
    {MAT_ExplodeSound, "ExplodeSound", &SHostMaterial::mnExplodeSound},
    {MAT_AmbientSound, "AmbientSound", &SHostMaterial::mnAmbientSound},
};

enum
{
    LIGHTNING_Map = 1,
    LIGHTNING_Distance = 2,
    LIGHTNING_Delay = 3,
    LIGHTNING_SndDelay = 4,
    LIGHTNING_SndVolume = 5,
};

const SScriptToken kLightningTokens[] = {
    {LIGHTNING_Map, "Map"},
    {LIGHTNING_Distance, "Distance"},
    {LIGHTNING_Delay, "Delay"},
    {LIGHTNING_SndVolume, "SndVolume"},
    {LIGHTNING_SndDelay, "SndDelay"},
    {0, nullptr},
};

// Defaults for a lightning stage. mfCompileLightning loads them before parsing, so a range that is
// left out, or that holds no number, ends up with these values.
constexpr float LIGHTNING_DIST_MIN = 8192.0f;
constexpr float LIGHTNING_DIST_MAX = 16384.0f;
constexpr float LIGHTNING_DELAY_MIN = 2.0f;
constexpr float LIGHTNING_DELAY_MAX = 10.0f;
constexpr float LIGHTNING_SND_DELAY_MIN = 0.2f;
constexpr float LIGHTNING_SND_DELAY_MAX = 4.0f;
constexpr float LIGHTNING_SND_VOLUME_MIN = 0.5f;
constexpr float LIGHTNING_SND_VOLUME_MAX = 1.0f;

// "min max", or one number for both.
void fReadRange(const char* szValue, float* pMin, float* pMax)
{
    // Parses into locals so that text without a leading number leaves the caller's range
    // untouched. "2 10" gives 2 and 10; "3" gives 3 and 3; "5 abc" also reads just one number and
    // gives 5 and 5.
    float fMin = 0.0f;
    float fMax = 0.0f;
    int nRead = sscanf(szValue, "%f %f", &fMin, &fMax);
    if (nRead < 1)
        return;
    *pMin = fMin;
    *pMax = nRead == 2 ? fMax : fMin;
}

// Looks the word up without regard to case. An unknown word returns nCurrent, so a misspelt type
// keeps the material's present type and prints no warning.
int32_t fMaterialType(const char* szWord, int32_t nCurrent)
{
    for (const SMaterialType& Type : kMaterialTypes)
        if (!_stricmp(Type.mszName, szWord))
            return Type.mnType;
    return nCurrent;
}
}  // namespace

// Sends each non-empty ValueString straight to the host under nStyle; nothing is stored in the
// manager. With several ValueString lines the host is called once for each, in script order.
// EF_LIGHTSTYLES is raised even if the block is null or empty.
int CEffector::mfCompileLightStyle(SEffector* pEffector, int nStyle, char* szData)
{
    GUARDED_BEGIN
    pEffector->mnFlags |= EF_LIGHTSTYLES;
    SEfStatement Statement;
    // The null test covers a section without a block. mfRead gets the cursor's address, so each
    // pass continues where the previous one ended.
    while (szData && Statement.mfRead(&szData, kLightStyleTokens))
    {
        const char* szValue = Statement.mfValue();
        if (fEfIsEmpty(szValue))
            fEfWarn("missing ValueString argument for LightStyle %i in Effector '%s'\n", nStyle,
                    pEffector->mszName);
        else if (gHost.mpfSetLightStyle)
            gHost.mpfSetLightStyle(nStyle, szValue);
    }
    return 1;
    GUARDED_END("CEffector::mfCompileLightStyle")
}

// Edits the host's own material record in place, so values are live as soon as they are parsed.
// Returns 0 if the host gives no record or the type is still 0 after the block, otherwise 1.
// mfCompileSystemSection ignores the result.
int CEffector::mfCompileMaterial(SEffector* pEffector, const char* szMaterial, char* szData)
{
    GUARDED_BEGIN
    SHostMaterial* pMaterial = gHost.mpfGetMaterial ? gHost.mpfGetMaterial(szMaterial, 0) : nullptr;
    if (!pMaterial)
        return 0;
    // Raised only once a record is in hand; a material the host does not provide leaves the
    // effector's flags alone.
    pEffector->mnFlags |= EF_MATERIALS;
    const char* szName = pEffector->mszName;
    SEfStatement Statement;
    while (szData && Statement.mfRead(&szData, kMaterialTokens))
    {
        const char* szValue = Statement.mfValue();
        bool bEmpty = fEfIsEmpty(szValue);
        switch (Statement.mnId)
        {
        case MAT_Type:
            if (bEmpty)
                fEfWarn("missing Type argument for material '%s' in Materials Effector '%s'\n",
                        szMaterial, szName);
            else
                pMaterial->mnType = fMaterialType(szValue, pMaterial->mnType);
            break;
        case MAT_Friction:
            if (bEmpty)
                fEfWarn("missing Friction argument for material '%s' in Materials Effector '%s'\n",
                        szMaterial, szName);
            else
                pMaterial->mfFriction = fScriptGetFloat(szValue);
            break;
        // The ids left over are the sound keywords. kMaterialSounds supplies both the field to
        // fill and the name for the warning, and since its ids are unique at most one row matches.
        default:
            for (const SMaterialSound& Sound : kMaterialSounds)
            {
                if (Sound.mnId != Statement.mnId)
                    continue;
                if (bEmpty)
                    fEfWarn("missing %s argument for material '%s' in Materials Effector '%s'\n",
                            Sound.mszKeyword, szMaterial, szName);
                else if (gHost.mpfGetSound)
                    pMaterial->*Sound.mpField = gHost.mpfGetSound(szValue, 0);
            }
            break;
        }
    }
    // Returning 0 does not undo anything: friction and sounds parsed above stay in the host's
    // record.
    if (!pMaterial->mnType)
        return 0;
    // A friction of 0 counts as unset, so a material that never gave one, or gave 0, ends with
    // 1.0.
    if (pMaterial->mfFriction == 0.0f)
        pMaterial->mfFriction = 1.0f;
    return 1;
    GUARDED_END("CEffector::mfCompileMaterial")
}

// Fills the one lightning record that all effectors share, so the stage compiled last decides the
// settings. Every range and the timer are reset first, which keeps numbers from an earlier stage
// from leaking into this one.
void CEffector::mfCompileLightning(SEffector* pEffector, char* szData)
{
    GUARDED_BEGIN
    SEfLightning& L = mLightning;
    L.mfDistMin = LIGHTNING_DIST_MIN;
    L.mfDistMax = LIGHTNING_DIST_MAX;
    L.mfDelayMin = LIGHTNING_DELAY_MIN;
    L.mfDelayMax = LIGHTNING_DELAY_MAX;
    L.mfSoundDelayMin = LIGHTNING_SND_DELAY_MIN;
    L.mfSoundDelayMax = LIGHTNING_SND_DELAY_MAX;
    L.mfSoundVolumeMin = LIGHTNING_SND_VOLUME_MIN;
    L.mfSoundVolumeMax = LIGHTNING_SND_VOLUME_MAX;
    L.mfTimer = 0.0f;

    const char* szName = pEffector->mszName;
    SEfStatement Statement;
    while (szData && Statement.mfRead(&szData, kLightningTokens))
    {
        const char* szValue = Statement.mfValue();
        bool bEmpty = fEfIsEmpty(szValue);
        switch (Statement.mnId)
        {
        case LIGHTNING_Map:
            if (bEmpty)
            {
                fEfWarn("missing Map name in Lightning stage (Effector: '%s')\n", szName);
                // Leaves the switch, not the loop; the remaining keywords of the stage are still
                // read.
                break;
            }
            // Only a Map with a name marks the effector as having lightning; the other keywords
            // merely adjust ranges.
            pEffector->mnFlags |= EF_LIGHTNING;
            // snprintf cuts a name that is too long to the buffer and still terminates it.
            snprintf(L.mszMapName, sizeof(L.mszMapName), "%s", szValue);
            break;
        case LIGHTNING_Distance:
            if (bEmpty)
                fEfWarn("missing Distance parms in Lightning stage (Effector: '%s')\n", szName);
            else
                fReadRange(szValue, &L.mfDistMin, &L.mfDistMax);
            break;
        case LIGHTNING_Delay:
            if (bEmpty)
                fEfWarn("missing Delay parms in Lightning stage (Effector: '%s')\n", szName);
            else
                fReadRange(szValue, &L.mfDelayMin, &L.mfDelayMax);
            break;
        case LIGHTNING_SndVolume:
            if (bEmpty)
                fEfWarn("missing SndVolume parms in Lightning stage (Effector: '%s')\n", szName);
            else
                fReadRange(szValue, &L.mfSoundVolumeMin, &L.mfSoundVolumeMax);
            break;
        case LIGHTNING_SndDelay:
            if (bEmpty)
                fEfWarn("missing SndDelay parms in Lightning stage (Effector: '%s')\n", szName);
            else
                fReadRange(szValue, &L.mfSoundDelayMin, &L.mfSoundDelayMax);
            break;
        }
    }
    GUARDED_END("CEffector::mfCompileLightning")
}

// Checks what each section needs before passing it on: light styles, materials and orients need a
// name, ZelphMap needs a block. A failed check warns and skips that section alone, and an id
// without a case is ignored silently.
void CEffector::mfCompileSystemSection(SEffector* pEffector, const SEfStatement& Statement)
{
    GUARDED_BEGIN
    const char* szName = Statement.mszName;
    char* szData = Statement.mszData;
    switch (Statement.mnId)
    {
    case BODY_LightStyle:
        if (fEfIsEmpty(szName))
            fEfWarn("missing LightStyle number in LightStyles Effector (skipping)!\n");
        else
            mfCompileLightStyle(pEffector, fScriptGetInt(szName), szData);
        break;
    case BODY_DeclareMaterial:
        if (fEfIsEmpty(szName))
            fEfWarn("missing Material name in 'Materials' Effector (skipping)!\n");
        else
            mfCompileMaterial(pEffector, szName, szData);
        break;
    case BODY_Orient:
        if (fEfIsEmpty(szName))
            fEfWarn("missing Orients number in Orient Effector (skipping)!\n");
        else
            mfCompileOrient(pEffector, fScriptGetInt(szName), szData);
        break;
    case BODY_TexProcedure:
        // Passed on unchecked because mfCompileTexProcedure handles an empty name and a null block
        // itself.
        mfCompileTexProcedure(pEffector, szName, szData);
        break;
    case BODY_ZelphMap:
        if (szData)
            mfCompileZelphMap(pEffector, szData);
        else
            fEfWarn("missing ZelphMap block in Effector '%s'\n", pEffector->mszName);
        break;
    }
    GUARDED_END("CEffector::mfCompileSystemSection")
}
