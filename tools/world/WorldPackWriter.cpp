/*
 * Encodes a level description into named entries and puts them into a ZPCK pack. fWorldPackEntries
 * encodes each array through fEncodeAll, which picks the fEncode overload for the record type, and
 * drops the entries without data; fWorldPackFromEntries then packs what is left. fWorldBuildPack
 * joins the two steps and fWorldWritePack saves the result. The last two functions work on the
 * description itself, so a surface must be listed in its leaf before the pack is built.
 */
#include "tools/world/WorldPackWriter.h"

#include <cmath>

#include "tools/packs/ZpckWriter.h"
#include "tools/world/WorldBytes.h"
#include "tools/world/WorldVisibility.h"

namespace
{
// The overloads write field by field so that the swap reaches each number and no struct padding
// gets into the file. The order of the calls is the file layout; changing it changes the format.
void fEncode(CWorldBytes& Out, const SWorldFileHeader& R)
{
    Out.mfLong(static_cast<int32_t>(R.mnMagic));
    Out.mfLong(R.mnVersion);
}

void fEncode(CWorldBytes& Out, const SWorldFileTexInfo& R)
{
    // Reads both rows of mVecs as one run of 8 floats.
    Out.mfFloats(&R.mVecs[0][0], 8);
    Out.mfLong(R.mnFlags);
    Out.mfLong(R.mnUnused);
    // The name goes out at its full field width, including the bytes after its end, which keeps
    // the record size fixed.
    Out.mfBytes(R.mszName, sizeof(R.mszName));
}

void fEncode(CWorldBytes& Out, const SWorldFileLightStyle& R)
{
    const int32_t Fields[] = {R.mnStyle, R.mnX, R.mnY, R.mnWidth, R.mnHeight, R.mnDataOffset};
    Out.mfLongs(Fields, 6);
}

void fEncode(CWorldBytes& Out, const SWorldFilePlane& R)
{
    Out.mfFloats(R.mNormal, 3);
    Out.mfFloat(R.mfDist);
    Out.mfLong(R.mnType);
}

void fEncode(CWorldBytes& Out, const SWorldFileBrushSide& R)
{
    Out.mfLong(R.mnPlane);
    Out.mfLong(R.mnTexInfo);
}

void fEncode(CWorldBytes& Out, const SWorldFileBrush& R)
{
    Out.mfLong(R.mnFirstSide);
    Out.mfLong(R.mnSides);
    Out.mfLong(R.mnFlags);
}

void fEncode(CWorldBytes& Out, const SWorldFileFog& R)
{
    Out.mfBytes(R.mszName, sizeof(R.mszName));
    Out.mfLong(R.mnBrush);
    Out.mfLong(R.mnVisibleSide);
}

void fEncode(CWorldBytes& Out, const SWorldFileSurface& R)
{
    // The record is 16 longs, 12 floats and 6 longs, 136 bytes in all. The counts passed to
    // mfLongs must follow any change to these arrays.
    const int32_t Head[] = {R.mnTexInfo,      R.mnFog,         R.mnType,        R.mnFirstVertex,
                            R.mnVertexes,     R.mnFirstIndex,  R.mnIndexes,     R.mnFirstVertex2,
                            R.mnVertexes2,    R.mnFirstIndex2, R.mnIndexes2,    R.mnLightmap,
                            R.mnLightmapX,    R.mnLightmapY,   R.mnLightmapWidth, R.mnLightmapHeight};
    Out.mfLongs(Head, 16);
    Out.mfFloats(R.mLightmapOrigin, 3);
    Out.mfFloats(R.mLightmapS, 3);
    Out.mfFloats(R.mLightmapT, 3);
    Out.mfFloats(R.mNormal, 3);
    const int32_t Tail[] = {R.mnLightStyles, R.mnFirstLightStyle, R.mnFlags,
                            R.mnPlane,       R.mnPatchWidth,      R.mnPatchHeight};
    Out.mfLongs(Tail, 6);
}

void fEncode(CWorldBytes& Out, const SWorldFileVertex& R)
{
    Out.mfFloats(R.mXyz, 3);
    Out.mfFloats(R.mSt, 2);
    Out.mfFloats(R.mLightSt, 2);
    Out.mfFloats(R.mNormal, 3);
    // Single bytes have no byte order, so the colour is copied as it is; with the 10 floats a
    // vertex takes 44 bytes.
    Out.mfBytes(R.mColor, 4);
}

void fEncode(CWorldBytes& Out, const SWorldFileModel& R)
{
    Out.mfFloats(R.mMins, 3);
    Out.mfFloats(R.mMaxs, 3);
    Out.mfFloats(R.mOrigin, 3);
    Out.mfLong(R.mnFirstSurface);
    Out.mfLong(R.mnSurfaces);
    Out.mfLong(R.mnValue);
    Out.mfLongs(R.mnUnused, 2);
}

void fEncode(CWorldBytes& Out, const SWorldFileLeaf& R)
{
    Out.mfLong(R.mnCluster);
    Out.mfLong(R.mnArea);
    Out.mfLongs(R.mMins, 3);
    Out.mfLongs(R.mMaxs, 3);
    Out.mfLong(R.mnFirstLeafFace);
    Out.mfLong(R.mnLeafFaces);
    // The two shorts together fill 4 bytes, so the long after them stays on a 4-byte boundary and
    // the leaf takes 48 bytes.
    Out.mfShort(R.mnValue0);
    Out.mfShort(R.mnValue1);
    Out.mfLong(R.mnContents);
}

void fEncode(CWorldBytes& Out, const SWorldFileNode& R)
{
    Out.mfLong(R.mnPlane);
    Out.mfLongs(R.mChildren, 2);
    Out.mfLongs(R.mMins, 3);
    Out.mfLongs(R.mMaxs, 3);
}

// Copies the struct's memory, so the swap does not reach it; a multi-byte field added to the
// record would need encoding of its own.
void fEncode(CWorldBytes& Out, const SWorldFileGridPoint& R) { Out.mfBytes(&R, sizeof(R)); }

// Serves the plain number arrays: indexes, leaf faces and leaf brushes.
void fEncode(CWorldBytes& Out, int32_t n) { Out.mfLong(n); }

// An empty array gives empty bytes, and fWorldPackEntries relies on that to leave the entry out.
template <class T>
TPackBytes fEncodeAll(const std::vector<T>& Records, bool bSwap)
{
    TPackBytes Bytes;
    CWorldBytes Out(Bytes, bSwap);
    for (const T& Record : Records)
        fEncode(Out, Record);
    return Bytes;
}

TPackBytes fEncodeHeader(const SWorldFileHeader& Header, bool bSwap)
{
    TPackBytes Bytes;
    CWorldBytes Out(Bytes, bSwap);
    fEncode(Out, Header);
    return Bytes;
}
}  // namespace

