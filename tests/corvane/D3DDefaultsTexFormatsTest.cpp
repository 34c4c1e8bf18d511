// Texture formats of the device set-up: the enumerated formats that match
// the driver's rows fill their records and form the present-format list
// (last recognised first); the texture depth falls to 16 bits without a
// 32-bit format.
#include <string>
#include <vector>

#include "tests/corvane/CorvaneDeviceFixture.h"

namespace
{
// Gives the simulated adapter a chosen set of texture formats, opens the driver on it and checks
// what the device set-up makes of them. The helpers and constants build the formats as a driver
// would report them; the fixture puts them on the adapter and presets the texture depth before
// opening, then reads back the linked list of recognised formats and the log lines. The tests
// cover which formats are taken at each depth, what their records hold, and the logging of FOURCC
// codes.
DDPIXELFORMAT fBump(DWORD nDu, DWORD nDv, DWORD nLuminance)
{
    DDPIXELFORMAT Format = {};
    Format.dwSize = sizeof(Format);
    Format.dwFlags = DDPF_BUMPDUDV | (nLuminance ? DDPF_BUMPLUMINANCE : 0);
    Format.dwBumpBitCount = 16;
    Format.dwBumpDuBitMask = nDu;
    Format.dwBumpDvBitMask = nDv;
    Format.dwBumpLuminanceBitMask = nLuminance;
    return Format;
}

DDPIXELFORMAT fFourCC(const char* szCode)
{
    DDPIXELFORMAT Format = {};
    Format.dwSize = sizeof(Format);
    Format.dwFlags = DDPF_FOURCC;
    // The first character lands in the lowest byte, so "DXT1" gives 0x31545844. The cast keeps a
    // character above 0x7F from spreading its sign over the higher bytes; szCode must have four
    // readable characters.
    for (int i = 0; i < 4; ++i)
        Format.dwFourCC |= DWORD(static_cast<unsigned char>(szCode[i])) << (8 * i);
    return Format;
}

const DDPIXELFORMAT g8888 = fStandinRGBFormat(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
const DDPIXELFORMAT gX888 = fStandinRGBFormat(32, 0xFF0000, 0xFF00, 0xFF, 0);
const DDPIXELFORMAT g4444 = fStandinRGBFormat(16, 0xF00, 0xF0, 0xF, 0xF000);
const DDPIXELFORMAT g1555 = fStandinRGBFormat(16, 0x7C00, 0x3E0, 0x1F, 0x8000);
const DDPIXELFORMAT g0565 = fStandinRGBFormat(16, 0xF800, 0x7E0, 0x1F, 0);
const DDPIXELFORMAT gU8V8 = fBump(0xFF, 0xFF00, 0);
const DDPIXELFORMAT gU5V5L6 = fBump(0x1F, 0x3E0, 0xFC00);

class CD3DTexFormatsTest : public CCorvaneDeviceTest
{
protected:
    // A windowed set-up keeps the texture depth an earlier set-up left.
    int mfOpenWith(const std::vector<DDPIXELFORMAT>& Formats, int nTextureBits)
    {
        // The formats and the depth must both be in place before mfOpen, because the set-up runs
        // inside it.
        fStandinMachine().mAdapters[0].mTextureFormats.assign(Formats.begin(), Formats.end());
        mpRenderer->mnTextureBits = nTextureBits;
        return mfOpen("Corvane");
    }

    std::vector<std::string> mfFormatList() const
    {
        std::vector<std::string> Names;
        // The limit of 16 names makes a list that loops back on itself fail the comparison instead
        // of hanging the test.
        for (const SPixelFormat* p = mpRenderer->mpFormatList; p && Names.size() < 16; p = p->Next)
            Names.push_back(p->Name);
        return Names;
    }

    std::vector<std::string> mfUsingLines() const
    {
        std::vector<std::string> Lines;
        for (const std::string& Line : mfLines())
            if (Line.find("pixel texture format") != std::string::npos)
                Lines.push_back(Line);
        return Lines;
    }
};
}  // namespace

TEST_F(CD3DTexFormatsTest, RecognisedFormatsByTextureDepth)
{
    struct SCase
    {
        const char* mszName;
        std::vector<DDPIXELFORMAT> mFormats;
        int mnTextureBits;
        std::vector<std::string> mList;
        int mnTextureBitsAfter;
    };
    // A new format goes to the head, so 4444 then 0565 reads back as 0565, 4444. Colour formats
    // are taken before bump formats whatever the driver's order, which puts both bump names in
    // front. At 32 or 24 bits with 8888 present the 16-bit formats are left out; gX888 has no
    // alpha mask and does not count as 8888, so that case falls to 16 bits.
    const SCase Cases[] = {
        {"32 bits with 8888", {g8888, g4444, g0565}, 32, {"8888"}, 32},
        {"24 bits with 8888", {g4444, g8888}, 24, {"8888"}, 24},
        {"16 bits", {g8888, g4444, g0565}, 16, {"0565", "4444"}, 16},
        {"32 bits without 8888", {gX888, g1555, g0565, g4444}, 32, {"4444", "0565"}, 16},
        {"bump formats", {gU8V8, g4444, gU5V5L6, g0565}, 16, {"BumpU5V5L6", "BumpU8V8", "0565", "4444"}, 16},
        {"a second match keeps its place", {g0565, g4444, g0565}, 16, {"4444", "0565"}, 16},
        {"none", {}, 32, {}, 16},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mszName);
        ASSERT_EQ(mfOpenWith(Case.mFormats, Case.mnTextureBits), 1);
        EXPECT_EQ(mfFormatList(), Case.mList);
        EXPECT_EQ(mpRenderer->mnTextureBits, Case.mnTextureBitsAfter);
        // The whole enumeration is kept, unmatched and repeated formats included: the case with
        // 0565 twice counts 3 but lists 2.
        EXPECT_EQ(mpRenderer->mTextureFormats.Num(), static_cast<int>(Case.mFormats.size()));
        mpRenderer->mfClose(1);
    }
}

