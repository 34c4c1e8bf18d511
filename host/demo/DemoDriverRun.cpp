/*
 * Loads a driver, plays the demo level through its virtual slots and records timings, allocations,
 * pictures and proofs. fRunDemoDriver takes baselines of the host's counters, sets the variables,
 * constructs and opens the renderer, and hands it to CDemoRun. That loads the models and then,
 * frame by frame, builds a view, draws it and captures what the level asks for. A shot is proven
 * by drawing its frame again without the feature, or by comparing it with a later frame. After
 * close, destroy and unload the counters are read again, and fDemoRunPassed judges the result.
 */
#include "host/demo/DemoDriverRun.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "Core/HostRecords.h"
#include "host/DriverLoader.h"
#include "host/demo/DemoCamera.h"
#include "host/demo/DemoClock.h"
#include "host/demo/DemoObjects.h"
#include "host/demo/DemoSlots.h"
#include "host/demo/DemoTraceWorld.h"

namespace
{
#if defined(_WIN32)
// Ends the driver's name, as in "Miraxel.win32", so that runs of the two builds stay apart.
constexpr const char* DEMO_BUILD = "win32";
#else
constexpr const char* DEMO_BUILD = "linux32";
#endif

constexpr float DEMO_FOV_X = 90.0f;
// mfFrame hands the driver a bare pointer to this many values, so a smaller number shortens what
// it may index.
constexpr int DEMO_LIGHT_STYLES = 64;
constexpr double DEMO_PI = 3.14159265358979323846;

// The messages of the host's window, as a host's main loop takes them.
void fPumpMessages()
{
#if defined(_WIN32)
    MSG Msg;
    // Takes what is waiting for this thread and returns at once when the queue is empty, so a
    // frame never waits for a message.
    while (PeekMessageA(&Msg, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&Msg);
        DispatchMessageA(&Msg);
    }
#endif
}

void fSetHostWindowing(CHost& Host)
{
#if defined(_WIN32)
    Host.mfSetInstance(reinterpret_cast<void*>(GetModuleHandleA(nullptr)));
    Host.mfSetWndProc(reinterpret_cast<void*>(&DefWindowProcA));
#else
    (void)Host;
#endif
}

// The plug-in part of a library path: its file name without folder, "lib"
// prefix and extension.
THostString fPlugInName(const char* szPath)
{
    // "bin/libFoo.so" and "Foo.dll" both give "Foo". Either slash ends a folder, and the cut is at
    // the first dot, so "libFoo.1.so" gives "Foo" too.
    const char* szBase = szPath;
    for (const char* p = szPath; *p; ++p)
        if (*p == '/' || *p == '\\')
            szBase = p + 1;
    if (std::strncmp(szBase, "lib", 3) == 0)
        szBase += 3;
    THostString Name(szBase);
    // Without a dot, find gives npos and the whole name is kept.
    return Name.substr(0, Name.find('.'));
}

// The host's light styles at a time: the driver sets each style's text
// (letters 'a' to 'z', 'm' the normal brightness) through the host; the
// host steps through it ten letters a second.
void fUpdateLightStyles(const CHost& Host, float fTime, THostVector<SLightStyleValue>& Styles)
{
    constexpr float STEPS_PER_SECOND = 10.0f;
    for (size_t n = 0; n < Styles.size(); ++n)
    {
        const char* szStyle = Host.mfLightStyle(int(n));
        const size_t nLength = szStyle ? std::strlen(szStyle) : 0;
        // A style with null or empty text stays at normal brightness, which also avoids a
        // remainder by zero below.
        float fValue = 1.0f;
        if (nLength > 0)
            fValue = float(szStyle[size_t(fTime * STEPS_PER_SECOND) % nLength] - 'a') / float('m' - 'a');
        for (float& fChannel : Styles[n].mColor)
            fChannel = fValue;
    }
}

// The vertical field of view that keeps the pixels square.
float fFovY(int nWidth, int nHeight)
{
    // Half the angle in radians, hence 360 and not 180. For 640 by 480, the tangent of 45 degrees
    // times 0.75 gives about 73.74 degrees in full.
    const double fHalfX = DEMO_FOV_X * DEMO_PI / 360.0;
    return float(std::atan(std::tan(fHalfX) * nHeight / nWidth) * 360.0 / DEMO_PI);
}

// Plays one opened renderer through the level. It keeps references, so the host, level, options
// and result must outlive it; the per-frame counters are reset by mfFrame and filled by mfDraw.
class CDemoRun
{
public:
    CDemoRun(CHost& Host, const SDemoLevel& Level, const SDemoOptions& Options, SDemoDriverResult& Result,
             int nRequestsBefore)
        : mHost(Host), mLevel(Level), mOptions(Options), mResult(Result), mnRequestsBefore(nRequestsBefore)
    {
    }

