// The drop step of the water procedures: every drop writes into both grids
// of the height field once per water step.
#include "RenderDll/Common/ProcTextures/ProcWater.h"

namespace
{
// The high byte of the phase after one step of it.
uint8_t fStepPhase(SWaterDrop& Drop)
{
    // The sum wraps at 65536, a full turn of the table. A speed of 256 moves one entry per step,
    // and a negative speed runs the table backwards.
    Drop.mnPhase = static_cast<uint16_t>(Drop.mnPhase + Drop.mnSpeed);
    return static_cast<uint8_t>(Drop.mnPhase >> 8);
}

// Mirrors a height about the rest level: 200 becomes 56, and 128 stays 128. A depth of 0 wraps and
// stays 0.
uint8_t fNegated(uint8_t nDepth) { return static_cast<uint8_t>(256 - nDepth); }
}  // namespace

// The masks wrap cells over the edges, negative ones too, and need sizes that are powers of two.
// On 64 x 64 texels, cell (33, 2) wraps to column 1: grid A is written at 2 * 64 + 1 = 129, grid B
// at 161.
void CWaterBaseProcedure::mfPutPair(int nX, int nY, uint8_t nA, uint8_t nB)
{
    const int nHalfU = mnUSize / 2;
    const int nAt = (nY & (mnVSize / 2 - 1)) * mnUSize + (nX & (nHalfU - 1));
    mpField[nAt] = nA;
    mpField[nAt + nHalfU] = nB;
}

void CWaterBaseProcedure::mfPutBoth(int nX, int nY, uint8_t nValue) { mfPutPair(nX, nY, nValue, nValue); }

void CWaterBaseProcedure::mfRunDrops()
{
    ++mnFrame;
    // Drops run in list order, so where two write the same cell the later one wins.
    for (int i = 0; i < mnDrops; ++i)
        mfApplyDrop(mDrops[i]);
}

