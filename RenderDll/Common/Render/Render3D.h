// The renderer base class: the whole interface through which the host drives
// a driver. The host calls the 82 virtual operations by position, so their
// order below is binding and the same in both drivers. Slot 11 stands for the
// destructor; there is no C++ virtual destructor (it would take two slots).
#pragma once

#include <cstdio>

#include "RenderDll/Common/Fonts/FontInfo.h"
#include "RenderDll/Common/Render/RenderDecls.h"
#include "Shared/TCommon.h"

// Size of the host's driver-name buffer (behind mpDriverName), terminator
// included, as agreed with the host: slot 71 never writes more.
constexpr int MAX_DRIVER_NAME = 64;

// Number of texture stages or units whose colour operation is cached.
constexpr int MAX_TEX_STAGES = 8;

class CRender3D
{
public:
    CRender3D();
    CRender3D(const CRender3D&) = delete;
    CRender3D& operator=(const CRender3D&) = delete;

    // Rectangles are {x, y, width, height} in screen pixels from the top
    // left; colours are four floats R, G, B, A in 0..1. Textures are named
    // by index (position in gTextures) or by bind id (slots 47 to 49).
    virtual void mfSetupPortalFrustum(SPortal* pPortal) = 0;                          // 0
    virtual char** mfTextToLines(const char* szText, int nFont, int* pMaxX);          // 1
    virtual int mfPrintText(const char* szText, int nFlags, int bFlush);              // 2
    virtual char** mfGetTextExtent(const char* szText, int nFont, int* pWidth,
                                   int* pHeight);                                     // 3
    virtual int mfDrawChar(int nChar, int nX, int nY, float* pColor);                 // 4
    virtual int mfSetFont(int nIndex);                                                // 5
    virtual int mfGetFont();                                                          // 6
    virtual SFontInfo* mfGetFontInfo();                                               // 7
    virtual int mfGetCharSize(int nChar, int* pWidth, int* pHeight);                  // 8
    virtual int mfGetCharWidth(int nChar);                                            // 9
    virtual int mfGetCharHeight(int nChar);                                           // 10
    // Runs the destructor; frees the object through the host allocator when
    // bit 0 of nFlags is set. Every derived class overrides it with
    // fRendererDestroy so that its own destructor runs first.
    virtual CRender3D* mfDestroy(unsigned int nFlags);                                // 11
    virtual int mfOpen(const char* szTitle) = 0;                                      // 12
    virtual void mfClose(int bKeep) = 0;                                              // 13
    virtual int mfGetRenderType();                                                    // 14
    virtual int mfLock(int nReserved, float fEyeSeparation) = 0;                      // 15
    virtual void mfUnlock() = 0;                                                      // 16
    virtual void mfSetFog(SFogDef* pFog) = 0;                                         // 17
    virtual void mfRB_Init() = 0;                                                     // 18
    virtual void mfRenderFrame(SViewDef* pView) = 0;                                  // 19
    virtual CModel* mfLoadModel(const char* szName, int nFlags);                      // 20
    virtual int mfIsOpened();                                                         // 21
    virtual void mfClearScreen(float fRed, float fGreen, float fBlue, float fAlpha,
                               int nFlags) = 0;                                       // 22
    virtual void mfPrintRenderStatus(int nPage);                                      // 23
    virtual void mfPrintEchoReply(int nValue);                                        // 24
    virtual void mfDrawPoints(float* pXYZ, int nCount, float* pColor, int nFlags) = 0;     // 25
    virtual void mfDrawLineStrip(float* pXYZ, int nCount, float* pColor, int nFlags) = 0;  // 26
    virtual int mfDrawPicForTexName(const char* szName, int nX, int nY, int nWidth,
                                    int nHeight, int nFlags) = 0;                     // 27
    // Common body; each backend installs it. An index outside the table or an
    // empty entry draws nothing and gives 0.
    virtual int mfDrawPicForTexNum(int n, int nX, int nY, int nWidth, int nHeight,
                                   int nFlags) = 0;                                   // 28
    virtual int mfDrawPicForTex(STexPic* pTex, int nX, int nY, int nWidth, int nHeight,
                                int nFlags) = 0;                                      // 29
    virtual int mfDrawPic(int nX, int nY, int nWidth, int nHeight, int nFlags) = 0;   // 30
    virtual int mfDrawPartialPicForTex(STexPic* pTex, int* pDest, int* pSource,
                                       float* pColor, int nFlags) = 0;                // 31
    // Common body; each backend installs it. Index checked as slot 28.
    virtual int mfDrawPartialPicForTexNum(int n, int* pDest, int* pSource, float* pColor,
                                          int nFlags) = 0;                            // 32
    virtual int mfDrawPicByName(const char* szName, int nX, int nY, int nWidth,
                                int nHeight, float* pColor);                          // 33
    // An id outside the effector registry counts as an empty entry.
    virtual int mfDrawPicByIndex(int nId, int nX, int nY, int nWidth, int nHeight,
                                 float* pColor);                                      // 34
    virtual int mfDrawEf(SEffector* pEffector, int nX, int nY, int nWidth, int nHeight,
                         float* pColor) = 0;                                          // 35
    virtual int mfDrawPicPartByName(const char* szName, int* pDest, int* pSource,
                                    float* pColor);                                   // 36
    // An id outside the effector registry counts as an empty entry.
    virtual int mfDrawPicPartByIndex(int nId, int* pDest, int* pSource, float* pColor);  // 37
    virtual int mfDrawPartialEf(SEffector* pEffector, int* pDest, int* pSource,
                                float* pColor, float fSScale, float fTScale) = 0;     // 38
    virtual void mfPrepareEffector(SEffector* pEffector);                             // 39
    virtual void mfClearRendItems();                                                  // 40
    virtual void mfFlushRendItems(int bSort);                                         // 41
    virtual int mfFindPic(const char* szName, int nFlags) = 0;                        // 42
    // Texture n of 0..MAX_TEXTURES-1; each out pointer may be null.
    virtual int mfGetPicForNum(int n, unsigned char** ppPixels, int* pWidth, int* pHeight,
                               int* pFormat) = 0;                                     // 43
    virtual void mfReadPixels(unsigned char* pDest) = 0;                              // 44
    virtual STexPic* mfLoadTexture(const char* szName, int nFlags, int nFormat) = 0;  // 45
    virtual STexPic* mfLoadProcTexture(const char* szName, int nFlags, int nUnused,
                                       int nFormat) = 0;                              // 46
    virtual void mfUpdateTexture(int nBind, unsigned char* pImage, int nWidth, int nHeight,
                                 int nArg, int nFormat) = 0;                          // 47
    virtual void mfUpdateTextureData(int nBind, unsigned char* pPixels, int nWidth,
                                     int nHeight, int bProcedure, int nFormat) = 0;   // 48
    virtual void mfSetTexture(int nBind, int nFormat) = 0;                            // 49
    virtual STexPic* mfBuildLightImage(const char* szName, int nWidth, int nHeight,
                                       int nFlags, unsigned char* pScratch,
                                       int nFormat) = 0;                              // 50
    virtual int mfSetAnimTexture(SEfTexture* pStage, int nFormat, int nUnit);         // 51
    virtual int mfCreateVideoSurf(int nWidth, int nHeight, int nType, int* pWidth,
                                  int* pHeight) = 0;                                  // 52
    virtual void mfDeleteVideoSurf(int n) = 0;                                        // 53
    virtual void mfUpdateVideoSurf(int n, int nBits, unsigned char* pPixels) = 0;     // 54
    virtual int mfIsMultitexture() = 0;                                               // 55
    virtual int mfIsBumpmap() = 0;                                                    // 56
    virtual int mfIsHWGamma() = 0;                                                    // 57
    virtual unsigned char* mfGetGammaTable() = 0;                                     // 58
    virtual unsigned char* mfGetIntensityTable() = 0;                                 // 59
    virtual void mfPrecacheTextures() = 0;                                            // 60
    virtual SEffector* mfEffectorForName(const char* szName, int nLightmap, int nType,
                                         int nFlags);                                 // 61
    virtual SEffector* mfCopyEffector(SEffector* pEffector);                          // 62
    virtual void mfRemoveEffector(SEffector* pEffector);                              // 63
    virtual void mfClearPolys();                                                      // 64
    virtual int mfAddPolygon(int nEffectorId, int nCount, float* pVerts);             // 65
    virtual TfRenderRoutine mfGetDrawFunc(int nKind) = 0;                             // 66
    virtual int mfBuildDefault() = 0;                                                 // 67
    virtual int mfFreeResources(int nFlags) = 0;                                      // 68
    virtual void mfUpdateCoronas(float* pColor, CCObject* pFlareObject) = 0;          // 69
    // Common body; each backend installs it: the host's driver-name buffer.
    virtual char* mfGetDriverName() = 0;                                              // 70
    // Common body; each backend installs it: copies the name with its
    // terminator, cut to MAX_DRIVER_NAME bytes; gives the bytes written.
    virtual int mfSetDriverName(const char* szName) = 0;                              // 71
    virtual char** mfGetEffectorFileNames();                                          // 72
    virtual char** mfListEffectorsInFile(const char* szFile);                         // 73
    virtual void* mfGetVarPtr(int nId);                                               // 74
    virtual void* mfGetFlares();                                                      // 75
    virtual void* mfGetCurFlare();                                                    // 76
    virtual void mfRB_End() = 0;                                                      // 77
    virtual void mfSetupView(int bFirst) = 0;                                         // 78
    virtual int mfGetScreenRect(SPortal* pPortal, int* pX, int* pY, int* pWidth,
                                int* pHeight, float* pCorners) = 0;                   // 79
    virtual int mfRenderWarpZone(SPortal* pPortal, SRenderView* pSaved) = 0;          // 80
    virtual int mfDrawParticles(SParticleInfo* pInfo, int nFlags) = 0;                // 81

