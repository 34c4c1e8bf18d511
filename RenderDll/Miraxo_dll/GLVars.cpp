/*
 * Defines the gl_ console variables and passes the records listed in gGLVars to the host, one by
 * one. Registering and unregistering walk the same array in the same direction, each after the
 * base class has done its own part.
 */
#include "RenderDll/Miraxo_dll/GLVars.h"

#include "Core/HostTable.h"
#include "RenderDll/Miraxo_dll/Render3DOpenGL.h"

// The console name is the C++ identifier itself. The numbers after the flags start at zero
// whatever the default string says, since nothing is parsed here: gl_Finish starts as "1" beside
// 0.0f and 0.
#define GL_VAR(name, value, flags) SConsoleVar name = {#name, value, flags, 0.0f, 0, nullptr, {}}

GL_VAR(gl_Ignore_Errors, "0", 0);
GL_VAR(gl_UseExtensions, "1", CVF_HOST_20);
GL_VAR(gl_AllowSoftware, "0", CVF_HOST_20);
GL_VAR(gl_Log, "0", 0);
GL_VAR(gl_Round_Down, "0", CVF_HOST_10);
GL_VAR(gl_Ztrick, "0", 0);
GL_VAR(gl_Finish, "1", 0);
GL_VAR(gl_Clear, "0", 0);
GL_VAR(gl_Driver, "opengl32", CVF_HOST_20);
GL_VAR(gl_TextureMode, "GL_LINEAR_MIPMAP_NEAREST", 0);
GL_VAR(gl_SquareTextures, "1", CVF_HOST_10);
GL_VAR(gl_DrawBuffer, "GL_BACK", 0);
GL_VAR(gl_Stereo, "0", CVF_HOST_20);
GL_VAR(gl_MaxTextureSize, "0", 0);
GL_VAR(gl_RB_Verts, "2048", CVF_HOST_20);
GL_VAR(gl_RB_Tris, "4096", CVF_HOST_20);
GL_VAR(gl_Primitives, "0", 0);
GL_VAR(gl_NoHWfog, "0", 0);
GL_VAR(gl_MipProcedures, "0", 0);
GL_VAR(gl_OffsetFactor, "-1", 0);
GL_VAR(gl_OffsetUnits, "-2", 0);
GL_VAR(gl_ScreenBlend, "1", 0);
GL_VAR(gl_Ext_Compiled_Vertex_Array, "1", 0);
GL_VAR(gl_Ext_Compress_Textures, "1", CVF_HOST_10);
GL_VAR(gl_Ext_SwapControl, "1", 0);
GL_VAR(gl_SwapInterval, "0", CVF_HOST_20);

// A new variable needs an entry here and a higher NUM_GL_VARS. Too low a count does not compile;
// too high a count leaves null pointers at the end, which both loops would hand to the host.
SConsoleVar* const gGLVars[NUM_GL_VARS] = {
    &gl_Ignore_Errors,  &gl_UseExtensions, &gl_AllowSoftware,  &gl_Log,
    &gl_Round_Down,     &gl_Ztrick,        &gl_Finish,         &gl_Clear,
    &gl_Driver,         &gl_TextureMode,   &gl_SquareTextures, &gl_DrawBuffer,
    &gl_Stereo,         &gl_MaxTextureSize, &gl_RB_Verts,      &gl_RB_Tris,
    &gl_Primitives,     &gl_NoHWfog,       &gl_MipProcedures,  &gl_OffsetFactor,
    &gl_OffsetUnits,    &gl_ScreenBlend,   &gl_Ext_Compiled_Vertex_Array,
    &gl_Ext_Compress_Textures, &gl_Ext_SwapControl,
};

void CRender3DOpenGL::mfRegisterVariables()
{
    CRender3D::mfRegisterVariables();
    for (SConsoleVar* pVar : gGLVars)
        gHost.mpfRegisterVar(pVar);
}

void CRender3DOpenGL::mfUnRegisterVariables()
{
    CRender3D::mfUnRegisterVariables();
    for (SConsoleVar* pVar : gGLVars)
        gHost.mpfUnregisterVar(pVar);
}
