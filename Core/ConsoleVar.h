// Console-variable record, owned by the driver and registered with the host.
#pragma once

#include <cstddef>
#include <cstdint>

enum
{
    CVF_MODIFIED = 0x2,   // set by the host on change, cleared by the driver after its work
    CVF_HOST_10 = 0x10,   // handed to the host, never tested by the driver
    CVF_HOST_20 = 0x20,
};

struct SConsoleVar
{
    const char* mszName;
    const char* mszDefault;
    uint32_t mnFlags;
    float mfValue;
    int32_t mnValue;
    const char* mszValue;
    uint8_t mHostPart[16];
};

static_assert(sizeof(void*) == 4, "32-bit build required");
static_assert(sizeof(SConsoleVar) == 40);
static_assert(offsetof(SConsoleVar, mnFlags) == 0x08);
static_assert(offsetof(SConsoleVar, mfValue) == 0x0C);
static_assert(offsetof(SConsoleVar, mnValue) == 0x10);
static_assert(offsetof(SConsoleVar, mszValue) == 0x14);
static_assert(offsetof(SConsoleVar, mHostPart) == 0x18);
