// The inner loops of the procedural textures: the water step of the water
// procedures and the fire blur of the sparks procedure. Both take their
// buffers and sizes from a parameter block filled just before the run and
// are bound to those values before they loop. Neither allocates.
#pragma once

#include <cstdint>

// The values a water pass runs with; a pass binds again whenever the
// parameter block holds other values than its record.
struct SWaterBinding
{
    bool mbBound;                   // false until the pass first ran
    uint8_t* mpOut;
    uint8_t* mpField;
    const uint8_t* mpRender512;     // render table at entry 512
    const uint8_t* mpClamp512;      // clamp table at entry 512
    int32_t mnUSize;                // row length of the image and the field
    int32_t mnHalfU;                // HU: cells per grid row, offset of grid B
    int32_t mnHalfV;                // HV: grid rows
};

struct SWaterParams
{
    uint8_t* mpOut;                 // mnUSize x mnVSize output bytes
    uint8_t* mpField;               // HV rows of mnUSize bytes: grid A, then grid B
    const uint8_t* mpRenderTable;   // 1024 entries
    const uint8_t* mpClampTable;    // 1536 entries
    int32_t mnUSize;
    int32_t mnVSize;
    int32_t mnHalfU;
    int32_t mnHalfV;
    SWaterBinding mEvenBound;
    SWaterBinding mOddBound;
};

// The fire blur's parameters. The working values are set by each run: the
// end of the rows the main run does, and the rows of the scratch copy that
// the last rows read in place of the top rows.
struct SFireParams
{
    uint8_t* mpCells;               // mnUSize x mnVSize cells
    const uint8_t* mpFadeTable;     // 1024 entries, indexed by a sum of four cells
    int32_t mnUSize;
    int32_t mnVSize;
    uint8_t* mpMainEnd;
    const uint8_t* mpWrapRow0;
    const uint8_t* mpWrapRow1;
};

// Bytes of the scratch area that receives the top rows of the fire image.
enum { PROC_FIRE_SCRATCH_SIZE = 65536 };

extern SWaterParams gWaterParams;
extern SFireParams gFireParams;

// One water step: fills gWaterParams and runs the even pass (grid A from
// grid B) when bit 0 of nParity is clear, else the odd pass (grid B from
// grid A). Both write the whole output image from the grid they read.
// Missing buffers or sizes below 2 in either direction run nothing.
void sProcessWater(uint8_t* pOut, uint8_t* pField, const uint8_t* pRenderTable,
                   const uint8_t* pClampTable, int nUSize, int nVSize, int nParity);

// The passes over gWaterParams as sProcessWater fills it; each binds again
// when the block holds other buffers, tables or sizes than its last run.
void fWaterPassEven();
void fWaterPassOdd();

// The fire blur over gFireParams, in place. Rising: each cell becomes
// FT[C[y+1][x-1] + C[y+1][x] + C[y+1][x+1] + C[y+2][x]]; flat:
// FT[C[y][x-1] + C[y][x] + C[y][x+1] + C[y+1][x]]; rows and columns wrap, and
// every cell read is its value from before the run. Nothing runs without an
// image or a fade table, for sizes below 1, or when the top rows the run
// copies do not fit in the scratch area.
void fFireBlurRising();
void fFireBlurFlat();
