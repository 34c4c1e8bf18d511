/*
 * Finds the pair of keys around a frame and blends origin and angles linearly; the keys must be in
 * ascending frame order.
 */
#include "host/demo/DemoCamera.h"

SDemoCameraKey fDemoCameraAt(const std::vector<SDemoCameraKey>& Keys, int nFrame)
{
    SDemoCameraKey Pose = {};
    if (Keys.empty())
        return Pose;
    if (nFrame <= Keys.front().mnFrame)
        Pose = Keys.front();
    else if (nFrame >= Keys.back().mnFrame)
        Pose = Keys.back();
    else
    {
        size_t nKey = 0;
        // Stops in range because the last key lies beyond nFrame.
        while (Keys[nKey + 1].mnFrame <= nFrame)
            ++nKey;
        const SDemoCameraKey& A = Keys[nKey];
        const SDemoCameraKey& B = Keys[nKey + 1];
        // Between keys at 10 and 30, frame 15 gives 0.25.
        const float f = float(nFrame - A.mnFrame) / float(B.mnFrame - A.mnFrame);
        for (int i = 0; i < 3; ++i)
        {
            Pose.mOrigin[i] = A.mOrigin[i] + (B.mOrigin[i] - A.mOrigin[i]) * f;
            Pose.mAngles[i] = A.mAngles[i] + (B.mAngles[i] - A.mAngles[i]) * f;
        }
    }
    Pose.mnFrame = nFrame;
    return Pose;
}
