// Extended pattern matching: the sequences, flags, backtracking and the time
// bound on adversarial patterns.
#include "TextLib/PatternMatch.h"

#include "tests/TextLib/WideText.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

// One match and its expected result. Without a measuring flag 0 means that the pattern fits the
// whole text and 1 that it does not. The measuring flags return the length of the matched start of
// the text instead; on failure PAT_MEASURE gives 0 and PAT_MEASURE_FAIL gives -1.
struct Case {
    const char *pattern, *text;
    unsigned flags;
    int result;
};

// Passes explicit lengths, so the end of pattern and text comes from the string sizes and not from
// a terminator.
int Match(const std::string &pattern, const std::string &text, unsigned flags)
{
    return Pat_MatchA(pattern.data(), (int)pattern.size(), text.data(), (int)text.size(), flags);
}

int MatchW(const std::string &pattern, const std::string &text, unsigned flags)
{
    std::wstring widePattern = Widen(pattern), wideText = Widen(text);
    return Pat_MatchW(widePattern.data(), (int)widePattern.size(), wideText.data(),
                      (int)wideText.size(), flags);
}

// Both twins agree on every case of the table.
void ExpectCases(const Case *cases, size_t count)
{
    for (size_t i = 0; i < count; i++) {
        const Case &c = cases[i];
        EXPECT_EQ(c.result, Match(c.pattern, c.text, c.flags))
            << "'" << c.pattern << "' on '" << c.text << "' flags " << c.flags;
        EXPECT_EQ(c.result, MatchW(c.pattern, c.text, c.flags))
            << "wide '" << c.pattern << "' on '" << c.text << "' flags " << c.flags;
    }
}

// Times one match and checks its result as well, so that a fast but wrong answer also fails the
// test.
double MillisecondsFor(const std::string &pattern, const std::string &text, unsigned flags,
                       int expected)
{
    LARGE_INTEGER start, end, frequency;
    QueryPerformanceCounter(&start);
    EXPECT_EQ(expected, Match(pattern, text, flags)) << pattern;
    QueryPerformanceCounter(&end);
    QueryPerformanceFrequency(&frequency);
    // The tick difference becomes a double before the division, which keeps fractions: 25000 ticks
    // at 10000000 per second are 2.5 ms.
    return double(end.QuadPart - start.QuadPart) * 1e3 / double(frequency.QuadPart);
}

} // namespace

TEST(PatternMatch, WildcardsAndLiterals)
{
    // Measuring stops at the first fit, so "*b" on "abcb" gives 2, while a star at the end of the
    // pattern takes all that remains. Because PAT_MEASURE returns 0 for a failure as well as for
    // an empty match, "ab" on "xbc" is tested with both measuring flags.
    const Case cases[] = {
        {"", "", 0, 0},
        {"", "x", 0, 1},
        {"", "abc", PAT_MEASURE, 0},
        {"abc", "abc", 0, 0},
        {"abc", "ABC", 0, 1},
        {"abc", "ABC", PAT_NO_CASE, 0},
        {"a?c", "axc", 0, 0},
        {"*", "", 0, 0},
        {"*?", "", 0, 1},
        {"**", "abc", PAT_MEASURE, 3},
        {"a*", "abc", PAT_MEASURE, 3},
        {"*a*b", "xaybab", 0, 0},
        {"*a*b", "axb ab", 0, 0},
        {"*a*b", "abax", 0, 1},
        {"*x*.c", "x.c.c", 0, 0},
        {"*.c", "main.c.bak", 0, 1},
        {"*b", "abcb", PAT_MEASURE, 2},
        {"ab", "abc", PAT_MEASURE, 2},
        {"ab", "xbc", PAT_MEASURE, 0},
        {"ab", "xbc", PAT_MEASURE_FAIL, -1},
        // A trailing dot-star is dropped with flag 2 only from three
        // characters on.
        {"abc.*", "abc", PAT_DROP_DOT_STAR, 0},
        {"abc.*", "abc.x", PAT_DROP_DOT_STAR, 1},
        {"abc.*", "abc.x", 0, 0},
        {".*", ".x", PAT_DROP_DOT_STAR, 0},
        {".*", "", PAT_DROP_DOT_STAR, 1},
        // Escaped wildcards are the characters themselves.
        {"a\\*", "a*", 0, 0},
        {"a\\*", "ab", 0, 1},
        {"\\?\\\\", "?\\", 0, 0},
    };
    ExpectCases(cases, sizeof cases / sizeof cases[0]);
}

