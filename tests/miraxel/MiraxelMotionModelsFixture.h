// The frame fixture with two motion models of different shapes on the data
// root: "box.zmd" (a box 16 wide on the spine bone) and "pyramid.zmd" (a
// pyramid on the same bones), both skinned with the flat green
// "models/sample/body"; host objects that show them.
#pragma once

#include <memory>
#include <vector>

#include "Core/ResFile.h"
#include "RenderDll/Common/Models/ModelRegistry.h"
#include "tests/miraxel/MiraxelFrameFixture.h"
#include "tools/motion/MotionModelDesc.h"

class CMiraxelMotionModelsTest : public CMiraxelFrameTest
{
protected:
    void SetUp() override
    {
        CEffectorScript Script;
        Script.mfEffector("models/sample/body", fEfSection("Params", {"Sort = Opaque", "Cull = None"}) +
                                                    fEfSection("Layer", {"Map = white", "rgbGen 'Fixed' (0 1 0)"}));
        mFolder.mfWrite("effectors/models.zes", fBytesOf(Script.mfEnd().mfText()));
        ASSERT_TRUE(fMotionWriteModel(mFolder.mfPath("models/box.zmd"), fMotionSampleModel()));
        ASSERT_TRUE(fMotionWriteModel(mFolder.mfPath("models/pyramid.zmd"), fMotionSampleLevel()));
        CMiraxelFrameTest::SetUp();
    }

    void TearDown() override
    {
        std::vector<std::unique_ptr<CCObject>>().swap(mObjects);
        fResCacheEmptyAll();  // the model packs stay cached for the library's life
        CMiraxelFrameTest::TearDown();
    }

    // The registry index of a model loaded through slot 20.
    int mfLoadMotionModel(const char* szName)
    {
        CModel* pModel = mpRenderer->mfLoadModel(szName, 1);
        EXPECT_NE(pModel, nullptr) << szName;
        return pModel ? pModel->mnIndex : 0;
    }

    // A host object of the model at the point, axes of the world.
    CCObject* mfObject(int nModel, float x, float y, float z)
    {
        mObjects.emplace_back(new CCObject());
        CCObject* pObject = mObjects.back().get();
        std::memset(pObject, 0, sizeof(CCObject));
        pObject->mnModel = static_cast<uint8_t>(nModel);
        pObject->mOrigin[0] = x;
        pObject->mOrigin[1] = y;
        pObject->mOrigin[2] = z;
        for (int i = 0; i < 3; ++i)
            pObject->mAxes[i][i] = 1.0f;
        return pObject;
    }

    // One frame of the view from the origin along +x with the objects; the
    // screen, top row first.
    std::vector<uint8_t> mfObjectsFrame(const std::vector<CCObject*>& Objects)
    {
        std::vector<CCObject*> Pointers(Objects);
        EXPECT_EQ(mpRenderer->mfLock(0, 0.0f), 1);
        mpRenderer->mfClearScreen(0, 0, 0, 1, 1);
        SViewDef View = mfView();
        View.mnNumObjects = static_cast<int>(Pointers.size());
        View.mppObjects = Pointers.data();
        mpRenderer->mfRenderFrame(&View);
        std::vector<uint8_t> Screen = mfScreen();
        mpRenderer->mfUnlock();
        return Screen;
    }

    std::vector<std::unique_ptr<CCObject>> mObjects;
};
