// The effector body compiler: section dispatch, wave forms and deformations.
#include <cstdarg>
#include <cstdio>

#include "Core/Guard.h"
#include "Core/HostTable.h"
#include "RenderDll/Common/Effectors/EffectorCompilerText.h"
#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "platform/crt/Crt.h"

namespace
{
// Body sections; any other word ends the body.
const SScriptToken kBodyTokens[] = {
    {BODY_Params, "Params"},
    {BODY_Flare, "Flare"},
    {BODY_SunFlares, "SunFlares"},
    {BODY_CurFlare, "CurFlare"},
    {BODY_Layer, "Layer"},
    {BODY_ZelphMap, "ZelphMap"},
    {BODY_ClientEffect, "ClientEffect"},
    {BODY_Orient, "Orient"},
    {BODY_TexProcedure, "TexProcedure"},
    {BODY_LightStyle, "LightStyle"},
    {BODY_DeclareMaterial, "DeclareMaterial"},
    {0, nullptr},
};

enum
{
    WAVE_Type = 1,
    WAVE_Level = 2,
    WAVE_Amp = 3,
    WAVE_Phase = 4,
    WAVE_Freq = 5,
    WAVE_Clamp = 6,
};

const SScriptToken kWaveTokens[] = {
    {WAVE_Type, "Type"}, {WAVE_Level, "Level"}, {WAVE_Amp, "Amp"},   {WAVE_Phase, "Phase"},
    {WAVE_Freq, "Freq"}, {WAVE_Clamp, "Clamp"}, {0, nullptr},
};

struct SWaveTypeName
{
    const char* mszName;
    EWF meType;
};

// Inverse forms have a long and a short spelling that lead to the same type.
const SWaveTypeName kWaveTypes[] = {
    {"Sin", EWF_Sin},
    {"Square", EWF_Square},
    {"Triangle", EWF_Triangle},
    {"SawTooth", EWF_SawTooth},
    {"InverseSawTooth", EWF_InverseSawTooth},
    {"InvSawTooth", EWF_InverseSawTooth},
    {"Hill", EWF_Hill},
    {"InverseHill", EWF_InverseHill},
    {"InvHill", EWF_InverseHill},
};

// An unknown word gives EWF_None, which mfCompileWaveForm stores, so a misspelled Type replaces
// whatever type the wave had before.
EWF fWaveType(const char* szWord)
{
    for (const SWaveTypeName& Type : kWaveTypes)
        if (!_stricmp(Type.mszName, szWord))
            return Type.meType;
    return EWF_None;
}

enum
{
    DEFORM_Div = 1,
    DEFORM_DeformGen = 2,
};

const SScriptToken kDeformTokens[] = {
    {DEFORM_Div, "Div"},
    {DEFORM_DeformGen, "DeformGen"},
    {0, nullptr},
};

struct SDeformTypeName
{
    const char* mszName;
    int mnType;
};

const SDeformTypeName kDeformTypes[] = {
    {"Bulge", EDEF_Bulge},
    {"Wave", EDEF_Wave},
    {"Squeeze", EDEF_Squeeze},
    {"FromCenter", EDEF_FromCenter},
};

// Spread stored when a script gives Div 0; the same result as Div 0.01.
constexpr float ZERO_DIV_SPREAD = 100.0f;
}  // namespace

// True for null, for an empty text and for one made only of blanks, tabs and line ends. The wave
// and deform readers use it to skip keywords that came without a value.
bool fEfIsEmpty(const char* szValue)
{
    if (!szValue)
        return true;
    for (; *szValue; ++szValue)
        if (*szValue != ' ' && *szValue != '\t' && *szValue != '\r' && *szValue != '\n')
            return false;
    return true;
}

void fEfWarn(const char* szFormat, ...)
{
    char szText[1024];
    va_list Args;
    va_start(Args, szFormat);
    // Text beyond 1023 characters is cut, and the result is still terminated.
    vsnprintf(szText, sizeof(szText), szFormat, Args);
    va_end(Args);
    // The finished text goes through "%s" so that a percent sign in an effector name is not taken
    // as a format a second time.
    gHost.mConsole->mfLog(3, "%s", szText);
}

