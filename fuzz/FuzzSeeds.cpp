// Writes the seed corpus of every fuzz target with the content writers:
// <folder>/<target>/<n>, a few valid files each, covering the variants the
// loaders tell apart.
//
//   rd_fuzz_seeds <folder>
#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "fuzz/FuzzAnimModel.h"
#include "tools/anims/AnimDesc.h"
#include "tools/anims/ZmaWriter.h"
#include "tools/anims/ZmsWriter.h"
#include "tools/effectors/EffectorScriptWriter.h"
#include "tools/fonts/FontMetricsWriter.h"
#include "tools/images/GifWriter.h"
#include "tools/images/JpegWriter.h"
#include "tools/images/OversizedImages.h"
#include "tools/images/PcxWriter.h"
#include "tools/images/PngWriter.h"
#include "tools/images/TgaWriter.h"
#include "tools/motion/MotionModelDesc.h"
#include "tools/motion/MotionPackWriter.h"
#include "tools/packs/ZipWriter.h"
#include "tools/packs/ZpckWriter.h"
#include "tools/textures/ZtxWriter.h"
#include "tools/world/BoxRoomWorld.h"

namespace
{
using TSeeds = std::vector<std::vector<uint8_t>>;

// Noise from a linear congruential generator, so a seed gives the same bytes on every run and the
// corpus can be rebuilt identically. The byte comes from bits 16 to 23 of the state because the
// low bits of such a generator repeat after short periods. Seed 1 steps to 1103527590, whose first
// byte is 198.
std::vector<uint8_t> fPattern(size_t nSize, uint32_t nSeed)
{
    std::vector<uint8_t> Bytes(nSize);
    for (size_t i = 0; i < nSize; ++i)
    {
        nSeed = nSeed * 1103515245u + 12345u;
        Bytes[i] = static_cast<uint8_t>(nSeed >> 16);
    }
    return Bytes;
}

std::vector<uint8_t> fText(const std::string& Text) { return std::vector<uint8_t>(Text.begin(), Text.end()); }

// Text that compresses well, unlike fPattern's noise. The step of 7/5 skips letters (indices 0, 1,
// 2, 4, 5, 7), and since 25 steps advance exactly 35 characters, the length of szWords without its
// terminator, the output repeats every 25 bytes.
std::vector<uint8_t> fRepeatedText(size_t nSize)
{
    static const char szWords[] = "surface lightmap brush leaf portal ";
    std::vector<uint8_t> Bytes(nSize);
    for (size_t i = 0; i < nSize; ++i)
        Bytes[i] = static_cast<uint8_t>(szWords[(i * 7 / 5) % (sizeof(szWords) - 1)]);
    return Bytes;
}

// Three bytes per entry, each wrapping at 256: entry 0 is 0, 255, 11 and entry 1 is 1, 254, 48.
// More than 256 entries would repeat the first ones.
std::vector<uint8_t> fPalette(int nEntries)
{
    std::vector<uint8_t> Palette;
    for (int i = 0; i < nEntries; ++i)
        Palette.insert(Palette.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                                       static_cast<uint8_t>(i * 37 + 11)});
    return Palette;
}

// Palette indices row by row, kept below nColors so that a palette of that size covers them. The
// row number is added in, which shifts the pattern from row to row: at width 7 with 8 colours, row
// 0 starts at 0 and row 1 at (49 + 1) % 8 = 2.
std::vector<uint8_t> fIndices(int nWidth, int nHeight, int nColors)
{
    std::vector<uint8_t> Indices;
    for (int i = 0; i < nWidth * nHeight; ++i)
        Indices.push_back(static_cast<uint8_t>((i * 7 + i / nWidth) % nColors));
    return Indices;
}

// One pack mixes stored and packed entries, with compressible text, noise and a three-byte entry;
// the other is built with no entries at all.
TSeeds fPackSeeds()
{
    CZpckWriter Mixed;
    Mixed.mfAddStored("SHeader", fText("ZBSP"));
    Mixed.mfAddPacked("Lightmaps", fRepeatedText(3000));
    Mixed.mfAddStored("Noise", fPattern(200, 7));
    Mixed.mfAddPacked("Small", fText("abc"));
    CZpckWriter Empty;
    return {Mixed.mfBuild(), Empty.mfBuild()};
}

