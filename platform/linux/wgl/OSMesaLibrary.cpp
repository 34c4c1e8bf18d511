// Mesa's off-screen library, reached through dlopen so that only programs
// that draw need it. It stays loaded for the life of the process.
#include <dlfcn.h>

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
