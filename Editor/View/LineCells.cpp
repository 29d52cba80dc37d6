// Cell attributes of one visible row of a text line.
#include "Editor/View/LineCells.h"

#include "Editor/Edit/TextEdit.h"

#include "TextLib/Utf.h"

#include <string.h>

namespace {

const unsigned short kSelected = 1;
const unsigned char kWordMarkBackground = 2;
const unsigned char kCaretMarkBackground = 3;

// Bytes that belong to words for whole-word marks: word class 2 or more.
bool IsWordByte(unsigned char b)
{
    return CTextEdit::WordClass(b) >= 2;
}

unsigned short WithBackground(unsigned short attribute, unsigned char background)
{
    return static_cast<unsigned short>((attribute & 0xFF) | (background << 8));
}

// How far before the bytes a row shows the pass for the word marks begins
// at most: a line of megabytes gets its marks where it is shown, at the
// cost of a short one.
const int kMarkReachBack = 4 * CELLS_MAX;

// The backgrounds of the word marks over bytes [from, to) of a line (at
// most 4 * CELLS_MAX of them), as a pass over the whole line finds them:
// from the line's start each mark is found left to right, a found mark's
// bytes are passed over, and the caret word starts only at bytes outside
// explicit marks.  The pass begins where no earlier occurrence reaches
// into the bytes asked for; only a mark whose occurrences overlap each
// other without a gap for more than kMarkReachBack bytes (a mark "aa" in
// a long run of 'a') begins there, and may then mark other occurrences of
// that run than a pass from the line's start.
class MarkBackgrounds {
public:
    MarkBackgrounds(const LineCellsInput &in, int from, int to);
    // The background of byte `at` of the line, 0 for none.
    unsigned char At(int at) const { return at >= m_start && at < m_end ? m_bytes[at - m_start] : 0; }

private:
    // Where a pass for the mark may begin so that it finds at `at` and after
    // what a pass from the line's start finds: a byte that no occurrence
    // starting in the mark's length before it could cover.
    int FreeStart(const LineMark *mark, int at) const;
    void Find(const LineMark *mark, unsigned char background, int from);

    const LineCellsInput &m_in;
    int m_floor = 0; // the first byte a pass may begin at
    int m_start = 0; // the line's byte that m_bytes[0] stands for
    int m_end = 0;   // the end of the bytes asked for
    unsigned char m_bytes[kMarkReachBack + 4 * CELLS_MAX];
};

bool Active(const LineMark *mark)
{
    return mark && mark->first && mark->length > 0;
}

MarkBackgrounds::MarkBackgrounds(const LineCellsInput &in, int from, int to) : m_in(in)
{
    const LineMark *word = Active(in.wordMark) ? in.wordMark : nullptr;
    const LineMark *caret = Active(in.caretMark) ? in.caretMark : nullptr;
    if ((!word && !caret) || from >= to)
        return;
    m_floor = from > kMarkReachBack ? from - kMarkReachBack : 0;
    // The caret word's pass reads the explicit marks from where it begins.
    const int caretStart = FreeStart(caret, from);
    m_start = FreeStart(word, caretStart);
    m_end = to - m_start <= static_cast<int>(sizeof m_bytes) ? to : m_start + static_cast<int>(sizeof m_bytes);
    memset(m_bytes, 0, m_end - m_start);
    Find(word, kWordMarkBackground, m_start);
    Find(caret, kCaretMarkBackground, caretStart);
}

int MarkBackgrounds::FreeStart(const LineMark *mark, int at) const
{
    if (!mark)
        return at;
    for (;;) {
        int earlier = -1;
        for (int start = at - mark->length + 1 > m_floor ? at - mark->length + 1 : m_floor; start < at; ++start) {
            if (LineCells_MarkAt(*mark, m_in.text, m_in.length, start)) {
                earlier = start;
                break;
            }
        }
        if (earlier < 0)
            return at;
        at = earlier;
    }
}

void MarkBackgrounds::Find(const LineMark *mark, unsigned char background, int from)
{
    if (!mark)
        return;
    for (int at = from; at < m_end;) {
        unsigned char *here = m_bytes + (at - m_start);
        if (!*here && LineCells_MarkAt(*mark, m_in.text, m_in.length, at)) {
            const int covered = m_end - at < mark->length ? m_end - at : mark->length;
            memset(here, background, covered);
            at += mark->length;
        } else {
            ++at;
        }
    }
}

} // namespace

