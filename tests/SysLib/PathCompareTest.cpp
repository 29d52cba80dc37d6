// Path collation: signs of comparisons, consistency of the orders, and the
// extended comparison's preparation of paths.
#include "SysLib/PathCompare.h"
#include "tests/SysLib/PathTestText.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>


namespace {

// Runs pairs of paths through the comparison functions and checks the sign of the result, since
// the tables promise no magnitude. SignCase rows feed the 8-bit and UTF-16 forms, and several
// loops also swap the arguments to demand the opposite sign. Later tests add lengths, numbers
// compared by value, consistency over a whole list, and the extended form that prepares both paths
// first.
int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// The sign is the one expected for a against b and must be -1, 0 or 1, because it is compared with
// what Sign returns.
struct SignCase {
    const char *a, *b;
    int sign;
};

TEST(PathCompare, NoCaseOrder)
{
    // A separator ahead outranks the letters: z.txt sorts before a\b.txt, although z follows a,
    // because the shallower path comes first.
    const SignCase cases[] = {
        {"A\\b", "a\\B", 0},      {"a/b", "a\\b", 0},       {"a(1)", "a[1]", -1},
        {"a b", "a.b", 1},        {"a_b", "a-b", -1},       {"z.txt", "a\\b.txt", -1},
        {"a", "a\\b", -1},        {"a\\b", "a.x", 1},       {"a\\b", "a", 1},
        {"Arger", "\xC4rger", -1}, {"\xC4rger", "B", -1},    {"\xE4rger", "\xC4RGER", 0},
        // The first letter decides: accented A sorts after every plain A.
        {"\xC4rger", "Asche", 1},  {"file10", "file9", -1},  {"", "", 0},
        {"a:b", "a;b", -1},       {"a.", "a", 1},
    };
    for (const SignCase &c : cases) {
        EXPECT_EQ(Sign(Path_CompareNoCaseA(c.a, c.b)), c.sign) << c.a << " vs " << c.b;
        EXPECT_EQ(Sign(Path_CompareNoCaseA(c.b, c.a)), -c.sign) << c.b << " vs " << c.a;
        EXPECT_EQ(Sign(Path_CompareNoCaseW(Widen(c.a).c_str(), Widen(c.b).c_str())), c.sign) << c.a;
    }
    // The high byte holds the letter's code after folding, so 'A' weighs as 'a', 0x61. The low
    // byte separates variants: 0x6502 lies above 0x6500 but below 0x6600, which keeps an accented
    // e ahead of f.
    EXPECT_EQ(PathCollateNoCase['A'], 0x6100);
    EXPECT_EQ(PathCollateNoCase[0xE9], 0x6502);
    EXPECT_EQ(PathCollate[0xC9], 0x4502);
    EXPECT_EQ(PathCollate['7'], 0x3780);
    // The largest 8-bit weight leaves room for the wide rule: unit 0x100 weighs 0x10000, above
    // 0xFF00. Such a weight no longer fits in 16 bits.
    EXPECT_EQ(PathCollate[0xFF], 0xFF00);
}

TEST(PathCompare, CaseSensitiveOrderAndWideUnits)
{
    const SignCase cases[] = {
        {"A", "a", -1}, {"Z", "a", -1}, {"\xC4", "a", -1}, {"a\\B", "a\\b", -1}, {"x/y", "x\\y", 0},
    };
    for (const SignCase &c : cases) {
        EXPECT_EQ(Sign(Path_CompareA(c.a, c.b)), c.sign) << c.a << " vs " << c.b;
        EXPECT_EQ(Sign(Path_CompareW(Widen(c.a).c_str(), Widen(c.b).c_str())), c.sign) << c.a;
    }
    // Units of 256 and above weigh their code times 256: after 0xFF.
    EXPECT_GT(Path_CompareW(L"a\x0100", L"a\x00FF"), 0);
    EXPECT_GT(Path_CompareNoCaseW(L"\x0100\\x", L"\x0100y"), 0) << "the deeper path after";
}

TEST(PathCompare, CountedForms)
{
    // Both texts come first, then both lengths in the same order.
    EXPECT_LT(Path_CompareNoCaseNA("a", "a\\b", 1, 3), 0);
    EXPECT_LT(Path_CompareNaturalNoCaseNA("a", "a\\b", 1, 3), 0);
    EXPECT_EQ(Path_CompareNoCaseNA("abcX", "ABCY", 3, 3), 0) << "only the counted characters";
    EXPECT_LT(Path_CompareNA("ab", "abc", 2, 3), 0);
    // Five characters leave out the Q and seven cover all of a\b.txt, so only the second text has
    // a separator to find.
    EXPECT_LT(Path_CompareNA("z.txtQ", "a\\b.txt", 5, 7), 0) << "the length ends the look-ahead";
    EXPECT_EQ(Path_CompareNW(L"a\0b", L"a\0b", 3, 3), 0) << "a terminator inside is a character";
    EXPECT_LT(Path_CompareNW(L"a\0b", L"a\0c", 3, 3), 0);
    EXPECT_LT(Path_CompareNaturalNA("file9x", "file10", 5, 6), 0) << "numbers end at the length";
    EXPECT_LT(Path_CompareNaturalNW(L"f2", L"f10", 2, 3), 0);
}

TEST(PathCompare, NaturalOrder)
{
    // Equal values still need an order: file010 and file10 both hold 10, and the one with the
    // leading zero comes first. Depth outranks numbers, so x10 precedes x2\y. The last row fixes
    // that 0x80000000 does not rank above 2147483647.
    const SignCase cases[] = {
        {"file9", "file10", -1},   {"file010", "file10", -1}, {"file10", "file010", 1},
        {"f0x10", "f16", -1},      {"x10", "x2\\y", -1},      {"a2b3", "a2b10", -1},
        {"a02", "a2", -1},         {"File10", "file9", 1},    {"v1.10", "v1.9", 1},
        {"x2147483647", "x0x80000000", 1},
    };
    for (const SignCase &c : cases) {
        EXPECT_EQ(Sign(Path_CompareNaturalNoCaseA(c.a, c.b)), c.sign) << c.a << " vs " << c.b;
        EXPECT_EQ(Sign(Path_CompareNaturalNoCaseA(c.b, c.a)), -c.sign) << c.b << " vs " << c.a;
        // The lengths come from the 8-bit text, so Widen must yield one unit per byte for these
        // rows.
        EXPECT_EQ(Sign(Path_CompareNaturalNoCaseNW(Widen(c.a).c_str(), Widen(c.b).c_str(), int(strlen(c.a)),
                                                  int(strlen(c.b)))),
                  c.sign)
            << c.a;
    }
    EXPECT_LT(Path_CompareNaturalA("File10", "file9"), 0) << "with case, capitals first";
}

// Every pair of a list compares antisymmetrically and the sorted list is
// ordered pairwise: look-ahead and number handling must not make the order
// depend on which side is first.
TEST(PathCompare, OrdersAreConsistent)
{
    const std::vector<std::string> names = {
        "a",      "a\\b",    "a.x",   "a b",    "a_b",  "a-b",   "A\\B",   "a(1)",   "a[1]",
        "z.txt",  "a\\b.txt", "file9", "file10", "file010", "f0x10", "f16",   "x10",    "x2\\y",
        "\xC4rger", "Arger", "Asche", "a1b",    "a01b", "a\\1",  "a1\\b",  "x4000000000", "x2147483647",
    };
    typedef int (*Cmp)(const char *, const char *);
    for (Cmp cmp : {Cmp(Path_CompareNoCaseA), Cmp(Path_CompareA), Cmp(Path_CompareNaturalNoCaseA),
                    Cmp(Path_CompareNaturalA)}) {
        // A name is also paired with itself, which passes only when the result is 0.
        for (const std::string &a : names)
            for (const std::string &b : names)
                EXPECT_EQ(Sign(cmp(a.c_str(), b.c_str())), -Sign(cmp(b.c_str(), a.c_str()))) << a << " " << b;
        std::vector<std::string> sorted = names;
        std::sort(sorted.begin(), sorted.end(),
                  [cmp](const std::string &x, const std::string &y) { return cmp(x.c_str(), y.c_str()) < 0; });
        // Checking all later entries, not just neighbours, exposes an order that is not
        // transitive. Equality is allowed because a\b and A\B tie without case.
        for (size_t i = 0; i < sorted.size(); ++i)
            for (size_t j = i + 1; j < sorted.size(); ++j)
                EXPECT_LE(cmp(sorted[i].c_str(), sorted[j].c_str()), 0) << sorted[i] << " " << sorted[j];
    }
}

TEST(PathCompare, ExtendedPreparesThePaths)
{
    // Equality here needs the x\.. part resolved, the slash matched with the backslash and the
    // case ignored. The next two calls keep the paths and change only the last argument, and each
    // then finds a difference.
    EXPECT_EQ(Path_CompareExA("C:\\x\\..\\a.txt", "c:/A.TXT", 7), 0);
    EXPECT_NE(Path_CompareExA("C:\\x\\..\\a.txt", "c:/A.TXT", 4), 0);
    EXPECT_NE(Path_CompareExA("C:\\x\\..\\a.txt", "c:/A.TXT", 3), 0) << "with case";
    EXPECT_EQ(Path_CompareExA("x\\y\\..\\z", "X\\Z", 0x14), 0);
    EXPECT_NE(Path_CompareExA("x\\y\\..\\z", "X\\Z", 0x04), 0);
    EXPECT_LT(Path_CompareExA("d\\file9", "d\\file10", 0x0C), 0);
    EXPECT_GT(Path_CompareExW(L"d\\file9", L"d\\file10", 0x04), 0);
    // Paths too long for a full path are compared as written, so two
    // different ones never come out equal.
    std::string longA = "C:\\" + std::string(300, 'a') + "\\x", longB = "C:\\" + std::string(300, 'a') + "\\y";
    // Each path has 305 characters, more than MAX_PATH, and they differ only in the last one, so x
    // against y must decide.
    EXPECT_LT(Path_CompareExA(longA.c_str(), longB.c_str(), 0x17), 0);
}

} // namespace
