// The motion model the animation targets load into: bones named as the
// tracks, aliases and groups of the seed animations (FuzzSeeds.cpp).
#pragma once

#include <cstring>

#include "RenderDll/Common/Motion/MotionMemory.h"
#include "RenderDll/Common/Motion/MotionModel.h"

constexpr const char* FUZZ_ANIM_BONES[] = {"Bip01", "Spine", "Head", "Arm+L", "Arm-R"};

inline CRModelMotion* fFuzzAnimModel()
{
    CRModelMotion* pModel = new CRModelMotion();
    std::strcpy(pModel->mszName, "models/fuzz.zmd");
    pModel->mAnim.mfSetModel(pModel, 1.0f);
    CMotionMemory Memory;
    for (const char* szBone : FUZZ_ANIM_BONES)
        pModel->mfAddBone(Memory, szBone);
    return pModel;
}