TSeeds fZipSeeds()
{
    CZipWriter Zip;
    Zip.mfAddDirectory("textures/");
    Zip.mfAddStored("textures/a.tga", fPattern(64, 3));
    Zip.mfAddDeflated("effectors/walls.zes", fRepeatedText(2000));
    Zip.mfSetComment(fText("data"));
    CZipWriter Single;
    // Noise gives deflate next to nothing to shorten, the opposite of the repeated text above.
    Single.mfAddDeflated("x", fPattern(100, 9));
    return {Zip.mfBuild(), Single.mfBuild()};
}

TSeeds fTgaSeeds()
{
    TSeeds Seeds;
    std::vector<uint32_t> Pixels;
    // Every third pixel has alpha 255 and the others 128. The colour part stays below the alpha
    // byte: the last pixel adds 23 * 0x010203 = 0x172E45.
    for (int i = 0; i < 6 * 4; ++i)
        Pixels.push_back(0x80000000u | static_cast<uint32_t>(i * 0x010203) | (i % 3 ? 0 : 0xFF000000u));
    // Type 2 is plain true colour and type 10 its run-length form. The depths vary fastest, so
    // these become seed0 to seed5, with type 10 at 24 bits as seed4. Only the 24-bit files are
    // written top row first.
    for (int nType : {2, 10})
        for (int nBits : {16, 24, 32})
        {
            STgaWriteSpec Spec;
            Spec.mnWidth = 6;
            Spec.mnHeight = 4;
            Spec.mnImageType = nType;
            Spec.mnPixelBits = nBits;
            Spec.mbTopFirst = nBits == 24;
            Spec.mPixels = Pixels;
            Seeds.push_back(fWriteTga(Spec));
        }
    // Run-length colour-mapped image (type 9). Its pixels are indices, not colours, and i % 5
    // keeps them within the five map entries below.
    STgaWriteSpec Mapped;
    Mapped.mnWidth = 4;
    Mapped.mnHeight = 4;
    Mapped.mnImageType = 9;
    Mapped.mnPixelBits = 8;
    Mapped.mnInterleave = 1;
    for (int i = 0; i < 16; ++i)
        Mapped.mPixels.push_back(static_cast<uint32_t>(i % 5));
    Mapped.mColorMap = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFF123456u, 0xFF654321u};
    Mapped.mId = "seed";
    Seeds.push_back(fWriteTga(Mapped));
    // Uncompressed grey (type 3): each pixel value is a single 8-bit level, with no colour map.
    STgaWriteSpec Grey;
    Grey.mnWidth = 3;
    Grey.mnHeight = 2;
    Grey.mnImageType = 3;
    Grey.mnPixelBits = 8;
    Grey.mPixels = {0, 40, 80, 120, 160, 200};
    Seeds.push_back(fWriteTga(Grey));
    // Headers that ask for more than the data holds, and one that fits.
    Seeds.push_back(fOversizedTga(8192, 8192, 0));
    Seeds.push_back(fOversizedTga(8192, 8192, 12));
    Seeds.push_back(fOversizedTga(4, 2, 8));
    return Seeds;
}

TSeeds fPcxSeeds()
{
    TSeeds Seeds;
    // PCX rows take an even number of bytes, so width 5 needs padding and 64 does not. Width 64
    // also reaches indices of 192 and above (pixel 28 is 196), which PCX can only store behind a
    // run count; at width 5 the highest index is 100.
    for (int nWidth : {5, 64})
    {
        SPcxWriteSpec Spec;
        Spec.mnWidth = nWidth;
        Spec.mnHeight = 3;
        Spec.mIndices = fIndices(nWidth, 3, 256);
        Spec.mPalette = fPalette(256);
        Seeds.push_back(fWritePcx(Spec));
    }
    return Seeds;
}

