// What the demo host needs to know of the level the demo Data tree holds:
// the world and model names to load, where the models stand, the camera
// path, and the 2D overlay.
#pragma once

#include <vector>

struct SDemoCameraKey
{
    float mOrigin[3];
    float mAngles[3];  // pitch, yaw, roll in degrees
};

struct SDemoModelPlacement
{
    const char* mszModel;  // registry name, under the models root
    float mOrigin[3];
    float mfYaw;  // degrees
};

struct SDemoLevel
{
    const char* mszWorld;  // registry name, under the worlds root
    std::vector<SDemoModelPlacement> mModels;
    // The path through the level: the camera moves from key to key at an
    // even pace over the frames of a run.
    std::vector<SDemoCameraKey> mCamera;
    const char* mszPicture;  // picture effector drawn in 2D
    int mPictureRect[4];     // x, y, width, height in a 640 x 480 screen
    const char* mszOverlay;  // text printed in 2D (%d: the frame number)
    int mnOverlayX;
    int mnOverlayY;
};

const SDemoLevel& fDemoLevel();