bool LineCells_MarkAt(const LineMark &mark, const char *text, int length, int at)
{
    if (!mark.first || mark.length <= 0 || at < 0 || at + mark.length > length)
        return false;
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(text);
    if ((bytes[at] & mark.caseMask) != mark.first)
        return false;
    const unsigned char *wanted = reinterpret_cast<const unsigned char *>(mark.text);
    for (int i = 1; i < mark.length; ++i) {
        unsigned char a = bytes[at + i];
        unsigned char b = wanted[i];
        if (a == b)
            continue;
        if (mark.caseMask != 0xDF || (a | 0x20) != (b | 0x20) || (a | 0x20) < 'a' || (a | 0x20) > 'z')
            return false;
    }
    if (mark.wholeWord) {
        if (at > 0 && IsWordByte(bytes[at - 1]))
            return false;
        if (at + mark.length < length && IsWordByte(bytes[at + mark.length]))
            return false;
    }
    return true;
}

namespace {

int BuildCells(const LineCellsInput &in, LineCells &out)
{
    out.bytes = 0;
    out.count = 0;
    out.restFlags = 0;
    out.marked = false;
    out.attributes[0] = 0;
    int tab = in.tabWidth >= 1 && in.tabWidth <= 32 ? in.tabWidth : 4;
    int rowEnd = in.firstColumn + in.columnCount;

    // Characters left of the first visible column are passed over; a tab
    // that reaches into the visible part becomes the first cell.
    int column = 0;
    int pos = 0;
    while (pos < in.length) {
        int n = (unsigned char)in.text[pos] < 0x80 ? 1 : Utf8_SequenceLengthN(in.text + pos, in.length - pos);
        int cells = in.text[pos] == '\t' ? tab - column % tab : 1;
        if (column + cells > in.firstColumn)
            break;
        column += cells;
        pos += n < 1 ? 1 : n;
    }
    out.firstColumn = column;

    // The marks of the bytes the row can show: a character of up to four
    // bytes takes a column or more.
    const int shownCharacters = rowEnd - column < CELLS_MAX ? rowEnd - column : CELLS_MAX;
    int shownEnd = pos;
    if (shownCharacters > 0)
        shownEnd = in.length - pos > 4 * shownCharacters ? pos + 4 * shownCharacters : in.length;
    const MarkBackgrounds marks(in, pos, shownEnd);

    while (pos < in.length && column < rowEnd && out.count < CELLS_MAX) {
        int n = Utf8_SequenceLengthN(in.text + pos, in.length - pos);
        if (n < 1)
            n = 1;
        int cells = in.text[pos] == '\t' ? tab - column % tab : 1;
        int last = column + cells - 1;
        unsigned short attribute;
        if (in.selectFrom >= 0 && last >= in.selectFrom && last < in.selectTo) {
            attribute = kSelected;
        } else {
            unsigned char colour = in.colours && pos < in.colourCount ? in.colours[pos] : in.defaultColour;
            out.marked = out.marked || (colour & 0x80);
            attribute = colour;
            if (const unsigned char background = marks.At(pos))
                attribute = WithBackground(attribute, background);
            if (in.pairColumns[0] == column || in.pairColumns[1] == column)
                attribute = WithBackground(attribute, in.pairColour);
            if (in.rangeFrom >= 0 && column <= in.rangeTo && last >= in.rangeFrom)
                attribute = WithBackground(attribute, in.rangeColour);
        }
        memcpy(out.text + out.bytes, in.text + pos, n);
        out.bytes += n;
        out.attributes[out.count++] = attribute;
        column += cells;
        pos += n;
    }
    out.attributes[out.count] = 0;
    out.endColumn = column;
    if (pos < in.length || column >= rowEnd)
        return out.count;

    // The rest of the row after the text.
    int textEnd = in.width > column ? in.width : column;
    if (in.selectFrom >= 0) {
        bool beyond = in.selectFrom > textEnd || (in.selectTo != LINECELLS_TO_ROW_END && in.selectTo > textEnd);
        if (in.virtualSpace && beyond) {
            // Blanks of entry 0 up to the selection, selected blanks over it,
            // entry 0 to the row's end.
            int from = in.selectFrom > column ? in.selectFrom : column;
            int to = in.selectTo < rowEnd ? in.selectTo : rowEnd;
            for (int c = column; c < to && out.count < CELLS_MAX; ++c) {
                if (c < in.firstColumn)
                    continue;
                out.text[out.bytes++] = ' ';
                out.attributes[out.count++] = c >= from ? kSelected : 0;
            }
            out.attributes[out.count] = in.selectTo == LINECELLS_TO_ROW_END ? kSelected : 0;
            out.restFlags = CELLS_TO_EDGE;
            return out.count;
        }
        if (in.selectTo == LINECELLS_TO_ROW_END) {
            // One selected cell after the text, unless it lies left of the
            // visible part; or the whole rest of the row.
            out.attributes[out.count] = kSelected;
            if (in.selectToRowEnd)
                out.restFlags = CELLS_TO_EDGE;
            else if (column >= in.firstColumn)
                out.restFlags = CELLS_ONE_MORE;
            return out.count;
        }
    }
    if (in.rangeRow) {
        out.attributes[out.count] = WithBackground(0, in.rangeColour);
        out.restFlags = CELLS_TO_EDGE;
    }
    return out.count;
}

} // namespace