TEST(PatternMatch, ClassesSetsAndSpans)
{
    // Square brackets take one character of a set, braces one outside it, round brackets an
    // optional one and angle brackets a run. The same forms exist for class masks: '#' for a run,
    // '&' for exactly one and '$' for an optional one. The run in "\\<ab>b" first takes all of
    // "abb" and gives back the last 'b'. On "b" alone it would have to give back its only
    // character, so the match fails. The start of the text counts as a blank for "\\_" unless
    // PAT_NOT_AT_START is set.
    const Case cases[] = {
        {"a\\.b", "a b", 0, 0},
        {"a\\.b", "ab", 0, 0},
        {"a\\.b", "a \t b", 0, 0},
        {"a\\+b", "a \r\n b", 0, 0},
        {"a\\+", "a", 0, 0},
        {"x\\_y", "xy", 0, 1},
        {"x\\_y", "x y", 0, 0},
        {"\\_y", "y", 0, 0},
        {"\\_y", "y", PAT_NOT_AT_START, 1},
        {"\\-x", "\r\nx", PAT_NOT_AT_START, 0},
        {"a\\-x", "ax", 0, 1},
        {"a\\[bc]d", "abd", 0, 0},
        {"a\\[bc]d", "acd", 0, 0},
        {"a\\[bc]d", "ad", 0, 1},
        {"a\\[BC]d", "abd", PAT_NO_CASE, 0},
        {"a\\(bc)d", "ad", 0, 0},
        {"a\\(bc)d", "abd", 0, 0},
        {"a\\{bc}d", "axd", 0, 0},
        {"a\\{bc}d", "abd", 0, 1},
        {"a\\{bc}", "a", 0, 1},
        {"\\<ab>c", "abbac", 0, 0},
        {"\\<ab>b", "abb", 0, 0},
        // A span keeps at least one character of what it took.
        {"\\<ab>b", "b", 0, 1},
        {"\\[\\]x]", "]", 0, 0},
        {"\\[\\]x]", "x", 0, 0},
        {"\\[\\t]", "\t", 0, 0},
        {"x\\#1#", "x", 0, 0},
        {"x\\#1#", "x123", 0, 0},
        {"x\\#1#", "x12a", 0, 1},
        {"x\\#1", "x12", 0, 0},
        {"x\\#6#y", "xAbCy", 0, 0},
        {"x\\&1&", "x1", 0, 0},
        {"x\\&1&", "x", 0, 1},
        {"x\\&1&", "x12", 0, 1},
        {"x\\$1$y", "xy", 0, 0},
        {"x\\$1$y", "x5y", 0, 0},
        {"\\h\\h", "aF", 0, 0},
        {"\\h", "g", 0, 1},
        {"\\m\\o\\p", "_a9", 0, 0},
        {"\\m", "1", 0, 1},
        {"\\p", "a", 0, 1},
        {"a\\tb", "a\tb", 0, 0},
        {"a\\tb", "ab", 0, 1},
        {"a\\x41", "aA", 0, 0},
        {"a\\101", "aA", 0, 0},
        {"a\\Q", "aq", PAT_NO_CASE, 0},
        {"a\\Q", "aq", 0, 1},
        {"a\\;b", "a;b", 0, 0},
    };
    ExpectCases(cases, sizeof cases / sizeof cases[0]);
}

TEST(PatternMatch, AnchorsWordsAndLineEnds)
{
    // In "*ab\\f" on "abab ab" the first "ab" is followed by a letter, so the star moves on and
    // the measured length is 4. PAT_AFTER_WORD says that a word character precedes the text, which
    // keeps "\\w" from starting in the middle of a word. The run taken by "\\z" is not given back,
    // hence "\\zq" fails on "1aq".
    const Case cases[] = {
        {"\\aab", "ab", 0, 0},
        {"\\aab", "ab", PAT_NOT_AT_START, 1},
        {"abc\\e", "abc", 0, 0},
        {"abc\\e", "abcd", 0, 1},
        {"abc\\e", "abcd", PAT_MEASURE_FAIL, -1},
        {"ab\\f", "ab", 0, 0},
        {"ab\\f", "abc", PAT_MEASURE_FAIL, -1},
        {"ab\\f", "ab c", PAT_MEASURE, 2},
        {"*ab\\f", "xab cab", 0, 0},
        {"*ab\\f", "abab ab", PAT_MEASURE, 4},
        {"a \\gb", "a b", 0, 0},
        {"a\\gb", "ab", 0, 1},
        {"\\wfoo", "foo", PAT_AFTER_WORD, 1},
        {"\\w", "foo", PAT_AFTER_WORD, 1},
        {"\\w", "foo", 0, 0},
        {"\\w.\\w", "ab.cd", 0, 0},
        {"\\z", "1ab", 0, 0},
        {"\\z", "a1", 0, 1},
        {"\\zq", "1aq", 0, 1},
        {"\\qx", "\r\nx", 0, 0},
        {"\\qx", "ax", 0, 0},
        {"\\qx", "\nx", 0, 0},
        {"\\qx", "\tx", 0, 1},
        // Bytes from 0x80 up are characters like any other.
        {"\\q", "\xE4", 0, 0},
        // Only CR LF is a two-character line end.
        {"\\q", "a\n", 0, 1},
        {"\\w", "\xE4\xDF", 0, 0},
    };
    ExpectCases(cases, sizeof cases / sizeof cases[0]);
}

