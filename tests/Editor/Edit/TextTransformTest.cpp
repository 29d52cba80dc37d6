// The text commands' transforms, each as a table of input -> output.
#include "Editor/Edit/TextTransform.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextTransform, ChangeCase)
{
    struct Case {
        const char *text;
        bool upper;
        const char *result;
    } cases[] = {
        {"abc XyZ 1", true, "ABC XYZ 1"},
        {"abc XyZ 1", false, "abc xyz 1"},
        // U+00E4 -> U+00C4; U+00F7, U+00DF and U+00FF stay.
        {"\xC3\xA4\xC3\xB7\xC3\x9F\xC3\xBF", true, "\xC3\x84\xC3\xB7\xC3\x9F\xC3\xBF"},
        // U+00C4 -> U+00E4; U+00D7 stays; U+0100 is not touched.
        {"\xC3\x84\xC3\x97\xC4\x80", false, "\xC3\xA4\xC3\x97\xC4\x80"},
    };
    for (const Case &c : cases) {
        // Starts as the opposite of the expected result, here and in the unchanged case below, so
        // a function that never wrote it would fail.
        bool changed = false;
        EXPECT_EQ(c.result, TextTransform_ChangeCase(c.text, c.upper, changed)) << c.text;
        EXPECT_TRUE(changed);
    }
    bool changed = true;
    EXPECT_EQ("123 \xC3\x9F", TextTransform_ChangeCase("123 \xC3\x9F", true, changed));
    EXPECT_FALSE(changed);
}

// The extension picks the marker: a path in front and upper case make no difference, and a name
// without one gets "//".
TEST(TextTransform, CommentMarker)
{
    EXPECT_STREQ(";", TextTransform_CommentMarker("C:\\src\\main.A51"));
    EXPECT_STREQ(";", TextTransform_CommentMarker("x.inc"));
    EXPECT_STREQ("//", TextTransform_CommentMarker("x.cpp"));
    EXPECT_STREQ("//", TextTransform_CommentMarker(""));
}

TEST(TextTransform, Multiply)
{
    // In the first case the widest text has 8 columns and gets a slot of 12, leaving a gap even
    // there. The first gap is filled with tabs (6 to 8 to 12), later ones with blanks, so the
    // copies start at 12 and 24. In the second case the deeper indent of "yy" is cut to the common
    // 2.
    struct Case {
        const char *text;
        int count;
        const char *marker;
        const char *result;
    } cases[] = {
        // The copies start at the same columns in both lines.
        {"a = 1;\r\nbb = 22;\r\n", 3, "//", "a = 1;\t\ta = 1;      a = 1;      \nbb = 22;\tbb = 22;    bb = 22;    \n"},
        // The common indent stays, empty lines drop out, a comment ends the line.
        {"  x // one\r\n\r\n    yy\r\n", 2, "//", "  x \tx     // one\n  yy\tyy    \n"},
        {"mov a,b ; load\n", 2, ";", "mov a,b mov a,b ; load\n"},
        {"q\n", 0, "//", "q\t\n"}, // a count below 1 counts as 1
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.result, TextTransform_Multiply(c.text, c.count, 4, c.marker)) << c.text;
}

TEST(TextTransform, AppendSuffix)
{
    // The last field tells whether a suffix already there is enough: "x = 1; " stays with clear
    // and becomes "x = 1;; " with end. For column 13, the 11 characters of "#define A 1" get one
    // blank so that the backslash is the 13th; the longer line gets it at once.
    SuffixOptions end{";", SUFFIX_AT_END, 80, false};
    SuffixOptions clear{";", SUFFIX_AT_END, 80, true};
    SuffixOptions column{"\\", SUFFIX_AT_COLUMN, 13, false};
    // In the case that keeps its column, the comment starts at 15: after the suffix two blanks
    // reach 8, a tab 12 and three blanks 15.
    struct Case {
        const char *line;
        const SuffixOptions *options;
        const char *result; // null: the line is left out
    } cases[] = {
        {"x = 1", &end, "x = 1; "},
        {"x = 1   ", &end, "x = 1; "},
        {"y = 2 // c", &end, "y = 2; // c"},
        {"y = 2          // c", &end, "y = 2;  \t   // c"}, // the comment keeps its column
        {"x = 1; ", &clear, "x = 1; "},
        {"y = 2; // c", &clear, "y = 2; // c"},
        {"x = 1; ", &end, "x = 1;; "},
        {"#define A 1", &column, "#define A 1 \\ "},
        {"#define LONGER 1", &column, "#define LONGER 1\\ "},
        {"", &end, nullptr},
        {"   \t", &end, nullptr},
        {"// only a comment", &end, nullptr},
    };
    for (const Case &c : cases) {
        std::string result;
        const bool appended = TextTransform_AppendSuffix(c.line, *c.options, 4, "//", result);
        EXPECT_EQ(c.result != nullptr, appended) << c.line;
        if (c.result && appended) {
            EXPECT_EQ(c.result, result) << c.line;
        }
    }
}

// Key columns count from 1, and 0 marks an unused one; the first is the main key and the second
// decides between equals.
SortOptions Sort(bool caseSensitive, bool inverted, bool natural, int mode = SORT_COLUMNS_NONE,
                 unsigned char first = 0, unsigned char second = 0)
{
    return SortOptions{caseSensitive, inverted, natural, mode, {first, second, 0, 0}};
}

