// The tcMod blocks of a layer: up to four texture-coordinate modifiers of
// stage 0, each with its block of parameters.
#include "Core/Guard.h"
#include "RenderDll/Common/Effectors/EffectorCompilerText.h"
#include "RenderDll/Common/Effectors/EffectorManager.h"

namespace
{
enum
{
    // These ids index kModKinds directly, so the two must stay in the same order. 0 is not a
    // modifier, because SEfStatement::mfRead takes any id of 0 or less as the end of the block.
    TCM_Turbulence = 1,
    TCM_Scale = 2,
    TCM_Scroll = 3,
    TCM_ConstScroll = 4,
    TCM_Stretch = 5,
    TCM_Transform = 6,
    TCM_Rotate = 7,
};

// The {0, nullptr} entry closes the table, as it does in the parameter tables below.
const SScriptToken kModTokens[] = {
    {TCM_Turbulence, "Turbulence"}, {TCM_Scale, "Scale"},         {TCM_Scroll, "Scroll"},
    {TCM_ConstScroll, "ConstScroll"}, {TCM_Stretch, "Stretch"},   {TCM_Transform, "Transform"},
    {TCM_Rotate, "Rotate"},         {0, nullptr},
};

// Parameter ids shared by the modifier blocks.
enum
{
    // Numbering starts at 1 for the same reason as the modifier ids: an id of 0 would end the read
    // loop in fReadParms.
    PARM_Const = 1,
    PARM_Scale,
    PARM_Start,
    PARM_Freq,
    PARM_UScale,
    PARM_VScale,
    PARM_UScroll,
    PARM_VScroll,
    PARM_Form,
    PARM_VecsU,
    PARM_VecsV,
    PARM_Angle,
    PARM_Time,
};

const SScriptToken kTurbulenceTokens[] = {
    {PARM_Const, "Const"}, {PARM_Scale, "Scale"}, {PARM_Start, "Start"}, {PARM_Freq, "Freq"},
    {0, nullptr},
};
const SScriptToken kScaleTokens[] = {{PARM_UScale, "UScale"}, {PARM_VScale, "VScale"}, {0, nullptr}};
// Serves both Scroll and ConstScroll, which differ in the type they store and not in their
// parameters.
const SScriptToken kScrollTokens[] = {
    {PARM_UScroll, "UScroll"}, {PARM_VScroll, "VScroll"}, {0, nullptr}};
const SScriptToken kStretchTokens[] = {
    {PARM_Form, "Form"},   {PARM_Const, "Const"}, {PARM_Scale, "Scale"},
    {PARM_Start, "Start"}, {PARM_Freq, "Freq"},   {0, nullptr},
};
const SScriptToken kTransformTokens[] = {{PARM_VecsU, "VecsU"}, {PARM_VecsV, "VecsV"}, {0, nullptr}};
const SScriptToken kRotateTokens[] = {{PARM_Angle, "Angle"}, {PARM_Time, "Time"}, {0, nullptr}};

// One modifier keyword: its parameter table and its messages.
struct SModKind
{
    const char* mszParmsMessage;  // empty modifier value
    const char* mszParmMessage;   // empty parameter value
};

// Indexed by TCM_ id, with an empty entry at 0 to keep the numbers aligned: TCM_Scale is 2 and
// picks the third entry. Each message takes one string, the effector's name.
const SModKind kModKinds[] = {
    {},
    {"missing TexMod Turbulence parms in Effector '%s'\n",
     "missing TexMod Turbulence parm in Effector '%s'\n"},
    {"missing TexMod Scale parms in Effector '%s'\n", "missing TexMod Scale parm in Effector '%s'\n"},
    {"missing TexMod Scroll parms in Effector '%s'\n",
     "missing TexMod Scroll parm in Effector '%s'\n"},
    {"missing TexMod ConstScroll parms in Effector '%s'\n",
     "missing TexMod Scroll parm in Effector '%s'\n"},
    {"missing TexMod Stretch parms in Effector '%s'\n",
     "missing TexMod Stretch parm in Effector '%s'\n"},
    {"missing TexMod Transform parms in Effector '%s'\n",
     "missing TexMod Transform parm in Effector '%s'\n"},
    {"missing TexMod Rotate parms in Effector '%s'\n",
     "missing TexMod Rotate parm in Effector '%s'\n"},
};

// Modifiers and their parameters take the data, else the quoted name.
const char* fDataFirst(const SEfStatement& Statement)
{
    // The opposite preference to SEfStatement::mfValue, which takes the name first. The result is
    // null when the statement has neither, so callers test it with fEfIsEmpty before use.
    return Statement.mszData ? Statement.mszData : Statement.mszName;
}

// Reads a parameter block; calls Store(id, value) for each parameter and
// fails at the first parameter without a value (logged). A block that is
// not there fails too.
template <typename TStore>
int fReadParms(int nKind, const SEffector* pEffector, char* szData, const SScriptToken* pTable,
               TStore Store)
{
    // Reached when a modifier was written with a quoted name and no data: mfCompileTexModulate
    // accepts the name as a value but passes on the data alone, which is null then.
    if (!szData)
    {
        fEfWarn(kModKinds[nKind].mszParmsMessage, pEffector->mszName);
        return 0;
    }
    SEfStatement Statement;
    // mfRead moves the local szData forward, so the caller's pointer stays where it was. A word
    // outside pTable also ends the loop, and the block then counts as read with the parameters
    // stored up to there.
    while (Statement.mfRead(&szData, pTable))
    {
        const char* szValue = fDataFirst(Statement);
        // Covers null as well as blank text, so Store can convert szValue without a test of its
        // own.
        if (fEfIsEmpty(szValue))
        {
            fEfWarn(kModKinds[nKind].mszParmMessage, pEffector->mszName);
            return 0;
        }
        Store(Statement.mnId, szValue);
    }
    return 1;
}

// The wave fields the Turbulence and Stretch parameters share.
void fStoreWaveParm(SWaveForm& Wave, int nId, const char* szValue)
{
    // Converted once before the id is known. Form never gets here, since mfCompileTCStretch
    // handles that id itself and the Turbulence table does not list it.
    float fValue = fScriptGetFloat(szValue);
    if (nId == PARM_Const)
        Wave.mfLevel = fValue;
    else if (nId == PARM_Scale)
        Wave.mfAmp = fValue;
    else if (nId == PARM_Start)
        Wave.mfPhase = fValue;
    else if (nId == PARM_Freq)
        Wave.mfFreq = fValue;
}

// A Form outside the wave types is no wave (the evaluator indexes its tables
// by the type).
EWF fWaveForm(int nForm)
{
    return nForm >= EWF_None && nForm <= EWF_InverseHill ? static_cast<EWF>(nForm) : EWF_None;
}
}  // namespace

