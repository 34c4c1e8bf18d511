// Texture pools of the device set-up: one per present format, square size
// and stage, each with its staging mip chain and a first stock of video
// textures; a shortage fails the set-up only in the first sweep.
#include <string>

#include "RenderDll/Corvane_dll/D3DPools.h"
#include "tests/corvane/CorvaneDeviceFixture.h"
#include "tests/support/FailNthAllocation.h"

namespace
{
// The default machine's windowed set-up: "4444" then "0565" in the list; it
// creates the primary, back and depth surfaces before the pools.
constexpr int SURFACES_BEFORE_POOLS = 3;
constexpr int NUM_POOLS = 2 * 7 * 2;  // formats x sizes 4..256 x stages
// First sweep: stage 0 takes 3 records up to 32x32 and 2 above, stage 1 one.
constexpr int FIRST_SWEEP_RECORDS = 2 * (4 * 3 + 3 * 2) + 2 * 7;

class CD3DPoolsSetupTest : public CCorvaneDeviceTest
{
protected:
    const STexPool* mfPool(int nFormat, int nSide, int nStage) const
    {
        return mpRenderer->mPixelFormats[nFormat].Pools.FindRef(fPoolKey(nSide, nSide, nStage));
    }

    int mfRecords() const
    {
        int n = 0;
        for (const SPixelFormat* pFormat = mpRenderer->mpFormatList; pFormat; pFormat = pFormat->Next)
            for (int nStage = 0; nStage < 3; ++nStage)
                for (int nSide = 4; nSide <= 256; nSide *= 2)
                    if (const STexPool* pPool = mfPool(static_cast<int>(pFormat - mpRenderer->mPixelFormats), nSide,
                                                       nStage))
                        n += pPool->NumInfos;
        return n;
    }
};
}  // namespace

TEST_F(CD3DPoolsSetupTest, SquarePoolsPerFormatSizeAndStage)
{
    ASSERT_EQ(mfOpen("Corvane"), 1);
    for (int nFormat : {PF_0565, PF_4444})
        for (int nStage = 0; nStage < 3; ++nStage)
            for (int nSide = 2; nSide <= 512; nSide *= 2)
            {
                SCOPED_TRACE(testing::Message() << mpRenderer->mPixelFormats[nFormat].Name << " " << nSide
                                                << " stage " << nStage);
                const STexPool* pPool = mfPool(nFormat, nSide, nStage);
                if (nSide < 4 || nSide > 256 || nStage == 2)
                {
                    EXPECT_EQ(pPool, nullptr);
                    continue;
                }
                ASSERT_NE(pPool, nullptr);
                int nSpare = nStage ? 16 : nSide <= 32 ? 48 : 32;
                EXPECT_EQ(pPool->SpareLimit, nSpare);
                EXPECT_EQ(pPool->NumInfos, nSpare);
                EXPECT_EQ(pPool->USize, nSide);
                EXPECT_EQ(pPool->VSize, nSide);
                EXPECT_EQ(pPool->Format, &mpRenderer->mPixelFormats[nFormat]);
                int nLevels = 1;
                for (int n = nSide; n > 1; n /= 2)
                    ++nLevels;
                EXPECT_EQ(pPool->SystemSurfaces7.Num(), nLevels);
                DDSURFACEDESC2 Desc = {};
                ASSERT_TRUE(fStandinSurfaceDesc(*pPool->SystemSurfaces7(0), &Desc));
                EXPECT_TRUE(Desc.ddsCaps.dwCaps & DDSCAPS_SYSTEMMEMORY);
                EXPECT_EQ(Desc.ddpfPixelFormat.dwRBitMask, mpRenderer->mPixelFormats[nFormat].PixelFormat.dwRBitMask);
            }
    EXPECT_EQ(mpRenderer->mbNoNewSurfaces, 0);
}

TEST_F(CD3DPoolsSetupTest, BumpDeviceHasAThirdStageAndLimitsFollowTheDevice)
{
    for (SStandinD3DDevice& Device : fStandinMachine().mAdapters[0].mDevices)
    {
        Device.mDesc.dwTextureOpCaps |= D3DTEXOPCAPS_BUMPENVMAP;
        Device.mDesc.dwMinTextureWidth = 8;
        Device.mDesc.dwMinTextureHeight = 8;
        Device.mDesc.dwMaxTextureWidth = 64;
    }
    mfVars().mfSet("r_UseBumpmap", "1");
    ASSERT_EQ(mfOpen("Corvane"), 1);
    ASSERT_EQ(mpRenderer->mbBumpEnv, 1);
    for (int nStage = 0; nStage < 3; ++nStage)
        for (int nSide = 4; nSide <= 128; nSide *= 2)
        {
            SCOPED_TRACE(testing::Message() << nSide << " stage " << nStage);
            const STexPool* pPool = mfPool(PF_0565, nSide, nStage);
            EXPECT_EQ(pPool != nullptr, nSide >= 8 && nSide <= 64);
            if (pPool && nStage == 2)
            {
                EXPECT_EQ(pPool->SpareLimit, 16);
            }
        }
}

