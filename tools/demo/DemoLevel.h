// The demo level: the world the demo Data tree holds (a grid of rooms joined
// by door tunnels, tools/world/LargeLevelWorld.h, with a sky, a fog room,
// light styles, patches, crates, a mirror wall and a lamp with a corona)
// and what the demo host needs to know to play it: the world and model
// names to load, where the models and effects stand, the sun, the camera
// path and the 2D overlay.
#pragma once

#include <vector>

#include "tools/world/LargeLevelWorld.h"

// Where the camera is at a frame of the path (numbered from 1); between
// two keys it moves at an even pace, two keys of one pose hold it still.
struct SDemoCameraKey
{
    int mnFrame;
    float mOrigin[3];
    float mAngles[3];  // pitch (positive looks down), yaw, roll in degrees
};

// How the demo proves that a named capture shows its feature: the capture's
// region must differ from the same region of another picture of the same
// pose.
enum EDemoProof
{
    eDemoProofVariable,   // the frame drawn again with the console variable mszWhat set to mszValue
    eDemoProofNoObjects,  // the frame drawn again without the host objects tagged mszWhat
    eDemoProofNo2D,       // the frame drawn again without the host's 2D drawing
    eDemoProofMotion,     // a later frame (mnLaterFrame) of the same pose
};

// A named capture: build/demo/<driver>/<mszName>.png.
struct SDemoShot
{
    const char* mszName;
    const char* mszShows;  // what it shows, in words
    int mnFrame;           // from 1
    int mRegion[4];        // where the feature stands: x, y, width, height in a 640 x 480 screen
    EDemoProof meProof;
    const char* mszWhat;
    const char* mszValue;
    int mnLaterFrame;  // of a motion proof, or of the second proof of a moving feature
    // A moving feature: besides its proof, the region must differ from the
    // same region of a later frame (mnLaterFrame) of the same pose.
    bool mbMoves;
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

// A world submodel ("*1", "*2"...) placed as a host object; a portal
// camera gives its portal surfaces the view from the camera's place.
struct SDemoBrushPlacement
{
    const char* mszModel;
    bool mbPortalCamera;
    float mCameraOrigin[3];
    float mCameraAngles[3];  // pitch (positive looks down), yaw, roll in degrees
};

struct SDemoLevel
{
    const char* mszWorld;  // registry name, under the worlds root
    std::vector<SDemoModelPlacement> mModels;
    std::vector<SDemoEffectPlacement> mEffects;
    // The sun object: the sun stands at the eye plus this offset along x
    // and y, 2000 units above the eye.
    float mSunOffset[2];
    // The path through the level, key frames in order; the last key's frame
    // is the length of a run.
    std::vector<SDemoCameraKey> mCamera;
    std::vector<SDemoShot> mShots;  // in frame order
    // The world's inline submodels the host places as objects, where the
    // world's own submodel record puts them.
    std::vector<SDemoBrushPlacement> mBrushModels;
    const char* mszPicture;  // picture effector drawn in 2D
    int mPictureRect[4];     // x, y, width, height in a 640 x 480 screen
    const char* mszOverlay;  // text printed in 2D (%d: the frame number)
    int mnOverlayX;
    int mnOverlayY;
};

// The world of the level, as its writer built it.
const SLargeLevel& fDemoWorld();
const SDemoLevel& fDemoLevel();
