// Mouse editing of the sparks procedure: sparks of the mouse settings added
// at clicks and along drags, removed near the cursor, lightnings drawn by
// pressing at the start and releasing at the end, and cells painted.
#include <cstdlib>

#include "RenderDll/Common/ProcTextures/ProcSparks.h"

namespace
{
// The previous editing call and the open lightning's start, shared by every
// sparks procedure.
struct SSparksMouse
{
    int mnX;
    int mnY;
    int mnFlags;
} gSparksMouse;

// Kept at full int precision outside the spark, so each move of the far end measures its offset
// from the same start.
struct SLightningStart
{
    int mnX;
    int mnY;
} gLightningStart;

int fSign(int n) { return (n > 0) - (n < 0); }
}  // namespace

// Turns the mouse settings into one new spark at (nX, nY); how P1 to P7 land in mnA to mnD depends
// on the type. A full list or a point outside the image is ignored silently. The slot is claimed
// before the type is examined, so the lightning case hands it back when it only extends an open
// one, and the mirrored cylinders claim more.
void CSparksProcedure::mfAddSpark(int nX, int nY)
{
    if (nX < 0 || nX > mnUSize || nY < 0 || nY > mnVSize || mnSparks >= mnLimit ||
        mnSparks >= mSparks.mnUse)
        return;
    const int nNew = mnSparks++;
    SSpark& S = mSparks.mpData[nNew];
    S = SSpark{};
    S.meType = static_cast<uint8_t>(meMouseSpark);
    S.mnHeat = mnMouseHeat;
    S.mnX = static_cast<uint8_t>(nX);
    S.mnY = static_cast<uint8_t>(nY);
    const uint8_t* P = mMouseParams - 1;  // P[1] .. P[7]
    const uint8_t nFrame = static_cast<uint8_t>(mnFrame);
    auto fByte = [](int n) { return static_cast<uint8_t>(n); };
    switch (S.meType)
    {
    case SPARK_Sparkle:
        S.mnA = P[1], S.mnB = P[2];
        break;
    case SPARK_Pulse:
        // Each added pulse starts P[5] further along than the one before: with P[5] at 16 the
        // offsets run 0, 16, 32 and wrap at 256. A dragged line therefore pulses as a wave.
        S.mnHeat = fByte(mnPulsePhase + mnPulseOffset);
        mnPulseOffset = fByte(mnPulseOffset + P[5]);
        S.mnD = P[4];
        break;
    case SPARK_Signal:
        S.mnHeat = fProcRandomByte();
        S.mnC = fByte(255 - mnMouseHeat);
        S.mnD = P[4];
        break;
    case SPARK_BlazeRight:
    case SPARK_BlazeLeft:
    case SPARK_Eels:
    case SPARK_Gametes:
        S.mnC = P[1];
        break;
    case SPARK_Cylinder:
    case SPARK_Cylinder3D:
    {
        int nRadius = P[1];
        int nStep = P[6] - 128;
        // While the button is down, the pressed column sets the middle: mnX plus half of nRadius
        // stays at mnPressX + P[1] / 2. With P[1] 40 and a press at 100, nX 90 gives 60. At nX 130
        // the result is -20, so the radius becomes 20, mnX moves to 110 and the step is reversed.
        // Column 0 counts as no press, since release stores 0.
        if (mnMouseMirror > 0 && mnPressX != 0)
        {
            nRadius = P[1] + 2 * mnPressX - 2 * nX;
            if (nRadius < 0)
            {
                nRadius = -nRadius;
                S.mnX = fByte(S.mnX - nRadius);
                nStep = -nStep;
            }
        }
        S.mnA = fByte(P[4] * nFrame + P[5]);
        S.mnB = fByte(nRadius);
        S.mnD = fByte(nStep);
        // Mirrored points evenly spaced around the cylinder.
        static const uint8_t kTurns[3][3] = {{128, 0, 0}, {85, 170, 0}, {64, 128, 192}};
        // A mirror setting of n adds n - 1 copies that differ only in mnA, where 256 is a full
        // turn: 3 adds 85 and 170. Copying stops when the slots run out.
        if (mnMouseMirror >= 2 && mnMouseMirror <= 4)
        {
            const SSpark First = S;
            for (int k = 0; k < mnMouseMirror - 1; ++k)
            {
                if (mnSparks >= mnLimit || mnSparks >= mSparks.mnUse)
                    break;
                SSpark& Copy = mSparks.mpData[mnSparks++];
                Copy = First;
                Copy.mnA = fByte(First.mnA + kTurns[mnMouseMirror - 2][k]);
            }
        }
        break;
    }
    case SPARK_Lissajous:
        S.mnHeat = P[1];
        S.mnA = P[5];
        S.mnB = P[4];
        S.mnC = fByte(P[6] + 128);
        S.mnD = fByte(P[1] + 128);
        // The byte wraps, so a setting of 128 gives 0, and a zero turns the spark into a swing
        // type. When both are zero the later test wins and it becomes SPARK_SwingX.
        if (S.mnC == 0)
            S.meType = SPARK_SwingY;
        if (S.mnD == 0)
            S.meType = SPARK_SwingX;
        break;
    case SPARK_Jugglers:
        S.mnA = fByte(P[4] * nFrame + P[5]);
        S.mnB = P[1];
        S.mnD = fByte(P[6] + 128);
        break;
    case SPARK_Emit:
    case SPARK_Fountain:
        S.mnA = fByte(P[6] + 128);
        S.mnB = fByte(P[7] ^ 127);
        // Adding 1 keeps the divisor above zero: P[1] of 0 gives 255, 4 gives 51 and 255 gives 1 /
        // 0 rounded down, that is 0.
        S.mnD = fByte(255 / (P[1] + 1));
        break;
    case SPARK_Flocks:
        S.mnA = 128, S.mnB = P[1], S.mnC = 128, S.mnD = fByte(255 - P[3]);
        break;
    case SPARK_Organic:
        S.mnC = P[3];
        break;
    case SPARK_LocalCloud:
        S.mnC = P[3];
        [[fallthrough]];
    case SPARK_CustomCloud:
        S.mnA = fByte(P[6] + 128);
        S.mnB = fByte(128 + (P[7] == 0));
        S.mnD = fByte(255 - P[1]);
        break;
    case SPARK_Stars:
        S.mnA = mnMouseHeat;
        mbStars = 1;
        break;
    case SPARK_LineLightning:
    case SPARK_RampLightning:
    {
        // mnD of 0 marks a lightning whose far end is still being placed. The newest open one of
        // the same type is looked for among the older sparks.
        int nOpen = -1;
        for (int j = nNew - 1; j >= 0 && nOpen < 0; --j)
            if (mSparks.mpData[j].meType == S.meType && mSparks.mpData[j].mnD == 0)
                nOpen = j;
        if (nOpen < 0)
        {
            // An open start: invisible until its far end is given.
            S.mnD = 0;
            S.mnHeat = 0;
            gLightningStart = {nX, nY};
            break;
        }
        // The open spark takes the new far end, so the slot claimed above is returned. It stays
        // open, which lets a drag move the end again until mfCloseLightning. Offsets lose their
        // low bit to the sign: 5 across is stored as 4, and -7 down as 7.
        --mnSparks;
        SSpark& Open = mSparks.mpData[nOpen];
        Open.mnX = static_cast<uint8_t>(gLightningStart.mnX);
        Open.mnY = static_cast<uint8_t>(gLightningStart.mnY);
        const int nDX = nX - gLightningStart.mnX;
        const int nDY = nY - gLightningStart.mnY;
        Open.mnHeat = fByte(mnMouseHeat | 3);
        Open.mnA = fSparkOffsetCode(nDX);
        Open.mnB = fSparkOffsetCode(nDY);
        if (nDX == 0 && nDY == 0)
            Open.mnHeat = 0;
        break;
    }
    case SPARK_SphereLightning:
        S.mnC = P[1] < 8 ? 8 : P[1];
        S.mnD = 96;
        break;
    case SPARK_Wheel:
        S.mnA = P[5], S.mnB = P[1], S.mnC = P[4], S.mnD = fByte(255 - P[3]);
        break;
    case SPARK_Sprinkler:
        S.mnA = P[5], S.mnB = 128, S.mnC = 128, S.mnD = P[4];
        break;
    default:
        break;
    }
}

