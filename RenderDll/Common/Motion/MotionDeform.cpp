// The part pool and the deformation of a bone's vertices: joint links bend
// weighted vertices towards the other bone's frame, shared vertices are
// welded to the mean of the places their bones give them.
#include <cstring>

#include "Geometry/MathLib.h"
#include "RenderDll/Common/Motion/MotionModel.h"
#include "RenderDll/Common/Motion/MotionPartPool.h"
#include "RenderDll/Common/Motion/MotionPose.h"
#include "RenderDll/Common/Render/RenderBuffer.h"

SMPartObject gMotParts[MAX_MOT_PARTS];
int gNumMotParts;
SMotStats gMotStats;
SMVertex gMotSkinVerts[MOTION_MAX_DEFORM_VERTEXES];

void fMotResetFrame()
{
    gNumMotParts = 0;
    gMotStats = SMotStats{};
}

namespace
{
// The part object of another bone of the same instance, or null past the pool.
const SMPartObject* fSiblingPart(const SMPartObject& Part, int nBone)
{
    const int nEntry = Part.mnFirstPart + nBone;
    return nEntry >= 0 && nEntry < MAX_MOT_PARTS ? &gMotParts[nEntry] : nullptr;
}

// Vertex v of the bone in the scratch, or null outside its vertices.
float* fScratchPosition(int v, int nVertexes)
{
    return v >= 0 && v < nVertexes && v < MOTION_MAX_DEFORM_VERTEXES ? gMotSkinVerts[v].mPosition : nullptr;
}

// A frame held by value, so that the loops below keep it in registers while
// they write the scratch.
struct SFrame
{
    explicit SFrame(const float* pFrame12) { std::memcpy(mF, pFrame12, sizeof(mF)); }
    float mF[12];
};

// fMotFramePoint inlined: the same sums in the same order.
inline void fFramePoint(const SFrame& F, float x, float y, float z, float* pOut)
{
    const float* f = F.mF;
    const float a = f[0] + x * f[3] + y * f[6] + z * f[9];
    const float b = f[1] + x * f[4] + y * f[7] + z * f[10];
    const float c = f[2] + x * f[5] + y * f[8] + z * f[11];
    pOut[0] = a;
    pOut[1] = b;
    pOut[2] = c;
}

// The child side: each weighted vertex drawn from its place in this bone's
// frame towards its place in the other bone's frame.
void fBendChild(const SMJointLink& Link, int nVertexes, const SFrame& Other, const SFrame& Own, const SFrame& InvOwn)
{
    const SMJointWeight* pWeights = Link.mpWeights;
    for (int i = 0; i < Link.mnWeights; ++i)
    {
        float* p = fScratchPosition(pWeights[i].mnVertex, nVertexes);
        if (!p)
            continue;
        const float w = pWeights[i].mfWeight;
        float q1[3];
        float q2[3];
        float r[3];
        fFramePoint(Other, p[0], p[1], p[2], q1);
        fFramePoint(Own, p[0], p[1], p[2], q2);
        for (int j = 0; j < 3; ++j)
            r[j] = q2[j] - (q2[j] - q1[j]) * w;
        fFramePoint(InvOwn, r[0], r[1], r[2], p);
    }
}

// The parent side: each weighted vertex drawn towards where the other bone
// carries it from the other's rest place.
void fBendParent(const SMJointLink& Link, int nVertexes, const SFrame& Own, const SFrame& InvRest,
                 const SFrame& Other, const SFrame& InvOwn)
{
    const SMJointWeight* pWeights = Link.mpWeights;
    for (int i = 0; i < Link.mnWeights; ++i)
    {
        float* p = fScratchPosition(pWeights[i].mnVertex, nVertexes);
        if (!p)
            continue;
        const float w = pWeights[i].mfWeight;
        float q[3];
        float s[3];
        float t[3];
        float r[3];
        fFramePoint(Own, p[0], p[1], p[2], q);
        fFramePoint(InvRest, q[0], q[1], q[2], s);
        fFramePoint(Other, s[0], s[1], s[2], t);
        for (int j = 0; j < 3; ++j)
            r[j] = (t[j] - q[j]) * w + q[j];
        fFramePoint(InvOwn, r[0], r[1], r[2], p);
    }
}

void fBendJoint(const CRModelMotion& Model, const SMBone& Bone, const SMPartObject& Self, const SMJointLink& Link)
{
    const SMPartObject* pOther = fSiblingPart(Self, Link.mnOther);
    const SMBone* pOtherBone = Model.mfBone(Link.mnOther);
    if (!pOther || !pOtherBone)
        return;
    const SFrame Own(Self.mModelFrame);
    const SFrame InvOwn(Self.mInvModelFrame);
    if (Link.mbChild)
    {
        float F[12];
        fMotFrameCompose(pOther->mModelFrame, Bone.mRestFrame, F);
        fBendChild(Link, Bone.mnVertexes, SFrame(F), Own, InvOwn);
        return;
    }
    float Rest[12];
    float N[16];
    float NInv[16];
    fMotFrameCompose(Self.mModelFrame, pOtherBone->mRestFrame, Rest);
    fMotFrameMatrix(Rest, N);
    Mat4Invert(N, NInv);
    float NInvFrame[12];
    fMotFrameOf(NInv, NInvFrame);
    fBendParent(Link, Bone.mnVertexes, Own, SFrame(NInvFrame), SFrame(pOther->mModelFrame), InvOwn);
}

void fWeldShared(const CRModelMotion& Model, const SMBone& Bone, const SMPartObject& Self, const SMDependLink& Link)
{
    float* p = fScratchPosition(Link.mnVertex, Bone.mnVertexes);
    if (!p)
        return;
    float Sum[3];
    fMotFramePoint(Self.mModelFrame, p, Sum);
    int n = 1;
    for (int k = 0; k < Link.mnOthers && k < 3; ++k)
    {
        const SMPartObject* pOther = fSiblingPart(Self, Link.mOthers[k]);
        const SMBone* pOtherBone = Model.mfBone(Link.mOthers[k]);
        const int m = Link.mOtherVertexes[k];
        if (!pOther || !pOtherBone || m < 0 || m >= pOtherBone->mnVertexes)
            continue;
        float q[3];
        fMotFramePoint(pOther->mModelFrame, Model.mVertices.mpData[pOtherBone->mnFirstVertex + m].mPosition, q);
        for (int j = 0; j < 3; ++j)
            Sum[j] += q[j];
        ++n;
    }
    for (int j = 0; j < 3; ++j)
        Sum[j] /= static_cast<float>(n);
    fMotFramePoint(Self.mInvModelFrame, Sum, p);
}
}  // namespace

SMVertex* CRModelMotion::mfDeformBone(CRModelMotion* pModel, SMBone* pBone)
{
    const int n = pBone->mnVertexes < MOTION_MAX_DEFORM_VERTEXES ? pBone->mnVertexes : MOTION_MAX_DEFORM_VERTEXES;
    if (n > 0)
        std::memcpy(gMotSkinVerts, pModel->mVertices.mpData + pBone->mnFirstVertex, n * sizeof(SMVertex));
    const SMPartObject& Self = *reinterpret_cast<const SMPartObject*>(gRBCurObject);
    for (int i = 0; i < pBone->mJointLinks.mnUse; ++i)
        fBendJoint(*pModel, *pBone, Self, pBone->mJointLinks.mpData[i]);
    for (int i = 0; i < pBone->mDependLinks.mnUse; ++i)
        fWeldShared(*pModel, *pBone, Self, pBone->mDependLinks.mpData[i]);
    return gMotSkinVerts;
}
