// The gl_ console variables of the OpenGL driver, registered after the r_
// variables of the common code. The driver writes some of them back through
// the host by their lower-case names (gl_driver, gl_stereo, gl_finish).
#pragma once

#include "Core/ConsoleVar.h"

constexpr int NUM_GL_VARS = 25;

// In registration order.
extern SConsoleVar gl_Ignore_Errors;
extern SConsoleVar gl_UseExtensions;
extern SConsoleVar gl_AllowSoftware;
extern SConsoleVar gl_Log;
extern SConsoleVar gl_Round_Down;
extern SConsoleVar gl_Ztrick;
extern SConsoleVar gl_Finish;
extern SConsoleVar gl_Clear;
extern SConsoleVar gl_Driver;
extern SConsoleVar gl_TextureMode;
extern SConsoleVar gl_SquareTextures;
extern SConsoleVar gl_DrawBuffer;
extern SConsoleVar gl_Stereo;
extern SConsoleVar gl_MaxTextureSize;
extern SConsoleVar gl_RB_Verts;
extern SConsoleVar gl_RB_Tris;
extern SConsoleVar gl_Primitives;
extern SConsoleVar gl_NoHWfog;
extern SConsoleVar gl_MipProcedures;
extern SConsoleVar gl_OffsetFactor;
extern SConsoleVar gl_OffsetUnits;
extern SConsoleVar gl_ScreenBlend;
extern SConsoleVar gl_Ext_Compiled_Vertex_Array;
extern SConsoleVar gl_Ext_Compress_Textures;
extern SConsoleVar gl_Ext_SwapControl;
// Held by the driver but not registered: the host marks it modified only
// when something else sets its bit; the lock then applies it.
extern SConsoleVar gl_SwapInterval;

// The records in registration order.
extern SConsoleVar* const gGLVars[NUM_GL_VARS];
