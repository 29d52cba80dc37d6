// Case-insensitive comparison, '?' comparison and case conversion, with and
// without installed case maps.
#include "TextLib/CaseMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// Reduces a result to -1, 0 or 1, so that comparisons which return differences can be checked
// against those which return only a sign.
int Sign(int value)
{
    return (value > 0) - (value < 0);
}

// Installs maps for the length of a test and removes them again.
class InstalledMaps {
public:
    InstalledMaps()
    {
        // Both maps start as identity, so a character without an entry of its own maps to itself.
        for (int c = 0; c < CASEMAP_SIZE; c++)
            m_upper[c] = m_lower[c] = (uint16_t)c;
        for (int c = 'a'; c <= 'z'; c++) {
            m_upper[c] = (uint16_t)(c - 0x20);
            m_lower[c - 0x20] = (uint16_t)c;
        }
        // Latin-1 letters and one Greek pair, as a national map would add.
        m_upper[0xE4] = 0xC4;
        m_lower[0xC4] = 0xE4;
        // This pair is entered in the upper map only; the lower map leaves both characters as they
        // are. They compare equal without case only if the comparison goes through the upper map.
        m_upper[0x3B1] = 0x391;
        CaseMapTables tables = {m_upper.data(), m_lower.data()};
        Str_SetCaseTables(&tables);
    }
    // The tables are global to the library, so they must be taken out before another test runs.
    // The destructor body runs before the vectors are destroyed, so the maps are removed while
    // their memory still exists.
    ~InstalledMaps() { Str_SetCaseTables(nullptr); }

private:
    // Sized through an explicit vector, because braces around the size alone would make a vector
    // with that one number as its element. These initializers run before the constructor body
    // indexes the maps.
    std::vector<uint16_t> m_upper = std::vector<uint16_t>(CASEMAP_SIZE);
    std::vector<uint16_t> m_lower = std::vector<uint16_t>(CASEMAP_SIZE);
};

} // namespace

TEST(CaseMap, NoCaseComparisonFoldsAsciiOnly)
{
    EXPECT_EQ(Str_CompareNoCaseA("Hello World", "hELLO wORLD"), 0);
    EXPECT_NE(Str_CompareNoCaseA("\xC4", "\xE4"), 0);
    // When one text runs out first, the shorter one sorts first.
    EXPECT_LT(Str_CompareNoCaseA("abc", "ABCD"), 0);
    EXPECT_GT(Str_CompareNoCaseA("b", "A"), 0);
    EXPECT_EQ(Str_CompareNoCaseW(L"Straße", L"STRAßE"), 0);
    EXPECT_EQ(Str_CompareNoCaseNA("abc", "xyz", 0), 0);
    EXPECT_EQ(Str_CompareNoCaseNA("abX", "ABy", 2), 0);
    EXPECT_EQ(Str_CompareCaseNA("abc", "abd", 3, false), -1);
    // The result is 1, not the difference 0xFF - 'c'. Read as a signed char, 0xFF would be -1 and
    // sort below 'c'.
    EXPECT_EQ(Str_CompareCaseNA("ab\xFF", "abc", 3, false), 1) << "bytes are unsigned";
    EXPECT_GT(Str_CompareCaseNA("ab\xFF", "ABc", 3, true), 0);
    EXPECT_EQ(Str_CompareCaseNW(L"ABC", L"abc", 3, true), 0);
    EXPECT_NE(Str_CompareCaseNW(L"ABC", L"abc", 3, false), 0);

    // Counted comparisons look past embedded NULs.
    EXPECT_NE(Str_CompareNoCaseNA("a\0b", "a\0c", 3), 0);
}

TEST(CaseMap, AllNoCaseComparisonsAgreeOnOrder)
{
    // Characters between 'Z' and 'a' must sort the same way in every
    // no-case comparison, or a list sorted by one is not found by another.
    const char *texts[] = {"_", "a", "Z", "[", "`", "{", "~", "@", "0", "B", "\xE4", "\xC4"};
    for (const char *x : texts) {
        for (const char *y : texts) {
            // The cast to unsigned char keeps 0xE4 as the unit 0x00E4; a signed char would be
            // sign-extended to a different unit.
            wchar_t wx[2] = {(wchar_t)(unsigned char)x[0], 0};
            wchar_t wy[2] = {(wchar_t)(unsigned char)y[0], 0};
            // One function sets the expected order and the others are held to it, by sign only.
            int expected = Sign(Str_CompareNoCaseA(x, y));
            EXPECT_EQ(Sign(Str_CompareNoCaseNA(x, y, 1)), expected) << x << " " << y;
            EXPECT_EQ(Sign(Str_CompareCaseNA(x, y, 1, true)), expected) << x << " " << y;
            EXPECT_EQ(Sign(Str_CompareNoCaseW(wx, wy)), expected) << x << " " << y;
            EXPECT_EQ(Sign(Str_CompareNoCaseNW(wx, wy, 1)), expected) << x << " " << y;
            EXPECT_EQ(Sign(Str_CompareCaseNW(wx, wy, 1, true)), expected) << x << " " << y;
        }
    }
    // '_' is 0x5F, between 'A' (0x41) and 'a' (0x61), so folding to capitals would reverse this
    // result.
    EXPECT_LT(Str_CompareNoCaseA("_", "a"), 0) << "letters fold to small letters";
}

