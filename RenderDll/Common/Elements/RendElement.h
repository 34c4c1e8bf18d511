// The render element: the drawable behind one render item. The rest of the
// system reaches elements only through their nine virtual operations, whose
// order is binding. Slot 0 stands for the destructor; there is no C++
// virtual destructor (it would take two slots).
#pragma once

#include <cstdint>

#include "RenderDll/Common/Render/RenderDecls.h"

struct SPlane;
struct SWorldSurface;
struct SWorldFileSurface;

// Element types.
enum
{
    ERE_Base = 0,
    ERE_Poly = 1,
    ERE_Curve = 2,
    ERE_ModelPart = 3,
    ERE_PolyBlend = 5,
    ERE_AnimPolyBlend = 6,
    ERE_ClientPoly = 7,
    ERE_ParticleSpray = 8,
    ERE_TriMesh = 9,
    ERE_Flare = 10,
    ERE_FlareProp = 11,
};

// Element flags.
enum : uint32_t
{
    FRE_OBJECTSPACE = 0x1,  // drawn in the space of the item's object
};

class CRendElement
{
public:
    CRendElement() = default;
    CRendElement(const CRendElement&) = default;
    CRendElement& operator=(const CRendElement&) = default;

    // Runs the destructor; frees with global delete when bit 0 of nFlags is
    // set. Gives the object. A class with members to free overrides it with
    // fElementDestroy so that its own destructor runs.
    virtual CRendElement* mfDestroy(unsigned int nFlags);                       // 0
    // Appends the element to the render buffer; gives the vertices added.
    virtual int mfDraw();                                                       // 1
    // 1 when the element cannot be seen.
    virtual int mfCheckVisible(CCObject* pObject, SEffector* pEffector);        // 2
    // 1 when culled. nArg: the cull mode of world polygons, 0 for curves
    // and meshes, the object for object-bound elements.
    virtual int mfCull(int nArg);                                               // 3
    virtual CRendElement* mfSpawn(SEffector* pEffector, SWorldSurface* pSurface,
                                  const SWorldFileSurface* pRecord);            // 4
    virtual void mfMarkLights(SWorldSurface* pSurface, uint32_t nMask);         // 5
    // A new element of the same class (global new) with the fields copied;
    // the base answers a base element.
    virtual CRendElement* mfCopy();                                             // 6
    // Writes the element's plane into pOut; gives pOut.
    virtual SPlane* mfGetPlane(SPlane* pOut);                                   // 7
    virtual int mfIsAlive(SEffector* pEffector, CCObject* pObject, float fTime);  // 8

    int32_t mnType = ERE_Base;
    uint32_t mnFlags = 0;       // FRE_...
    int32_t mbDynLights = 0;    // 1: the visibility walk marks dynamic lights on it

protected:
    ~CRendElement() = default;

    template <class TElement>
    friend CRendElement* fElementDestroy(TElement* pElement, unsigned int nFlags);
};

static_assert(sizeof(CRendElement) == 16, "table pointer, type, flags, light flag");

// Body of slot 0 for an element class.
template <class TElement>
CRendElement* fElementDestroy(TElement* pElement, unsigned int nFlags)
{
    pElement->~TElement();
    if (nFlags & 1)
        ::operator delete(static_cast<void*>(pElement));
    return pElement;
}

// The draw step every element but the blended polygons shares: each stage
// of the batch's layers that plays a frame sequence shows the frame due at
// gTime; a stage whose chain ends early keeps its texture.
void RB_StepSequenceFrames();

// One line of an element class's status page: a format with one int.
struct SStatusLine
{
    const char* mszFormat;
    int mnValue;
};

// Prints the lines in order at text column 4 through slot 2.
void fPrintStatusLines(const SStatusLine* pLines, int nLines);
