/*
 * Sorts records of any width in place, ascending by the unsigned 32-bit key in their first four
 * bytes. It is a quicksort with its own stack of ranges; ranges of up to SORT_SMALL records go to
 * a selection sort instead. Records with equal keys may change their order.
 */
#include <cstring>

#include "RenderDll/Common/Items/RendItems.h"

namespace
{
// Enough for any int count: going on with the smaller side at least halves the range at each push,
// and 28 halvings bring 2^31 down to 8.
constexpr int SORT_STACK = 30;
constexpr int SORT_SMALL = 8;

inline uint32_t fKeyAt(const char* pItem)
{
    // Copied bytewise because a width that is no multiple of four leaves keys unaligned.
    uint32_t nKey;
    memcpy(&nKey, pItem, sizeof(nKey));
    return nKey;
}

inline void fSwapItems(char* pA, char* pB, int nWidth)
{
    if (pA == pB)
        return;
    for (int i = 0; i < nWidth; ++i)
    {
        char c = pA[i];
        pA[i] = pB[i];
        pB[i] = c;
    }
}

// Moves the largest key to the end, again and again.
void fSortSmall(char* pLo, char* pHi, int nWidth)
{
    // pHi is the last item itself, not one past it.
    while (pHi > pLo)
    {
        char* pMax = pLo;
        for (char* p = pLo + nWidth; p <= pHi; p += nWidth)
            if (fKeyAt(p) > fKeyAt(pMax))
                pMax = p;
        fSwapItems(pMax, pHi, nWidth);
        pHi -= nWidth;
    }
}
}  // namespace

int RendItemCompare(const void* pA, const void* pB)
{
    // Compared rather than subtracted: the difference of two unsigned keys need not fit an int.
    uint32_t nA = static_cast<const SRendItem*>(pA)->mnSortKey;
    uint32_t nB = static_cast<const SRendItem*>(pB)->mnSortKey;
    return nA < nB ? -1 : nA > nB ? 1 : 0;
}

void SortRendItems(void* pBase, int nCount, int nWidth)
{
    if (nCount < 2 || nWidth < int(sizeof(uint32_t)))
        return;
    char* const pItems = static_cast<char*>(pBase);
    auto Item = [pItems, nWidth](int n) { return pItems + n * nWidth; };
    int LoStack[SORT_STACK];
    int HiStack[SORT_STACK];
    int nStack = 0;
    int nLo = 0;
    int nHi = nCount - 1;
    for (;;)
    {
        const int nSize = nHi - nLo + 1;
        if (nSize <= SORT_SMALL)
        {
            fSortSmall(Item(nLo), Item(nHi), nWidth);
        }
        else
        {
            // The middle item as pivot splits sorted input evenly.
            fSwapItems(Item(nLo + nSize / 2), Item(nLo), nWidth);
            const uint32_t nPivot = fKeyAt(Item(nLo));
            int i = nLo;
            int j = nHi + 1;
            for (;;)
            {
                // Both scans pass over keys equal to the pivot, and their bounds keep them inside
                // the range. If all keys are equal, i runs past nHi, j falls to nLo and no side is
                // left to sort.
                do
                    ++i;
                while (i <= nHi && fKeyAt(Item(i)) <= nPivot);
                do
                    --j;
                while (j > nLo && fKeyAt(Item(j)) >= nPivot);
                if (j < i)
                    break;
                fSwapItems(Item(i), Item(j), nWidth);
            }
            // j now stands on the last item not above the pivot, so this swap puts the pivot in
            // its final place. Items between j and i equal it and need no more sorting.
            fSwapItems(Item(nLo), Item(j), nWidth);

            // Push the larger side, go on with the smaller one.
            const bool bLowerSmaller = j - nLo <= nHi - i;
            const int nSmallLo = bLowerSmaller ? nLo : i;
            const int nSmallHi = bLowerSmaller ? j - 1 : nHi;
            const int nLargeLo = bLowerSmaller ? i : nLo;
            const int nLargeHi = bLowerSmaller ? nHi : j - 1;
            // A side of one item or none is already in order.
            if (nLargeLo < nLargeHi)
            {
                LoStack[nStack] = nLargeLo;
                HiStack[nStack] = nLargeHi;
                ++nStack;
            }
            if (nSmallLo < nSmallHi)
            {
                nLo = nSmallLo;
                nHi = nSmallHi;
                continue;
            }
        }
        if (nStack == 0)
            return;
        --nStack;
        nLo = LoStack[nStack];
        nHi = HiStack[nStack];
    }
}
