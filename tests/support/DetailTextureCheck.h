// The detail rule of effector Params as a driver applies it: an effector
// whose detail texture's record was first made for a screen picture loses
// its detail (no detail texture, no EF_DETAIL); one whose detail is a plain
// texture keeps it.
#pragma once

#include <gtest/gtest.h>

#include "RenderDll/Common/Effectors/EffectorRecord.h"
#include "RenderDll/Common/Render/Render3D.h"

inline void fExpectPictureDetailDropped(CRender3D* pRenderer, const char* szPictureDetail,
                                        const char* szTextureDetail)
{
    const struct
    {
        const char* mszEffector;
        bool mbDetail;
    } kCases[] = {{szPictureDetail, false}, {szTextureDetail, true}};
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.mszEffector);
        SEffector* pEf = pRenderer->mfEffectorForName(Case.mszEffector, -1, EFK_WorldSurface, 0);
        ASSERT_NE(pEf, nullptr);
        EXPECT_EQ(pEf->mpDetailTexture != nullptr, Case.mbDetail);
        EXPECT_EQ((pEf->mnFlags & EF_DETAIL) != 0, Case.mbDetail);
    }
}
