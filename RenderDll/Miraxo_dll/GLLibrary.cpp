// The GL library of one open attempt: loaded by the name the host's driver
// name selects, with GDI32, and bound into gGLProcs, first from the
// libraries' exports, then (with a current context) the extensions through
// wglGetProcAddress.
#include <cstring>

#include "Core/Fatal.h"
#include "Core/Guard.h"
#include "Core/HostTable.h"
#include "Core/PathHelpers.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Miraxo_dll/GLProcs.h"
#include "RenderDll/Miraxo_dll/GLVars.h"
#include "RenderDll/Miraxo_dll/Render3DOpenGL.h"

namespace
{
// Loads the GL library and fills the table of entry points in two passes. mfLoadAndBindLibrary
// makes the first, from exports only, and fails the open if the basic functions are incomplete.
// mfCheckExtensions makes the second, which needs a current context because it reads the extension
// string and calls wglGetProcAddress; it then settles which extensions are used. A refused
// extension often has its pointers set to null, and other code tests those pointers. mfFreeLibrary
// undoes both passes.
constexpr GLenum MAX_TEXTURE_UNITS_ARB = 0x84E2;

// The device part of the host's driver name: the text after its first '.'.
const char* fDevicePart(const char* szDriverName)
{
    // "Render.opengl32" gives "opengl32", and "a.b.dll" gives "b.dll". A null name or one without
    // a dot falls back to OpenGL32.
    const char* szDot = szDriverName ? std::strchr(szDriverName, '.') : nullptr;
    return szDot ? szDot + 1 : "OpenGL32";
}

// Looks only behind the last slash or backslash, so a dot in a folder does not pass for an
// extension: "drv.1/gl" gives false.
bool fLastComponentHasDot(const char* szPath)
{
    const char* szLast = szPath;
    for (const char* p = szPath; *p; ++p)
        if (*p == '/' || *p == '\\')
            szLast = p + 1;
    return std::strchr(szLast, '.') != nullptr;
}

// The multitexture decision of an earlier open holds only while the entry
// points the draw code calls are bound again: without them it is taken
// afresh (with the detail textures that rest on it).
void fForgetUnboundMultitexture(CRender3DOpenGL& Renderer)
{
    if (!Renderer.mbMultitexture ||
        (pglActiveTextureARB && pglClientActiveTextureARB && pglMultiTexCoord2fARB && pglMultiTexCoord2fvARB))
        return;
    Renderer.mbMultitexture = 0;
    Renderer.mbDetailTextures = 0;
    Renderer.mnMaxTextureUnits = 0;
}
}  // namespace

int CRender3DOpenGL::mfLoadLibrary()
{
    GUARDED_BEGIN
    // Every mode set finds display-mode changes allowed; the open narrows
    // the permission by the hardware class afterwards.
    mGLC.mbAllowCDS = 1;
    const char* szPart = fDevicePart(gHost.mpDriverName);
    gHost.mpfSetVar("gl_driver", szPart);

    // A name that does not fit with its extension is refused like a missing library.
    size_t nLength = std::strlen(szPart);
    // Strictly less, because the copy below also takes the terminating zero.
    bool bFits = nLength < sizeof(mGLC.mLibName);
    if (bFits)
    {
        std::memcpy(mGLC.mLibName, szPart, nLength + 1);
        if (!fLastComponentHasDot(mGLC.mLibName))
        {
            AddDefaultExtension(mGLC.mLibName, ".dll", sizeof(mGLC.mLibName));
            // The dot is looked for again to learn whether the extension went in; if it did not,
            // the name counts as too long.
            bFits = fLastComponentHasDot(mGLC.mLibName);
        }
    }
    mGLC.mhLibHandleGL = bFits ? LoadLibraryA(mGLC.mLibName) : nullptr;
    if (!mGLC.mhLibHandleGL)
    {
        // A name that did not fit is logged from the source string, because mLibName may then hold
        // nothing of this attempt.
        gHost.mConsole->mfLog(4, "CRender3DOpenGL::mfLoadLibrary() : Couldn't load library <%s>\n",
                              bFits ? mGLC.mLibName : szPart);
        if (!bFits)
            mGLC.mLibName[0] = 0;
        return 0;
    }

    // mfFindProc searches this library for functions that the GL library does not export.
    mGLC.mhLibHandleGDI = LoadLibraryA("GDI32.dll");
    HOST_ASSERT_AT(mGLC.mhLibHandleGDI, "GLSystem", 802);
    return 1;
    GUARDED_END("CRender3DOpenGL::mfLoadLibrary")
}

