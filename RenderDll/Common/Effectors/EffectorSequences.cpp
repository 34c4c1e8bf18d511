// The Sequence block of a layer: a chain of frame textures from numbered
// image names or from every image of a folder, linked through the texture
// records' next-frame field.
#include <cstdio>
#include <cstring>

#include "Core/Guard.h"
#include "Core/HostTable.h"
#include "Core/ImageFile.h"
#include "RenderDll/Common/Render/BackendHooks.h"
#include "RenderDll/Common/Effectors/EffectorCompilerText.h"
#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "platform/crt/Crt.h"

namespace
{
enum
{
    SEQ_Maps = 1,
    SEQ_Time = 2,
    SEQ_Random = 3,
    SEQ_Loop = 4,
};

const SScriptToken kSequenceTokens[] = {
    {SEQ_Maps, "Maps"}, {SEQ_Time, "Time"}, {SEQ_Random, "Random"}, {SEQ_Loop, "Loop"}, {0, nullptr},
};

constexpr size_t MAX_SEQUENCE_PATTERN = 255;
constexpr size_t SEQ_PATH_SIZE = 1024;
constexpr int MAX_NUMBER_DIGITS = 9;
constexpr unsigned int FOLDER_IMAGE_FLAGS = 3;

// Appends frames after the stage's chain built so far. A record the chain
// already holds is skipped: linking it again would cut the chain into a
// loop. Links already in a record (another sequence showing the same
// textures) are never followed.
class CFrameChain
{
public:
    explicit CFrameChain(SEfTexture& Stage) : mStage(Stage) {}

    void mfAppend(STexPic* pFrame)
    {
        if (mfHolds(pFrame))
            return;
        if (mpLast)
            *fBackendNextFrame(mpLast) = pFrame;
        else
            mStage.mpFirstFrame = pFrame;
        mpLast = pFrame;
        ++mnCount;
    }
    int mfCount() const { return mnCount; }

private:
    bool mfHolds(const STexPic* pFrame) const
    {
        const STexPic* pAt = mStage.mpFirstFrame;
        for (int i = 0; i < mnCount; ++i, pAt = *fBackendNextFrame(const_cast<STexPic*>(pAt)))
            if (pAt == pFrame)
                return true;
        return false;
    }

    SEfTexture& mStage;
    STexPic* mpLast = nullptr;
    int mnCount = 0;
};

int fLayerIndex(const SEffector* pEffector, const SEfLayer* pLayer)
{
    return static_cast<int>(pLayer - pEffector->mLayers);
}

STexPic* fLoadFrame(const char* szName, const SEfLayer* pLayer)
{
    return gRenderer ? gRenderer->mfLoadTexture(szName, 0, static_cast<int>(pLayer->mnState))
                     : nullptr;
}

// Reads up to MAX_NUMBER_DIGITS digits at *pp (the rest of the run is
// skipped); 0 without digits.
int fReadNumber(const char** pp)
{
    int nValue = 0;
    for (int nDigits = 0; **pp >= '0' && **pp <= '9'; ++*pp)
        if (nDigits++ < MAX_NUMBER_DIGITS)
            nValue = nValue * 10 + (**pp - '0');
    return nValue;
}

bool fAppend(char* szOut, size_t nSize, const char* szText)
{
    size_t nLength = strlen(szOut);
    int nWritten = snprintf(szOut + nLength, nSize - nLength, "%s", szText);
    return nWritten >= 0 && nLength + static_cast<size_t>(nWritten) < nSize;
}

// The path whose folder part is searched: the effector's name under a root
// named by the part of the pattern before '%', else that part itself.
bool fFolderPath(const SEffector* pEffector, const char* szPattern, char* szOut)
{
    char szFirst[SEQ_PATH_SIZE];
    size_t nFirst = strcspn(szPattern, "%");
    if (nFirst >= sizeof(szFirst))
        return false;
    memcpy(szFirst, szPattern, nFirst);
    szFirst[nFirst] = 0;

    const char* const kRootNames[] = {"ModelsPath", "TexturesPath", "SystemPath"};
    const char* const kRoots[] = {gHost.mModelsPath, gHost.mTexturesPath, gHost.mSystemPath};
    char szPath[SEQ_PATH_SIZE] = {};
    snprintf(szPath, sizeof(szPath), "%s", szFirst);
    for (int i = 0; i < 3; ++i)
    {
        if (_stricmp(szFirst, kRootNames[i]))
            continue;
        // Without that root the name stands for itself.
        if (kRoots[i] && gHost.mPaths)
            gHost.mPaths->mfBuildPath(pEffector->mszName, kRoots[i], szPath);
        else
            snprintf(szPath, sizeof(szPath), "%s", pEffector->mszName);
        szPath[sizeof(szPath) - 1] = 0;
    }
    if (strlen(szPath) >= _MAX_PATH)
        return false;
    ConvertSlashes(szOut, szPath, _MAX_PATH);
    return true;
}

// A folder image as a frame texture; the decoded image is gone afterwards.
STexPic* fUploadFolderImage(const char* szFolder, const char* szFile)
{
    char szPath[SEQ_PATH_SIZE] = {};
    if (!fAppend(szPath, sizeof(szPath), szFolder) || !fAppend(szPath, sizeof(szPath), szFile))
        return nullptr;
    CImageFile* pImage = fLoadImageFile(szPath);
    if (!pImage)
        return nullptr;
    STexPic* pTexture = nullptr;
    if (!gImageError && pImage->mpRGBA)
    {
        char szName[_MAX_PATH];
        snprintf(szName, sizeof(szName), "%s", szFile);
        pTexture = fBackendUploadImage(pImage, szName, "AllImages", FOLDER_IMAGE_FLAGS, 0);
    }
    // The upload keeps no reference to the decoded image.
    fDeleteImage(pImage);
    return pTexture;
}
}  // namespace

