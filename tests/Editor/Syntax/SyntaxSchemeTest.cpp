// Syntax schemes read from registry export text and the colouring engine,
// checked line by line against expected colour runs.
#include "Editor/Syntax/SyntaxScheme.h"

#include "tests/Editor/SchemeTestSupport.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

using namespace qwtest;

namespace {

// Colours the lines one after another as a view does, carrying the state.
std::vector<std::string> ColorLines(CSyntaxScheme &scheme, const std::vector<std::string> &lines,
                                    std::vector<SchemeLineState> *ends = nullptr)
{
    std::vector<std::string> result;
    SchemeLineState prevEnd = {0, 0};
    const std::string *prev = nullptr;
    for (const std::string &line : lines) {
        SchemeLineState start = scheme.StartState(prevEnd, prev ? prev->c_str() : nullptr,
                                                  prev ? static_cast<int>(prev->size()) : 0);
        std::vector<unsigned char> colours(line.size() + 1, 0xEE);
        SchemeLineState end = {0, 0};
        scheme.ColorText(line.c_str(), static_cast<int>(line.size()), start, colours.data(), &end);
        result.push_back(ColorLetters(colours.data(), static_cast<int>(line.size())));
        if (ends)
            ends->push_back(end);
        prevEnd = end;
        prev = &line;
    }
    return result;
}

std::string ColorOne(CSyntaxScheme &scheme, const std::string &line)
{
    return ColorLines(scheme, {line})[0];
}

class SyntaxSchemeTest : public SchemeRegistry {};

} // namespace

TEST_F(SyntaxSchemeTest, FixturesColourAsExpected)
{
    const struct {
        const char *format;
        const char *file;
    } cases[] = {{".c", "sample.c"}, {".cpp", "sample.cpp"}, {".bat", "sample.bat"}, {".htm", "sample.htm"}};
    for (const auto &c : cases) {
        CSyntaxScheme scheme(2048);
        ASSERT_EQ(1, scheme.Load(kSchemeSettingsKey, c.format, IdIndex())) << c.format;
        std::vector<std::string> lines = FixtureLines(std::string("editor/") + c.file);
        std::vector<std::string> expected = FixtureLines(std::string("editor/") + c.file + ".colors");
        ASSERT_EQ(expected.size(), lines.size()) << c.file;
        std::vector<std::string> got = ColorLines(scheme, lines);
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(expected[i], got[i]) << c.file << " line " << i + 1 << ": " << lines[i];
    }
}

TEST_F(SyntaxSchemeTest, KeywordConditionsAndCase)
{
    CSyntaxScheme c(2048);
    ASSERT_EQ(1, c.Load(kSchemeSettingsKey, ".c", IdIndex()));
    const struct {
        const char *text;
        const char *colours;
    } cases[] = {
        {"int x", "KKK.."},
        {"print", "....."},
        {"int_x", "....."},       // '_' is a letter in this scheme
        {"foreach(x)", "KKKKKKK..."},
        {"for(x)", "KKK..."},
        {"IF if", "...KK"},        // no "UpperLower": case counts
        {"x\"a\\\\\"y", ".SSSSS."},  // an escaped backslash does not escape the quote
        {"\"\xC3\xA4\" int", "SSSS.KKK"},  // a two-byte character takes its colour twice
    };
    for (const auto &k : cases)
        EXPECT_EQ(k.colours, ColorOne(c, k.text)) << k.text;

    CSyntaxScheme bat(2048);
    ASSERT_EQ(1, bat.Load(kSchemeSettingsKey, ".bat", IdIndex()));
    EXPECT_EQ("KK.KK...", ColorOne(bat, "If iF Ik"));
    EXPECT_EQ("KKKK.KKK", ColorOne(bat, "ECHO SeT"));
}

TEST_F(SyntaxSchemeTest, RegionsAcrossLines)
{
    CSyntaxScheme c(2048);
    ASSERT_EQ(1, c.Load(kSchemeSettingsKey, ".c", IdIndex()));
    std::vector<SchemeLineState> ends;
    // A region that runs over lines stays open until its end text.
    std::vector<std::string> got = ColorLines(c, {"x /* a", "", "b */ int", "int"}, &ends);
    EXPECT_EQ("..CCCC", got[0]);
    EXPECT_EQ("", got[1]);
    EXPECT_EQ("CCCC.KKK", got[2]);
    EXPECT_EQ("KKK", got[3]);
    EXPECT_NE(0, ends[0].region);
    EXPECT_EQ(ends[0].region, ends[1].region);
    EXPECT_EQ(0, ends[2].region);

    // A string continues onto the next line only after a line ending in '\'.
    got = ColorLines(c, {"\"ab\\", "cd\" int", "\"ab", "int"}, &ends);
    EXPECT_EQ("SSSS", got[0]);
    EXPECT_EQ("SSS.KKK", got[1]);
    EXPECT_EQ("SSS", got[2]);
    EXPECT_EQ("KKK", got[3]);
    EXPECT_EQ(0, ends[2].region);

    // A region to the line end closes at the line feed.
    got = ColorLines(c, {"// int", "int"});
    EXPECT_EQ("CCCCCC", got[0]);
    EXPECT_EQ("KKK", got[1]);
}

