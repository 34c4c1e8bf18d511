// The arm the skinning tests and benchmarks deform: bones "Root", "Upper" (a
// child of the root) and "Lower" (a child of "Upper", 40 along y from it),
// both arm bones with a translating matrix and flag 1, and the elbow joint
// of "Lower" on "Upper". Vertices and weights are the caller's: mBones[1]
// and mBones[2], mJoints[0].
#pragma once

#include "tools/motion/MotionModelDesc.h"

inline SMotionModelDesc fElbowArm()
{
    SMotionModelDesc Arm;
    Arm.mTexCoords = {{0.0f, 0.0f}};
    const char* const Names[3] = {"Root", "Upper", "Lower"};
    Arm.mBones.resize(3);
    for (int i = 0; i < 3; ++i)
    {
        SMotionBoneDesc& Bone = Arm.mBones[i];
        Bone.mName = Names[i];
        if (i == 0)
            continue;
        Bone.mnParent = i - 1;
        Bone.mnMatrixFlags = MOTION_MATRIX_TRANSLATE | 1;
    }
    Arm.mBones[2].mRestMatrix[13] = 40.0f;
    SMotionJointDesc Elbow;
    Elbow.mnChild = 2;
    Elbow.mnParent = 1;
    Arm.mJoints = {Elbow};
    return Arm;
}
