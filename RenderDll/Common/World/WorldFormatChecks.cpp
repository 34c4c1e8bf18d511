/*
 * Tests the numbers stored in a level's records, so that later code can use them as indexes,
 * ranges and offsets without reading outside the tables. Each public check walks one record table,
 * compares its references with the sizes of the tables they point into, and stops at the first
 * fault, which is reported through the fatal service and returned as false. An empty table passes.
 * The node check also walks the tree from its root, and the visibility check steps through the
 * coded rows.
 */
#include "RenderDll/Common/World/WorldFormatChecks.h"

#include "Core/HostTable.h"

namespace
{
// first .. first + count - 1 inside 0 .. nTotal - 1 (an empty range at nTotal too).
bool fRangeInside(int nFirst, int nCount, int nTotal)
{
    // The sum is taken in 64 bits, since a first of INT32_MAX plus a count of 1 would overflow an
    // int. With a total of 15, first 10 and count 5 just fit.
    return nFirst >= 0 && nCount >= 0 && static_cast<int64_t>(nFirst) + nCount <= nTotal;
}

bool fIndexInside(int n, int nTotal) { return n >= 0 && n < nTotal; }

bool fRectInsideLightmap(int nX, int nY, int nWidth, int nHeight)
{
    return fRangeInside(nX, nWidth, WORLD_LIGHTMAP_SIZE) && fRangeInside(nY, nHeight, WORLD_LIGHTMAP_SIZE);
}

// Returns false so that a check can report and refuse in one return statement, even when mfFatal
// comes back. The arguments go on unchecked, so their types must match the format.
template <class... TArgs>
bool fFault(const char* szFormat, TArgs... Args)
{
    gHost.mConsole->mfFatal(szFormat, Args...);
    return false;
}

// The vertex and index sets one surface reads.
struct SSurfaceSets
{
    int mnFirstVertex, mnVertexes, mnFirstIndex, mnIndexes;
};

// Tests the vertex range, then the index range, then each index value. The order matters, because
// the loop reads the index table through the range just tested.
bool fCheckSet(int nSurface, const SSurfaceSets& Set, const SWorldSurfaceRefs& Refs, const char* szModel)
{
    if (!fRangeInside(Set.mnFirstVertex, Set.mnVertexes, Refs.mnVertexes))
        return fFault("CModelBsp::mfLoadFaces: surface %d vertexes out of range (%d, %d) in resource <%s>", nSurface,
                      Set.mnFirstVertex, Set.mnVertexes, szModel);
    if (!fRangeInside(Set.mnFirstIndex, Set.mnIndexes, Refs.mIndexes.mfCount()))
        return fFault("CModelBsp::mfLoadFaces: surface %d indexes out of range (%d, %d) in resource <%s>", nSurface,
                      Set.mnFirstIndex, Set.mnIndexes, szModel);
    for (int i = 0; i < Set.mnIndexes; ++i)
    {
        const int nIndex = Refs.mIndexes[Set.mnFirstIndex + i];
        // Indexes count from the surface's own first vertex, so the limit is the set's vertex
        // count and not the table's. A set of 4 vertexes allows 0 to 3 wherever it starts.
        if (!fIndexInside(nIndex, Set.mnVertexes))
            return fFault("CModelBsp::mfLoadFaces: surface %d index out of range (%d) in resource <%s>", nSurface,
                          nIndex, szModel);
    }
    return true;
}

bool fCheckLightmap(int nSurface, const SWorldFileSurface& Surface, const SWorldSurfaceRefs& Refs,
                    const char* szModel)
{
    // A negative number means no lightmap, and the rectangle is then not looked at.
    if (Surface.mnLightmap < 0)
        return true;
    // Two limits apply: the lightmaps the world really has and the 512 blocks the backends keep.
    if (Surface.mnLightmap >= Refs.mnLightmaps || Surface.mnLightmap >= WORLD_MAX_LIGHTMAPS)
        return fFault("CModelBsp::mfLoadFaces: surface %d lightmap number out of range (%d) in resource <%s>",
                      nSurface, Surface.mnLightmap, szModel);
    if (!fRectInsideLightmap(Surface.mnLightmapX, Surface.mnLightmapY, Surface.mnLightmapWidth,
                             Surface.mnLightmapHeight))
        return fFault("CModelBsp::mfLoadFaces: surface %d lightmap rectangle out of range in resource <%s>",
                      nSurface, szModel);
    return true;
}

bool fCheckSurface(int nSurface, const SWorldFileSurface& Surface, const SWorldSurfaceRefs& Refs,
                   const char* szModel)
{
    if (!fIndexInside(Surface.mnTexInfo, Refs.mnTexInfos))
        return fFault("CModelBsp::mfLoadFaces: Error texinfo number (%i >= %i)", Surface.mnTexInfo, Refs.mnTexInfos);
    // -1 stands for no fog and is the only negative number accepted.
    if (Surface.mnFog < -1 || Surface.mnFog >= Refs.mnFogs)
        return fFault("CModelBsp::mfLoadFaces: surface %d fog number out of range (%d) in resource <%s>", nSurface,
                      Surface.mnFog, szModel);
    // The range is tested only when the surface names styles and the world has some. A surface
    // that names styles in a world without them still passes.
    if (Surface.mnLightStyles > 0 && Refs.mnLightStyles > 0 &&
        !fRangeInside(Surface.mnFirstLightStyle, Surface.mnLightStyles, Refs.mnLightStyles))
        return fFault("CModelBsp::mfLoadFaces: surface %d light styles out of range (%d, %d) in resource <%s>",
                      nSurface, Surface.mnFirstLightStyle, Surface.mnLightStyles, szModel);
    switch (Surface.mnType)
    {
    case WORLD_SURF_PLANAR:
    {
        if (!fIndexInside(Surface.mnPlane, Refs.mnPlanes))
            return fFault("CModelBsp::mfLoadFaces: surface %d plane number out of range (%d) in resource <%s>",
                          nSurface, Surface.mnPlane, szModel);
        // A non-zero second index count selects the second set, and only the selected set is
        // tested. This choice must stay the same as the one made when the surface is built.
        const SSurfaceSets Set = Surface.mnIndexes2 != 0
                                     ? SSurfaceSets{Surface.mnFirstVertex2, Surface.mnVertexes2,
                                                    Surface.mnFirstIndex2, Surface.mnIndexes2}
                                     : SSurfaceSets{Surface.mnFirstVertex, Surface.mnVertexes, Surface.mnFirstIndex,
                                                    Surface.mnIndexes};
        return fCheckSet(nSurface, Set, Refs, szModel) && fCheckLightmap(nSurface, Surface, Refs, szModel);
    }
    case WORLD_SURF_PATCH:
    {
        // Sizes the tessellator cannot use (below 3, even, negative) are its
        // own report for that patch; only a grid of another vertex count
        // refuses the world.
        const int64_t nGrid = static_cast<int64_t>(Surface.mnPatchWidth) * Surface.mnPatchHeight;
        // The product is taken in 64 bits so that large sizes cannot wrap to a matching count. A 3
        // x 5 patch must have exactly 15 vertexes.
        if (nGrid != Surface.mnVertexes)
            return fFault("Bad Curve patch definition");
        // The index range is given as 0, 0, which always passes, so a patch is tested for its
        // vertexes alone.
        const SSurfaceSets Set = {Surface.mnFirstVertex, Surface.mnVertexes, 0, 0};
        return fCheckSet(nSurface, Set, Refs, szModel) && fCheckLightmap(nSurface, Surface, Refs, szModel);
    }
    case WORLD_SURF_TRIMESH:
    {
        const SSurfaceSets Set = {Surface.mnFirstVertex, Surface.mnVertexes, Surface.mnFirstIndex,
                                  Surface.mnIndexes};
        return fCheckSet(nSurface, Set, Refs, szModel);
    }
    default:
        // Effects and unlisted types pass on the texture info, fog and light style tests above.
        return true;
    }
}

// Bytes the code of one row takes from its offset on, or -1 when it runs
// past the entry.
int fVisRowCodeEnd(const SWorldEntry& Entry, int nOffset, int nRowBytes)
{
    // Follows the run-length code without storing the row. A non-zero byte stands for one row
    // byte; a zero byte is followed by a count that is added to the row's length. For a row of 5
    // bytes, the code 3, 0, 3, 128 brings the length to 1, 4 and 5 and ends 4 bytes past the
    // offset. nOffset must not be negative, which the caller tests.
    int nPos = nOffset;
    int nWritten = 0;
    while (nWritten < nRowBytes)
    {
        if (nPos >= Entry.mnLength)
            return -1;
        const uint8_t nByte = Entry.mpData[nPos++];
        if (nByte != 0)
        {
            ++nWritten;
            continue;
        }
        if (nPos >= Entry.mnLength)
            return -1;
        // A count of 0 adds nothing, but nPos still moves on, so the loop ends at the latest at
        // the end of the entry. A last run that goes beyond the row's length is accepted.
        nWritten += Entry.mpData[nPos++];
    }
    return nPos;
}
}  // namespace