std::vector<SWorldPackEntry> fWorldPackEntries(const SWorldPackDesc& Desc, bool bSwapBytes)
{
    const bool b = bSwapBytes;
    // The order of this table is the order of the entries in the pack. Lighting, light style data
    // and the entity text are bytes already and are not swapped.
    std::vector<SWorldPackEntry> All = {
        {WORLD_ENTRY_HEADER, fEncodeHeader(Desc.mHeader, b)},
        {WORLD_ENTRY_TEXINFO, fEncodeAll(Desc.mTexInfos, b)},
        {WORLD_ENTRY_LIGHTING, Desc.mLighting},
        {WORLD_ENTRY_LIGHTSTYLES, fEncodeAll(Desc.mLightStyles, b)},
        {WORLD_ENTRY_LIGHTSTYLEDATA, Desc.mLightStyleData},
        {WORLD_ENTRY_PLANES, fEncodeAll(Desc.mPlanes, b)},
        {WORLD_ENTRY_BRUSHSIDES, fEncodeAll(Desc.mBrushSides, b)},
        {WORLD_ENTRY_BRUSHES, fEncodeAll(Desc.mBrushes, b)},
        {WORLD_ENTRY_FOG, fEncodeAll(Desc.mFogs, b)},
        {WORLD_ENTRY_SURFACES, fEncodeAll(Desc.mSurfaces, b)},
        {WORLD_ENTRY_INDEXES, fEncodeAll(Desc.mIndexes, b)},
        {WORLD_ENTRY_VERTEXES, fEncodeAll(Desc.mVertexes, b)},
        {WORLD_ENTRY_LEAFFACES, fEncodeAll(Desc.mLeafFaces, b)},
        {WORLD_ENTRY_MODELS, fEncodeAll(Desc.mModels, b)},
        {WORLD_ENTRY_LEAFBRUSHES, fEncodeAll(Desc.mLeafBrushes, b)},
        {WORLD_ENTRY_LEAFS, fEncodeAll(Desc.mLeafs, b)},
        {WORLD_ENTRY_NODES, fEncodeAll(Desc.mNodes, b)},
        {WORLD_ENTRY_VISIBILITY, fWorldEncodeVisibility(Desc.mVisibility, b)},
        {WORLD_ENTRY_GRIDPOINTS, fEncodeAll(Desc.mGridPoints, b)},
        {WORLD_ENTRY_OBJECTS, fBytesOf(Desc.mObjects)},
    };
    std::vector<SWorldPackEntry> Entries;
    for (SWorldPackEntry& Entry : All)
    {
        if (Entry.mName == WORLD_ENTRY_HEADER || !Entry.mBytes.empty())
            Entries.push_back(std::move(Entry));
    }
    return Entries;
}

