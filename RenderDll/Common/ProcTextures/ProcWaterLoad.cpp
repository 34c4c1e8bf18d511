// The parameter blocks of the Water and WaterPhong procedures and their drops.
#include <cstring>

#include "Core/HostTable.h"
#include "RenderDll/Common/Effectors/EffectorCompilerText.h"
#include "RenderDll/Common/ProcTextures/ProcWater.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "platform/crt/Crt.h"

namespace
{
// These ids also index kWaterMissing, so a new keyword needs an entry there at the same position.
enum
{
    WATER_USize = 1,
    WATER_VSize = 2,
    WATER_Drop = 3,
    WATER_WaveAmplitude = 4,
    WATER_FrameRate = 5,
    WATER_BumpMapLight = 6,
    WATER_BumpMapAngle = 7,
    WATER_PhongRange = 8,
    WATER_PhongSize = 9,
    WATER_Refraction = 10,
    WATER_BumpOnly = 11,
};

// Holds no phong keywords, so a load with a null pPhong never reaches the branches of mfLoadWater
// that write through it.
const SScriptToken kWaterTokens[] = {
    {WATER_USize, "USize"},
    {WATER_VSize, "VSize"},
    {WATER_Drop, "Drop"},
    {WATER_WaveAmplitude, "WaveAmplitude"},
    {WATER_FrameRate, "FrameRate"},
    {0, nullptr},
};

const SScriptToken kPhongTokens[] = {
    {WATER_USize, "USize"},
    {WATER_VSize, "VSize"},
    {WATER_Drop, "Drop"},
    {WATER_WaveAmplitude, "WaveAmplitude"},
    {WATER_FrameRate, "FrameRate"},
    {WATER_BumpMapLight, "BumpMapLight"},
    {WATER_BumpMapAngle, "BumpMapAngle"},
    {WATER_PhongRange, "PhongRange"},
    {WATER_PhongSize, "PhongSize"},
    {WATER_Refraction, "Refraction"},
    {WATER_BumpOnly, "BumpOnly"},
    {0, nullptr},
};

// By keyword id; null where a keyword needs no value.
const char* const kWaterMissing[] = {
    nullptr,
    "missing USize argument for Procedure '%s' for Effector '%s'\n",
    "missing VSize argument for Procedure '%s' for Effector '%s'\n",
    "missing Drop argument for Procedure '%s' for Effector '%s'\n",
    "missing WaveAmplitude argument for Procedure '%s' for Effector '%s'\n",
    "missing FrameRate argument for Procedure '%s' for Effector '%s'\n",
    "missing BumpMapLight argument for Procedure '%s' for Effector '%s'\n",
    "missing BumpMapAngle argument for Procedure '%s' for Effector '%s'\n",
    "missing PhongRange argument for Procedure '%s' for Effector '%s'\n",
    "missing PhongSize argument for Procedure '%s' for Effector '%s'\n",
    nullptr,
    nullptr,
};

enum
{
    DROP_X = 1,
    DROP_Y = 2,
    DROP_Size = 3,
    DROP_SizeX = 4,
    DROP_SizeY = 5,
    DROP_Radius = 7,
    DROP_Depth = 8,
    DROP_Speed = 9,
    DROP_Phase = 10,
};

const SScriptToken kDropTokens[] = {
    {DROP_X, "X"},          {DROP_Y, "Y"},         {DROP_SizeX, "SizeX"},
    {DROP_SizeY, "SizeY"},  {DROP_Size, "Size"},   {DROP_Radius, "Radius"},
    {DROP_Depth, "Depth"},  {DROP_Speed, "Speed"}, {DROP_Phase, "Phase"},
    {0, nullptr},
};

// The result is a format that takes the class name and then mName. Radius has no message, which is
// why mfCompileDrop skips it before testing for an empty value.
const char* fDropMissing(int nId)
{
    switch (nId)
    {
    case DROP_X:
        return "missing X Drop argument in Procedure '%s' for Effector '%s'\n";
    case DROP_Y:
        return "missing Y Drop argument in Procedure '%s' for Effector '%s'\n";
    case DROP_Size:
        return "missing Size Drop argument in Procedure '%s' for Effector '%s'\n";
    case DROP_SizeX:
        return "missing SizeX Drop argument in Procedure '%s' for Effector '%s'\n";
    case DROP_SizeY:
        return "missing SizeY Drop argument in Procedure '%s' for Effector '%s'\n";
    case DROP_Depth:
        return "missing Depth Drop argument in Procedure '%s' for Effector '%s'\n";
    case DROP_Speed:
        return "missing Speed Drop argument in Procedure '%s' for Effector '%s'\n";
    case DROP_Phase:
        return "missing Phase Drop argument in Procedure '%s' for Effector '%s'\n";
    default:
        return nullptr;
    }
}

// The script names of drop types 0 to 18, in type order.
const char* const kDropNames[NUM_WATER_DROP_NAMES] = {
    "FixedDepth",     "PhaseSpot",    "ShallowSpot",   "HalfAmpl",      "RandomMover",
    "FixedRandomSpot", "Whirly",      "HorizontalLine", "VerticalLine", "DiagonalLine1",
    "DiagonalLine2",  "HorizontalOsc", "VerticalOsc",  "DiagonalOsc1",  "DiagonalOsc2",
    "RainDrops",      "AreaClamp",    "LeakyTap",      "DrippyTap",
};

// Keeps the low 8 bits instead of clamping: 300 is stored as 44 and -1 as 255.
uint8_t fByte(const char* szValue) { return static_cast<uint8_t>(fScriptGetInt(szValue)); }

// 8.8 fixed point, truncated toward zero, kept in 16 bits.
uint16_t fFixed88(const char* szValue)
{
    // 1.5 becomes 384. -0.5 becomes -128, returned as 65408; the Speed case casts it back to a
    // signed value, so negative speeds survive.
    return static_cast<uint16_t>(static_cast<int>(fScriptGetFloat(szValue) * 256.0f));
}
}  // namespace

