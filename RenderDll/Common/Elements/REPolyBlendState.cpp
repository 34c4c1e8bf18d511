// State the blended polygons share with the backends' draw loop and render
// routine 5.
#include "RenderDll/Common/Elements/REPolyBlend.h"

#include <cstring>

STexPic* gAnimBatches[MAX_ANIM_BATCH_ROWS][MAX_ANIM_BATCH_TEXTURES];
CCObject* gRBEffectObject;
SPolyBlendStats gPolyBlendStats;

void RB_ClearAnimBatches() { std::memset(gAnimBatches, 0, sizeof(gAnimBatches)); }
