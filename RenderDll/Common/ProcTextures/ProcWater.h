// The water procedures: a rippling height field at half resolution, disturbed
// each step by up to 256 drops. "Water" displaces the source texture's texels
// by the slope, "WaterPhong" shades them from a phong table of the slope (or
// displaces them by that shade); "WaterBase" only keeps drops and a field for
// whoever edits it.
//
// The height field has HV = mnVSize / 2 rows of mnUSize bytes: grid A in the
// first HU = mnUSize / 2 bytes of a row, grid B in the last HU. Drop
// positions are cells of those grids (texel positions halved).
#pragma once

#include <cstdint>

#include "RenderDll/Common/ProcTextures/CellProcedure.h"

constexpr int MAX_WATER_DROPS = 256;
constexpr int WATER_REST = 128;  // height of still water

// Drop types; the keyword of each is its script name.
enum EWaterDrop
{
    WDROP_FixedDepth = 0,
    WDROP_PhaseSpot = 1,
    WDROP_ShallowSpot = 2,
    WDROP_HalfAmpl = 3,
    WDROP_RandomMover = 4,
    WDROP_FixedRandomSpot = 5,
    WDROP_Whirly = 6,
    WDROP_HorizontalLine = 7,
    WDROP_VerticalLine = 8,
    WDROP_DiagonalLine1 = 9,
    WDROP_DiagonalLine2 = 10,
    WDROP_HorizontalOsc = 11,
    WDROP_VerticalOsc = 12,
    WDROP_DiagonalOsc1 = 13,
    WDROP_DiagonalOsc2 = 14,
    WDROP_RainDrops = 15,
    WDROP_AreaClamp = 16,
    WDROP_LeakyTap = 17,
    WDROP_DrippyTap = 18,
    WDROP_WhirlyBack = 19,  // made by mouse editing only
    NUM_WATER_DROP_NAMES = 19,
};

struct SWaterDrop
{
    int32_t meType;    // EWaterDrop
    uint8_t mnDepth;   // height the drop writes
    uint8_t mnX;       // cell position
    uint8_t mnY;
    uint16_t mnPhase;  // 8.8 fixed point; the high byte indexes the sine tables
    int16_t mnSpeed;   // phase step per water step, 8.8
    uint8_t mnSizeX;   // extent in texels
    uint8_t mnSizeY;
};
static_assert(sizeof(SWaterDrop) == 16);

class CWaterPhongProcedure;

class CWaterBaseProcedure : public CCellProcedure
{
public:
    CWaterBaseProcedure();
    ~CWaterBaseProcedure();

    void mfRelease() override;                                  // 1 (kept)
    CTexProcedure* mfDestroy(unsigned int nFlags) override;     // 3
    void mfReset(int nFlags) override;                          // 4
    void mfMouseMove(int nFlags, float fX, float fY) override;  // 8
    void mfPostLoad() override;                                 // 11
    // The height byte at column nX of field row nY (masked to the field).
    void mfSetCell(int nX, int nY, float fValue) override;      // 14
    // Bit 0x1 adds a drop at the texel, bit 0x2 removes the drops near it.
    virtual void mfClick(int nFlags, float fX, float fY);       // 15

    // Mouse editing: a drop of the mouse settings at a texel.
    void mfAddDrop(int nX, int nY);
    // Drag editing behind slot 8.
    void mfEditDrops(int nFlags, int nX, int nY);
    // Removes every drop within PROC_MOUSE_REACH of the texel.
    void mfRemoveDrops(int nX, int nY);

    // Applies every drop to both grids once; counts the step in mnFrame.
    void mfRunDrops();

    // Mouse settings, written by the host.
    int32_t meMouseDrop = 0;
    uint8_t mnMouseSpeed = 0;
    uint8_t mnMousePhase = 0;
    uint8_t mnMouseSize = 0;
    uint8_t mnMouseSizeX = 0;
    uint8_t mnMouseSizeY = 0;
    uint8_t mnMouseDepth = 0;
    uint8_t mnWaveAmplitude = 0;
    int32_t mnDrops = 0;
    SWaterDrop mDrops[MAX_WATER_DROPS] = {};
    uint8_t* mpField = nullptr;
    uint8_t mRenderTable[1024] = {};  // slope to output byte
    uint8_t mClampTable[1536] = {};   // i -> clamp(i / 2 - 256, 0, 255)
    uint8_t mnStepParity = 0;

protected:
    // Frames need a grid of at least 8 x 8 with its buffers.
    bool mfCanStep() const;
    // The water step: drops, then one pass of the height field whose output
    // bytes (from mRenderTable) go to pOut.
    void mfWaterStep(uint8_t* pOut);
    // mpCells holds two images of mnUSize x mnVSize: the texels shown, then
    // the output of the last water step, kept for redraws.
    uint8_t* mfStepOutput() const { return mpCells + mnUSize * mnVSize; }
    // Remakes mpCells (zero) for the current size.
    void mfMakeImage();
    // Texels of the source moved sideways by the displacements of the last
    // step; nothing when the source does not fit.
    void mfApplyWaterTexture();
    // The loader of both classes; pPhong (this procedure, or null for
    // Water) takes the phong keywords.
    void mfLoadWater(char* szText, CWaterPhongProcedure* pPhong);
    // Reads one drop of the named type into *pDrop; 1 when it is made.
    int mfCompileDrop(const char* szType, char* szBlock, SWaterDrop* pDrop);

private:
    void mfApplyDrop(SWaterDrop& Drop);
    // Both grids at a cell (masked to the grids).
    void mfPutBoth(int nX, int nY, uint8_t nValue);
    // nA into grid A, nB into grid B at a cell.
    void mfPutPair(int nX, int nY, uint8_t nA, uint8_t nB);
};

class CWaterProcedure : public CWaterBaseProcedure
{
public:
    CWaterProcedure();
    ~CWaterProcedure();

    void mfLoad(char* szText) override;                         // 0
    CTexProcedure* mfDestroy(unsigned int nFlags) override;     // 3
    void mfFrame(int bRedraw) override;                         // 7
    void mfPostLoad() override;                                 // 11

    int32_t mnBuiltAmplitude = -1;  // amplitude of mRenderTable (none: -1)
};

class CWaterPhongProcedure : public CWaterBaseProcedure
{
public:
    CWaterPhongProcedure();
    ~CWaterPhongProcedure();

    void mfLoad(char* szText) override;                         // 0
    CTexProcedure* mfDestroy(unsigned int nFlags) override;     // 3
    void mfFrame(int bRedraw) override;                         // 7
    void mfPostLoad() override;                                 // 11
    void mfUpload(int nFormat) override;                        // 12

    // Without refraction: the source's palette colours brightened by the
    // shades and uploaded; bound unchanged when no upload is due.
    void mfApplyWaterPhongTexture(int nFormat);

    int32_t mbRefraction = 0;
    uint8_t mnBumpMapLight = 0;
    uint8_t mnBumpMapAngle = 0;
    uint8_t mnPhongRange = 0;
    uint8_t mnPhongSize = 0;

private:
    void mfBuildPhongTable();
};
