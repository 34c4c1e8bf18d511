// The compiled-animation loader (".zma" resource packs).
#include <cstring>

#include "Core/HostTable.h"
#include "Core/ResFile.h"
#include "RenderDll/Common/Animation/AnimBuild.h"
#include "RenderDll/Common/Animation/AnimPlayback.h"
#include "RenderDll/Common/Models/EntryRecords.h"
#include "RenderDll/Common/Motion/MotionModel.h"

namespace
{
// Names in the file may fill their whole field without a NUL, so the buffers for 32-byte names
// below have one byte more.
constexpr int ZMA_NAME_SIZE = 32;
constexpr int ZMA_GROUP_NAME_SIZE = 64;
constexpr int ZMA_GROUP_BONES = 32;

#pragma pack(push, 1)
// The records below are the byte layout of the pack's entries. They are packed because they are
// copied straight from those bytes, so a change of field order or size changes what is read.
struct SZmaHeader
{
    uint8_t mUnused[16];
    float mfVersion;
};
// Tracks and parameters are each given as a first index and a count into their own entries.
struct SZmaAction
{
    char mszName[ZMA_NAME_SIZE];
    int16_t mnTracks;
    int16_t mnFirstTrack;
    int16_t mnParams;
    int16_t mnFirstParam;
};
// mnBoneName is an index into the bone names, not a bone number of the model; the bone is looked
// up by name when the track is built.
struct SZmaTrack
{
    int16_t mnBoneName;
    int16_t mnKeys;
    int16_t mnFirstKey;
};
struct SZmaKey
{
    int16_t mnFrame;
    uint16_t mnUnused;
    uint32_t mnFlags;
    float mRot[3];
    float mTrans[3];
};
struct SZmaBoneName
{
    char mszName[ZMA_NAME_SIZE];
};
// mnOffset counts bytes from the start of the parameter data, where the default value lies.
struct SZmaParam
{
    char mszName[ZMA_NAME_SIZE];
    uint8_t mnType;
    uint8_t mUnused[3];
    uint32_t mnOffset;
    char mszWord[ZMA_NAME_SIZE];
};
struct SZmaAlias
{
    int16_t mnBoneName;
    char mszName[ZMA_NAME_SIZE];
};
// The bone name indices end at the first negative one, or after all 32.
struct SZmaGroup
{
    char mszName[ZMA_GROUP_NAME_SIZE];
    int16_t mnBoneNames[ZMA_GROUP_BONES];
    float mfDamage;
    char mszType[ZMA_GROUP_NAME_SIZE];
};
#pragma pack(pop)

// Record counts and copies rely on these sizes, so padding that slipped in would shift every
// record after the first.
static_assert(sizeof(SZmaHeader) == 20);
static_assert(sizeof(SZmaAction) == 40);
static_assert(sizeof(SZmaTrack) == 6);
static_assert(sizeof(SZmaKey) == 32);
static_assert(sizeof(SZmaBoneName) == 32);
static_assert(sizeof(SZmaParam) == 72);
static_assert(sizeof(SZmaAlias) == 34);
static_assert(sizeof(SZmaGroup) == 196);

// The bytes of one entry, read as records of T.
template <class T>
class TZmaRecords
{
public:
    TZmaRecords() = default;
    TZmaRecords(const uint8_t* pData, int nSize) : mpData(pData), mnSize(nSize) {}

