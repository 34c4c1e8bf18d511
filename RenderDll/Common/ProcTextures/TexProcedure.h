// Procedural textures: small simulations whose 8-bit image is drawn into a
// texture every few steps. CTexProcedure is the base of every procedure and
// keeps the one list of them; procedures are created by class and name while
// effector scripts compile and are stepped and uploaded when a texture stage
// that uses them is bound.
//
// The host reaches the list (renderer slot 74, id 12) and calls the virtual
// operations by position, so their order is binding. Slot 3 stands for the
// destructor; there is no C++ virtual destructor (it would take two slots).
#pragma once

#include <cstdint>

#include "Shared/TArray.h"

struct SEfTexture;
struct STexPic;

// Procedure types (meType) and their classes.
enum EProcType
{
    PROC_None = 0,       // mfForName: only find
    PROC_Unknown = 1,    // CTexProcedure itself, does nothing
    PROC_WaterBase = 2,  // CWaterBaseProcedure
    PROC_Water = 3,      // CWaterProcedure
    PROC_WaterPhong = 4, // CWaterPhongProcedure
    PROC_Sparks = 5,     // CSparksProcedure
};

// The list warns from this many procedures on; it is no hard limit.
constexpr int MAX_PROCEDURES = 1024;
constexpr int MAX_PROC_NAME = 64;  // name bytes, terminator included
// Room mfGetName needs: the longest class name, "::", the name.
constexpr int MAX_PROC_FULL_NAME = 80;
// Texels of the largest procedure texture (256 x 256): the size of the upload
// buffer, and the largest grid a procedure accepts.
constexpr int MAX_PROC_TEXELS = 65536;

// The upload's working buffer of 32-bit texels.
extern uint32_t gProcUploadTexels[MAX_PROC_TEXELS];

// mFlags bits.
enum
{
    PROCF_CELLS = 0x1,   // produces 8-bit cells that are uploaded
    PROCF_GRID = 0x2,    // grid (cell) procedure
    PROCF_UPLOAD = 0x4,  // an upload is due in this update
};

// Class name of a type as messages and mfGetName print it ("Unknown" for a
// value outside 1..5).
const char* fProcClassName(int nType);

class CTexProcedure
{
public:
    CTexProcedure() = default;
    CTexProcedure(const CTexProcedure&) = delete;
    CTexProcedure& operator=(const CTexProcedure&) = delete;

    // szText is the parameter block, cut in place by the tokenizer.
    virtual void mfLoad(char* szText);                          // 0
    // Clears the list entry and deletes the procedure.
    virtual void mfRelease();                                   // 1
    // "Class::name" into szOut (MAX_PROC_FULL_NAME bytes).
    virtual void mfGetName(char* szOut);                        // 2
    // Runs the destructor; frees the object when bit 0 of nFlags is set.
    // Every class overrides it with fProcDestroy.
    virtual CTexProcedure* mfDestroy(unsigned int nFlags);      // 3
    virtual void mfReset(int nFlags);                           // 4
    virtual void mfUnused5(int nArg0, int nArg1);               // 5
    // Fixed-rate stepping by the seconds elapsed.
    virtual void mfAdvance(float fSeconds);                     // 6
    // One simulation step (bRedraw 0), or a redraw of the current state.
    virtual void mfFrame(int bRedraw);                          // 7
    virtual void mfMouseMove(int nFlags, float fX, float fY);   // 8
    virtual void mfMouseClick(int nFlags, float fX, float fY);  // 9
    // Advances to the host time dTime (seconds); bForce steps even when the
    // time has not changed.
    virtual void mfUpdate(double dTime, int bForce);            // 10
    virtual void mfPostLoad();                                  // 11
    // Expands the cells through the source texture's palette and uploads
    // them (renderer slot 48).
    virtual void mfUpload(int nFormat);                         // 12

    // Binds a stage that has this procedure: takes the stage's texture as
    // the source, advances to dTime and uploads the image (or binds the
    // source unchanged for a bump-only procedure).
    void mfSetTexture(double dTime, SEfTexture* pStage, int nFormat);

    // The list.
    static TArray<CTexProcedure*> mProcs;
    // Deletes every procedure of the list and frees its storage.
    static void mfClearProcs(TArray<CTexProcedure*>& List);
    static void mfClearAll();
    // A new procedure of type 1..5 appended to the list, or null.
    static CTexProcedure* mfAlloc(int nType);
    // The first procedure of that name (case ignored) whatever its type, or a
    // new one of nType; null when none is found and none can be made.
    static CTexProcedure* mfForName(const char* szName, int nType);
    // mfForName with the type of a class name ("Water", "WaterPhong",
    // "WaterBase", "Sparks", "Unknown", case ignored); null for another class.
    static CTexProcedure* mfCreate(const char* szClass, const char* szName);

    int32_t mnId = 0;
    int32_t meType = 0;
    char mName[MAX_PROC_NAME] = {};
    uint32_t mFlags = 0;
    int32_t mbBumpOnly = 0;
    uint8_t mnPreFrames = 0;
    uint8_t mnPreFramesDone = 0;
    float mfFrameRate = 0.0f;
    float mfTriggerRate = 0.0f;
    float mfTimeAccum = 0.0f;
    alignas(8) double mdLastTime = 0.0;  // the same place in both builds
    uint8_t mnULog = 0;
    uint8_t mnVLog = 0;
    int32_t mnUSize = 0;
    int32_t mnVSize = 0;
    int32_t mnUExtent = 0;
    int32_t mnVExtent = 0;
    STexPic* mSource = nullptr;
    uint8_t* mpCells = nullptr;

protected:
    ~CTexProcedure() = default;

    // True when the source texture is a procedure texture of the grid's size:
    // what the image of mnUSize x mnVSize cells may be read against.
    bool mfSourceFits() const;
};

// Body of slot 3 for any procedure class.
template <class TProcedure>
CTexProcedure* fProcDestroy(TProcedure* pProc, unsigned int nFlags)
{
    pProc->~TProcedure();
    if (nFlags & 1)
        ::operator delete(static_cast<void*>(pProc));
    return pProc;
}
