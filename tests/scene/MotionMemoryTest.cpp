// Motion models and their animations when the host's allocator gives no
// memory: every allocation of a load is failed in turn, and each load
// either ends whole or stops with its no-memory message, leaving nothing
// behind; what loads draws as a clean load does.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "RenderDll/Common/Render/RenderVars.h"
#include "tests/scene/MotionDrawTestFixture.h"
#include "tests/support/FailNthAllocation.h"
#include "tools/anims/ZmaWriter.h"
#include "tools/anims/ZmsWriter.h"
#include "tools/motion/MotionModelDesc.h"

namespace
{
SMotionBoneDesc fMeshBone(const char* szName, int nParent, float fX)
{
    SMotionBoneDesc Bone;
    Bone.mName = szName;
    Bone.mnParent = nParent;
    Bone.mnMatrixFlags = MOTION_MATRIX_TRANSLATE | 1;
    Bone.mRestMatrix[12] = fX;
    for (int i = 0; i < 3; ++i)
    {
        SMotionVertexDesc V;
        V.mPosition[i] = 1.0f;
        Bone.mVertexes.push_back(V);
    }
    // The second face gives vertex 0 another texture coordinate: a corner
    // after the bone's vertices.
    Bone.mFaces = {{{0, 1, 2}, {0, 1, 2}}, {{0, 2, 1}, {1, 2, 1}}};
    return Bone;
}

// A root; "Upper" with a skin; "Lower" bent by a joint with "Upper" and
// welded to it at one vertex; "Hat", rigid.
SMotionModelDesc fLimb()
{
    SMotionModelDesc Limb;
    Limb.mTexCoords = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}};
    SMotionBoneDesc Root;
    Root.mName = "Root";
    SMotionBoneDesc Upper = fMeshBone("Upper", 0, 0.0f);
    Upper.mSkins = {"models/limb/skin"};
    Limb.mBones = {Root, Upper, fMeshBone("Lower", 1, 10.0f), fMeshBone("Hat", 0, -10.0f)};
    SMotionJointDesc Elbow;
    Elbow.mnChild = 2;
    Elbow.mnParent = 1;
    Elbow.mChildWeights = {{0, 0.5f}, {1, 1.0f}};
    Elbow.mParentWeights = {{2, 0.25f}};
    Limb.mJoints = {Elbow};
    SMotionShareDesc Seam;
    Seam.mCorners = {{1, 2}, {2, 2}};
    Limb.mShares = {Seam};
    return Limb;
}

// Two actions with every kind of parameter, an alias and a group.
SAnimDesc fLimbAnims()
{
    const std::vector<SAnimParamDesc> Params = {fAnimFloatParam("FrameTime", 0.25f), fAnimIntParam("Steps", 3),
                                                fAnimStringParam("Sound", "creak")};
    const SAnimTrackDesc Root = {"Root", {fAnimKey(0, 0, 0, 0), fAnimKey(2, 0, 0, 0)}};
    const std::vector<SAnimKeyDesc> Turn = {fAnimKey(0, 0, 90, 0), fAnimKey(4, 0, 45, 0)};
    SAnimDesc Anims;
    Anims.mActions = {{"Bend", Params, {Root, {"Lower", Turn}}}, {"Wave", Params, {Root, {"Hat", Turn}}}};
    Anims.mAliases = {{"Hand", "Lower"}};
    Anims.mGroups = {{"Arm", {"Upper", "Lower"}, 2.0f, "Hand"}};
    return Anims;
}

std::string fCount(const char* szWhat, int n) { return std::string(" ") + szWhat + " " + std::to_string(n); }

// What a loaded model holds, bone by bone.
std::string fGeometry(const CRModelMotion& Model)
{
    std::string Out = fCount("vertices", Model.mVertices.mnUse) + fCount("texcoords", Model.mTexCoords.mnUse) +
                      " root " + (Model.mpRoot && Model.mpRoot->mpBone ? Model.mpRoot->mpBone->mszName : "-");
    for (int i = 0; i < Model.mBones.mnUse; ++i)
    {
        const SMBone& B = *Model.mBones.mpData[i];
        int nWeights = 0;
        for (int k = 0; k < B.mJointLinks.mnUse; ++k)
            nWeights += B.mJointLinks.mpData[k].mnWeights;
        Out += std::string(" | ") + B.mszName + fCount("faces", B.mFaces.mnUse) +
               fCount("parents", B.mParentLinks.mnUse) + fCount("childs", B.mChildLinks.mnUse) +
               fCount("skins", B.mSkins.mnUse) + fCount("part", B.mpPart || B.mpPartDirect) +
               fCount("indices", B.mIndices.mnUse) + fCount("corners", B.mCorners.mnUse) +
               fCount("joints", B.mJointLinks.mnUse) + fCount("weights", nWeights) +
               fCount("depends", B.mDependLinks.mnUse);
    }
    return Out;
}

// Its actions with their parameters and track keys, aliases and groups.
std::string fAnimations(const CRModelMotion& Model)
{
    std::string Out;
    for (int i = 0; i < Model.mAnim.mActions.mnUse; ++i)
    {
        const SMAction& A = *Model.mAnim.mActions.mpData[i];
        Out += std::string(A.mszName) + fCount("params", A.mParams.mnUse) + " keys";
        for (int t = 0; t < A.mTracks.mnUse; ++t)
            Out += " " + std::to_string(A.mTracks.mpData[t] ? A.mTracks.mpData[t]->mKeys.mnUse : -1);
        Out += " | ";
    }
    Out += fCount("aliases", Model.mAliases.mnUse);
    for (int g = 0; g < Model.mAliasGroups.mnUse; ++g)
        Out += std::string(" group ") + Model.mAliasGroups.mpData[g]->mszName +
               fCount("bones", Model.mAliasGroups.mpData[g]->mBones.mnUse);
    return Out;
}

