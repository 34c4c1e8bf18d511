// The renderer as the host sees it: operations reached by position in the
// raw virtual table, the destructor slot, and the common slot bodies.
#include <cstring>
#include <new>

#include "Core/HostTable.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "host/DriverLoader.h"
#include "tests/support/TestHost.h"
#include "tests/support/TestRenderer.h"

// Calls renderer operations by their index in the raw virtual table and checks which method
// answers and what it does. A case table pairs an index with a method name and a lambda that makes
// the call through fCallSlot; a probe subclass notes the overrides it reaches, and the test
// backend's call log names the rest. The other tests mostly call slots directly to check what the
// common bodies return, how they hand work on to further slots, and when the destructor gives
// memory back.
static_assert(MAX_DRIVER_NAME == HOST_DRIVER_NAME_SIZE,
              "the driver-name bound agreed with the host");

namespace
{
// A recognisable non-null value passed around as an effector and not read through here; it gives
// the by-name picture calls something to hand on to the draw slots.
SEffector* const kProbeEffector = reinterpret_cast<SEffector*>(0x1000);

// Overrides a spread of base slots to show where each one sits; what the
// probe does not override runs the common body.
class CSlotProbe : public CTestRenderer
{
public:
    // Name of the override entered last, or null when none was entered since the test cleared it;
    // null sends the slot test to the backend's call log.
    const char* mszReached = nullptr;

