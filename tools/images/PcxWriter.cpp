/*
 * Writes a PCX file: a zeroed 128-byte header patched field by field, then the run-length coded
 * lines, then a palette for one-plane pictures. Each plane of each row is coded by itself, so no
 * run crosses a line end.
 */
#include "tools/images/PcxWriter.h"

namespace
{
void fAppendPcxLine(TImageBytes& Out, const std::vector<uint8_t>& Line)
{
    size_t i = 0;
    while (i < Line.size())
    {
        size_t nRun = 1;
        // The count has six bits, hence 63 at most.
        while (i + nRun < Line.size() && nRun < 63 && Line[i + nRun] == Line[i])
            ++nRun;
        // A byte of 0xC0 or more would read as a count, so even a single one gets a prefix: 5, 5,
        // 5, 0xC8 becomes C3 05 C1 C8.
        if (nRun > 1 || Line[i] >= 0xC0)
            Out.push_back(static_cast<uint8_t>(0xC0 | nRun));
        Out.push_back(Line[i]);
        i += nRun;
    }
}
}  // namespace

TImageBytes fWritePcx(const SPcxWriteSpec& Spec)
{
    const int nBytesPerLine = Spec.mnBytesPerLine > 0 ? Spec.mnBytesPerLine : (Spec.mnWidth + 1) & ~1;
    TImageBytes Out(PCXW_HEADER_SIZE, 0);
    Out[0] = 0x0A;
    Out[1] = 5;
    Out[2] = 1;
    Out[3] = 8;
    auto fPut16 = [&Out](size_t nOffset, int n) {
        Out[nOffset] = static_cast<uint8_t>(n);
        Out[nOffset + 1] = static_cast<uint8_t>(n >> 8);
    };
    fPut16(4, Spec.mnXMin);
    fPut16(6, Spec.mnYMin);
    // The maximum is inclusive, hence the 1 subtracted.
    fPut16(8, Spec.mnXMin + Spec.mnWidth - 1);
    fPut16(10, Spec.mnYMin + Spec.mnHeight - 1);
    fPut16(12, 72);
    fPut16(14, 72);
    const int nPlanes = Spec.mnPlanes;
    Out[PCXW_PLANES] = static_cast<uint8_t>(nPlanes);
    fPut16(PCXW_BYTES_PER_LINE, nBytesPerLine);
    fPut16(68, 1);  // colour palette
    for (int y = 0; y < Spec.mnHeight; ++y)
        for (int nPlane = 0; nPlane < nPlanes; ++nPlane)
        {
            std::vector<uint8_t> Line(nBytesPerLine, 0);
            // A longer line keeps its zero padding and a shorter one cuts the row; at() throws
            // when indices are missing.
            for (int x = 0; x < Spec.mnWidth && x < nBytesPerLine; ++x)
                Line[x] = Spec.mIndices.at((static_cast<size_t>(y) * Spec.mnWidth + x) * nPlanes + nPlane);
            fAppendPcxLine(Out, Line);
        }
    if (nPlanes > 1)
        return Out;
    Out.push_back(0x0C);
    std::vector<uint8_t> Palette = Spec.mPalette;
    Palette.resize(PCXW_PALETTE_SIZE, 0);
    Out.insert(Out.end(), Palette.begin(), Palette.end());
    return Out;
}
