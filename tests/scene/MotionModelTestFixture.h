// Motion models loaded as the host loads them: files written by the content
// writers under the models root of a temporary data folder, the test
// backend as gRenderer with the effector manager started, and the model
// reached through renderer slot 20 and its own slots by position. Models,
// packs and effectors are released before the leak check.
#pragma once

#include <string>

#include "Core/ResFile.h"
#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Common/Motion/MotionModel.h"
#include "host/DriverLoader.h"
#include "tests/support/TestHost.h"
#include "tests/support/TestRenderer.h"
#include "tools/effectors/EffectorScriptWriter.h"
#include "tools/packs/PackFolder.h"

class CMotionModelTest : public CHostTest
{
protected:
    void SetUp() override
    {
        CHostTest::SetUp();
        mfHost().mfSetDataRoot(mFolder.mfRoot().c_str());
        mFolder.mfWrite("models/.keep", fBytesOf(""));
        CEffectorScript Script;
        Script.mfEffector("Models/<Default>", fEfSection("Layer", {"Map = models/default"}));
        mFolder.mfWrite("effectors/models.zes", fBytesOf(Script.mfEnd().mfText()));
        mpRenderer = CTestRenderer::mfCreate();
        gEfManager.mfInit();
        mfConsole().mfClear();
    }

    void TearDown() override
    {
        CModel::mfClearAll();
        fResCacheEmptyAll();
        CEffector::mfShutdown();
        mpRenderer->mfDestroy(1);
        EXPECT_EQ(mfConsole().mfCount(eConsoleFatal), 0);
        CHostTest::TearDown();
    }

    // The file's path under the models root.
    std::string mfModelPath(const std::string& Name) const { return mFolder.mfRoot() + "/models/" + Name; }

    // Renderer slot 20, as the host's model-index callback calls it.
    CRModelMotion* mfLoad(const char* szName)
    {
        CModel* pModel = fCallSlot<CModel*>(mpRenderer, 20, szName, 1);
        return pModel && pModel->mnType == MODEL_MOTION ? static_cast<CRModelMotion*>(pModel) : nullptr;
    }

    bool mfLogged(const std::string& Text) { return mfConsole().mfContains(eConsoleLog, Text.c_str()); }

    CPackFolder mFolder;
    CTestRenderer* mpRenderer = nullptr;
};