TSeeds fGifSeeds()
{
    TSeeds Seeds;
    // Case 0 is the plain image, case 1 adds interlacing and a transparent index, and case 2
    // replaces the global table with a local one and adds extension blocks.
    for (int nCase = 0; nCase < 3; ++nCase)
    {
        SGifWriteSpec Spec;
        Spec.mnWidth = 7;
        Spec.mnHeight = 5;
        // The bits must match the table: 3 bits for 8 entries here, 4 bits for the 16 of the local
        // table. Indices stay below 8, so they are valid in both.
        Spec.mnColorBits = 3;
        Spec.mIndices = fIndices(7, 5, 8);
        Spec.mGlobalTable = fPalette(8);
        Spec.mbInterlaced = nCase == 1;
        Spec.mnTransparent = nCase == 1 ? 2 : -1;
        if (nCase == 2)
        {
            Spec.mLocalTable = fPalette(16);
            Spec.mnLocalBits = 4;
            Spec.mComments = {"seed"};
            Spec.mbApplicationExtension = true;
        }
        Seeds.push_back(fWriteGif(Spec));
    }
    Seeds.push_back(fOversizedGif(8192, 8192));
    Seeds.push_back(fOversizedGif(90, 91));
    return Seeds;
}

TSeeds fJpegSeeds()
{
    TSeeds Seeds;
    // One component is grey, three are colour. Height 9 leaves a second row of 8x8 blocks with a
    // single line of real samples. The sample count has to be width * height * components: 144 or
    // 432.
    for (int nComponents : {1, 3})
    {
        SJpegWriteSpec Spec;
        Spec.mnWidth = 16;
        Spec.mnHeight = 9;
        Spec.mnComponents = nComponents;
        Spec.mSamples = fPattern(16 * 9 * nComponents, nComponents);
        Spec.mnQuality = 75;
        Seeds.push_back(fWriteJpeg(Spec));
    }
    // Baseline and progressive files each come with a huge and a small size, for both Huffman and
    // arithmetic coding, as the two take different decoding paths.
    for (bool bProgressive : {false, true})
    {
        Seeds.push_back(fOversizedJpeg(8192, 8192, bProgressive));
        Seeds.push_back(fOversizedJpeg(32, 8, bProgressive));
        Seeds.push_back(fArithmeticJpeg(60000, 30000, bProgressive));
        Seeds.push_back(fArithmeticJpeg(64, 64, bProgressive));
    }
    return Seeds;
}

TSeeds fPngSeeds()
{
    TSeeds Seeds;
    const struct
    {
        int mnColorType;
        int mnBitDepth;
        // Samples per pixel, which must agree with the colour type: an index counts as one.
        int mnSamples;
    } kKinds[] = {{PNGW_RGBA, 8, 4}, {PNGW_RGB, 16, 3}, {PNGW_GREY, 4, 1}, {PNGW_PALETTE, 8, 1}};
    for (const auto& Kind : kKinds)
    {
        SPngWriteSpec Spec;
        Spec.mnWidth = 5;
        Spec.mnHeight = 3;
        Spec.mnColorType = Kind.mnColorType;
        Spec.mnBitDepth = Kind.mnBitDepth;
        // Highest sample the depth can hold, so 4 bits wrap at 16. Palette images wrap at 8
        // instead, since PNG forbids an index past the palette's end.
        const int nMax = (1 << Kind.mnBitDepth) - 1;
        for (int i = 0; i < 5 * 3 * Kind.mnSamples; ++i)
            Spec.mSamples.push_back(static_cast<uint16_t>((i * 37) % (Kind.mnColorType == PNGW_PALETTE ? 8 : nMax + 1)));
        if (Kind.mnColorType == PNGW_PALETTE)
        {
            Spec.mPalette = fPalette(8);
            // Shorter than the palette on purpose: PNG treats entries without an alpha value as
            // opaque, here entries 2 to 7.
            Spec.mPaletteAlpha = {0, 128};
        }
        Spec.mbInterlaced = Kind.mnColorType == PNGW_GREY;
        Seeds.push_back(fWritePng(Spec));
    }
    // As raw rows the first needs 256 MB and the second, at one bit per pixel, about 8 MB, which
    // puts them on either side of the 16 MB block limit that CFuzzScope sets.
    Seeds.push_back(fOversizedPng(8192, 8192, PNGW_RGBA, 8));
    Seeds.push_back(fOversizedPng(8192, 8192, PNGW_GREY, 1));
    return Seeds;
}

