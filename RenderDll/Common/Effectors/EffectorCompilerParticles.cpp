// The particle-spray sections of a client effect: the spray, the particle
// and spark parameters, move stages and collision.
#include "Core/Guard.h"
#include "RenderDll/Common/Effectors/EffectorCompilerText.h"
#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Common/Elements/REParticleSpray.h"
#include "platform/crt/Crt.h"

namespace
{
// Builds the client effect of an effector as a particle spray from nested text blocks.
// mfClEfCompileParticleSpray creates the spray, sets defaults, reads the outer statements and lets
// the spray allocate its particles last. Particle blocks go to mfClEfCompileParticleInfo, which
// also reads the Sparks block of a Collide statement, and each Move block inside goes on to a
// stage reader chosen by name. Every level walks its own block with its own SEfStatement and token
// table. Defaults are written before reading, so a statement left out simply keeps them.
enum
{
    SPRAY_TotalParticles = 1,
    SPRAY_AllowMerge = 2,
    SPRAY_Emits = 3,
    SPRAY_VarEmits = 4,
    SPRAY_Particle = 5,
    SPRAY_StartPos = 6,
    SPRAY_VarStartPos = 7,
    SPRAY_Collide = 8,
    SPRAY_Life = 9,
};

const SScriptToken kSprayTokens[] = {
    {SPRAY_TotalParticles, "TotalParticles"},
    {SPRAY_AllowMerge, "AllowMerge"},
    {SPRAY_Emits, "Emits"},
    {SPRAY_VarEmits, "VarEmits"},
    {SPRAY_Particle, "Particle"},
    {SPRAY_StartPos, "StartPos"},
    {SPRAY_VarStartPos, "VarStartPos"},
    {SPRAY_Collide, "Collide"},
    {SPRAY_Life, "Life"},
    {0, nullptr},
};

enum
{
    PART_Yaw = 1,
    PART_VarYaw,
    PART_Pitch,
    PART_VarPitch,
    PART_Speed,
    PART_VarSpeed,
    PART_Life,
    PART_VarLife,
    PART_Size,
    PART_StartSize,
    PART_EndSize,
    PART_VarStartSize,
    PART_VarEndSize,
    PART_SegmOffs,
    PART_SegmsMax,
    // Points to Beam must stay together and in this order: mfClEfCompileParticleInfo tests them as
    // a range and uses the distance from PART_Points as an index into kDrawTypes.
    PART_Points,
    PART_Lines,
    PART_Polygons,
    PART_PolySegs,
    PART_Beam,
    PART_StartColor,
    PART_VarStartColor,
    PART_EndColor,
    PART_VarEndColor,
    PART_Force,
    PART_Move,
    PART_StackSize,
    PART_Squeeze,
};

const SScriptToken kParticleTokens[] = {
    {PART_Yaw, "Yaw"},
    {PART_VarYaw, "VarYaw"},
    {PART_Pitch, "Pitch"},
    {PART_VarPitch, "VarPitch"},
    {PART_Speed, "Speed"},
    {PART_VarSpeed, "VarSpeed"},
    {PART_Life, "Life"},
    {PART_VarLife, "VarLife"},
    {PART_Size, "Size"},
    {PART_StartSize, "StartSize"},
    {PART_EndSize, "EndSize"},
    {PART_VarStartSize, "VarStartSize"},
    {PART_VarEndSize, "VarEndSize"},
    {PART_SegmOffs, "SegmOffs"},
    {PART_SegmsMax, "SegmsMax"},
    {PART_Points, "Points"},
    {PART_Lines, "Lines"},
    {PART_Polygons, "Polygons"},
    {PART_PolySegs, "PolySegs"},
    {PART_Beam, "Beam"},
    {PART_StartColor, "StartColor"},
    {PART_VarStartColor, "VarStartColor"},
    {PART_EndColor, "EndColor"},
    {PART_VarEndColor, "VarEndColor"},
    {PART_Force, "Force"},
    {PART_Move, "Move"},
    {PART_StackSize, "StackSize"},
    {PART_Squeeze, "Squeeze"},
    {0, nullptr},
};

enum
{
    MOVE_Type = 1,
    MOVE_Dir = 2,
    MOVE_VarDir = 3,
};

// Only Type belongs to the stage itself; Dir and VarDir are written to the particle parameters
// that own the stage.
const SScriptToken kMoveTokens[] = {
    {MOVE_Type, "Type"},
    {MOVE_Dir, "Dir"},
    {MOVE_VarDir, "VarDir"},
    {0, nullptr},
};

enum
{
    MOVETYPE_WaveForm = 1,
};

const SScriptToken kMoveTypeTokens[] = {
    {MOVETYPE_WaveForm, "WaveForm"},
    {0, nullptr},
};

enum
{
    COLLIDE_PlaneAxis = 1,
    COLLIDE_PlaneOffs = 2,
    COLLIDE_Sparks = 3,
    COLLIDE_NumSparks = 4,
};

const SScriptToken kCollideTokens[] = {
    {COLLIDE_PlaneAxis, "PlaneAxis"},
    {COLLIDE_PlaneOffs, "PlaneOffs"},
    {COLLIDE_Sparks, "Sparks"},
    {COLLIDE_NumSparks, "NumSparks"},
    {0, nullptr},
};

// Used when Collide has no NumSparks statement, or one without a value.
constexpr int DEFAULT_SPARKS_PER_HIT = 4;

// The current colour goes in first and comes back out, so a component that the reader does not
// write keeps its value.
void fSetColor(float* pOut, const char* szValue)
{
    SColorRGBA Color = {pOut[0], pOut[1], pOut[2], pOut[3]};
    fScriptGetColor(szValue, &Color);
    pOut[0] = Color.r;
    pOut[1] = Color.g;
    pOut[2] = Color.b;
    pOut[3] = Color.a;
}

// Covers only part of the parameters. Fields not set here, such as the sizes and the yaw, keep
// what the new spray holds. The spray calls it for its main particle, not for the sparks.
void fSetParticleDefaults(SParticleParams& P)
{
    P.mfYawVar = 360.0f;
    P.mfPitch = 90.0f;
    P.mfPitchVar = 40.0f;
    P.mfSpeed = 0.05f;
    P.mfSpeedVar = 0.01f;
    P.mnLife = 60;
    P.mnLifeVar = 15;
    const float StartColor[4] = {0.6f, 0.6f, 0.8f, 1.0f};
    const float EndColor[4] = {0.0f, 0.0f, 0.8f, 0.1f};
    const float EndColorVar[4] = {0.1f, 0.1f, 0.2f, 0.1f};
    for (int i = 0; i < 4; ++i)
    {
        P.mStartColor[i] = StartColor[i];
        P.mStartColorVar[i] = 0.1f;
        P.mEndColor[i] = EndColor[i];
        P.mEndColorVar[i] = EndColorVar[i];
    }
    // Only the third component of the force is set: a slight pull along negative z.
    P.mForce[2] = -0.001f;
    P.mnStackSize = 1;
}

// A move type word's reader by name.
typedef int (CEffector::*TfMoveTypeReader)(SEffector*, SParticleMove*, char*);

// Ties the word after Type to the member function that reads the rest of the statement.
struct SMoveTypeName
{
    const char* mszName;
    TfMoveTypeReader mpfRead;
};

// A new move type needs a reader with the same signature and a row here. The table is walked by
// its own size, so it has no closing row.
const SMoveTypeName kMoveTypes[] = {
    {"Wave", &CEffector::mfClEfCompileMoveTypeWave},
    {"Whirl", &CEffector::mfClEfCompileMoveTypeWhirl},
    {"Squeeze", &CEffector::mfClEfCompileMoveTypeSqueeze},
};

// The WaveForm statement of a move type block into the stage's wave.
void fReadMoveWave(SParticleMove* pMove, char* szBlock)
{
    // WaveForm is the only token of this table, so the id needs no test. A second token would need
    // one, or its data would be read as a wave. A null block leaves the wave as it was.
    SEfStatement Statement;
    while (szBlock && Statement.mfRead(&szBlock, kMoveTypeTokens))
        CEffector::mfCompileWaveForm(&pMove->mWave, Statement.mszData);
}
}  // namespace

