// Writer of "ZPCK" resource packs: a 20-byte header, the entries' data, then
// the 88-byte directory records chained in the order the entries were added.
#pragma once

#include <string>
#include <vector>

#include "tools/packs/PackBytes.h"

constexpr uint32_t ZPCK_METHOD_STORED = 0;
constexpr uint32_t ZPCK_METHOD_LZSS = 2;
constexpr size_t ZPCK_HEADER_SIZE = 20;
constexpr size_t ZPCK_RECORD_SIZE = 88;
// Field offsets, for tests that damage a pack.
constexpr size_t ZPCK_HEADER_COUNT = 12;
constexpr size_t ZPCK_HEADER_FIRST = 16;
constexpr size_t ZPCK_RECORD_STORED_SIZE = 64;
constexpr size_t ZPCK_RECORD_OFFSET = 68;
constexpr size_t ZPCK_RECORD_NEXT = 72;
constexpr size_t ZPCK_RECORD_METHOD = 84;

class CZpckWriter
{
public:
    void mfAddStored(const std::string& Name, const TPackBytes& Data);
    // LZSS-packed: a u32 unpacked size, then the code.
    void mfAddPacked(const std::string& Name, const TPackBytes& Data);
    // An entry whose stored bytes and method are given as they are.
    void mfAddRaw(const std::string& Name, uint32_t nMethod, const TPackBytes& Stored);

    TPackBytes mfBuild();
    bool mfWrite(const std::string& Path);

    // Offsets in the last built pack.
    size_t mfDataOffset(int nEntry) const { return mEntries.at(nEntry).mnDataOffset; }
    size_t mfRecordOffset(int nEntry) const { return mEntries.at(nEntry).mnRecordOffset; }
    int mfCount() const { return static_cast<int>(mEntries.size()); }

private:
    struct SEntry
    {
        std::string mName;
        uint32_t mnMethod;
        TPackBytes mStored;
        size_t mnDataOffset = 0;
        size_t mnRecordOffset = 0;
    };
    std::vector<SEntry> mEntries;
};