int CEffector::mfCompileTCTurbulence(SEfTCMod* pMod, SEffector* pEffector, char* szData)
{
    GUARDED_BEGIN
    if (!fReadParms(TCM_Turbulence, pEffector, szData, kTurbulenceTokens,
                    [pMod](int nId, const char* szValue) { fStoreWaveParm(pMod->mWave, nId, szValue); }))
        return 0;
    // Set last, after the whole block was read: mfCompileTexModulate takes a slot whose type is
    // ETCM_None as free, so a failed block must not set the type. The other mfCompileTC methods
    // keep the same order.
    pMod->mnType = ETCM_Turbulence;
    return 1;
    GUARDED_END("CEffector::mfCompileTCTurbulence")
}

int CEffector::mfCompileTCScale(SEfTCMod* pMod, SEffector* pEffector, char* szData)
{
    GUARDED_BEGIN
    if (!fReadParms(TCM_Scale, pEffector, szData, kScaleTokens,
                    [pMod](int nId, const char* szValue) {
                        // The comparison is the array index: UScale gives false and writes
                        // mScale[0], VScale gives true and writes mScale[1]. A parameter that is
                        // not given leaves its element as it was.
                        pMod->mScale[nId == PARM_VScale] = fScriptGetFloat(szValue);
                    }))
        return 0;
    pMod->mnType = ETCM_Scale;
    return 1;
    GUARDED_END("CEffector::mfCompileTCScale")
}

// nType is an ETCM_ value, not a TCM_ id. It is stored as the modifier's type, and it is
// translated to a TCM_ id just to pick the messages.
int CEffector::mfCompileTCScroll(SEfTCMod* pMod, SEffector* pEffector, char* szData, int nType)
{
    GUARDED_BEGIN
    int nKind = nType == ETCM_ConstScroll ? TCM_ConstScroll : TCM_Scroll;
    if (!fReadParms(nKind, pEffector, szData, kScrollTokens,
                    [pMod](int nId, const char* szValue) {
                        // As with the scale, UScroll goes to element 0 and VScroll to element 1.
                        pMod->mScroll[nId == PARM_VScroll] = fScriptGetFloat(szValue);
                    }))
        return 0;
    pMod->mnType = nType;
    return 1;
    GUARDED_END("CEffector::mfCompileTCScroll")
}

