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

namespace
{
#if defined(_WIN32)
constexpr const char* DEMO_BUILD = "win32";
#else
constexpr const char* DEMO_BUILD = "linux32";
#endif

constexpr float DEMO_FOV_X = 90.0f;
constexpr int DEMO_LIGHT_STYLES = 64;
constexpr double DEMO_PI = 3.14159265358979323846;

// The messages of the host's window, as a host's main loop takes them.
void fPumpMessages()
{
#if defined(_WIN32)
    MSG Msg;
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
    const char* szBase = szPath;
    for (const char* p = szPath; *p; ++p)
        if (*p == '/' || *p == '\\')
            szBase = p + 1;
    if (std::strncmp(szBase, "lib", 3) == 0)
        szBase += 3;
    THostString Name(szBase);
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
    const double fHalfX = DEMO_FOV_X * DEMO_PI / 360.0;
    return float(std::atan(std::tan(fHalfX) * nHeight / nWidth) * 360.0 / DEMO_PI);
}

class CDemoRun
{
public:
    CDemoRun(CHost& Host, const SDemoLevel& Level, const SDemoOptions& Options, SDemoDriverResult& Result)
        : mHost(Host), mLevel(Level), mOptions(Options), mResult(Result)
    {
    }

    void mfPlay(void* pRenderer);

private:
    void mfLoadLevel(void* pRenderer);
    void mfFrame(void* pRenderer, int nFrame);
    void mfDraw2D(void* pRenderer, int nFrame);
    void mfCapture(void* pRenderer, int nFrame);
    void mfStartDriverSpan();
    void mfStopDriverSpan();

