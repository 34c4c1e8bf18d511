// The r_ console variables: what the host receives, in which order, and how
// the driver reads the host's changes from its records.
#include <cstring>

#include "RenderDll/Common/Render/RenderVars.h"
#include "tests/support/TestHost.h"
#include "tests/support/TestRenderer.h"

namespace
{
// One expected registration: the name, the default as text and the flags without CVF_MODIFIED. Its
// position in the table matters as much as its contents.
struct SVarCase
{
    const char* mszName;
    const char* mszDefault;
    uint32_t mnFlags;
};

// The list as the host must receive it.
const SVarCase kVars[] = {
    {"r_Hand", "1", 0},
    {"r_NoRefresh", "0", 0},
    {"r_FullBright", "0", 0},
    {"r_DrawObjects", "1", 0},
    {"r_NoVis", "0", 0},
    {"r_NoCull", "0", 0},
    {"r_FacePlaneCull", "1", 0},
    {"r_LightLevel", "1.0", 0},
    {"r_Intensity", "1", 0},
    {"r_VertexLight", "0", 0x20},
    {"r_MapOverbrightBits", "2", 0},
    {"r_OverbrightBits", "1", 0},
    {"r_ShowLightInfo", "0", 0},
    {"r_NoLightStyles", "0", 0},
    {"r_NoLightStylesFlare", "0", 0},
    {"r_Curves", "1", 0},
    {"r_TextureBits", "0", 0},
    {"r_TexResolution", "1", 0},
    {"r_TexProcedures", "1", 0},
    {"r_AmbientLightScale", "0.5", 0},
    {"r_DirectLightScale", "1", 0},
    {"r_Shadows", "0", 0},
    {"r_UseBumpmap", "0", 0x10},
    {"r_UseMultitexture", "1", 0x10},
    {"r_BorderTexture", "Detail/darkgrn", 0},
    {"r_ShowLines", "0", 0},
    {"r_ShowNormals", "0", 0},
    {"r_NormalsLength", "10", 0},
    {"r_Shininess", "15", 0},
    {"r_MonoLightmap", "0", 0x10},
    {"r_SmoothDlights", "0", 0},
    {"r_DynamicLights", "1", 0},
    {"r_RB_AlwaysColors", "1", 0x10},
    {"r_SkyFlat", "0", 0},
    {"r_SkyQuality", "1", 0x10},
    {"r_SkyColor", "Black", 0},
    {"r_SkyAlways", "1", 0},
    {"r_CurveSubdivisions", "4", 0x10},
    {"r_CurveLodBias", "150", 0},
    {"r_MotModelRenderType", "1", 0x10},
    {"r_MotModelNoDeform", "0", 0},
    {"r_MotModelLodBias", "250", 0x10},
    {"r_NoMotModel", "0", 0},
    {"r_Custom_Offs_Viewmodel", "0", 0},
    {"r_NoHWgamma", "0", 0x20},
    {"r_WaveScale", "1", 0x10},
    {"r_TwoPartFog", "0", 0x10},
    {"r_LightMap", "0", 0},
    {"r_DetailTextures", "0", 0},
    {"r_DetailDistance", "200", 0},
    {"r_DetailNums", "2", 0},
    {"r_DetailScale", "8", 0},
    {"r_DetailDefault", "dirty", 0x10},
    {"r_LockPVS", "0", 0},
    {"r_ZNear", "4", 0},
    {"r_ZFar", "32768", 0},
    {"r_NoPortals", "0", 0},
    {"r_NoFog", "0", 0x10},
    {"r_NoLightCalc", "0", 0},
    {"r_PortalsRecursive", "0", 0},
    {"r_PortalsClip", "0", 0},
    {"r_Coronas", "1", 0},
    {"r_CoronaFade", "8", 0},
    {"r_SunFlares", "1", 0},
    {"r_MeasureOverdraw", "0", 0},
};
// The checks walk kVars, gRenderVars and the host's logs with one index up to NUM_RENDER_VARS. A
// new variable therefore needs a row here, at the same position as in the driver's table.
static_assert(sizeof(kVars) / sizeof(kVars[0]) == NUM_RENDER_VARS);

void fExpectListOrder(const THostVector<THostString>& Names)
{
    // A wrong length ends this helper before the loop could index past the end of Names. ASSERT
    // leaves only the helper, so the calling test goes on.
    ASSERT_EQ(Names.size(), static_cast<size_t>(NUM_RENDER_VARS));
    for (int i = 0; i < NUM_RENDER_VARS; ++i)
        EXPECT_EQ(Names[i], kVars[i].mszName) << "position " << i;
}

class CRenderVarsTest : public CHostTest
{
};
}  // namespace

