/*
 * Advances a height field and turns the result into texels. Loading sizes the field, builds the
 * slope table and then allocates the image buffer; a frame runs the drops, lets sProcessWater
 * write bytes through that table, and either shifts the source texture by them or keeps them as
 * shades. The second half of mpCells holds the last displacements, so a redraw can apply them to a
 * changed source without another step. The shaded path writes to the first half instead and adds
 * the shades to the palette colours at upload.
 */
#include "RenderDll/Common/ProcTextures/ProcWater.h"

#include <cmath>
#include <cstring>

#include "Core/HostTable.h"
#include "RenderDll/Common/Render/BackendHooks.h"
#include "RenderDll/Common/ProcTextures/ProcLoops.h"
#include "RenderDll/Common/Render/Render3D.h"

CWaterBaseProcedure::CWaterBaseProcedure()
{
    for (int i = 0; i < 1536; ++i)
    {
        // Index 512 + 2 * v gives v, with room on both sides for values out of range: index 768
        // gives 128, while 0..512 give 0 and 1022 and up give 255.
        int nValue = i / 2 - 256;
        mClampTable[i] = static_cast<uint8_t>(nValue < 0 ? 0 : nValue > 255 ? 255 : nValue);
    }
}

// The field comes from the host's allocator and must go back to it, whereas mpCells is made with
// new[] and is deleted by the derived classes.
CWaterBaseProcedure::~CWaterBaseProcedure() { gHost.mMemory->mfFree(mpField); }

// A water procedure stays in the list until mfClearAll.
void CWaterBaseProcedure::mfRelease() {}

CTexProcedure* CWaterBaseProcedure::mfDestroy(unsigned int nFlags) { return fProcDestroy(this, nFlags); }

// The bits act independently: 0x2 flattens the water and leaves the drops, 0x1 removes the drops
// and leaves the waves to run on.
void CWaterBaseProcedure::mfReset(int nFlags)
{
    if ((nFlags & 0x2) && mpField)
        std::memset(mpField, WATER_REST, static_cast<size_t>(mnUSize) * (mnVSize / 2));
    if (nFlags & 0x1)
        mnDrops = 0;
}

void CWaterBaseProcedure::mfPostLoad()
{
    // The masks still describe the size of the previous load, so they must be read before they are
    // set below. With an unchanged size the field and its waves are kept.
    const int nOldUSize = mnUMask + 1;
    const int nOldVSize = mnVMask + 1;
    CTexProcedure::mfPostLoad();
    mnUMask = mnUSize - 1;
    mnVMask = mnVSize - 1;
    // The field is addressed by the current size: one of another size is
    // remade at rest.
    if (mpField && (nOldUSize != mnUSize || nOldVSize != mnVSize))
    {
        gHost.mMemory->mfFree(mpField);
        mpField = nullptr;
    }
    // Two grids of half width share a row, and there are half as many rows as texels: 256 x 256
    // needs 256 * 128 = 32768 bytes.
    const int nFieldBytes = mnUSize * (mnVSize / 2);
    if (!mpField && nFieldBytes > 0)
    {
        mpField = static_cast<uint8_t*>(gHost.mMemory->mfAlloc(nFieldBytes, "malloc"));
        if (mpField)
            std::memset(mpField, WATER_REST, nFieldBytes);
    }
}

bool CWaterBaseProcedure::mfCanStep() const
{
    return mnUSize >= 8 && mnVSize >= 8 && mpField && mpCells;
}

void CWaterBaseProcedure::mfWaterStep(uint8_t* pOut)
{
    // Drops go in before the pass, so that it already works on the heights they wrote.
    mfRunDrops();
    ++mnStepParity;
    sProcessWater(pOut, mpField, mRenderTable, mClampTable, mnUSize, mnVSize, mnStepParity);
}

void CWaterBaseProcedure::mfMakeImage()
{
    delete[] mpCells;
    mpCells = nullptr;
    const int nTexels = mnUSize * mnVSize;
    if (nTexels <= 0)
        return;
    // Zeroed because a redraw may come before the first step; zero displacements then show the
    // source unshifted.
    mpCells = new uint8_t[2 * nTexels];
    if (mpCells)
        std::memset(mpCells, 0, 2 * nTexels);
}

void CWaterBaseProcedure::mfApplyWaterTexture()
{
    if (!mfSourceFits())
        return;
    const uint8_t* pSource = fBackendProcTexFields(mSource).mpData;
    const uint8_t* pShift = mfStepOutput();
    for (int y = 0; y < mnVSize; ++y)
    {
        const int nRow = y * mnUSize;
        for (int x = 0; x < mnUSize; ++x)
        {
            const int nShift = static_cast<int8_t>(pShift[nRow + x]);
            // The byte is signed and wraps at the edge: on 64 columns, x 2 with a shift of -5
            // gives 253 and then 61. Only the column is moved, never the row.
            const int nColumn = ((x + nShift) & 255) & mnUMask;
            mpCells[nRow + x] = pSource[nRow + nColumn];
        }
    }
}

CWaterProcedure::CWaterProcedure() = default;

CWaterProcedure::~CWaterProcedure() { delete[] mpCells; }

CTexProcedure* CWaterProcedure::mfDestroy(unsigned int nFlags) { return fProcDestroy(this, nFlags); }

void CWaterProcedure::mfLoad(char* szText) { mfLoadWater(szText, nullptr); }

