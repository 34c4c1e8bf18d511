// Every container gives all its memory back to the host allocator.
#include <cstdint>

#include "Shared/TArray.h"
#include "Shared/TCommon.h"
#include "tests/core/ContainerTest.h"

namespace
{
using ContainerLifetimeTest = ContainerTest;

// Each element owns two strings, so a container that frees its block without destroying its
// elements shows up as leaked text.
struct SDeviceRecord
{
    TString mName;
    TString mDescription;
    int mnFlags;
};
}  // namespace

TEST_P(ContainerLifetimeTest, GrowEmptyAndFreeLeaveNothingLive)
{
    {
        TArray<uint32_t> Table;
        for (uint32_t i = 0; i < 500; ++i)
            Table.AddElem(i);
        Table.mnUse = 10;
        // Cuts the block down to the ten elements in use, so the later Free gets a block that was
        // reallocated both up and down.
        Table.Shrink();
        Table.Free();

        TUArray<int> Values;
        for (int i = 0; i < 500; ++i)
            Values.AddItem(i);
        Values.Remove(0, 250);
        Values.Empty(16);
        Values.Add(40);

        TUArray<SDeviceRecord> Devices;
        for (int i = 0; i < 50; ++i)
        {
            SDeviceRecord* pDevice = new (Devices) SDeviceRecord{"device", "description", i};
            // Replaces a text the element already owns, whose old memory must not be lost.
            pDevice->mName = *pDevice->mDescription;
        }
        Devices.Remove(10, 20);
        Devices.Empty(8);
        new (Devices) SDeviceRecord{"last", "", 0};

        TString Name("renderer");
        Name = "a longer renderer name";
        Name = Name(2);

        TMap<uint32_t, uint32_t> Pool;
        for (uint32_t i = 0; i < 200; ++i)
            Pool.Set(i * 16, i);
        Pool.Empty();
        Pool.Set(1, 1);
        // Shows that the counter does see these containers, so the zero after the scope means
        // something.
        EXPECT_GT(mfLeaked(), 0);
    }
    EXPECT_EQ(mfLeaked(), 0);
    // Catches the opposite error, such as Table being freed a second time after its explicit Free.
    EXPECT_EQ(mMemory.mfInvalidFreesSince(mnMark), 0);
    EXPECT_EQ(mfFatalCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(ZeroRealloc, ContainerLifetimeTest, fBothZeroReallocs(), fZeroReallocName);
