// CRender3DD3D: the renderer of the Direct3D driver, over DirectDraw 7 and
// Direct3D 7. The export makes the one object (zero-filled, then
// constructed); slot 12 opens a window and a device on it, slot 13 releases
// them, slot 11 deletes it.
#pragma once

#include <cstdint>

#include <windows.h>
#include <ddraw.h>
#include <d3d.h>

#include "Core/ScriptText.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "RenderDll/Corvane_dll/D3DPixelFormats.h"
#include "RenderDll/Corvane_dll/D3DVertexBuffer.h"
#include "Shared/TCommon.h"

// Window class of the render window (also the name of the host's icon).
#define D3D_WINDOW_CLASS "ZelphClassD3D"

// One DirectDraw device of the enumeration.
struct SDDrawDevice
{
    GUID Guid;            // all zero for the primary display driver
    TString Description;
    TString DriverName;
};

// What the device part of the host's driver name asks for.
struct SDeviceChoice
{
    int mbAuto = 0;       // try every device in turn
    int mbPrimary = 0;    // the last device described as "Primary"
    int mb3dfx = 0;       // the first device that is not the primary one
    int mnIndex = 0;
};

// What a texture stage shows: the residency id bound on it (0: none) and
// whether its mip filter is on.
struct SStageCacheEntry
{
    uint64_t mnId;
    int mbMipFilter;
};

struct SDynLight;
struct SFlareSet;
struct STexPicD3D;
struct STexPool;
struct STexResident;
constexpr int MAX_RESIDENT_HASH = 4096;

class CRender3DD3D : public CRender3D
{
public:
    CRender3DD3D(int a, int b);
    ~CRender3DD3D();

    void mfSetupPortalFrustum(SPortal* pPortal) override;                      // 0
    CRender3D* mfDestroy(unsigned int nFlags) override;                        // 11
    int mfOpen(const char* szTitle) override;                                  // 12
    void mfClose(int bKeepResources) override;                                 // 13
    int mfLock(int nReserved, float fEyeSeparation) override;                  // 15
    void mfUnlock() override;                                                  // 16
    void mfSetFog(SFogDef* pFog) override;                                     // 17
    void mfRB_Init() override;                                                 // 18
    void mfRenderFrame(SViewDef* pView) override;                              // 19
    void mfClearScreen(float fRed, float fGreen, float fBlue, float fAlpha,
                       int nFlags) override;                                   // 22
    void mfDrawPoints(float* pXYZ, int nCount, float* pColor, int nFlags) override;     // 25
    void mfDrawLineStrip(float* pXYZ, int nCount, float* pColor, int nFlags) override;  // 26
    int mfDrawPicForTexName(const char* szName, int nX, int nY, int nWidth, int nHeight,
                            int nFlags) override;                              // 27
    int mfDrawPicForTexNum(int n, int nX, int nY, int nWidth, int nHeight,
                           int nFlags) override;                               // 28
    int mfDrawPicForTex(STexPic* pTex, int nX, int nY, int nWidth, int nHeight,
                        int nFlags) override;                                  // 29
    int mfDrawPic(int nX, int nY, int nWidth, int nHeight, int nFlags) override;  // 30
    int mfDrawPartialPicForTex(STexPic* pTex, int* pDest, int* pSource, float* pColor,
                               int nFlags) override;                           // 31
    int mfDrawPartialPicForTexNum(int n, int* pDest, int* pSource, float* pColor,
                                  int nFlags) override;                        // 32
    int mfDrawEf(SEffector* pEffector, int nX, int nY, int nWidth, int nHeight,
                 float* pColor) override;                                      // 35
    int mfDrawPartialEf(SEffector* pEffector, int* pDest, int* pSource, float* pColor,
                        float fSScale, float fTScale) override;                // 38
    int mfFindPic(const char* szName, int nFlags) override;                    // 42
    int mfGetPicForNum(int n, unsigned char** ppPixels, int* pWidth, int* pHeight,
                       int* pFormat) override;                                 // 43
    void mfReadPixels(unsigned char* pDest) override;                          // 44
    STexPic* mfLoadTexture(const char* szName, int nFlags, int nFormat) override;  // 45
    STexPic* mfLoadProcTexture(const char* szName, int nFlags, int nUnused,
                               int nFormat) override;                          // 46
    void mfUpdateTexture(int nBind, unsigned char* pImage, int nWidth, int nHeight, int nArg,
                         int nFormat) override;                                // 47
    void mfUpdateTextureData(int nBind, unsigned char* pPixels, int nWidth, int nHeight,
                             int bProcedure, int nFormat) override;            // 48
    void mfSetTexture(int nBind, int nFormat) override;                        // 49
    STexPic* mfBuildLightImage(const char* szName, int nWidth, int nHeight, int nFlags,
                               unsigned char* pScratch, int nFormat) override;  // 50
    int mfCreateVideoSurf(int nWidth, int nHeight, int nType, int* pWidth,
                          int* pHeight) override;                              // 52
    void mfDeleteVideoSurf(int n) override;                                    // 53
    void mfUpdateVideoSurf(int n, int nBits, unsigned char* pPixels) override;  // 54
    int mfIsMultitexture() override;                                           // 55
    int mfIsBumpmap() override;                                                // 56
    int mfIsHWGamma() override;                                                // 57
    unsigned char* mfGetGammaTable() override;                                 // 58
    unsigned char* mfGetIntensityTable() override;                             // 59
    void mfPrecacheTextures() override;                                        // 60
    TfRenderRoutine mfGetDrawFunc(int nKind) override;                         // 66
    int mfBuildDefault() override;                                             // 67
    int mfFreeResources(int nFlags) override;                                  // 68
    void mfUpdateCoronas(float* pColor, CCObject* pFlareObject) override;      // 69
    char* mfGetDriverName() override;                                          // 70
    int mfSetDriverName(const char* szName) override;                          // 71
    void mfRB_End() override;                                                  // 77
    void mfSetupView(int bFirst) override;                                     // 78
    int mfGetScreenRect(SPortal* pPortal, int* pX, int* pY, int* pWidth, int* pHeight,
                        float* pCorners) override;                             // 79
    int mfRenderWarpZone(SPortal* pPortal, SRenderView* pSaved) override;      // 80
    int mfDrawParticles(SParticleInfo* pInfo, int nFlags) override;            // 81
    // Slot 82, this driver only: mode not 0 sets up the bump environment of
    // the layer's stages, mode 0 restores the ordinary stages; 0 when bump
    // mapping is off.
    virtual int mfSetupBumpEnv(int nMode, SEfLayer* pLayer, SEffector* pEffector);  // 82