    int mfSize() const { return mnSize; }
    // Rounds down: 100 bytes of 32-byte keys count as 3, and mfWhole is then false.
    int mfCount() const { return mnSize / static_cast<int>(sizeof(T)); }
    bool mfWhole() const { return mnSize % static_cast<int>(sizeof(T)) == 0; }
    bool mfHolds(int nIndex) const { return nIndex >= 0 && nIndex < mfCount(); }
    // A range of records inside the entry (an empty range anywhere).
    bool mfHolds(int nFirst, int nCount) const
    {
        // With 10 records, first 8 and count 2 fit, first 9 and count 2 do not. The callers pass
        // 16-bit values, so the sum cannot overflow an int.
        return nCount >= 0 && (nCount == 0 || (nFirst >= 0 && nFirst + nCount <= mfCount()));
    }
    // Does not test the index; callers stay within ranges already checked with mfHolds or mfCount.
    // Copying the bytes out avoids reading a record at an unaligned address.
    T operator[](int nIndex) const
    {
        T Record;
        std::memcpy(&Record, mpData + static_cast<size_t>(nIndex) * sizeof(T), sizeof(T));
        return Record;
    }
    const uint8_t* mfBytes() const { return mpData; }

private:
    // Borrowed: the records only point at the entry's bytes and do not free them.
    const uint8_t* mpData = nullptr;
    int mnSize = 0;
};

// The entry's records; a missing one reads as empty. An entry the pack
// holds bytes of but cannot read (no memory for them, or a damaged stream)
// is reported with the pack's error text, and the load stops.
template <class T>
bool fZmaEntry(CResFile& Pack, const char* szName, TZmaRecords<T>& rRecords)
{
    const SPackEntry Entry = fPackEntry(Pack, szName);
    rRecords = Entry.mpData ? TZmaRecords<T>(Entry.mpData, Entry.mnLength) : TZmaRecords<T>();
    // Null data alone is no failure, since an absent or zero-length entry has none either. Only an
    // entry that is listed with a positive length and still has no data stops the load.
    if (Entry.mpData || Pack.mfFileGetNum(szName) < 0 || Pack.mfFileLength(szName) <= 0)
        return true;
    const char* szError = Pack.mfGetError();
    gHost.mConsole->mfLog(3, "%s\n", szError ? szError : "");
    return false;
}

// Views of all entries of one pack. Indices in one entry refer to records in another, so they can
// be tested only after all have been read.
struct SZmaFile
{
    TZmaRecords<SZmaHeader> mHeader;
    TZmaRecords<SZmaAction> mActions;
    TZmaRecords<SZmaTrack> mTracks;
    TZmaRecords<SZmaKey> mKeys;
    TZmaRecords<SZmaBoneName> mBoneNames;
    TZmaRecords<SZmaParam> mParams;
    TZmaRecords<uint8_t> mParamData;
    TZmaRecords<SZmaAlias> mAliases;
    TZmaRecords<SZmaGroup> mGroups;
};

void fZmaFail(const char* szFormat, const char* szPath) { gHost.mConsole->mfLog(3, szFormat, szPath); }

void fZmaFail(const char* szFormat, int nRecord, const char* szPath)
{
    gHost.mConsole->mfLog(3, szFormat, nRecord, szPath);
}

// Reads and size-tests the entries in their order.
bool fZmaRead(CResFile& Pack, const char* szPath, SZmaFile& rFile)
{
    if (!fZmaEntry(Pack, "MAHeader", rFile.mHeader))
        return false;
    // The size is tested first, so a missing header, which reads as 0 bytes, fails here before
    // record 0 is touched.
    if (rFile.mHeader.mfSize() != static_cast<int>(sizeof(SZmaHeader)) || rFile.mHeader[0].mfVersion != 1.0f)
    {
        fZmaFail("Incorrect ZMA file <%s>", szPath);
        return false;
    }
    auto fWhole = [&Pack, szPath](const char* szName, auto& rRecords, const char* szMessage) {
        if (!fZmaEntry(Pack, szName, rRecords))
            return false;
        if (!rRecords.mfWhole())
        {
            fZmaFail(szMessage, szPath);
            return false;
        }
        return true;
    };
    // The chain stops at the first entry that fails, so one message is logged. The parameter data
    // skips the whole-record test because it is plain bytes, where any size is whole.
    return fWhole("MAActions", rFile.mActions, "Incorrect size of Actions in file <%s>\n") &&
           fWhole("MABones", rFile.mTracks, "Incorrect size of Bones in file <%s>\n") &&
           fWhole("MAKeyFrames", rFile.mKeys, "Incorrect size of Key Frames in file <%s>\n") &&
           fWhole("MABoneNames", rFile.mBoneNames, "Incorrect size of Bone Names in file <%s>\n") &&
           fWhole("MAParams", rFile.mParams, "Incorrect size of Params in file <%s>\n") &&
           fZmaEntry(Pack, "MAParamData", rFile.mParamData) &&
           fWhole("MAAliases", rFile.mAliases, "Incorrect size of Aliases in file <%s>\n") &&
           fWhole("MAAliasGroups", rFile.mGroups, "Incorrect size of AliasGroups in file <%s>\n");
}

bool fZmaParamValid(const SZmaFile& File, const SZmaParam& Param)
{
    const uint32_t nSize = static_cast<uint32_t>(File.mParamData.mfSize());
    // Subtracting after the first test avoids unsigned wrap-around: adding 4 to an offset of
    // 0xFFFFFFFF would give 3 and pass. With 10 bytes of data, offset 6 is the last that fits.
    if (Param.mnType == MPARAM_FLOAT || Param.mnType == MPARAM_INT)
        return Param.mnOffset <= nSize && nSize - Param.mnOffset >= 4;
    // The terminator must lie inside the data, because fMAddParam later measures the string with
    // strlen.
    if (Param.mnType == MPARAM_STRING)
        return Param.mnOffset < nSize &&
               std::memchr(File.mParamData.mfBytes() + Param.mnOffset, 0, nSize - Param.mnOffset) != nullptr;
    // A parameter of any other type makes the whole file invalid.
    return false;
}

// Every index of every record must point inside its entry.
bool fZmaIndicesValid(const SZmaFile& File, const char* szPath)
{
    for (int i = 0; i < File.mActions.mfCount(); ++i)
    {
        const SZmaAction Action = File.mActions[i];
        if (!File.mTracks.mfHolds(Action.mnFirstTrack, Action.mnTracks) ||
            !File.mParams.mfHolds(Action.mnFirstParam, Action.mnParams))
        {
            fZmaFail("Incorrect tracks or params of action %d in file <%s>\n", i, szPath);
            return false;
        }
    }
    for (int i = 0; i < File.mTracks.mfCount(); ++i)
    {
        const SZmaTrack Track = File.mTracks[i];
        if (!File.mBoneNames.mfHolds(Track.mnBoneName) || !File.mKeys.mfHolds(Track.mnFirstKey, Track.mnKeys))
        {
            fZmaFail("Incorrect bone name or keys of bone track %d in file <%s>\n", i, szPath);
            return false;
        }
    }
    // Tests every parameter in the file, including those that no action refers to.
    for (int i = 0; i < File.mParams.mfCount(); ++i)
    {
        if (!fZmaParamValid(File, File.mParams[i]))
        {
            fZmaFail("Incorrect value of param %d in file <%s>\n", i, szPath);
            return false;
        }
    }
    for (int i = 0; i < File.mAliases.mfCount(); ++i)
    {
        if (!File.mBoneNames.mfHolds(File.mAliases[i].mnBoneName))
        {
            fZmaFail("Incorrect bone name of alias %d in file <%s>\n", i, szPath);
            return false;
        }
    }
    for (int i = 0; i < File.mGroups.mfCount(); ++i)
    {
        const SZmaGroup Group = File.mGroups[i];
        // Stops at the same negative index as the loop in mfGroups, so entries behind it are
        // neither tested nor used.
        for (int j = 0; j < ZMA_GROUP_BONES && Group.mnBoneNames[j] >= 0; ++j)
        {
            if (!File.mBoneNames.mfHolds(Group.mnBoneNames[j]))
            {
                fZmaFail("Incorrect bone name of alias group %d in file <%s>\n", i, szPath);
                return false;
            }
        }
    }
    return true;
}

// Turns the checked records into actions, aliases and groups through the shared builders. It does
// not test indices itself, so fZmaIndicesValid must have passed. Running out of memory only makes
// it stop early or skip records; undoing the partial work is left to CMAnimLoad::mfEnd.
class CZmaBuilder
{
public:
    CZmaBuilder(CMAnimation& Anim, const SZmaFile& File, CMotionMemory& Memory)
        : mAnim(Anim), mpModel(Anim.mpModel), mFile(File), mMemory(Memory)
    {
    }