int CEffector::mfCompileTCStretch(SEfTCMod* pMod, SEffector* pEffector, char* szData)
{
    GUARDED_BEGIN
    if (!fReadParms(TCM_Stretch, pEffector, szData, kStretchTokens,
                    [pMod](int nId, const char* szValue) {
                        // Form is a whole number that names the wave type and has to pass the
                        // range check in fWaveForm; the remaining parameters are plain floats.
                        if (nId == PARM_Form)
                            pMod->mWave.meType = fWaveForm(fScriptGetInt(szValue));
                        else
                            fStoreWaveParm(pMod->mWave, nId, szValue);
                    }))
        return 0;
    pMod->mnType = ETCM_Stretch;
    return 1;
    GUARDED_END("CEffector::mfCompileTCStretch")
}

int CEffector::mfCompileTCTransform(SEfTCMod* pMod, SEffector* pEffector, char* szData)
{
    GUARDED_BEGIN
    if (!fReadParms(TCM_Transform, pEffector, szData, kTransformTokens,
                    [pMod](int nId, const char* szValue) {
                        // The table holds two ids, so whatever is not VecsU is VecsV.
                        fScriptGetVector(szValue, nId == PARM_VecsU ? pMod->mVecU : pMod->mVecV);
                    }))
        return 0;
    pMod->mnType = ETCM_Transform;
    return 1;
    GUARDED_END("CEffector::mfCompileTCTransform")
}

int CEffector::mfCompileTCRotate(SEfTCMod* pMod, SEffector* pEffector, char* szData)
{
    GUARDED_BEGIN
    if (!fReadParms(TCM_Rotate, pEffector, szData, kRotateTokens,
                    [pMod](int nId, const char* szValue) {
                        // Time has no field of its own: it is kept in the frequency of the
                        // modifier's wave, so code that reads a Rotate modifier must look there.
                        if (nId == PARM_Angle)
                            pMod->mfAngle = fScriptGetFloat(szValue);
                        else
                            pMod->mWave.mfFreq = fScriptGetFloat(szValue);
                    }))
        return 0;
    pMod->mnType = ETCM_Rotate;
    return 1;
    GUARDED_END("CEffector::mfCompileTCRotate")
}

// Appends the modifiers of one block to those stage 0 already has. A faulty modifier is logged and
// skipped, and the ones after it are still read.
void CEffector::mfCompileTexModulate(SEffector* pEffector, SEfLayer* pLayer, char* szData)
{
    GUARDED_BEGIN
    SEfTCMod* pMods = pLayer->mStages[0].mTCMods;
    // Slots fill from 0 without gaps, so the first free one ends the used part. With slots 0 and 1
    // taken by an earlier block, this one goes on at 2.
    int nSlot = 0;
    while (nSlot < MAX_TCMODS && pMods[nSlot].mnType != ETCM_None)
        ++nSlot;
    if (nSlot == MAX_TCMODS)
    {
        fEfWarn("too many TexMod stages in Effector '%s'\n", pEffector->mszName);
        return;
    }
    SEfStatement Statement;
    while (Statement.mfRead(&szData, kModTokens))
    {
        int nKind = Statement.mnId;
        // Data or a quoted name is enough to get past this test; a modifier with neither, or with
        // blank text, is dropped without touching a slot.
        if (fEfIsEmpty(fDataFirst(Statement)))
        {
            fEfWarn(kModKinds[nKind].mszParmsMessage, pEffector->mszName);
            continue;
        }
        // Tested again for each modifier, since the block itself may fill the last slot. With one
        // slot left and two modifiers, the first is stored and the second ends the block with a
        // warning.
        if (nSlot == MAX_TCMODS)
        {
            fEfWarn("too many TexMod stages in Effector '%s'\n", pEffector->mszName);
            return;
        }
        SEfTCMod* pMod = &pMods[nSlot];
        char* szParms = Statement.mszData;
        // Stays 0 when the modifier's method rejects its block.
        int bDone = 0;
        switch (nKind)
        {
        case TCM_Turbulence:
            bDone = mfCompileTCTurbulence(pMod, pEffector, szParms);
            break;
        case TCM_Scale:
            bDone = mfCompileTCScale(pMod, pEffector, szParms);
            break;
        case TCM_Scroll:
            bDone = mfCompileTCScroll(pMod, pEffector, szParms, ETCM_Scroll);
            break;
        case TCM_ConstScroll:
            bDone = mfCompileTCScroll(pMod, pEffector, szParms, ETCM_ConstScroll);
            break;
        case TCM_Stretch:
            bDone = mfCompileTCStretch(pMod, pEffector, szParms);
            break;
        case TCM_Transform:
            bDone = mfCompileTCTransform(pMod, pEffector, szParms);
            break;
        case TCM_Rotate:
            bDone = mfCompileTCRotate(pMod, pEffector, szParms);
            break;
        }
        // A rejected modifier does not advance the slot, so the next one is written to the same
        // place and the used slots stay contiguous.
        if (bDone)
            ++nSlot;
    }
    GUARDED_END("CEffector::mfCompileTexModulate")
}
