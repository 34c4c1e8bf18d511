// The "ClientEffect" statement of an effector body and the blended-polygon
// sections it chooses.
#include <cstdio>

#include "Core/Guard.h"
#include "RenderDll/Common/Effectors/EffectorCompilerText.h"
#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Common/Elements/REPolyBlend.h"
#include "platform/crt/Crt.h"

namespace
{
// Both token tables below share these ids, which lets one switch in fCompileBlendSection serve
// both kinds of blend. They start at 1 because 0 marks the closing entry of a table.
enum
{
    BLEND_Trace = 1,
    BLEND_Scale = 2,
    BLEND_ScalX = 3,
    BLEND_ScalY = 4,
    BLEND_Orients = 5,
    BLEND_RgbStyle = 6,
    BLEND_AlphaStyle = 7,
    BLEND_Type = 8,
};

const SScriptToken kPolyBlendTokens[] = {
    {BLEND_Trace, "Trace"},           {BLEND_Scale, "Scale"},         {BLEND_ScalX, "ScalX"},
    {BLEND_ScalY, "ScalY"},           {BLEND_Orients, "Orients"},     {BLEND_RgbStyle, "RGBStyle"},
    {BLEND_AlphaStyle, "AlphaStyle"}, {BLEND_Type, "Type"},           {0, nullptr},
};

// The anim blend has no Type keyword.
const SScriptToken kAnimPolyBlendTokens[] = {
    {BLEND_Trace, "Trace"},           {BLEND_Scale, "Scale"},     {BLEND_ScalX, "ScalX"},
    {BLEND_ScalY, "ScalY"},           {BLEND_Orients, "Orients"}, {BLEND_RgbStyle, "RGBStyle"},
    {BLEND_AlphaStyle, "AlphaStyle"}, {0, nullptr},
};

// "start end time" of a Decay style; without numbers 1, 0, 1.
void fReadDecay(const char* szNumbers, float* pStart, float* pEnd, float* pTime)
{
    // The defaults are written just when the text is empty. With text present, sscanf fills the
    // targets in order and leaves those it finds no number for as they were: "0.8 0.2" sets start
    // and end and keeps the caller's time.
    if (fEfIsEmpty(szNumbers))
    {
        *pStart = 1.0f;
        *pEnd = 0.0f;
        *pTime = 1.0f;
        return;
    }
    sscanf(szNumbers, "%f %f %f", pStart, pEnd, pTime);
}

// Compares the whole word without regard to case. A null value counts as no match, so callers may
// pass on a statement that has no value.
bool fIsWord(const char* szValue, const char* szWord)
{
    return szValue && !_stricmp(szValue, szWord);
}

// Applies the statements in script order to a blend the caller has already attached to the
// effector. It returns 1 once a statement has been read, even if its value was unknown, and 0 for
// a null block or one that yields no statement; the blend stays attached then too. pTable decides
// which keywords are recognised.
int fCompileBlendSection(CEffector& Manager, SEffector* pEffector, CREPolyBlend* pBlend,
                         char* szBlock, const SScriptToken* pTable)
{
    const char* szName = pEffector->mszName;
    int nResult = 0;
    SEfStatement Statement;
    while (szBlock && Statement.mfRead(&szBlock, pTable))
    {
        const char* szValue = Statement.mfValue();
        const char* szNumbers = Statement.mfArgument();
        nResult = 1;
        switch (Statement.mnId)
        {
        case BLEND_Trace:
            pBlend->mnFlags |= FRE_TRACE;
            break;
        // Scale writes both axes, so order matters: "Scale 2" then "ScalX 4" gives 4 by 2, while
        // the reverse order gives 2 by 2.
        case BLEND_Scale:
            pBlend->mfScaleX = pBlend->mfScaleY = fScriptGetFloat(szValue);
            break;
        case BLEND_ScalX:
            pBlend->mfScaleX = fScriptGetFloat(szValue);
            break;
        case BLEND_ScalY:
            pBlend->mfScaleY = fScriptGetFloat(szValue);
            break;
        case BLEND_Orients:
            Manager.mfDeclareOrients(pEffector, &pBlend->mnNumOrients, pBlend->mpOrients,
                                     Statement.mszData);
            // The flag is set when the first declared orient is the manager's entry 0, compared by
            // address and not by content.
            if (pBlend->mpOrients[0] == &Manager.mOrients[0])
                pBlend->mnFlags |= FRE_DEFAULTORIENT;
            break;
        case BLEND_RgbStyle:
            if (fIsWord(szValue, "Decay"))
            {
                pBlend->mnRgbStyle = EPBS_Decay;
                if (fEfIsEmpty(szNumbers))
                    fEfWarn("missing RgbStyle Decay value in Effector '%s' (skipped) "
                            "(CREPolyBlend)\n",
                            szName);
                fReadDecay(szNumbers, &pBlend->mfRgbStart, &pBlend->mfRgbEnd,
                           &pBlend->mfRgbDecayTime);
            }
            else
            {
                // An unknown word keeps the style and numbers set so far.
                fEfWarn("unknown RgbStyle parameter '%s' in Effector '%s' (CREPolyBlend)\n",
                        szValue ? szValue : "", szName);
            }
            break;
        case BLEND_AlphaStyle:
            // Unlike RgbStyle, an unknown word is passed over here without a warning, and so is a
            // Decay without numbers, which takes 1, 0, 1.
            if (fIsWord(szValue, "Decay"))
            {
                pBlend->mnAlphaStyle = EPBS_Decay;
                fReadDecay(szNumbers, &pBlend->mfAlphaStart, &pBlend->mfAlphaEnd,
                           &pBlend->mfAlphaDecayTime);
            }
            break;
        // Reached with kPolyBlendTokens alone, as the anim table has no entry with this id.
        case BLEND_Type:
            if (fIsWord(szValue, "Beam"))
                pBlend->mnKind = EPBK_Beam;
            else
                fEfWarn("unknown Type parameter '%s' in Effector '%s' (CREPolyBlend)\n",
                        szValue ? szValue : "", szName);
            break;
        }
    }
    return nResult;
}
}  // namespace