    void mfActions();
    void mfAliases();
    void mfGroups();

private:
    const char* mfModelName() const { return mpModel ? mpModel->mszName : ""; }
    // A bone name of the file, NUL-terminated.
    void mfBoneName(int nIndex, char (&szName)[ZMA_NAME_SIZE + 1]) const
    {
        fMCopyName(szName, sizeof(szName), mFile.mBoneNames[nIndex].mszName, ZMA_NAME_SIZE);
    }
    int mfFindBone(const char* szName) const { return mpModel ? mpModel->mfFindBone(szName) : -1; }
    void mfParams(SMAction* pAction, const SZmaAction& Record);
    void mfTrack(SMAction* pAction, const SZmaTrack& Record);

    CMAnimation& mAnim;
    CRModelMotion* mpModel;
    const SZmaFile& mFile;
    CMotionMemory& mMemory;
};

void CZmaBuilder::mfActions()
{
    for (int i = 0; i < mFile.mActions.mfCount(); ++i)
    {
        const SZmaAction Record = mFile.mActions[i];
        char szName[ZMA_NAME_SIZE + 1];
        fMCopyName(szName, sizeof(szName), Record.mszName, ZMA_NAME_SIZE);
        SMAction* pAction = fMNewAction(mMemory, mAnim, szName);
        // The actions made so far stay in the array; mfEnd deletes them.
        if (!pAction)
            return;
        mfParams(pAction, Record);
        for (int t = 0; t < Record.mnTracks; ++t)
            mfTrack(pAction, mFile.mTracks[Record.mnFirstTrack + t]);
    }
}

void CZmaBuilder::mfParams(SMAction* pAction, const SZmaAction& Record)
{
    for (int p = 0; p < Record.mnParams; ++p)
    {
        const SZmaParam Param = mFile.mParams[Record.mnFirstParam + p];
        char szName[ZMA_NAME_SIZE + 1];
        char szWord[ZMA_NAME_SIZE + 1];
        fMCopyName(szName, sizeof(szName), Param.mszName, ZMA_NAME_SIZE);
        fMCopyName(szWord, sizeof(szWord), Param.mszWord, ZMA_NAME_SIZE);
        const uint8_t* pValue = mFile.mParamData.mfBytes() + Param.mnOffset;
        UMParamValue Default = {};
        // Points into the pack's data for the moment. The const_cast is harmless because
        // fMAddParam only reads the string and keeps its own copy.
        if (Param.mnType == MPARAM_STRING)
            Default.mszValue = const_cast<char*>(reinterpret_cast<const char*>(pValue));
        else
            std::memcpy(&Default, pValue, 4);
        fMAddParam(mMemory, pAction, szName, szWord, Param.mnType, Default);
    }
}

// Builds one bone's track. If the model lacks the bone, only this track is dropped and the action
// goes on. A second track for the same bone replaces the first.
void CZmaBuilder::mfTrack(SMAction* pAction, const SZmaTrack& Record)
{
    char szBone[ZMA_NAME_SIZE + 1];
    mfBoneName(Record.mnBoneName, szBone);
    SMTrack* pTrack = fMSetBoneTrack(mMemory, mpModel, pAction, szBone);
    if (!pTrack)
        return;
    const float s = mAnim.mfScale;
    for (int k = 0; k < Record.mnKeys; ++k)
    {
        const SZmaKey File = mFile.mKeys[Record.mnFirstKey + k];
        SMKey Key = {};
        // Angles keep their order and change sign on the first and third: (10, 20, 30) becomes
        // (-10, 20, -30).
        Key.mAngles[0] = -File.mRot[0];
        Key.mAngles[1] = File.mRot[1];
        Key.mAngles[2] = -File.mRot[2];
        // Positions change axes as well as scale: with a scale of 2, the file's (1, 2, 3) becomes
        // (-6, -2, 4).
        Key.mTrans[0] = -File.mTrans[2] * s;
        Key.mTrans[1] = -File.mTrans[0] * s;
        Key.mTrans[2] = File.mTrans[1] * s;
        Key.mnFlags = File.mnFlags;
        // A key with a bad or repeated frame is logged and dropped, while the rest of the track
        // still loads.
        fMStoreKey(mMemory, pTrack, File.mnFrame, Key, 3, szBone);
    }
    // Must come after the last key: it fills the gaps with copies of defined keys, and a key
    // stored later on such a frame would be dropped as a duplicate.
    fMFinishTrack(mMemory, pTrack);
}

// Without a model there is nothing to attach aliases to, so the loop does not run. An alias whose
// bone is missing is logged and skipped on its own.
void CZmaBuilder::mfAliases()
{
    for (int i = 0; i < mFile.mAliases.mfCount() && mpModel; ++i)
    {
        const SZmaAlias Record = mFile.mAliases[i];
        char szBone[ZMA_NAME_SIZE + 1];
        char szName[ZMA_NAME_SIZE + 1];
        mfBoneName(Record.mnBoneName, szBone);
        fMCopyName(szName, sizeof(szName), Record.mszName, ZMA_NAME_SIZE);
        const int nBone = mfFindBone(szBone);
        if (nBone < 0)
        {
            gHost.mConsole->mfLog(3, "Can't find bone '%s' for alias '%s' (Model: '%s')\n", szBone, szName,
                                  mfModelName());
            continue;
        }
        fMAddAlias(mMemory, *mpModel, szName, nBone);
    }
}

// A group is all or nothing: one bone the model lacks discards the whole group, and the loop moves
// on to the next. A group whose list starts with a negative index is kept with no bones.
void CZmaBuilder::mfGroups()
{
    for (int i = 0; i < mFile.mGroups.mfCount() && mpModel; ++i)
    {
        const SZmaGroup Record = mFile.mGroups[i];
        SMAliasGroup* pGroup = mMemory.mfNew<SMAliasGroup>();
        if (!pGroup)
            return;
        fMCopyName(pGroup->mszName, sizeof(pGroup->mszName), Record.mszName, ZMA_GROUP_NAME_SIZE);
        bool bComplete = true;
        // bComplete in the condition ends the list at the first failure, so only one missing bone
        // is logged per group.
        for (int j = 0; j < ZMA_GROUP_BONES && Record.mnBoneNames[j] >= 0 && bComplete; ++j)
        {
            char szBone[ZMA_NAME_SIZE + 1];
            mfBoneName(Record.mnBoneNames[j], szBone);
            const int nBone = mfFindBone(szBone);
            if (nBone < 0)
            {
                gHost.mConsole->mfLog(3, "Can't find bone '%s' for alias '%s' (Model: '%s')\n", szBone,
                                      pGroup->mszName, mfModelName());
                bComplete = false;
            }
            else
            {
                bComplete = mMemory.mfAppend(pGroup->mBones, nBone);
            }
        }
        if (!bComplete)
        {
            // The group does not belong to the model yet, so it has to be deleted here.
            fMDeleteGroup(pGroup);
            continue;
        }
        char szType[ZMA_GROUP_NAME_SIZE];
        // Text that fills the field loses its last character, which cannot change the type: the
        // words compared are at most 4 characters long.
        fMCopyName(szType, sizeof(szType), Record.mszType, ZMA_GROUP_NAME_SIZE);
        pGroup->mfDamageFactor = Record.mfDamage;
        pGroup->mnType = fMAliasGroupType(szType);
        fMAddGroup(mMemory, *mpModel, pGroup);
    }
}
}  // namespace

// Loads a pack into this animation and returns 1, or 0 when it cannot be opened, is invalid or
// memory runs out. Without a model, actions and their parameters are still made, but no tracks,
// aliases or groups.
int CMAnimation::mfLoadBinary(const char* szPath)
{
    CResFile Pack(szPath);
    if (!Pack.Open(RES_MODE_READ))
        return 0;
    SZmaFile File;
    // All checks run before anything is built, so a rejected file leaves the animation and its
    // model as they were.
    if (!fZmaRead(Pack, szPath, File) || !fZmaIndicesValid(File, szPath))
    {
        Pack.Close();
        return 0;
    }
    // Created before the builder runs, so that its saved counts exclude the new records. The
    // builder shares its memory object, which is how mfEnd learns of a failed allocation.
    CMAnimLoad Load(*this);
    CZmaBuilder Builder(*this, File, Load.mMemory);
    Builder.mfActions();
    Builder.mfAliases();
    Builder.mfGroups();
    // Closed only now because the builder reads its records from the entry bytes until its last
    // step.
    Pack.Close();
    return Load.mfEnd(MOTION_NO_MEMORY, szPath) ? 1 : 0;
}