// Two scripts in the text form the effector loader parses. The first gathers many keywords,
// including bare ones without a value such as PolygonOffset; the second holds a single font
// effector. mfEnd is called on each script before its text is taken.
TSeeds fEffectorSeeds()
{
    CEffectorScript Walls;
    Walls.mfEffector("Walls/brick",
                     fEfSection("Params", {"Sort = Opaque", "Cull = Back", "PolygonOffset"}) +
                         fEfSection("Layer", {"Map = $lightmap"}) +
                         fEfSection("Layer", {"Map = walls/brick", "Blend (DST_COLOR ZERO)",
                                              "RgbGen 'Wave' { Type = Sin Amp (0.5) }",
                                              "AlphaFunc (GE128)",
                                              "Rotate { Angle = 45 Time = 2 }",
                                              "Scroll { UScroll = 1 VScroll = 2 }",
                                              "Scale { UScale = 2 VScale = 3 }"}));
    Walls.mfEffector("Liquids/water",
                     fEfSection("Params", {"Sort = Water", "NoMipmaps", "FogParms { Color (1 0 0) }"}) +
                         "DeformVertexes 'Wave' { Div (4) DeformGen { Type = Square Amp (3) } }\n" +
                         fEfSection("Layer", {"Map = $WhiteImage", "Blend (SRC_ALPHA ONE_MINUS_SRC_ALPHA)",
                                              "AlphaGen 'VertDecay' (0.5 1 3.7)"}));
    Walls.mfEffector("Sky/day", fEfSection("Params", {"Sort = Sky"}) +
                                    fEfSection("Layer", {"Map = sky/clouds", "Blend (ADD ONE)"}));
    Walls.mfEffector("System",
                     fEfSection("LightStyle", {"ValueString = mmamm"}, "1") +
                         fEfSection("DeclareMaterial", {"Type = metal", "HitSound", "Friction"}, "mat") +
                         fEfSection("Orient", {"X (1 0 0)", "Y (0 1 0)", "Origin (1 2 3)"}, "2") +
                         fEfSection("ZelphMap", {"LMRes = 8"}));
    Walls.mfEnd();
    CEffectorScript Fonts;
    Fonts.mfEffector("Font_medium", fEfSection("Layer", {"Map = fonts/Font_medium"}));
    Fonts.mfEnd();
    return {fText(Walls.mfText()), fText(Fonts.mfText())};
}

// Two regular glyph grids, then two glyphs given by hand, one of which holds -1 and 300, values
// that do not fit an unsigned byte.
TSeeds fFontSeeds()
{
    return {fFontMetricsBytes(fFontGridGlyphs(94, 8, 12, 256)), fFontMetricsBytes(fFontGridGlyphs(255, 16, 20, 256)),
            fFontMetricsBytes({{3, 4, 5, 6}, {-1, 300, 7, 9}})};
}

// One entry per pixel layout. Data sizes follow from the sides: 4 * 2 * 4 = 32 bytes for RGBA, 2 *
// 2 * 3 = 12 for RGB, and one byte per pixel for the indexed pair, which also carry 1024 bytes of
// palette and differ in the last flag.
TSeeds fZtxSeeds()
{
    CZtxWriter Pack;
    Pack.mfAddRGBA("walls/rgba", 4, 2, fPattern(4 * 2 * 4, 1));
    Pack.mfAddRGB("walls/rgb", 2, 2, fPattern(2 * 2 * 3, 2));
    Pack.mfAddIndexed("walls/inline", 4, 4, fPattern(1024, 3), fPattern(16, 4), true);
    Pack.mfAddIndexed("walls/shared", 2, 1, fPattern(1024, 5), fPattern(2, 6), false);
    return {Pack.mfBuild()};
}

