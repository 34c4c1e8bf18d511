// World-wide sections of effector bodies: light styles and materials handed
// to the host, the sky's lightning, orients and their declaration, texture
// procedures and the map-tool settings of editor mode.
#include <cstring>
#include <string>
#include <vector>

#include "Core/HostRecords.h"
#include "RenderDll/Common/Effectors/EffectorMapInfo.h"
#include "RenderDll/Common/ProcTextures/TexProcedure.h"
#include "tests/effects/EffectorTestFixture.h"

namespace
{
// Compiles system effector bodies and checks where their world-wide results end up: light styles
// and materials in the test host, lightning and orients in gEfManager, texture procedures in
// CTexProcedure::mProcs, and map-tool settings in a record of the effector itself. Apart from the
// last, these results are not tied to the effector that set them, so SetUp empties the orients and
// TearDown drops the procedures and leaves editor mode. Many tests also match log messages, and
// those that count them need a cleared console first.
class CEffectorSystemSectionsTest : public CEffectorTest
{
protected:
    void SetUp() override
    {
        CEffectorTest::SetUp();
        gEfManager.mfInit();
        // Done after mfInit, so that the orients start empty whatever it left there. The whole
        // array is zeroed because a test compares unused slots byte by byte. The console is
        // cleared last, which keeps messages from the setup out of the counts.
        gEfManager.mnNumOrients = 0;
        memset(gEfManager.mOrients, 0, sizeof(gEfManager.mOrients));
        mfConsole().mfClear();
    }
    void TearDown() override
    {
        // Editor mode and the procedure list are global: left alone, the next test would build map
        // records or find procedures it never made. Both are undone before the base class takes
        // the rest down.
        gHost.mEditorMode = 0;
        CTexProcedure::mfClearAll();
        CEffectorTest::TearDown();
    }

    SEffector* mfCompileBody(const std::string& Body, const char* szName = "Test")
    {
        // The name is set before compiling because the messages quote it. The text is copied into
        // a writable buffer and closed with a zero, as mfCompile takes a plain char pointer.
        SEffector* pEffector = CEffector::mfAlloc(EFK_System, -1);
        strcpy(pEffector->mszName, szName);
        std::vector<char> Text(Body.begin(), Body.end());
        Text.push_back(0);
        return gEfManager.mfCompile(pEffector, Text.data());
    }
    // A host material as it was first made, whatever earlier tests did.
    SHostMaterial* mfFreshMaterial(const char* szName)
    {
        // With true the host makes the material if it has none of that name; with false, as used
        // further down, it only looks. The fields the material tests check are then set to zero,
        // so a zero found later means that nothing wrote it.
        SHostMaterial* pMaterial = mfHost().mfMaterial(szName, true);
        pMaterial->mnType = 0;
        pMaterial->mfFriction = 0.0f;
        pMaterial->mnFootSound = pMaterial->mnRFootSound = pMaterial->mnHitSound = 0;
        pMaterial->mnExplodeSound = pMaterial->mnAmbientSound = 0;
        return pMaterial;
    }
    int mfCompileMaterial(const char* szMaterial, const std::string& Block)
    {
        SEffector* pEffector = CEffector::mfAlloc(EFK_System, -1);
        strcpy(pEffector->mszName, "Materials");
        std::vector<char> Text(Block.begin(), Block.end());
        Text.push_back(0);
        // Calls the material step directly, without a DeclareMaterial section around the block,
        // because only this way can a test see its return value.
        return gEfManager.mfCompileMaterial(pEffector, szMaterial, Text.data());
    }
    // gHost holds a copy of the host's table: the mode is set there.
    void mfEditorMode() { gHost.mEditorMode = 1; }
    // Counts log texts of level 3 only; the missing orient list, for one, is reported at level 5
    // and does not show here.
    size_t mfWarnings() { return mfConsole().mfTexts(eConsoleLog, 3).size(); }
};

void fExpectVector(const float* pActual, float fX, float fY, float fZ)
{
    // Compared as floats with a small tolerance, since scaling an axis to length 1 can change its
    // last bits.
    EXPECT_FLOAT_EQ(pActual[0], fX);
    EXPECT_FLOAT_EQ(pActual[1], fY);
    EXPECT_FLOAT_EQ(pActual[2], fZ);
}
}  // namespace