void CWaterProcedure::mfPostLoad()
{
    CWaterBaseProcedure::mfPostLoad();
    // The built amplitude starts at -1, which no byte can equal, so the first load always fills
    // the table.
    if (mnBuiltAmplitude != mnWaveAmplitude)
    {
        for (int i = 0; i < 1024; ++i)
        {
            // Index 511 means no shift. With amplitude 64, index 767 gives 256 * 64 / 512 = 32;
            // the clamp keeps large amplitudes within a signed byte.
            int nValue = static_cast<int>((i - 511) * mnWaveAmplitude * (1.0f / 512.0f));
            nValue = nValue < -128 ? -128 : nValue > 127 ? 127 : nValue;
            mRenderTable[i] = static_cast<uint8_t>(static_cast<int8_t>(nValue));
        }
        mnBuiltAmplitude = mnWaveAmplitude;
    }
    // Comes after the base call, which settles the size. The buffer is remade on each load, so the
    // displacements of the last step are lost.
    mfMakeImage();
}

// A redraw shows the displacements of the last step on the current source.
void CWaterProcedure::mfFrame(int bRedraw)
{
    if (!mfCanStep())
        return;
    if (!bRedraw)
        mfWaterStep(mfStepOutput());
    mfApplyWaterTexture();
}

CWaterPhongProcedure::CWaterPhongProcedure() = default;

CWaterPhongProcedure::~CWaterPhongProcedure() { delete[] mpCells; }

CTexProcedure* CWaterPhongProcedure::mfDestroy(unsigned int nFlags) { return fProcDestroy(this, nFlags); }

void CWaterPhongProcedure::mfLoad(char* szText) { mfLoadWater(szText, this); }

void CWaterPhongProcedure::mfPostLoad()
{
    CWaterBaseProcedure::mfPostLoad();
    mfBuildPhongTable();
    mfMakeImage();
}

void CWaterPhongProcedure::mfBuildPhongTable()
{
    // Light and view angles map 0..255 to half a turn, in radians.
    const double dLight = mnBumpMapLight * PROC_PI / 255.0;
    const double dAngle = mnBumpMapAngle * PROC_PI / 255.0;
    const double dSpot = mnPhongSize / 512.0;
    const int nRange = 256 - mnPhongRange / 2;
    for (int i = 0; i < 1024; ++i)
    {
        const double dSlope = mnWaveAmplitude * (1.0 / 255.0) * (512 - i) * (1.0 / 196.0);
        // Squeezes a slope of any steepness into an angle strictly between 0 and pi. Flat water,
        // index 512, gives pi / 2, and a slope of 1 gives three quarters of pi.
        const double dTheta = PROC_PI / 2 + (PROC_PI / 2) * dSlope / (std::fabs(dSlope) + 1.0);
        int nValue = static_cast<int>(nRange * std::cos(dTheta - dLight));
        const double dReflect = 2.0 * dTheta - dLight - dAngle;
        // The highlight adds twice mnPhongSize at its centre and fades linearly to nothing at
        // dSpot. With size 0 the test cannot pass, so the division by dSpot is never reached.
        if (dReflect * dReflect < dSpot * dSpot)
            nValue = static_cast<int>(nValue + (dSpot - std::fabs(dReflect)) * 2.0 * mnPhongSize / dSpot);
        mRenderTable[i] = static_cast<uint8_t>(nValue < 0 ? 0 : nValue > 255 ? 255 : nValue);
    }
}

// Without refraction the step's shades go straight into mpCells (the bump
// path uploads them as heights); with it they displace the source.
void CWaterPhongProcedure::mfFrame(int bRedraw)
{
    if (!mfCanStep())
        return;
    if (!mbRefraction)
    {
        if (!bRedraw)
            mfWaterStep(mpCells);
        return;
    }
    if (!bRedraw)
        mfWaterStep(mfStepOutput());
    mfApplyWaterTexture();
}

void CWaterPhongProcedure::mfUpload(int nFormat)
{
    if (mbRefraction)
        CTexProcedure::mfUpload(nFormat);
    else
        mfApplyWaterPhongTexture(nFormat);
}

void CWaterPhongProcedure::mfApplyWaterPhongTexture(int nFormat)
{
    if (!mSource)
        return;
    SProcTexFields Fields = fBackendProcTexFields(mSource);
    // With no upload due the texture already holds its image, so binding it is enough.
    if (!(mFlags & PROCF_UPLOAD))
    {
        gRenderer->mfSetTexture(Fields.mnBind, nFormat);
        return;
    }
    if (!mpCells || !mfSourceFits())
        return;
    const int nTexels = mnUSize * mnVSize;
    for (int i = 0; i < nTexels; ++i)
    {
        const uint32_t nColor = Fields.mpPalette[Fields.mpData[i]];
        const uint32_t nShade = mpCells[i];
        uint32_t nOut = nColor & 0xFF000000u;
        // Adds the shade to the three low bytes with saturation, 200 + 100 giving 255, and leaves
        // the top byte of the palette entry as it was.
        for (int nShift = 0; nShift < 24; nShift += 8)
        {
            uint32_t nByte = ((nColor >> nShift) & 0xFF) + nShade;
            nOut |= (nByte > 255 ? 255 : nByte) << nShift;
        }
        gProcUploadTexels[i] = nOut;
    }
    gRenderer->mfUpdateTextureData(Fields.mnBind, reinterpret_cast<unsigned char*>(gProcUploadTexels),
                                   mnUSize, mnVSize, 1, nFormat);
}
