// One simulation step of the sparks: the rule of every emitter and particle
// type, and the lightning they draw.
#include "RenderDll/Common/ProcTextures/ProcSparks.h"

namespace
{
uint8_t fRandomByte() { return fProcRandomByte(); }

// Only the top is clamped, so the sum passed in must not be negative; callers add a sine byte and
// a heat.
uint8_t fMin255(int nValue) { return static_cast<uint8_t>(nValue > 255 ? 255 : nValue); }

// A position moved in 8 bits, then masked to the grid.
uint8_t fMove(int nCoord, int nBy, int nMask) { return static_cast<uint8_t>(((nCoord + nBy) & 255) & nMask); }

// Table entries are unsigned bytes. Indexes wrap at 256, so adding 64 reads a quarter turn ahead,
// and users that need a signed swing subtract 127 or 128.
const uint8_t* const gSin = gProcSinTab;
const uint8_t* const gSin32 = gProcSinTab32;
}  // namespace

// Turns a signed speed into a chance of moving one cell: its size is compared with a roll of
// 0..127. A value of 32 moves +1 on 32 of 128 rolls, -32 moves -1 as often, 0 never moves, and 128
// moves on any roll.
uint8_t CSparksProcedure::mfDrift(int nValue, uint8_t nCoord, int nMask)
{
    const int nRoll = static_cast<int>(fProcRandom() & 127);
    int nMove = 0;
    if (nValue < 0 && nRoll < -nValue)
        nMove = -1;
    else if (nValue >= 0 && nRoll < nValue)
        nMove = 1;
    return fMove(nCoord, nMove, nMask);
}

// Moves either axis on its own coin toss by -7..8 cells. The range is not symmetric, so a walking
// emitter creeps slowly towards higher coordinates.
void CSparksProcedure::mfWalk(SSpark& Spark)
{
    if (fProcRandom() & 1)
        Spark.mnX = fMove(Spark.mnX, (fRandomByte() & 15) - 7, mnUMask);
    if (fProcRandom() & 1)
        Spark.mnY = fMove(Spark.mnY, (fRandomByte() & 15) - 7, mnVMask);
}

// The difference of two rolls of 0..7 gives -7..7 centred on zero, with small moves the likeliest,
// so unlike mfWalk it has no lasting drift.
void CSparksProcedure::mfJitter(SSpark& Spark)
{
    // The first roll is kept in a local because C++ does not fix the order in which operands of a
    // subtraction are evaluated; the sequence of draws stays defined this way.
    const int nRight = fRandomByte() & 7;
    Spark.mnX = fMove(Spark.mnX, nRight - (fRandomByte() & 7), mnUMask);
    const int nDown = fRandomByte() & 7;
    Spark.mnY = fMove(Spark.mnY, nDown - (fRandomByte() & 7), mnVMask);
}

void CSparksProcedure::mfSimulate()
{
    mnPulsePhase = static_cast<uint8_t>(mnPulsePhase + mMouseParams[3]);
    ++mnFrame;
    // Sparks spawned here are stepped in this pass; a killed spark's slot
    // takes the last one, which waits for the next step.
    for (int i = 0; i < mnSparks; ++i)
    {
        // Removal waits until mfStepSpark has returned, because that method works through a
        // reference to the slot that mfKill refills.
        bool bKill = false;
        mfStepSpark(i, bKill);
        if (bKill)
            mfKill(i);
    }
}

