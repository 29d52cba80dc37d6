/*
 * Checks the reading of tokens, the lookup of words in lists and arrays, and the selection of
 * fields. Token functions return the position in the source where reading stopped, so a caller can
 * go on from there, and report the number of copied units separately. Lookups return the index of
 * the item or -1. Field functions take one integer that is either a field number or, with a mark
 * bit, a set of fields. Most rules are checked on narrow text through tables, with fewer calls for
 * the wide forms.
 */
#include "TextLib/StrToken.h"

#include <gtest/gtest.h>

#include "TextLib/CharClass.h"
#include "tests/TextLib/CanaryBuffer.h"
#include "tests/TextLib/GuardedText.h"

#include <string>

namespace {

// n with a required key character.
constexpr int KeyLength(unsigned key, int length)
{
    // Packs the mark, the key character and the length into the one length argument. A token
    // function given such a value skips blanks, requires the key character, skips blanks again and
    // then reads the token.
    return int(TOKEN_KEY_MARK | (key << TOKEN_KEY_SHIFT) | unsigned(length));
}

TEST(StrToken, ReadsPlainQuotedAndKeyedTokens)
{
    struct Case {
        const char *text;
        int n;
        unsigned escape, open;
        const char *token;
        int end;
    };
    // The end lies past the closing character, while the token is the inner text: "(a b) c" gives
    // "a b" and 5. Escape characters stay in the copy. An unclosed quote ends at a line end or at
    // the end of the range, and a doubled quote is no escape, so 'it''s' stops after "it". A
    // missing key gives end 0, while a key with nothing behind it gives an empty token and the end
    // of the range.
    const Case cases[] = {
        {"  abc,def", 9, 0, 0, "abc", 5},
        {"abc;def", 7, 0, '"', "abc", 3},
        {"(a b) c", 7, 0, '(', "a b", 5},
        {"[x]y", 4, 0, '[', "x", 3},
        {"{x}y", 4, 0, '{', "x", 3},
        {"<x>y", 4, 0, '<', "x", 3},
        {"\"a\\\"b\"", 6, '\\', '"', "a\\\"b", 6},
        {"\"a\\\"b\"", 6, 0, '"', "a\\", 4},
        {"\"abc\r", 5, 0, '"', "abc", 4},
        {"\"abc", 4, 0, '"', "abc", 4},
        {"\"ab\\", 4, '\\', '"', "ab\\", 4},          // a lone escape at the end of the range
        {"\"a\\\0b\"", 6, '\\', '"', "a\\", 3},        // an escape before a NUL ends the scan
        {"\"a\\\nb\"", 6, '\\', '"', "a\\\nb", 6},     // an escaped line end is inner text
        {"'it''s'", 7, 0, '\'', "it", 4},
        {"\t x y", 5, 0, 0, "x", 3},
        {"   ", 3, 0, 0, "", 3},
        {"abcdef", 3, 0, 0, "abc", 3},
        {"abc", 0, 0, 0, "", 0},
        {"abc", -1, 0, 0, "", 0},
        {"\"x\"", 3, 0, 0, "\"x\"", 3}, // an open character of 0 opens nothing
        {" = value", KeyLength('=', 8), 0, 0, "value", 8},
        {"\t=\t\"a b\" c", KeyLength('=', 10), 0, '"', "a b", 8},
        {"value", KeyLength('=', 5), 0, 0, "", 0},
        {" =", KeyLength('=', 2), 0, 0, "", 2},
        {" = value", KeyLength(':', 8), 0, 0, "", 0},
    };
    for (const Case &c : cases) {
        // The destination starts with text and copied with -1, so an empty token passes only if
        // the function really writes a terminator and a count of 0.
        CanaryBuffer<char> dest("zzz");
        int copied = -1;
        EXPECT_EQ(Str_GetTokenExNA(dest.units, c.text, &copied, 40, c.escape, c.open, c.n), c.end)
            << c.text;
        EXPECT_EQ(std::string(dest.units), c.token) << c.text;
        EXPECT_EQ(copied, int(std::string(c.token).size())) << c.text;
        // The function that only measures must find the same end as the one that copies.
        EXPECT_EQ(Str_TokenEndNA(c.text, c.escape, c.open, c.n), c.end) << c.text;
    }

    // The copy is cut at size-1; the result still lies past the whole token.
    CanaryBuffer<char> cut;
    int copied;
    EXPECT_EQ(Str_GetTokenExNA(cut.units, "abcdef", &copied, 3, 0, 0, 6), 6);
    EXPECT_STREQ(cut.units, "ab");
    EXPECT_EQ(copied, 2);
    EXPECT_TRUE(cut.Intact(3));
    CanaryBuffer<char> none;
    // Size 0 forbids any write, yet the end of the token is still found.
    EXPECT_EQ(Str_GetTokenNA(none.units, "abc", 0, 0, 0, 3), 3);
    EXPECT_TRUE(none.Intact(0));
}

TEST(StrToken, ClassFormsAndWideText)
{
    // An opened token ends at its closing quote, so the class form gives the same end as the plain
    // one.
    EXPECT_EQ(Str_TokenEndClassNA(7, "\"ab\" c", 0, '"', 6), 4);
    EXPECT_EQ(Str_TokenEndNA("\"ab\" c", 0, '"', 6), 4);
    char dest[8];
    // The leading blank is skipped, then units of the class are taken until "a" ends the token at
    // index 3.
    EXPECT_EQ(Str_GetTokenClassNA(CC_DIGIT, dest, " 12ab", 8, 0, 0, 5), 3);
    EXPECT_STREQ(dest, "12");
    int copied;
    EXPECT_EQ(Str_GetTokenClassExNA(CC_LOWER, dest, "ab-c", &copied, 8, 0, 0, 4), 2);
    EXPECT_EQ(copied, 2);

    // A unit above 255 is no stop character, and of class CC_OTHER.
    wchar_t wide[8];
    EXPECT_EQ(Str_GetTokenNW(wide, L"  ab\x20AC,c", 8, 0, 0, 7), 5);
    EXPECT_EQ(std::wstring(wide), L"ab\x20AC");
    EXPECT_EQ(Str_GetTokenExNW(wide, L"(\x20AC)", &copied, 8, 0, '(', 3), 3);
    EXPECT_EQ(std::wstring(wide), L"\x20AC");
    // The class form stops at the 0x20AC that the plain form above took as part of the token.
    EXPECT_EQ(Str_GetTokenClassNW(CC_LOWER, wide, L"ab\x20AC", 8, 0, 0, 3), 2);
    EXPECT_EQ(Str_GetTokenClassExNW(CC_OTHER, wide, L"\x20AC\x20AC.", &copied, 8, 0, 0, 3), 2);
    EXPECT_EQ(Str_TokenEndNW(L" = x", 0, 0, KeyLength('=', 4)), 4);
    // The blank is no lower-case letter, but between quotes the class does not end the token.
    EXPECT_EQ(Str_TokenEndClassNW(CC_LOWER, L"\"a b\"", '\\', '"', 5), 5);
}

TEST(StrToken, NeverReadsBeyondTheLength)
{
    GuardedText guard;
    // Nothing below can run without the guarded memory, so a failed setup ends the test here.
    ASSERT_TRUE(guard.Ok());
    // Each text is passed with its exact length and ends where a scan is tempted to look at one
    // more unit: in a word, in an open quote, after a lone escape, in blanks or behind a key.
    EXPECT_EQ(Str_TokenEndNA(guard.Place("abc"), 0, 0, 3), 3);
    EXPECT_EQ(Str_TokenEndNA(guard.Place("\"abc"), 0, '"', 4), 4);
    EXPECT_EQ(Str_TokenEndNA(guard.Place("\"a\\"), '\\', '"', 3), 3);
    EXPECT_EQ(Str_TokenEndNA(guard.Place("  "), 0, 0, 2), 2);
    EXPECT_EQ(Str_TokenEndNA(guard.Place(" ="), 0, 0, KeyLength('=', 2)), 2);
    EXPECT_EQ(Str_TokenEndClassNW(CC_LOWER, guard.Place(L"ab"), 0, 0, 2), 2);
}

TEST(StrWordList, FindsItemsOfListsAndArrays)
{
    struct Case {
        const char *word, *list;
        int exact, folded;
    };
    // A whole item must match, so "a" is not found in "ab" but in the item after it. A trailing
    // separator opens an empty last item, which is why "" is found at 1 in "a;". An empty list has
    // no items, not even an empty one.
    const Case cases[] = {
        {"b", "a;b;c", 1, 1},   {"c", "a;b;c", 2, 2}, {"", "a;;b", 1, 1}, {"", "a;", 1, 1},
        {"", ";a", 0, 0},       {"", "a", -1, -1},    {"", "", -1, -1},   {"a", "", -1, -1},
        {"B", "a;b;c", -1, 1},  {"ab", "a;b", -1, -1}, {"a", "ab;a", 1, 1}, {"\xC4", "\xE4", -1, -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Str_IndexInListA(c.word, c.list, ';'), c.exact) << c.word << " in " << c.list;
        EXPECT_EQ(Str_IndexInListNoCaseA(c.word, c.list, ';'), c.folded) << c.word << " in " << c.list;
    }
    // The count applies to the word and not to the list: two units make "bc", the item at 1, and
    // one unit makes "b", which must not match "bc" as a prefix.
    EXPECT_EQ(Str_IndexInListNA("bcd", "a,bc,b", 2, ','), 1);
    EXPECT_EQ(Str_IndexInListNA("bcd", "a,bc,b", 1, ','), 2);
    // A negative length makes the word empty, so it matches the empty item after the separator.
    EXPECT_EQ(Str_IndexInListNA("x", "a,", -3, ','), 1);
    EXPECT_EQ(Str_IndexInListNoCaseNA("BCd", "a,bc", 2, ','), 1);
    EXPECT_EQ(Str_IndexInListW(L"\x20AC", L"a|\x20AC", '|'), 1);
    EXPECT_EQ(Str_IndexInListNoCaseW(L"A", L"b|a", '|'), 1);
    EXPECT_EQ(Str_IndexInListNW(L"ab", L"a|b", 1, '|'), 0);
    EXPECT_EQ(Str_IndexInListNoCaseNW(L"Bx", L"a|b", 1, '|'), 1);

    // The null entry stands before "x" to show that it ends the walk. A count of -1 leaves the
    // null entry as the only end.
    const char *const words[] = {"abcd", "abc", "Ab", nullptr, "x"};
    EXPECT_EQ(Str_IndexInArrayA("abc", words, -1), 1);
    EXPECT_EQ(Str_IndexInArrayA("ab", words, -1), -1);
    EXPECT_EQ(Str_IndexInArrayNoCaseA("ab", words, -1), 2);
    EXPECT_EQ(Str_IndexInArrayA("x", words, 5), -1); // the walk ends at the null entry
    EXPECT_EQ(Str_IndexInArrayA("abc", words, 1), -1);
    // The word length comes before the item count here. Three units make "abc", which is item 1,
    // because "abcd" at 0 is longer.
    EXPECT_EQ(Str_IndexInArrayNA("abcdef", words, 3, -1), 1);
    EXPECT_EQ(Str_IndexInArrayNA("abcdef", words, 4, -1), 0);
    EXPECT_EQ(Str_IndexInArrayNoCaseNA("ABx", words, 2, -1), 2);
    const char *const withEmpty[] = {"a", ""};
    EXPECT_EQ(Str_IndexInArrayNA("a", withEmpty, -1, 2), 1);
    const wchar_t *const wideWords[] = {L"a", L"\x20AC", L"B"};
    EXPECT_EQ(Str_IndexInArrayW(L"\x20AC", wideWords, 3), 1);
    EXPECT_EQ(Str_IndexInArrayNoCaseW(L"b", wideWords, 3), 2);
    EXPECT_EQ(Str_IndexInArrayNW(L"\x20AC!", wideWords, 1, 3), 1);
    EXPECT_EQ(Str_IndexInArrayNoCaseNW(L"b!", wideWords, 1, 2), -1);
}

TEST(StrFields, SelectsFieldsByNumberOrMask)
{
    const int mask = int(FIELD_SELECT_MASK);
    struct Case {
        const char *text;
        int select, size;
        const char *expected;
    };
    // With the mark, bit i selects field i: 5 has bits 0 and 2, so "a,b,c" gives "ac", joined
    // without a separator. Without the mark the value is a field number. Missing fields add
    // nothing, and the size cuts the joined text, so "abcdef" becomes "abc" at size 4.
    const Case cases[] = {
        {"a,b,c", 1, 40, "b"},          {"a,b,c", mask | 5, 40, "ac"},
        {"a,b,c", 7, 40, ""},           {"a,b,c", mask, 40, ""},
        {"ab,cd,ef", mask | 7, 4, "abc"}, {"a,,c", mask | 6, 40, "c"},
        {"a,b,", 2, 40, ""},            {",b", 0, 40, ""},
        {"a,b", mask | 0x40000000, 40, ""},
    };
    for (const Case &c : cases) {
        CanaryBuffer<char> dest;
        EXPECT_EQ(Str_SelectFieldsA(dest.units, c.text, c.size, c.select, ','),
                  int(std::string(c.expected).size()))
            << c.text << " " << c.select;
        EXPECT_EQ(std::string(dest.units), c.expected) << c.text << " " << c.select;
        EXPECT_TRUE(dest.Intact(c.size));
    }
    wchar_t wide[8];
    EXPECT_EQ(Str_SelectFieldsW(wide, L"\x20AC|x|y", 8, mask | 5, '|'), 2);
    EXPECT_EQ(std::wstring(wide), L"\x20ACy");

    int length = -1;
    const char *text = "a,bc";
    // The result points into the source text, where the field is not terminated, so the length is
    // needed to read it.
    EXPECT_EQ(Str_GetFieldA(text, 1, ',', &length, "x"), text + 2);
    EXPECT_EQ(length, 2);
    // A missing field gives the default text and that text's length.
    EXPECT_STREQ(Str_GetFieldA(text, 5, ',', &length, "x"), "x");
    EXPECT_EQ(length, 1);
    // Nothing after a trailing separator counts as a missing field, so the null default comes
    // back. The empty field between two separators below is a real one, with a pointer and length
    // 0.
    EXPECT_EQ(Str_GetFieldA("a,", 1, ',', &length, nullptr), nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(Str_GetFieldA(text, -1, ',', nullptr, nullptr), nullptr);
    const wchar_t *wideText = L"a;;b";
    EXPECT_EQ(Str_GetFieldW(wideText, 1, ';', &length, L"x"), wideText + 2);
    EXPECT_EQ(length, 0);

    int first = -1;
    // Bits 1 and 2 select "c" and "def", 1 + 3 = 4 units, and first is the position in the text
    // where "c" starts.
    EXPECT_EQ(Str_MeasureFieldsA("ab,c,def", mask | 6, ',', &first), 4);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(Str_MeasureFieldsA("ab,c,def", 9, ',', &first), 0);
    // When no field is found, first is the length of the whole text.
    EXPECT_EQ(first, 8);
    EXPECT_EQ(Str_MeasureFieldsW(L"ab,c", 0, ',', &first), 2);
    EXPECT_EQ(first, 0);
}

TEST(StrFields, SelectsAndMeasuresArrayItems)
{
    const int mask = int(FIELD_SELECT_MASK);
    const char *const items[] = {"ab", "c", "def", nullptr};
    char dest[8];
    EXPECT_EQ(Str_SelectItemsA(dest, items, 8, mask | 5, -1), 5);
    EXPECT_STREQ(dest, "abdef");
    EXPECT_EQ(Str_SelectItemsA(dest, items, 4, mask | 5, -1), 3);
    EXPECT_STREQ(dest, "abd");
    // Item 2 exists in the array, but a count of 2 ends the walk before it.
    EXPECT_EQ(Str_SelectItemsA(dest, items, 8, 2, 2), 0); // beyond count
    int first = -1;
    EXPECT_EQ(Str_MeasureItemsA(items, mask | 6, -1, &first), 4);
    // For arrays, first is the index of an item and not a position in a text. If nothing is
    // selected it is the number of items, 3 below.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(Str_MeasureItemsA(items, 7, -1, &first), 0);
    EXPECT_EQ(first, 3);
    const wchar_t *const wideItems[] = {L"\x20AC", L"xy"};
    wchar_t wide[8];
    EXPECT_EQ(Str_SelectItemsW(wide, wideItems, 8, mask | 3, 2), 3);
    EXPECT_EQ(std::wstring(wide), L"\x20ACxy");
    EXPECT_EQ(Str_MeasureItemsW(wideItems, 1, 2, &first), 2);
    EXPECT_EQ(first, 1);
}

} // namespace