bool fWorldCheckLightStyles(const TWorldRecords<SWorldFileLightStyle>& Styles, int nDataLength,
                            const char* szModel)
{
    for (int i = 0; i < Styles.mfCount(); ++i)
    {
        const SWorldFileLightStyle Style = Styles[i];
        // Style numbers have no upper limit here, only negative ones are refused.
        if (Style.mnStyle < 0)
            return fFault("CModelBsp::mfLoadLightStyles: style %d number out of range (%d) in resource <%s>", i,
                          Style.mnStyle, szModel);
        // Must come before the byte count is worked out: it limits each side to 128, so a style
        // takes at most 49152 bytes.
        if (!fRectInsideLightmap(Style.mnX, Style.mnY, Style.mnWidth, Style.mnHeight))
            return fFault("CModelBsp::mfLoadLightStyles: style %d rectangle out of range in resource <%s>", i,
                          szModel);
        // Inside the lightmap, so the product stays small.
        const int nBytes = Style.mnWidth * Style.mnHeight * 3;
        if (!fRangeInside(Style.mnDataOffset, nBytes, nDataLength))
            return fFault("CModelBsp::mfLoadLightStyles: style %d data offset out of range (%d) in resource <%s>", i,
                          Style.mnDataOffset, szModel);
    }
    return true;
}

