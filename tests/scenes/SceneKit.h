// Building blocks the scene files share: the box room with a texture info
// and a lightmap tint per surface, client quads through the export, the
// marker quad that gives a view a render item of its own, and shots from
// the room's centre.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "tests/scenes/Scene.h"
#include "tools/world/WorldPackWriter.h"

constexpr float ROOM_CENTRE[3] = {0.0f, 0.0f, 128.0f};
constexpr uint32_t WHITE = 0xFFFFFF;

// Every surface of the box room in the one effector "scenes/lit".
constexpr const char* LIT_ROOM_NAMES[6] = {"scenes/lit", "scenes/lit", "scenes/lit",
                                           "scenes/lit", "scenes/lit", "scenes/lit"};

// The box room (x -256 .. 256, y -192 .. 192, z 0 .. 256) without patch or
// light style, its surfaces 0..5 (floor, ceiling, walls -x, +x, -y, +y)
// each with its own texture info named by Effectors[k], every lightmap
// texel of surface k the colour Tints[k] (0xRRGGBB).
// FogEffector not empty: a fog volume of that effector 64 deep over the
// floor, the floor in it.
SWorldPackDesc fBoxRoom(const char* const (&Effectors)[6], const uint32_t (&Tints)[6], int32_t nFlags = 0,
                        const std::string& FogEffector = "");

// A client polygon through slots 61 and 65: the effector's quad of four
// world-space corners, texture corners (0, 0), (1, 0), (1, 1), (0, 1), its
// vertices the colour nColor (0xAARRGGBB).
void fAddQuad(void* pRenderer, const char* szEffector, const float (&Corners)[4][3], uint32_t nColor = 0xFFFFFFFF);

// Clears the screen to black (slot 22), as a shot's first step.
void fClearToBlack(SSceneFrame& Frame);

// The 2D background every 2D scene clears to first (slot 22).
constexpr uint32_t BACKDROP = fRgb(0, 0, 64);
void fClearBackdrop(void* pRenderer);

// A render item for a view whose world gives none (the sky room's views
// are drawn both with and without one): a small white marker quad
// ("scenes/marker") 50 ahead of the eye, at the pixel (8, 7).
std::function<void(SSceneFrame&)> fMarker(const float* pEye, const float* pAngles);

// An opaque texture under the world's lightmap: two layers, the lightmap
// and the texture multiplied into it.
std::string fLitBody(const std::string& Texture);

// The layer statement giving its vertices the colour nColor (0xRRGGBB).
std::string fFixedColorGen(uint32_t nColor);

// Walls of one colour each: the white texture under a fixed rgbGen, no
// lightmap (the effectors come from scripts with layers).
std::string fFlatBody(uint32_t nColor);

// A planar quad without a lightmap appended to the pack, on the plane nPlane
// and facing Normal: a texture info copied from the pack's last one and
// named szEffector, four white vertices at Xyz[k] with texture corners
// St[k], drawn as the triangles 0 1 2 and 0 2 3.
void fAddPlanarQuad(SWorldPackDesc& Pack, const char* szEffector, int32_t nPlane, const float (&Normal)[3],
                    const float (&Xyz)[4][3], const float (&St)[4][2]);

// The surface of the box room (0..5 as fBoxRoom numbers them) that a ray
// from the eye E along D meets first, -1 when none lies ahead.
int fRoomSurfaceHit(const float* E, const float* D);

// A shot from the room's centre with the marker quad.
SSceneShot fLook(const char* szName, float fPitch, float fYaw, std::vector<SScenePoint> Points);

// Host objects of a shot and the list its view points at.
struct SSceneObjects
{
    CCObject mObjects[2];
    CCObject* mPointers[2];
};

// Clears the object and puts it at (fX, fY, fZ) from the eye, its axes the
// world's.
void fPlaceObject(CCObject& Object, float fX, float fY, float fZ);

// The view shows the first nCount objects.
void fShowObjects(SViewDef& View, SSceneObjects& Objects, int nCount);

// A world-effect object of the effector szEffector at Origin from the eye
// (its axes the world's), white, born at this frame.
void fBirthEffectObject(CCObject& Object, const SSceneFrame& Frame, const char* szEffector, const float (&Origin)[3]);

// The sun object: 400 along +x of the eye, the sun flagged.
void fPlaceSun(CCObject& Sun);

// The sun flares effector ("SunFlares"): two flares of scenes/white at
// locations 0 and 2, scale 0.1, colour (0.5 0.25 1 1).
std::string fSunFlaresEffector();

// The mirror room's effectors: the box room's +x wall the mirror
// "scenes/mirror", a portal under the white texture "scenes/tint" at alpha
// nTintAlpha blended over the view behind it; every other surface k the
// flat colour Colors[k].
void fWriteMirrorRoomEffectors(CSceneData& Data, const uint32_t (&Colors)[6], int nTintAlpha);

// The mirror room's world: the box room under white lightmaps, its
// surfaces those effectors.
SWorldPackDesc fMirrorRoom();

// The room's colour (Colors as the mirror room's) that the mirror shows at
// the pixel (x, y) of a view from the room's centre along +x: the ray from
// the eye's image (512, 0, 128) along -x, continued past the mirror
// (x = 256).
uint32_t fMirrorRoomSeenAt(const uint32_t (&Colors)[6], int x, int y);
