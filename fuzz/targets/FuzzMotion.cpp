// A motion model loaded whole, as the host asks for it: renderer slot 20 on
// the recording backend with the effector system up (its levels of detail
// are looked for beside it); then every model freed.
#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Common/Models/ModelRegistry.h"
#include "fuzz/FuzzHost.h"
#include "fuzz/FuzzRenderer.h"
#include "host/DriverLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    CFuzzScope Scope;
    fFuzzWriteFile("models/fuzz.zmd", pData, nSize);
    CFuzzRenderer Renderer;
    gEfManager.mfInit();
    fCallSlot<CModel*>(&*Renderer, 20, "fuzz.zmd", 1);
    CModel::mfClearAll();
    return 0;
}
