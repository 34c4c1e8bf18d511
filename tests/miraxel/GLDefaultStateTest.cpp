// The GL state of a new context as the open leaves it, read back from the
// stand-in's GL: every value starts different, so each one shows that the
// default state set it.
#include <vector>

#include "RenderDll/Common/Effectors/EffectorRecord.h"
#include "RenderDll/Miraxo_dll/GLRender.h"
#include "RenderDll/Miraxo_dll/GLVars.h"
#include "tests/miraxel/GLOpenFixture.h"

namespace
{
// Two routes to the same state are checked. The first test builds a window by hand, pushes GL and
// the renderer's cached copies away from the defaults, calls mfSetDefaultState directly and
// compares every value it changed. The second only runs mfOpen and samples a few values. The small
// readers query whatever context and texture unit are current, so a test must have a context, and
// for texture state the right unit, before it calls them.
constexpr GLenum ACTIVE_TEXTURE_ARB = 0x84E0;
constexpr GLenum TEXTURE_UNIT_0 = 0x84C0;

GLint fInt(GLenum nName)
{
    // A failed query writes nothing, so -1 survives and matches no expected enum.
    GLint n = -1;
    pglGetIntegerv(nName, &n);
    return n;
}

std::vector<GLfloat> fFloats(GLenum nName, int nCount)
{
    // Room for the largest answer read here, a four-part colour. GL writes as many values as the
    // name has, whatever nCount says, so nCount must stay within 4.
    GLfloat f[4] = {-1, -1, -1, -1};
    pglGetFloatv(nName, f);
    return std::vector<GLfloat>(f, f + nCount);
}

GLint fTexParameter(GLenum nName)
{
    GLint n = -1;
    // Reads the texture bound on the active unit, so select the unit first.
    pglGetTexParameteriv(GL_TEXTURE_2D, nName, &n);
    return n;
}

GLint fTexEnvMode()
{
    GLint n = -1;
    pglGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &n);
    return n;
}

class CGLDefaultStateTest : public CGLWindowTest
{
};

