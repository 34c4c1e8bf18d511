// A renderer of the OpenGL driver made by the export on the stand-in, ready
// for a windowed open: a data root holding the font effectors and their
// metric files, a 320 x 240 window, the default driver name. The teardown
// closes the driver and gives back effectors and texture records.
#pragma once

#include <cstdio>
#include <string>

#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Common/Render/RenderBuffer.h"
#include "RenderDll/Miraxo_dll/GLLight.h"
#include "RenderDll/Miraxo_dll/GLTex.h"
#include "tests/miraxel/GLWindowFixture.h"
#include "tests/support/DriverDataRoot.h"
#include "tools/packs/PackFolder.h"

class CGLOpenTest : public CGLWindowTest
{
protected:
    void SetUp() override
    {
        CGLWindowTest::SetUp();
        mpRenderer->mfFreeLibrary();
        mfHost().mfSetDataRoot(mFolder.mfRoot().c_str());
        fWriteFontDataRoot(mFolder);
        mfSet("vid_fullscreen", "0");
        mfSet("vid_width", "320");
        mfSet("vid_height", "240");
        mfHost().mfSetDriverName("Miraxel");
        gLastCloseArg = 0;
        gSavedNumTextures = 0;
    }

    void TearDown() override
    {
        mpRenderer->mfClose(0);
        CEffector::mfShutdown();
        GL_DeleteTextureRecords();
        gNumLightmapTextures = 0;
        gSavedNumTextures = 0;
        CGLWindowTest::TearDown();
    }

    void mfRemoveFonts()
    {
        for (const char* szName : {"Font_medium", "Font_large", "Font_Menu"})
            std::remove((mFolder.mfRoot() + "/system/" + szName + ".ofs").c_str());
    }

    // Nothing of the open is left: window, context, library, buffer, log.
    void mfExpectClosed()
    {
        mfExpectNothingLive();
        EXPECT_EQ(mpRenderer->mbOpened, 0);
        EXPECT_EQ(mpRenderer->mGLC.mhLibHandleGL, nullptr);
        EXPECT_EQ(fBoundGLProcs(), 0);
        EXPECT_EQ(gRBVerts, nullptr);
        EXPECT_EQ(mpRenderer->mpLogFile, nullptr);
    }

    CPackFolder mFolder;
};
