// glGetString of the stand-in's GL libraries: Mesa's strings, or the ones a
// test has set in their place.
#include "StandinGL.h"
#include "WglInternal.h"

#include <GL/gl.h>

namespace
{
struct SOverride
{
    GLenum mnName;
    // Tells an override with empty text from no override at all.
    bool mbSet;
    CStandinString mValue;
};

// Only these four names can be overridden. For others, setting a value does nothing and reading
// goes to Mesa.
SOverride gOverrides[] = {
    {GL_VENDOR, false, {}},
    {GL_RENDERER, false, {}},
    {GL_VERSION, false, {}},
    {GL_EXTENSIONS, false, {}},
};

SOverride* fOverride(unsigned int nName)
{
    for (SOverride& Override : gOverrides)
        if (Override.mnName == nName)
            return &Override;
    return nullptr;
}
}  // namespace

const unsigned char* fStandinGLString(unsigned int nName)
{
    const SOSMesaApi& Api = fOSMesa();
    // An override does not lift this condition: without a current context the answer is null, as
    // it is without Mesa.
    if (!fStandinHasCurrentContext() || !Api.mpfGetString)
        return nullptr;
    SOverride* pOverride = fOverride(nName);
    // The pointer leads into the override's own text, so setting or resetting that string can make
    // it invalid.
    if (pOverride && pOverride->mbSet)
        return reinterpret_cast<const unsigned char*>(pOverride->mValue.c_str());
    return Api.mpfGetString(nName);
}

// A null value removes the override and brings Mesa's string back; an empty text is an override
// that answers "".
void fStandinGLSetString(unsigned int nName, const char* szValue)
{
    SOverride* pOverride = fOverride(nName);
    if (!pOverride)
        return;
    pOverride->mbSet = szValue != nullptr;
    pOverride->mValue = szValue ? szValue : "";
}

const char* fStandinGLMesaExtensions()
{
    // Kept after the first success. An empty result is not treated as an answer, so the next call
    // tries again.
    static CStandinString gExtensions;
    const SOSMesaApi& Api = fOSMesa();
    if (!gExtensions.empty() || !Api.mpfCreateContextExt)
        return gExtensions.c_str();
    if (fStandinHasCurrentContext())
    {
        // Asks Mesa directly, so an override of GL_EXTENSIONS does not show here.
        gExtensions = reinterpret_cast<const char*>(Api.mpfGetString(GL_EXTENSIONS));
        return gExtensions.c_str();
    }
    // No context of ours is current: a one-pixel context of its own asks.
    void* pContext = Api.mpfCreateContextExt(GL_RGBA, 0, 0, 0, nullptr);
    unsigned char Pixel[4];
    if (pContext && Api.mpfMakeCurrent(pContext, Pixel, GL_UNSIGNED_BYTE, 1, 1))
    {
        gExtensions = reinterpret_cast<const char*>(Api.mpfGetString(GL_EXTENSIONS));
        // The context is released before Pixel, its buffer, goes out of scope and before the
        // context is destroyed.
        Api.mpfMakeCurrent(nullptr, nullptr, 0, 0, 0);
    }
    if (pContext)
        Api.mpfDestroyContext(pContext);
    return gExtensions.c_str();
}

void fStandinResetStrings()
{
    for (SOverride& Override : gOverrides)
    {
        Override.mbSet = false;
        Override.mValue.clear();
    }
}
