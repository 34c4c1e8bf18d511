// One run of the demo with one driver: loads the library, calls its export
// with the host's table, opens the renderer in a window, loads the level's
// world and models through slot 20, plays the camera path frame by frame as
// a host does (lock, view set-up, render frame, 2D, unlock), captures every
// n-th frame through the screen read, closes, deletes the renderer and
// unloads the library; measures each frame on the way.
#pragma once

#include <utility>

#include "host/CHost.h"
#include "host/demo/DemoImage.h"
#include "tools/demo/DemoLevel.h"

struct SDemoOptions
{
    int mnFrames = 0;  // 0: the whole camera path
    int mnWidth = 640;
    int mnHeight = 480;
    // The window's colour depth asked of each driver (vid_colordepth): 8 bits
    // a channel, what Wine's 24-bit X screen gives whatever is asked, so that
    // Miraxel over Mesa draws into the same kind of buffer as under Wine
    // rather than into a 565 one.
    int mnColorDepth = 32;
    int mnCaptureEvery = 10;  // frames 10, 20, ... (numbered from 1)
    float mfFrameSeconds = 1.0f / 30.0f;  // host time between frames
    // Console variables ("name=value") set once the driver's export has
    // registered its variables, before the open.
    THostVector<const char*> mSettings;
};

struct SDemoCapture
{
    int mnFrame;  // from 1
    SDemoImage mImage;
    int mnColours;  // distinct colours, counted up to DEMO_ENOUGH_COLOURS
};

// A named capture and its proof: the difference of its region from the
// other picture of the proof (drawn without the feature, or later).
struct SDemoShotResult
{
    const SDemoShot* mpShot;
    bool mbCaptured = false;
    SDemoImage mImage;
    bool mbCompared = false;  // the other picture was drawn and read
    SDemoDiff mProof = {{0.0, 0.0, 0.0}, 0.0};
    // Of a moving feature (SDemoShot::mbMoves): against its later frame.
    bool mbMotionCompared = false;
    SDemoDiff mMotionProof = {{0.0, 0.0, 0.0}, 0.0};
    bool mbProven = false;  // by its proof and, for a moving feature, by its motion
};

// A region shows its feature when its mean difference, over the three
// channels, reaches this, or when this share of its pixels differs much.
constexpr double DEMO_PROOF_MEAN = 2.0;
constexpr double DEMO_PROOF_MUCH_SHARE = 0.01;
bool fDemoShotProven(const SDemoDiff& Diff);
// A named capture's proofs all hold: its own and, for a moving feature,
// the one against its later frame.
bool fDemoShotResultProven(const SDemoShotResult& Shot);

// A frame shows the level when it has more distinct colours than this.
constexpr int DEMO_BLANK_COLOURS = 16;
constexpr int DEMO_ENOUGH_COLOURS = 4096;

struct SDemoDriverResult
{
    THostString mName;   // the driver's plug-in name and this host's build
    THostString mError;  // why the run stopped early; empty when it did not
    int mnRenderType = 0;
    bool mbOpened = false;
    bool mbWorldLoaded = false;
    int mnModelsAsked = 0;
    int mnModelsLoaded = 0;
    int mnFramesAsked = 0;
    int mnFramesDrawn = 0;  // frames whose lock began a scene
    THostVector<double> mDriverWallMs;  // per frame drawn: wall time inside the driver's slots
    THostVector<double> mDriverCpuMs;   // per frame drawn: CPU time inside the driver's slots
    THostVector<double> mFrameMs;      // per frame drawn: wall time of the whole frame
    THostVector<double> mAllocations;  // per frame drawn: blocks the driver allocated
    THostVector<SDemoCapture> mCaptures;
    THostVector<SDemoShotResult> mShots;  // the level's that the frames played reach, in order
    // The distinct texts of the fatal reports and how often each came.
    THostVector<std::pair<THostString, int>> mFatalTexts;
    int mnFatalReports = 0;
    int mnLiveBlocks = 0;                // allocated by the run and live after the unload
    int mnInvalidFrees = 0;              // frees of blocks that were not live, during the run
    // The host allocator's requests (CHostAllocator::mfRequestCount) the run
    // had made by the end of each step: the construction, the open, the
    // level's load, the frames, and the close with the unload.
    int mnRequestsConstructed = 0;
    int mnRequestsOpened = 0;
    int mnRequestsLoaded = 0;
    int mnRequestsPlayed = 0;
    int mnRequests = 0;
};

// The directory name of a driver's pictures: "Miraxel.linux32" for
// "build/.../libMiraxel.so" in the linux32 build, "Corvane.win32" for
// "Corvane.dll" in the win32 build.
THostString fDemoDriverName(const char* szLibrary);

// Runs the demo with the host as it is (its data root set, current). The
// host's console keeps what the driver printed. While the level plays the
// host's traces hold it (host/demo/DemoTraceWorld.h); after the run they
// hold nothing.
SDemoDriverResult fRunDemoDriver(CHost& Host, const char* szLibrary, const SDemoLevel& Level,
                                 const SDemoOptions& Options);

// True when the run counts as a success: opened, every frame drawn, no
// fatal report, every capture more than a blank, every named capture of
// the frames played taken and proven, nothing live, no invalid free.
bool fDemoRunPassed(const SDemoDriverResult& Result);
