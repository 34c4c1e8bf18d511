// The registry's index of effector names: the normal ids by the hash of
// their case-folded name, each hash chain in rising id order, so a lookup
// visits only the records whose name may match, in the order a walk of the
// registry meets them; and the ids freed below the normal count.
//
// New ids are queued by mfAdded (their name is written after allocation)
// and hashed at the next mfSync. Entries are checked against the registry
// when read: a slot that no longer holds the record indexed there is
// skipped.
#pragma once

#include <cstdint>

#include "RenderDll/Common/Effectors/EffectorRecord.h"

constexpr int MAX_INDEXED_EFFECTORS = 1535;  // the normal ids

// Lowercase of an ASCII letter, as names are matched; other bytes as they are.
inline char fEfFoldCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

class CEfNameIndex
{
public:
    // Id nId was given a new record: indexed at the next mfSync.
    void mfAdded(int nId);
    // The record of id nId is being freed: out of the index, its slot free.
    void mfRemoved(int nId);
    // Indexes the records added since the last call under their names;
    // ppRecords is the registry.
    void mfSync(SEffector* const* ppRecords);
    // The first id (then the next, -1 at the end) whose record may be named
    // szName, in rising order; the caller compares the names.
    int mfFirst(const char* szName) const;
    int mfNext(int nId) const { return mChain[nId] - 1; }
    // Whether slot nId still holds the record indexed there.
    bool mfCurrent(int nId, SEffector* const* ppRecords) const { return mpIndexed[nId] == ppRecords[nId]; }
    // The highest free id below nLimit, or -1.
    int mfHighestFree(int nLimit, SEffector* const* ppRecords);
    void mfClear();

private:
    static constexpr int NUM_BUCKETS = 4096;
    static constexpr int NUM_FREE_WORDS = (MAX_INDEXED_EFFECTORS + 31) / 32;

    static uint32_t mfHash(const char* szName);
    void mfLink(int nId, uint32_t nHash);
    void mfUnlink(int nId);

    int16_t mBuckets[NUM_BUCKETS] = {};  // first id + 1 of each chain, 0: empty
    int16_t mChain[MAX_INDEXED_EFFECTORS] = {};  // next id + 1 of the chain, 0: end
    uint16_t mBucketOf[MAX_INDEXED_EFFECTORS] = {};
    const SEffector* mpIndexed[MAX_INDEXED_EFFECTORS] = {};  // null: not in a chain
    int16_t mPending[MAX_INDEXED_EFFECTORS] = {};
    bool mbPending[MAX_INDEXED_EFFECTORS] = {};
    int mnPending = 0;
    uint32_t mFree[NUM_FREE_WORDS] = {};  // ids freed since they were last given
};
