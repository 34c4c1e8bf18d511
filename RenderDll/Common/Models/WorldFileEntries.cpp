/*
 * Fills SWorldFileEntries with a world's entries, taken from a pack or from a caller's source, and
 * checks them against one another. Both ways in share one reading function, which sees just a
 * callback and its context. The order of the reads is binding, because a check needs the counts or
 * records of entries read before it. A failed check ends the read with false and leaves in
 * rEntries what was read so far; visibility is the exception and is replaced by an empty one.
 */
#include "RenderDll/Common/Models/WorldFileEntries.h"

#include "Core/HostTable.h"

namespace
{
// Entries from a pack, or from the caller's source.
SWorldEntry fPackEntry(void* pPack, const char* szName)
{
    // The cast selects the overload for a CResFile; passing pPack as it is would call this
    // function again without end.
    return fPackEntry(*static_cast<CResFile*>(pPack), szName);
}

// Joins the callback to its context, so the reads below need a single argument for their source.
struct SSource
{
    TfWorldEntrySource mpfSource;
    void* mpContext;
};

SWorldEntry fPackEntry(const SSource& Pack, const char* szName) { return Pack.mpfSource(Pack.mpContext, szName); }
}  // namespace

// Blocks from mfAlloc live as long as this object, so records placed in them must not be used
// after it is gone.
CWorldConvertedRecords::~CWorldConvertedRecords()
{
    for (int i = 0; i < mnBlocks; ++i)
        gHost.mMemory->mfFree(mpBlocks[i]);
}

void* CWorldConvertedRecords::mfAlloc(int nBytes)
{
    void* pBlock = gHost.mMemory->mfAlloc(nBytes, "malloc");
    // A refused allocation is not listed; the caller gets the null and the destructor has nothing
    // to free for it.
    if (pBlock)
        mpBlocks[mnBlocks++] = pBlock;
    return pBlock;
}

bool fWorldReadEntries(CResFile& Pack, const char* szModel, SWorldFileEntries& rEntries)
{
    // The parameter type makes the compiler pick the void* overload of fPackEntry as the callback.
    return fWorldReadEntries(fPackEntry, &Pack, szModel, rEntries);
}

