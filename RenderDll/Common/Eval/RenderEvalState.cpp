// The view and object-space state the per-vertex functions read.
#include "RenderDll/Common/Render/RenderBuffer.h"

// Holds the shared view, light and transform state as plain globals, which the per-vertex fog and
// specular functions read directly instead of taking as parameters.
SViewDef gViewDef = {};
SDynLight* gViewLights[MAX_VIEW_LIGHTS] = {};
int gNumViewLights = 0;
int gNumActiveDLights = 0;
SObjectTransform gCurTransform = {
    {},
    {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
    {},
    {},
    {},
    {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f},
};
// This and the references below alias members of gCurTransform, so a write through either name
// shows in both.
float (&gObjOrigin)[3] = gCurTransform.mOrigin;
float (&gObjAxes)[3][3] = gCurTransform.mAxes;
float (&gModelViewMatrix)[16] = gCurTransform.mModelView;
float (&gViewOrigin)[3] = gCurTransform.mViewOrigin;
float (&gSpecularLightDir)[3] = gCurTransform.mLightVector;
float (&gDiffuseLightDir)[3] = gCurTransform.mDiffuseLightDir;
float gAmbientColor[3] = {};
float gDirectedColor[3] = {};
SRBColor gAmbientPacked = {{0, 0, 0, 255}};
