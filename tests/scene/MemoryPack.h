// Named entries held in host blocks of exactly their length, so that a read
// past an entry is caught under ASan; looked up by name without regard to case.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Core/HostTable.h"
#include "RenderDll/Common/Models/EntryRecords.h"
#include "platform/crt/Crt.h"

class CMemoryPack
{
public:
    // TEntry: any record with mName and mBytes.
    template <class TEntry>
    explicit CMemoryPack(const std::vector<TEntry>& Entries)
    {
        for (const TEntry& Entry : Entries)
        {
            const int nLength = static_cast<int>(Entry.mBytes.size());
            uint8_t* pData = nullptr;
            if (nLength > 0)
            {
                pData = static_cast<uint8_t*>(gHost.mMemory->mfAlloc(nLength, "malloc"));
                std::memcpy(pData, Entry.mBytes.data(), Entry.mBytes.size());
            }
            mBlocks.push_back({Entry.mName, pData, nLength});
        }
    }
    ~CMemoryPack()
    {
        for (SBlock& Block : mBlocks)
            gHost.mMemory->mfFree(Block.mpData);
    }
    CMemoryPack(const CMemoryPack&) = delete;
    CMemoryPack& operator=(const CMemoryPack&) = delete;

    SPackEntry mfEntry(const char* szName) const
    {
        for (const SBlock& Block : mBlocks)
        {
            if (_stricmp(Block.mName.c_str(), szName) == 0)
                return SPackEntry{Block.mpData, Block.mnLength};
        }
        return SPackEntry{};
    }

private:
    struct SBlock
    {
        std::string mName;
        uint8_t* mpData;
        int mnLength;
    };
    std::vector<SBlock> mBlocks;
};
