// The large level of the benchmarks: 8 x 6 rooms, entries LZSS-packed, in a
// data folder with its fog effector, a test renderer and the effector
// system. Loading it is the caller's (renderer slot 20 with kBenchLevel).
#pragma once

#include <string>
#include <vector>

#include "tools/packs/PackFolder.h"
#include "tools/world/LargeLevelWorld.h"

class CTestRenderer;

extern const char kBenchLevel[];

class CBenchWorld
{
public:
    CBenchWorld();
    ~CBenchWorld();
    CBenchWorld(const CBenchWorld&) = delete;
    CBenchWorld& operator=(const CBenchWorld&) = delete;

    std::string mfPackPath() const;

    CPackFolder mFolder;
    SLargeLevel mLevel;
    std::vector<std::string> mEntryNames;
    CTestRenderer* mpRenderer = nullptr;
};
