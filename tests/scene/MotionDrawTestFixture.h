// A motion model object drawn as the front end and a backend drive it: a
// render buffer, a frustum that holds everything, the host's object as the
// view's first object; slot 2 queues the parts, and each item's element
// draws into the render buffer.
#pragma once

#include <array>
#include <cstring>
#include <vector>

#include "RenderDll/Common/Items/RendItems.h"
#include "RenderDll/Common/Motion/MotionPartPool.h"
#include "RenderDll/Common/Render/RenderBuffer.h"
#include "RenderDll/Common/View/RenderView.h"
#include "tests/scene/MotionModelTestFixture.h"

class CMotionDrawTest : public CMotionModelTest
{
protected:
    void SetUp() override
    {
        CMotionModelTest::SetUp();
        ASSERT_EQ(RB_InitBuffers(1024, 1024), 1);
        std::memset(gFrustum, 0, sizeof(SPlane) * 4);
        for (SPlane& Plane : gFrustum)
        {
            Plane.mNormal.x = 1.0f;
            Plane.mfDist = -1e6f;  // everything in front
        }
        fMotResetFrame();
        gNumRendItems = 0;
        mpObject = new CCObject();
        for (int i = 0; i < 3; ++i)
            mpObject->mAxes[i][i] = 1.0f;
        gRBObjects[0] = mpObject;
        gRBNumObjects = 1;
        gRBCurObjectIndex = 0;
        gViewDef.mfTime = 0.0f;
        std::memset(gViewOrigin, 0, sizeof(gViewOrigin));
    }
    void TearDown() override
    {
        gRBCurObject = nullptr;
        gRBCurModel = nullptr;
        gRBCurEffector = nullptr;
        gRBNumObjects = 0;
        gNumRendItems = 0;
        RB_FreeBuffers();
        delete mpObject;
        CMotionModelTest::TearDown();
    }

    // Slot 2 with the object current, as the front end calls it.
    void mfOcclude(CModel* pModel)
    {
        gRBCurObject = mpObject;
        gRBCurModel = pModel;
        fCallSlot<void>(pModel, 2);
    }

    // Draws the item's element as the backend's loop does; its part
    // object's vertices, from the render buffer.
    std::vector<std::array<float, 3>> mfDrawItem(int nItem)
    {
        const SRendItem& Item = gRendItems[nItem];
        const int nObject = static_cast<int>((Item.mnSortKey >> RIK_OBJECT_SHIFT) & RIK_OBJECT_MASK);
        gRBCurObject = gRBObjects[nObject];
        gRBCurModel = CModel::mModels.mpData[gRBCurObject->mnModel];
        const int nFirst = gRBNumVerts;
        const int nCount = fCallSlot<int>(Item.mpElement, 1);
        std::vector<std::array<float, 3>> Verts;
        for (int i = nFirst; i < nFirst + nCount; ++i)
            Verts.push_back({gRBVerts[i].mXYZ[0], gRBVerts[i].mXYZ[1], gRBVerts[i].mXYZ[2]});
        return Verts;
    }

    CCObject* mpObject = nullptr;
};
