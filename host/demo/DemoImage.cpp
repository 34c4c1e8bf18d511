/*
 * Turns raw four-byte screen pixels into packed RGB images and does the picture work on them in
 * memory: PNG in and out, colour counts, labelled contact sheets and two kinds of difference. The
 * functions share one layout, with channel c of pixel (x, y) at byte (y * width + x) * 3 + c, and
 * keep no state between calls. The helpers in the unnamed namespaces leave the size checks to
 * their callers. The two difference functions fill their result only when they return true.
 */
#include "host/demo/DemoImage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <png.h>

#include "tools/demo/DemoGlyphs.h"
#include "tools/images/PngWriter.h"

SDemoImage fDemoImageFromScreen(const uint8_t* pPixels, int nWidth, int nHeight)
{
    SDemoImage Image;
    Image.mnWidth = nWidth;
    Image.mnHeight = nHeight;
    // The cast comes first so that the whole product is computed in size_t; 640 x 480 gives 921600
    // bytes.
    Image.mRgb.resize(size_t(nWidth) * nHeight * 3);
    // Source pixels are 4 bytes apart and stored ones 3: pixel 2 is read from bytes 8 to 10 and
    // written to bytes 6 to 8.
    for (size_t i = 0, n = size_t(nWidth) * nHeight; i < n; ++i)
        for (int c = 0; c < 3; ++c)
            Image.mRgb[i * 3 + c] = pPixels[i * 4 + c];
    return Image;
}

bool fDemoWritePng(const char* szPath, const SDemoImage& Image)
{
    SPngWriteSpec Spec;
    Spec.mnWidth = Image.mnWidth;
    Spec.mnHeight = Image.mnHeight;
    Spec.mnColorType = PNGW_RGB;
    Spec.mSamples.assign(Image.mRgb.begin(), Image.mRgb.end());
    const TImageBytes Bytes = fWritePng(Spec);
    // No bytes means there is nothing to save, so the call fails before any folder is made.
    if (Bytes.empty())
        return false;
    // The error code keeps create_directories from throwing. It is not looked at, because the save
    // below decides the answer. A bare file name has an empty parent path and needs no folder.
    std::error_code Error;
    const std::filesystem::path Folder = std::filesystem::path(szPath).parent_path();
    if (!Folder.empty())
        std::filesystem::create_directories(Folder, Error);
    return fSaveImageBytes(szPath, Bytes);
}

bool fDemoReadPng(const char* szPath, SDemoImage* pImage)
{
    png_image Png = {};
    // libpng's simplified reader needs the version set, and the rest of the structure zeroed,
    // before the first call.
    Png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&Png, szPath))
        return false;
    // Set after the header is read, which fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which depends on it. libpng then converts grey, palette and 16-bit files to
    // 8-bit RGB.
    Png.format = PNG_FORMAT_RGB;
    // Filled aside and handed over only at the end, so a failed read leaves *pImage as it was.
    SDemoImage Image;
    Image.mnWidth = int(Png.width);
    Image.mnHeight = int(Png.height);
    Image.mRgb.resize(PNG_IMAGE_SIZE(Png));
    // A row stride of 0 asks for packed rows, top row first, which is the layout of mRgb.
    if (!png_image_finish_read(&Png, nullptr, Image.mRgb.data(), 0, nullptr))
    {
        png_image_free(&Png);
        return false;
    }
    *pImage = static_cast<SDemoImage&&>(Image);
    return true;
}

int fDemoDistinctColours(const SDemoImage& Image, int nStop)
{
    // One bit per 24-bit colour: 2 MB, on the C heap like the host's other
    // bookkeeping.
    THostVector<uint8_t> Seen(1u << 21, 0);
    int nColours = 0;
    // Stops as soon as nStop colours are found, so a colourful frame is seldom read to its end. An
    // nStop of 0 gives 0.
    for (size_t i = 0; i + 2 < Image.mRgb.size() && nColours < nStop; i += 3)
    {
        const uint32_t nRgb = uint32_t(Image.mRgb[i]) << 16 | uint32_t(Image.mRgb[i + 1]) << 8 | Image.mRgb[i + 2];
        // The upper 21 bits of the colour choose the byte and the lower 3 the bit: colour (1, 2,
        // 3) is 66051, which is bit 3 of byte 8256.
        uint8_t& rByte = Seen[nRgb >> 3];
        const uint8_t nBit = uint8_t(1u << (nRgb & 7));
        if (!(rByte & nBit))
        {
            rByte |= nBit;
            ++nColours;
        }
    }
    return nColours;
}

