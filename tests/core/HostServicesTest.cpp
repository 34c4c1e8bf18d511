// The other services of the table: paths, materials, sounds, light styles,
// driver name and the plain host values.
#include <cstring>

#include "tests/support/TestHost.h"

namespace
{
using CHostServicesTest = CHostTest;
}

TEST_F(CHostServicesTest, PathBuilderJoinsNameAndRoot)
{
    struct SCase
    {
        const char* mszName;
        const char* mszRoot;
        const char* mszExpected;
    };
    // A slash is added when the root is not empty and does not end in one already, so both
    // spellings of data/worlds give the same path. An empty name still gets the slash, and a null
    // root counts as an empty one.
    const SCase kCases[] = {
        {"base.zlv", "data/worlds", "data/worlds/base.zlv"},
        {"base.zlv", "data/worlds/", "data/worlds/base.zlv"},
        {"", "data/effectors", "data/effectors/"},
        {"fonts/a.ofs", "", "fonts/a.ofs"},
        {"fonts/a.ofs", nullptr, "fonts/a.ofs"},
    };
    for (const SCase& Case : kCases)
    {
        char szOut[HOST_PATH_SIZE];
        gHost.mPaths->mfBuildPath(Case.mszName, Case.mszRoot, szOut);
        EXPECT_STREQ(szOut, Case.mszExpected);
    }

    // The name alone is twice the limit, so the result has to be cut. The 16 spare bytes hold a
    // marker that an overrun would destroy.
    THostString Long(HOST_PATH_SIZE * 2, 'n');
    char szOut[HOST_PATH_SIZE + 16];
    memset(szOut, '#', sizeof(szOut));
    gHost.mPaths->mfBuildPath(Long.c_str(), "r", szOut);
    // One byte of the bound goes to the terminator, which leaves HOST_PATH_SIZE - 1 characters.
    EXPECT_EQ(strlen(szOut), static_cast<size_t>(HOST_PATH_SIZE - 1));
    EXPECT_EQ(szOut[HOST_PATH_SIZE], '#') << "nothing written past the bound";
}

TEST_F(CHostServicesTest, DataRootMovesEveryRootInPlace)
{
    const char* szWorlds = gHost.mWorldsPath;
    mfHost().mfSetDataRoot("gen/Data");
    // The address has to stay the same: gHost holds a copy of the pointer, so it sees a new root
    // only if the text is rewritten in the same buffer.
    EXPECT_EQ(gHost.mWorldsPath, szWorlds);
    EXPECT_STREQ(gHost.mWorldsPath, "gen/Data/worlds");
    EXPECT_STREQ(gHost.mModelsPath, "gen/Data/models");
    EXPECT_STREQ(gHost.mTexturesPath, "gen/Data/textures");
    EXPECT_STREQ(gHost.mSystemPath, "gen/Data/system");
    EXPECT_STREQ(gHost.mEffectorsPath, "gen/Data/effectors");
    fResetTestHost();
    EXPECT_STREQ(gHost.mWorldsPath, "./worlds");
}

TEST_F(CHostServicesTest, MaterialsByNameAndTheDefaultMaterial)
{
    // With 0 as the second argument an unknown name gives null; with 1 the material is created.
    // Later lookups with 0 then find it, whatever the case of the name.
    EXPECT_EQ(gHost.mpfGetMaterial("mat_stone_test", 0), nullptr);
    SHostMaterial* pStone = gHost.mpfGetMaterial("mat_stone_test", 1);
    ASSERT_NE(pStone, nullptr);
    EXPECT_STREQ(pStone->mszName, "mat_stone_test");
    EXPECT_EQ(pStone->mnType, 0);
    EXPECT_FLOAT_EQ(pStone->mfFriction, 0.0f);
    EXPECT_EQ(gHost.mpfGetMaterial("MAT_Stone_Test", 0), pStone);

    // The table holds addresses of the host's variables, so a change made after gHost was filled
    // is still seen through it.
    EXPECT_EQ(*gHost.mpUseDefaultMaterial, 0);
    mfHost().mfSetDefaultMaterial(pStone, true);
    EXPECT_EQ(**gHost.mppDefaultMaterial, pStone) << "two indirections to the pointer";
    EXPECT_EQ(*gHost.mpUseDefaultMaterial, 1);
}