    char** mfTextToLines(const char*, int, int*) override { return mfReach("mfTextToLines"); }
    int mfSetFont(int) override { return mfReach("mfSetFont"), 0; }
    int mfGetCharHeight(int) override { return mfReach("mfGetCharHeight"), 0; }
    CModel* mfLoadModel(const char*, int) override { return mfReach("mfLoadModel"), nullptr; }
    void mfPrintEchoReply(int) override { mfReach("mfPrintEchoReply"); }
    int mfDrawPicByIndex(int, int, int, int, int, float*) override
    {
        return mfReach("mfDrawPicByIndex"), 0;
    }
    int mfDrawPicPartByIndex(int, int*, int*, float*) override
    {
        return mfReach("mfDrawPicPartByIndex"), 0;
    }
    void mfFlushRendItems(int) override { mfReach("mfFlushRendItems"); }
    int mfSetAnimTexture(SEfTexture*, int, int) override { return mfReach("mfSetAnimTexture"), 0; }
    // Unlike the other pointer-returning overrides this one answers non-null, so the by-name slots
    // 33 and 36 go on to draw.
    SEffector* mfEffectorForName(const char*, int, int, int) override
    {
        mfReach("mfEffectorForName");
        return kProbeEffector;
    }
    int mfAddPolygon(int, int, float*) override { return mfReach("mfAddPolygon"), 0; }
    char** mfListEffectorsInFile(const char*) override { return mfReach("mfListEffectorsInFile"); }
    void* mfGetVarPtr(int) override { return mfReach("mfGetVarPtr"); }
    void* mfGetCurFlare() override { return mfReach("mfGetCurFlare"); }

private:
    // Returns null as char**, which also converts to void*, so an override can record its name and
    // return in one expression.
    char** mfReach(const char* szName)
    {
        mszReached = szName;
        return nullptr;
    }
};

struct SSlotCase
{
    int mnSlot;
    const char* mszName;
    void (*mpfCall)(CRender3D* pRenderer, int nSlot);
};

int gRect[4] = {1, 2, 3, 4};
int gSource[4] = {0, 0, -1, -1};
float gColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
int gOut[4];

// Each lambda must spell out the argument and result types of the method at its index, because a
// call by number gives the compiler no declaration to check against. Null pointers are cast so
// that the parameter's pointer type is deduced. The indexes have gaps; slots 11, 14, 28, 32, 33
// and 36, for example, are called in the tests further down.
const SSlotCase kSlotCases[] = {
    {0, "mfSetupPortalFrustum",
     [](CRender3D* p, int n) { fCallSlot<void>(p, n, (SPortal*)nullptr); }},
    {1, "mfTextToLines", [](CRender3D* p, int n) { fCallSlot<char**>(p, n, "a", 0, gOut); }},
    {5, "mfSetFont", [](CRender3D* p, int n) { fCallSlot<int>(p, n, 1); }},
    {10, "mfGetCharHeight", [](CRender3D* p, int n) { fCallSlot<int>(p, n, 65); }},
    {12, "mfOpen", [](CRender3D* p, int n) { fCallSlot<int>(p, n, "title"); }},
    {13, "mfClose", [](CRender3D* p, int n) { fCallSlot<void>(p, n, 1); }},
    {15, "mfLock", [](CRender3D* p, int n) { fCallSlot<int>(p, n, 0, 0.0f); }},
    {16, "mfUnlock", [](CRender3D* p, int n) { fCallSlot<void>(p, n); }},
    {19, "mfRenderFrame", [](CRender3D* p, int n) { fCallSlot<void>(p, n, (SViewDef*)nullptr); }},
    {20, "mfLoadModel", [](CRender3D* p, int n) { fCallSlot<CModel*>(p, n, "m", 1); }},
    {22, "mfClearScreen",
     [](CRender3D* p, int n) { fCallSlot<void>(p, n, 0.0f, 0.0f, 0.0f, 1.0f, 3); }},
    {24, "mfPrintEchoReply", [](CRender3D* p, int n) { fCallSlot<void>(p, n, 5); }},
    {27, "mfDrawPicForTexName",
     [](CRender3D* p, int n) { fCallSlot<int>(p, n, "pic", 0, 0, 8, 8, 0); }},
    {29, "mfDrawPicForTex",
     [](CRender3D* p, int n) { fCallSlot<int>(p, n, (STexPic*)nullptr, 0, 0, 8, 8, 0); }},
    {31, "mfDrawPartialPicForTex",
     [](CRender3D* p, int n)
     { fCallSlot<int>(p, n, (STexPic*)nullptr, gRect, gSource, gColor, 0); }},
    {34, "mfDrawPicByIndex",
     [](CRender3D* p, int n) { fCallSlot<int>(p, n, 3, 0, 0, 8, 8, gColor); }},
    {35, "mfDrawEf",
     [](CRender3D* p, int n) { fCallSlot<int>(p, n, kProbeEffector, 0, 0, 8, 8, gColor); }},
    {37, "mfDrawPicPartByIndex",
     [](CRender3D* p, int n) { fCallSlot<int>(p, n, 3, gRect, gSource, gColor); }},
    {38, "mfDrawPartialEf",
     [](CRender3D* p, int n)
     { fCallSlot<int>(p, n, kProbeEffector, gRect, gSource, gColor, 0.0f, 0.0f); }},
    {41, "mfFlushRendItems", [](CRender3D* p, int n) { fCallSlot<void>(p, n, 1); }},
    {42, "mfFindPic", [](CRender3D* p, int n) { fCallSlot<int>(p, n, "pic", 0); }},
    {45, "mfLoadTexture", [](CRender3D* p, int n) { fCallSlot<STexPic*>(p, n, "tex", 0, 0); }},
    {49, "mfSetTexture", [](CRender3D* p, int n) { fCallSlot<void>(p, n, 1, 0); }},
    {51, "mfSetAnimTexture",
     [](CRender3D* p, int n) { fCallSlot<int>(p, n, (SEfTexture*)nullptr, 0, -1); }},
    {55, "mfIsMultitexture", [](CRender3D* p, int n) { fCallSlot<int>(p, n); }},
    {56, "mfIsBumpmap", [](CRender3D* p, int n) { fCallSlot<int>(p, n); }},
    {60, "mfPrecacheTextures", [](CRender3D* p, int n) { fCallSlot<void>(p, n); }},
    {61, "mfEffectorForName",
     [](CRender3D* p, int n) { fCallSlot<SEffector*>(p, n, "e", -1, 5, 0); }},
    {65, "mfAddPolygon", [](CRender3D* p, int n) { fCallSlot<int>(p, n, 0, 3, (float*)nullptr); }},
    {66, "mfGetDrawFunc", [](CRender3D* p, int n) { fCallSlot<TfRenderRoutine>(p, n, 0); }},
    {68, "mfFreeResources", [](CRender3D* p, int n) { fCallSlot<int>(p, n, 0); }},
    {69, "mfUpdateCoronas",
     [](CRender3D* p, int n) { fCallSlot<void>(p, n, gColor, (CCObject*)nullptr); }},
    {70, "mfGetDriverName", [](CRender3D* p, int n) { fCallSlot<char*>(p, n); }},
    {71, "mfSetDriverName", [](CRender3D* p, int n) { fCallSlot<int>(p, n, "Test.auto"); }},
    {73, "mfListEffectorsInFile", [](CRender3D* p, int n) { fCallSlot<char**>(p, n, "a.zes"); }},
    {74, "mfGetVarPtr", [](CRender3D* p, int n) { fCallSlot<void*>(p, n, 1); }},
    {76, "mfGetCurFlare", [](CRender3D* p, int n) { fCallSlot<void*>(p, n); }},
    {77, "mfRB_End", [](CRender3D* p, int n) { fCallSlot<void>(p, n); }},
    {78, "mfSetupView", [](CRender3D* p, int n) { fCallSlot<void>(p, n, 1); }},
    {80, "mfRenderWarpZone",
     [](CRender3D* p, int n) { fCallSlot<int>(p, n, (SPortal*)nullptr, (SRenderView*)nullptr); }},
    {81, "mfDrawParticles",
     [](CRender3D* p, int n) { fCallSlot<int>(p, n, (SParticleInfo*)nullptr, 0); }},
};

class CRender3DSlotTest : public CHostTest
{
};
}  // namespace