    void mfPlay(void* pRenderer);

private:
    void mfLoadLevel(void* pRenderer);
    void mfFrame(void* pRenderer, int nFrame);
    // One lock to unlock cycle of the view (with the 2D drawing when asked);
    // false when the lock began no scene. With pCapture the frame is read
    // back into it.
    bool mfDraw(void* pRenderer, const SViewDef& View, int nFrame, bool bDraw2D, SDemoImage* pCapture);
    void mfDraw2D(void* pRenderer, int nFrame);
    SDemoImage mfCapture(void* pRenderer);
    // The named captures of a frame and their proofs.
    void mfShots(void* pRenderer, SViewDef& View, int nFrame, const SDemoImage& Image);
    // The frame drawn again without the shot's feature.
    bool mfDrawWithout(void* pRenderer, SViewDef& View, int nFrame, const SDemoShot& Shot, SDemoImage* pImage);
    bool mfWanted(int nFrame) const;
    SDemoRect mfRegion(const SDemoShot& Shot) const;
    void mfProve(SDemoShotResult& Shot, const SDemoImage& Other);
    void mfProveMotion(SDemoShotResult& Shot, const SDemoImage& Later);
    void mfStartDriverSpan();
    void mfStopDriverSpan();

    CHost& mHost;
    const SDemoLevel& mLevel;
    const SDemoOptions& mOptions;
    SDemoDriverResult& mResult;
    CDemoObjects mObjects;
    THostVector<SLightStyleValue> mLightStyles = THostVector<SLightStyleValue>(DEMO_LIGHT_STYLES);
    // All 256 bits are set, and each view gets the same array. Braces instead of parentheses would
    // make two elements, 32 and 255.
    THostVector<uint8_t> mAreaBits = THostVector<uint8_t>(32, 0xFF);
    CDemoSpanClock mDriverClock;
    uint64_t mnSerialAtStart = 0;
    uint64_t mnDriverBlocks = 0;
    double mdCaptureMs = 0.0;  // of the frame: spent reading the screen back
    int mnRequestsBefore;      // the allocator's requests when the run began
};

// Spans must not nest, since a second start overwrites both starting values. Several spans in one
// frame add up, and what the host does between them counts neither as time nor as blocks.
void CDemoRun::mfStartDriverSpan()
{
    mDriverClock.mfStart();
    mnSerialAtStart = mHost.mfMemory().mfMark();
}

void CDemoRun::mfStopDriverSpan()
{
    mDriverClock.mfStop();
    // The difference of two marks: 500 at the start and 512 at the stop add 12.
    mnDriverBlocks += mHost.mfMemory().mfMark() - mnSerialAtStart;
}

// Slot 20 with flags 0: a model that must load; true when it did.
bool fLoadModel(void* pRenderer, const char* szName)
{
    const auto* pModel = fCallSlot<const SDemoModelHead*>(pRenderer, DEMO_SLOT_LOAD_MODEL, szName, 0);
    // A null head and a head not marked as loaded both count as failure.
    return pModel && pModel->mnLoaded;
}

void CDemoRun::mfLoadLevel(void* pRenderer)
{
    mResult.mbWorldLoaded = fLoadModel(pRenderer, mLevel.mszWorld);
    const TfModelIndexForName pfIndex = mHost.mfTable().mpfModelIndexForName;
    // Gives one index per name, in order, so the lists stay parallel to the level's placements. A
    // model that fails keeps its place with index 0: three names with the second failing may give
    // 4, 0, 5 and count as two loaded of three asked. A model placed twice is asked for and
    // counted twice.
    const auto fIndices = [&](const auto& Names) {
        THostVector<int> Indices;
        for (const char* szName : Names)
        {
            const bool bLoaded = fLoadModel(pRenderer, szName);
            Indices.push_back(bLoaded && pfIndex ? pfIndex(szName) : 0);
            mResult.mnModelsLoaded += Indices.back() > 0;
            ++mResult.mnModelsAsked;
        }
        return Indices;
    };
    THostVector<const char*> MotionModels;
    for (const SDemoModelPlacement& Place : mLevel.mModels)
        MotionModels.push_back(Place.mszModel);
    const THostVector<int> Indices = fIndices(MotionModels);
    THostVector<const char*> BrushModels;
    for (const SDemoBrushPlacement& Place : mLevel.mBrushModels)
        BrushModels.push_back(Place.mszModel);
    const THostVector<int> BrushIndices = fIndices(BrushModels);
    mObjects.mfPlace(mLevel, Indices, mHost.mfTable(), 0.0f);
    mObjects.mfPlaceEffects(pRenderer, mLevel);
    mObjects.mfPlaceBrushModels(mLevel, fDemoWorld().mPack, BrushIndices, mHost.mfTable());
    // Undone by mfClearTraceWorld, which fRunDemoDriver calls after the run.
    fDemoAddTraceWorld(mHost, fDemoWorld());
}

void CDemoRun::mfDraw2D(void* pRenderer, int nFrame)
{
    const int* pRect = mLevel.mPictureRect;
    float Colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // The level's rectangle is laid out for 640 by 480. Multiplying first matters with ints: x 100
    // at width 1280 gives 200, while 100 / 640 would already be 0.
    fCallSlot<int>(pRenderer, DEMO_SLOT_DRAW_PIC_BY_NAME, mLevel.mszPicture, pRect[0] * mOptions.mnWidth / 640,
                   pRect[1] * mOptions.mnHeight / 480, pRect[2] * mOptions.mnWidth / 640,
                   pRect[3] * mOptions.mnHeight / 480, Colour);
    char szText[256];
    // The level's text is itself the format, so it may hold one int conversion, which receives the
    // frame number. Text beyond 255 characters is cut.
    std::snprintf(szText, sizeof(szText), mLevel.mszOverlay, nFrame);
    // The cursor comes first because the print call carries no position.
    mHost.mfSetTextCursor(mLevel.mnOverlayX, mLevel.mnOverlayY);
    fCallSlot<int>(pRenderer, DEMO_SLOT_PRINT_TEXT, static_cast<const char*>(szText), 0, 1);
}

SDemoImage CDemoRun::mfCapture(void* pRenderer)
{
    // Four bytes a pixel. The slot gets no buffer size, so the options must match the size the
    // driver draws at. The size_t cast keeps the product out of int range.
    THostVector<uint8_t> Pixels(size_t(mOptions.mnWidth) * mOptions.mnHeight * 4, 0);
    fCallSlot<void>(pRenderer, DEMO_SLOT_READ_PIXELS, static_cast<void*>(Pixels.data()));
    return fDemoImageFromScreen(Pixels.data(), mOptions.mnWidth, mOptions.mnHeight);
}

bool CDemoRun::mfDraw(void* pRenderer, const SViewDef& View, int nFrame, bool bDraw2D, SDemoImage* pCapture)
{
    // The slot takes a pointer to a view that can be written, while the caller uses its own view
    // again for the proof drawings.
    SViewDef ViewCopy = View;
    mfStartDriverSpan();
    // Zero means no scene was begun: nothing is drawn and unlock is not called, but the span is
    // still closed.
    const int nLocked = fCallSlot<int>(pRenderer, DEMO_SLOT_LOCK, 0, 0.0f);
    if (nLocked)
    {
        fCallSlot<void>(pRenderer, DEMO_SLOT_SETUP_VIEW, 0);
        fCallSlot<void>(pRenderer, DEMO_SLOT_RENDER_FRAME, &ViewCopy);
        if (bDraw2D)
            mfDraw2D(pRenderer, nFrame);
    }
    mfStopDriverSpan();
    if (!nLocked)
        return false;
    // Decides when the picture can be read: for this render type after unlock, for others while
    // the scene is still locked. Just one of the two branches captures, and both add to
    // mdCaptureMs so that mfFrame can take the readback out.
    const bool bPresented = mResult.mnRenderType == DEMO_RENDER_TYPE_PRESENTED;
    const double fCaptureStart = fDemoWallMs();
    if (pCapture && !bPresented)
        *pCapture = mfCapture(pRenderer);
    mdCaptureMs += fDemoWallMs() - fCaptureStart;
    mfStartDriverSpan();
    fCallSlot<void>(pRenderer, DEMO_SLOT_UNLOCK);
    mfStopDriverSpan();
    const double fPresentedStart = fDemoWallMs();
    if (pCapture && bPresented)
        *pCapture = mfCapture(pRenderer);
    mdCaptureMs += fDemoWallMs() - fPresentedStart;
    return true;
}

bool CDemoRun::mfWanted(int nFrame) const
{
    // Testing for a positive interval first avoids a remainder by zero; 0 turns the regular
    // captures off.
    if (mOptions.mnCaptureEvery > 0 && nFrame % mOptions.mnCaptureEvery == 0)
        return true;
    for (const SDemoShot& Shot : mLevel.mShots)
        if (Shot.mnFrame == nFrame || ((Shot.meProof == eDemoProofMotion || Shot.mbMoves) && Shot.mnLaterFrame == nFrame))
            return true;
    return false;
}

SDemoRect CDemoRun::mfRegion(const SDemoShot& Shot) const
{
    const int* pRegion = Shot.mRegion;
    // Scaled as in mfDraw2D, so the region covers the same part of the picture at every size.
    return {pRegion[0] * mOptions.mnWidth / 640, pRegion[1] * mOptions.mnHeight / 480,
            pRegion[2] * mOptions.mnWidth / 640, pRegion[3] * mOptions.mnHeight / 480};
}

void CDemoRun::mfProve(SDemoShotResult& Shot, const SDemoImage& Other)
{
    const SDemoRect Region = mfRegion(*Shot.mpShot);
    // Measures only the shot's region, so a change elsewhere in the picture proves nothing.
    Shot.mbCompared = fDemoDiff(Shot.mImage, Other, &Region, &Shot.mProof);
    Shot.mbProven = fDemoShotResultProven(Shot);
}

void CDemoRun::mfProveMotion(SDemoShotResult& Shot, const SDemoImage& Later)
{
    const SDemoRect Region = mfRegion(*Shot.mpShot);
    Shot.mbMotionCompared = fDemoDiff(Shot.mImage, Later, &Region, &Shot.mMotionProof);
    // Judged again from both comparisons, because the motion picture usually arrives after mfProve
    // has run.
    Shot.mbProven = fDemoShotResultProven(Shot);
}

// Draws with the caller's view and time, so only the feature differs. Whatever is switched off is
// put back after the drawing, even when that failed, because later shots and frames share the same
// state.
bool CDemoRun::mfDrawWithout(void* pRenderer, SViewDef& View, int nFrame, const SDemoShot& Shot, SDemoImage* pImage)
{
    bool bDrawn = false;
    switch (Shot.meProof)
    {
    case eDemoProofVariable:
    {
        const SConsoleVar* pVar = mHost.mfVars().mfFind(Shot.mszWhat);
        // Copied, because mfSet overwrites the text that mszValue points at. A variable not known
        // before is created by mfSet and stays afterwards with empty text.
        const THostString Before = pVar && pVar->mszValue ? pVar->mszValue : "";
        mHost.mfVars().mfSet(Shot.mszWhat, Shot.mszValue);
        bDrawn = mfDraw(pRenderer, View, nFrame, true, pImage);
        mHost.mfVars().mfSet(Shot.mszWhat, Before.c_str());
        break;
    }
    case eDemoProofNoObjects:
        mObjects.mfSelect(Shot.mszWhat);
        // The view holds its own count and list pointer, so both are refreshed after each
        // selection; otherwise it would still describe the previous one.
        View.mnNumObjects = mObjects.mfCount();
        View.mppObjects = mObjects.mfList();
        bDrawn = mfDraw(pRenderer, View, nFrame, true, pImage);
        mObjects.mfSelect();
        View.mnNumObjects = mObjects.mfCount();
        View.mppObjects = mObjects.mfList();
        break;
    case eDemoProofNo2D:
        bDrawn = mfDraw(pRenderer, View, nFrame, false, pImage);
        break;
    // Nothing is drawn here: the proof is a later frame, which mfShots compares when it comes.
    case eDemoProofMotion:
        break;
    }
    return bDrawn;
}

void CDemoRun::mfShots(void* pRenderer, SViewDef& View, int nFrame, const SDemoImage& Image)
{
    for (SDemoShotResult& Shot : mResult.mShots)
    {
        const SDemoShot& Wanted = *Shot.mpShot;
        // The later-frame checks stand before the test of mnFrame, whose continue would skip them.
        // They need the first picture, hence mbCaptured.
        if (Wanted.meProof == eDemoProofMotion && Wanted.mnLaterFrame == nFrame && Shot.mbCaptured)
            mfProve(Shot, Image);
        // A moving shot needs this in addition to its ordinary proof.
        if (Wanted.mbMoves && Wanted.mnLaterFrame == nFrame && Shot.mbCaptured)
            mfProveMotion(Shot, Image);
        if (Wanted.mnFrame != nFrame)
            continue;
        Shot.mbCaptured = true;
        // Stored before the proof is drawn, as mfProve compares against it.
        Shot.mImage = Image;
        SDemoImage Without;
        if (Wanted.meProof != eDemoProofMotion && mfDrawWithout(pRenderer, View, nFrame, Wanted, &Without))
            mfProve(Shot, Without);
    }
}

void CDemoRun::mfFrame(void* pRenderer, int nFrame)
{
    const double fFrameStart = fDemoWallMs();
    // A fresh clock drops the sums of the previous frame, so each frame gets its own figures.
    mDriverClock = CDemoSpanClock();
    mnDriverBlocks = 0;
    mdCaptureMs = 0.0;
    fPumpMessages();

    // Frame 1 is at time 0; with 0.1 seconds a frame, frame 11 is at 1.0. Time follows the frame
    // number and not the wall clock, so a slow machine shows the same scene.
    const float fTime = float(nFrame - 1) * mOptions.mfFrameSeconds;
    mHost.mfClearTraceCalls();  // a long run would keep every frame's traces
    mHost.mfSetTime(fTime);
    fUpdateLightStyles(mHost, fTime, mLightStyles);
    // Animating the objects is charged to the driver's time and blocks, together with the drawing.
    mfStartDriverSpan();
    mObjects.mfAnimate(fTime);
    mfStopDriverSpan();
    const SDemoCameraKey Pose = fDemoCameraAt(mLevel.mCamera, nFrame);
    SViewDef View;
    // Fields not set below must reach the driver as zero, not as leftover stack contents.
    std::memset(&View, 0, sizeof(View));
    View.mnWidth = mOptions.mnWidth;
    View.mnHeight = mOptions.mnHeight;
    View.mfFovX = DEMO_FOV_X;
    View.mfFovY = fFovY(mOptions.mnWidth, mOptions.mnHeight);
    std::memcpy(View.mOrigin, Pose.mOrigin, sizeof(View.mOrigin));
    std::memcpy(View.mAngles, Pose.mAngles, sizeof(View.mAngles));
    View.mfTime = fTime;
    View.mpAreaBits = mAreaBits.data();
    View.mpLightStyles = mLightStyles.data();
    View.mnNumObjects = mObjects.mfCount();
    View.mppObjects = mObjects.mfList();

    const bool bCapture = mfWanted(nFrame);
    SDemoImage Image;
    const bool bDrawn = mfDraw(pRenderer, View, nFrame, true, bCapture ? &Image : nullptr);
    // A frame without a scene leaves no figures, so mnFramesDrawn falls short of mnFramesAsked and
    // the run does not pass.
    if (!bDrawn)
        return;
    ++mResult.mnFramesDrawn;
    mResult.mDriverWallMs.push_back(mDriverClock.mfWallMs());
    mResult.mDriverCpuMs.push_back(mDriverClock.mfCpuMs());
    // A frame of 20 ms with 5 ms of readback counts as 15. Taken before the proofs are drawn, so
    // their extra drawings do not enter.
    mResult.mFrameMs.push_back(fDemoWallMs() - fFrameStart - mdCaptureMs);
    mResult.mAllocations.push_back(double(mnDriverBlocks));
    if (!bCapture)
        return;
    if (mOptions.mnCaptureEvery > 0 && nFrame % mOptions.mnCaptureEvery == 0)
    {
        // Copies the picture, because the shots below still need it.
        SDemoCapture Capture{nFrame, Image, 0};
        Capture.mnColours = fDemoDistinctColours(Capture.mImage, DEMO_ENOUGH_COLOURS);
        mResult.mCaptures.push_back(static_cast<SDemoCapture&&>(Capture));
    }
    // Runs last: it draws further scenes, which go on adding to the clock and block counter
    // already recorded above.
    mfShots(pRenderer, View, nFrame, Image);
}

void CDemoRun::mfPlay(void* pRenderer)
{
    mfLoadLevel(pRenderer);
    mResult.mnRequestsLoaded = mHost.mfMemory().mfRequestCount() - mnRequestsBefore;
    // Shots that a short run cannot finish are left out instead of failing it: with 30 frames, a
    // motion shot at 20 with a later frame of 40 is dropped.
    for (const SDemoShot& Shot : mLevel.mShots)
        if (Shot.mnFrame <= mResult.mnFramesAsked &&
            ((Shot.meProof != eDemoProofMotion && !Shot.mbMoves) || Shot.mnLaterFrame <= mResult.mnFramesAsked))
        {
            SDemoShotResult Result;
            // Points into the level, so the level must live as long as the result.
            Result.mpShot = &Shot;
            mResult.mShots.push_back(static_cast<SDemoShotResult&&>(Result));
        }
    for (int nFrame = 1; nFrame <= mResult.mnFramesAsked; ++nFrame)
        mfFrame(pRenderer, nFrame);
    mResult.mnRequestsPlayed = mHost.mfMemory().mfRequestCount() - mnRequestsBefore;
}

// The fatal reports the console received from entry nFirst on.
void fCollectReports(const CHostConsoleLog& Console, size_t nFirst, SDemoDriverResult& Result)
{
    const THostVector<SConsoleEntry>& Entries = Console.mfEntries();
    for (size_t i = nFirst; i < Entries.size(); ++i)
    {
        const SConsoleEntry& Entry = Entries[i];
        if (Entry.meKind != eConsoleFatal)
            continue;
        ++Result.mnFatalReports;
        THostString Text = Entry.mText;
        // Trailing newlines are dropped so that the same report with and without one is counted as
        // one text.
        while (!Text.empty() && Text.back() == '\n')
            Text.pop_back();
        auto It = Result.mFatalTexts.begin();
        // Texts keep the order of their first appearance: A, B, A gives A twice and B once.
        while (It != Result.mFatalTexts.end() && It->first != Text)
            ++It;
        if (It == Result.mFatalTexts.end())
            Result.mFatalTexts.emplace_back(Text, 1);
        else
            ++It->second;
    }
}
}  // namespace

