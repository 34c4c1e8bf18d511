// Start and end of a frame: host time and key, overdraw counting, the draw
// buffer, the work of changed console variables, the 2D state, the error
// report and the presentation; the fog record of slot 17.
#include <cstdio>

#include "Core/Guard.h"
#include "Core/HostTable.h"
#include "Core/ScriptText.h"
#include "RenderDll/Common/Render/RenderBuffer.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Common/View/RenderView.h"
#include "RenderDll/Miraxo_dll/GLProcs.h"
#include "RenderDll/Miraxo_dll/GLRender.h"
#include "RenderDll/Miraxo_dll/GLVars.h"
#include "RenderDll/Miraxo_dll/Render3DOpenGL.h"
#include "platform/crt/Crt.h"

namespace
{
// Opens and closes a frame and holds the fog settings. mfLock copies the host's time and key,
// picks the draw buffer, applies console variables whose modified flag is set, and leaves the 2D
// state in force; mfUnlock checks for GL errors and presents the picture. The flags are taken
// through fTakeModified, which clears them, so a change is acted on once and not in every frame.
// Fog works in two steps: mfSetFog stores the values, and mfSetupFog later turns them into GL
// state.
const char* const FRAME_BANNER = "***********************************\n";
constexpr unsigned int STATE_2D = 0x10065;
constexpr unsigned int MIN_OVERDRAW_STENCIL_BITS = 4;

// Accepts null, so the result of a variable lookup can be passed in directly.
bool fTakeModified(SConsoleVar* pVar)
{
    if (!pVar || !(pVar->mnFlags & CVF_MODIFIED))
        return false;
    pVar->mnFlags &= ~CVF_MODIFIED;
    return true;
}

// Used when a measurement is refused. With the flag cleared, the next frame does not take this
// reset for a change and run the disabling branch of mfMeasureOverdrawStart.
void fResetOverdraw()
{
    gHost.mpfSetVar("r_measureoverdraw", "0");
    r_MeasureOverdraw.mnFlags &= ~CVF_MODIFIED;
}

bool fDrawsToFront() { return _stricmp(gl_DrawBuffer.mszValue ? gl_DrawBuffer.mszValue : "", "GL_FRONT") == 0; }
}  // namespace

void CRender3DOpenGL::mfSet2DState()
{
    pglViewport(0, 0, mnScreenWidth, mnScreenHeight);
    pglScissor(0, 0, mnScreenWidth, mnScreenHeight);
    pglMatrixMode(GL_PROJECTION);
    pglLoadIdentity();
    // Bottom is the screen height and top is 0, so y runs downwards from the upper left corner and
    // one unit is one pixel.
    pglOrtho(0, mnScreenWidth, mnScreenHeight, 0, -99999, 99999);
    // The modelview matrix stays selected on return, so matrices loaded afterwards do not land in
    // the projection.
    pglMatrixMode(GL_MODELVIEW);
    pglLoadIdentity();
    mfState(STATE_2D);
    GL_SetCullMode(ECULL_None);
    pglDisable(GL_CLIP_PLANE0);
    pglDepthRange(0, 1);
    pglColor4f(1, 1, 1, 1);
}

// Turns the stencil buffer into a counter of drawn fragments. It needs the stencil for itself, so
// it gives way to stencil shadows and is refused below 4 bits.
void CRender3DOpenGL::mfMeasureOverdrawStart()
{
    if (r_MeasureOverdraw.mnValue)
    {
        if (mnStencilBits < static_cast<int>(MIN_OVERDRAW_STENCIL_BITS))
        {
            gHost.mConsole->mfLog(3, "not enough stencil bits to measure overdraw: %d\n", mnStencilBits);
            fResetOverdraw();
        }
        else if (r_Shadows.mnValue)
        {
            gHost.mConsole->mfLog(3, "Stencil shadows and overdraw measurement are mutually exclusive\n");
            fResetOverdraw();
        }
        else
        {
            pglEnable(GL_STENCIL_TEST);
            pglStencilMask(~0u);
            // Only sets the value that a later stencil clear will write; nothing is cleared here.
            pglClearStencil(0);
            pglStencilFunc(GL_ALWAYS, 0, ~0u);
            // The test always passes, so the first operation never applies. Fragments count
            // whether they pass or fail the depth test, and GL_INCR stops at the largest value: 15
            // with 4 bits.
            pglStencilOp(GL_KEEP, GL_INCR, GL_INCR);
        }
    }
    else if (fTakeModified(&r_MeasureOverdraw))
        pglDisable(GL_STENCIL_TEST);
}

