// The global allocation operators: everything the program's own code asks
// for goes to the host allocator, and nothing a library it loads asks for.
#include <new>
#include <string>

#include <gtest/gtest-spi.h>

#if defined(RD_FOREIGN_LIBRARY)
#include <dlfcn.h>
#endif

#include "Core/HostNew.h"
#include "Core/HostTable.h"
#include "tests/support/TestHost.h"

namespace
{
int gnConstructed = 0;

struct SCounted
{
    SCounted() { ++gnConstructed; }
    ~SCounted() {}
    int mnData[4];
};

class CHostNewTest : public CHostTest
{
protected:
    void SetUp() override
    {
        CHostTest::SetUp();
        gnConstructed = 0;
    }
};

// A host memory whose every call throws a value that is not a text.
class CThrowingMemory final : public CHostMemory
{
public:
    void* mfAlloc(int, const char*) override { throw 42; }
    void* mfRealloc(void*, int, const char*) override { throw 42; }
    void mfFree(void*) override { throw 42; }
    int mfCheckpoint() override { return 0; }
};

// Runs fCall with gHost.mMemory replaced; nothing else may allocate meanwhile.
template <class TCall>
void fWithMemory(CHostMemory* pMemory, TCall fCall)
{
    CHostMemory* pLive = gHost.mMemory;
    gHost.mMemory = pMemory;
    try
    {
        fCall();
    }
    catch (...)
    {
        gHost.mMemory = pLive;
        throw;
    }
    gHost.mMemory = pLive;
}
}  // namespace

TEST_F(CHostNewTest, SizeZeroGivesNullWithoutAHostCall)
{
    int nCalls = mfMemory().mfCallCount();
    EXPECT_EQ(::operator new(0), nullptr);
    EXPECT_EQ(::operator new[](0), nullptr);
    EXPECT_EQ(::operator new(0, "HashMapHash"), nullptr);
    EXPECT_EQ(mfMemory().mfCallCount(), nCalls);
}

TEST_F(CHostNewTest, DeleteOfNullMakesNoHostCall)
{
    int nCalls = mfMemory().mfCallCount();
    ::operator delete(nullptr);
    ::operator delete[](nullptr);
    ::operator delete(nullptr, sizeof(int));
    EXPECT_EQ(mfMemory().mfCallCount(), nCalls);
}

TEST_F(CHostNewTest, AllocationsReachTheHostWithTheirTag)
{
    void* pPlain = ::operator new(24);
    void* pArray = ::operator new[](40);
    void* pTagged = ::operator new(16, "HashMapHash");
    EXPECT_STREQ(mfMemory().mfTagOf(pPlain), "new");
    EXPECT_STREQ(mfMemory().mfTagOf(pArray), "new");
    EXPECT_STREQ(mfMemory().mfTagOf(pTagged), "HashMapHash");
    EXPECT_EQ(mfMemory().mfLiveBytes("HashMapHash"), 16u);
    ::operator delete(pPlain);
    ::operator delete[](pArray);
    ::operator delete(pTagged);
    EXPECT_FALSE(mfMemory().mfIsLive(pTagged));
}

TEST_F(CHostNewTest, FailedAllocationYieldsNullAndRunsNoConstructor)
{
    mfMemory().mfFailNext(1);
    SCounted* pOne = new SCounted;
    EXPECT_EQ(pOne, nullptr);
    mfMemory().mfFailNext(1);
    SCounted* pMany = new SCounted[3];
    EXPECT_EQ(pMany, nullptr);
    EXPECT_EQ(gnConstructed, 0);

    SCounted* pBuilt = new SCounted[2];
    ASSERT_NE(pBuilt, nullptr);
    EXPECT_EQ(gnConstructed, 2);
    delete[] pBuilt;
}

TEST_F(CHostNewTest, ThrownTextPassesUnchangedWithoutTrace)
{
    static const char kText[] = "host out of memory";
    mfMemory().mfFailNext(1, kText);
    const char* szCaught = nullptr;
    try
    {
        void* p = ::operator new(8);
        ::operator delete(p);
    }
    catch (const char* szText)
    {
        szCaught = szText;
    }
    EXPECT_EQ(szCaught, kText);
    EXPECT_EQ(mfConsole().mfCount(eConsoleTrace), 0);
}

TEST_F(CHostNewTest, OtherExceptionsAreTracedAsNewAndPassOn)
{
    CThrowingMemory Throwing;
    int nCaught = 0;
    fWithMemory(&Throwing, [&] {
        try
        {
            ::operator new(8, "malloc");
        }
        catch (int nValue)
        {
            nCaught = nValue;
        }
    });
    EXPECT_EQ(nCaught, 42);
    ASSERT_EQ(mfConsole().mfTexts(eConsoleTrace).size(), 1u);
    EXPECT_EQ(mfConsole().mfTexts(eConsoleTrace)[0], "new");
}

TEST_F(CHostNewTest, AFailingReleaseIsTracedAsDeleteAndStops)
{
    CThrowingMemory Throwing;
    int nProbe = 0;
    // Read through a volatile so the compiler does not flag the deliberate bad free.
    int* volatile pProbe = &nProbe;
    fWithMemory(&Throwing, [&] {
        ::operator delete(pProbe);
        ::operator delete[](pProbe);
    });
    EXPECT_EQ(mfConsole().mfCount(eConsoleTrace), 2);
    EXPECT_TRUE(mfConsole().mfContains(eConsoleTrace, "delete"));
}

namespace
{
void* gpKeptPastTheCheck = nullptr;
}  // namespace

// No fixture leak check: GoogleTest keeps a record per thread from the first
// failure it catches on.
TEST(HostNew, ABlockKeptPastTheLeakCheckFailsItAndIsReportedWithItsTag)
{
    testing::internal::CaptureStdout();
    EXPECT_NONFATAL_FAILURE(
        {
            CLeakCheck Leaks;
            gpKeptPastTheCheck = ::operator new(24, "HashMapHash");
        },
        "still live");
    const std::string Report = testing::internal::GetCapturedStdout();
    ::operator delete(gpKeptPastTheCheck);
    EXPECT_NE(Report.find("'HashMapHash': 1 blocks, 24 bytes"), std::string::npos) << Report;
}

#if defined(RD_FOREIGN_LIBRARY)
// Mesa, its shader compiler and the shared C++ run-time they bring allocate
// for themselves, at any draw; the test library stands in for them.
TEST_F(CHostNewTest, ALoadedLibraryAllocatesThroughItsOwnRunTime)
{
    void* hLibrary = dlopen(RD_FOREIGN_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(hLibrary, nullptr) << dlerror();
    auto pfKeep = reinterpret_cast<void (*)(const char*)>(dlsym(hLibrary, "fForeignKeep"));
    auto pfRelease = reinterpret_cast<void (*)()>(dlsym(hLibrary, "fForeignRelease"));
    ASSERT_TRUE(pfKeep && pfRelease);

    const int nCalls = mfMemory().mfCallCount();
    pfKeep("a text too long for the string's own buffer");
    EXPECT_EQ(mfMemory().mfCallCount(), nCalls) << "the library's blocks were taken from the host";
    pfRelease();
    EXPECT_EQ(mfMemory().mfCallCount(), nCalls) << "the library's blocks were given to the host";
    dlclose(hLibrary);
}
#endif
