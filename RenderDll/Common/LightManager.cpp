#include "RenderDll/Common/LightManager.h"

CLight* gLight;
