// The Direct3D backend's fillers converting a 256 x 256 level into a locked
// surface of their format (a dirty level: converted, not copied from the
// kept conversion), against a memcpy of the level's source bytes.
#include <cstring>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "RenderDll/Corvane_dll/D3DFillers.h"
#include "RenderDll/Corvane_dll/D3DTexRecords.h"
#include "bench/BenchHost.h"

namespace
{
constexpr int kSide = 256;

struct SFillerCase
{
    const char* mszName;
    int mnFormat;
    // Bytes of one texel in the locked surface, which sets both its size and its row pitch.
    int mnDestBytes;
};

const SFillerCase kFillers[] = {
    {"filler 8888", PF_8888, 4},         {"filler 1555", PF_1555, 2},
    {"filler 4444", PF_4444, 2},         {"filler 0555", PF_0555, 2},
    {"filler 0565", PF_0565, 2},         {"filler bump U8V8", PF_BumpU8V8, 2},
    {"filler bump U5V5L6", PF_BumpU5V5L6, 2},
};

// Bump formats read a source of one byte a texel, the others four. The level set-up and the choice
// of floor both rely on this test, so a new bump format has to be added here.
bool fIsBump(int nFormat) { return nFormat == PF_BumpU8V8 || nFormat == PF_BumpU5V5L6; }

void fFill(benchmark::State& State, SFillerCase Case)
{
    SPixelFormat Format = {};
    std::unique_ptr<STexFiller> pFiller(fD3DNewFiller(Case.mnFormat, &Format));
    STexPicD3D* pTex = new STexPicD3D();
    const bool bBump = fIsBump(Case.mnFormat);
    // A bump level goes into the separate mMips8 list. The pattern below takes its length from the
    // level's own byte count, so the copy fills it exactly.
    SMipmap* pLevel = fD3DAppendLevel(bBump ? pTex->mMips8 : pTex->mMips, kSide, kSide, bBump ? 1 : 4);
    const std::vector<uint8_t> Pattern = fBenchPattern(pLevel->mData.mnUse, 11);
    memcpy(pLevel->mData.mpData, Pattern.data(), Pattern.size());
    std::vector<uint8_t> Surface(static_cast<size_t>(kSide) * kSide * Case.mnDestBytes);
    // Rows are packed without padding: the pitch is 256 x 4 = 1024 bytes for 8888 and 512 for the
    // two-byte formats.
    const SLockedMip Mip{Surface.data(), kSide * Case.mnDestBytes, pTex, 0, 0, 1, kSide, kSide};
    for (auto _ : State)
    {
        pFiller->UploadMipmap(nullptr, nullptr, Mip);
        benchmark::DoNotOptimize(Surface.data());
    }
    // The levels are released before the record that holds them.
    fD3DFreeAllLevels(pTex);
    delete pTex;
}

void fSourceCopy(benchmark::State& State, int nTexelBytes)
{
    const std::vector<uint8_t> Src = fBenchPattern(static_cast<size_t>(kSide) * kSide * nTexelBytes, 11);
    std::vector<uint8_t> Dst(Src.size());
    for (auto _ : State)
        fBenchMemcpy(Dst.data(), Src.data(), Src.size());
}

const bool gRegistered = [] {
    benchmark::RegisterBenchmark("level copy 256x256x4 [floor]", fSourceCopy, 4);
    benchmark::RegisterBenchmark("level copy 256x256x1 [floor]", fSourceCopy, 1);
    for (const SFillerCase& Case : kFillers)
    {
        benchmark::RegisterBenchmark(Case.mszName, fFill, Case);
        // The floor follows the bytes read, not those written: 0565 writes 131072 bytes but is set
        // against a copy of its 262144 source bytes.
        fBenchRatio(Case.mszName,
                    fIsBump(Case.mnFormat) ? "level copy 256x256x1 [floor]" : "level copy 256x256x4 [floor]");
    }
    return true;
}();
}  // namespace
