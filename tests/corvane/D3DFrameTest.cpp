// The frame cycle: lock (host time and key, changed variables, lost device,
// scene begin, 2D state), unlock (scene end, presentation) and the fog state.
#include <StandinFaults.h>

#include <cstring>

#include "Core/HostRecords.h"
#include "RenderDll/Common/Render/RenderBuffer.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Corvane_dll/D3DState.h"
#include "RenderDll/Corvane_dll/D3DVars.h"
#include "tests/corvane/CorvaneDeviceFixture.h"

namespace
{
// Adds a device opened with an empty log and two readers of that log. The tests work by clearing
// the log, making one renderer call, and checking the events and device state it left.
class CD3DFrameTest : public CCorvaneDeviceTest
{
protected:
    // Console texts and device events from the opening itself are dropped, so later counts cover
    // only what the test does. It returns void because ASSERT_EQ needs a void function, and a
    // failed ASSERT leaves this helper only.
    void mfOpenDevice(const SVideoRequest& Video = SVideoRequest())
    {
        ASSERT_EQ(mfOpen("Corvane", Video), 1);
        mfConsole().mfClear();
        fStandinClearLog();
    }

    int mfEvents(EStandinEvent eKind) const { return fStandinLog().mfCount(eKind); }

    // Walks the whole log and keeps the latest match, or null when there is none. The result
    // points into the log's own event list, so use it before the log is cleared or grows.
    const SStandinEvent* mfLastEvent(EStandinEvent eKind) const
    {
        const SStandinEvent* pLast = nullptr;
        for (const SStandinEvent& Event : fStandinLog().mEvents)
            if (Event.meKind == eKind)
                pLast = &Event;
        return pLast;
    }
};

TEST_F(CD3DFrameTest, LockCopiesHostStateAppliesChangedVariablesAndBeginsScene)
{
    mfOpenDevice();
    mfHost().mfSetTime(12.5f);
    mfHost().mfSetLastKey(27);
    mfVars().mfSet("r_SkyColor", "0.5 0.25 0 1");
    mfVars().mfSet("r_Shininess", "0");
    mfSetInt("d3d_Clear", 1);
    // Taken before the lock, so the check below is for exactly one step of the counter, whatever
    // earlier tests left in it.
    int nFrame = gFrameCounter;

    ASSERT_EQ(mpRenderer->mfLock(0, 0.0f), 1);

    EXPECT_EQ(gFrameCounter, nFrame + 1);
    EXPECT_FLOAT_EQ(gTime, 12.5f);
    EXPECT_EQ(gLastKey, 27);
    EXPECT_FLOAT_EQ(gSkyColor.r, 0.5f);
    EXPECT_FLOAT_EQ(gSkyColor.g, 0.25f);
    EXPECT_FLOAT_EQ(gSkyColor.b, 0.0f);
    // The lock takes the modified flag off once it has applied a value. The second frame below
    // depends on this to skip the work.
    EXPECT_EQ(r_SkyColor.mnFlags & CVF_MODIFIED, 0u);
    EXPECT_EQ(r_Shininess.mnFlags & CVF_MODIFIED, 0u);
    // With r_Shininess at 0 each sampled entry is x ^ 0 = 1, even the first one. The samples cover
    // both ends and the middle, so a table filled only in part would show.
    for (int i : {0, 1, SPECULAR_TABLE_SIZE / 2, SPECULAR_TABLE_SIZE - 1})
        EXPECT_FLOAT_EQ(gSpecularTable[i], 1.0f) << i;

    const SStandinLog& Log = fStandinLog();
    EXPECT_TRUE(Log.mbInScene);
    // For a clear event, mnState carries the flags of the call: colour and depth are cleared
    // together.
    const SStandinEvent* pClear = mfLastEvent(SEV_CLEAR);
    ASSERT_NE(pClear, nullptr);
    EXPECT_EQ(pClear->mnState, DWORD(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER));
    // 2D state: the whole screen, no culling, no clip plane.
    EXPECT_EQ(Log.mViewport.dwWidth, 640u);
    EXPECT_EQ(Log.mViewport.dwHeight, 480u);
    EXPECT_EQ(Log.mClipStatus.maxx, 640.0f);
    EXPECT_EQ(Log.mnRenderStates[D3DRENDERSTATE_CULLMODE], DWORD(D3DCULL_NONE));
    EXPECT_EQ(Log.mnRenderStates[D3DRENDERSTATE_CLIPPLANEENABLE], 0u);
    EXPECT_EQ(Log.mnRenderStates[D3DRENDERSTATE_ZENABLE], DWORD(D3DZB_FALSE));

    // Unchanged variables do no work on the next frame; no clear without d3d_Clear.
    mpRenderer->mfUnlock();
    mfSetInt("d3d_Clear", 0);
    // Wiped by hand behind the variable's back. If the next lock parsed r_SkyColor again, red
    // would come back as 0.5 instead of staying 0.
    gSkyColor = {};
    fStandinClearLog();
    ASSERT_EQ(mpRenderer->mfLock(0, 0.0f), 1);
    EXPECT_FLOAT_EQ(gSkyColor.r, 0.0f);
    EXPECT_EQ(mfEvents(SEV_CLEAR), 0);
    mpRenderer->mfUnlock();
}

// The lock's 2D state replaces what a view left: the whole screen, no world
// transform, blended without depth, no depth bias.
TEST_F(CD3DFrameTest, LockSetsThe2DStateOverAViewsState)
{
    mfOpenDevice();
    IDirect3DDevice7* pDevice = mpRenderer->mDirect3DDevice7;
    // Every field differs from what the lock must set, the depth range included (0.25 to 0.5
    // against 0 to 1), so no check below can pass on a leftover value.
    D3DVIEWPORT7 Small = {10, 20, 100, 50, 0.25f, 0.5f};
    pDevice->SetViewport(&Small);
    D3DMATRIX Moved = {};
    // Scales by 2 and moves by 5 along x, so both the diagonal and the translation row have to be
    // reset.
    Moved._11 = Moved._22 = Moved._33 = Moved._44 = 2.0f;
    Moved._41 = 5.0f;
    pDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &Moved);
    // These two go straight to the device and not through the renderer. The lock has to write both
    // states itself to bring them back to 0 and no culling.
    pDevice->SetRenderState(D3DRENDERSTATE_ZBIAS, 3);
    pDevice->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CCW);
    mpRenderer->mfState(STATE_WORD_3D);
    mpRenderer->mfSetColorOp(ECO_Add, 0);

    ASSERT_EQ(mpRenderer->mfLock(0, 0.0f), 1);
    const SStandinLog& Log = fStandinLog();
    EXPECT_EQ(Log.mViewport.dwX, 0u);
    EXPECT_EQ(Log.mViewport.dwY, 0u);
    EXPECT_EQ(Log.mViewport.dwWidth, 640u);
    EXPECT_EQ(Log.mViewport.dwHeight, 480u);
    EXPECT_EQ(Log.mViewport.dvMinZ, 0.0f);
    EXPECT_EQ(Log.mViewport.dvMaxZ, 1.0f);
    EXPECT_EQ(Log.mClipStatus.maxx, 640.0f);
    EXPECT_EQ(Log.mClipStatus.maxy, 480.0f);
    const D3DMATRIX& World = Log.mTransforms[D3DTRANSFORMSTATE_WORLD];
    const float Identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // A comparison of bytes is stricter than one of floats: an element of -0.0 would fail here
    // although it equals 0.
    EXPECT_EQ(std::memcmp(&World, Identity, sizeof Identity), 0);
    EXPECT_EQ(Log.mnRenderStates[D3DRENDERSTATE_ZBIAS], 0u);
    EXPECT_EQ(Log.mnRenderStates[D3DRENDERSTATE_CULLMODE], DWORD(D3DCULL_NONE));
    EXPECT_EQ(Log.mnRenderStates[D3DRENDERSTATE_ALPHABLENDENABLE], DWORD(TRUE));
    EXPECT_EQ(Log.mnRenderStates[D3DRENDERSTATE_SRCBLEND], DWORD(D3DBLEND_SRCALPHA));
    EXPECT_EQ(Log.mnRenderStates[D3DRENDERSTATE_DESTBLEND], DWORD(D3DBLEND_INVSRCALPHA));
    EXPECT_EQ(Log.mnRenderStates[D3DRENDERSTATE_ZWRITEENABLE], DWORD(FALSE));
    EXPECT_EQ(Log.mnRenderStates[D3DRENDERSTATE_ZENABLE], DWORD(D3DZB_FALSE));
    EXPECT_EQ(Log.mnStageStates[0][D3DTSS_COLOROP], DWORD(D3DTOP_MODULATE));
    mpRenderer->mfUnlock();
}

