/*
 * Turns a description into byte tables of fixed-size records and wraps them in a pack. One walk
 * over the actions fills the action, track, key and parameter tables side by side, and records
 * point to each other by index or byte offset, taken from a table's size before the new records
 * are appended. Tracks, aliases and groups share one list of bone names, so that list can be
 * written only after all three are done. A caller can also take the entries, change their bytes
 * through fZmaEntry and pack the result.
 */
#include "tools/anims/ZmaWriter.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "tools/packs/ZpckWriter.h"

namespace
{
void fAppendFloat(TPackBytes& Bytes, float f)
{
    // Copies the float's bits unchanged into an integer: 1.0f is appended as 0x3F800000.
    uint32_t n;
    std::memcpy(&n, &f, sizeof(n));
    fAppend32(Bytes, n);
}

// Writes the name into a field of nSize bytes, cut to fit, zero-padded.
void fAppendName(TPackBytes& Bytes, const std::string& Name, size_t nSize)
{
    const size_t n = std::min(Name.size(), nSize);
    fAppendBytes(Bytes, Name.data(), n);
    Bytes.insert(Bytes.end(), nSize - n, 0);
}

// Gives each distinct name an index in order of first use; a repeated name gets its first index
// back. Indices are 16 bits and 0xFFFF marks an empty group slot, so there may be at most 65535
// names.
class CBoneNames
{
public:
    uint16_t mfIndex(const std::string& Name)
    {
        auto It = std::find(mNames.begin(), mNames.end(), Name);
        if (It != mNames.end())
            return static_cast<uint16_t>(It - mNames.begin());
        mNames.push_back(Name);
        return static_cast<uint16_t>(mNames.size() - 1);
    }
    TPackBytes mfBytes() const
    {
        TPackBytes Bytes;
        for (const std::string& Name : mNames)
            fAppendName(Bytes, Name, ZMA_BONENAME_SIZE);
        return Bytes;
    }

private:
    std::vector<std::string> mNames;
};

uint32_t fKeyFlags(const SAnimKeyDesc& Key)
{
    // The skin takes the low eight bits and the flags lie above it: skin 5 with spline and hidden
    // gives 0x905.
    return static_cast<uint32_t>(Key.mnSkin & 0xFF) | (Key.mbSpline ? 0x100u : 0u) | (Key.mbSmooth ? 0x200u : 0u) |
           (Key.mbHidden ? 0x800u : 0u);
}

void fAppendParam(TPackBytes& Params, TPackBytes& Data, const SAnimParamDesc& Param)
{
    fAppendName(Params, Param.mName, 32);
    Params.push_back(static_cast<uint8_t>(Param.meType));
    // Pads the type byte to four, which puts the data offset at ZMA_PARAM_OFFSET: 32 + 1 + 3 = 36.
    Params.insert(Params.end(), 3, 0);
    // The offset must be taken before the value is appended below. Strings vary in length, so it
    // counts bytes, not values, and need not be a multiple of four.
    fAppend32(Params, static_cast<uint32_t>(Data.size()));
    fAppendName(Params, Param.mWord.empty() ? Param.mName : Param.mWord, 32);
    if (Param.meType == eAnimParamFloat)
        fAppendFloat(Data, Param.mfValue);
    else if (Param.meType == eAnimParamInt)
        fAppend32(Data, static_cast<uint32_t>(Param.mnValue));
    else
    {
        fAppendText(Data, Param.mText);
        Data.push_back(0);
    }
}
}  // namespace

std::vector<SZmaEntryBytes> fZmaEntries(const SAnimDesc& Desc)
{
    CBoneNames Names;
    TPackBytes Header(16, 0);
    fAppendFloat(Header, Desc.mfVersion);
    TPackBytes Actions, Tracks, Keys, Params, ParamData, Aliases, Groups;
    for (const SAnimActionDesc& Action : Desc.mActions)
    {
        fAppendName(Actions, Action.mName, 32);
        fAppend16(Actions, static_cast<uint16_t>(Action.mTracks.size()));
        // The index of the action's first track is the number of tracks written so far. After a
        // first action with 3 tracks the table holds 18 bytes, so the second action stores 18 / 6
        // = 3. This has to precede the loops that append the action's own records.
        fAppend16(Actions, static_cast<uint16_t>(Tracks.size() / ZMA_TRACK_SIZE));
        fAppend16(Actions, static_cast<uint16_t>(Action.mParams.size()));
        fAppend16(Actions, static_cast<uint16_t>(Params.size() / ZMA_PARAM_SIZE));
        for (const SAnimParamDesc& Param : Action.mParams)
            fAppendParam(Params, ParamData, Param);
        for (const SAnimTrackDesc& Track : Action.mTracks)
        {
            fAppend16(Tracks, Names.mfIndex(Track.mBone));
            fAppend16(Tracks, static_cast<uint16_t>(Track.mKeys.size()));
            fAppend16(Tracks, static_cast<uint16_t>(Keys.size() / ZMA_KEY_SIZE));
            for (const SAnimKeyDesc& Key : Track.mKeys)
            {
                fAppend16(Keys, static_cast<uint16_t>(Key.mnFrame));
                // Fills the frame number up to four bytes; the record is then 2 + 2 + 4 + 12 + 12
                // = 32 bytes, as ZMA_KEY_SIZE says.
                fAppend16(Keys, 0);
                fAppend32(Keys, fKeyFlags(Key));
                for (float f : Key.mRot)
                    fAppendFloat(Keys, f);
                for (float f : Key.mTrans)
                    fAppendFloat(Keys, f);
            }
        }
    }
    for (const SAnimAliasDesc& Alias : Desc.mAliases)
    {
        fAppend16(Aliases, Names.mfIndex(Alias.mBone));
        fAppendName(Aliases, Alias.mName, 32);
    }
    for (const SAnimGroupDesc& Group : Desc.mGroups)
    {
        fAppendName(Groups, Group.mName, 64);
        // A group has 32 slots whatever its number of bones: unused ones hold 0xFFFF, and bones
        // past the 32nd are neither stored nor added to the names.
        for (size_t i = 0; i < 32; ++i)
            fAppend16(Groups, i < Group.mBones.size() ? Names.mfIndex(Group.mBones[i]) : 0xFFFF);
        fAppendFloat(Groups, Group.mfDamage);
        fAppendName(Groups, Group.mType, 64);
    }
    return {
        {"MAHeader", Header}, {"MAActions", Actions},     {"MABones", Tracks},     {"MAKeyFrames", Keys},
        {"MABoneNames", Names.mfBytes()}, {"MAParams", Params}, {"MAParamData", ParamData},
        {"MAAliases", Aliases}, {"MAAliasGroups", Groups},
    };
}

TPackBytes fZmaPack(const std::vector<SZmaEntryBytes>& Entries)
{
    CZpckWriter Writer;
    for (const SZmaEntryBytes& Entry : Entries)
        Writer.mfAddStored(Entry.mName, Entry.mBytes);
    return Writer.mfBuild();
}

TPackBytes fZmaPack(const SAnimDesc& Desc) { return fZmaPack(fZmaEntries(Desc)); }

// The reference points into the caller's vector, so it holds only until that vector is resized or
// destroyed.
TPackBytes& fZmaEntry(std::vector<SZmaEntryBytes>& Entries, const std::string& Name)
{
    for (SZmaEntryBytes& Entry : Entries)
    {
        if (Entry.mName == Name)
            return Entry.mBytes;
    }
    throw std::out_of_range("no ZMA entry " + Name);
}
