// The GL state of a new context and the render buffer (slot 18), both set
// up by each successful open.
#include "Core/Guard.h"
#include "Core/HostTable.h"
#include "RenderDll/Common/Effectors/EffectorRecord.h"
#include "RenderDll/Common/Items/RendItems.h"
#include "RenderDll/Common/Render/RenderBuffer.h"
#include "RenderDll/Miraxo_dll/GLProcs.h"
#include "RenderDll/Miraxo_dll/GLRender.h"
#include "RenderDll/Miraxo_dll/GLTex.h"
#include "RenderDll/Miraxo_dll/GLVars.h"
#include "RenderDll/Miraxo_dll/Render3DOpenGL.h"

namespace
{
constexpr uint32_t DEFAULT_STATE_WORD = 0x10100;
}  // namespace

// Acts on whichever texture unit is selected; nUnit just picks the entry in mnTexEnvMode. The
// caller must select the same unit first, or the entry and GL would disagree.
void CRender3DOpenGL::mfSetDefaultUnit(int nUnit)
{
    mfSetTextureMode(gl_TextureMode.mszValue);
    pglTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLfloat>(mnMinFilter));
    pglTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLfloat>(mnMagFilter));
    pglTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLfloat>(GL_REPEAT));
    pglTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLfloat>(GL_REPEAT));
    // The value 1 stands for GL_MODULATE, and an entry that already holds it saves the call. A new
    // context starts in GL_MODULATE as well, so an entry left from an earlier context still tells
    // the truth.
    if (mnTexEnvMode[nUnit] != 1)
    {
        pglTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLfloat>(GL_MODULATE));
        mnTexEnvMode[nUnit] = 1;
    }
}

void CRender3DOpenGL::mfSetDefaultState()
{
    GUARDED_BEGIN
    pglClearColor(1.0f, 0.0f, 0.5f, 0.5f);
    pglClearDepth(1.0);
    pglCullFace(GL_FRONT);
    pglColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // Unit 1 is set up first so that unit 0 is the selected one at the end, with texturing off on
    // unit 1 and on for unit 0.
    if (mfIsMultitexture())
    {
        GL_SelectTexture(1);
        mfSetDefaultUnit(1);
        pglDisable(GL_TEXTURE_2D);
        GL_SelectTexture(0);
    }
    pglEnable(GL_TEXTURE_2D);
    mfSetDefaultUnit(0);
    pglShadeModel(GL_SMOOTH);
    pglDepthFunc(GL_LEQUAL);
    pglFogf(GL_FOG_MODE, static_cast<GLfloat>(GL_LINEAR));
    pglFogf(GL_FOG_START, 0.0f);
    pglFogf(GL_FOG_END, 255.0f);
    pglEnableClientState(GL_VERTEX_ARRAY);
    for (int& nMode : mnTexEnvMode)
        nMode = 1;
    // Assigned directly, without a GL call; the calls around it set the real GL state.
    mnStateWord = DEFAULT_STATE_WORD;
    pglPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    pglDepthMask(1);
    // The depth function and mask are prepared above, but testing starts switched off.
    pglDisable(GL_DEPTH_TEST);
    GL_SetCullMode(ECULL_None);
    pglDisable(GL_BLEND);
    pglEnable(GL_SCISSOR_TEST);
    GUARDED_END("CRender3DOpenGL::mfSetDefaultState")
}

// The buffer sizes are read from the two variables on this call, so a changed size takes effect
// when it runs again.
void CRender3DOpenGL::mfRB_Init()
{
    GUARDED_BEGIN
    gHost.mConsole->mfLog(4, "\nInit render buffer (%d verts, %d tris)...\n", gl_RB_Verts.mnValue, gl_RB_Tris.mnValue);
    if (!RB_InitBuffers(gl_RB_Verts.mnValue, gl_RB_Tris.mnValue))
    {
        gHost.mConsole->mfFatal("Can't allocate buffers for RB");
        return;
    }
    pglEnableClientState(GL_VERTEX_ARRAY);
    gNumRendItems = 0;
    GUARDED_END("CRender3DOpenGL::mfRB_Init")
}
