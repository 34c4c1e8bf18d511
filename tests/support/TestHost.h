// The test host of every test program.
//
// One CHost is made before any other static initialiser of the program runs
// (GoogleTest's test registration included) and is never destroyed; its
// table is saved into gHost, so global new and delete of the test program
// (Core/HostNew.cpp) go through its tracked allocator, as in a driver.
// It is the current host: the table's plain functions reach it.
//
//   TEST(CFoo, Bar)
//   {
//       CLeakCheck Leaks;             // declared first: checked last
//       ... fTestHost().mfVars().mfSet("vid_width", "800"); ...
//   }
//
//   class CFooTest : public CHostTest {};   // reset + leak check per test
//
// Set RD_HOST_ECHO=1 in the environment to echo the console to stderr.
#pragma once

#include <cstdint>

#include <gtest/gtest.h>

#include "host/CHost.h"

CHost& fTestHost();

// Resets the test host between tests (CHost::mfReset), keeping the echo
// that RD_HOST_ECHO asks for.
void fResetTestHost();

// Expects that no block the test host's allocator gave since nMark is still
// live and that no invalid free (a pointer it never gave, or one already
// freed) was made since; prints the allocator's report when either fails.
void fExpectNoLeaksSince(uint64_t nMark, const char* szScope);

// Takes a mark of the test host's allocator; on destruction expects that
// no block allocated since is still live and no invalid free was made since
// (fExpectNoLeaksSince).
class CLeakCheck
{
public:
    CLeakCheck();
    ~CLeakCheck();
    CLeakCheck(const CLeakCheck&) = delete;
    CLeakCheck& operator=(const CLeakCheck&) = delete;

    int mfLeaks() const;         // blocks allocated since the mark and still live
    int mfInvalidFrees() const;  // invalid frees made since the mark
    uint64_t mfMark() const { return mnMark; }

private:
    uint64_t mnMark;
};

// A fixture that resets the test host in SetUp, takes a mark, and expects
// in TearDown that nothing allocated since is live and no invalid free was
// made. Fixture members are
// built before the mark; whatever they allocate later counts as a leak
// unless released by the end of the test body.
class CHostTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    CHost& mfHost() { return fTestHost(); }
    CHostAllocator& mfMemory() { return fTestHost().mfMemory(); }
    CHostConsoleLog& mfConsole() { return fTestHost().mfConsole(); }
    CHostVars& mfVars() { return fTestHost().mfVars(); }

    uint64_t mnMark = 0;
};