// A windowed renderer presents with one blit and no flip, a full-screen one with one flip and no
// blit.
TEST_F(CD3DFrameTest, UnlockEndsSceneAndPresents)
{
    struct SCase
    {
        int mbFullScreen;
        int mnFlips;
        int mnBlts;
    };
    const SCase Cases[] = {{0, 0, 1}, {1, 1, 0}};
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mbFullScreen);
        SVideoRequest Video;
        Video.mbFullScreen = Case.mbFullScreen;
        mfOpenDevice(Video);
        ASSERT_EQ(mpRenderer->mfLock(0, 0.0f), 1);
        // Cleared between lock and unlock, so the counts below belong to the unlock alone.
        fStandinClearLog();
        mpRenderer->mfUnlock();
        EXPECT_EQ(mfEvents(SEV_ENDSCENE), 1);
        EXPECT_FALSE(fStandinLog().mbInScene);
        EXPECT_EQ(mfEvents(SEV_FLIP), Case.mnFlips);
        EXPECT_EQ(mfEvents(SEV_BLT), Case.mnBlts);
        // Null in the full-screen case, where nothing is blitted, so the rectangle is checked for
        // the window only.
        if (const SStandinEvent* pBlt = mfLastEvent(SEV_BLT))
        {
            EXPECT_EQ(pBlt->mpSurface, mpRenderer->mPrimarySurface7);
            EXPECT_EQ(pBlt->mpSource, mpRenderer->mBackSurface7);
            // At the window's client area on the screen.
            POINT Origin = {0, 0};
            // The primary surface is addressed in screen coordinates, so the client area's corner
            // (0, 0) must be converted before it can be compared with the target rectangle.
            ClientToScreen(mpRenderer->mhWnd, &Origin);
            EXPECT_EQ(pBlt->mRect.left, Origin.x);
            EXPECT_EQ(pBlt->mRect.top, Origin.y);
            EXPECT_EQ(pBlt->mRect.right - pBlt->mRect.left, 640);
            EXPECT_EQ(pBlt->mRect.bottom - pBlt->mRect.top, 480);
        }
        // Each case opens its own device, so this one is closed before the next pass opens
        // another.
        mpRenderer->mfClose(1);
    }
}

