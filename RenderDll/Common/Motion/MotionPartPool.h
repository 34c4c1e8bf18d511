// The part objects of the motion models drawn in a frame: one per drawable
// bone of a model instance, consecutive per instance, filled when the model
// is occluded and read by its parts' draws. Their origin and axes are the
// bone's world frame; the model frames let a part bend towards its
// neighbours. Emptied at each frame start, with the frame's statistics.
#pragma once

#include <cstdint>

#include "Core/HostRecords.h"
#include "RenderDll/Common/Motion/MotionBone.h"

struct SMPartObject
{
    CCObject mObject;
    int32_t mnFirstPart;  // pool index of bone 0 of this model instance
    int32_t mnBone;
    float mModelFrame[12];     // the bone's model matrix: origin, three axes
    float mInvModelFrame[12];  // its inverse
};
static_assert(sizeof(SMPartObject) == 992 + 4 + 4 + 48 + 48, "the host object, then the part's own fields");

constexpr int MAX_MOT_PARTS = 512;
extern SMPartObject gMotParts[MAX_MOT_PARTS];
extern int gNumMotParts;

// What the status page reports of a frame.
struct SMotStats
{
    int mnOccluded;  // mfOccludeLod calls
    int mnModels;    // models with something visible
    int mnBones;     // parts drawn
    int mnVerts;
    int mnIndices;
};
extern SMotStats gMotStats;

// Frame start: no part object in use, statistics zero.
void fMotResetFrame();

// Deformation scratch of one bone.
extern SMVertex gMotSkinVerts[MOTION_MAX_DEFORM_VERTEXES];
