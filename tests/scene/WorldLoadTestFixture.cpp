/*
 * Sets up the state in which a world load runs and writes the packs it reads. SetUp points the
 * host at the data folder, creates the test renderer and installs the recording light as gLight; a
 * test then starts the effectors, writes a pack under worlds/ and loads it by name. TearDown
 * releases models before effectors and destroys the renderer last. The free functions alter entry
 * bytes before a pack is built from them.
 */
#include "tests/scene/WorldLoadTestFixture.h"

#include <cstring>

#include "RenderDll/Common/Models/ModelRegistry.h"
#include "RenderDll/Common/Render/Render3D.h"

void CRecordingLight::mfUploadBlock(unsigned char* pRGBA)
{
    // Page 65 and later are dropped uncounted, because mnPages is also the index into the 64 slots
    // of mPages.
    if (mnPages >= MAX_PAGES)
        return;
    const std::string Name = "$lightmap" + std::to_string(mnPages);
    gLightmapTextures[mnPages] = mpRenderer ? mpRenderer->mfLoadTexture(Name.c_str(), 0x1003, 0) : nullptr;
    mPages[mnPages++] = pRGBA;
    gNumLightmapTextures = mnPages;
}

void CRecordingLight::mfBeginBuild(void* pWorld)
{
    ++mnBegins;
    mpWorld = pWorld;
    // Pages restart with each build while mnBegins and mnEnds add up over all loads of a test.
    mnPages = 0;
    gNumLightmapTextures = 0;
}

void CWorldLoadTest::SetUp()
{
    CHostTest::SetUp();
    mfHost().mfSetDataRoot(mFolder.mfRoot().c_str());
    gSwapRB = 0;
    mpRenderer = CTestRenderer::mfCreate();
    mpRenderer->mpWhiteTexture = mpRenderer->mfLoadTexture("T00/white", 0, 0);
    mLight.mpRenderer = mpRenderer;
    gLight = &mLight;
}

void CWorldLoadTest::TearDown()
{
    mpLevel.reset();
    CModel::mfClearAll();
    CEffector::mfShutdown();
    fResCacheEmptyAll();
    gLight = nullptr;
    gNumLightmapTextures = 0;
    for (STexPic*& pTex : gLightmapTextures)
        pTex = nullptr;
    mpRenderer->mfDestroy(1);
    CHostTest::TearDown();
}

void CWorldLoadTest::mfWriteScripts(CEffectorScript& Script)
{
    Script.mfEffector("fog/mist", fEfSection("Params", {"FogParms { Color (0.5 0.25 1) Density (4) Axis (1) }"}));
}

void CWorldLoadTest::mfStartEffectors()
{
    CEffectorScript Script;
    // A virtual call, so a derived fixture can supply its own scripts.
    mfWriteScripts(Script);
    Script.mfEnd();
    mFolder.mfWrite("effectors/world.zes", fBytesOf(Script.mfText()));
    gEfManager.mfInit();
}

void CWorldLoadTest::mfWriteWorld(const char* szName, const SWorldPackDesc& Desc, bool bPacked)
{
    ASSERT_TRUE(fWorldWritePack(mFolder.mfPath(std::string("worlds/") + szName), Desc, bPacked));
}

void CWorldLoadTest::mfWriteEntries(const char* szName, const std::vector<SWorldPackEntry>& Entries)
{
    mFolder.mfWrite(std::string("worlds/") + szName, fWorldPackFromEntries(Entries));
}

void CWorldLoadTest::mfLoadRooms(bool bPacked)
{
    SLargeLevelDesc Desc;
    Desc.mFogEffector = "fog/mist";
    mpLevel.reset(new SLargeLevel(fWorldLargeLevel(Desc)));
    mfWriteWorld("rooms.zlv", mpLevel->mPack, bPacked);
    mpWorld = mfLoad("rooms.zlv");
}

CModelBsp* CWorldLoadTest::mfLoad(const char* szName)
{
    CModel* pModel = fCallSlot<CModel*>(mpRenderer, 20, szName, 1);
    // A missing model and one of another type both give null, so one null check in a test covers
    // both.
    return pModel && pModel->mnType == MODEL_WORLD ? static_cast<CModelBsp*>(pModel) : nullptr;
}

void fPokeLong(TPackBytes& rBytes, size_t nOffset, int32_t nValue)
{
    const uint32_t n = static_cast<uint32_t>(nValue);
    // Lowest byte first whatever the machine's order: 0x40001 becomes 01 00 04 00. An offset past
    // the end throws through at().
    for (int i = 0; i < 4; ++i)
        rBytes.at(nOffset + i) = static_cast<uint8_t>(n >> (8 * i));
}

void fPokeFloat(TPackBytes& rBytes, size_t nOffset, float fValue)
{
    int32_t n;
    std::memcpy(&n, &fValue, sizeof(n));
    fPokeLong(rBytes, nOffset, n);
}

TPackBytes& fEntryBytes(std::vector<SWorldPackEntry>& rEntries, const std::string& Name)
{
    for (SWorldPackEntry& Entry : rEntries)
        if (Entry.mName == Name)
            return Entry.mBytes;
    // Adding an entry may move the vector's elements, so references returned earlier are not to be
    // used after this.
    rEntries.push_back({Name, {}});
    return rEntries.back().mBytes;
}
