/*
 * Encodes the visible and hearable rows of all clusters into one entry. Rows are coded one after
 * another while their offsets are collected, and the count and offsets are then written ahead of
 * them.
 */
#include "tools/world/WorldVisibility.h"

#include "tools/world/WorldBytes.h"

TPackBytes fWorldEncodeVisRow(const TWorldVisRow& Row)
{
    TPackBytes Code;
    for (size_t i = 0; i < Row.size();)
    {
        if (Row[i] != 0)
        {
            Code.push_back(Row[i++]);
            continue;
        }
        size_t nRun = 0;
        // The count is one byte, so a longer run is split: 300 zero bytes become 0 255 0 45.
        while (i < Row.size() && Row[i] == 0 && nRun < 255)
        {
            ++i;
            ++nRun;
        }
        Code.push_back(0);
        Code.push_back(static_cast<uint8_t>(nRun));
    }
    return Code;
}

TPackBytes fWorldEncodeVisibility(const SWorldVisibilityDesc& Desc, bool bSwapBytes)
{
    TPackBytes Bytes;
    if (Desc.mnClusters <= 0)
        return Bytes;
    TPackBytes Rows;
    std::vector<int32_t> Offsets;
    // A 4-byte count and two 4-byte offsets per cluster come first, so with 6 clusters the rows
    // start at byte 52.
    const int32_t nRowsStart = 4 + 8 * Desc.mnClusters;
    for (int nCluster = 0; nCluster < Desc.mnClusters; ++nCluster)
    {
        for (const std::vector<TWorldVisRow>* pSet : {&Desc.mVisible, &Desc.mHearable})
        {
            const TWorldVisRow Row = static_cast<size_t>(nCluster) < pSet->size()
                                         ? (*pSet)[nCluster]
                                         : fWorldAllVisibleRow(Desc.mnClusters);
            Offsets.push_back(nRowsStart + static_cast<int32_t>(Rows.size()));
            const TPackBytes Code = fWorldEncodeVisRow(Row);
            Rows.insert(Rows.end(), Code.begin(), Code.end());
        }
    }
    CWorldBytes Out(Bytes, bSwapBytes);
    Out.mfLong(Desc.mnClusters);
    Out.mfLongs(Offsets.data(), static_cast<int>(Offsets.size()));
    Out.mfBytes(Rows.data(), Rows.size());
    return Bytes;
}

TWorldVisRow fWorldAllVisibleRow(int nClusters)
{
    TWorldVisRow Row(static_cast<size_t>((nClusters + 7) / 8), 0xFF);
    // Clears the bits past the last cluster: 6 clusters give 0x3F. A multiple of 8 needs no cut.
    if (nClusters % 8 != 0)
        Row.back() = static_cast<uint8_t>((1u << (nClusters % 8)) - 1);
    return Row;
}