bool fWorldCheckBrushSides(const TWorldRecords<SWorldFileBrushSide>& Sides, int nPlanes, int nTexInfos,
                           const char* szModel)
{
    for (int i = 0; i < Sides.mfCount(); ++i)
    {
        const SWorldFileBrushSide Side = Sides[i];
        // Only the upper end is tested, because a negative number selects the built-in texture
        // info.
        if (Side.mnTexInfo >= nTexInfos)
            return fFault("CModelBsp::mfLoadBrushSides: Bad brushside texinfo");
        if (!fIndexInside(Side.mnPlane, nPlanes))
            return fFault("CModelBsp::mfLoadBrushSides: brushside %d plane number out of range (%d) in resource <%s>",
                          i, Side.mnPlane, szModel);
    }
    return true;
}

bool fWorldCheckBrushes(const TWorldRecords<SWorldFileBrush>& Brushes, int nBrushSides, const char* szModel)
{
    for (int i = 0; i < Brushes.mfCount(); ++i)
    {
        const SWorldFileBrush Brush = Brushes[i];
        // Only the low byte holds the number of sides, so 0x106 counts as 6. The mask has to be
        // applied wherever the field is used as a count.
        if (!fRangeInside(Brush.mnFirstSide, Brush.mnSides & 0xFF, nBrushSides))
            return fFault("CModelBsp::mfLoadBrushes: brush %d sides out of range (%d, %d) in resource <%s>", i,
                          Brush.mnFirstSide, Brush.mnSides & 0xFF, szModel);
    }
    return true;
}

// Follows each fog to its brush, to that brush's first six sides and to their planes, testing
// every step before the next one reads through it. It therefore does not depend on the brush and
// side checks having run.
bool fWorldCheckFogs(const TWorldRecords<SWorldFileFog>& Fogs, const TWorldRecords<SWorldFileBrush>& Brushes,
                     const TWorldRecords<SWorldFileBrushSide>& Sides, int nPlanes, const char* szModel)
{
    for (int i = 0; i < Fogs.mfCount(); ++i)
    {
        const SWorldFileFog Fog = Fogs[i];
        if (!fIndexInside(Fog.mnBrush, Brushes.mfCount()))
            return fFault("CModelBsp::mfLoadFog: fog brushNumber out of range (%d) in resource <%s>", Fog.mnBrush,
                          szModel);
        const int nFirstSide = Brushes[Fog.mnBrush].mnFirstSide;
        // Six sides are required whatever count the brush itself gives, since a fog takes its box
        // from them.
        if (!fRangeInside(nFirstSide, 6, Sides.mfCount()))
            return fFault("CModelBsp::mfLoadFog: fog brush sideNumber out of range (%d) in resource <%s>", nFirstSide,
                          szModel);
        for (int k = 0; k < 6; ++k)
        {
            const int nPlane = Sides[nFirstSide + k].mnPlane;
            if (!fIndexInside(nPlane, nPlanes))
                return fFault("CModelBsp::mfLoadFog: fog brush plane number out of range (%d) in resource <%s>",
                              nPlane, szModel);
        }
    }
    return true;
}

