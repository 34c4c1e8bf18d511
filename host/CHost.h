// Our host: every service of the table, backed by real implementations.
// One host is current at a time (the table's plain functions reach it).
// The host's own bookkeeping lives on the C heap (HostMalloc.h), never in
// its tracked allocator, so a host can exist before anything is saved in
// gHost and the counts show only what the driver allocated.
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
// Longest path the path builder writes, including the NUL (longer paths
// are cut); callers hand it a buffer of at least this size.
constexpr int HOST_PATH_SIZE = 260;

// Builds "<root>/<name>" (a root of "" or null gives the name alone).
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

// One call of the trace services, as the driver made it.
struct SHostTraceCall
{
    bool mbBoxTrace;            // mpfTraceBox (else mpfTrace)
    float mStart[3];
    float mEnd[3];
    float mMins[3];             // mpfTraceBox: the first vector
    float mMaxs[3];             // mpfTraceBox: the second vector
    const CCObject* mpSkip;     // mpfTrace only
    int mnBox;                  // mpfTraceBox only
    int mnMask;
};

class CHost
{
public:
    // szDataRoot: folder holding the roots below (models, textures, system,
    // worlds, effectors); each root is "<data>/<name>". The host variables
    // vid_fullscreen 0, vid_width 640, vid_height 480, vid_colordepth 16,
    // vid_xpos 0, vid_ypos 0, vid_gamma 1.0, vid_zdepth 16, vid_alphadepth 0,
    // vid_stencildepth 0 and scr_printrenderstatus 0 are defined. The first
    // host made becomes current.
    explicit CHost(const char* szDataRoot = ".");
    ~CHost();  // the host current before this one becomes current again
    CHost(const CHost&) = delete;
    CHost& operator=(const CHost&) = delete;

    static CHost* mfCurrent();
    void mfMakeCurrent();

    // The service table with every input filled and the outputs zero.
    SRenderHostTable& mfTable();
    const char* mfDataRoot() const;
    // Moves every root under another data folder; the table's root pointers
    // stay the same (cut at HOST_PATH_SIZE).
    void mfSetDataRoot(const char* szDataRoot);

    CHostAllocator& mfMemory();
    CHostConsoleLog& mfConsole();
    CHostVars& mfVars();

    // Back to the state of a new host (its first data root), except for the allocator's blocks,
    // materials, sounds and registered driver records: console cleared (fatal
    // returns, no echo), host variables at their defaults, logs cleared,
    // failure injection off, size-0 reallocations answered with null, clock, key, cursor, editor mode, window, hit and
    // default material cleared, light styles, solid and open boxes, box handles and trace
    // calls dropped.
    void mfReset();

    void mfSetDriverName(const char* szName);  // truncated to the buffer size
    const char* mfDriverName() const;
    void mfSetTime(float fSeconds);
    void mfSetSecondsPerTick(double fSeconds);
    void mfSetLastKey(int nKey);
    void mfSetEditorMode(int nMode);
    void mfSetTextCursor(int nX, int nY);
    int mfTextX() const;
    int mfTextY() const;
    void* mfWindow() const;  // what the driver wrote through mphWnd
    void mfSetInstance(void* hInstance);
    void mfSetWndProc(void* pWndProc);

    // Materials: created by name on request with create 1 (or by mfMaterial);
    // names match without regard to case. They live as long as the host.
    SHostMaterial* mfMaterial(const char* szName, bool bCreate);
    void mfSetDefaultMaterial(SHostMaterial* pMaterial, bool bUse);
    int mfSoundHandle(const char* szName);  // stable per name (case ignored), from 1
    // Light styles set by the driver, by style number (null when never set).
    const char* mfLightStyle(int nStyle) const;
    int mfLightStyleBinding(int nBase) const;  // -1 when never bound

    // Traces: a segment (widened by the trace's mins and maxs) against the
    // boxes added here; the nearest hit wins. Boxes owned by the skip object
    // are passed through. The result is the host's own record: the out
    // record is not written.
    void mfAddSolidBox(const float* pMins, const float* pMaxs, uint32_t nSurfFlags = 0,
                       const CCObject* pOwner = nullptr);
    // The level's open space (host/CHostOpenSpace.h): once a box of air is
    // added, the world is solid outside the open boxes, and a trace also
    // stops where its segment leaves them (at once when it starts outside
    // them), on the surface of the side it leaves through. pFaceFlags: the
    // surface flags of the sides -x, +x, -y, +y, -z, +z (null: all 0). The
    // open space is traced for the segment alone: the trace's mins and maxs
    // widen only the solid boxes.
    void mfAddOpenBox(const float* pMins, const float* pMaxs, const uint32_t* pFaceFlags = nullptr);
    // Drops the solid and the open boxes.
    void mfClearTraceWorld();
    // Box handles made by mpfBoxHandle (equal boxes share a handle); null
    // for an unknown handle.
    const SHostBox* mfBox(int nHandle) const;
    // The trace calls made since the host was reset or the record cleared.
    const THostVector<SHostTraceCall>& mfTraceCalls() const;
    void mfClearTraceCalls();  // the boxes stay
    SHostHit*& mfHitPointer();

    // The table's services, for the plain functions that reach this host.
    STraceResult* mfTrace(const float* pStart, const float* pMins, const float* pMaxs,
                          const float* pEnd, const CCObject* pSkip, int nMask);
    STraceResult* mfTraceBox(const float* pStart, const float* pEnd, const float* pMins,
                             const float* pMaxs, int nBox, int nMask);
    int mfBoxHandle(const float* pMins, const float* pMaxs);
    void mfSetLightStyle(int nStyle, const char* szValue);
    void mfBindLightStyle(int nBase, int nStyle);

private:
    struct SImpl;
    SImpl* mpImpl;
};

// Little-endian file values in host order (identity on x86).
int16_t fHostLEShort(int16_t nValue);
int32_t fHostLELong(int32_t nValue);
float fHostLEFloat(float fValue);
