// The export and the renderer object: through the built library as the host
// loads it, and in-process where the driver's own globals can be compared.
#include <cmath>
#include <cstring>
#include <filesystem>

#include "Core/HostTable.h"
#include "Core/ZipArchive.h"
#include "Geometry/SqrtTable.h"
#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Common/Models/ModelRegistry.h"
#include "RenderDll/Corvane_dll/D3DLight.h"
#include "RenderDll/Corvane_dll/D3DVars.h"
#include "RenderDll/Corvane_dll/Render3DD3D.h"
#include "tests/corvane/CorvaneDriverCheck.h"
#include "tools/packs/PackFolder.h"
#include "tools/packs/ZipWriter.h"

// Declared by hand with C linkage, so that the in-process tests link to the same unmangled name
// the library exports.
extern "C" CRender3D* PackageRenderConstructor(int a, int b, SRenderHostTable* pTable);

namespace
{
class CCorvaneExportTest : public CHostTest
{
protected:
    // mfDestroy frees the renderer but not the light manager, which the export leaves in gLight.
    // It is deleted here before the base TearDown; a null gLight does no harm to delete.
    void TearDown() override
    {
        delete static_cast<CLightD3D*>(gLight);
        gLight = nullptr;
        CHostTest::TearDown();
    }
};
}  // namespace

TEST_F(CCorvaneExportTest, HostLoadsTheLibraryAndDeletesTheRenderer)
{
    fCheckCorvaneLibraryLife(mfHost());
    EXPECT_EQ(mfMemory().mfInvalidFreeCount(), 0);
}

TEST_F(CCorvaneExportTest, OutputsAreTheDriverRegistriesAndTextureTable)
{
    // A non-null entry and a count of 5 are planted so that the zeros checked below show the
    // export clearing the table, and not merely finding it empty.
    gTextures[0] = reinterpret_cast<STexPic*>(&gNumTextures);
    gNumTextures = 5;
    SRenderHostTable& Table = mfHost().mfTable();
    CRender3D* pRenderer = PackageRenderConstructor(7, 9, &Table);
    ASSERT_NE(pRenderer, nullptr);
    EXPECT_EQ(pRenderer, gRenderer);
    EXPECT_EQ(static_cast<CRender3D*>(gRenderD3D), pRenderer);
    EXPECT_EQ(gRenderType, 3);
    EXPECT_EQ(gSwapRB, 1);
    EXPECT_NE(gLight, nullptr);
    EXPECT_EQ(gTextures[0], nullptr);
    EXPECT_EQ(gNumTextures, 0);
    EXPECT_EQ(Table.mpfModelIndexForName, &CModel::mfIndexForName);
    // The host gets the addresses of the registry's data pointer and count, not their present
    // values, so it still reads the right array after the registry has grown or moved it.
    EXPECT_EQ(Table.mppModels, &CModel::mModels.mpData);
    EXPECT_EQ(Table.mpnModels, &CModel::mModels.mnUse);
    // The texture table is a fixed global array, so its own address is enough.
    EXPECT_EQ(Table.mpTextures, static_cast<void*>(gTextures));
    EXPECT_EQ(Table.mppEffectors, &gEffectors.mpData);
    EXPECT_EQ(Table.mpnEffectors, &gEffectors.mnUse);
    EXPECT_EQ(gHost.mMemory, Table.mMemory);
    pRenderer->mfDestroy(1);
}

TEST_F(CCorvaneExportTest, RendererIsZeroButForItsConstructor)
{
    // A value the constructor cannot leave by chance: the check for 1 below then shows that it
    // sets the counter.
    gFrameCounter = 77;
    auto* pRenderer = static_cast<CRender3DD3D*>(PackageRenderConstructor(0, 0, &mfHost().mfTable()));
    ASSERT_NE(pRenderer, nullptr);
    // Pins the size of the object as the host sees it. A change to the members that alters the
    // size also changes this number.
    EXPECT_EQ(mfMemory().mfLiveBytes("new CRender3DD3D"), 38640u) << "the renderer's block from the host";
    EXPECT_EQ(pRenderer->mbOpened, 0);
    EXPECT_EQ(pRenderer->mnViewCluster, -1);
    EXPECT_EQ(gFrameCounter, 1);
    // Like mnViewCluster, these modes start at -1 and not at zero, so 0 is not mistaken for
    // "nothing set yet".
    for (int nMode : pRenderer->mnTexEnvMode)
        EXPECT_EQ(nMode, -1);
    EXPECT_EQ(pRenderer->mpLogFile, nullptr);
    EXPECT_EQ(pRenderer->mDirectDraw7, nullptr);
    EXPECT_EQ(pRenderer->mhWnd, nullptr);
    EXPECT_EQ(pRenderer->mfIsHWGamma(), 0);
    EXPECT_EQ(pRenderer->mfIsMultitexture(), 0);
    EXPECT_EQ(pRenderer->mfIsBumpmap(), 0);
    // The getters hand out the renderer's own arrays, not copies, so the pointers are good only
    // while the renderer lives.
    EXPECT_EQ(pRenderer->mfGetGammaTable(), pRenderer->mGammaTable);
    const unsigned char* pIntensity = pRenderer->mfGetIntensityTable();
    EXPECT_EQ(pIntensity, pRenderer->mIntensityTable);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(pIntensity[i], 0) << i;
    pRenderer->mfDestroy(1);
}

