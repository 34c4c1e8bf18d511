/*
 * Turns the entries of a world pack into records in host byte order, and stored RGB colours into
 * shifted RGB or RGBA. A reader tests the entry's length and returns a view over the raw bytes;
 * fields are converted later, when a record is indexed and the view's fix-up runs the matching
 * fWorldConvert overload on the copy. Sizes are tested here but the indexes and ranges inside the
 * records are not, so those need their own checks before use. The colour routines share one static
 * table for left shifts, rebuilt whenever the shift changes.
 */
#include "RenderDll/Common/World/WorldFormat.h"

#include <cmath>

#include "Core/HostTable.h"
#include "Core/ResFile.h"
#include "Core/WideLanes.h"
#include "RenderDll/Common/World/WorldTexelsWide.h"

namespace
{
// Treats neighbouring 32-bit fields as one array, so a caller passes the address of the first
// field and the length of the run. This holds only while the record keeps its field order without
// padding; a field added inside a run needs a new count at the caller.
void fConvertLongs(int32_t* pValues, int n)
{
    for (int i = 0; i < n; ++i)
        pValues[i] = gHost.mpfLELong(pValues[i]);
}

void fConvertFloats(float* pValues, int n)
{
    for (int i = 0; i < n; ++i)
        pValues[i] = gHost.mpfLEFloat(pValues[i]);
}

// The array length is deduced from the argument, so the zero lands in the last byte of whichever
// name field is given. A name that fills its field loses its last character; a shorter one reads
// the same as before.
template <size_t N>
void fTerminate(char (&szName)[N])
{
    szName[N - 1] = 0;
}

// The size check of one entry: the message when the length is no multiple
// of the record size.
template <class T>
TWorldRecords<T> fReadChecked(const SWorldEntry& Entry, const char* szMessage, const char* szModel)
{
    // The cast keeps the division signed, as sizeof alone would turn the length into an unsigned
    // value. If mfFatal returns, the read goes on: 50 bytes of 20-byte records give two records.
    if (Entry.mnLength % static_cast<int>(sizeof(T)) != 0)
        gHost.mConsole->mfFatal(szMessage, szModel);
    return TWorldRecords<T>(Entry);
}

int32_t fReadLong(const uint8_t* p)
{
    int32_t n;
    // Copied bytewise because p may sit at an address that is not aligned for an int32_t.
    std::memcpy(&n, p, sizeof(n));
    return gHost.mpfLELong(n);
}
}  // namespace

void fWorldConvert(SWorldFileHeader& rRecord)
{
    rRecord.mnMagic = static_cast<uint32_t>(gHost.mpfLELong(static_cast<int32_t>(rRecord.mnMagic)));
    rRecord.mnVersion = gHost.mpfLELong(rRecord.mnVersion);
}

void fWorldConvert(SWorldFileTexInfo& rRecord)
{
    // Both texture axes in one call, two rows of four floats.
    fConvertFloats(&rRecord.mVecs[0][0], 8);
    rRecord.mnFlags = gHost.mpfLELong(rRecord.mnFlags);
    rRecord.mnUnused = gHost.mpfLELong(rRecord.mnUnused);
    fTerminate(rRecord.mszName);
}

void fWorldConvert(SWorldFileLightStyle& rRecord) { fConvertLongs(&rRecord.mnStyle, 6); }

void fWorldConvert(SWorldFilePlane& rRecord)
{
    fConvertFloats(rRecord.mNormal, 4);
    rRecord.mnType = gHost.mpfLELong(rRecord.mnType);
}

void fWorldConvert(SWorldFileBrushSide& rRecord) { fConvertLongs(&rRecord.mnPlane, 2); }

void fWorldConvert(SWorldFileBrush& rRecord) { fConvertLongs(&rRecord.mnFirstSide, 3); }

void fWorldConvert(SWorldFileFog& rRecord)
{
    fTerminate(rRecord.mszName);
    fConvertLongs(&rRecord.mnBrush, 2);
}

// Three runs make up the whole record: 16 longs, 12 floats and 6 longs are 34 fields of 4 bytes,
// the 136 bytes the header asserts.
void fWorldConvert(SWorldFileSurface& rRecord)
{
    fConvertLongs(&rRecord.mnTexInfo, 16);
    fConvertFloats(rRecord.mLightmapOrigin, 12);
    fConvertLongs(&rRecord.mnLightStyles, 6);
}