// Draws from the position held on entry and then moves the spark, so a change of position shows
// one step later. Emitters fill the fields of the particle they spawn, and the particle cases
// below give those fields their meaning.
void CSparksProcedure::mfStepSpark(int nIndex, bool& bKill)
{
    // This reference is used again after mfSpawn in several cases, so mfSpawn must not move the
    // spark array.
    SSpark& S = mSparks.mpData[nIndex];
    const int nX = S.mnX;
    const int nY = S.mnY;
    // Tested first in the conditions that use it, so a full pool also skips their random draw.
    // Cases without it depend on the null test of mfSpawn's result alone.
    const bool bRoom = mnSparks < mnLimit && mnSparks < mSparks.mnUse;
    SSpark* p;
    switch (S.meType)
    {
    case SPARK_Burn:
        mfPut(nX, nY, fRandomByte());
        break;
    case SPARK_Sparkle:
    {
        // The product shifted by 8 stays below the extent: with mnA 100 and a roll of 255 it is
        // 25500 >> 8 = 99. A zero extent keeps the dot on the spark itself.
        const int nDX = (S.mnA * fRandomByte()) >> 8;
        const int nDY = (S.mnB * fRandomByte()) >> 8;
        mfPut(nX + nDX, nY + nDY, S.mnHeat);
        break;
    }
    case SPARK_Pulse:
        mfPut(nX, nY, S.mnHeat);
        // The byte wraps, which makes the pulse a sawtooth: with mnD 10, heat 250 is followed by
        // 4.
        S.mnHeat = static_cast<uint8_t>(S.mnHeat + S.mnD);
        break;
    case SPARK_Signal:
        if (S.mnHeat > S.mnC)
            mfPut(nX, nY, S.mnHeat);
        S.mnHeat = static_cast<uint8_t>(S.mnHeat + S.mnD);
        // After the addition the heat is below mnD exactly when the byte overflowed: 250 + 10
        // gives 4, which is below 10. The next ramp then starts from a random heat.
        if (S.mnHeat < S.mnD)
            S.mnHeat = fRandomByte();
        break;
    case SPARK_Blaze:
        if (bRoom && fRandomByte() < 128 && (p = mfSpawn(SPARK_BlazeBit)))
        {
            p->mnHeat = S.mnHeat, p->mnX = S.mnX, p->mnY = S.mnY;
            p->mnA = fRandomByte();
            p->mnB = fRandomByte();
            p->mnC = S.mnC, p->mnD = S.mnD;
        }
        break;
    case SPARK_OzHasSpoken:
        if (bRoom && fRandomByte() < 128 && (p = mfSpawn(SPARK_Drifter)))
        {
            p->mnHeat = S.mnHeat, p->mnX = S.mnX, p->mnY = S.mnY;
            // Gives -63..64 as a two's complement byte. With mnD 2 the Drifter case cools the
            // particle by 2 a step, so a starting heat of 100 is drawn 48 times and removed on the
            // 49th step.
            p->mnA = static_cast<uint8_t>((fRandomByte() & 127) - 63);
            p->mnB = static_cast<uint8_t>(-127), p->mnD = 2;
        }
        break;
    case SPARK_Cone:
        if (bRoom && fRandomByte() < 64 && (p = mfSpawn(SPARK_Faller)))
        {
            p->mnHeat = S.mnHeat, p->mnX = S.mnX, p->mnY = S.mnY;
            p->mnA = static_cast<uint8_t>((fRandomByte() & 127) - 63);
            // mnC is the Faller's life: 50 gives 49 drawn steps, since the count is lowered before
            // the test for zero. mnB starts at 0 and gains 3 a step until it reaches 123.
            p->mnB = 0, p->mnC = 50, p->mnD = 2;
        }
        break;
    case SPARK_BlazeRight:
    case SPARK_BlazeLeft:
        if (bRoom && fRandomByte() < 64 && (p = mfSpawn(SPARK_Faller)))
        {
            p->mnHeat = S.mnHeat, p->mnX = S.mnX, p->mnY = S.mnY;
            const int nRandom = fRandomByte() & 63;
            // The two types share the roll of 0..63 but get separate ranges of mnA: -63..0 for
            // BlazeRight and -128..-65 for BlazeLeft.
            p->mnA = static_cast<uint8_t>(nRandom - (S.meType == SPARK_BlazeRight ? 63 : 128));
            p->mnB = static_cast<uint8_t>(-29), p->mnC = S.mnC;
        }
        break;
    case SPARK_Cylinder:
    case SPARK_Jugglers:
        // The sine sets the column, within mnB cells from the spark, and the value a quarter turn
        // ahead sets the brightness, so the dot is brightest midway through its swing, not at its
        // ends.
        mfPut(nX + ((gSin[S.mnA] * S.mnB) >> 8), nY, fMin255(gSin[(S.mnA + 64) & 255] + S.mnHeat));
        S.mnA = static_cast<uint8_t>(S.mnA + S.mnD);
        break;
    case SPARK_Cylinder3D:
    {
        // Only phases 192..255 and 0..63 pass the test, which hides half of the turn. The phase
        // still advances while the dot is hidden, so the speed stays even.
        const int nFront = (S.mnA + 64) & 255;
        if (nFront < 128)
            mfPut(nX + ((gSin[S.mnA] * S.mnB) >> 8), nY, fMin255(gSin[nFront] + S.mnHeat));
        S.mnA = static_cast<uint8_t>(S.mnA + S.mnD);
        break;
    }
    case SPARK_Lissajous:
        // mnHeat is the size of the figure here, not a brightness; the brightness comes from the
        // phase of the X swing. Unequal mnC and mnD make the two axes run at different rates.
        mfPut(nX + ((gSin[S.mnA] * S.mnHeat) >> 8), nY + ((gSin[S.mnB] * S.mnHeat) >> 8),
              gSin32[(S.mnA + 64) & 255]);
        S.mnA = static_cast<uint8_t>(S.mnA + S.mnC);
        S.mnB = static_cast<uint8_t>(S.mnB + S.mnD);
        break;
    case SPARK_Emit:
    case SPARK_Fountain:
        if (bRoom && fRandomByte() < 64 &&
            (p = mfSpawn(S.meType == SPARK_Emit ? SPARK_Drifter : SPARK_Drop)))
        {
            p->mnHeat = S.mnHeat, p->mnX = S.mnX, p->mnY = S.mnY;
            p->mnA = S.mnA, p->mnB = S.mnB, p->mnD = S.mnD;
        }
        break;
    case SPARK_Flocks:
        if (bRoom && (p = mfSpawn(SPARK_Flyer)))
        {
            p->mnHeat = S.mnHeat;
            p->mnX = static_cast<uint8_t>((nX + (fRandomByte() & 31)) & mnUMask);
            p->mnY = static_cast<uint8_t>((nY + (fRandomByte() & 31)) & mnVMask);
            // The fields shift by one for a Flyer: its mnB is the heading, taken from the
            // emitter's mnA, and its mnC is the life, taken from mnB. mnA starts at 0 as the
            // fraction of the heading.
            p->mnA = 0, p->mnB = S.mnA, p->mnC = S.mnB, p->mnD = S.mnD;
            // The heading turns only when a Flyer was made, so a full pool leaves no gap in the
            // fan of directions. SPARK_Wheel turns regardless.
            S.mnA = static_cast<uint8_t>(S.mnA + S.mnC);
        }
        mfJitter(S);
        break;
    case SPARK_Eels:
        if (fRandomByte() < 20 && (p = mfSpawn(SPARK_Eel)))
        {
            p->mnHeat = S.mnHeat;
            p->mnX = static_cast<uint8_t>((nX + (fRandomByte() & 31)) & mnUMask);
            p->mnY = static_cast<uint8_t>((nY + (fRandomByte() & 31)) & mnVMask);
            p->mnA = fRandomByte();
            p->mnB = fRandomByte();
            p->mnC = S.mnC;
        }
        mfWalk(S);
        break;
    case SPARK_Organic:
        if (bRoom && fRandomByte() < 128 && (p = mfSpawn(SPARK_OrganicBit)))
        {
            p->mnX = static_cast<uint8_t>((nX + ((S.mnC * fRandomByte()) >> 8)) & mnUMask);
            p->mnY = static_cast<uint8_t>((nY + ((fRandomByte() * S.mnC) >> 8)) & mnVMask);
            p->mnA = static_cast<uint8_t>(fRandomByte() - 127);
            // mnC is both brightness and life of an OrganicBit. From 255 it loses 3 a step and
            // dies below 191, so it is drawn 21 times, from 252 down to 192.
            p->mnB = static_cast<uint8_t>(-127), p->mnC = 255;
        }
        break;
    case SPARK_WanderOrganic:
    case SPARK_RandomCloud:
        if ((p = mfSpawn(S.meType == SPARK_WanderOrganic ? SPARK_OrganicBit : SPARK_CloudBit)))
        {
            p->mnX = static_cast<uint8_t>((nX + (fRandomByte() & 31)) & mnUMask);
            p->mnY = static_cast<uint8_t>((nY + (fRandomByte() & 31)) & mnVMask);
            // The spawned type decides the start value: an OrganicBit fades down from 255, while a
            // CloudBit brightens from 0 by 4 a step and is drawn 62 times, up to 248, before it
            // dies at 252.
            if (p->meType == SPARK_OrganicBit)
                p->mnA = static_cast<uint8_t>(fRandomByte() - 127), p->mnC = 255;
            else
                p->mnA = static_cast<uint8_t>((fRandomByte() & 31) - 15), p->mnC = 0;
            p->mnB = static_cast<uint8_t>(-127);
        }
        mfWalk(S);
        break;
    case SPARK_CustomCloud:
        if ((p = mfSpawn(SPARK_CustomCloudBit)))
        {
            p->mnX = static_cast<uint8_t>((nX + (fRandomByte() & 31)) & mnUMask);
            p->mnY = static_cast<uint8_t>((nY + (fRandomByte() & 31)) & mnVMask);
            // The emitter's mnD becomes the starting brightness and so sets the life as well: from
            // 200 the bit is drawn 12 times, 204 to 248.
            p->mnA = S.mnA, p->mnB = S.mnB, p->mnC = S.mnD;
        }
        mfJitter(S);
        break;
    case SPARK_LocalCloud:
        if ((p = mfSpawn(SPARK_CustomCloudBit)))
        {
            p->mnX = static_cast<uint8_t>((nX + ((S.mnC * fRandomByte()) >> 8)) & mnUMask);
            p->mnY = static_cast<uint8_t>((nY + ((fRandomByte() * S.mnC) >> 8)) & mnVMask);
            p->mnA = S.mnA, p->mnB = S.mnB, p->mnC = S.mnD;
        }
        break;
    case SPARK_Stars:
        mfPut(nX, nY, S.mnB);
        break;
    case SPARK_LineLightning:
    case SPARK_RampLightning:
        if (!S.mnHeat)
            break;
        // mnC counts the strokes left in a burst. At zero a roll of at least mnD starts a new one,
        // so a higher mnD means longer pauses.
        if (!S.mnC)
        {
            if (fRandomByte() >= S.mnD)
                S.mnC = static_cast<uint8_t>((fRandomByte() + 1) & 5);
            break;
        }
        --S.mnC;
        mfLightning(nX, nY, S.mnA, S.mnB, S.mnHeat,
                    S.meType == SPARK_LineLightning ? S.mnHeat : S.mnHeat >> 3);
        break;
    case SPARK_SphereLightning:
        if (fRandomByte() >= S.mnD)
        {
            const uint32_t nRandom = fProcRandom();
            // Both offsets use one random angle, a quarter turn apart, so the far end lies on a
            // circle. Taking off half of mnC centres it: for mnC 100 the offset runs from -50 to
            // 49.
            const int nDX = ((gSin[nRandom & 255] * S.mnC) >> 8) - S.mnC / 2;
            const int nDY = ((gSin[(nRandom + 64) & 255] * S.mnC) >> 8) - S.mnC / 2;
            // mfLightning takes offsets in coded form, hence the conversion of the signed values.
            // The far end gets a quarter of the heat.
            mfLightning(nX, nY, fSparkOffsetCode(nDX), fSparkOffsetCode(nDY), S.mnHeat, S.mnHeat >> 2);
        }
        break;
    case SPARK_Wheel:
        if ((p = mfSpawn(SPARK_Flyer)))
        {
            p->mnHeat = S.mnHeat, p->mnX = S.mnX, p->mnY = S.mnY;
            p->mnA = 0, p->mnB = S.mnA, p->mnC = S.mnB, p->mnD = S.mnD;
        }
        S.mnA = static_cast<uint8_t>(S.mnA + S.mnC);
        break;
    case SPARK_Gametes:
        if (fRandomByte() < 20 && (p = mfSpawn(SPARK_Gamete)))
        {
            p->mnHeat = S.mnHeat;
            p->mnX = static_cast<uint8_t>((nX + (fRandomByte() & 31)) & mnUMask);
            p->mnY = static_cast<uint8_t>((nY + (fRandomByte() & 31)) & mnVMask);
            // mnA is the phase of the wobble and mnD the base heading, both random, so gametes
            // born together swim apart.
            p->mnA = fRandomByte();
            p->mnC = S.mnC;
            p->mnD = fRandomByte();
        }
        mfWalk(S);
        break;
    case SPARK_Sprinkler:
        if ((p = mfSpawn(SPARK_Spray)))
        {
            p->mnHeat = S.mnHeat, p->mnX = S.mnX, p->mnY = S.mnY;
            p->mnA = S.mnA, p->mnB = S.mnB, p->mnC = S.mnC, p->mnD = 2;
        }
        S.mnA = static_cast<uint8_t>(S.mnA + S.mnD);
        break;

    // Particles.
    case SPARK_SwingX:
        mfPut(nX + ((gSin[S.mnA] * S.mnHeat) >> 8), nY, gSin32[(S.mnA + 64) & 255]);
        S.mnA = static_cast<uint8_t>(S.mnA + S.mnC);
        break;
    case SPARK_SwingY:
        mfPut(nX, nY + ((gSin[S.mnB] * S.mnHeat) >> 8), gSin32[(S.mnB + 64) & 255]);
        S.mnB = static_cast<uint8_t>(S.mnB + S.mnD);
        break;
    case SPARK_BlazeBit:
        // A heat of 0..4 wraps to 251..255, and that is what ends the particle: 12, 7, 2, then
        // 253. Even a starting heat of 255 drops to 250 first and survives its first step.
        S.mnHeat = static_cast<uint8_t>(S.mnHeat - 5);
        if (S.mnHeat > 250)
        {
            bKill = true;
            break;
        }
        mfPutAndDrift(nX, nY, S.mnHeat, S);
        break;
    case SPARK_Drifter:
    case SPARK_Cooler:
        // The two types differ only in the field that cools them; mnD is the heat at which either
        // one dies.
        S.mnHeat = static_cast<uint8_t>(S.mnHeat - (S.meType == SPARK_Drifter ? S.mnD : S.mnC));
        if (S.mnHeat <= S.mnD)
        {
            bKill = true;
            break;
        }
        mfPutAndDrift(nX, nY, S.mnHeat, S);
        break;
    case SPARK_Faller:
        if (--S.mnC == 0)
        {
            bKill = true;
            break;
        }
        mfPutAndDrift(nX, nY, S.mnHeat, S);
        // The comparison is on the unsigned byte. The -29 given by the Blaze emitters is 227 here,
        // so it stays constant, while a Cone's particle gains speed from 0.
        if (S.mnB < 122)
            S.mnB = static_cast<uint8_t>(S.mnB + 3);
        break;
    case SPARK_OrganicBit:
        S.mnC = static_cast<uint8_t>(S.mnC - 3);
        if (S.mnC < 191)
        {
            bKill = true;
            break;
        }
        mfPut(nX, nY, S.mnC);
        mfDriftX(static_cast<int8_t>(S.mnA), S);
        // Two cells back with wrapping: on a grid of 64 rows, row 1 becomes 255 and then 63 after
        // the mask.
        S.mnY = fMove(S.mnY, -2, mnVMask);
        break;
    case SPARK_CloudBit:
    case SPARK_CustomCloudBit:
        S.mnC = static_cast<uint8_t>(S.mnC + 4);
        if (S.mnC >= 250)
        {
            bKill = true;
            break;
        }
        mfPut(nX, nY, S.mnC);
        mfDriftX(static_cast<int8_t>(S.mnA), S);
        if (S.meType == SPARK_CloudBit)
            S.mnY = fMove(S.mnY, -2, mnVMask);
        else
            mfDriftY(static_cast<int8_t>(S.mnB), S);
        break;
    case SPARK_Eel:
        // The count is tested after it wraps, so a life of N is drawn N times and a life of 0 dies
        // at once. Flyer, Spray and Gamete count the same way.
        if (--S.mnC == 255)
        {
            bKill = true;
            break;
        }
        mfPutAndDrift(nX, nY, S.mnHeat, S);
        break;
    case SPARK_Flyer:
    {
        if (--S.mnC == 255)
        {
            bKill = true;
            break;
        }
        mfPut(nX, nY, S.mnHeat);
        // Kept before the turn is added, so this step still moves along the old heading.
        const uint8_t nAngle = S.mnB;
        // mnB and mnA form one 16-bit heading with mnA as the fraction. mnD adds sixteenths of a
        // heading unit: 16 turns by one unit a step, 1 needs sixteen steps for the same turn.
        const uint16_t nPhase = static_cast<uint16_t>(S.mnA + 256 * S.mnB + 16 * S.mnD);
        S.mnA = static_cast<uint8_t>(nPhase);
        S.mnB = static_cast<uint8_t>(nPhase >> 8);
        mfDriftX(gSin[nAngle] - 127, S);
        mfDriftY(gSin[(nAngle + 64) & 255] - 127, S);
        break;
    }
    case SPARK_Spray:
    {
        if (--S.mnC == 255)
        {
            bKill = true;
            break;
        }
        mfPut(nX, nY, S.mnHeat);
        const int nSwing = gSin[(S.mnA + 64) & 255] - 128;
        S.mnA = static_cast<uint8_t>(S.mnA + S.mnD);
        mfDriftX(nSwing, S);
        mfDriftY(static_cast<int8_t>(S.mnB), S);
        break;
    }
    case SPARK_Drop:
        S.mnHeat = static_cast<uint8_t>(S.mnHeat - S.mnD);
        if (S.mnHeat <= 50)
        {
            bKill = true;
            break;
        }
        mfPutAndDrift(nX, nY, S.mnHeat, S);
        // The pull acts on odd frames only and compares mnB as signed, so a negative speed passes
        // through zero and turns round. The limit stops it at 126 at most; another 3 would make
        // the byte negative again.
        if ((mnFrame & 1) && static_cast<int8_t>(S.mnB) < 124)
            S.mnB = static_cast<uint8_t>(S.mnB + 3);
        break;
    case SPARK_Gamete:
    {
        if (--S.mnC == 255)
        {
            bKill = true;
            break;
        }
        mfPut(nX, nY, S.mnHeat);
        S.mnA = static_cast<uint8_t>(S.mnA + 7);
        // Folds the low seven bits into a triangle of 0..63 and back: 63 and 64 both give 63, 100
        // gives 27. Added to mnD, it makes the heading sweep to and fro over a quarter turn.
        int nAngle = S.mnA & 127;
        if (nAngle > 63)
            nAngle = 127 - nAngle;
        nAngle += S.mnD;
        mfDriftX(gSin[nAngle & 255] - 127, S);
        mfDriftY(gSin[(nAngle + 64) & 255] - 127, S);
        break;
    }
    default:  // 31 and above 43: nothing
        break;
    }
}

