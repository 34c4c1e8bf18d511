// Colours of script texts: named colours with an optional factor, or numbers.
#include <cstdio>
#include <cstring>

#include "Core/ScriptText.h"
#include "platform/crt/Crt.h"

// Constant-initialised, so it is complete before any code runs.
const SNamedColor gNamedColors[NUM_NAMED_COLORS + 1] = {
    {"Aquamarine", {0.439216f, 0.858824f, 0.576471f, 1.0f}},
    {"Black", {0.0f, 0.0f, 0.0f, 1.0f}},
    {"Blue", {0.0f, 0.0f, 1.0f, 1.0f}},
    {"BlueViolet", {0.623529f, 0.372549f, 0.623529f, 1.0f}},
    {"Brown", {0.647059f, 0.164706f, 0.164706f, 1.0f}},
    {"CadetBlue", {0.372549f, 0.623529f, 0.623529f, 1.0f}},
    {"Coral", {1.0f, 0.498039f, 0.0f, 1.0f}},
    {"CornflowerBlue", {0.258824f, 0.258824f, 0.435294f, 1.0f}},
    {"Cyan", {0.0f, 1.0f, 1.0f, 1.0f}},
    {"DarkGreen", {0.184314f, 0.309804f, 0.184314f, 1.0f}},
    {"DarkOliveGreen", {0.309804f, 0.309804f, 0.184314f, 1.0f}},
    {"DarkOrchild", {0.6f, 0.196078f, 0.8f, 1.0f}},
    {"DarkSlateBlue", {0.419608f, 0.137255f, 0.556863f, 1.0f}},
    {"DarkSlateGray", {0.184314f, 0.309804f, 0.309804f, 1.0f}},
    {"DarkSlateGrey", {0.184314f, 0.309804f, 0.309804f, 1.0f}},
    {"DarkTurquoise", {0.439216f, 0.576471f, 0.858824f, 1.0f}},
    {"DarkWood", {0.05f, 0.01f, 0.005f, 1.0f}},
    {"DimGray", {0.329412f, 0.329412f, 0.329412f, 1.0f}},
    {"DimGrey", {0.329412f, 0.329412f, 0.329412f, 1.0f}},
    {"FireBrick", {0.9f, 0.4f, 0.3f, 1.0f}},
    {"ForestGreen", {0.137255f, 0.556863f, 0.137255f, 1.0f}},
    {"Gold", {0.8f, 0.498039f, 0.196078f, 1.0f}},
    {"Goldenrod", {0.858824f, 0.858824f, 0.439216f, 1.0f}},
    {"Gray", {0.752941f, 0.752941f, 0.752941f, 1.0f}},
    {"Green", {0.0f, 1.0f, 0.0f, 1.0f}},
    {"GreenYellow", {0.576471f, 0.858824f, 0.439216f, 1.0f}},
    {"Grey", {0.752941f, 0.752941f, 0.752941f, 1.0f}},
    {"IndianRed", {0.309804f, 0.184314f, 0.184314f, 1.0f}},
    {"Khaki", {0.623529f, 0.623529f, 0.372549f, 1.0f}},
    {"LightBlue", {0.74902f, 0.847059f, 0.847059f, 1.0f}},
    {"LightGray", {0.658824f, 0.658824f, 0.658824f, 1.0f}},
    {"LightGrey", {0.658824f, 0.658824f, 0.658824f, 1.0f}},
    {"LightSteelBlue", {0.560784f, 0.560784f, 0.737255f, 1.0f}},
    {"LightWood", {0.6f, 0.24f, 0.1f, 1.0f}},
    {"LimeGreen", {0.196078f, 0.8f, 0.196078f, 1.0f}},
    {"Magenta", {1.0f, 0.0f, 1.0f, 1.0f}},
    {"Maroon", {0.556863f, 0.137255f, 0.419608f, 1.0f}},
    {"MedianWood", {0.3f, 0.12f, 0.03f, 1.0f}},
    {"MediumAquamarine", {0.196078f, 0.8f, 0.6f, 1.0f}},
    {"MediumBlue", {0.196078f, 0.196078f, 0.8f, 1.0f}},
    {"MediumForestGreen", {0.419608f, 0.556863f, 0.137255f, 1.0f}},
    {"MediumGoldenrod", {0.917647f, 0.917647f, 0.678431f, 1.0f}},
    {"MediumOrchid", {0.576471f, 0.439216f, 0.858824f, 1.0f}},
    {"MediumSeaGreen", {0.258824f, 0.435294f, 0.258824f, 1.0f}},
    {"MediumSlateBlue", {0.498039f, 0.0f, 1.0f, 1.0f}},
    {"MediumSpringGreen", {0.498039f, 1.0f, 0.0f, 1.0f}},
    {"MediumTurquoise", {0.439216f, 0.858824f, 0.858824f, 1.0f}},
    {"MediumVioletRed", {0.858824f, 0.439216f, 0.576471f, 1.0f}},
    {"MidnightBlue", {0.184314f, 0.184314f, 0.309804f, 1.0f}},
    {"Navy", {0.137255f, 0.137255f, 0.556863f, 1.0f}},
    {"NavyBlue", {0.137255f, 0.137255f, 0.556863f, 1.0f}},
    {"Orange", {0.8f, 0.196078f, 0.196078f, 1.0f}},
    {"OrangeRed", {0.0f, 0.0f, 0.498039f, 1.0f}},
    {"Orchid", {0.858824f, 0.439216f, 0.858824f, 1.0f}},
    {"PaleGreen", {0.560784f, 0.737255f, 0.560784f, 1.0f}},
    {"Pink", {0.737255f, 0.560784f, 0.560784f, 1.0f}},
    {"Plum", {0.917647f, 0.678431f, 0.917647f, 1.0f}},
    {"Red", {1.0f, 0.0f, 0.0f, 1.0f}},
    {"Salmon", {0.435294f, 0.258824f, 0.258824f, 1.0f}},
    {"SeaGreen", {0.137255f, 0.556863f, 0.419608f, 1.0f}},
    {"Sienna", {0.556863f, 0.419608f, 0.137255f, 1.0f}},
    {"SkyBlue", {0.196078f, 0.6f, 0.8f, 1.0f}},
    {"SlateBlue", {0.0f, 0.498039f, 1.0f, 1.0f}},
    {"SpringGreen", {0.0f, 1.0f, 0.498039f, 1.0f}},
    {"SteelBlue", {0.137255f, 0.419608f, 0.556863f, 1.0f}},
    {"Tan", {0.858824f, 0.576471f, 0.439216f, 1.0f}},
    {"Thistle", {0.847059f, 0.74902f, 0.847059f, 1.0f}},
    {"Turquoise", {0.678431f, 0.917647f, 0.917647f, 1.0f}},
    {"Violet", {0.309804f, 0.184314f, 0.309804f, 1.0f}},
    {"VioletRed", {0.8f, 0.196078f, 0.6f, 1.0f}},
    {"Wheat", {0.847059f, 0.847059f, 0.74902f, 1.0f}},
    {"White", {0.988235f, 0.988235f, 0.988235f, 1.0f}},
    {"Yellow", {1.0f, 1.0f, 0.0f, 1.0f}},
    {"YellowGreen", {0.6f, 0.8f, 0.196078f, 1.0f}},
    {nullptr, {1.0f, 1.0f, 1.0f, 1.0f}},
};

