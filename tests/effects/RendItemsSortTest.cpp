// The render-item key, the in-place sort against std::sort, and the
// comparison handed to the C run time's quicksort.
#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "RenderDll/Common/Items/RendItems.h"

namespace
{
// Stands in for an element's address and is compared but not followed. Each number gives a
// different value, so a test can tell which item ended up where.
CRendElement* fTag(int n) { return reinterpret_cast<CRendElement*>(uintptr_t(n + 1) * 16); }

struct SKeyCase
{
    const char* mszName;
    int mnSort, mnObject, mnEffector, mnFog, mnLit;
    uint32_t mnKey;
};

// From the top, the key holds 4 bits of sort class, 10 of object, 11 of effector, 6 of fog and 1
// for lit. Class 3 with effector 4 and fog 65 gives fog 1, as 65 cut to six bits is 1.
const SKeyCase kKeyCases[] = {
    {"fields in place", 3, 5, 0x123, 9, 1, (3u << 28) | (5u << 18) | (0x123u << 7) | (9u << 1) | 1u},
    {"no object", 1, -1, 0, 0, 0, (1u << 28) | (1023u << 18)},
    {"widest values", 15, 1023, 2047, 63, 1, 0xFFFFFFFFu},
    // A world may hold more fog volumes than the field names: the number is
    // cut to its six bits and never reaches the effector id.
    {"fog volume 64", 3, 0, 4, 64, 0, (3u << 28) | (4u << 7)},
    {"fog volume 65", 3, 0, 4, 65, 1, (3u << 28) | (4u << 7) | (1u << 1) | 1u},
};
}  // namespace

TEST(RendItemKey, PacksEachFieldWithinItsWidth)
{
    for (const SKeyCase& Case : kKeyCases)
    {
        SCOPED_TRACE(Case.mszName);
        const uint32_t nKey =
            fRendItemKey(Case.mnSort, Case.mnObject, Case.mnEffector, Case.mnFog, Case.mnLit);
        EXPECT_EQ(nKey, Case.mnKey);
        // The id is read back from the key alone, which fails if a wide fog number spills into bit
        // 7.
        EXPECT_EQ(fRendItemEffectorId(nKey), int((Case.mnKey >> 7) & 0x7FF));
    }
}

TEST(RendItemKey, ObjectMinusOneSortsAfterRealObjectsOfItsClass)
{
    // Object -1 is packed as 1023. The second item fills every field below object 1022, so its key
    // is exactly one less than the first item's: the closest two items can come without changing
    // places.
    SRendItem Items[] = {
        {fRendItemKey(3, -1, 0, 0, 0), fTag(0)},
        {fRendItemKey(3, 1022, 2047, 63, 1), fTag(1)},
        {fRendItemKey(3, 0, 5, 0, 0), fTag(2)},
        {fRendItemKey(4, 0, 0, 0, 0), fTag(3)},
        {fRendItemKey(2, -1, 0, 0, 0), fTag(4)},
    };
    SortRendItems(Items, 5, sizeof(SRendItem));
    const CRendElement* Expected[] = {fTag(4), fTag(2), fTag(1), fTag(0), fTag(3)};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Items[i].mpElement, Expected[i]) << "position " << i;
}

TEST(RendItemCompare, ComparesKeysAsUnsigned)
{
    const SRendItem Low = {1u, nullptr};
    // The top bit is set, as for any sort class of 8 or more. A signed comparison would see a
    // negative number and put this key first.
    const SRendItem High = {0x80000000u, nullptr};
    EXPECT_EQ(RendItemCompare(&Low, &High), -1);
    EXPECT_EQ(RendItemCompare(&High, &Low), 1);
    EXPECT_EQ(RendItemCompare(&High, &High), 0);
}

