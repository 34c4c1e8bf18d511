// The renderer slots the demo host calls, by position.
#pragma once

#include <cstdint>

enum EDemoSlot
{
    DEMO_SLOT_PRINT_TEXT = 2,
    DEMO_SLOT_DESTROY = 11,
    DEMO_SLOT_OPEN = 12,
    DEMO_SLOT_CLOSE = 13,
    DEMO_SLOT_GET_RENDER_TYPE = 14,
    DEMO_SLOT_LOCK = 15,
    DEMO_SLOT_UNLOCK = 16,
    DEMO_SLOT_RENDER_FRAME = 19,
    DEMO_SLOT_LOAD_MODEL = 20,
    DEMO_SLOT_DRAW_PIC_BY_NAME = 33,
    DEMO_SLOT_READ_PIXELS = 44,
    DEMO_SLOT_GET_DRIVER_NAME = 70,
    DEMO_SLOT_SETUP_VIEW = 78,
};

// Render types (slot 14): what the screen read (slot 44) reads.
enum
{
    DEMO_RENDER_TYPE_PRESENTED = 3,  // the presented frame: read after the unlock
    DEMO_RENDER_TYPE_DRAWN = 4,      // the frame being drawn: read before the unlock
};

// The head of a model record as the host reads it in the registry (slot 20
// returns a world that did not load too, unloaded).
struct SDemoModelHead
{
    void* mpSlots;
    char mszName[256];
    int32_t mnIndex;
    int32_t mnLoadPending;
    int32_t mnLoaded;
    int32_t mnType;
};
static_assert(sizeof(void*) != 4 || sizeof(SDemoModelHead) == 276, "the registry's record head");

// A world's inline submodel ("*1"...) as the host fills it in place before it
// places the submodel in a view: bounds, radius and the run of world surfaces.
struct SDemoBrushModel
{
    SDemoModelHead mHead;
    int32_t mnReserved;
    float mMins[3];
    float mMaxs[3];
    float mfRadius;
    int32_t mnFirstSurface;
    int32_t mnSurfaces;
};
static_assert(sizeof(void*) != 4 || sizeof(SDemoBrushModel) == 316, "the submodel record");
