// Loading and binding GL libraries of the stand-in's profiles: the core
// pass from the exports, the extension pass with a current context, and the
// release that leaves an all-zero table.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "StandinFaults.h"
#include "StandinGL.h"
#include "StandinWin32.h"
#include "tests/miraxel/MiraxelTestSupport.h"

namespace
{
// Drives CRender3DOpenGL through loading a GL library, binding its entry points, running the
// extension pass and releasing everything again. The fixture registers libraries that differ in
// their exports, and a test picks one through the host's driver name. Binding has to come first,
// because the test window makes its context through the bound WGL pointers, and the extension pass
// runs with that context current. Results are read from three places: the renderer's fields, the
// global entry-point table and the console log. After a release or a refused load, the same check
// expects an empty table and no module references.
constexpr int NUM_CORE_PROCS = 354;

class CMiraxelLibraryTest : public CHostTest
{
protected:
    // The console is cleared last, so the first mfLines of a test returns nothing that was logged
    // while the fixture was built.
    void SetUp() override
    {
        CHostTest::SetUp();
        fStandinWin32Reset();
        fStandinGLReset();
        fStandinFaultsReset();
        fAddLibrary("3dfxgl");
        // Two exports are missing here, yet the bind test expects a report for glBlendFunc alone:
        // binding stops at the first entry it can't find.
        fAddLibrary("noblend", false, "glBlendFunc glVertex3f");
        fAddLibrary("notgl", true);
        // Exports the two array functions by name, so the core pass already binds them without any
        // extension pass.
        fAddLibrary("cvagl", false, "", "glLockArraysEXT glUnlockArraysEXT");
        // Lacks one function of the ARB multitexture group, which is enough to lose the whole
        // group.
        fAddLibrary("nomtgl", false, "glClientActiveTextureARB");
        mpRenderer.reset(new CRender3DOpenGL(0, 0));
        mfConsole().mfClear();
    }
    // The library is given back while the renderer still exists, since the renderer holds the
    // module handles.
    void TearDown() override
    {
        mpRenderer->mfFreeLibrary();
        mpRenderer.reset();
        fStandinGLReset();
        CHostTest::TearDown();
    }

    // szMissing and szExtra are lists of export names separated by spaces. The defaults describe a
    // complete GL library with nothing added.
    static void fAddLibrary(const char* szName, bool bNotGL = false, const char* szMissing = "",
                            const char* szExtra = "")
    {
        SStandinGLLibrary Library;
        Library.mszName = szName;
        Library.mbNotGL = bNotGL;
        Library.mszMissing = szMissing;
        Library.mszExtraExports = szExtra;
        fStandinGLAddLibrary(Library);
    }

    // Binds the library the driver name selects.
    int mfBind(const char* szDriverName)
    {
        // The part after the dot selects the library, so "Miraxel.3dfxgl" loads 3dfxgl.dll. A name
        // without a dot falls back to OpenGL32.dll.
        mfHost().mfSetDriverName(szDriverName);
        return mpRenderer->mfLoadAndBindLibrary();
    }

    // Returns the log lines gathered since the last clear and then clears the console, so a second
    // call in a row gives an empty list. Anything else to be read from the console has to be read
    // before this call.
    std::vector<std::string> mfLines()
    {
        std::vector<std::string> Lines;
        for (const THostString& Text : mfConsole().mfTexts(eConsoleLog, 4))
            Lines.emplace_back(Text.c_str());
        mfConsole().mfClear();
        return Lines;
    }

    // Looks for the text without clearing the console, unlike mfLines.
    bool mfLogged(const char* szText)
    {
        return mfConsole().mfContains(eConsoleLog, szText);
    }

    // Holds after mfFreeLibrary and equally after a failed load, which must undo its own partial
    // work: pointers, support flags, both handles and the gdi32 reference.
    void mfExpectAllZero()
    {
        EXPECT_EQ(fBoundGLProcs(), 0);
        EXPECT_EQ(fSetGLSupportFlags(), 0);
        EXPECT_EQ(mpRenderer->mGLC.mhLibHandleGL, nullptr);
        EXPECT_EQ(mpRenderer->mGLC.mhLibHandleGDI, nullptr);
        EXPECT_EQ(fStandinModuleRefs("gdi32"), 0);
    }

