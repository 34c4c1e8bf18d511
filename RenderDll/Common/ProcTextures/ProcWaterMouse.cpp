// Mouse editing of the water procedures: drops added where the host clicks
// or drags, removed near the cursor, and heights set directly.
#include <cstdlib>

#include "RenderDll/Common/ProcTextures/ProcWater.h"

namespace
{
// The previous drag call, shared by every water procedure.
struct SWaterMouse
{
    // The record starts at zero and is written only by mfEditDrops, so a click leaves it alone.
    int mnX;
    int mnY;
    int mnFlags;
} gWaterMouse;

// Drops that a drag does not leave in a trail.
bool fIsStretchedDrop(int nType)
{
    return (nType >= WDROP_HorizontalLine && nType <= WDROP_DiagonalOsc2) || nType == WDROP_AreaClamp;
}
}  // namespace

// Adds a drop of the current mouse type, or nothing when the point is off the grid or the list is
// full. A grid of size 0 rejects every point.
void CWaterBaseProcedure::mfAddDrop(int nX, int nY)
{
    if (nX < 0 || nX >= mnUSize || nY < 0 || nY >= mnVSize || mnDrops >= MAX_WATER_DROPS)
        return;
    SWaterDrop& Drop = mDrops[mnDrops++];
    Drop = SWaterDrop{};
    Drop.meType = meMouseDrop;
    Drop.mnX = static_cast<uint8_t>(nX / 2);
    Drop.mnY = static_cast<uint8_t>(nY / 2);
    const int nTime = static_cast<uint16_t>(mnFrame);
    int nSpeed = mnMouseSpeed;
    const int nPhase = mnMousePhase;
    switch (meMouseDrop)
    {
    case WDROP_PhaseSpot:
    case WDROP_ShallowSpot:
    case WDROP_HalfAmpl:
    case WDROP_HorizontalOsc:
    case WDROP_VerticalOsc:
    case WDROP_DiagonalOsc1:
    case WDROP_DiagonalOsc2:
        // In step with the frame counter.
        Drop.mnPhase = static_cast<uint16_t>((nTime * nSpeed + nPhase) * 256);
        // The same 8.8 scale as a script's Speed: 3 is stored as 768.
        Drop.mnSpeed = static_cast<int16_t>(nSpeed * 256);
        if (meMouseDrop >= WDROP_HorizontalOsc)
            Drop.mnSizeX = Drop.mnSizeY = mnMouseSize;
        break;
    case WDROP_FixedDepth:
    case WDROP_HorizontalLine:
    case WDROP_VerticalLine:
    case WDROP_DiagonalLine1:
    case WDROP_DiagonalLine2:
    case WDROP_RainDrops:
    case WDROP_AreaClamp:
    case WDROP_LeakyTap:
    case WDROP_DrippyTap:
        Drop.mnDepth = mnMouseDepth;
        if (meMouseDrop >= WDROP_HorizontalLine && meMouseDrop <= WDROP_DiagonalLine2)
            Drop.mnSizeX = Drop.mnSizeY = mnMouseSize;
        if (meMouseDrop == WDROP_RainDrops || meMouseDrop == WDROP_AreaClamp)
        {
            Drop.mnSizeX = mnMouseSizeX;
            Drop.mnSizeY = mnMouseSizeY;
        }
        if (meMouseDrop == WDROP_AreaClamp)
        {
            Drop.mnSizeX = Drop.mnSizeX < 2 ? 2 : Drop.mnSizeX;
            Drop.mnSizeY = Drop.mnSizeY < 2 ? 2 : Drop.mnSizeY;
        }
        if (meMouseDrop == WDROP_LeakyTap)
            Drop.mnPhase = static_cast<uint16_t>((nTime * nSpeed + nPhase) * 256);
        if (meMouseDrop == WDROP_DrippyTap)
            Drop.mnPhase = static_cast<uint16_t>(fProcRandom());
        if (meMouseDrop == WDROP_LeakyTap || meMouseDrop == WDROP_DrippyTap)
            Drop.mnSpeed = static_cast<int16_t>(nSpeed / 4);
        break;
    case WDROP_Whirly:
        Drop.mnDepth = mnMouseDepth;
        // Speeds 128 to 255 switch to the WhirlyBack type and mirror to 127 down to 0, so 200
        // becomes 55. This also keeps the divisor below at 1 or more.
        if (nSpeed > 127)
        {
            Drop.meType = WDROP_WhirlyBack;
            nSpeed = 255 - nSpeed;
        }
        // Speed 0 gives 65535 / 128 = 511 and speed 55 gives 65535 / 73 = 897. Speed 127 gives
        // 65535, stored as -1, which the uint16_t cast in the phase turns back into 65535.
        Drop.mnSpeed = static_cast<int16_t>(65535 / (128 - nSpeed));
        Drop.mnPhase = static_cast<uint16_t>(nPhase * 256 + nTime * static_cast<uint16_t>(Drop.mnSpeed));
        Drop.mnSizeX = mnMouseSizeX;
        Drop.mnSizeY = mnMouseSizeY;
        break;
    default:  // RandomMover, FixedRandomSpot: the type and the place
        break;
    }
    ++mnPulseOffset;
}

void CWaterBaseProcedure::mfRemoveDrops(int nX, int nY)
{
    for (int i = 0; i < mnDrops; ++i)
    {
        const SWaterDrop& Drop = mDrops[i];
        // Stored positions are doubled back to texels first. The distance is the sum over both
        // axes: 3 across and 2 down count as 5.
        if (std::abs(nX - 2 * Drop.mnX) + std::abs(nY - 2 * Drop.mnY) <= PROC_MOUSE_REACH)
            mDrops[i] = mDrops[--mnDrops];
    }
}

// Adding needs a change of position or flags since the last call, so a button held on a still
// cursor does not pile up drops. Removal runs on each call that has its bit set.
void CWaterBaseProcedure::mfEditDrops(int nFlags, int nX, int nY)
{
    const bool bMoved = nX != gWaterMouse.mnX || nY != gWaterMouse.mnY || nFlags != gWaterMouse.mnFlags;
    if ((nFlags & 0x1) && !fIsStretchedDrop(meMouseDrop) && bMoved)
        mfAddDrop(nX, nY);
    if (nFlags & 0x2)
        mfRemoveDrops(nX, nY);
    // Recorded with no button held too, so a later press at the same spot counts as a change.
    gWaterMouse = {nX, nY, nFlags};
}

void CWaterBaseProcedure::mfMouseMove(int nFlags, float fX, float fY)
{
    mfEditDrops(nFlags, static_cast<int>(fX), static_cast<int>(fY));
}

// Unlike a drag, a click also places line, oscillator and area drops, and it needs no movement.
void CWaterBaseProcedure::mfClick(int nFlags, float fX, float fY)
{
    const int nX = static_cast<int>(fX);
    const int nY = static_cast<int>(fY);
    if (nFlags & 0x1)
        mfAddDrop(nX, nY);
    if (nFlags & 0x2)
        mfRemoveDrops(nX, nY);
}

void CWaterBaseProcedure::mfSetCell(int nX, int nY, float fValue)
{
    if (!mpField)
        return;
    // The masks wrap the point onto mnVSize / 2 rows of mnUSize cells and need sizes that are
    // powers of two. At 256 x 256, (-1, 130) lands in row 2, column 255, which is cell 767.
    mpField[(nY & (mnVSize / 2 - 1)) * mnUSize + (nX & (mnUSize - 1))] = static_cast<uint8_t>(static_cast<int>(fValue));
}
