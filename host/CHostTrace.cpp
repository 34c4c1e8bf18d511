// World traces of the host: segments against axis-aligned solid boxes and
// the level's open space.
#include <cstring>

#include "host/CHostImpl.h"

namespace
{
const float kZero[3] = {0.0f, 0.0f, 0.0f};

// A null source reads as the zero vector, so callers may leave out extents or corners.
void fCopy3(float* pTo, const float* pFrom)
{
    const float* p = pFrom ? pFrom : kZero;
    pTo[0] = p[0];
    pTo[1] = p[1];
    pTo[2] = p[2];
}

// Where the segment start + t (end - start), t in [0, 1], enters the box
// widened by the trace's extent, with the normal of the face it crosses; a
// start inside the box enters at 0 with a zero normal.
bool fSegmentEntersBox(const float* pStart, const float* pEnd, const SHostBox& Box,
                       const float* pMins, const float* pMaxs, float& fEnter, float* pNormal)
{
    // Each axis gives the range of t in which the segment lies between two faces. fFirst keeps the
    // latest entry and fLast the earliest exit; the box is hit where the ranges overlap.
    float fFirst = -1.0e30f;
    float fLast = 1.0e30f;
    int nAxis = -1;
    float fSign = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        // Widening the box by the moving extent reduces the trace to a point. A box from 100 to
        // 200 and an extent of -16 to 16 give 84 to 216; a move from 0 to 200 then enters at 84 /
        // 200 = 0.42.
        float fLow = Box.mMins[i] - pMaxs[i];
        float fHigh = Box.mMaxs[i] - pMins[i];
        float fDelta = pEnd[i] - pStart[i];
        // No movement on this axis, so dividing is impossible: the start either lies between the
        // faces, touching included, or the box is missed.
        if (fDelta == 0.0f)
        {
            if (pStart[i] < fLow || pStart[i] > fHigh)
                return false;
            continue;
        }
        float fNear = (fLow - pStart[i]) / fDelta;
        float fFar = (fHigh - pStart[i]) / fDelta;
        float fFaceSign = -1.0f;  // moving up an axis crosses its low face
        // Moving down an axis meets the high face first, so the two values swap and the normal
        // points up.
        if (fNear > fFar)
        {
            float fSwap = fNear;
            fNear = fFar;
            fFar = fSwap;
            fFaceSign = 1.0f;
        }
        // Strictly greater, so a segment that meets an edge exactly keeps the normal of the
        // earlier axis.
        if (fNear > fFirst)
        {
            fFirst = fNear;
            nAxis = i;
            fSign = fFaceSign;
        }
        if (fFar < fLast)
            fLast = fFar;
    }
    // Missed when the ranges do not overlap, the box lies behind the start, or it lies beyond the
    // end.
    if (fFirst > fLast || fLast < 0.0f || fFirst > 1.0f)
        return false;
    pNormal[0] = pNormal[1] = pNormal[2] = 0.0f;
    // A negative entry means the start is already inside. nAxis stays -1 when the segment has no
    // length. A start exactly on a face it moves into has entry 0 and keeps that face's normal.
    if (fFirst < 0.0f || nAxis < 0)
    {
        fEnter = 0.0f;
        return true;
    }
    fEnter = fFirst;
    pNormal[nAxis] = fSign;
    return true;
}

void fFillResult(STraceResult& Result, const float* pStart, const float* pEnd, float fFraction,
                 const float* pNormal, void* pSurface)
{
    memset(&Result, 0, sizeof(Result));
    Result.mfFraction = fFraction;
    for (int i = 0; i < 3; ++i)
    {
        // The end position follows from the fraction: from 10 to 110 with 0.25 gives 35.
        Result.mEndPos[i] = pStart[i] + fFraction * (pEnd[i] - pStart[i]);
        Result.mNormal[i] = pNormal[i];
    }
    Result.mpSurface = pSurface;
    Result.mnBone = -1;
}
}  // namespace

void CHost::mfAddSolidBox(const float* pMins, const float* pMaxs, uint32_t nSurfFlags,
                          const CCObject* pOwner)
{
    SHostSolid Solid = {};
    fCopy3(Solid.mBox.mMins, pMins);
    fCopy3(Solid.mBox.mMaxs, pMaxs);
    Solid.mSurface.mnSurfFlags = nSurfFlags;
    Solid.mpOwner = pOwner;
    mpImpl->mSolids.push_back(Solid);
}

void CHost::mfAddOpenBox(const float* pMins, const float* pMaxs, const uint32_t* pFaceFlags)
{
    float Mins[3], Maxs[3];
    fCopy3(Mins, pMins);
    fCopy3(Maxs, pMaxs);
    mpImpl->mOpenSpace.mfAdd(Mins, Maxs, pFaceFlags);
}

// Box handles and the recorded trace calls are kept.
void CHost::mfClearTraceWorld()
{
    mpImpl->mSolids.clear();
    mpImpl->mOpenSpace.mfClear();
}