TSeeds fMotionSeeds()
{
    // More bones than the 64 kept: the cut.
    SMotionModelDesc Many = fMotionSampleModel();
    // Starts at the sample's own bone count, so a sample of fewer than 70 bones is filled up to
    // exactly 70.
    for (int i = static_cast<int>(Many.mBones.size()); i < 70; ++i)
    {
        SMotionBoneDesc Bone;
        Bone.mName = "Extra" + std::to_string(i);
        // Each added bone hangs from the one before it, which makes one long chain and keeps every
        // such parent ahead of its child.
        Bone.mnParent = i - 1;
        Many.mBones.push_back(Bone);
    }
    return {fMotionBuildPack(fMotionPackFromModel(fMotionSampleModel())),
            fMotionBuildPack(fMotionPackFromModel(fMotionSampleLevel()), true),
            fMotionBuildPack(fMotionPackFromModel(Many))};
}

// The one description behind both the binary and the text animation seeds. Its track, alias and
// group names must stay in step with FUZZ_ANIM_BONES, the bones the model is given; together they
// name all five.
SAnimDesc fAnimSeedDesc()
{
    SAnimDesc Desc;
    SAnimActionDesc Walk;
    Walk.mName = "walk";
    Walk.mParams = {fAnimFloatParam("FrameTime", 0.1f), fAnimIntParam("Loop", 1),
                    fAnimStringParam("Sound", "step")};
    SAnimTrackDesc Root{"Bip01", {fAnimKey(0, 0, 0, 0), fAnimKey(5, 10, 20, 30, 1, 2, 3)}};
    // Flags are set on single keys after the track is built, so one track mixes plain, spline,
    // hidden and skin-changing keys with the others.
    Root.mKeys[1].mbSpline = true;
    SAnimTrackDesc Head{"Head", {fAnimKey(0, 0, 90, 0), fAnimKey(2, 0, 45, 0), fAnimKey(4, 0, 0, 0)}};
    Head.mKeys[1].mbHidden = true;
    Head.mKeys[2].mnSkin = 2;
    Walk.mTracks = {Root, Head};
    // The bare counterpart of the walk: no parameters and one track with a single key.
    SAnimActionDesc Idle;
    Idle.mName = "idle";
    Idle.mTracks = {{"Spine", {fAnimKey(0, 5, 0, 0)}}};
    Desc.mActions = {Walk, Idle};
    Desc.mAliases = {{"torso", "Spine"}, {"left", "Arm+L"}};
    Desc.mGroups = {{"upper", {"Spine", "Head", "Arm-R"}, 0.5f, "head"}};
    return Desc;
}

TSeeds fAnimPackSeeds() { return {fZmaPack(fAnimSeedDesc())}; }

TSeeds fAnimScriptSeeds() { return {fText(fZmsText(fAnimSeedDesc()))}; }

// A room with fog, one without patch or light style, and the plain room again with its leaf list
// stretched.
TSeeds fWorldSeeds()
{
    SBoxRoomDesc Foggy;
    Foggy.mFogEffector = "fog/mist";
    SBoxRoomDesc Plain;
    Plain.mbPatch = false;
    Plain.mbLightStyle = false;
    // As many areas as leaves: the largest area-pair table the leaves allow.
    SWorldPackDesc Areas = fWorldBoxRoom(Plain);
    for (int i = 0; i < 256; ++i)
    {
        SWorldFileLeaf Leaf = {};
        // Cluster -1 marks a leaf that belongs to no cluster, so the added leaves leave the
        // visibility data as it was.
        Leaf.mnCluster = -1;
        Areas.mLeafs.push_back(Leaf);
    }
    // One leaf with the highest number is enough to raise the area count, as areas count from 0:
    // with 260 leaves in all it would get area 259. The other added leaves stay in area 0.
    Areas.mLeafs.back().mnArea = static_cast<int32_t>(Areas.mLeafs.size()) - 1;
    return {fWorldBuildPack(fWorldBoxRoom(Foggy)), fWorldBuildPack(fWorldBoxRoom(Plain), true),
            fWorldBuildPack(Areas)};
}

