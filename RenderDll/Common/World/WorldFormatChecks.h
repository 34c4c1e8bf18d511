// Cross-reference checks of a world pack, on the pack's own data: every
// number that indexes another entry, every range inside an entry and every
// offset into a byte block is tested against what the pack holds. Each check
// reports the first fault it finds through the fatal service (model name in
// the message) and gives false; the world loader stops there, as it does
// after the entries' own range checks, since going on would read outside
// the data.
#pragma once

#include "RenderDll/Common/World/WorldFormat.h"

// Rectangles inside the 128 x 128 lightmap; data offsets with width x height
// RGB texels inside SLStyleData; style numbers not negative.
bool fWorldCheckLightStyles(const TWorldRecords<SWorldFileLightStyle>& Styles, int nDataLength,
                            const char* szModel);
// Plane numbers below nPlanes; texture-info numbers below nTexInfos
// ("CModelBsp::mfLoadBrushSides: Bad brushside texinfo"; negative is Clip).
bool fWorldCheckBrushSides(const TWorldRecords<SWorldFileBrushSide>& Sides, int nPlanes, int nTexInfos,
                           const char* szModel);
// First side and the low byte of the side count inside the brush sides.
bool fWorldCheckBrushes(const TWorldRecords<SWorldFileBrush>& Brushes, int nBrushSides, const char* szModel);
// Brush numbers and the six bounding sides ("CModelBsp::mfLoadFog: fog
// brushNumber / brush sideNumber out of range"), and the sides' planes.
bool fWorldCheckFogs(const TWorldRecords<SWorldFileFog>& Fogs, const TWorldRecords<SWorldFileBrush>& Brushes,
                     const TWorldRecords<SWorldFileBrushSide>& Sides, int nPlanes, const char* szModel);

// What surfaces refer to.
struct SWorldSurfaceRefs
{
    int mnTexInfos = 0;
    int mnFogs = 0;  // fog records of the file
    int mnPlanes = 0;
    int mnLightmaps = 0;
    int mnLightStyles = 0;  // 0 when the world has no styles
    TWorldIndexes mIndexes;
    int mnVertexes = 0;
};
// Texture info ("CModelBsp::mfLoadFaces: Error texinfo number (%i >= %i)"),
// fog, plane of planar polygons, vertex and index ranges of the set each type
// reads, every index below its set's vertex count, patch grids of width x
// height vertices ("Bad Curve patch definition"), lightmap numbers and
// rectangles of polygons and patches, and light-style ranges. Surfaces of an
// unknown type and world effects refer to nothing beyond texture info and fog.
bool fWorldCheckSurfaces(const TWorldRecords<SWorldFileSurface>& Surfaces, const SWorldSurfaceRefs& Refs,
                         const char* szModel);
// "CModelBsp::mfLoadLeafFaces: bad surface number" for a number outside the surfaces.
bool fWorldCheckLeafFaces(const TWorldIndexes& LeafFaces, int nSurfaces, const char* szModel);
bool fWorldCheckModels(const TWorldRecords<SWorldFileModel>& Models, int nSurfaces, const char* szModel);
bool fWorldCheckLeafBrushes(const TWorldIndexes& LeafBrushes, int nBrushes, const char* szModel);
// Leaf-face ranges, clusters from -1 below WORLD_MAX_CLUSTERS (the rows of
// the row buffers), areas from -1 below the leaf count (areas are allocated
// squared), contents other than -1 (the node marker).
bool fWorldCheckLeafs(const TWorldRecords<SWorldFileLeaf>& Leafs, int nLeafFaces, const char* szModel);
// Plane numbers, child node and leaf numbers, and a tree below the root: no
// node is reached twice (a cycle would recurse forever).
bool fWorldCheckNodes(const TWorldRecords<SWorldFileNode>& Nodes, int nPlanes, int nLeafs, const char* szModel);
// Header inside the entry, rows that fit the row buffers, row offsets inside
// the entry and every row's code ending inside it. A failed check leaves the
// world loadable without visibility (every cluster visible).
bool fWorldCheckVisibility(const CWorldVisibility& Visibility, const char* szModel);
