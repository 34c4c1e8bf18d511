// The world model: a BSP level held as arrays of records. Each array comes
// with the count of records the file held; walks use that count, the
// arrays' own counts include their zero-filled spare entries.
#pragma once

#include <cstdint>

#include "RenderDll/Common/Models/ModelRegistry.h"
#include "RenderDll/Common/World/ModelBspRecords.h"

struct SWorldFileEntries;

class CModelBsp : public CModel
{
public:
    CModelBsp();
    CModel* mfDestroy(unsigned int nFlags) override;  // 0
    using CModel::mfLoadModel;
    // Reads the world from gModelPack; success shows as mbLoaded.
    void mfLoadModel() override;  // 1

    // Decodes one run-length coded row into pOut (one bit per cluster).
    virtual void mfDecompressVis(const uint8_t* pIn, uint8_t* pOut);  // 25
    // The leaf that holds the point; null when this is not a world.
    virtual SWorldLeaf* mfPointInLeaf(const float* pPoint);           // 26
    // The decoded visible-set / hearable-set row of a cluster, in a shared
    // buffer that the next call of the same kind overwrites.
    virtual uint8_t* mfClusterPVS(int nCluster);                      // 27
    virtual uint8_t* mfClusterPHS(int nCluster);                      // 28

    int32_t mnNumSubmodels = 0;
    TArray<SWorldModel> mSubmodels;
    int32_t mnNumPlanes = 0;
    TArray<SPlane> mPlanes;
    int32_t mnNumClusters = 0;
    int32_t mnNumLeafs = 0;
    TArray<SWorldLeaf> mLeafs;
    int32_t mnNumNodes = 0;
    TArray<SWorldNode> mNodes;  // node 0 is the root
    int32_t mnNumTexInfos = 0;
    TArray<SWorldTexInfo> mTexInfos;
    int32_t mnNumSurfaces = 0;
    TArray<SWorldSurface> mSurfaces;
    int32_t mnNumLeafFaces = 0;
    TArray<SWorldSurface*> mLeafFaces;
    int32_t mnNumLeafBrushes = 0;
    TArray<int32_t> mLeafBrushes;
    int32_t mnNumBrushes = 0;
    TArray<SWorldBrush> mBrushes;
    int32_t mnNumBrushSides = 0;
    TArray<SWorldBrushSide> mBrushSides;
    int32_t mnNumFogs = 0;  // volumes + 1: entry 0 is never a volume
    TArray<SWorldFog> mFogs;
    TArray<SWorldLightStyle> mLightStyles;
    TArray<uint8_t> mLightStyleData;
    int32_t mnNumAreas = 0;
    TArray<SWorldArea> mAreas;
    TArray<int32_t> mAreaPairs;         // mnNumAreas squared
    uint8_t* mpVisData = nullptr;       // "malloc" block
    SWorldVisHeader* mpVisHeader = nullptr;  // the same block
    int32_t mnLightingLength = 0;
    int32_t mnNumLightmaps = 0;
    uint8_t* mpLightmaps = nullptr;     // 128 x 128 RGBA each, one "malloc" block
    uint8_t* mpObjects = nullptr;       // "malloc" block
    float mGridSize[3] = {};
    float mGridInvSize[3] = {};
    float mGridOrigin[3] = {};
    int32_t mGridBounds[3] = {};        // points along x, y, z
    int32_t mnNumGridPoints = 0;        // 0: no light grid
    TArray<SWorldGridPoint> mGridPoints;

    // After the entries are read: lightmaps to gLight, effectors for every
    // surface, smoothed normals for deformed polygons.
    void mfPostLoad();
    void mfBuildLightmaps();
    void mfPrepareWorld();
    void mfCalcNormals();

protected:
    ~CModelBsp() noexcept(false);  // guarded: a fatal text passes on

    template <class TModel>
    friend CModel* fModelDestroy(TModel* pModel, unsigned int nFlags);

private:
    uint8_t* mfClusterRow(int nCluster, EWorldVisSet eSet, uint8_t* pRow);

    // The loaders, in the order they run; each takes the checked entries
    // and gives false when the load has to stop.
    bool mfLoadTexinfo(const SWorldFileEntries& Entries);
    bool mfLoadLighting(const SWorldFileEntries& Entries);
    bool mfLoadLightStyles(const SWorldFileEntries& Entries);
    bool mfLoadPlanes(const SWorldFileEntries& Entries);
    bool mfLoadBrushSides(const SWorldFileEntries& Entries);
    bool mfLoadBrushes(const SWorldFileEntries& Entries);
    bool mfLoadFog(const SWorldFileEntries& Entries);
    bool mfLoadSurfaces(const SWorldFileEntries& Entries);
    bool mfLoadLeafFaces(const SWorldFileEntries& Entries);
    bool mfLoadBModels(const SWorldFileEntries& Entries);
    bool mfLoadLeafBrushes(const SWorldFileEntries& Entries);
    bool mfLoadLeafs(const SWorldFileEntries& Entries);
    bool mfLoadNodes(const SWorldFileEntries& Entries);
    bool mfLoadVisibility(const SWorldFileEntries& Entries);
    bool mfLoadGridPoints(const SWorldFileEntries& Entries);
    bool mfLoadObjects(const SWorldFileEntries& Entries);
    bool mfLoadEntries(const SWorldFileEntries& Entries);
    void mfSetParent(SWorldNode* pNode, SWorldNode* pParent);
};

static_assert(sizeof(CModelBsp) == sizeof(CModel) + 320, "world members");

// The current world; null when none. Cleared by the world's destructor.
extern CModelBsp* gWorldModel;
// The first fog volume of the current world, from 1 on, whose bounds overlap
// the box strictly on every axis; 0 for none (or no world).
int fWorldFogForBox(const float* pMins, const float* pMaxs);
// The surface whose effector the post-load is making; null otherwise.
extern SWorldSurface* gCurSurface;
// The decoded rows of mfClusterPVS and mfClusterPHS.
extern uint8_t gPVSRow[WORLD_VIS_ROW_BUFFER];
extern uint8_t gPHSRow[WORLD_VIS_ROW_BUFFER];