TEST_F(CD3DPoolsSetupTest, StagingChainFailureFailsTheAttempt)
{
    fStandinFailOnce("IDirectDraw7::CreateSurface", DDERR_OUTOFMEMORY, SURFACES_BEFORE_POOLS);
    EXPECT_EQ(mfOpen("Corvane"), 0);
    EXPECT_TRUE(mfLogged("D3D Driver: CreateSurface for system failed '4444' (DDERR_OUTOFMEMORY)\n"));
    mfExpectReleased();
}

TEST_F(CD3DPoolsSetupTest, ShortageFailsOnlyInTheFirstSweep)
{
    fStandinFailOnce("IDirectDraw7::CreateSurface", DDERR_OUTOFVIDEOMEMORY, SURFACES_BEFORE_POOLS + NUM_POOLS);
    EXPECT_EQ(mfOpen("Corvane"), 0);
    EXPECT_TRUE(mfLogged("Failed to preallocate initial textures, 4x4:  (DDERR_OUTOFVIDEOMEMORY)\n"));
    mfExpectReleased();

    fStandinFailOnce("IDirectDraw7::CreateSurface", DDERR_OUTOFVIDEOMEMORY,
                     SURFACES_BEFORE_POOLS + NUM_POOLS + FIRST_SWEEP_RECORDS);
    ASSERT_EQ(mfOpen("Corvane"), 1);
    EXPECT_EQ(mpRenderer->mbNoNewSurfaces, 1);
    EXPECT_EQ(mfRecords(), FIRST_SWEEP_RECORDS);
    EXPECT_EQ(mfPool(PF_4444, 256, 0)->NumInfos, 2);
}

TEST_F(CD3DPoolsSetupTest, NoTextureFormatsMakeNoPools)
{
    fStandinMachine().mAdapters[0].mTextureFormats.clear();
    mfOpen("Corvane");
    EXPECT_EQ(mpRenderer->mpFormatList, nullptr);
    EXPECT_EQ(fStandinCallCount("IDirectDraw7::CreateSurface"), SURFACES_BEFORE_POOLS);
    // The fillers made at the end of the set-up report what is missing.
    const auto Fatals = mfConsole().mfTexts(eConsoleFatal);
    ASSERT_FALSE(Fatals.empty());
    EXPECT_STREQ(Fatals[0].c_str(), "Can't find alpha pixel formats\n");
}

namespace
{
// A machine whose set-up asks little of the host: one texture format and
// textures of at most 8 x 8, so four pools of few records.
void fUseSmallMachine()
{
    fStandinReset();
    SStandinAdapter& Adapter = fStandinMachine().mAdapters[0];
    Adapter.mTextureFormats = {fStandinRGBFormat(16, 0xF800, 0x7E0, 0x1F, 0)};
    for (SStandinD3DDevice& Device : Adapter.mDevices)
        Device.mDesc.dwMaxTextureWidth = Device.mDesc.dwMaxTextureHeight = 8;
}
}  // namespace

// Each host allocation of a set-up refused in turn: the set-up either
// succeeds with every pool and record whole, or fails through the error
// path, which reads out of memory where the pools were refused and leaves
// nothing behind.
TEST_F(CD3DPoolsSetupTest, EachRefusedAllocationFailsTheSetupOrLeavesWholePools)
{
    fUseSmallMachine();
    ASSERT_EQ(mfOpen("Corvane"), 1);
    mpRenderer->mfUnSetRes();
    const int nLiveWhenReleased = mfMemory().mfLiveCount();
    bool bRefused = true;
    for (int n = 1; bRefused; ++n)
    {
        SCOPED_TRACE(testing::Message() << "allocation " << n);
        fUseSmallMachine();
        int nResult = 0;
        {
            CFailNthAllocation Refusal(n);
            nResult = mfOpen("Corvane");
            bRefused = Refusal.mfRefused();
        }
        if (nResult == 1)
        {
            // Pools go missing only with a lost texture format, which the
            // host is told of.
            const SPixelFormat& Format = mpRenderer->mPixelFormats[PF_0565];
            if (Format.Pools.Pairs.Num() != 4)
            {
                EXPECT_EQ(Format.Pools.Pairs.Num(), 0);
                EXPECT_TRUE(mfConsole().mfContains(eConsoleFatal, "D3D Driver: Can't allocate texture formats\n"));
            }
            for (int i = 0; i < Format.Pools.Pairs.Num(); ++i)
            {
                const STexPool* pPool = Format.Pools.Pairs(i)->Value;
                EXPECT_EQ(pPool->SystemSurfaces7.Num(), pPool->USize == 4 ? 3 : 4);
                for (const STexResident* p = pPool->FirstInfo; p; p = p->Next)
                    EXPECT_EQ(p->Surfaces7.Num(), pPool->SystemSurfaces7.Num());
            }
        }
        else
        {
            mfExpectReleased();
            for (const std::string& Line : mfLines())
            {
                if (Line.find("CreateSurface for system failed") != std::string::npos ||
                    Line.find("Failed to preallocate") != std::string::npos)
                {
                    EXPECT_NE(Line.find("(DDERR_OUTOFMEMORY)"), std::string::npos) << Line;
                }
            }
        }
        mpRenderer->mfUnSetRes();
        EXPECT_EQ(fStandinLiveObjects(), 0);
        EXPECT_LE(mfMemory().mfLiveCount(), nLiveWhenReleased);
    }
}