namespace
{
// The mean of the source pixels that fall into cell pixel (x, y) of a cell
// nCellW x nCellH, written at pOut.
void fReducePixel(const SDemoImage& Source, int x, int y, int nCellW, int nCellH, uint8_t* pOut)
{
    // Neighbouring cell pixels share their bounds, so no source pixel is skipped: 640 pixels into
    // a cell of 160 give 4 to 7 for x = 1. When the source is smaller than the cell the bounds can
    // coincide, and the max then keeps one pixel, which also keeps the divisor below from being 0.
    const int x0 = x * Source.mnWidth / nCellW, x1 = std::max(x0 + 1, (x + 1) * Source.mnWidth / nCellW);
    const int y0 = y * Source.mnHeight / nCellH, y1 = std::max(y0 + 1, (y + 1) * Source.mnHeight / nCellH);
    for (int c = 0; c < 3; ++c)
    {
        unsigned nSum = 0;
        for (int sy = y0; sy < y1; ++sy)
            for (int sx = x0; sx < x1; ++sx)
                nSum += Source.mRgb[(size_t(sy) * Source.mnWidth + sx) * 3 + c];
        pOut[c] = uint8_t(nSum / unsigned((x1 - x0) * (y1 - y0)));
    }
}
}  // namespace

void fDemoDrawLabel(SDemoImage& Image, int x, int y, const char* szText)
{
    // Each letter takes its columns and one blank one. With 5 x 7 letters, a text of two gives a
    // strip 13 wide and 9 high.
    constexpr int MARGIN = 1, ADVANCE = DEMO_GLYPH_COLUMNS + 1;
    const int nLength = int(std::strlen(szText));
    // Clips pixel by pixel, so a label may start or end outside the image.
    const auto fSet = [&](int px, int py, uint8_t nValue) {
        if (px < 0 || py < 0 || px >= Image.mnWidth || py >= Image.mnHeight)
            return;
        uint8_t* pPixel = &Image.mRgb[(size_t(py) * Image.mnWidth + px) * 3];
        pPixel[0] = pPixel[1] = pPixel[2] = nValue;
    };
    // The strip goes first, as the letters are drawn over it.
    for (int py = 0; py < DEMO_GLYPH_ROWS + 2 * MARGIN; ++py)
        for (int px = 0; px < nLength * ADVANCE + MARGIN; ++px)
            fSet(x + px, y + py, 0);
    for (int n = 0; n < nLength; ++n)
    {
        // A character without a glyph gives null and leaves a black gap of normal width. In a row
        // the leftmost dot is the highest of the column bits, bit 4 of 5.
        const uint8_t* pRows = fDemoGlyphRows(szText[n]);
        for (int row = 0; pRows && row < DEMO_GLYPH_ROWS; ++row)
            for (int column = 0; column < DEMO_GLYPH_COLUMNS; ++column)
                if ((pRows[row] >> (DEMO_GLYPH_COLUMNS - 1 - column)) & 1)
                    fSet(x + MARGIN + n * ADVANCE + column, y + MARGIN + row, 255);
    }
}

SDemoImage fDemoContactSheet(const THostVector<const SDemoImage*>& Images, const THostVector<THostString>& Labels,
                             int nColumns, int nReduce)
{
    SDemoImage Sheet;
    if (Images.empty() || nColumns < 1 || nReduce < 1)
        return Sheet;
    const int nCellW = std::max(1, Images[0]->mnWidth / nReduce);
    const int nCellH = std::max(1, Images[0]->mnHeight / nReduce);
    const int nCount = int(Images.size());
    // Fewer images than columns make a narrower sheet, without empty cells on the right: 5 images
    // at 8 columns give 5 cells in one row.
    const int nUsedColumns = std::min(nColumns, nCount);
    // Rounds up, so 7 images at 3 columns take 3 rows, the last with one image.
    const int nRows = (nCount + nColumns - 1) / nColumns;
    Sheet.mnWidth = nUsedColumns * nCellW;
    Sheet.mnHeight = nRows * nCellH;
    Sheet.mRgb.assign(size_t(Sheet.mnWidth) * Sheet.mnHeight * 3, 0);
    for (int n = 0; n < nCount; ++n)
    {
        const SDemoImage& Source = *Images[n];
        // An image without pixels keeps its place in the order, and its cell stays black and
        // unlabelled.
        if (Source.mnWidth < 1 || Source.mnHeight < 1)
            continue;
        const int nLeft = (n % nColumns) * nCellW, nTop = (n / nColumns) * nCellH;
        for (int y = 0; y < nCellH; ++y)
            for (int x = 0; x < nCellW; ++x)
                fReducePixel(Source, x, y, nCellW, nCellH,
                             &Sheet.mRgb[(size_t(nTop + y) * Sheet.mnWidth + nLeft + x) * 3]);
        // Drawn after the cell's pixels, which would otherwise cover it. A label wider than its
        // cell runs into the next one, where the next image is drawn over it.
        if (size_t(n) < Labels.size())
            fDemoDrawLabel(Sheet, nLeft, nTop, Labels[size_t(n)].c_str());
    }
    return Sheet;
}

