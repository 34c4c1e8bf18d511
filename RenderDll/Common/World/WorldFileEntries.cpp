/*
 * Fills one SWorldFileEntries from a pack or from a callback that returns bytes by name. All bytes
 * are fetched first through CWorldEntryBytes, then each record list is read and checked against
 * the counts of lists read before it, so the steps can't be reordered freely. Lists converted on
 * the way live in blocks owned by mConverted and are released with the entries.
 */
#include "RenderDll/Common/World/WorldFileEntries.h"

#include <cstring>

#include "Core/HostTable.h"
#include "RenderDll/Common/World/ModelBspLoadHelpers.h"

namespace
{
// Entries from a pack, or from the caller's source.
SWorldEntry fPackEntry(void* pPack, const char* szName)
{
    // Adapts the pack reader to TfWorldEntrySource. The context must point to a CResFile; the cast
    // argument selects the overload for packs, so this doesn't call itself.
    return fPackEntry(*static_cast<CResFile*>(pPack), szName);
}

struct SSource
{
    TfWorldEntrySource mpfSource;
    void* mpContext;
};

// Every entry's bytes, read before any record is checked against another's:
// an entry the host gives no memory for stops the load with the no-memory
// report, not with the faults its missing records would show elsewhere.
class CWorldEntryBytes
{
public:
    // False (reported) when an entry could not be read for want of memory.
    bool mfRead(const SSource& Pack, const char* szModel)
    {
        // Stops at the first entry that lacks memory, leaving the later ones unread.
        for (int i = 0; i < ENTRIES; ++i)
        {
            mEntries[i] = Pack.mpfSource(Pack.mpContext, kNames[i]);
            if (mEntries[i].mbNoMemory)
                return fWorldNoMemory("malloc", szModel);
        }
        return true;
    }
    // Finds an entry by comparing names. The name must be one of kNames, because the search
    // settles on the last entry without comparing it.
    const SWorldEntry& operator[](const char* szName) const
    {
        int i = 0;
        while (i < ENTRIES - 1 && std::strcmp(kNames[i], szName) != 0)
            ++i;
        return mEntries[i];
    }

private:
    static constexpr const char* kNames[] = {
        WORLD_ENTRY_HEADER,     WORLD_ENTRY_TEXINFO,    WORLD_ENTRY_LIGHTING,    WORLD_ENTRY_LIGHTSTYLEDATA,
        WORLD_ENTRY_LIGHTSTYLES, WORLD_ENTRY_PLANES,    WORLD_ENTRY_BRUSHSIDES,  WORLD_ENTRY_BRUSHES,
        WORLD_ENTRY_FOG,        WORLD_ENTRY_SURFACES,   WORLD_ENTRY_INDEXES,     WORLD_ENTRY_VERTEXES,
        WORLD_ENTRY_LEAFFACES,  WORLD_ENTRY_MODELS,     WORLD_ENTRY_LEAFBRUSHES, WORLD_ENTRY_LEAFS,
        WORLD_ENTRY_NODES,      WORLD_ENTRY_VISIBILITY, WORLD_ENTRY_GRIDPOINTS,  WORLD_ENTRY_OBJECTS,
    };
    // Follows the length of kNames, so a name added there also gets its slot in mEntries.
    static constexpr int ENTRIES = sizeof(kNames) / sizeof(kNames[0]);
    SWorldEntry mEntries[ENTRIES];
};
}  // namespace

// Lists that were switched to these blocks by mfConvert must not be read after this.
CWorldConvertedRecords::~CWorldConvertedRecords()
{
    for (int i = 0; i < mnBlocks; ++i)
        gHost.mMemory->mfFree(mpBlocks[i]);
}

void* CWorldConvertedRecords::mfAlloc(int nBytes)
{
    void* pBlock = gHost.mMemory->mfAlloc(nBytes, "malloc");
    // Failed allocations take no slot. The array bound isn't tested here; mfConvert does that
    // before it calls.
    if (pBlock)
        mpBlocks[mnBlocks++] = pBlock;
    return pBlock;
}

bool fWorldReadEntries(CResFile& Pack, const char* szModel, SWorldFileEntries& rEntries)
{
    return fWorldReadEntries(fPackEntry, &Pack, szModel, rEntries);
}