    // The deleter goes through mfDestroy(1) instead of a plain delete, as the host does.
    std::unique_ptr<CRender3DOpenGL, SRendererDelete> mpRenderer;
};

// One driver name with all that the load must leave behind. The library name and gl_driver are
// expected for refused libraries too, so both are set before the outcome is known.
struct SBindCase
{
    const char* mszDriverName;
    // Also decides whether the checks of a bound library run for the row.
    int mnResult;
    const char* mszModule;   // the stand-in module loaded
    const char* mszLibName;  // mLibName
    // The device part as it was written, without an added suffix: "3dfxgl" stays "3dfxgl" although
    // mLibName becomes "3dfxgl.dll", while "3dfxgl.dll" is kept whole in both.
    const char* mszGLDriver;  // what gl_driver is set to
    std::vector<std::string> mLines;
};

// All rows share one renderer, so a row also shows that the row before it left nothing behind,
// whether that one was bound and freed or refused.
TEST_F(CMiraxelLibraryTest, LibraryProfilesBindOrFailCleanly)
{
    const SBindCase Cases[] = {
        {"Miraxel.Opengl32", 1, "opengl32", "Opengl32.dll", "Opengl32", {}},
        {"Miraxel", 1, "opengl32", "OpenGL32.dll", "OpenGL32", {}},
        {"Miraxel.3dfxgl", 1, "3dfxgl", "3dfxgl.dll", "3dfxgl", {}},
        {"Miraxel.3dfxgl.dll", 1, "3dfxgl", "3dfxgl.dll", "3dfxgl.dll", {}},
        {"Miraxel.noblend",
         0,
         "noblend",
         "noblend.dll",
         "noblend",
         {"   Missing function 'glBlendFunc' for '_GL' support\n",
          "CRender3DOpenGL::mfLoadLibrary() : Library <noblend.dll> isn't OpenGL library\n"}},
        {"Miraxel.notgl",
         0,
         "notgl",
         "notgl.dll",
         "notgl",
         {"   Missing function 'glAccum' for '_GL' support\n",
          "CRender3DOpenGL::mfLoadLibrary() : Library <notgl.dll> isn't OpenGL library\n"}},
        {"Miraxel.nolib",
         0,
         "nolib",
         "nolib.dll",
         "nolib",
         {"CRender3DOpenGL::mfLoadLibrary() : Couldn't load library <nolib.dll>\n",
          "CRender3DOpenGL::mfOpen() - could not open OpenGL library\n"}},
    };
    for (const SBindCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mszDriverName);
        EXPECT_EQ(mfBind(Case.mszDriverName), Case.mnResult);
        EXPECT_STREQ(mpRenderer->mGLC.mLibName, Case.mszLibName);
        EXPECT_STREQ(mfVars().mfFind("gl_driver")->mszValue, Case.mszGLDriver);
        EXPECT_EQ(mfLines(), Case.mLines);
        if (Case.mnResult)
        {
            // Every core entry from the exports; no extension entry yet.
            EXPECT_EQ(fMissingCoreProcs(), "");
            // The exact count matters: one more would mean that an extension entry was bound
            // before there was a context to ask.
            EXPECT_EQ(fBoundGLProcs(), NUM_CORE_PROCS);
            EXPECT_EQ(gbSupportGL, 1);
            EXPECT_EQ(fSetGLSupportFlags(), 1);
            EXPECT_EQ(fStandinModuleRefs(Case.mszModule), 1);
            EXPECT_EQ(fStandinModuleRefs("gdi32"), 1);
            EXPECT_EQ(mpRenderer->mfFreeLibrary(), 1);
        }
        // Refused rows arrive here without a call to mfFreeLibrary, so the failed load itself must
        // have released both modules.
        mfExpectAllZero();
        EXPECT_EQ(fStandinModuleRefs(Case.mszModule), 0);
        EXPECT_EQ(mfConsole().mfCount(eConsoleFatal), 0);
    }
}

