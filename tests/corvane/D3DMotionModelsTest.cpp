// Motion models in frames of the one-room level: two of different shapes,
// each object's batch holding the triangles of its own model; a model kept
// across a free of resources, drawn with its own effectors.
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "Core/ResFile.h"
#include "host/DriverLoader.h"
#include "RenderDll/Common/Models/ModelRegistry.h"
#include "tests/corvane/CorvaneOneRoom.h"
#include "tests/corvane/CorvaneOpenFixture.h"
#include "tools/motion/MotionModelDesc.h"

namespace
{
constexpr DWORD ONE_TEXTURE_FVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

class CD3DMotionModelsTest : public CCorvaneOpenTest
{
protected:
    void mfAddEffectors(CEffectorScript& Script) override
    {
        Script.mfEffector("models/sample/body", fEfSection("Params", {"Sort = Opaque", "Cull = None"}) +
                                                    fEfSection("Layer", {"Map = T00/white", "rgbGen 'Fixed' (0 1 0)"}));
        // The models' default effector: a bone whose skin index passes its
        // own skins is drawn with it.
        Script.mfEffector("models/sample", fEfSection("Params", {"Sort = Opaque", "Cull = None"}) +
                                               fEfSection("Layer", {"Map = T00/white", "rgbGen 'Fixed' (0 0 1)"}));
    }

    void SetUp() override
    {
        CCorvaneOpenTest::SetUp();
        ASSERT_TRUE(fWriteRoomLevel(mFolder, "room.zlv", SRoomLevelSpec(), mCentre));
        ASSERT_TRUE(fMotionWriteModel(mFolder.mfPath("models/box.zmd"), fMotionSampleModel()));
        ASSERT_TRUE(fMotionWriteModel(mFolder.mfPath("models/pyramid.zmd"), fMotionSampleLevel()));
        ASSERT_EQ(mfOpenDriver(), 1);
        ASSERT_NE(fCallSlot<CModel*>(mpRenderer, 20, "room.zlv", 1), nullptr);
        mfConsole().mfClear();
    }

    void TearDown() override
    {
        for (const auto& Text : mfConsole().mfTexts(eConsoleFatal))
            ADD_FAILURE() << "fatal report: " << Text.c_str();
        EXPECT_EQ(mfMemory().mfInvalidFreeCount(), 0);
        std::vector<std::unique_ptr<CCObject>>().swap(mObjects);
        fResCacheEmptyAll();  // the packs stay cached for the library's life
        CCorvaneOpenTest::TearDown();
    }

    int mfLoadMotionModel(const char* szName)
    {
        CModel* pModel = fCallSlot<CModel*>(mpRenderer, 20, szName, 1);
        EXPECT_NE(pModel, nullptr) << szName;
        return pModel ? pModel->mnIndex : 0;
    }

    // A host object of the model, dy to the left of the room's centre and
    // 100 ahead of it, its base 2 below the centre.
    CCObject* mfObject(int nModel, float fLeft)
    {
        mObjects.emplace_back(new CCObject());
        CCObject* pObject = mObjects.back().get();
        std::memset(pObject, 0, sizeof(CCObject));
        pObject->mnModel = static_cast<uint8_t>(nModel);
        pObject->mOrigin[0] = mCentre[0] + 100.0f;
        pObject->mOrigin[1] = mCentre[1] + fLeft;
        pObject->mOrigin[2] = mCentre[2] - 10.0f;
        for (int i = 0; i < 3; ++i)
            pObject->mAxes[i][i] = 1.0f;
        return pObject;
    }

    // The draws of one texture set (the models; the room's surfaces carry
    // their lightmaps too) of a frame through the slots, in order.
    std::vector<SStandinDraw> mfModelDraws(std::vector<CCObject*> Objects)
    {
        SViewDef View = fRoomView(mCentre, 0, 0);
        View.mnNumObjects = static_cast<int>(Objects.size());
        View.mppObjects = Objects.data();
        EXPECT_EQ(fCallSlot<int>(mpRenderer, 15, 0, 0.0f), 1);
        fStandinClearLog();
        fCallSlot<void>(mpRenderer, 19, &View);
        std::vector<SStandinDraw> Draws;
        for (const SStandinDraw& Draw : fStandinLog().mDraws)
            if (Draw.mnFVF == ONE_TEXTURE_FVF)
                Draws.push_back(Draw);
        fCallSlot<void>(mpRenderer, 16);
        return Draws;
    }

