// The render-state word applied to GL: blending, depth test, depth writes
// and function, polygon mode, texture wrap and alpha test. Only the bits
// that differ from the last word reach GL, so mnStateWord must mirror GL.
#include "Core/HostTable.h"
#include "RenderDll/Miraxo_dll/GLProcs.h"
#include "RenderDll/Miraxo_dll/Render3DOpenGL.h"

namespace
{
// Compares the wanted word with mnStateWord, issues GL calls for the groups of bits that changed
// and then stores the word. The two low hex digits are codes into gSourceFactors and gDestFactors,
// the top bits go to fSetAlphaTest, and the remaining bits are plain switches. Code that changes
// one of these settings directly in GL makes the stored word stale, and a later mfState may then
// skip a call it needs.
constexpr unsigned int STATE_DEPTH_WRITE = 0x100;
constexpr unsigned int STATE_WIREFRAME = 0x1000;
constexpr unsigned int STATE_CLAMP = 0x2000;
constexpr unsigned int STATE_NO_DEPTH_TEST = 0x10000;
constexpr unsigned int STATE_DEPTH_EQUAL = 0x100000;
constexpr unsigned int STATE_ALPHA_TEST = 0x70000000;
constexpr unsigned int STATE_BLEND = 0xFF;
constexpr unsigned int BLEND_KEEP = 0xFF;

const GLenum gSourceFactors[] = {GL_ZERO,      GL_ONE,           GL_DST_COLOR,
                                 GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
                                 GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE};
const GLenum gDestFactors[] = {GL_ZERO,      GL_ONE,          GL_SRC_COLOR,
                               GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
                               GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA};

// The bits are taken as one code, not as separate switches. The two tests at 0.5 complement each
// other: alpha 0.5 passes GL_GEQUAL and fails GL_LESS.
void fSetAlphaTest(unsigned int nBits)
{
    switch (nBits)
    {
    case 0:
        pglDisable(GL_ALPHA_TEST);
        break;
    case 0x10000000:
        pglEnable(GL_ALPHA_TEST);
        pglAlphaFunc(GL_GREATER, 0.0f);
        break;
    case 0x20000000:
        pglEnable(GL_ALPHA_TEST);
        pglAlphaFunc(GL_LESS, 0.5f);
        break;
    case 0x40000000:
        pglEnable(GL_ALPHA_TEST);
        pglAlphaFunc(GL_GEQUAL, 0.5f);
        break;
    default:
        break;
    }
}
}  // namespace

void CRender3DOpenGL::mfState(unsigned int nWord)
{
    // Going from 0x165 to 0x11000 gives 0x11165: blending, depth writes, wireframe and depth test
    // change, and the rest is left alone.
    unsigned int nDiff = nWord ^ mnStateWord;
    if (!nDiff)
        return;
    // The blend codes are checked before anything reaches GL: a refused
    // word changes nothing, so the cached word still mirrors GL.
    unsigned int nBlend = nWord & STATE_BLEND;
    bool bNewBlend = (nDiff & STATE_BLEND) && nBlend != 0 && nBlend != BLEND_KEEP;
    if (bNewBlend)
    {
        unsigned int nSource = nBlend & 0x0F;
        unsigned int nDest = nBlend & 0xF0;
        // Both codes start at 1, so a word with just one of them, such as 0x60, is refused here
        // before it could index below the table.
        if (nSource == 0 || nSource > 9)
        {
            gHost.mConsole->mfFatal("CRender3DOpenGL::mfState: invalid src blend state bits '%d'", nSource);
            return;
        }
        if (nDest < 0x10 || nDest > 0x80)
        {
            gHost.mConsole->mfFatal("CRender3DOpenGL::mfState: invalid dst blend state bits '%d'", nDest);
            return;
        }
    }

    if (nDiff & STATE_CLAMP)
    {
        // GL keeps the wrap mode in the bound texture object, so the texture must be bound before
        // this call.
        GLfloat fWrap = (nWord & STATE_CLAMP) ? GL_CLAMP : GL_REPEAT;
        pglTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, fWrap);
        pglTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, fWrap);
    }
    if (nDiff & STATE_DEPTH_EQUAL)
        pglDepthFunc((nWord & STATE_DEPTH_EQUAL) ? GL_EQUAL : GL_LEQUAL);
    if (nDiff & STATE_BLEND)
    {
        // Puts the current blend bits back into the word, so that the stored word never holds the
        // keep code in place of the real blending.
        if (nBlend == BLEND_KEEP)
            nWord = (nWord & ~STATE_BLEND) | (mnStateWord & STATE_BLEND);
        else if (nBlend == 0)
            pglDisable(GL_BLEND);
        else
        {
            pglEnable(GL_BLEND);
            // Code 0x65 picks source entry 4, GL_SRC_ALPHA, and destination entry 5,
            // GL_ONE_MINUS_SRC_ALPHA.
            pglBlendFunc(gSourceFactors[(nBlend & 0x0F) - 1], gDestFactors[((nBlend & 0xF0) >> 4) - 1]);
        }
    }
    if (nDiff & STATE_DEPTH_WRITE)
        pglDepthMask((nWord & STATE_DEPTH_WRITE) ? GL_TRUE : GL_FALSE);
    if (nDiff & STATE_WIREFRAME)
        pglPolygonMode(GL_FRONT_AND_BACK, (nWord & STATE_WIREFRAME) ? GL_LINE : GL_FILL);
    // This bit is inverted: set means off. GL also writes no depth while the test is off, whatever
    // the depth mask says.
    if (nDiff & STATE_NO_DEPTH_TEST)
    {
        if (nWord & STATE_NO_DEPTH_TEST)
            pglDisable(GL_DEPTH_TEST);
        else
            pglEnable(GL_DEPTH_TEST);
    }
    if (nDiff & STATE_ALPHA_TEST)
        fSetAlphaTest(nWord & STATE_ALPHA_TEST);
    mnStateWord = nWord;
}
