// Binding Wine's real opengl32 and GDI32: every core entry point by export,
// the extension pass on a real context, and the release.
#include <memory>
#include <string>

#include "tests/miraxel/MiraxelTestSupport.h"

namespace
{
// Each test gets its own renderer on the host that the base class sets up. Teardown runs
// backwards: the library is freed while the renderer still exists, then the renderer goes, and the
// host goes last.
class CMiraxelWineLibraryTest : public CHostTest
{
protected:
    void SetUp() override
    {
        CHostTest::SetUp();
        mpRenderer.reset(new CRender3DOpenGL(0, 0));
        // Drops what was printed so far, so that the log checks see only what the test's own calls
        // print.
        mfConsole().mfClear();
    }
    void TearDown() override
    {
        // Runs after each test, whether it bound a library, freed it already or failed to load
        // one.
        mpRenderer->mfFreeLibrary();
        mpRenderer.reset();
        CHostTest::TearDown();
    }

    std::unique_ptr<CRender3DOpenGL, SRendererDelete> mpRenderer;
};

TEST_F(CMiraxelWineLibraryTest, RealOpenGL32BindsAndItsExtensionsAreDecided)
{
    mfHost().mfSetDriverName("Miraxel.Opengl32");
    ASSERT_EQ(mpRenderer->mfLoadAndBindLibrary(), 1);
    EXPECT_EQ(fMissingCoreProcs(), "");
    EXPECT_EQ(gbSupportGL, 1);
    EXPECT_FALSE(mfConsole().mfContains(eConsoleLog, "Missing function"));
    EXPECT_STREQ(mfVars().mfFind("gl_driver")->mszValue, "Opengl32");
    // The GDI entries come from GDI32: opengl32 does not export them.
    EXPECT_EQ(reinterpret_cast<void*>(pSwapBuffers),
              reinterpret_cast<void*>(GetProcAddress(mpRenderer->mGLC.mhLibHandleGDI, "SwapBuffers")));

    {
        // The inner block ends the window's lifetime before mfFreeLibrary below unbinds the GL
        // entry points.
        CTestGLWindow Window;
        ASSERT_TRUE(Window.mfIsCurrent());
        ASSERT_NE(pglGetString(GL_EXTENSIONS), nullptr);
        EXPECT_EQ(mpRenderer->mfCheckExtensions(), 1);
        EXPECT_TRUE(mfConsole().mfContains(eConsoleLog, "  ...using Multitexture ARB render\n"));
        EXPECT_EQ(mpRenderer->mfIsMultitexture(), 1);
        EXPECT_GE(mpRenderer->mnMaxTextureUnits, 2);
        EXPECT_NE(pglActiveTextureARB, nullptr);
        EXPECT_NE(pglClientActiveTextureARB, nullptr);

        // A state word reaches the real context.
        mpRenderer->mnStateWord = 0x10100;
        mpRenderer->mfState(0x10065);
        // Asks GL itself rather than the renderer's stored word, so the check fails if the change
        // was only recorded and not sent.
        GLint nSource = 0;
        pglGetIntegerv(GL_BLEND_SRC, &nSource);
        EXPECT_TRUE(pglIsEnabled(GL_BLEND));
        EXPECT_EQ(nSource, GL_SRC_ALPHA);
        EXPECT_EQ(pglGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    EXPECT_EQ(mpRenderer->mfFreeLibrary(), 1);
    EXPECT_EQ(fBoundGLProcs(), 0);
    EXPECT_EQ(fSetGLSupportFlags(), 0);
}

TEST_F(CMiraxelWineLibraryTest, MissingLibraryFailsCleanly)
{
    // The part after "Miraxel." gives the file name, with ".dll" added: this one is looked for as
    // nosuchgl.dll.
    mfHost().mfSetDriverName("Miraxel.nosuchgl");
    EXPECT_EQ(mpRenderer->mfLoadAndBindLibrary(), 0);
    EXPECT_TRUE(mfConsole().mfContains(eConsoleLog,
                                       "CRender3DOpenGL::mfLoadLibrary() : Couldn't load library <nosuchgl.dll>\n"));
    EXPECT_EQ(mpRenderer->mGLC.mhLibHandleGL, nullptr);
    EXPECT_EQ(mpRenderer->mGLC.mhLibHandleGDI, nullptr);
    EXPECT_EQ(fBoundGLProcs(), 0);
}

TEST_F(CMiraxelWineLibraryTest, LibraryThatIsNoGLDriverIsRefused)
{
    // version.dll exists and loads, but exports no GL functions, so the refusal comes from binding
    // and not from loading.
    mfHost().mfSetDriverName("Miraxel.version");
    EXPECT_EQ(mpRenderer->mfLoadAndBindLibrary(), 0);
    EXPECT_TRUE(mfConsole().mfContains(eConsoleLog, "   Missing function 'glAccum' for '_GL' support\n"));
    EXPECT_TRUE(mfConsole().mfContains(
        eConsoleLog, "CRender3DOpenGL::mfLoadLibrary() : Library <version.dll> isn't OpenGL library\n"));
    // The handle must be null again although loading succeeded, and no entry point may stay bound
    // to the refused library.
    EXPECT_EQ(mpRenderer->mGLC.mhLibHandleGL, nullptr);
    EXPECT_EQ(fBoundGLProcs(), 0);
}
}  // namespace