TEST_F(CEffectorSystemSectionsTest, LightStylesReachTheHost)
{
    // Four sections: a value after =, a value in parentheses, a keyword without value, and a
    // section without number. The last two are reported, and neither stops the compile.
    SEffector* pEffector = mfCompileBody(fEfSection("LightStyle", {"ValueString = mmamm"}, "3") +
                                         fEfSection("LightStyle", {"ValueString (az)"}, "12") +
                                         fEfSection("LightStyle", {"ValueString"}, "5") +
                                         fEfSection("LightStyle", {"ValueString = zz"}),
                                         "LightStyles");
    EXPECT_TRUE(pEffector->mnFlags & EF_LIGHTSTYLES);
    ASSERT_NE(mfHost().mfLightStyle(3), nullptr);
    EXPECT_STREQ(mfHost().mfLightStyle(3), "mmamm");
    ASSERT_NE(mfHost().mfLightStyle(12), nullptr);
    EXPECT_STREQ(mfHost().mfLightStyle(12), "az");
    // A style whose value is missing is not set to an empty text; the host has no entry for it at
    // all.
    EXPECT_EQ(mfHost().mfLightStyle(5), nullptr);
    EXPECT_TRUE(mfLogged("missing ValueString argument for LightStyle 5 in Effector 'LightStyles'\n"));
    EXPECT_TRUE(mfLogged("missing LightStyle number in LightStyles Effector (skipping)!\n"));
    // A section without its number sets nothing.
    EXPECT_EQ(mfHost().mfLightStyle(0), nullptr);
}

TEST_F(CEffectorSystemSectionsTest, MaterialsGetTypeSoundsAndFriction)
{
    SHostMaterial* pRock = mfFreshMaterial("mat_rock");
    EXPECT_EQ(mfCompileMaterial("mat_rock",
                                "Type = stone\nFriction = 0.5\nFootSound = step.wav\n"
                                "RFootSound = rstep.wav\nHitSound = hit.wav\n"
                                "ExplodeSound = boom.wav\nAmbientSound = wind.wav\n"),
              1);
    EXPECT_EQ(pRock->mnType, MATERIAL_STONE);
    EXPECT_FLOAT_EQ(pRock->mfFriction, 0.5f);
    // Asking the host for the same file name gives the handle to compare with, so no handle
    // numbers are written into the test.
    EXPECT_EQ(pRock->mnFootSound, mfHost().mfSoundHandle("step.wav"));
    EXPECT_EQ(pRock->mnRFootSound, mfHost().mfSoundHandle("rstep.wav"));
    EXPECT_EQ(pRock->mnHitSound, mfHost().mfSoundHandle("hit.wav"));
    EXPECT_EQ(pRock->mnExplodeSound, mfHost().mfSoundHandle("boom.wav"));
    EXPECT_EQ(pRock->mnAmbientSound, mfHost().mfSoundHandle("wind.wav"));
    // Guards the checks above: if the host gave one handle for all names, they would pass even
    // with the sounds mixed up.
    EXPECT_NE(pRock->mnFootSound, pRock->mnHitSound);

    struct SCase
    {
        const char* mszBlock;
        int mnResult;
        int32_t mnType;
        float mfFriction;
    };
    // The result is 1 only when a known Type was read, and only then is a friction of 0 raised to
    // 1. Without a type the friction is still written: 0.25 stays in the material although the
    // result is 0.
    const SCase kCases[] = {
        {"Type = HotLava\n", 1, MATERIAL_HOTLAVA, 1.0f},     // friction 0 becomes 1
        {"Type = Soft\nFriction = 0\n", 1, MATERIAL_SOFT, 1.0f},
        {"Friction = 0\n", 0, 0, 0.0f},                     // no type: not declared
        {"Friction = 0.25\n", 0, 0, 0.25f},
        {"Type = Jelly\n", 0, 0, 0.0f},                     // unknown words change nothing
    };
    for (const SCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mszBlock);
        // The cases share one material name, so without a reset the type from "HotLava" would
        // still be there when a later case expects 0.
        SHostMaterial* pMaterial = mfFreshMaterial("mat_case");
        EXPECT_EQ(mfCompileMaterial("mat_case", Case.mszBlock), Case.mnResult);
        EXPECT_EQ(pMaterial->mnType, Case.mnType);
        EXPECT_FLOAT_EQ(pMaterial->mfFriction, Case.mfFriction);
    }
}

