/*
 * Builds row-vector matrices and frames, and poses a motion model's bones with them. mfCalcPose
 * sets the flags in gMotPose and starts mfCalcBoneMatrices at the root, which follows the child
 * links and hands each bone's matrix down as the parent of the next. The flags decide whether
 * world and inverse matrices are made besides the model matrix. gMotWorldMatrix refers to storage
 * inside gMotPose and has to be filled before a pose with world matrices is asked for.
 */
#include "RenderDll/Common/Motion/MotionPose.h"

#include <cmath>
#include <cstring>

#include "Geometry/MathLib.h"
#include "RenderDll/Common/Motion/MotionModel.h"

SMotPose gMotPose;
float (&gMotWorldMatrix)[16] = gMotPose.mWorldMatrix;

void fMotIdentity(float* pMatrix)
{
    std::memset(pMatrix, 0, 16 * sizeof(float));
    pMatrix[0] = pMatrix[5] = pMatrix[10] = pMatrix[15] = 1.0f;
}

void fMotRotation(int nAxis, float fDegrees, float* pOut)
{
    const float r = fDegrees * 3.1415927f * 0.0055555557f;
    const float c = std::cos(r);
    const float s = std::sin(r);
    fMotIdentity(pOut);
    // The two axes the rotation turns, and the sign of the sine in the
    // first one's row.
    const int a = nAxis == 0 ? 1 : 0;
    // The turned axes are (1, 2), (0, 2) and (0, 1) for axis 0, 1 and 2. A turn of 90 degrees
    // about axis 2 puts about 1 in pOut[1] and -1 in pOut[4], so x goes to y.
    const int b = nAxis == 2 ? 1 : 2;
    const float fSign = nAxis == 1 ? -1.0f : 1.0f;
    pOut[a * 4 + a] = c;
    pOut[a * 4 + b] = fSign * s;
    pOut[b * 4 + a] = -fSign * s;
    pOut[b * 4 + b] = c;
}

void fMotRotate(float* pMatrix, int nAxis, float fDegrees)
{
    if (fDegrees == 0.0f)
        return;
    float R[16];
    fMotRotation(nAxis, fDegrees, R);
    Mat4Multiply(pMatrix, R, pMatrix);
}

void fMotTranslate(float* pMatrix, const float* pVec)
{
    float T[16];
    fMotIdentity(T);
    T[12] = pVec[0];
    T[13] = pVec[1];
    T[14] = pVec[2];
    Mat4Multiply(pMatrix, T, pMatrix);
}

void fMotObjectMatrix(const float* pOrigin, const float* pAngles, float* pOut)
{
    fMotIdentity(pOut);
    fMotTranslate(pOut, pOrigin);
    fMotRotate(pOut, 2, pAngles[1]);
    fMotRotate(pOut, 1, pAngles[0]);
    fMotRotate(pOut, 0, pAngles[2]);
}

void fMotFrameOf(const float* pMatrix, float* pFrame)
{
    for (int j = 0; j < 3; ++j)
    {
        pFrame[j] = pMatrix[12 + j];
        pFrame[3 + j] = pMatrix[j];
        pFrame[6 + j] = pMatrix[4 + j];
        pFrame[9 + j] = pMatrix[8 + j];
    }
}

void fMotFrameCompose(const float* A, const float* B, float* pOut)
{
    // The result is gathered in F so that pOut may be A or B. The origin takes A's translation;
    // the axes are directions and do not.
    float F[12];
    fMotFramePoint(A, B, F);
    for (int k = 1; k < 4; ++k)
        for (int j = 0; j < 3; ++j)
            F[k * 3 + j] = B[k * 3] * A[3 + j] + B[k * 3 + 1] * A[6 + j] + B[k * 3 + 2] * A[9 + j];
    std::memcpy(pOut, F, sizeof(F));
}

void fMotFrameMatrix(const float* F, float* pOut)
{
    fMotIdentity(pOut);
    for (int j = 0; j < 3; ++j)
    {
        pOut[j] = F[3 + j];
        pOut[4 + j] = F[6 + j];
        pOut[8 + j] = F[9 + j];
        pOut[12 + j] = F[j];
    }
}

void CRModelMotion::mfCalcBoneMatrices(const SMBoneLink* pLink, const float* pParent)
{
    SMBone* pBone = pLink ? pLink->mpBone : nullptr;
    if (!pBone)
        return;
    // Each call works on its own copy, so siblings start from the same parent matrix.
    float M[16];
    std::memcpy(M, pParent, sizeof(M));
    if (pBone->mnMatrixFlags & MOTION_MATRIX_TRANSLATE)
    {
        float T[3];
        for (int j = 0; j < 3; ++j)
            T[j] = pBone->mRestTrans[j] + pBone->mAnimTrans[j];
        fMotTranslate(M, T);
    }
    float a[3];
    for (int j = 0; j < 3; ++j)
        a[j] = pBone->mRestAngles[j] + pBone->mAnimAngles[j];
    // Per rotation order, the axes in the order their rotations multiply
    // on; angle 0 turns about y, angle 1 about z, angle 2 about x.
    static const int kOrders[6][3] = {{1, 2, 0}, {0, 1, 2}, {2, 0, 1}, {0, 2, 1}, {1, 0, 2}, {2, 1, 0}};
    const int nOrder = static_cast<int>(pBone->mnMatrixFlags & MOTION_MATRIX_ORDER_MASK);
    // Order 0 adds no rotation. Order 1 multiplies on y by a[0], z by a[1], then x by a[2], so the
    // x turn reaches a point first.
    if (nOrder >= 1 && nOrder <= 6)
    {
        for (int nAxis : kOrders[nOrder - 1])
            fMotRotate(M, nAxis, nAxis == 1 ? a[0] : (nAxis == 2 ? a[1] : a[2]));
    }
    std::memcpy(pBone->mModelMatrix, M, sizeof(M));
    // Bones skipped here keep whatever mInvModelMatrix held before.
    if (gMotPose.mbInverse && !mbRigidModel && !(pBone->mnFlags & MBONE_RIGID))
        Mat4Invert(M, pBone->mInvModelMatrix);
    if (gMotPose.mbWorld)
        Mat4Multiply(gMotWorldMatrix, M, pBone->mWorldMatrix);
    for (int i = 0; i < pBone->mChildLinks.mnUse; ++i)
        mfCalcBoneMatrices(pBone->mChildLinks.mpData[i], M);
}

void CRModelMotion::mfCalcPose(bool bWorld)
{
    float Identity[16];
    fMotIdentity(Identity);
    gMotPose.mbWorld = bWorld ? 1 : 0;
    gMotPose.mbInverse = 0;
    mfCalcBoneMatrices(mpRoot, Identity);
}
