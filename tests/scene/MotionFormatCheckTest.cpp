// Cross references of a motion model. The rich model: bone 0 the root without
// geometry, bone 1 the spine (vertices 0-7, faces 0-11, command words 0-84,
// skin byte 0), bone 2 the head (vertices 8-10, face 12, words 85-92, skin
// bytes 1-2); 4 texture coordinates, MChilds {0, 1, 2}, MParents {0, 1},
// 2 effector names, one joint (head child of spine; weights 0-1 on the
// head, 2 on the spine) and one shared vertex (spine 3, head 2).
#include <functional>

#include "tests/scene/MotionFormatTestFixture.h"

namespace
{
using MotionFormatCheckTest = CMotionFormatTest;

// One damage to the rich model, paired with the single report it must bring.
struct SCheckCase
{
    const char* mszName;
    // Changes the description in place, before its header counts are set and the pack is built
    // from it.
    std::function<void(SMotionPackDesc&)> mfDamage;
    const char* mszMessage;  // without the " in file <...>\n" tail
};

// The ranges that run too far do so by first plus count: vertices 5 + 8 = 13 of 11, faces 12 + 2 =
// 14 of 13, parents 1 + 5 = 6 of 2, command words 90 + 8 = 98 of 93, effector bytes 2 + 2 = 4 of
// 3. A range message gives first, then count. A single index is bad from the list's size on: 4
// with 4 texture coordinates, 3 with 3 bones, 2 with 2 effector names.
std::vector<SCheckCase> fCheckCases()
{
    // A command is a count word, then two words per corner, texture coordinate before vertex, so
    // the head's first corner is words 86 and 87. A fan of 4 corners needs 1 + 4 * 2 = 9 words
    // where the head has 8. 0x8000 as a signed 16-bit count is -32768, whose positive value does
    // not fit the same type, yet it must be reported as an overrun too. Weights and shared
    // vertices number a vertex within its bone: the head has 0 to 2, so 3 is refused there, while
    // faces and commands use model-wide numbers.
    return {
        {"vertex range past the vertices", [](SMotionPackDesc& D) { D.mBones[1].mnFirstVertex = 5; },
         "Bone 1: vertexes out of range (5, 8)"},
        {"negative vertex count", [](SMotionPackDesc& D) { D.mBones[2].mnVertexes = -1; },
         "Bone 2: vertexes out of range (8, -1)"},
        {"face range past the faces", [](SMotionPackDesc& D) { D.mBones[2].mnFaces = 2; },
         "Bone 2: faces out of range (12, 2)"},
        {"parent range past the parents", [](SMotionPackDesc& D) { D.mBones[2].mnParents = 5; },
         "Bone 2: parents out of range (1, 5)"},
        {"negative first child", [](SMotionPackDesc& D) { D.mBones[1].mnFirstChild = -2; },
         "Bone 1: childs out of range (-2, 1)"},
        {"command range past the words", [](SMotionPackDesc& D) { D.mBones[2].mnFirstRendCmd = 90; },
         "Bone 2: render commands out of range (90, 8)"},
        {"effector bytes past the entry", [](SMotionPackDesc& D) { D.mBones[2].mnEffectorOffset = 2; },
         "Bone 2: effectors out of range (2, 2)"},
        {"effector byte past the names", [](SMotionPackDesc& D) { D.mBoneEffectors[2] = 2; },
         "Bone 2: effector name 2 out of range"},
        {"face corner on another bone's vertex", [](SMotionPackDesc& D) { D.mFaces[12].mVertexes[1] = 7; },
         "Bone 2: face 12 out of range"},
        {"face corner past the vertices", [](SMotionPackDesc& D) { D.mFaces[12].mVertexes[0] = 11; },
         "Bone 2: face 12 out of range"},
        {"face texture coordinate past the entry", [](SMotionPackDesc& D) { D.mFaces[3].mTexCoords[2] = 4; },
         "Bone 1: face 3 out of range"},
        {"fan running past the bone's words", [](SMotionPackDesc& D) { D.mRendCmds[85] = static_cast<uint16_t>(-4); },
         "Bone 2: render command at word 85 runs past the bone's words"},
        {"strip of 32768 corners", [](SMotionPackDesc& D) { D.mRendCmds[85] = 0x8000; },
         "Bone 2: render command at word 85 runs past the bone's words"},
        {"command corner on another bone's vertex", [](SMotionPackDesc& D) { D.mRendCmds[87] = 0; },
         "Bone 2: render command corner at word 86 out of range"},
        {"command texture coordinate past the entry", [](SMotionPackDesc& D) { D.mRendCmds[88] = 4; },
         "Bone 2: render command corner at word 88 out of range"},
        {"child word past the bones", [](SMotionPackDesc& D) { D.mChilds[2] = 3; },
         "Child 2: bone 3 out of range"},
        {"parent word past the bones", [](SMotionPackDesc& D) { D.mParents[0] = 7; },
         "Parent 0: bone 7 out of range"},
        {"root past MChilds", [](SMotionPackDesc& D) { D.mHeader.mnRoot = 3; }, "Root 3 out of range"},
        {"negative root", [](SMotionPackDesc& D) { D.mHeader.mnRoot = -1; }, "Root -1 out of range"},
        {"child list back to the root",
         [](SMotionPackDesc& D) {
             // MChilds[0] is the root, so the head's child list leads back to bone 0 and a plain
             // walk of the hierarchy would never end. The report names the bone that is met again,
             // not the bone whose list is bad.
             D.mBones[2].mnFirstChild = 0;
             D.mBones[2].mnChilds = 1;
         },
         "Bone 0: reached twice from the root"},
        {"bone that is its own child",
         [](SMotionPackDesc& D) {
             // MChilds[2] is the head itself: the spine's list reaches it first, its own list a
             // second time.
             D.mBones[2].mnFirstChild = 2;
             D.mBones[2].mnChilds = 1;
         },
         "Bone 2: reached twice from the root"},
        {"too many joints", [](SMotionPackDesc& D) { D.mJoints.resize(MOTION_MAX_JOINTS + 1, D.mJoints[0]); },
         "Too many joints (1025)"},
        {"joint bone past the bones", [](SMotionPackDesc& D) { D.mJoints[0].mnBoneB = 3; },
         "Joint 0: bones out of range (2, 3)"},
        {"joint weights past the weights", [](SMotionPackDesc& D) { D.mJoints[0].mnWeightsB = 2; },
         "Joint 0: weights out of range (2, 2)"},
        {"negative first weight", [](SMotionPackDesc& D) { D.mJoints[0].mnFirstWeightA = -1; },
         "Joint 0: weights out of range (-1, 2)"},
        {"weighted vertex past its bone", [](SMotionPackDesc& D) { D.mWeights[1].mnVertex = 3; },
         "Joint 0: weighted vertex 3 out of range"},
        {"negative weighted vertex", [](SMotionPackDesc& D) { D.mWeights[2].mnVertex = -1; },
         "Joint 0: weighted vertex -1 out of range"},
        {"five bones share a vertex", [](SMotionPackDesc& D) { D.mDepends[0].mnBones = 5; },
         "Depend 0: bad bone count 5"},
        {"shared vertex on a bone past the bones", [](SMotionPackDesc& D) { D.mDepends[0].mBones[1] = 3; },
         "Depend 0: bone 3 out of range"},
        {"shared vertex past its bone", [](SMotionPackDesc& D) { D.mDepends[0].mVertexes[1] = 3; },
         "Depend 0: vertex 3 out of range"},
    };
}

TEST_F(MotionFormatCheckTest, EachBadCrossReferenceIsReportedAndStopsTheRead)
{
    for (const SCheckCase& Case : fCheckCases())
    {
        SCOPED_TRACE(Case.mszName);
        // The whole log is compared below, so the report of the case before must be gone.
        mfConsole().mfClear();
        SMotionPackDesc Desc = fMotionRichDesc(1);
        Case.mfDamage(Desc);
        // Counts are set after the damage because a case may change the length of a list, as the
        // one with 1025 joints does.
        fMotionSetCounts(Desc);
        CMotionMemoryPack Pack(Desc);
        SMotionFileEntries Entries;
        EXPECT_FALSE(Pack.mfRead(Entries));
        // Comparing the complete list rather than searching it also shows that the read stops at
        // the first fault: a second report would fail the case.
        EXPECT_EQ(fMotionLogTexts(),
                  std::vector<std::string>{std::string(Case.mszMessage) + " in file <models/sample.zmd>\n"});
    }
}

// The control for the damaged cases: their reports mean something only if the same model passes
// when left alone.
TEST_F(MotionFormatCheckTest, TheUndamagedModelPassesInEachFormat)
{
    for (int nFormat = 0; nFormat < MOTION_FORMATS; ++nFormat)
    {
        CMotionMemoryPack Pack(fMotionRichDesc(nFormat));
        SMotionFileEntries Entries;
        EXPECT_TRUE(Pack.mfRead(Entries)) << nFormat;
    }
    EXPECT_TRUE(fMotionLogTexts().empty());
}

TEST_F(MotionFormatCheckTest, CommandListsEndAtACountOf0OrAtTheBonesLastWord)
{
    SMotionPackDesc Desc = fMotionRichDesc(2);
    // A word after the spine's final 0 that would start a fan running past
    // the spine's words, and the head's list without its final 0.
    Desc.mRendCmds.insert(Desc.mRendCmds.begin() + 85, 0xFFFF);
    // The spine now owns words 0 to 85. The added 0xFFFF is -1 as a signed count, a fan of one
    // corner that would need words 86 and 87, so the read passes only if it stops at the 0 in word
    // 84.
    Desc.mBones[1].mnRendCmds = 86;
    // The insertion moved the head's words up by one, from 85 to 86.
    Desc.mBones[2].mnFirstRendCmd = 86;
    // Seven words are the count 3 and its 3 * 2 corner words, 86 to 92. The closing 0 in word 93
    // now lies outside the head's range, so the end of the range must end the list as well.
    Desc.mBones[2].mnRendCmds = 7;
    fMotionSetCounts(Desc);
    CMotionMemoryPack Pack(Desc);
    SMotionFileEntries Entries;
    EXPECT_TRUE(Pack.mfRead(Entries));
    EXPECT_TRUE(fMotionLogTexts().empty());
}

// A model with one bone of the given vertices and faces (all on vertex 0),
// in a joint with a second bone when bDeformed.
SMotionPackDesc fBigBone(int nVertexes, int nFaces, bool bDeformed)
{
    SMotionModelDesc Model;
    Model.mTexCoords = {{0.0f, 0.0f}};
    SMotionBoneDesc Bone;
    Bone.mName = "big";
    Bone.mVertexes.resize(nVertexes);
    Model.mBones = {Bone};
    if (bDeformed)
    {
        SMotionBoneDesc Other;
        Other.mName = "other";
        Other.mnParent = 0;
        Other.mVertexes.resize(1);
        Model.mBones.push_back(Other);
        // The only weight is on the child's vertex 0. The big bone is the parent side and has no
        // weights of its own, yet being named by a joint is enough to put it under the deformation
        // limit.
        Model.mJoints.push_back({1, 0, {{0, 1.0f}}, {}});
    }
    SMotionPackDesc Desc = fMotionPackFromModel(Model);
    // Faces go in after packing, so the command list has no strips for them and only the face
    // count grows. With nFaces 0 the list is emptied.
    Desc.mFaces.assign(static_cast<size_t>(nFaces), SMotionFileFace{});
    Desc.mBones[0].mnFaces = static_cast<int16_t>(nFaces);
    fMotionSetCounts(Desc);
    return Desc;
}

TEST_F(MotionFormatCheckTest, ScratchLimitsOfPartBuildingAndDeformation)
{
    struct SLimitCase
    {
        const char* mszName;
        int mnVertexes, mnFaces;
        bool mbDeformed;
        const char* mszMessage;  // null: loads
    };
    // Corners are counted as vertices plus three per face, and 65536 is the most that loads: 1 + 3
    // * 21845 = 65536 and 1024 + 3 * 21504 = 65536 pass, 1 + 3 * 21846 = 65539 does not. The limit
    // of 1024 vertices holds for a bone in a joint; a rigid one may have 1025.
    const SLimitCase Cases[] = {
        {"rigid bone of 1025 vertexes", 1025, 0, false, nullptr},
        {"deformed bone of 1024 vertexes", 1024, 0, true, nullptr},
        {"deformed bone of 1025 vertexes", 1025, 0, true,
         "Bone 0: too many vertexes to deform (1025) in file <models/sample.zmd>\n"},
        {"65536 corners", 1, 21845, false, nullptr},
        {"65539 corners", 1, 21846, false, "Bone 0: too many corners (65539) in file <models/sample.zmd>\n"},
        {"1024 vertexes and 21504 faces", 1024, 21504, false, nullptr},
    };
    for (const SLimitCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mszName);
        mfConsole().mfClear();
        CMotionMemoryPack Pack(fBigBone(Case.mnVertexes, Case.mnFaces, Case.mbDeformed));
        SMotionFileEntries Entries;
        EXPECT_EQ(Pack.mfRead(Entries), Case.mszMessage == nullptr);
        EXPECT_EQ(fMotionLogTexts(),
                  Case.mszMessage ? std::vector<std::string>{Case.mszMessage} : std::vector<std::string>{});
    }
}

