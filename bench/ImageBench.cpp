// Image loading and resampling against their floors: a memcpy of the source
// pixels, and the libraries' own decode of the same file.
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>

#include "Core/ImageDecoders.h"
#include "Core/ImageResample.h"
#include "Core/ImageResampleWordsWide.h"
#include "bench/BenchHost.h"
#include "tools/images/JpegWriter.h"
#include "tools/images/PngWriter.h"

namespace
{
constexpr int kSide = 256;

std::vector<uint8_t> fSmoothRGB(int nSide, int nComponents)
{
    std::vector<uint8_t> Samples(static_cast<size_t>(nSide) * nSide * nComponents);
    for (int y = 0; y < nSide; ++y)
        for (int x = 0; x < nSide; ++x)
            for (int c = 0; c < nComponents; ++c)
                Samples[(static_cast<size_t>(y) * nSide + x) * nComponents + c] =
                    static_cast<uint8_t>((x * (c + 1) + y * (3 - c) + ((x * y) >> 4)) & 255);
    return Samples;
}

void fResample(benchmark::State& State, int nSrcSide, int nDstSide)
{
    const std::vector<uint8_t> Src = fBenchPattern(static_cast<size_t>(nSrcSide) * nSrcSide * 4, 7);
    std::vector<uint8_t> Dst(static_cast<size_t>(nDstSide) * nDstSide * 4);
    for (auto _ : State)
    {
        txImgResample(Dst.data(), nDstSide, nDstSide, Src.data(), nSrcSide, nSrcSide);
        benchmark::DoNotOptimize(Dst.data());
    }
}

// The same through the lanes a processor without the wide ones runs.
void fResampleNarrow(benchmark::State& State, int nSrcSide, int nDstSide)
{
    const bool bWide = gResampleWideLanes;
    gResampleWideLanes = false;
    fResample(State, nSrcSide, nDstSide);
    gResampleWideLanes = bWide;
}

void fSourceCopy(benchmark::State& State, int nSide)
{
    const std::vector<uint8_t> Src = fBenchPattern(static_cast<size_t>(nSide) * nSide * 4, 7);
    std::vector<uint8_t> Dst(Src.size());
    for (auto _ : State)
        fBenchMemcpy(Dst.data(), Src.data(), Src.size());
}

// Writing an output's bytes alone: a fill of them.
void fOutputFill(benchmark::State& State, int nSide)
{
    std::vector<uint8_t> Dst(static_cast<size_t>(nSide) * nSide * 4);
    uint8_t nValue = 0;
    for (auto _ : State)
    {
        memset(Dst.data(), ++nValue, Dst.size());
        benchmark::DoNotOptimize(Dst.data());
        benchmark::ClobberMemory();
    }
}

const std::vector<uint8_t>& fJpegFile()
{
    static const std::vector<uint8_t> Bytes = [] {
        SJpegWriteSpec Spec;
        Spec.mnWidth = Spec.mnHeight = kSide;
        Spec.mSamples = fSmoothRGB(kSide, 3);
        return fWriteJpeg(Spec);
    }();
    return Bytes;
}

const std::vector<uint8_t>& fPngFile()
{
    static const std::vector<uint8_t> Bytes = [] {
        SPngWriteSpec Spec;
        Spec.mnWidth = Spec.mnHeight = kSide;
        Spec.mnColorType = PNGW_RGBA;
        for (uint8_t b : fSmoothRGB(kSide, 4))
            Spec.mSamples.push_back(b);
        return fWritePng(Spec);
    }();
    return Bytes;
}

template <class TDecoder>
void fDecode(benchmark::State& State, const std::vector<uint8_t>& File)
{
    for (auto _ : State)
    {
        TDecoder* pImage = new TDecoder(File.data(), static_cast<int>(File.size()));
        benchmark::DoNotOptimize(pImage->mpRGBA);
        fDeleteImage(pImage);
    }
}

struct SJpegJump
{
    jpeg_error_mgr mPub;
    jmp_buf mJump;
};

// libjpeg's plain decode to RGB rows, one scanline a call.
void fLibJpeg(benchmark::State& State)
{
    const std::vector<uint8_t>& File = fJpegFile();
    std::vector<uint8_t> Pixels(static_cast<size_t>(kSide) * kSide * 3);
    for (auto _ : State)
    {
        jpeg_decompress_struct Info;
        SJpegJump Error;
        Info.err = jpeg_std_error(&Error.mPub);
        Error.mPub.error_exit = [](j_common_ptr p) { longjmp(reinterpret_cast<SJpegJump*>(p->err)->mJump, 1); };
        if (setjmp(Error.mJump))
        {
            jpeg_destroy_decompress(&Info);
            State.SkipWithError("libjpeg failed");
            break;
        }
        jpeg_create_decompress(&Info);
        jpeg_mem_src(&Info, File.data(), static_cast<unsigned long>(File.size()));
        jpeg_read_header(&Info, TRUE);
        jpeg_start_decompress(&Info);
        while (Info.output_scanline < Info.output_height)
        {
            JSAMPROW pRow = Pixels.data() + static_cast<size_t>(Info.output_scanline) * kSide * 3;
            jpeg_read_scanlines(&Info, &pRow, 1);
        }
        jpeg_finish_decompress(&Info);
        jpeg_destroy_decompress(&Info);
        benchmark::DoNotOptimize(Pixels.data());
    }
}

// libpng's simplified decode to RGBA.
void fLibPng(benchmark::State& State)
{
    const std::vector<uint8_t>& File = fPngFile();
    std::vector<uint8_t> Pixels(static_cast<size_t>(kSide) * kSide * 4);
    for (auto _ : State)
    {
        png_image Image = {};
        Image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&Image, File.data(), File.size()))
        {
            State.SkipWithError("libpng failed");
            break;
        }
        Image.format = PNG_FORMAT_RGBA;
        png_image_finish_read(&Image, nullptr, Pixels.data(), 0, nullptr);
        benchmark::DoNotOptimize(Pixels.data());
    }
}