TEST(PatternMatch, SkipRunsAndBacktracking)
{
    // The skip "\\|;|" runs up to the ';' without taking it, or to the end if there is none, and
    // may stop earlier but never cross it. For "*a\\p" on "a1a2" the first fit leaves "a2" over,
    // so the star must be tried again; when measuring, that first fit is the answer, 2. A span
    // that finds nothing is allowed, which is why two spans match the single 'a' of "ab".
    const Case cases[] = {
        {"\\|;|x", "ab;x", 0, 1},
        {"\\|;|x", "abx", 0, 0},
        {"\\|;|", "ab;x", PAT_MEASURE, 2},
        {"\\|;|;x", "ab;x", 0, 0},
        {"\\|;|", "abc", 0, 0},
        // The whole text is matched wherever the rest of the pattern fits,
        // not only at its first fit.
        {"*a\\p", "a1a2", 0, 0},
        {"*a\\p", "a1a2", PAT_MEASURE, 2},
        {"*a\\.b", "a xa  b", 0, 0},
        {"\\#1#1", "1231", 0, 0},
        {"\\.\\.x", "  x", 0, 0},
        {"\\<a>\\<a>b", "aaab", 0, 0},
        {"\\<a>\\<a>b", "ab", 0, 0},
    };
    ExpectCases(cases, sizeof cases / sizeof cases[0]);
}

TEST(PatternMatch, UnterminatedSequencesAreText)
{
    // A sequence without its closing character loses its meaning, and the backslash becomes an
    // ordinary character: "a\\(b" measures 4. An escaped bracket does not close a set. A hex
    // escape is different, since one digit is enough for it.
    const Case cases[] = {
        {"ab\\", "ab\\", 0, 0},
        {"ab\\", "ab", 0, 1},
        {"a\\[bc", "a\\[bc", 0, 0},
        {"a\\[bc", "ab", 0, 1},
        {"a\\[bc", "A\\[BC", PAT_NO_CASE, 0},
        {"a\\(b", "a\\(b", PAT_MEASURE, 4},
        {"\\|x", "\\|x", 0, 0},
        {"\\[\\]", "\\[\\]", 0, 0},
        {"a\\x4", "a\x04", 0, 0},
    };
    ExpectCases(cases, sizeof cases / sizeof cases[0]);
}

TEST(PatternMatch, WideUnitsAbove255)
{
    // The pattern lengths are counted by hand in units after escaping and must change with the
    // literals; "a\\#40000000#z" has 13. The low byte of U+20AC is 0xAC, so the last pattern shows
    // that excluding 0xAC does not exclude the wide character.
    const wchar_t text[] = L"a\x20ACz";
    EXPECT_EQ(0, Pat_MatchW(L"a?z", 3, text, 3, 0));
    EXPECT_EQ(0, Pat_MatchW(L"a\\#40000000#z", 13, text, 3, 0)); // CC_OTHER
    EXPECT_EQ(1, Pat_MatchW(L"a\\wz", 4, text, 3, 0));
    EXPECT_EQ(0, Pat_MatchW(L"a\\[\x20AC]z", 6, text, 3, 0));
    EXPECT_EQ(0, Pat_MatchW(L"a\\{\xAC}z", 6, text, 3, 0));
}

TEST(PatternMatch, AdversarialPatternsFinishQuickly)
{
    // Most patterns end in a letter that this text lacks, so a plain search would have to try
    // every split before failing. Four '*a' alone can be placed in about 4 * 10^14 ways.
    const std::string as(10000, 'a');
    struct Timed {
        std::string pattern, text;
        int result;
    } cases[] = {
        {std::string(30, '*'), as, 0},
        {std::string(30, '*') + "b", as, 1},
        {"*a*a*a*a*b", as, 1},
        {"*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b", as, 1},
        {"*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a", as, 0},
        {"*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?b", as, 1},
        {"\\<a>\\<a>\\<a>\\<a>\\<a>\\<a>\\<a>\\<a>\\<a>\\<a>b", as, 1},
        {"\\#4#\\#4#\\#4#\\#4#\\#4#\\#4#\\#4#\\#4#\\#4#\\#4#b", as, 1},
        {"*\\|b|*\\|b|*\\|b|*\\|b|*\\|b|c", as, 1},
        {"*a\\.*a\\.*a\\.*a\\.*a\\.*b", as, 1},
    };
    // Tried in every way, each would not end in years; the bound only has to
    // tell that apart on a busy machine (PatternMatchBench gives the figures).
    for (const Timed &c : cases)
        EXPECT_LT(MillisecondsFor(c.pattern, c.text, 0, c.result), double(qwtest::kEventWaitMs)) << c.pattern;
}

TEST(PatternMatch, TooManyNestedAlternativesDoNotMatch)
{
    // Each '*a' nests one alternative in the one before it.
    std::string pattern, text;
    // With every star empty the pattern would fit the text exactly, so only the depth limit can
    // turn the result into 1.
    for (int i = 0; i < PAT_MAX_DEPTH + 10; i++) {
        pattern += "*a";
        text += "a";
    }
    EXPECT_EQ(1, Match(pattern, text, 0));
    // An even length keeps whole '*a' pairs, 100 of them, and the stars absorb the surplus
    // letters. This relies on the built pattern having at least 200 characters, because resize
    // would otherwise append null characters.
    pattern.resize(200);
    EXPECT_EQ(0, Match(pattern, text, 0));
}