// Each handle is tested and then set to null, so the call also works after a load that failed
// halfway, and when repeated.
int CRender3DOpenGL::mfFreeLibrary()
{
    if (mGLC.mhLibHandleGL)
        FreeLibrary(mGLC.mhLibHandleGL);
    mGLC.mhLibHandleGL = nullptr;
    if (mGLC.mhLibHandleGDI)
        FreeLibrary(mGLC.mhLibHandleGDI);
    mGLC.mhLibHandleGDI = nullptr;
    // The entry points lead into the libraries just released. They must be cleared as well because
    // mfFindProc skips filled entries, so a later open would keep the old addresses.
    fClearGLProcs();
    return 1;
}

int CRender3DOpenGL::mfLoadAndBindLibrary()
{
    if (!mfLoadLibrary())
    {
        gHost.mConsole->mfLog(4, "CRender3DOpenGL::mfOpen() - could not open OpenGL library\n");
        mfFreeLibrary();
        return 0;
    }
    // mfFindProc only ever lowers a support flag, so this one has to be raised before the pass for
    // its value afterwards to mean anything.
    gbSupportGL = 1;
    mfFindProcs(0);
    if (!gbSupportGL)
    {
        gHost.mConsole->mfLog(4, "CRender3DOpenGL::mfLoadLibrary() : Library <%s> isn't OpenGL library\n",
                              mGLC.mLibName);
        mfFreeLibrary();
        return 0;
    }
    return 1;
}

int CRender3DOpenGL::mfFindExt(const char* szName)
{
    GUARDED_BEGIN
    // The string is searched where the library keeps it: no copy, no
    // limit on its length. No string: no extension.
    const GLubyte* szExtensions = pglGetString ? pglGetString(GL_EXTENSIONS) : nullptr;
    if (!szExtensions || !szName)
        return 0;
    return std::strstr(reinterpret_cast<const char*>(szExtensions), szName) ? 1 : 0;
    GUARDED_END("CRender3DOpenGL::mfFindExt")
}

// Fills one entry point, trying the GL library, then GDI32, then wglGetProcAddress. An entry that
// is already set is kept, which lets the second pass of mfFindProcs add only what the first did
// not find.
void CRender3DOpenGL::mfFindProc(void** ppEntry, const char* szName, const char* szSupportName, int* pnSupport,
                                 int bAllowExtensions)
{
    GUARDED_BEGIN
    if (*ppEntry)
        return;
    *ppEntry = reinterpret_cast<void*>(GetProcAddress(mGLC.mhLibHandleGL, szName));
    if (!*ppEntry && mGLC.mhLibHandleGDI)
        *ppEntry = reinterpret_cast<void*>(GetProcAddress(mGLC.mhLibHandleGDI, szName));
    // The group's flag has to be still set, so once one function of a group is missing, the rest
    // are no longer asked for here.
    if (!*ppEntry && *pnSupport && bAllowExtensions && pwglGetProcAddress)
        *ppEntry = reinterpret_cast<void*>(pwglGetProcAddress(szName));
    if (*ppEntry)
        return;
    // Logged before the flag is lowered, so a group reports its first missing function only.
    if (*pnSupport)
        gHost.mConsole->mfLog(4, "   Missing function '%s' for '%s' support\n", szName, szSupportName);
    *pnSupport = 0;
    GUARDED_END("CRender3DOpenGL::mfFindProc")
}

void CRender3DOpenGL::mfFindProcs(int bAllowExtensions)
{
    GUARDED_BEGIN
    for (const SGLProcGroup& Group : gGLProcGroups)
    {
        // In the extension pass the flag starts from the extension string, and a missing function
        // can then lower it. Without that pass the flags are used as they stand.
        if (bAllowExtensions)
            *Group.mpnFlag = mfFindExt(Group.mszTestString);
        for (int i = 0; i < Group.mnEntries; ++i)
            mfFindProc(Group.mpEntries[i].mppEntry, Group.mpEntries[i].mszName, Group.mszSupportName,
                       Group.mpnFlag, bAllowExtensions);
    }
    GUARDED_END("CRender3DOpenGL::mfFindProcs")
}

