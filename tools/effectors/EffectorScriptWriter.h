// Builds the text of effector script files (".zes") for fixtures:
//
//   CEffectorScript Script;                       // ".StartScript", Version 1.0
//   Script.mfEffector("Walls/brick", fEfSection("Params", {"Sort = Opaque", "Cull = Back"}));
//   Script.mfEnd();
//   Folder.mfWrite("effectors/walls.zes", fBytesOf(Script.mfText()));
#pragma once

#include <initializer_list>
#include <string>

class CEffectorScript
{
public:
    // Starts with ".StartScript" and "Version (1.0)" unless bStarted is false.
    explicit CEffectorScript(bool bStarted = true);

    CEffectorScript& mfStart();
    CEffectorScript& mfVersion(const std::string& Version);
    // ".Effector 'name'" with the body in braces.
    CEffectorScript& mfEffector(const std::string& Name, const std::string& Body);
    CEffectorScript& mfEnd();
    // Any text as its own line (comments, stray words).
    CEffectorScript& mfLine(const std::string& Text);

    const std::string& mfText() const { return mText; }

private:
    std::string mText;
};

// A section of a body: its keyword, an optional quoted name, then its
// statements one per line in braces.
std::string fEfSection(const std::string& Keyword, std::initializer_list<std::string> Statements,
                       const std::string& Name = "");
