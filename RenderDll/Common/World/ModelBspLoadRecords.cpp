// The world's loaders for texture infos, light styles, planes, brushes and
// fog volumes.
#include <cstring>

#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "RenderDll/Common/Render/RenderBuffer.h"
#include "RenderDll/Common/World/ModelBsp.h"
#include "RenderDll/Common/World/ModelBspLoadHelpers.h"
#include "RenderDll/Common/World/WorldFileEntries.h"

// The texture info of brush sides whose number is negative.
SWorldTexInfo gClipTexInfo = {0, {}, 0, const_cast<char*>("Clip"), nullptr};

namespace
{
// Zero-filled records added behind those of the file. The mnNum counts leave them out, so 100
// planes give 112 records and an mnNumPlanes of 100.
constexpr int SPARE_PLANES = 12;
constexpr int SPARE_BRUSHSIDES = 6;
constexpr int SPARE_BRUSHES = 1;
constexpr uint32_t FOG_EFFECTOR_FLAGS = 0x400;

// A colour component times 255, truncated; kept inside a byte.
uint8_t fColorByte(float f)
{
    // 0.5 gives 127.5 and so 127. The clamp comes before the cast because converting a float
    // outside the byte's range is undefined.
    const float fScaled = f * 255.0f;
    return static_cast<uint8_t>(fScaled <= 0.0f ? 0.0f : fScaled >= 255.0f ? 255.0f : fScaled);
}

// A "new" copy of the name; null when the host gives no memory.
char* fCopyName(const char* szName)
{
    const size_t nLength = std::strlen(szName);
    char* szCopy = new char[nLength + 1];
    if (szCopy)
        std::memcpy(szCopy, szName, nLength + 1);
    return szCopy;
}
}  // namespace

// Brush sides and surfaces keep pointers into mTexInfos, so the array must not be reallocated once
// they are loaded. A failed name copy stops the load with the earlier records already filled.
bool CModelBsp::mfLoadTexinfo(const SWorldFileEntries& E)
{
    const int nCount = E.mTexInfos.mfCount();
    if (!fWorldAllocArray(mTexInfos, nCount, mszName))
        return false;
    mnNumTexInfos = nCount;
    for (int i = 0; i < nCount; ++i)
    {
        const SWorldFileTexInfo Record = E.mTexInfos[i];
        SWorldTexInfo& rInfo = mTexInfos.mpData[i];
        std::memcpy(rInfo.mVecs, Record.mVecs, sizeof(rInfo.mVecs));
        rInfo.mnFlags = Record.mnFlags;
        rInfo.mszName = fCopyName(Record.mszName);
        if (!rInfo.mszName)
            return fWorldNoMemory("new", mszName);
    }
    return true;
}

// The style bytes are copied as one block, and each style's mpData is the start of that block plus
// the file's offset. The block must therefore stay in place as long as the styles are used. A
// world without styles leaves both arrays alone, which mfLoadSurfaces allows for through mnUse.
bool CModelBsp::mfLoadLightStyles(const SWorldFileEntries& E)
{
    const int nCount = E.mLightStyles.mfCount();
    if (!nCount)
        return true;
    const int nData = E.mLightStyleData.mnLength;
    if (!fWorldAllocArray(mLightStyleData, nData, mszName) || !fWorldAllocArray(mLightStyles, nCount, mszName))
        return false;
    std::memcpy(mLightStyleData.mpData, E.mLightStyleData.mpData, static_cast<size_t>(nData));
    for (int i = 0; i < nCount; ++i)
    {
        const SWorldFileLightStyle Record = E.mLightStyles[i];
        SWorldLightStyle& rStyle = mLightStyles.mpData[i];
        rStyle.mnStyle = Record.mnStyle;
        rStyle.mnX = Record.mnX;
        rStyle.mnY = Record.mnY;
        rStyle.mnWidth = Record.mnWidth;
        rStyle.mnHeight = Record.mnHeight;
        rStyle.mpData = mLightStyleData.mpData + Record.mnDataOffset;
    }
    return true;
}

bool CModelBsp::mfLoadPlanes(const SWorldFileEntries& E)
{
    const int nCount = E.mPlanes.mfCount();
    if (!fWorldAllocArray(mPlanes, nCount + SPARE_PLANES, mszName))
        return false;
    // The file's count, without the spares; mfLoadSurfaces checks its plane numbers against it.
    mnNumPlanes = nCount;
    for (int i = 0; i < nCount; ++i)
    {
        const SWorldFilePlane Record = E.mPlanes[i];
        SPlane& rPlane = mPlanes.mpData[i];
        rPlane.mNormal.mfSet(Record.mNormal[0], Record.mNormal[1], Record.mNormal[2]);
        rPlane.mfDist = Record.mfDist;
        rPlane.mnType = static_cast<uint8_t>(Record.mnType & 0xFF);
        // The sign bits and the normal index are worked out from the plane itself, so the normal
        // has to be set first.
        PlaneSignBits(&rPlane);
        rPlane.mnNormalIndex = static_cast<uint8_t>(NormalToIndex(rPlane.mNormal));
    }
    return true;
}

