// Resource packs ("ZPCK"): named entries, stored or packed with LZSS, read
// through a cache of eight open packs shared by every CResFile handle.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr int MAX_RES_CACHE = 8;
constexpr int MAX_RES_ENTRY_NAME = 64;
constexpr int MAX_RES_PATH = 1024;
constexpr int MAX_RES_ERROR = 1024;
constexpr int RES_HEADER_SIZE = 20;
constexpr int RES_RECORD_SIZE = 88;
constexpr uint32_t RES_VERSION = 1;
constexpr uint32_t RES_METHOD_STORED = 0;
constexpr uint32_t RES_METHOD_LZSS = 2;

// Open modes.
constexpr int RES_MODE_READ = 1;
constexpr int RES_MODE_READ_WRITE = 3;
constexpr int RES_MODE_CREATE = 4;

// Cache slot flags.
constexpr uint32_t RES_SLOT_HELD = 0x1;
constexpr uint32_t RES_SLOT_OPEN = 0x2;

struct SResDirEntry
{
    char mszName[MAX_RES_ENTRY_NAME];
    uint32_t mnStoredSize;
    uint32_t mnUnpackedSize;  // 0 until the entry has been read
    uint32_t mnOffset;
    uint32_t mnReadPos;       // for mfFileRead2
    uint32_t mnMethod;
    uint8_t* mpData;          // loaded bytes, owned by the slot
};

struct SResCacheItem
{
    char mszName[MAX_RES_PATH];  // empty when the slot is free
    FILE* mpFile;
    uint32_t mnFlags;
    float mfLastUse;             // seconds
    SResDirEntry* mpDir;
    int32_t mnEntries;
    // Handles bound to the slot; it is held while there is one.
    int32_t mnHolders;
    // A close asked for while other handles still use the slot: done when
    // the last one lets go.
    bool mbClosePending;
    // The pack's bytes when it came from the data pack (new[], owned).
    uint8_t* mpMemory;
    // Bytes of the pack, file or memory: every read stays inside them.
    uint32_t mnDataSize;
};

extern SResCacheItem gResCache[MAX_RES_CACHE];

// The clock of the cache: seconds, for choosing the slot used longest ago.
typedef float (*TfResClock)();
// Time-stamp counter times the host's seconds per tick.
float fResClockTsc();
extern TfResClock gpfResClock;

// Empties every slot (closes the files, frees directories and entries).
void fResCacheEmptyAll();

class CResFile
{
public:
    explicit CResFile(const char* szName);
    ~CResFile();
    CResFile(const CResFile&) = delete;
    CResFile& operator=(const CResFile&) = delete;

    int Open(int nMode);
    int Close();
    const char* mfGetError() const;
    // When the last failure was for want of memory, the tag of the
    // allocation the host refused ("TArray": the directory, "malloc": an
    // entry's bytes); null when it failed otherwise.
    const char* mfNoMemory() const { return mszNoMemory; }

    // Loads the entry into the cache; its unpacked size, or 0.
    int mfFileRead(int nIndex);
    int mfFileRead(const char* szName);
    // Reads the whole unpacked entry into pDest; its size, or 0.
    int mfFileRead(int nIndex, void* pDest);
    int mfFileRead(const char* szName, void* pDest);
    // The next n bytes of the entry in a new "malloc" block, or null.
    void* mfFileRead2(int nIndex, int n);
    void* mfFileRead2(const char* szName, int n);
    void* mfFileGetBuf(const char* szName);
    // Hands the entry's loaded bytes (a "malloc" block of the host's) to the
    // caller, who frees them; the entry is read again from the pack next
    // time. Null when it is not loaded or other handles share the pack.
    uint8_t* mfFileTake(const char* szName);
    int mfFileLength(const char* szName);
    int mfFileGetNum(const char* szName);

    int mfSlot() const { return mnSlot; }
    const uint8_t* mfMemoryBlock() const { return mpMemBlock; }
    uint32_t mfMemoryBlockSize() const { return mnMemBlockSize; }

private:
    SResCacheItem* mfItem() const;
    SResDirEntry* mfEntry(int nIndex) const;
    const char* mfPackName() const;
    void mfSetError(const char* szFormat, ...);
    int mfFail(const char* szFormat);
    void mfSetNoMemory(const char* szTag) { mszNoMemory = szTag; }
    bool mfOpenSource(int nMode);
    bool mfReadDirectory();
    bool mfReadUnpackedSize(SResDirEntry& Entry, uint32_t& rnUnpacked);
    bool mfReadPacked(SResDirEntry& Entry, uint8_t* pDest, uint32_t nUnpacked);

    int mnSlot;
    uint8_t* mpMemBlock;
    uint32_t mnMemBlockSize;
    char mszError[MAX_RES_ERROR];
    const char* mszNoMemory;
};
