#include "tests/support/TestHost.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "Core/HostTable.h"

namespace
{
bool fEchoWanted()
{
    const char* szEcho = getenv("RD_HOST_ECHO");
    return szEcho && *szEcho && *szEcho != '0';
}

// Static storage for the host: it is built in place and never destroyed,
// so it outlives every global destructor that frees through gHost.
struct STestHostStorage
{
    STestHostStorage()
    {
        CHost* pHost = new (mStorage) CHost(".");
        pHost->mfMakeCurrent();
        pHost->mfConsole().mfSetEcho(fEchoWanted());
        fHostTableSave(&pHost->mfTable());
    }
    CHost& mfHost() { return *std::launder(reinterpret_cast<CHost*>(mStorage)); }

    alignas(CHost) unsigned char mStorage[sizeof(CHost)];
};

__attribute__((init_priority(101))) STestHostStorage gTestHostStorage;
}  // namespace

CHost& fTestHost() { return gTestHostStorage.mfHost(); }

void fResetTestHost()
{
    CHost& Host = fTestHost();
    Host.mfMakeCurrent();
    Host.mfReset();
    Host.mfConsole().mfSetEcho(fEchoWanted());
}

void fExpectNoLeaksSince(uint64_t nMark, const char* szScope)
{
    // The report comes first: a failing expectation allocates too.
    CHostAllocator& Memory = fTestHost().mfMemory();
    const int nLeaks = Memory.mfLiveSince(nMark);
    const int nInvalidFrees = Memory.mfInvalidFreesSince(nMark);
    if (nLeaks || nInvalidFrees)
        Memory.mfReport(stdout, nMark);
    EXPECT_EQ(nLeaks, 0) << "blocks allocated in this " << szScope << " are still live";
    EXPECT_EQ(nInvalidFrees, 0) << "this " << szScope
                                << " made invalid frees (pointers the host never gave or already took back)";
}

CLeakCheck::CLeakCheck() : mnMark(fTestHost().mfMemory().mfMark()) {}

CLeakCheck::~CLeakCheck() { fExpectNoLeaksSince(mnMark, "scope"); }

int CLeakCheck::mfLeaks() const { return fTestHost().mfMemory().mfLiveSince(mnMark); }

int CLeakCheck::mfInvalidFrees() const { return fTestHost().mfMemory().mfInvalidFreesSince(mnMark); }

void CHostTest::SetUp()
{
    fResetTestHost();
    mnMark = fTestHost().mfMemory().mfMark();
}

void CHostTest::TearDown() { fExpectNoLeaksSince(mnMark, "test"); }

// The test programs' main lives here, beside the host, so that linking any
// test program pulls the host in with it.
int main(int nArgs, char** pszArgs)
{
    fTestHost();
    ::testing::InitGoogleTest(&nArgs, pszArgs);
    // GoogleTest keeps the trace stack it allocates on first use; take that
    // allocation now so no test's leak check counts it.
    {
        SCOPED_TRACE("");
    }
    return RUN_ALL_TESTS();
}