namespace
{
struct SSortCase
{
    const char* mszName;
    int mnCount;
    // A small range forces repeated keys: 3 leaves just 0, 1 and 2 for a hundred items, and 1
    // makes every key 0.
    uint32_t mnKeyRange;  // keys drawn from 0 .. range - 1; 0: the whole word
    int mnOrder;          // 0 random, 1 ascending, -1 descending
};

const SSortCase kSortCases[] = {
    {"empty", 0, 0, 0},
    {"one", 1, 0, 0},
    {"two", 2, 0, 0},
    {"three", 3, 0, 0},
    {"eight (selection only)", 8, 0, 0},
    {"nine (one partition)", 9, 0, 0},
    {"seventeen", 17, 0, 0},
    {"hundred, few keys", 100, 3, 0},
    {"thousand", 1000, 0, 0},
    {"thousand, all equal", 1000, 1, 0},
    {"thousand ascending", 1000, 0, 1},
    {"thousand descending", 1000, 0, -1},
    {"full list", 65536, 0, 0},
    {"full list descending", 65536, 0, -1},
};

std::vector<SRendItem> fMakeItems(const SSortCase& Case, std::mt19937& Random)
{
    std::vector<SRendItem> Items(size_t(Case.mnCount));
    for (int i = 0; i < Case.mnCount; ++i)
    {
        const uint32_t nKey = Case.mnKeyRange ? Random() % Case.mnKeyRange : uint32_t(Random());
        // The tag is given before any ordering, so it stays with its key through the sorts below.
        Items[size_t(i)] = {nKey, fTag(i)};
    }
    // The descending case sorts through reverse iterators with this same comparison, which leaves
    // the largest key at the front.
    auto Less = [](const SRendItem& A, const SRendItem& B) { return A.mnSortKey < B.mnSortKey; };
    if (Case.mnOrder > 0)
        std::sort(Items.begin(), Items.end(), Less);
    else if (Case.mnOrder < 0)
        std::sort(Items.rbegin(), Items.rend(), Less);
    return Items;
}

// Items with equal keys may come out in any order, so their elements can't be compared place by
// place. Sorting the pairs by key and address makes both sides comparable as sets.
std::vector<std::pair<uint32_t, CRendElement*>> fPairs(const std::vector<SRendItem>& Items)
{
    std::vector<std::pair<uint32_t, CRendElement*>> Pairs;
    for (const SRendItem& Item : Items)
        Pairs.emplace_back(Item.mnSortKey, Item.mpElement);
    std::sort(Pairs.begin(), Pairs.end());
    return Pairs;
}
}  // namespace

TEST(SortRendItems, MatchesStdSortAndKeepsEveryItem)
{
    // The fixed seed gives the same keys on every run. All cases draw from the one generator, so a
    // row added in the middle of the table changes the keys of those after it.
    std::mt19937 Random(1234);
    for (const SSortCase& Case : kSortCases)
    {
        SCOPED_TRACE(Case.mszName);
        std::vector<SRendItem> Items = fMakeItems(Case, Random);
        std::vector<uint32_t> Expected;
        for (const SRendItem& Item : Items)
            Expected.push_back(Item.mnSortKey);
        std::sort(Expected.begin(), Expected.end());
        const auto PairsBefore = fPairs(Items);

        SortRendItems(Items.data(), Case.mnCount, sizeof(SRendItem));

        std::vector<uint32_t> Keys;
        for (const SRendItem& Item : Items)
            Keys.push_back(Item.mnSortKey);
        // The keys alone would not notice two elements that changed places, so the pairs are
        // compared as well.
        EXPECT_EQ(Keys, Expected);
        EXPECT_EQ(fPairs(Items), PairsBefore) << "an item was lost or split from its element";
    }
}

TEST(SortRendItems, HonoursTheItemWidthAndIgnoresBadArguments)
{
    struct SWideItem
    {
        // The key stands first in the item, as in SRendItem, and the sort is told just the width
        // of the rest.
        uint32_t mnKey;
        uint32_t mnPayload[2];
    };
    std::vector<SWideItem> Items;
    for (uint32_t i = 0; i < 50; ++i)
        Items.push_back({(i * 37u) % 50u, {i, ~i}});
    SortRendItems(Items.data(), 50, sizeof(SWideItem));
    for (uint32_t i = 0; i < 50; ++i)
    {
        EXPECT_EQ(Items[i].mnKey, i);
        // The second payload word is the inverse of the first, so an item moved only in part is
        // caught here. The next check ties the payload to its key.
        EXPECT_EQ(Items[i].mnPayload[1], ~Items[i].mnPayload[0]);
        EXPECT_EQ((Items[i].mnPayload[0] * 37u) % 50u, i);
    }

    // The pair starts out of order, so a call that sorted it in spite of a zero width or a
    // negative count would put key 1 first.
    SRendItem Two[] = {{2u, fTag(0)}, {1u, fTag(1)}};
    SortRendItems(Two, 2, 0);
    SortRendItems(Two, -5, sizeof(SRendItem));
    EXPECT_EQ(Two[0].mnSortKey, 2u);
}
