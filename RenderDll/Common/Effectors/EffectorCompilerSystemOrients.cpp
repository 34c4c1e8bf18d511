// Orients: the numbered coordinate frames of the manager that blended
// polygon effects place themselves in.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Core/Guard.h"
#include "Core/HostTable.h"
#include "RenderDll/Common/Effectors/EffectorCompilerText.h"
#include "RenderDll/Common/Effectors/EffectorManager.h"

namespace
{
// Builds numbered coordinate frames in the manager's mOrients and later resolves lists of those
// numbers into pointers. mfCompileOrient fills one slot from a script block and raises
// mnNumOrients; mfDeclareOrients accepts only numbers below that count. Orients must therefore be
// compiled before an effector refers to them, otherwise the list falls back to orient 0.
enum
{
    ORIENT_X = 1,
    ORIENT_Y = 2,
    ORIENT_Origin = 3,
};

const SScriptToken kOrientTokens[] = {
    {ORIENT_X, "X"},
    {ORIENT_Y, "Y"},
    {ORIENT_Origin, "Origin"},
    {0, nullptr},
};

// Indexed by the ORIENT_ ids, which start at 1, so slot 0 is filler. Keep the order in step with
// the enum.
const char* const kOrientKeywords[] = {"", "X", "Y", "Origin"};

constexpr int ORIENT_ZERO_X = 1;

// Unit length, or false for a zero vector (left as it is).
bool fNormalize(float* pVec)
{
    // Summed in double so that squaring large or tiny floats does not overflow or vanish. For 3 0
    // 4 the length is 5 and the result 0.6 0 0.8.
    double fLength = sqrt(double(pVec[0]) * pVec[0] + double(pVec[1]) * pVec[1] +
                          double(pVec[2]) * pVec[2]);
    if (fLength == 0.0)
        return false;
    for (int i = 0; i < 3; ++i)
        pVec[i] = static_cast<float>(pVec[i] / fLength);
    return true;
}

// Right-handed cross product: 1 0 0 with 0 1 0 gives 0 0 1. pOut must not be pA or pB, since its
// components are written while the inputs are still being read.
void fCross(const float* pA, const float* pB, float* pOut)
{
    pOut[0] = pA[1] * pB[2] - pA[2] * pB[1];
    pOut[1] = pA[2] * pB[0] - pA[0] * pB[2];
    pOut[2] = pA[0] * pB[1] - pA[1] * pB[0];
}

void fReadVector(const char* szValue, float* pOut)
{
    // Starts from zeros, so a component that fScriptGetVector does not set becomes 0 and does not
    // keep the old value.
    float Vec[3] = {0.0f, 0.0f, 0.0f};
    fScriptGetVector(szValue, Vec);
    memcpy(pOut, Vec, sizeof(Vec));
}

// Reads the next integer of a blank-separated list; false at its end or at
// a word that is not a number.
bool fNextNumber(const char** ppText, int* pValue)
{
    const char* szText = *ppText;
    while (*szText == ' ' || *szText == '\t' || *szText == '\r' || *szText == '\n')
        ++szText;
    if (!*szText)
        return false;
    char* szEnd = nullptr;
    long nValue = strtol(szText, &szEnd, 10);
    // strtol leaves szEnd at the start when it finds no digits. The caller's cursor moves only on
    // success.
    if (szEnd == szText)
        return false;
    *pValue = static_cast<int>(nValue);
    *ppText = szEnd;
    return true;
}
}  // namespace

void CEffector::mfCompileOrient(SEffector* pEffector, int nOrient, char* szData)
{
    GUARDED_BEGIN
    pEffector->mnFlags |= EF_ORIENTS;
    if (nOrient >= MAX_ORIENTS)
    {
        fEfWarn("MAX_ORIENTS hit\n");
        return;
    }
    // Negative numbers name no record.
    if (nOrient < 0)
    {
        fEfWarn("bad Orient number %d in Orient Effector '%s' (skipping)!\n", nOrient,
                pEffector->mszName);
        return;
    }
    // The count is the highest number compiled plus one, not a tally: orient 4 raises it to 5, and
    // orient 2 afterwards leaves it at 5.
    if (mnNumOrients < nOrient + 1)
        mnNumOrients = nOrient + 1;
    SEfOrient& Orient = mOrients[nOrient];
    // Compiling a number again starts from an empty frame; nothing of the earlier one survives.
    memset(&Orient, 0, sizeof(Orient));

    SEfStatement Statement;
    while (szData && Statement.mfRead(&szData, kOrientTokens))
    {
        const char* szValue = Statement.mfValue();
        if (fEfIsEmpty(szValue))
        {
            fEfWarn("missing %s argument for Orient %d in Effector '%s'\n",
                    kOrientKeywords[Statement.mnId], nOrient, pEffector->mszName);
            continue;
        }
        switch (Statement.mnId)
        {
        case ORIENT_X:
            fReadVector(szValue, Orient.mAxisX);
            if (fNormalize(Orient.mAxisX))
                Orient.mnFlags &= ~ORIENT_ZERO_X;
            else
                Orient.mnFlags |= ORIENT_ZERO_X;
            break;
        case ORIENT_Y:
            fReadVector(szValue, Orient.mAxisY);
            fNormalize(Orient.mAxisY);
            break;
        case ORIENT_Origin:
            fReadVector(szValue, Orient.mOrigin);
            break;
        }
    }
    // Done after the loop so that X and Y may come in either order. If either axis is zero, Z is
    // zero too.
    fCross(Orient.mAxisX, Orient.mAxisY, Orient.mAxisZ);
    GUARDED_END("CEffector::mfCompileOrient")
}

// Always leaves at least one entry in ppList, which needs room for MAX_DECLARED_ORIENTS pointers.
// Entries point into mOrients and are not copies, so recompiling an orient shows through them.
void CEffector::mfDeclareOrients(SEffector* pEffector, int* pnCount, SEfOrient** ppList,
                                 const char* szText)
{
    GUARDED_BEGIN
    int Numbers[MAX_DECLARED_ORIENTS];
    int nRead = 0;
    const char* szCursor = szText ? szText : "";
    // The limit is tested before reading, so Numbers cannot overrun; further numbers in the text
    // are ignored.
    while (nRead < MAX_DECLARED_ORIENTS && fNextNumber(&szCursor, &Numbers[nRead]))
        ++nRead;

    *pnCount = 1;
    ppList[0] = &mOrients[0];
    if (!nRead)
    {
        gHost.mConsole->mfLog(5, "Can't declare orient for effector '%s'\n", pEffector->mszName);
        return;
    }
    for (int i = 0; i < nRead; ++i)
    {
        int k = Numbers[i];
        // One bad number discards the whole list. With mnNumOrients at 2, "0 1 9" fails at 9 and
        // leaves a count of 1 with orient 0.
        if (k < 0 || k >= mnNumOrients)
        {
            fEfWarn("Can't declare %d orient (Use Ortho mode)\n", k);
            *pnCount = 1;
            ppList[0] = &mOrients[0];
            return;
        }
        ppList[i] = &mOrients[k];
    }
    *pnCount = nRead;
    GUARDED_END("CEffector::mfDeclareOrients")
}