bool fWorldCheckSurfaces(const TWorldRecords<SWorldFileSurface>& Surfaces, const SWorldSurfaceRefs& Refs,
                         const char* szModel)
{
    for (int i = 0; i < Surfaces.mfCount(); ++i)
    {
        // Surfaces[i] is a copy already in host byte order; the surface's number is passed along
        // for the messages.
        if (!fCheckSurface(i, Surfaces[i], Refs, szModel))
            return false;
    }
    return true;
}

bool fWorldCheckLeafFaces(const TWorldIndexes& LeafFaces, int nSurfaces, const char* szModel)
{
    for (int i = 0; i < LeafFaces.mfCount(); ++i)
    {
        if (!fIndexInside(LeafFaces[i], nSurfaces))
            return fFault("CModelBsp::mfLoadLeafFaces: bad surface number");
    }
    return true;
}

bool fWorldCheckModels(const TWorldRecords<SWorldFileModel>& Models, int nSurfaces, const char* szModel)
{
    for (int i = 0; i < Models.mfCount(); ++i)
    {
        const SWorldFileModel Model = Models[i];
        // A model without surfaces may start right at nSurfaces, one past the last.
        if (!fRangeInside(Model.mnFirstSurface, Model.mnSurfaces, nSurfaces))
            return fFault("CModelBsp::mfLoadBModels: model %d surfaces out of range (%d, %d) in resource <%s>", i,
                          Model.mnFirstSurface, Model.mnSurfaces, szModel);
    }
    return true;
}

bool fWorldCheckLeafBrushes(const TWorldIndexes& LeafBrushes, int nBrushes, const char* szModel)
{
    for (int i = 0; i < LeafBrushes.mfCount(); ++i)
    {
        if (!fIndexInside(LeafBrushes[i], nBrushes))
            return fFault("CModelBsp::mfLoadLeafBrushes: brush number out of range (%d) in resource <%s>",
                          LeafBrushes[i], szModel);
    }
    return true;
}

bool fWorldCheckLeafs(const TWorldRecords<SWorldFileLeaf>& Leafs, int nLeafFaces, const char* szModel)
{
    for (int i = 0; i < Leafs.mfCount(); ++i)
    {
        const SWorldFileLeaf Leaf = Leafs[i];
        // Limits the range within the leaf face table; the surface numbers stored there are tested
        // by fWorldCheckLeafFaces.
        if (!fRangeInside(Leaf.mnFirstLeafFace, Leaf.mnLeafFaces, nLeafFaces))
            return fFault("CModelBsp::mfLoadLeafs: leaf %d leaf faces out of range (%d, %d) in resource <%s>", i,
                          Leaf.mnFirstLeafFace, Leaf.mnLeafFaces, szModel);
        // The limit is what a row buffer can hold, 32000 x 8 = 256000 clusters, and not the count
        // in the visibility entry, which is not passed in.
        if (Leaf.mnCluster < -1 || Leaf.mnCluster >= WORLD_MAX_CLUSTERS)
            return fFault("CModelBsp::mfLoadLeafs: leaf %d cluster out of range (%d) in resource <%s>", i,
                          Leaf.mnCluster, szModel);
        // Areas have no table of their own here, so the number of leafs serves as their limit; -1
        // is allowed.
        if (Leaf.mnArea < -1 || Leaf.mnArea >= Leafs.mfCount())
            return fFault("CModelBsp::mfLoadLeafs: leaf %d area out of range (%d) in resource <%s>", i, Leaf.mnArea,
                          szModel);
        // In memory -1 marks a node, so a leaf with this value would be taken for one.
        if (Leaf.mnContents == -1)
            return fFault("CModelBsp::mfLoadLeafs: leaf %d contents -1 in resource <%s>", i, szModel);
    }
    return true;
}

