// The Params rule for detail textures through the driver: a texture whose
// record was first made for a screen picture is dropped as a detail.
#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "tests/corvane/CorvaneOpenFixture.h"
#include "tests/support/DetailTextureCheck.h"
#include "tools/images/TgaWriter.h"

namespace
{
class CD3DDetailPictureTest : public CCorvaneOpenTest
{
protected:
    void mfAddEffectors(CEffectorScript& Script) override
    {
        Script.mfEffector("walls/picturedetail", fEfSection("Params", {"Detail = flat/picture"}));
        Script.mfEffector("walls/texturedetail", fEfSection("Params", {"Detail = flat/detail"}));
    }

    void SetUp() override
    {
        CCorvaneOpenTest::SetUp();
        STgaWriteSpec Tga;
        Tga.mnWidth = Tga.mnHeight = 4;
        Tga.mPixels.assign(16, 0xFF808080u);
        mFolder.mfWrite("textures/flat/picture.tga", fWriteTga(Tga));
        mFolder.mfWrite("textures/flat/detail.tga", fWriteTga(Tga));
        ASSERT_EQ(mfOpenDriver(), 1);
    }
};

TEST_F(CD3DDetailPictureTest, ADetailTextureFirstLoadedAsAPictureIsDropped)
{
    ASSERT_GT(mpRenderer->mfFindPic("flat/picture", 0), 0);
    fExpectPictureDetailDropped(mpRenderer, "walls/picturedetail", "walls/texturedetail");
}
}  // namespace