TEST_F(CEffectorSystemSectionsTest, MaterialSectionsReportWhatTheyLack)
{
    SHostMaterial* pMetal = mfFreshMaterial("mat_metal");
    // The first section has a type and two keywords without values, the second has no name, and
    // the third names a material that the host does not have.
    SEffector* pEffector =
        mfCompileBody(fEfSection("DeclareMaterial", {"Type = metal", "HitSound", "Friction"},
                                 "mat_metal") +
                          fEfSection("DeclareMaterial", {"Type = wood"}) +
                          fEfSection("DeclareMaterial", {"Type = wood"}, "mat_not_in_host"),
                      "Materials");
    EXPECT_TRUE(pEffector->mnFlags & EF_MATERIALS);
    // The two missing values do not spoil the section: the type is taken, and the friction, still
    // 0, becomes 1.
    EXPECT_EQ(pMetal->mnType, MATERIAL_METAL);
    EXPECT_FLOAT_EQ(pMetal->mfFriction, 1.0f);
    EXPECT_TRUE(mfLogged("missing HitSound argument for material 'mat_metal' in Materials "
                         "Effector 'Materials'\n"));
    EXPECT_TRUE(mfLogged("missing Friction argument for material 'mat_metal' in Materials "
                         "Effector 'Materials'\n"));
    EXPECT_TRUE(mfLogged("missing Material name in 'Materials' Effector (skipping)!\n"));
    // A material the host does not know is skipped silently and not made.
    EXPECT_EQ(mfWarnings(), 3u);
    // Asked with false, or the lookup itself would make the material it expects to be absent.
    EXPECT_EQ(mfHost().mfMaterial("mat_not_in_host", false), nullptr);

    // A block whose material is unknown marks nothing.
    SEffector* pOther =
        mfCompileBody(fEfSection("DeclareMaterial", {"Type = wood"}, "mat_unknown_too"));
    EXPECT_FALSE(pOther->mnFlags & EF_MATERIALS);
}

