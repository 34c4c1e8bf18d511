// Recognition of the texture pixel formats the device enumerates: each
// format matching a row of the driver's table fills the renderer's record
// of that row and joins the list of present formats.
#include <cstring>

#include "Core/Guard.h"
#include "Core/HostTable.h"
#include "RenderDll/Corvane_dll/D3DEnum.h"
#include "RenderDll/Corvane_dll/D3DStep.h"
#include "RenderDll/Corvane_dll/Render3DD3D.h"

namespace
{
// The side limit recorded for a format is the smaller of this and the device's own: a device
// reporting 2048 gives 256, one reporting 128 gives 128.
constexpr int FORMAT_MAX_SIDE = 256;

// A row of the table. The masks are the four mask fields of DDPIXELFORMAT
// in order (red, green, blue, alpha; for bump formats du, dv, luminance);
// mbAlphaMask says whether the fourth takes part.
struct SFormatRow
{
    // Index into the renderer's mPixelFormats.
    int mnRecord;
    const char* mszName;
    DWORD mnFlags;
    DWORD mnBitCount;
    DWORD mnMasks[4];
    bool mbAlphaMask;
};

const SFormatRow gRow8888 = {PF_8888, "8888", DDPF_RGB | DDPF_ALPHAPIXELS, 32,
                             {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, true};
const SFormatRow gRows16[] = {
    {PF_4444, "4444", DDPF_ALPHAPIXELS | DDPF_RGB, 16, {0xF00, 0xF0, 0xF, 0xF000}, true},
    {PF_0565, "0565", DDPF_RGB, 16, {0xF800, 0x7E0, 0x1F, 0}, true},
};
const SFormatRow gRowsBump[] = {
    {PF_BumpU8V8, "BumpU8V8", DDPF_BUMPDUDV, 16, {0xFF, 0xFF00, 0, 0}, false},
    {PF_BumpU5V5L6, "BumpU5V5L6", DDPF_BUMPDUDV, 16, {0x1F, 0x3E0, 0xFC00, 0}, false},
};
// The records this driver fills; the others are never used.
const int gFilledRecords[] = {PF_8888, PF_4444, PF_0565, PF_BumpU8V8, PF_BumpU5V5L6};

// The row's flags must be among the format's, extra flags do no harm, but bit count and masks must
// be equal. A 32-bit format without DDPF_ALPHAPIXELS therefore fails gRow8888 even when its colour
// masks fit.
bool fMatches(const DDPIXELFORMAT& Format, const SFormatRow& Row)
{
    return (Format.dwFlags & Row.mnFlags) == Row.mnFlags && Format.dwRGBBitCount == Row.mnBitCount &&
           Format.dwRBitMask == Row.mnMasks[0] && Format.dwGBitMask == Row.mnMasks[1] &&
           Format.dwBBitMask == Row.mnMasks[2] &&
           (!Row.mbAlphaMask || Format.dwRGBAlphaBitMask == Row.mnMasks[3]);
}

// Bits back at 0 is what RecognizePixelFormat takes as "not in the list". The name and the size
// limits stay as they were.
void fResetRecord(SPixelFormat& Record)
{
    std::memset(&Record.PixelFormat, 0, sizeof(Record.PixelFormat));
    Record.Next = nullptr;
    Record.Bits = 0;
    Record.NumSurfaces = 0;
    Record.SurfaceBytes = 0;
}

DWORD fMinDword(DWORD a, DWORD b) { return a < b ? a : b; }
}  // namespace

HRESULT CALLBACK D3D_TextureFormatCallback(LPDDPIXELFORMAT pFormat, LPVOID pContext)
{
    return fEnumAppend(pContext, *pFormat, "texture formats");
}

void CRender3DD3D::RecognizePixelFormat(SPixelFormat* pRecord, const DDPIXELFORMAT* pFormat, int nBits,
                                        const char* szName, int nMaxWidth, int nMaxHeight)
{
    GUARDED_BEGIN
    // A record already in the list keeps its place there.
    bool bLinked = pRecord->Bits != 0;
    // Both the link and the Bits test above must be read before the reset, which clears them.
    SPixelFormat* pNext = pRecord->Next;
    fResetRecord(*pRecord);
    pRecord->PixelFormat = *pFormat;
    pRecord->MaxUSize = static_cast<int>(fMinDword(mDevDesc.dwMaxTextureWidth, static_cast<DWORD>(nMaxWidth)));
    pRecord->MaxVSize = static_cast<int>(fMinDword(mDevDesc.dwMaxTextureHeight, static_cast<DWORD>(nMaxHeight)));
    pRecord->Bits = nBits;
    pRecord->Name = szName;
    // A second format matching the same row overwrites the record in place. Pushing it again at
    // the head could make the list point back into itself.
    if (bLinked)
        pRecord->Next = pNext;
    else
    {
        pRecord->Next = mpFormatList;
        mpFormatList = pRecord;
    }
    gHost.mConsole->mfLog(4, "  Using '%s' pixel texture format\n", szName);
    GUARDED_END("CRender3DD3D::RecognizePixelFormat")
}

// The records are reset before the search: one with Bits left from an earlier device would count
// as linked and never reach the new list.
void CRender3DD3D::mfInitTextureFormats()
{
    for (int nRecord : gFilledRecords)
        fResetRecord(mPixelFormats[nRecord]);
    // The callback appends, so formats of an earlier enumeration would stay in front of the new
    // ones.
    mTextureFormats.Empty();
    fSetupStep("EnumTextureFormats",
               [this] { mDirect3DDevice7->EnumTextureFormats(D3D_TextureFormatCallback, &mTextureFormats); });
    mpFormatList = nullptr;
    fSetupStep("FindPixelFormats", [this] { mfFindPixelFormats(); });
}

void CRender3DD3D::mfFindPixelFormats()
{
    auto Recognize = [this](const DDPIXELFORMAT& Format, const SFormatRow& Row) {
        if (fMatches(Format, Row))
            RecognizePixelFormat(&mPixelFormats[Row.mnRecord], &Format, static_cast<int>(Row.mnBitCount),
                                 Row.mszName, FORMAT_MAX_SIDE, FORMAT_MAX_SIDE);
    };
    const int nFormats = mTextureFormats.Num();
    if (mnTextureBits >= 24)
        for (int i = 0; i < nFormats; ++i)
            Recognize(*mTextureFormats(i), gRow8888);
    // An empty list means that 32-bit texels were not asked for or that no format matched 8888.
    // Either way the 16-bit rows are tried and the depth becomes 16.
    if (!mpFormatList)
    {
        mnTextureBits = 16;
        for (int i = 0; i < nFormats; ++i)
            for (const SFormatRow& Row : gRows16)
                Recognize(*mTextureFormats(i), Row);
    }
    // Bump formats come last because they join the same list: found earlier, they would make it
    // non-empty and the 16-bit search would be skipped.
    for (int i = 0; i < nFormats; ++i)
    {
        const DDPIXELFORMAT& Format = *mTextureFormats(i);
        for (const SFormatRow& Row : gRowsBump)
            Recognize(Format, Row);
        if (Format.dwFlags & DDPF_FOURCC)
        {
            char szCode[5];
            // The code's first character is in the lowest byte: 0x31545844 is logged as DXT1.
            for (int nByte = 0; nByte < 4; ++nByte)
                szCode[nByte] = static_cast<char>((Format.dwFourCC >> (8 * nByte)) & 0xFF);
            szCode[4] = 0;
            gHost.mConsole->mfLog(4, "D3D Driver: Supports FOURCC %s\n", szCode);
        }
    }
}
