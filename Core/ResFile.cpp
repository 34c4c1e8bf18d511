/*
 * Reads entries of pack files through handles that share a fixed table of slots. A CResFile holds
 * a slot number and its own error text; the open file or memory copy, the directory and the loaded
 * entries live in gResCache, where handles naming the same pack meet. The constructor binds a
 * slot, Open fetches the source and walks its directory, and the read methods then find entries by
 * index and unpack LZSS ones. A slot counts its holders, and its contents can outlive them until
 * the slot is reused or a Close takes effect.
 */
#include "Core/ResFile.h"

#include <cstdarg>
#include <cstring>
#include <x86intrin.h>

#include "Core/HostTable.h"
#include "Core/Lzss.h"
#include "Core/PackFile.h"
#include "Core/ZipArchive.h"
#include "platform/crt/Crt.h"

SResCacheItem gResCache[MAX_RES_CACHE];
// The readings are only compared with each other, to find the slot unused for longest.
TfResClock gpfResClock = fResClockTsc;

namespace
{
constexpr char RES_MAGIC[4] = {'Z', 'P', 'C', 'K'};
// The largest int: block sizes are passed to the allocator, and returned by mfFileRead, as int.
constexpr uint32_t MAX_RES_BLOCK = 0x7FFFFFFF;
// One byte of LZSS code yields at most 144/17 bytes (a flag byte and eight
// 18-byte matches of two bytes each).
constexpr uint64_t MAX_LZSS_RATIO = 9;

uint32_t fGet32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void fPut32(uint8_t* p, uint32_t n)
{
    p[0] = static_cast<uint8_t>(n);
    p[1] = static_cast<uint8_t>(n >> 8);
    p[2] = static_cast<uint8_t>(n >> 16);
    p[3] = static_cast<uint8_t>(n >> 24);
}

// Zero and oversized requests give null without reaching the allocator, so a caller sees them as a
// failed allocation.
void* fAllocBlock(uint32_t nSize)
{
    if (nSize == 0 || nSize > MAX_RES_BLOCK)
        return nullptr;
    return gHost.mMemory->mfAlloc(static_cast<int>(nSize), "malloc");
}

void fFreeBlock(void* p)
{
    if (p)
        gHost.mMemory->mfFree(p);
}

// Reads nSize bytes at nOffset of the pack; false when any lies outside it.
bool fReadAt(SResCacheItem& Item, uint64_t nOffset, void* pOut, uint32_t nSize)
{
    // The sum is made in 64 bits: offset 0xFFFFFFF0 plus 0x20 is 0x100000010 and is refused, where
    // 32 bits would wrap to 0x10 and pass.
    if (nOffset + nSize > Item.mnDataSize)
        return false;
    if (Item.mpMemory)
    {
        std::memcpy(pOut, Item.mpMemory + nOffset, nSize);
        return true;
    }
    return Item.mpFile && std::fseek(Item.mpFile, static_cast<long>(nOffset), SEEK_SET) == 0 &&
           std::fread(pOut, 1, nSize, Item.mpFile) == nSize;
}

// Frees what the slot loaded and closes its pack; the name and flags stay.
void fReleasePack(SResCacheItem& Item)
{
    // Entry blocks and the directory go back to gHost.mMemory, but mpMemory is freed with
    // delete[]; the two must not be mixed. The loop needs mnEntries, so the count is cleared after
    // it.
    if (Item.mpDir)
    {
        for (int i = 0; i < Item.mnEntries; ++i)
            fFreeBlock(Item.mpDir[i].mpData);
        gHost.mMemory->mfFree(Item.mpDir);
    }
    Item.mpDir = nullptr;
    Item.mnEntries = 0;
    if (Item.mpFile)
        std::fclose(Item.mpFile);
    Item.mpFile = nullptr;
    delete[] Item.mpMemory;
    Item.mpMemory = nullptr;
    Item.mnDataSize = 0;
}

// Empties the slot for another pack; handles bound to it stay counted.
void fEmptySlot(SResCacheItem& Item)
{
    fReleasePack(Item);
    Item.mszName[0] = 0;
    // A handle that closes its pack is still counted. The slot therefore stays held, and no other
    // pack can take it before that handle is destroyed; the open flag is dropped.
    Item.mnFlags = Item.mnHolders > 0 ? RES_SLOT_HELD : 0;
    Item.mbClosePending = false;
}

// Its destructor runs at program exit and frees what the slots still hold, so gHost.mMemory has to
// be usable at that time.
struct SResCacheShutdown
{
    ~SResCacheShutdown() { fResCacheEmptyAll(); }
} gResCacheShutdown;
}  // namespace

