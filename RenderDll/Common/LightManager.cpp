/*
 * Defines the shared lightmap globals, which all start out null.
 */
#include "RenderDll/Common/LightManager.h"

CLight* gLight;
SSurfaceLightStyle* gDynLightLists[MAX_LIGHTSURFS];