THostString fDemoDriverName(const char* szLibrary)
{
    return fPlugInName(szLibrary) + "." + DEMO_BUILD;
}

SDemoDriverResult fRunDemoDriver(CHost& Host, const char* szLibrary, const SDemoLevel& Level,
                                 const SDemoOptions& Options)
{
    SDemoDriverResult Result;
    Result.mName = fDemoDriverName(szLibrary);
    // A positive frame count wins; otherwise the last camera key sets the length. Without keys the
    // count is taken as given, which also keeps back() off an empty list.
    Result.mnFramesAsked = Options.mnFrames > 0 || Level.mCamera.empty() ? Options.mnFrames : Level.mCamera.back().mnFrame;
    // These baselines come before any work for the driver, so what the host did earlier, in
    // another run for example, is not charged to this one.
    const uint64_t nMark = Host.mfMemory().mfMark();
    const int nRequestsBefore = Host.mfMemory().mfRequestCount();
    const auto fRequests = [&Host, nRequestsBefore] { return Host.mfMemory().mfRequestCount() - nRequestsBefore; };
    const int nInvalidBefore = Host.mfMemory().mfInvalidFreeCount();
    const size_t nConsoleBefore = Host.mfConsole().mfEntries().size();
    fSetHostWindowing(Host);
    Host.mfSetDriverName(fPlugInName(szLibrary).c_str());
    char szSize[16];
    std::snprintf(szSize, sizeof(szSize), "%d", Options.mnWidth);
    // Set before the library is loaded, so the size is already defined when the constructor and
    // the open slot run.
    Host.mfVars().mfSet("vid_width", szSize);
    std::snprintf(szSize, sizeof(szSize), "%d", Options.mnHeight);
    Host.mfVars().mfSet("vid_height", szSize);
    std::snprintf(szSize, sizeof(szSize), "%d", Options.mnColorDepth);
    Host.mfVars().mfSet("vid_colordepth", szSize);

    {
        CDriverLoader Loader;
        void* pRenderer = nullptr;
        if (!Loader.mfLoad(szLibrary))
            Result.mError = THostString("cannot load: ") + Loader.mfError();
        else if (!(pRenderer = Loader.mfConstruct(&Host.mfTable())))
            Result.mError = "the export gave no renderer";
        Result.mnRequestsConstructed = fRequests();
        if (pRenderer)
        {
            // Applied after construction, when the driver may have registered its variables, and
            // before open. The first equals sign splits: "a=b=c" sets a to "b=c", and an entry
            // without one is skipped.
            for (const char* szSetting : Options.mSettings)
            {
                const char* szValue = std::strchr(szSetting, '=');
                if (szValue)
                    Host.mfVars().mfSet(THostString(szSetting, size_t(szValue - szSetting)).c_str(), szValue + 1);
            }
            Result.mnRenderType = fCallSlot<int>(pRenderer, DEMO_SLOT_GET_RENDER_TYPE);
            Result.mbOpened = fCallSlot<int>(pRenderer, DEMO_SLOT_OPEN, "Demo") != 0;
            // The later stages start at this count, so a driver that does not open shows no
            // requests for them; mfPlay overwrites both.
            Result.mnRequestsOpened = Result.mnRequestsLoaded = Result.mnRequestsPlayed = fRequests();
            if (Result.mbOpened)
            {
                // A temporary, so its objects and light styles are gone before the renderer
                // closes.
                CDemoRun(Host, Level, Options, Result, nRequestsBefore).mfPlay(pRenderer);
                Host.mfClearTraceWorld();
            }
            else
                Result.mError = "the driver did not open";
            // Done even when open failed, since the renderer exists either way. After the destroy
            // slot pRenderer must not be used.
            fCallSlot<void>(pRenderer, DEMO_SLOT_CLOSE, 0);
            fCallSlot<void>(pRenderer, DEMO_SLOT_DESTROY, 1);
        }
        // Must come before the counts below, so that what the library allocates or frees while
        // unloading is included.
        Loader.mfUnload();
    }
    Result.mnRequests = fRequests();

    Result.mnLiveBlocks = Host.mfMemory().mfLiveSince(nMark);
    Result.mnInvalidFrees = Host.mfMemory().mfInvalidFreeCount() - nInvalidBefore;
    fCollectReports(Host.mfConsole(), nConsoleBefore, Result);
    return Result;
}

