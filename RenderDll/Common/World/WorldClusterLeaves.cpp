/*
 * Keeps one index of leaf numbers grouped by cluster in gClusterIndex, built with a counting sort
 * over the leaves. Building replaces any earlier index, and lookups answer only for the world it
 * was built from. Lists handed out point into the index, so they are valid until it is rebuilt or
 * dropped.
 */
#include "RenderDll/Common/World/WorldClusterLeaves.h"

#include "RenderDll/Common/World/ModelBsp.h"
#include "Shared/TArray.h"

namespace
{
struct SClusterIndex
{
    const CModelBsp* mpWorld = nullptr;
    int mnClusters = 0;
    TArray<int32_t> mFirst;  // per cluster its first entry in mLeafs, then the end
    TArray<int32_t> mLeafs;

    void mfFree()
    {
        mFirst.Free();
        mLeafs.Free();
        mFirst = TArray<int32_t>();
        mLeafs = TArray<int32_t>();
        mpWorld = nullptr;
        mnClusters = 0;
    }
};

SClusterIndex gClusterIndex;
}  // namespace

void fWorldIndexClusterLeaves(const CModelBsp& World)
{
    // Freed first, so each early return below leaves no index and callers fall back to looking at
    // every leaf.
    gClusterIndex.mfFree();
    if (!World.mpVisHeader || World.mnNumLeafs <= 0)
        return;
    const int nClusters = World.mpVisHeader->mnNumClusters;
    if (nClusters <= 0 || nClusters > WORLD_MAX_CLUSTERS)
        return;
    TArray<int32_t> First(nClusters + 1);
    if (!First.mpData)
        return;
    for (int c = 0; c <= nClusters; ++c)
        First.mpData[c] = 0;
    int nIndexed = 0;
    for (int i = 0; i < World.mnNumLeafs; ++i)
    {
        const int c = World.mLeafs.mpData[i].mnCluster;
        if (c >= 0 && c < nClusters)
        {
            // Counted one place up so that the running sum yields start positions. Clusters with
            // 2, 0 and 3 leaves give 0, 2, 0, 3 and then 0, 2, 2, 5.
            ++First.mpData[c + 1];
            ++nIndexed;
        }
    }
    // At least one entry is requested, so a null pointer means failed memory and not a world
    // without clustered leaves.
    TArray<int32_t> Leafs(nIndexed > 0 ? nIndexed : 1);
    if (!Leafs.mpData)
    {
        First.Free();
        return;
    }
    for (int c = 0; c < nClusters; ++c)
        First.mpData[c + 1] += First.mpData[c];
    // Each cluster's next free entry, counted up in mFirst, then restored.
    for (int i = 0; i < World.mnNumLeafs; ++i)
    {
        const int c = World.mLeafs.mpData[i].mnCluster;
        if (c >= 0 && c < nClusters)
            Leafs.mpData[First.mpData[c]++] = i;
    }
    // Filling has moved each start to its cluster's end, 2, 2, 5, 5 in that example. Shifting up
    // by one from the top restores 0, 2, 2, 5.
    for (int c = nClusters; c > 0; --c)
        First.mpData[c] = First.mpData[c - 1];
    First.mpData[0] = 0;
    gClusterIndex.mpWorld = &World;
    gClusterIndex.mnClusters = nClusters;
    gClusterIndex.mFirst = First;
    gClusterIndex.mLeafs = Leafs;
}

void fWorldForgetClusterLeaves(const CModelBsp& World)
{
    if (gClusterIndex.mpWorld == &World)
        gClusterIndex.mfFree();
}

bool fWorldHasClusterLeaves(const CModelBsp& World)
{
    return gClusterIndex.mpWorld == &World && World.mpVisHeader &&
           World.mpVisHeader->mnNumClusters == gClusterIndex.mnClusters;
}

bool fWorldClusterLeaves(const CModelBsp& World, int nCluster, const int32_t*& rpLeafs, int& rnCount)
{
    if (!fWorldHasClusterLeaves(World))
        return false;
    // A cluster out of range, such as -1, has an empty list; true still tells the caller that the
    // index exists.
    if (nCluster < 0 || nCluster >= gClusterIndex.mnClusters)
    {
        rpLeafs = nullptr;
        rnCount = 0;
        return true;
    }
    const int nFirst = gClusterIndex.mFirst.mpData[nCluster];
    rpLeafs = gClusterIndex.mLeafs.mpData + nFirst;
    rnCount = gClusterIndex.mFirst.mpData[nCluster + 1] - nFirst;
    return true;
}