// A changed vid_gamma reaches the display at the next lock, once.
TEST_F(CD3DFrameTest, ChangedGammaIsAppliedAtTheNextLock)
{
    mfOpenDevice();
    mfVars().mfSet("vid_gamma", "1.5");
    ASSERT_EQ(mpRenderer->mfLock(0, 0.0f), 1);
    EXPECT_EQ(mfEvents(SEV_GAMMARAMP), 1);
    mpRenderer->mfUnlock();
    // Drops the ramp of the first lock. A count of 0 after the second lock then means that an
    // unchanged vid_gamma is not sent again.
    fStandinClearLog();
    ASSERT_EQ(mpRenderer->mfLock(0, 0.0f), 1);
    EXPECT_EQ(mfEvents(SEV_GAMMARAMP), 0);
    mpRenderer->mfUnlock();
}

// Covers the path from a fog definition to render states in two steps: mfSetFog takes over mode
// and density, then mfSetupFog writes the states to the device.
TEST_F(CD3DFrameTest, FogModeNamesSelectTableModes)
{
    struct SCase
    {
        const char* mszMode;
        int mnFogMode;
        long long mnTableMode;  // -1: fog disabled
    };
    // Names match in lower and upper case alike, as "exp" and "EXP2" show. An unknown name and a
    // null one both end as mode 0, the same as "None".
    const SCase Cases[] = {
        {"None", 0, -1},        {"Linear", 1, D3DFOG_LINEAR}, {"exp", 2, D3DFOG_EXP},
        {"EXP2", 3, D3DFOG_EXP2}, {"Fog", 0, -1},             {nullptr, 0, -1},
    };
    mfOpenDevice();
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mszMode ? Case.mszMode : "(null)");
        SFogDef Fog = {Case.mszMode, {1.0f, 0.5f, 0.0f}, 2.0f};
        // Any value but -1 would do: it makes the reset by mfSetFog visible.
        mpRenderer->mnViewCluster = 7;
        fStandinClearLog();
        mpRenderer->mfSetFog(&Fog);
        // A fog change lets go of every stage's texture.
        EXPECT_EQ(fStandinLog().mfCount(SEV_TEXTURE), int(mpRenderer->mDevDesc.wMaxSimultaneousTextures));
        // Without this, a device reporting no stages would pass the count above as 0 == 0 and skip
        // the loop below.
        EXPECT_GT(mpRenderer->mDevDesc.wMaxSimultaneousTextures, 0);
        for (int nStage = 0; nStage < mpRenderer->mDevDesc.wMaxSimultaneousTextures; ++nStage)
            EXPECT_EQ(fStandinLog().mpTextures[nStage], nullptr) << nStage;
        EXPECT_EQ(mpRenderer->mnFogMode, Case.mnFogMode);
        EXPECT_EQ(mpRenderer->mnViewCluster, -1);
        EXPECT_FLOAT_EQ(mpRenderer->mFogDensity, 2.0f);
        fStandinClearLog();
        mpRenderer->mfSetupFog();
        const SStandinLog& Log = fStandinLog();
        if (Case.mnTableMode < 0)
        {
            EXPECT_EQ(Log.mfLastRenderState(D3DRENDERSTATE_FOGENABLE), 0);
            // -1 is no table mode. It means the state was not written since the log was cleared:
            // disabling fog touches the enable state and leaves the table mode alone.
            EXPECT_EQ(Log.mfLastRenderState(D3DRENDERSTATE_FOGTABLEMODE), -1);
            continue;
        }
        EXPECT_EQ(Log.mfLastRenderState(D3DRENDERSTATE_FOGENABLE), 1);
        EXPECT_EQ(Log.mfLastRenderState(D3DRENDERSTATE_FOGTABLEMODE), Case.mnTableMode);
        // Packed as alpha, red, green, blue. Alpha is FF, red 1.0 gives FF, green 0.5 x 255 =
        // 127.5 is cut to 127 = 7F, and blue is 00.
        EXPECT_EQ(Log.mfLastRenderState(D3DRENDERSTATE_FOGCOLOR), 0xFFFF7F00);
        // Linear fog is described by a start and an end, the two exponential modes by a density,
        // so the state to read depends on the mode. Direct3D passes these floats as the bits of a
        // DWORD, hence the memcpy instead of a cast.
        DWORD nBits = Case.mnFogMode == 1 ? Log.mnRenderStates[D3DRENDERSTATE_FOGEND]
                                          : Log.mnRenderStates[D3DRENDERSTATE_FOGDENSITY];
        float fValue;
        std::memcpy(&fValue, &nBits, sizeof fValue);
        // The same mFogDensity of 2.0 arrives as an end distance of 20000 in linear mode and as
        // 0.0002 in the exponential modes.
        EXPECT_FLOAT_EQ(fValue, Case.mnFogMode == 1 ? 20000.0f : 0.0002f);
        if (Case.mnFogMode == 1)
        {
            nBits = Log.mnRenderStates[D3DRENDERSTATE_FOGSTART];
            std::memcpy(&fValue, &nBits, sizeof fValue);
            EXPECT_FLOAT_EQ(fValue, 1.0f);
        }
    }

    // d3d_NoHWfog turns off a fog the view has.
    SFogDef Linear = {"Linear", {1.0f, 0.5f, 0.0f}, 2.0f};
    mpRenderer->mfSetFog(&Linear);
    // Changed after mfSetFog, so the fog mode is already linear and it is mfSetupFog that must
    // look at the variable.
    mfSetInt("d3d_NoHWfog", 1);
    fStandinClearLog();
    mpRenderer->mfSetupFog();
    EXPECT_EQ(fStandinLog().mfLastRenderState(D3DRENDERSTATE_FOGENABLE), 0);
    EXPECT_EQ(fStandinLog().mfLastRenderState(D3DRENDERSTATE_FOGTABLEMODE), -1);
    mfSetInt("d3d_NoHWfog", 0);
}

