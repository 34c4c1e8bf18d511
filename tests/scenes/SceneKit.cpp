/*
 * Shared building blocks of the scenes: box rooms with chosen effectors and lightmap tints,
 * effector bodies, camera shots, host objects, and the expected colour behind a mirror pixel.
 * World and effector helpers run while the Data tree is written; the drawing helpers reach the
 * renderer through numbered slots while a frame is drawn. The room's six surfaces are numbered
 * floor, ceiling, -x, +x, -y, +y throughout, and names, tints, colours and hit results all index
 * by that order.
 */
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
constexpr int SLOT_CLEAR_SCREEN = 22;
constexpr int SLOT_EFFECTOR_FOR_NAME = 61;
constexpr int SLOT_ADD_POLYGON = 65;

const char* const kMirrorRoomNames[6] = {"scenes/floor", "scenes/ceiling", "scenes/wall_-x", "scenes/mirror",
                                         "scenes/wall_-y", "scenes/wall_+y"};
}  // namespace

// Corners go around the quad, matching the texture coordinates (0,0), (1,0), (1,1), (0,1). If the
// effector lookup returns null, nothing is added.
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
        // A vertex is x, y, z, colour, s, t in six floats. The colour's four bytes are copied as
        // they are, since converting the integer to float would change its bits.
        std::memcpy(&Verts[i][3], &nColor, 4);
        Verts[i][4] = St[i][0];
        Verts[i][5] = St[i][1];
    }
    fCallSlot<int>(pRenderer, SLOT_ADD_POLYGON, pEf->mnId, 4, &Verts[0][0]);
}