// A Layer section: compiled into the next free layer, which is in use when
// it has a texture; a failed layer leaves the index to the next section.
void CEffector::mfCompileBodyLayer(SEffector* pEffector, char* szData, int* pnLayers)
{
    const char* szName = pEffector->mszName;
    if (!szData)
    {
        fEfWarn("missing Layer block in Effector '%s'\n", szName);
        return;
    }
    // Tested before the slot's address is taken: valid indexes are 0 to MAX_EF_LAYERS - 1, and
    // further Layer sections are reported and ignored.
    if (*pnLayers >= MAX_EF_LAYERS)
    {
        fEfWarn("more than %d layers in Effector '%s' (skipping)\n", MAX_EF_LAYERS, szName);
        return;
    }
    SEfLayer* pLayer = &pEffector->mLayers[*pnLayers];
    if (!mfCompileLayer(pEffector, pLayer, szData))
        return;
    pLayer->mnInUse = 1;
    // These checks only warn; the layer is kept and counted. Layer 0 is exempt because it has
    // nothing beneath it to hide, and effectors with EF_BUMPLAYERS are exempt as a whole.
    if (*pnLayers > 0 && !(pEffector->mnFlags & EF_BUMPLAYERS))
    {
        if (!(pLayer->mnState & GS_BLEND_MASK))
            fEfWarn("Effector '%s' has opaque maps defined after layer 0!!!\n", szName);
        if (pLayer->mnState & GS_DEPTHWRITE)
            fEfWarn("Effector '%s' has depthmask enabled after layer 0!!!\n", szName);
    }
    ++*pnLayers;
}

// Reads the body section by section, then decides from the layer count and flags whether the
// effector is usable. The same pointer comes back in either case, so success shows in EF_COMPILED
// and not in the return value.
SEffector* CEffector::mfCompile(SEffector* pEffector, char* szBody)
{
    GUARDED_BEGIN
    int nLayers = 0;
    SEfStatement Statement;
    while (Statement.mfRead(&szBody, kBodyTokens))
    {
        switch (Statement.mnId)
        {
        case BODY_Params:
            if (Statement.mszData)
                mfCompileParams(pEffector, Statement.mszData);
            else
                fEfWarn("missing Params block in Effector '%s'\n", pEffector->mszName);
            break;
        case BODY_Layer:
            mfCompileBodyLayer(pEffector, Statement.mszData, &nLayers);
            break;
        case BODY_Flare:
            mfClEfCompileFlareProp(pEffector, Statement.mszData);
            break;
        case BODY_SunFlares:
            mfCompileSunFlares(pEffector, Statement.mszName, Statement.mszData);
            break;
        case BODY_CurFlare:
            mfCompileCurFlare(pEffector, Statement.mszData);
            break;
        case BODY_ClientEffect:
            // Once the effector has a client effect, further sections are skipped with a warning,
            // so the earlier one stays in force.
            if (pEffector->mpClientEffect)
                fEfWarn("ClientEffect already defined in Effector '%s' (skipping)!\n",
                        pEffector->mszName);
            else
                mfClEfCompile(pEffector, Statement.mszData, Statement.mszName);
            break;
        // Takes the sections of kBodyTokens that have no case above, such as Orient and
        // LightStyle.
        default:
            mfCompileSystemSection(pEffector, Statement);
            break;
        }
    }

    // The mark lives in the manager, not in the effector, so it is cleared here; left set, it
    // would turn the next compiled effector into a sky box too. This has to come before the test
    // below, which lets a sky box pass without layers.
    if (mbSkyBoxDeclared)
    {
        mbSkyBoxDeclared = 0;
        pEffector->mnFlags |= EF_SKYBOX;
    }
    // Only sky boxes and fog-only effectors may do without a layer. Any other effector with none
    // is returned without EF_COMPILED and is not prepared.
    if (nLayers > 0 || (pEffector->mnFlags & (EF_SKYBOX | EF_FOGONLY)))
    {
        pEffector->mnFlags |= EF_COMPILED;
        if (nLayers > 0 && (pEffector->mnFlags & EF_FOGONLY))
            fEfWarn("Effector '%s' is marked as fogonly in addition to having regular layers %d\n",
                    pEffector->mszName, nLayers);
        // Runs last, when the layers, deforms and flags gathered from the body are all in place.
        mfPrepare(pEffector);
    }
    return pEffector;
    GUARDED_END("CEffector::mfCompile")
}

