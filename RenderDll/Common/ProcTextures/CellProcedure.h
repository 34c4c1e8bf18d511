// The common base of the grid procedures (water and sparks) and the tables
// they share: sine, cosine and a lagged-XOR random generator, built once when
// the first grid procedure is made.
#pragma once

#include <cstdint>
#include <cstring>

#include "RenderDll/Common/ProcTextures/TexProcedure.h"

constexpr double PROC_PI = 3.14159265358979323846;

// How near the mouse removes drops and sparks: a city-block distance in
// texels.
constexpr int PROC_MOUSE_REACH = 12;

// Entry i = trunc(sin(2 pi i / 256) * 127.5 + 127.45): 127, 254, 127, 0 at
// i = 0, 64, 128, 192. The cosine table likewise; sin32 = min(sin + 32, 255).
extern uint8_t gProcSinTab[256];
extern uint8_t gProcCosTab[256];
extern uint8_t gProcSinTab32[256];
// Low bytes of 512 successive rand() values; the generator uses the first
// 256 bytes as 64 little-endian words.
extern uint8_t gProcRandTab[512];
// Byte cursor of the generator: a multiple of 4 from 0 to 252.
extern int32_t gProcRandPos;

// Builds the tables the first time; later calls do nothing.
void fInitProcTables();
// Refills gProcRandTab from the C run-time's rand and puts the cursor at 0.
void fProcSeedRandom();

// The next random word: the word 33 places behind the new cursor (mod 64),
// which is folded into the word at the cursor.
inline uint32_t fProcRandom()
{
    uint32_t nWord;
    std::memcpy(&nWord, gProcRandTab + ((gProcRandPos - 128) & 252), 4);
    gProcRandPos = (gProcRandPos + 4) & 252;
    uint32_t nAt;
    std::memcpy(&nAt, gProcRandTab + gProcRandPos, 4);
    nAt ^= nWord;
    std::memcpy(gProcRandTab + gProcRandPos, &nAt, 4);
    return nWord;
}

// A random byte: the low byte of the next word.
inline uint8_t fProcRandomByte() { return static_cast<uint8_t>(fProcRandom()); }

class CCellProcedure : public CTexProcedure
{
public:
    // Sets PROCF_CELLS and PROCF_GRID and builds the shared tables.
    CCellProcedure();

    virtual void mfUnused13();                                  // 13
    // Sets one cell to the value (truncated to an integer).
    virtual void mfSetCell(int nX, int nY, float fValue);       // 14

    int32_t mnUMask = 0;  // mnUSize - 1, set at post-load
    int32_t mnVMask = 0;
    int32_t mnFrame = 0;  // simulation steps
    // Two bytes of the sparks procedure (pulse offset and phase of the pulses
    // the mouse adds); the water classes count added drops in the first.
    uint8_t mnPulseOffset = 0;
    uint8_t mnPulsePhase = 0;

protected:
    ~CCellProcedure() = default;
};