std::function<void(SSceneFrame&)> fMarker(const float* pEye, const float* pAngles)
{
    // Eye and angles are copied, three floats each, because the returned function outlives the
    // arrays passed in; fLook hands over those of a local shot.
    std::array<float, 6> At;
    std::memcpy(At.data(), pEye, 12);
    std::memcpy(At.data() + 3, pAngles, 12);
    return [At](SSceneFrame& Frame) {
        float Forward[3], Right[3], Up[3];
        AnglesToAxes(At.data() + 3, Forward, Right, Up);
        float Corners[4][3];
        const float Offsets[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        // The quad lies 50 units ahead, 44 to 46 units against Right and 32 to 34 along Up. At 80
        // pixels per unit of slope, as fMirrorRoomSeenAt has it, its centre is 45 / 50 x 80 = 72
        // pixels sideways from the middle of the window.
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
        // A copy, not a reference: the record may be shared with other surfaces, and the push_back
        // below may move the array. Each wall ends up with a record of its own.
        SWorldFileTexInfo Info = Pack.mTexInfos[size_t(Surface.mnTexInfo)];
        fWorldSetName(Info.mszName, Effectors[k]);
        Info.mnFlags = nFlags;
        Pack.mTexInfos.push_back(Info);
        Surface.mnTexInfo = int32_t(Pack.mTexInfos.size() - 1);
        for (int y = 0; y < Surface.mnLightmapHeight; ++y)
            for (int x = 0; x < Surface.mnLightmapWidth; ++x)
            {
                // Three bytes per texel in rows of WORLD_LIGHTMAP_SIZE, counted from the start of
                // mLighting. Only the surface's own rectangle is filled, so neighbouring walls
                // keep their tints.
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
    // The lightmap is laid down first and the texture multiplies it, so the expected colour is
    // fModulate of the texel and the tint.
    return fEfSection("Layer", {"Map = $Lightmap"}) +
           fEfSection("Layer", {"Map = " + Texture, "Blend (DST_COLOR ZERO)"});
}

std::string fFixedColorGen(uint32_t nColor)
{
    char szGen[64];
    // Channels become fractions of 1: 0xFF8000 gives (1 0.501961 0). With %g's six digits the
    // longest result still fits the 64 characters.
    std::snprintf(szGen, sizeof(szGen), "rgbGen 'Fixed' (%g %g %g)", ((nColor >> 16) & 0xFF) / 255.0,
                  ((nColor >> 8) & 0xFF) / 255.0, (nColor & 0xFF) / 255.0);
    return szGen;
}

std::string fFlatBody(uint32_t nColor) { return fEfSection("Layer", {"Map = scenes/white", fFixedColorGen(nColor)}); }

// Returns the surface a ray from E along D meets first: the smallest positive t over the six wall
// planes. E has to be inside the room or on a wall. From (0, 0, 128) along (1, 0.5, 0), the +x
// wall is at t = 256 and +y at 384, so the result is 3. A zero D gives -1.
int fRoomSurfaceHit(const float* E, const float* D)
{
    const float Bounds[3][2] = {{-256, 256}, {-192, 192}, {0, 256}};
    const int Surfaces[3][2] = {{2, 3}, {4, 5}, {0, 1}};
    float fBest = 1e30f;
    int nBest = -1;
    for (int a = 0; a < 3; ++a)
        for (int s = 0; s < 2; ++s)
        {
            // The ray runs parallel to both planes of this axis, and the division below would be
            // by zero.
            if (D[a] == 0.0f)
                continue;
            const float t = (Bounds[a][s] - E[a]) / D[a];
            // Excluding t = 0 keeps a ray that starts on a wall from hitting that wall, which
            // fMirrorRoomSeenAt relies on.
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
    // The marker takes the shot's pose as it is now; changing mEye or mAngles afterwards does not
    // move it.
    Shot.mfBefore = fMarker(Shot.mEye, Shot.mAngles);
    return Shot;
}

void fClearToBlack(SSceneFrame& Frame)
{
    fCallSlot<void>(Frame.mpRenderer, SLOT_CLEAR_SCREEN, 0.0f, 0.0f, 0.0f, 1.0f, 1);
}

void fClearBackdrop(void* pRenderer)
{
    fCallSlot<void>(pRenderer, SLOT_CLEAR_SCREEN, 0.0f, 0.0f, 64 / 255.0f, 1.0f, 1);
}

void fPlaceObject(CCObject& Object, float fX, float fY, float fZ)
{
    // Wipes the whole object, so flags, colour, effect and spawn time must be set after this call,
    // as fPlaceSun and fBirthEffectObject do.
    std::memset(&Object, 0, sizeof(Object));
    Object.mOrigin[0] = fX;
    Object.mOrigin[1] = fY;
    Object.mOrigin[2] = fZ;
    for (int k = 0; k < 3; ++k)
        Object.mAxes[k][k] = 1.0f;
}

void fShowObjects(SViewDef& View, SSceneObjects& Objects, int nCount)
{
    // The view receives pointers into Objects, which must therefore stay alive and in place until
    // the view is drawn.
    for (int i = 0; i < nCount; ++i)
        Objects.mPointers[i] = &Objects.mObjects[i];
    View.mnNumObjects = nCount;
    View.mppObjects = Objects.mPointers;
}

void fBirthEffectObject(CCObject& Object, const SSceneFrame& Frame, const char* szEffector, const float (&Origin)[3])
{
    fPlaceObject(Object, Origin[0], Origin[1], Origin[2]);
    Object.mpClientEffect =
        fCallSlot<SEffector*>(Frame.mpRenderer, SLOT_EFFECTOR_FOR_NAME, szEffector, -1, int(EFK_WorldEffect), 0);
    std::memset(Object.mColor, 255, sizeof(Object.mColor));
    // Dates the birth to the current frame; calling this again in a later frame starts the effect
    // anew.
    Object.mfSpawnTime = Frame.mfTime;
}

void fPlaceSun(CCObject& Sun)
{
    fPlaceObject(Sun, 400, 0, 0);
    Sun.mnFlags = COF_SUN;
}

std::string fSunFlaresEffector()
{
    return "  SunFlares 'Scene'\n  {\n"
           "    Flare { Name = scenes/white Location = 0 Scale = 0.1 Color (0.5 0.25 1 1) }\n"
           "    Flare { Name = scenes/white Location = 2 Scale = 0.1 Color (0.5 0.25 1 1) }\n"
           "  }\n  CurFlare = Scene\n";
}

void fAddPlanarQuad(SWorldPackDesc& Pack, const char* szEffector, int32_t nPlane, const float (&Normal)[3],
                    const float (&Xyz)[4][3], const float (&St)[4][2])
{
    // The new record inherits everything but its name from the last one, so the pack needs at
    // least one already. Only texture records, vertexes, indexes and surfaces are appended; the
    // pack's other lists stay as they were.
    SWorldFileTexInfo Info = Pack.mTexInfos.back();
    fWorldSetName(Info.mszName, szEffector);
    Pack.mTexInfos.push_back(Info);

    SWorldFileSurface Surface = {};
    Surface.mnTexInfo = int32_t(Pack.mTexInfos.size() - 1);
    Surface.mnFog = -1;
    Surface.mnType = WORLD_SURF_PLANAR;
    // Both starts are read before the pushes below, while the array sizes still point at the first
    // new entry.
    Surface.mnFirstVertex = int32_t(Pack.mVertexes.size());
    Surface.mnVertexes = 4;
    Surface.mnFirstIndex = int32_t(Pack.mIndexes.size());
    Surface.mnIndexes = 6;
    Surface.mnLightmap = -1;
    std::memcpy(Surface.mNormal, Normal, sizeof(Surface.mNormal));
    Surface.mnPlane = nPlane;
    for (int k = 0; k < 4; ++k)
    {
        SWorldFileVertex Vertex = {};
        std::memcpy(Vertex.mXyz, Xyz[k], sizeof(Vertex.mXyz));
        Vertex.mSt[0] = St[k][0];
        Vertex.mSt[1] = St[k][1];
        std::memcpy(Vertex.mNormal, Normal, sizeof(Vertex.mNormal));
        Vertex.mColor[0] = Vertex.mColor[1] = Vertex.mColor[2] = Vertex.mColor[3] = 255;
        Pack.mVertexes.push_back(Vertex);
    }
    // Indexes count from mnFirstVertex, not from the start of the array. Corners given clockwise
    // as seen from the normal's side yield triangles wound like the content writers' quads.
    for (int32_t n : {0, 1, 2, 0, 2, 3})
        Pack.mIndexes.push_back(n);
    Pack.mSurfaces.push_back(Surface);
}

void fWriteMirrorRoomEffectors(CSceneData& Data, const uint32_t (&Colors)[6], int nTintAlpha)
{
    for (int k = 0; k < 6; ++k)
        if (k != 3)
            Data.mfEffector(kMirrorRoomNames[k], fFlatBody(Colors[k]));
    Data.mfEffector("scenes/mirror", fEfSection("Params", {"Sort = Portal"}) +
                                         fEfSection("Layer", {"Map = scenes/tint", "Blend (SRC_ALPHA ONE_MINUS_SRC_ALPHA)"}));
    // The alpha, 0 to 255, sets how far the reflection is mixed towards white: 0 leaves it
    // unchanged, 51 mixes in a fifth.
    Data.mfFlatTexture("scenes/tint", uint32_t(nTintAlpha) << 24 | WHITE);
}

SWorldPackDesc fMirrorRoom()
{
    const uint32_t Tints[6] = {WHITE, WHITE, WHITE, WHITE, WHITE, WHITE};
    return fBoxRoom(kMirrorRoomNames, Tints);
}

// Gives the colour a mirror pixel shows to an eye at ROOM_CENTRE looking along +x. The slopes l
// and u span -1..1 over the 160 pixel width, and the reflected ray has its x reversed. The pixel
// must lie on the mirror, which is not checked. At (80, 60) both slopes are 0, so the ray runs
// straight back to the -x wall and Colors[2] is returned.
uint32_t fMirrorRoomSeenAt(const uint32_t (&Colors)[6], int x, int y)
{
    const float l = (80.0f - float(x)) / 80.0f, u = (60.0f - float(y)) / 80.0f;
    const float D[3] = {-1.0f, l, u};
    const float t = 256.0f - ROOM_CENTRE[0];  // from the eye's image to the mirror
    const float AtMirror[3] = {256.0f, ROOM_CENTRE[1] + t * l, ROOM_CENTRE[2] + t * u};
    return Colors[fRoomSurfaceHit(AtMirror, D)];
}
