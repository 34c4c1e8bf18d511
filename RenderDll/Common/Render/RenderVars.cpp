/*
 * Defines the console variable records with their default texts and flags, and hands them to the
 * host or takes them back. The records are plain globals that other code reads directly, while
 * gRenderVars lists the addresses of those the host is to know. Registering and unregistering both
 * walk that list through one helper, and gVarsRegistered makes a repeated call of either do
 * nothing. Until registration the value fields are zero or null whatever the default text says, so
 * settings must not be read before it.
 */
#include "RenderDll/Common/Render/RenderVars.h"

#include "Core/HostTable.h"
#include "RenderDll/Common/Render/Render3D.h"

namespace
{
// A record as the driver hands it to the host: name, default text and
// initial flags; the host fills the value fields.
constexpr SConsoleVar fRenderVar(const char* szName, const char* szDefault, uint32_t nFlags = 0)
{
    // The initialisers follow the field order of SConsoleVar, so a change to that record must be
    // matched here. Only the name, default text and flags carry information; the rest starts as
    // zero or null. As the arguments are constants, the globals below are ready before any
    // run-time initialiser runs.
    return {szName, szDefault, nFlags, 0.0f, 0, nullptr, {}};
}
}  // namespace

SConsoleVar r_Hand = fRenderVar("r_Hand", "1");
SConsoleVar r_NoRefresh = fRenderVar("r_NoRefresh", "0");
SConsoleVar r_FullBright = fRenderVar("r_FullBright", "0");
SConsoleVar r_DrawObjects = fRenderVar("r_DrawObjects", "1");
SConsoleVar r_NoVis = fRenderVar("r_NoVis", "0");
SConsoleVar r_NoCull = fRenderVar("r_NoCull", "0");
SConsoleVar r_FacePlaneCull = fRenderVar("r_FacePlaneCull", "1");
SConsoleVar r_LightLevel = fRenderVar("r_LightLevel", "1.0");
SConsoleVar r_Intensity = fRenderVar("r_Intensity", "1");
SConsoleVar r_VertexLight = fRenderVar("r_VertexLight", "0", CVF_HOST_20);
SConsoleVar r_MapOverbrightBits = fRenderVar("r_MapOverbrightBits", "2");
SConsoleVar r_OverbrightBits = fRenderVar("r_OverbrightBits", "1");
SConsoleVar r_ShowLightInfo = fRenderVar("r_ShowLightInfo", "0");
SConsoleVar r_NoLightStyles = fRenderVar("r_NoLightStyles", "0");
SConsoleVar r_NoLightStylesFlare = fRenderVar("r_NoLightStylesFlare", "0");
SConsoleVar r_Curves = fRenderVar("r_Curves", "1");
SConsoleVar r_TextureBits = fRenderVar("r_TextureBits", "0");
SConsoleVar r_TexResolution = fRenderVar("r_TexResolution", "1");
SConsoleVar r_TexProcedures = fRenderVar("r_TexProcedures", "1");
SConsoleVar r_AmbientLightScale = fRenderVar("r_AmbientLightScale", "0.5");
SConsoleVar r_DirectLightScale = fRenderVar("r_DirectLightScale", "1");
SConsoleVar r_Shadows = fRenderVar("r_Shadows", "0");
SConsoleVar r_UseBumpmap = fRenderVar("r_UseBumpmap", "0", CVF_HOST_10);
SConsoleVar r_UseMultitexture = fRenderVar("r_UseMultitexture", "1", CVF_HOST_10);
// The default is a name rather than a number, so readers need the string field; the same holds for
// r_SkyColor and r_DetailDefault.
SConsoleVar r_BorderTexture = fRenderVar("r_BorderTexture", "Detail/darkgrn");
SConsoleVar r_ShowLines = fRenderVar("r_ShowLines", "0");
SConsoleVar r_ShowNormals = fRenderVar("r_ShowNormals", "0");
SConsoleVar r_NormalsLength = fRenderVar("r_NormalsLength", "10");
// The exponent of gSpecularTable. With 15, the middle entry 8192 holds 0.5 to the power 15, about
// 0.00003, so only values near 1 give a visible highlight. A change takes effect once the table is
// rebuilt.
SConsoleVar r_Shininess = fRenderVar("r_Shininess", "15");
SConsoleVar r_MonoLightmap = fRenderVar("r_MonoLightmap", "0", CVF_HOST_10);
SConsoleVar r_SmoothDlights = fRenderVar("r_SmoothDlights", "0");
SConsoleVar r_DynamicLights = fRenderVar("r_DynamicLights", "1");
SConsoleVar r_RB_AlwaysColors = fRenderVar("r_RB_AlwaysColors", "1", CVF_HOST_10);
SConsoleVar r_SkyFlat = fRenderVar("r_SkyFlat", "0");
SConsoleVar r_SkyQuality = fRenderVar("r_SkyQuality", "1", CVF_HOST_10);
SConsoleVar r_SkyColor = fRenderVar("r_SkyColor", "Black");
SConsoleVar r_SkyAlways = fRenderVar("r_SkyAlways", "1");
SConsoleVar r_CurveSubdivisions = fRenderVar("r_CurveSubdivisions", "4", CVF_HOST_10);
SConsoleVar r_CurveLodBias = fRenderVar("r_CurveLodBias", "150");
SConsoleVar r_MotModelRenderType = fRenderVar("r_MotModelRenderType", "1", CVF_HOST_10);
SConsoleVar r_MotModelNoDeform = fRenderVar("r_MotModelNoDeform", "0");
SConsoleVar r_MotModelLodBias = fRenderVar("r_MotModelLodBias", "250", CVF_HOST_10);
SConsoleVar r_NoMotModel = fRenderVar("r_NoMotModel", "0");
SConsoleVar r_Custom_Offs_Viewmodel = fRenderVar("r_Custom_Offs_Viewmodel", "0");
SConsoleVar r_NoHWgamma = fRenderVar("r_NoHWgamma", "0", CVF_HOST_20);
SConsoleVar r_WaveScale = fRenderVar("r_WaveScale", "1", CVF_HOST_10);
SConsoleVar r_TwoPartFog = fRenderVar("r_TwoPartFog", "0", CVF_HOST_10);
SConsoleVar r_LightMap = fRenderVar("r_LightMap", "0");
SConsoleVar r_DetailTextures = fRenderVar("r_DetailTextures", "0");
SConsoleVar r_DetailDistance = fRenderVar("r_DetailDistance", "200");
SConsoleVar r_DetailNums = fRenderVar("r_DetailNums", "2");
SConsoleVar r_DetailScale = fRenderVar("r_DetailScale", "8");
SConsoleVar r_DetailDefault = fRenderVar("r_DetailDefault", "dirty", CVF_HOST_10);
SConsoleVar r_LockPVS = fRenderVar("r_LockPVS", "0");
SConsoleVar r_ZNear = fRenderVar("r_ZNear", "4");
SConsoleVar r_ZFar = fRenderVar("r_ZFar", "32768");
SConsoleVar r_NoPortals = fRenderVar("r_NoPortals", "0");
SConsoleVar r_NoFog = fRenderVar("r_NoFog", "0", CVF_HOST_10);
SConsoleVar r_NoLightCalc = fRenderVar("r_NoLightCalc", "0");
SConsoleVar r_PortalsRecursive = fRenderVar("r_PortalsRecursive", "0");
SConsoleVar r_PortalsClip = fRenderVar("r_PortalsClip", "0");
SConsoleVar r_Coronas = fRenderVar("r_Coronas", "1");
SConsoleVar r_CoronaFade = fRenderVar("r_CoronaFade", "8");
SConsoleVar r_SunFlares = fRenderVar("r_SunFlares", "1");
SConsoleVar r_MeasureOverdraw = fRenderVar("r_MeasureOverdraw", "0");
// Absent from gRenderVars, as is r_NoDraw, so the host never parses the "1" and the integer field
// reads 0.
SConsoleVar r_DrawWorld = fRenderVar("r_DrawWorld", "1");
SConsoleVar r_NoDraw = fRenderVar("r_NoDraw", "0");