// The core group also holds GDI entries such as ChoosePixelFormat. With gdi32 hidden, a complete
// GL library is therefore still refused, and its own module reference has to be given back as
// well.
TEST_F(CMiraxelLibraryTest, MissingGdi32IsAssertedAndRefusesTheLibrary)
{
    fStandinHideModule("gdi32", true);
    EXPECT_EQ(mfBind("Miraxel.Opengl32"), 0);
    // Read before mfLines, which clears the console.
    EXPECT_TRUE(mfConsole().mfContains(eConsoleFatal,
                                       "Assert: Zelph fatal error <mGLC.mhLibHandleGDI>. Module: <GLSystem>. Line: 802"));
    EXPECT_EQ(mfLines(), (std::vector<std::string>{
                             "   Missing function 'ChoosePixelFormat' for '_GL' support\n",
                             "CRender3DOpenGL::mfLoadLibrary() : Library <Opengl32.dll> isn't OpenGL library\n"}));
    mfExpectAllZero();
    EXPECT_EQ(fStandinModuleRefs("opengl32"), 0);
}

// The refused name is logged without ".dll", unlike the missing library <nolib.dll>, and mLibName
// stays empty instead of holding a cut-off name.
TEST_F(CMiraxelLibraryTest, DevicePartTooLongForTheLibraryNameIsRefused)
{
    // Longer than any buffer of our host: the driver is handed the name directly.
    std::string Part(77, 'x');
    std::string Name = "Miraxel." + Part;
    char* szSaved = gHost.mpDriverName;
    // The host's pointer is borrowed for one call and must be put back before Name is destroyed.
    // The check in between is an EXPECT, which continues on failure, so the restore still runs.
    gHost.mpDriverName = &Name[0];
    EXPECT_EQ(mpRenderer->mfLoadAndBindLibrary(), 0);
    gHost.mpDriverName = szSaved;
    EXPECT_EQ(mfLines(), (std::vector<std::string>{
                             "CRender3DOpenGL::mfLoadLibrary() : Couldn't load library <" + Part + ">\n",
                             "CRender3DOpenGL::mfOpen() - could not open OpenGL library\n"}));
    EXPECT_STREQ(mpRenderer->mGLC.mLibName, "");
    mfExpectAllZero();
}

// Uses the extension string the context itself reports, not a short one set by the test, so the
// search has to cope with its full length.
TEST_F(CMiraxelLibraryTest, ExtensionPassOverMesasWholeExtensionString)
{
    ASSERT_EQ(mfBind("Miraxel.Opengl32"), 1);
    CTestGLWindow Window;
    ASSERT_TRUE(Window.mfIsCurrent());
    // Drops what binding and window creation logged, so that mfLines returns the extension pass
    // alone.
    mfConsole().mfClear();

    // Longer than any fixed copy: the last extension is still found.
    std::string Extensions = reinterpret_cast<const char*>(pglGetString(GL_EXTENSIONS));
    ASSERT_GT(Extensions.size(), 4096u);
    // Trailing spaces are cut first, or the text after the last space would be empty: "GL_A GL_B "
    // becomes "GL_A GL_B" and then "GL_B".
    std::string Last = Extensions.substr(0, Extensions.find_last_not_of(' ') + 1);
    Last = Last.substr(Last.find_last_of(' ') + 1);
    EXPECT_EQ(mpRenderer->mfFindExt(Last.c_str()), 1);
    EXPECT_EQ(mpRenderer->mfFindExt("GL_NO_such_extension"), 0);

    EXPECT_EQ(mpRenderer->mfCheckExtensions(), 1);
    EXPECT_EQ(mfLines(), (std::vector<std::string>{"\n...Check OpenGL extensions\n", "  ...using GL_S3_s3tc\n",
                                                   "  ...WGL_EXT_swap_control not found\n",
                                                   "  ...using NV_texture_env_combine4\n",
                                                   "  ...using Multitexture ARB render\n",
                                                   "  ...using GL_EXT_compiled_vertex_array.\n", "\n"}));
    EXPECT_EQ(mpRenderer->mbS3TC, 1);
    EXPECT_EQ(mpRenderer->mfIsMultitexture(), 1);
    EXPECT_EQ(mpRenderer->mnMaxTextureUnits, 8);
    EXPECT_EQ(mpRenderer->mbDetailTextures, 0);  // multitexture was decided after combine4
    EXPECT_NE(pglActiveTextureARB, nullptr);
    EXPECT_NE(pglClientActiveTextureARB, nullptr);
    EXPECT_NE(pglLockArraysEXT, nullptr);
    EXPECT_NE(pglPointParameterfEXT, nullptr);
    EXPECT_EQ(pglSelectTextureSGIS, nullptr);
    EXPECT_EQ(pwglSwapIntervalEXT, nullptr);
    EXPECT_STREQ(mfVars().mfFind("r_drawstrips")->mszValue, "0");

    // The extension entry points work on the context.
    pglActiveTextureARB(GL_TEXTURE0_ARB + 1);
    GLint nActive = 0;
    pglGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &nActive);
    EXPECT_EQ(nActive, static_cast<GLint>(GL_TEXTURE0_ARB + 1));
    pglActiveTextureARB(GL_TEXTURE0_ARB);

    mpRenderer->mfFreeLibrary();
    mfExpectAllZero();
}