TEST_F(SyntaxSchemeTest, GroupsContinueByMask)
{
    CSyntaxScheme html(2048);
    ASSERT_EQ(1, html.Load(kSchemeSettingsKey, ".htm", IdIndex()));
    std::vector<SchemeLineState> ends;
    std::vector<std::string> got = ColorLines(html, {"a<b", "c>d", "e"}, &ends);
    EXPECT_EQ(".TT", got[0]);
    EXPECT_EQ("TT.", got[1]);
    EXPECT_EQ(".", got[2]);
    EXPECT_EQ(SCHEME_CLASS_GROUP1, ends[0].groups);
    EXPECT_EQ(0, ends[1].groups);
}

TEST_F(SyntaxSchemeTest, ReadsTablesOfTheScheme)
{
    CSyntaxScheme c(2048);
    ASSERT_EQ(1, c.Load(kSchemeSettingsKey, "c", IdIndex()));
    EXPECT_STREQ("c", c.Name());
    EXPECT_STREQ("([{", c.BracketOpen());
    EXPECT_STREQ(")]}", c.BracketClose());
    EXPECT_EQ(EntryOfId(16), c.BracketPairColor());
    EXPECT_EQ(EntryOfId(17), c.BracketRangeColor());
    EXPECT_EQ(EntryOfId(11), c.BracketExcluded()[0]);
    EXPECT_EQ(EntryOfId(12), c.BracketExcluded()[1]);
    EXPECT_EQ(-1, c.BracketExcluded()[2]);
    EXPECT_EQ(4, c.RegionCount());
    for (int entry : {0, 1, 2, 3, EntryOfId(10), EntryOfId(11), EntryOfId(12), EntryOfId(13), EntryOfId(16)})
        EXPECT_TRUE(c.UsesColor(entry)) << entry;
    EXPECT_FALSE(c.UsesColor(EntryOfId(14)));
    // "DicColors" names the checked colours completely.
    EXPECT_TRUE(c.IsSpellColor(EntryOfId(11)));
    EXPECT_TRUE(c.IsSpellColor(EntryOfId(12)));
    EXPECT_FALSE(c.IsSpellColor(0));

    CSyntaxScheme spell(2048);
    ASSERT_EQ(1, spell.Load(kSchemeSettingsKey, "Spell", IdIndex()));
    EXPECT_TRUE(spell.IsSpellColor(0));
    EXPECT_TRUE(spell.IsSpellColor(100));
    EXPECT_FALSE(spell.IsSpellColor(EntryOfId(11)));

    // Without "DicColors" entries 0 and 1 are checked.
    CSyntaxScheme bat(2048);
    ASSERT_EQ(1, bat.Load(kSchemeSettingsKey, ".bat", IdIndex()));
    EXPECT_TRUE(bat.IsSpellColor(0));
    EXPECT_TRUE(bat.IsSpellColor(1));
    EXPECT_FALSE(bat.IsSpellColor(2));
    EXPECT_STREQ("BAT", bat.Name());  // reached through an alias: upper case
}

TEST_F(SyntaxSchemeTest, NamesThatFindNothing)
{
    CSyntaxScheme scheme(2048);
    EXPECT_EQ(0, scheme.Load(kSchemeSettingsKey, nullptr, IdIndex()));
    EXPECT_EQ(0, scheme.Load(kSchemeSettingsKey, ".xyz", IdIndex()));   // no alias
    EXPECT_EQ(0, scheme.Load(kSchemeSettingsKey, ".none", IdIndex()));  // alias to a missing key
    EXPECT_EQ(0, scheme.Load(kSchemeSettingsKey, "#Makefile", IdIndex()));
    EXPECT_EQ(0, scheme.Load("Software\\QW-EditorTests\\Syntax\\Nothing", "C", IdIndex()));
    EXPECT_FALSE(scheme.IsPlain());
    EXPECT_EQ(0, scheme.KeywordCount());
    EXPECT_EQ("...", ColorOne(scheme, "int"));

    // The empty name reads the settings key itself: an empty scheme.
    EXPECT_EQ(1, scheme.Load(kSchemeSettingsKey, "", IdIndex()));
    EXPECT_STREQ("", scheme.Name());
    EXPECT_EQ("...", ColorOne(scheme, "int"));

    EXPECT_EQ(1, scheme.Load(kSchemeSettingsKey, "AVeryLongSchemeNameIndeed", IdIndex()));
    EXPECT_STREQ("AVeryLongScheme", scheme.Name());
    EXPECT_EQ(0, scheme.Load(kSchemeSettingsKey, ".xyz", IdIndex()));
    EXPECT_STREQ("", scheme.Name());  // a failed load leaves no name
}