// The result is that of the particle allocation, not of the parsing: a bad statement inside the
// block does not make it fail.
int CEffector::mfClEfCompileParticleSpray(SEffector* pEffector, char* szBlock)
{
    GUARDED_BEGIN
    auto* pSpray = new CREParticleSpray();
    if (!pSpray)
        return 0;
    // The spray is attached before the block is read, so the effector already holds it while the
    // inner readers run.
    pEffector->mpClientEffect = pSpray;
    SParticleInfo& Info = pSpray->mInfo;
    // These defaults have to come before the loop, which overwrites only the fields that the text
    // names.
    fSetParticleDefaults(Info.mParticle);
    Info.mnMaxParticles = 4096;
    Info.mnEmits = 100;
    Info.mnEmitsVar = 15;

    SEfStatement Statement;
    while (szBlock && Statement.mfRead(&szBlock, kSprayTokens))
    {
        const char* szValue = Statement.mfValue();
        if (Statement.mnId == SPRAY_AllowMerge)
        {
            // AllowMerge takes no argument, so it is handled ahead of the check that skips
            // statements without a value.
            pSpray->mnFlags &= ~FRE_OBJECTSPACE;
            continue;
        }
        // Also handled ahead of that check, because a Collide without its word should give a
        // warning instead of being skipped in silence.
        if (Statement.mnId == SPRAY_Collide)
        {
            if (fEfIsEmpty(szValue))
                fEfWarn("Missing Collide arg in Particle Effector '%s'\n", pEffector->mszName);
            else
                mfClEfCompileCollideParticleSpray(pEffector, &Info, szValue,
                                                  Statement.mfArgument());
            continue;
        }
        // A statement without its value leaves the field as it was.
        if (fEfIsEmpty(szValue))
            continue;
        switch (Statement.mnId)
        {
        case SPRAY_TotalParticles:
            Info.mnMaxParticles = fScriptGetInt(szValue);
            break;
        case SPRAY_Emits:
            Info.mnEmits = fScriptGetInt(szValue);
            break;
        case SPRAY_VarEmits:
            Info.mnEmitsVar = fScriptGetInt(szValue);
            break;
        case SPRAY_Particle:
            // Gets the whole data of the statement, since the particle reader splits the block
            // into statements itself.
            mfClEfCompileParticleInfo(pEffector, &Info.mParticle, Statement.mszData);
            break;
        case SPRAY_StartPos:
            fScriptGetVector(szValue, Info.mStartPos);
            break;
        case SPRAY_VarStartPos:
            fScriptGetVector(szValue, Info.mStartPosVar);
            break;
        case SPRAY_Life:
            Info.mfLife = fScriptGetFloat(szValue);
            break;
        }
    }
    // Has to follow the loop: TotalParticles may stand anywhere in the block, and the allocation
    // should see its final value and not the default of 4096.
    return pSpray->mfAllocParticles();
    GUARDED_END("CEffector::mfClEfCompileParticleSpray")
}