TEST_F(CRender3DSlotTest, RawSlotReachesTheNamedMethod)
{
    CSlotProbe Probe;
    for (const SSlotCase& Case : kSlotCases)
    {
        // Both records are emptied before the call, as one probe serves the whole table and an old
        // name would pass for this case's answer.
        Probe.mszReached = nullptr;
        Probe.mfClearCalls();
        Case.mpfCall(&Probe, Case.mnSlot);
        const char* szReached = Probe.mszReached;
        if (!szReached && !Probe.mfCalls().empty())
        {
            // The backend records the slot it believes it serves, first.
            const STestCall& First = Probe.mfCalls().front();
            EXPECT_EQ(First.mnSlot, Case.mnSlot) << "case " << Case.mnSlot;
            // The front entry is the method entered from the table; a body may call further slots
            // that are logged after it, as a failed mfOpen logs mfClose.
            szReached = First.mszName;
        }
        ASSERT_NE(szReached, nullptr) << "case " << Case.mnSlot;
        EXPECT_STREQ(szReached, Case.mszName) << "case " << Case.mnSlot;
    }
}

TEST_F(CRender3DSlotTest, AccessorSlotsAnswerThroughTheTable)
{
    CTestRenderer Renderer;
    // Two values in turn show that slot 14 reads gRenderType at the time of the call.
    gRenderType = 4;
    EXPECT_EQ(fCallSlot<int>(&Renderer, 14), 4);
    gRenderType = 3;
    EXPECT_EQ(fCallSlot<int>(&Renderer, 14), 3);

    // Slot 21 reports the open state: 0 on a fresh renderer, 1 once slot 12 has succeeded.
    EXPECT_EQ(fCallSlot<int>(&Renderer, 21), 0);
    EXPECT_EQ(fCallSlot<int>(&Renderer, 12, "title"), 1);
    EXPECT_EQ(fCallSlot<int>(&Renderer, 21), 1);

    mfHost().mfSetDriverName("Miraxel.auto");
    EXPECT_EQ(fCallSlot<char*>(&Renderer, 70), gHost.mpDriverName);
    EXPECT_STREQ(fCallSlot<char*>(&Renderer, 70), "Miraxel.auto");
}

