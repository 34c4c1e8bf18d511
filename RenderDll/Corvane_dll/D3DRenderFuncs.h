// Helpers shared by the effector render routines of the Direct3D driver.
#pragma once

#include <cstdint>

#include "RenderDll/Common/Render/RenderBuffer.h"
#include "RenderDll/Corvane_dll/Render3DD3D.h"

constexpr DWORD RB_FVF_ONE_TEX = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;  // 0x142
constexpr DWORD RB_FVF_TWO_TEX = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2;  // 0x242
// Opaque, depth test and depth writes: the word of two-stage passes.
constexpr unsigned int RB_STATE_OPAQUE = 0x100;
// Marks layers drawn by texture groups in the animation routine.
constexpr uint32_t RB_STATE_TEXGROUPS = 0x800000;

// D3DTSS_COLOROP of an effector colour-operation code (ECO_...).
DWORD fD3DColorOp(int nCode);

// A fog layer after a layer whose colours were already modulated by fog.
inline bool fRBSkipFogLayer(const SEfLayer* pLayer) { return pLayer->mnFogLayer && gRBFogModulated; }

// Points the diffuse stream at the output colours unless the flush did it.
inline void fRBPassDiffuse()
{
    if (!(gRBCurEffector->mnFlags & EF_BACKENDMARK))
        gRBStrided.diffuse.lpvData = gRBOutColors;
}

// The same for texture-coordinate stream 0 of a single-stage pass.
inline void fRBPassTexCoords()
{
    if (!(gRBCurEffector->mnFlags & EF_BACKENDMARK))
        gRBStrided.textureCoords[0].lpvData = gRBOutTexCoords[0];
}

// The batch's triangle list with the strided streams; a failure goes to
// mfError with szMessage.
void fRBDrawTriangles(DWORD nFVF, const char* szMessage);
// The batch's command array (gRBExtIndices): counts > 0 strips, < 0 fans,
// 0 ends it. Stops when the device is released by a failed draw.
void fRBDrawCommands(DWORD nFVF, const char* szMessage);
