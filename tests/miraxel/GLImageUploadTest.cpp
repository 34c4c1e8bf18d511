// Frames of a folder sequence uploaded as images into an opened driver:
// the records they take are found again by the frame's name, and only by
// it.
#include <string>

#include "RenderDll/Common/Effectors/EffectorRecord.h"
#include "host/DriverLoader.h"
#include "tests/miraxel/GLOpenFixture.h"
#include "tools/images/TgaWriter.h"

namespace
{
constexpr int SLOT_LOAD_TEXTURE = 45;
constexpr int SLOT_EFFECTOR_FOR_NAME = 61;
constexpr int SLOT_FREE_RESOURCES = 68;
constexpr int FREE_REBUILD = 0x2;

class CGLImageUploadTest : public CGLOpenTest
{
protected:
    void SetUp() override
    {
        CGLOpenTest::SetUp();
        mfWriteTga("textures/brick.tga", 0xFFFF0000);
        mfWriteTga("textures/fx/one.tga", 0xFF00FF00);
        CEffectorScript Script;
        for (const char* szName : {"fx/spark", "fx/flash"})
            Script.mfEffector(szName, fEfSection("Layer", {"Sequence { Maps = TexturesPath%*.* Time = 1 Loop }"}));
        mFolder.mfWrite("effectors/frames.zes", fBytesOf(Script.mfEnd().mfText()));
    }

    void mfWriteTga(const std::string& Name, uint32_t nPixel)
    {
        STgaWriteSpec Spec;
        Spec.mnWidth = Spec.mnHeight = 2;
        Spec.mPixels.assign(4, nPixel);
        mFolder.mfWrite(Name, fWriteTga(Spec));
    }

    STexPicGL* mfFirstFrame(const char* szEffector)
    {
        SEffector* pEf = fCallSlot<SEffector*>(mpRenderer.get(), SLOT_EFFECTOR_FOR_NAME, szEffector, -1,
                                               int(EFK_WorldSurface), 0);
        return pEf ? fGLTex(pEf->mLayers[0].mStages[0].mpFirstFrame) : nullptr;
    }
};

// After a free the frame takes over the record of a texture loaded before;
// loading that texture again by its name gives its own picture, not the
// frame. A second sequence of the same folder shows the same records.
TEST_F(CGLImageUploadTest, AFrameTakesItsOwnNameIntoTheRecordItTakes)
{
    ASSERT_EQ(mpRenderer->mfOpen("Game"), 1);
    STexPicGL* pBrick = fGLTex(fCallSlot<STexPic*>(mpRenderer.get(), SLOT_LOAD_TEXTURE, "brick", 0, 0));
    ASSERT_NE(pBrick, nullptr);
    fCallSlot<int>(mpRenderer.get(), SLOT_FREE_RESOURCES, FREE_REBUILD);
    // The names the records beyond the rebuilt ones keep from before.
    std::string OldNames[MAX_TEXTURES];
    for (int i = gNumTextures; i < MAX_TEXTURES && gTextures[i]; ++i)
        OldNames[i] = fGLTex(gTextures[i])->msFullName;

    STexPicGL* pFrame = mfFirstFrame("fx/spark");
    ASSERT_NE(pFrame, nullptr);
    EXPECT_STREQ(pFrame->msName, "one");
    EXPECT_STREQ(pFrame->msFullName, "one");
    const std::string& Old = OldNames[pFrame->mnSlot];
    ASSERT_FALSE(Old.empty()) << "the frame took a record of its own";
    STexPicGL* pAgain = fGLTex(fCallSlot<STexPic*>(mpRenderer.get(), SLOT_LOAD_TEXTURE, Old.c_str(), 0, 0));
    ASSERT_NE(pAgain, nullptr);
    EXPECT_NE(pAgain, pFrame);
    EXPECT_STRCASEEQ(pAgain->msFullName, Old.c_str());

    const int nRecords = gNumTextures;
    EXPECT_EQ(mfFirstFrame("fx/flash"), pFrame);
    EXPECT_EQ(gNumTextures, nRecords);
}
}  // namespace