TEST_F(CHostServicesTest, SoundsAndLightStyles)
{
    int nStep = gHost.mpfGetSound("sound/step_test.wav", 0);
    EXPECT_GT(nStep, 0);
    // Names that differ in case alone share one index, while another name gets its own.
    EXPECT_EQ(gHost.mpfGetSound("SOUND/Step_Test.wav", 0), nStep);
    EXPECT_NE(gHost.mpfGetSound("sound/hit_test.wav", 0), nStep);

    // A style that was not set reads as null and an unbound number as -1, so binding to style 0
    // stays distinct from no binding.
    EXPECT_EQ(mfHost().mfLightStyle(2), nullptr);
    gHost.mpfSetLightStyle(2, "mmnmmommommnonmmonqnmmo");
    EXPECT_STREQ(mfHost().mfLightStyle(2), "mmnmmommommnonmmonqnmmo");
    EXPECT_EQ(mfHost().mfLightStyleBinding(32), -1);
    gHost.mpfBindLightStyle(32, 5);
    EXPECT_EQ(mfHost().mfLightStyleBinding(32), 5);
}

TEST_F(CHostServicesTest, DriverNameIsCutToItsBuffer)
{
    mfHost().mfSetDriverName("Corvane.Primary");
    EXPECT_STREQ(gHost.mpDriverName, "Corvane.Primary");
    THostString Long(HOST_DRIVER_NAME_SIZE + 20, 'd');
    mfHost().mfSetDriverName(Long.c_str());
    // The name is cut to leave room for the terminator, the same rule as for paths.
    EXPECT_EQ(strlen(gHost.mpDriverName), static_cast<size_t>(HOST_DRIVER_NAME_SIZE - 1));
}

TEST_F(CHostServicesTest, PlainValuesAreReachedThroughTheTable)
{
    mfHost().mfSetTime(12.5f);
    mfHost().mfSetLastKey(27);
    mfHost().mfSetTextCursor(4, 100);
    mfHost().mfSetEditorMode(1);
    EXPECT_FLOAT_EQ(*gHost.mpTime, 12.5f);
    EXPECT_EQ(*gHost.mpLastKey, 27);
    EXPECT_EQ(*gHost.mpTextY, 100);
    *gHost.mpTextX = 9;
    // The pointers work in both directions: the host set 4, the write through the table replaced
    // it, and the host now reads 9.
    EXPECT_EQ(mfHost().mfTextX(), 9);
    // Unlike the time or the last key, this member is a plain value, so the setter changes the
    // host's table but not the copy in gHost.
    EXPECT_EQ(mfHost().mfTable().mEditorMode, 1);
    EXPECT_EQ(gHost.mEditorMode, 0) << "gHost is a copy taken once";
    EXPECT_GT(gHost.mSecondsPerTick, 0.0);

    int nWindow = 0;
    *gHost.mphWnd = &nWindow;
    // The window travels from driver to host: it is stored through the table's pointer and read
    // back by the host. The instance below goes the other way.
    EXPECT_EQ(mfHost().mfWindow(), &nWindow);
    mfHost().mfSetInstance(&nWindow);
    EXPECT_EQ(*gHost.mphInstance, &nWindow);
    EXPECT_EQ(*gHost.mppHit, nullptr);

    EXPECT_EQ(gHost.mpfLEShort(-2), -2);
    EXPECT_EQ(gHost.mpfLELong(0x12345678), 0x12345678);
    EXPECT_FLOAT_EQ(gHost.mpfLEFloat(1.25f), 1.25f);
}