// While the device is lost, a lock returns 0, begins no scene and reports nothing fatal, so the
// host can simply try again each frame. The second pass shows that a repeated failure changes
// nothing.
TEST_F(CD3DFrameTest, LostDeviceSkipsFramesUntilRestored)
{
    mfOpenDevice();
    fStandinMachine().mbDeviceLost = true;
    for (int nFrame = 0; nFrame < 2; ++nFrame)
        EXPECT_EQ(mpRenderer->mfLock(0, 0.0f), 0);
    EXPECT_EQ(mfEvents(SEV_BEGINSCENE), 0);
    EXPECT_EQ(gDeviceLost, 1);
    EXPECT_TRUE(mfConsole().mfTexts(eConsoleFatal).empty());

    fStandinMachine().mbDeviceLost = false;
    // Recovery happens inside mfLock, by creating exactly one new device. Read mDirect3DDevice7
    // again after such a lock and do not keep an older pointer.
    int nCreated = fStandinCallCount("IDirect3D7::CreateDevice");
    ASSERT_EQ(mpRenderer->mfLock(0, 0.0f), 1);
    EXPECT_EQ(gDeviceLost, 0);
    EXPECT_EQ(fStandinCallCount("IDirect3D7::CreateDevice"), nCreated + 1);
    EXPECT_NE(mpRenderer->mDirect3DDevice7, nullptr);
    EXPECT_TRUE(fStandinLog().mbInScene);
    mpRenderer->mfUnlock();
    EXPECT_FALSE(fStandinLog().mbInScene);
}

