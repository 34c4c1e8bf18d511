#include "host/CHostOpenSpace.h"

#include <cstring>

namespace
{
// Two boxes join where one's exit and the next one's entry lie this close
// along the segment (the same plane reached by the same division).
constexpr float JOIN_EPSILON = 1.0e-6f;

// The part [mfIn, mfOut] of the segment's line inside a closed box, and the
// side it leaves through at mfOut.
struct SSpan
{
    float mfIn;
    float mfOut;
    int mnExitFace;  // HOST_FACE_..., -1 when the segment has no length
};

bool fSpanInBox(const float* pStart, const float* pEnd, const SHostBox& Box, SSpan& Span)
{
    Span.mfIn = -1.0e30f;
    Span.mfOut = 1.0e30f;
    Span.mnExitFace = -1;
    for (int a = 0; a < 3; ++a)
    {
        const float fDelta = pEnd[a] - pStart[a];
        if (fDelta == 0.0f)
        {
            if (pStart[a] < Box.mMins[a] || pStart[a] > Box.mMaxs[a])
                return false;
            continue;
        }
        float fLow = (Box.mMins[a] - pStart[a]) / fDelta;
        float fHigh = (Box.mMaxs[a] - pStart[a]) / fDelta;
        int nExitFace = 2 * a + 1;  // moving up an axis leaves through its max side
        if (fDelta < 0.0f)
        {
            const float fSwap = fLow;
            fLow = fHigh;
            fHigh = fSwap;
            nExitFace = 2 * a;
        }
        if (fLow > Span.mfIn)
            Span.mfIn = fLow;
        if (fHigh < Span.mfOut)
        {
            Span.mfOut = fHigh;
            Span.mnExitFace = nExitFace;
        }
    }
    return Span.mfIn <= Span.mfOut;
}
}  // namespace

void CHostOpenSpace::mfAdd(const float* pMins, const float* pMaxs, const uint32_t* pFaceFlags)
{
    SHostOpenBox Open;
    std::memset(&Open, 0, sizeof(Open));
    for (int a = 0; a < 3; ++a)
    {
        Open.mBox.mMins[a] = pMins[a];
        Open.mBox.mMaxs[a] = pMaxs[a];
    }
    for (int n = 0; n < HOST_FACES; ++n)
        Open.mFaces[n].mnSurfFlags = pFaceFlags ? pFaceFlags[n] : 0;
    mBoxes.push_back(Open);
}

bool CHostOpenSpace::mfLeaves(const float* pStart, const float* pEnd, float& fExit, float* pNormal,
                              SHostSurface*& pSurface)
{
    pNormal[0] = pNormal[1] = pNormal[2] = 0.0f;
    // From the boxes that hold the point reached so far, go on to the
    // farthest exit among them, until none takes the segment further.
    float fAt = 0.0f;
    SHostOpenBox* pLast = nullptr;
    int nLastFace = -1;
    for (;;)
    {
        SHostOpenBox* pNext = nullptr;
        SSpan Next = {};
        for (SHostOpenBox& Open : mBoxes)
        {
            SSpan Span;
            if (!fSpanInBox(pStart, pEnd, Open.mBox, Span) || Span.mfIn > fAt + JOIN_EPSILON || Span.mfOut < fAt)
                continue;
            if (!pNext || Span.mfOut > Next.mfOut)
            {
                pNext = &Open;
                Next = Span;
            }
        }
        if (!pNext || (pLast && Next.mfOut <= fAt))
            break;
        pLast = pNext;
        nLastFace = Next.mnExitFace;  // a side: a segment of no length never leaves a box it is in
        fAt = Next.mfOut;
        if (fAt >= 1.0f)
            return false;
    }
    if (!pLast)
    {
        fExit = 0.0f;
        pSurface = &mSolid;
        return true;
    }
    fExit = fAt;
    pNormal[nLastFace / 2] = (nLastFace & 1) ? -1.0f : 1.0f;
    pSurface = &pLast->mFaces[nLastFace];
    return true;
}