int CEffector::mfReadTexSequence(SEffector* pEffector, SEfLayer* pLayer, const char* szPattern)
{
    GUARDED_BEGIN
    const char* pHash = strchr(szPattern, '#');
    if (!pHash)
        return 0;
    int nWidth = 0;
    for (const char* p = szPattern; *p; ++p)
        nWidth += *p == '#';
    const char* p = pHash;
    while (*p == '#')
        ++p;
    int nFirst = fReadNumber(&p);
    if (*p)
        ++p;
    int nLast = fReadNumber(&p);
    const char* szSuffix = p;
    int nPrefix = static_cast<int>(pHash - szPattern);

    CFrameChain Chain(pLayer->mStages[0]);
    char szName[SEQ_PATH_SIZE];
    for (int nNumber = nFirst; nNumber <= nLast; ++nNumber)
    {
        int nLength = snprintf(szName, sizeof(szName), "%.*s%0*d%s", nPrefix, szPattern, nWidth,
                               nNumber, szSuffix);
        if (nLength < 0 || static_cast<size_t>(nLength) >= sizeof(szName))
            break;
        STexPic* pFrame = fLoadFrame(szName, pLayer);
        if (!pFrame)
            break;
        Chain.mfAppend(pFrame);
    }
    return Chain.mfCount();
    GUARDED_END("CEffector::mfReadTexSequence")
}

int CEffector::mfReadAllImgFiles(SEffector* pEffector, SEfLayer* pLayer, const char* szPattern)
{
    GUARDED_BEGIN
    char szPath[_MAX_PATH];
    if (!fFolderPath(pEffector, szPattern, szPath))
        return 0;
    char szDrive[_MAX_DRIVE], szDir[_MAX_DIR];
    _splitpath(szPath, szDrive, szDir, nullptr, nullptr);
    // The folder is searched where its files are opened: with its drive.
    char szFolder[SEQ_PATH_SIZE] = {};
    char szSearch[SEQ_PATH_SIZE] = {};
    if (!fAppend(szFolder, sizeof(szFolder), szDrive) ||
        !fAppend(szFolder, sizeof(szFolder), szDir) ||
        !fAppend(szSearch, sizeof(szSearch), szFolder) ||
        !fAppend(szSearch, sizeof(szSearch), "*.*"))
        return 0;

    CFrameChain Chain(pLayer->mStages[0]);
    _finddata_t Found;
    intptr_t hFind = _findfirst(szSearch, &Found);
    if (hFind == -1)
        return 0;
    do
    {
        if ((Found.attrib & _A_SUBDIR) || Found.name[0] == '.')
            continue;
        if (STexPic* pFrame = fUploadFolderImage(szFolder, Found.name))
            Chain.mfAppend(pFrame);
    } while (_findnext(hFind, &Found) == 0);
    _findclose(hFind);
    return Chain.mfCount();
    GUARDED_END("CEffector::mfReadAllImgFiles")
}

