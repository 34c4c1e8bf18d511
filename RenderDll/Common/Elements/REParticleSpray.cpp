// Particle sprays: pools, copies, emission and the life of each particle.
#include "RenderDll/Common/Elements/REParticleSpray.h"

#include <cmath>
#include <cstring>

#include "Core/Guard.h"
#include "Core/HostRecords.h"
#include "Core/HostTable.h"
#include "Geometry/MathLib.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "RenderDll/Common/Render/RenderBuffer.h"
#include "platform/crt/Crt.h"

// Runs a spray's particles from birth to reuse. mfAllocParticles builds two pools, and
// mfSpawnParticle moves slots from a free list to the head of the active list, which both kinds
// share. Once per frame mfSimulate steps the live particles and then emits new ones.
// mfStepParticle moves a particle, tests it for a collision that may throw sparks, and returns it
// to its pool one step after its life reaches zero. The current render object supplies the world
// origin, and gParticleImpact carries the hit point from the collision to the sparks.
SParticleStats gParticleStats = {};
float gParticleImpact[3] = {};

namespace
{
// Spread of one random draw: -1 .. 1.
float fRandom() { return float(fCrtRand() - 16383) * 6.103888e-5f; }

// Takes a random draw even when the variance is 0, so the order of calls decides which draw each
// value gets.
float fVary(float fValue, float fVariance) { return fValue + fRandom() * fVariance; }

// Links n particles in array order into a free list.
SParticle* fLinkPool(SParticle* pPool, int n)
{
    // Only mpNext is set here; the other fields of a slot hold nothing usable until
    // mfSpawnParticle fills them.
    for (int i = 0; i < n; ++i)
        pPool[i].mpNext = i + 1 < n ? &pPool[i + 1] : nullptr;
    return n > 0 ? pPool : nullptr;
}

SParticle* fNewPool(int n) { return n > 0 ? new SParticle[n] : nullptr; }

void fCopy3(float* pOut, const float* pIn) { memcpy(pOut, pIn, 3 * sizeof(float)); }

// Trail entry k; entry 0 is the base position.
float* fTrail(SParticle* p, int k) { return k == 0 ? p->mBase : p->mTrail[k - 1]; }

constexpr int TRACE_MASK = 0x119;
// A trace that gets this far along the step or further counts as having hit nothing.
constexpr float TRACE_HIT_FRACTION = 0.99f;
// Distance in front of the plane at which a particle stops.
constexpr float PLANE_STANDOFF = 0.1f;
}  // namespace

float ClampFloat(float fValue, float fMin, float fMax)
{
    if (fValue < fMin)
        return fMin;
    if (fValue > fMax)
        return fMax;
    return fValue;
}

// Positions are relative to the object, which is why the collision test and mfCull add its origin
// before working in the world.
CREParticleSpray::CREParticleSpray()
{
    mnType = ERE_ParticleSpray;
    mnFlags = FRE_OBJECTSPACE;
}

CREParticleSpray::~CREParticleSpray()
{
    // The active and free lists only point into these two arrays, so freeing the arrays ends every
    // particle.
    delete[] mpParticles;
    delete[] mpSparks;
}

CRendElement* CREParticleSpray::mfDestroy(unsigned int nFlags) { return fElementDestroy(this, nFlags); }

// The spark capacity is derived, so both factors must be set beforehand: 100 particles with 4
// sparks per hit give 400 sparks. The pool pointers are overwritten without a release, so call it
// on a spray that has no pools yet.
int CREParticleSpray::mfAllocParticles()
{
    GUARDED_BEGIN
    mInfo.mnMaxSparks = mInfo.mnMaxParticles * mInfo.mnNumSparksPerHit;
    mpParticles = fNewPool(mInfo.mnMaxParticles);
    mpFreeParticles = mpParticles ? fLinkPool(mpParticles, mInfo.mnMaxParticles) : nullptr;
    mpSparks = fNewPool(mInfo.mnMaxSparks);
    mpFreeSparks = mpSparks ? fLinkPool(mpSparks, mInfo.mnMaxSparks) : nullptr;
    return 1;
    GUARDED_END("CREParticleSpray::mfAllocParticles")
}

CRendElement* CREParticleSpray::mfCopy()
{
    GUARDED_BEGIN
    auto* pCopy = new CREParticleSpray();
    if (!pCopy)
        return nullptr;
    pCopy->mnFlags = mnFlags;
    pCopy->mInfo = mInfo;
    // The copied list head and counts describe particles in the source's pools. They are cleared
    // so that the copy starts empty and never links into memory it does not own.
    pCopy->mInfo.mpActive = nullptr;
    pCopy->mInfo.mnNumParticles = pCopy->mInfo.mnNumSparks = 0;
    pCopy->mfAllocParticles();
    return pCopy;
    GUARDED_END("CREParticleSpray::mfCopy")
}

