// Our host: every service of the table, backed by real implementations.
// One host is current at a time (the table's plain functions reach it).
#pragma once

#include <cstdint>

#include "Core/HostTable.h"
#include "host/CHostAllocator.h"
#include "host/CHostConsoleLog.h"
#include "host/CHostVars.h"
#include "host/HostMalloc.h"
#include "Core/HostRecords.h"

// Size of the driver-name buffer behind mpDriverName, including the NUL.
constexpr int HOST_DRIVER_NAME_SIZE = 64;

// Builds "<root>/<name>" (a root of "" gives the name alone).
class CHostPathBuilder final : public CHostPaths
{
public:
    void mfBuildPath(const char* szName, const char* szRoot, char* szOut) override;
};

struct SHostBox
{
    float mMins[3];
    float mMaxs[3];
};

class CHost
{
public:
    // szDataRoot: folder holding the roots below (models, textures, system,
    // worlds, effectors); each root is "<data>/<name>".
    explicit CHost(const char* szDataRoot = ".");
    ~CHost();
    CHost(const CHost&) = delete;
    CHost& operator=(const CHost&) = delete;

    static CHost* mfCurrent();
    void mfMakeCurrent();

    // The service table with every input filled and the outputs zero.
    SRenderHostTable& mfTable();

    CHostAllocator& mfMemory();
    CHostConsoleLog& mfConsole();
    CHostVars& mfVars();

    void mfSetDriverName(const char* szName);  // truncated to the buffer size
    const char* mfDriverName() const;
    void mfSetTime(float fSeconds);
    void mfSetLastKey(int nKey);
    void mfSetEditorMode(int nMode);
    void* mfWindow() const;  // what the driver wrote through mphWnd

    // Materials: created by name on request with create 1 (or by mfMaterial).
    SHostMaterial* mfMaterial(const char* szName, bool bCreate);
    void mfSetDefaultMaterial(SHostMaterial* pMaterial, bool bUse);
    int mfSoundHandle(const char* szName);  // stable per name, from 1
    // Light styles set by the driver, by style number (null when never set).
    const char* mfLightStyle(int nStyle) const;
    int mfLightStyleBinding(int nBase) const;  // -1 when never bound

    // Traces: a segment against the boxes added here; the nearest hit wins.
    void mfAddSolidBox(const float* pMins, const float* pMaxs);
    const SHostBox* mfBox(int nHandle) const;
    SHostHit*& mfHitPointer();

private:
    struct SImpl;
    SImpl* mpImpl;
};

// Little-endian file values in host order (identity on x86).
int16_t fHostLEShort(int16_t nValue);
int32_t fHostLELong(int32_t nValue);
float fHostLEFloat(float fValue);
