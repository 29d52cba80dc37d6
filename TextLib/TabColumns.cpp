/*
 * Measures text in display cells and converts between character indexes and columns. One template
 * loop, Walk, moves an index and a column forward together; Column keeps the column it ends at and
 * IndexAtColumn keeps the index. The step type given as template argument decides how many array
 * elements a character takes, so the same loop serves single characters, UTF-8 and UTF-16.
 * Terminated forms pass INT_MAX as the count and end at the NUL, while the N forms pass n and
 * count a NUL as one column. MakeIndent reads no text and works from the two columns alone.
 */
#include "TextLib/TabColumns.h"

#include <limits.h>

#include "TextLib/CharUnit.h"
#include "TextLib/Utf.h"

namespace {

// How many characters (bytes, units) the character at text takes, within
// `avail` of them: single characters, UTF-8 sequences or UTF-16 pairs.
struct Single {
    template <class C>
    static int Length(const C *, int) { return 1; }
};

struct Utf8Sequence {
    static int Length(const char *text, int avail) { return Utf8_SequenceLengthN(text, avail); }
};

struct Utf16Pair {
    static int Length(const wchar_t *text, int avail) { return Utf16_SequenceLengthN(text, avail); }
};

// With a tab width of 4, a tab at column 5 leads to 5 + 4 - 1 = 8, and a tab at column 8 leads to
// 12, so a tab on a stop still takes a full width.
inline int NextColumn(int column, unsigned ch, int tabWidth)
{
    if (ch != '\t')
        return column + 1;
    // Raising the width to 1 also keeps the remainder below from dividing by zero.
    const int width = tabWidth < 1 ? 1 : tabWidth;
    return column + width - column % width;
}

struct WalkEnd {
    int index;
    int column;
};

// Walks the characters in order until the end of the text or, when `stop`
// is set, until the first character whose end column exceeds stopColumn.
// Returns where it stopped: the index of that character (or the length) and
// the column reached.  `terminated` ends the text at its NUL, else the walk
// runs over exactly n characters.
template <class Step, class C>
WalkEnd Walk(const C *text, int n, bool terminated, int tabWidth, int startColumn, bool stop,
             int stopColumn)
{
    int col = startColumn;
    int i = 0;
    while (i < n && !(terminated && text[i] == 0)) {
        const int next = NextColumn(col, textlib::Unit(text[i]), tabWidth);
        // The test comes before index and column move, so the result names the start of the
        // crossing character. For "a\tb" with width 4, start 0 and stopColumn 2, the 'a' ends at 1
        // and the tab at 4, which gives index 1 and column 1.
        if (stop && next > stopColumn)
            return WalkEnd{i, col};
        // A terminated text is read through its NUL, so a sequence never
        // reaches past it; a counted one never past n.
        i += Step::Length(text + i, terminated ? INT_MAX : n - i);
        // The column grows once per step, however many elements the step skipped; only the first
        // element of a sequence is looked at for a tab.
        col = next;
    }
    return WalkEnd{i, col};
}

template <class Step, class C>
int Column(const C *text, int n, bool terminated, int tabWidth, int startColumn)
{
    return Walk<Step>(text, n, terminated, tabWidth, startColumn, false, 0).column;
}

// A column at or before startColumn gives index 0, because the first character already ends beyond
// it.
template <class Step, class C>
int IndexAtColumn(int column, const C *text, int n, bool terminated, int tabWidth,
                  int startColumn)
{
    return Walk<Step>(text, n, terminated, tabWidth, startColumn, true, column).index;
}

// When `to` is not beyond `from`, nothing but the NUL is written and 0 is returned.
template <class C>
int MakeIndent(C *buffer, int from, int to, int width)
{
    int count = 0;
    auto put = [&](C c, int times) {
        for (int k = 0; k < times; ++k)
            buffer[count++] = c;
    };
    if (to > from) {
        // Equal quotients mean that no tab stop lies between the columns, so a tab would
        // overshoot; the width test has to come first because it guards the divisions.
        if (width <= 0 || from / width == to / width) {
            put(C(' '), to - from);
        } else {
            // The first character reaches the next stop, as a blank if that is one cell away. From
            // 3 to 10 with width 4: a blank to 4, then 10/4 - 3/4 - 1 = 1 tab to 8, then 10 % 4 =
            // 2 blanks to 10.
            put((from + 1) % width == 0 ? C(' ') : C('\t'), 1);
            put(C('\t'), to / width - from / width - 1);
            put(C(' '), to % width);
        }
    }
    buffer[count] = 0;
    return count;
}

} // namespace