// Works in two passes: the first puts every plane and child number in range, the second makes sure
// that no node is reached twice from the root. The second uses child numbers as indexes without
// testing them again, so the order must stay.
bool fWorldCheckNodes(const TWorldRecords<SWorldFileNode>& Nodes, int nPlanes, int nLeafs, const char* szModel)
{
    const int nNodes = Nodes.mfCount();
    for (int i = 0; i < nNodes; ++i)
    {
        const SWorldFileNode Node = Nodes[i];
        if (!fIndexInside(Node.mnPlane, nPlanes))
            return fFault("CModelBsp::mfLoadNodes: node %d plane number out of range (%d) in resource <%s>", i,
                          Node.mnPlane, szModel);
        for (int nChild : Node.mChildren)
        {
            // A child of -1 is leaf 0 and -5 is leaf 4. Negating in 64 bits keeps the lowest int
            // from overflowing.
            const bool bInside = nChild >= 0 ? nChild < nNodes : -static_cast<int64_t>(nChild) - 1 < nLeafs;
            if (!bInside)
                return fFault("CModelBsp::mfLoadNodes: node %d child out of range (%d) in resource <%s>", i, nChild,
                              szModel);
        }
    }
    // Without nodes there is no root to start from, and the walk below would read node 0.
    if (nNodes == 0)
        return true;

    // Walk from the root: each node is pushed once, when first reached.
    uint8_t* pReached = static_cast<uint8_t*>(gHost.mMemory->mfAlloc(nNodes, "malloc"));
    // One slot per node is enough, because a node is marked when pushed and so enters the stack at
    // most once.
    int32_t* pStack = static_cast<int32_t*>(gHost.mMemory->mfAlloc(nNodes * 4, "malloc"));
    bool bTree = pReached && pStack;
    if (bTree)
    {
        std::memset(pReached, 0, static_cast<size_t>(nNodes));
        int nDepth = 0;
        pStack[nDepth++] = 0;
        // The root is marked too, so a child that points back to node 0 is caught.
        pReached[0] = 1;
        while (bTree && nDepth > 0)
        {
            const SWorldFileNode Node = Nodes[pStack[--nDepth]];
            for (int nChild : Node.mChildren)
            {
                if (nChild < 0)
                    continue;
                // Catches loops as well as two parents sharing a child. A node whose children are
                // both 1 fails on the second. Nodes that the root never reaches are not reported.
                if (pReached[nChild])
                {
                    // The break leaves only the loop over the children; clearing bTree ends the
                    // walk and becomes the result.
                    bTree = fFault("CModelBsp::mfLoadNodes: node %d reached twice in resource <%s>", nChild, szModel);
                    break;
                }
                pReached[nChild] = 1;
                pStack[nDepth++] = nChild;
            }
        }
    }
    else
    {
        fFault("CModelBsp::mfLoadNodes: no memory for the node walk in resource <%s>", szModel);
    }
    // Reached on success, on a fault and on a failed allocation alike, so neither buffer outlives
    // the check.
    gHost.mMemory->mfFree(pReached);
    gHost.mMemory->mfFree(pStack);
    return bTree;
}

bool fWorldCheckVisibility(const CWorldVisibility& Visibility, const char* szModel)
{
    if (!Visibility.mfPresent())
        return true;
    const SWorldEntry& Entry = Visibility.mfEntry();
    // Stays -1 for an entry of 1 to 3 bytes. mfClusters gives 0 there, so the two differ and the
    // entry is refused.
    int32_t nStored = -1;
    if (Entry.mnLength >= 4)
        nStored = TWorldIndexes(SWorldEntry{Entry.mpData, 4})[0];
    const int nClusters = Visibility.mfClusters();
    // mfClusters turns a negative count, or one too large for the entry, into 0; comparing with
    // the stored value tells that from a real 0. A stored 0 passes and has no rows to test.
    if (nClusters != nStored || nClusters > WORLD_MAX_CLUSTERS)
        return fFault("CModelBsp::mfLoadVisibility: bad visibility header in resource <%s>", szModel);
    const int nRowBytes = fWorldVisRowBytes(nClusters);
    for (int nCluster = 0; nCluster < nClusters; ++nCluster)
    {
        for (int nSet = 0; nSet < 2; ++nSet)
        {
            const int nOffset = Visibility.mfRowOffset(nCluster, nSet);
            // The offset counts from the start of the entry and is tested first, since
            // fVisRowCodeEnd reads from it. For 17 clusters each row must decode to at least 3
            // bytes before the entry ends.
            if (nOffset < 0 || nOffset >= Entry.mnLength || fVisRowCodeEnd(Entry, nOffset, nRowBytes) < 0)
                return fFault("CModelBsp::mfLoadVisibility: cluster %d row out of range in resource <%s>", nCluster,
                              szModel);
        }
    }
    return true;
}
