// A motion model pack: its header and entries read in the loader's order
// with their size tests and cross-reference checks.
#include "Core/ResFile.h"
#include "RenderDll/Common/Models/MotionFormat.h"
#include "fuzz/FuzzHost.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    CFuzzScope Scope;
    const THostString Path = fFuzzWriteFile("models/fuzz.zmd", pData, nSize);
    CResFile Pack(Path.c_str());
    if (!Pack.Open(RES_MODE_READ))
        return 0;
    SMotionFileEntries Entries;
    fMotionReadEntries(Pack, "models/fuzz.zmd", Entries);
    Pack.Close();
    return 0;
}