// Steps along the longer axis and adds one spark per step, start included and end left out,
// because the next stretch of a drag begins there. From (0,0) to (4,2) it adds (0,0), (1,1), (2,1)
// and (3,2). Equal ends add nothing.
void CSparksProcedure::mfAddSparkLine(int nX0, int nY0, int nX1, int nY1)
{
    if (nX0 == nX1 && nY0 == nY1)
        return;
    const int nDX = nX1 - nX0;
    const int nDY = nY1 - nY0;
    const bool bAlongX = std::abs(nDX) >= std::abs(nDY);
    const int nMajor = bAlongX ? std::abs(nDX) : std::abs(nDY);
    const int nMinor = bAlongX ? std::abs(nDY) : std::abs(nDX);
    int nError = 2 * nMinor - nMajor;
    int nX = nX0;
    int nY = nY0;
    for (int k = 0; k < nMajor; ++k)
    {
        mfAddSpark(nX, nY);
        if (nError >= 0)
        {
            (bAlongX ? nY : nX) += fSign(bAlongX ? nDY : nDX);
            nError += 2 * (nMinor - nMajor);
        }
        else
        {
            nError += 2 * nMinor;
        }
        (bAlongX ? nX : nY) += fSign(bAlongX ? nDX : nDY);
    }
}

