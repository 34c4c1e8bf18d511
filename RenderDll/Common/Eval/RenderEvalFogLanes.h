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
    // The byte n times 0x101 (at most 0xFFFF) is n in both bytes of the low
    // 16 bits; shifted by 16 with 0xFF above n it gives the third byte and
    // the alpha byte.
    const typename L::TInts nPair = L::fMulLowHalves(L::fAnd(L::fTrunc(fGrey), L::fWords(0xFF)), L::fWords(0x101));
    return L::fOr(nPair, L::template fShiftLeft<16>(L::fOr(nPair, L::fWords(0xFF00))));
}

// trunc(c u) of the channels that kChannels selects (bit c: channel c) for
// u = 1 - f in every lane, the others kept. Channel c of the group is byte c
// of its words.
template <class TLanes, int kChannels>
inline typename TLanes::TInts fRBModulateAnyLanes(typename TLanes::TFloats fClear, typename TLanes::TInts nIn)
{
    using L = TLanes;
    using TInts = typename L::TInts;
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

// fRBModulateAnyLanes where every lane's u = 1 - f is in [0, 1]. Then u is 0
// or at least 2^-24 (1 - f is exact for f in [1/2, 1], whose steps are
// 2^-24), the products c u are 0 or normal and in [0, c], and scaling one by
// 256 or 65536 scales its rounded value exactly: green and blue are taken
// where they stand in the word, and the whole part of 256^c c u, below 2^24,
// holds trunc(c u) in channel c's byte, with the fraction's bits below it.
// nFirst: fRBUnitScaled's truncation of the lowest selected colour channel.
template <class TLanes, int kChannels>
inline typename TLanes::TInts fRBModulateUnitLanes(typename TLanes::TFloats fClear, typename TLanes::TInts nIn,
                                                   typename TLanes::TInts nFirst)
{
    using L = TLanes;
    using TInts = typename L::TInts;
    auto fScaled = [fClear](TInts nChannel) { return L::fTrunc(L::fMul(L::fFloats(nChannel), fClear)); };
    constexpr uint32_t KEPT = (kChannels & 1 ? 0 : 0xFFu) | (kChannels & 2 ? 0 : 0xFF00u) |
                              (kChannels & 4 ? 0 : 0xFF0000u) | (kChannels & 8 ? 0 : RB_ALPHA_BYTE);
    TInts nOut = L::fAnd(nIn, L::fWords(KEPT));
    if (kChannels & 1)
        nOut = L::fOr(nOut, nFirst);
    if (kChannels & 2)
        nOut = L::fOr(nOut, L::fAnd(kChannels & 1 ? fScaled(L::fAnd(nIn, L::fWords(0xFF00))) : nFirst,
                                    L::fWords(0xFF00)));
    if (kChannels & 4)
        nOut = L::fOr(nOut, L::fAnd(kChannels & 3 ? fScaled(L::fAnd(nIn, L::fWords(0xFF0000))) : nFirst,
                                    L::fWords(0xFF0000)));
    if (kChannels & 8)
        nOut = L::fOr(nOut, L::template fShiftLeft<24>(fScaled(L::template fShiftRight<24>(nIn))));
    return nOut;
}

// The unit form's truncation of the lowest colour channel kChannels selects:
// trunc(256^c c u) with c in place (bits 8c to 8c + 7 of the word).
template <class TLanes, int kChannels>
inline typename TLanes::TInts fRBUnitScaled(typename TLanes::TFloats fClear, typename TLanes::TInts nIn)
{
    using L = TLanes;
    constexpr uint32_t FIRST = kChannels & 1 ? 0xFFu : kChannels & 2 ? 0xFF00u : 0xFF0000u;
    return L::fTrunc(L::fMul(L::fFloats(L::fAnd(nIn, L::fWords(FIRST))), fClear));
}

// trunc(c (1 - f)) of the channels that kChannels selects, the others kept:
// through fRBModulateUnitLanes where the group's 1 - f allow it and a colour
// channel is among them (alpha alone takes as many steps either way).
// The test reads sign bits alone: f >= +0 and u = 1 - f >= +0 give f in
// [0, 1] and so u in [0, 1], unless u is not a number; then the first
// channel's product is not a number either and truncates to INT32_MIN, whose
// sign is set, while for u in [0, 1] that truncation lies in [0, 2^24). A
// group with a lane that fails (f = -0 among them) takes
// fRBModulateAnyLanes, which is exact for any f.
template <class TLanes, int kChannels>
inline typename TLanes::TInts fRBModulateLanes(typename TLanes::TFloats fFog, typename TLanes::TInts nIn)
{
    using L = TLanes;
    const typename L::TFloats fClear = L::fSub(L::fSplat(1.0f), fFog);
    if constexpr ((kChannels & 7) != 0)
    {
        const typename L::TInts nFirst = fRBUnitScaled<L, kChannels>(fClear, nIn);
        if ((L::fSignBits(L::fBits(fFog)) | L::fSignBits(L::fBits(fClear)) | L::fSignBits(nFirst)) == 0)
            return fRBModulateUnitLanes<L, kChannels>(fClear, nIn, nFirst);
    }
    return fRBModulateAnyLanes<L, kChannels>(fClear, nIn);
}

// fGroup(fog of a group, its colours) -> its new colours, for the whole
// groups of vertices i to nVerts - 1; bReadsColors: fGroup needs the colours
// it replaces. Where TLanes::PAIRED, two groups a step, one after the other.
// Returns the first vertex after the last whole group.
template <class TLanes, bool bReadsColors, class TfGroup>
inline int fRBFogGroups(SRBColor* pOut, const float* pFog, int i, int nVerts, TfGroup fGroup)
{
    using L = TLanes;
    uint32_t* pColors = reinterpret_cast<uint32_t*>(pOut);
    auto fColors = [pColors](int n) { return bReadsColors ? L::fLoadInts(pColors + n) : L::fWords(0); };
    if constexpr (L::PAIRED)
        for (; i + 2 * L::WIDTH <= nVerts; i += 2 * L::WIDTH)
        {
            L::fStoreInts(pColors + i, fGroup(L::fLoad(pFog + i), fColors(i)));
            L::fStoreInts(pColors + i + L::WIDTH, fGroup(L::fLoad(pFog + i + L::WIDTH), fColors(i + L::WIDTH)));
        }
    for (; i + L::WIDTH <= nVerts; i += L::WIDTH)
        L::fStoreInts(pColors + i, fGroup(L::fLoad(pFog + i), fColors(i)));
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
