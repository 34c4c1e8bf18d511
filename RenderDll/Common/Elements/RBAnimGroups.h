// The texture groups of render routine 5: the quads that the animated
// blended polygons of the batch chained per texture in the layer's row of
// gAnimBatches, drawn as runs of contiguous groups, one texture at a time.
#pragma once

#include "RenderDll/Common/Render/BackendHooks.h"
#include "RenderDll/Common/Effectors/EffectorRecord.h"
#include "RenderDll/Common/Elements/REPolyBlend.h"
#include "RenderDll/Common/Render/RenderBuffer.h"

// The bookkeeping a vertex group keeps in the edge-mark words of its first
// four vertices.
struct SAnimGroup
{
    int mnVerts;
    int mnFirstIndex;
    int mnIndices;
    int mnNext;  // first vertex of the next group of the texture, 0 for none
};

// The group whose first vertex is nVert, when it lies inside the batch.
inline bool RB_AnimGroupAt(int nVert, SAnimGroup* pGroup)
{
    if (nVert < 0 || nVert + 4 > gRBNumVerts)
        return false;
    const SRBVertex* v = &gRBVerts[nVert];
    *pGroup = {v[0].mnEdge, v[1].mnEdge, v[2].mnEdge, v[3].mnEdge};
    return pGroup->mnVerts > 0 && pGroup->mnVerts <= gRBNumVerts - nVert && pGroup->mnFirstIndex >= 0 &&
           pGroup->mnIndices >= 0 && pGroup->mnIndices <= gRBNumIndices - pGroup->mnFirstIndex;
}

// For each texture of the layer's row (the layer's place among the batch's
// working layers) that has a first group: pfTexture(texture) prepares it
// (false skips it), then pfDraw(first index, index count) draws each run of
// groups that follow one another in the buffer. Layers past the rows draw
// nothing; a chain that leaves the batch or runs backwards ends there.
template <class TfTexture, class TfDraw>
void RB_DrawAnimGroups(const SEfLayer* pLayer, TfTexture&& pfTexture, TfDraw&& pfDraw)
{
    if (!gRBLayerArray || !gRBVerts || pLayer < gRBLayerArray || pLayer >= gRBLayerArray + MAX_ANIM_BATCH_ROWS)
        return;
    STexPic* const* pRow = gAnimBatches[pLayer - gRBLayerArray];
    for (int t = 0; t < MAX_ANIM_BATCH_TEXTURES && pRow[t]; ++t)
    {
        const SRBVertex* pFirst = fBackendAnimChain(pRow[t])->mpFirst;
        if (!pFirst || !pfTexture(pRow[t]))
            continue;
        int nVert = static_cast<int>(pFirst - gRBVerts);
        SAnimGroup Group;
        bool bGroup = RB_AnimGroupAt(nVert, &Group);
        while (bGroup)
        {
            const int nFirstIndex = Group.mnFirstIndex;
            int nVerts = Group.mnVerts, nIndices = Group.mnIndices;
            int nNext = Group.mnNext;
            SAnimGroup Following;
            // Groups that follow one another in the buffer draw as one run.
            while (nNext == nVert + nVerts && RB_AnimGroupAt(nNext, &Following) &&
                   Following.mnFirstIndex == nFirstIndex + nIndices)
            {
                nVerts += Following.mnVerts;
                nIndices += Following.mnIndices;
                nNext = Following.mnNext;
            }
            if (nIndices > 0)
                pfDraw(nFirstIndex, nIndices);
            bGroup = nNext >= nVert + nVerts && RB_AnimGroupAt(nNext, &Group);
            nVert = nNext;
        }
    }
}
