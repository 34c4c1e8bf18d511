// CRender3DOpenGL: the renderer of the OpenGL driver, over OpenGL 1.1 and
// WGL bound by name at run time (GLProcs.h). The export makes the one
// object (through global new, not cleared); slot 12 opens a GL library, a
// window and a context, slot 13 releases them, slot 11 deletes it.
#pragma once

#include <windows.h>
#include <wingdi.h>

#include <cstdint>

#include "RenderDll/Common/Render/Render3D.h"
#include "RenderDll/Common/View/RenderView.h"

struct SDynLight;
struct SFlareSet;

// The GL library and the context of the renderer.
struct SGLContext
{
    char mLibName[80];  // file name of the loaded GL library, ".dll" included
    HMODULE mhLibHandleGL;
    HMODULE mhLibHandleGDI;
    const char* mpRenderer;
    const char* mpVendor;
    const char* mpVersion;
    const char* mpExtensions;
    char mTitle[80];
    HINSTANCE mhInstance;
    WNDPROC mpfWndProc;
    int mbAllowCDS;
    HDC mhDC;
    HGLRC mhRC;
    HWND mhWnd;
};

class CRender3DOpenGL : public CRender3D
{
public:
    CRender3DOpenGL(int a, int b);
    ~CRender3DOpenGL();

    void mfSetupPortalFrustum(SPortal* pPortal) override;                      // 0
    CRender3D* mfDestroy(unsigned int nFlags) override;                        // 11
    int mfOpen(const char* szTitle) override;                                  // 12
    void mfClose(int bKeep) override;                                          // 13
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
    // Slot 48 is the same operation as slot 47.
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

    // One open attempt with the library the host's driver name selects: 1
    // when opened; 0 after closing again what the attempt made (GLOpenDrv.cpp).
    int mfOpenDrv(const char* szTitle);
    // Closes with gLastCloseArg after a failed step of mfOpenDrv; 0.
    int mfFailOpen();
    void mfLogDriverStats(int bFullScreen, int nWidth, int nHeight);
    // mnHardwareClass from the renderer string, and the host variables it fixes.
    void mfApplyHardwareClass();
    // The GL state of a new context (GLOpenState.cpp); mfSetDefaultUnit sets
    // filters, wrap and environment of the selected unit.
    void mfSetDefaultState();
    void mfSetDefaultUnit(int nUnit);
    // Deletes the GL texture of every used record; the records stay.
    void mfFreeTextures();

    // Applies a render-state word, changing only what differs from the last.
    void mfState(unsigned int nWord);

    // The frame (GLFrame.cpp, GLView.cpp): the 2D state of the overlay,
    // overdraw counting at the lock, fog, the frame start and end, one view
    // with its projection and world matrix, the dynamic-light glows.
    void mfSet2DState();
    void mfMeasureOverdrawStart();
    void mfSetupFog();
    static const char* mfErrorString(unsigned int nCode);
    void mfStartRenderFrame();
    void mfEndRenderFrame();
    void mfRenderView(SRenderView* pView);
    void mfSetupProjection();
    void mfSetupWorldMatrix();
    void mfDrawSmoothDLight(SDynLight* pLight);

    // The render buffer (GLRenderItems.cpp, GLRenderBuffer.cpp): items
    // nFirst .. nLast - 1 of gRendItems for the current view; the overlays
    // of r_ShowLines and r_ShowNormals; the dynamic-light and detail pass.
    void mfRB_DrawAll(int nFirst, int nLast);
    void mfShowLines();
    void mfShowNormals();
    void mfRB_DynLM();
    // The sky of the current view (GLSky.cpp); the sun flares of the
    // frame's flare set, which may be null (GLFlares.cpp).
    void mfDrawSky();
    void mfDrawSunFlares(SFlareSet* pSet);

    // The draw routines of slot 66 (GLRenderFuncs.cpp); each draws one
    // working layer of the current batch.
    static void mfRenderEffector(SEfLayer* pLayer);
    static void mfRenderPortalEffector(SEfLayer* pLayer);
    static void mfRenderCmdsEffector(SEfLayer* pLayer);
    static void mfRenderAnimEffector(SEfLayer* pLayer);
    static void mfMTCmdsDrawMesh(SEfLayer* pLayer);
    // The environment of unit 0 for a colour-operation code, through the
    // cache in mnTexEnvMode[0].
    void mfSetTexEnv(int nCode);

    // Console variables (GLVars.cpp): the r_ list, then the gl_ list.
    void mfRegisterVariables();
    void mfUnRegisterVariables();

    // The log file (GLLog.cpp): the log step on a change of gl_Log; the
    // close banner of the driver's close.
    void mfUpdateLog();
    void mfCloseLog();