TEST_F(CEffectorSystemSectionsTest, LightningBlockFillsTheManagersRecord)
{
    // Longer than the map name field: 63 characters are kept, which leaves room for the closing
    // zero.
    std::string LongName(80, 'x');
    // Written out by hand because Lightning is a block inside Params. It covers one number, a
    // pair, a keyword without value and, with Delay, a keyword left out.
    SEffector* pEffector = mfCompileBody(
        "Params\n{\n  Lightning\n  {\n    Map = " + LongName +
        "\n    Distance = 500\n    SndVolume (0.1 0.3)\n    SndDelay\n  }\n}\n");
    // A reference to the manager's single record, so the checks after the second compile read the
    // new values through it.
    const SEfLightning& L = gEfManager.mLightning;
    EXPECT_TRUE(pEffector->mnFlags & EF_LIGHTNING);
    EXPECT_EQ(std::string(L.mszMapName), LongName.substr(0, 63));
    // A single number sets both ends of the range, so 500 is the least and the greatest distance.
    EXPECT_FLOAT_EQ(L.mfDistMin, 500.0f);
    EXPECT_FLOAT_EQ(L.mfDistMax, 500.0f);
    // Delay is not in the block, so its default range of 2 to 10 stands. SndDelay without numbers
    // is reported and likewise keeps its defaults, 0.2 to 4.
    EXPECT_FLOAT_EQ(L.mfDelayMin, 2.0f);
    EXPECT_FLOAT_EQ(L.mfDelayMax, 10.0f);
    EXPECT_FLOAT_EQ(L.mfSoundVolumeMin, 0.1f);
    EXPECT_FLOAT_EQ(L.mfSoundVolumeMax, 0.3f);
    EXPECT_FLOAT_EQ(L.mfSoundDelayMin, 0.2f);
    EXPECT_FLOAT_EQ(L.mfSoundDelayMax, 4.0f);
    EXPECT_TRUE(mfLogged("missing SndDelay parms in Lightning stage (Effector: 'Test')\n"));

    // A block without a map keeps the flag clear; defaults come back.
    SEffector* pSecond = mfCompileBody("Params\n{\n  Lightning { Delay (1 3) }\n  Lightning\n}\n");
    // The flag depends on the map, but the record is written anyway: Delay takes 1 to 3, and the
    // distance of 500 from the first body gives way to the default range. A block therefore never
    // builds on the one before.
    EXPECT_FALSE(pSecond->mnFlags & EF_LIGHTNING);
    EXPECT_FLOAT_EQ(L.mfDelayMin, 1.0f);
    EXPECT_FLOAT_EQ(L.mfDelayMax, 3.0f);
    EXPECT_FLOAT_EQ(L.mfDistMin, 8192.0f);
    EXPECT_FLOAT_EQ(L.mfDistMax, 16384.0f);
    EXPECT_TRUE(mfLogged("missing Lightning name in Effector 'Test'\n"));
}

TEST_F(CEffectorSystemSectionsTest, OrientsAreNumberedFramesWithNormalisedAxes)
{
    // Numbers 3, 1 and 2 are accepted in any order. 64 is past the table, -1 is below it and the
    // last section has no number; these three are skipped, each with its own message.
    SEffector* pEffector = mfCompileBody(
        fEfSection("Orient", {"X (2 0 0)", "Y (0 3 0)", "Origin (1 2 3)"}, "3") +
            fEfSection("Orient", {"X (0 0 0)", "Y (0 1 0)"}, "1") +
            fEfSection("Orient", {"Origin"}, "2") + fEfSection("Orient", {"X (1 0 0)"}, "64") +
            fEfSection("Orient", {"X (1 0 0)"}, "-1") + fEfSection("Orient", {"X (1 0 0)"}),
        "Orients");
    EXPECT_TRUE(pEffector->mnFlags & EF_ORIENTS);
    // The count is one more than the highest number accepted, here 3 + 1. Numbers in between count
    // too, even if no section defines them, and the later 1 and 2 do not lower it.
    EXPECT_EQ(gEfManager.mnNumOrients, 4);
    const SEfOrient* pOrients = gEfManager.mOrients;
    // X (2 0 0) and Y (0 3 0) are scaled to length 1, and Z is the cross product of the two, (0 0
    // 1). The origin is a position and keeps its length.
    fExpectVector(pOrients[3].mAxisX, 1, 0, 0);
    fExpectVector(pOrients[3].mAxisY, 0, 1, 0);
    fExpectVector(pOrients[3].mAxisZ, 0, 0, 1);
    fExpectVector(pOrients[3].mOrigin, 1, 2, 3);
    EXPECT_EQ(pOrients[3].mnFlags, 0);
    // A zero X axis is marked and gives a zero Z axis.
    EXPECT_EQ(pOrients[1].mnFlags, 1);
    fExpectVector(pOrients[1].mAxisZ, 0, 0, 0);
    SEfOrient Zero = {};
    // No section defines orient 0, and orient 2 has only an Origin without value. The byte
    // comparison includes the flags, so an orient whose X axis was never given is not marked,
    // unlike orient 1 with its explicit zero.
    EXPECT_EQ(memcmp(&pOrients[0], &Zero, sizeof(Zero)), 0);
    EXPECT_EQ(memcmp(&pOrients[2], &Zero, sizeof(Zero)), 0);
    EXPECT_TRUE(mfLogged("MAX_ORIENTS hit\n"));
    EXPECT_TRUE(mfLogged("bad Orient number -1 in Orient Effector 'Orients' (skipping)!\n"));
    EXPECT_TRUE(mfLogged("missing Orients number in Orient Effector (skipping)!\n"));
    EXPECT_TRUE(mfLogged("missing Origin argument for Orient 2 in Effector 'Orients'\n"));
}