    // Writes into the driver log while one is open; nothing otherwise.
    void mfLogPrintf(const char* szFormat, ...) __attribute__((format(printf, 2, 3)));

    // Render-buffer batches and their evaluation (RenderBuffer.h). Batches
    // start with mfRB_BeginEffector; an element asks mfRB_CheckOverflow before
    // it appends and appends nothing when it answers 0 (the element does not
    // fit even an empty buffer). The backend's slot 77 runs the dispatchers.
    void mfRB_BeginEffector(SEffector* pEffector, SWorldFog* pFog);
    int mfRB_CheckOverflow(int nVerts, int nTris);
    void mfRB_EvalDeforms();
    void mfRB_EvalFog();
    void mfRB_EvalTexCoords(SEfLayer* pLayer);
    void mfRB_EvalColors(SEfLayer* pLayer);

    // Loads the three fonts (Fonts*.cpp); 0 when no font's metrics were read.
    // The backends' mfOpen calls it after the effector manager is up.
    int mfLoadFonts();

    // The r_ console variables (RenderVars.h); the backends call these before
    // registering their own lists.
    void mfRegisterVariables();
    void mfUnRegisterVariables();

    // The view's front end; RenderView.h gives the order a backend calls it.
    // Frame start: empties the item list, zeroes the frame counters and the
    // portal state, takes the host's objects into the view's object list.
    void mfResetFrameCounters();
    // The head of a backend's view: without a world, in a view not marked as
    // showing none, the fatal "<szRenderer>::mfRenderView: NULL world model"
    // and 0; else the view becomes gCurView (and gMainView outside portal
    // views), the view and surface counters rise, and 1.
    int mfEnterView(const SRenderView* pView, const char* szRenderer);
    void mfSetupFrustum();
    // Queues what the view sees: world, objects, sprites, client polygons.
    void mfOccludeScene();
    void mfOccludeBspWorld();
    void mfOccludeObjects();
    void mfAddSprites();
    void mfMarkLeaves();
    void mfRecursiveWorldNode(SWorldNode* pNode, int nClip, uint32_t nMask);
    void mfAddLeafSurfaces(SWorldLeaf* pLeaf, uint32_t nMask);
    // Renders the portal items at the head of the sorted items through slot
    // 80 (one nested view per plane and object); gives the items consumed.
    int mfRenderPortals(SRendItem* pItems, int nCount);
    void mfAddPortal(const SPortalCandidate& Candidate, int* pnEntries, SPortal* pEntries);
    // The portal's surfaces of one effector as one batch, the last surface
    // seen first, drawn by pfRender in place of the effector's own routine.
    void mfDrawPortalGroup(const SPortal* pPortal, SEffector* pEffector, TfRenderRoutine pfRender);
    int mfGetPortalOrientation(CRendElement* pElement, int nObject, SOrientation* pSurface,
                               SOrientation* pCamera, float* pVisOrigin, int* pbMirror);
    // The view of a frame (slot 19) from gViewDef: its origin, axes and
    // rectangle, viewport and clip rectangle in window rows from the bottom.
    void mfMakeFrameView(SRenderView* pView);
    // The view behind a portal (slot 80): Saved mirrored through the portal's
    // first surface, clipped by the camera plane, its clip rectangle the
    // portal's screen rectangle (slot 79). 0 when the portal has no surface,
    // no rectangle on the screen or no orientation.
    int mfMakePortalView(SPortal* pPortal, const SRenderView& Saved, SRenderView* pView);
    // The light-grid and dynamic-light values at a world point (RenderBuffer.h).
    void mfLightForPoint(const float* pPoint);
    // r_LightLevel from the light at the view origin.
    void mfCalcViewLightLevel();
    // Tiles r_BorderTexture around a view smaller than the screen.
    void mfDrawViewBorder();

