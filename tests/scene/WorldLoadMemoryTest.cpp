// A world load that the host leaves without memory, each of its allocations
// refused in turn (the pack's directory and entries, stored and packed, the
// records, the names, the elements): the load stops with a report of no
// memory, or goes on where the loader can do without, and never reports
// damaged data; nothing of it stays live.
#include <string>

#include "tests/scene/WorldLoadTestFixture.h"

namespace
{
class CWorldLoadMemoryTest : public CWorldLoadTest
{
protected:
    void SetUp() override
    {
        CWorldLoadTest::SetUp();
        mfStartEffectors();
    }

    // The fatal reports of the console that are not about memory.
    std::string mfOtherFatals() const
    {
        std::string Texts;
        for (const SConsoleEntry& Entry : fTestHost().mfConsole().mfEntries())
        {
            const THostString& Text = Entry.mText;
            if (Entry.meKind == eConsoleFatal && Text.find("no memory") == THostString::npos &&
                Text.find("Can't allocate") == THostString::npos)
                Texts += std::string(Text.c_str()) + "\n";
        }
        return Texts;
    }
};
}  // namespace

TEST_F(CWorldLoadMemoryTest, EveryRefusedAllocationReportsNoMemoryAndNeverDamagedData)
{
    SBoxRoomDesc Room;
    Room.mFogEffector = "fog/mist";
    for (const bool bPacked : {false, true})
    {
        SCOPED_TRACE(bPacked ? "packed entries" : "stored entries");
        mfWriteWorld("room.zlv", fWorldBoxRoom(Room), bPacked);
        CModel::mfClearAll();
        const int nBefore = mfMemory().mfRequestCount();
        ASSERT_EQ(mfLoad("room.zlv")->mbLoaded, 1);
        const int nRequests = mfMemory().mfRequestCount() - nBefore;
        for (int n = 1; n <= nRequests; ++n)
        {
            CModel::mfClearAll();
            mfConsole().mfClear();
            mfMemory().mfFailRequest(n);
            const CModelBsp* pWorld = mfLoad("room.zlv");
            mfMemory().mfFailRequest(0);
            EXPECT_EQ(mfOtherFatals(), "") << "request " << n;
            // No world: the registry had no memory for the model itself.
            if (pWorld && !pWorld->mbLoaded)
            {
                EXPECT_GT(mfConsole().mfCount(eConsoleFatal), 0) << "request " << n << ": a silent stop";
            }
        }
    }
}
