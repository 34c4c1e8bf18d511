// The renderer's constructor on memory that nobody cleared, as the export's
// allocation hands it over: what the constructor must set itself.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "tests/miraxel/MiraxelTestSupport.h"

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
}  // namespace