// A new variable needs its definition above, its declaration in the header, an entry here and a
// higher NUM_RENDER_VARS. One entry too many fails to compile, but one too few compiles and leaves
// a null pointer at the end, which the walk below would pass to the host.
SConsoleVar* const gRenderVars[NUM_RENDER_VARS] = {
    &r_Hand, &r_NoRefresh, &r_FullBright, &r_DrawObjects, &r_NoVis, &r_NoCull, &r_FacePlaneCull,
    &r_LightLevel, &r_Intensity, &r_VertexLight, &r_MapOverbrightBits, &r_OverbrightBits,
    &r_ShowLightInfo, &r_NoLightStyles, &r_NoLightStylesFlare, &r_Curves, &r_TextureBits,
    &r_TexResolution, &r_TexProcedures, &r_AmbientLightScale, &r_DirectLightScale, &r_Shadows,
    &r_UseBumpmap, &r_UseMultitexture, &r_BorderTexture, &r_ShowLines, &r_ShowNormals,
    &r_NormalsLength, &r_Shininess, &r_MonoLightmap, &r_SmoothDlights, &r_DynamicLights,
    &r_RB_AlwaysColors, &r_SkyFlat, &r_SkyQuality, &r_SkyColor, &r_SkyAlways,
    &r_CurveSubdivisions, &r_CurveLodBias, &r_MotModelRenderType, &r_MotModelNoDeform,
    &r_MotModelLodBias, &r_NoMotModel, &r_Custom_Offs_Viewmodel, &r_NoHWgamma, &r_WaveScale,
    &r_TwoPartFog, &r_LightMap, &r_DetailTextures, &r_DetailDistance, &r_DetailNums,
    &r_DetailScale, &r_DetailDefault, &r_LockPVS, &r_ZNear, &r_ZFar, &r_NoPortals, &r_NoFog,
    &r_NoLightCalc, &r_PortalsRecursive, &r_PortalsClip, &r_Coronas, &r_CoronaFade,
    &r_SunFlares, &r_MeasureOverdraw,
};

// Starts at 0 as a global and changes only after a whole walk of the list has finished.
int gVarsRegistered;

namespace
{
// Calls the given host service for each listed record in list order. The service receives the
// address of the global itself, so what the host writes there is what the driver reads.
void fForEachRenderVar(void (*pfService)(SConsoleVar* pVar))
{
    for (SConsoleVar* pVar : gRenderVars)
        pfService(pVar);
}
}  // namespace

// The host table must hold its register service before this is called, as the pointer is used
// without a test.
void CRender3D::mfRegisterVariables()
{
    if (gVarsRegistered)
        return;
    fForEachRenderVar(gHost.mpfRegisterVar);
    gVarsRegistered = 1;
}

// Hands the records back in the same order as they were registered, not in reverse. Clearing the
// flag afterwards lets a later mfRegisterVariables register the whole list again.
void CRender3D::mfUnRegisterVariables()
{
    // Covers a shutdown that comes before registration, or a second one, so the host is not asked
    // to remove records it was not given.
    if (!gVarsRegistered)
        return;
    fForEachRenderVar(gHost.mpfUnregisterVar);
    gVarsRegistered = 0;
}
