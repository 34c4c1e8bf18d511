// The parameter block of the Sparks procedure and its sparks.
#include "Core/HostTable.h"
#include "RenderDll/Common/Effectors/EffectorCompilerText.h"
#include "RenderDll/Common/ProcTextures/ProcSparks.h"
#include "platform/crt/Crt.h"

namespace
{
// These ids index kSparksMissing directly, so a new keyword needs its message at the same position
// there. The order of kSparksTokens is free, since each entry carries its id.
enum
{
    SPARKS_USize = 1,
    SPARKS_VSize = 2,
    SPARKS_Spark = 3,
    SPARKS_FrameRate = 4,
    SPARKS_Heat = 5,
    SPARKS_Rising = 6,
    SPARKS_LimitSparks = 7,
    SPARKS_BumpOnly = 8,
};

const SScriptToken kSparksTokens[] = {
    {SPARKS_USize, "USize"},         {SPARKS_VSize, "VSize"},
    {SPARKS_Spark, "Spark"},         {SPARKS_Heat, "Heat"},
    {SPARKS_Rising, "Rising"},       {SPARKS_FrameRate, "FrameRate"},
    {SPARKS_LimitSparks, "LimitSparks"}, {SPARKS_BumpOnly, "BumpOnly"},
    {0, nullptr},
};

// By keyword id; null where a keyword needs no value.
const char* const kSparksMissing[] = {
    nullptr,
    "missing USize argument for Procedure '%s' for Effector '%s'\n",
    "missing VSize argument for Procedure '%s' for Effector '%s'\n",
    "missing Spark argument for Procedure '%s' for Effector '%s'\n",
    "missing FrameRate argument for Procedure '%s' for Effector '%s'\n",
    "missing Heat argument for Procedure '%s' for Effector '%s'\n",
    nullptr,
    "missing SparksLimit argument for Procedure '%s' for Effector '%s'\n",
    nullptr,
};

// The ids index both kSparkMissing and the Fields array in mfCompileSpark, so all three have to
// change together.
const SScriptToken kSparkTokens[] = {
    {1, "X"}, {2, "Y"}, {3, "Heat"}, {4, "A"}, {5, "B"}, {6, "C"}, {7, "D"}, {0, nullptr},
};

const char* const kSparkMissing[] = {
    nullptr,
    "missing X Spark argument in Procedure '%s' for Effector '%s'\n",
    "missing Y Spark argument in Procedure '%s' for Effector '%s'\n",
    "missing Heat Spark argument in Procedure '%s' for Effector '%s'\n",
    "missing HorSpeed Spark argument in Procedure '%s' for Effector '%s'\n",
    "missing VertSpeed Spark argument in Procedure '%s' for Effector '%s'\n",
    "missing C Spark argument in Procedure '%s' for Effector '%s'\n",
    "missing D Spark argument in Procedure '%s' for Effector '%s'\n",
};

// The script names of the emitter types, in type order.
const char* const kSparkNames[NUM_SPARK_NAMES] = {
    "Burn",        "Sparkle",      "Pulse",         "Signal",         "Blaze",
    "OzHasSpoken", "Cone",         "BlazeRight",    "BlazeLeft",      "Cylinder",
    "Cylinder3D",  "Lissajous",    "Jugglers",      "Emit",           "Fountain",
    "Flocks",      "Eels",         "Organic",       "WanderOrganic",  "RandomCloud",
    "CustomCloud", "LocalCloud",   "Stars",         "LineLightning",  "RampLightning",
    "SphereLightning", "Wheel",    "Gametes",       "Sprinkler",
};

// A value under the range becomes nBelow, which need not be nLow. For Heat the call is (value, 0,
// 255, 4): -3 gives 4, 0 stays 0 and 300 gives 255.
int fClamp(int nValue, int nLow, int nHigh, int nBelow)
{
    return nValue < nLow ? nBelow : nValue > nHigh ? nHigh : nValue;
}
}  // namespace

