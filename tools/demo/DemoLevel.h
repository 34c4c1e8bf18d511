// The demo level: the world the demo Data tree holds (a grid of rooms joined
// by door tunnels, tools/world/LargeLevelWorld.h, with a sky, a fog room,
// light styles, patches, crates, a mirror wall and a lamp with a corona)
// and what the demo host needs to know to play it: the world and model
// names to load, where the models and effects stand, the sun, the camera
// path and the 2D overlay.
#pragma once

#include <vector>

#include "tools/world/LargeLevelWorld.h"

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
    const char* mszAction;  // the action it plays, looping
    int mnLastKey;          // from key 0 to this key
};

// A host object that carries an effector's client effect (a particle
// spray) at a point.
struct SDemoEffectPlacement
{
    const char* mszEffector;  // a world-effect effector
    float mOrigin[3];
};

struct SDemoLevel
{
    const char* mszWorld;  // registry name, under the worlds root
    std::vector<SDemoModelPlacement> mModels;
    std::vector<SDemoEffectPlacement> mEffects;
    // The sun object: the sun stands at the eye plus this offset along x
    // and y, 2000 units above the eye.
    float mSunOffset[2];
    // The path through the level: the camera moves from key to key at an
    // even pace over the frames of a run.
    std::vector<SDemoCameraKey> mCamera;
    const char* mszPicture;  // picture effector drawn in 2D
    int mPictureRect[4];     // x, y, width, height in a 640 x 480 screen
    const char* mszOverlay;  // text printed in 2D (%d: the frame number)
    int mnOverlayX;
    int mnOverlayY;
};

// The world of the level, as its writer built it.
const SLargeLevel& fDemoWorld();
const SDemoLevel& fDemoLevel();