TEST_F(CEffectorSystemSectionsTest, DeclaredOrientsFallBackToOrientZero)
{
    // Set by hand so that 0 to 3 are valid numbers. The orients themselves may stay zero, as only
    // their addresses are compared.
    gEfManager.mnNumOrients = 4;
    SEffector* pEffector = CEffector::mfAlloc(EFK_WorldEffect, -1);
    strcpy(pEffector->mszName, "Blend");
    SEfOrient* const pBase = gEfManager.mOrients;
    struct SCase
    {
        const char* mszText;
        std::vector<int> mOrients;
        const char* mszMessage;
        int mnLevel;
    };
    // One bad number rejects the whole list: "1 9" gives orient 0 alone and not 1 followed by 0.
    // The last case has 18 numbers, of which the first 16 are kept and the rest dropped without a
    // message.
    const SCase kCases[] = {
        {"1 3", {1, 3}, nullptr, 0},
        {"2", {2}, nullptr, 0},
        {"1 9", {0}, "Can't declare 9 orient (Use Ortho mode)\n", 3},
        {"-2", {0}, "Can't declare -2 orient (Use Ortho mode)\n", 3},
        {"", {0}, "Can't declare orient for effector 'Blend'\n", 5},
        {nullptr, {0}, "Can't declare orient for effector 'Blend'\n", 5},
        {"0 1 2 3 0 1 2 3 0 1 2 3 0 1 2 3 1 1", {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3},
         nullptr, 0},
    };
    for (const SCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mszText ? Case.mszText : "(null)");
        mfConsole().mfClear();
        // Starts at -1 so that a call which never writes the count cannot pass by chance.
        int nCount = -1;
        SEfOrient* List[MAX_DECLARED_ORIENTS] = {};
        gEfManager.mfDeclareOrients(pEffector, &nCount, List, Case.mszText);
        // Has to stop the test on a mismatch, since the loop below uses the count to index both
        // lists.
        ASSERT_EQ(nCount, static_cast<int>(Case.mOrients.size()));
        for (int i = 0; i < nCount; ++i)
            EXPECT_EQ(List[i], pBase + Case.mOrients[i]) << i;
        if (Case.mszMessage)
        {
            // Checks the level as well as the text: a bad number is logged at 3, a missing list at
            // 5.
            EXPECT_EQ(mfConsole().mfTexts(eConsoleLog, Case.mnLevel).size(), 1u);
            EXPECT_TRUE(mfLogged(Case.mszMessage));
        }
        else
        {
            EXPECT_EQ(mfConsole().mfCount(eConsoleLog), 0);
        }
    }
}