TEST_F(MotionFormatCheckTest, AModelWithoutBonesHasNoRootToCheck)
{
    SMotionPackDesc Desc;
    // With bones present a root of 5 past the end of MChilds would be refused; without bones it
    // must be ignored.
    Desc.mHeader.mnRoot = 5;
    fMotionSetCounts(Desc);
    CMotionMemoryPack Pack(Desc);
    SMotionFileEntries Entries;
    EXPECT_TRUE(Pack.mfRead(Entries));
    EXPECT_EQ(Entries.mBones.mfCount(), 0);
    // There is no record to tell a layout from, and the format is still a definite 1.
    EXPECT_EQ(Entries.mBones.mfFormat(), 1);
    EXPECT_TRUE(fMotionLogTexts().empty());
}

TEST_F(MotionFormatCheckTest, ALevelOfDetailNeedsAsManyBonesAsItsModel)
{
    // The model's bone count comes first, the level's second. A level may have more bones than its
    // model, but not fewer.
    EXPECT_TRUE(fMotionCheckLevelBones(3, 3, "models/sample_1.zmd"));
    EXPECT_TRUE(fMotionCheckLevelBones(3, 4, "models/sample_1.zmd"));
    EXPECT_TRUE(fMotionLogTexts().empty());
    EXPECT_FALSE(fMotionCheckLevelBones(3, 2, "models/sample_1.zmd"));
    EXPECT_EQ(fMotionLogTexts(),
              std::vector<std::string>{"Level of detail <models/sample_1.zmd> has 2 bones, its model 3\n"});
}
}  // namespace