TEST_F(CGLDefaultStateTest, SetsEveryStateOfANewContext)
{
    CTestGLWindow Window;
    ASSERT_TRUE(Window.mfIsCurrent());
    // Set before the extension check, because the two-unit loops below need pglActiveTextureARB
    // bound.
    gl_UseExtensions.mnValue = 1;
    mpRenderer->mfCheckExtensions();
    ASSERT_NE(pglActiveTextureARB, nullptr);
    mpRenderer->mbMultitexture = 1;
    // The expected filter comes from this variable: the textures below start at GL_LINEAR and must
    // end at GL_NEAREST.
    mfSet("gl_texturemode", "GL_NEAREST");

    // Each unit holds a texture of its own with filters, wraps, environment
    // and enable all unlike the defaults; the caches say the same.
    GLuint Names[2] = {};
    pglGenTextures(2, Names);
    // Counting down leaves unit 0 for last. The parameter calls rely on the bind having made nUnit
    // the active unit.
    for (int nUnit = 1; nUnit >= 0; --nUnit)
    {
        mpRenderer->mfBindTextureUnit(nUnit, Names[nUnit]);
        pglTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        pglTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        pglTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        pglTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
        pglTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        mpRenderer->mnTexEnvMode[nUnit] = ECO_SelectArg1;
        // Unit 1 on and unit 0 off is the reverse of what is expected afterwards.
        if (nUnit)
            pglEnable(GL_TEXTURE_2D);
        else
            pglDisable(GL_TEXTURE_2D);
    }
    for (int& nMode : mpRenderer->mnTexEnvMode)
        nMode = ECO_SelectArg1;
    pglClearColor(0, 0, 0, 0);
    pglClearDepth(0.25);
    pglCullFace(GL_BACK);
    pglEnable(GL_CULL_FACE);
    // The cache must agree with the GL calls above, or the default state would start from a cull
    // mode GL does not have.
    gCurCullMode = ECULL_Back;
    pglColor4f(0.25f, 0.5f, 0.75f, 0);
    pglShadeModel(GL_FLAT);
    pglDepthFunc(GL_GREATER);
    pglFogf(GL_FOG_MODE, GL_EXP2);
    pglFogf(GL_FOG_START, 10);
    pglFogf(GL_FOG_END, 20);
    pglDisableClientState(GL_VERTEX_ARRAY);
    pglPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    pglDepthMask(0);
    pglEnable(GL_DEPTH_TEST);
    pglEnable(GL_BLEND);
    pglDisable(GL_SCISSOR_TEST);
    mpRenderer->mnStateWord = 0x22;
    // Shows that the set-up raised no error, so one found at the end arose after this point.
    ASSERT_EQ(pglGetError(), static_cast<GLenum>(GL_NO_ERROR));

    mpRenderer->mfSetDefaultState();

    // 0, 0.5, 1 and 255 are exact in a float, so the vectors can be compared with ==.
    EXPECT_EQ(fFloats(GL_COLOR_CLEAR_VALUE, 4), (std::vector<GLfloat>{1, 0, 0.5f, 0.5f}));
    EXPECT_EQ(fFloats(GL_DEPTH_CLEAR_VALUE, 1), std::vector<GLfloat>{1});
    // GL keeps the face apart from the enable, so GL_FRONT is readable even though culling ends
    // off.
    EXPECT_EQ(fInt(GL_CULL_FACE_MODE), GL_FRONT);
    EXPECT_EQ(fFloats(GL_CURRENT_COLOR, 4), (std::vector<GLfloat>{1, 1, 1, 1}));
    // Must be read before the loop below, which selects units itself.
    EXPECT_EQ(fInt(ACTIVE_TEXTURE_ARB), static_cast<GLint>(TEXTURE_UNIT_0));
    EXPECT_EQ(mpRenderer->mnCurUnit, 0);
    for (int nUnit = 1; nUnit >= 0; --nUnit)
    {
        SCOPED_TRACE(nUnit);
        mpRenderer->mfSelectUnit(nUnit);
        // Stops here if another texture is bound, since the parameters read next would not be
        // those changed above.
        ASSERT_EQ(fInt(GL_TEXTURE_BINDING_2D), static_cast<GLint>(Names[nUnit]));
        EXPECT_EQ(pglIsEnabled(GL_TEXTURE_2D), nUnit == 0);
        EXPECT_EQ(fTexParameter(GL_TEXTURE_MIN_FILTER), GL_NEAREST);
        EXPECT_EQ(fTexParameter(GL_TEXTURE_MAG_FILTER), GL_NEAREST);
        EXPECT_EQ(fTexParameter(GL_TEXTURE_WRAP_S), GL_REPEAT);
        EXPECT_EQ(fTexParameter(GL_TEXTURE_WRAP_T), GL_REPEAT);
        EXPECT_EQ(fTexEnvMode(), GL_MODULATE);
    }
    EXPECT_EQ(fInt(GL_SHADE_MODEL), GL_SMOOTH);
    EXPECT_EQ(fInt(GL_DEPTH_FUNC), GL_LEQUAL);
    EXPECT_EQ(fInt(GL_FOG_MODE), GL_LINEAR);
    EXPECT_EQ(fFloats(GL_FOG_START, 1), std::vector<GLfloat>{0});
    EXPECT_EQ(fFloats(GL_FOG_END, 1), std::vector<GLfloat>{255});
    EXPECT_TRUE(pglIsEnabled(GL_VERTEX_ARRAY));
    for (int nMode : mpRenderer->mnTexEnvMode)
        EXPECT_EQ(nMode, ECO_Modulate);
    EXPECT_EQ(mpRenderer->mnStateWord, 0x10100u);
    // GL_POLYGON_MODE returns two values, front and back, which would overrun fInt's single
    // integer.
    GLint nPolygonModes[2] = {};
    pglGetIntegerv(GL_POLYGON_MODE, nPolygonModes);
    EXPECT_EQ(nPolygonModes[0], GL_FILL);
    EXPECT_EQ(nPolygonModes[1], GL_FILL);
    EXPECT_EQ(fInt(GL_DEPTH_WRITEMASK), GL_TRUE);
    EXPECT_FALSE(pglIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(pglIsEnabled(GL_BLEND));
    EXPECT_TRUE(pglIsEnabled(GL_SCISSOR_TEST));
    // Culling is off through the cull cache, so the next effector that
    // culls turns it on again.
    EXPECT_FALSE(pglIsEnabled(GL_CULL_FACE));
    // If the default state had switched culling off in GL alone, the cache would still say
    // ECULL_Back and this call could pass as no change.
    GL_SetCullMode(ECULL_Back);
    EXPECT_TRUE(pglIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(fInt(GL_CULL_FACE_MODE), GL_BACK);
    EXPECT_EQ(pglGetError(), static_cast<GLenum>(GL_NO_ERROR));

    pglDeleteTextures(2, Names);
}

// The open sets it on the context it made, and what follows in the open
// leaves it standing.
TEST_F(CGLOpenTest, OpenLeavesTheDefaultState)
{
    ASSERT_EQ(mpRenderer->mfOpen("Game"), 1);
    EXPECT_EQ(fFloats(GL_COLOR_CLEAR_VALUE, 4), (std::vector<GLfloat>{1, 0, 0.5f, 0.5f}));
    EXPECT_EQ(fInt(GL_CULL_FACE_MODE), GL_FRONT);
    EXPECT_EQ(fInt(GL_FOG_MODE), GL_LINEAR);
    EXPECT_EQ(fFloats(GL_FOG_END, 1), std::vector<GLfloat>{255});
    EXPECT_TRUE(pglIsEnabled(GL_SCISSOR_TEST));
    EXPECT_FALSE(pglIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(gCurCullMode, ECULL_None);
    EXPECT_EQ(pglGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
}  // namespace