    // Render routines of the effector draw kinds (D3DRenderFuncs*.cpp): each
    // draws one working layer of the current batch.
    static void mfRenderEffector(SEfLayer* pLayer);
    static void mfRenderPortalEffector(SEfLayer* pLayer);
    static void mfRenderCmdsEffector(SEfLayer* pLayer);
    static void mfRenderScreenEffector(SEfLayer* pLayer);
    static void mfRenderAnimEffector(SEfLayer* pLayer);
    // Two stages on one pass, as a triangle list or the batch's command array.
    void mfMTDrawMesh(SEfLayer* pLayer);
    void mfMTCmdsDrawMesh(SEfLayer* pLayer);
    // Base texture, bump map and a third texture.
    void mfMTDrawMeshBump(SEfLayer* pLayer);
    // The colour operation of a stage for an effector colour-operation code,
    // set only when the stage's cached code differs.
    void mfSetColorOp(int nCode, int nStage);
    // The additive pass of the dynamic lights of gRBLightMask over the batch.
    void mfRB_DynLM();
    // Debug overlays of the flushed batch (D3DOverlays.cpp): its triangles
    // in white wireframe, and a line of r_NormalsLength along each normal.
    void mfShowLines();
    void mfShowNormals();
    void mfBindOverlayState();

    // Fills the record from the format and links it into the present-format
    // list (once); sides limited by the device and by nMaxWidth x nMaxHeight.
    void RecognizePixelFormat(SPixelFormat* pRecord, const DDPIXELFORMAT* pFormat, int nBits,
                              const char* szName, int nMaxWidth, int nMaxHeight);

    // Console variables (D3DVars.cpp): the r_ list, then the d3d_ list.
    void mfRegisterVariables();
    void mfUnRegisterVariables();

    // The log file (D3DLog.cpp): acts on a change of d3d_Log; the close
    // banner of the driver's close.
    void mfUpdateLog();
    void mfCloseLog();

    // The one error exit (D3DErrors.cpp): logs "%s (%s)\n" with the message
    // (when not null) and the name of nResult, releases every DirectDraw and
    // Direct3D object, gives 0.
    int mfError(const char* szMessage, HRESULT nResult);

    // The open's statistics block (D3DOpen.cpp).
    void mfLogOpenStats();
    // Frees every texture record's data except those flagged TEXF_KEEP; the
    // records stay in gTextures (D3DOpenResources.cpp).
    void mfFreeTextures();

    // The render window (D3DWindow.cpp): 1, or 0 when it could not be made.
    int mfSetWindow(int nWidth, int nHeight, int bFullScreen);
    void mfDestroyWindow();

