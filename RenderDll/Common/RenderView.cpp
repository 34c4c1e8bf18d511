#include "RenderDll/Common/RenderView.h"

SRenderView gCurView;
SRenderView gMainView;
int gNumViews;
