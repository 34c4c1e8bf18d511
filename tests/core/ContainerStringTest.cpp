// TString: construction, assignment (also from its own buffer) and reading.
#include <cstring>

#include "Shared/TCommon.h"
#include "tests/core/ContainerTest.h"

namespace
{
using ContainerStringTest = ContainerTest;
}  // namespace

// ArrayNum counts the terminating NUL, so "renderer" gives 8 + 1 = 9. An empty or null text is
// stored as 0 elements, not as a lone NUL, and reading it still yields "".
TEST_P(ContainerStringTest, TextsHoldTheirNulAndNoSlack)
{
    struct SCase
    {
        const char* mszText;
        int mnNum;
    };
    const SCase Cases[] = {{"", 0}, {nullptr, 0}, {"a", 2}, {"renderer", 9}};
    for (const SCase& Case : Cases)
    {
        TString Name(Case.mszText);
        EXPECT_EQ(Name.ArrayNum, Case.mnNum);
        EXPECT_EQ(Name.ArrayMax, Case.mnNum);
        EXPECT_EQ(Name.Num(), Case.mnNum);
        EXPECT_STREQ(*Name, Case.mszText ? Case.mszText : "");
        if (Case.mnNum)
        {
            EXPECT_STREQ(mMemory.mfTagOf(Name.Data), "TArray");
        }
        else
        {
            mfExpectEmptyMemory(Name.Data);
        }
    }
    // Each string has been destroyed by now, so even the size-0 blocks of the empty ones must be
    // back with the host.
    EXPECT_EQ(mfLeaked(), 0);
}

// Three ways to be empty: built from "", never assigned, and emptied after holding text. Reading
// any of them gives the same address, not just equal text.
TEST_P(ContainerStringTest, EmptyStringsShareOneConstantText)
{
    TString First("");
    TString Second;
    TString Third("x");
    Third = "";
    EXPECT_EQ(*First, *Second);
    EXPECT_EQ(*First, *Third);
    EXPECT_EQ(Third.ArrayNum, 0);
    // Element 0 of an empty string is its end address and passes the assert.
    EXPECT_EQ(First(0), First.Data);
    mfExpectEmptyMemory(First.Data);
    EXPECT_EQ(Second.Data, nullptr) << "a string never assigned holds nothing";
    mfExpectEmptyMemory(Third.Data);
    EXPECT_EQ(mfFatalCount(), 0);
    // First and Third each went through a reallocation to size 0, so each holds a block when the
    // host answers with one. Second never asked for memory.
    EXPECT_EQ(mfLeaked(), mfEmptyBlocks(2));
}

// Growing, shrinking, emptying and equal texts go through both assignment operators; mbFromString
// chooses the one taking a TString.
TEST_P(ContainerStringTest, AssignmentsSetTheExactSize)
{
    struct SCase
    {
        const char* mszBefore;
        const char* mszAssigned;
        bool mbFromString;
    };
    const SCase Cases[] = {
        {"", "texture", false},   {"a long name", "b", false}, {"abc", "", false},
        {"", "texture", true},    {"a long name", "b", true},  {"abc", "", true},
        {"same", "same", true},
    };
    for (const SCase& Case : Cases)
    {
        TString Name(Case.mszBefore);
        TString Source(Case.mszAssigned);
        if (Case.mbFromString)
            Name = Source;
        else
            Name = Case.mszAssigned;
        // "texture" needs 7 + 1 = 8 elements, while an empty text needs 0.
        int nExpected = *Case.mszAssigned ? static_cast<int>(strlen(Case.mszAssigned)) + 1 : 0;
        EXPECT_STREQ(*Name, Case.mszAssigned);
        EXPECT_EQ(Name.ArrayNum, nExpected);
        EXPECT_EQ(Name.ArrayMax, nExpected);
        if (nExpected)
        {
            // Both hold text here, so differing addresses show a copy of its own. Empty strings
            // are left out, as both may hold null.
            EXPECT_NE(Name.Data, Source.Data);
        }
    }
    EXPECT_EQ(mfLeaked(), 0);
}

// The source text lies inside the buffer that the assignment resizes, so it must be taken before
// that buffer shrinks or goes. "textures/wall" has 13 characters and a NUL; from offset 9 remain 4
// + 1 = 5 elements.
TEST_P(ContainerStringTest, AssignmentFromItsOwnBuffer)
{
    struct SCase
    {
        int mnOffset;  // into "textures/wall"
        const char* mszAfter;
        int mnMaxAfter;
    };
    const SCase Cases[] = {
        {0, "textures/wall", 14},  // its own text: nothing changes
        {9, "wall", 5},
        {1, "extures/wall", 13},
        {13, "", 0},  // the NUL: an empty string
    };
    for (const SCase& Case : Cases)
    {
        TString Name("textures/wall");
        int nCalls = mMemory.mfCallCount();
        Name = *Name + Case.mnOffset;
        EXPECT_STREQ(*Name, Case.mszAfter) << Case.mnOffset;
        EXPECT_EQ(Name.ArrayMax, Case.mnMaxAfter);
        EXPECT_EQ(Name.ArrayNum, Case.mnMaxAfter);
        if (Case.mnOffset == 0)
        {
            // Assigning a string its own start must return early, without a single call to the
            // allocator.
            EXPECT_EQ(mMemory.mfCallCount(), nCalls);
        }
    }
    TString Name("kept");
    TString& rSame = Name;
    Name = rSame;
    EXPECT_STREQ(*Name, "kept");
    EXPECT_EQ(mMemory.mfInvalidFreesSince(mnMark), 0);
    // The names of the loop are gone; the one block left belongs to "kept", which is still in
    // scope.
    EXPECT_EQ(mfLeaked(), 1);
}

TEST_P(ContainerStringTest, CopiesOwnTheirText)
{
    TString* pOriginal = new TString("effector");
    TString Copy(*pOriginal);
    // The original goes first, so a copy that merely shared its buffer would now point to freed
    // memory.
    delete pOriginal;
    EXPECT_STREQ(*Copy, "effector");
    // Braces are needed: with parentheses this line would declare a function.
    TString EmptyCopy{TString()};
    EXPECT_EQ(EmptyCopy.ArrayNum, 0);
}

INSTANTIATE_TEST_SUITE_P(ZeroRealloc, ContainerStringTest, fBothZeroReallocs(), fZeroReallocName);
