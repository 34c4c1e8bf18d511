// World values far outside what a level holds, as fuzzed packs carry them:
// the box room loads through slot 20 and what it derives stays defined.
#include <cstdint>

#include "RenderDll/Common/Elements/REWorld.h"
#include "tests/scene/WorldLoadTestFixture.h"

namespace
{
constexpr size_t TEXINFO_RECORD = 76;
constexpr size_t TEXINFO_S_OFFSET = 12;  // the s axis's offset, after its x, y, z

using CWorldRangeTest = CWorldLoadTest;
}  // namespace

// A texture axis offset of -1e30 puts a surface's texture minimum below what
// whole 16-texel steps in 32 bits hold: it is held at that end instead of
// being converted out of range; the other axis keeps its own minimum.
TEST_F(CWorldRangeTest, TextureMinimaBelowTheStepRangeAreHeldAtItsEnd)
{
    mfStartEffectors();
    std::vector<SWorldPackEntry> Entries = fWorldPackEntries(fWorldBoxRoom());
    TPackBytes& TexInfos = fEntryBytes(Entries, "STexInfo");
    for (size_t nOffset = 0; nOffset + TEXINFO_RECORD <= TexInfos.size(); nOffset += TEXINFO_RECORD)
        fPokeFloat(TexInfos, nOffset + TEXINFO_S_OFFSET, -1.0e30f);
    mfWriteEntries("range.zlv", Entries);
    CModelBsp* pWorld = mfLoad("range.zlv");
    ASSERT_NE(pWorld, nullptr);
    int nPolys = 0;
    for (int i = 0; i < pWorld->mnNumSurfaces; ++i)
    {
        const CRendElement* pElement = pWorld->mSurfaces.mpData[i].mpElement;
        if (!pElement || pElement->mnType != ERE_Poly)
            continue;
        const CREPoly& Poly = *static_cast<const CREPoly*>(pElement);
        EXPECT_EQ(Poly.mnTexMins[0], -(INT32_MAX / 16) * 16) << i;
        EXPECT_GT(Poly.mnTexMins[1], -(INT32_MAX / 16) * 16) << i;
        ++nPolys;
    }
    EXPECT_GT(nPolys, 0);
}