    CHost& mHost;
    const SDemoLevel& mLevel;
    const SDemoOptions& mOptions;
    SDemoDriverResult& mResult;
    CDemoObjects mObjects;
    THostVector<SLightStyleValue> mLightStyles = THostVector<SLightStyleValue>(DEMO_LIGHT_STYLES);
    THostVector<uint8_t> mAreaBits = THostVector<uint8_t>(32, 0xFF);
    CDemoSpanClock mDriverClock;
    uint64_t mnSerialAtStart = 0;
    uint64_t mnDriverBlocks = 0;
};

void CDemoRun::mfStartDriverSpan()
{
    mDriverClock.mfStart();
    mnSerialAtStart = mHost.mfMemory().mfMark();
}

void CDemoRun::mfStopDriverSpan()
{
    mDriverClock.mfStop();
    mnDriverBlocks += mHost.mfMemory().mfMark() - mnSerialAtStart;
}

// Slot 20 with flags 0: a model that must load; true when it did.
bool fLoadModel(void* pRenderer, const char* szName)
{
    const auto* pModel = fCallSlot<const SDemoModelHead*>(pRenderer, DEMO_SLOT_LOAD_MODEL, szName, 0);
    return pModel && pModel->mnLoaded;
}

void CDemoRun::mfLoadLevel(void* pRenderer)
{
    mResult.mbWorldLoaded = fLoadModel(pRenderer, mLevel.mszWorld);
    const TfModelIndexForName pfIndex = mHost.mfTable().mpfModelIndexForName;
    THostVector<int> Indices;
    mResult.mnModelsAsked = int(mLevel.mModels.size());
    for (const SDemoModelPlacement& Place : mLevel.mModels)
    {
        const bool bLoaded = fLoadModel(pRenderer, Place.mszModel);
        Indices.push_back(bLoaded && pfIndex ? pfIndex(Place.mszModel) : 0);
        mResult.mnModelsLoaded += Indices.back() > 0;
    }
    mObjects.mfPlace(mLevel, Indices, mHost.mfTable(), 0.0f);
    mObjects.mfPlaceEffects(pRenderer, mLevel);
}

void CDemoRun::mfDraw2D(void* pRenderer, int nFrame)
{
    const int* pRect = mLevel.mPictureRect;
    float Colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    fCallSlot<int>(pRenderer, DEMO_SLOT_DRAW_PIC_BY_NAME, mLevel.mszPicture, pRect[0] * mOptions.mnWidth / 640,
                   pRect[1] * mOptions.mnHeight / 480, pRect[2] * mOptions.mnWidth / 640,
                   pRect[3] * mOptions.mnHeight / 480, Colour);
    char szText[256];
    std::snprintf(szText, sizeof(szText), mLevel.mszOverlay, nFrame);
    mHost.mfSetTextCursor(mLevel.mnOverlayX, mLevel.mnOverlayY);
    fCallSlot<int>(pRenderer, DEMO_SLOT_PRINT_TEXT, static_cast<const char*>(szText), 0, 1);
}

void CDemoRun::mfCapture(void* pRenderer, int nFrame)
{
    THostVector<uint8_t> Pixels(size_t(mOptions.mnWidth) * mOptions.mnHeight * 4, 0);
    fCallSlot<void>(pRenderer, DEMO_SLOT_READ_PIXELS, static_cast<void*>(Pixels.data()));
    SDemoCapture Capture{nFrame, fDemoImageFromScreen(Pixels.data(), mOptions.mnWidth, mOptions.mnHeight), 0};
    Capture.mnColours = fDemoDistinctColours(Capture.mImage, DEMO_ENOUGH_COLOURS);
    mResult.mCaptures.push_back(static_cast<SDemoCapture&&>(Capture));
}

void CDemoRun::mfFrame(void* pRenderer, int nFrame)
{
    const double fFrameStart = fDemoWallMs();
    double fCaptureMs = 0.0;
    mDriverClock = CDemoSpanClock();
    mnDriverBlocks = 0;
    fPumpMessages();

    const float fTime = float(nFrame - 1) * mOptions.mfFrameSeconds;
    mHost.mfSetTime(fTime);
    fUpdateLightStyles(mHost, fTime, mLightStyles);
    mfStartDriverSpan();
    mObjects.mfAnimate(fTime);
    mfStopDriverSpan();
    const SDemoCameraKey Pose = fDemoCameraAt(mLevel.mCamera, nFrame - 1, mOptions.mnFrames);
    SViewDef View;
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

    const bool bCapture = mOptions.mnCaptureEvery > 0 && nFrame % mOptions.mnCaptureEvery == 0;
    mfStartDriverSpan();
    const int nLocked = fCallSlot<int>(pRenderer, DEMO_SLOT_LOCK, 0, 0.0f);
    if (nLocked)
    {
        fCallSlot<void>(pRenderer, DEMO_SLOT_SETUP_VIEW, 0);
        fCallSlot<void>(pRenderer, DEMO_SLOT_RENDER_FRAME, &View);
        mfDraw2D(pRenderer, nFrame);
    }
    mfStopDriverSpan();
    if (nLocked && bCapture && mResult.mnRenderType != DEMO_RENDER_TYPE_PRESENTED)
    {
        const double fStart = fDemoWallMs();
        mfCapture(pRenderer, nFrame);
        fCaptureMs += fDemoWallMs() - fStart;
    }
    if (nLocked)
    {
        mfStartDriverSpan();
        fCallSlot<void>(pRenderer, DEMO_SLOT_UNLOCK);
        mfStopDriverSpan();
    }
    if (nLocked && bCapture && mResult.mnRenderType == DEMO_RENDER_TYPE_PRESENTED)
    {
        const double fStart = fDemoWallMs();
        mfCapture(pRenderer, nFrame);
        fCaptureMs += fDemoWallMs() - fStart;
    }
    if (!nLocked)
        return;
    ++mResult.mnFramesDrawn;
    mResult.mDriverCpuMs.push_back(mDriverClock.mfCpuMs());
    mResult.mFrameMs.push_back(fDemoWallMs() - fFrameStart - fCaptureMs);
    mResult.mAllocations.push_back(double(mnDriverBlocks));
}

void CDemoRun::mfPlay(void* pRenderer)
{
    mfLoadLevel(pRenderer);
    for (int nFrame = 1; nFrame <= mOptions.mnFrames; ++nFrame)
        mfFrame(pRenderer, nFrame);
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
        while (!Text.empty() && Text.back() == '\n')
            Text.pop_back();
        auto It = Result.mFatalTexts.begin();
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
    const uint64_t nMark = Host.mfMemory().mfMark();
    const int nInvalidBefore = Host.mfMemory().mfInvalidFreeCount();
    const size_t nConsoleBefore = Host.mfConsole().mfEntries().size();
    fSetHostWindowing(Host);
    Host.mfSetDriverName(fPlugInName(szLibrary).c_str());
    char szSize[16];
    std::snprintf(szSize, sizeof(szSize), "%d", Options.mnWidth);
    Host.mfVars().mfSet("vid_width", szSize);
    std::snprintf(szSize, sizeof(szSize), "%d", Options.mnHeight);
    Host.mfVars().mfSet("vid_height", szSize);

    {
        CDriverLoader Loader;
        void* pRenderer = nullptr;
        if (!Loader.mfLoad(szLibrary))
            Result.mError = THostString("cannot load: ") + Loader.mfError();
        else if (!(pRenderer = Loader.mfConstruct(&Host.mfTable())))
            Result.mError = "the export gave no renderer";
        if (pRenderer)
        {
            Result.mnRenderType = fCallSlot<int>(pRenderer, DEMO_SLOT_GET_RENDER_TYPE);
            Result.mbOpened = fCallSlot<int>(pRenderer, DEMO_SLOT_OPEN, "Demo") != 0;
            if (Result.mbOpened)
                CDemoRun(Host, Level, Options, Result).mfPlay(pRenderer);
            else
                Result.mError = "the driver did not open";
            fCallSlot<void>(pRenderer, DEMO_SLOT_CLOSE, 0);
            fCallSlot<void>(pRenderer, DEMO_SLOT_DESTROY, 1);
        }
        Loader.mfUnload();
    }

    Result.mnLiveBlocks = Host.mfMemory().mfLiveSince(nMark);
    Result.mnInvalidFrees = Host.mfMemory().mfInvalidFreeCount() - nInvalidBefore;
    fCollectReports(Host.mfConsole(), nConsoleBefore, Result);
    return Result;
}

bool fDemoRunPassed(const SDemoDriverResult& Result, const SDemoOptions& Options)
{
    bool bPassed = Result.mError.empty() && Result.mbOpened && Result.mnFramesDrawn == Options.mnFrames &&
                   Result.mnFatalReports == 0 && Result.mnLiveBlocks == 0 && Result.mnInvalidFrees == 0;
    for (const SDemoCapture& Capture : Result.mCaptures)
        bPassed = bPassed && Capture.mnColours > DEMO_BLANK_COLOURS;
    return bPassed;
}
