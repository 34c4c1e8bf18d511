// The elements of world surfaces: planar polygons, triangle meshes and
// tessellated curved patches, with their vertex records and the counters of
// their status pages.
#pragma once

#include <cstdint>

#include "Geometry/MathLib.h"
#include "RenderDll/Common/Elements/RendElement.h"

struct SPatchCollide;

// A vertex of a polygon or mesh, built by the world loader.
struct SWorldVertex
{
    float mXYZ[3];
    float mST[2];
    float mLightST[2];
    float mNormal[3];
    int32_t mbSmoothed;  // 1 once the world's normal smoothing set mNormal
    uint8_t mColor[4];   // as stored in the file
    int32_t mnEdge;      // copied to the render buffer's edge mark
};

static_assert(sizeof(SWorldVertex) == 52);

// A vertex of a curve grid.
struct SPatchControl
{
    float mXYZ[3];
    float mST[2];
    float mLightST[2];
    float mNormal[3];
};

static_assert(sizeof(SPatchControl) == 40);

// Position of a surface's lightmap rectangle in its 128 x 128 page.
struct SLightmapRect
{
    int32_t mnX;
    int32_t mnY;
    int32_t mnWidth;
    int32_t mnHeight;
};

class CREPoly : public CRendElement
{
public:
    CREPoly();
    ~CREPoly();
    // A copy shares the arrays and never frees them.
    CREPoly(const CREPoly& Other);
    CREPoly& operator=(const CREPoly&) = delete;

    CRendElement* mfDestroy(unsigned int nFlags) override;    // 0
    int mfDraw() override;                                    // 1
    // nArg: the effector's cull mode (ECULL_...).
    int mfCull(int nArg) override;                            // 3
    void mfMarkLights(SWorldSurface* pSurface, uint32_t nMask) override;  // 5
    CRendElement* mfCopy() override;                          // 6
    SPlane* mfGetPlane(SPlane* pOut) override;                // 7

    static void mfPrintStatus();

    SPlane mPlane = {};
    SWorldSurface* mpSurface = nullptr;
    int32_t mnNumVerts = 0;
    int32_t mnNumIndices = 0;
    SWorldVertex* mpVerts = nullptr;  // new[]
    int32_t* mpIndices = nullptr;     // new[]; the low 16 bits are used
    SLightmapRect mLightmap = {};
    int32_t mnTexMins[2] = {};        // multiples of 16
    float mLightOrigin[3] = {};
    float mLightAxisS[3] = {};
    float mLightAxisT[3] = {};
    uint8_t* mpLightTexels = nullptr;  // first texel in the world's lightmap block
    uint32_t mnDLightMask = 0;
    int32_t mnSurfaceValue = 0;
    int32_t mbOwnsArrays = 1;
};

class CRETriMesh : public CRendElement
{
public:
    CRETriMesh();
    ~CRETriMesh();
    CRETriMesh(const CRETriMesh& Other);
    CRETriMesh& operator=(const CRETriMesh&) = delete;

    CRendElement* mfDestroy(unsigned int nFlags) override;  // 0
    int mfDraw() override;                                  // 1
    // Sphere, then box; the argument is not used.
    int mfCull(int nArg) override;                          // 3
    CRendElement* mfCopy() override;                        // 6

    static void mfPrintStatus();

    float mMins[3] = {};
    float mMaxs[3] = {};
    float mCenter[3] = {};
    float mfRadius = 0.0f;
    int32_t mnNumVerts = 0;
    int32_t mnNumIndices = 0;
    SWorldVertex* mpVerts = nullptr;  // new[]
    int32_t* mpIndices = nullptr;     // new[]
    int32_t mbOwnsArrays = 1;
};

class CRECurve : public CRendElement
{
public:
    CRECurve();
    ~CRECurve();
    CRECurve(const CRECurve& Other);
    CRECurve& operator=(const CRECurve&) = delete;

    CRendElement* mfDestroy(unsigned int nFlags) override;  // 0
    int mfDraw() override;                                  // 1
    // Sphere, then box, counted on the status page; the argument is not used.
    int mfCull(int nArg) override;                          // 3
    void mfMarkLights(SWorldSurface* pSurface, uint32_t nMask) override;  // 5
    CRendElement* mfCopy() override;                        // 6

    static void mfPrintStatus();

    // The level of detail of the current view: r_CurveLodBias over the
    // depth of the level-of-detail sphere (at least 1.0).
    float mfLodValue() const;

    float mMins[3] = {};
    float mMaxs[3] = {};
    float mCenter[3] = {};
    float mfRadius = 0.0f;
    float mLodCenter[3] = {};
    float mfLodRadius = 0.0f;
    SPatchControl* mpGrid = nullptr;  // width x height, row by row; host "malloc"
    int32_t mnWidth = 0;
    int32_t mnHeight = 0;
    // A column or row is drawn when its error is <= the level of detail.
    float* mpColumnErrors = nullptr;  // width; host "malloc"
    float* mpRowErrors = nullptr;     // height; host "malloc"
    SLightmapRect mLightmap = {};
    uint8_t* mpLightTexels = nullptr;
    uint32_t mnDLightMask = 0;
    SPatchCollide* mpCollide = nullptr;  // not owned
    int32_t mbOwnsArrays = 1;
};

// Counters of the status pages, reset at each frame start by
// fResetWorldElementStats.
struct SPolyStats
{
    int mnIndices;
    int mnVerts;
    int mnRendDetails;
    int mnCalcDetails;
    int mnRendPolys;
    int mnOccluded;  // cull calls
};

struct STriMeshStats
{
    int mnIndices;
    int mnVerts;
    int mnRendered;  // draws
    int mnOccluded;  // cull calls
};

struct SCurveStats
{
    int mnIndices;
    int mnVerts;
    int mnBoxClip;
    int mnBoxIn;
    int mnBoxOut;
    int mnSphereClip;
    int mnSphereIn;
    int mnSphereOut;
    int mnRendered;  // draws
    int mnOccluded;  // cull calls
};

extern SPolyStats gPolyStats;
extern STriMeshStats gTriMeshStats;
extern SCurveStats gCurveStats;

void fResetWorldElementStats();