// Fills pDrop from a type name and a parameter block. Returns 0 only for an unknown type; a
// parameter with no value is logged and skipped, and the drop still counts. Parameters that are
// left out, or a null block, leave the zeros of the memset.
int CWaterBaseProcedure::mfCompileDrop(const char* szType, char* szBlock, SWaterDrop* pDrop)
{
    std::memset(pDrop, 0, sizeof(*pDrop));
    const char* szClass = fProcClassName(meType);
    int nType = 0;
    // The position of the name is the type, so kDropNames must keep the order of the drop types.
    // Running to the end means that the name is unknown.
    while (nType < NUM_WATER_DROP_NAMES && _stricmp(szType, kDropNames[nType]))
        ++nType;
    if (nType == NUM_WATER_DROP_NAMES)
    {
        gHost.mConsole->mfLog(3, "unknown Drop type (%s) in Procedure '%s' for Effector '%s'\n", szType,
                              szClass, mName);
        return 0;
    }
    pDrop->meType = nType;
    char* pText = szBlock;
    SEfStatement Statement;
    while (pText && Statement.mfRead(&pText, kDropTokens))
    {
        const char* szValue = Statement.mfValue();
        if (Statement.mnId == DROP_Radius)
            continue;
        if (fEfIsEmpty(szValue))
        {
            gHost.mConsole->mfLog(3, fDropMissing(Statement.mnId), szClass, mName);
            continue;
        }
        switch (Statement.mnId)
        {
        case DROP_X:
            // Positions are stored at half resolution: X 101 becomes 50, and mfRemoveDrops doubles
            // it back to 100.
            pDrop->mnX = static_cast<uint8_t>(fScriptGetInt(szValue) / 2);
            break;
        case DROP_Y:
            pDrop->mnY = static_cast<uint8_t>(fScriptGetInt(szValue) / 2);
            break;
        case DROP_Size:
            // Statements apply in script order: Size 8 and then SizeX 4 gives 4 by 8, while the
            // reverse order gives 8 by 8.
            pDrop->mnSizeX = pDrop->mnSizeY = fByte(szValue);
            break;
        case DROP_SizeX:
            pDrop->mnSizeX = fByte(szValue);
            break;
        case DROP_SizeY:
            pDrop->mnSizeY = fByte(szValue);
            break;
        case DROP_Depth:
            pDrop->mnDepth = fByte(szValue);
            break;
        case DROP_Speed:
            pDrop->mnSpeed = static_cast<int16_t>(fFixed88(szValue));
            break;
        case DROP_Phase:
            // The phase wraps at 256 whole units: 257.5 becomes 65920, kept as 384, the same as
            // 1.5.
            pDrop->mnPhase = fFixed88(szValue);
            break;
        default:
            break;
        }
    }
    return 1;
}