TEST_F(SyntaxSchemeTest, PlainSchemes)
{
    CSyntaxScheme scheme(8);
    EXPECT_EQ(1, scheme.Load(kSchemeSettingsKey, "Plain", IdIndex()));
    EXPECT_EQ(EntryOfId(11), scheme.PlainColor());
    EXPECT_EQ(EntryOfId(11), scheme.DefaultColor(3, 0));
    EXPECT_EQ(nullptr, scheme.ColumnColors());
    EXPECT_TRUE(scheme.UsesColor(EntryOfId(11)));
    EXPECT_TRUE(scheme.UsesColor(3));

    EXPECT_EQ(0, scheme.Load(kSchemeSettingsKey, "Unknown", IdIndex()));  // id 99 has no entry
    EXPECT_EQ(0, scheme.PlainColor());

    // Column colours: the ids of the first columns, the fill ("Color") after
    // them; an unknown id takes entry 0 and makes the result 0.
    EXPECT_EQ(0, scheme.Load(kSchemeSettingsKey, "Columns", IdIndex()));
    EXPECT_EQ("CC.SKKKKKKKKKKKKKKKK", ColorLetters(scheme.ColumnColors(), scheme.ColumnColorCount()));
    EXPECT_EQ(EntryOfId(12), scheme.DefaultColor(3, 0));
    EXPECT_EQ(EntryOfId(10), scheme.DefaultColor(100, 0));

    EXPECT_EQ(1, scheme.SetPlainColor(0, IdIndex()));
    EXPECT_EQ(0, scheme.PlainColor());
    const unsigned char ids[] = {12, 12, 12, 12, 12, 12, 12, 12, 12, 12};
    EXPECT_EQ(1, scheme.SetColorArray(ids, 10, 13, IdIndex()));  // cut at the line length
    EXPECT_EQ("SSSSSSSSPPPPPPPPPPPPPPPP", ColorLetters(scheme.ColumnColors(), 8 + 16));
    EXPECT_EQ(1, scheme.SetColorArray(nullptr, 3, 13, IdIndex()));
    EXPECT_EQ(0, scheme.PlainColor());
    EXPECT_EQ(nullptr, scheme.ColumnColors());
}

TEST(SyntaxSchemeRecords, AddKeywordLimits)
{
    CSyntaxScheme scheme(2048);
    KeywordMode mode = {{0, 0, 0, 0, 0, 0xFF, 0, 4}, KEYWORD_WORD, 0};
    EXPECT_EQ(0, scheme.AddKeyword(mode, "", 1));
    EXPECT_EQ(0, scheme.AddKeyword(mode, nullptr, 4));
    std::string longest(255, 'a');
    std::string tooLong(256, 'b');
    EXPECT_EQ(1, scheme.AddKeyword(mode, longest.c_str(), 256));
    EXPECT_EQ(0, scheme.AddKeyword(mode, tooLong.c_str(), 257));
    for (int i = 1; i < SCHEME_MAX_KEYWORDS; ++i)
        ASSERT_EQ(1, scheme.AddKeyword(mode, "k", 2));
    EXPECT_EQ(0, scheme.AddKeyword(mode, "k", 2));
    EXPECT_EQ(SCHEME_MAX_KEYWORDS, scheme.KeywordCount());
    scheme.BuildIndex();
    EXPECT_EQ(255, scheme.Keyword(0)->length);  // longest first among equal first characters
    EXPECT_EQ(std::string(255, 'K'), ColorOne(scheme, longest));
}

