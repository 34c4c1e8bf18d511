#include "RenderDll/Common/Textures/LightManager.h"

CLight* gLight;
SSurfaceLightStyle* gDynLightLists[MAX_LIGHTSURFS];
