/*
 * Gathers named entries and lays them out as header, data blocks and linked directory records. The
 * address of each record is known only when it is written, so it is then patched into the header
 * or the record before it.
 */
#include "tools/packs/ZpckWriter.h"

#include <cstring>

#include "tools/packs/LzssEncoder.h"

namespace
{
constexpr size_t NAME_SIZE = 64;
}

void CZpckWriter::mfAddStored(const std::string& Name, const TPackBytes& Data)
{
    mfAddRaw(Name, ZPCK_METHOD_STORED, Data);
}

void CZpckWriter::mfAddPacked(const std::string& Name, const TPackBytes& Data)
{
    TPackBytes Stored;
    fAppend32(Stored, static_cast<uint32_t>(Data.size()));
    TPackBytes Code = fLzssEncode(Data);
    Stored.insert(Stored.end(), Code.begin(), Code.end());
    mfAddRaw(Name, ZPCK_METHOD_LZSS, Stored);
}

void CZpckWriter::mfAddRaw(const std::string& Name, uint32_t nMethod, const TPackBytes& Stored)
{
    SEntry Entry;
    Entry.mName = Name;
    Entry.mnMethod = nMethod;
    Entry.mStored = Stored;
    mEntries.push_back(Entry);
}

TPackBytes CZpckWriter::mfBuild()
{
    TPackBytes Pack;
    fAppendText(Pack, "ZPCK");
    fAppend32(Pack, 1);
    fAppend32(Pack, 0);
    fAppend32(Pack, static_cast<uint32_t>(mEntries.size()));
    // Placeholder for the first record's offset; in a pack without entries it stays as the end
    // mark.
    fAppend32(Pack, 0xFFFFFFFFu);
    for (SEntry& Entry : mEntries)
    {
        Entry.mnDataOffset = Pack.size();
        Pack.insert(Pack.end(), Entry.mStored.begin(), Entry.mStored.end());
    }
    for (size_t i = 0; i < mEntries.size(); ++i)
    {
        SEntry& Entry = mEntries[i];
        Entry.mnRecordOffset = Pack.size();
        // Entries of 10 and 6 bytes lie at 20 and 30, their records at 36 and 124. The 36 goes to
        // offset 16, the 124 to 36 + 72 = 108.
        fPut32(Pack, i == 0 ? ZPCK_HEADER_FIRST : mEntries[i - 1].mnRecordOffset + ZPCK_RECORD_NEXT,
               static_cast<uint32_t>(Entry.mnRecordOffset));
        char Name[NAME_SIZE] = {};
        // Copying at most 63 characters into the zeroed array keeps a final NUL.
        std::strncpy(Name, Entry.mName.c_str(), NAME_SIZE - 1);
        fAppendBytes(Pack, Name, NAME_SIZE);
        fAppend32(Pack, static_cast<uint32_t>(Entry.mStored.size()));
        fAppend32(Pack, static_cast<uint32_t>(Entry.mnDataOffset));
        fAppend32(Pack, 0xFFFFFFFFu);
        fAppend32(Pack, 0);
        fAppend32(Pack, 0);
        fAppend32(Pack, Entry.mnMethod);
    }
    return Pack;
}

bool CZpckWriter::mfWrite(const std::string& Path) { return fWriteFileBytes(Path, mfBuild()); }
