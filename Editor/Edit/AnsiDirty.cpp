/*
 * Packs pending repaints into one word and turns that word into pane rows. The low 22 bits hold a
 * single line mark, so the marking functions replace, widen or give up to DIRTY_ALL, while the
 * flags above them are simply or-ed. Dirty_Merge unpacks both words with Dirty_LineSpan and marks
 * their union again, and Dirty_RowsOfPane clips the result to one pane.
 */
#include "Editor/Edit/AnsiDirty.h"

namespace {
// Keeps the flags above the line field and drops any line mark.
unsigned Flags(unsigned word)
{
    return word & ~(DIRTY_LINE_KINDS | DIRTY_LINE_MASK);
}

bool HoldsLines(unsigned word)
{
    // DIRTY_ALL counts as held, so a word that already marks everything never takes a line mark
    // beside it.
    return (word & (DIRTY_ALL | DIRTY_LINE_KINDS)) != 0;
}

// A line the line field cannot hold (or a negative one) marks everything.
bool FitsField(int line)
{
    return line >= 0 && (unsigned)line <= DIRTY_LINE_MASK;
}
} // namespace

void Dirty_MarkLine(unsigned &word, int line)
{
    if (HoldsLines(word) || !FitsField(line))
        word = Flags(word) | DIRTY_ALL;
    else
        word = Flags(word) | DIRTY_ONE_LINE | ((unsigned)line & DIRTY_LINE_MASK);
}

void Dirty_MarkLines(unsigned &word, int a, int b)
{
    int low = a < b ? a : b;
    int distance = a < b ? b - a : a - b;
    if (HoldsLines(word) || !FitsField(low))
        word = Flags(word) | DIRTY_ALL;
    else if (distance >= 32 || (unsigned)low > DIRTY_RANGE_FIRST_MASK)
        word = Flags(word) | DIRTY_FROM_LINE | ((unsigned)low & DIRTY_LINE_MASK);
    else
        word = Flags(word) | DIRTY_LINE_RANGE | (unsigned)low | ((unsigned)distance << DIRTY_RANGE_COUNT_SHIFT);
}

void Dirty_MarkFromLine(unsigned &word, int line)
{
    if (!FitsField(line)) {
        word = Flags(word) | DIRTY_ALL;
        return;
    }
    // Two open-ended marks merge without loss, as the lower start covers both: 50 then 20 gives
    // 20, and 80 after that changes nothing.
    if (word & DIRTY_FROM_LINE) {
        if ((unsigned)line < (word & DIRTY_LINE_MASK))
            word = Flags(word) | DIRTY_FROM_LINE | ((unsigned)line & DIRTY_LINE_MASK);
        return;
    }
    if (HoldsLines(word))
        word = Flags(word) | DIRTY_ALL;
    else
        word = Flags(word) | DIRTY_FROM_LINE | ((unsigned)line & DIRTY_LINE_MASK);
}

void Dirty_Merge(unsigned &word, unsigned other)
{
    int first = 0, last = 0;
    if (!Dirty_LineSpan(other, first, last)) {
        word |= Flags(other);
        return;
    }
    int heldFirst = 0, heldLast = 0;
    if (Dirty_LineSpan(word, heldFirst, heldLast)) {
        // Two line fields cannot be or-ed: their union is marked instead.
        last = last < 0 || heldLast < 0 ? -1 : (last > heldLast ? last : heldLast);
        first = first < heldFirst ? first : heldFirst;
        word = Flags(word);
    }
    word |= Flags(other);
    if (last < 0)
        Dirty_MarkFromLine(word, first);
    else if (last == first)
        Dirty_MarkLine(word, first);
    else
        Dirty_MarkLines(word, first, last);
}

bool Dirty_LineSpan(unsigned word, int &first, int &last)
{
    if (word & DIRTY_LINE_RANGE) {
        first = (int)(word & DIRTY_RANGE_FIRST_MASK);
        last = first + (int)((word >> DIRTY_RANGE_COUNT_SHIFT) & 0x1F);
        return true;
    }
    if (word & DIRTY_FROM_LINE) {
        first = (int)(word & DIRTY_LINE_MASK);
        last = -1;
        return true;
    }
    if (word & DIRTY_ONE_LINE) {
        first = last = (int)(word & DIRTY_LINE_MASK);
        return true;
    }
    return false;
}

DirtyRows Dirty_RowsOfPane(unsigned word, int firstLine, int rows, int firstColumn, int caretColumn,
                           int caretLine)
{
    // A last row below the first means no rows.
    DirtyRows result = {0, -1, -1, -1, -1};
    int lineFirst = 0, lineLast = 0;
    if (word & DIRTY_ALL) {
        result.last = rows - 1;
    } else if (Dirty_LineSpan(word, lineFirst, lineLast)) {
        int from = lineFirst - firstLine;
        int to = lineLast < 0 ? rows - 1 : lineLast - firstLine;
        if (from < 0)
            from = 0;
        if (to > rows - 1)
            to = rows - 1;
        if (from <= to) {
            result.first = from;
            result.last = to;
        }
    }
    const int caretRow = caretLine - firstLine;
    const bool caretVisible = caretRow >= 0 && caretRow < rows;
    if ((word & DIRTY_BELOW_CARET) && caretRow + 1 < rows) {
        // A caret above the pane makes every row dirty. An earlier dirty range keeps its smaller
        // first row, and the rows between are repainted too.
        int below = caretRow + 1 < 0 ? 0 : caretRow + 1;
        result.first = result.first <= result.last && result.first < below ? result.first : below;
        result.last = rows - 1;
    }
    // Dirty cells left of the pane's first column make the whole line dirty.
    bool cellsAsLine = (word & DIRTY_CARET_CELLS) && firstColumn >= caretColumn - 2;
    // Tested after the range has grown, so a caret row it already covers is not painted twice.
    bool inRange = caretRow >= result.first && caretRow <= result.last;
    if (caretVisible && !inRange) {
        if ((word & DIRTY_CARET_LINE) || cellsAsLine) {
            result.caretRow = caretRow;
        } else if (word & DIRTY_CARET_CELLS) {
            result.caretCellsRow = caretRow;
            // A text column, not one relative to the pane: caret column 12 gives 10.
            result.caretCellsColumn = caretColumn - 2;
        }
    }
    return result;
}