const SHostBox* CHost::mfBox(int nHandle) const
{
    if (nHandle < 0 || nHandle >= static_cast<int>(mpImpl->mBoxHandles.size()))
        return nullptr;
    // Points into the vector, so a later mfBoxHandle that adds a box may invalidate it.
    return &mpImpl->mBoxHandles[static_cast<size_t>(nHandle)];
}

const THostVector<SHostTraceCall>& CHost::mfTraceCalls() const { return mpImpl->mTraceCalls; }

void CHost::mfClearTraceCalls() { mpImpl->mTraceCalls.clear(); }

int CHost::mfBoxHandle(const float* pMins, const float* pMaxs)
{
    SHostBox Box;
    fCopy3(Box.mMins, pMins);
    fCopy3(Box.mMaxs, pMaxs);
    THostVector<SHostBox>& Boxes = mpImpl->mBoxHandles;
    // The comparison is by bytes, so 0.0 and -0.0 make different boxes. Handles are indexes and
    // boxes are only appended here, so a handle once given keeps its meaning.
    for (size_t i = 0; i < Boxes.size(); ++i)
        if (memcmp(&Boxes[i], &Box, sizeof(Box)) == 0)
            return static_cast<int>(i);
    Boxes.push_back(Box);
    return static_cast<int>(Boxes.size() - 1);
}

// Records the call, then keeps the nearest hit among the solids and the edge of the open space.
// nMask is only recorded and filters nothing.
STraceResult* CHost::mfTrace(const float* pStart, const float* pMins, const float* pMaxs,
                             const float* pEnd, const CCObject* pSkip, int nMask)
{
    SHostTraceCall Call = {};
    Call.mbBoxTrace = false;
    fCopy3(Call.mStart, pStart);
    fCopy3(Call.mEnd, pEnd);
    fCopy3(Call.mMins, pMins);
    fCopy3(Call.mMaxs, pMaxs);
    Call.mpSkip = pSkip;
    Call.mnBox = -1;
    Call.mnMask = nMask;
    mpImpl->mTraceCalls.push_back(Call);

    float fBest = 1.0f;
    float BestNormal[3] = {0.0f, 0.0f, 0.0f};
    void* pBestSurface = nullptr;
    for (SHostSolid& Solid : mpImpl->mSolids)
    {
        // The null test matters: without it a null pSkip would skip every solid that has no owner.
        if (pSkip && Solid.mpOwner == pSkip)
            continue;
        float fEnter;
        float Normal[3];
        // fBest starts at 1, so the test for a missing surface is what lets a hit at exactly 1
        // count. Among equal hits the first solid wins.
        if (fSegmentEntersBox(Call.mStart, Call.mEnd, Solid.mBox, Call.mMins, Call.mMaxs, fEnter,
                              Normal) &&
            (fEnter < fBest || !pBestSurface))
        {
            fBest = fEnter;
            fCopy3(BestNormal, Normal);
            pBestSurface = &Solid.mSurface;
        }
    }
    float fExit;
    float ExitNormal[3];
    SHostSurface* pExitSurface;
    // With no open boxes the test is left out, because mfLeaves would otherwise report every start
    // as being in the solid. At an equal fraction the solid box keeps the hit.
    if (!mpImpl->mOpenSpace.mfEmpty() &&
        mpImpl->mOpenSpace.mfLeaves(Call.mStart, Call.mEnd, fExit, ExitNormal, pExitSurface) &&
        (fExit < fBest || !pBestSurface))
    {
        fBest = fExit;
        fCopy3(BestNormal, ExitNormal);
        pBestSurface = pExitSurface;
    }
    fFillResult(mpImpl->mTraceResult, Call.mStart, Call.mEnd, fBest, BestNormal, pBestSurface);
    // mfTrace and mfTraceBox share this one result, so the next trace of either kind overwrites
    // it.
    return &mpImpl->mTraceResult;
}

// Tests only the box behind the handle, ignoring solids and open space. An unknown handle gives a
// full fraction of 1. The surface is null even on a hit, so callers must judge by fraction and
// normal.
STraceResult* CHost::mfTraceBox(const float* pStart, const float* pEnd, const float* pMins,
                                const float* pMaxs, int nBox, int nMask)
{
    SHostTraceCall Call = {};
    Call.mbBoxTrace = true;
    fCopy3(Call.mStart, pStart);
    fCopy3(Call.mEnd, pEnd);
    fCopy3(Call.mMins, pMins);
    fCopy3(Call.mMaxs, pMaxs);
    Call.mnBox = nBox;
    Call.mnMask = nMask;
    mpImpl->mTraceCalls.push_back(Call);

    float fFraction = 1.0f;
    float Normal[3] = {0.0f, 0.0f, 0.0f};
    const SHostBox* pBox = mfBox(nBox);
    float fEnter;
    float HitNormal[3];
    if (pBox && fSegmentEntersBox(Call.mStart, Call.mEnd, *pBox, Call.mMins, Call.mMaxs, fEnter,
                                  HitNormal))
    {
        fFraction = fEnter;
        fCopy3(Normal, HitNormal);
    }
    fFillResult(mpImpl->mTraceResult, Call.mStart, Call.mEnd, fFraction, Normal, nullptr);
    return &mpImpl->mTraceResult;
}
