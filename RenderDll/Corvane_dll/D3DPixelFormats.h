// Texture pixel formats the device offers, with their pools of texture
// surfaces and the statistics of their surfaces and binds.
#pragma once

#include <ddraw.h>

#include "Shared/TCommon.h"

struct STexPool;

// Indices of the renderer's mPixelFormats.
enum EPixelFormatIndex
{
    PF_8888 = 0,
    PF_1555,
    PF_4444,
    PF_0555,
    PF_0565,
    PF_BumpU8V8,
    PF_BumpU5V5L6,
    NUM_PIXEL_FORMATS
};

struct SPixelFormat
{
    DDPIXELFORMAT PixelFormat;  // for creating surfaces of the format
    SPixelFormat* Next;          // next present format
    const char* Name;
    int Bits;                    // 0: the device does not offer the format
    int MaxUSize;
    int MaxVSize;
    int NumSurfaces;             // created since the device set-up
    int SurfaceBytes;
    // Per frame, zeroed at every frame start.
    int FrameTextures;           // textures bound for the first time in the frame
    int FrameTextureBytes;       // their level-0 bytes at the format's depth
    int FrameBinds;
    int FrameUploads;
    int FrameUploadTicks;
    TMap<int, STexPool*> Pools;  // by fPoolKey
};

// Key of a pool in SPixelFormat::Pools (stage below 8, sides at most 256).
// Square sizes: side x 65543 + side + stage. Other sizes, pooled on demand,
// get keys of their own that keep each orientation and stage apart.
inline int fPoolKey(int nUSize, int nVSize, int nStage)
{
    if (nUSize == nVSize)
        return nVSize * 65543 + nUSize + nStage;
    return 0x40000000 | (((nVSize << 9) | nUSize) << 3) | nStage;
}
