#include "Editor/Spell/WordDistance.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The spell check's pairs: umlauts fold to their vowels, sharp s to S.
const char kPairs[] = "\xC4" "E\xE4" "E\xD6" "O\xF6" "O\xDC" "U\xFC" "U\xDF" "S";

class WordDistanceTest : public ::testing::Test {
protected:
    void SetUp() override { WordFoldInit(kPairs); }
};

std::wstring Wide(const char *latin1)
{
    std::wstring wide;
    for (const char *p = latin1; *p; ++p)
        wide += (wchar_t)(unsigned char)*p;
    return wide;
}

} // namespace

TEST_F(WordDistanceTest, ScoresOfWordPairs)
{
    struct Case {
        const char *a, *b;
        int distance;
    } const cases[] = {
        {"Maus", "Maus", 0},          {"Maus", "maus", 1},          {"Strasse", "Stra\xDF" "e", 1},
        {"Mueller", "M\xFCller", 1},  {"Computer", "Komputer", 1},  {"Kartoffel", "Kartofel", 1},
        {"Vater", "Fater", 1},        {"vater", "fater", 201},      {"Kino", "Kimo", 143},
        {"Ampel", "Amel", 101},       {"Katze", "Kazte", 251},      {"Fenster", "Fesnter", 255},
        {"abc", "xyz", 255},          {"", "", 0},                  {"a", "", 255},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.distance, WordDistance(c.a, c.b)) << c.a << " / " << c.b;
        EXPECT_EQ(c.distance, WordDistance(c.b, c.a)) << c.b << " / " << c.a;
        EXPECT_EQ(c.distance, WordDistanceW(Wide(c.a).c_str(), Wide(c.b).c_str())) << c.a << " / " << c.b;
    }
}

TEST_F(WordDistanceTest, SilentAndSoundingH)
{
    // An H after a letter is silent; PH reads as B followed by a silent H.
    EXPECT_EQ(1, WordDistance("Tal", "Thal"));
    EXPECT_EQ(1, WordDistance("Rhein", "Rein"));
    // An H after a blank stays.
    EXPECT_NE(WordDistance("ab hund", "ab und"), 1);
}

TEST_F(WordDistanceTest, LongWordsNeedNoFixedBuffer)
{
    std::string a(300, 'a'), b(300, 'a');
    b[299] = 'b';
    a[0] = b[0] = 'K';
    EXPECT_EQ(0, WordDistance(a.c_str(), a.c_str()));
    EXPECT_LE(WordDistance(a.c_str(), b.c_str()), 251);
}

TEST_F(WordDistanceTest, FoldTableTakesPairsOfItsCaller)
{
    // Without the umlaut pairs a folds to E only through the pairs.
    WordFoldInit(nullptr);
    EXPECT_NE(1, WordDistance("M\xFCller", "Muller"));
    WordFoldInitW(L"\x00FCU\x0152O"); // the second pair lies above 254 and is left out
    EXPECT_EQ(1, WordDistance("M\xFCller", "Muller"));
}

TEST_F(WordDistanceTest, PhrasesTakeTheirClosestWords)
{
    EXPECT_EQ(0, PhraseDistance("  der Hund", "Hund\tbellt"));
    EXPECT_EQ(1, PhraseDistance("die Maus", "maus"));
    EXPECT_EQ(255, PhraseDistance("   ", "Hund"));
    EXPECT_EQ(255, PhraseDistance("abc", "xyz"));
    EXPECT_EQ(0, PhraseDistanceW(L"eins zwei drei vier", L"vier"));
    // Past the eighth word a phrase is not read.
    EXPECT_EQ(255, PhraseDistance("a1 a2 a3 a4 a5 a6 a7 a8 Hund", "Hund"));
    // Long phrases are copied to the heap and still split.
    std::string longPhrase(80, 'x');
    longPhrase += " Katze";
    EXPECT_EQ(0, PhraseDistance(longPhrase.c_str(), "Katze"));
}