TEST_F(CD3DFrameTest, BeginSceneIsRetriedOnce)
{
    mfOpenDevice();
    // Only the first call fails. The retry within the same mfLock succeeds, so the caller sees a
    // normal frame and a return of 1.
    fStandinFailOnce("IDirect3DDevice7::BeginScene", D3DERR_SCENE_IN_SCENE);
    EXPECT_EQ(mpRenderer->mfLock(0, 0.0f), 1);
    EXPECT_TRUE(fStandinLog().mbInScene);
    mpRenderer->mfUnlock();
}

TEST_F(CD3DFrameTest, AfterSceneBeginFailedReleasedEverythingFramesFailCleanly)
{
    mfOpenDevice();
    // Fails the retry as well, which turns the failure into a fatal message and a full release.
    fStandinFailAlways("IDirect3DDevice7::BeginScene", D3DERR_SCENE_BEGIN_FAILED);
    EXPECT_EQ(mpRenderer->mfLock(0, 0.0f), 0);
    // Lifted before the next lock, so that its 0 comes from the released renderer and not from the
    // forced failure.
    fStandinClearFailures();
    auto Fatals = mfConsole().mfTexts(eConsoleFatal);
    ASSERT_EQ(Fatals.size(), 1u);
    EXPECT_STREQ(Fatals[0].c_str(), "Error Lock Scene");
    mfExpectReleased();

    // The host goes on regardless: no call reaches a released object.
    fStandinClearLog();
    EXPECT_EQ(mpRenderer->mfLock(0, 0.0f), 0);
    mpRenderer->mfUnlock();
    mpRenderer->mfSetupFog();
    EXPECT_TRUE(fStandinLog().mEvents.empty());
}
}  // namespace

namespace
{
// The lock rebuilds the table the specular evaluator reads: a light
// reflected 0.8 towards the eye gives 255 x 0.8 ^ r_Shininess.
TEST_F(CD3DFrameTest, ShininessChangedBetweenFramesChangesTheSpecularAlphas)
{
    mfOpenDevice();
    // Set before mfRB_Init so that it sees the small sizes; one vertex is all the test needs.
    d3d_RB_Verts.mnValue = 8;
    d3d_RB_Tris.mnValue = 8;
    mpRenderer->mfRB_Init();
    ASSERT_NE(gRBVerts, nullptr);
    gRBNumVerts = 1;
    gRBVerts[0] = {{0.0f, 0.0f, 0.0f}, 0};
    gRBNormals[0] = {{0.0f, 0.0f, 1.0f}, 0.0f};
    // The light has unit length (0.36 + 0.64 = 1). Reflected about the normal (0, 0, 1) it becomes
    // (0, -0.6, 0.8), and the eye lies straight along z from the vertex, so their dot product is
    // 0.8.
    const float Light[3] = {0.0f, 0.6f, 0.8f}, Eye[3] = {0.0f, 0.0f, 10.0f};
    std::memcpy(gSpecularLightDir, Light, sizeof Light);
    std::memcpy(gViewOrigin, Eye, sizeof Eye);

    struct SCase
    {
        const char* mszShininess;
        int mnAlpha;
    };
    // 255 x 0.8 = 204, and 0.8 ^ 4 = 0.4096 gives 104. Going back to 1 shows that the table is
    // rebuilt on each change and not just the first time.
    const SCase Cases[] = {{"1", 204}, {"4", 104}, {"1", 204}};
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mszShininess);
        mfVars().mfSet("r_Shininess", Case.mszShininess);
        ASSERT_EQ(mpRenderer->mfLock(0, 0.0f), 1);
        SRBColor Out[1] = {};
        fAlphaGenSpecular_C(Out);
        // The power comes from a table with a limited number of entries and ends as a byte, so a
        // difference of one is allowed.
        EXPECT_NEAR(Out[0].mC[3], Case.mnAlpha, 1);
        mpRenderer->mfUnlock();
    }
    // Zeroed before the buffers go, so the count never speaks of vertices that are already freed.
    gRBNumVerts = 0;
    RB_FreeBuffers();
    // These variables are globals that outlive the test, so the small sizes must not stay behind
    // for later ones.
    d3d_RB_Verts.mnValue = 2048;
    d3d_RB_Tris.mnValue = 4096;
}
}  // namespace