namespace
{
// Names take part in the lookup up to this many characters.
constexpr size_t MAX_COLOR_NAME = 63;

// Equals the table's "White" row, so a missing colour is slightly darker than the full 1.0 white
// given for an unknown word.
constexpr SColorRGBA kNullTextColor = {0.988235f, 0.988235f, 0.988235f, 1.0f};
constexpr SColorRGBA kWhite = {1.0f, 1.0f, 1.0f, 1.0f};

// Compares character ranges, so the result does not depend on the locale, and a byte above 0x7F is
// never a letter even where char is signed.
bool fIsAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Walks the table until the row with the null name, so that row has to stay last. Case is ignored
// but the whole name must match: "red" finds "Red", "Redd" finds nothing. The result points into
// the static table and is not to be freed.
const SColorRGBA* fFindNamedColor(const char* szName)
{
    for (const SNamedColor* pRow = gNamedColors; pRow->mszName; pRow++)
    {
        if (!_stricmp(pRow->mszName, szName))
            return &pRow->mColor;
    }
    return nullptr;
}

// "Name" or "Name * factor": copies the name (at most MAX_COLOR_NAME
// characters) and reads the factor, 1 when there is none.
void fSplitNameAndFactor(const char* szText, char* szName, float* pFactor)
{
    const char* pStar = strchr(szText, '*');
    // With a star the name ends at the first space or star: "red * 0.5" gives 3. Without one the
    // whole text is the name, trailing spaces included, so "Red " matches no row.
    const size_t nEnd = pStar ? strcspn(szText, " *") : strlen(szText);
    // The cut at 63 leaves room for the NUL in the caller's buffer of MAX_COLOR_NAME + 1 bytes.
    const size_t nName = nEnd < MAX_COLOR_NAME ? nEnd : MAX_COLOR_NAME;
    memcpy(szName, szText, nName);
    szName[nName] = 0;

    *pFactor = 1.0f;
    if (pStar)
    {
        const char* pNumber = pStar + 1;
        while (*pNumber == ' ')
            pNumber++;
        // When no number follows the star, sscanf stores nothing and the factor stays at the 1 set
        // above.
        sscanf(pNumber, "%f", pFactor);
    }
}

// The named colour for szText, scaled by its factor; false for no such name.
bool fReadNamedColor(const char* szText, SColorRGBA* pOut)
{
    char szName[MAX_COLOR_NAME + 1];
    float fFactor;
    fSplitNameAndFactor(szText, szName, &fFactor);
    const SColorRGBA* pColor = fFindNamedColor(szName);
    if (!pColor)
        return false;
    *pOut = *pColor;
    // Alpha is not scaled: "red * 0.5" gives (0.5, 0, 0, 1). The products are not clamped as
    // numeric colours are, so "red * 2" gives r = 2.
    if (fFactor != 1.0f)
    {
        pOut->r *= fFactor;
        pOut->g *= fFactor;
        pOut->b *= fFactor;
    }
    return true;
}

// Limits one component to [0, 1]: -0.25 becomes 0, 1.5 becomes 1 and 0.3 stays.
float fClampUnit(float f)
{
    if (f < 0.0f)
        return 0.0f;
    if (f >= 1.0f)
        return 1.0f;
    return f;
}

// Up to four numbers; the missing ones are 1. A text that holds only white
// space leaves *pOut as it was.
void fReadNumericColor(const char* szText, SColorRGBA* pOut)
{
    // sscanf returns how many components it stored and stops at the first piece that is no number;
    // the cases fill in the rest. "0.2 0.4" returns 2 and ends as (0.2, 0.4, 1, 1).
    switch (sscanf(szText, "%f %f %f %f", &pOut->r, &pOut->g, &pOut->b, &pOut->a))
    {
    // The text starts with something that is no number, such as "#12", so no component was stored
    // and all four are set together.
    case 0:
        *pOut = kWhite;
        break;
    case 1:
        pOut->g = pOut->b = pOut->a = 1.0f;
        break;
    case 2:
        pOut->b = pOut->a = 1.0f;
        break;
    case 3:
        pOut->a = 1.0f;
        break;
    // Four numbers need no filling. Empty or white text also lands here, as sscanf returns EOF
    // without storing anything; the clamps below then work on the values the caller had put in
    // *pOut, which must therefore be initialised.
    default:
        break;
    }
    pOut->r = fClampUnit(pOut->r);
    pOut->g = fClampUnit(pOut->g);
    pOut->b = fClampUnit(pOut->b);
    pOut->a = fClampUnit(pOut->a);
}
}  // namespace

// The first character picks the route: a letter leads to the name table, anything else to the
// number parser. Leading space is not skipped before that choice, so " Red" goes to the number
// parser, which stores nothing and gives white.
void fScriptGetColor(const char* szText, SColorRGBA* pOut)
{
    if (!szText)
    {
        *pOut = kNullTextColor;
        return;
    }
    if (fIsAsciiLetter(szText[0]))
    {
        // A word that is no colour name reads as no number: white. Decided
        // here, since some C run times read "inf" or "nan" as numbers.
        if (!fReadNamedColor(szText, pOut))
            *pOut = kWhite;
        return;
    }
    fReadNumericColor(szText, pOut);
}