int Tab_ColumnA(const char *text, int tabWidth, int startColumn) { return Column<Single>(text, INT_MAX, true, tabWidth, startColumn); }
int Tab_ColumnW(const wchar_t *text, int tabWidth, int startColumn) { return Column<Single>(text, INT_MAX, true, tabWidth, startColumn); }
int Tab_ColumnNA(int n, const char *text, int tabWidth, int startColumn) { return Column<Single>(text, n, false, tabWidth, startColumn); }
int Tab_ColumnNW(int n, const wchar_t *text, int tabWidth, int startColumn) { return Column<Single>(text, n, false, tabWidth, startColumn); }
int Tab_ColumnUtf8(const char *text, int tabWidth, int startColumn) { return Column<Utf8Sequence>(text, INT_MAX, true, tabWidth, startColumn); }
int Tab_ColumnUtf16(const wchar_t *text, int tabWidth, int startColumn) { return Column<Utf16Pair>(text, INT_MAX, true, tabWidth, startColumn); }
int Tab_ColumnUtf8N(int n, const char *text, int tabWidth, int startColumn) { return Column<Utf8Sequence>(text, n, false, tabWidth, startColumn); }
int Tab_ColumnUtf16N(int n, const wchar_t *text, int tabWidth, int startColumn) { return Column<Utf16Pair>(text, n, false, tabWidth, startColumn); }

int Tab_IndexAtColumnA(int column, const char *text, int tabWidth, int startColumn)
{
    return IndexAtColumn<Single>(column, text, INT_MAX, true, tabWidth, startColumn);
}

int Tab_IndexAtColumnW(int column, const wchar_t *text, int tabWidth, int startColumn)
{
    return IndexAtColumn<Single>(column, text, INT_MAX, true, tabWidth, startColumn);
}

int Tab_IndexAtColumnNA(int column, int n, const char *text, int tabWidth, int startColumn)
{
    return IndexAtColumn<Single>(column, text, n, false, tabWidth, startColumn);
}

int Tab_IndexAtColumnNW(int column, int n, const wchar_t *text, int tabWidth, int startColumn)
{
    return IndexAtColumn<Single>(column, text, n, false, tabWidth, startColumn);
}

int Tab_IndexAtColumnUtf8(int column, const char *text, int tabWidth, int startColumn)
{
    return IndexAtColumn<Utf8Sequence>(column, text, INT_MAX, true, tabWidth, startColumn);
}

int Tab_IndexAtColumnUtf16(int column, const wchar_t *text, int tabWidth, int startColumn)
{
    return IndexAtColumn<Utf16Pair>(column, text, INT_MAX, true, tabWidth, startColumn);
}

int Tab_IndexAtColumnUtf8N(int column, int n, const char *text, int tabWidth, int startColumn)
{
    return IndexAtColumn<Utf8Sequence>(column, text, n, false, tabWidth, startColumn);
}

int Tab_IndexAtColumnUtf16N(int column, int n, const wchar_t *text, int tabWidth,
                            int startColumn)
{
    return IndexAtColumn<Utf16Pair>(column, text, n, false, tabWidth, startColumn);
}

int Tab_MakeIndentA(char *buffer, int fromColumn, int toColumn, int tabWidth)
{
    return MakeIndent(buffer, fromColumn, toColumn, tabWidth);
}

int Tab_MakeIndentW(wchar_t *buffer, int fromColumn, int toColumn, int tabWidth)
{
    return MakeIndent(buffer, fromColumn, toColumn, tabWidth);
}
