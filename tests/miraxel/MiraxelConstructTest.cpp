// The renderer's constructor on memory that nobody cleared, as the export's
// allocation hands it over: what the constructor must set itself; and what
// the export sets up before it: the square-root table and the data pack.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>

#include "Core/ZipArchive.h"
#include "Geometry/SqrtTable.h"
#include "RenderDll/Miraxo_dll/GLLight.h"
#include "tests/miraxel/MiraxelTestSupport.h"
#include "tools/packs/PackFolder.h"
#include "tools/packs/ZipWriter.h"

extern "C" CRender3D* PackageRenderConstructor(int a, int b, SRenderHostTable* pTable);

namespace
{
using CMiraxelConstructTest = CHostTest;

TEST_F(CMiraxelConstructTest, SetsUpItsMembersOnUnclearedMemory)
{
    CRender3DOpenGL* pSavedRenderer = gRenderOGL;
    void* pBlock = std::malloc(sizeof(CRender3DOpenGL));
    ASSERT_NE(pBlock, nullptr);
    std::memset(pBlock, 0xA5, sizeof(CRender3DOpenGL));
    gFrameCounter = 7;

    auto* pRenderer = new (pBlock) CRender3DOpenGL(1, 2);
    EXPECT_EQ(gRenderOGL, pRenderer);
    EXPECT_EQ(gFrameCounter, 0);
    EXPECT_EQ(pRenderer->mbOpened, 0);
    EXPECT_EQ(pRenderer->mnViewCluster, -1);
    EXPECT_EQ(pRenderer->mpLogFile, nullptr);
    EXPECT_EQ(pRenderer->mbDetailTextures, 0);
    EXPECT_EQ(pRenderer->mnOverbright, 0);
    // The OpenGL part, from the S3TC flag to the number of texture units, is
    // zero: no library, window or context, unit 0 active, name 0 bound.
    const auto* pFirst = reinterpret_cast<const unsigned char*>(&pRenderer->mbS3TC);
    const auto* pEnd = reinterpret_cast<const unsigned char*>(&pRenderer->mnMaxTextureUnits + 1);
    EXPECT_EQ(std::count(pFirst, pEnd, 0), pEnd - pFirst);

    pRenderer->~CRender3DOpenGL();
    std::free(pBlock);
    gRenderOGL = pSavedRenderer;
}

// The export run from the host's working folder: "../Data/Zelph.zpk" is the
// data pack when it is a ZIP file, and the square-root table is built.
TEST_F(CMiraxelConstructTest, ExportBuildsTheRootTableAndOpensTheDataPack)
{
    const std::filesystem::path Saved = std::filesystem::current_path();
    for (bool bPack : {true, false})
    {
        SCOPED_TRACE(bPack);
        CPackFolder Folder;
        CZipWriter Writer;
        Writer.mfAddStored("maps/level.zlv", fBytesOf("level"));
        Folder.mfWrite(bPack ? "Data/Zelph.zpk" : "Data/zelph.txt", Writer.mfBuild());
        Folder.mfWrite("Game/.keep", fBytesOf(""));
        std::filesystem::current_path(Folder.mfPath("Game"));
        CRender3D* pRenderer = PackageRenderConstructor(0, 0, &mfHost().mfTable());
        std::filesystem::current_path(Saved);
        ASSERT_NE(pRenderer, nullptr);
        EXPECT_EQ(gDataPack != nullptr, bPack);
        if (gDataPack)
        {
            EXPECT_EQ(gDataPack->mfFindFile("maps/level.zlv", nullptr), 1);
        }
        // sqrt 2, 3 and 1.5: entries 0, 0x4000 and 32768 + 0x4000.
        const float kRoots[3] = {std::sqrt(2.0f), std::sqrt(3.0f), std::sqrt(1.5f)};
        const int kEntries[3] = {0, 0x4000, 32768 + 0x4000};
        for (int i = 0; i < 3; ++i)
        {
            uint32_t nBits;
            std::memcpy(&nBits, &kRoots[i], 4);
            EXPECT_EQ(gSqrtTable[kEntries[i]], nBits & 0x7FFFFF) << i;
        }
        pRenderer->mfDestroy(1);
        gRenderer = nullptr;
        fCloseDataPack();
        delete static_cast<CLightOGL*>(gLight);
        gLight = nullptr;
    }
}
}  // namespace
