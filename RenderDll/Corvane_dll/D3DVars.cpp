/*
 * Defines the driver's console variables and enters them in the host's list or takes them out
 * again. Both directions walk gD3DVars, so a variable missing from that table exists in the code
 * but is unknown to the host. The records are globals and the host is handed their addresses.
 */
#include "RenderDll/Corvane_dll/D3DVars.h"

#include "Core/HostTable.h"
#include "RenderDll/Common/Render/BackendHooks.h"
#include "RenderDll/Corvane_dll/Render3DD3D.h"

// The console name is the identifier itself, turned into a string, so renaming a variable here
// renames it for the user too. The default is given as text, and the numeric fields start at zero.
#define D3D_VAR(name, value, flags) SConsoleVar name = {#name, value, flags, 0.0f, 0, nullptr, {}}

D3D_VAR(d3d_Log, "0", 0);
D3D_VAR(d3d_LightmapOnly, "0", 0);
D3D_VAR(d3d_StencilShadows, "0", 0);
D3D_VAR(d3d_Round_Down, "0", CVF_HOST_10);
D3D_VAR(d3d_Ztrick, "0", 0);
D3D_VAR(d3d_Clear, "0", 0);
D3D_VAR(d3d_SquareTextures, "1", CVF_HOST_10);
D3D_VAR(d3d_MaxTextureSize, "0", 0);
D3D_VAR(d3d_RB_Verts, "2048", CVF_HOST_20);
D3D_VAR(d3d_RB_Tris, "4096", CVF_HOST_20);
D3D_VAR(d3d_UseVSync, "0", 0);
D3D_VAR(d3d_NoHWfog, "0", 0);
D3D_VAR(d3d_MipProcedures, "0", 0);
D3D_VAR(d3d_MipBump, "0", 0);
D3D_VAR(d3d_DecalOffset, "15", 0);
D3D_VAR(d3d_ScreenBlend, "1", 0);
D3D_VAR(d3d_DeviceIID, "HAL", 0);
D3D_VAR(d3d_UsePrecache, "1", 0);
D3D_VAR(d3d_UsePalettes, "0", 0);
D3D_VAR(d3d_3DFXAllowWindow, "1", 0);
D3D_VAR(d3d_Certified, "1", 0);
D3D_VAR(d3d_LowDetailWorld, "0", 0);
D3D_VAR(d3d_LowDetailSkins, "0", 0);
D3D_VAR(d3d_UseTriplebuffering, "0", 0);
D3D_VAR(d3d_UseTrilinear, "0", 0);
D3D_VAR(d3d_UseAlphaPalettes, "1", 0);
D3D_VAR(d3d_NoDeviceID, "0", 0);
D3D_VAR(d3d_UseMipmapping, "1", 0);

// The array size is fixed by NUM_D3D_VARS: a new variable needs a higher count as well, and a
// count above the number of entries would leave null pointers for the loops below.
SConsoleVar* const gD3DVars[NUM_D3D_VARS] = {
    &d3d_Log,           &d3d_LightmapOnly,    &d3d_StencilShadows,  &d3d_Round_Down,
    &d3d_Ztrick,        &d3d_Clear,           &d3d_SquareTextures,  &d3d_MaxTextureSize,
    &d3d_RB_Verts,      &d3d_RB_Tris,         &d3d_UseVSync,        &d3d_NoHWfog,
    &d3d_MipProcedures, &d3d_MipBump,         &d3d_DecalOffset,     &d3d_ScreenBlend,
    &d3d_DeviceIID,     &d3d_UsePrecache,     &d3d_UsePalettes,     &d3d_3DFXAllowWindow,
    &d3d_Certified,     &d3d_LowDetailWorld,  &d3d_LowDetailSkins,  &d3d_UseTriplebuffering,
    &d3d_UseTrilinear,  &d3d_UseAlphaPalettes, &d3d_NoDeviceID,     &d3d_UseMipmapping,
};

void CRender3DD3D::mfRegisterVariables()
{
    CRender3D::mfRegisterVariables();
    for (SConsoleVar* pVar : gD3DVars)
        gHost.mpfRegisterVar(pVar);
}

void CRender3DD3D::mfUnRegisterVariables()
{
    CRender3D::mfUnRegisterVariables();
    for (SConsoleVar* pVar : gD3DVars)
        gHost.mpfUnregisterVar(pVar);
}

int fBackendRoundDown() { return d3d_Round_Down.mnValue; }