float fResClockTsc()
{
    // The product is made in double because the tick count has 64 bits. The float result is
    // coarse, so two uses close together may get equal times.
    return static_cast<float>(static_cast<double>(__rdtsc()) * gHost.mSecondsPerTick);
}

// Holder counts go to zero as well, so handles still alive no longer protect their slots.
void fResCacheEmptyAll()
{
    for (SResCacheItem& Item : gResCache)
    {
        if (Item.mpDir || Item.mpFile || Item.mpMemory)
            fReleasePack(Item);
        Item.mszName[0] = 0;
        Item.mnFlags = 0;
        Item.mnHolders = 0;
        Item.mbClosePending = false;
        Item.mfLastUse = 0.0f;
    }
}

// Binds the handle to a slot without opening anything. After an early return mnSlot stays -1, and
// mfItem then gives null to the other methods.
CResFile::CResFile(const char* szName) : mnSlot(-1), mpMemBlock(nullptr), mnMemBlockSize(0), mszNoMemory(nullptr)
{
    mszError[0] = 0;
    if (!szName)
        szName = "";
    // A name the slot cannot hold whole would open another file.
    if (std::strlen(szName) >= MAX_RES_PATH)
        return;
    int nSlot = -1;
    for (int i = 0; i < MAX_RES_CACHE && nSlot < 0; ++i)
    {
        // Case is ignored, and a held slot matches too: that is how handles share one pack. An
        // empty name matches the first nameless slot, and Open later refuses it.
        if (_stricmp(gResCache[i].mszName, szName) == 0)
            nSlot = i;
    }
    if (nSlot < 0)
    {
        for (int i = 0; i < MAX_RES_CACHE; ++i)
        {
            if (gResCache[i].mnFlags & RES_SLOT_HELD)
                continue;
            // Picks the least recently used slot that no handle holds. The strict comparison keeps
            // the earlier slot on a tie: times 5.0, 3.0 and 3.0 give the second.
            if (nSlot < 0 || gResCache[i].mfLastUse < gResCache[nSlot].mfLastUse)
                nSlot = i;
        }
        if (nSlot < 0)
        {
            gHost.mConsole->mfFatal("CResFile::CResFile: Couldn't find free Cache items");
            return;
        }
        // The previous pack's data is released before the name changes. The length test above
        // makes the strcpy fit.
        fEmptySlot(gResCache[nSlot]);
        std::strcpy(gResCache[nSlot].mszName, szName);
    }
    SResCacheItem& Item = gResCache[nSlot];
    mnSlot = nSlot;
    ++Item.mnHolders;
    Item.mnFlags |= RES_SLOT_HELD;
    Item.mfLastUse = gpfResClock();
}

// Only the last holder goes past the first test. It rewinds the entries, so that the next handle
// starts its mfFileRead2 calls at 0, and carries out a Close that had to wait. Otherwise the pack
// stays loaded for later handles.
CResFile::~CResFile()
{
    SResCacheItem* pItem = mfItem();
    if (!pItem || --pItem->mnHolders > 0)
        return;
    pItem->mnFlags &= ~RES_SLOT_HELD;
    for (int i = 0; i < pItem->mnEntries; ++i)
        pItem->mpDir[i].mnReadPos = 0;
    if (pItem->mbClosePending)
        fEmptySlot(*pItem);
}

SResCacheItem* CResFile::mfItem() const { return mnSlot >= 0 ? &gResCache[mnSlot] : nullptr; }

