// Mesa's off-screen library, reached through dlopen so that only programs
// that draw need it. It stays loaded for the life of the process.
//
// Mesa and its shader compiler allocate through their own C++ run-time,
// never through a test program's global new (cmake/test-program.map): what
// they keep between draws is not the driver's. The rasteriser runs on the
// caller's thread: the stand-in's frames are small, and worker threads for
// each context cost more than they save.
#include <dlfcn.h>
#include <stdlib.h>

#include "WglInternal.h"

namespace
{
template <class TFunction>
void fBind(void* hLibrary, TFunction& pfOut, const char* szName)
{
    pfOut = reinterpret_cast<TFunction>(dlsym(hLibrary, szName));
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
// Mesa keeps some of what it made for a context (a record of every buffer it
// was made current on among them) until the process ends; the leak checker
// is told it is Mesa's.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libOSMesa.so\n";
}
#endif