void fWorldConvert(SWorldFileVertex& rRecord)
{
    // Ten floats cover the position, both coordinate pairs and the normal. The four colour bytes
    // after them are single bytes and need no conversion.
    fConvertFloats(rRecord.mXyz, 10);
}

void fWorldConvert(SWorldFileModel& rRecord)
{
    fConvertFloats(rRecord.mMins, 9);
    fConvertLongs(&rRecord.mnFirstSurface, 5);
}

void fWorldConvert(SWorldFileLeaf& rRecord)
{
    fConvertLongs(&rRecord.mnCluster, 10);
    // The shorts need 16-bit conversion. Taken as part of a run of longs, the two would change
    // places on a host that swaps bytes.
    rRecord.mnValue0 = gHost.mpfLEShort(rRecord.mnValue0);
    rRecord.mnValue1 = gHost.mpfLEShort(rRecord.mnValue1);
    rRecord.mnContents = gHost.mpfLELong(rRecord.mnContents);
}

void fWorldConvert(SWorldFileNode& rRecord) { fConvertLongs(&rRecord.mnPlane, 9); }

// Holds single bytes only, but the overload must exist because the record view's fix-up calls
// fWorldConvert for its record type.
void fWorldConvert(SWorldFileGridPoint&) {}

void fWorldConvert(int32_t& rnValue) { rnValue = gHost.mpfLELong(rnValue); }

bool fWorldReadHeader(const SWorldEntry& Entry, const char* szModel, SWorldFileHeader* pHeader)
{
    // The exact length comes first, since it guarantees that record 0 exists before the magic and
    // version are read from it.
    if (Entry.mnLength != static_cast<int>(sizeof(SWorldFileHeader)))
    {
        gHost.mConsole->mfLog(3, "<%s> is not a ZLV file\n", szModel);
        return false;
    }
    const SWorldFileHeader Header = TWorldRecords<SWorldFileHeader>(Entry)[0];
    if (Header.mnMagic != WORLD_MAGIC)
    {
        gHost.mConsole->mfLog(3, "LoadBSPModel: <%s> is not a ZLV file\n", szModel);
        return false;
    }
    if (Header.mnVersion != WORLD_VERSION)
    {
        gHost.mConsole->mfLog(3, "LoadBSPModel: <%s> has wrong version number (%i should be %i)\n", szModel,
                              Header.mnVersion, WORLD_VERSION);
        return false;
    }
    // Written only after all three tests pass, so the caller's header is left alone on failure.
    if (pHeader)
        *pHeader = Header;
    return true;
}

TWorldRecords<SWorldFileTexInfo> fWorldReadTexInfos(const SWorldEntry& Entry, const char* szModel)
{
    return fReadChecked<SWorldFileTexInfo>(
        Entry, "CModelBsp::mfLoadTexinfo: funny data size in resource <%s>", szModel);
}

TWorldRecords<SWorldFileLightStyle> fWorldReadLightStyles(const SWorldEntry& Styles, const SWorldEntry& Data,
                                                          const char* szModel)
{
    if (Styles.mnLength <= 0 || Data.mnLength <= 0)
        return TWorldRecords<SWorldFileLightStyle>();
    return fReadChecked<SWorldFileLightStyle>(
        Styles, "CModelBsp::mfLoadLightStyles: funny data size in resource <%s>", szModel);
}

TWorldRecords<SWorldFilePlane> fWorldReadPlanes(const SWorldEntry& Entry, const char* szModel)
{
    return fReadChecked<SWorldFilePlane>(Entry, "CModelBsp::mfLoadPlanes: funny data size in resource <%s>",
                                         szModel);
}

TWorldRecords<SWorldFileBrushSide> fWorldReadBrushSides(const SWorldEntry& Entry, const char* szModel)
{
    return fReadChecked<SWorldFileBrushSide>(
        Entry, "CModelBsp::mfLoadBrushSides: funny data size in resource <%s>", szModel);
}

TWorldRecords<SWorldFileBrush> fWorldReadBrushes(const SWorldEntry& Entry, const char* szModel)
{
    return fReadChecked<SWorldFileBrush>(Entry, "CModelBsp::mfLoadBrushes: funny data size in resource <%s>",
                                         szModel);
}