void CWaterBaseProcedure::mfApplyDrop(SWaterDrop& Drop)
{
    const int nX = Drop.mnX;
    const int nY = Drop.mnY;
    switch (Drop.meType)
    {
    case WDROP_FixedDepth:
        mfPutBoth(nX, nY, Drop.mnDepth);
        break;
    case WDROP_PhaseSpot:
        mfPutBoth(nX, nY, gProcSinTab[fStepPhase(Drop)]);
        break;
    case WDROP_ShallowSpot:
        // Half the swing around the rest level: heights 64..191.
        mfPutBoth(nX, nY, static_cast<uint8_t>(gProcSinTab[fStepPhase(Drop)] / 2 + 64));
        break;
    case WDROP_HalfAmpl:
    {
        const uint8_t nSin = gProcSinTab[fStepPhase(Drop)];
        // Heights below the rest level are replaced by it, so this drop pushes the water one way
        // for half of its turn and holds it still for the other half.
        mfPutBoth(nX, nY, nSin > 128 ? nSin : 128);
        break;
    }
    case WDROP_RandomMover:
    {
        mfPutPair(nX, nY, Drop.mnDepth, fNegated(Drop.mnDepth));
        // Only the signed high byte of the speed counts, as a factor on the random move. A speed
        // of 512 gives 2, so the drop moves by -6..6 cells on an axis, most often by little or
        // nothing.
        const int nStep = static_cast<int8_t>(static_cast<uint16_t>(Drop.mnSpeed) >> 8);
        const uint32_t r1 = fProcRandom(), r2 = fProcRandom(), r3 = fProcRandom(), r4 = fProcRandom();
        const int nMoveX = (static_cast<int>(r2 & 3) - static_cast<int>(r1 & 3)) * nStep;
        const int nMoveY = (static_cast<int>(r4 & 3) - static_cast<int>(r3 & 3)) * nStep;
        Drop.mnX = static_cast<uint8_t>(((nX + nMoveX) & 255) & (mnUSize / 2 - 1));
        Drop.mnY = static_cast<uint8_t>(((nY + nMoveY) & 255) & (mnVSize / 2 - 1));
        break;
    }
    case WDROP_FixedRandomSpot:
    {
        // Drawn in two statements, since the order of evaluation of function arguments is not
        // fixed in C++.
        const uint8_t nA = fProcRandomByte();
        const uint8_t nB = fProcRandomByte();
        mfPutPair(nX, nY, nA, nB);
        break;
    }
    case WDROP_Whirly:
    case WDROP_WhirlyBack:
    {
        // The same speed turns the two types in opposite directions.
        const int nTurn = Drop.meType == WDROP_Whirly ? Drop.mnSpeed : -Drop.mnSpeed;
        Drop.mnPhase = static_cast<uint16_t>(Drop.mnPhase + nTurn);
        const uint8_t nAngle = static_cast<uint8_t>(Drop.mnPhase >> 8);
        // The table values are unsigned, so the path spans 0..mnSizeX and 0..mnSizeY from the
        // drop's cell: that cell is the corner of the ellipse's box, not its centre.
        mfPutBoth(nX + gProcCosTab[nAngle] * Drop.mnSizeX / 255,
                  nY + gProcSinTab[nAngle] * Drop.mnSizeY / 255, Drop.mnDepth);
        break;
    }
    case WDROP_HorizontalLine:
        // Halving turns texels into cells. The end is included, so size 10 writes six cells and
        // size 0 still writes one.
        for (int i = 0; i <= Drop.mnSizeX / 2; ++i)
            mfPutBoth(nX + i, nY, Drop.mnDepth);
        break;
    case WDROP_VerticalLine:
        for (int i = 0; i <= Drop.mnSizeY / 2; ++i)
            mfPutBoth(nX, nY + i, Drop.mnDepth);
        break;
    case WDROP_DiagonalLine1:
        for (int i = 0; i <= Drop.mnSizeX / 2; ++i)
            mfPutBoth(nX - i, nY + i, Drop.mnDepth);
        break;
    case WDROP_DiagonalLine2:
        for (int i = 0; i <= Drop.mnSizeX / 2; ++i)
            mfPutBoth(nX + i, nY + i, Drop.mnDepth);
        break;
    case WDROP_HorizontalOsc:
    {
        // The phase is stepped once, before the loop, so the whole line has one height and its
        // speed does not depend on its length.
        const uint8_t nSin = gProcSinTab[fStepPhase(Drop)];
        for (int i = 0; i <= Drop.mnSizeX / 2; ++i)
            mfPutBoth(nX + i, nY, nSin);
        break;
    }
    case WDROP_VerticalOsc:
    {
        const uint8_t nSin = gProcSinTab[fStepPhase(Drop)];
        for (int i = 0; i <= Drop.mnSizeY / 2; ++i)
            mfPutBoth(nX, nY + i, nSin);
        break;
    }
    case WDROP_DiagonalOsc1:
    {
        const uint8_t nSin = gProcSinTab[fStepPhase(Drop)];
        for (int i = 0; i <= Drop.mnSizeX / 2 + 1; ++i)
            mfPutBoth(nX - i, nY + i, nSin);
        break;
    }
    case WDROP_DiagonalOsc2:
    {
        const uint8_t nSin = gProcSinTab[fStepPhase(Drop)];
        for (int i = 0; i <= Drop.mnSizeX / 2; ++i)
            mfPutBoth(nX + i, nY + i, nSin);
        break;
    }
    case WDROP_RainDrops:
    {
        // Falls on one step in sixteen on average; the other steps draw no further random numbers.
        if (fProcRandom() & 15)
            break;
        const uint32_t r1 = fProcRandom();
        const uint32_t r2 = fProcRandom();
        // The scaled rolls stay below the extents, so size 10 reaches offsets 0..9. Opposite
        // heights go into the two grids.
        mfPutPair(nX + ((Drop.mnSizeX * (r2 & 255)) >> 8), nY + ((Drop.mnSizeY * (r1 & 255)) >> 8),
                  Drop.mnDepth, fNegated(Drop.mnDepth));
        break;
    }
    case WDROP_AreaClamp:
        // Unlike the lines, the end is excluded here, so an extent below 2 writes nothing. A depth
        // of 128 holds the area at rest.
        for (int j = 0; j < Drop.mnSizeY / 2; ++j)
            for (int i = 0; i < Drop.mnSizeX / 2; ++i)
                mfPutBoth(nX + i, nY + j, Drop.mnDepth);
        break;
    case WDROP_LeakyTap:
    case WDROP_DrippyTap:
    {
        Drop.mnPhase = static_cast<uint16_t>(Drop.mnPhase + Drop.mnSpeed);
        // For a positive speed the phase is at most the speed only just after it wrapped, or when
        // it started at 0. With speed 1000, phase 65000 becomes 464 and drips, which happens about
        // every 65 steps.
        if (Drop.mnPhase > static_cast<uint16_t>(Drop.mnSpeed))
            break;
        if (Drop.meType == WDROP_DrippyTap)
            Drop.mnPhase = static_cast<uint16_t>(fProcRandom());
        mfPutPair(nX, nY, Drop.mnDepth, fNegated(Drop.mnDepth));
        break;
    }
    default:
        break;
    }
}