// The one check of slot, directory and index. It turns the -1 of mfFileGetNum into null, so the
// overloads that take a name need no test of their own.
SResDirEntry* CResFile::mfEntry(int nIndex) const
{
    SResCacheItem* pItem = mfItem();
    if (!pItem || !pItem->mpDir || nIndex < 0 || nIndex >= pItem->mnEntries)
        return nullptr;
    return &pItem->mpDir[nIndex];
}

const char* CResFile::mfPackName() const
{
    SResCacheItem* pItem = mfItem();
    return pItem ? pItem->mszName : "";
}

void CResFile::mfSetError(const char* szFormat, ...)
{
    // Because this is reset here, callers that ran out of memory call mfSetNoMemory after
    // mfSetError, not before.
    mszNoMemory = nullptr;
    va_list Args;
    va_start(Args, szFormat);
    std::vsnprintf(mszError, sizeof(mszError), szFormat, Args);
    va_end(Args);
}

// Sets a message that names only the pack and gives 0.
int CResFile::mfFail(const char* szFormat)
{
    // The format must hold exactly one %s. The 0 returned below also serves as false in the bool
    // methods.
    mfSetError(szFormat, mfPackName());
    return 0;
}

// A later success does not clear the text, so tell failure by a method's return value and use this
// for the reason.
const char* CResFile::mfGetError() const { return mszError[0] ? mszError : nullptr; }

int CResFile::Open(int nMode)
{
    SResCacheItem* pItem = mfItem();
    if (!pItem || !pItem->mszName[0])
    {
        mfSetError("CResFile::Open - No Resource name");
        return 0;
    }
    // A slot opened through another handle counts as open whatever nMode asks for, and this
    // handle's mpMemBlock is then left as it was.
    if (pItem->mnFlags & RES_SLOT_OPEN)
        return 1;
    if (!mfOpenSource(nMode))
        return 0;
    bool bGood;
    if (nMode & RES_MODE_READ)
    {
        bGood = mfReadDirectory();
    }
    else
    {
        // A new pack starts with a count of 0 at offset 12 and 0xFFFFFFFF at offset 16, which
        // reads as -1 and means an empty chain. mfReadDirectory refuses a pack in this state as
        // empty. The flush brings out write errors while they can still be reported.
        uint8_t Header[RES_HEADER_SIZE];
        std::memcpy(Header, RES_MAGIC, 4);
        fPut32(Header + 4, RES_VERSION);
        fPut32(Header + 8, 0);
        fPut32(Header + 12, 0);
        fPut32(Header + 16, 0xFFFFFFFFu);
        bGood = std::fwrite(Header, 1, RES_HEADER_SIZE, pItem->mpFile) == RES_HEADER_SIZE &&
                std::fflush(pItem->mpFile) == 0;
        if (!bGood)
            mfFail("CResFile::Open - Error write header in resource file <%s>");
    }
    // A failed open leaves nothing open behind it.
    if (!bGood)
    {
        // mpMemBlock may point at the slot's memory copy, which this call deletes, so it is reset
        // along with it.
        fReleasePack(*pItem);
        mpMemBlock = nullptr;
        mnMemBlockSize = 0;
        return 0;
    }
    pItem->mnFlags |= RES_SLOT_OPEN;
    return 1;
}