TPackBytes fWorldPackEntry(const SWorldPackDesc& Desc, const std::string& Name, bool bSwapBytes)
{
    // Encodes the whole level to fetch one entry, so for several entries call fWorldPackEntries
    // once. An unknown name gives the same empty result as an entry without data.
    for (SWorldPackEntry& Entry : fWorldPackEntries(Desc, bSwapBytes))
    {
        if (Entry.mName == Name)
            return std::move(Entry.mBytes);
    }
    return TPackBytes();
}

TPackBytes fWorldPackFromEntries(const std::vector<SWorldPackEntry>& Entries, bool bPacked)
{
    CZpckWriter Writer;
    for (const SWorldPackEntry& Entry : Entries)
    {
        if (bPacked)
            Writer.mfAddPacked(Entry.mName, Entry.mBytes);
        else
            Writer.mfAddStored(Entry.mName, Entry.mBytes);
    }
    return Writer.mfBuild();
}

TPackBytes fWorldBuildPack(const SWorldPackDesc& Desc, bool bPacked)
{
    return fWorldPackFromEntries(fWorldPackEntries(Desc), bPacked);
}

bool fWorldWritePack(const std::string& Path, const SWorldPackDesc& Desc, bool bPacked)
{
    return fWriteFileBytes(Path, fWorldBuildPack(Desc, bPacked));
}

void fWorldGridCounts(const SWorldFileModel& World, int* pCounts)
{
    for (int i = 0; i < 3; ++i)
    {
        // Counts the cell lines inside the grown bounds. For x 0..1600 and cells of 64, the first
        // is ceil(-1 / 64) = 0 and the last floor(1601 / 64) = 25, which makes 26 points.
        const float fFirst = std::ceil((World.mMins[i] - 1.0f) / WORLD_GRID_CELL[i]);
        const float fLast = std::floor((World.mMaxs[i] + 1.0f) / WORLD_GRID_CELL[i]);
        pCounts[i] = static_cast<int>(fLast - fFirst) + 1;
    }
}

bool fWorldListInLeaf(SWorldPackDesc& rPack, const float* pPoint, int32_t nSurface)
{
    for (SWorldFileLeaf& rLeaf : rPack.mLeafs)
    {
        bool bInside = rLeaf.mnCluster >= 0;
        // Both ends count as inside, so a point on a border shared by two leaves goes to the one
        // earlier in the array.
        for (int i = 0; i < 3; ++i)
            bInside = bInside && float(rLeaf.mMins[i]) <= pPoint[i] && pPoint[i] <= float(rLeaf.mMaxs[i]);
        if (!bInside)
            continue;
        // A leaf's faces must be one unbroken run, and another leaf's run may follow directly, so
        // the list is copied to the end to grow there. With 3 faces at 10 and an array of 40, the
        // copies take 40..42 and nSurface 43; the old run stays, no longer used by this leaf.
        const int32_t nFirst = int32_t(rPack.mLeafFaces.size());
        for (int32_t n = 0; n < rLeaf.mnLeafFaces; ++n)
            rPack.mLeafFaces.push_back(rPack.mLeafFaces[size_t(rLeaf.mnFirstLeafFace + n)]);
        rPack.mLeafFaces.push_back(nSurface);
        rLeaf.mnFirstLeafFace = nFirst;
        ++rLeaf.mnLeafFaces;
        return true;
    }
    return false;
}
