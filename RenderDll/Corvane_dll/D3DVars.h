// The d3d_ console variables of the Direct3D driver, registered after the
// r_ variables of the common code. The device set-up writes some of them
// back through the host by their lower-case names.
#pragma once

#include "Core/ConsoleVar.h"

constexpr int NUM_D3D_VARS = 28;

// In registration order.
extern SConsoleVar d3d_Log;
extern SConsoleVar d3d_LightmapOnly;
extern SConsoleVar d3d_StencilShadows;
extern SConsoleVar d3d_Round_Down;
extern SConsoleVar d3d_Ztrick;
extern SConsoleVar d3d_Clear;
extern SConsoleVar d3d_SquareTextures;
extern SConsoleVar d3d_MaxTextureSize;
extern SConsoleVar d3d_RB_Verts;
extern SConsoleVar d3d_RB_Tris;
extern SConsoleVar d3d_UseVSync;
extern SConsoleVar d3d_NoHWfog;
extern SConsoleVar d3d_MipProcedures;
extern SConsoleVar d3d_MipBump;
extern SConsoleVar d3d_DecalOffset;
extern SConsoleVar d3d_ScreenBlend;
extern SConsoleVar d3d_DeviceIID;
extern SConsoleVar d3d_UsePrecache;
extern SConsoleVar d3d_UsePalettes;
extern SConsoleVar d3d_3DFXAllowWindow;
extern SConsoleVar d3d_Certified;
extern SConsoleVar d3d_LowDetailWorld;
extern SConsoleVar d3d_LowDetailSkins;
extern SConsoleVar d3d_UseTriplebuffering;
extern SConsoleVar d3d_UseTrilinear;
extern SConsoleVar d3d_UseAlphaPalettes;
extern SConsoleVar d3d_NoDeviceID;
extern SConsoleVar d3d_UseMipmapping;

// The records in registration order.
extern SConsoleVar* const gD3DVars[NUM_D3D_VARS];

// The int value of a host variable record; 0 when the host has none.
inline int fVarInt(const SConsoleVar* pVar) { return pVar ? pVar->mnValue : 0; }
