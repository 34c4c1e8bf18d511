/*
 * Serves blocks from malloc, keeps a record of each live one and can refuse requests on demand. A
 * request passes the size checks and then mfInjectFailure before mfNewBlock or std::realloc
 * touches memory. Every record in mBlocks holds an iterator into mTags, so the two maps change
 * together and tag entries are never erased. Allocations and invalid frees draw their numbers from
 * the one counter mnSerial, which lets a single mark from mfMark split both into before and after.
 */
#include "host/CHostAllocator.h"

#include <cinttypes>
#include <cstdlib>
#include <cstring>

CHostAllocator::~CHostAllocator()
{
    for (auto& Entry : mBlocks)
        std::free(const_cast<void*>(Entry.first));
}

// Finds or creates the totals of a tag; a null tag is filed under "(null)". An entry stays after
// its last block is gone, because live records keep the iterator returned here.
CHostAllocator::TTagMap::iterator CHostAllocator::mfTag(const char* szTag)
{
    THostString Tag(szTag ? szTag : "(null)");
    auto It = mTags.find(Tag);
    if (It == mTags.end())
        It = mTags.emplace(Tag, STagTotals()).first;
    return It;
}

// Two triggers work side by side. The request picked by mfFailRequest is tested first and does not
// use up the count of mfFailNext: with mfFailRequest(1) and mfFailNext(2) both set, the next three
// requests are refused.
bool CHostAllocator::mfInjectFailure()
{
    ++mnRequests;
    if (mnFailAtRequest && mnRequests == mnFailAtRequest)
    {
        mnFailAtRequest = 0;
        return true;
    }
    if (mnFailCount <= 0)
        return false;
    // Counted down before the throw, so a thrown failure is used up just like one answered with
    // null.
    --mnFailCount;
    if (mszFailThrow)
        throw mszFailThrow;
    return true;
}

// The limit applies to a single request, not to the sum of live bytes: with a limit of 64, 64
// passes and 65 is refused. Callers rule out negative sizes first, since the cast would make them
// huge.
bool CHostAllocator::mfOverLimit(int nSize) const
{
    return mnBlockLimit && static_cast<size_t>(nSize) > mnBlockLimit;
}

void CHostAllocator::mfRecordInvalidFree(const void* p)
{
    mInvalidFrees.push_back(SInvalidFree{p, ++mnSerial});
}

// Drops only the record; the memory stays with the caller. The totals are lowered first because
// the erase invalidates It.
void CHostAllocator::mfForget(THostMap<const void*, SBlock>::iterator It)
{
    STagTotals& Totals = It->second.mTag->second;
    --Totals.mnLive;
    Totals.mnBytes -= It->second.mnSize;
    mBlocks.erase(It);
}

void* CHostAllocator::mfNewBlock(int nSize, const char* szTag)
{
    // malloc(0) may return null, so one byte is requested to give the empty block an address of
    // its own; its record still says 0.
    void* p = std::malloc(nSize > 0 ? static_cast<size_t>(nSize) : 1);
    if (!p)
        return nullptr;
    auto Tag = mfTag(szTag);
    ++Tag->second.mnLive;
    Tag->second.mnBytes += static_cast<size_t>(nSize);
    // The serial is advanced before use, so the first one is 1 and a mark of 0 covers every block.
    mBlocks[p] = SBlock{static_cast<size_t>(nSize), Tag, ++mnSerial};
    return p;
}

void* CHostAllocator::mfAlloc(int nSize, const char* szTag)
{
    ++mnCalls;
    if (nSize > mnLargestRequest)
        mnLargestRequest = nSize;
    // The order matters: a negative or oversized request stops here before it counts as a request
    // or uses up an injected failure.
    if (nSize < 0 || mfOverLimit(nSize) || mfInjectFailure())
        return nullptr;
    return mfNewBlock(nSize, szTag);
}

void* CHostAllocator::mfRealloc(void* p, int nSize, const char* szTag)
{
    const bool bZeroBlock = nSize == 0 && meZeroRealloc == eZeroReallocBlock;
    if (!p)
    {
        // mfAlloc counts the call and the size itself, so this path must not do so beforehand.
        if (nSize != 0)
            return mfAlloc(nSize, szTag);
        ++mnCalls;
        return bZeroBlock ? mfNewBlock(0, szTag) : nullptr;
    }
    ++mnCalls;
    if (nSize > mnLargestRequest)
        mnLargestRequest = nSize;
    // Looked up before anything else is decided, so an unknown pointer never reaches std::realloc
    // and uses up no injected failure.
    auto It = mBlocks.find(p);
    if (It == mBlocks.end())
    {
        mfRecordInvalidFree(p);
        return nullptr;
    }
    if (nSize == 0 && !bZeroBlock)
    {
        mfForget(It);
        std::free(p);
        return nullptr;
    }
    // A refusal leaves the old block live, with its record unchanged, and the caller still owns
    // it.
    if (nSize < 0 || mfOverLimit(nSize) || (!bZeroBlock && mfInjectFailure()))
        return nullptr;
    void* pNew = std::realloc(p, nSize > 0 ? static_cast<size_t>(nSize) : 1);
    if (!pNew)
        return nullptr;
    // The address may have changed, so the record is copied, removed and stored under the new key.
    // Tag and serial come from the old record and szTag is ignored here. Growing 10 bytes to 30
    // takes 10 off the tag's total and then adds 30.
    SBlock Block = It->second;
    mfForget(It);
    Block.mnSize = static_cast<size_t>(nSize);
    ++Block.mTag->second.mnLive;
    Block.mTag->second.mnBytes += Block.mnSize;
    mBlocks[pNew] = Block;
    return pNew;
}

