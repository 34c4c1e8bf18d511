// State the blended polygons share with the backends' draw loop and render
// routine 5.
#include "RenderDll/Common/REPolyBlend.h"

STexPic* gAnimBatches[MAX_EF_LAYERS][MAX_ANIM_BATCH_TEXTURES];
CCObject* gRBEffectObject;
SPolyBlendStats gPolyBlendStats;
