// The one tokenizer of every script format, its value parsers and the named
// colours. The tokenizer cuts the text in place (NUL bytes behind names and
// data), so the caller keeps a private, writable copy while it uses the pieces.
//
// Statement form: a keyword (case-insensitive prefix, first table entry wins),
// an optional 'name', then a value in ( ), { } or after '='. ';' and "//"
// start line comments, /* */ comments nest.
#pragma once

#include <cstdint>

#include "Core/PathHelpers.h"

// One keyword table entry; a table ends with an entry whose id is 0.
struct SScriptToken
{
    int32_t mnId;
    const char* mszKeyword;
};

struct SColorRGBA
{
    float r;
    float g;
    float b;
    float a;
};

struct SNamedColor
{
    const char* mszName;
    SColorRGBA mColor;
};

constexpr int NUM_NAMED_COLORS = 74;

// The named colours in table order, then a sentinel with a null name and the
// colour (1, 1, 1, 1).
extern const SNamedColor gNamedColors[NUM_NAMED_COLORS + 1];

// Name of the script file being parsed, or null; shown before the report of a
// token that is not in the table.
extern const char* gScriptFileName;

// While true the tokenizer logs no report of an unknown token (a caller that
// walks a text ahead of time, to find out what a later walk will meet).
extern bool gScriptReportsMuted;

// fScriptGetObject results besides a matched entry's id.
constexpr int SCRIPT_UNKNOWN_TOKEN = 0;
constexpr int SCRIPT_END_OF_TEXT = -2;

// Moves *ppText over any run of comments starting exactly there, together with
// the white space after each.
void fScriptSkipComments(char** ppText);

// Reads the next statement at *ppText. Returns the matched entry's id (its
// name and data pointers set, each null when absent), SCRIPT_UNKNOWN_TOKEN for
// a word not in the table (its line is logged and skipped) or
// SCRIPT_END_OF_TEXT. On those two results *ppName and *ppData are untouched.
int fScriptGetObject(char** ppText, const SScriptToken* pTable, char** ppName, char** ppData);

// Value parsers. A null text (a keyword given without a value) reads as
// nothing: 0 for the bool, int and float, -1 for the vector.
int fScriptGetBool(const char* szText);     // "yes", "true", "on" (any case) or exactly "1"
float fScriptGetFloat(const char* szText);  // first number as "%f"; 0 without one
int fScriptGetInt(const char* szText);      // first number as "%i" (0x hex, 0 octal); 0 without one
// Reads "%f %f %f" into pOut; returns how many were read, or -1 for a text of
// white space only (pOut untouched then).
int fScriptGetVector(const char* szText, float* pOut);

// A colour from a name of gNamedColors ("Red", "red * 0.5") or from up to four
// numbers (missing ones are 1, each clamped into [0, 1]). A null text gives
// (0.988235, 0.988235, 0.988235, 1); a text of white space only leaves *pOut.
void fScriptGetColor(const char* szText, SColorRGBA* pOut);