    // Members the front end and the backends share by name.
    TUArray<char> mDeviceText;  // device text the backends fill
    TString mDriverDesc;
    int mnScreenWidth = 0;
    int mnScreenHeight = 0;
    int mnColorBits = 0;
    int mbFullScreen = 0;
    int mnTexEnvMode[MAX_TEX_STAGES] = {};
    FILE* mpLogFile = nullptr;

    SFontInfo mFonts[MAX_FONTS] = {};
    int mnCurFont = 0;

    // Frame statistics, zeroed at each frame start.
    int mnRendElements = 0;
    int mnRendEffectors = 0;  // batches
    int mnRendVerts = 0;
    int mnRendIndices = 0;
    int mnRendIndicesByPass = 0;
    float mOverdrawSum = 0.0f;

    // Portals.
    int mnPortalLevel = 0;
    SPortal* mpCurPortal = nullptr;  // null outside portal views
    int mnPortalsMet = 0;
    int mnPortalsPending = 0;        // portals drawn
    int mbFirstViewDone = 0;

    // Visibility.
    int mnViewCluster = -1;  // -1 makes the next view recompute its visible set
    SWorldLeaf* mpViewLeaf = nullptr;
    float mVisMins[3] = {};
    float mVisMaxs[3] = {};
    int mbSkySeen = 0;
    int mbDetailTextures = 0;