bool CModelBsp::mfLoadBrushSides(const SWorldFileEntries& E)
{
    const int nCount = E.mBrushSides.mfCount();
    if (!fWorldAllocArray(mBrushSides, nCount + SPARE_BRUSHSIDES, mszName))
        return false;
    mnNumBrushSides = nCount;
    for (int i = 0; i < nCount; ++i)
    {
        const SWorldFileBrushSide Record = E.mBrushSides[i];
        SWorldBrushSide& rSide = mBrushSides.mpData[i];
        // Sides hold addresses inside mPlanes and mTexInfos, so both arrays must be complete and
        // stay where they are.
        rSide.mpPlane = &mPlanes.mpData[Record.mnPlane];
        // A negative number selects the shared clip record, so mpTexInfo is never null after this
        // loop.
        rSide.mpTexInfo = Record.mnTexInfo < 0 ? &gClipTexInfo : &mTexInfos.mpData[Record.mnTexInfo];
    }
    return true;
}

bool CModelBsp::mfLoadBrushes(const SWorldFileEntries& E)
{
    const int nCount = E.mBrushes.mfCount();
    if (!fWorldAllocArray(mBrushes, nCount + SPARE_BRUSHES, mszName))
        return false;
    mnNumBrushes = nCount;
    for (int i = 0; i < nCount; ++i)
    {
        const SWorldFileBrush Record = E.mBrushes[i];
        SWorldBrush& rBrush = mBrushes.mpData[i];
        rBrush.mnFlags = Record.mnFlags;
        rBrush.mnFirstSide = Record.mnFirstSide;
        // Only the low byte is kept: a count of 256 would be stored as 0.
        rBrush.mnNumSides = static_cast<uint8_t>(Record.mnSides & 0xFF);
    }
    return true;
}

bool CModelBsp::mfLoadFog(const SWorldFileEntries& E)
{
    // Cleared before anything can return, so a world without fogs does not go on using those of
    // the world before it.
    gWorldFogs = nullptr;
    gNumWorldFogs = 0;
    const int nRecords = E.mFogs.mfCount();
    if (!nRecords)
        return true;
    // Record 0 stays zero-filled and stands for no fog. File fog k becomes record k + 1, matching
    // the + 1 that mfLoadSurfaces adds to a surface's fog number.
    if (!fWorldAllocArray(mFogs, nRecords + 1, mszName))
        return false;
    mnNumFogs = nRecords + 1;
    for (int k = 0; k < nRecords; ++k)
    {
        const SWorldFileFog Record = E.mFogs[k];
        SWorldFog& rFog = mFogs.mpData[k + 1];
        rFog.mnBrush = Record.mnBrush;
        // The six sides bound the volume: -x, +x, -y, +y, -z, +z.
        const int nFirstSide = E.mBrushes[Record.mnBrush].mnFirstSide;
        // Plane numbers come from the file's brush and side records, distances from the loaded
        // mPlanes; this is why planes have to load before fog.
        float Dists[6];
        for (int s = 0; s < 6; ++s)
            Dists[s] = mPlanes.mpData[E.mBrushSides[nFirstSide + s].mnPlane].mfDist;
        for (int a = 0; a < 3; ++a)
        {
            // The plane of a minimum side faces the negative axis, so its distance is the negated
            // coordinate. Distances of 64 for -x and 128 for +x give a volume from x = -64 to x =
            // 128.
            rFog.mMins[a] = -Dists[a * 2];
            rFog.mMaxs[a] = Dists[a * 2 + 1];
        }

        SEffector* pEffector = gRenderer->mfEffectorForName(Record.mszName, ELM_None, EFK_WorldSurface,
                                                            FOG_EFFECTOR_FLAGS);
        // Without an effector the fog fields keep their zeros: the colour becomes black, the axis
        // 0, and the density is raised to 1 below.
        if (pEffector)
        {
            std::memcpy(rFog.mFogColor, pEffector->mFogColor, sizeof(rFog.mFogColor));
            rFog.mnFogAxis = pEffector->mnFogAxis;
            rFog.mfFogDensity = pEffector->mfFogDensity;
            rFog.mFogWave = pEffector->mFogWave;
        }
        for (int c = 0; c < 3; ++c)
            rFog.mColor[c] = fColorByte(rFog.mFogColor[c]);
        rFog.mColor[3] = 255;

        // The lower limit of 1 also keeps a zero density out of the divisions below.
        float fDensity = rFog.mfFogDensity;
        if (fDensity < 1.0f)
            fDensity = 1.0f;
        // A density of 100 gives 0.01 without an axis and 2 / 10000 = 0.0002 with one.
        rFog.mfDistScale = rFog.mnFogAxis ? 2.0f / (fDensity * fDensity) : 1.0f / fDensity;
        // The plane lies on the top face for a positive axis and on the bottom face for a negative
        // one, with its normal pointing into the volume. For a top at z = 64 the normal is -z and
        // the distance -64, so a point at z = 60 is at -60 + 64 = 4, its depth below the top. With
        // axis 0 the plane stays zero.
        if (rFog.mnFogAxis > 0)
        {
            rFog.mPlaneNormal[2] = -1.0f;
            rFog.mfPlaneDist = -rFog.mMaxs[2];
        }
        else if (rFog.mnFogAxis < 0)
        {
            rFog.mPlaneNormal[2] = 1.0f;
            rFog.mfPlaneDist = rFog.mMins[2];
        }
    }
    // Published only when all records are filled. The count includes the empty record 0.
    gWorldFogs = mFogs.mpData;
    gNumWorldFogs = mnNumFogs;
    return true;
}
