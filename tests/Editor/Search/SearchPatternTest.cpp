// The pattern language on the default scheme tables: a table of pattern x
// text x flags -> result, malformed patterns, and patterns whose naive
// matching would take exponential time.
#include "Editor/Search/SearchPattern.h"
#include "Editor/Syntax/SyntaxScheme.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class Pattern : public ::testing::Test {
protected:
    void SetUp() override { scheme.Reset(); }
    int Match(const char *pattern, const char *text, int flags)
    {
        return MatchPatternText(pattern, (int)strlen(pattern), text, (int)strlen(text), flags,
                                PatternTables{scheme.ClassTable(), scheme.UpperTable()});
    }
    CSyntaxScheme scheme;
};

const int L = PATTERN_LENGTH_OR_FAIL;

TEST_F(Pattern, TableOfPatternsTextsAndFlags)
{
    struct Case {
        const char *pattern;
        const char *text;
        int flags;
        int expected;
    } cases[] = {
        // '*' is the shortest run; trailing stars run to the end.
        {"foo*bar", "foo123bar", L, 9},
        {"foo*bar", "foo1bar2bar", L, 7},
        {"foo*", "foo123", L, 6},
        {"a*?b", "ab", L, -1},          // '?' after '*' needs a character
        {"a*?b", "axb", L, 3},
        {"a?c", "abc", L, 3},
        {"a?c", "ac", L, -1},
        {"ABC", "abc", L, -1},
        {"ABC", "abc", L | PATTERN_IGNORE_CASE, 3},
        // word start and end
        {"\\gint\\f", "int", L, 3},
        {"\\gint\\f", "print", L | PATTERN_AFTER_WORD, -1},
        {"\\gint\\f", "integer", L, -1},
        {"\\gint\\f", "int x", L, 3},
        // sets
        {"\\[abc]", "b", L, 1},
        {"\\[abc]", "d", L, -1},
        {"\\{abc}", "d", L, 1},
        {"\\{abc}", "a", L, -1},
        {"\\<01>", "0110x", L, 4},
        {"\\<01>x", "x", L, 1},          // the run may be empty
        {"a\\(b)c", "ac", L, 2},
        {"a\\(b)c", "abc", L, 3},
        {"\\[\\]]", "]", L, 1},           // an escaped closer belongs to the set
        {"\\|ab|c", "xyxc", L, 4},       // the shortest run of characters not in the set
        {"\\|ab|c", "xcyc", L, 2},
        {"\\|ab|c", "c", L, 1},          // which may be empty
        {"\\|ab|c", "xbc", L, -1},       // the run stops at a character of the set
        // character classes of the class table
        {"\\#1#", "123a", L, 3},
        {"\\#1", "9", L, 1},             // the closing '#' may be left out
        {"\\&1&", "a", L, -1},
        {"\\$1$a", "a", L, 1},
        // blanks and line positions
        {"\\_x", "  \tx", L, 4},
        {"\\_x", "x", L, 1},             // at a line start also empty
        {"\\_x", "x", L | PATTERN_NOT_LINE_START, -1},
        {"\\.x", "x", L | PATTERN_NOT_LINE_START, 1},
        {"\\ax", "x", L, 1},
        {"\\ax", "x", L | PATTERN_NOT_LINE_START, -1},
        {"x\\e", "x", L, 1},
        {"x\\e", "xy", L, -1},
        // letters, digits, words, numbers
        {"\\m\\p\\o", "a1b", L, 3},
        {"\\m", "1", L, -1},
        {"\\w", "name_1 x", L, 6},
        {"\\w", "name", L | PATTERN_AFTER_WORD, -1},
        {"\\z", "42abc", L, 5},
        {"\\z", "abc", L, -1},
        // escapes
        {"\\*\\?", "*?", L, 2},
        {"\\t\\x41", "\tA", L, 2},
        {"a\\\\b", "a\\b", L, 3},
        // UTF-8: counted in text bytes; case folding only for U+0000 to U+00FF
        {"?x", "\xc3\xa4x", L, 3},
        {"\xe2\x82\xac", "\xe2\x82\xac", L | PATTERN_IGNORE_CASE, 3},
        // the result forms of the flags
        {"foo", "foo", 0, 0},            // full match
        {"foo", "foox", 0, 1},
        {"foo", "bar", PATTERN_LENGTH, 0},
        {"x.*", "x", PATTERN_DROP_DOT_STAR | L, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.expected, Match(c.pattern, c.text, c.flags)) << c.pattern << " on " << c.text;
}

TEST_F(Pattern, MalformedPatternsAreReportedAndMatchNothing)
{
    struct Case {
        const char *pattern;
        PatternError error;
    } cases[] = {
        {"\\[abc", PATTERN_OPEN_SET}, {"x\\<ab\\>", PATTERN_OPEN_SET}, {"\\|a", PATTERN_OPEN_SET},
        {"\\#zz#", PATTERN_NO_MASK},  {"ab\\", PATTERN_LONE_ESCAPE},   {"\\[]", PATTERN_OK},
    };
    for (const Case &c : cases) {
        SearchPattern pattern;
        EXPECT_EQ(c.error == PATTERN_OK, pattern.Compile(c.pattern, (int)strlen(c.pattern))) << c.pattern;
        EXPECT_EQ(c.error, pattern.Error()) << c.pattern;
        EXPECT_EQ(-1, Match(c.pattern, "abc", L)) << c.pattern;
    }
}

TEST_F(Pattern, ManyStarsOnALongTextEndInTime)
{
    // Without remembering failed states this pattern tries every way of
    // splitting the text among its stars.
    const std::string text(20000, 'a');
    const std::string pattern = "a*a*a*a*a*a*a*a*b";
    EXPECT_EQ(-1, Match(pattern.c_str(), text.c_str(), L));
    EXPECT_EQ(20001, Match(pattern.c_str(), (text + "b").c_str(), L));
}

} // namespace
