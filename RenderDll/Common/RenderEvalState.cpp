// The view and object-space state the per-vertex functions read.
#include "RenderDll/Common/RenderBuffer.h"

SViewDef gViewDef = {};
SDynLight* gViewLights[MAX_VIEW_LIGHTS] = {};
int gNumViewLights = 0;
int gNumActiveDLights = 0;
float gObjOrigin[3] = {};
float gObjAxes[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
float gModelViewMatrix[16] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                              0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
float gViewOrigin[3] = {};
float gSpecularLightDir[3] = {};
float gDiffuseLightDir[3] = {};
float gAmbientColor[3] = {};
float gDirectedColor[3] = {};
SRBColor gAmbientPacked = {{0, 0, 0, 255}};
