// Blended polygons: the client effects that put one textured quad (or a
// beam) per orient at a host object: explosions, glows, muzzle flashes and
// the coronas of flares. Both classes draw in world space: the backend's
// draw loop leaves the item's object in gRBEffectObject.
#pragma once

#include <cstdint>

#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Common/Elements/RendElement.h"

struct SRBVertex;

// Element flags of the blended polygons.
enum : uint32_t
{
    FRE_TRACE = 0x10000,          // set by Trace
    FRE_DEFAULTORIENT = 0x20000,  // the first orient is orient 0
};

// Colour and alpha styles.
enum
{
    EPBS_None = 0,
    EPBS_Decay = 1,
};

// Kinds of CREPolyBlend.
enum
{
    EPBK_Quad = 0,
    EPBK_Beam = 1,
};

class CREPolyBlend : public CRendElement
{
public:
    CREPolyBlend();
    ~CREPolyBlend() = default;
    CREPolyBlend(const CREPolyBlend&) = default;
    CREPolyBlend& operator=(const CREPolyBlend&) = default;

    int mfDraw() override;                                                        // 1
    int mfCull(int nArg) override;                                                // 3
    CRendElement* mfCopy() override;                                              // 6
    int mfIsAlive(SEffector* pEffector, CCObject* pObject, float fTime) override;  // 8

    // Where the blend of the object stands and its colour (RGBA 0..1);
    // 0 when nothing is to be drawn.
    int mfGetPosColor(CCObject* pObject, float* pPos, float* pColor);
    // The four corners of one orient's quad into pVerts, its normal into
    // pNormal.
    void mfBuildQuad(CCObject* pObject, const float* pPos, float* pNormal, SRBVertex* pVerts,
                     const SEfOrient* pOrient);

    // The page of the render status (printed bottom line first).
    static void mfPrintStatus();

    float mfScaleX = 0.0f;  // 0: 10; < 0: a fraction of the distance to the main view
    float mfScaleY = 0.0f;
    int32_t mnNumOrients = 0;
    SEfOrient* mpOrients[MAX_DECLARED_ORIENTS] = {};
    int32_t mnRgbStyle = EPBS_None;
    int32_t mnAlphaStyle = EPBS_None;
    int32_t mnKind = EPBK_Quad;
    float mfRgbDecayTime = 0.0f;  // seconds
    float mfAlphaDecayTime = 0.0f;
    float mfRgbStart = 0.0f;      // read, not used
    float mfRgbEnd = 0.0f;
    float mfAlphaStart = 0.0f;
    float mfAlphaEnd = 0.0f;
};

// The same fields; its frames are chosen per object by age and its quads
// are chained per texture for the backend's render routine 5.
class CREAnimPolyBlend : public CREPolyBlend
{
public:
    CREAnimPolyBlend();

    int mfDraw() override;                                                        // 1
    int mfCull(int nArg) override;                                                // 3
    CRendElement* mfCopy() override;                                              // 6
    int mfIsAlive(SEffector* pEffector, CCObject* pObject, float fTime) override;  // 8
};

// The textures the anim-blend quads of the current batch use, one row per
// working layer (the first four layers; later ones have no row), each row
// ended by its first null; each texture's quads are chained through the
// edge-mark words of their first four vertices (vertex count, first index,
// index count, next quad's first vertex, 0 for the last) from the texture's
// first quad (fBackendAnimChain). Emptied whenever a batch begins.
constexpr int MAX_ANIM_BATCH_ROWS = 4;
constexpr int MAX_ANIM_BATCH_TEXTURES = 32;
extern STexPic* gAnimBatches[MAX_ANIM_BATCH_ROWS][MAX_ANIM_BATCH_TEXTURES];
void RB_ClearAnimBatches();

// The object of the item being drawn by an element that draws in world
// space; set by the backend's draw loop.
extern CCObject* gRBEffectObject;

// Counters of the status page, reset at each frame start.
struct SPolyBlendStats
{
    int mnPolys;          // drawn
    int mnOccludingPolys;
    int mnAnimPolys;
    int mnOccludingAnimPolys;
    int mnVerts;
    int mnIndices;
};

extern SPolyBlendStats gPolyBlendStats;