bool fWorldReadEntries(TfWorldEntrySource pfSource, void* pContext, const char* szModel,
                       SWorldFileEntries& rEntries)
{
    const SSource Pack = {pfSource, pContext};
    SWorldFileEntries& E = rEntries;
    if (!fWorldReadHeader(fPackEntry(Pack, WORLD_ENTRY_HEADER), szModel, &E.mHeader))
        return false;

    E.mTexInfos = fWorldReadTexInfos(fPackEntry(Pack, WORLD_ENTRY_TEXINFO), szModel);

    E.mLighting = fPackEntry(Pack, WORLD_ENTRY_LIGHTING);
    E.mnLightmaps = fWorldLightmapCount(E.mLighting);

    const SWorldEntry StyleData = fPackEntry(Pack, WORLD_ENTRY_LIGHTSTYLEDATA);
    E.mLightStyles = fWorldReadLightStyles(fPackEntry(Pack, WORLD_ENTRY_LIGHTSTYLES), StyleData, szModel);
    // The style data is stored only when there are styles to use it; the check below then works
    // with the stored length.
    if (!E.mLightStyles.mfEmpty())
        E.mLightStyleData = StyleData;
    if (!fWorldCheckLightStyles(E.mLightStyles, E.mLightStyleData.mnLength, szModel))
        return false;

    E.mPlanes = fWorldReadPlanes(fPackEntry(Pack, WORLD_ENTRY_PLANES), szModel);

    E.mBrushSides = fWorldReadBrushSides(fPackEntry(Pack, WORLD_ENTRY_BRUSHSIDES), szModel);
    // Converted before the check, so that the check sees the records in the form that is kept.
    E.mConverted.mfConvert(E.mBrushSides);
    if (!fWorldCheckBrushSides(E.mBrushSides, E.mPlanes.mfCount(), E.mTexInfos.mfCount(), szModel))
        return false;

    E.mBrushes = fWorldReadBrushes(fPackEntry(Pack, WORLD_ENTRY_BRUSHES), szModel);
    if (!fWorldCheckBrushes(E.mBrushes, E.mBrushSides.mfCount(), szModel))
        return false;

    E.mFogs = fWorldReadFogs(fPackEntry(Pack, WORLD_ENTRY_FOG), szModel);
    // Fogs are checked against brushes, sides and planes, so all three must be in place by now.
    if (!fWorldCheckFogs(E.mFogs, E.mBrushes, E.mBrushSides, E.mPlanes.mfCount(), szModel))
        return false;

    E.mSurfaces = fWorldReadSurfaces(fPackEntry(Pack, WORLD_ENTRY_SURFACES), szModel);
    E.mConverted.mfConvert(E.mSurfaces);
    // Indexes and vertexes have no check of their own here; they are handed to the surface check
    // through Refs.
    E.mIndexes = fWorldReadIndexes(fPackEntry(Pack, WORLD_ENTRY_INDEXES));
    E.mConverted.mfConvert(E.mIndexes);
    E.mVertexes = fWorldReadVertexes(fPackEntry(Pack, WORLD_ENTRY_VERTEXES));
    // Gathers what a surface may refer to, which is why surfaces come after texinfos, fogs,
    // planes, lightmaps and light styles.
    SWorldSurfaceRefs Refs;
    Refs.mnTexInfos = E.mTexInfos.mfCount();
    Refs.mnFogs = E.mFogs.mfCount();
    Refs.mnPlanes = E.mPlanes.mfCount();
    Refs.mnLightmaps = E.mnLightmaps;
    Refs.mnLightStyles = E.mLightStyles.mfCount();
    Refs.mIndexes = E.mIndexes;
    Refs.mnVertexes = E.mVertexes.mfCount();
    if (!fWorldCheckSurfaces(E.mSurfaces, Refs, szModel))
        return false;

    E.mLeafFaces = fWorldReadLeafFaces(fPackEntry(Pack, WORLD_ENTRY_LEAFFACES), szModel);
    if (!fWorldCheckLeafFaces(E.mLeafFaces, E.mSurfaces.mfCount(), szModel))
        return false;

    E.mModels = fWorldReadModels(fPackEntry(Pack, WORLD_ENTRY_MODELS), szModel);
    if (!fWorldCheckModels(E.mModels, E.mSurfaces.mfCount(), szModel))
        return false;

    E.mLeafBrushes = fWorldReadLeafBrushes(fPackEntry(Pack, WORLD_ENTRY_LEAFBRUSHES), szModel);
    if (!fWorldCheckLeafBrushes(E.mLeafBrushes, E.mBrushes.mfCount(), szModel))
        return false;

    E.mLeafs = fWorldReadLeafs(fPackEntry(Pack, WORLD_ENTRY_LEAFS), szModel);
    E.mConverted.mfConvert(E.mLeafs);
    if (!fWorldCheckLeafs(E.mLeafs, E.mLeafFaces.mfCount(), szModel))
        return false;

    E.mNodes = fWorldReadNodes(fPackEntry(Pack, WORLD_ENTRY_NODES), szModel);
    E.mConverted.mfConvert(E.mNodes);
    // Needs the leaf count as well as the plane count, so the leafs are read before the nodes.
    if (!fWorldCheckNodes(E.mNodes, E.mPlanes.mfCount(), E.mLeafs.mfCount(), szModel))
        return false;

    const CWorldVisibility Visibility(fPackEntry(Pack, WORLD_ENTRY_VISIBILITY));
    // Visibility that fails its check does not stop the load: the world goes on with an empty set.
    E.mVisibility = fWorldCheckVisibility(Visibility, szModel) ? Visibility : CWorldVisibility();

    // The layout comes from the models, and the grid points can be read only once it is known.
    E.mGrid = fWorldGridLayout(E.mModels);
    E.mGridPoints = fWorldReadGridPoints(fPackEntry(Pack, WORLD_ENTRY_GRIDPOINTS), E.mGrid);

    // Kept as the raw entry; its contents are not parsed at this stage.
    E.mObjects = fPackEntry(Pack, WORLD_ENTRY_OBJECTS);
    return true;
}