TEST_F(CD3DTexFormatsTest, RecordsTakeTheFormatTheirBitsAndSizes)
{
    // A height limit unlike the width limit of 256 shows up swapped U and V sizes.
    for (SStandinD3DDevice& Device : fStandinMachine().mAdapters[0].mDevices)
        Device.mDesc.dwMaxTextureHeight = 128;
    DDPIXELFORMAT Rgb565 = g0565;
    Rgb565.dwFlags |= DDPF_ALPHAPIXELS;  // flag bits beyond the row's do not matter
    ASSERT_EQ(mfOpenWith({gU5V5L6, Rgb565, g4444}, 16), 1);
    struct SWant
    {
        int mnRecord;
        const char* mszName;
        const DDPIXELFORMAT* mpFormat;
    };
    const SWant Wants[] = {{PF_0565, "0565", &Rgb565}, {PF_4444, "4444", &g4444}, {PF_BumpU5V5L6, "BumpU5V5L6", &gU5V5L6}};
    for (const SWant& Want : Wants)
    {
        SCOPED_TRACE(Want.mszName);
        const SPixelFormat& Record = mpRenderer->mPixelFormats[Want.mnRecord];
        EXPECT_STREQ(Record.Name, Want.mszName);
        EXPECT_EQ(Record.Bits, 16);
        EXPECT_EQ(Record.MaxUSize, 256);
        EXPECT_EQ(Record.MaxVSize, 128);
        // The record holds the format as the driver reported it, so the extra alpha flag of Rgb565
        // is part of the copy.
        EXPECT_EQ(std::memcmp(&Record.PixelFormat, Want.mpFormat, sizeof(DDPIXELFORMAT)), 0);
    }
    EXPECT_EQ(mpRenderer->mPixelFormats[PF_8888].Bits, 0);
    EXPECT_EQ(mpRenderer->mPixelFormats[PF_BumpU8V8].Bits, 0);
    EXPECT_EQ(mfUsingLines(), (std::vector<std::string>{"  Using '0565' pixel texture format\n",
                                                        "  Using '4444' pixel texture format\n",
                                                        "  Using 'BumpU5V5L6' pixel texture format\n"}));
    mpRenderer->mfClose(1);

    // A set-up on a device without those formats forgets them.
    ASSERT_EQ(mfOpenWith({g8888}, 32), 1);
    EXPECT_EQ(mfFormatList(), std::vector<std::string>{"8888"});
    EXPECT_EQ(mpRenderer->mPixelFormats[PF_0565].Bits, 0);
    EXPECT_EQ(mpRenderer->mPixelFormats[PF_BumpU5V5L6].Bits, 0);
    EXPECT_EQ(mpRenderer->mPixelFormats[PF_8888].Next, nullptr);
}

TEST_F(CD3DTexFormatsTest, FourCCFormatsAreLogged)
{
    // The codes are logged but get no entry in the list, where 0565 stands alone.
    ASSERT_EQ(mfOpenWith({fFourCC("DXT1"), g0565, fFourCC("DXT5")}, 16), 1);
    EXPECT_TRUE(mfLogged("D3D Driver: Supports FOURCC DXT1\n"));
    EXPECT_TRUE(mfLogged("D3D Driver: Supports FOURCC DXT5\n"));
    EXPECT_EQ(mfFormatList(), std::vector<std::string>{"0565"});
}
