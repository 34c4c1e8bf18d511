/*
 * Answers the common code's backend hooks from one shared state that lasts for the whole process,
 * so settings and upload records carry over between tests until mfReset. The texture hooks read
 * their argument as an STestTexture without a check, so they need textures made by the test
 * renderer.
 */
#include "tests/support/TestBackendHooks.h"

#include "Core/ImageFile.h"
#include "RenderDll/Common/Render/BackendHooks.h"
#include "tests/support/TestRenderer.h"

STestBackendHooks& fTestBackendHooks()
{
    static STestBackendHooks Hooks;
    return Hooks;
}

void STestBackendHooks::mfReset()
{
    mnRoundDown = 0;
    mbUploadFails = false;
    mUploads.clear();
}

int fBackendRoundDown() { return fTestBackendHooks().mnRoundDown; }

STexPic* fBackendUploadImage(CImageFile* pImage, char* szName, const char* szGroup,
                             unsigned int nFlags, int nBind)
{
    STestBackendHooks& Hooks = fTestBackendHooks();
    STestUpload Upload{szName, szGroup, nFlags, nBind, pImage->mnFormat, pImage->mnWidth,
                       pImage->mnHeight, 0};
    // Without pixels the first pixel stays 0; bytes 11 22 33 44 (hex) give 0x11223344.
    if (pImage->mpRGBA && pImage->mnWidth > 0 && pImage->mnHeight > 0)
    {
        const uint8_t* p = pImage->mpRGBA;
        Upload.mnFirstPixel = static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
    }
    // Recorded before the failure check, so a refused upload still shows in mUploads.
    Hooks.mUploads.push_back(Upload);
    if (Hooks.mbUploadFails)
        return nullptr;
    // The cast also gives null when gRenderer is null.
    auto* pRenderer = dynamic_cast<CTestRenderer*>(gRenderer);
    return pRenderer ? pRenderer->mfUploadTexture(szName, static_cast<int>(nFlags), nBind) : nullptr;
}

STexPic** fBackendNextFrame(STexPic* pTex)
{
    // Points into the record itself, so a caller's write relinks the texture.
    return &reinterpret_cast<STestTexture*>(pTex)->mpNextFrame;
}

SAnimQuadChain* fBackendAnimChain(STexPic* pTex)
{
    return &reinterpret_cast<STestTexture*>(pTex)->mAnimChain;
}

void fBackendSourceSize(const STexPic* pTex, int* pWidth, int* pHeight)
{
    const auto* pRecord = reinterpret_cast<const STestTexture*>(pTex);
    *pWidth = pRecord->mnWidth;
    *pHeight = pRecord->mnHeight;
}

SProcTexFields fBackendProcTexFields(STexPic* pTex)
{
    auto* pRecord = reinterpret_cast<STestTexture*>(pTex);
    // Size and bind are filled either way; only procedural textures expose palette and data.
    if (!pRecord->mbProcedure)
        return {pRecord->mnWidth, pRecord->mnHeight, pRecord->mnBind, nullptr, nullptr};
    return {pRecord->mnWidth, pRecord->mnHeight, pRecord->mnBind, pRecord->mPalette,
            pRecord->mData.data()};
}
