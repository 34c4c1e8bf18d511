// Console variables: case-insensitive names, values from text, flag 0x2.
#include "tests/support/TestHost.h"

namespace
{
using CHostVarsTest = CHostTest;

// Builds a record as a driver would hand it over: name, default and flags are set and the values
// are left zero for registration to fill. The two texts are kept as pointers, so they must outlive
// the record.
SConsoleVar fRecord(const char* szName, const char* szDefault, uint32_t nFlags = 0)
{
    SConsoleVar Var = {};
    Var.mszName = szName;
    Var.mszDefault = szDefault;
    Var.mnFlags = nFlags;
    return Var;
}
}  // namespace

TEST_F(CHostVarsTest, RegisterSetsTheThreeValuesFromTheDefaultAndKeepsFlags)
{
    SConsoleVar Var = fRecord("r_Intensity", "1.5", CVF_HOST_10);
    gHost.mpfRegisterVar(&Var);
    EXPECT_STREQ(Var.mszValue, "1.5");
    EXPECT_FLOAT_EQ(Var.mfValue, 1.5f);
    // The integer is the number cut towards zero: 1.5 gives 1. The flags must come out exactly as
    // given, so registering does not count as a modification.
    EXPECT_EQ(Var.mnValue, 1);
    EXPECT_EQ(Var.mnFlags, static_cast<uint32_t>(CVF_HOST_10));
    EXPECT_EQ(mfVars().mfRegisteredCount(), 1);
    gHost.mpfUnregisterVar(&Var);
    EXPECT_EQ(mfVars().mfRegisteredCount(), 0);
    EXPECT_EQ(gHost.mpfFindVar("r_Intensity"), nullptr);
    // The value becomes an empty text, not null, so a driver can still read the record after
    // unregistering it.
    EXPECT_STREQ(Var.mszValue, "");
}

TEST_F(CHostVarsTest, FindAndSetIgnoreCaseAndSetTheModifiedFlagOnChange)
{
    SConsoleVar Var = fRecord("r_MonoLightmap", "0");
    gHost.mpfRegisterVar(&Var);
    // The lookup returns the caller's own record, not a copy, so later changes are seen directly
    // in Var.
    EXPECT_EQ(gHost.mpfFindVar("r_monolightmap"), &Var);
    EXPECT_EQ(gHost.mpfFindVar("R_MONOLIGHTMAP"), &Var);

    gHost.mpfSetVar("r_monolightmap", "2.75");
    EXPECT_STREQ(Var.mszValue, "2.75");
    EXPECT_FLOAT_EQ(Var.mfValue, 2.75f);
    EXPECT_EQ(Var.mnValue, 2);
    EXPECT_TRUE(Var.mnFlags & CVF_MODIFIED);

    Var.mnFlags &= ~CVF_MODIFIED;  // the driver's work is done
    gHost.mpfSetVar("R_MonoLightMap", "2.75");
    EXPECT_FALSE(Var.mnFlags & CVF_MODIFIED) << "same text is no change";
    gHost.mpfSetVar("r_MONOlightmap", "-3");
    EXPECT_TRUE(Var.mnFlags & CVF_MODIFIED);
    // The sign survives the conversion from text.
    EXPECT_EQ(Var.mnValue, -3);
    // The host holds the address of this local record, so it has to be taken out before the test
    // returns.
    gHost.mpfUnregisterVar(&Var);
}

TEST_F(CHostVarsTest, HostDefinesItsVideoVariables)
{
    struct SCase
    {
        const char* mszName;
        int mnInt;
        float mfFloat;
    };
    const SCase kCases[] = {
        {"vid_fullscreen", 0, 0.0f}, {"vid_width", 640, 640.0f},   {"vid_height", 480, 480.0f},
        {"vid_colordepth", 16, 16.0f}, {"vid_xpos", 0, 0.0f},      {"vid_ypos", 0, 0.0f},
        {"vid_gamma", 1, 1.0f},      {"vid_zdepth", 16, 16.0f},   {"vid_alphadepth", 0, 0.0f},
        {"vid_stencildepth", 0, 0.0f}, {"scr_printrenderstatus", 0, 0.0f},
    };
    for (const SCase& Case : kCases)
    {
        SConsoleVar* pVar = gHost.mpfFindVar(Case.mszName);
        ASSERT_NE(pVar, nullptr) << Case.mszName;
        EXPECT_EQ(pVar->mnValue, Case.mnInt) << Case.mszName;
        EXPECT_FLOAT_EQ(pVar->mfValue, Case.mfFloat) << Case.mszName;
        // Values the host defines for itself do not count as changes, so a driver does not see
        // them as pending work at the start.
        EXPECT_FALSE(pVar->mnFlags & CVF_MODIFIED) << Case.mszName;
    }
}

TEST_F(CHostVarsTest, ResetRestoresHostValuesInTheSameRecord)
{
    SConsoleVar* pWidth = gHost.mpfFindVar("vid_width");
    gHost.mpfSetVar("VID_WIDTH", "1024");
    EXPECT_EQ(pWidth->mnValue, 1024);
    fResetTestHost();
    EXPECT_EQ(gHost.mpfFindVar("vid_width"), pWidth) << "a driver may keep the record";
    // The change to 1024 also set the modified flag; the reset has to undo both, the number and
    // the flag.
    EXPECT_EQ(pWidth->mnValue, 640);
    EXPECT_FALSE(pWidth->mnFlags & CVF_MODIFIED);
}

TEST_F(CHostVarsTest, SetOfAnUnknownNameDefinesAHostVariable)
{
    // A separate set of variables, so the name defined here does not stay behind in the shared
    // test host.
    CHostVars Vars;
    Vars.mfSet("d3d_Certified", "1");
    SConsoleVar* pVar = Vars.mfFind("D3D_CERTIFIED");
    ASSERT_NE(pVar, nullptr);
    EXPECT_EQ(pVar->mnValue, 1);
    // Defining a variable by setting it counts as a change, unlike the host's own definitions. It
    // is not a registration, so the count below stays 0.
    EXPECT_TRUE(pVar->mnFlags & CVF_MODIFIED);
    EXPECT_EQ(Vars.mfRegisteredCount(), 0);
}

TEST_F(CHostVarsTest, ARegisteredRecordTakesOverAHostVariableUntilUnregistered)
{
    CHostVars Vars;
    SConsoleVar* pHostVar = Vars.mfDefine("gl_driver", "opengl32");
    SConsoleVar Var = fRecord("GL_Driver", "mesa");
    // The names differ only in case, so the record takes the place of the host's variable. Its
    // value comes from its own default, mesa, and not from the opengl32 it hides.
    Vars.mfRegister(&Var);
    EXPECT_EQ(Vars.mfFind("gl_driver"), &Var);
    EXPECT_STREQ(Var.mszValue, "mesa");
    Vars.mfSet("gl_driver", "other");
    Vars.mfUnregister(&Var);
    // The host's variable returns at its old address, but with the text set while the record stood
    // in for it, so that setting is not lost.
    EXPECT_EQ(Vars.mfFind("gl_driver"), pHostVar);
    EXPECT_STREQ(pHostVar->mszValue, "other");

    ASSERT_EQ(Vars.mfRegisterLog().size(), 1u);
    // The log keeps the name as the record spells it, although lookups ignore case.
    EXPECT_EQ(Vars.mfRegisterLog()[0], "GL_Driver");
    ASSERT_EQ(Vars.mfUnregisterLog().size(), 1u);
}
