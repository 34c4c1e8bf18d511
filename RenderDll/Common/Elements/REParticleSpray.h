// Particle sprays: the client effect that emits, moves, collides and draws
// particles for every host object showing its effector. The compiled spray
// is the effector's template; copies of the effector get their own spray.
// Particles live in two pools per spray (particles and sparks) linked
// through free lists: nothing is allocated per particle or per frame.
#pragma once

#include <cstdint>

#include "RenderDll/Common/Effectors/EffectorRecord.h"
#include "RenderDll/Common/Elements/RendElement.h"

constexpr int MAX_PART_MOVE_STAGES = 4;
constexpr int MAX_PARTICLE_TRAIL = 8;

// Draw types of SParticleParams.
enum
{
    EPDT_Points = 0,
    EPDT_Lines = 1,
    EPDT_PolySegs = 2,
    EPDT_Polygons = 3,
    EPDT_Beam = 4,
};

// Move types of a move stage.
enum
{
    EPMT_Wave = 0,
    EPMT_Whirl = 1,
    EPMT_Squeeze = 2,
};

// Collide types of SParticleInfo.
enum
{
    EPCT_None = 0,
    EPCT_Trace = 1,  // the host's trace
    EPCT_Plane = 2,
};

#pragma pack(push, 4)

struct SParticleMove
{
    int32_t mnType;  // EPMT_...
    SWaveForm mWave;
};

// The parameters of one kind of particle: a spray has them for its
// particles and for its sparks.
struct SParticleParams
{
    float mfYaw, mfYawVar;      // degrees
    float mfPitch, mfPitchVar;  // degrees
    float mfSpeed, mfSpeedVar;  // units per frame
    int32_t mnLife, mnLifeVar;  // frames
    float mStartColor[4];
    float mStartColorVar[4];
    float mEndColor[4];
    float mEndColorVar[4];
    float mForce[3];            // added to the velocity each frame
    int32_t mnDrawType;         // EPDT_...
    uint32_t mnFlags;
    SParticleMove mMoves[MAX_PART_MOVE_STAGES];
    int32_t mnNumMoves;
    float mDir[3], mDirVar[3];  // direction of the move stages
    float mfStartSize, mfStartSizeVar, mfEndSize, mfEndSizeVar;
    float mfSegmOffs;           // segment spacing, in particle sizes
    int32_t mnSegmsMax;
    int32_t mnStackSize;        // trail length, 0..MAX_PARTICLE_TRAIL
    float mfSqueeze;
};

struct SParticle
{
    SParticle* mpPrev;  // active list
    SParticle* mpNext;  // active list, or the free list
    float mBase[3];     // trail entry 0
    float mTrail[MAX_PARTICLE_TRAIL][3];  // earlier drawn positions; [1] the beam start
    float mPos[3];      // drawn: the base plus the move stages' offsets
    float mVelocity[3];
    float mMoveDir[3];
    int32_t mnLifeLeft;
    int32_t mnLife;
    float mColor[4];
    float mPrevColor[4];
    float mColorStep[4];
    int32_t mbSpark;
    float mfSize;
    float mfSizeStep;
};

// The parameter block of a spray, and its live state.
struct SParticleInfo
{
    SParticleParams mParticle;
    float mStartPos[3];       // object-relative
    float mStartPosVar[3];
    SParticle* mpActive;      // head of the live particles, or null
    int32_t mnMaxParticles;
    int32_t mnMaxSparks;      // particles x sparks per collision
    int32_t mnNumParticles;   // live
    int32_t mnNumSparks;      // live
    int32_t mnEmits;
    int32_t mnEmitsVar;
    int32_t mnCollide;        // EPCT_...
    float mPlaneAxis[3];
    float mPlaneOffs[3];
    SParticleParams mSpark;
    int32_t mnNumSparksPerHit;
    float mfLife;  // 0 endless; > 0 seconds after the spawn; < 0 at most mnMaxParticles in all
};

#pragma pack(pop)

class CREParticleSpray : public CRendElement
{
public:
    CREParticleSpray();
    ~CREParticleSpray();
    CREParticleSpray(const CREParticleSpray&) = delete;
    CREParticleSpray& operator=(const CREParticleSpray&) = delete;

    CRendElement* mfDestroy(unsigned int nFlags) override;                        // 0
    int mfDraw() override;                                                        // 1
    int mfCull(int nArg) override;                                                // 3
    CRendElement* mfCopy() override;                                              // 6
    int mfIsAlive(SEffector* pEffector, CCObject* pObject, float fTime) override;  // 8

    // Builds both pools from the capacities and links the free lists; 1.
    int mfAllocParticles();
    // One step of every live particle and the emission of the frame; runs
    // once per frame whatever the number of calls.
    void mfSimulate();
    void mfStepParticle(SParticle* p);
    void mfMoveParticle(SParticle* p, SParticleParams* pParams);
    // 1 when a particle of that kind was taken from its pool.
    int mfSpawnParticle(SParticleParams* pParams);

    // The page of the render status (printed bottom line first).
    static void mfPrintStatus();

    SParticleInfo mInfo = {};
    SParticle* mpFreeParticles = nullptr;
    SParticle* mpFreeSparks = nullptr;
    SParticle* mpParticles = nullptr;  // owned
    SParticle* mpSparks = nullptr;     // owned
    int mnLastFrame = 0;               // gFrameCounter of the last simulation
};

// Counters of the status page, reset at each frame start.
struct SParticleStats
{
    int mnSprays;     // drawn
    int mnOccluding;  // culled
    int mnParticles;  // drawn as quads
    int mnVerts;
    int mnIndices;
};

extern SParticleStats gParticleStats;

// Where the most recent collision of any spray happened: the sparks start
// there.
extern float gParticleImpact[3];

float ClampFloat(float fValue, float fMin, float fMax);
