/*
 * Appends one bone of the current motion model to the shared batch. Two element classes share
 * fDrawPart and differ in how triangles are supplied: one copies indices into the batch, the other
 * hands over the bone's command list. The current model and object must be set before either is
 * drawn.
 */
#include "RenderDll/Common/Elements/REModelPart.h"

#include <cstring>

#include "Core/Guard.h"
#include "RenderDll/Common/Motion/MotionModel.h"
#include "RenderDll/Common/Motion/MotionPartPool.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "RenderDll/Common/Render/RenderBuffer.h"
#include "RenderDll/Common/Render/RenderVars.h"

namespace
{
// A template, so that both element classes get the same setup. The bone number is narrowed to 16
// bits.
template <class TPart>
void fInitPart(TPart& rPart, int nBone)
{
    rPart.mnType = ERE_ModelPart;
    rPart.mnFlags = FRE_OBJECTSPACE;
    rPart.mnBone = static_cast<int16_t>(nBone);
}

// Appends bone nBone of the current model (the level model) with the
// current object as its part object: the corners' vertices, deformed unless
// the bone is rigid, then its triangle indices or its command list.
int fDrawPart(int nBone, bool bDirect)
{
    // The type test must come before the downcast, since gRBCurModel can be another kind of model.
    // With no current object, nothing is drawn.
    if (!gRBCurModel || gRBCurModel->mnType != MODEL_MOTION || !gRBCurObject)
        return 0;
    CRModelMotion* pModel = static_cast<CRModelMotion*>(gRBCurModel);
    SMBone* pBone = pModel->mfBone(nBone);
    if (!pBone)
        return 0;
    ++gMotStats.mnBones;
    std::memcpy(gRBDeformCenter, pBone->mCenter, sizeof(gRBDeformCenter));
    const bool bRigid = (pBone->mnFlags & MBONE_RIGID) || r_MotModelNoDeform.mnValue != 0;
    // Either source is indexed from the bone's first vertex: rigid bones need mnFirstVertex added
    // to the model's array, while the deformed result is used as returned.
    const SMVertex* pSource =
        bRigid ? pModel->mVertices.mpData + pBone->mnFirstVertex : CRModelMotion::mfDeformBone(pModel, pBone);

    const int nCorners = pBone->mCorners.mnUse;
    const int nIndices = bDirect ? pBone->mnCmdIndexes : pBone->mIndices.mnUse;
    // The index count is rounded up to whole triangles, so 10 command entries ask for room for 4.
    if (!gRenderer->mfRB_CheckOverflow(nCorners, (nIndices + 2) / 3))
        return 0;
    const int nBase = gRBNumVerts;
    if (bDirect)
    {
        // Only the pointer is passed on, without copying or shifting by nBase, so the bone's index
        // data has to outlive the batch's use of it.
        gRBExtIndices = pBone->mIndices.mpData;
    }
    else
    {
        // Bone indices count from 0, so each is shifted to the batch: index 3 with nBase 200
        // becomes 203.
        for (int i = 0; i < nIndices; ++i)
            gRBIndices[gRBNumIndices + i] = static_cast<uint16_t>(pBone->mIndices.mpData[i] + nBase);
    }
    gRBNumIndices += nIndices;

    const bool bEdges = gRBCurEffector && (gRBCurEffector->mnFlags & EF_NODEFORMEDGES);
    for (int i = 0; i < nCorners; ++i)
    {
        const SMCorner& Corner = pBone->mCorners.mpData[i];
        // Corners, not vertices, are emitted. Two corners can share a vertex yet differ in texture
        // coordinates, so its position and normal are repeated for each.
        const SMVertex& V = pSource[Corner.mnVertex];
        SRBVertex& Out = gRBVerts[nBase + i];
        std::memcpy(Out.mXYZ, V.mPosition, sizeof(Out.mXYZ));
        std::memcpy(gRBNormals[nBase + i].mXYZ, V.mNormal, sizeof(V.mNormal));
        const SMTexCoord& T = pModel->mTexCoords.mpData[Corner.mnTexCoord];
        gRBTexCoords0[nBase + i] = {T.mfS, T.mfT};
        // Written only for effectors with this flag; otherwise the word keeps what the buffer held
        // before.
        if (bEdges)
            Out.mnEdge = V.mbEdge;
    }
    // Called before gRBNumVerts moves past the new corners, the same order as in
    // CREClientPoly::mfDraw.
    RB_StepSequenceFrames();
    gRBNumVerts += nCorners;
    gMotStats.mnVerts += nCorners;
    gMotStats.mnIndices += nIndices;
    return nCorners;
}
}  // namespace

CREModelPart::CREModelPart(int nBone) { fInitPart(*this, nBone); }

CRendElement* CREModelPart::mfDestroy(unsigned int nFlags) { return fElementDestroy(this, nFlags); }

int CREModelPart::mfDraw()
{
    GUARDED_BEGIN
    return fDrawPart(mnBone, false);
    GUARDED_END("CREModelPart::mfDraw")
}

CREModelPartDirect::CREModelPartDirect(int nBone) { fInitPart(*this, nBone); }

CRendElement* CREModelPartDirect::mfDestroy(unsigned int nFlags) { return fElementDestroy(this, nFlags); }

int CREModelPartDirect::mfDraw()
{
    GUARDED_BEGIN
    return fDrawPart(mnBone, true);
    GUARDED_END("CREModelPartDirect::mfDraw")
}
