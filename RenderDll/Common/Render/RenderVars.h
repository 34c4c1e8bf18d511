// The r_ console variables of the common code. Each is a record the driver
// registers with the host; the host parses values into it and the driver
// reads its float, int or string field where the setting matters. A reader
// that must react to a change tests and clears CVF_MODIFIED.
#pragma once

#include "Core/ConsoleVar.h"

constexpr int NUM_RENDER_VARS = 65;

// In registration order.
extern SConsoleVar r_Hand;
extern SConsoleVar r_NoRefresh;
extern SConsoleVar r_FullBright;
extern SConsoleVar r_DrawObjects;
extern SConsoleVar r_NoVis;
extern SConsoleVar r_NoCull;
extern SConsoleVar r_FacePlaneCull;
extern SConsoleVar r_LightLevel;
extern SConsoleVar r_Intensity;
extern SConsoleVar r_VertexLight;
extern SConsoleVar r_MapOverbrightBits;
extern SConsoleVar r_OverbrightBits;
extern SConsoleVar r_ShowLightInfo;
extern SConsoleVar r_NoLightStyles;
extern SConsoleVar r_NoLightStylesFlare;
extern SConsoleVar r_Curves;
extern SConsoleVar r_TextureBits;
extern SConsoleVar r_TexResolution;
extern SConsoleVar r_TexProcedures;
extern SConsoleVar r_AmbientLightScale;
extern SConsoleVar r_DirectLightScale;
extern SConsoleVar r_Shadows;
extern SConsoleVar r_UseBumpmap;
extern SConsoleVar r_UseMultitexture;
extern SConsoleVar r_BorderTexture;
extern SConsoleVar r_ShowLines;
extern SConsoleVar r_ShowNormals;
extern SConsoleVar r_NormalsLength;
extern SConsoleVar r_Shininess;
extern SConsoleVar r_MonoLightmap;
extern SConsoleVar r_SmoothDlights;
extern SConsoleVar r_DynamicLights;
extern SConsoleVar r_RB_AlwaysColors;
extern SConsoleVar r_SkyFlat;
extern SConsoleVar r_SkyQuality;
extern SConsoleVar r_SkyColor;
extern SConsoleVar r_SkyAlways;
extern SConsoleVar r_CurveSubdivisions;
extern SConsoleVar r_CurveLodBias;
extern SConsoleVar r_MotModelRenderType;
extern SConsoleVar r_MotModelNoDeform;
extern SConsoleVar r_MotModelLodBias;
extern SConsoleVar r_NoMotModel;
extern SConsoleVar r_Custom_Offs_Viewmodel;
extern SConsoleVar r_NoHWgamma;
extern SConsoleVar r_WaveScale;
extern SConsoleVar r_TwoPartFog;
extern SConsoleVar r_LightMap;
extern SConsoleVar r_DetailTextures;
extern SConsoleVar r_DetailDistance;
extern SConsoleVar r_DetailNums;
extern SConsoleVar r_DetailScale;
extern SConsoleVar r_DetailDefault;
extern SConsoleVar r_LockPVS;
extern SConsoleVar r_ZNear;
extern SConsoleVar r_ZFar;
extern SConsoleVar r_NoPortals;
extern SConsoleVar r_NoFog;
extern SConsoleVar r_NoLightCalc;
extern SConsoleVar r_PortalsRecursive;
extern SConsoleVar r_PortalsClip;
extern SConsoleVar r_Coronas;
extern SConsoleVar r_CoronaFade;
extern SConsoleVar r_SunFlares;
extern SConsoleVar r_MeasureOverdraw;

// Kept in the list but never registered: their fields stay zero.
extern SConsoleVar r_DrawWorld;
extern SConsoleVar r_NoDraw;

// The registered records, in registration order.
extern SConsoleVar* const gRenderVars[NUM_RENDER_VARS];

// Whether the list is registered with the host.
extern int gVarsRegistered;
