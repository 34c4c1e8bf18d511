// Every entry of a world pack read and checked in the loader's order: size
// checks report and go on, cross-reference faults report and stop.
#pragma once

#include "RenderDll/Common/World/WorldFormatChecks.h"

// Blocks of records converted once, for entries read more than once.
class CWorldConvertedRecords
{
public:
    CWorldConvertedRecords() = default;
    ~CWorldConvertedRecords();
    CWorldConvertedRecords(const CWorldConvertedRecords&) = delete;
    CWorldConvertedRecords& operator=(const CWorldConvertedRecords&) = delete;

    // Converts every record into a "malloc" block of the host's, kept here,
    // and has rRecords read it; without memory they read as before.
    template <class T>
    void mfConvert(TWorldRecords<T>& rRecords)
    {
        const int nCount = rRecords.mfCount();
        if (nCount <= 0 || mnBlocks == MAX_BLOCKS)
            return;
        T* pRecords = static_cast<T*>(mfAlloc(nCount * static_cast<int>(sizeof(T))));
        if (!pRecords)
            return;
        for (int i = 0; i < nCount; ++i)
            pRecords[i] = rRecords[i];
        rRecords.mfReadConverted(pRecords);
    }

private:
    static constexpr int MAX_BLOCKS = 8;
    void* mfAlloc(int nBytes);

    void* mpBlocks[MAX_BLOCKS] = {};
    int mnBlocks = 0;
};

struct SWorldFileEntries
{
    SWorldFileHeader mHeader = {};
    TWorldRecords<SWorldFileTexInfo> mTexInfos;
    SWorldEntry mLighting;
    int mnLightmaps = 0;
    TWorldRecords<SWorldFileLightStyle> mLightStyles;
    SWorldEntry mLightStyleData;
    TWorldRecords<SWorldFilePlane> mPlanes;
    TWorldRecords<SWorldFileBrushSide> mBrushSides;
    TWorldRecords<SWorldFileBrush> mBrushes;
    TWorldRecords<SWorldFileFog> mFogs;
    TWorldRecords<SWorldFileSurface> mSurfaces;
    TWorldIndexes mIndexes;
    TWorldRecords<SWorldFileVertex> mVertexes;
    TWorldIndexes mLeafFaces;
    TWorldRecords<SWorldFileModel> mModels;
    TWorldIndexes mLeafBrushes;
    TWorldRecords<SWorldFileLeaf> mLeafs;
    TWorldRecords<SWorldFileNode> mNodes;
    CWorldVisibility mVisibility;  // empty when absent or when its check failed
    SWorldGridLayout mGrid = {};
    TWorldRecords<SWorldFileGridPoint> mGridPoints;
    SWorldEntry mObjects;
    CWorldConvertedRecords mConverted;
};

// Where the entries come from: the bytes of an entry by name.
typedef SWorldEntry (*TfWorldEntrySource)(void* pContext, const char* szName);

// Reads the entries in the loader's order. False after a bad header (level-3
// line), the first cross-reference fault (fatal report), or an entry the
// host gave no memory for (the no-memory report, before any check); the
// entries read up to there are set.
bool fWorldReadEntries(TfWorldEntrySource pfSource, void* pContext, const char* szModel,
                       SWorldFileEntries& rEntries);
// From an open pack: the bytes stay the pack's, valid while it is open.
bool fWorldReadEntries(CResFile& Pack, const char* szModel, SWorldFileEntries& rEntries);
