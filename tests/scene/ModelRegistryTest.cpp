// The model registry by name and kind, its bounds, clearing, and the model
// slots as the host reaches them by position.
#include <cstddef>
#include <cstring>
#include <string>

#include "RenderDll/Common/Models/ModelRegistry.h"
#include "RenderDll/Common/World/ModelBrush.h"
#include "host/DriverLoader.h"
#include "tests/support/TestHost.h"

namespace
{
// The registry is static and outlives a test, so it is emptied after each one; tests that expect a
// count of 0 or a first index of 1 rely on that.
class CModelRegistryTest : public CHostTest
{
protected:
    void TearDown() override
    {
        CModel::mfClearAll();
        CHostTest::TearDown();
    }
};

struct SNameCase
{
    const char* mszName;
    int mnType;  // -1: nothing is created
};

// A leading star makes a submodel, the extensions .zlv and .zmd a world or a motion model, in any
// letter case. The three names without a kind add no entry, not even a gap in the indexes.
TEST_F(CModelRegistryTest, NamesMakeTheirKindAfterTheNullModel)
{
    const SNameCase kCases[] = {
        {"maps/e1m1.ZLV", MODEL_WORLD}, {"*3", MODEL_BRUSH},   {"objects/ship.zmd", MODEL_MOTION},
        {"notes.txt", -1},              {"ab", -1},            {"zmd", -1},
        {"Objects/Ship.Zmd", MODEL_MOTION},
    };
    for (const SNameCase& Case : kCases)
    {
        CModel* pModel = CModel::mfFindName(Case.mszName);
        SCOPED_TRACE(Case.mszName);
        if (Case.mnType < 0)
        {
            EXPECT_EQ(pModel, nullptr);
            continue;
        }
        ASSERT_NE(pModel, nullptr);
        EXPECT_EQ(pModel->mnType, Case.mnType);
        // Finding a name only registers it; the load is left pending.
        EXPECT_EQ(pModel->mbLoadPending, 1);
        EXPECT_EQ(pModel->mbLoaded, 0);
        EXPECT_EQ(CModel::mModels.mpData[pModel->mnIndex], pModel);
    }
    // The NULL model, the world, the submodel and the ship make four; the seventh name finds the
    // ship at index 3.
    ASSERT_EQ(CModel::mModels.mnUse, 4);  // the last name is the ship again
    CModel* pNull = CModel::mModels.mpData[0];
    EXPECT_STREQ(pNull->mszName, "NULL model");
    EXPECT_EQ(pNull->mnType, MODEL_NULL);
    EXPECT_EQ(pNull->mbLoadPending, 0);
    EXPECT_STREQ(CModel::mModels.mpData[1]->mszName, "maps/e1m1.ZLV");
    EXPECT_EQ(mfConsole().mfCount(eConsoleFatal), 0);
}

TEST_F(CModelRegistryTest, SameNameInAnyCaseKeepsItsIndex)
{
    CModel* pWorld = CModel::mfFindName("base.zlv");
    CModel* pShip = CModel::mfFindName("ship.zmd");
    ASSERT_NE(pShip, nullptr);
    EXPECT_EQ(CModel::mfFindName("BASE.ZLV"), pWorld);
    EXPECT_EQ(CModel::mfFindName("Ship.ZMD"), pShip);
    EXPECT_EQ(pWorld->mnIndex, 1);
    EXPECT_EQ(pShip->mnIndex, 2);
    EXPECT_EQ(CModel::mModels.mnUse, 3);
}

TEST_F(CModelRegistryTest, EmptyNameIsFatalAndCreatesNothing)
{
    EXPECT_EQ(CModel::mfFindName(""), nullptr);
    EXPECT_EQ(CModel::mfFindName(nullptr), nullptr);
    EXPECT_EQ(mfConsole().mfCount(eConsoleFatal), 2);
    EXPECT_STREQ(mfConsole().mfLastFatal(), "CModel::mfFindName: NULL name\n");
    // The name is checked before anything is registered, so even the NULL model is not there yet.
    EXPECT_EQ(CModel::mModels.mnUse, 0);
}

TEST_F(CModelRegistryTest, NamesThatFillTheFieldFitLongerOnesAreRefused)
{
    // The star and MAX_MODEL_NAME_FIELD - 2 letters leave exactly one byte of the field for the
    // terminating zero; one more letter would push it out.
    std::string Fits = "*" + std::string(MAX_MODEL_NAME_FIELD - 2, 'a');
    std::string TooLong = Fits + "b";
    CModel* pModel = CModel::mfFindName(Fits.c_str());
    ASSERT_NE(pModel, nullptr);
    EXPECT_EQ(std::strlen(pModel->mszName), size_t(MAX_MODEL_NAME_FIELD - 1));
    EXPECT_EQ(Fits, pModel->mszName);

    EXPECT_EQ(CModel::mfFindName(TooLong.c_str()), nullptr);
    // The refused name leaves the registry as it was, with the NULL model and the one that fits,
    // and is reported in the log, not as a fatal.
    EXPECT_EQ(CModel::mModels.mnUse, 2);
    EXPECT_EQ(mfConsole().mfCount(eConsoleLog), 1);
}

TEST_F(CModelRegistryTest, NoIndexPastTheHostsByte)
{
    char szName[16];
    // Starts at 1 because the NULL model takes index 0 with the first name; the loop then fills
    // the rest of the registry.
    for (int i = 1; i < MAX_MODELS; ++i)
    {
        std::snprintf(szName, sizeof(szName), "*%d", i);
        CModel* pModel = CModel::mfFindName(szName);
        ASSERT_NE(pModel, nullptr);
        ASSERT_EQ(pModel->mnIndex, i);
    }
    mfConsole().mfClear();
    EXPECT_EQ(CModel::mfFindName("*256"), nullptr);
    EXPECT_EQ(CModel::mfForName("extra.zlv", 0), nullptr);
    EXPECT_EQ(CModel::mModels.mnUse, MAX_MODELS);
    EXPECT_EQ(mfConsole().mfCount(eConsoleLog), 2);
    // The lookup comes before the bound check, so a full registry still answers for the names it
    // has.
    EXPECT_EQ(CModel::mfFindName("*255")->mnIndex, 255);  // registered ones still found
}

TEST_F(CModelRegistryTest, ClearAllDestroysEveryModelAndStartsOver)
{
    CModel::mfClearAll();  // an empty registry stays empty
    EXPECT_EQ(CModel::mModels.mnUse, 0);
    for (const char* szName : {"*1", "a.zlv", "b.zmd"})
        ASSERT_NE(CModel::mfFindName(szName), nullptr);
    // Shows that the registry's memory is seen by this count, without which the 0 after clearing
    // would prove nothing.
    EXPECT_GT(mfMemory().mfLiveSince(mnMark), 0);
    CModel::mfClearAll();
    EXPECT_EQ(CModel::mModels.mnUse, 0);
    // Clearing also gives back the pointer array itself, not just the models in it.
    EXPECT_EQ(CModel::mModels.mnMax, 0);
    EXPECT_EQ(CModel::mModels.mpData, nullptr);
    EXPECT_EQ(mfMemory().mfLiveSince(mnMark), 0);

    CModel* pAgain = CModel::mfFindName("b.zmd");
    ASSERT_NE(pAgain, nullptr);
    EXPECT_EQ(pAgain->mnIndex, 1);
    EXPECT_STREQ(CModel::mModels.mpData[0]->mszName, "NULL model");
}

TEST_F(CModelRegistryTest, RegistryGrowsByAQuarterPlus32)
{
    ASSERT_NE(CModel::mfFindName("*1"), nullptr);
    // Growth goes by the new number of entries n: n + n / 4 + 32. The first append has n = 1, and
    // 1 / 4 is 0, so there is room for 33.
    EXPECT_EQ(CModel::mModels.mnMax, 1 + 0 + 32);  // the NULL model's append
    char szName[16];
    // Submodels 1 to 33 and the NULL model make 34 entries, one more than fits, so the array grows
    // a second time, to 34 + 8 + 32 = 74.
    for (int i = 2; i <= 33; ++i)
    {
        std::snprintf(szName, sizeof(szName), "*%d", i);
        ASSERT_NE(CModel::mfFindName(szName), nullptr);
    }
    EXPECT_EQ(CModel::mModels.mnUse, 34);
    EXPECT_EQ(CModel::mModels.mnMax, 34 + 34 / 4 + 32);
}

TEST(CModelLayout, FieldsSitWhereTheHostReadsThem)
{
    CModelBrush* pBrush = new CModelBrush;
    const char* pBase = reinterpret_cast<const char*>(pBrush);
    auto fOffset = [pBase](const void* p) { return static_cast<const char*>(p) - pBase; };
    // The host reads these fields by byte offset, so their order and sizes are fixed. The name
    // starts after a 4-byte virtual table pointer, which ties the numbers to a 32-bit build; it
    // runs to 0x104, which makes 256 bytes.
    EXPECT_EQ(fOffset(pBrush->mszName), 0x04);
    EXPECT_EQ(fOffset(&pBrush->mnIndex), 0x104);
    EXPECT_EQ(fOffset(&pBrush->mbLoadPending), 0x108);
    EXPECT_EQ(fOffset(&pBrush->mbLoaded), 0x10C);
    EXPECT_EQ(fOffset(&pBrush->mnType), 0x110);
    EXPECT_EQ(fOffset(pBrush->mMins), 0x118);
    EXPECT_EQ(fOffset(pBrush->mMaxs), 0x124);
    EXPECT_EQ(fOffset(&pBrush->mfRadius), 0x130);
    EXPECT_EQ(fOffset(&pBrush->mnFirstSurface), 0x134);
    EXPECT_EQ(fOffset(&pBrush->mnNumSurfaces), 0x138);
    EXPECT_EQ(pBrush->mnType, MODEL_BRUSH);
    // The object was never registered, so it is destroyed here by hand, through slot 0 with the
    // freeing bit.
    fCallSlot<CModel*>(pBrush, 0, 1u);
}

TEST_F(CModelRegistryTest, SlotsByPositionGiveTheBaseAnswers)
{
    CModel* pModel = CModel::mfFindName("*1");
    ASSERT_NE(pModel, nullptr);
    // The host's argument lists, in its order: state, object and trace
    // records are its own; keys, masks and bones are ints; times, amounts
    // and limits floats.
    alignas(4) static uint8_t State[436];
    alignas(4) static uint8_t Object[992];
    alignas(4) static uint8_t Trace[64];
    static float Out[12];
    struct SIntCase
    {
        int mnSlot;
        // The argument lists differ from slot to slot, so each row brings its own call; a lambda
        // without captures converts to this plain function pointer.
        int (*mpfCall)(CModel*);
        int mnExpected;
    };
    // The base answers 0 in most slots, but 1 in slots 13 and 14 and -1 in 16 and 17. The literals
    // carry the argument types: 5.0f goes as a float, 2 as an int.
    const SIntCase kCases[] = {
        {4, [](CModel* p) { return fCallSlot<int>(p, 4, State, "run", 4, 0, 10, 0, 10, nullptr, nullptr, 1.0f); }, 0},
        {5, [](CModel* p) { return fCallSlot<int>(p, 5, State, Object, 1.0f); }, 0},
        {6, [](CModel* p) { return fCallSlot<int>(p, 6, State, Object, 1.0f); }, 0},
        {7, [](CModel* p) { return fCallSlot<int>(p, 7, State, -1); }, 0},
        {8, [](CModel* p) { return fCallSlot<int>(p, 8, State, -1, "FrameTime", 2.0f); }, 0},
        {9, [](CModel* p) { return fCallSlot<int>(p, 9, State, "tag", Out); }, 0},
        {10, [](CModel* p) { return fCallSlot<int>(p, 10, State, 1); }, 0},
        {11, [](CModel* p) { return fCallSlot<int>(p, 11, State, 1, 1.0f); }, 0},
        {12, [](CModel* p) { return fCallSlot<int>(p, 12, State, 1.0f); }, 0},
        {13, [](CModel* p) { return fCallSlot<int>(p, 13, State, Trace, Trace, Object); }, 1},
        {14, [](CModel* p) { return fCallSlot<int>(p, 14, 1, 2, 3, 4); }, 1},
        {16, [](CModel* p) { return fCallSlot<int>(p, 16, Object, 5.0f, 0.0f, 100.0f); }, -1},
        {17, [](CModel* p) { return fCallSlot<int>(p, 17, Object, 5.0f, 2, 0.0f, 100.0f); }, -1},
        {18, [](CModel* p) { return fCallSlot<int>(p, 18, 1); }, 0},
        {19, [](CModel* p) { return fCallSlot<int>(p, 19, 2); }, 0},
        {21, [](CModel* p) { return fCallSlot<int>(p, 21); }, 0},
        {22, [](CModel* p) { return fCallSlot<int>(p, 22); }, 0},
        {23, [](CModel* p) { return fCallSlot<int>(p, 23, "tag"); }, 0},
    };
    for (const SIntCase& Case : kCases)
        EXPECT_EQ(Case.mpfCall(pModel), Case.mnExpected) << "slot " << Case.mnSlot;

    EXPECT_EQ(fCallSlot<float>(pModel, 15, 3), 1.0f);
    fCallSlot<void>(pModel, 1);
    fCallSlot<void>(pModel, 2);
    fCallSlot<void>(pModel, 3, 7);
    // A value that no earlier call has stored, so a write by slot 20 or 24 would show.
    Out[0] = 7.0f;
    fCallSlot<void>(pModel, 20, Object, "tag", Out);
    fCallSlot<void>(pModel, 24, 0, Out, Out + 3);
    EXPECT_EQ(pModel->mbLoaded, 0);  // slot 1 of the base loads nothing
    EXPECT_EQ(Out[0], 7.0f);         // slots 20 and 24 of the base write nothing
}

TEST_F(CModelRegistryTest, DestroySlotFreesOnlyWithBitZero)
{
    CModel* pModel = CModel::mfFindName("*1");  // registers the NULL model too
    ASSERT_NE(pModel, nullptr);
    // Cutting the count leaves only the NULL model to TearDown, which must not destroy the
    // submodel again.
    CModel::mModels.mnUse = 1;  // take the submodel out of the registry
    int nLive = mfMemory().mfLiveSince(mnMark);
    // Without bit 0 the destructor runs but the block stays allocated, and the slot returns the
    // object's address.
    EXPECT_EQ(fCallSlot<CModel*>(pModel, 0, 0u), pModel);
    EXPECT_EQ(mfMemory().mfLiveSince(mnMark), nLive);
    ::operator delete(static_cast<void*>(pModel));
    // The raw operator delete frees the block without running the destructor a second time, so
    // exactly one allocation goes.
    EXPECT_EQ(mfMemory().mfLiveSince(mnMark), nLive - 1);
}
}  // namespace