int LineCells_Build(const LineCellsInput &in, LineCells &out)
{
    const int count = BuildCells(in, out);
    // The cell drawer decodes each character as far as its bytes continue:
    // a NUL after the last one ends a sequence that the line cut short.
    out.text[out.bytes] = 0;
    return count;
}

bool LineCells_SelectedColumns(int anchorColumn, int anchorLine, int caretColumn, int caretLine, bool lineWise,
                               int line, int &from, int &to)
{
    from = to = -1;
    if (anchorLine == caretLine) {
        if (line != caretLine || anchorColumn == caretColumn)
            return false;
        from = anchorColumn < caretColumn ? anchorColumn : caretColumn;
        to = anchorColumn < caretColumn ? caretColumn : anchorColumn;
        return true;
    }
    bool anchorFirst = anchorLine < caretLine;
    int firstColumn = anchorFirst ? anchorColumn : caretColumn;
    int firstLine = anchorFirst ? anchorLine : caretLine;
    int lastColumn = anchorFirst ? caretColumn : anchorColumn;
    int lastLine = anchorFirst ? caretLine : anchorLine;
    if (line < firstLine || line > lastLine)
        return false;
    if (line == lastLine) {
        if (lastColumn <= 0)
            return false;
        from = 0;
        to = lineWise ? LINECELLS_TO_ROW_END : lastColumn;
        return true;
    }
    from = line == firstLine && !lineWise ? firstColumn : 0;
    to = LINECELLS_TO_ROW_END;
    return true;
}

void LineCells_SetBrackets(LineCellsInput &in, int line, int caretColumn, int caretLine, int partnerColumn,
                           int partnerLine, bool range, unsigned char pairColour, unsigned char rangeColour)
{
    in.pairColumns[0] = in.pairColumns[1] = -1;
    in.rangeFrom = in.rangeTo = -1;
    in.rangeRow = false;
    if (!range) {
        in.pairColour = pairColour;
        if (caretLine == line)
            in.pairColumns[0] = caretColumn;
        if (partnerLine == line)
            in.pairColumns[1] = partnerColumn;
        return;
    }
    // Positions compare by line, then by column.
    const bool caretFirst = caretLine < partnerLine || (caretLine == partnerLine && caretColumn < partnerColumn);
    const int firstLine = caretFirst ? caretLine : partnerLine;
    const int firstColumn = caretFirst ? caretColumn : partnerColumn;
    const int lastLine = caretFirst ? partnerLine : caretLine;
    const int lastColumn = caretFirst ? partnerColumn : caretColumn;
    if (line < firstLine || line > lastLine)
        return;
    in.rangeColour = rangeColour;
    in.rangeFrom = line == firstLine ? firstColumn : 0;
    in.rangeTo = line == lastLine ? lastColumn : LINECELLS_TO_ROW_END;
    in.rangeRow = line > firstLine && line < lastLine;
}
