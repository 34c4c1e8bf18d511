/*
 * Marks the model as a brush model and routes its destruction through fModelDestroy.
 */
#include "RenderDll/Common/Models/ModelBrush.h"

CModelBrush::CModelBrush() { mnType = MODEL_BRUSH; }

CModel* CModelBrush::mfDestroy(unsigned int nFlags) { return fModelDestroy(this, nFlags); }
