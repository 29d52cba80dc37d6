/*
 * Checks the conversions between UTF-8, UTF-16 and Latin-1, from single characters up to a text of
 * several megabytes. The primitive tests cover decoding forwards and backwards, encoding and
 * sequence lengths; the conversion tests cover whole strings, with the limits of the output size
 * and of the input count. Malformed input is never an error in these cases: it has a defined
 * result, which the tables fix. Output sizes include the terminator, while returned lengths do
 * not.
 */
#include "TextLib/Utf.h"

#include <gtest/gtest.h>

#include "tests/TextLib/CanaryBuffer.h"
#include "tests/TextLib/GuardedText.h"
#include <windows.h>

#include <string.h>

#include <string>
#include <vector>

namespace {

// A byte that does not start a complete sequence stands for itself with length 1, so a caller
// always moves forward. For the euro sign the payload bits are 2, 0x02 and 0x2C: (2 << 12) + (2 <<
// 6) + 0x2C = 0x20AC.
TEST(Utf8Primitive, DecodeIsLenient)
{
    struct Case {
        std::string bytes;
        unsigned codePoint;
        int length;
    };
    const Case cases[] = {
        {"\xC3\xA4", 0xE4, 2},
        {"\xC3" "A", 0xC3, 1},
        {"\xE2\x82\xAC", 0x20AC, 3},
        {"\xF0\x9F\x98\x80", 0x1F600, 4},
        {"\xC0\x80", 0, 2},                 // overlong forms are taken as they stand
        {"\x80", 0x80, 1},
        {"\xE2\x82", 0xE2, 1},              // lead followed by NUL
        {"\xF7\xBF\xBF\xBF", 0x1FFFFF, 4},
        {"\xF8\x88\x80\x80", 0xF8, 1},
        {"\xED\xA0\x80", 0xD800, 3},        // encoded surrogate
        {"", 0, 1},
    };
    for (const Case &c : cases) {
        // A start value that no row expects, so a call that leaves cp unset fails.
        unsigned cp = 12345;
        EXPECT_EQ(Utf8_Decode(c.bytes.c_str(), cp), c.length) << c.bytes;
        EXPECT_EQ(cp, c.codePoint) << c.bytes;
        EXPECT_EQ(Utf8_SequenceLength(c.bytes.c_str()), c.length) << c.bytes;
    }
    // The counted form treats a sequence that does not fit into the count as a single byte, and
    // returns 0 only when nothing is left.
    EXPECT_EQ(Utf8_SequenceLengthN("\xE2\x82\xAC", 2), 1);
    EXPECT_EQ(Utf8_SequenceLengthN("\xE2\x82\xAC", 3), 3);
    EXPECT_EQ(Utf8_SequenceLengthN("\xE2\x82\xAC", 0), 0);
}

TEST(Utf8Primitive, DecodePrevMirrorsDecode)
{
    unsigned cp;
    const char euro[] = "x\xE2\x82\xAC";
    EXPECT_EQ(Utf8_DecodePrev(euro, euro + 4, cp), 3);
    EXPECT_EQ(cp, 0x20ACu);
    const char stray[] = "\x41\x82";
    EXPECT_EQ(Utf8_DecodePrev(stray, stray + 2, cp), 1);
    EXPECT_EQ(cp, 0x82u);
    const char emoji[] = "\xF0\x9F\x98\x80";
    EXPECT_EQ(Utf8_DecodePrev(emoji, emoji + 4, cp), 4);
    EXPECT_EQ(cp, 0x1F600u);
    // Never looks before the start: the lead byte is outside the text.
    EXPECT_EQ(Utf8_DecodePrev(euro + 2, euro + 4, cp), 1);
    EXPECT_EQ(cp, 0xACu);
    // An empty range gives 0, so a backward loop has to test for the start itself, as the one
    // below does.
    EXPECT_EQ(Utf8_DecodePrev(euro, euro, cp), 0);
    // Five continuation bytes: no lead within four bytes.
    const char runs[] = "\xE2\x82\x82\x82\x82";
    EXPECT_EQ(Utf8_DecodePrev(runs, runs + 5, cp), 1);
    EXPECT_EQ(cp, 0x82u);

    // Walking a mixed text backwards gives the same sequences as forwards.
    const char text[] = "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80\x80z";
    std::vector<unsigned> forward, backward;
    for (const char *p = text; *p;) {
        p += Utf8_Decode(p, cp);
        forward.push_back(cp);
    }
    for (const char *end = text + strlen(text); end > text;) {
        end -= Utf8_DecodePrev(text, end, cp);
        backward.insert(backward.begin(), cp);
    }
    EXPECT_EQ(forward, backward);
}

TEST(Utf8Primitive, Encode)
{
    struct Case {
        unsigned codePoint;
        std::string bytes;
    };
    // 0x7FF is the last code point with two bytes and 0x800 the first with three. Surrogates such
    // as 0xD800 are encoded like other three-byte values, matching what the decoder accepts.
    const Case cases[] = {
        {0x41, "A"},
        {0xE4, "\xC3\xA4"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xD800, "\xED\xA0\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x1F600, "\xF0\x9F\x98\x80"},
    };
    for (const Case &c : cases) {
        // The zero fill ends the string, so the comparison does not depend on Utf8_Encode writing
        // a terminator.
        char out[8] = {};
        EXPECT_EQ(Utf8_Encode(out, c.codePoint), int(c.bytes.size())) << c.codePoint;
        EXPECT_EQ(std::string(out), c.bytes);
        EXPECT_EQ(Utf8_EncodedLength(c.codePoint), int(c.bytes.size()));
    }
}

// A pair gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A lone surrogate of either kind is taken
// as a high half whose partner adds nothing: 0xD83D gives 0x1F400, and 0xDE00 gives 0x10000 +
// (0x200 << 10) = 0x90000.
TEST(Utf16Primitive, DecodeAndEncode)
{
    unsigned cp;
    const wchar_t pair[] = {0xD83D, 0xDE00, 0};
    EXPECT_EQ(Utf16_Decode(pair, cp), 2);
    EXPECT_EQ(cp, 0x1F600u);
    const wchar_t highThenA[] = {0xD83D, 0x0041, 0};
    EXPECT_EQ(Utf16_Decode(highThenA, cp), 1);
    EXPECT_EQ(cp, 0x1F400u);
    const wchar_t lowAlone[] = {0xDE00, 0};
    EXPECT_EQ(Utf16_Decode(lowAlone, cp), 1);
    EXPECT_EQ(cp, 0x90000u);
    EXPECT_EQ(Utf16_Decode(L"\x20AC", cp), 1);
    EXPECT_EQ(cp, 0x20ACu);

    EXPECT_EQ(Utf16_DecodePrev(pair, pair + 2, cp), 2);
    EXPECT_EQ(cp, 0x1F600u);
    EXPECT_EQ(Utf16_DecodePrev(pair + 1, pair + 2, cp), 1); // its high half is outside
    EXPECT_EQ(cp, 0x90000u);
    EXPECT_EQ(Utf16_DecodePrev(highThenA, highThenA + 1, cp), 1);
    EXPECT_EQ(cp, 0x1F400u);
    EXPECT_EQ(Utf16_DecodePrev(pair, pair, cp), 0);

    EXPECT_EQ(Utf16_SequenceLength(pair), 2);
    EXPECT_EQ(Utf16_SequenceLength(highThenA), 1);
    EXPECT_EQ(Utf16_SequenceLengthN(pair, 1), 1);
    EXPECT_EQ(Utf16_SequenceLengthN(pair, 0), 0);

    EXPECT_EQ(Utf16_EncodedLength(0x1234), 1);
    EXPECT_EQ(Utf16_EncodedLength(0x10000), 2);
    wchar_t out[2];
    EXPECT_EQ(Utf16_Encode(out, 0x1F600), 2);
    EXPECT_EQ(out[0], 0xD83D);
    EXPECT_EQ(out[1], 0xDE00);
    EXPECT_EQ(Utf16_Encode(out, 0x10FFFF), 2);
    EXPECT_EQ(out[0], 0xDBFF);
    EXPECT_EQ(out[1], 0xDFFF);
    // Beyond the range of UTF-16: one replacement character.
    EXPECT_EQ(Utf16_Encode(out, 0x1FFFFF), 1);
    EXPECT_EQ(out[0], 0xFFFD);
    EXPECT_EQ(Utf16_EncodedLength(0x1FFFFF), 1);
}

template <class C>
using Out = CanaryBuffer<C>;

// The five bytes are the longest sequence of four plus the terminator. The test is the same for
// short characters: one starts only while the bytes used are fewer than size - 4. With size 6 that
// admits 'a' at 0 and 'b' at 1 but not 'c' at 2.
TEST(UtfConversion, Utf8OutputStartsACharacterOnlyWithFiveBytesFree)
{
    struct Case {
        int size;
        std::string expected;
    };
    const Case cases[] = {{-1, ""}, {0, ""}, {1, ""}, {4, ""}, {5, "a"}, {6, "ab"}, {8, "abc"}};
    for (const Case &c : cases) {
        Out<char> out;
        EXPECT_EQ(Utf8_FromLatin1(out.units, "abc", c.size), int(c.expected.size())) << c.size;
        if (c.size >= 1) {
            EXPECT_EQ(std::string(out.units), c.expected);
        } else {
            // For a size of 0 or less not even a terminator is written, so the fill character must
            // survive.
            EXPECT_EQ(out.units[0], '#');
        }
        EXPECT_TRUE(out.Intact(c.size)) << c.size;
    }
    // Latin-1 bytes of 0x80 and above become two bytes; the count form tells
    // how much input was taken.
    Out<char> out;
    // With size 8 a character may start below 4: the first at 0, the second at 2, but the third
    // would start at 4. Hence four bytes written and two taken.
    int used = -1;
    EXPECT_EQ(Utf8_FromLatin1Count(out.units, "\xE4\xF6\xFC", 8, used), 4);
    EXPECT_EQ(std::string(out.units), "\xC3\xA4\xC3\xB6");
    EXPECT_EQ(used, 2);
    EXPECT_TRUE(out.Intact(8));
    EXPECT_EQ(Utf8_FromLatin1CountN(out.units, "\xE4\xF6\xFC", 16, used, 1), 2);
    EXPECT_EQ(used, 1);
    // The count is set to 0 even when there is no room, so a caller can rely on it after every
    // call.
    EXPECT_EQ(Utf8_FromLatin1CountN(out.units, "abc", 0, used, 3), 0);
    EXPECT_EQ(used, 0);
    EXPECT_EQ(Utf8_FromLatin1N(out.units, "abc", 16, 2), 2);
    EXPECT_STREQ(out.units, "ab");
}

// Unlike Utf16_Decode, the string conversion keeps the value of a lone surrogate: 0xD83D becomes
// the three bytes \xED\xA0\xBD and not the encoding of 0x1F400.
TEST(UtfConversion, Utf16ToUtf8CombinesOnlyRealPairs)
{
    Out<char> out;
    const wchar_t pair[] = {0xD83D, 0xDE00, 0};
    EXPECT_EQ(Utf8_FromUtf16(out.units, pair, 16), 4);
    EXPECT_EQ(std::string(out.units), "\xF0\x9F\x98\x80");
    // A pair cut by n, and a lone low surrogate, are encoded unit by unit.
    EXPECT_EQ(Utf8_FromUtf16N(out.units, pair, 16, 1), 3);
    EXPECT_EQ(std::string(out.units), "\xED\xA0\xBD");
    const wchar_t mixed[] = {L'a', 0xDE00, 0x20AC, 0};
    int count = -1;
    // The result counts bytes, 1 + 3 + 3 = 7, while count gives the input units taken, here 3.
    EXPECT_EQ(Utf8_FromUtf16Count(out.units, mixed, 16, count), 7);
    EXPECT_EQ(std::string(out.units), "a\xED\xB8\x80\xE2\x82\xAC");
    EXPECT_EQ(count, 3);
    // Room for 'a': yes (0 used < 8-4); the surrogate: yes (1 < 4); the euro:
    // no (4 used).
    Out<char> cut;
    EXPECT_EQ(Utf8_FromUtf16CountN(cut.units, mixed, 8, count, 3), 4);
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(cut.Intact(8));
}

TEST(UtfConversion, FromUtf8)
{
    Out<char> latin;
    // A code point above 255 becomes \xFF. The literals are split because 'A' would be read as a
    // further hex digit.
    EXPECT_EQ(Utf8_ToLatin1(latin.units, "\xE2\x82\xAC" "A", 16), 2);
    EXPECT_EQ(std::string(latin.units), "\xFF" "A");
    EXPECT_EQ(Utf8_ToLatin1(latin.units, "\xC3" "A", 16), 2);
    EXPECT_EQ(std::string(latin.units), "\xC3" "A");
    // An overlong NUL ends the text.
    EXPECT_EQ(Utf8_ToLatin1(latin.units, "ab\xC0\x80" "cd", 16), 2);
    Out<char> small;
    // One byte per character is enough for this direction, so size 3 holds two characters and the
    // terminator; the five-byte rule does not apply.
    EXPECT_EQ(Utf8_ToLatin1(small.units, "\xC3\xA4" "bc", 3), 2);
    EXPECT_EQ(std::string(small.units), "\xE4" "b");
    EXPECT_TRUE(small.Intact(3));
    EXPECT_EQ(Utf8_ToLatin1N(small.units, "\xC3\xA4" "bc", 16, 1), 1);
    EXPECT_EQ(std::string(small.units), "\xC3");

    const char emoji[] = "\xF0\x9F\x98\x80";
    // The emoji needs two units and a terminator. With size 2 one unit would fit, but half a pair
    // is never written, so the output stays empty.
    for (int size : {0, 1, 2}) {
        Out<wchar_t> w;
        EXPECT_EQ(Utf8_ToUtf16N(w.units, emoji, size, 4), 0) << size;
        if (size >= 1) {
            EXPECT_EQ(w.units[0], 0);
        }
        EXPECT_TRUE(w.Intact(size));
    }
    Out<wchar_t> w;
    EXPECT_EQ(Utf8_ToUtf16N(w.units, emoji, 3, 4), 2);
    EXPECT_EQ(std::wstring(w.units), std::wstring({wchar_t(0xD83D), wchar_t(0xDE00)}));
    EXPECT_TRUE(w.Intact(3));
    // With the fourth byte cut off by n, each of the remaining three becomes a character of its
    // own.
    EXPECT_EQ(Utf8_ToUtf16N(w.units, emoji, 16, 3), 3);
    EXPECT_EQ(std::wstring(w.units), std::wstring({wchar_t(0xF0), wchar_t(0x9F), wchar_t(0x98)}));
    EXPECT_EQ(Utf8_ToUtf16(w.units, "a\xC3\xA4\xE2\x82\xAC", 16), 3);
    EXPECT_EQ(std::wstring(w.units), L"a\xE4\x20AC");
}

TEST(UtfConversion, Utf16AndLatin1)
{
    Out<char> narrow;
    const wchar_t text[] = {0x41, 0x20AC, 0x42, 0};
    EXPECT_EQ(Utf16_ToLatin1N(narrow.units, text, 16, 3), 3);
    EXPECT_EQ(std::string(narrow.units), "A\xFF" "B");
    Out<char> small;
    EXPECT_EQ(Utf16_ToLatin1N(small.units, text, 3, 3), 2);
    EXPECT_TRUE(small.Intact(3));
    Out<wchar_t> wide;
    EXPECT_EQ(Utf16_FromLatin1N(wide.units, "\xE4\xFF" "c", 3, 3), 2);
    EXPECT_EQ(std::wstring(wide.units), L"\xE4\xFF");
    EXPECT_TRUE(wide.Intact(3));
    // The count is an upper limit: a NUL ends the input earlier, here after two of five
    // characters.
    EXPECT_EQ(Utf16_FromLatin1N(wide.units, "ab\0cd", 16, 5), 2);
}

TEST(UtfConversion, CountedFormsNeverReadBeyondN)
{
    GuardedText guard;
    ASSERT_TRUE(guard.Ok());
    // The lead byte announces four bytes but only three are given, so the conversion has to check
    // n before it looks for the fourth.
    const char *cut = guard.Place("\xF0\x9F\x98");
    wchar_t wide[8];
    EXPECT_EQ(Utf8_ToUtf16N(wide, cut, 8, 3), 3);
    EXPECT_EQ(std::wstring(wide), std::wstring({wchar_t(0xF0), wchar_t(0x9F), wchar_t(0x98)}));
    char narrow[8];
    EXPECT_EQ(Utf8_ToLatin1N(narrow, cut, 8, 3), 3);
    EXPECT_EQ(Utf8_SequenceLengthN(cut, 3), 1);
    const char *latin = guard.Place("x\xE4");
    EXPECT_EQ(Utf8_FromLatin1N(narrow, latin, 8, 2), 3);
    EXPECT_EQ(Utf16_FromLatin1N(wide, latin, 8, 2), 2);
}

TEST(UtfConversion, RoundTripOfLargeTextIsLinear)
{
    // 10 MB of mixed text; a quadratic conversion would not finish in time.
    std::wstring source;
    const wchar_t pattern[] = {L'a', 0xE4, 0x20AC, 0xD83D, 0xDE00, L' '};
    // Whole patterns are appended, so the text cannot end in the middle of a surrogate pair.
    while (source.size() < 10u * 1024 * 1024 / 2)
        source.append(pattern, 6);
    // A unit needs at most three bytes, and a pair needs four for its two units. The extra 8
    // covers the five bytes that must be free when the last character starts.
    std::vector<char> utf8(source.size() * 3 + 8);
    const int length = Utf8_FromUtf16N(utf8.data(), source.data(), int(utf8.size()),
                                       int(source.size()));
    // The length is the input count of the way back, so a failure has to stop the test here.
    ASSERT_GT(length, 0);
    std::vector<wchar_t> back(source.size() + 8);
    const int units = Utf8_ToUtf16N(back.data(), utf8.data(), int(back.size()), length);
    ASSERT_EQ(units, int(source.size()));
    EXPECT_TRUE(std::equal(source.begin(), source.end(), back.begin()));
}

} // namespace