TEST_F(CRenderVarsTest, RegisteredInTableOrderWithDefaultsAndFlags)
{
    {
        // The constructor registers the variables and the end of this scope unregisters them. The
        // logs belong to the fixture's host and so can still be read after the renderer is gone.
        CTestRenderer Renderer;
        fExpectListOrder(mfVars().mfRegisterLog());
        EXPECT_EQ(gVarsRegistered, 1);
        for (int i = 0; i < NUM_RENDER_VARS; ++i)
        {
            const SConsoleVar* pVar = gRenderVars[i];
            EXPECT_STREQ(pVar->mszName, kVars[i].mszName) << "case " << kVars[i].mszName;
            EXPECT_STREQ(pVar->mszDefault, kVars[i].mszDefault) << "case " << kVars[i].mszName;
            // CVF_MODIFIED is masked out because it tells of a change of value, not of how the
            // variable was registered.
            EXPECT_EQ(pVar->mnFlags & ~CVF_MODIFIED, kVars[i].mnFlags)
                << "case " << kVars[i].mszName;
            // The host hands its own records back by name.
            EXPECT_EQ(mfVars().mfFind(kVars[i].mszName), pVar) << "case " << kVars[i].mszName;
        }
        EXPECT_TRUE(mfVars().mfUnregisterLog().empty());
    }
    // Unregistering runs in the same order as registering, not in reverse, and leaves the count
    // and gVarsRegistered at 0.
    fExpectListOrder(mfVars().mfUnregisterLog());
    EXPECT_EQ(mfVars().mfRegisteredCount(), 0);
    EXPECT_EQ(gVarsRegistered, 0);
}

// These two records exist in the driver but are not in the list given to the host: a lookup by
// name finds nothing, and their value stays 0.
TEST_F(CRenderVarsTest, UnregisteredRecordsStayOutOfTheHost)
{
    CTestRenderer Renderer;
    for (const SConsoleVar* pVar : {&r_DrawWorld, &r_NoDraw})
    {
        EXPECT_EQ(mfVars().mfFind(pVar->mszName), nullptr) << "case " << pVar->mszName;
        EXPECT_EQ(pVar->mnValue, 0) << "case " << pVar->mszName;
    }
}

// The constructor has already registered once, so the explicit call must add nothing to the log.
// Likewise the second of the two unregister calls has no effect, and registering afterwards works
// again in full.
TEST_F(CRenderVarsTest, RegistrationHappensOncePerRenderer)
{
    CTestRenderer Renderer;
    Renderer.mfRegisterVariables();
    EXPECT_EQ(mfVars().mfRegisterLog().size(), static_cast<size_t>(NUM_RENDER_VARS));

    Renderer.mfUnRegisterVariables();
    Renderer.mfUnRegisterVariables();
    fExpectListOrder(mfVars().mfUnregisterLog());

    // Without clearing, the log would hold both registration passes and fail the length check in
    // fExpectListOrder.
    mfVars().mfClearLogs();
    Renderer.mfRegisterVariables();
    fExpectListOrder(mfVars().mfRegisterLog());
    EXPECT_EQ(mfVars().mfRegisteredCount(), NUM_RENDER_VARS);
}

// The host writes straight into the driver's own records, so the driver sees a change in
// r_Shininess and the others without asking for it. Text, float, integer and the modified flag
// must all follow one mfSet.
TEST_F(CRenderVarsTest, HostValuesAreReadFromTheRecords)
{
    CTestRenderer Renderer;
    // Defaults as the host parsed them.
    EXPECT_FLOAT_EQ(r_ZFar.mfValue, 32768.0f);
    EXPECT_FLOAT_EQ(r_AmbientLightScale.mfValue, 0.5f);
    EXPECT_EQ(r_Hand.mnValue, 1);
    EXPECT_STREQ(r_BorderTexture.mszValue, "Detail/darkgrn");

    struct SChangeCase
    {
        SConsoleVar* mpVar;
        const char* mszValue;
        float mfValue;
        int mnValue;
    };
    // The integer is the truncated float, so "2.5" gives 2, and text that is no number, such as
    // "Red", gives 0 for both while the string itself is kept.
    const SChangeCase kChanges[] = {
        {&r_Shininess, "20", 20.0f, 20},
        {&r_CoronaFade, "2.5", 2.5f, 2},
        {&r_NoCull, "1", 1.0f, 1},
        {&r_SkyColor, "Red", 0.0f, 0},
    };
    for (const SChangeCase& Change : kChanges)
    {
        // The flag is cleared first, so finding it set below proves that this mfSet raised it.
        Change.mpVar->mnFlags &= ~CVF_MODIFIED;
        // The host matches names without regard to case.
        char szName[64];
        // The name must fit into 64 bytes with its terminator; the longest one used here,
        // r_CoronaFade, takes 13. It is copied because the loop changes it to upper case, r_NoCull
        // becoming R_NOCULL, and the record's own name must stay as it is.
        strcpy(szName, Change.mpVar->mszName);
        for (char* p = szName; *p; ++p)
            *p = static_cast<char>(*p >= 'a' && *p <= 'z' ? *p - 'a' + 'A' : *p);
        mfVars().mfSet(szName, Change.mszValue);
        EXPECT_TRUE(Change.mpVar->mnFlags & CVF_MODIFIED) << "case " << Change.mpVar->mszName;
        EXPECT_FLOAT_EQ(Change.mpVar->mfValue, Change.mfValue) << "case " << Change.mpVar->mszName;
        EXPECT_EQ(Change.mpVar->mnValue, Change.mnValue) << "case " << Change.mpVar->mszName;
        EXPECT_STREQ(Change.mpVar->mszValue, Change.mszValue) << "case " << Change.mpVar->mszName;
    }
}
