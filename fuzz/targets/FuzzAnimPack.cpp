// A compiled animation pack loaded into a motion model whose bones carry
// the names of the seed animations' tracks.
#include "RenderDll/Common/Motion/MotionModel.h"
#include "fuzz/FuzzAnimModel.h"
#include "fuzz/FuzzHost.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    CFuzzScope Scope;
    const THostString Path = fFuzzWriteFile("models/fuzz.zma", pData, nSize);
    CRModelMotion* pModel = fFuzzAnimModel();
    pModel->mAnim.mfLoadBinary(Path.c_str());
    delete pModel;
    return 0;
}
