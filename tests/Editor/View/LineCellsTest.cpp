// Cells of a visible row: selection, tabs cut by scrolling, word marks,
// bracket pairs and ranges, and the rest of the row.
#include "Editor/View/LineCells.h"

#include "TextLib/Utf.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

namespace {

LineCellsInput Input(const char *text, int firstColumn = 0, int columnCount = 80)
{
    LineCellsInput in = {};
    in.text = text;
    in.length = static_cast<int>(strlen(text));
    in.width = in.length;
    in.firstColumn = firstColumn;
    in.columnCount = columnCount;
    in.tabWidth = 4;
    in.selectFrom = -1;
    in.selectTo = -1;
    in.pairColumns[0] = in.pairColumns[1] = -1;
    in.rangeFrom = in.rangeTo = -1;
    return in;
}

LineMark Mark(const char *text, bool wholeWord, bool ignoreCase)
{
    LineMark mark;
    mark.caseMask = ignoreCase ? 0xDF : 0xFF;
    mark.first = static_cast<unsigned char>(text[0] & mark.caseMask);
    mark.length = static_cast<int>(strlen(text));
    mark.wholeWord = wholeWord;
    mark.text = text;
    return mark;
}

// Attributes as hexadecimal words, the rest of the row after a '|'.
std::string Attributes(const LineCells &cells)
{
    std::string s;
    char buffer[16];
    for (int i = 0; i <= cells.count; ++i) {
        snprintf(buffer, sizeof buffer, "%s%x", i == cells.count ? "|" : i ? " " : "", cells.attributes[i]);
        s += buffer;
    }
    return s;
}

LineCells cells;

} // namespace

TEST(LineCells, SelectionAndRestOfRow)
{
    // A selected empty line: one selected cell, or the whole row.
    LineCellsInput in = Input("");
    in.selectFrom = 0;
    in.selectTo = LINECELLS_TO_ROW_END;
    EXPECT_EQ(0, LineCells_Build(in, cells));
    EXPECT_EQ("|1", Attributes(cells));
    EXPECT_EQ(CELLS_ONE_MORE, cells.restFlags);
    in.selectToRowEnd = true;
    LineCells_Build(in, cells);
    EXPECT_EQ(CELLS_TO_EDGE, cells.restFlags);

    // A selection inside one line; the colour bytes elsewhere.
    const unsigned char colours[] = {4, 4, 5, 5, 6};
    in = Input("abcde");
    in.colours = colours;
    in.colourCount = sizeof colours;
    in.selectFrom = 1;
    in.selectTo = 3;
    EXPECT_EQ(5, LineCells_Build(in, cells));
    EXPECT_EQ("4 1 1 5 6|0", Attributes(cells));
    EXPECT_EQ(0, cells.restFlags);

    // With virtual space a selection beyond the text: entry 0 up to it,
    // selected blanks over it, entry 0 to the row's end.
    in = Input("ab");
    in.virtualSpace = true;
    in.selectFrom = 4;
    in.selectTo = 6;
    EXPECT_EQ(6, LineCells_Build(in, cells));
    EXPECT_EQ("0 0 0 0 1 1|0", Attributes(cells));
    EXPECT_EQ(std::string("ab    "), std::string(cells.text, cells.bytes));
    EXPECT_EQ(CELLS_TO_EDGE, cells.restFlags);
}

TEST(LineCells, TabsAndCharacters)
{
    // A tab at column 2 scrolled to first column 3 is the first cell, with
    // its own attribute, or selected when its end lies in the selection.
    const unsigned char colours[] = {4, 4, 5, 6};
    LineCellsInput in = Input("ab\tc", 3);
    in.colours = colours;
    in.colourCount = sizeof colours;
    in.width = 5;
    EXPECT_EQ(2, LineCells_Build(in, cells));
    EXPECT_EQ(2, cells.firstColumn);
    EXPECT_EQ(5, cells.endColumn);
    EXPECT_EQ(std::string("\tc"), std::string(cells.text, cells.bytes));
    EXPECT_EQ("5 6|0", Attributes(cells));
    in.selectFrom = 0;
    in.selectTo = 4;
    LineCells_Build(in, cells);
    EXPECT_EQ("1 6|0", Attributes(cells));

    // A UTF-8 character is one cell; the row ends at the visible columns.
    in = Input("x\xC3\xA4yz", 0, 3);
    in.defaultColour = 7;
    EXPECT_EQ(3, LineCells_Build(in, cells));
    EXPECT_EQ(std::string("x\xC3\xA4y"), std::string(cells.text, cells.bytes));
    EXPECT_EQ("7 7 7|0", Attributes(cells));

    // A line cut inside a UTF-8 sequence: its last byte is a character of
    // its own and is not continued by what an earlier row left in the
    // buffer.
    memset(cells.text, 0xA4, sizeof cells.text);
    in = Input("ab\xC3");
    EXPECT_EQ(3, LineCells_Build(in, cells));
    unsigned codePoint = 0;
    EXPECT_EQ(1, Utf8_Decode(cells.text + 2, codePoint));
    EXPECT_EQ(0xC3u, codePoint);

    // A misspelling bit in the colours asks for marker mode.
    const unsigned char spelt[] = {0x84, 4};
    in = Input("ab");
    in.colours = spelt;
    in.colourCount = sizeof spelt;
    LineCells_Build(in, cells);
    EXPECT_TRUE(cells.marked);
    EXPECT_EQ("84 4|0", Attributes(cells));
}