// Serves both the main particle and the sparks. Apart from the three fields reset at the top,
// values carry over, so a second Particle block changes only what it names: a Speed from the first
// block stays in force.
int CEffector::mfClEfCompileParticleInfo(SEffector* pEffector, SParticleParams* pParams,
                                         char* szBlock)
{
    GUARDED_BEGIN
    SParticleParams& P = *pParams;
    // Starts the stage list afresh. Without this a second block would add its moves behind those
    // of the first and reach the stage limit sooner.
    P.mnNumMoves = 0;
    P.mnStackSize = 1;
    P.mfSqueeze = 0.0f;
    SEfStatement Statement;
    while (szBlock && Statement.mfRead(&szBlock, kParticleTokens))
    {
        const int nId = Statement.mnId;
        // The draw type words stand alone, so they are dealt with before the check for a value.
        // PART_Polygons lies two behind PART_Points and so picks entry 2, EPDT_Polygons.
        if (nId >= PART_Points && nId <= PART_Beam)
        {
            static const int kDrawTypes[] = {EPDT_Points, EPDT_Lines, EPDT_Polygons,
                                             EPDT_PolySegs, EPDT_Beam};
            P.mnDrawType = kDrawTypes[nId - PART_Points];
            continue;
        }
        const char* szValue = Statement.mfValue();
        if (fEfIsEmpty(szValue))
            continue;
        // Read once for all the float cases. The cases for whole numbers, colours, vectors and
        // blocks ignore it and read the text again in their own way.
        const float fValue = fScriptGetFloat(szValue);
        switch (nId)
        {
        case PART_Yaw: P.mfYaw = fValue; break;
        case PART_VarYaw: P.mfYawVar = fValue; break;
        case PART_Pitch: P.mfPitch = fValue; break;
        case PART_VarPitch: P.mfPitchVar = fValue; break;
        case PART_Speed: P.mfSpeed = fValue; break;
        case PART_VarSpeed: P.mfSpeedVar = fValue; break;
        case PART_Life: P.mnLife = fScriptGetInt(szValue); break;
        case PART_VarLife: P.mnLifeVar = fScriptGetInt(szValue); break;
        // Sets both ends and clears both variations, so order counts. "Size 4" followed by
        // "EndSize 8" grows from 4 to 8, while the reverse order gives 4 at both ends. A
        // VarStartSize ahead of Size is lost as well.
        case PART_Size:
            P.mfStartSize = P.mfEndSize = fValue;
            P.mfStartSizeVar = P.mfEndSizeVar = 0.0f;
            break;
        case PART_StartSize: P.mfStartSize = fValue; break;
        case PART_EndSize: P.mfEndSize = fValue; break;
        case PART_VarStartSize: P.mfStartSizeVar = fValue; break;
        case PART_VarEndSize: P.mfEndSizeVar = fValue; break;
        case PART_SegmOffs: P.mfSegmOffs = fValue; break;
        case PART_SegmsMax: P.mnSegmsMax = fScriptGetInt(szValue); break;
        case PART_StartColor: fSetColor(P.mStartColor, szValue); break;
        case PART_VarStartColor: fSetColor(P.mStartColorVar, szValue); break;
        case PART_EndColor: fSetColor(P.mEndColor, szValue); break;
        case PART_VarEndColor: fSetColor(P.mEndColorVar, szValue); break;
        case PART_Force: fScriptGetVector(szValue, P.mForce); break;
        // The stage is compiled into the slot at index mnNumMoves, and the count goes up only on
        // success. A refused stage leaves its slot to the next Move. The limit must be tested
        // first, because the stage reader indexes the array without a check of its own.
        case PART_Move:
            if (P.mnNumMoves >= MAX_PART_MOVE_STAGES)
                fEfWarn("MAX_PART_MOVE_STAGES hit in Effector '%s'\n", pEffector->mszName);
            else if (mfClEfCompileMoveParticleSpray(pEffector, pParams, Statement.mszData))
                ++P.mnNumMoves;
            break;
        case PART_StackSize:
        {
            // The trail has room for MAX_PARTICLE_TRAIL positions.
            const int nSize = fScriptGetInt(szValue);
            // Clamped at both ends: -3 becomes 0, and a size above MAX_PARTICLE_TRAIL becomes that
            // maximum.
            P.mnStackSize = nSize < 0 ? 0 : nSize > MAX_PARTICLE_TRAIL ? MAX_PARTICLE_TRAIL : nSize;
            break;
        }
        case PART_Squeeze: P.mfSqueeze = fValue; break;
        }
    }
    return 1;
    GUARDED_END("CEffector::mfClEfCompileParticleInfo")
}

