// A renderer of the OpenGL driver with its library bound and a current GL
// context of the stand-in, set up for the texture loaders: identity gamma and
// intensity tables, trilinear filters, full resolution, textures not forced
// square; the data root is the test's folder. The teardown deletes the
// texture records and releases context, library and renderer.
#pragma once

#include <memory>

#include "Core/ImageFile.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Miraxo_dll/GLTex.h"
#include "RenderDll/Miraxo_dll/GLVars.h"
#include "StandinFaults.h"
#include "StandinGL.h"
#include "StandinWin32.h"
#include "tests/miraxel/MiraxelTestSupport.h"
#include "tools/images/TgaWriter.h"
#include "tools/packs/PackFolder.h"

class CGLTexFixture : public CHostTest
{
protected:
    void SetUp() override
    {
        CHostTest::SetUp();
        mfHost().mfSetDataRoot(mFolder.mfRoot().c_str());
        fStandinWin32Reset();
        fStandinGLReset();
        fStandinFaultsReset();
        mpRenderer.reset(new CRender3DOpenGL(0, 0));
        ASSERT_EQ(mpRenderer->mfLoadAndBindLibrary(), 1);
        mpWindow = std::make_unique<CTestGLWindow>();
        ASSERT_TRUE(mpWindow->mfIsCurrent());
        for (int i = 0; i < 256; ++i)
            mpRenderer->mGammaTable[i] = mpRenderer->mIntensityTable[i] = static_cast<unsigned char>(i);
        mpRenderer->mnMinFilter = GL_LINEAR_MIPMAP_LINEAR;
        mpRenderer->mnMagFilter = GL_LINEAR;
        r_TexResolution.mnValue = 1;
        gl_SquareTextures.mnValue = 0;
    }
    void TearDown() override
    {
        GL_DeleteTextureRecords();
        mpWindow.reset();
        mpRenderer->mfFreeLibrary();
        mpRenderer.reset();
        fStandinGLReset();
        CHostTest::TearDown();
    }

    // A 2 x 2 picture of one colour, decoded from a TGA and uploaded under
    // the name, which the upload cuts at its extension.
    static STexPic* fUploadPicture(char* szName, uint32_t nPixel)
    {
        STgaWriteSpec Spec;
        Spec.mnWidth = Spec.mnHeight = 2;
        Spec.mPixels.assign(4, nPixel);
        const TImageBytes Tga = fWriteTga(Spec);
        CImageFile* pImage = fLoadImage(Tga.data(), static_cast<int>(Tga.size()));
        STexPic* pTex = pImage ? UploadImage(pImage, szName, "AllImages", 0, 0) : nullptr;
        fDeleteImage(pImage);
        return pTex;
    }

    CPackFolder mFolder;
    std::unique_ptr<CRender3DOpenGL, SRendererDelete> mpRenderer;
    std::unique_ptr<CTestGLWindow> mpWindow;
};
