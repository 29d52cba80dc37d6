/*
 * Checks case changing and four kinds of string comparison: natural order with digit runs, the
 * same without case, path order, and wide against narrow text. Case changing and natural order run
 * through tables of inputs and expected results, with natural order reduced to signs and tried
 * both ways round. A further test takes random texts and checks over all triples that natural
 * order can be used for sorting. The wide and narrow comparison is also held to exact differences.
 */
#include "TextLib/StrCompare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// The buffer is filled with '#' including the place for the terminator, so finding a zero there
// shows that the function wrote it. The conversion keeps the length, and the resize drops the
// terminator again.
std::string ChangeCase(const std::string &text, unsigned flags)
{
    std::string out(text.size() + 1, '#');
    Str_ChangeCaseA(&out[0], text.c_str(), flags);
    EXPECT_EQ(out[text.size()], '\0');
    out.resize(text.size());
    return out;
}

TEST(ChangeCase, FlagCombinations)
{
    struct Case {
        const char *source;
        unsigned flags;
        const char *expected;
    };
    // Under 0xA200 a name with a small letter stays as it is, as ReadMe.txt does. In MY
    // FILE.TAR.GZ the part after the last dot is lowered, while Tar keeps its capital. Adding
    // 0x2000 to 0x1 turns STRAßE into STRASE: one character replaces one, so the length stays the
    // same.
    const Case cases[] = {
        // How the folder listing shows names written all in capitals.
        {"README.TXT", 0xA200, "Readme.txt"},
        {"ReadMe.txt", 0xA200, "ReadMe.txt"},
        {"ÄRGER.DOC", 0xA200, "Ärger.doc"},
        {"MY FILE.TAR.GZ", 0xA200, "My File.Tar.gz"},
        {"2024-REPORT", 0xA200, "2024-Report"},
        // The multiplication sign stays what it is.
        {"A×B.TXT", 0xA200, "A×b.txt"},
        {"a×b", 0x2001, "A×B"},
        {"A÷B", 0x2002, "a÷b"},
        {"straße", 0x2001, "STRASE"},
        {"straße", 0x1, "STRAßE"},
        {"ÄPFEL und Birnen", 0x2, "Äpfel und birnen"},
        {"ÄPFEL und Birnen", 0x2002, "äpfel und birnen"},
        {"hello wORLD", 0x0, "Hello World"},
        {"hello wORLD", 0x1000, "hello world"},
        {"c:\\program files\\ABC", 0x4400, "C:\\Program Files\\ABC"},
        {"c:\\program files\\ABC", 0x4000, "c:\\program files\\ABC"},
        {"ABC def GHI", 0x8800, "Abc def Ghi"},
        // Under 0xC000 what has been seen is not reset between segments.
        {"abc DEF ghi", 0xC800, "Abc DEF ghi"},
        {"abc", 0xC000, "Abc"},
        {"aBc", 0xC000, "aBc"},
        {"123", 0xC000, "123"},
        {"x.Y", 0x200 | 0x1000, "x.y"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ChangeCase(c.source, c.flags), c.expected)
            << c.source << " 0x" << std::hex << c.flags;

    char inPlace[] = "README.TXT";
    // Source and destination are the same buffer, which works because each character is replaced
    // by exactly one.
    Str_ChangeCaseA(inPlace, inPlace, 0xA200);
    EXPECT_STREQ(inPlace, "Readme.txt");

    wchar_t wide[] = L"\x20AC" L"ABC.DEF";
    Str_ChangeCaseW(wide, wide, 0xA200);
    EXPECT_EQ(std::wstring(wide), L"\x20AC" L"Abc.def");
}

// Only the sign of a comparison is fixed, not its size, so results are reduced to -1, 0 or 1
// before they are compared.
int Sign(int v) { return (v > 0) - (v < 0); }

TEST(NaturalCompare, OrdersDigitRunsByValue)
{
    struct Case {
        const char *a, *b;
        int sign;
    };
    // Equal values are told apart by their length, with more digits first: file010 comes before
    // file10 and x00 before x0. A separator sorts before a dot and a dot before an underscore, and
    // both separators are equal. An accented letter equals its plain form.
    const Case cases[] = {
        {"file9", "file10", -1},
        {"file010", "file10", -1},
        {"file10", "file010", 1},
        {"file10", "file10", 0},
        {"café", "cafe", 0},
        {"a/b", "a.b", -1},
        {"a.b", "a_b", -1},
        {"a\\b", "a/b", 0},
        {"abc", "ab", 1},
        {"ab", "abc", -1},
        {"Zebra", "apple", -1},
        // Runs beyond 32 bits, and the same values with other digits.
        {"log20231214123045", "log20231214123046", -1},
        {"log99999999999999999999", "log100000000000000000000", -1},
        {"4294967296", "1", 1},
        // A digit run is decimal: no prefixes.
        {"x0d9", "x1", -1},
        {"x0x10", "x0x9", 1},
        {"x00", "x0", -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Sign(Str_CompareNaturalA(c.a, c.b)), c.sign) << c.a << " / " << c.b;
        // The swapped call must give the opposite sign, or a sort would depend on the order of its
        // input.
        EXPECT_EQ(Sign(Str_CompareNaturalA(c.b, c.a)), -c.sign) << c.b << " / " << c.a;
    }
    EXPECT_LT(Str_CompareNaturalNoCaseA("FILE2", "file10"), 0);
    EXPECT_EQ(Str_CompareNaturalNoCaseA("ÄRGER", "ärger"), 0);
    EXPECT_EQ(Str_CompareNaturalNoCaseA("ÄRGER", "arger"), 0);
    // In Latin-1 these two signs are 0x20 apart, just like a capital and its small letter, but
    // they are no case pair.
    EXPECT_NE(Str_CompareNaturalNoCaseA("a×b", "a÷b"), 0);
    // The capital F differs from f at the first character, so the digit runs are never weighed.
    EXPECT_GT(Str_CompareNaturalA("file2", "FILE10"), 0);

    // Counted: steps count characters and digit runs alike.
    EXPECT_EQ(Str_CompareNaturalNA("abcX", "abcY", 3), 0);
    EXPECT_LT(Str_CompareNaturalNA("abcX", "abcY", 4), 0);
    // The first step is the a and the second the whole run 12, so X and Y are not reached. The
    // third step below reaches them.
    EXPECT_EQ(Str_CompareNaturalNA("a12X", "a12Y", 2), 0);
    EXPECT_LT(Str_CompareNaturalNA("a12X", "a12Y", 3), 0);
    EXPECT_EQ(Str_CompareNaturalNoCaseNA("ABx", "aby", 2), 0);

    EXPECT_LT(Str_CompareNaturalW(L"file9", L"file10"), 0);
    EXPECT_EQ(Str_CompareNaturalW(L"caf\xE9", L"cafe"), 0);
    EXPECT_LT(Str_CompareNaturalNoCaseW(L"FILE2", L"file10"), 0);
    // The euro sign is 0x20AC and sorts above 0xFF, so wide units are not cut to a byte.
    EXPECT_GT(Str_CompareNaturalW(L"a\x20AC", L"a\xFF"), 0);
    EXPECT_LT(Str_CompareNaturalNW(L"x1", L"x2", 2), 0);
    EXPECT_EQ(Str_CompareNaturalNoCaseNW(L"X1a", L"x1b", 2), 0);
}

// Sorting needs a strict weak ordering: consistent signs, transitive order
// and transitive equivalence, checked over all triples of a random set.
TEST(NaturalCompare, IsAStrictWeakOrdering)
{
    // The pieces mix digit runs of equal value, characters that compare equal and ones that sort
    // specially, so that ties are frequent.
    const std::vector<std::string> pieces = {"0", "00", "1", "9", "10", "007", "12345678901234",
                                             "a", "A", "é", "e", "_", " ", ".", "/", "\\",
                                             "!", "×", "÷", "x"};
    std::mt19937 random(20261214);
    // Zero runs of different lengths followed by characters that are equal
    // only after mapping: a tie-break on the raw bytes would order these
    // inconsistently.
    std::vector<std::string> texts = {"", "0_", "0 ", "00", "x0_1", "x00 "};
    // With the six fixed texts this makes 76, or 438,976 triples for each mode.
    for (int i = 0; i < 70; ++i) {
        std::string text;
        const int count = 1 + int(random() % 4);
        for (int k = 0; k < count; ++k)
            text += pieces[random() % pieces.size()];
        texts.push_back(text);
    }
    for (bool noCase : {false, true}) {
        auto cmp = [&](const std::string &a, const std::string &b) {
            return Sign(noCase ? Str_CompareNaturalNoCaseA(a.c_str(), b.c_str())
                               : Str_CompareNaturalA(a.c_str(), b.c_str()));
        };
        for (const std::string &a : texts) {
            ASSERT_EQ(cmp(a, a), 0) << a;
            for (const std::string &b : texts) {
                const int ab = cmp(a, b);
                // The assertions here stop at the first failure, which keeps one broken rule from
                // being reported for thousands of triples.
                ASSERT_EQ(ab, -cmp(b, a)) << a << " / " << b;
                for (const std::string &c : texts) {
                    const int bc = cmp(b, c);
                    // Covers chains with equal members as well: a not above b and b not above c
                    // must put a not above c.
                    if (ab <= 0 && bc <= 0) {
                        ASSERT_LE(cmp(a, c), 0) << a << " / " << b << " / " << c;
                    }
                    // Without this, std::sort could be given groups of equals that contradict each
                    // other, which makes its behaviour undefined.
                    if (ab == 0 && bc == 0) {
                        ASSERT_EQ(cmp(a, c), 0) << a << " / " << b << " / " << c;
                    }
                }
            }
        }
        std::vector<std::string> sorted = texts;
        std::sort(sorted.begin(), sorted.end(),
                  [&](const std::string &a, const std::string &b) { return cmp(a, b) < 0; });
        for (size_t i = 1; i < sorted.size(); ++i)
            EXPECT_LE(cmp(sorted[i - 1], sorted[i]), 0);
    }
}

TEST(PathCompare, SeparatorsEqualAndDotLow)
{
    // The count of 5 reaches the terminator of the four-character paths, where the comparison
    // ends.
    EXPECT_EQ(Path_CompareSimpleNoCaseNA("C:\\A", "c:/a", 5), 0);
    EXPECT_NE(Path_CompareSimpleNA("C:\\A", "c:/a", 5), 0);
    EXPECT_EQ(Path_CompareSimpleNA("C:\\A", "C:/A", 5), 0);
    EXPECT_LT(Path_CompareSimpleNA("a\\b", "a.b", 4), 0);
    // In ASCII the hyphen, 0x2D, comes before the dot, 0x2E. The order here is reversed, since a
    // dot ranks just above the separators.
    EXPECT_LT(Path_CompareSimpleNA("a.b", "a-b", 4), 0);
    // The end of the text ranks below even a separator, so a folder comes before the same path
    // with a trailing one.
    EXPECT_LT(Path_CompareSimpleNA("a", "a\\", 3), 0);
    EXPECT_GT(Path_CompareSimpleNA("a\\", "a", 3), 0);
    EXPECT_EQ(Path_CompareSimpleNA("abX", "abY", 2), 0);
    // Bytes compare as unsigned; as a signed char 0xE4 would be negative and sort before a.
    EXPECT_GT(Path_CompareSimpleNA("\xE4", "a", 1), 0);
    EXPECT_EQ(Path_CompareSimpleNoCaseNW(L"C:\\Dir", L"c:/DIR", 7), 0);
    EXPECT_LT(Path_CompareSimpleNW(L"a\\b", L"a.b", 4), 0);
}

TEST(WideNarrowCompare, UnitMinusByte)
{
    // The result is the difference of the first unequal pair, here 'B' minus 'C'.
    EXPECT_EQ(Str_CompareWideNarrowN(L"AB", "AC", 2), -1);
    EXPECT_EQ(Str_CompareWideNarrowN(L"AB", "AB", 5), 0);
    EXPECT_EQ(Str_CompareWideNarrowN(L"ABx", "ABy", 2), 0);
    EXPECT_EQ(Str_CompareWideNarrowN(L"\xE4", "\xE4", 1), 0);
    // The byte is widened by value and not through a code page. Read as signed, 0x80 would be
    // added instead of subtracted.
    EXPECT_EQ(Str_CompareWideNarrowN(L"\x20AC", "\x80", 1), 0x20AC - 0x80);
    // The wide text ends first, so its terminator, 0, is compared with B.
    EXPECT_EQ(Str_CompareWideNarrowN(L"A", "AB", 2), -'B');
    EXPECT_EQ(Str_CompareWideNarrowNoCaseN(L"Hello", "hELLO", 5), 0);
    // Ignoring case does not make this pair equal, unlike the ASCII letters in the line above.
    EXPECT_NE(Str_CompareWideNarrowNoCaseN(L"\xC4", "\xE4", 1), 0);
}

} // namespace
