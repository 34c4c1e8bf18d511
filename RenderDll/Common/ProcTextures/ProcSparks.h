// The sparks procedure: emitters and the particles they spawn draw heat
// values into the source texture's own 8-bit texels, which a blur then
// spreads and fades; the texture's palette turns heat into colour.
#pragma once

#include <cstdint>

#include "RenderDll/Common/ProcTextures/CellProcedure.h"
#include "Shared/TArray.h"

constexpr int MAX_SPARKS_LIMIT = 2048;   // LimitSparks
constexpr int MAX_SPARK_SLOTS = 8192;    // the post-load's clamp
constexpr int MIN_SPARK_SLOTS = 4;
constexpr int NUM_SPARK_NAMES = 29;      // emitters 0 to 28 have script names

// Spark types: emitters 0 to 28, particles 29 to 43.
enum ESparkType
{
    SPARK_Burn = 0,
    SPARK_Sparkle = 1,
    SPARK_Pulse = 2,
    SPARK_Signal = 3,
    SPARK_Blaze = 4,
    SPARK_OzHasSpoken = 5,
    SPARK_Cone = 6,
    SPARK_BlazeRight = 7,
    SPARK_BlazeLeft = 8,
    SPARK_Cylinder = 9,
    SPARK_Cylinder3D = 10,
    SPARK_Lissajous = 11,
    SPARK_Jugglers = 12,
    SPARK_Emit = 13,
    SPARK_Fountain = 14,
    SPARK_Flocks = 15,
    SPARK_Eels = 16,
    SPARK_Organic = 17,
    SPARK_WanderOrganic = 18,
    SPARK_RandomCloud = 19,
    SPARK_CustomCloud = 20,
    SPARK_LocalCloud = 21,
    SPARK_Stars = 22,
    SPARK_LineLightning = 23,
    SPARK_RampLightning = 24,
    SPARK_SphereLightning = 25,
    SPARK_Wheel = 26,
    SPARK_Gametes = 27,
    SPARK_Sprinkler = 28,
    SPARK_SwingX = 29,       // particles
    SPARK_SwingY = 30,
    SPARK_Idle = 31,
    SPARK_BlazeBit = 32,
    SPARK_Drifter = 33,
    SPARK_Faller = 34,
    SPARK_OrganicBit = 35,
    SPARK_CloudBit = 36,
    SPARK_CustomCloudBit = 37,
    SPARK_Eel = 38,
    SPARK_Flyer = 39,
    SPARK_Spray = 40,
    SPARK_Cooler = 41,
    SPARK_Drop = 42,
    SPARK_Gamete = 43,
};

struct SSpark
{
    uint8_t meType;
    uint8_t mnHeat;
    uint8_t mnX;
    uint8_t mnY;
    uint8_t mnA;
    uint8_t mnB;
    uint8_t mnC;
    uint8_t mnD;
};
static_assert(sizeof(SSpark) == 8);

// A lightning offset in the sparks' code: bit 0 marks a negative offset.
inline int fSparkOffset(uint8_t nCode) { return (nCode & 1) ? -nCode : nCode; }
inline uint8_t fSparkOffsetCode(int nOffset)
{
    return static_cast<uint8_t>(nOffset >= 0 ? (nOffset & 0xFE) : ((-nOffset) | 1));
}

class CSparksProcedure : public CCellProcedure
{
public:
    CSparksProcedure();
    ~CSparksProcedure();

    void mfLoad(char* szText) override;                          // 0
    CTexProcedure* mfDestroy(unsigned int nFlags) override;      // 3
    void mfReset(int nFlags) override;                           // 4
    void mfFrame(int bRedraw) override;                          // 7
    void mfMouseMove(int nFlags, float fX, float fY) override;   // 8
    void mfMouseClick(int nFlags, float fX, float fY) override;  // 9
    void mfPostLoad() override;                                  // 11
    void mfSetCell(int nX, int nY, float fValue) override;       // 14

    // Reads one spark of the named emitter type; 1 when it was added.
    int mfCompileSpark(const char* szType, char* szBlock);
    // One simulation step of every active spark.
    void mfSimulate();
    // A jagged line from (nX, nY) by the offset codes, heat nHeat0 to nHeat1.
    void mfLightning(int nX, int nY, uint8_t nCodeX, uint8_t nCodeY, int nHeat0, int nHeat1);
    // After the blur: stars keep their cells alight.
    void mfRestoreStars();

    // Mouse editing.
    void mfEditSparks(int nFlags, int nX, int nY);
    void mfAddSpark(int nX, int nY);
    void mfAddSparkLine(int nX0, int nY0, int nX1, int nY1);
    void mfCloseLightning();
    void mfRemoveSparks(int nX, int nY);

    uint8_t mnFadeHeat = 0;
    uint8_t mbRising = 0;
    // Mouse settings, written by the host (mMouseParams are P1 to P7).
    int32_t meMouseSpark = 0;
    uint8_t mnMouseHeat = 0;
    uint8_t mMouseParams[7] = {};
    uint8_t mnMouseMirror = 0;
    int32_t mnLimit = 0;   // spark slots
    int32_t mnSparks = 0;  // active sparks: the first mnSparks entries
    TArray<SSpark> mSparks;
    int32_t mnBuiltHeat = -1;  // heat of mFadeTable
    uint8_t mFadeTable[1024] = {};
    uint8_t mbStars = 1;
    uint8_t mnPressX = 0;  // where mouse button 1 was pressed
    uint8_t mnPressY = 0;

private:
    void mfStepSpark(int nIndex, bool& bKill);
    // Appends an active spark when a slot is free; null when full.
    SSpark* mfSpawn(uint8_t nType);
    void mfKill(int nIndex);
    void mfPut(int nX, int nY, int nValue);
    uint8_t mfDrift(int nValue, uint8_t nCoord, int nMask);
    void mfDriftX(int nValue, SSpark& Spark) { Spark.mnX = mfDrift(nValue, Spark.mnX, mnUMask); }
    void mfDriftY(int nValue, SSpark& Spark) { Spark.mnY = mfDrift(nValue, Spark.mnY, mnVMask); }
    // Puts nValue at the spark's pixel, then drifts it by its own signed
    // steps (A across, B down).
    void mfPutAndDrift(int nX, int nY, int nValue, SSpark& Spark)
    {
        mfPut(nX, nY, nValue);
        mfDriftX(static_cast<int8_t>(Spark.mnA), Spark);
        mfDriftY(static_cast<int8_t>(Spark.mnB), Spark);
    }
    void mfWalk(SSpark& Spark);
    void mfJitter(SSpark& Spark);
    void mfSizeList();
    void mfPaint(int nX, int nY);
};
