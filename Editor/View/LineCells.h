// The cells of one visible row of a text line: which bytes of the line are
// drawn and the cell attribute of each character, worked out from the
// line's colour bytes, the selection, the bracket pair or range and the word
// marks.  The text view's line painter hands the result to the cell renderer.
#pragma once

#include "Editor/View/AnsiCells.h"

// View option: a selection through a line's end colours the row to its end.
const unsigned VIEWOPT_SELECTION_TO_ROW_END = 0x200;

// Columns of a selection that runs on through the line's end.
const int LINECELLS_TO_ROW_END = 0x7FFFFFFF;

// A word mark as the line painter reads it: the text's first byte under the
// case mask (0 = no mark), the case mask (0xDF ignores ASCII case, else
// 0xFF), the length and text in bytes, and whole-word matching.
struct LineMark {
    unsigned char first;
    unsigned char caseMask;
    int length;
    bool wholeWord;
    const char *text;
};

struct LineCellsInput {
    const char *text;              // the line's UTF-8 text
    int length;                    // bytes
    int width;                     // display columns of the line
    const unsigned char *colours;  // colour bytes by text byte, or null
    int colourCount;               // colour bytes there are; later bytes take the default
    unsigned char defaultColour;   // the colour of bytes without colour array
    int firstColumn;               // first visible column
    int columnCount;               // visible columns
    int tabWidth;                  // 1 to 32
    // Selected columns of the line [selectFrom, selectTo); selectTo is
    // LINECELLS_TO_ROW_END when the selection runs on through the line end;
    // selectFrom -1: nothing selected.
    int selectFrom;
    int selectTo;
    bool virtualSpace;             // the caret may stand beyond a line's end
    bool selectToRowEnd;           // a selection through the line's end fills the row
    // Bracket pair: without range the two pair columns (-1 none) take the
    // pair colour as background; with range every column in [rangeFrom,
    // rangeTo] takes the range colour, and rangeRow makes the row's rest
    // take it too (a line strictly inside a range over several lines).
    int pairColumns[2];
    unsigned char pairColour;
    int rangeFrom;
    int rangeTo;
    bool rangeRow;
    unsigned char rangeColour;
    const LineMark *wordMark;      // explicit word mark (background 2), or null
    const LineMark *caretMark;     // caret-word highlight (background 3), or null
};

struct LineCells {
    // The characters to draw: the line's bytes from the first visible
    // character, followed by blanks for selected cells beyond the text, and
    // a NUL.
    char text[4 * CELLS_MAX + 4];
    int bytes;
    // One attribute per character and one for the rest of the row.
    unsigned short attributes[CELLS_MAX + 1];
    int count;
    // Column of the first cell (left of the first visible column when a tab
    // reaches into the visible part) and the column after the last cell of
    // text.
    int firstColumn;
    int endColumn;
    // CELLS_ONE_MORE, CELLS_TO_EDGE or 0: how the rest of the row takes
    // the attribute after the last cell.
    unsigned restFlags;
    // Whether a colour byte carries a misspelling mark (bit 7).
    bool marked;
};

// Whether a word mark starts at byte `at` of the text.
bool LineCells_MarkAt(const LineMark &mark, const char *text, int length, int at);

// Works out the cells of the visible part of a line.  Returns the number of
// characters (cells of text and blanks).
int LineCells_Build(const LineCellsInput &in, LineCells &out);

// The selected columns of one line, [from, to) (to LINECELLS_TO_ROW_END for
// a line selected through its end), from a selection between the anchor and
// the caret; line-wise selections take their lines whole, the later end's
// line only when its column is above 0.  False when the line holds nothing
// of the selection.
bool LineCells_SelectedColumns(int anchorColumn, int anchorLine, int caretColumn, int caretLine, bool lineWise,
                               int line, int &from, int &to);

// Fills the bracket fields of `in` for one line: without range the pair
// cells on that line, with range the cells from the caret to the partner.
void LineCells_SetBrackets(LineCellsInput &in, int line, int caretColumn, int caretLine, int partnerColumn,
                           int partnerLine, bool range, unsigned char pairColour, unsigned char rangeColour);
