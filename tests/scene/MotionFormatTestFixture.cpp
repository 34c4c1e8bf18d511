/*
 * Builds the motion data the format tests read and damage, and prepares the host around each test.
 * A model with more features than the sample is packed into a description, whose remaining fields
 * then get recognisable values; the description becomes a list of named entries, one of which can
 * be replaced, and a memory pack feeds the list to the real entry reader. What the reader logs
 * comes back as plain strings.
 */
#include "tests/scene/MotionFormatTestFixture.h"

#include <cstring>

#include "Core/ResFile.h"
#include "platform/crt/Crt.h"

bool CMotionMemoryPack::mfRead(SMotionFileEntries& rEntries, const char* szModel)
{
    // The reader hands the pack back as a void pointer, so the cast must name the same type that
    // this has here.
    return fMotionReadEntries(
        [](void* pPack, const char* szName) { return static_cast<CMotionMemoryPack*>(pPack)->mfEntry(szName); },
        this, szModel, rEntries);
}

SMotionModelDesc fMotionRichModel(int nFormat)
{
    // Bones 1 and 2 are used by number below, so the sample model must keep at least three bones
    // in this order.
    SMotionModelDesc Model = fMotionSampleModel();
    Model.mnFormat = nFormat;
    SMotionBoneDesc& Head = Model.mBones[2];
    for (int i = 0; i < 3; ++i)
    {
        SMotionVertexDesc Vertex;
        // Gives the points (-4, 2, 0), (0, 3, -1.5) and (4, 4, -3); only the middle one is an edge
        // vertex.
        Vertex.mPosition[0] = 4.0f * i - 4.0f;
        Vertex.mPosition[1] = 2.0f + i;
        Vertex.mPosition[2] = -1.5f * i;
        Vertex.mbEdge = i == 1;
        Head.mVertexes.push_back(Vertex);
    }
    Head.mFaces.push_back({{0, 1, 2}, {3, 2, 1}});
    Head.mSkins = {"models/sample/head", "models/sample/body"};
    Model.mJoints.push_back({2, 1, {{0, 0.5f}, {1, 1.0f}}, {{2, 0.25f}}});
    Model.mShares.push_back({{{1, 3}, {2, 2}}});
    return Model;
}

SMotionPackDesc fMotionRichDesc(int nFormat)
{
    SMotionPackDesc Desc = fMotionPackFromModel(fMotionRichModel(nFormat));
    // From here on only the packed records change. No count, first index or cross reference is
    // touched, so the description still passes the checks.
    SMotionFileHeader& H = Desc.mHeader;
    for (size_t i = 0; i < sizeof(H.mReserved); ++i)
        H.mReserved[i] = static_cast<uint8_t>(i + 1);
    H.mnReserved82 = 82;
    H.mnReserved158 = 158;
    H.mfScale = 1.5f;
    for (size_t i = 0; i < Desc.mBones.size(); ++i)
    {
        SMotionFileBone& Bone = Desc.mBones[i];
        // Starts each bone at its own value, 10, 20, 30, so a field read from the wrong bone or
        // offset shows up.
        const float f = 10.0f * static_cast<float>(i + 1);
        for (int k = 0; k < 3; ++k)
            Bone.mPivot[k] = f + k;
        for (int k = 0; k < 12; ++k)
            Bone.mKept[k] = f + 0.5f * k;
        for (int k = 0; k < 16; ++k)
            Bone.mRestMatrix[k] = f - 0.25f * k;
        Bone.mnValue = -static_cast<int32_t>(i) - 7;
        // Gives 0x100, 0x201 and 0x300 for the first three bones.
        Bone.mnFlags = static_cast<uint32_t>(0x100 * (i + 1) | (i & 1));
        Bone.mnMatrixFlags = static_cast<uint32_t>(MOTION_MATRIX_TRANSLATE | (i + 1));
    }
    for (size_t i = 0; i < Desc.mVertexes.size(); ++i)
    {
        SMotionFileVertex& Vertex = Desc.mVertexes[i];
        for (int k = 0; k < 3; ++k)
            Vertex.mReserved[k] = static_cast<uint32_t>(1000 * i + k);
        // Or-ing keeps the flags the packing set and puts the index in from bit 8 up.
        Vertex.mnFlags |= static_cast<uint32_t>(i << 8);
    }
    for (size_t i = 0; i < Desc.mFaces.size(); ++i)
        Desc.mFaces[i].mnValue = static_cast<uint32_t>(0xABC00 + i);
    for (SMotionFileWeight& Weight : Desc.mWeights)
        Weight.mnReserved = 0x55;
    for (SMotionFileJoint& Joint : Desc.mJoints)
    {
        Joint.mValues[0] = 11;
        Joint.mValues[1] = 22;
        Joint.mValues[2] = 33;
        Joint.mnReserved = 44;
        Joint.mnFlagsB = 0x6;
    }
    return Desc;
}

// Replaces the first entry of that name in place, or appends a new one. The header is not
// adjusted, which is how a test gets a size that disagrees with its count.
std::vector<SMotionPackEntry> fMotionEntriesWith(const SMotionPackDesc& Desc, const std::string& Name,
                                                 const TPackBytes& Bytes)
{
    std::vector<SMotionPackEntry> Entries = fMotionPackEntries(Desc);
    for (SMotionPackEntry& Entry : Entries)
    {
        if (Entry.mName == Name)
        {
            Entry.mBytes = Bytes;
            return Entries;
        }
    }
    Entries.push_back({Name, Bytes});
    return Entries;
}

std::vector<std::string> fMotionLogTexts()
{
    std::vector<std::string> Texts;
    for (const THostString& Text : fTestHost().mfConsole().mfTexts(eConsoleLog, 3))
        Texts.emplace_back(Text.c_str());
    return Texts;
}

void CMotionFormatTest::SetUp()
{
    // GoogleTest keeps its trace stack once made: grow it before the mark to
    // the depth of the tests' nested traces.
    {
        // The three traces are alive together until the block closes, which is what brings the
        // stack to that depth.
        SCOPED_TRACE("");
        SCOPED_TRACE("");
        SCOPED_TRACE("");
    }
    // Emptied before the base sets up, so nothing an earlier test cached is carried into this one.
    fResCacheEmptyAll();
    CHostTest::SetUp();
}

void CMotionFormatTest::TearDown()
{
    // Emptied first, while the host that the base takes down is still there.
    fResCacheEmptyAll();
    CHostTest::TearDown();
}