TEST(CaseMap, SortedWithOneComparisonSearchableWithAnother)
{
    std::mt19937 random(7);
    // The alphabet mixes both cases with characters between 'Z' and 'a', whose order depends on
    // the direction of folding.
    const char alphabet[] = "aAbBzZ_[`{09";
    std::vector<std::string> texts;
    for (int i = 0; i < 300; i++) {
        std::string text;
        // Texts have one to four characters, so many share a prefix or differ only in case. The
        // size less one keeps the terminating NUL out of the draw.
        for (int n = 1 + (int)(random() % 4); n > 0; n--)
            text += alphabet[random() % (sizeof alphabet - 1)];
        texts.push_back(text);
    }
    std::sort(texts.begin(), texts.end(), [](const std::string &a, const std::string &b) {
        return Str_CompareNoCaseA(a.c_str(), b.c_str()) < 0;
    });
    for (size_t i = 1; i < texts.size(); i++) {
        const std::string &a = texts[i - 1], &b = texts[i];
        int n = (int)std::min(a.size(), b.size());
        // Neighbours are compared over the shorter length. If that part is equal, the shorter text
        // must come first: "ab" may stand before "ABz", but not behind it.
        int prefix = Str_CompareNoCaseNA(a.c_str(), b.c_str(), n);
        EXPECT_TRUE(prefix < 0 || (prefix == 0 && a.size() <= b.size())) << a << " " << b;
    }
}

TEST(CaseMap, QuestionMarkComparison)
{
    // The '?' stands in the first text and matches whatever character the second has there. The
    // flag at the end turns case folding on.
    EXPECT_EQ(Str_CompareQNA("a?c", "abc", 3, false), 0);
    // A mismatch gives the difference of the characters, here 65 - 97 = -32.
    EXPECT_EQ(Str_CompareQNA("A?C", "abc", 3, false), 'A' - 'a');
    EXPECT_EQ(Str_CompareQNA("A?C", "abc", 3, true), 0);
    EXPECT_EQ(Str_CompareQExactNA("???", "xyz", 3), 0);
    EXPECT_EQ(Str_CompareQNA("abc", "abz", 2, false), 0);
    EXPECT_EQ(Str_CompareQNW(L"X?z", L"xyZ", 3, true), 0);
    EXPECT_NE(Str_CompareQExactNW(L"X?z", L"xyZ", 3), 0);
    EXPECT_EQ(Str_CompareQNW(L"?", L"\x4E00", 1, false), 0);
}

TEST(CaseMap, ConversionWithoutMapsChangesAsciiOnly)
{
    char text[] = "abc XYZ \xE4\xC4 1_";
    // The conversion works in place and returns its argument, so the text must be a writable
    // array.
    EXPECT_EQ(Str_UpperA(text), text);
    EXPECT_STREQ(text, "ABC XYZ \xE4\xC4 1_");
    Str_LowerA(text);
    EXPECT_STREQ(text, "abc xyz \xE4\xC4 1_");
    // Only the first two characters change; 'c' stays small. A count of zero below changes
    // nothing.
    Str_UpperNA(text, 2);
    EXPECT_STREQ(text, "ABc xyz \xE4\xC4 1_");
    Str_LowerNA(text, 0);
    EXPECT_STREQ(text, "ABc xyz \xE4\xC4 1_");

    wchar_t wide[] = L"abc\x3B1";
    Str_UpperW(wide);
    EXPECT_STREQ(wide, L"ABC\x3B1");
    Str_LowerNW(wide, 1);
    EXPECT_STREQ(wide, L"aBC\x3B1");
}

TEST(CaseMap, InstalledMapsTakeOver)
{
    // The maps stay installed until this object goes out of scope at the end of the test.
    InstalledMaps maps;
    EXPECT_EQ(Str_CompareNoCaseA("\xE4pfel", "\xC4PFEL"), 0);
    // Equal only through the upper map, which takes 0x3B1 to 0x391.
    EXPECT_EQ(Str_CompareNoCaseW(L"\x3B1", L"\x391"), 0);
    EXPECT_EQ(Str_CompareQNA("?\xE4", "x\xC4", 2, true), 0);
    // 0x3001 lies above the range the maps cover, so it must be compared as it is, without a
    // lookup.
    wchar_t beyond[] = {0x3001, 0};
    EXPECT_EQ(Str_CompareNoCaseNW(beyond, beyond, 1), 0);

    char text[] = "\xE4x";
    Str_UpperA(text);
    EXPECT_STREQ(text, "\xC4X");
    Str_LowerA(text);
    EXPECT_STREQ(text, "\xE4x");
    wchar_t wide[] = L"\x3B1\x3042";
    Str_UpperW(wide);
    EXPECT_STREQ(wide, L"\x391\x3042") << "units from 0x3000 up stay";
}
