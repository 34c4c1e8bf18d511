#include "tests/scenes/SceneKit.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "Geometry/MathLib.h"
#include "RenderDll/Common/Effectors/EffectorRecord.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "host/DriverLoader.h"
#include "tools/effectors/EffectorScriptWriter.h"
#include "tools/world/BoxRoomWorld.h"

namespace
{
constexpr int SLOT_EFFECTOR_FOR_NAME = 61;
constexpr int SLOT_ADD_POLYGON = 65;
}  // namespace

void fAddQuad(void* pRenderer, const char* szEffector, const float (&Corners)[4][3], uint32_t nColor)
{
    SEffector* pEf = fCallSlot<SEffector*>(pRenderer, SLOT_EFFECTOR_FOR_NAME, szEffector, -1, int(EFK_Screen), 0);
    if (!pEf)
        return;
    float Verts[4][6] = {};
    const float St[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i)
    {
        std::memcpy(Verts[i], Corners[i], sizeof(Corners[i]));
        std::memcpy(&Verts[i][3], &nColor, 4);
        Verts[i][4] = St[i][0];
        Verts[i][5] = St[i][1];
    }
    fCallSlot<int>(pRenderer, SLOT_ADD_POLYGON, pEf->mnId, 4, &Verts[0][0]);
}

std::function<void(SSceneFrame&)> fMarker(const float* pEye, const float* pAngles)
{
    std::array<float, 6> At;
    std::memcpy(At.data(), pEye, 12);
    std::memcpy(At.data() + 3, pAngles, 12);
    return [At](SSceneFrame& Frame) {
        float Forward[3], Right[3], Up[3];
        AnglesToAxes(At.data() + 3, Forward, Right, Up);
        float Corners[4][3];
        const float Offsets[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < 3; ++i)
                Corners[k][i] = At[size_t(i)] + 50 * Forward[i] - (45 + Offsets[k][0]) * Right[i] + (33 + Offsets[k][1]) * Up[i];
        fAddQuad(Frame.mpRenderer, "scenes/marker", Corners);
    };
}

SWorldPackDesc fBoxRoom(const char* const (&Effectors)[6], const uint32_t (&Tints)[6], int32_t nFlags,
                        const std::string& FogEffector)
{
    SBoxRoomDesc Desc;
    Desc.mFogEffector = FogEffector;
    Desc.mbPatch = false;
    Desc.mbLightStyle = false;
    SWorldPackDesc Pack = fWorldBoxRoom(Desc);
    for (int k = 0; k < 6; ++k)
    {
        SWorldFileSurface& Surface = Pack.mSurfaces[size_t(k)];
        SWorldFileTexInfo Info = Pack.mTexInfos[size_t(Surface.mnTexInfo)];
        fWorldSetName(Info.mszName, Effectors[k]);
        Info.mnFlags = nFlags;
        Pack.mTexInfos.push_back(Info);
        Surface.mnTexInfo = int32_t(Pack.mTexInfos.size() - 1);
        for (int y = 0; y < Surface.mnLightmapHeight; ++y)
            for (int x = 0; x < Surface.mnLightmapWidth; ++x)
            {
                uint8_t* p =
                    &Pack.mLighting[(size_t(Surface.mnLightmapY + y) * WORLD_LIGHTMAP_SIZE + size_t(Surface.mnLightmapX + x)) * 3];
                p[0] = uint8_t(Tints[k] >> 16);
                p[1] = uint8_t(Tints[k] >> 8);
                p[2] = uint8_t(Tints[k]);
            }
    }
    return Pack;
}

std::string fLitBody(const std::string& Texture)
{
    return fEfSection("Layer", {"Map = $Lightmap"}) +
           fEfSection("Layer", {"Map = " + Texture, "Blend (DST_COLOR ZERO)"});
}

std::string fFixedColorGen(uint32_t nColor)
{
    char szGen[64];
    std::snprintf(szGen, sizeof(szGen), "rgbGen 'Fixed' (%g %g %g)", ((nColor >> 16) & 0xFF) / 255.0,
                  ((nColor >> 8) & 0xFF) / 255.0, (nColor & 0xFF) / 255.0);
    return szGen;
}

std::string fFlatBody(uint32_t nColor) { return fEfSection("Layer", {"Map = scenes/white", fFixedColorGen(nColor)}); }

int fRoomSurfaceHit(const float* E, const float* D)
{
    const float Bounds[3][2] = {{-256, 256}, {-192, 192}, {0, 256}};
    const int Surfaces[3][2] = {{2, 3}, {4, 5}, {0, 1}};
    float fBest = 1e30f;
    int nBest = -1;
    for (int a = 0; a < 3; ++a)
        for (int s = 0; s < 2; ++s)
        {
            if (D[a] == 0.0f)
                continue;
            const float t = (Bounds[a][s] - E[a]) / D[a];
            if (t > 0 && t < fBest)
            {
                fBest = t;
                nBest = Surfaces[a][s];
            }
        }
    return nBest;
}

SSceneShot fLook(const char* szName, float fPitch, float fYaw, std::vector<SScenePoint> Points)
{
    SSceneShot Shot;
    Shot.mszName = szName;
    std::memcpy(Shot.mEye, ROOM_CENTRE, sizeof(Shot.mEye));
    Shot.mAngles[0] = fPitch;
    Shot.mAngles[1] = fYaw;
    Shot.mPoints = std::move(Points);
    Shot.mfBefore = fMarker(Shot.mEye, Shot.mAngles);
    return Shot;
}