// One run of the extension pass. Variables listed here are set before binding and return to their
// defaults after the row. An empty mLines stands for a pass that is switched off: it must return 0
// and log nothing.
struct SExtensionCase
{
    const char* mszName;
    const char* mszLibrary;
    const char* mszExtensions;
    std::vector<std::pair<const char*, const char*>> mVars;
    std::vector<std::string> mLines;
};

// Multitexture stays off in each row for a different reason: a missing export, a variable that
// refuses it, a string that doesn't name it, or no pass at all.
TEST_F(CMiraxelLibraryTest, ExtensionPassFollowsTheStringTheLibraryAndTheVariables)
{
    const SExtensionCase Cases[] = {
        {"an ARB entry point missing switches the group off",
         "Miraxel.nomtgl",
         "GL_ARB_multitexture",
         {},
         {"\n...Check OpenGL extensions\n",
          "   Missing function 'glClientActiveTextureARB' for '_GL_ARB_multitexture' support\n",
          "  ...GL_S3_s3tc not found\n", "  ...WGL_EXT_swap_control not found\n",
          "  ...NV_texture_env_combine4 not found\n", "  ...Multitexture ARB not support\n",
          "  ...GL_EXT_compiled_vertex_array not found.\n", "\n"}},
        {"swap control kept, compression and arrays ignored",
         "Miraxel.Opengl32",
         "GL_S3_s3tc WGL_EXT_swap_control GL_EXT_compiled_vertex_array GL_ARB_multitexture",
         {{"gl_Ext_Compress_Textures", "0"}, {"gl_Ext_Compiled_Vertex_Array", "0"}, {"r_UseMultitexture", "0"}},
         {"\n...Check OpenGL extensions\n", "  ...ignoring GL_S3_s3tc\n", "  ...using WGL_EXT_swap_control\n",
          "  ...NV_texture_env_combine4 not found\n", "  ...ignoring Multitexture ARB\n",
          "  ...ignoring GL_EXT_compiled_vertex_array.\n", "\n"}},
        {"swap control dropped without a line",
         "Miraxel.Opengl32",
         "WGL_EXT_swap_control",
         {{"gl_Ext_SwapControl", "0"}},
         {"\n...Check OpenGL extensions\n", "  ...GL_S3_s3tc not found\n",
          "  ...NV_texture_env_combine4 not found\n", "  ...Multitexture ARB not support\n",
          "  ...GL_EXT_compiled_vertex_array not found.\n", "\n"}},
        {"no extension pass", "Miraxel.cvagl", "GL_ARB_multitexture", {{"gl_UseExtensions", "0"}}, {}},
    };
    // Starts at "1" so that the row ignoring compiled vertex arrays can show that the pass left
    // this variable alone.
    mfVars().mfSet("r_drawstrips", "1");
    for (const SExtensionCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mszName);
        for (const auto& Var : Case.mVars)
            mfVars().mfSet(Var.first, Var.second);
        ASSERT_EQ(mfBind(Case.mszLibrary), 1);
        fStandinGLSetString(GL_EXTENSIONS, Case.mszExtensions);
        {
            // The inner block ends the window's life before mfFreeLibrary, because its destructor
            // needs the bound WGL entry points to drop the context.
            CTestGLWindow Window;
            ASSERT_TRUE(Window.mfIsCurrent());
            mfConsole().mfClear();
            EXPECT_EQ(mpRenderer->mfCheckExtensions(), Case.mLines.empty() ? 0 : 1);
            EXPECT_EQ(mfLines(), Case.mLines);
            EXPECT_EQ(mpRenderer->mfIsMultitexture(), 0);
            EXPECT_EQ(mpRenderer->mnMaxTextureUnits, 0);
            EXPECT_EQ(pglActiveTextureARB, nullptr);
        }
        // Rows are recognised by their names here and below. Renaming one in the table without
        // changing the comparison would cut it off from its own checks.
        if (std::strcmp(Case.mszName, "swap control kept, compression and arrays ignored") == 0)
        {
            EXPECT_EQ(mpRenderer->mbS3TC, 0);
            ASSERT_NE(pwglSwapIntervalEXT, nullptr);
            EXPECT_EQ(pwglSwapIntervalEXT(2), TRUE);
            EXPECT_EQ(fStandinGLSwapInterval(), 2);
            EXPECT_EQ(pglLockArraysEXT, nullptr);
            EXPECT_STREQ(mfVars().mfFind("r_drawstrips")->mszValue, "1");
        }
        else
            EXPECT_EQ(pwglSwapIntervalEXT, nullptr);
        if (std::strcmp(Case.mszName, "no extension pass") == 0)
        {
            EXPECT_NE(pglLockArraysEXT, nullptr);  // exported by name: bound by the core pass
        }
        mpRenderer->mfFreeLibrary();
        mfExpectAllZero();
        // Without this, a variable such as r_UseMultitexture would still be "0" in the following
        // rows and hide the reason they test.
        for (const auto& Var : Case.mVars)
            mfVars().mfSet(Var.first, mfVars().mfFind(Var.first)->mszDefault);
        // Removes the row's extension string. The last row still has to load cvagl after these
        // resets, so they must leave the libraries added by SetUp in place.
        fStandinGLReset();
        fStandinWin32Reset();
    }
}