    float mCentre[3] = {};
    std::vector<std::unique_ptr<CCObject>> mObjects;
};

// The box's spine bone has 12 triangles, the pyramid's 6: each object's
// batch is one triangle list of its own model's bone.
TEST_F(CD3DMotionModelsTest, EachObjectIsDrawnWithItsOwnModelsTriangles)
{
    const int nBox = mfLoadMotionModel("box.zmd");
    const int nPyramid = mfLoadMotionModel("pyramid.zmd");
    for (bool bBoxFirst : {true, false})
    {
        SCOPED_TRACE(bBoxFirst ? "box first" : "pyramid first");
        CCObject* pFirst = mfObject(bBoxFirst ? nBox : nPyramid, 30.0f);
        CCObject* pSecond = mfObject(bBoxFirst ? nPyramid : nBox, -30.0f);
        const std::vector<SStandinDraw> Draws = mfModelDraws({pFirst, pSecond});
        ASSERT_EQ(Draws.size(), 2u);
        const size_t kIndices[2] = {bBoxFirst ? 36u : 18u, bBoxFirst ? 18u : 36u};
        for (size_t i = 0; i < 2; ++i)
        {
            EXPECT_FALSE(Draws[i].mbRejected) << i;
            EXPECT_EQ(Draws[i].meType, D3DPT_TRIANGLELIST) << i;
            EXPECT_EQ(Draws[i].mIndices.size(), kIndices[i]) << i;
        }
    }
}

// A free that keeps the models frees every effector, those the models were
// drawn with among them. Whatever the rebuild, once another level is loaded
// each model is drawn with the effectors its load gave it: the box's own
// skin (green), and with a skin index past its skins the model's default
// effector (blue).
TEST_F(CD3DMotionModelsTest, AFreeKeepingTheModelsLeavesThemDrawnWithTheirOwnEffectors)
{
    float Centre[3];
    ASSERT_TRUE(fWriteRoomLevel(mFolder, "hall.zlv", SRoomLevelSpec(), Centre));
    constexpr int REBUILD = -1;  // slot 67 instead of a free
    const struct
    {
        const char* mszCalls;
        std::vector<int> mFrees;  // the flags of slot 68, or REBUILD
    } kCases[] = {
        {"68(2)", {2}},
        {"68(0), 67", {0, REBUILD}},
        {"68(0)", {0}},
        {"68(0), 68(2)", {0, 2}},
    };
    const std::set<DWORD> kColors = {0xFF00FF00u, 0xFF0000FFu};
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.mszCalls);
        const int nBox = mfLoadMotionModel("box.zmd");
        CCObject* pSkinned = mfObject(nBox, 30.0f);
        CCObject* pDefault = mfObject(nBox, -30.0f);
        pDefault->mnBaseSkin = 1;
        ASSERT_EQ(mfModelDraws({pSkinned, pDefault}).size(), 2u);
        for (int nFlags : Case.mFrees)
            EXPECT_EQ(nFlags == REBUILD ? fCallSlot<int>(mpRenderer, 67) : fCallSlot<int>(mpRenderer, 68, nFlags), 1);
        ASSERT_NE(fCallSlot<CModel*>(mpRenderer, 20, "hall.zlv", 1), nullptr);
        for (int nFrame = 0; nFrame < 2; ++nFrame)
        {
            const std::vector<SStandinDraw> Draws = mfModelDraws({pSkinned, pDefault});
            std::set<DWORD> Colors;
            for (const SStandinDraw& Draw : Draws)
            {
                DWORD nColor = 0;
                std::memcpy(&nColor, &Draw.mfVertex(0)[3], sizeof(nColor));
                Colors.insert(nColor);
            }
            EXPECT_EQ(Draws.size(), 2u) << nFrame;
            EXPECT_EQ(Colors, kColors) << nFrame;
        }
        // Models and levels go; the next case starts from the room again.
        EXPECT_EQ(fCallSlot<int>(mpRenderer, 68, 3), 1);
        ASSERT_NE(fCallSlot<CModel*>(mpRenderer, 20, "room.zlv", 1), nullptr);
        mObjects.clear();
    }
}
}  // namespace