TWorldRecords<SWorldFileFog> fWorldReadFogs(const SWorldEntry& Entry, const char* szModel)
{
    return fReadChecked<SWorldFileFog>(Entry, "CModelBsp::mfLoadFog: funny data size in resource <%s>", szModel);
}

TWorldRecords<SWorldFileSurface> fWorldReadSurfaces(const SWorldEntry& Entry, const char* szModel)
{
    return fReadChecked<SWorldFileSurface>(
        Entry, "CModelBsp::mfLoadSurfaces: funny data size in resource <%s>", szModel);
}

TWorldIndexes fWorldReadLeafFaces(const SWorldEntry& Entry, const char* szModel)
{
    return fReadChecked<int32_t>(Entry, "CModelBsp::mfLoadLeafFaces: funny data size in resource <%s>", szModel);
}

TWorldRecords<SWorldFileModel> fWorldReadModels(const SWorldEntry& Entry, const char* szModel)
{
    return fReadChecked<SWorldFileModel>(Entry, "CModelBsp::mfLoadBModels: funny data size in resource <%s>",
                                         szModel);
}

TWorldIndexes fWorldReadLeafBrushes(const SWorldEntry& Entry, const char* szModel)
{
    return fReadChecked<int32_t>(Entry, "CModelBsp::mfLoadLeafBrushes: funny data size in resource <%s>",
                                 szModel);
}

TWorldRecords<SWorldFileLeaf> fWorldReadLeafs(const SWorldEntry& Entry, const char* szModel)
{
    return fReadChecked<SWorldFileLeaf>(Entry, "CModelBsp::mfLoadLeafs: funny data size in resource <%s>",
                                        szModel);
}

TWorldRecords<SWorldFileNode> fWorldReadNodes(const SWorldEntry& Entry, const char* szModel)
{
    return fReadChecked<SWorldFileNode>(Entry, "CModelBsp::mfLoadNodes: funny data size in resource <%s>",
                                        szModel);
}

// Counts, per axis, the multiples of the cell size that lie within the bounds, both ends included.
// One unusable axis drops the whole layout, and the empty result has mnPoints 0.
SWorldGridLayout fWorldGridLayout(const float* pMins, const float* pMaxs)
{
    SWorldGridLayout Layout = {};
    int64_t nPoints = 1;
    for (int i = 0; i < 3; ++i)
    {
        const double fSize = WORLD_GRID_CELL[i];
        // With cells of 64 and bounds from -100 to 200, ceil(-1.56) is -1 and floor(3.125) is 3.
        // That gives five grid lines, -64 to 192, and an origin of -64.
        const double fFirst = std::ceil(pMins[i] / fSize);
        const double fLast = std::floor(pMaxs[i] / fSize);
        const double fCount = fLast - fFirst + 1.0;
        // Bounds beyond any real level (or not numbers) give no grid.
        if (!(fCount >= 1.0 && fCount <= 1.0e6))
            return SWorldGridLayout{};
        Layout.mOrigin[i] = static_cast<float>(fFirst * fSize);
        Layout.mCounts[i] = static_cast<int>(fCount);
        // Needs 64 bits: three counts of up to a million each can reach 10^18.
        nPoints *= Layout.mCounts[i];
    }
    // Keeps the size in bytes within an int, at most 268435455 points of 8 bytes.
    // fWorldReadGridPoints multiplies the two as ints and relies on this.
    if (nPoints > (INT32_MAX / static_cast<int>(sizeof(SWorldFileGridPoint))))
        return SWorldGridLayout{};
    Layout.mnPoints = static_cast<int>(nPoints);
    return Layout;
}

SWorldGridLayout fWorldGridLayout(const TWorldRecords<SWorldFileModel>& Models)
{
    if (Models.mfEmpty())
        return SWorldGridLayout{};
    const SWorldFileModel World = Models[0];
    float Mins[3];
    float Maxs[3];
    for (int i = 0; i < 3; ++i)
    {
        // Growing the bounds can take in one more grid line: a minimum of 64.5 becomes 63.5, so
        // the first line is 64 and not 128. The origin and the point count both depend on it.
        Mins[i] = World.mMins[i] - 1.0f;
        Maxs[i] = World.mMaxs[i] + 1.0f;
    }
    return fWorldGridLayout(Mins, Maxs);
}