TEST(LineCells, WordMarks)
{
    const struct {
        const char *mark;
        bool whole;
        bool noCase;
        const char *text;
        int at;
        bool found;
    } cases[] = {
        {"ab", true, false, "ab cd", 0, true},  {"ab", true, false, "abc", 0, false},
        {"ab", true, false, "x_ab", 2, false},  {"ab", true, false, "(ab)", 1, true},
        {"ab", false, false, "abc", 0, true},   {"ab", false, false, "Ab", 0, false},
        {"ab", false, true, "AB", 0, true},     {"a_", false, true, "A_", 0, true},
        {"ab", false, true, "a", 0, false},
    };
    for (const auto &c : cases) {
        LineMark mark = Mark(c.mark, c.whole, c.noCase);
        EXPECT_EQ(c.found, LineCells_MarkAt(mark, c.text, static_cast<int>(strlen(c.text)), c.at))
            << c.mark << " in " << c.text;
    }

    // Explicit marks take background 2, the caret word background 3 outside
    // them.
    LineMark word = Mark("ab", true, false);
    LineMark caret = Mark("cd", true, false);
    LineMark overlapping = Mark("ab", false, false);
    LineCellsInput in = Input("ab cd abc");
    in.wordMark = &word;
    in.caretMark = &caret;
    LineCells_Build(in, cells);
    EXPECT_EQ("200 200 0 300 300 0 0 0 0|0", Attributes(cells));
    in.caretMark = &overlapping;
    LineCells_Build(in, cells);
    EXPECT_EQ("200 200 0 0 0 0 300 300 0|0", Attributes(cells));
}

namespace {

// The backgrounds of the two marks by byte of the whole line, found from
// its start: each mark left to right, a found mark's bytes passed over, the
// caret word only from bytes outside explicit marks.
std::vector<unsigned char> WholeLineMarks(const std::string &line, const LineMark *word, const LineMark *caret)
{
    std::vector<unsigned char> backgrounds(line.size() + 64, 0);
    const int length = static_cast<int>(line.size());
    const struct {
        const LineMark *mark;
        unsigned char background;
    } passes[] = {{word, 2}, {caret, 3}};
    for (const auto &pass : passes) {
        for (int at = 0; pass.mark && at < length;) {
            if (!backgrounds[at] && LineCells_MarkAt(*pass.mark, line.data(), length, at)) {
                for (int i = 0; i < pass.mark->length; ++i)
                    backgrounds[at + i] = pass.background;
                at += pass.mark->length;
            } else {
                ++at;
            }
        }
    }
    return backgrounds;
}

} // namespace

// A row shows the marks of its bytes wherever it stands in a line of any
// length, the same that a pass over the whole line finds, also where the
// row begins inside a run of occurrences that overlap each other.
TEST(LineCells, MarksReachEveryRowOfALongLine)
{
    std::string line;
    while (line.size() < 20000)
        line += "ab cd abab aaaaaaa cdcd ";
    line += std::string(3000, 'a') + " ab";
    const int length = static_cast<int>(line.size());
    LineMark ab = Mark("ab", true, false), cd = Mark("CD", true, true), aa = Mark("aa", false, false),
             aba = Mark("aba", false, false);
    const struct {
        const char *name;
        const LineMark *word;
        const LineMark *caret;
    } marks[] = {
        {"both, whole words", &ab, &cd},
        {"overlapping occurrences", &aa, &aba},
        {"caret word only", nullptr, &aa},
    };
    for (const auto &m : marks) {
        SCOPED_TRACE(m.name);
        const std::vector<unsigned char> expected = WholeLineMarks(line, m.word, m.caret);
        int markedRows = 0;
        for (int first : {0, 5, 4099, 4100, 12001, 12002, 20000, 21000, length - 20}) {
            SCOPED_TRACE(first);
            LineCellsInput in = Input(line.c_str(), first, 120);
            in.wordMark = m.word;
            in.caretMark = m.caret;
            const int count = LineCells_Build(in, cells);
            ASSERT_GT(count, 0);
            std::string shown, wanted;
            for (int i = 0; i < count; ++i) {
                shown += static_cast<char>('0' + (cells.attributes[i] >> 8));
                wanted += static_cast<char>('0' + expected[first + i]);
            }
            EXPECT_EQ(wanted, shown);
            markedRows += wanted.find_first_not_of('0') != std::string::npos;
        }
        EXPECT_GE(markedRows, 7);
    }
}