TEST_F(CCorvaneExportTest, SecondExportMakesNewObjectsAndRegistersAgain)
{
    CRender3D* pFirst = PackageRenderConstructor(0, 0, &mfHost().mfTable());
    ASSERT_NE(pFirst, nullptr);
    // Frees the first renderer but leaves its light manager in gLight, for the second export to
    // replace.
    pFirst->mfDestroy(1);
    // The log must hold the second export's registrations alone, or the order check below would
    // see both runs.
    mfVars().mfClearLogs();
    gTextures[0] = reinterpret_cast<STexPic*>(&gNumTextures);

    CRender3D* pSecond = PackageRenderConstructor(0, 0, &mfHost().mfTable());
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(gTextures[0], nullptr);
    fExpectCorvaneVarOrder(mfVars().mfRegisterLog());
    // The first manager was given back: the second renderer and manager
    // live, with the bucket array of each pixel format's pool map.
    EXPECT_EQ(mfMemory().mfLiveSince(mnMark), 2 + NUM_PIXEL_FORMATS);
    // One bucket array for each pixel format, so the first renderer's maps have gone with it.
    EXPECT_EQ(mfMemory().mfLiveCount("HashMapHash"), NUM_PIXEL_FORMATS);
    EXPECT_EQ(mfMemory().mfLiveCount("new CRender3DD3D"), 1);
    pSecond->mfDestroy(1);
}

TEST_F(CCorvaneExportTest, FailedRendererAllocationStillFinishesTheExport)
{
    // The renderer is the export's first allocation from the host, so failing one request hits
    // exactly that one.
    mfMemory().mfFailNext(1);
    SRenderHostTable& Table = mfHost().mfTable();
    EXPECT_EQ(PackageRenderConstructor(0, 0, &Table), nullptr);
    EXPECT_EQ(gRenderer, nullptr);
    // The variables are registered only when there is a renderer, whereas the render type, the
    // light manager and the host table are filled in regardless.
    EXPECT_EQ(mfVars().mfRegisteredCount(), 0);
    EXPECT_EQ(gRenderType, 3);
    EXPECT_NE(gLight, nullptr);
    EXPECT_EQ(Table.mpTextures, static_cast<void*>(gTextures));
    EXPECT_EQ(gSwapRB, 1);
}

TEST_F(CCorvaneExportTest, VariablesCarryTheirDefaultsAndFlags)
{
    struct SCase
    {
        const SConsoleVar* mpVar;
        const char* mszDefault;
        uint32_t mnFlags;
    };
    const SCase Cases[] = {
        {&d3d_Log, "0", 0},          {&d3d_Round_Down, "0", 0x10},
        {&d3d_SquareTextures, "1", 0x10}, {&d3d_RB_Verts, "2048", 0x20},
        {&d3d_RB_Tris, "4096", 0x20}, {&d3d_DecalOffset, "15", 0},
        {&d3d_DeviceIID, "HAL", 0},  {&d3d_3DFXAllowWindow, "1", 0},
        {&d3d_UseAlphaPalettes, "1", 0}, {&d3d_UseMipmapping, "1", 0},
    };
    for (const SCase& Case : Cases)
    {
        EXPECT_STREQ(Case.mpVar->mszDefault, Case.mszDefault) << Case.mpVar->mszName;
        // CVF_MODIFIED marks a change of value and is not part of the declared flags, so it is
        // masked out.
        EXPECT_EQ(Case.mpVar->mnFlags & ~CVF_MODIFIED, Case.mnFlags) << Case.mpVar->mszName;
    }
    // The position counts as well as the name: entry i of gD3DVars must be name i of the expected
    // list.
    for (int i = 0; i < NUM_D3D_VARS; ++i)
        EXPECT_STREQ(gD3DVars[i]->mszName, CORVANE_VAR_NAMES[i]);
}