// Picks the section compiler from the word after the keyword and hands back its result. Whole
// words are compared without regard to case, so "PolyBlend" can't catch "AnimPolyBlend" and the
// order of the tests is free. A missing or unknown word returns 0 and leaves mpClientEffect as it
// was.
int CEffector::mfClEfCompile(SEffector* pEffector, char* szBlock, const char* szWord)
{
    GUARDED_BEGIN
    if (!szWord || !*szWord)
    {
        fEfWarn("missing parameter in ClientEffect for Effector '%s' (skipping)\n",
                pEffector->mszName);
        return 0;
    }
    if (!_stricmp(szWord, "PolyBlend"))
        return mfClEfCompilePolyBlend(pEffector, szBlock);
    if (!_stricmp(szWord, "AnimPolyBlend"))
        return mfClEfCompileAnimPolyBlend(pEffector, szBlock);
    if (!_stricmp(szWord, "ParticleSpray"))
        return mfClEfCompileParticleSpray(pEffector, szBlock);
    fEfWarn("unknown ClientEffect (%s) in Effector '%s' (skipping)\n", szWord,
            pEffector->mszName);
    return 0;
    GUARDED_END("CEffector::mfClEfCompile")
}

int CEffector::mfClEfCompilePolyBlend(SEffector* pEffector, char* szBlock)
{
    GUARDED_BEGIN
    auto* pBlend = new CREPolyBlend();
    if (!pBlend)
        return 0;
    // The effector holds the blend before its block is read, so a result of 0 from an empty block
    // still leaves a blend with its constructed values behind.
    pEffector->mpClientEffect = pBlend;
    return fCompileBlendSection(*this, pEffector, pBlend, szBlock, kPolyBlendTokens);
    GUARDED_END("CEffector::mfClEfCompilePolyBlend")
}

int CEffector::mfClEfCompileAnimPolyBlend(SEffector* pEffector, char* szBlock)
{
    GUARDED_BEGIN
    auto* pBlend = new CREAnimPolyBlend();
    if (!pBlend)
        return 0;
    pEffector->mpClientEffect = pBlend;
    // The anim blend goes through the same code as a CREPolyBlend; the shorter table is what keeps
    // Type out.
    return fCompileBlendSection(*this, pEffector, pBlend, szBlock, kAnimPolyBlendTokens);
    GUARDED_END("CEffector::mfClEfCompileAnimPolyBlend")
}
