// Renaming by wildcard pattern: derived patterns, new names, substitutions
// and output sizes.
#include "TextLib/RenamePattern.h"

#include "tests/TextLib/CanaryBuffer.h"
#include "tests/TextLib/WideText.h"
#include "tests/TextLib/AllocFailure.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>

namespace {

struct Rename {
    const char *pattern, *name;
    unsigned flags;
    const char *result; // null: the call fails
};

// Both twins give the same new name.
void ExpectRenames(const Rename *cases, size_t count)
{
    for (size_t i = 0; i < count; i++) {
        const Rename &c = cases[i];
        char out[260];
        wchar_t outW[260];
        // A successful call returns the length without the terminator, a failed one -1.
        int expected = c.result ? (int)strlen(c.result) : -1;
        // The same length serves the wide call, as the names in these tables are plain ASCII and
        // widen to one unit per character.
        int length = (int)strlen(c.name);
        EXPECT_EQ(expected, Ren_ApplyPatternA(c.pattern, length, c.name, out, 260, c.flags))
            << "'" << c.pattern << "' on '" << c.name << "' flags " << c.flags;
        // A failed call must leave an empty string, so nothing of a half-built name remains.
        EXPECT_STREQ(c.result ? c.result : "", out) << "'" << c.pattern << "' on '" << c.name << "'";
        std::wstring pattern = Widen(c.pattern), name = Widen(c.name);
        EXPECT_EQ(expected, Ren_ApplyPatternW(pattern.c_str(), length, name.c_str(), outW, 260,
                                              c.flags))
            << "wide '" << c.pattern << "' on '" << c.name << "'";
        EXPECT_EQ(Widen(c.result ? c.result : ""), std::wstring(outW))
            << "wide '" << c.pattern << "' on '" << c.name << "'";
    }
}

} // namespace

// Literals become stars, the old text of a substitution is copied and its new text left out.
// Without REN_DERIVE_STAR_EACH no second star follows the first, even past a dot or question mark:
// *.bak gives "*." and a?c gives "*?". Old text that does not end in a star lets one be written
// again, so x|a|b|y gives *a*.
TEST(RenamePattern, DerivedPatterns)
{
    struct Case {
        const char *pattern;
        unsigned flags;
        const char *derived;
    } cases[] = {
        {"x*y", 0, "*"},
        {"*.bak", 0, "*."},
        {"x*y", REN_DERIVE_STAR_EACH, "***"},
        {"*.bak", REN_DERIVE_STAR_EACH, "*.***"},
        {"*.bak", REN_DERIVE_PLAIN_DOTS | REN_DERIVE_STAR_EACH, "*****"},
        {"a?c", 0, "*?"},
        {"x|a|b|y", 0, "*a*"},
        {"x|a|b|y", REN_DERIVE_LITERAL, "xay"},
        {"x|a*|b|y", 0, "*a*"},
        {"x|a**|b|y", REN_DERIVE_STAR_EACH, "*a***"},
        {"x|a|b", 0, "*"},
        {"", 0, ""},
    };
    for (const auto &c : cases) {
        char out[32];
        // The result counts characters without the terminator, the same for both twins.
        EXPECT_EQ((int)strlen(c.derived), Ren_DerivePatternA(c.pattern, out, 32, c.flags))
            << c.pattern;
        EXPECT_STREQ(c.derived, out) << c.pattern;
        wchar_t outW[32];
        EXPECT_EQ((int)strlen(c.derived),
                  Ren_DerivePatternW(Widen(c.pattern).c_str(), outW, 32, c.flags));
        EXPECT_EQ(Widen(c.derived), std::wstring(outW)) << c.pattern;
    }
}

TEST(RenamePattern, DerivedPatternIsCutToTheOutput)
{
    CanaryBuffer<char> out;
    // Four units hold three characters and the terminator, so a literal pattern is simply cut
    // short.
    EXPECT_EQ(3, Ren_DerivePatternA("abcdef", out.units, 4, REN_DERIVE_LITERAL));
    EXPECT_STREQ("abc", out.units);
    EXPECT_TRUE(out.Intact(4));
    // Old is written whole or not at all.
    CanaryBuffer<char> cut;
    // After the star only one more character fits before the terminator. The three characters of
    // abc do not, so none of them is written.
    EXPECT_EQ(1, Ren_DerivePatternA("x|abc|d|", cut.units, 3, 0));
    EXPECT_STREQ("*", cut.units);
    EXPECT_TRUE(cut.Intact(3));
    CanaryBuffer<char> tiny;
    // One unit has room for the terminator alone.
    EXPECT_EQ(0, Ren_DerivePatternA("abc", tiny.units, 1, 0));
    EXPECT_EQ(0, tiny.units[0]);
    EXPECT_TRUE(tiny.Intact(1));
    // With a size of 0 the result is still 0, so a caller cannot tell this from an empty derived
    // pattern.
    EXPECT_EQ(0, Ren_DerivePatternA("abc", tiny.units, 0, 0));
}

