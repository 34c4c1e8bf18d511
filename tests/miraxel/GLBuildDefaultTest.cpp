// Freeing the resources of an open driver (slot 68, the close) and building
// the defaults again (slot 67): persistent textures come back in their old
// slots with their old GL names, the others stay free, and the system
// effectors are compiled again only when textures were recorded.
#include <string>
#include <vector>

#include "Core/HostRecords.h"
#include "Core/HostTable.h"
#include "RenderDll/Common/ProcTextures/TexProcedure.h"
#include "RenderDll/Miraxo_dll/GLTexShared.h"
#include "tests/miraxel/GLOpenFixture.h"
#include "tools/textures/ZtxWriter.h"

namespace
{
struct SRecordSeen
{
    std::string mName;
    unsigned int mnBind;
    bool mbPersistent;
    bool mbGLTexture;
};

class CGLBuildDefaultTest : public CGLOpenTest
{
protected:
    void SetUp() override
    {
        CGLOpenTest::SetUp();
        CZtxWriter Writer;
        for (const char* szName : {"plain", "kept", "last"})
            Writer.mfAddRGBA(szName, 4, 4, TPackBytes(4 * 4 * 4, 200));
        mFolder.mfWrite("textures/T01.ztx", Writer.mfBuild());
        ASSERT_EQ(mpRenderer->mfOpen("Game"), 1);
    }
};

TEST_F(CGLBuildDefaultTest, PersistentTexturesComeBackInTheirSlots)
{
    ASSERT_NE(GL_LoadTexture("T01/plain", 0, 0, -1), nullptr);
    ASSERT_NE(GL_LoadTexture("T01/kept", GLTEXF_PERSISTENT, 900, -1), nullptr);
    ASSERT_NE(GL_LoadTexture("T01/last", 0, 0, -1), nullptr);
    std::vector<SRecordSeen> Seen;
    int nPersistent = 0;
    for (int i = 0; i < gNumTextures; ++i)
    {
        const STexPicGL* pTex = fGLTex(gTextures[i]);
        ASSERT_TRUE(pTex && pTex->mbUsed) << i;
        const bool bPersistent = (pTex->mnFlags & GLTEXF_PERSISTENT) != 0;
        Seen.push_back({pTex->msFullName, pTex->mnBind, bPersistent, pglIsTexture(pTex->mnBind) != 0});
        nPersistent += bPersistent;
    }
    ASSERT_GT(nPersistent, 1);
    ASSERT_FALSE(Seen.back().mbPersistent);
    const SRecordSeen& Kept = Seen[Seen.size() - 2];
    ASSERT_EQ(Kept.mName, "T01/kept");
    ASSERT_TRUE(Kept.mbGLTexture);
    ASSERT_EQ(Kept.mnBind, 900u);
    const SEffector* pDefault = gEfManager.mpDefaultEffector;
    const int nEffectors = gNumEffectors;
    SHostHit Hit = {};
    *gHost.mppHit = &Hit;

    EXPECT_EQ(mpRenderer->mfFreeResources(2), 1);

    // The host's current hit may name a freed effector: it is forgotten.
    EXPECT_EQ(*gHost.mppHit, nullptr);

    // The system effectors were compiled again: a new default effector.
    EXPECT_EQ(gNumEffectors, nEffectors + 1);
    ASSERT_NE(gEfManager.mpDefaultEffector, pDefault);
    EXPECT_STREQ(gEfManager.mpDefaultEffector->mszName, "<default>");
    for (size_t i = 0; i < Seen.size(); ++i)
    {
        SCOPED_TRACE(Seen[i].mName);
        const STexPicGL* pTex = fGLTex(gTextures[i]);
        ASSERT_NE(pTex, nullptr);
        EXPECT_EQ(pTex->mbUsed, Seen[i].mbPersistent ? 1 : 0);
        if (!Seen[i].mbPersistent)
            continue;
        EXPECT_EQ(pTex->msFullName, Seen[i].mName);
        EXPECT_EQ(pTex->mnBind, Seen[i].mnBind);
        EXPECT_EQ(pglIsTexture(pTex->mnBind) != 0, Seen[i].mbGLTexture);
    }
}

TEST_F(CGLBuildDefaultTest, NothingRecordedRebuildsNothing)
{
    EXPECT_EQ(mpRenderer->mfFreeResources(0), 1);
    ASSERT_GT(gSavedNumTextures, 0);
    const SEffector* pDefault = gEfManager.mpDefaultEffector;
    const int nEffectors = gNumEffectors;
    EXPECT_EQ(mpRenderer->mfFreeResources(2), 1);
    EXPECT_EQ(gSavedNumTextures, 0);
    EXPECT_EQ(gNumTextures, 0);
    EXPECT_EQ(gEfManager.mpDefaultEffector, pDefault);
    EXPECT_EQ(gNumEffectors, nEffectors);
}

// A record that a rebuild left free in the list loses its name at the next
// free, so that the rebuild after it does not see it.
TEST_F(CGLBuildDefaultTest, FreeRecordsLoseTheirNamesAtTheNextFree)
{
    STexPic* pPlain = GL_LoadTexture("T01/plain", 0, 0, -1);
    ASSERT_NE(pPlain, nullptr);
    ASSERT_NE(GL_LoadTexture("T01/kept", GLTEXF_PERSISTENT, 0, -1), nullptr);
    const int nPlain = pPlain->mnSlot;
    EXPECT_EQ(mpRenderer->mfFreeResources(2), 1);
    ASSERT_GT(gNumTextures, nPlain);
    const STexPicGL* pRecord = fGLTex(gTextures[nPlain]);
    ASSERT_EQ(pRecord->mbUsed, 0);
    ASSERT_STREQ(pRecord->msFullName, "T01/plain");
    EXPECT_EQ(mpRenderer->mfFreeResources(0), 1);
    EXPECT_STREQ(pRecord->msFullName, "");
}

// Bit 0 of slot 68, and the close that keeps nothing, free procedures and
// effectors with the textures; without it they stay.
TEST_F(CGLBuildDefaultTest, ProceduresAndEffectorsGoOnlyWithAFullFree)
{
    const struct
    {
        const char* mszHow;
        bool mbClose;
        int mnArg;
        bool mbFreed;
    } kCases[] = {{"slot 68 (0)", false, 0, false},
                  {"slot 68 (1)", false, 1, true},
                  {"close (1)", true, 1, false},
                  {"close (0)", true, 0, true}};
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.mszHow);
        if (!mpRenderer->mbOpened)
        {
            ASSERT_EQ(mpRenderer->mfOpen("Game"), 1);
        }
        ASSERT_NE(gEfManager.mpDefaultEffector, nullptr);
        ASSERT_NE(CTexProcedure::mfAlloc(PROC_Unknown), nullptr);
        const int nProcedures = CTexProcedure::mProcs.mnUse;
        if (Case.mbClose)
            mpRenderer->mfClose(Case.mnArg);
        else
            EXPECT_EQ(mpRenderer->mfFreeResources(Case.mnArg), 1);
        EXPECT_EQ(gNumTextures, 0);
        EXPECT_EQ(CTexProcedure::mProcs.mnUse, Case.mbFreed ? 0 : nProcedures);
        EXPECT_EQ(gEfManager.mpDefaultEffector == nullptr, Case.mbFreed);
        mpRenderer->mfClose(0);  // the next case opens afresh
    }
}
}  // namespace