TEST_F(CEffectorSystemSectionsTest, TexProceduresAreCreatedByClassAndName)
{
    // Names have the form Class::Name. The third section repeats the first and must find the
    // existing procedure, so two remain in the list.
    SEffector* pEffector = mfCompileBody(fEfSection("TexProcedure", {}, "Water::Pool") +
                                             fEfSection("TexProcedure", {}, "Sparks::Fire") +
                                             fEfSection("TexProcedure", {}, "Water::Pool"),
                                         "Procedures");
    EXPECT_EQ(pEffector->mnFlags & (EF_TEXPROCS | EF_TEXPROCS2), EF_TEXPROCS | EF_TEXPROCS2);
    // Stops the test if the count is wrong, because the next lines read entries 0 and 1 directly.
    // They stand in the order of the sections.
    ASSERT_EQ(CTexProcedure::mProcs.mnUse, 2);
    CTexProcedure* pPool = CTexProcedure::mProcs.mpData[0];
    EXPECT_STREQ(pPool->mName, "Pool");
    EXPECT_EQ(pPool->meType, PROC_Water);
    EXPECT_STREQ(CTexProcedure::mProcs.mpData[1]->mName, "Fire");
    EXPECT_EQ(CTexProcedure::mProcs.mpData[1]->meType, PROC_Sparks);
    // Outside editor mode tessellation size and deform count stay.
    EXPECT_EQ(pEffector->mnTessSize, 0);
    EXPECT_EQ(pEffector->mnNumDeforms, 0);

    struct SCase
    {
        const char* mszText;
        const char* mszMessage;
    };
    // The separator alone does not make a name: "Water::" is reported just like "Water", with the
    // class only. An empty class is reported with the full text.
    const SCase kCases[] = {
        {"Marble::Floor", nullptr},  // unknown classes make nothing and say nothing
        {"::Floor", "unknown procedure class (::Floor) in Procedure Effector (skipping)!\n"},
        {"Water", "unknown procedure name for class (Water) in Procedure Effector (skipping)!\n"},
        {"Water::", "unknown procedure name for class (Water) in Procedure Effector (skipping)!\n"},
    };
    for (const SCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mszText);
        mfConsole().mfClear();
        mfCompileBody(fEfSection("TexProcedure", {}, Case.mszText));
        // The two procedures from the first body are still in the list, and no case may add a
        // third.
        EXPECT_EQ(CTexProcedure::mProcs.mnUse, 2);
        EXPECT_EQ(mfWarnings(), Case.mszMessage ? 1u : 0u);
        if (Case.mszMessage)
        {
            EXPECT_TRUE(mfLogged(Case.mszMessage));
        }
    }
    mfConsole().mfClear();
    mfCompileBody("TexProcedure\n{\n}\n");
    EXPECT_TRUE(mfLogged("missing TexProcedure name in Procedures Effector (skipping)!\n"));
}

TEST_F(CEffectorSystemSectionsTest, EditorModeCountsAnEffectorsProcedures)
{
    // Compiled before editor mode is on, only to take entry 0 of the list, so that the first index
    // expected below is 1 and cannot be confused with an unset 0.
    mfCompileBody(fEfSection("TexProcedure", {}, "Water::Pond"));
    mfEditorMode();
    // The body has a DeformVertexes block of its own, to show that the two fields checked below
    // end up with the procedures' numbers all the same.
    SEffector* pEffector = mfCompileBody(
        "Params { DeformVertexes 'Wave' { Div = 2 } }\n" +
            fEfSection("TexProcedure", {}, "WaterPhong::Lake") +
            fEfSection("TexProcedure", {}, "Marble::Floor") +
            fEfSection("TexProcedure", {}, "Sparks::Torch"),
        "Procedures");
    // First index and number of the effector's own procedures.
    EXPECT_EQ(pEffector->mnTessSize, 1);
    // Lake and Torch count; Marble is no known class and makes nothing. With Pond from before, the
    // list holds 1 + 2 entries.
    EXPECT_EQ(pEffector->mnNumDeforms, 2);
    EXPECT_EQ(CTexProcedure::mProcs.mnUse, 3);
}

