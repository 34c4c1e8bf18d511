// Drawing helpers of the OpenGL driver shared by the frame code, the render
// buffer, the draw routines and the passes: the cached face culling, the
// submission of an indexed triangle list, and the time-stamp readings of
// the log's timing lines.
#pragma once

#include <cstdint>

#include "Core/ScriptText.h"

// Enums of the extensions the driver uses (multitexture, combiners).
constexpr unsigned int GLX_TEXTURE0 = 0x84C0;
constexpr unsigned int GLX_TEXTURE1 = 0x84C1;
constexpr unsigned int GLX_COMBINE4_NV = 0x8503;
constexpr unsigned int GLX_COMBINE_RGB = 0x8571;
constexpr unsigned int GLX_SOURCE0_RGB = 0x8580;
constexpr unsigned int GLX_OPERAND0_RGB = 0x8590;
constexpr unsigned int GLX_PRIMARY_COLOR = 0x8577;

// The cull mode last applied (ECULL_...), initially Back.
extern int gCurCullMode;
// None turns culling off; Back culls back faces (front faces in a mirror
// view), any other mode the other side.
void GL_SetCullMode(int nMode);

// Emits vertex n of the render buffer in immediate mode.
void GL_EmitRBVertex(int n);
// An indexed triangle list as triangle strips in immediate mode.
void GL_DrawStrips(int nCount, const uint16_t* pIndices, void (*pfEmit)(int));
// An indexed triangle list of the render buffer, by gl_Primitives.
void GL_DrawIndices(int nCount, const uint16_t* pIndices);

// A command array of signed 16-bit runs: n > 0 a strip of the next n
// indices, n < 0 a fan of the next -n, 0 the end.
void GL_DrawCommands(const uint16_t* pCommands);

// One corner (s, t in -1..1) of sky box side nSide around the view origin:
// x, y, z, s, t into pOut; the bounds grow by its position.
void MakeSkyBoxVertex(float s, float t, int nSide, float* pOut, float* pMins, float* pMaxs);
