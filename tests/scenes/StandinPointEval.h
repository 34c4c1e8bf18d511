// What the stand-in device's log of a frame shows at chosen pixels: the
// recorded calls replayed through Direct3D 7's fixed function, one pixel at
// a time (clears, transforms, viewport, culling, user clip planes, depth and
// alpha tests, the texture stages with their bound surfaces read back,
// vertex colours, fog, blending). The stand-in itself does not rasterise;
// this gives the colour a device would show for what it was asked.
#pragma once

#include <cstdint>
#include <string>

#include <StandinDDraw.h>

// The device state a log starts from (taken before the log is cleared).
struct SStandinState
{
    DWORD mnRenderStates[256];
    DWORD mnStageStates[8][32];
    D3DMATRIX mTransforms[32];
    D3DVIEWPORT7 mViewport;
    IDirectDrawSurface7* mpTextures[8];
    float mPlanes[32][4];
};

SStandinState fStandinStateNow();

struct SStandinPixel
{
    uint32_t mnColor = 0;  // 0xRRGGBB
    std::string mTrace;    // the draws that reached the pixel, for messages
    std::string mError;    // a recorded call the replay does not model
};

// The pixel (x, y from the top left) after the events of Log, replayed from
// Start.
SStandinPixel fStandinPixel(const SStandinState& Start, const SStandinLog& Log, int x, int y);
