// The fog colour functions on a group of vertices, one per lane, written
// once for any lane width: TLanes gives the vectors and their operations.
// Each channel of the group's colours is a vector of its own: the same
// single-precision products as one vertex at a time, truncated by the
// processor's conversion (a value out of the int range gives INT32_MIN, as
// fRBTrunc does) and cut to the low byte, as fRBByte does.
//
// RenderEvalFogWide.cpp builds this for eight lanes with the wide
// instruction set: nothing here may call an inline function of another
// header, whose copy built for that set the linker could keep for all.
#pragma once

#include <cstdint>

struct SRBColor;

// The byte of channel 3 (alpha) in a colour read as a little-endian word.
constexpr uint32_t RB_ALPHA_BYTE = 0xFF000000u;

// trunc(f 255 c) for the fog colour's channels c in fColor (each in every
// lane), alpha 255.
template <class TLanes>
inline typename TLanes::TInts fRBColorFromFogLanes(typename TLanes::TFloats fFog,
                                                   const typename TLanes::TFloats* pColor)
{
    using L = TLanes;
    const typename L::TFloats f = L::fMul(fFog, L::fSplat(255.0f));
    const typename L::TInts nRed = L::fTrunc(L::fMul(f, pColor[0]));
    const typename L::TInts nGreen = L::fTrunc(L::fMul(f, pColor[1]));
    const typename L::TInts nBlue = L::fTrunc(L::fMul(f, pColor[2]));
    // Green shifted within its 16-bit half and blue by 16 bits carry their
    // upper bits into the alpha byte, which is set whole.
    const typename L::TInts nLow =
        L::fOr(L::fAnd(nRed, L::fWords(0xFF)), L::template fShiftHalvesLeft<8>(nGreen));
    return L::fOr(nLow, L::fOr(L::template fShiftLeft<16>(nBlue), L::fWords(RB_ALPHA_BYTE)));
}

// R = G = B = trunc((1 - f) 255), alpha 255.
template <class TLanes>
inline typename TLanes::TInts fRBGreyOneMinusFogLanes(typename TLanes::TFloats fFog)
{
    using L = TLanes;
    const typename L::TFloats fGrey = L::fMul(L::fSub(L::fSplat(1.0f), fFog), L::fSplat(255.0f));
    const typename L::TInts n = L::fAnd(L::fTrunc(fGrey), L::fWords(0xFF));
    return L::fOr(L::fOr(n, L::template fShiftLeft<8>(n)),
                  L::fOr(L::template fShiftLeft<16>(n), L::fWords(RB_ALPHA_BYTE)));
}

// trunc(c (1 - f)) of the channels that kChannels selects (bit c: channel
// c), the others kept. Channel c of the group is byte c of its words.
template <class TLanes, int kChannels>
inline typename TLanes::TInts fRBModulateLanes(typename TLanes::TFloats fFog, typename TLanes::TInts nIn)
{
    using L = TLanes;
    using TInts = typename L::TInts;
    const typename L::TFloats fClear = L::fSub(L::fSplat(1.0f), fFog);
    auto fScaled = [fClear](TInts nChannel) { return L::fTrunc(L::fMul(L::fFloats(nChannel), fClear)); };
    const TInts nByte = L::fWords(0xFF);
    constexpr uint32_t KEPT = (kChannels & 1 ? 0 : 0xFFu) | (kChannels & 2 ? 0 : 0xFF00u) |
                              (kChannels & 4 ? 0 : 0xFF0000u) | (kChannels & 8 ? 0 : RB_ALPHA_BYTE);
    TInts nOut = L::fAnd(nIn, L::fWords(KEPT));
    if (kChannels & 1)
        nOut = L::fOr(nOut, L::fAnd(fScaled(L::fAnd(nIn, nByte)), nByte));
    if (kChannels & 6)
    {
        // Green shifted within its 16-bit half and blue by 16 bits carry
        // their upper bits into bits 24 to 31: one mask clears both.
        TInts nMiddle = L::fWords(0);
        if (kChannels & 2)
            nMiddle = L::template fShiftHalvesLeft<8>(fScaled(L::fAnd(L::template fShiftRight<8>(nIn), nByte)));
        if (kChannels & 4)
            nMiddle = L::fOr(nMiddle,
                             L::template fShiftLeft<16>(fScaled(L::fAnd(L::template fShiftRight<16>(nIn), nByte))));
        nOut = L::fOr(nOut, L::fAnd(nMiddle, L::fWords(0x00FFFF00u)));
    }
    if (kChannels & 8)
        nOut = L::fOr(nOut, L::template fShiftLeft<24>(fScaled(L::template fShiftRight<24>(nIn))));
    return nOut;
}

// fGroup(fog of a group, its colours) -> its new colours, for the whole
// groups of vertices i to nVerts - 1; bReadsColors: fGroup needs the colours
// it replaces. Returns the first vertex after the last whole group.
template <class TLanes, bool bReadsColors, class TfGroup>
inline int fRBFogGroups(SRBColor* pOut, const float* pFog, int i, int nVerts, TfGroup fGroup)
{
    using L = TLanes;
    for (; i + L::WIDTH <= nVerts; i += L::WIDTH)
    {
        void* pColors = reinterpret_cast<uint32_t*>(pOut) + i;
        const typename L::TInts nIn = bReadsColors ? L::fLoadInts(pColors) : L::fWords(0);
        L::fStoreInts(pColors, fGroup(L::fLoad(pFog + i), nIn));
    }
    return i;
}

// The eight-lane forms: the whole groups of eight of vertices 0 to nVerts - 1;
// each returns the first vertex after them. Only where gRBWideLanes holds.
int fRBColorFromFog8(SRBColor* pOut, const float* pFog, int nVerts, const float* pFogColor);
int fRBGreyOneMinusFog8(SRBColor* pOut, const float* pFog, int nVerts);
int fRBModulateColorsByFog8(SRBColor* pOut, const float* pFog, int nVerts);
int fRBModulateAlphasByFog8(SRBColor* pOut, const float* pFog, int nVerts);
int fRBModulateRGBAsByFog8(SRBColor* pOut, const float* pFog, int nVerts);

// The processor and system run the eight-lane forms (set when the library
// loads); the fog colour functions then take eight vertices at a time.
extern bool gRBWideLanes;