bool CResFile::mfOpenSource(int nMode)
{
    SResCacheItem& Item = gResCache[mnSlot];
    const char* szMode;
    const char* szFailure;
    // Read and read-write must match exactly, while the create bit may come with others.
    if (nMode == RES_MODE_READ)
    {
        szMode = "rb";
        szFailure = "CResFile::Open - Can't open for read resource file <%s>";
    }
    else if (nMode == RES_MODE_READ_WRITE)
    {
        szMode = "r+b";
        szFailure = "CResFile::Open - Can't open for write resource file <%s>";
    }
    else if (nMode & RES_MODE_CREATE)
    {
        szMode = "w+b";
        szFailure = "CResFile::Open - Can't create resource file <%s>";
    }
    else
    {
        return mfFail("CResFile::Open - Error access mode for file <%s>");
    }
    Item.mpFile = fPackOpen(Item.mszName, szMode);
    if (Item.mpFile)
    {
        // Measuring leaves the position at the end of the file, which does not disturb fReadAt: it
        // seeks before each read.
        const long nSize = fPackFileSize(Item.mpFile);
        Item.mnDataSize = static_cast<uint32_t>(nSize);
        return true;
    }
    // A pack missing on disk may be a member of the data pack: its bytes
    // then stand in for the file.
    uint32_t nSize = 0;
    uint8_t* pData = nullptr;
    // Only a plain read falls back to the data pack; modes that write need a real file.
    if (nMode == RES_MODE_READ && gDataPack && gDataPack->mfFindFile(Item.mszName, &nSize))
        pData = gDataPack->mfReadFile(Item.mszName, &nSize);
    if (!pData)
        return mfFail(szFailure);
    // The slot owns these bytes and frees them in fReleasePack; the handle's mpMemBlock is just a
    // second pointer to them.
    Item.mpMemory = pData;
    Item.mnDataSize = nSize;
    mpMemBlock = pData;
    mnMemBlockSize = nSize;
    return true;
}

bool CResFile::mfReadDirectory()
{
    SResCacheItem& Item = gResCache[mnSlot];
    uint8_t Header[RES_HEADER_SIZE];
    if (!fReadAt(Item, 0, Header, RES_HEADER_SIZE))
        return mfFail("CResFile::Open - Error read header in resource file <%s>");
    if (std::memcmp(Header, RES_MAGIC, 4) != 0)
        return mfFail("CResFile::Open - Error header-id in resource file <%s>");
    if (fGet32(Header + 4) != RES_VERSION)
        return mfFail("CResFile::Open - Error version number in resource file <%s>");
    const uint32_t nCount = fGet32(Header + 12);
    if (nCount == 0)
        return mfFail("CResFile::Open - Empty resource file <%s>");
    // Every record takes 88 bytes of the pack: no more can be chained.
    if (nCount > Item.mnDataSize / RES_RECORD_SIZE)
        return mfFail("CResFile::Open - Error number directory files in resource file <%s>");
    Item.mpDir = static_cast<SResDirEntry*>(
        gHost.mMemory->mfRealloc(nullptr, static_cast<int>(nCount * sizeof(SResDirEntry)), "TArray"));
    if (!Item.mpDir)
    {
        mfFail("CResFile::Open - Can't allocate memory for directory in resource file <%s>");
        mfSetNoMemory("TArray");
        return false;
    }
    // The zeroes must be in place before any later failure, because Open then calls fReleasePack,
    // which frees each non-null mpData.
    std::memset(Item.mpDir, 0, nCount * sizeof(SResDirEntry));
    Item.mnEntries = static_cast<int32_t>(nCount);
    uint32_t nRecords = 0;
    // Records form a chain of file offsets, each naming the next; any negative value ends it.
    int32_t nOffset = static_cast<int32_t>(fGet32(Header + 16));
    while (nOffset >= 0)
    {
        // Also ends a chain that loops back on itself, and keeps the writes inside the array
        // allocated for nCount entries.
        if (nRecords == nCount)
            return mfFail("CResFile::Open - Error number directory files in resource file <%s>");
        uint8_t Record[RES_RECORD_SIZE];
        if (!fReadAt(Item, static_cast<uint32_t>(nOffset), Record, RES_RECORD_SIZE))
            return mfFail("CResFile::Open - Error read directory in resource file <%s>");
        SResDirEntry& Entry = Item.mpDir[nRecords++];
        std::memcpy(Entry.mszName, Record, MAX_RES_ENTRY_NAME - 1);
        Entry.mszName[MAX_RES_ENTRY_NAME - 1] = 0;
        Entry.mnStoredSize = fGet32(Record + 64);
        Entry.mnOffset = fGet32(Record + 68);
        // The method is not checked here; mfReadUnpackedSize refuses an unknown one when the entry
        // is read.
        Entry.mnMethod = fGet32(Record + 84);
        nOffset = static_cast<int32_t>(fGet32(Record + 72));
    }
    // A chain shorter than the count would leave blank entries at the end of the directory.
    if (nRecords != nCount)
        return mfFail("CResFile::Open - Error number directory files in resource file <%s>");
    return true;
}

