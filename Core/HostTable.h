// The host's service table: 47 32-bit words (40 in, 6 out, one untouched),
// and gHost, the driver's saved copy of the inputs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Core/ConsoleVar.h"
#include "Core/HostInterfaces.h"

class CCObject;
struct STraceResult;
struct SHostMaterial;
struct SHostHit;

typedef int16_t (*TfLEShort)(int16_t nValue);
typedef int32_t (*TfLELong)(int32_t nValue);
typedef float (*TfLEFloat)(float fValue);
typedef SHostMaterial* (*TfGetMaterial)(const char* szName, int nCreate);
typedef void (*TfSetLightStyle)(int nStyle, const char* szValue);
typedef void (*TfBindLightStyle)(int nBase, int nStyle);
typedef int (*TfGetSound)(const char* szName, int nZero);
typedef void (*TfRegisterVar)(SConsoleVar* pVar);
typedef void (*TfUnregisterVar)(SConsoleVar* pVar);
typedef SConsoleVar* (*TfFindVar)(const char* szName);
typedef void (*TfSetVar)(const char* szName, const char* szValue);
typedef STraceResult* (*TfTrace)(STraceResult* pOut, const float* pStart, const float* pMins,
                                 const float* pMaxs, const float* pEnd, CCObject* pSkip, int nMask);
typedef STraceResult* (*TfTraceBox)(STraceResult* pOut, const float* pStart, const float* pEnd,
                                    const float* pFirst, const float* pSecond, int nBox, int nMask);
typedef int (*TfBoxHandle)(const float* pMins, const float* pMaxs);
typedef int (*TfModelIndexForName)(const char* szName);

#pragma pack(push, 4)
struct SRenderHostTable
{
    CHostMemory* mMemory;                   // 0x00
    float* mpTime;                          // 0x04
    CHostConsole* mConsole;                 // 0x08
    CHostPaths* mPaths;                     // 0x0C
    const char* mModelsPath;                // 0x10
    const char* mTexturesPath;              // 0x14
    const char* mSystemPath;                // 0x18
    const char* mWorldsPath;                // 0x1C
    const char* mEffectorsPath;             // 0x20
    char* mpDriverName;                     // 0x24
    uint32_t mReserved28;                   // 0x28
    TfLEShort mpfLEShort;                   // 0x2C
    uint32_t mReserved30;                   // 0x30
    TfLELong mpfLELong;                     // 0x34
    uint32_t mReserved38;                   // 0x38
    TfLEFloat mpfLEFloat;                   // 0x3C
    int32_t* mpTextX;                       // 0x40
    int32_t* mpTextY;                       // 0x44
    SHostHit** mppHit;                      // 0x48
    uint32_t mUntouched4C;                  // 0x4C
    double mSecondsPerTick;                 // 0x50
    SHostMaterial*** mppDefaultMaterial;    // 0x58
    int32_t* mpUseDefaultMaterial;          // 0x5C
    TfGetMaterial mpfGetMaterial;           // 0x60
    TfSetLightStyle mpfSetLightStyle;       // 0x64
    TfBindLightStyle mpfBindLightStyle;     // 0x68
    TfGetSound mpfGetSound;                 // 0x6C
    TfRegisterVar mpfRegisterVar;           // 0x70
    TfUnregisterVar mpfUnregisterVar;       // 0x74
    TfFindVar mpfFindVar;                   // 0x78
    TfSetVar mpfSetVar;                     // 0x7C
    TfTrace mpfTrace;                       // 0x80
    TfTraceBox mpfTraceBox;                 // 0x84
    TfBoxHandle mpfBoxHandle;               // 0x88
    int32_t* mpLastKey;                     // 0x8C
    void** mphWnd;                          // 0x90
    void** mphInstance;                     // 0x94
    void** mpWndProc;                       // 0x98
    int32_t mEditorMode;                    // 0x9C
    TfModelIndexForName mpfModelIndexForName;  // 0xA0 out
    void* mppModels;                        // 0xA4 out
    void* mpnModels;                        // 0xA8 out
    void* mpTextures;                       // 0xAC out
    uint32_t mReservedB0;                   // 0xB0
    void* mppEffectors;                     // 0xB4 out
    void* mpnEffectors;                     // 0xB8 out
};
#pragma pack(pop)

static_assert(sizeof(SRenderHostTable) == 188);
static_assert(offsetof(SRenderHostTable, mpDriverName) == 0x24);
static_assert(offsetof(SRenderHostTable, mpfLEFloat) == 0x3C);
static_assert(offsetof(SRenderHostTable, mUntouched4C) == 0x4C);
static_assert(offsetof(SRenderHostTable, mSecondsPerTick) == 0x50);
static_assert(offsetof(SRenderHostTable, mppDefaultMaterial) == 0x58);
static_assert(offsetof(SRenderHostTable, mpfTrace) == 0x80);
static_assert(offsetof(SRenderHostTable, mEditorMode) == 0x9C);
static_assert(offsetof(SRenderHostTable, mpfModelIndexForName) == 0xA0);
static_assert(offsetof(SRenderHostTable, mpTextures) == 0xAC);
static_assert(offsetof(SRenderHostTable, mReservedB0) == 0xB0);
static_assert(offsetof(SRenderHostTable, mpnEffectors) == 0xB8);

// The six values the driver writes back into the host's table.
struct SHostTableOutputs
{
    TfModelIndexForName mpfModelIndexForName;
    void* mppModels;
    void* mpnModels;
    void* mpTextures;
    void* mppEffectors;
    void* mpnEffectors;
};

extern SRenderHostTable gHost;

// Copies the 40 input words of pTable into gHost; the host's table is not written.
void fHostTableSave(const SRenderHostTable* pTable);
// Writes exactly the six output words of pTable.
void fHostTableWriteOutputs(SRenderHostTable* pTable, const SHostTableOutputs& Outputs);