// Draws one dot per step along the axis with the larger code and lets the other axis wander by
// random jags, which a constant correction cancels over the length. Heat runs linearly from one
// end to the other. Two zero codes draw nothing.
void CSparksProcedure::mfLightning(int nX, int nY, uint8_t nCodeX, uint8_t nCodeY, int nHeat0, int nHeat1)
{
    // Some directions are drawn back from the far end.
    if (((nCodeY & 1) && 2 * nCodeY >= nCodeX) || ((nCodeX & 1) && 2 * nCodeY < nCodeX))
    {
        // The start moves to the far end and the low bit of both codes is flipped, which reverses
        // the direction. The heats change places too, so both ends keep their brightness.
        nX = (nX + fSparkOffset(nCodeX)) & 255;
        nY = (nY + fSparkOffset(nCodeY)) & 255;
        nCodeX ^= 1;
        nCodeY ^= 1;
        const int nSwap = nHeat0;
        nHeat0 = nHeat1;
        nHeat1 = nSwap;
    }
    // Setting the low bit keeps the divisor above zero even for two zero codes. Codes are bytes,
    // so the count is at most 255 and fits Jag, and it covers the drawing loops.
    const int nPoints = (nCodeX > nCodeY ? nCodeX : nCodeY) | 1;
    uint8_t Jag[256];
    int nSum = 0;
    for (int k = 0; k < nPoints; ++k)
    {
        Jag[k] = fRandomByte();
        nSum += Jag[k];
    }
    // Heat has 23 fractional bits: 255 << 23 still fits in a signed 32-bit value, 256 would not.
    int32_t nHeat = nHeat0 * (1 << 23);
    const int32_t nHeatStep = (nHeat1 - nHeat0) * (1 << 23) / nPoints;
    if (nCodeX < nCodeY)
    {
        int32_t nAcross = nX * 64;
        // Positions are in 1/64 cell. Removing the sum of the jags makes the line end near its
        // offset: for 2 cells, five points and a sum of 640, the step is (128 - 640) / 5 = -102,
        // and 640 - 510 = 130 is cell 2.
        const int32_t nStep = (fSparkOffset(nCodeX) * 64 - nSum) / nPoints;
        const int nDir = (nCodeY & 1) ? -1 : 1;
        for (int k = 0; k < nCodeY; ++k)
        {
            nAcross += Jag[k] + nStep;
            nHeat += nHeatStep;
            mfPut(nAcross >> 6, nY, nHeat >> 23);
            nY += nDir;
        }
    }
    else
    {
        int32_t nAcross = nY * 64;
        const int32_t nStep = (fSparkOffset(nCodeY) * 64 - nSum) / nPoints;
        const int nDir = (nCodeX & 1) ? -1 : 1;
        for (int k = 0; k < nCodeX; ++k)
        {
            nAcross += Jag[k] + nStep;
            nHeat += nHeatStep;
            mfPut(nX, nAcross >> 6, nHeat >> 23);
            nX += nDir;
        }
    }
}