// A region whose start record sorts behind many keywords still carries over
// to the next line (a line keeps the region in one byte).
TEST(SyntaxSchemeRecords, RegionBehindManyKeywords)
{
    CSyntaxScheme scheme(2048);
    KeywordMode word = {{0, 0, 0, 0, 0, 0xFF, 0, 4}, KEYWORD_WORD, 0};
    char text[4] = {0};
    for (int i = 0; i < 400; ++i) {
        text[0] = static_cast<char>('a' + i % 26);
        text[1] = static_cast<char>('a' + i / 26);
        ASSERT_EQ(1, scheme.AddKeyword(word, text, 3));
    }
    KeywordMode start = {{0, 0, 0, 0, 0, 0xFF, 0, 5}, KEYWORD_REGION, 1};
    KeywordMode end = {{0, 0, 0, 0, 0, 0xFF, 0, 0}, KEYWORD_REGION_END, 1};
    ASSERT_EQ(1, scheme.AddKeyword(start, "{", 2));
    ASSERT_EQ(1, scheme.AddKeyword(end, "}", 2));
    scheme.BuildIndex();
    std::vector<SchemeLineState> ends;
    std::vector<std::string> got = ColorLines(scheme, {"x{", "zz", "}x"}, &ends);
    EXPECT_EQ(".C", got[0]);
    EXPECT_EQ("CC", got[1]);
    EXPECT_EQ("C.", got[2]);
    EXPECT_EQ(1, ends[0].region);
}

TEST(SyntaxSchemeRecords, MapColor)
{
    std::vector<unsigned char> index = TestIdIndex();
    EXPECT_EQ(0, SyntaxScheme_MapColor(index.data(), 1));
    EXPECT_EQ(4, SyntaxScheme_MapColor(index.data(), 10));
    EXPECT_EQ(-1, SyntaxScheme_MapColor(index.data(), 99));
    EXPECT_EQ(0, SyntaxScheme_MapColor(index.data(), 300));
}

// Keywords switch group bits on and off; a keyword that needs a group in
// front of it is found only while the group is on.
TEST(SyntaxSchemeRecords, KeywordsSwitchGroups)
{
    CSyntaxScheme scheme(2048);
    KeywordMode begin = {{0, 0, 0, 0, SCHEME_CLASS_GROUP1, 0xFF, 0, 4}, KEYWORD_WORD, 0};
    KeywordMode end = {{0, 0, 0, 0, 0, static_cast<unsigned char>(~SCHEME_CLASS_GROUP1), 0, 4}, KEYWORD_WORD, 0};
    KeywordMode inner = {{0, 0, 0, 0, 0, 0xFF, SCHEME_CLASS_GROUP1, 5}, KEYWORD_WORD, 0};
    ASSERT_EQ(1, scheme.AddKeyword(begin, "begin", 6));
    ASSERT_EQ(1, scheme.AddKeyword(end, "end", 4));
    ASSERT_EQ(1, scheme.AddKeyword(inner, "x", 2));
    scheme.BuildIndex();
    EXPECT_EQ("KKKKK.C.KKK..", ColorOne(scheme, "begin x end x"));
    EXPECT_EQ(".", ColorOne(scheme, "x"));
}

// A scheme with nothing to colour answers without reading the line; what
// it answers is what a full pass gives, and a scheme with one keyword or a
// line that starts in a group is read.
TEST(SyntaxSchemeRecords, NothingToColourAnswersAsAFullPass)
{
    CSyntaxScheme empty(2048);
    empty.BuildIndex();
    CSyntaxScheme keyword(2048);
    KeywordMode word = {{0, 0, 0, 0, 0, 0xFF, 0, 4}, KEYWORD_WORD, 0};
    ASSERT_EQ(1, keyword.AddKeyword(word, "int", 4));
    keyword.BuildIndex();
    EXPECT_TRUE(empty.ColoursNothing());
    EXPECT_FALSE(keyword.ColoursNothing());
    const std::string line = "int x = 1; /* \xC3\xA4 */ \"s\"\t" + std::string(5000, 'w');
    for (SchemeLineState start : {SchemeLineState{0, 0}, SchemeLineState{8, 0}}) {
        SchemeLineState fastEnd = {9, 9}, fullEnd = {9, 9};
        int first = 7;
        const unsigned char *colours = empty.ColorLine(line.data(), (int)line.size(), start, &fastEnd, &first);
        std::vector<unsigned char> full(line.size() + 1);
        const int fullFirst = empty.ColorText(line.data(), (int)line.size(), start, full.data(), &fullEnd);
        EXPECT_EQ(fullFirst, first) << (int)start.groups;
        EXPECT_EQ(fullEnd.groups, fastEnd.groups);
        EXPECT_EQ(fullEnd.region, fastEnd.region);
        if (first >= 0) {
            EXPECT_EQ(0, memcmp(full.data(), colours, line.size()));
        }
    }
    SchemeLineState end = {0, 0};
    int first = -1;
    const unsigned char *colours = keyword.ColorLine(line.data(), (int)line.size(), {0, 0}, &end, &first);
    EXPECT_EQ(0, first);
    EXPECT_EQ(4, colours[0]);
}