int CEffector::mfCompileSequence(SEffector* pEffector, SEfLayer* pLayer, char* szData)
{
    GUARDED_BEGIN
    const char* szName = pEffector->mszName;
    int nLayer = fLayerIndex(pEffector, pLayer);
    const char* szMaps = nullptr;
    float fTime = 0.0f;
    int nRandom = 0;
    bool bLoop = false;
    SEfStatement Statement;
    while (szData && Statement.mfRead(&szData, kSequenceTokens))
    {
        const char* szValue = Statement.mfValue();
        bool bEmpty = fEfIsEmpty(szValue);
        switch (Statement.mnId)
        {
        case SEQ_Maps:
            if (bEmpty)
            {
                fEfWarn("missing Maps Sequence argument for layer %d in Effector '%s'\n", nLayer,
                        szName);
                return 0;
            }
            szMaps = szValue;
            break;
        case SEQ_Time:
            if (bEmpty)
            {
                fEfWarn("missing Time Sequence argument for layer %d in Effector '%s'\n", nLayer,
                        szName);
                return 0;
            }
            fTime = fScriptGetFloat(szValue);
            break;
        case SEQ_Random:
            if (bEmpty)
            {
                fEfWarn("missing Random Sequence argument for layer %d in Effector '%s'\n",
                        nLayer, szName);
                return 0;
            }
            nRandom = fScriptGetInt(szValue);
            break;
        case SEQ_Loop:
            bLoop = true;
            break;
        }
    }
    if (!szMaps)
        return 0;
    if (strlen(szMaps) > MAX_SEQUENCE_PATTERN)
    {
        fEfWarn("Maps Sequence argument too long for layer %d in Effector '%s'\n", nLayer,
                szName);
        return 0;
    }

    // A block that builds nothing leaves the stage as it was: a chain of an
    // earlier block keeps its own frame count.
    SEfTexture& Stage = pLayer->mStages[0];
    int nFrames = 0;
    if (strstr(szMaps, "*.*") || strchr(szMaps, '#'))
    {
        nFrames = strstr(szMaps, "*.*") ? mfReadAllImgFiles(pEffector, pLayer, szMaps)
                                        : mfReadTexSequence(pEffector, pLayer, szMaps);
        if (!nFrames)
            return 0;
    }
    else
    {
        // One texture, no chain: it replaces a sequence of an earlier block.
        STexPic* pTexture = fLoadFrame(szMaps, pLayer);
        if (!pTexture)
            return 0;
        Stage.mpTexture = pTexture;
        Stage.mpFirstFrame = nullptr;
        Stage.mnFrameCount = 0;
        Stage.mnLoop = 0;
    }
    Stage.mPattern = szMaps;

    if (nFrames)
    {
        Stage.mnFrameCount = nFrames;
        long long nFirstFrames = -static_cast<long long>(nRandom);
        int nStart = 0;
        if (nFirstFrames > 0)
            nStart = fCrtRand() % static_cast<int>(nFirstFrames < nFrames ? nFirstFrames : nFrames);
        Stage.mpTexture = Stage.mfFrameAt(nStart);
        Stage.mnLoop = bLoop ? 1 : 0;
        if (bLoop)
        {
            // Closes the ring unless the last frame already leads on in a
            // longer sequence of the same textures: walks take the frame
            // number modulo the count and do not need the ring.
            STexPic** ppNext = fBackendNextFrame(Stage.mfFrameAt(nFrames - 1));
            if (!*ppNext)
                *ppNext = Stage.mpFirstFrame;
        }
    }
    Stage.mnRandom = nRandom;
    Stage.mfFrameTime = fTime;
    return 1;
    GUARDED_END("CEffector::mfCompileSequence")
}
