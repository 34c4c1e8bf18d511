// Flares and sun flares. A world-effect effector's "Flare" statement
// compiles a CREFlareProp template; the world loader spawns one CREFlare per
// surface through it, with an object at the light. Each view the flare
// projects its point, keeps its fade state per portal depth and queues its
// corona effector; the backend's corona test (slot 69) reads the slot back.
// The "SunFlares" sets are what the backends draw along the line to the sun.
#pragma once

#include <cstdint>

#include "RenderDll/Common/Elements/RendElement.h"
#include "Shared/TArray.h"

constexpr int MAX_FLARE_VIEW_SLOTS = 8;  // one per portal depth
constexpr int MAX_SUN_FLARES = 64;       // flares of one set
constexpr int FLARE_SET_NAME_SIZE = 32;
constexpr int FLARE_TEXTURE_NAME_SIZE = 64;

// RGB styles of CREFlareProp.
enum
{
    EFRGB_Identity = 0,
    EFRGB_Fixed = 1,
    EFRGB_Poly = 2,
    EFRGB_LightStyle = 3,
};

// Emit types of CREFlareProp.
enum
{
    EFEMIT_Poly = 0,
    EFEMIT_Point = 1,
};

#pragma pack(push, 4)

// The state of one flare in the views of one portal depth.
struct SFlareViewSlot
{
    int32_t mnFrame;        // gFrameCounter when last seen, -1 at spawn
    float mfFadeStart;      // view time, seconds
    int32_t mnVisible;      // 0 hidden, 1 visible: the backend's corona test
    int32_t mnScreenX;      // window pixels
    int32_t mnScreenY;
    float mfDepth;          // eye space
    float mColor[4];        // 0..1
    float mfVisibility;     // 0..1: the backend's corona test
};

// One sun flare.
struct SFlare
{
    float mfScale;
    float mfLocation;       // along the line from the view to the sun
    float mColor[4];
    STexPic* mpTexture;
    float mScratch[4];      // the backend's sun-flare pass: position, size
};

struct SFlareSet
{
    char mszName[FLARE_SET_NAME_SIZE];
    int32_t mnNumFlares;
    SFlare* mpFlares;       // owned (global new of an array)
};

#pragma pack(pop)

static_assert(sizeof(SFlareViewSlot) == 44);
static_assert(sizeof(SFlare) == 44);
static_assert(sizeof(SFlareSet) == 40);

// The template of a flare.
class CREFlareProp : public CRendElement
{
public:
    CREFlareProp();
    ~CREFlareProp() = default;
    CREFlareProp(const CREFlareProp&) = default;
    CREFlareProp& operator=(const CREFlareProp&) = default;

    CRendElement* mfSpawn(SEffector* pEffector, SWorldSurface* pSurface,
                          const SWorldFileSurface* pRecord) override;  // 4

    SEffector* mpCorona = nullptr;  // its client effect draws the glow
    int32_t mnRgbStyle = EFRGB_Identity;
    float mfColorScale = 1.0f;
    float mFixedColor[4] = {};
    int32_t mnLightStyle = 0;
    float mfOffset = 0.0f;
    int32_t mnEmitType = EFEMIT_Poly;
};

// The flare of one world surface.
class CREFlare : public CRendElement
{
public:
    CREFlare();
    ~CREFlare() = default;
    CREFlare(const CREFlare&) = default;
    CREFlare& operator=(const CREFlare&) = default;

    // 1 when nothing was queued; 0 when its object joined the view and its
    // corona was queued.
    int mfCheckVisible(CCObject* pObject, SEffector* pEffector) override;  // 2

    SFlareViewSlot mSlots[MAX_FLARE_VIEW_SLOTS] = {};
    float mColor[3] = {};
    float mfAlpha = 1.0f;
    float mNormal[3] = {};
    int32_t mnBaseLightStyle = 0;
    int32_t mnLightStyle = -1;  // its own, -1 for none
    float mfBreakStart = 0.0f;  // gTime
    float mfBreakEnd = 0.0f;
};

// The backends' corona test (slot 69): the flare's record for the views
// of portal depth nLevel (held to the records there are).
SFlareViewSlot& fCoronaSlot(CREFlare* pFlare, int nLevel);
// The fade of the test's result at the view's time: a corona seen
// (fCoverage above 0) or hidden where it was not starts a fade; pColor gets
// the record's colour and the alpha, faded in times the coverage or faded
// out, held to 0..1.
void fFadeCorona(SFlareViewSlot& Slot, float fCoverage, float* pColor);

// The backends' sun flares: whether a trace from the view origin to
// gSunOrigin reaches the sun (it ends unblocked or on a sky surface).
bool fSunInSight();
// Places the set's flares along the line from the sun's point on the plane 5
// units ahead of the eye through the screen centre (scratch: position, size);
// false, with nothing placed, when the sun is 78 degrees or more off the
// view direction.
bool fPlaceSunFlares(SFlareSet* pSet);

// The sun-flare sets of every SunFlares statement compiled; slot 75 gives
// its address. Emptied at library load, its storage freed at unload.
extern TArray<SFlareSet*> gFlares;

// Frees every set and the list's storage: the state of a library just
// loaded.
void fFreeFlareSets();
