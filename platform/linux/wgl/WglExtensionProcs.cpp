// The extension entry points that wglGetProcAddress of the stand-in's GL
// libraries knows, each with the extension that makes it available.
#include <cstring>

#include "WglInternal.h"

namespace
{
// Each name appears once, so the first match of a search is the only one. Both columns are string
// literals, so a pointer to an entry or to its name stays valid for the whole run.
const SStandinExtensionProc gProcs[] = {
    {"glColorTableEXT", "GL_EXT_paletted_texture"},
    {"glColorSubTableEXT", "GL_EXT_paletted_texture"},
    {"glGetColorTableEXT", "GL_EXT_paletted_texture"},
    {"glGetColorTableParameterivEXT", "GL_EXT_paletted_texture"},
    {"glGetColorTableParameterfvEXT", "GL_EXT_paletted_texture"},
    {"glLockArraysEXT", "GL_EXT_compiled_vertex_array"},
    {"glUnlockArraysEXT", "GL_EXT_compiled_vertex_array"},
    {"wglSwapIntervalEXT", "WGL_EXT_swap_control"},
    {"wglGetSwapIntervalEXT", "WGL_EXT_swap_control"},
    {"glMultiTexCoord1fARB", "GL_ARB_multitexture"},
    {"glMultiTexCoord2fARB", "GL_ARB_multitexture"},
    {"glMultiTexCoord3fARB", "GL_ARB_multitexture"},
    {"glMultiTexCoord4fARB", "GL_ARB_multitexture"},
    {"glMultiTexCoord1fvARB", "GL_ARB_multitexture"},
    {"glMultiTexCoord2fvARB", "GL_ARB_multitexture"},
    {"glMultiTexCoord3fvARB", "GL_ARB_multitexture"},
    {"glMultiTexCoord4fvARB", "GL_ARB_multitexture"},
    {"glActiveTextureARB", "GL_ARB_multitexture"},
    {"glClientActiveTextureARB", "GL_ARB_multitexture"},
    {"glMTexCoord2fSGIS", "GL_SGIS_multitexture"},
    {"glSelectTextureSGIS", "GL_SGIS_multitexture"},
    {"glPointParameterfEXT", "GL_EXT_point_parameters"},
    {"glPointParameterfvEXT", "GL_EXT_point_parameters"},
    {"glCullParameterdvSGI", "GL_SGI_cull_vertex"},
    {"glCullParameterfvSGI", "GL_SGI_cull_vertex"},
};
}  // namespace

// The match is exact and case-sensitive, and szName must not be null. Core names such as glBegin
// are not in the table and give null.
const SStandinExtensionProc* fStandinFindExtensionProc(const char* szName)
{
    for (const SStandinExtensionProc& Proc : gProcs)
        if (std::strcmp(Proc.mszName, szName) == 0)
            return &Proc;
    return nullptr;
}

FARPROC fStandinExtensionProcAddress(const SStandinExtensionProc& Proc)
{
    if (std::strcmp(Proc.mszName, "wglSwapIntervalEXT") == 0)
        return fStandinProc(&fWglSwapIntervalEXT);
    if (std::strcmp(Proc.mszName, "wglGetSwapIntervalEXT") == 0)
        return fStandinProc(&fWglGetSwapIntervalEXT);
    const SOSMesaApi& Api = fOSMesa();
    return Api.mpfGetProcAddress ? fStandinProc(Api.mpfGetProcAddress(Proc.mszName)) : nullptr;
}

// Matches whole words only: "GL_EXT_a" is not found in "GL_EXT_ab". A null list or an empty word
// gives false, but szWord itself must not be null.
bool fStandinListHas(const char* szList, const char* szWord)
{
    size_t nLength = std::strlen(szWord);
    if (!szList || nLength == 0)
        return false;
    for (const char* p = szList; *p;)
    {
        while (*p == ' ')
            ++p;
        const char* pEnd = p;
        while (*pEnd && *pEnd != ' ')
            ++pEnd;
        // Comparing lengths first keeps a prefix from matching. After trailing blanks the piece
        // has length 0, which cannot equal nLength.
        if (static_cast<size_t>(pEnd - p) == nLength && std::strncmp(p, szWord, nLength) == 0)
            return true;
        p = pEnd;
    }
    return false;
}