TWorldRecords<SWorldFileGridPoint> fWorldReadGridPoints(const SWorldEntry& Entry, const SWorldGridLayout& Layout)
{
    if (Entry.mnLength <= 0)
        return TWorldRecords<SWorldFileGridPoint>();
    // Points are found by their place in the grid, so an entry of another length cannot be matched
    // to the layout and is dropped whole.
    if (Layout.mnPoints <= 0 ||
        Entry.mnLength != Layout.mnPoints * static_cast<int>(sizeof(SWorldFileGridPoint)))
    {
        gHost.mConsole->mfLog(3, "Light grid mismatch");
        return TWorldRecords<SWorldFileGridPoint>();
    }
    return TWorldRecords<SWorldFileGridPoint>(Entry);
}

// The entry starts with a 4-byte count, followed by two 4-byte offsets per cluster. A count that
// is negative or whose offset table would not fit gives 0, which makes mfRowOffset refuse every
// cluster.
int CWorldVisibility::mfClusters() const
{
    if (mEntry.mnLength < 4)
        return 0;
    const int nClusters = fReadLong(mEntry.mpData);
    if (nClusters < 0 || (static_cast<int64_t>(nClusters) * 8 + 4) > mEntry.mnLength)
        return 0;
    return nClusters;
}

int CWorldVisibility::mfRowOffset(int nCluster, int nSet) const
{
    if (nCluster < 0 || nCluster >= mfClusters() || nSet < 0 || nSet > 1)
        return -1;
    // Cluster 2, set 1 is read at byte 4 + 16 + 4 = 24. The offset itself is returned as stored,
    // without a test against the entry's length.
    return fReadLong(mEntry.mpData + 4 + static_cast<size_t>(nCluster) * 8 + static_cast<size_t>(nSet) * 4);
}

void fWorldConvertVisibilityHeader(uint8_t* pCopy)
{
    int32_t nClusters;
    std::memcpy(&nClusters, pCopy, sizeof(nClusters));
    // The count must be converted before the loop, which takes its limit from it. Run this once
    // per copy, since a second pass would convert values already in host order.
    nClusters = gHost.mpfLELong(nClusters);
    std::memcpy(pCopy, &nClusters, sizeof(nClusters));
    for (int i = 0; i < nClusters * 2; ++i)
    {
        uint8_t* p = pCopy + 4 + static_cast<size_t>(i) * 4;
        int32_t nOffset;
        std::memcpy(&nOffset, p, sizeof(nOffset));
        nOffset = gHost.mpfLELong(nOffset);
        std::memcpy(p, &nOffset, sizeof(nOffset));
    }
}

