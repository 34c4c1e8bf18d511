// gGLProcs: every OpenGL, WGL and GDI entry point the driver may call, one
// pointer each, named p followed by the entry point's name, with the support
// flag of each group. The driver links no GL library: the pointers are bound
// by name when a library is opened and cleared when it is freed (all zero
// while no library is loaded). Null means "not available".
#pragma once

#include <windows.h>
#include <wingdi.h>
#include <GL/gl.h>

#include "RenderDll/Miraxo_dll/GLProcsGL11.h"

// Signatures of the WGL, GDI and extension entry points (the GL 1.1 ones
// come from the declarations of <GL/gl.h>).
typedef BOOL(WINAPI* TfwglCopyContext)(HGLRC, HGLRC, UINT);
typedef HGLRC(WINAPI* TfwglCreateContext)(HDC);
typedef HGLRC(WINAPI* TfwglCreateLayerContext)(HDC, int);
typedef BOOL(WINAPI* TfwglDeleteContext)(HGLRC);
typedef HGLRC(WINAPI* TfwglGetCurrentContext)();
typedef HDC(WINAPI* TfwglGetCurrentDC)();
typedef PROC(WINAPI* TfwglGetProcAddress)(LPCSTR);
typedef BOOL(WINAPI* TfwglMakeCurrent)(HDC, HGLRC);
typedef BOOL(WINAPI* TfwglShareLists)(HGLRC, HGLRC);
typedef int(WINAPI* TfwglChoosePixelFormat)(HDC, const PIXELFORMATDESCRIPTOR*);
typedef int(WINAPI* TfwglDescribePixelFormat)(HDC, int, UINT, LPPIXELFORMATDESCRIPTOR);
typedef BOOL(WINAPI* TfwglSetPixelFormat)(HDC, int, const PIXELFORMATDESCRIPTOR*);
typedef BOOL(WINAPI* TfwglSwapBuffers)(HDC);
typedef int(WINAPI* TfChoosePixelFormat)(HDC, const PIXELFORMATDESCRIPTOR*);
typedef int(WINAPI* TfDescribePixelFormat)(HDC, int, UINT, LPPIXELFORMATDESCRIPTOR);
typedef int(WINAPI* TfGetPixelFormat)(HDC);
typedef BOOL(WINAPI* TfSetPixelFormat)(HDC, int, const PIXELFORMATDESCRIPTOR*);
typedef BOOL(WINAPI* TfSwapBuffers)(HDC);

typedef void(APIENTRY* TfglColorTableEXT)(GLenum, GLenum, GLsizei, GLenum, GLenum, const GLvoid*);
typedef void(APIENTRY* TfglColorSubTableEXT)(GLenum, GLsizei, GLsizei, GLenum, GLenum, const GLvoid*);
typedef void(APIENTRY* TfglGetColorTableEXT)(GLenum, GLenum, GLenum, GLvoid*);
typedef void(APIENTRY* TfglGetColorTableParameterivEXT)(GLenum, GLenum, GLint*);
typedef void(APIENTRY* TfglGetColorTableParameterfvEXT)(GLenum, GLenum, GLfloat*);
typedef void(APIENTRY* TfglLockArraysEXT)(GLint, GLsizei);
typedef void(APIENTRY* TfglUnlockArraysEXT)();
typedef BOOL(WINAPI* TfwglSwapIntervalEXT)(int);
typedef void(APIENTRY* TfglMultiTexCoord1fARB)(GLenum, GLfloat);
typedef void(APIENTRY* TfglMultiTexCoord2fARB)(GLenum, GLfloat, GLfloat);
typedef void(APIENTRY* TfglMultiTexCoord3fARB)(GLenum, GLfloat, GLfloat, GLfloat);
typedef void(APIENTRY* TfglMultiTexCoord4fARB)(GLenum, GLfloat, GLfloat, GLfloat, GLfloat);
typedef void(APIENTRY* TfglMultiTexCoord1fvARB)(GLenum, const GLfloat*);
typedef void(APIENTRY* TfglMultiTexCoord2fvARB)(GLenum, const GLfloat*);
typedef void(APIENTRY* TfglMultiTexCoord3fvARB)(GLenum, const GLfloat*);
typedef void(APIENTRY* TfglMultiTexCoord4fvARB)(GLenum, const GLfloat*);
typedef void(APIENTRY* TfglActiveTextureARB)(GLenum);
typedef void(APIENTRY* TfglClientActiveTextureARB)(GLenum);
typedef void(APIENTRY* TfglMTexCoord2fSGIS)(GLenum, GLfloat, GLfloat);
typedef void(APIENTRY* TfglSelectTextureSGIS)(GLenum);
typedef void(APIENTRY* TfglPointParameterfEXT)(GLenum, GLfloat);
typedef void(APIENTRY* TfglPointParameterfvEXT)(GLenum, const GLfloat*);
typedef void(APIENTRY* TfglCullParameterdvSGI)(GLenum, GLdouble*);
typedef void(APIENTRY* TfglCullParameterfvSGI)(GLenum, GLfloat*);