int CRender3DOpenGL::mfLock(int, float fEyeSeparation)
{
    GUARDED_BEGIN
    if (gHost.mpTime)
        gTime = *gHost.mpTime;
    if (gHost.mpLastKey)
        gLastKey = *gHost.mpLastKey;
    mfLogPrintf("%s", FRAME_BANNER);
    mfLogPrintf("*********** BeginFrame ************\n");
    mfLogPrintf("%s", FRAME_BANNER);
    mfMeasureOverdrawStart();

    // The sign of the eye separation picks the stereo back buffer. With 0, gl_DrawBuffer decides,
    // and the front buffer is used only if it names GL_FRONT, in any letter case.
    if (fEyeSeparation < 0)
        pglDrawBuffer(GL_BACK_LEFT);
    else if (fEyeSeparation > 0)
        pglDrawBuffer(GL_BACK_RIGHT);
    else
        pglDrawBuffer(fDrawsToFront() ? GL_FRONT : GL_BACK);

    if (fTakeModified(&gl_TextureMode))
        mfSetTextureMode(gl_TextureMode.mszValue);
    if (fTakeModified(&r_SkyColor))
        fScriptGetColor(r_SkyColor.mszValue, &gSkyColor);
    // The pointer is null when the extension is missing or was turned down in mfCheckExtensions.
    if (fTakeModified(&gl_SwapInterval) && !mbStereo && pwglSwapIntervalEXT)
        pwglSwapIntervalEXT(gl_SwapInterval.mnValue);
    RB_UpdateSpecularTable();
    if (fTakeModified(gHost.mpfFindVar("vid_gamma")))
        mfSetGamma();

    // Has to come before the clear, because glClear is limited by the scissor rectangle, which
    // this call opens to the whole screen.
    mfSet2DState();
    if (gl_Clear.mnValue)
        pglClear(GL_COLOR_BUFFER_BIT);
    mfUpdateLog();
    return 1;
    GUARDED_END("CRender3DOpenGL::mfLock")
}

void CRender3DOpenGL::mfUnlock()
{
    GUARDED_BEGIN
    if (!mbFirstViewDone && gl_Finish.mnValue)
        pglFinish();
    if (!gl_Ignore_Errors.mnValue)
    {
        const GLenum nError = pglGetError();
        if (nError)
            gHost.mConsole->mfFatal("Zelph OpenGL Error: %s\n", mfErrorString(nError));
    }
    mfLogPrintf("%s", FRAME_BANNER);
    mfLogPrintf("************ EndFrame *************\n");
    mfLogPrintf("%s\n\n", FRAME_BANNER);
    // Drawing to the front buffer is already visible, so there is nothing to swap.
    if (!fDrawsToFront())
    {
        if (mbStandaloneDriver)
        {
            if (!pwglSwapBuffers(mGLC.mhDC))
                gHost.mConsole->mfFatal("CRender3DOpenGL::mfSwapBuffers - SwapBuffers failed");
        }
        else
            pSwapBuffers(mGLC.mhDC);
    }
    if (mpLogFile)
        std::fflush(mpLogFile);
    GUARDED_END("CRender3DOpenGL::mfUnlock")
}

// Codes without a case give an empty string, never null, so the result can go straight into a
// format.
const char* CRender3DOpenGL::mfErrorString(unsigned int nCode)
{
    switch (nCode)
    {
    case GL_NO_ERROR:
        return "no error";
    case GL_INVALID_ENUM:
        return "invalid enum";
    case GL_INVALID_VALUE:
        return "invalid value";
    case GL_INVALID_OPERATION:
        return "invalid operation";
    case GL_STACK_OVERFLOW:
        return "stack overflow";
    case GL_STACK_UNDERFLOW:
        return "stack underflow";
    case GL_OUT_OF_MEMORY:
        return "out of memory";
    default:
        return "";
    }
}

void CRender3DOpenGL::mfSetFog(SFogDef* pFog)
{
    mnViewCluster = -1;
    mFogDensity = pFog->mfDensity;
    for (int c = 0; c < 3; ++c)
        mFogColor[c] = pFog->mColor[c];
    // The position in the table is the mode number. The comparison ignores letter case, so "exp"
    // gives 2; a null or unmatched name leaves 0, which mfSetupFog treats as no fog.
    static const char* const kModes[] = {"None", "Linear", "Exp", "Exp2"};
    mnFogMode = 0;
    for (int i = 1; i < 4; ++i)
        if (pFog->mszMode && _stricmp(pFog->mszMode, kModes[i]) == 0)
            mnFogMode = i;
}

void CRender3DOpenGL::mfSetupFog()
{
    static GLint snMode = GL_LINEAR;
    if (gl_NoHWfog.mnValue || !mnFogMode)
    {
        pglDisable(GL_FOG);
        return;
    }
    const GLfloat Color[4] = {mFogColor[0], mFogColor[1], mFogColor[2], 1.0f};
    GLfloat fDensity = mFogDensity;
    if (mnFogMode == 1)
        snMode = GL_LINEAR;
    else
    {
        snMode = mnFogMode == 2 ? GL_EXP : GL_EXP2;
        // The stored density is scaled down for the exponential modes: 5 becomes 0.0005.
        fDensity = mFogDensity * 0.0001f;
    }
    pglEnable(GL_FOG);
    pglFogi(GL_FOG_MODE, snMode);
    pglHint(GL_FOG_HINT, GL_NICEST);
    if (snMode == GL_LINEAR)
    {
        pglFogf(GL_FOG_START, 1.0f);
        // Linear fog reads the density as a distance: 0.5 puts the end at 5000. GL ignores the
        // density value set below in this mode.
        pglFogf(GL_FOG_END, mFogDensity * 10000.0f);
    }
    pglFogf(GL_FOG_DENSITY, fDensity);
    pglFogfv(GL_FOG_COLOR, Color);
}
