// A world's inline submodel (a name that begins with '*'): a run of the
// world's surfaces. The host fills the bounds, radius and surface run
// through the registry before it places such a model in a view.
#pragma once

#include "RenderDll/Common/Models/ModelRegistry.h"

class CModelBrush : public CModel
{
public:
    CModelBrush();
    CModel* mfDestroy(unsigned int nFlags) override;  // 0
    // Queues the surfaces of the run that face the view, for the current
    // object (gRBCurObject), unless its box lies outside the view.
    void mfOcclude() override;  // 2

    int32_t mnFirstSurface = 0;
    int32_t mnNumSurfaces = 0;

protected:
    ~CModelBrush() = default;

    template <class TModel>
    friend CModel* fModelDestroy(TModel* pModel, unsigned int nFlags);
};

static_assert(sizeof(CModelBrush) == sizeof(CModel) + 8, "first surface, surface count");