// Freeing null counts as a call but not as an invalid free. The record goes before the memory, so
// a second free of the same address finds nothing and is recorded, unless malloc has handed that
// address out again.
void CHostAllocator::mfFree(void* p)
{
    ++mnCalls;
    if (!p)
        return;
    auto It = mBlocks.find(p);
    if (It == mBlocks.end())
    {
        mfRecordInvalidFree(p);
        return;
    }
    mfForget(It);
    std::free(p);
}

int CHostAllocator::mfCheckpoint()
{
    ++mnCheckpoints;
    return 1;
}

int CHostAllocator::mfLiveCount() const { return static_cast<int>(mBlocks.size()); }

int CHostAllocator::mfLiveCount(const char* szTag) const
{
    auto It = mTags.find(THostString(szTag));
    return It == mTags.end() ? 0 : It->second.mnLive;
}

size_t CHostAllocator::mfLiveBytes() const
{
    size_t nBytes = 0;
    for (const auto& Tag : mTags)
        nBytes += Tag.second.mnBytes;
    return nBytes;
}

size_t CHostAllocator::mfLiveBytes(const char* szTag) const
{
    auto It = mTags.find(THostString(szTag));
    return It == mTags.end() ? 0 : It->second.mnBytes;
}

int CHostAllocator::mfCallCount() const { return mnCalls; }
int CHostAllocator::mfCheckpointCount() const { return mnCheckpoints; }
bool CHostAllocator::mfIsLive(const void* p) const { return mBlocks.count(p) != 0; }

// The text belongs to the tag entry, not to the block, so the pointer outlives the block and lasts
// as long as the allocator.
const char* CHostAllocator::mfTagOf(const void* p) const
{
    auto It = mBlocks.find(p);
    return It == mBlocks.end() ? nullptr : It->second.mTag->first.c_str();
}

int CHostAllocator::mfInvalidFreeCount() const { return static_cast<int>(mInvalidFrees.size()); }

int CHostAllocator::mfLargestRequest() const { return mnLargestRequest; }

void CHostAllocator::mfResetLargestRequest() { mnLargestRequest = 0; }

// Returns the last serial given out. The counts below compare with a strict greater-than: after a
// mark of 5 the next block gets 6 and is included.
uint64_t CHostAllocator::mfMark() const { return mnSerial; }

int CHostAllocator::mfLiveSince(uint64_t nMark) const
{
    int nCount = 0;
    for (const auto& Entry : mBlocks)
        if (Entry.second.mnSerial > nMark)
            ++nCount;
    return nCount;
}

int CHostAllocator::mfInvalidFreesSince(uint64_t nMark) const
{
    int nCount = 0;
    for (const SInvalidFree& Free : mInvalidFrees)
        if (Free.mnSerial > nMark)
            ++nCount;
    return nCount;
}

int CHostAllocator::mfReport(FILE* pOut, uint64_t nMark) const
{
    // Blocks in allocation order, then totals per tag of those blocks.
    THostMap<uint64_t, std::pair<const void*, const SBlock*>> Ordered;
    // mBlocks is keyed by address, so the blocks are keyed again by serial to list them in
    // allocation order.
    for (const auto& Entry : mBlocks)
        if (Entry.second.mnSerial > nMark)
            Ordered[Entry.second.mnSerial] = {Entry.first, &Entry.second};

    // Summed afresh, since the totals in mTags also include blocks from before the mark.
    THostMap<THostString, STagTotals> Totals;
    size_t nBytes = 0;
    for (const auto& Entry : Ordered)
    {
        const SBlock& Block = *Entry.second.second;
        fprintf(pOut, "  #%" PRIu64 " %p %zu bytes '%s'\n", Block.mnSerial, Entry.second.first,
                Block.mnSize, Block.mTag->first.c_str());
        STagTotals& Tag = Totals[Block.mTag->first];
        ++Tag.mnLive;
        Tag.mnBytes += Block.mnSize;
        nBytes += Block.mnSize;
    }
    for (const auto& Tag : Totals)
        fprintf(pOut, "  '%s': %d blocks, %zu bytes\n", Tag.first.c_str(), Tag.second.mnLive,
                Tag.second.mnBytes);
    fprintf(pOut, "Live allocations: %zu blocks, %zu bytes\n", Ordered.size(), nBytes);
    int nInvalid = 0;
    for (const SInvalidFree& Free : mInvalidFrees)
        if (Free.mnSerial > nMark)
        {
            fprintf(pOut, "  #%" PRIu64 " free of %p, a pointer not live\n", Free.mnSerial, Free.mp);
            ++nInvalid;
        }
    fprintf(pOut, "Invalid frees: %d\n", nInvalid);
    return static_cast<int>(Ordered.size()) + nInvalid;
}

// Only the pointer szThrow is kept, so the text must stay valid until the failures are used up and
// the thrown text has been handled. A count of 0 or less cancels.
void CHostAllocator::mfFailNext(int nCount, const char* szThrow)
{
    mnFailCount = nCount;
    mszFailThrow = szThrow;
}

// Turns the relative number into an absolute one: after 10 requests, an nRequest of 3 stores 13.
void CHostAllocator::mfFailRequest(int nRequest) { mnFailAtRequest = nRequest > 0 ? mnRequests + nRequest : 0; }
int CHostAllocator::mfRequestCount() const { return mnRequests; }

void CHostAllocator::mfSetZeroRealloc(EZeroRealloc eMode) { meZeroRealloc = eMode; }
EZeroRealloc CHostAllocator::mfZeroRealloc() const { return meZeroRealloc; }

void CHostAllocator::mfSetBlockLimit(size_t nBytes) { mnBlockLimit = nBytes; }