// Sides (source, then output) of each path of the resampler, over bytes
// that vary, and one over bytes of 255.
TSeeds fResampleSeeds()
{
    struct SSides
    {
        uint16_t nSrcW, nSrcH, nDstW, nDstH;
        uint8_t nMode;
    };
    const SSides kSides[] = {
        {256, 256, 200, 200, 0}, {300, 20, 599, 41, 0}, {48, 36, 16, 12, 0},   {13, 7, 5, 3, 0},
        {300, 3, 299, 2, 0},     {4096, 1, 4097, 2, 0}, {9, 250, 20, 501, 1},  {64, 32, 256, 128, 0},
        {320, 64, 64, 13, 0},    {37, 29, 101, 61, 1},
    };
    TSeeds Seeds;
    for (const SSides& Sides : kSides)
    {
        std::vector<uint8_t> Seed;
        // Each side is stored less one, low byte first, so 1 to 65536 fit in two bytes: 256
        // becomes 255, 0 and 4097 becomes 0, 16. A side of 0 would wrap to the largest.
        for (const uint16_t nSide : {Sides.nSrcW, Sides.nSrcH, Sides.nDstW, Sides.nDstH})
        {
            Seed.push_back(static_cast<uint8_t>((nSide - 1) & 255));
            Seed.push_back(static_cast<uint8_t>((nSide - 1) >> 8));
        }
        Seed.push_back(Sides.nMode);
        // Follows the nine header bytes, for 518 bytes in all. That is fewer than the pixels of
        // most sources listed here; 256 by 256 alone has 65536.
        const std::vector<uint8_t> Bytes = fPattern(509, Sides.nSrcW);
        Seed.insert(Seed.end(), Bytes.begin(), Bytes.end());
        Seeds.push_back(Seed);
    }
    return Seeds;
}

// Holds the generator rather than its result, so a target's seeds are built only when its turn
// comes and freed before the next.
struct STargetSeeds
{
    const char* mszTarget;
    std::function<TSeeds()> mfMake;
};

bool fWriteSeed(const std::string& Path, const std::vector<uint8_t>& Bytes)
{
    FILE* pFile = fopen(Path.c_str(), "wb");
    if (!pFile)
        return false;
    // An empty seed skips fwrite, as its data pointer may be null, and still leaves an empty file.
    const bool bWritten = Bytes.empty() || fwrite(Bytes.data(), 1, Bytes.size(), pFile) == Bytes.size();
    // fclose comes first in the condition so that the file is closed even after a failed write;
    // its own result matters because buffered bytes may only reach the disk here.
    return fclose(pFile) == 0 && bWritten;
}
}  // namespace

int main(int nArgs, char** pszArgs)
{
    if (nArgs != 2)
    {
        fprintf(stderr, "usage: rd_fuzz_seeds <folder>\n");
        return 2;
    }
    // The names become folder names below the root, so renaming one moves that target's corpus.
    const STargetSeeds kTargets[] = {
        {"respack", fPackSeeds},       {"zip", fZipSeeds},         {"tga", fTgaSeeds},
        {"pcx", fPcxSeeds},            {"gif", fGifSeeds},         {"jpeg", fJpegSeeds},
        {"png", fPngSeeds},            {"effectors", fEffectorSeeds}, {"fonts", fFontSeeds},
        {"ztx", fZtxSeeds},            {"motion", fMotionSeeds},   {"animpack", fAnimPackSeeds},
        {"animscript", fAnimScriptSeeds}, {"world", fWorldSeeds},
        {"resample", fResampleSeeds},
    };
    const std::string Root = pszArgs[1];
    // The result is not checked, since the folder may exist from an earlier run. mkdir makes one
    // level only; if the parent is absent, the first fWriteSeed fails and ends the run.
    mkdir(Root.c_str(), 0755);
    for (const STargetSeeds& Target : kTargets)
    {
        const std::string Folder = Root + "/" + Target.mszTarget;
        mkdir(Folder.c_str(), 0755);
        // Numbering restarts for each target and follows the generator's order (tga/seed0,
        // tga/seed1), so a rerun overwrites the same files, while a seed inserted midway shifts
        // the later numbers.
        int n = 0;
        for (const std::vector<uint8_t>& Seed : Target.mfMake())
            if (!fWriteSeed(Folder + "/seed" + std::to_string(n++), Seed))
            {
                perror(Folder.c_str());
                return 1;
            }
    }
    return 0;
}
