// Pose evaluation of motion models: the rotations of file and engine axes,
// object matrices, and the state shared by the models being drawn. Matrices
// are row-major 4x4 used with row vectors; "M x F" below is Mat4Multiply(M,
// F): F applies first, then M.
#pragma once

#include "RenderDll/Common/Animation/AnimRecords.h"

// Rotation by an angle in degrees about axis 0, 1 or 2 (R_x, R_y, R_z).
void fMotRotation(int nAxis, float fDegrees, float* pOut16);
// M = M x R_axis(a) when a is not 0; M = M x T(v).
void fMotRotate(float* pMatrix, int nAxis, float fDegrees);
void fMotTranslate(float* pMatrix, const float* pVec);
void fMotIdentity(float* pMatrix);
// identity x T(origin) x R_z(angle 1) x R_y(angle 0) x R_x(angle 2).
void fMotObjectMatrix(const float* pOrigin, const float* pAngles, float* pOut16);
// Origin (translation row) and axes (the first three rows) of a matrix.
void fMotFrameOf(const float* pMatrix16, float* pFrame12);
// A frame applied to a point: origin + p.x axis 0 + p.y axis 1 + p.z axis 2
// (inline: skinning runs it several times a vertex). pOut may be either input.
inline void fMotFramePoint(const float* F, const float* p, float* pOut)
{
    float q[3];
    for (int j = 0; j < 3; ++j)
        q[j] = F[j] + p[0] * F[3 + j] + p[1] * F[6 + j] + p[2] * F[9 + j];
    pOut[0] = q[0];
    pOut[1] = q[1];
    pOut[2] = q[2];
}
// A composed with B: origin A(B.origin), each axis A's axes applied to B's.
void fMotFrameCompose(const float* pA12, const float* pB12, float* pOut12);
// A frame as a 4x4 matrix.
void fMotFrameMatrix(const float* pFrame12, float* pOut16);

// The pose state of the model instance being evaluated.
struct SMotPose
{
    float mWorldMatrix[16];
    int mbWorld;    // compute world matrices
    int mbInverse;  // compute inverse model matrices
    int mbNested;   // an attached model is being drawn
    float mViewModelOffs[3];
    float mWeaponTrans[3];
    float mWeaponAngles[3];
    SMAnimState mZeroState;  // the state of attached models
};
extern SMotPose gMotPose;
extern float (&gMotWorldMatrix)[16];
