#include "host/demo/DemoCamera.h"

#include <algorithm>

SDemoCameraKey fDemoCameraAt(const std::vector<SDemoCameraKey>& Keys, int nFrame, int nFrames)
{
    SDemoCameraKey Pose = {};
    if (Keys.empty())
        return Pose;
    if (Keys.size() == 1 || nFrames < 2)
        return Keys.front();
    const float fAlong = float(std::clamp(nFrame, 0, nFrames - 1)) / float(nFrames - 1) * float(Keys.size() - 1);
    const size_t nKey = std::min(size_t(fAlong), Keys.size() - 2);
    const float f = fAlong - float(nKey);
    const SDemoCameraKey& A = Keys[nKey];
    const SDemoCameraKey& B = Keys[nKey + 1];
    for (int i = 0; i < 3; ++i)
    {
        Pose.mOrigin[i] = A.mOrigin[i] + (B.mOrigin[i] - A.mOrigin[i]) * f;
        Pose.mAngles[i] = A.mAngles[i] + (B.mAngles[i] - A.mAngles[i]) * f;
    }
    return Pose;
}
