/*
 * Writes a description as script text, in one pass and in the order of its lists: actions with
 * their parameters and bone tracks first, then aliases and groups in a shared block. Small helpers
 * build single lines, and every float goes through fZmsFloat, so that numbers have one form
 * throughout. Names and texts are put between their quotes as they are, without escaping.
 */
#include "tools/anims/ZmsWriter.h"

#include <cstdio>

namespace
{
std::string fVector(const float* pValues)
{
    return fZmsFloat(pValues[0]) + " " + fZmsFloat(pValues[1]) + " " + fZmsFloat(pValues[2]);
}

std::string fParamLine(const SAnimParamDesc& Param)
{
    std::string Value;
    if (Param.meType == eAnimParamFloat)
        Value = fZmsFloat(Param.mfValue);
    else if (Param.meType == eAnimParamInt)
        Value = std::to_string(Param.mnValue);
    else
        Value = "\"" + Param.mText + "\"";
    // The word is written only if it was given; a parameter without one has just its value in the
    // brackets.
    if (!Param.mWord.empty())
        Value += " " + Param.mWord;
    return "      Var '" + Param.mName + "' (" + Value + ")\n";
}

std::string fKeyLine(const SAnimKeyDesc& Key)
{
    std::string Line = "      KeyFrame '" + std::to_string(Key.mnFrame) + "' { Rot (" + fVector(Key.mRot) +
                       ") Trans (" + fVector(Key.mTrans) + ")";
    // Both flags are written even when off, because a missing word would let the previous key's
    // setting carry over.
    Line += std::string(" Spline (") + (Key.mbSpline ? "yes" : "no") + ")";
    Line += std::string(" Smooth (") + (Key.mbSmooth ? "yes" : "no") + ")";
    Line += Key.mbHidden ? " Disable" : " Enable";
    // Skin 0 can be left out, since ORing it into the carried number changes nothing.
    if (Key.mnSkin)
        Line += " EffectorNum (" + std::to_string(Key.mnSkin) + ")";
    return Line + " }\n";
}
}  // namespace

std::string fZmsFloat(float fValue)
{
    char szText[48];
    // Nine significant digits are enough to tell any two floats apart: 0.1f becomes 0.100000001
    // and reads back as the same float.
    std::snprintf(szText, sizeof(szText), "%.9g", static_cast<double>(fValue));
    std::string Text = szText;
    if (Text.find('.') == std::string::npos)
    {
        // The ".0" has to go before an exponent, not after it: 90 becomes 90.0, while 1e+10
        // becomes 1.0e+10.
        const size_t nExponent = Text.find('e');
        Text.insert(nExponent == std::string::npos ? Text.size() : nExponent, ".0");
    }
    return Text;
}

std::string fZmsText(const SAnimDesc& Desc)
{
    std::string Text = ".StartScript\nVersion (" + fZmsFloat(Desc.mfVersion) + ")\n";
    for (const SAnimActionDesc& Action : Desc.mActions)
    {
        Text += ".Action '" + Action.mName + "'\n{\n";
        if (!Action.mParams.empty())
        {
            Text += "  Input\n  {\n";
            for (const SAnimParamDesc& Param : Action.mParams)
                Text += fParamLine(Param);
            Text += "  }\n";
        }
        for (const SAnimTrackDesc& Track : Action.mTracks)
        {
            Text += "  Bone '" + Track.mBone + "'\n  {\n";
            for (const SAnimKeyDesc& Key : Track.mKeys)
                Text += fKeyLine(Key);
            Text += "  }\n";
        }
        Text += "}\n";
    }
    // The block is left out when there are neither aliases nor groups; either one alone is enough
    // to open it.
    if (!Desc.mAliases.empty() || !Desc.mGroups.empty())
    {
        Text += "Aliases\n{\n";
        for (const SAnimAliasDesc& Alias : Desc.mAliases)
            Text += "  Alias '" + Alias.mName + "' (" + Alias.mBone + ")\n";
        for (const SAnimGroupDesc& Group : Desc.mGroups)
        {
            Text += "  Group\n  {\n    Alias (" + Group.mName + ")\n";
            for (const std::string& Bone : Group.mBones)
                Text += "    Bone (" + Bone + ")\n";
            Text += "    TakeDamage (" + fZmsFloat(Group.mfDamage) + ")\n    Type (" + Group.mType + ")\n  }\n";
        }
        Text += "}\n";
    }
    return Text + ".EndScript\n";
}