int CREParticleSpray::mfIsAlive(SEffector*, CCObject* pObject, float)
{
    // An object whose particles have been counted stays alive only while the active list has
    // entries. The count is raised in mfSimulate for sprays with a negative mfLife.
    return !pObject || pObject->mnParticleCount == 0 || mInfo.mpActive != nullptr;
}

void CREParticleSpray::mfSimulate()
{
    GUARDED_BEGIN
    if (mnLastFrame == gFrameCounter)
        return;
    // Cull may ask for the simulation several times in a frame; the stamp keeps particles from
    // ageing more than once.
    mnLastFrame = gFrameCounter;
    for (SParticle* p = mInfo.mpActive; p;)
    {
        // The successor is read first because the step may free p, which points its mpNext into
        // the free list. Sparks born during the walk go to the head and so are not stepped until
        // the next frame.
        SParticle* pNext = p->mpNext;
        mfStepParticle(p);
        p = pNext;
    }
    // The variation is cut to whole particles: mnEmits 5 with mnEmitsVar 3 gives 2 to 8.
    int n = int(std::trunc(fRandom() * float(mInfo.mnEmitsVar))) + mInfo.mnEmits;
    if (mInfo.mfLife < 0.0f && gRBCurObject)
    {
        const int c = gRBCurObject->mnParticleCount;
        // The object's total is held to mnMaxParticles: with a limit of 100, a count of 95 and 10
        // wanted, 5 are emitted and the count becomes 100.
        if (c + n >= mInfo.mnMaxParticles)
        {
            gRBCurObject->mnParticleCount = mInfo.mnMaxParticles;
            n = mInfo.mnMaxParticles - c;
        }
        else
        {
            gRBCurObject->mnParticleCount = c + n;
        }
    }
    for (int i = 0; i < n; ++i)
        mfSpawnParticle(&mInfo.mParticle);
    GUARDED_END("CREParticleSpray::mfSimulate")
}

namespace
{
// The beam's source: 5 forward, 2 right and 4 down of the source object in
// the axes of the view.
void fBeamSource(const CCObject* pObject, float* pOut)
{
    if (!pObject->mpParticleSource)
    {
        fCopy3(pOut, pObject->mSourcePoint);
        return;
    }
    float Forward[3], Right[3], Up[3];
    AnglesToAxes(gViewDef.mAngles, Forward, Right, Up);
    const float* pFrom = pObject->mpParticleSource->mOrigin;
    for (int a = 0; a < 3; ++a)
        pOut[a] = pFrom[a] + 5.0f * Forward[a] + 2.0f * Right[a] - 4.0f * Up[a];
}
}  // namespace