// While other handles share the slot, this only marks it, and the last destructor empties it. A
// sole holder empties it at once but stays bound to the now nameless slot, so a later Open on the
// same handle fails.
int CResFile::Close()
{
    SResCacheItem* pItem = mfItem();
    if (!pItem)
        return 1;
    // Other handles still read the slot's data: it goes when they let go.
    if (pItem->mnHolders > 1)
        pItem->mbClosePending = true;
    else
        fEmptySlot(*pItem);
    mpMemBlock = nullptr;
    mnMemBlockSize = 0;
    return 1;
}

int CResFile::mfFileGetNum(const char* szName)
{
    SResCacheItem* pItem = mfItem();
    if (!pItem || !pItem->mpDir || !szName)
        return -1;
    // Of entries with equal names the first in chain order is found.
    for (int i = 0; i < pItem->mnEntries; ++i)
    {
        if (_stricmp(pItem->mpDir[i].mszName, szName) == 0)
            return i;
    }
    return -1;
}

// The size prefix of a packed entry, checked against what its code can hold.
bool CResFile::mfReadUnpackedSize(SResDirEntry& Entry, uint32_t& rnUnpacked)
{
    SResCacheItem& Item = gResCache[mnSlot];
    uint8_t Prefix[4];
    const bool bKnownMethod = Entry.mnMethod == RES_METHOD_LZSS;
    // A stored size below 4 has no room for the prefix, and the subtraction of 4 further down
    // would wrap.
    const bool bHasPrefix = Entry.mnStoredSize >= 4 &&
                            static_cast<uint64_t>(Entry.mnOffset) + Entry.mnStoredSize <= Item.mnDataSize;
    if (bKnownMethod && bHasPrefix && fReadAt(Item, Entry.mnOffset, Prefix, 4))
    {
        rnUnpacked = fGet32(Prefix);
        // Bounds the size before anyone allocates by it: an entry of 104 stored bytes has 100
        // bytes of code and may claim at most 900.
        if (rnUnpacked <= (Entry.mnStoredSize - 4) * MAX_LZSS_RATIO && rnUnpacked <= MAX_RES_BLOCK)
            return true;
    }
    mfSetError("CResFile::mfFileRead - Error read file <%s> in resource file <%s>", Entry.mszName,
               Item.mszName);
    return false;
}

// Decodes a packed entry of nUnpacked bytes into pDest.
bool CResFile::mfReadPacked(SResDirEntry& Entry, uint8_t* pDest, uint32_t nUnpacked)
{
    // Call only after mfReadUnpackedSize has succeeded, which ensures that the stored size is at
    // least 4. pDest needs room for nUnpacked bytes and may be partly written on failure.
    SResCacheItem& Item = gResCache[mnSlot];
    uint8_t* pWork = static_cast<uint8_t*>(fAllocBlock(Entry.mnStoredSize));
    if (!pWork)
    {
        mfSetError("CResFile::mfFileRead - Can't allocate %i memory for file <%s> in resource file <%s>",
                   static_cast<int>(Entry.mnStoredSize), Entry.mszName, Item.mszName);
        mfSetNoMemory("malloc");
        return false;
    }
    const uint32_t nCode = Entry.mnStoredSize - 4;
    // A stream that ends before the whole entry is written is damaged.
    const bool bGood = fReadAt(Item, static_cast<uint64_t>(Entry.mnOffset) + 4, pWork, nCode) &&
                       fLzssDecode(pWork, nCode, pDest, nUnpacked) == nUnpacked;
    fFreeBlock(pWork);
    if (!bGood)
        mfSetError("CResFile::mfFileRead - Error read file <%s> in resource file <%s>", Entry.mszName,
                   Item.mszName);
    return bGood;
}