namespace
{
// The shifted or rescaled component of a left shift by nLeft (1 to 8):
// row m (the largest stored component of the colour), column c (the
// component, at most m). A colour whose m passes 255 once shifted is scaled
// to c * 255 / m (the shift cancels), else it is c << nLeft. The rescale is
// (c * ceil(255 * 2^16 / m)) >> 16, which is exact since c * m < 2^16.
const uint8_t* fShiftTable(int nLeft)
{
    // One table serves all callers, so a returned pointer is good only until a call with another
    // shift rebuilds it.
    static uint8_t Table[256][256];
    static int nBuiltFor = 0;
    if (nBuiltFor != nLeft)
    {
        for (uint32_t m = 0; m < 256; ++m)
        {
            // For a shift of 1, m = 100 gives 200 and fits, so c = 50 becomes 100. m = 200 would
            // give 400, so the factor is 83559 and c = 100 becomes 127, c = 200 becomes 255. Row 0
            // never rescales, which keeps m = 0 out of the division.
            const bool bRescale = (m << nLeft) > 255;
            const uint32_t nFactor = bRescale ? ((255u << 16) + m - 1) / m : 0;
            // Cells with c above m are left unset; no lookup reaches them, because the row is
            // picked by the largest component.
            for (uint32_t c = 0; c <= m; ++c)
                Table[m][c] = static_cast<uint8_t>(bRescale ? (c * nFactor) >> 16 : c << nLeft);
        }
        nBuiltFor = nLeft;
    }
    return &Table[0][0];
}

inline uint32_t fMax3(uint32_t a, uint32_t b, uint32_t c)
{
    const uint32_t m = a > b ? a : b;
    return c > m ? c : m;
}

// bSwap is a template argument, so the channel positions are constants inside the loop. Swapping
// puts blue in the lowest byte and red in the third.
template <bool bSwap>
void fConvertShifted(const uint8_t* pIn, uint8_t* pOut, int nTexels, int nLeft)
{
    const uint8_t* pTable = fShiftTable(nLeft);
    constexpr int RED = bSwap ? 16 : 0;
    constexpr int BLUE = bSwap ? 0 : 16;
    for (int i = 0; i < nTexels; ++i, pIn += 3, pOut += 4)
    {
        const uint32_t r = pIn[0], g = pIn[1], b = pIn[2];
        const uint8_t* pRow = pTable + fMax3(r, g, b) * 256;
        const uint32_t nTexel =
            static_cast<uint32_t>(pRow[r]) << RED | static_cast<uint32_t>(pRow[g]) << 8 |
            static_cast<uint32_t>(pRow[b]) << BLUE | 0xFF000000u;
        // Both builds are little-endian: the word's bytes are R, G, B, A in memory.
        std::memcpy(pOut, &nTexel, 4);
    }
}

void fCopyTexels(const uint8_t* pIn, uint8_t* pOut, int nTexels, bool bSwap)
{
    // Red goes to byte 0 or 2 and blue to the other one, 2 - nRed.
    const int nRed = bSwap ? 2 : 0;
    for (int i = 0; i < nTexels; ++i, pIn += 3, pOut += 4)
    {
        pOut[nRed] = pIn[0];
        pOut[1] = pIn[1];
        pOut[2 - nRed] = pIn[2];
        pOut[3] = 255;
    }
}
}  // namespace

// Set at start-up from the processor test; while false, fWorldConvertTexels uses the plain loop
// for all texels.
bool gWorldWideTexels = fHasWideLanes();

void fWorldShiftColors(uint8_t* pRgb, int nCount, int nStride, int nShift)
{
    if (nShift == 0)
        return;
    if (nShift < 0)
    {
        // Eight places already clear a byte, so larger right shifts are cut to 8.
        const int nRight = -nShift < 8 ? -nShift : 8;
        for (int i = 0; i < nCount; ++i, pRgb += nStride)
            for (int c = 0; c < 3; ++c)
                pRgb[c] = static_cast<uint8_t>(pRgb[c] >> nRight);
        return;
    }
    // Past 8 bits every non-zero byte passes 255: the same as 8.
    const uint8_t* pTable = fShiftTable(nShift < 8 ? nShift : 8);
    for (int i = 0; i < nCount; ++i, pRgb += nStride)
    {
        // The row is chosen before the loop overwrites the components; all three must use the same
        // row to keep the colour's proportions.
        const uint8_t* pRow = pTable + fMax3(pRgb[0], pRgb[1], pRgb[2]) * 256;
        for (int c = 0; c < 3; ++c)
            pRgb[c] = pRow[pRgb[c]];
    }
}

void fWorldShiftColor(uint8_t* pRgb, int nShift) { fWorldShiftColors(pRgb, 1, 3, nShift); }

void fWorldConvertTexels(const uint8_t* pIn, uint8_t* pOut, int nTexels, int nShift, bool bSwap)
{
    if (nShift <= 0)
    {
        fCopyTexels(pIn, pOut, nTexels, bSwap);
        // Works in place on the RGBA output with a stride of 4, so alpha stays 255. Exchanged
        // channels do not matter, as all three are treated alike.
        fWorldShiftColors(pOut, nTexels, 4, nShift);
        return;
    }
    const int nLeft = nShift < 8 ? nShift : 8;
    // The wide routine returns how many texels it has done, and the plain loop finishes the rest
    // from there. Input advances 3 bytes a texel and output 4.
    const int nWide = gWorldWideTexels ? fWorldConvertShifted8(pIn, pOut, nTexels, nLeft, bSwap) : 0;
    pIn += static_cast<size_t>(nWide) * 3;
    pOut += static_cast<size_t>(nWide) * 4;
    if (bSwap)
        fConvertShifted<true>(pIn, pOut, nTexels - nWide, nLeft);
    else
        fConvertShifted<false>(pIn, pOut, nTexels - nWide, nLeft);
}
