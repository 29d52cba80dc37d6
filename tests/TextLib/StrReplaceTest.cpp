/*
 * Checks text replacement and scrambling by comparing the returned length as well as the resulting
 * text, since a truncated result can have a right beginning and a wrong length. Copying forms
 * write to a separate destination, while in-place forms take a buffer that already holds the text.
 * The size argument counts units including the terminator, so a size of n leaves room for n-1
 * units of text. Intact gets the same size as the call under test, which ties the canary check to
 * that limit. The scrambler test instead works by round trip, undoing each change with the same
 * key and minimum.
 */
#include "TextLib/StrReplace.h"

#include <gtest/gtest.h>

#include "tests/TextLib/CanaryBuffer.h"

#include <string.h>

#include <random>
#include <string>
#include <vector>

namespace {

using Dest = CanaryBuffer<char>;

TEST(StrReplace, ReplaceAllCopies)
{
    struct Case {
        const char *text, *pattern, *replacement;
        int size;
        const char *expected;
    };
    // The full first result has 9 units. Size 6 leaves room for 5 and gives "bxynx", and size 3
    // cuts to "bx", so the limit may fall anywhere in the output. Matches do not overlap: "ana" is
    // taken at index 1 of "banana", the search goes on at index 4, and the "ana" at index 3 is
    // left alone. An empty pattern changes nothing.
    const Case cases[] = {
        {"banana", "a", "xy", 16, "bxynxynxy"},
        {"banana", "a", "xy", 6, "bxynx"},
        {"banana", "a", "xy", 3, "bx"},
        {"banana", "n", "", 16, "baaa"},
        {"banana", "ana", "A", 16, "bAna"},
        {"banana", "x", "y", 16, "banana"},
        {"banana", "x", "y", 4, "ban"},
        {"banana", "", "y", 16, "banana"},
        {"banana", "na", "NA", 5, "baNA"},
        {"banana", "na", "NA", 4, "baN"},
        {"aaaa", "aa", "a", 16, "aa"},
        {"ab", "ab", "xyz", 1, ""},
    };
    for (const Case &c : cases) {
        Dest d;
        const int length = Str_ReplaceAllA(d.units, c.text, c.pattern, c.replacement, c.size);
        EXPECT_EQ(std::string(d.units), c.expected)
            << c.text << " " << c.pattern << "->" << c.replacement << " size " << c.size;
        // The result is the length actually written after the cut, not the length that the full
        // replacement would need.
        EXPECT_EQ(length, int(strlen(c.expected)));
        EXPECT_TRUE(d.Intact(c.size));
    }
    Dest none;
    // With size 0 there is no room even for the terminator, so nothing may be written and the
    // result is 0.
    EXPECT_EQ(Str_ReplaceAllA(none.units, "abc", "b", "x", 0), 0);
    EXPECT_TRUE(none.Intact(0));

    Dest noCase;
    EXPECT_EQ(Str_ReplaceAllNoCaseA(noCase.units, "Banana", "AN", "-", 16), 4);
    EXPECT_STREQ(noCase.units, "B--a");
    wchar_t wide[16];
    // The literal is split before "b" because b is a hex digit and would otherwise become part of
    // the \x escape. The 8 units are 1 + 3 + 1 + 3.
    EXPECT_EQ(Str_ReplaceAllW(wide, L"a\x20AC" L"b\x20AC", L"\x20AC", L"EUR", 16), 8);
    EXPECT_EQ(std::wstring(wide), L"aEURbEUR");
    // The buffer still holds "aEURbEUR", so the comparison with "ab" passes only if the shorter
    // result gets its own terminator.
    EXPECT_EQ(Str_ReplaceAllNoCaseW(wide, L"aXbx", L"x", L"", 16), 2);
    EXPECT_EQ(std::wstring(wide), L"ab");
}

TEST(StrReplace, ReplaceAllInPlace)
{
    Dest shrink("banana");
    EXPECT_EQ(Str_ReplaceAllInPlaceA(shrink.units, "ana", "A", 40), 4);
    EXPECT_STREQ(shrink.units, "bAna");

    // Growing in place must not read what it has already written.
    Dest grow("banana");
    // Three matches grow by 2 units each, so 6 units become 12, which fit in 14 with the
    // terminator.
    EXPECT_EQ(Str_ReplaceAllInPlaceA(grow.units, "a", "xyz", 14), 12);
    EXPECT_STREQ(grow.units, "bxyznxyznxyz");
    EXPECT_TRUE(grow.Intact(14));
    Dest cut("banana");
    // The full result would again be 12 units, but size 9 keeps 8, which drops the last "n" and
    // the third replacement.
    EXPECT_EQ(Str_ReplaceAllInPlaceA(cut.units, "a", "xyz", 9), 8);
    EXPECT_STREQ(cut.units, "bxyznxyz");
    EXPECT_TRUE(cut.Intact(9));

    Dest noCase("aXa");
    EXPECT_EQ(Str_ReplaceAllNoCaseInPlaceA(noCase.units, "x", "--", 40), 4);
    EXPECT_STREQ(noCase.units, "a--a");

    wchar_t wide[16] = L"a.b.c";
    EXPECT_EQ(Str_ReplaceAllInPlaceW(wide, L".", L"::", 16), 7);
    EXPECT_EQ(std::wstring(wide), L"a::b::c");
    // Works on the result of the call above: "a::b::c" loses its "b" to the upper-case pattern and
    // shrinks from 7 to 6 units.
    EXPECT_EQ(Str_ReplaceAllNoCaseInPlaceW(wide, L"B", L"", 16), 6);
    EXPECT_EQ(std::wstring(wide), L"a::::c");
}

TEST(StrReplace, LargeTextInLinearTime)
{
    // 1 MB of text growing in place by half again; a quadratic replacement
    // would not finish within the test's time.
    const int length = 1 << 20;
    // Half of the units are 'a' and each becomes two, so the result has length + length / 2 units,
    // plus one for the terminator. The size is an exact fit.
    const int size = length + length / 2 + 1;
    // The 16 extra units of '#' lie past the size passed to the call, so a write just beyond it
    // shows up at buffer[size].
    std::vector<char> buffer(size + 16, '#');
    for (int i = 0; i < length; ++i)
        buffer[i] = (i % 2) ? 'a' : 'b';
    buffer[length] = 0;
    EXPECT_EQ(Str_ReplaceAllInPlaceA(buffer.data(), "a", "xy", size), size - 1);
    EXPECT_EQ(std::string(buffer.data(), 6), "bxybxy");
    EXPECT_EQ(buffer[size - 1], 0);
    EXPECT_EQ(buffer[size], '#');

    // Turns the grown text back, so it depends on the in-place result above. The destination is
    // again an exact fit, with its last unit left for the terminator.
    std::vector<char> dest(length + 1);
    EXPECT_EQ(Str_ReplaceAllA(dest.data(), buffer.data(), "xy", "a", length + 1), length);
    EXPECT_EQ(std::string(dest.data(), 4), "baba");
}

TEST(StrReplace, ReplaceChar)
{
    Dest d;
    EXPECT_EQ(Str_ReplaceCharCopyNoCaseA(d.units, "Banana", 'a', '-', 40), 6);
    EXPECT_STREQ(d.units, "B-n-n-");
    // A character that is no letter has no other case, so the letters stay as they are.
    EXPECT_EQ(Str_ReplaceCharCopyNoCaseA(d.units, "1a1A", '1', '-', 40), 4);
    EXPECT_STREQ(d.units, "-a-A");
    EXPECT_EQ(Str_ReplaceCharCopyNoCaseA(d.units, "BaNaNa", 'N', '_', 40), 6);
    EXPECT_STREQ(d.units, "Ba_a_a");
    Dest cut;
    EXPECT_EQ(Str_ReplaceCharCopyA(cut.units, "a/b/c", '/', '\\', 4), 3);
    EXPECT_STREQ(cut.units, "a\\b");
    EXPECT_TRUE(cut.Intact(4));
    // 0xC4 and 0xE4 are no ASCII letters: only the byte itself is replaced.
    EXPECT_EQ(Str_ReplaceCharCopyNoCaseA(d.units, "\xC4\xE4", 0xE4, 'a', 40), 2);
    EXPECT_STREQ(d.units, "\xC4" "a");

    char text[] = "a-b-C";
    EXPECT_EQ(Str_ReplaceCharA(text, '-', '+'), 5);
    EXPECT_STREQ(text, "a+b+C");
    EXPECT_EQ(Str_ReplaceCharNoCaseA(text, 'c', 'x'), 5);
    EXPECT_STREQ(text, "a+b+x");

    wchar_t wide[] = L"\x20AC" L"x\x20AC" L"X";
    EXPECT_EQ(Str_ReplaceCharW(wide, 0x20AC, L'E'), 4);
    EXPECT_EQ(std::wstring(wide), L"ExEX");
    EXPECT_EQ(Str_ReplaceCharNoCaseW(wide, L'x', L'_'), 4);
    EXPECT_EQ(std::wstring(wide), L"E_E_");
    wchar_t copy[8];
    EXPECT_EQ(Str_ReplaceCharCopyW(copy, L"a.b", L'.', L',', 8), 3);
    EXPECT_EQ(std::wstring(copy), L"a,b");
    // Both cases of the letter are replaced, and size 3 then cuts off the "b".
    EXPECT_EQ(Str_ReplaceCharCopyNoCaseW(copy, L"aAb", L'a', L'-', 3), 2);
    EXPECT_EQ(std::wstring(copy), L"--");
}

TEST(Scrambler, RoundTripStaysInRange)
{
    // Holds each byte value from 1 to 255 once. Zero is left out because a length of -1 makes the
    // scrambler rely on the terminator.
    std::string all;
    for (int c = 1; c < 256; ++c)
        all += char(c);
    std::mt19937 random(4711);
    // The generator has a fixed seed, so the two random keys are the same on each run and a
    // failure can be repeated.
    const uint32_t keys[] = {0, 0xFFFFFFFF, 0x01020304, 0xDEADBEEF, random(), random()};
    // The minimums cover both edges: 255 leaves a single value to map onto itself, and 300 leaves
    // no byte to change at all.
    for (int minimum : {-5, 1, 32, 200, 254, 255, 300}) {
        for (uint32_t key : keys) {
            std::string text = all;
            EXPECT_EQ(Str_ScrambleA(&text[0], key, -1, minimum), 255);
            // A minimum below 1 acts as 1. If a byte could become 0, it would end the text early
            // and the length would be lost.
            const int low = minimum < 1 ? 1 : minimum;
            for (int i = 0; i < 255; ++i) {
                const int before = (unsigned char)all[i];
                const int after = (unsigned char)text[i];
                if (before < low)
                    ASSERT_EQ(after, before) << minimum << " " << key;
                else
                    ASSERT_GE(after, low) << minimum << " " << key;
            }
            // Scrambling found the end by the terminator, while this call gets an explicit count.
            // Both must cover the same 255 bytes.
            EXPECT_EQ(Str_UnscrambleA(&text[0], key, int(text.size()), minimum), 255);
            ASSERT_EQ(text, all) << "minimum " << minimum << " key " << key;
        }
    }
    std::string text = "Kennwort";
    Str_ScrambleA(&text[0], 0, -1, 32);
    EXPECT_EQ(text, "Kennwort");
    Str_ScrambleA(&text[0], 0x01010101, 4, 32);
    // Each key byte is 1, so the four counted units move up by one: K to L, e to f, and both n to
    // o. The rest, "wort", lies past the count.
    EXPECT_EQ(text, "Lfoowort");

    std::wstring wide = L"a\x20AC\xFF z";
    Str_ScrambleW(&wide[0], 0x05050505, -1, 32);
    EXPECT_EQ(wide[1], 0x20AC);
    // The range from 32 to 255 has 224 values and wraps around: 255 + 5 = 260, and 260 - 224 = 36,
    // which is 0x20 + 4. Units above 255, such as 0x20AC, are left alone.
    EXPECT_EQ(wide[2], 0x20 + 4);
    Str_UnscrambleW(&wide[0], 0x05050505, -1, 32);
    EXPECT_EQ(wide, L"a\x20AC\xFF z");
}

} // namespace
