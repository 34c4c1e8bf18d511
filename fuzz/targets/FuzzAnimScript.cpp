// An animation script compiled into a motion model whose bones carry the
// names of the seed animations' tracks.
#include <cstring>

#include "RenderDll/Common/Motion/MotionModel.h"
#include "fuzz/FuzzAnimModel.h"
#include "fuzz/FuzzHost.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    CFuzzScope Scope;
    // The compiler takes writable text with a NUL at its end.
    THostVector<char> Text(pData, pData + nSize);
    Text.push_back('\0');
    CRModelMotion* pModel = fFuzzAnimModel();
    pModel->mAnim.mfCompileScript(Text.data());
    delete pModel;
    return 0;
}
