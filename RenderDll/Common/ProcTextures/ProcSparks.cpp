/*
 * Keeps the list of sparks and runs one frame of the fire they feed. A frame points mpCells at the
 * source's texels, lets mfSimulate draw heat into them, blurs the same cells in place through the
 * shared gFireParams, then relights the stars the blur has dimmed. Active sparks fill the front of
 * mSparks, so spawning takes the next slot and killing moves the last active spark into the gap.
 * mfPostLoad prepares the masks, the fade table and the slots these steps rely on.
 */
#include "RenderDll/Common/ProcTextures/ProcSparks.h"

#include <cstring>

#include "Core/Fatal.h"
#include "RenderDll/Common/Render/BackendHooks.h"
#include "RenderDll/Common/ProcTextures/ProcLoops.h"

CSparksProcedure::CSparksProcedure() = default;

CSparksProcedure::~CSparksProcedure() { mSparks.Free(); }

CTexProcedure* CSparksProcedure::mfDestroy(unsigned int nFlags) { return fProcDestroy(this, nFlags); }

void CSparksProcedure::mfReset(int nFlags)
{
    if (nFlags & 0x1)
    {
        mnSparks = 0;
        mbStars = 0;
    }
}

void CSparksProcedure::mfPostLoad()
{
    CTexProcedure::mfPostLoad();
    // Coordinates wrap by AND with these masks, which works only while both sizes are powers of
    // two.
    mnUMask = mnUSize - 1;
    mnVMask = mnVSize - 1;
    // The cells are the source's texels again from the next frame on.
    mpCells = nullptr;
    // mnBuiltHeat starts at -1, which no byte of heat equals, so the first call builds the table.
    // An entry is the average of the four summed cells plus 1, less a sixteenth for each step of
    // heat below 255: a sum of 400 gives 101 at heat 255 and 85 at heat 4.
    if (mnFadeHeat != mnBuiltHeat)
    {
        for (int i = 0; i < 1024; ++i)
        {
            const float fValue = static_cast<float>(i * 0.25 + 1.0 - (255 - mnFadeHeat) * 0.0625);
            mFadeTable[i] = static_cast<uint8_t>(fValue < 0.0f ? 0 : fValue <= 255.0f ? static_cast<int>(fValue) : 255);
        }
        mnBuiltHeat = mnFadeHeat;
    }
    mfSizeList();
}

void CSparksProcedure::mfSizeList()
{
    if (mSparks.mnUse == mnLimit)
        return;
    mnLimit = mnLimit < MIN_SPARK_SLOTS ? MIN_SPARK_SLOTS : mnLimit > MAX_SPARK_SLOTS ? MAX_SPARK_SLOTS : mnLimit;
    if (mSparks.mnUse > mnLimit)
    {
        // Particles make room first, from the end of the active ones.
        int i = mnSparks;
        // Types below SPARK_Idle, the two swing types included, are passed over here; only the cut
        // to mnLimit after the loop drops them.
        while (i > mnLimit)
        {
            int j = i - 1;
            while (j >= 0 && mSparks.mpData[j].meType < SPARK_Idle)
                --j;
            if (j < 0)
                break;
            mfKill(j);
            i = j;
        }
        if (mnSparks > mnLimit)
            mnSparks = mnLimit;
        mSparks.mnUse = mnLimit;
        return;
    }
    const int nOld = mSparks.mnUse;
    mSparks.Grow(mnLimit - nOld);
    if (mSparks.mnUse > nOld)
        std::memset(static_cast<void*>(mSparks.mpData + nOld), 0, (mSparks.mnUse - nOld) * sizeof(SSpark));
    // Without the memory the list has fewer slots.
    if (mSparks.mnUse < mnLimit)
        mnLimit = mSparks.mnUse;
}

// Order is not kept: unless the killed spark was the last active one, nIndex names a different
// spark afterwards.
void CSparksProcedure::mfKill(int nIndex)
{
    mSparks.mpData[nIndex] = mSparks.mpData[mnSparks - 1];
    --mnSparks;
}

SSpark* CSparksProcedure::mfSpawn(uint8_t nType)
{
    if (mnSparks >= mnLimit || mnSparks >= mSparks.mnUse)
        return nullptr;
    SSpark* pSpark = &mSparks.mpData[mnSparks++];
    *pSpark = SSpark{};
    pSpark->meType = nType;
    return pSpark;
}

void CSparksProcedure::mfPut(int nX, int nY, int nValue)
{
    mpCells[(nY & mnVMask) * mnUSize + (nX & mnUMask)] = static_cast<uint8_t>(nValue);
}

void CSparksProcedure::mfFrame(int bRedraw)
{
    if (mnUSize < 8 || mnVSize < 8)
        return;
    if (!HOST_ASSERT(mSource))
        return;
    SProcTexFields Fields = fBackendProcTexFields(mSource);
    if (!Fields.mpData)
    {
        fAssertReport("mSource->Data", __FILE__, __LINE__);
        return;
    }
    // The fire lives in the texels: they must be the grid's size.
    if (!mfSourceFits())
    {
        mpCells = nullptr;
        return;
    }
    mpCells = Fields.mpData;
    // A redraw needs only the refreshed cell pointer; the fire does not advance.
    if (bRedraw)
        return;
    mfSimulate();
    gFireParams.mpCells = mpCells;
    gFireParams.mpFadeTable = mFadeTable;
    gFireParams.mnUSize = mnUSize;
    gFireParams.mnVSize = mnVSize;
    if (mbRising & 1)
        fFireBlurRising();
    else
        fFireBlurFlat();
    mfRestoreStars();
}

void CSparksProcedure::mfRestoreStars()
{
    if (!mbStars)
        return;
    bool bStars = false;
    for (int i = 0; i < mnSparks; ++i)
    {
        SSpark& Spark = mSparks.mpData[i];
        if (Spark.meType != SPARK_Stars)
            continue;
        bStars = true;
        uint8_t& nCell = mpCells[(Spark.mnY & mnVMask) * mnUSize + (Spark.mnX & mnUMask)];
        // mnB records the blurred value, while mnA holds the heat written back once that value is
        // below 38.
        Spark.mnB = nCell;
        if (nCell < 38)
            nCell = Spark.mnA;
    }
    // Without a star the scan is skipped on later frames until mbStars is set again, as mfAddSpark
    // does.
    if (!bStars)
        mbStars = 0;
}
