// The dirty word of a character-cell view: what its next paint pass must
// repaint.  The editing engine hands back what an edit changed in one, the
// view's handlers mark their own changes, and one pass paints them all.
#pragma once

const unsigned DIRTY_ALL = 0x80000000u;         // everything, bars and boxes included
const unsigned DIRTY_CARET = 0x40000000u;       // the caret moved: hide it and place it again
const unsigned DIRTY_CARET_LINE = 0x20000000u;  // the caret line
const unsigned DIRTY_BELOW_CARET = 0x10000000u; // every line below the caret line
const unsigned DIRTY_CARET_CELLS = 0x08000000u; // the caret line from two columns left of the caret
const unsigned DIRTY_LINE_RANGE = 0x04000000u;  // first line in bits 0-16, further lines in 17-21
const unsigned DIRTY_FROM_LINE = 0x02000000u;   // every line from the line in bits 0-21
const unsigned DIRTY_ONE_LINE = 0x01000000u;    // the line in bits 0-21
const unsigned DIRTY_COLUMNS = 0x00800000u;     // every row from a column on (the view keeps the column)
const unsigned DIRTY_BATCH = 0x00400000u;       // changes are being collected: do not paint yet

const unsigned DIRTY_LINE_KINDS = DIRTY_LINE_RANGE | DIRTY_FROM_LINE | DIRTY_ONE_LINE;
const unsigned DIRTY_LINE_MASK = 0x3FFFFF;      // the line of DIRTY_FROM_LINE and DIRTY_ONE_LINE
const unsigned DIRTY_RANGE_FIRST_MASK = 0x1FFFF;
const int DIRTY_RANGE_COUNT_SHIFT = 17;

// Marking: a line mark that cannot be merged with the one already held
// turns the word into DIRTY_ALL (the bits above bit 21 stay).
void Dirty_MarkLine(unsigned &word, int line);
void Dirty_MarkLines(unsigned &word, int a, int b);
void Dirty_MarkFromLine(unsigned &word, int line);
// Adds what another word marks: its flags, and its lines as one span with
// the lines already held (the span from the first to the last of both).
void Dirty_Merge(unsigned &word, unsigned other);

// The lines a word names: first and last (last -1 = to the end); false when
// it names no line kind.
bool Dirty_LineSpan(unsigned word, int &first, int &last);

// What a paint pass repaints of one pane: the rows first to last (relative
// to the pane; none when first > last), the caret row once more when the
// range misses it (-1: not), and the caret row's cells from a column on when
// only those are dirty (-1: not).
struct DirtyRows {
    int first;
    int last;
    int caretRow;
    int caretCellsRow;
    int caretCellsColumn;
};
DirtyRows Dirty_RowsOfPane(unsigned word, int firstLine, int rows, int firstColumn, int caretColumn,
                           int caretLine);