// The WGL and GDI part of the core group, in binding order.
#define GL_PROCS_WGL(X)         \
    X(wglCopyContext)           \
    X(wglCreateContext)         \
    X(wglCreateLayerContext)    \
    X(wglDeleteContext)         \
    X(wglGetCurrentContext)     \
    X(wglGetCurrentDC)          \
    X(wglGetProcAddress)        \
    X(wglMakeCurrent)           \
    X(wglShareLists)            \
    X(wglChoosePixelFormat)     \
    X(wglDescribePixelFormat)   \
    X(wglSetPixelFormat)        \
    X(wglSwapBuffers)           \
    X(ChoosePixelFormat)        \
    X(DescribePixelFormat)      \
    X(GetPixelFormat)           \
    X(SetPixelFormat)           \
    X(SwapBuffers)

// The entry points of the extension groups, each group in binding order.
#define GL_PROCS_PALETTED_TEXTURE(X) \
    X(glColorTableEXT)               \
    X(glColorSubTableEXT)            \
    X(glGetColorTableEXT)            \
    X(glGetColorTableParameterivEXT) \
    X(glGetColorTableParameterfvEXT)
#define GL_PROCS_COMPILED_VERTEX_ARRAY(X) \
    X(glLockArraysEXT)                    \
    X(glUnlockArraysEXT)
#define GL_PROCS_SWAP_CONTROL(X) X(wglSwapIntervalEXT)
#define GL_PROCS_ARB_MULTITEXTURE(X) \
    X(glMultiTexCoord1fARB)          \
    X(glMultiTexCoord2fARB)          \
    X(glMultiTexCoord3fARB)          \
    X(glMultiTexCoord4fARB)          \
    X(glMultiTexCoord1fvARB)         \
    X(glMultiTexCoord2fvARB)         \
    X(glMultiTexCoord3fvARB)         \
    X(glMultiTexCoord4fvARB)         \
    X(glActiveTextureARB)            \
    X(glClientActiveTextureARB)
#define GL_PROCS_SGIS_MULTITEXTURE(X) \
    X(glMTexCoord2fSGIS)              \
    X(glSelectTextureSGIS)
#define GL_PROCS_POINT_PARAMETERS(X) \
    X(glPointParameterfEXT)          \
    X(glPointParameterfvEXT)
#define GL_PROCS_CULL_VERTEX(X) \
    X(glCullParameterdvSGI)     \
    X(glCullParameterfvSGI)

#define GL_DECLARE_GL11_PROC(name) extern decltype(&::name) p##name;
#define GL_DECLARE_PROC(name) extern Tf##name p##name;
GL_PROCS_GL11(GL_DECLARE_GL11_PROC)
GL_PROCS_WGL(GL_DECLARE_PROC)
GL_PROCS_PALETTED_TEXTURE(GL_DECLARE_PROC)
GL_PROCS_COMPILED_VERTEX_ARRAY(GL_DECLARE_PROC)
GL_PROCS_SWAP_CONTROL(GL_DECLARE_PROC)
GL_PROCS_ARB_MULTITEXTURE(GL_DECLARE_PROC)
GL_PROCS_SGIS_MULTITEXTURE(GL_DECLARE_PROC)
GL_PROCS_POINT_PARAMETERS(GL_DECLARE_PROC)
GL_PROCS_CULL_VERTEX(GL_DECLARE_PROC)
#undef GL_DECLARE_GL11_PROC
#undef GL_DECLARE_PROC

// Support flags of the groups (non-zero: the group may be used).
extern int gbSupportGL;
extern int gbSupportPalettedTexture;
extern int gbSupportS3TC;
extern int gbSupportCompiledVertexArray;
extern int gbSupportSwapControl;
extern int gbSupportARBMultitexture;
extern int gbSupportSGISMultitexture;
extern int gbSupportPointParameters;
extern int gbSupportCullVertex;
extern int gbSupportTexEnvCombine4;

// One entry point of a group: where its pointer lives and its name.
struct SGLProcEntry
{
    void** mppEntry;
    const char* mszName;
};

// A group of gGLProcs, in binding order. A flag-only group has no entries
// and no support name.
struct SGLProcGroup
{
    const char* mszSupportName;  // named by the missing-function message
    const char* mszTestString;   // searched in the extension string
    int* mpnFlag;
    const SGLProcEntry* mpEntries;
    int mnEntries;
};

constexpr int NUM_GL_PROC_GROUPS = 10;
extern const SGLProcGroup gGLProcGroups[NUM_GL_PROC_GROUPS];
// Every pointer and flag of the table back to zero.
void fClearGLProcs();