// The pass looks at combine4 before it decides on multitexture, so detail textures depend on the
// decision left by an earlier open. That gives 0 on the first open and 1 on the second. The third
// open, with a library lacking an ARB entry, must clear both.
TEST_F(CMiraxelLibraryTest, MultitextureOfAnEarlierOpenHoldsOnlyWhileItIsBound)
{
    fStandinGLSetString(GL_EXTENSIONS, "GL_ARB_multitexture GL_NV_texture_env_combine4");
    // The window is local to the lambda, so its context is gone before the caller frees the
    // library. A failing ASSERT leaves only the lambda, not the test.
    auto fOpen = [this](const char* szDriverName) {
        ASSERT_EQ(mfBind(szDriverName), 1);
        CTestGLWindow Window;
        ASSERT_TRUE(Window.mfIsCurrent());
        mpRenderer->mfCheckExtensions();
    };
    fOpen("Miraxel.Opengl32");
    EXPECT_EQ(mpRenderer->mbMultitexture, 1);
    EXPECT_EQ(mpRenderer->mbDetailTextures, 0);
    mpRenderer->mfFreeLibrary();

    // The same library again: multitexture is known before combine4 is.
    fOpen("Miraxel.Opengl32");
    EXPECT_EQ(mpRenderer->mbMultitexture, 1);
    EXPECT_EQ(mpRenderer->mbDetailTextures, 1);
    mpRenderer->mfFreeLibrary();

    // A library without the ARB entry points does not inherit the decision.
    mfConsole().mfClear();
    fOpen("Miraxel.nomtgl");
    EXPECT_TRUE(mfLogged("  ...Multitexture ARB not support\n"));
    EXPECT_EQ(mpRenderer->mbMultitexture, 0);
    EXPECT_EQ(mpRenderer->mbDetailTextures, 0);
    EXPECT_EQ(mpRenderer->mnMaxTextureUnits, 0);
    EXPECT_EQ(pglActiveTextureARB, nullptr);
}
}  // namespace
