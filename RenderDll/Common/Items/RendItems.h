// Render items: one per visible piece of geometry, each naming its element
// and a 32-bit sort key. Sorting by the key as an unsigned number orders by
// sort class, then object, then effector, then fog volume, then lit after
// unlit. Key fields from the most significant bit:
//   31-28 sort class, 27-18 object index (1023: none), 17-7 effector id,
//   6-1 fog volume (0: none), 0 lit by dynamic lights.
#pragma once

#include <cstdint>

#include "RenderDll/Common/Render/RenderDecls.h"


constexpr int MAX_REND_ITEMS = 0x10000;
constexpr int REND_ITEM_NO_OBJECT = 1023;

constexpr int RIK_SORT_SHIFT = 28;
constexpr int RIK_OBJECT_SHIFT = 18;
constexpr int RIK_EFFECTOR_SHIFT = 7;
constexpr int RIK_FOG_SHIFT = 1;
constexpr uint32_t RIK_OBJECT_MASK = 0x3FF;
constexpr uint32_t RIK_EFFECTOR_MASK = 0x7FF;
constexpr uint32_t RIK_FOG_MASK = 0x3F;

struct SRendItem
{
    uint32_t mnSortKey;
    CRendElement* mpElement;
};

static_assert(sizeof(SRendItem) == 8);

extern SRendItem gRendItems[MAX_REND_ITEMS];
extern int gNumRendItems;

// The key of an item. Callers give values within the field widths (an
// object index of -1 means no object); the fog volume alone is cut to its
// six bits, since it counts the volumes of a world file, which may hold more
// than the field can name, and must not reach the effector id.
inline uint32_t fRendItemKey(int nSort, int nObject, int nEffectorId, int nFog, int nLit)
{
    if (nObject < 0)
        nObject = REND_ITEM_NO_OBJECT;
    return (uint32_t(nSort) << RIK_SORT_SHIFT) | (uint32_t(nObject) << RIK_OBJECT_SHIFT) |
           (uint32_t(nEffectorId) << RIK_EFFECTOR_SHIFT) |
           ((uint32_t(nFog) & RIK_FOG_MASK) << RIK_FOG_SHIFT) | uint32_t(nLit);
}

inline int fRendItemEffectorId(uint32_t nKey)
{
    return int((nKey >> RIK_EFFECTOR_SHIFT) & RIK_EFFECTOR_MASK);
}

// Appends an item with a ready key; dropped silently when the list is full.
// Gives 1 when appended.
int fAppendRendItem(uint32_t nKey, CRendElement* pElement);

// Appends one item of the element with the effector's sort class and id.
// Object -1 means no object. Dropped when the list is full.
void AddRenderItem(CRendElement* pElement, int nObject, SEffector* pEffector, int nFog,
                   int nLit);

// Sorts ascending by key in place: quicksort with a fixed stack of 30
// pending ranges, ranges of 8 items or fewer by selection. nWidth is the
// byte size of one item (8 for SRendItem); the key is its first word.
void SortRendItems(void* pBase, int nCount, int nWidth);

// -1, 0 or 1 comparing two items' keys as unsigned numbers (for qsort).
int RendItemCompare(const void* pA, const void* pB);
