/*
 * Fills the sine, cosine and random byte tables that the grid procedures share when the first
 * CCellProcedure is constructed; its two virtual methods do nothing here.
 */
#include "RenderDll/Common/ProcTextures/CellProcedure.h"

#include <cmath>

#include "platform/crt/Crt.h"

uint8_t gProcSinTab[256];
uint8_t gProcCosTab[256];
uint8_t gProcSinTab32[256];
uint8_t gProcRandTab[512];
int32_t gProcRandPos;

namespace
{
bool gbProcTablesBuilt;
}

void fProcSeedRandom()
{
    for (uint8_t& nByte : gProcRandTab)
        nByte = static_cast<uint8_t>(fCrtRand());
    gProcRandPos = 0;
}

void fInitProcTables()
{
    if (gbProcTablesBuilt)
        return;
    const double dStep = 2.0 * PROC_PI / 256.0;
    for (int i = 0; i < 256; ++i)
    {
        // The sum runs from -0.05 to 254.95; going through int truncates these ends to 0 and 254
        // before the narrowing to a byte.
        gProcSinTab[i] = static_cast<uint8_t>(static_cast<int>(std::sin(i * dStep) * 127.5 + 127.45));
        gProcCosTab[i] = static_cast<uint8_t>(static_cast<int>(std::cos(i * dStep) * 127.5 + 127.45));
        gProcSinTab32[i] = static_cast<uint8_t>(gProcSinTab[i] + 32 > 255 ? 255 : gProcSinTab[i] + 32);
    }
    fProcSeedRandom();
    gbProcTablesBuilt = true;
}

CCellProcedure::CCellProcedure()
{
    mFlags |= PROCF_CELLS | PROCF_GRID;
    fInitProcTables();
}

void CCellProcedure::mfUnused13() {}
void CCellProcedure::mfSetCell(int, int, float) {}
