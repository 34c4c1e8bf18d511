// Building blocks the scene files share: the box room with a texture info
// and a lightmap tint per surface, client quads through the export, the
// marker quad of views whose world gives no render item, and shots from the
// room's centre.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "tests/scenes/Scene.h"
#include "tools/world/WorldPackWriter.h"

constexpr float ROOM_CENTRE[3] = {0.0f, 0.0f, 128.0f};
constexpr uint32_t WHITE = 0xFFFFFF;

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

// A view whose world gives no render item draws nothing, not even its
// sky: a small white marker quad ("scenes/marker") 50 ahead of the eye, at
// the pixel (8, 7).
std::function<void(SSceneFrame&)> fMarker(const float* pEye, const float* pAngles);

// An opaque texture under the world's lightmap: two layers, the lightmap
// and the texture multiplied into it.
std::string fLitBody(const std::string& Texture);

// The layer statement giving its vertices the colour nColor (0xRRGGBB).
std::string fFixedColorGen(uint32_t nColor);

// Walls of one colour each: the white texture under a fixed rgbGen, no
// lightmap (the effectors come from scripts with layers).
std::string fFlatBody(uint32_t nColor);

// The surface of the box room (0..5 as fBoxRoom numbers them) that a ray
// from the eye E along D meets first, -1 when none lies ahead.
int fRoomSurfaceHit(const float* E, const float* D);

// A shot from the room's centre with the marker quad.
SSceneShot fLook(const char* szName, float fPitch, float fYaw, std::vector<SScenePoint> Points);