TEST_F(CRender3DSlotTest, DestructorSlotFreesOnlyWithBitZero)
{
    struct SFlagCase
    {
        unsigned int mnFlags;
        bool mbFreed;
    };
    // Bit 0 alone decides about the memory: 2 & 1 = 0 keeps it, 3 & 1 = 1 frees it. The destructor
    // body runs in all four cases.
    const SFlagCase kCases[] = {{0, false}, {2, false}, {1, true}, {3, true}};
    for (const SFlagCase& Case : kCases)
    {
        CHostAllocator& Memory = mfMemory();
        // The object lives in host memory; with bit 0 clear it stays there.
        void* pMemory = Memory.mfAlloc(sizeof(CTestRenderer), "new");
        auto* pRenderer = new (pMemory) CTestRenderer;
        // Constructing the renderer registers 65 variables; the count falling to 0 after the call
        // is how the test sees that the destructor body ran, even when the memory is kept.
        ASSERT_EQ(mfVars().mfRegisteredCount(), 65) << "case " << Case.mnFlags;

        void* pResult = fCallSlot<CRender3D*>(pRenderer, 11, Case.mnFlags);
        EXPECT_EQ(pResult, pMemory) << "case " << Case.mnFlags;
        EXPECT_EQ(mfVars().mfRegisteredCount(), 0) << "the destructor did not run"
                                                   << ", case " << Case.mnFlags;
        EXPECT_EQ(Memory.mfIsLive(pMemory), !Case.mbFreed) << "case " << Case.mnFlags;
        // With bit 0 clear the storage still belongs to the caller, who must give it back once the
        // object is destroyed.
        if (!Case.mbFreed)
            Memory.mfFree(pMemory);
    }
}

// A renderer made by mfCreate sits in host memory and is published as gRenderer, so the call with
// bit 0 set must both release the block and clear the global. Afterwards pRenderer serves as a
// lookup key and is not dereferenced.
TEST_F(CRender3DSlotTest, DestructorSlotOfAnExportedRenderer)
{
    CTestRenderer* pRenderer = CTestRenderer::mfCreate(4);
    EXPECT_EQ(gRenderer, pRenderer);
    EXPECT_STREQ(mfMemory().mfTagOf(pRenderer), "new");
    fCallSlot<CRender3D*>(pRenderer, 11, 1u);
    EXPECT_FALSE(mfMemory().mfIsLive(pRenderer));
    EXPECT_EQ(gRenderer, nullptr);
}

TEST_F(CRender3DSlotTest, PicturesByTextureIndex)
{
    CTestRenderer Renderer;
    int nIndex = Renderer.mfFindPic("T00/white", 0);
    int nEmpty = nIndex + 1;
    struct SIndexCase
    {
        int mnIndex;
        int mnResult;
    };
    // Covers a filled entry, a negative index, empty entries up to the last one inside the table,
    // and indexes at and far beyond its end. The entry after the picture's own is empty because
    // nothing was loaded after it.
    const SIndexCase kCases[] = {
        {nIndex, 1}, {-1, 0}, {nEmpty, 0}, {MAX_TEXTURES - 1, 0}, {MAX_TEXTURES, 0}, {1 << 20, 0},
    };
    for (const SIndexCase& Case : kCases)
    {
        Renderer.mfClearCalls();
        EXPECT_EQ(fCallSlot<int>(&Renderer, 28, Case.mnIndex, 10, 20, 30, 40, 1), Case.mnResult)
            << "case " << Case.mnIndex;
        EXPECT_EQ(fCallSlot<int>(&Renderer, 32, Case.mnIndex, gRect, gSource, gColor, 2),
                  Case.mnResult)
            << "case " << Case.mnIndex;
        // Slots 28 and 32 look up the texture and pass it on to 29 and 31. A refused index must
        // not reach the drawing slots, so the expected result, 1 or 0, is also the expected number
        // of draws.
        EXPECT_EQ(Renderer.mfCallCount(29), Case.mnResult) << "case " << Case.mnIndex;
        EXPECT_EQ(Renderer.mfCallCount(31), Case.mnResult) << "case " << Case.mnIndex;
    }
    Renderer.mfClearCalls();
    fCallSlot<int>(&Renderer, 28, nIndex, 10, 20, 30, 40, 1);
    const STestCall* pDraw = Renderer.mfLastCall(29);
    ASSERT_NE(pDraw, nullptr);
    EXPECT_EQ(pDraw->mText, "T00/white");
    EXPECT_EQ(pDraw->mArgs, (THostVector<int>{10, 20, 30, 40, 1}));
}