    // The device set-up (D3DDevices.cpp, D3DSetup.cpp): 1 when a device is
    // ready; 0 with the cause logged and everything released.
    int mfSetRes();
    // Releases every DirectDraw and Direct3D object (D3DRelease.cpp); 1.
    int mfUnSetRes();
    // Device-state flush of every reset of textures or fog.
    void mfFlush();
    // Overbright bits, light scale, display ramp and texture gamma table.
    void mfSetGamma();
    // Applies a render-state word (D3DState.h): only the device states whose
    // bits differ from the word applied last are set.
    void mfState(unsigned int nWord);
    // DrawPrimitive of the driver's own vertices while there is a device: a
    // bind or draw before it may have gone through the error path, which
    // releases the device. The result is not tested.
    void mfDrawPrimitive(D3DPRIMITIVETYPE eType, DWORD nFVF, void* pVerts, DWORD nVerts, DWORD nFlags)
    {
        if (mDirect3DDevice7)
            mDirect3DDevice7->DrawPrimitive(eType, nFVF, pVerts, nVerts, nFlags);
    }

    // Frame cycle (D3DFrame*.cpp): presentation of the back buffer, the
    // device state of 2D drawing, the fog render states of mnFogMode.
    void mfSwapBuffers();
    void mfSet2DState();
    void mfSetupFog();
    // View set-up (D3DView.cpp): the projection of gCurView for the depth
    // range, the view's world transform, the glow of a dynamic light.
    void mfSetupProjection(float fNear, float fFar);
    void mfSetupWorldMatrix();
    void mfDrawSmoothDLight(SDynLight* pLight);
    // One 3D view (D3DFrameRender.cpp): slot 19's frame start and end, and
    // the view's rendering, also entered by the nested views of portals.
    void mfStartRenderFrame();
    void mfEndRenderFrame();
    void mfRenderView(SRenderView* pView);
    // Draws render items nFirst .. nLast - 1 of the view (D3DDrawAll.cpp).
    void mfRB_DrawAll(int nFirst, int nLast);
    // The sky of the view before its items (D3DSky.cpp).
    void mfDrawSky();
    // The sun flares of the set along the line to the sun (D3DFlares.cpp).
    void mfDrawSunFlares(SFlareSet* pSet);
    // The view transform of a portal: its object's, or the view's own.
    void mfPortalObjectView(SPortal* pPortal);

    // Members of the Direct3D part, in layout order.
    char mTitle[80]{};
    HINSTANCE mhInstance{};
    WNDPROC mpfWndProc{};
    HWND mhWnd{};
    D3DDEVICEDESC7 mDevDesc{};
    DDCAPS mDDCaps{};
    DDSCAPS2 mMipCaps{};
    DDDEVICEIDENTIFIER2 mDeviceIdentifier{};
    TUArray<DDPIXELFORMAT> mTextureFormats;
    TUArray<DDPIXELFORMAT> mZBufferFormats;
    TUArray<DDSURFACEDESC2> mDisplayModes;
    TUArray<SDDrawDevice> mDDrawDevices;
    HMODULE mhDDrawModule{};
    IDirectDraw7* mDirectDraw7{};
    IDirect3D7* mDirect3D7{};
    IDirectDrawSurface7* mPrimarySurface7{};
    IDirectDrawSurface7* mBackSurface7{};
    IDirectDrawClipper* mClipper{};
    IDirectDrawSurface7* mZSurface7{};
    IDirect3DDevice7* mDirect3DDevice7{};
    IDirectDrawGammaControl* mGammaControl{};
    DDGAMMARAMP mSavedGammaRamp{};
    int mbCoInitialized{};
    int mbExclusive{};
    int mbModeChanged{};
    int mbFullScreenOnly{};
    int mbMultitexture{};
    int mbBumpEnv{};
    int mbHardware{};
    int mnMaxWidth{};
    int mnMaxHeight{};
    int mnTextureBits{};
    SVertexBuffer mVB{};
    IDirect3DVertexBuffer7* mTransformVertexBuffer7{};
    unsigned char mGammaTable[256]{};
    unsigned char mIntensityTable[256]{};
    unsigned int mnStateWord{};    // render-state word applied last
    int mnZBias{};                 // D3DRENDERSTATE_ZBIAS of the views
    float mDepthFar = 1.0f;        // far bound of the views' depth range
    int mnCurStage{};              // texture stage the next bind goes to
    int mbNoNewSurfaces{};         // a texture surface could not be created since the set-up
    int mnVideoTextureBytes{};     // bytes of the texture surfaces created since the set-up
    SStageCacheEntry mStageCache[MAX_TEX_STAGES]{};
    // Texture formats, pools and residency (D3DPools.cpp).
    SPixelFormat mPixelFormats[NUM_PIXEL_FORMATS]{};
    SPixelFormat* mpFormatList{};             // first present format
    STexResident* mResident[MAX_RESIDENT_HASH]{};  // resident hash
    int mnBindSerial{};
    int mTexStats[10]{};                      // 3 thrash ticks, 4/5 largest thrashed size, 9 thrashes