// The address of pParams selects the kind, so pass mInfo.mSpark or mInfo.mParticle itself; a copy
// of the spark block would be taken for a particle. Returns 0 when that kind's pool is used up.
int CREParticleSpray::mfSpawnParticle(SParticleParams* pParams)
{
    GUARDED_BEGIN
    const bool bSpark = pParams == &mInfo.mSpark;
    SParticle*& rFree = bSpark ? mpFreeSparks : mpFreeParticles;
    int& rLive = bSpark ? mInfo.mnNumSparks : mInfo.mnNumParticles;
    if (!rFree || rLive >= (bSpark ? mInfo.mnMaxSparks : mInfo.mnMaxParticles))
        return 0;
    const SParticleParams& P = *pParams;

    SParticle* p = rFree;
    rFree = p->mpNext;
    // The particle becomes the head of the active list, and a null mpPrev is how the unlinking in
    // mfStepParticle recognises the head.
    p->mpPrev = nullptr;
    p->mpNext = mInfo.mpActive;
    if (mInfo.mpActive)
        mInfo.mpActive->mpPrev = p;
    mInfo.mpActive = p;
    p->mbSpark = bSpark ? 1 : 0;

    if (P.mnDrawType == EPDT_Beam)
    {
        if (gRBCurObject)
        {
            fCopy3(p->mBase, gRBCurObject->mOrigin);
            fBeamSource(gRBCurObject, fTrail(p, 1));
        }
        fCopy3(p->mPos, p->mBase);
    }
    else
    {
        // Sparks start at the last impact, so the caller must store gParticleImpact before
        // spawning them.
        if (bSpark)
            fCopy3(p->mBase, gParticleImpact);
        else
            for (int a = 0; a < 3; ++a)
                p->mBase[a] = fVary(mInfo.mStartPos[a], mInfo.mStartPosVar[a]);
        fCopy3(p->mPos, p->mBase);
        // The whole trail starts at the birth position; otherwise it would stretch back to where
        // the slot's previous particle died.
        for (int k = 1; k <= P.mnStackSize; ++k)
            fCopy3(fTrail(p, k), p->mBase);
        float Angles[3];
        const float fYaw = fVary(P.mfYaw, P.mfYawVar);
        Angles[0] = -fVary(P.mfPitch, P.mfPitchVar);
        Angles[1] = fYaw;
        Angles[2] = 0.0f;
        // The forward axis goes straight into the velocity, which the drawn speed scales below.
        AnglesToAxes(Angles, p->mVelocity, nullptr, nullptr);
    }
    for (int a = 0; a < 3; ++a)
        p->mMoveDir[a] = fVary(P.mDir[a], P.mDirVar[a]);
    const float fSpeed = fVary(P.mfSpeed, P.mfSpeedVar);
    for (float& v : p->mVelocity)
        v *= fSpeed;

    // Four draws each, alpha first.
    float Start[4], End[4];
    for (int c = 3; c >= 0; --c)
        Start[c] = ClampFloat(fVary(P.mStartColor[c], P.mStartColorVar[c]), 0.0f, 1.0f);
    for (int c = 3; c >= 0; --c)
        End[c] = ClampFloat(fVary(P.mEndColor[c], P.mEndColorVar[c]), 0.0f, 1.0f);

    int nLife = int(std::trunc(fRandom() * float(P.mnLifeVar))) + P.mnLife;
    // A particle without life left is freed at its first step.
    if (nLife < 0)
        nLife = 0;
    p->mnLife = p->mnLifeLeft = nLife;
    // Keeps the divisions below valid for a life of 0.
    const float fSteps = nLife > 0 ? float(nLife) : 1.0f;
    for (int c = 0; c < 4; ++c)
    {
        p->mColor[c] = p->mPrevColor[c] = Start[c];
        // Equal steps reach the end colour on the last frame: from 1 to 0 over 20 frames is -0.05
        // per frame.
        p->mColorStep[c] = (End[c] - Start[c]) / fSteps;
    }
    p->mfSize = fVary(P.mfStartSize, P.mfStartSizeVar);
    p->mfSizeStep = (fVary(P.mfEndSize, P.mfEndSizeVar) - p->mfSize) / fSteps;
    ++rLive;
    return 1;
    GUARDED_END("CREParticleSpray::mfSpawnParticle")
}

void CREParticleSpray::mfMoveParticle(SParticle* p, SParticleParams* pParams)
{
    const SParticleParams& P = *pParams;
    if (P.mnDrawType != EPDT_Beam)
    {
        // Shifts from the oldest entry down so that none is overwritten before it is copied: with
        // a trail of 3, entry 2 goes to 3, then 1 to 2.
        for (int k = P.mnStackSize - 1; k >= 1; --k)
            fCopy3(fTrail(p, k + 1), fTrail(p, k));
        // Written even for a trail length of 0, because the collision test takes entry 1 as the
        // start of the step.
        fCopy3(fTrail(p, 1), p->mPos);
        for (int a = 0; a < 3; ++a)
            p->mBase[a] += p->mVelocity[a];
        // The drawn position restarts from the base, so the offsets of the move stages do not add
        // up from frame to frame.
        fCopy3(p->mPos, p->mBase);
    }
    else if (gRBCurObject && gRBCurObject->mpParticleSource)
    {
        fBeamSource(gRBCurObject, fTrail(p, 1));
    }
    for (int s = 0; s < P.mnNumMoves; ++s)
    {
        SParticleMove Move = P.mMoves[s];
        // Stages work in order on the same position, so a whirl also turns the offset of a wave
        // before it.
        switch (Move.mnType)
        {
        case EPMT_Wave:
        {
            const float w = EvalWaveForm(&Move.mWave);
            for (int a = 0; a < 3; ++a)
                p->mPos[a] += w * p->mMoveDir[a];
            break;
        }
        case EPMT_Whirl:
        {
            float Out[3];
            RotateAroundAxis(Out, p->mMoveDir, p->mPos, EvalWaveForm(&Move.mWave));
            fCopy3(p->mPos, Out);
            break;
        }
        case EPMT_Squeeze:
        {
            // The divisor cannot be 0: mfStepParticle moves only particles with life left, and
            // mnLife is at least as large.
            const float w =
                EvalWaveForm2(&Move.mWave, float(p->mnLifeLeft) / float(p->mnLife));
            p->mPos[0] *= w;
            p->mPos[1] *= w;
            break;
        }
        }
    }
    if (P.mfSqueeze != 0.0f)
    {
        // Draws x and y towards the axis with age: 10 of 40 frames left and a squeeze of 2 give a
        // factor of 0.5.
        const float f = float(p->mnLifeLeft) / float(p->mnLife) * P.mfSqueeze;
        p->mPos[0] *= f;
        p->mPos[1] *= f;
    }
    // Added after the move, so the force first shows in the next step.
    for (int a = 0; a < 3; ++a)
        p->mVelocity[a] += P.mForce[a];
    for (int c = 0; c < 4; ++c)
    {
        p->mPrevColor[c] = p->mColor[c];
        p->mColor[c] += p->mColorStep[c];
    }
    p->mfSize += p->mfSizeStep;
    --p->mnLifeLeft;
}

