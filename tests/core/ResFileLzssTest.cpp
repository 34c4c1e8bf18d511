/*
 * Runs the LZSS decoder on hand-made code and on the encoder's output. A flag byte governs up to
 * eight items, lowest bit first: 1 means a literal byte, 0 a two-byte match into a 4096-byte ring.
 * A match gives the low eight position bits, then the high four position bits and the length minus
 * 3. Output starts filling the ring at position 4078, and each decode goes through fDecode, which
 * checks the output limit.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Core/Lzss.h"
#include "tools/packs/LzssEncoder.h"

namespace
{
TPackBytes fDecode(const TPackBytes& Code, size_t nLimit)
{
    // The extra byte is a guard behind the limit, and it also keeps the buffer from being empty
    // when the limit is 0.
    TPackBytes Out(nLimit + 1, 0xEE);
    const uint32_t n = fLzssDecode(Code.data(), static_cast<uint32_t>(Code.size()), Out.data(),
                                   static_cast<uint32_t>(nLimit));
    EXPECT_EQ(Out[nLimit], 0xEE) << "wrote past the limit";
    Out.resize(n);
    return Out;
}

TPackBytes fRepeat(char c, size_t n) { return TPackBytes(n, static_cast<uint8_t>(c)); }

TEST(ResFileLzss, DecodesLiteralsMatchesAndStopsAtTheEnds)
{
    struct SCase
    {
        const char* mszName;
        TPackBytes mCode;
        size_t mnLimit;
        TPackBytes mExpected;
    };
    // In the repeat case 0xEE and 0xF2 give position 0xFEE (4078), where the a was just stored,
    // and length 2 + 3 = 5. With the literal that makes six bytes; the match reads bytes it has
    // itself written.
    const SCase Cases[] = {
        {"eight literals", {0xFF, '1', '2', '3', '4', '5', '6', '7', '8'}, 100, fBytesOf("12345678")},
        {"match at ring 0, then the source ends", {0x00, 0x00, 0x00}, 100, fRepeat(' ', 3)},
        {"longest match", {0x00, 0x00, 0x0F}, 100, fRepeat(' ', 18)},
        {"match repeats what it just wrote", {0x01, 'a', 0xEE, 0xF2}, 100, fRepeat('a', 6)},
        {"match missing its second byte is dropped", {0x01, 'z', 0x00}, 100, fBytesOf("z")},
        {"flag byte alone", {0xFF}, 100, {}},
        {"output limit inside a match", {0x00, 0x00, 0x0F}, 5, fRepeat(' ', 5)},
        {"output limit inside literals", {0xFF, 'a', 'b', 'c'}, 2, fBytesOf("ab")},
        {"nothing at all", {}, 10, {}},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mszName);
        EXPECT_EQ(fDecode(Case.mCode, Case.mnLimit), Case.mExpected);
    }
}

// A stream that reads the ring past the start position before writing it
// gives the same bytes whatever was decoded before.
TEST(ResFileLzss, EveryDecodeStartsFromTheSameRing)
{
    const TPackBytes ReadTail = {0x00, 0xFA, 0xF0};  // 3 bytes from ring position 4090
    const TPackBytes First = fDecode(ReadTail, 3);
    // Three groups of a flag and eight literals: 24 bytes from position 4078 run over the ring's
    // end at 4096 and cover 4090 to 4092.
    TPackBytes Fill = {0xFF};
    for (int nGroup = 0; nGroup < 3; ++nGroup)
    {
        Fill.resize(Fill.size() + 8, 'X');
        Fill.push_back(0xFF);
    }
    Fill.pop_back();
    ASSERT_EQ(fDecode(Fill, 24), fRepeat('X', 24));
    EXPECT_EQ(fDecode(ReadTail, 3), First);
    // These positions start as zeros, unlike position 0, which starts as a space.
    EXPECT_EQ(First, TPackBytes(3, 0));
}

TPackBytes fSpacesThenText()
{
    // Matches of 18, 18 and 4 can cover the 40 spaces, since the ring holds spaces before there is
    // any output.
    TPackBytes Data(40, ' ');
    TPackBytes Tail = fBytesOf("header record after padding");
    Data.insert(Data.end(), Tail.begin(), Tail.end());
    return Data;
}

TEST(ResFileLzss, EncoderOutputDecodesToItsInput)
{
    // The multiplication wraps in 32-bit unsigned arithmetic and its top byte serves as noise, the
    // same on each run. 9000 bytes go round the 4096-byte ring more than twice.
    TPackBytes Mixed;
    for (int i = 0; i < 9000; ++i)
        Mixed.push_back(static_cast<uint8_t>((i % 97 < 40) ? 'a' + i % 7 : (i * 2654435761u) >> 24));
    struct SCase
    {
        const char* mszName;
        TPackBytes mData;
        bool mbShrinks;
    };
    const SCase Cases[] = {
        {"empty", {}, false},
        {"one byte", fBytesOf("x"), false},
        {"spaces of the initial ring", fSpacesThenText(), true},
        {"long run", fRepeat('r', 5000), true},
        {"mixed text and noise past one ring", Mixed, true},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mszName);
        const TPackBytes Code = fLzssEncode(Case.mData);
        EXPECT_EQ(fDecode(Code, Case.mData.size()), Case.mData);
        if (Case.mbShrinks)
        {
            EXPECT_LT(Code.size(), Case.mData.size());
        }
    }
}
}  // namespace