TEST_F(CEffectorSystemSectionsTest, MapToolSettingsOnlyInEditorMode)
{
    const std::string Body = fEfSection(
        "ZelphMap", {"LMRes = 16", "TransHole", "NoLightmap", "NoSkyLight", "SurfLight = 300",
                     "SurfColor (1 0.5 0)", "SurfLStyle = 4", "SunParms (1 2 3 4)",
                     "MapTexture = " + std::string(70, 'm'), "LFType = ColorAlpha",
                     "LFFunc = Modulate", "LFScale = 0.75", "LFPerPixel", "LFNormalizedColor"});
    // The same text is compiled twice. Outside editor mode the section is passed over and no
    // record is made, so other code has to expect a null mpMapInfo.
    SEffector* pPlain = mfCompileBody(Body);
    EXPECT_EQ(pPlain->mpMapInfo, nullptr);

    // Must come before the compile, since the mode decides then whether a record is built.
    mfEditorMode();
    SEffector* pEffector = mfCompileBody(Body);
    const SEfMapInfo* pInfo = pEffector->mpMapInfo;
    ASSERT_NE(pInfo, nullptr);
    EXPECT_EQ(pInfo->mnLightmapRes, 16);
    // TransHole and NoLightmap are bits in the flags, while NoSkyLight has a field of its own and
    // must not show up here.
    EXPECT_EQ(pInfo->mnFlags, EMAP_TRANSHOLE | EMAP_NOLIGHTMAP);
    EXPECT_EQ(pInfo->mbNoSkyLight, 1);
    EXPECT_FLOAT_EQ(pInfo->mfSurfLight, 300.0f);
    EXPECT_FLOAT_EQ(pInfo->mSurfColor[0], 1.0f);
    EXPECT_FLOAT_EQ(pInfo->mSurfColor[1], 0.5f);
    EXPECT_FLOAT_EQ(pInfo->mSurfColor[2], 0.0f);
    EXPECT_EQ(pInfo->mnSurfLightStyle, 4);
    // Kept as text without the parentheses, not as four numbers.
    EXPECT_STREQ(pInfo->mszSunParms, "1 2 3 4");
    // Cut from 70 characters to 63, the same limit as for the lightning map name.
    EXPECT_EQ(std::string(pInfo->mszMapTexture), std::string(63, 'm'));
    EXPECT_EQ(pInfo->mnLightFilterType, ELF_TYPE_AlphaColor);
    EXPECT_EQ(pInfo->mnLightFilterFunc, ELF_FUNC_Modulate);
    EXPECT_FLOAT_EQ(pInfo->mfLightFilterScale, 0.75f);
    EXPECT_EQ(pInfo->mbLightFilterPerPixel, 1);
    EXPECT_EQ(pInfo->mbLightFilterNormalizedColor, 1);

    // A copy owns its own record; removal frees both (the leak check).
    SEffector* pCopy = CEffector::mfCopy(pEffector);
    ASSERT_NE(pCopy, nullptr);
    ASSERT_NE(pCopy->mpMapInfo, nullptr);
    // If both effectors pointed to one record, removing the copy would free the record the
    // original still uses.
    EXPECT_NE(pCopy->mpMapInfo, pInfo);
    EXPECT_EQ(pCopy->mpMapInfo->mnLightmapRes, 16);
    CEffector::mfRemove(pCopy);
}

TEST_F(CEffectorSystemSectionsTest, MapToolWordsOutsideTheirListsAreReported)
{
    mfEditorMode();
    // LFType stands twice, first with a known word and then with an unknown one. The section goes
    // on after each bad line, so all four messages come from a single compile.
    SEffector* pEffector = mfCompileBody(
        fEfSection("ZelphMap", {"LFType = Alpha", "LFType = Bright", "LFFunc = Add", "LMRes",
                                "MapTexture"}) +
        fEfSection("ZelphMap", {"LMRes = 8"}));
    EXPECT_TRUE(mfLogged("Unknown LFType 'Bright' in Effector 'Test'\n"));
    EXPECT_TRUE(mfLogged("Unknown LFFunc 'Add' in Effector 'Test'\n"));
    EXPECT_TRUE(mfLogged("missing LMRes argument in Effector 'Test'\n"));
    EXPECT_TRUE(mfLogged("missing MapTexture argument in Effector 'Test'\n"));
    // The second section replaces the first record.
    ASSERT_NE(pEffector->mpMapInfo, nullptr);
    // The second section gives only LMRes, and the filter type is back at 0 although the first
    // section had set Alpha. Sections are not merged: the last one alone decides the record.
    EXPECT_EQ(pEffector->mpMapInfo->mnLightmapRes, 8);
    EXPECT_EQ(pEffector->mpMapInfo->mnLightFilterType, 0);
}
