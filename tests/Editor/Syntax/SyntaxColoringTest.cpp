// Colouring the lines of a line store: fixture texts coloured line by line,
// colour arrays only where colours change, and recolouring after an edit
// that stops as soon as the state at a line's end is unchanged.
#include "Editor/Edit/LineStore.h"
#include "Editor/Syntax/SyntaxColoring.h"
#include "Editor/Syntax/SyntaxScheme.h"

#include "tests/Editor/SchemeTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qwtest;

namespace {

class SyntaxColoringTest : public SchemeRegistry {
protected:
    SyntaxColoringTest() : m_scheme(2048), m_store(2048, 50000) {}

    void LoadText(const char *format, const std::string &file)
    {
        ASSERT_EQ(1, m_scheme.Load(kSchemeSettingsKey, format, IdIndex()));
        for (const std::string &line : FixtureLines("editor/" + file))
            ASSERT_EQ(1, m_store.InsertLine(m_store.GetCount(), line.c_str(), static_cast<int>(line.size())));
        ColorAll();
    }

    void ColorAll()
    {
        for (int line = 0; line < m_store.GetCount();)
            line = Color(line).next;
    }

    // Colours from a line, with colour arrays, until the state settles.
    LineColoring Color(int line)
    {
        ColoringPass pass = {line, m_store.GetCount(), 0, m_store.GetCount(), true};
        return SyntaxColoring_ColorLines(m_scheme, m_store, pass);
    }

    std::string Shown(int line)
    {
        std::string letters;
        int length = m_store.GetLine(line)->length;
        CLineStore::ColourDefaults defaults = SyntaxColoring_Defaults(m_scheme, m_store, line);
        for (int i = 0; i < length; ++i) {
            unsigned char colour = static_cast<unsigned char>(m_store.GetColorAt(i, line, defaults));
            letters += ColorLetters(&colour, 1);
        }
        return letters;
    }

    void Replace(int line, const char *text)
    {
        ASSERT_EQ(1, m_store.ReplaceLine(line, text, static_cast<int>(strlen(text))));
    }

    void ExpectFixtureColours(const std::string &file)
    {
        std::vector<std::string> expected = FixtureLines("editor/" + file + ".colors");
        ASSERT_EQ(static_cast<int>(expected.size()), m_store.GetCount());
        for (int i = 0; i < m_store.GetCount(); ++i)
            EXPECT_EQ(expected[i], Shown(i)) << file << " line " << i + 1;
    }

    CSyntaxScheme m_scheme;
    CLineStore m_store;
};

} // namespace

TEST_F(SyntaxColoringTest, StoreColoursMatchFixtures)
{
    LoadText(".c", "sample.c");
    ExpectFixtureColours("sample.c");
    // Only lines whose colour changes carry a colour array: the comment's
    // second line and the macro's continuation show their start colour.
    EXPECT_EQ(nullptr, m_store.LineColours(m_store.GetLine(2)));
    EXPECT_EQ(nullptr, m_store.LineColours(m_store.GetLine(11)));
    EXPECT_NE(nullptr, m_store.LineColours(m_store.GetLine(3)));
    EXPECT_NE(nullptr, m_store.LineColours(m_store.GetLine(4)));  // "{" in its fixed colour
}

TEST_F(SyntaxColoringTest, RecolouringStopsWhenTheEndStateHolds)
{
    LoadText(".c", "sample.c");
    int count = m_store.GetCount();
    // One-character edits and the lines they recolour, counted from the
    // edited line: outside any region and inside the block comment the line
    // and the one after it (its line before changed), and one that removes
    // the comment's end so that it runs to the end of the text.
    const struct {
        int line;
        const char *edited;
        int recoloured;
    } cases[] = {
        {3, "int main(voi)", 2},
        {1, "/* count", 2},
        {2, "   the \"lines\" *", count - 2},
    };
    for (const auto &c : cases) {
        std::string original = m_store.GetLine(c.line)->text;
        Replace(c.line, c.edited);
        LineColoring coloring = Color(c.line);
        EXPECT_EQ(c.line + c.recoloured, coloring.next) << c.edited;
        Replace(c.line, original.c_str());
        EXPECT_EQ(c.line + c.recoloured, Color(c.line).next) << original;
    }
    ExpectFixtureColours("sample.c");

    // Closing the comment early recolours the next line too, which then
    // ends as before.
    Replace(1, "/* counts */");
    LineColoring coloring = Color(1);
    EXPECT_EQ(3, coloring.next);
    EXPECT_EQ(2, coloring.lastChanged);
    EXPECT_EQ(".......SSSSSSS...", Shown(2));
}

TEST_F(SyntaxColoringTest, OpeningARegionColoursToTheEndAndBack)
{
    LoadText(".c", "sample.c");
    int count = m_store.GetCount();
    Replace(3, "int main(void) /*");
    LineColoring coloring = Color(3);
    EXPECT_EQ(count, coloring.next);
    EXPECT_EQ(count - 1, coloring.lastChanged);
    for (int line = 4; line < count; ++line)
        EXPECT_EQ(std::string(m_store.GetLine(line)->length, 'C'), Shown(line)) << line;

    Replace(3, "int main(void)");
    coloring = Color(3);
    EXPECT_EQ(count, coloring.next);
    ExpectFixtureColours("sample.c");
}

TEST_F(SyntaxColoringTest, OtherFormats)
{
    const struct {
        const char *format;
        const char *file;
    } cases[] = {{".cpp", "sample.cpp"}, {".bat", "sample.bat"}, {".htm", "sample.htm"}};
    for (const auto &c : cases) {
        m_store.DeleteAllLines();
        LoadText(c.format, c.file);
        ExpectFixtureColours(c.file);
    }
}

TEST_F(SyntaxColoringTest, ClearingForgetsColoursAndState)
{
    LoadText(".c", "sample.c");
    SyntaxColoring_ClearLines(m_store);
    for (int line = 0; line < m_store.GetCount(); ++line) {
        EXPECT_EQ(nullptr, m_store.LineColours(m_store.GetLine(line)));
        EXPECT_EQ(0, m_store.GetLine(line)->openRegion);
    }
}

// A pass carries the state through lines that get no colour array: the
// lines it colours show what a pass over every line shows.  A pass that
// stops while the state still changes says so.
TEST_F(SyntaxColoringTest, StateOnlyLinesCarryTheStateWithoutColourArrays)
{
    LoadText(".c", "sample.c");
    const int count = m_store.GetCount();
    SyntaxColoring_ClearLines(m_store);
    // States down to the end, colours (none differ from the comment's) for
    // the comment's last line; then the macro's lines alone.
    ColoringPass states = {0, count, 2, 3, false};
    LineColoring coloring = SyntaxColoring_ColorLines(m_scheme, m_store, states);
    EXPECT_EQ(count, coloring.next);
    EXPECT_FALSE(coloring.settled);
    for (int line = 0; line < count; ++line)
        EXPECT_EQ(nullptr, m_store.LineColours(m_store.GetLine(line))) << line;
    ColoringPass macro = {10, 12, 10, 12, false};
    SyntaxColoring_ColorLines(m_scheme, m_store, macro);
    std::vector<std::string> expected = FixtureLines("editor/sample.c.colors");
    for (int line : {2, 10, 11})
        EXPECT_EQ(expected[line], Shown(line)) << line;

    Replace(3, "int main(void) /*");
    ColoringPass stopped = {3, 5, 0, count, true};
    coloring = SyntaxColoring_ColorLines(m_scheme, m_store, stopped);
    EXPECT_EQ(5, coloring.next);
    EXPECT_FALSE(coloring.settled);
}