// Compiles one Move block into the first free stage. It does not raise mnNumMoves; the caller does
// so when the result is not 0. The caller must have made sure that a slot is free.
int CEffector::mfClEfCompileMoveParticleSpray(SEffector* pEffector, SParticleParams* pParams,
                                              char* szBlock)
{
    GUARDED_BEGIN
    SParticleMove* pMove = &pParams->mMoves[pParams->mnNumMoves];
    SEfStatement Statement;
    while (szBlock && Statement.mfRead(&szBlock, kMoveTokens))
    {
        const char* szValue = Statement.mfValue();
        if (Statement.mnId != MOVE_Type)
        {
            // The direction belongs to the whole particle, not to this stage. With several Move
            // blocks the last Dir wins, and it stays even if its block is refused later on.
            if (!fEfIsEmpty(szValue))
                fScriptGetVector(szValue, Statement.mnId == MOVE_Dir ? pParams->mDir
                                                                     : pParams->mDirVar);
            continue;
        }
        if (fEfIsEmpty(szValue))
        {
            fEfWarn("missing parameters for Move Type in Particle Client Effector '%s' "
                    "(Skipping)\n",
                    pEffector->mszName);
            // Ends the block at once: the statements behind this one are not read, and the caller
            // does not count the stage.
            return 0;
        }
        const SMoveTypeName* pType = nullptr;
        // Whole names are compared without regard to case. The names differ from each other, so at
        // most one row matches and the loop can run to its end.
        for (const SMoveTypeName& Type : kMoveTypes)
            if (!_stricmp(Type.mszName, szValue))
                pType = &Type;
        if (!pType)
        {
            fEfWarn("Unknown move type '%s' in Effector '%s' (skipping)\n", szValue,
                    pEffector->mszName);
            return 0;
        }
        (this->*pType->mpfRead)(pEffector, pMove, Statement.mfArgument());
    }
    return 1;
    GUARDED_END("CEffector::mfClEfCompileMoveParticleSpray")
}

