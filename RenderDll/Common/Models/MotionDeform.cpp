// The part pool and the deformation of a bone's vertices: joint links bend
// weighted vertices towards the other bone's frame, shared vertices are
// welded to the mean of the places their bones give them.
#include <cstring>

#include "Geometry/MathLib.h"
#include "RenderDll/Common/Models/AnimModel.h"
#include "RenderDll/Common/Models/MotionPartPool.h"
#include "RenderDll/Common/Models/MotionPose.h"
#include "RenderDll/Common/RenderBuffer.h"

// The parts of one instance lie in a row in bone order, which lets a part find its siblings by
// index.
SMPartObject gMotParts[MAX_MOT_PARTS];
int gNumMotParts;
SMotStats gMotStats;
SMVertex gMotSkinVerts[MOTION_MAX_DEFORM_VERTEXES];

// Only the count and the statistics go back to zero; old parts stay in the pool until they are
// overwritten.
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
    // With mnFirstPart 10, bone 3 is entry 13.
    const int nEntry = Part.mnFirstPart + nBone;
    return nEntry >= 0 && nEntry < MAX_MOT_PARTS ? &gMotParts[nEntry] : nullptr;
}

// Vertex v of the bone in the scratch, or null outside its vertices.
float* fScratchPosition(int v, int nVertexes)
{
    return v >= 0 && v < nVertexes && v < MOTION_MAX_DEFORM_VERTEXES ? gMotSkinVerts[v].mPosition : nullptr;
}

// Places a vertex twice in model space, once as its own bone carries it and once as the other bone
// would, and blends the two by weight: 0 leaves it with its own bone, 1 moves it fully to the
// other. The result goes back through mInvModelFrame, because the scratch holds positions in the
// bone's own space.
void fBendJoint(const CRModelMotion& Model, const SMBone& Bone, const SMPartObject& Self, const SMJointLink& Link)
{
    const SMPartObject* pOther = fSiblingPart(Self, Link.mnOther);
    const SMBone* pOtherBone = Model.mfBone(Link.mnOther);
    if (!pOther || !pOtherBone)
        return;
    if (Link.mbChild)
    {
        float F[12];
        // The frame this bone would have if it kept its rest pose relative to the other bone as
        // that one now stands.
        fMotFrameCompose(pOther->mModelFrame, Bone.mRestFrame, F);
        for (int i = 0; i < Link.mnWeights; ++i)
        {
            float* p = fScratchPosition(Link.mpWeights[i].mnVertex, Bone.mnVertexes);
            if (!p)
                continue;
            const float w = Link.mpWeights[i].mfWeight;
            float q1[3];
            float q2[3];
            float r[3];
            fMotFramePoint(F, p, q1);
            fMotFramePoint(Self.mModelFrame, p, q2);
            // With q2 10, q1 6 and weight 0.25 this gives 10 - 4 * 0.25 = 9.
            for (int j = 0; j < 3; ++j)
                r[j] = q2[j] - (q2[j] - q1[j]) * w;
            fMotFramePoint(Self.mInvModelFrame, r, p);
        }
        return;
    }
    float Rest[12];
    float N[16];
    float NInv[16];
    // The opposite direction: Rest is where the other bone would stand if it were at rest relative
    // to this one. Its inverse takes a point into the other bone's space, and that bone's actual
    // frame then carries the point to where it has moved. The inverse is the same for the whole
    // link, so it is made once before the loop.
    fMotFrameCompose(Self.mModelFrame, pOtherBone->mRestFrame, Rest);
    fMotFrameMatrix(Rest, N);
    Mat4Invert(N, NInv);
    float NInvFrame[12];
    fMotFrameOf(NInv, NInvFrame);
    for (int i = 0; i < Link.mnWeights; ++i)
    {
        float* p = fScratchPosition(Link.mpWeights[i].mnVertex, Bone.mnVertexes);
        if (!p)
            continue;
        const float w = Link.mpWeights[i].mfWeight;
        float q[3];
        float s[3];
        float t[3];
        float r[3];
        fMotFramePoint(Self.mModelFrame, p, q);
        fMotFramePoint(NInvFrame, q, s);
        fMotFramePoint(pOther->mModelFrame, s, t);
        for (int j = 0; j < 3; ++j)
            r[j] = (t[j] - q[j]) * w + q[j];
        fMotFramePoint(Self.mInvModelFrame, r, p);
    }
}

void fWeldShared(const CRModelMotion& Model, const SMBone& Bone, const SMPartObject& Self, const SMDependLink& Link)
{
    float* p = fScratchPosition(Link.mnVertex, Bone.mnVertexes);
    if (!p)
        return;
    float Sum[3];
    fMotFramePoint(Self.mModelFrame, p, Sum);
    int n = 1;
    // At most three other bones count, so the mean is taken over four places at most.
    for (int k = 0; k < Link.mnOthers && k < 3; ++k)
    {
        const SMPartObject* pOther = fSiblingPart(Self, Link.mOthers[k]);
        const SMBone* pOtherBone = Model.mfBone(Link.mOthers[k]);
        const int m = Link.mOtherVertexes[k];
        // A skipped bone adds nothing to Sum or n, so the mean covers only the places found.
        if (!pOther || !pOtherBone || m < 0 || m >= pOtherBone->mnVertexes)
            continue;
        float q[3];
        // The other bone's vertex is read as the model stores it, not from the scratch, which
        // holds this bone's vertices only.
        fMotFramePoint(pOther->mModelFrame, Model.mVertices.mpData[pOtherBone->mnFirstVertex + m].mPosition, q);
        for (int j = 0; j < 3; ++j)
            Sum[j] += q[j];
        ++n;
    }
    // Places 1, 2 and 6 on an axis give 9 / 3 = 3.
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
    // gRBCurObject must point to the part object of pBone when this is called; its frames and
    // mnFirstPart drive all that follows.
    const SMPartObject& Self = *reinterpret_cast<const SMPartObject*>(gRBCurObject);
    for (int i = 0; i < pBone->mJointLinks.mnUse; ++i)
        fBendJoint(*pModel, *pBone, Self, pBone->mJointLinks.mpData[i]);
    // Welding comes after bending because it averages the position in the scratch; bending
    // afterwards would pull a welded vertex off the mean.
    for (int i = 0; i < pBone->mDependLinks.mnUse; ++i)
        fWeldShared(*pModel, *pBone, Self, pBone->mDependLinks.mpData[i]);
    // The scratch is shared, so the result holds only until the next call.
    return gMotSkinVerts;
}