bool fDemoDiff(const SDemoImage& A, const SDemoImage& B, const SDemoRect* pRegion, SDemoDiff* pDiff)
{
    // Comparing the buffer with the stated size as well keeps each index below within both
    // buffers.
    if (A.mnWidth != B.mnWidth || A.mnHeight != B.mnHeight || A.mRgb.size() != B.mRgb.size() ||
        A.mRgb.size() != size_t(A.mnWidth) * A.mnHeight * 3)
        return false;
    const SDemoRect Whole = {0, 0, A.mnWidth, A.mnHeight};
    const SDemoRect& Region = pRegion ? *pRegion : Whole;
    // A region from x = -5 with width 20 is cut to the columns 0 to 14. The means below are then
    // taken over the pixels left, not over the region asked for.
    const int x0 = std::max(Region.mnX, 0), x1 = std::min(Region.mnX + Region.mnWidth, A.mnWidth);
    const int y0 = std::max(Region.mnY, 0), y1 = std::min(Region.mnY + Region.mnHeight, A.mnHeight);
    // Also catches images of no size, so fPixels is never 0.
    if (x0 >= x1 || y0 >= y1)
        return false;
    uint64_t nSums[3] = {};
    uint64_t nMuch = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
        {
            const size_t i = (size_t(y) * A.mnWidth + x) * 3;
            int nLargest = 0;
            for (int c = 0; c < 3; ++c)
            {
                const int nDiff = std::abs(int(A.mRgb[i + c]) - int(B.mRgb[i + c]));
                nSums[c] += unsigned(nDiff);
                nLargest = std::max(nLargest, nDiff);
            }
            // Adds 1 or 0 by the worst channel alone: a difference of 33 in red counts even when
            // green and blue agree, one of 32 does not.
            nMuch += nLargest > DEMO_MUCH_DIFFERENT;
        }
    const double fPixels = double(x1 - x0) * double(y1 - y0);
    for (int c = 0; c < 3; ++c)
        pDiff->mMean[c] = double(nSums[c]) / fPixels;
    pDiff->mfMuchShare = double(nMuch) / fPixels;
    return true;
}

namespace
{
// Each pixel of A against the nearest in colour of B's 3 x 3 pixels around it.
SDemoDiff fNearDiffOneWay(const SDemoImage& A, const SDemoImage& B)
{
    SDemoDiff Diff = {};
    uint64_t nSums[3] = {};
    uint64_t nMuch = 0;
    for (int y = 0; y < A.mnHeight; ++y)
        for (int x = 0; x < A.mnWidth; ++x)
        {
            const uint8_t* pA = &A.mRgb[(size_t(y) * A.mnWidth + x) * 3];
            // The sum of 768 is above the largest possible difference, 765, so the first neighbour
            // inside the image always replaces it. With images of equal size the pixel at the same
            // place is one of them.
            int Best[3] = {256, 256, 256};
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                {
                    const int bx = x + dx, by = y + dy;
                    if (bx < 0 || by < 0 || bx >= B.mnWidth || by >= B.mnHeight)
                        continue;
                    const uint8_t* pB = &B.mRgb[(size_t(by) * B.mnWidth + bx) * 3];
                    const int Diff[3] = {std::abs(int(pA[0]) - int(pB[0])), std::abs(int(pA[1]) - int(pB[1])),
                                         std::abs(int(pA[2]) - int(pB[2]))};
                    // On equal sums the first one found stays, going row by row from the top left.
                    // All three channels come from that one neighbour, not from the best of each.
                    if (Diff[0] + Diff[1] + Diff[2] < Best[0] + Best[1] + Best[2])
                        std::copy(Diff, Diff + 3, Best);
                }
            for (int c = 0; c < 3; ++c)
                nSums[c] += unsigned(Best[c]);
            nMuch += std::max({Best[0], Best[1], Best[2]}) > DEMO_MUCH_DIFFERENT;
        }
    const double fPixels = double(A.mnWidth) * double(A.mnHeight);
    for (int c = 0; c < 3; ++c)
        Diff.mMean[c] = double(nSums[c]) / fPixels;
    Diff.mfMuchShare = double(nMuch) / fPixels;
    return Diff;
}
}  // namespace

bool fDemoNearDiff(const SDemoImage& A, const SDemoImage& B, SDemoDiff* pDiff)
{
    // Here an empty image is refused outright, as there is no region cut to catch it before the
    // division by the pixel count.
    if (A.mnWidth != B.mnWidth || A.mnHeight != B.mnHeight || A.mRgb.size() != B.mRgb.size() ||
        A.mRgb.empty() || A.mRgb.size() != size_t(A.mnWidth) * A.mnHeight * 3)
        return false;
    // One way is not enough: a lone white dot of A on a black B differs by 255 from A to B, but
    // from B to A each black pixel finds a black neighbour and the difference is 0.
    const SDemoDiff AtoB = fNearDiffOneWay(A, B), BtoA = fNearDiffOneWay(B, A);
    for (int c = 0; c < 3; ++c)
        pDiff->mMean[c] = std::max(AtoB.mMean[c], BtoA.mMean[c]);
    pDiff->mfMuchShare = std::max(AtoB.mfMuchShare, BtoA.mfMuchShare);
    return true;
}