// The position of the name in kSparkNames is the type number, so that table has to follow
// ESparkType. Names match without regard to case. The spark is appended to mSparks, but counting
// it in mnSparks is left to the caller.
int CSparksProcedure::mfCompileSpark(const char* szType, char* szBlock)
{
    int nType = 0;
    while (nType < NUM_SPARK_NAMES && _stricmp(szType, kSparkNames[nType]))
        ++nType;
    if (nType == NUM_SPARK_NAMES)
    {
        gHost.mConsole->mfLog(3, "Unknown Spark name '%s' (Ignoring)\n", szType);
        return 0;
    }
    SSpark Spark = {};
    Spark.meType = static_cast<uint8_t>(nType);
    // Slot 0 is a filler because keyword ids start at 1. Heat is id 3 here although mnHeat is the
    // second member of SSpark.
    uint8_t* const Fields[] = {nullptr, &Spark.mnX, &Spark.mnY, &Spark.mnHeat, &Spark.mnA,
                               &Spark.mnB, &Spark.mnC, &Spark.mnD};
    char* pText = szBlock;
    SEfStatement Statement;
    while (pText && Statement.mfRead(&pText, kSparkTokens))
    {
        const char* szValue = Statement.mfValue();
        // A keyword without a value is logged and its field keeps the 0 it was initialised with;
        // the spark is still added. Given values keep only their low 8 bits, so 300 is stored as
        // 44.
        if (fEfIsEmpty(szValue))
            gHost.mConsole->mfLog(3, kSparkMissing[Statement.mnId], fProcClassName(meType), mName);
        else
            *Fields[Statement.mnId] = static_cast<uint8_t>(fScriptGetInt(szValue));
    }
    return mSparks.AddElem(Spark) ? 1 : 0;
}

// While the text is read, mSparks.mnUse counts just the sparks added so far, in step with
// mnSparks. The closing mfPostLoad turns it into the slot count: 10 sparks with LimitSparks 64
// leave 10 active and 54 zeroed slots for particles, while a limit of 8 drops the last two.
// Keywords may come in any order, as sizes, heat and limit are put to use only there.
void CSparksProcedure::mfLoad(char* szText)
{
    const char* szClass = fProcClassName(meType);
    mnSparks = 0;
    mSparks.mnUse = 0;
    char* pText = szText;
    SEfStatement Statement;
    while (pText && Statement.mfRead(&pText, kSparksTokens))
    {
        const int nId = Statement.mnId;
        // Rising and BumpOnly are switches: their presence is enough, so they are handled before a
        // value is asked for. Loading only sets them; text without them leaves the earlier state.
        if (nId == SPARKS_Rising)
        {
            mbRising = 1;
            continue;
        }
        if (nId == SPARKS_BumpOnly)
        {
            mbBumpOnly = 1;
            continue;
        }
        if (nId == SPARKS_Spark)
        {
            // For a spark the statement's name is the emitter type and its data is the block of
            // fields. An unknown type or a failed append is not counted, which keeps mnSparks
            // equal to the entries in the list.
            if (fEfIsEmpty(Statement.mszName))
                gHost.mConsole->mfLog(3, kSparksMissing[nId], szClass, mName);
            else if (mfCompileSpark(Statement.mszName, Statement.mszData))
                ++mnSparks;
            continue;
        }
        const char* szValue = Statement.mfValue();
        if (fEfIsEmpty(szValue))
        {
            gHost.mConsole->mfLog(3, kSparksMissing[nId], szClass, mName);
            continue;
        }
        switch (nId)
        {
        case SPARKS_USize:
            mnUSize = mnUExtent = fScriptGetInt(szValue);
            break;
        case SPARKS_VSize:
            mnVSize = mnVExtent = fScriptGetInt(szValue);
            break;
        case SPARKS_FrameRate:
            mfFrameRate = mfTriggerRate = fScriptGetFloat(szValue);
            break;
        case SPARKS_Heat:
            mnFadeHeat = static_cast<uint8_t>(fClamp(fScriptGetInt(szValue), 0, 255, 4));
            break;
        case SPARKS_LimitSparks:
            // A negative limit becomes 4. Values from 0 to 3 pass here and are raised to
            // MIN_SPARK_SLOTS when mfSizeList has to resize the list.
            mnLimit = fClamp(fScriptGetInt(szValue), 0, MAX_SPARKS_LIMIT, 4);
            break;
        default:
            break;
        }
    }
    mfPostLoad();
}