// Returns 0 when extensions are switched off and 1 otherwise; a single missing extension is logged
// and is not a failure.
int CRender3DOpenGL::mfCheckExtensions()
{
    if (!gl_UseExtensions.mnValue)
    {
        // The extension pass is skipped here, so a multitexture decision from an earlier open has
        // to be checked against the pointers bound now.
        fForgetUnboundMultitexture(*this);
        return 0;
    }
    CHostConsole* pConsole = gHost.mConsole;
    pConsole->mfLog(4, "\n...Check OpenGL extensions\n");
    mfFindProcs(1);
    // Has to follow mfFindProcs, since it judges by the pointers which that pass fills.
    fForgetUnboundMultitexture(*this);

    if (!gbSupportS3TC)
        pConsole->mfLog(4, "  ...GL_S3_s3tc not found\n");
    else if (gl_Ext_Compress_Textures.mnValue)
    {
        mbS3TC = 1;
        pConsole->mfLog(4, "  ...using GL_S3_s3tc\n");
    }
    else
        pConsole->mfLog(4, "  ...ignoring GL_S3_s3tc\n");

    if (!gbSupportSwapControl)
        pConsole->mfLog(4, "  ...WGL_EXT_swap_control not found\n");
    else if (gl_Ext_SwapControl.mnValue)
        pConsole->mfLog(4, "  ...using WGL_EXT_swap_control\n");
    else
        pwglSwapIntervalEXT = nullptr;

    if (!gbSupportTexEnvCombine4)
        pConsole->mfLog(4, "  ...NV_texture_env_combine4 not found\n");
    else
    {
        pConsole->mfLog(4, "  ...using NV_texture_env_combine4\n");
        if (mbMultitexture)
            mbDetailTextures = 1;
    }

    // A decision that survived from an earlier open is kept along with its unit count, and
    // r_UseMultitexture is not asked again.
    if (!mbMultitexture)
    {
        if (!gbSupportARBMultitexture)
            pConsole->mfLog(4, "  ...Multitexture ARB not support\n");
        else if (r_UseMultitexture.mnValue)
        {
            pConsole->mfLog(4, "  ...using Multitexture ARB render\n");
            mbMultitexture = 1;
            // Starts at 0 because glGetIntegerv leaves the variable alone when it fails.
            GLint nUnits = 0;
            pglGetIntegerv(MAX_TEXTURE_UNITS_ARB, &nUnits);
            mnMaxTextureUnits = nUnits;
            // The SGIS pointers go in either case, so the ARB functions are the only multitexture
            // path left.
            pglMTexCoord2fSGIS = nullptr;
            pglSelectTextureSGIS = nullptr;
        }
        else
            pConsole->mfLog(4, "  ...ignoring Multitexture ARB\n");
        if (!mbMultitexture)
        {
            pglMTexCoord2fSGIS = nullptr;
            pglSelectTextureSGIS = nullptr;
            // With these cleared as well, no pointer suggests multitexturing while mbMultitexture
            // is 0.
            pglActiveTextureARB = nullptr;
            pglClientActiveTextureARB = nullptr;
            pglMultiTexCoord2fARB = nullptr;
            pglMultiTexCoord2fvARB = nullptr;
            mnMaxTextureUnits = 0;
        }
    }

    if (!gbSupportCompiledVertexArray)
        pConsole->mfLog(4, "  ...GL_EXT_compiled_vertex_array not found.\n");
    else if (gl_Ext_Compiled_Vertex_Array.mnValue)
        pConsole->mfLog(4, "  ...using GL_EXT_compiled_vertex_array.\n");
    else
    {
        pglLockArraysEXT = nullptr;
        pglUnlockArraysEXT = nullptr;
        pConsole->mfLog(4, "  ...ignoring GL_EXT_compiled_vertex_array.\n");
    }

    // Tests the pointer and not the support flag, so array locking refused by its variable just
    // above leaves r_drawstrips alone.
    if (pglLockArraysEXT)
        gHost.mpfSetVar("r_drawstrips", "0");
    pConsole->mfLog(4, "\n");
    return 1;
}