int CResFile::mfFileRead(int nIndex)
{
    SResDirEntry* pEntry = mfEntry(nIndex);
    if (!pEntry)
        return mfFail("CResFile::mfFileRead - error file number in resource file <%s>");
    // A loaded entry is answered from the slot, so repeated calls, also from other handles of the
    // pack, do not read again.
    if (pEntry->mpData)
        return static_cast<int>(pEntry->mnUnpackedSize);
    SResCacheItem& Item = gResCache[mnSlot];
    uint32_t nUnpacked = pEntry->mnStoredSize;
    if (pEntry->mnMethod == RES_METHOD_STORED)
    {
        // Tested before the allocation, so that a damaged size does not first claim memory for
        // bytes the pack lacks.
        if (static_cast<uint64_t>(pEntry->mnOffset) + nUnpacked > Item.mnDataSize)
        {
            mfSetError("CResFile::mfFileRead - Error read file <%s> in resource file <%s>", pEntry->mszName,
                       Item.mszName);
            return 0;
        }
    }
    else if (!mfReadUnpackedSize(*pEntry, nUnpacked))
    {
        return 0;
    }
    uint8_t* pData = static_cast<uint8_t*>(fAllocBlock(nUnpacked));
    if (!pData)
    {
        mfSetError("CResFile::mfFileRead - Can't allocate %i memory for file <%s> in resource file <%s>",
                   static_cast<int>(nUnpacked), pEntry->mszName, Item.mszName);
        // An entry of 0 bytes ends up here as well, and is not reported as a lack of memory.
        if (nUnpacked)
            mfSetNoMemory("malloc");
        return 0;
    }
    if (pEntry->mnMethod == RES_METHOD_STORED)
    {
        if (!fReadAt(Item, pEntry->mnOffset, pData, nUnpacked))
        {
            fFreeBlock(pData);
            mfSetError("CResFile::mfFileRead - Error read file <%s> in resource file <%s>", pEntry->mszName,
                       Item.mszName);
            return 0;
        }
    }
    else if (!mfReadPacked(*pEntry, pData, nUnpacked))
    {
        fFreeBlock(pData);
        return 0;
    }
    // The block is attached only once it is complete; after a failure the entry stays unloaded and
    // a later call tries again.
    pEntry->mpData = pData;
    pEntry->mnUnpackedSize = nUnpacked;
    return static_cast<int>(nUnpacked);
}

int CResFile::mfFileRead(const char* szName) { return mfFileRead(mfFileGetNum(szName)); }

int CResFile::mfFileRead(int nIndex, void* pDest)
{
    // Reads straight into the caller's buffer, which must hold the whole unpacked entry, and
    // attaches nothing to the slot. A copy already loaded is not used.
    SResDirEntry* pEntry = mfEntry(nIndex);
    if (!pEntry)
        return mfFail("CResFile::mfFileRead - error file number in resource file <%s>");
    SResCacheItem& Item = gResCache[mnSlot];
    if (!pDest)
    {
        mfSetError("CResFile::mfFileRead - data is NULL for file <%s> in resource file <%s>", pEntry->mszName,
                   Item.mszName);
        return 0;
    }
    uint32_t nUnpacked = pEntry->mnStoredSize;
    if (pEntry->mnMethod == RES_METHOD_STORED)
    {
        if (!fReadAt(Item, pEntry->mnOffset, pDest, nUnpacked))
        {
            mfSetError("CResFile::mfFileRead - Error read file <%s> in resource file <%s>", pEntry->mszName,
                       Item.mszName);
            return 0;
        }
    }
    else if (!mfReadUnpackedSize(*pEntry, nUnpacked) ||
             !mfReadPacked(*pEntry, static_cast<uint8_t*>(pDest), nUnpacked))
    {
        return 0;
    }
    // Recorded so that mfFileLength reports the unpacked size from now on.
    pEntry->mnUnpackedSize = nUnpacked;
    return static_cast<int>(nUnpacked);
}