// The unnamed effector parameter is there to fit TfMoveTypeReader, through which all three move
// readers are called. They differ only in the type they store; the wave comes from the same
// helper.
int CEffector::mfClEfCompileMoveTypeWave(SEffector*, SParticleMove* pMove, char* szBlock)
{
    GUARDED_BEGIN
    pMove->mnType = EPMT_Wave;
    fReadMoveWave(pMove, szBlock);
    return 1;
    GUARDED_END("CEffector::mfClEfCompileMoveTypeWave")
}

// The type is stored even when the block is null, in which case the stage keeps the wave already
// in its slot.
int CEffector::mfClEfCompileMoveTypeWhirl(SEffector*, SParticleMove* pMove, char* szBlock)
{
    GUARDED_BEGIN
    pMove->mnType = EPMT_Whirl;
    fReadMoveWave(pMove, szBlock);
    return 1;
    GUARDED_END("CEffector::mfClEfCompileMoveTypeWhirl")
}

// Not the same as the Squeeze statement of a particle block, which sets the number mfSqueeze and
// uses no stage.
int CEffector::mfClEfCompileMoveTypeSqueeze(SEffector*, SParticleMove* pMove, char* szBlock)
{
    GUARDED_BEGIN
    pMove->mnType = EPMT_Squeeze;
    fReadMoveWave(pMove, szBlock);
    return 1;
    GUARDED_END("CEffector::mfClEfCompileMoveTypeSqueeze")
}

// szWord selects the kind of collision and must not be null; szBlock holds the optional settings
// and may be. The settings are read in the same way for both kinds. The spray reader does not look
// at the result, so a refused Collide does not stop the rest of the spray.
int CEffector::mfClEfCompileCollideParticleSpray(SEffector* pEffector, SParticleInfo* pInfo,
                                                 const char* szWord, char* szBlock)
{
    GUARDED_BEGIN
    const char* szName = pEffector->mszName;
    // "True" stands for the trace kind. There is no word for switching collision off: "False" ends
    // in the branch with the warning, which stores EPCT_None.
    if (!_stricmp(szWord, "True"))
        pInfo->mnCollide = EPCT_Trace;
    else if (!_stricmp(szWord, "Plane"))
        pInfo->mnCollide = EPCT_Plane;
    else
    {
        fEfWarn("Can't determine collide type '%s' in Effector '%s' (skipping)\n", szWord, szName);
        // Stored explicitly so that a refused word also cancels an earlier Collide statement of
        // the same spray.
        pInfo->mnCollide = EPCT_None;
        return 0;
    }
    // Defaults go in before the block is read, which is what the "Use default" warnings below rely
    // on. They are written afresh for each Collide, so nothing carries over from an earlier one
    // except the spark parameters.
    pInfo->mnNumSparksPerHit = DEFAULT_SPARKS_PER_HIT;
    pInfo->mPlaneAxis[0] = pInfo->mPlaneAxis[1] = 0.0f;
    // The default axis points along negative z, and the offset is zero.
    pInfo->mPlaneAxis[2] = -1.0f;
    pInfo->mPlaneOffs[0] = pInfo->mPlaneOffs[1] = pInfo->mPlaneOffs[2] = 0.0f;
    SEfStatement Statement;
    while (szBlock && Statement.mfRead(&szBlock, kCollideTokens))
    {
        const char* szValue = Statement.mfValue();
        switch (Statement.mnId)
        {
        case COLLIDE_PlaneAxis:
            if (fEfIsEmpty(szValue))
                fEfWarn("missing parameters for PlaneAxis in Particle Client Effector '%s' (Use "
                        "default)\n",
                        szName);
            else
                fScriptGetVector(szValue, pInfo->mPlaneAxis);
            break;
        case COLLIDE_PlaneOffs:
            if (fEfIsEmpty(szValue))
                fEfWarn("missing parameters for PlaneOffs in Particle Client Effector '%s' (Use "
                        "default)\n",
                        szName);
            else
                fScriptGetVector(szValue, pInfo->mPlaneOffs);
            break;
        case COLLIDE_Sparks:
            // Uses the same reader as the main particle, so sparks accept the same words, Move
            // stages included.
            if (Statement.mszData)
                mfClEfCompileParticleInfo(pEffector, &pInfo->mSpark, Statement.mszData);
            break;
        case COLLIDE_NumSparks:
            // An empty value keeps the default of 4 and, unlike the two plane settings, gives no
            // warning.
            if (!fEfIsEmpty(szValue))
                pInfo->mnNumSparksPerHit = fScriptGetInt(szValue);
            break;
        }
    }
    return 1;
    GUARDED_END("CEffector::mfClEfCompileCollideParticleSpray")
}