    // The GL library (GLLibrary.cpp). mfLoadLibrary loads the library the
    // host's driver name selects and GDI32 (1, or 0 when the GL library is
    // missing); mfFreeLibrary frees both and clears gGLProcs (always 1).
    int mfLoadLibrary();
    int mfFreeLibrary();
    // Load and core binding of one open attempt: 1 when the library is a
    // complete GL library; otherwise the reason is logged, both libraries
    // are freed and 0 returned.
    int mfLoadAndBindLibrary();
    // 1 when the name occurs in the current context's extension string.
    int mfFindExt(const char* szName);
    void mfFindProc(void** ppEntry, const char* szName, const char* szSupportName, int* pnSupport,
                    int bAllowExtensions);
    void mfFindProcs(int bAllowExtensions);
    // The extension pass, with a current context: 0 when gl_UseExtensions
    // is 0 (nothing done), else 1.
    int mfCheckExtensions();

    // Display mode, window and context (GLDisplay.cpp, GLWindow.cpp,
    // GLContext.cpp). mfSetMode: 1 when a window with a current context
    // exists (requested mode or a fallback). mfCreateWindow: 0 when made, 2
    // when not. mfSetOpenGLWindow and mfInitGLContext: 1 on success; what
    // a failed context step made stays for mfDestroyWindow, which releases
    // whatever exists and is safe to call again.
    int mfSetMode();
    int mfCreateWindow(int bFullScreen, int nWidth, int nHeight);
    int mfSetOpenGLWindow(int nWidth, int nHeight, int bFullScreen);
    int mfInitGLContext();
    void mfPrintFormat(HDC hDC, int nFormat);
    void mfDestroyWindow();
    // DescribePixelFormat of the library in use (the stand-alone driver's
    // own or GDI's); a null descriptor asks for the number of formats.
    int mfDescribeFormat(HDC hDC, int nFormat, PIXELFORMATDESCRIPTOR* pFormat);

    // Gamma (GLGamma.cpp). mfInitGamma saves and tests the desktop ramp at
    // open; mfSetGamma rebuilds overbright, light scale and tables and sets
    // the ramp; mfRestoreGamma puts the saved ramp back at close (hardware
    // gamma on, r_NoHWgamma 0); mfRestoreLeftGammaRamp puts it back only
    // when a ramp this driver set is still on the display.
    void mfInitGamma();
    void mfSetGamma();
    void mfSetGammaRamp(const unsigned char* pRed, const unsigned char* pGreen, const unsigned char* pBlue);
    void mfRestoreGamma();
    void mfRestoreLeftGammaRamp();

    // Texture units and filters (GLTexUnits.cpp, GLTexFilters.cpp).
    // mfResetBindCache: GL's initial state of a new context (unit 0 active,
    // name 0 bound on both units).
    void mfEnableMultitexture(int bOn);
    void mfBindTextureUnit(int nUnit, unsigned int nName);
    void mfSelectUnit(int nUnit);
    void mfResetBindCache();
    void mfSetTextureMode(const char* szMode);
    // Default textures and the reload after a free (GLTexDefaults.cpp).
    void mfLoadDefaultTextures();
    void mfReloadTextures();

    // Members of the OpenGL part, in layout order.
    int mbS3TC = 0;
    int mbMultitexture = 0;
    int mbModeChanged = 0;
    int mbStandaloneDriver = 0;
    int mbStereo = 0;
    int mbAllowGeneric = 0;
    int mnHardwareClass = 0;
    SGLContext mGLC = {};
    int mbHWGamma = 0;
    unsigned char mGammaTable[256] = {};
    unsigned char mIntensityTable[256] = {};
    uint16_t mSavedRamp[3][256] = {};
    int mnMinFilter = 0;
    int mnMagFilter = 0;
    int mnBoundTexture[2] = {};
    int mnCurUnit = 0;
    int mnStencilBits = 0;
    int mnMaxTextureSize = 0;
    int mnMaxTextureUnits = 0;
    uint32_t mnStateWord;  // set when a context is made
    int mbGammaRampSet = 0;  // a ramp of mfSetGammaRamp is on the display, not yet put back
};

// Hardware classes of the renderer string.
constexpr int GLHW_3DFX = 0x1;
constexpr int GLHW_3DFX_RUSH = 0x4;
constexpr int GLHW_PCX2 = 0x20;
constexpr int GLHW_PERMEDIA = 0x100;
constexpr int GLHW_GLINT = 0x200;
constexpr int GLHW_GLZICD = 0x1000;
// Classes whose drivers do not allow display-mode changes.
constexpr int GLHW_NO_CDS_MASK = 0xF00;
constexpr int GLHW_GENERIC = 0x1000000;
constexpr int GLHW_UNKNOWN = static_cast<int>(0x80000000u);
int fGLHardwareClass(const char* szRenderer);

// The argument of the last close of an opened driver; a failed open closes
// with it, a successful one sets it to 0.
extern int gLastCloseArg;

// The renderer as the texture functions reach it; set by the constructor.
extern CRender3DOpenGL* gRenderOGL;
// Table entries saved by the last free of the textures, reloaded at the
// next open; 0 when there is nothing to reload.
extern int gSavedNumTextures;