int CResFile::mfFileRead(const char* szName, void* pDest) { return mfFileRead(mfFileGetNum(szName), pDest); }

// Returns the next n bytes of an entry in a new block that the caller owns. The position belongs
// to the shared entry, so all handles of the pack advance the same one.
void* CResFile::mfFileRead2(int nIndex, int n)
{
    SResDirEntry* pEntry = mfEntry(nIndex);
    if (!pEntry)
    {
        mfFail("CResFile::mfFileRead2 - error file number in resource file <%s>");
        return nullptr;
    }
    SResCacheItem& Item = gResCache[mnSlot];
    uint8_t* pBlock = n > 0 ? static_cast<uint8_t*>(fAllocBlock(static_cast<uint32_t>(n))) : nullptr;
    if (!pBlock)
    {
        mfSetError("CResFile::mfFileRead2 - Can't allocate %i memory for file <%s> in resource file <%s>", n,
                   pEntry->mszName, Item.mszName);
        if (n > 0)
            mfSetNoMemory("malloc");
        return nullptr;
    }
    const uint64_t nEnd = static_cast<uint64_t>(pEntry->mnReadPos) + static_cast<uint32_t>(n);
    bool bGood;
    // A loaded entry is read from its unpacked data, any other straight from the pack. An LZSS
    // entry thus yields its prefix and code unless mfFileRead loaded it first.
    if (pEntry->mpData)
    {
        bGood = nEnd <= pEntry->mnUnpackedSize;
        if (bGood)
            std::memcpy(pBlock, pEntry->mpData + pEntry->mnReadPos, static_cast<size_t>(n));
    }
    else
    {
        bGood = nEnd <= pEntry->mnStoredSize &&
                fReadAt(Item, static_cast<uint64_t>(pEntry->mnOffset) + pEntry->mnReadPos, pBlock,
                        static_cast<uint32_t>(n));
    }
    if (!bGood)
    {
        fFreeBlock(pBlock);
        mfSetError("CResFile::mfFileRead2 - Error read file <%s> in resource file <%s>", pEntry->mszName,
                   Item.mszName);
        return nullptr;
    }
    // Moves on only after success. With 10 bytes stored, reads of 4 end at 4 and 8, a third is
    // refused, and a read of 2 still works.
    pEntry->mnReadPos = static_cast<uint32_t>(nEnd);
    return pBlock;
}

void* CResFile::mfFileRead2(const char* szName, int n) { return mfFileRead2(mfFileGetNum(szName), n); }

void* CResFile::mfFileGetBuf(const char* szName)
{
    SResDirEntry* pEntry = mfEntry(mfFileGetNum(szName));
    if (!pEntry)
    {
        mfFail("CResFile::mfFileGetBuf - error file number in resource file <%s>");
        return nullptr;
    }
    // Null without a new error means the entry is not loaded. The slot keeps ownership of the
    // block.
    return pEntry->mpData;
}

uint8_t* CResFile::mfFileTake(const char* szName)
{
    SResDirEntry* pEntry = mfEntry(mfFileGetNum(szName));
    // Refused while other handles share the slot, since they may hold the same pointer from
    // mfFileGetBuf.
    if (!pEntry || mfItem()->mnHolders > 1)
        return nullptr;
    uint8_t* pData = pEntry->mpData;
    // Detaching the block passes it to the caller, who must free it through gHost.mMemory.
    // mfFileLength stays right, and the next mfFileRead loads the entry afresh.
    pEntry->mpData = nullptr;
    return pData;
}

int CResFile::mfFileLength(const char* szName)
{
    SResDirEntry* pEntry = mfEntry(mfFileGetNum(szName));
    if (!pEntry)
    {
        mfFail("CResFile::mfFileLength - error file number in resource file <%s>");
        return -1;
    }
    // Until an entry has been read its unpacked size is 0 and the stored size is given, which for
    // an LZSS entry counts the prefix and the code.
    return static_cast<int>(pEntry->mnUnpackedSize ? pEntry->mnUnpackedSize : pEntry->mnStoredSize);
}
