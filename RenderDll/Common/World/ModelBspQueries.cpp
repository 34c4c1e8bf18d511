// The world's queries: the leaf of a point and the decoded cluster rows.
// They allocate nothing.
#include <cstring>

#include "Core/HostTable.h"
#include "RenderDll/Common/World/ModelBsp.h"

// Answers which leaf holds a point, which clusters a cluster sees or hears, and which fog a box
// touches, by reading the world's arrays. Both cluster queries go through mfClusterRow, which
// either sets all bits or has mfDecompressVis expand the stored row. Each writes to its own global
// buffer, so a returned row lasts until the next call of the same query.
uint8_t gPVSRow[WORLD_VIS_ROW_BUFFER];
uint8_t gPHSRow[WORLD_VIS_ROW_BUFFER];

namespace
{
// Row bytes for n clusters, never more than a row buffer holds.
int fRowBytes(int nClusters)
{
    int nBytes = nClusters > 0 ? fWorldVisRowBytes(nClusters) : 0;
    return nBytes < WORLD_VIS_ROW_BUFFER ? nBytes : WORLD_VIS_ROW_BUFFER;
}
}  // namespace

// Nonzero bytes are copied, and a zero byte is followed by the number of zeros it stands for. For
// a row of five bytes, the input 5, 0, 3, 7 becomes 5, 0, 0, 0, 7.
void CModelBsp::mfDecompressVis(const uint8_t* pIn, uint8_t* pOut)
{
    const int nRow = fRowBytes(mpVisHeader ? mpVisHeader->mnNumClusters : mnNumClusters);
    int nOut = 0;
    while (nOut < nRow)
    {
        if (*pIn)
        {
            pOut[nOut++] = *pIn++;
            continue;
        }
        int nRun = pIn[1];
        pIn += 2;
        if (!nRun)
        {
            gHost.mConsole->mfFatal("CModelBsp::mfDecompressVis: 0 repeat");
            continue;
        }
        // Cuts a run that reaches past the row, so the write stays inside the buffer.
        if (nRun > nRow - nOut)
            nRun = nRow - nOut;
        std::memset(pOut + nOut, 0, nRun);
        nOut += nRun;
    }
}

SWorldLeaf* CModelBsp::mfPointInLeaf(const float* pPoint)
{
    if (mnType != MODEL_WORLD)
    {
        gHost.mConsole->mfFatal("CModelBsp::mfPointInLeaf: bad object");
        return nullptr;
    }
    if (mnNumNodes <= 0 || !mNodes.mpData)
        return nullptr;
    SWorldNode* pNode = mNodes.mpData;
    while (pNode && fWorldIsNode(pNode))
    {
        const SPlane& rPlane = *pNode->mpPlane;
        float fSide = rPlane.mNormal.x * pPoint[0] + rPlane.mNormal.y * pPoint[1] +
                      rPlane.mNormal.z * pPoint[2] - rPlane.mfDist;
        // A point exactly on the plane gives 0 and goes to the back child.
        pNode = pNode->mpChildren[fSide > 0.0f ? 0 : 1];
    }
    return pNode ? fWorldAsLeaf(pNode) : nullptr;
}

uint8_t* CModelBsp::mfClusterRow(int nCluster, EWorldVisSet eSet, uint8_t* pRow)
{
    // A cluster the visibility does not describe sees everything.
    if (!mpVisHeader || nCluster < 0 || nCluster >= mpVisHeader->mnNumClusters)
    {
        // Sized by the world's own cluster count, as there may be no header to ask.
        std::memset(pRow, 0xFF, fRowBytes(mnNumClusters));
        return pRow;
    }
    mfDecompressVis(mpVisData + fWorldVisRowOffset(mpVisHeader, nCluster, eSet), pRow);
    return pRow;
}

uint8_t* CModelBsp::mfClusterPVS(int nCluster) { return mfClusterRow(nCluster, WVS_VISIBLE, gPVSRow); }

uint8_t* CModelBsp::mfClusterPHS(int nCluster) { return mfClusterRow(nCluster, WVS_HEARABLE, gPHSRow); }

// Returns the lowest-numbered fog whose box overlaps the given one. 0 can mean none because entry
// 0 is never a volume. The comparisons are strict: a box ending at 64 misses a fog starting at 64.
int fWorldFogForBox(const float* pMins, const float* pMaxs)
{
    const CModelBsp* pWorld = gWorldModel;
    if (!pWorld)
        return 0;
    for (int i = 1; i < pWorld->mnNumFogs && i < pWorld->mFogs.mnUse; ++i)
    {
        const SWorldFog& Fog = pWorld->mFogs.mpData[i];
        bool bOverlap = true;
        for (int k = 0; k < 3 && bOverlap; ++k)
            bOverlap = pMins[k] < Fog.mMaxs[k] && pMaxs[k] > Fog.mMins[k];
        if (bOverlap)
            return i;
    }
    return 0;
}
