// What the effector compiler's parts share: the statement of a keyword
// table and the content-warning log.
#pragma once

#include "Core/ScriptText.h"

struct SEffector;

// One statement read by fScriptGetObject.
struct SEfStatement
{
    int mnId = 0;
    char* mszName = nullptr;  // the quoted name, or null
    char* mszData = nullptr;  // the value, or null

    // Reads the next statement; false at the end of the text or at a word
    // that is not in the table (the tokenizer reports that one).
    bool mfRead(char** ppText, const SScriptToken* pTable)
    {
        mszName = mszData = nullptr;
        mnId = fScriptGetObject(ppText, pTable, &mszName, &mszData);
        return mnId > 0;
    }
    // The value of a "name first" statement.
    char* mfValue() const { return mszName ? mszName : mszData; }
    // The data that comes with a quoted name (none without one).
    char* mfArgument() const { return mszName ? mszData : nullptr; }
};

// Ids of the body sections.
enum
{
    BODY_Params = 1,
    BODY_Layer = 2,
    BODY_Flare = 3,
    BODY_SunFlares = 4,
    BODY_CurFlare = 5,
    BODY_ClientEffect = 6,
    BODY_Orient = 7,
    BODY_LightStyle = 8,
    BODY_TexProcedure = 9,
    BODY_DeclareMaterial = 10,
    BODY_ZelphMap = 11,
};

// True for a missing value or one of white space only.
bool fEfIsEmpty(const char* szValue);
// Level-3 log line of the compiler: szFormat takes the arguments given.
void fEfWarn(const char* szFormat, ...) __attribute__((format(printf, 1, 2)));