TEST(LineCells, BracketPairAndRange)
{
    LineCellsInput in = Input("(a)b");
    in.pairColumns[0] = 0;
    in.pairColumns[1] = 2;
    in.pairColour = 9;
    LineCells_Build(in, cells);
    EXPECT_EQ("900 0 900 0|0", Attributes(cells));

    in = Input("x(a)");
    in.rangeFrom = 1;
    in.rangeTo = 3;
    in.rangeColour = 10;
    LineCells_Build(in, cells);
    EXPECT_EQ("0 a00 a00 a00|0", Attributes(cells));

    // A line inside a range over several lines: the rest of the row too.
    in = Input("y");
    in.rangeFrom = 0;
    in.rangeTo = LINECELLS_TO_ROW_END;
    in.rangeRow = true;
    in.rangeColour = 10;
    LineCells_Build(in, cells);
    EXPECT_EQ("a00|a00", Attributes(cells));
    EXPECT_EQ(CELLS_TO_EDGE, cells.restFlags);
}

TEST(LineCells, SelectedColumnsOfALine)
{
    const int E = LINECELLS_TO_ROW_END;
    const struct {
        int anchorColumn, anchorLine, caretColumn, caretLine;
        bool lineWise;
        int line;
        bool selected;
        int from, to;
    } cases[] = {
        {2, 5, 6, 5, false, 5, true, 2, 6},  {6, 5, 2, 5, false, 5, true, 2, 6},
        {2, 5, 2, 5, false, 5, false, -1, -1}, {2, 5, 6, 5, false, 4, false, -1, -1},
        {3, 2, 4, 6, false, 2, true, 3, E},  {3, 2, 4, 6, false, 4, true, 0, E},
        {3, 2, 4, 6, false, 6, true, 0, 4},  {4, 6, 3, 2, false, 2, true, 3, E},
        {3, 2, 0, 6, false, 6, false, -1, -1}, {3, 2, 4, 6, true, 2, true, 0, E},
        {3, 2, 4, 6, true, 6, true, 0, E},   {3, 2, 4, 6, true, 7, false, -1, -1},
    };
    for (const auto &c : cases) {
        int from = 0, to = 0;
        EXPECT_EQ(c.selected, LineCells_SelectedColumns(c.anchorColumn, c.anchorLine, c.caretColumn, c.caretLine,
                                                        c.lineWise, c.line, from, to))
            << c.anchorColumn << "," << c.anchorLine << " " << c.caretColumn << "," << c.caretLine << " line " << c.line;
        EXPECT_EQ(c.from, from);
        EXPECT_EQ(c.to, to);
    }
}

TEST(LineCells, BracketFieldsOfALine)
{
    LineCellsInput in = Input("");
    // Pair: the caret cell and the partner cell, each on its own line.
    LineCells_SetBrackets(in, 3, 5, 3, 1, 7, false, 9, 10);
    EXPECT_EQ(5, in.pairColumns[0]);
    EXPECT_EQ(-1, in.pairColumns[1]);
    LineCells_SetBrackets(in, 7, 5, 3, 1, 7, false, 9, 10);
    EXPECT_EQ(1, in.pairColumns[1]);

    // Range from the caret back to a partner two lines up.
    LineCells_SetBrackets(in, 1, 5, 3, 8, 1, true, 9, 10);
    EXPECT_EQ(8, in.rangeFrom);
    EXPECT_EQ(LINECELLS_TO_ROW_END, in.rangeTo);
    EXPECT_FALSE(in.rangeRow);
    LineCells_SetBrackets(in, 2, 5, 3, 8, 1, true, 9, 10);
    EXPECT_TRUE(in.rangeRow);
    LineCells_SetBrackets(in, 3, 5, 3, 8, 1, true, 9, 10);
    EXPECT_EQ(0, in.rangeFrom);
    EXPECT_EQ(5, in.rangeTo);
    LineCells_SetBrackets(in, 4, 5, 3, 8, 1, true, 9, 10);
    EXPECT_EQ(-1, in.rangeFrom);
}