void CSparksProcedure::mfCloseLightning()
{
    for (int j = mnSparks - 1; j >= 0; --j)
    {
        SSpark& Spark = mSparks.mpData[j];
        if ((Spark.meType == SPARK_LineLightning || Spark.meType == SPARK_RampLightning) && Spark.mnD == 0)
        {
            // 0 would leave the lightning open, so an unset P4 is replaced by 1. One call closes
            // at most one, the newest.
            Spark.mnD = mMouseParams[3] ? mMouseParams[3] : 1;
            return;
        }
    }
}

void CSparksProcedure::mfRemoveSparks(int nX, int nY)
{
    for (int i = 0; i < mnSparks; ++i)
    {
        const SSpark& Spark = mSparks.mpData[i];
        // The reach is a diamond: steps across plus steps down, without wrapping at the image
        // edges.
        if (std::abs(nX - Spark.mnX) + std::abs(nY - Spark.mnY) <= PROC_MOUSE_REACH)
            mfKill(i);
    }
}

// Compares this call with the previous one to tell press, release, drag and plain movement apart.
// A press adds a spark and opens a lightning where that type is set; holding extends it; release,
// a held button at rest or movement without the button closes it.
void CSparksProcedure::mfEditSparks(int nFlags, int nX, int nY)
{
    const bool bHeld = (nFlags & 0x1) != 0;
    const bool bMoved = nX != gSparksMouse.mnX || nY != gSparksMouse.mnY;
    if (bHeld != ((gSparksMouse.mnFlags & 0x1) != 0))
    {
        if (bHeld)
        {
            mnPressX = static_cast<uint8_t>(nX);
            mnPressY = static_cast<uint8_t>(nY);
            mfAddSpark(nX, nY);
        }
        else
        {
            mnPressX = mnPressY = 0;
            mfCloseLightning();
        }
    }
    else if (bHeld)
    {
        // Types before SPARK_Blaze fill the whole path since the last call; the others add one
        // spark per call, even when the cursor rests.
        if (meMouseSpark < SPARK_Blaze)
            mfAddSparkLine(gSparksMouse.mnX, gSparksMouse.mnY, nX, nY);
        else
            mfAddSpark(nX, nY);
        if (!bMoved)
            mfCloseLightning();
    }
    else if (bMoved)
    {
        mfCloseLightning();
    }
    if (nFlags & 0x2)
        mfRemoveSparks(nX, nY);
    // Stored last, since the drag above starts from the old position.
    gSparksMouse = {nX, nY, nFlags & 0x3};
}

void CSparksProcedure::mfPaint(int nX, int nY)
{
    mpCells[(nY & mnVMask) * mnUSize + (nX & mnUMask)] = 255;
}

// Sparks can be edited before there are cells, but painting waits for mfFrame to set mpCells. The
// three painted cells wrap, so at column 0 the left one lands in the last column.
void CSparksProcedure::mfMouseMove(int nFlags, float fX, float fY)
{
    const int nX = static_cast<int>(fX);
    const int nY = static_cast<int>(fY);
    mfEditSparks(nFlags, nX, nY);
    if (!mpCells)
        return;
    mfPaint(nX - 1, nY);
    mfPaint(nX, nY);
    mfPaint(nX + 1, nY);
}

void CSparksProcedure::mfMouseClick(int nFlags, float fX, float fY)
{
    const int nX = static_cast<int>(fX);
    const int nY = static_cast<int>(fY);
    mfEditSparks(nFlags, nX, nY);
    if (mpCells)
        mfPaint(nX, nY);
}

void CSparksProcedure::mfSetCell(int nX, int nY, float fValue)
{
    // The fraction is dropped and the low 8 bits are kept: 300.7 stores 44. Going through int
    // keeps values beyond a byte defined.
    if (mpCells)
        mpCells[(nY & mnVMask) * mnUSize + (nX & mnUMask)] = static_cast<uint8_t>(static_cast<int>(fValue));
}
