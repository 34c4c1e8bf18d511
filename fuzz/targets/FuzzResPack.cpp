// A resource pack: its directory, then every entry (stored or LZSS) read by
// index and by name, whole and in pieces, as the loaders read them.
#include <vector>

#include "Core/HostTable.h"
#include "Core/ResFile.h"
#include "fuzz/FuzzHost.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    CFuzzScope Scope;
    const THostString Path = fFuzzWriteFile("fuzz.zpk", pData, nSize);
    CResFile Pack(Path.c_str());
    if (!Pack.Open(RES_MODE_READ))
        return 0;
    const SResCacheItem& Item = gResCache[Pack.mfSlot()];
    for (int i = 0; i < Item.mnEntries; ++i)
    {
        const int nLength = Pack.mfFileRead(i);
        if (nLength > 0)
        {
            std::vector<uint8_t> Copy(static_cast<size_t>(nLength));
            Pack.mfFileRead(i, Copy.data());
        }
        const char* szName = Item.mpDir[i].mszName;
        if (void* pBuffer = Pack.mfFileGetBuf(szName))
            fFuzzTouch(pBuffer, static_cast<size_t>(Pack.mfFileLength(szName)));
        for (int nPiece = 0; nPiece < 2; ++nPiece)
            gHost.mMemory->mfFree(Pack.mfFileRead2(i, 7));
    }
    Pack.Close();
    return 0;
}