// Dots are normally matched from the right: *.bak on a.b.c replaces only c, while *.tar.gz uses up
// both dots and leaves a. With REN_PLAIN_DOTS a dot is an ordinary character, so the star takes
// all of file.txt. REN_MATCH_FIRST refuses names that do not already fit the pattern.
TEST(RenamePattern, NewNames)
{
    const Rename cases[] = {
        {"*.bak", "file.txt", 0, "file.bak"},
        {"*.bak", "file", 0, "file.bak"},
        {"*.bak", "a.b.c", 0, "a.b.bak"},
        {"*.bak", "file.txt", REN_PLAIN_DOTS, "file.txt.bak"},
        {"*.bak", "file.txt", REN_MATCH_FIRST, nullptr},
        {"*.bak", "file.bak", REN_MATCH_FIRST, "file.bak"},
        {"*.BAK", "file.bak", REN_MATCH_FIRST, nullptr},
        {"*.BAK", "file.bak", REN_MATCH_FIRST | REN_NO_CASE, "file.BAK"},
        {"*.*", "file.txt", 0, "file.txt"},
        {"*.tar.gz", "a.b.c", 0, "a.tar.gz"},
        {"*_old.*", "name.txt", 0, "name_old.txt"},
        {"*x", "file.txt", 0, "file.txtx"},
        {"x*", "file.txt", 0, "x"},
        {"new*", "name.txt", 0, "new"},
        {"ab*.*", "xy.txt", 0, "ab.txt"},
        {"???.txt", "file.txt", 0, "fil.txt"},
        {"???.txt", "ab.txt", 0, nullptr},
        {"???", "a.b", REN_PLAIN_DOTS, "a.b"},
        {"*.?", "a.txt", 0, "a.t"},
        {"*.??", "a.t", 0, nullptr},
        {"?*.txt", "abc.doc", 0, "abc.txt"},
        {"a?c", "xyz", 0, "azc"},
        {"??", "x", 0, nullptr},
        {"?.*", "ab.txt", 0, "a.txt"},
        {"*.*", "noext", 0, "noext"},
        {"*.bak", ".hidden", 0, ".bak"},
        {"*1*", "ab", 0, "ab1"},
        {"*", "abc", 0, "abc"},
        {"", "abc", 0, ""},
        {"*.", "file.txt", 0, "file"},
    };
    ExpectRenames(cases, sizeof cases / sizeof cases[0]);
}

TEST(RenamePattern, Substitutions)
{
    // A substitution is written as bar, old text, bar, new text, bar. Old text may hold a star,
    // which reaches far: *|b*c|X|* turns abcabc into aX, because b*c covers bcabc and not just the
    // first bc. Old text that is not found, or a missing closing bar, makes the call fail.
    const Rename cases[] = {
        {"|file|data|*", "file.txt", 0, "data.txt"},
        {"*|txt|doc|", "file.txt", 0, "file.doc"},
        {"|fi|FO|*", "file.txt", 0, "FOle.txt"},
        {"|f*e|X|*", "file.txt", 0, "X.txt"},
        {"*|A|B|", "aaa", 0, nullptr},
        {"*|A|B|", "aaa", REN_NO_CASE, "aaB"},
        {"|a*|X|*", "abcabc", 0, "X"},
        {"*|b*c|X|*", "abcabc", 0, "aX"},
        {"|f*|X|", "file.txt", 0, "X"},
        {"|x|y|*", "file.txt", 0, nullptr},
        {"|file|data*", "file.txt", 0, nullptr},
        {"|file", "file.txt", 0, nullptr},
    };
    ExpectRenames(cases, sizeof cases / sizeof cases[0]);
}

// Unlike a derived pattern, a new name that does not fit is refused, since a shortened name would
// be a different file. The name file.bak has 8 characters and needs a size of 9.
TEST(RenamePattern, NewNameIsNeverCut)
{
    struct Case {
        const char *pattern, *name;
        int size, result;
    } cases[] = {
        {"*.bak", "file.txt", 8, -1},
        {"*.bak", "file.txt", 9, 8},
        // An output of one unit holds only an empty new name.
        {"**", "file.txt", 1, -1},
        {"*", "abc", 1, -1},
        {"*", "abc", 2, -1},
        {"*", "", 1, 0},
        {"", "file.txt", 1, 0},
        {"a", "file.txt", 1, -1},
        {"*", "abc", 3, -1},
        {"|abc|xyz|", "abc", 3, -1},
        {"|abc|xyz|", "abc", 4, 3},
    };
    for (const Case &c : cases) {
        // The buffer starts with text in it, so an empty string after a failure must have been
        // written by the call.
        CanaryBuffer<char> out("old");
        EXPECT_EQ(c.result, Ren_ApplyPatternA(c.pattern, (int)strlen(c.name), c.name, out.units,
                                              c.size, 0))
            << c.pattern << " size " << c.size;
        if (c.result < 0) {
            EXPECT_STREQ("", out.units) << c.pattern << " size " << c.size;
        }
        EXPECT_TRUE(out.Intact(c.size)) << c.pattern << " size " << c.size;
    }
    CanaryBuffer<char> untouched("old");
    // With a size of 0 there is no room even for a terminator, so the call fails and leaves the
    // buffer as it was.
    EXPECT_EQ(-1, Ren_ApplyPatternA("*", 3, "abc", untouched.units, 0, 0));
    EXPECT_STREQ("old", untouched.units);
}

TEST(RenamePattern, LongPatternsDeriveOnTheHeap)
{
    // The pattern has 304 characters and keeps the same length when derived, and so has the new
    // name. The output of 400 is large enough, so only the derived pattern's storage is at stake.
    std::string pattern(300, '?'), name(300, 'n');
    pattern += ".txt";
    name += ".doc";
    char out[400];
    EXPECT_EQ(304, Ren_ApplyPatternA(pattern.c_str(), (int)name.size(), name.c_str(), out, 400, 0));
    EXPECT_EQ(std::string(300, 'n') + ".txt", out);

    // Declared outside the block so that the assertions run after the failure object is gone.
    // Their own allocations are then not affected.
    int result;
    {
        CAllocFailure outOfMemory(300);
        result = Ren_ApplyPatternA(pattern.c_str(), (int)name.size(), name.c_str(), out, 400, 0);
    }
    EXPECT_EQ(-1, result);
    // The buffer still held the name from the successful call, so the failed one must have cleared
    // it.
    EXPECT_STREQ("", out);
}
