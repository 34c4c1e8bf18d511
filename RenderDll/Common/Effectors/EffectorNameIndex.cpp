/*
 * Keeps effector ids in hash chains by folded name, beside a queue of ids still to be hashed and a
 * bitmap of freed ids. Adding an id takes it out of its old chain and queues it; mfSync later
 * reads the record's name and links the id, so a lookup finds a new record only after that call.
 * Links hold id + 1, which leaves 0 as the end mark.
 */
#include "RenderDll/Common/Effectors/EffectorNameIndex.h"

uint32_t CEfNameIndex::mfHash(const char* szName)
{
    uint32_t nHash = 2166136261u;
    for (const char* p = szName; *p; ++p)
        nHash = (nHash ^ static_cast<uint8_t>(fEfFoldCase(*p))) * 16777619u;
    return nHash % NUM_BUCKETS;
}

void CEfNameIndex::mfAdded(int nId)
{
    if (nId < 0 || nId >= MAX_INDEXED_EFFECTORS)
        return;
    mfUnlink(nId);
    mFree[nId / 32] &= ~(1u << (nId % 32));
    if (!mbPending[nId])
    {
        // An id is queued once however often it is added before the next mfSync, so mPending
        // cannot overflow.
        mbPending[nId] = true;
        mPending[mnPending++] = static_cast<int16_t>(nId);
    }
}

void CEfNameIndex::mfRemoved(int nId)
{
    if (nId < 0 || nId >= MAX_INDEXED_EFFECTORS)
        return;
    mfUnlink(nId);
    mFree[nId / 32] |= 1u << (nId % 32);
}

void CEfNameIndex::mfSync(SEffector* const* ppRecords)
{
    for (int i = 0; i < mnPending; ++i)
    {
        const int nId = mPending[i];
        mbPending[nId] = false;
        mfUnlink(nId);
        if (const SEffector* pRecord = ppRecords[nId])
        {
            mpIndexed[nId] = pRecord;
            mfLink(nId, mfHash(pRecord->mszName));
        }
    }
    mnPending = 0;
}

int CEfNameIndex::mfFirst(const char* szName) const { return mBuckets[mfHash(szName)] - 1; }

int CEfNameIndex::mfHighestFree(int nLimit, SEffector* const* ppRecords)
{
    if (nLimit > MAX_INDEXED_EFFECTORS)
        nLimit = MAX_INDEXED_EFFECTORS;
    if (nLimit <= 0)
        return -1;
    for (int w = (nLimit - 1) / 32; w >= 0; --w)
    {
        uint32_t nBits = mFree[w];
        // With nLimit 40 the walk starts at word 1 with nBelow 8, and the mask 0xFF leaves ids 32
        // to 39. A full word skips the mask, since shifting by 32 or more is undefined.
        const int nBelow = nLimit - w * 32;  // ids of this word under the limit
        if (nBelow < 32)
            nBits &= (1u << nBelow) - 1;
        while (nBits)
        {
            const int nBit = 31 - __builtin_clz(nBits);
            const int nId = w * 32 + nBit;
            if (!ppRecords[nId])
                return nId;
            // Filled again without mfAdded: not free.
            mFree[w] &= ~(1u << nBit);
            nBits &= ~(1u << nBit);
        }
    }
    return -1;
}

void CEfNameIndex::mfClear() { *this = CEfNameIndex(); }

void CEfNameIndex::mfLink(int nId, uint32_t nHash)
{
    mBucketOf[nId] = static_cast<uint16_t>(nHash);
    int16_t* pLink = &mBuckets[nHash];
    while (*pLink && *pLink - 1 < nId)
        pLink = &mChain[*pLink - 1];
    mChain[nId] = *pLink;
    *pLink = static_cast<int16_t>(nId + 1);
}

void CEfNameIndex::mfUnlink(int nId)
{
    if (!mpIndexed[nId])
        return;
    // The remembered bucket finds the chain without reading the record, whose name may have
    // changed since it was linked.
    int16_t* pLink = &mBuckets[mBucketOf[nId]];
    while (*pLink && *pLink - 1 != nId)
        pLink = &mChain[*pLink - 1];
    if (*pLink)
        *pLink = mChain[nId];
    mChain[nId] = 0;
    mpIndexed[nId] = nullptr;
}
