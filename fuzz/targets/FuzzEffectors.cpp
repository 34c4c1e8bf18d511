// An effector script: loaded with the other scripts at the manager's start
// (the system effectors compiled), then every effector it defines asked for
// under each kind, which compiles and prepares it.
#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "fuzz/FuzzHost.h"
#include "fuzz/FuzzRenderer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    CFuzzScope Scope;
    fFuzzWriteFile("effectors/fuzz.zes", pData, nSize);
    CFuzzRenderer Renderer;
    gEfManager.mfInit();
    THostVector<THostString> Names;
    if (char** ppNames = gEfManager.mfListInFile("fuzz.zes"))
        for (char** pp = ppNames; *pp; ++pp)
            Names.push_back(*pp);
    for (const THostString& Name : Names)
        for (int nKind = 0; nKind <= 5; ++nKind)
            gEfManager.mfForName(Name.c_str(), -1, nKind, 0);
    return 0;
}