bool fWorldReadEntries(TfWorldEntrySource pfSource, void* pContext, const char* szModel,
                       SWorldFileEntries& rEntries)
{
    CWorldEntryBytes Pack;
    if (!Pack.mfRead(SSource{pfSource, pContext}, szModel))
        return false;
    SWorldFileEntries& E = rEntries;
    // Nothing but the header has been touched when this fails.
    if (!fWorldReadHeader(Pack[WORLD_ENTRY_HEADER], szModel, &E.mHeader))
        return false;

    E.mTexInfos = fWorldReadTexInfos(Pack[WORLD_ENTRY_TEXINFO], szModel);

    E.mLighting = Pack[WORLD_ENTRY_LIGHTING];
    E.mnLightmaps = fWorldLightmapCount(E.mLighting);

    const SWorldEntry StyleData = Pack[WORLD_ENTRY_LIGHTSTYLEDATA];
    E.mLightStyles = fWorldReadLightStyles(Pack[WORLD_ENTRY_LIGHTSTYLES], StyleData, szModel);
    // The style data is kept only if there are style records to use it. The check below receives
    // the length of the kept entry.
    if (!E.mLightStyles.mfEmpty())
        E.mLightStyleData = StyleData;
    if (!fWorldCheckLightStyles(E.mLightStyles, E.mLightStyleData.mnLength, szModel))
        return false;

    E.mPlanes = fWorldReadPlanes(Pack[WORLD_ENTRY_PLANES], szModel);

    E.mBrushSides = fWorldReadBrushSides(Pack[WORLD_ENTRY_BRUSHSIDES], szModel);
    // Converted before the checks because the sides are read again by the fog check below. If
    // memory is short, the list stays unconverted and the load goes on.
    E.mConverted.mfConvert(E.mBrushSides);
    if (!fWorldCheckBrushSides(E.mBrushSides, E.mPlanes.mfCount(), E.mTexInfos.mfCount(), szModel))
        return false;

    E.mBrushes = fWorldReadBrushes(Pack[WORLD_ENTRY_BRUSHES], szModel);
    if (!fWorldCheckBrushes(E.mBrushes, E.mBrushSides.mfCount(), szModel))
        return false;

    E.mFogs = fWorldReadFogs(Pack[WORLD_ENTRY_FOG], szModel);
    // Fogs are checked against brushes, sides and planes, so all three have to be read by now.
    if (!fWorldCheckFogs(E.mFogs, E.mBrushes, E.mBrushSides, E.mPlanes.mfCount(), szModel))
        return false;

    E.mSurfaces = fWorldReadSurfaces(Pack[WORLD_ENTRY_SURFACES], szModel);
    E.mConverted.mfConvert(E.mSurfaces);
    E.mIndexes = fWorldReadIndexes(Pack[WORLD_ENTRY_INDEXES]);
    E.mConverted.mfConvert(E.mIndexes);
    E.mVertexes = fWorldReadVertexes(Pack[WORLD_ENTRY_VERTEXES]);
    // Gathers the counts a surface can refer to. Texture infos, fogs, planes, lightmaps, styles,
    // indexes and vertexes must all be read before this point.
    SWorldSurfaceRefs Refs;
    Refs.mnTexInfos = E.mTexInfos.mfCount();
    Refs.mnFogs = E.mFogs.mfCount();
    Refs.mnPlanes = E.mPlanes.mfCount();
    Refs.mnLightmaps = E.mnLightmaps;
    Refs.mnLightStyles = E.mLightStyles.mfCount();
    // Taken after the conversion above, so the surface check reads the converted indexes too.
    Refs.mIndexes = E.mIndexes;
    Refs.mnVertexes = E.mVertexes.mfCount();
    if (!fWorldCheckSurfaces(E.mSurfaces, Refs, szModel))
        return false;

    E.mLeafFaces = fWorldReadLeafFaces(Pack[WORLD_ENTRY_LEAFFACES], szModel);
    if (!fWorldCheckLeafFaces(E.mLeafFaces, E.mSurfaces.mfCount(), szModel))
        return false;

    E.mModels = fWorldReadModels(Pack[WORLD_ENTRY_MODELS], szModel);
    if (!fWorldCheckModels(E.mModels, E.mSurfaces.mfCount(), szModel))
        return false;

    E.mLeafBrushes = fWorldReadLeafBrushes(Pack[WORLD_ENTRY_LEAFBRUSHES], szModel);
    if (!fWorldCheckLeafBrushes(E.mLeafBrushes, E.mBrushes.mfCount(), szModel))
        return false;

    E.mLeafs = fWorldReadLeafs(Pack[WORLD_ENTRY_LEAFS], szModel);
    E.mConverted.mfConvert(E.mLeafs);
    // Comes before the nodes, whose check needs the number of leaves.
    if (!fWorldCheckLeafs(E.mLeafs, E.mLeafFaces.mfCount(), szModel))
        return false;

    E.mNodes = fWorldReadNodes(Pack[WORLD_ENTRY_NODES], szModel);
    E.mConverted.mfConvert(E.mNodes);
    if (!fWorldCheckNodes(E.mNodes, E.mPlanes.mfCount(), E.mLeafs.mfCount(), szModel))
        return false;

    const CWorldVisibility Visibility(Pack[WORLD_ENTRY_VISIBILITY]);
    // Unlike the checks above, a failure here doesn't end the load; the world goes on with empty
    // visibility.
    E.mVisibility = fWorldCheckVisibility(Visibility, szModel) ? Visibility : CWorldVisibility();

    // The layout is derived from the models and then governs how the grid points are read.
    E.mGrid = fWorldGridLayout(E.mModels);
    E.mGridPoints = fWorldReadGridPoints(Pack[WORLD_ENTRY_GRIDPOINTS], E.mGrid);

    // Kept as raw bytes, with no check here.
    E.mObjects = Pack[WORLD_ENTRY_OBJECTS];
    return true;
}
