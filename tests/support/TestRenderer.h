// A renderer backend for tests of the common code: no device. Every pure slot
// of CRender3D is answered the way the common callers rely on, and every call
// is recorded with its slot number and name. Capability answers are set by
// the test. Its bookkeeping lives on the C heap, so the host allocator sees
// only what the common code allocates.
#pragma once

#include <initializer_list>

#include "RenderDll/Common/Render/BackendHooks.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "host/HostMalloc.h"

// The test backend's texture record: the common part of a texture record,
// then what the backend hooks answer and tests read back with
// CTestRenderer::mfTexture.
struct STestTexture
{
    STexPic mPic = {};  // first: the record's address is the STexPic's
    STexPic* mpNextFrame = nullptr;
    SAnimQuadChain mAnimChain = {};
    THostString mName;
    int mnFlags = 0;
    int mnFormat = 0;
    int mnWidth = 0;
    int mnHeight = 0;
    int mnBind = 0;  // index + 1
    int mnIndex = 0;
    bool mbProcedure = false;
    // Procedure textures (slot 46): a palette and mnWidth x mnHeight 8-bit
    // texels, zero when made; tests fill them.
    uint32_t mPalette[256] = {};
    THostVector<uint8_t> mData;
};

struct STestCall
{
    int mnSlot;
    const char* mszName;  // "mfLoadTexture"
    THostString mText;    // the name argument, when the slot takes one
    THostVector<int> mArgs;
};

class CTestRenderer : public CRender3D
{
public:
    // Registers the r_ variables as a backend's constructor does.
    CTestRenderer();
    // Unregisters them; forgets gRenderer when it is this renderer.
    ~CTestRenderer();

    // Made as the export makes a renderer: through global new (the host
    // allocator), then gRenderer and gRenderType set.
    static CTestRenderer* mfCreate(int nRenderType = 4);

    // Recording.
    const THostVector<STestCall>& mfCalls() const { return mCalls; }
    int mfCallCount(int nSlot) const;
    const STestCall* mfLastCall(int nSlot) const;  // null when never called
    void mfClearCalls() { mCalls.clear(); }

    // Textures the backend has made (or null for a foreign pointer).
    STestTexture* mfTexture(STexPic* pTex) const;
    // Names that the texture loaders cannot load (compared without case).
    void mfAddMissingTexture(const char* szName);
    int mnTextureWidth = 64;  // size given to every texture made
    int mnTextureHeight = 64;

    // Configurable answers.
    int mnMultitexture = 1;
    int mnBumpmap = 0;
    int mnHWGamma = 0;
    int mbOpenFails = 0;
    int mbLightImages = 1;  // slot 50 makes records (0: always null, as OpenGL)
    int mnScreenRectResult = 0;
    int mnWarpZoneResult = 0;
    float mCoronaColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    unsigned char mGammaTable[256];
    unsigned char mIntensityTable[256];
    int mnBoundTexture = 0;  // bind id of the last bind (slots 48, 49)
    // The 32-bit texels of the last procedure upload (slot 48 with flag 1).
    THostVector<uint32_t> mLastTexels;

    // The backend's image upload: the texture of the name with its
    // extension cut off, made as slot 45 makes one (null when missing).
    STexPic* mfUploadTexture(char* szName, int nFlags, int nFormat);
    // The backend's stage binder (SEfTexture::mfBindTexture): recorded as a
    // call of slot STAGE_BIND_SLOT with the texture's name, format and unit.
    static constexpr int STAGE_BIND_SLOT = -1;
    int mfBindStage(SEfTexture* pStage, int nFormat, int nUnit);

    // Render routines by kind 0..5, as slot 66 hands them out; each counts
    // its calls in gTestRoutineCalls.
    static int gTestRoutineCalls[6];

    CRender3D* mfDestroy(unsigned int nFlags) override;                        // 11
    void mfSetupPortalFrustum(SPortal* pPortal) override;                      // 0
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

private:
    void mfRecord(int nSlot, const char* szName, const char* szText = nullptr,
                  std::initializer_list<int> Args = {});
    // The texture of that name, made in the next free table entry when it is
    // new; null when missing or the table is full.
    STestTexture* mfMakeTexture(const char* szName, int nFlags, int nFormat);
    void mfFreeTexture(int nIndex);

    THostVector<STestCall> mCalls;
    THostVector<THostString> mMissing;
};