void CREParticleSpray::mfStepParticle(SParticle* p)
{
    GUARDED_BEGIN
    if (p->mnLifeLeft > 0)
    {
        mfMoveParticle(p, p->mbSpark ? &mInfo.mSpark : &mInfo.mParticle);
        // Sparks do not collide, so a hit cannot set off a chain of further sparks.
        if (p->mbSpark || mInfo.mnCollide == EPCT_None || !gRBCurObject)
            return;
        const float* o = gRBCurObject->mOrigin;
        float* pFrom = fTrail(p, 1);
        float Prev[3], Cur[3];
        for (int a = 0; a < 3; ++a)
        {
            Prev[a] = pFrom[a] + o[a];
            Cur[a] = p->mPos[a] + o[a];
        }
        float t = 1.0f;
        bool bCut = true;
        if (mInfo.mnCollide == EPCT_Plane)
        {
            const float* n = mInfo.mPlaneAxis;
            const float fPlane = (o[0] + mInfo.mPlaneOffs[0]) * n[0] +
                                 (o[1] + mInfo.mPlaneOffs[1]) * n[1] +
                                 (o[2] + mInfo.mPlaneOffs[2]) * n[2];
            const float d0 = Prev[0] * n[0] + Prev[1] * n[1] + Prev[2] * n[2] - fPlane;
            const float d1 = Cur[0] * n[0] + Cur[1] * n[1] + Cur[2] * n[2] - fPlane;
            // Only a crossing from the front of the plane to its back is a hit.
            if (!(d0 >= 0.0f && d1 <= 0.0f))
                return;
            bCut = d0 != d1;
            // Stops the particle PLANE_STANDOFF in front: from distance 2 to -2, t is 1.9 / 4 =
            // 0.475, which leaves 0.1. Equal distances mean both are 0, and the position is then
            // kept.
            if (bCut)
                t = (d0 - PLANE_STANDOFF) / (d0 - d1);
        }
        else
        {
            // A host without a trace service: nothing is hit.
            if (!gHost.mpfTrace)
                return;
            STraceResult Trace = {};
            const float Zero[3] = {};
            // The host answers with a record of its choice, not always the one handed in.
            const STraceResult* pTrace = gHost.mpfTrace(&Trace, Prev, Zero, Zero, Cur, gRBCurObject, TRACE_MASK);
            if (!pTrace)
                pTrace = &Trace;
            if (!(pTrace->mfFraction < TRACE_HIT_FRACTION))
                return;
            t = pTrace->mfFraction;
        }
        if (bCut)
            for (int a = 0; a < 3; ++a)
                p->mPos[a] = pFrom[a] + (p->mPos[a] - pFrom[a]) * t;
        // The particle stays listed at the point of impact for this frame; its next step unlinks
        // it.
        p->mnLifeLeft = 0;
        fCopy3(gParticleImpact, p->mPos);
        for (int i = 0; i < mInfo.mnNumSparksPerHit; ++i)
            mfSpawnParticle(&mInfo.mSpark);
        return;
    }
    if (p->mnLifeLeft < 0)
        return;
    // Reached with a life of exactly 0: the particle leaves the active list and its slot goes back
    // to the pool of its kind.
    if (p->mpPrev)
        p->mpPrev->mpNext = p->mpNext;
    else
        mInfo.mpActive = p->mpNext;
    if (p->mpNext)
        p->mpNext->mpPrev = p->mpPrev;
    SParticle*& rFree = p->mbSpark ? mpFreeSparks : mpFreeParticles;
    p->mpPrev = nullptr;
    p->mpNext = rFree;
    rFree = p;
    --(p->mbSpark ? mInfo.mnNumSparks : mInfo.mnNumParticles);
    GUARDED_END("CREParticleSpray::mfStepParticle")
}