void CEffector::mfCompileWaveForm(SWaveForm* pWave, char* szData)
{
    // Clamping is reset on each call, even without data, while the other fields keep their values
    // until a statement sets them.
    pWave->mnClamp = 0;
    if (!szData)
        return;
    SEfStatement Statement;
    while (Statement.mfRead(&szData, kWaveTokens))
    {
        const char* szValue = Statement.mszData;
        // Clamp is a bare keyword, so it is handled before the test that skips statements without
        // a value.
        if (Statement.mnId == WAVE_Clamp)
        {
            pWave->mnClamp = 1;
            continue;
        }
        // A keyword without its value changes nothing.
        if (fEfIsEmpty(szValue))
            continue;
        switch (Statement.mnId)
        {
        case WAVE_Type:
            pWave->meType = fWaveType(szValue);
            break;
        case WAVE_Level:
            pWave->mfLevel = fScriptGetFloat(szValue);
            break;
        case WAVE_Amp:
            pWave->mfAmp = fScriptGetFloat(szValue);
            break;
        case WAVE_Phase:
            pWave->mfPhase = fScriptGetFloat(szValue);
            break;
        case WAVE_Freq:
            pWave->mfFreq = fScriptGetFloat(szValue);
            break;
        }
    }
}

// Fills the next free deform slot. Too many deforms or an unknown type leave the effector as it
// was, apart from a warning.
void CEffector::mfCompileDeform(SEffector* pEffector, const char* szType, char* szData)
{
    if (pEffector->mnNumDeforms >= MAX_DEFORMSTAGES)
    {
        fEfWarn("MAX_DEFORMSTAGES hit (%d) in Effector '%s' (skipping)\n", MAX_DEFORMSTAGES,
                pEffector->mszName);
        return;
    }
    // 0 stands for not found, so it cannot serve as the number of a deform type in the table. A
    // null type name also ends up here as unknown.
    int nType = 0;
    for (const SDeformTypeName& Type : kDeformTypes)
        if (szType && !_stricmp(Type.mszName, szType))
            nType = Type.mnType;
    if (!nType)
    {
        fEfWarn("Unknown deform type %s in Effector '%s' (skipping)\n", szType ? szType : "",
                pEffector->mszName);
        return;
    }
    SEfDeform& Deform = pEffector->mDeforms[pEffector->mnNumDeforms];
    Deform.mnType = nType;
    SEfStatement Statement;
    // Without a body the loop does not run, yet the deform is still counted with its type set.
    while (szData && Statement.mfRead(&szData, kDeformTokens))
    {
        if (fEfIsEmpty(Statement.mszData))
            continue;
        if (Statement.mnId == DEFORM_DeformGen)
        {
            mfCompileWaveForm(&Deform.mWave, Statement.mszData);
            continue;
        }
        // The table has just two keywords, so what remains here is Div.
        float fDiv = fScriptGetFloat(Statement.mszData);
        if (fDiv == 0.0f)
        {
            Deform.mfSpread = ZERO_DIV_SPREAD;
            fEfWarn("illegal div value of 0 in DeformVertexes command for Effector '%s'\n",
                    pEffector->mszName);
        }
        else
        {
            // The spread is the reciprocal of the script's value: Div 50 gives 0.02. That is why 0
            // needs its own branch above, which also catches text that reads as 0.
            Deform.mfSpread = 1.0f / fDiv;
        }
    }
    // Counted only after its statements are read, so the early returns above do not use up a slot.
    pEffector->mnNumDeforms++;
}
