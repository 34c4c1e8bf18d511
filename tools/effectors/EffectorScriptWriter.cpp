/*
 * Script text grows in one string, a line per call, so call order is text order; fEfSection builds
 * the bodies that mfEffector wraps.
 */
#include "tools/effectors/EffectorScriptWriter.h"

CEffectorScript::CEffectorScript(bool bStarted)
{
    if (bStarted)
        mfStart().mfVersion("1.0");
}

CEffectorScript& CEffectorScript::mfStart() { return mfLine(".StartScript"); }

CEffectorScript& CEffectorScript::mfVersion(const std::string& Version)
{
    return mfLine("Version (" + Version + ")");
}

CEffectorScript& CEffectorScript::mfEffector(const std::string& Name, const std::string& Body)
{
    // Body goes in unchanged and must end with a newline, as fEfSection's result does, or the
    // closing brace joins its last line.
    return mfLine(".Effector '" + Name + "'\n{\n" + Body + "}");
}

CEffectorScript& CEffectorScript::mfEnd() { return mfLine(".EndScript"); }

CEffectorScript& CEffectorScript::mfLine(const std::string& Text)
{
    mText += Text;
    mText += "\n";
    return *this;
}

std::string fEfSection(const std::string& Keyword, std::initializer_list<std::string> Statements,
                       const std::string& Name)
{
    std::string Text = "  " + Keyword;
    // An empty name leaves the keyword alone, without a pair of empty quotes.
    if (!Name.empty())
        Text += " '" + Name + "'";
    Text += "\n  {\n";
    for (const std::string& Statement : Statements)
        Text += "    " + Statement + "\n";
    return Text + "  }\n";
}