namespace
{
// The 23 mantissa bits of the root of the float with these bits.
uint32_t fRootMantissa(uint32_t nBits)
{
    // memcpy moves the bits between float and integer without breaking the aliasing rules. For
    // 0x40000000, which is 2.0, the root 1.41421 has the bits 0x3FB504F3, and the mask leaves
    // 0x3504F3.
    float f;
    std::memcpy(&f, &nBits, 4);
    const float fRoot = std::sqrt(f);
    uint32_t nRoot;
    std::memcpy(&nRoot, &fRoot, 4);
    return nRoot & 0x7FFFFF;
}
}  // namespace

TEST_F(CCorvaneExportTest, SquareRootTableHoldsTheRootsOfOneToFour)
{
    CRender3D* pRenderer = PackageRenderConstructor(0, 0, &mfHost().mfTable());
    ASSERT_NE(pRenderer, nullptr);
    // Entries 0 .. 32767: arguments 2 to 4; 32768 .. 65535: 1 to 2.
    for (uint32_t i : {0u, 1u, 4096u, 12345u, 32767u})
    {
        // The index supplies the argument's bits 8 to 22. For i = 4096 the first line builds
        // 0x40100000, which is 2.25 with root 1.5, so the entry is 0x400000. The second builds
        // 0x3F900000, which is 1.125. At i = 32767 the arguments stop just below 4 and 2.
        EXPECT_EQ(gSqrtTable[i], fRootMantissa((i | 0x400000u) << 8)) << i;
        EXPECT_EQ(gSqrtTable[32768 + i], fRootMantissa((i | 0x3F8000u) << 8)) << i;
    }
    EXPECT_EQ(gSqrtTable[0], fRootMantissa(0x40000000u));  // sqrt 2
    // The root is exactly 1.0, whose mantissa bits are all zero.
    EXPECT_EQ(gSqrtTable[32768], 0u);                     // sqrt 1
    // Even and odd exponents need different halves of the table: 100 is 1.5625 x 64 and 9 is 2.25
    // x 4. The value 0.0625 adds a negative exponent.
    const float kArguments[] = {1.0f, 2.0f, 2.25f, 3.0f, 9.0f, 100.0f, 0.0625f, 12345.678f};
    // The tolerance is relative. Fifteen index bits place an argument to within 1 part in 32768,
    // about 1.5e-5 in the root, which fits well inside 1e-4.
    for (float x : kArguments)
        EXPECT_NEAR(FastSqrt(x), std::sqrt(x), std::sqrt(x) * 1.0e-4f) << x;
    pRenderer->mfDestroy(1);
}

// The data pack is "../Data/Zelph.zpk" seen from the host's working folder,
// taken only when it is a ZIP file.
TEST_F(CCorvaneExportTest, DataPackIsOpenedFromTheDataFolderBesideTheWorkingFolder)
{
    struct SCase
    {
        const char* mszName;
        const char* mszPackName;
        bool mbZip;
        bool mbOpen;
    };
    const SCase kCases[] = {
        {"a ZIP file", "Data/Zelph.zpk", true, true},
        {"no pack", "Data/Other.zpk", true, false},
        {"not a ZIP file", "Data/Zelph.zpk", false, false},
    };
    const std::filesystem::path Saved = std::filesystem::current_path();
    for (const SCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mszName);
        CPackFolder Folder;
        CZipWriter Writer;
        Writer.mfAddStored("maps/level.zlv", fBytesOf("level bytes"));
        Folder.mfWrite(Case.mszPackName, Case.mbZip ? Writer.mfBuild() : fBytesOf("not a zip archive"));
        // The file is there only to make the Game folder exist; "../Data" is resolved from it.
        Folder.mfWrite("Game/.keep", fBytesOf(""));
        std::filesystem::current_path(Folder.mfPath("Game"));
        CRender3D* pRenderer = PackageRenderConstructor(0, 0, &mfHost().mfTable());
        // Restored before the ASSERTs, as a failed one returns at once and would leave the process
        // in a temporary folder.
        std::filesystem::current_path(Saved);
        ASSERT_NE(pRenderer, nullptr);
        // A missing or unreadable pack is no error: the renderer is made all the same and
        // gDataPack stays null.
        ASSERT_EQ(gDataPack != nullptr, Case.mbOpen);
        if (Case.mbOpen)
        {
            uint32_t nSize = 0;
            EXPECT_EQ(gDataPack->mfFindFile("maps/level.zlv", &nSize), 1);
            // "level bytes" is 11 characters long.
            EXPECT_EQ(nSize, 11u);
        }
        pRenderer->mfDestroy(1);
        // The pack and the light manager outlive the renderer, so both are dropped here. Otherwise
        // the next case, which expects no pack, would find this one still open.
        fCloseDataPack();
        delete static_cast<CLightD3D*>(gLight);
        gLight = nullptr;
    }
}