TEST(TextTransform, SortLines)
{
    // Without case, "A" and "a" are equal and keep their order; inverting turns the whole result
    // round, equal lines too, hence b, a, A. In the semicolon case the blank before 1 is ignored,
    // so the fields are equal and the whole lines decide.
    struct Case {
        const char *text;
        SortOptions options;
        const char *result;
    } cases[] = {
        {"b\r\nA\r\na\r\n", Sort(false, false, false), "A\r\na\r\nb\r\n"},
        {"b\r\nA\r\na\r\n", Sort(false, true, false), "b\r\na\r\nA\r\n"},
        {"b\r\nA\r\na\r\n", Sort(true, false, false), "A\r\na\r\nb\r\n"},
        {"b\r\nB\r\na\r\n", Sort(true, false, false), "B\r\na\r\nb\r\n"},
        // Natural order: numbers by value.
        {"x10\r\nx9\r\nx100\r\n", Sort(true, false, true), "x9\r\nx10\r\nx100\r\n"},
        {"x10\r\nx9\r\nx100\r\n", Sort(true, false, false), "x10\r\nx100\r\nx9\r\n"},
        // Columns: the second field, then the whole line.
        {"x,3\r\ny,1\r\nz,2\r\n", Sort(true, false, false, SORT_COLUMNS_COMMA, 2), "y,1\r\nz,2\r\nx,3\r\n"},
        {"b; 1\r\na;1\r\n", Sort(true, false, false, SORT_COLUMNS_SEMICOLON, 2), "a;1\r\nb; 1\r\n"},
        {"1\tq\r\n2\tp\r\n", Sort(true, false, false, SORT_COLUMNS_TAB, 2), "2\tp\r\n1\tq\r\n"},
        {"int b;\r\nchar a;\r\n", Sort(true, false, false, SORT_COLUMNS_WORD, 2), "char a;\r\nint b;\r\n"},
        {"k,2,b\r\nk,1,b\r\nj,1,a\r\n", Sort(true, false, false, SORT_COLUMNS_COMMA, 3, 2),
         "j,1,a\r\nk,1,b\r\nk,2,b\r\n"},
        // A last line without a line break gets one in its new place, and
        // the text still ends without one.
        {"b\r\na", Sort(true, false, false), "a\r\nb"},
        {"c\nb\na", Sort(true, false, false), "a\nb\nc"},
        {"one line", Sort(true, false, false), "one line"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.result, TextTransform_SortLines(c.text, c.options)) << c.text;
}

// A sort that is not stable may still keep the order of a few lines, as short ranges are often
// sorted by insertion; 200 lines make that unlikely. The alternating case makes a changed order
// visible although the lines compare equal.
TEST(TextTransform, SortKeepsEqualLinesInOrder)
{
    std::string text, expected;
    for (int i = 0; i < 200; ++i)
        text += (i % 2 ? "A" : "a") + std::string("\r\n");
    const std::string sorted = TextTransform_SortLines(text, Sort(false, false, false));
    EXPECT_EQ(text, sorted);
}

TEST(TextTransform, CalcLength)
{
    // After the alignment flag come the column that receives the length and the column that is
    // measured: words writes the 4 of "name" into column 3.
    CalcLengthOptions comma{false, 1, 2, LENGTH_COLUMNS_COMMA};
    CalcLengthOptions right{true, 1, 2, LENGTH_COLUMNS_COMMA};
    CalcLengthOptions words{false, 3, 1, LENGTH_COLUMNS_WORD};
    CalcLengthOptions tabs{false, 2, 1, LENGTH_COLUMNS_TAB};
    CalcLengthOptions secondFirst{false, 2, 1, LENGTH_COLUMNS_COMMA};
    struct Case {
        const char *line;
        const CalcLengthOptions *options;
        const char *result; // null: the line is left as it is
    } cases[] = {
        {"0,\"abc\"", &comma, "3,\"abc\""},
        {"0,\"abc\"", &right, "  3,\"abc\""},
        {"{ 0   , \"a\\\"b\" },", &right, "{  3  , \"a\\\"b\" },"}, // widened over blanks, \" is one
        {"{ 0, \"\xC3\xA4\xC3\xB6\" },", &comma, "{ 2, \"\xC3\xA4\xC3\xB6\" },"}, // characters, not bytes
        {"  12 , text , more", &comma, "  4 , text , more"},
        {"name value 00", &words, "name value 4"},
        {"abc\t0", &tabs, "abc\t3"},
        {"0", &comma, nullptr},          // no text column
        {"\"a,b\",x", &secondFirst, "\"a,b\",3"}, // a quoted separator
    };
    for (const Case &c : cases) {
        // The transform works in place, hence the copy; on a false return the line must still
        // equal its input.
        std::string line = c.line;
        EXPECT_EQ(c.result != nullptr, TextTransform_CalcLength(line, *c.options)) << c.line;
        EXPECT_EQ(c.result ? c.result : c.line, line) << c.line;
    }
}

TEST(TextTransform, SplitWords)
{
    // Quotes stay part of the word and hold its blanks together; an unclosed one runs to the end
    // of the text.
    struct Case {
        const char *text;
        std::vector<std::string> words;
    } cases[] = {
        {"one \"two words\" three", {"one", "\"two words\"", "three"}},
        {"  a\tb\r\n\r\nc  ", {"a", "b", "c"}},
        {"x=\"open end", {"x=\"open end"}},
        {"\xC4\x80\xE2\x82\xAC z", {"\xC4\x80\xE2\x82\xAC", "z"}}, // characters beyond Latin-1 stay
        {" \t\r\n", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.words, TextTransform_SplitWords(c.text)) << c.text;
}

} // namespace
