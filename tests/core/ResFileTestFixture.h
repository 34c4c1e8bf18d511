// Shared fixture of the resource-pack tests: a temp folder, an empty cache
// with a counting clock, and sample data.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "Core/ResFile.h"
#include "Core/ZipArchive.h"
#include "tests/support/TestHost.h"
#include "tools/packs/PackFolder.h"
#include "tools/packs/ZpckWriter.h"

inline float& fResTestClockValue()
{
    static float fNow = 0.0f;
    return fNow;
}

// Every reading is one second later than the last.
inline float fResTestClock() { return fResTestClockValue() += 1.0f; }

inline TPackBytes fResPattern(size_t nSize, uint32_t nSeed)
{
    TPackBytes Bytes(nSize);
    for (size_t i = 0; i < nSize; ++i)
    {
        nSeed = nSeed * 1103515245u + 12345u;
        Bytes[i] = static_cast<uint8_t>(nSeed >> 16);
    }
    return Bytes;
}

inline TPackBytes fResText(size_t nSize)
{
    static const char szWords[] = "surface lightmap brush leaf portal ";
    TPackBytes Bytes(nSize);
    for (size_t i = 0; i < nSize; ++i)
        Bytes[i] = static_cast<uint8_t>(szWords[(i * 7 / 5) % (sizeof(szWords) - 1)]);
    return Bytes;
}

inline std::string fResError(const CResFile& File)
{
    const char* szError = File.mfGetError();
    return szError ? szError : "";
}

class CResFileTest : public CHostTest
{
protected:
    void SetUp() override
    {
        // GoogleTest keeps its trace stack once made: make it before the mark.
        SCOPED_TRACE("");
        fResCacheEmptyAll();
        fResTestClockValue() = 0.0f;
        gpfResClock = fResTestClock;
        CHostTest::SetUp();
    }

    void TearDown() override
    {
        fResCacheEmptyAll();
        fCloseDataPack();
        gpfResClock = fResClockTsc;
        CHostTest::TearDown();
    }

    CPackFolder mFolder;
};