TEST_F(CRender3DSlotTest, PicturesByNameGoThroughTheEffectorSlots)
{
    CSlotProbe Probe;
    // Slot 33 asks for the effector by name, then draws through slot 35. The lookup lands in the
    // probe's override while the draw runs the backend's body, hence two places to check.
    EXPECT_EQ(fCallSlot<int>(&Probe, 33, "gfx/logo", 5, 6, 7, 8, gColor), 1);
    EXPECT_STREQ(Probe.mszReached, "mfEffectorForName");
    const STestCall* pQuad = Probe.mfLastCall(35);
    ASSERT_NE(pQuad, nullptr);
    EXPECT_EQ(pQuad->mArgs, (THostVector<int>{5, 6, 7, 8}));

    // Reset, or the name left by slot 33 would satisfy the check for slot 36.
    Probe.mszReached = nullptr;
    EXPECT_EQ(fCallSlot<int>(&Probe, 36, "gfx/logo", gRect, gSource, gColor), 1);
    EXPECT_STREQ(Probe.mszReached, "mfEffectorForName");
    const STestCall* pPart = Probe.mfLastCall(38);
    ASSERT_NE(pPart, nullptr);
    EXPECT_EQ(pPart->mArgs, (THostVector<int>{1, 2, 3, 4, 0, 0, -1, -1}));
}

TEST_F(CRender3DSlotTest, DriverNameIsCutToTheAgreedBound)
{
    CTestRenderer Renderer;
    char szLong[200];
    memset(szLong, 'x', sizeof(szLong) - 1);
    szLong[sizeof(szLong) - 1] = 0;
    struct SNameCase
    {
        const char* mszName;
        int mnCopied;
        const char* mszHostSees;
    };
    // The cut keeps one place for the terminator: of the 199 letters passed in, the host sees
    // MAX_DRIVER_NAME - 1.
    const THostString Cut(MAX_DRIVER_NAME - 1, 'x');
    // The result counts the copied characters with the terminator, so a name of 15 characters
    // gives 16 and an empty one gives 1.
    const SNameCase kCases[] = {
        {"Corvane.primary", 16, "Corvane.primary"},
        {"", 1, ""},
        {szLong, MAX_DRIVER_NAME, Cut.c_str()},
    };
    for (const SNameCase& Case : kCases)
    {
        EXPECT_EQ(fCallSlot<int>(&Renderer, 71, Case.mszName), Case.mnCopied)
            << "case " << Case.mnCopied;
        EXPECT_STREQ(mfHost().mfDriverName(), Case.mszHostSees) << "case " << Case.mnCopied;
    }
}

TEST_F(CRender3DSlotTest, LogPrintfWritesOnlyWhileALogIsOpen)
{
    CTestRenderer Renderer;
    Renderer.mfLogPrintf("dropped %d\n", 1);  // no log: nothing happens

    FILE* pLog = tmpfile();
    ASSERT_NE(pLog, nullptr);
    Renderer.mpLogFile = pLog;
    Renderer.mfLogPrintf(" Time '%s': %f ms\n", "RenderSky", 1.5);
    // The stream is read after being written, and C requires a repositioning call in between; this
    // one also returns to the start of the line.
    rewind(pLog);
    char szLine[64] = {};
    ASSERT_NE(fgets(szLine, sizeof(szLine), pLog), nullptr);
    EXPECT_STREQ(szLine, " Time 'RenderSky': 1.500000 ms\n");
    fclose(pLog);
    // The renderer outlives the file, so it must not keep the closed pointer when its destructor
    // runs.
    Renderer.mpLogFile = nullptr;
}