    // Makes one surface chain in the pool; null when the device gives no
    // surface (mbNoNewSurfaces is then set).
    STexResident* mfCreateVideoTexture(STexPool* pPool, int nStage, uint32_t nFlags);
    // Makes the texture of the bind id resident on the current stage (formats
    // 0xa0 and 0xb0 choose their stage); bind id 0 unbinds the stage.
    void mfBindTexture(int nBind, int nFormat);
    // A pool of U x V surfaces of the format on the stage with its staging
    // chain, entered in the format's pools; null when the chain cannot be made.
    STexPool* mfCreatePool(SPixelFormat* pFormat, int nUSize, int nVSize, int nStage);
    // The persistent textures "T00/notex", "T00/white" and "Lens/dot_b" into
    // mpNoTexture, mpWhiteTexture and mpDotTexture (D3DTexSlots.cpp).
    void mfLoadDefaultTextures();
    // Device flush: residency forgotten, every texture refilled at its next bind.
    void mfFlushTextures();
    // Device release: staging chains, resident surfaces, pools and fillers.
    void mfReleasePools();

private:
    // Closes with gLastCloseArg after a failed step of mfOpen; 0.
    int mfFailOpen();
    // Steps of mfSetRes; each gives 0 after mfError has released everything.
    int mfLoadDirectDraw();
    int mfEnumDirectDraws();
    int mfFindBestDriver(const SDeviceChoice& Choice, int nIndex, int* pb3dfxChoice);
    int mfAttempt(const SDeviceChoice& Choice, int nIndex, TUArray<D3DDEVICEDESC7>& Devices);
    int mfCheckWindowedCaps(int b3dfxChoice);
    void mfGetDeviceIdentifier();
    void mfEnumDisplayModes();
    void mfApplyDeviceRules(TUArray<D3DDEVICEDESC7>& Devices);
    int mfChooseDisplayMode();
    int mfCreateDevice(TUArray<D3DDEVICEDESC7>& Devices);
    int mfChooseDeviceType(TUArray<D3DDEVICEDESC7>& Devices, GUID* pType);
    int mfCreateSurfaces();
    int mfCreateZBuffer(const GUID& Type);
    int mfGetDirectDrawCaps();
    void mfDetectAdapter();
    void mfSetProjectionDepth();
    void mfLogCapabilities();
    void mfSetDepthMode();
    void mfInitGammaControl();
    // Texture formats (D3DTexFormats.cpp): every enumerated format into
    // mTextureFormats, the matching ones into mPixelFormats and the list.
    void mfInitTextureFormats();
    void mfFindPixelFormats();
    // Device defaults (D3DDefaults.cpp): render states of the word
    // STATE_WORD_DEFAULTS, stage states, texture size limits.
    void mfInitRenderState();
    void mfInitTextureStageState();
    void mfLimitTextureSizes();
    // Texture pools (D3DDefaultsPools.cpp): a staging chain per format,
    // square size and stage, then the first stock of video-memory surfaces.
    int mfAllocPools();
    int mfAllocTextures();
    // Steps of mfBindTexture (D3DPools.cpp).
    STexPool* mfPoolFor(SPixelFormat* pFormat, int nUSize, int nVSize, int nStage);
    STexResident* mfChooseVictim(STexPool* pPool, bool* pbThrashing);
    int mfUploadResident(STexResident* pResident, STexPicD3D* pTex, int nFormat, bool bThrashing,
                         int bDirtyAtEntry);
};

// The renderer as the texture functions reach it; set by the constructor.
extern CRender3DD3D* gRenderD3D;
// Streams of the render-buffer draws: positions from gRBVerts (set by
// mfRB_Init for the life of the buffer); the diffuse and texture-coordinate
// pointers are set per pass or once per flush.
extern D3DDRAWPRIMITIVESTRIDEDDATA gRBStrided;
// Set while the current view is a mirror view: the flush then swaps the
// cull directions.
extern int gbD3DMirrorView;
// D3DRENDERSTATE_CULLMODE for an effector cull mode (ECULL_...).
DWORD fD3DCullMode(int nCull, int bMirror);
// The engine's axes (forward, left, up) as device axes.
extern const D3DMATRIX gAxisConversion;
// The argument of the last mfClose: a failed open closes with it.
extern int gLastCloseArg;
// Result of the last DirectDraw or Direct3D call whose result is tested.
extern HRESULT gLastResult;
// Set when TestCooperativeLevel failed: the next successful test rebuilds
// the device.
extern int gDeviceLost;
// Colour of r_SkyColor.
extern SColorRGBA gSkyColor;
