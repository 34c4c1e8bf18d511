// Texture sequences while drawing: the frame due by the host clock (slot 51),
// by an object's age, and whether an object still has frames to play.
#include <climits>
#include <cmath>

#include "Core/HostRecords.h"
#include "RenderDll/Common/Render/BackendHooks.h"
#include "RenderDll/Common/Effectors/EffectorRecord.h"
#include "RenderDll/Common/Elements/RendElement.h"
#include "RenderDll/Common/Render/Render3D.h"

namespace
{
// truncate(fElapsed / fFrameTime), saturated to the int range (0 for NaN).
int fFrameNumber(float fElapsed, float fFrameTime)
{
    double fFrames = std::trunc(static_cast<double>(fElapsed) / fFrameTime);
    if (std::isnan(fFrames))
        return 0;
    if (fFrames >= INT_MAX)
        return INT_MAX;
    if (fFrames <= INT_MIN)
        return INT_MIN;
    return static_cast<int>(fFrames);
}

int fAddFrames(int nFrame, int nOffset)
{
    long long nSum = static_cast<long long>(nFrame) + nOffset;
    return nSum > INT_MAX ? INT_MAX : nSum < INT_MIN ? INT_MIN : static_cast<int>(nSum);
}

// The frame an object of that spawn time is at, the spawn time moved to
// fTime when it lies ahead; wrapped for a looping stage.
int fObjectFrame(const SEfTexture& Stage, float* pSpawnTime, float fTime, int nOffset)
{
    int nFrame = fAddFrames(fFrameNumber(fTime - *pSpawnTime, Stage.mfFrameTime), nOffset);
    if (nFrame < 0)
    {
        *pSpawnTime = fTime;
        nFrame = 0;
    }
    if (Stage.mnLoop)
        nFrame %= Stage.mnFrameCount;
    return nFrame;
}
}  // namespace

bool SEfTexture::mfIsAnimated() const
{
    return mfFrameTime != 0.0f && mpFirstFrame && mnFrameCount > 0;
}

STexPic* SEfTexture::mfFrameAt(int nFrame) const
{
    if (nFrame < 0 || nFrame >= mnFrameCount)
        return nullptr;
    STexPic* pFrame = mpFirstFrame;
    for (int i = 0; i < nFrame && pFrame; ++i)
        pFrame = *fBackendNextFrame(pFrame);
    return pFrame;
}

void SEfTexture::mfStepFrame(CCObject* pObject, int nOffset)
{
    if (!mfIsAnimated() || !pObject)
        return;
    int nFrame = fObjectFrame(*this, &pObject->mfSpawnTime, gTime, nOffset);
    STexPic* pFrame = mfFrameAt(nFrame);
    if (!pFrame)
        pObject->mnFinished = 1;
    mpTexture = pFrame;
}

int SEffector::mfIsAlive(CCObject* pObject, float fTime)
{
    if (mpClientEffect)
        return mpClientEffect->mfIsAlive(this, pObject, fTime);
    if (!pObject)
        return 1;
    for (SEfLayer& Layer : mLayers)
    {
        if (!Layer.mnInUse)
            break;
        for (SEfTexture& Stage : Layer.mStages)
        {
            if (!Stage.mfIsAnimated())
                continue;
            int nFrame = fObjectFrame(Stage, &pObject->mfSpawnTime, fTime, 0);
            if (!Stage.mfFrameAt(nFrame))
                return 0;
        }
    }
    return 1;
}

int CRender3D::mfSetAnimTexture(SEfTexture* pStage, int nFormat, int nUnit)
{
    if (!pStage)
        return 0;
    if (pStage->mfIsAnimated())
    {
        int nFrame = fFrameNumber(gTime, pStage->mfFrameTime) % pStage->mnFrameCount;
        // A negative frame walks no link: the first frame.
        if (STexPic* pFrame = pStage->mfFrameAt(nFrame < 0 ? 0 : nFrame))
            pStage->mpTexture = pFrame;
    }
    return pStage->mfBindTexture(nFormat, nUnit);
}