    // Fog and depth range of the views.
    int mnFogMode = 0;  // 0 none, 1 Linear, 2 Exp, 3 Exp2
    float mFogColor[3] = {};
    float mFogDensity = 0.0f;
    float mZNear = 0.0f;
    float mZFar = 0.0f;

    // Default textures of the backend; the white one is the default lightmap.
    STexPic* mpNoTexture = nullptr;
    STexPic* mpWhiteTexture = nullptr;
    STexPic* mpDotTexture = nullptr;

    // Overbright bits in use (0..2) with the light scale 1 / 2^bits.
    int mnOverbright = 0;
    float mLightScale = 0.0f;
    int mnLightScale255 = 0;

    int mbOpened = 0;

protected:
    ~CRender3D() = default;
};

// Body of slot 11 for any renderer class.
template <class TRenderer>
CRender3D* fRendererDestroy(TRenderer* pRenderer, unsigned int nFlags)
{
    pRenderer->~TRenderer();
    if (nFlags & 1)
        ::operator delete(static_cast<void*>(pRenderer));
    return pRenderer;
}

// The one renderer, set by the export after construction.
extern CRender3D* gRenderer;
// What slot 14 answers: 3 in the Direct3D driver, 4 in the OpenGL driver.
extern int gRenderType;
// 1 in the Direct3D driver: colours the common code stores or packs
// exchange red and blue.
extern int gSwapRB;
// Frame number of the render front end; the backends restart it at 1.
extern int gFrameCounter;
// The host's clock in seconds, copied by each lock.
extern float gTime;
// The host's last key, copied by each backend's lock; a developer key that
// is used is cleared to 0.
extern int gLastKey;
