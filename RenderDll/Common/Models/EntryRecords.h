// An entry's bytes as read from a pack, and its whole records read in place.
#pragma once

#include <cstdint>
#include <cstring>

class CResFile;

struct SPackEntry
{
    const uint8_t* mpData = nullptr;
    int mnLength = 0;
    bool mbNoMemory = false;  // not read: the host gave no memory for its bytes
};

// Reads the entry into the pack's cache: its bytes, valid while the pack is
// open; no bytes when the entry is missing or empty, or could not be read
// (mbNoMemory tells a refused allocation).
SPackEntry fPackEntry(CResFile& Pack, const char* szName);

// The whole records of an entry: operator[] gives a copy passed through
// TFixUp (a functor taking the record by reference). Trailing bytes of a
// partial record are never read.
template <class T, class TFixUp>
class TEntryRecords
{
public:
    TEntryRecords() = default;
    explicit TEntryRecords(const SPackEntry& Entry)
        : mpData(Entry.mnLength > 0 ? Entry.mpData : nullptr),
          mnCount(mpData ? Entry.mnLength / static_cast<int>(sizeof(T)) : 0)
    {
    }

    int mfCount() const { return mnCount; }
    bool mfEmpty() const { return mnCount == 0; }
    // Record n, 0 <= n < mfCount().
    T operator[](int n) const
    {
        if (mpConverted)
            return mpConverted[n];
        T Record;
        std::memcpy(static_cast<void*>(&Record), mpData + static_cast<size_t>(n) * sizeof(T), sizeof(T));
        TFixUp()(Record);
        return Record;
    }
    // The entry's bytes as stored.
    const uint8_t* mfRawBytes() const { return mpData; }
    // Every record already passed through TFixUp, in pConverted (mfCount()
    // of them, kept by the caller while these records are read).
    void mfReadConverted(const T* pConverted) { mpConverted = pConverted; }

private:
    const uint8_t* mpData = nullptr;
    const T* mpConverted = nullptr;
    int mnCount = 0;
};