bool fDemoShotProven(const SDemoDiff& Diff)
{
    const double fMean = (Diff.mMean[0] + Diff.mMean[1] + Diff.mMean[2]) / 3.0;
    // Either measure is enough: a faint change over the whole region shows in the mean, a small
    // but strong one in the share. Channel means of 3, 0 and 0 average to 1.
    return fMean >= DEMO_PROOF_MEAN || Diff.mfMuchShare >= DEMO_PROOF_MUCH_SHARE;
}

bool fDemoShotResultProven(const SDemoShotResult& Shot)
{
    const bool bShown = Shot.mbCompared && fDemoShotProven(Shot.mProof);
    // Counts as met for a shot that need not move, so such a shot rests on its first comparison
    // alone.
    const bool bMoved = !Shot.mpShot->mbMoves || (Shot.mbMotionCompared && fDemoShotProven(Shot.mMotionProof));
    return bShown && bMoved;
}

bool fDemoRunPassed(const SDemoDriverResult& Result)
{
    // Judges the run as a whole; the world and model load results are not consulted here.
    bool bPassed = Result.mError.empty() && Result.mbOpened && Result.mnFramesDrawn == Result.mnFramesAsked &&
                   Result.mnFatalReports == 0 && Result.mnLiveBlocks == 0 && Result.mnInvalidFrees == 0;
    for (const SDemoCapture& Capture : Result.mCaptures)
        bPassed = bPassed && Capture.mnColours > DEMO_BLANK_COLOURS;
    for (const SDemoShotResult& Shot : Result.mShots)
        bPassed = bPassed && Shot.mbCaptured && Shot.mbProven;
    return bPassed;
}
