// The font loader: the effector of each font and its glyph metrics, read
// from "<font name>.ofs" under the host's system root.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "Core/HostTable.h"
#include "Core/PathHelpers.h"
#include "RenderDll/Common/Effectors/EffectorRecord.h"
#include "RenderDll/Common/Fonts/Fonts.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "platform/crt/Crt.h"

namespace
{
constexpr int LOG_CONTENT = 3;
constexpr int FONT_PATH_SIZE = 1024;
constexpr int GLYPH_RECORD_SIZE = 8;

const char* const kFontNames[MAX_FONTS] = {"Font_medium", "Font_large", "Font_Menu"};

int32_t fLittle32(const uint8_t* p)
{
    return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
}

int16_t fLittle16(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }

class CFileCloser
{
public:
    explicit CFileCloser(FILE* pFile) : mpFile(pFile) {}
    ~CFileCloser() { fclose(mpFile); }
    CFileCloser(const CFileCloser&) = delete;
    CFileCloser& operator=(const CFileCloser&) = delete;

private:
    FILE* mpFile;
};

// Size of the glyph texture: the first texture of a used layer's stages
// that is not the lightmap, as the backend reports it (slot 43).
void fFontTextureSize(CRender3D& Renderer, const SEffector& Effector, int* pWidth, int* pHeight)
{
    *pWidth = *pHeight = FONT_DEFAULT_TEXTURE_SIZE;
    for (const SEfLayer& Layer : Effector.mLayers)
    {
        if (!Layer.mnInUse)
            continue;
        for (const SEfTexture& Stage : Layer.mStages)
        {
            if (!Stage.mpTexture || Stage.mnLightmapStage)
                continue;
            int nWidth = 0;
            int nHeight = 0;
            if (Renderer.mfGetPicForNum(Stage.mpTexture->mnSlot, nullptr, &nWidth, &nHeight,
                                        nullptr) &&
                nWidth > 0 && nHeight > 0)
            {
                *pWidth = nWidth;
                *pHeight = nHeight;
            }
            return;
        }
    }
}

// Reads the metrics of a font that has its effector; false (and the font
// without glyphs) when the file is missing or malformed.
bool fReadFontMetrics(CRender3D& Renderer, SFontInfo& Font)
{
    char szName[sizeof(Font.msName) + 8];
    snprintf(szName, sizeof(szName), "%s", Font.msName);
    AddDefaultExtension(szName, ".ofs", sizeof(szName));
    char szPath[FONT_PATH_SIZE] = {};
    gHost.mPaths->mfBuildPath(szName, gHost.mSystemPath, szPath);
    szPath[FONT_PATH_SIZE - 1] = 0;

    FILE* pFile = fCrtOpen(szPath, "rb");
    if (!pFile)
        return false;
    CFileCloser Closer(pFile);

    // A file without a whole count, a negative count and one that holds
    // fewer records than its count leave the font without glyphs; only a
    // count past the glyph table is reported.
    uint8_t Count[4];
    if (fread(Count, 1, sizeof(Count), pFile) != sizeof(Count))
        return false;
    int nCount = fLittle32(Count);
    if (nCount > MAX_FONT_GLYPHS)
    {
        gHost.mConsole->mfLog(LOG_CONTENT, "Font '%s' has too many symbols (%d)\n", Font.msName,
                              nCount);
        return false;
    }
    if (nCount < 0)
        return false;

    int nWidth;
    int nHeight;
    fFontTextureSize(Renderer, *Font.mpEffector, &nWidth, &nHeight);

    uint8_t Records[MAX_FONT_GLYPHS * GLYPH_RECORD_SIZE];
    size_t nBytes = static_cast<size_t>(nCount) * GLYPH_RECORD_SIZE;
    if (fread(Records, 1, nBytes, pFile) != nBytes)
        return false;

    Font.mInvWidth = 1.0f / nWidth;
    Font.mInvHeight = 1.0f / nHeight;
    Font.mnSpacing = FONT_SPACING;
    Font.mnSpaceWidth = FONT_SPACE_WIDTH;
    Font.mnGlyphs = nCount;
    for (int i = 0; i < nCount; ++i)
    {
        const uint8_t* p = Records + i * GLYPH_RECORD_SIZE;
        Font.mGlyphs[i] = {fLittle16(p), fLittle16(p + 2), fLittle16(p + 4), fLittle16(p + 6)};
    }
    Font.mnLineHeight = Font.mGlyphs[0].mnHeight;
    return true;
}
}  // namespace

int CRender3D::mfLoadFonts()
{
    int nLoaded = 0;
    for (int i = 0; i < MAX_FONTS; ++i)
    {
        SFontInfo& Font = mFonts[i];
        memset(&Font, 0, sizeof(Font));
        Font.mnIndex = i;
        snprintf(Font.msName, sizeof(Font.msName), "%s", kFontNames[i]);
        SEffector* pEffector = mfEffectorForName(Font.msName, -1, EFK_Screen, 0);
        if (!pEffector || (pEffector->mnFlags & EF_NOSCRIPT))
            continue;
        Font.mpEffector = pEffector;
        if (fReadFontMetrics(*this, Font))
            ++nLoaded;
    }
    return nLoaded ? 1 : 0;
}