// Reads one parameter block; pPhong, when given, selects the larger keyword table and receives the
// values found only there. A statement with a missing value is logged and leaves its member as it
// was, so the rest of the block still loads.
void CWaterBaseProcedure::mfLoadWater(char* szText, CWaterPhongProcedure* pPhong)
{
    const char* szClass = fProcClassName(meType);
    // A second load replaces the drops instead of adding to them.
    mnDrops = 0;
    char* pText = szText;
    SEfStatement Statement;
    while (pText && Statement.mfRead(&pText, pPhong ? kPhongTokens : kWaterTokens))
    {
        const int nId = Statement.mnId;
        if (nId == WATER_Drop)
        {
            // The drop's type comes in the statement's name and its parameters in the data. The
            // block is compiled even when the list is full, so its errors are still logged before
            // the drop is discarded.
            SWaterDrop Drop;
            if (fEfIsEmpty(Statement.mszName))
                gHost.mConsole->mfLog(3, kWaterMissing[nId], szClass, mName);
            else if (mfCompileDrop(Statement.mszName, Statement.mszData, &Drop) &&
                     mnDrops < MAX_WATER_DROPS)
                mDrops[mnDrops++] = Drop;
            continue;
        }
        const char* szValue = Statement.mfValue();
        if (nId == WATER_Refraction)
        {
            // A bare Refraction switches it on, as does a nonzero integer; a value read as 0
            // switches it off.
            pPhong->mbRefraction = fEfIsEmpty(szValue) || fScriptGetInt(szValue) != 0;
            continue;
        }
        if (nId == WATER_BumpOnly)
        {
            // The keyword alone sets the flag, whatever its value, but only when the renderer
            // reports bump mapping. Otherwise mbBumpOnly keeps its value, 0 by default, with which
            // mfSetTexture uploads the image.
            if (gRenderer && gRenderer->mfIsBumpmap())
                mbBumpOnly = 1;
            continue;
        }
        if (fEfIsEmpty(szValue))
        {
            gHost.mConsole->mfLog(3, kWaterMissing[nId], szClass, mName);
            continue;
        }
        switch (nId)
        {
        case WATER_USize:
            // The extent starts as the full size; the base mfPostLoad later cuts it to the size it
            // accepts.
            mnUSize = mnUExtent = fScriptGetInt(szValue);
            break;
        case WATER_VSize:
            mnVSize = mnVExtent = fScriptGetInt(szValue);
            break;
        case WATER_WaveAmplitude:
            mnWaveAmplitude = fByte(szValue);
            break;
        case WATER_FrameRate:
            mfFrameRate = mfTriggerRate = fScriptGetFloat(szValue);
            break;
        case WATER_BumpMapLight:
            pPhong->mnBumpMapLight = fByte(szValue);
            break;
        case WATER_BumpMapAngle:
            pPhong->mnBumpMapAngle = fByte(szValue);
            break;
        case WATER_PhongRange:
            pPhong->mnPhongRange = fByte(szValue);
            break;
        case WATER_PhongSize:
            pPhong->mnPhongSize = fByte(szValue);
            break;
        default:
            break;
        }
    }
    // Must follow the loop: USize and VSize may come in either order, and the base mfPostLoad
    // checks them together and fills in rates of 0.
    mfPostLoad();
}
