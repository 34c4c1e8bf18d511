// The ZIP data pack: its directory (or a scan of local headers), then every
// member found by name and read (stored or deflated).
#include "Core/ZipArchive.h"
#include "fuzz/FuzzHost.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    CFuzzScope Scope;
    const THostString Path = fFuzzWriteFile("Zelph.zpk", pData, nSize);
    CZipArchive Archive(Path.c_str(), false, "");
    THostVector<THostString> Names;
    for (const SZipEntry* pEntry = Archive.mfFirstEntry(); pEntry; pEntry = pEntry->mpNext)
        if (pEntry->mszName)
            Names.push_back(pEntry->mszName);
    for (const THostString& Name : Names)
    {
        uint32_t nSize = 0;
        if (!Archive.mfFindFile(Name.c_str(), &nSize))
            continue;
        uint8_t* pMember = Archive.mfReadFile(Name.c_str(), &nSize);
        fFuzzTouch(pMember, pMember ? nSize : 0);
        delete[] pMember;
    }
    return 0;
}
