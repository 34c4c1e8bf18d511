// The test backend's answers to the hooks every backend supplies to the
// common code (RenderDll/Common/Render/BackendHooks.h): a settable round-down
// value, and an image upload that records what it was handed and, as a
// backend does, makes a texture of the name in the test renderer's table
// (null when the renderer is not the test renderer, or when told to fail).
// Its records live on the C heap.
#pragma once

#include <cstdint>

#include "host/HostMalloc.h"

struct STexPic;

// One call of the upload, with what the image held at that moment.
struct STestUpload
{
    THostString mName;
    THostString mGroup;
    unsigned int mnFlags;
    int mnBind;
    int mnFormat;  // the image's format code
    int mnWidth;
    int mnHeight;
    uint32_t mnFirstPixel;  // 0xRRGGBBAA of the image's first RGBA pixel
};

struct STestBackendHooks
{
    int mnRoundDown = 0;
    bool mbUploadFails = false;  // the upload answers null
    THostVector<STestUpload> mUploads;

    void mfReset();
};

STestBackendHooks& fTestBackendHooks();