struct SSweepCase
{
    const char* mszModel;
    const char* mszAnimFile;  // beside the model
    bool mbScript;            // the animations as a script, else compiled
    int mnRenderType;         // r_MotModelRenderType at load: 1 triangles, 0 commands
    const char* mszAnimNoMemory;  // the animations' no-memory message (%s: their path)
};

class CMotionMemoryTest : public CMotionDrawTest
{
protected:
    void SetUp() override
    {
        // GoogleTest keeps its trace stack once made: make it before the mark.
        {
            SCOPED_TRACE("");
            SCOPED_TRACE("");
        }
        CMotionDrawTest::SetUp();
    }
    void TearDown() override
    {
        r_MotModelRenderType.mnValue = 1;
        CMotionDrawTest::TearDown();
    }

    // The vertices and indices the model's parts append in a frame.
    std::string mfDrawn(CRModelMotion* pModel)
    {
        fMotResetFrame();
        gNumRendItems = 0;
        gRBNumObjects = 1;
        gRBNumVerts = 0;
        gRBNumIndices = 0;
        mpObject->mnModel = static_cast<uint8_t>(pModel->mnIndex);
        mfOcclude(pModel);
        size_t nVerts = 0;
        for (int i = 0; i < gNumRendItems; ++i)
            nVerts += mfDrawItem(i).size();
        return " drawn " + std::to_string(nVerts) + "/" + std::to_string(gRBNumIndices);
    }

    bool mfLoggedStart(const char* szStart)
    {
        for (const THostString& Text : mfConsole().mfTexts(eConsoleLog, 3))
            if (Text.compare(0, std::strlen(szStart), szStart) == 0)
                return true;
        return false;
    }
};

// The Nth request of the host's allocator fails, for every N a load makes
// (the model's pack stays in the cache after the first load, so its entries
// are not read again; the compiled animation's pack is read every time). A
// model that loads is whole and draws as the clean one does; its animations
// are whole, or none are left when their load ran out of memory. A model
// that does not load is empty and says why; one the registry cannot take is
// not given. Nothing stays allocated once the registry is cleared.
TEST_F(CMotionMemoryTest, EveryFailedAllocationOfALoadStopsItOrLeavesItWhole)
{
    const SSweepCase kCases[] = {
        {"arm.zmd", "arm.zma", false, 1, "Out of memory loading file <%s>\n"},
        {"leg.zmd", "leg.zms", true, 0, "Out of memory in script for model <leg.zmd>\n"},
    };
    for (const SSweepCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mszModel);
        r_MotModelRenderType.mnValue = Case.mnRenderType;
        ASSERT_TRUE(fMotionWriteModel(mfModelPath(Case.mszModel), fLimb()));
        const std::string AnimPath = mfModelPath(Case.mszAnimFile);
        ASSERT_TRUE(Case.mbScript ? fWriteFileBytes(AnimPath, fBytesOf(fZmsText(fLimbAnims())))
                            : fWriteFileBytes(AnimPath, fZmaPack(fLimbAnims())));
        char szAnimNoMemory[1024];
        std::snprintf(szAnimNoMemory, sizeof(szAnimNoMemory), Case.mszAnimNoMemory, AnimPath.c_str());

        CModel::mfClearAll();
        CRModelMotion* pClean = mfLoad(Case.mszModel);
        ASSERT_NE(pClean, nullptr);
        ASSERT_EQ(pClean->mbLoaded, 1);
        const std::string Geometry = fGeometry(*pClean) + mfDrawn(pClean);
        const std::string Animations = fAnimations(*pClean);
        ASSERT_EQ(pClean->mAnim.mActions.mnUse, 2);
        const std::string NoAnimations = fCount("aliases", 0);

        int nModelNoMemory = 0;
        int nAnimNoMemory = 0;
        for (int n = 1;; ++n)
        {
            SCOPED_TRACE(n);
            CModel::mfClearAll();
            mfConsole().mfClear();
            const uint64_t nMark = mfMemory().mfMark();
            CRModelMotion* pModel = nullptr;
            bool bRefused = false;
            {
                CFailNthAllocation Fail(n);
                pModel = mfLoad(Case.mszModel);
                bRefused = Fail.mfRefused();
            }
            if (!bRefused)
                break;
            EXPECT_EQ(mfConsole().mfCount(eConsoleFatal), 0);
            nModelNoMemory += mfLogged(std::string("Out of memory loading file <") + Case.mszModel + ">\n");
            nAnimNoMemory += mfLogged(szAnimNoMemory);
            if (pModel && pModel->mbLoaded)
            {
                EXPECT_EQ(fGeometry(*pModel) + mfDrawn(pModel), Geometry);
                const std::string Loaded = fAnimations(*pModel);
                if (Loaded != NoAnimations)
                {
                    EXPECT_EQ(Loaded, Animations);
                }
            }
            else if (pModel)
            {
                EXPECT_EQ(pModel->mBones.mnUse + pModel->mVertices.mnUse + pModel->mAnim.mActions.mnUse, 0);
                EXPECT_TRUE(mfLoggedStart("Out of memory") || mfLoggedStart("Can't load Motion model"));
            }
            CModel::mfClearAll();
            EXPECT_EQ(mfMemory().mfLiveSince(nMark), 0);
            EXPECT_EQ(mfMemory().mfInvalidFreesSince(nMark), 0);
        }
        EXPECT_GT(nModelNoMemory, 0);
        EXPECT_GT(nAnimNoMemory, 0);
    }
}
}  // namespace
