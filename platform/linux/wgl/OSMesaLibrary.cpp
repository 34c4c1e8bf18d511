// Mesa's off-screen library, reached through dlopen so that only programs
// that draw need it. It stays loaded for the life of the process.
//
// Mesa allocates through the program's global operator new, which in the
// drivers' test programs is the host's tracked allocator. Its first context
// sets up caches that live as long as the process, so one context is made
// and dropped as soon as the library is loaded (before any test): later
// contexts give back all they take. Its rasteriser runs on the caller's
// thread (no worker threads), so that what it allocates, and when, is the
// same in every run.
#include <dlfcn.h>
#include <stdlib.h>

#include <GL/gl.h>

#include "WglInternal.h"

namespace
{
template <class TFunction>
void fBind(void* hLibrary, TFunction& pfOut, const char* szName)
{
    pfOut = reinterpret_cast<TFunction>(dlsym(hLibrary, szName));
}

void fWarmUp(const SOSMesaApi& Api)
{
    if (!Api.mpfCreateContextExt || !Api.mpfMakeCurrent || !Api.mpfDestroyContext)
        return;
    void* pContext = Api.mpfCreateContextExt(GL_RGBA, 24, 8, 0, nullptr);
    unsigned char Pixels[4 * 4 * 4];
    if (pContext && Api.mpfMakeCurrent(pContext, Pixels, GL_UNSIGNED_BYTE, 4, 4) && Api.mpfGetString)
    {
        Api.mpfGetString(GL_EXTENSIONS);
        Api.mpfFinish();
        Api.mpfMakeCurrent(nullptr, nullptr, 0, 0, 0);
    }
    if (pContext)
        Api.mpfDestroyContext(pContext);
}

SOSMesaApi fLoad()
{
    SOSMesaApi Api = {};
    setenv("LP_NUM_THREADS", "0", 0);
    Api.mhLibrary = dlopen("libOSMesa.so.8", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!Api.mhLibrary)
        return Api;
    fBind(Api.mhLibrary, Api.mpfCreateContextExt, "OSMesaCreateContextExt");
    fBind(Api.mhLibrary, Api.mpfDestroyContext, "OSMesaDestroyContext");
    fBind(Api.mhLibrary, Api.mpfMakeCurrent, "OSMesaMakeCurrent");
    fBind(Api.mhLibrary, Api.mpfGetProcAddress, "OSMesaGetProcAddress");
    fBind(Api.mhLibrary, Api.mpfFinish, "glFinish");
    fBind(Api.mhLibrary, Api.mpfGetString, "glGetString");
    fWarmUp(Api);
    return Api;
}
}  // namespace

const SOSMesaApi& fOSMesa()
{
    static const SOSMesaApi gApi = fLoad();
    return gApi;
}

FARPROC fOSMesaExport(const char* szName)
{
    void* hLibrary = fOSMesa().mhLibrary;
    return hLibrary ? reinterpret_cast<FARPROC>(dlsym(hLibrary, szName)) : nullptr;
}

#if defined(__SANITIZE_ADDRESS__)
// OSMesa keeps a record of every buffer a context was made current on until
// the process ends; the leak checker is told it is Mesa's.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libOSMesa.so\n";
}
#endif