const bool gRegistered = [] {
    benchmark::RegisterBenchmark("image copy 256x256 [floor]", fSourceCopy, kSide);
    // Every ratio within 10x a copy of the source: halving, doubling and one
    // that is no whole number either way.
    for (const int nSide : {128, 512, 200})
    {
        const std::string Name = "resample 256 to " + std::to_string(nSide);
        benchmark::RegisterBenchmark(Name.c_str(), fResample, kSide, nSide);
        fBenchRatio(Name.c_str(), "image copy 256x256 [floor]", 10.0);
    }
    // Whole reductions by 5 or more: each output the floor of the sum of a
    // block of source pixels.
    benchmark::RegisterBenchmark("resample 256 to 32", fResample, kSide, 32);
    fBenchRatio("resample 256 to 32", "image copy 256x256 [floor]", 10.0);
    benchmark::RegisterBenchmark("image copy 320x320 [floor]", fSourceCopy, 320);
    benchmark::RegisterBenchmark("resample 320 to 64", fResample, 320, 64);
    fBenchRatio("resample 320 to 64", "image copy 320x320 [floor]", 10.0);
    benchmark::RegisterBenchmark("resample 256 to 200 [narrow lanes]", fResampleNarrow, kSide, 200);
    fBenchRatio("resample 256 to 200 [narrow lanes]", "image copy 256x256 [floor]", 10.0);
    // Sources past the sides whose sums of bytes fit 16 bits, to sides that
    // are no whole ratio of them: sharing a factor with the source's side
    // (512 to 400) and not (512 to 401, 300 to 299).
    benchmark::RegisterBenchmark("image copy 512x512 [floor]", fSourceCopy, 512);
    for (const int nSide : {400, 401})
    {
        const std::string Name = "resample 512 to " + std::to_string(nSide);
        benchmark::RegisterBenchmark(Name.c_str(), fResample, 512, nSide);
        fBenchRatio(Name.c_str(), "image copy 512x512 [floor]", 10.0);
    }
    benchmark::RegisterBenchmark("image copy 300x300 [floor]", fSourceCopy, 300);
    benchmark::RegisterBenchmark("resample 300 to 299", fResample, 300, 299);
    fBenchRatio("resample 300 to 299", "image copy 300x300 [floor]", 10.0);
    benchmark::RegisterBenchmark("resample 300 to 299 [narrow lanes]", fResampleNarrow, 300, 299);
    fBenchRatio("resample 300 to 299 [narrow lanes]", "image copy 300x300 [floor]", 10.0);
    // Enlargements that are no whole ratio; a copy of the output's own bytes
    // beside each, and a fill of them against the source's copy, for
    // information (an enlargement writes more than it reads).
    benchmark::RegisterBenchmark("resample 300 to 599", fResample, 300, 599);
    fBenchRatio("resample 300 to 599", "image copy 300x300 [floor]", 10.0);
    benchmark::RegisterBenchmark("image copy 599x599 [output]", fSourceCopy, 599);
    fBenchRatio("resample 300 to 599", "image copy 599x599 [output]");
    benchmark::RegisterBenchmark("resample 256 to 600", fResample, kSide, 600);
    fBenchRatio("resample 256 to 600", "image copy 256x256 [floor]", 10.0);
    benchmark::RegisterBenchmark("image copy 600x600 [output]", fSourceCopy, 600);
    fBenchRatio("resample 256 to 600", "image copy 600x600 [output]");
    // The loaders' round-ups to a power of two: small enlargements of
    // textures of any side, each against a copy of its source.
    for (const auto& [nSrcSide, nDstSide] : {std::pair{96, 128}, std::pair{180, 256}, std::pair{250, 256},
                                            std::pair{130, 256}})
    {
        const std::string Floor =
            "image copy " + std::to_string(nSrcSide) + "x" + std::to_string(nSrcSide) + " [floor]";
        benchmark::RegisterBenchmark(Floor.c_str(), fSourceCopy, nSrcSide);
        const std::string Name = "resample " + std::to_string(nSrcSide) + " to " + std::to_string(nDstSide);
        benchmark::RegisterBenchmark(Name.c_str(), fResample, nSrcSide, nDstSide);
        fBenchRatio(Name.c_str(), Floor.c_str(), 10.0);
    }
    benchmark::RegisterBenchmark("resample 300 to 512", fResample, 300, 512);
    fBenchRatio("resample 300 to 512", "image copy 300x300 [floor]", 10.0);
    benchmark::RegisterBenchmark("image fill 599x599 [output write]", fOutputFill, 599);
    fBenchRatio("image fill 599x599 [output write]", "image copy 300x300 [floor]");
    benchmark::RegisterBenchmark("image fill 600x600 [output write]", fOutputFill, 600);
    fBenchRatio("image fill 600x600 [output write]", "image copy 256x256 [floor]");
    // Four times a side, for information: a fill of the output alone takes
    // more than ten copies of the source.
    benchmark::RegisterBenchmark("image copy 64x64 [floor]", fSourceCopy, 64);
    benchmark::RegisterBenchmark("resample 64 to 256", fResample, 64, 256);
    fBenchRatio("resample 64 to 256", "image copy 64x64 [floor]");
    benchmark::RegisterBenchmark("image fill 256x256 [output write]", fOutputFill, 256);
    fBenchRatio("image fill 256x256 [output write]", "image copy 64x64 [floor]");
    benchmark::RegisterBenchmark("jpeg load 256x256", fDecode<CImageJpeg>, fJpegFile());
    benchmark::RegisterBenchmark("jpeg library decode [floor]", fLibJpeg);
    fBenchRatio("jpeg load 256x256", "jpeg library decode [floor]");
    benchmark::RegisterBenchmark("png load 256x256", fDecode<CImagePng>, fPngFile());
    benchmark::RegisterBenchmark("png library decode [floor]", fLibPng);
    fBenchRatio("png load 256x256", "png library decode [floor]");
    return true;
}();
}  // namespace
