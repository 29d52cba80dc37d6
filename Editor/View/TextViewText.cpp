// Reading the text view's text between points given by cells, the caret,
// the anchor or the word at a cell, and the colours of its lines.
#include "Editor/Syntax/SyntaxColoring.h"
#include "Editor/View/TextView.h"

#include <cstdlib>
#include <cstring>

// Rewrites the points in place, and the order of the steps matters: the caret replaces the first
// point before the word step reads it, and a word's end overrides the anchor's. Only the word step
// can fail, when the cell lies outside the lines or touches no word.
bool CTextView::ResolvePoints(int &x1, int &y1, int &x2, int &y2, int flags) const
{
    if (flags & TEXTOP_AT_CARET) {
        x1 = m_caretColumn;
        y1 = m_caretLine;
    }
    if (flags & TEXTOP_TO_ANCHOR) {
        CPoint anchor = GetAnchor();
        x2 = anchor.x;
        y2 = anchor.y;
    }
    if (flags & TEXTOP_WORD) {
        // A column equal to the line length passes, so a caret just behind the last character can
        // still find the word before it.
        if (y1 < 0 || y1 >= m_lines.GetCount() || x1 > m_lines.GetLineLength(y1))
            return false;
        const int offset = ColumnToOffset(y1, x1);
        const int before = m_edit.ScanWord(y1, offset, false);
        const int after = m_edit.ScanWord(y1, offset, true);
        if (before + after == 0)
            return false;
        // A word holds no tabs, so each of its characters is one column.
        x2 = x1 + after;
        // x1 may move only after x2 was taken from it: with x1 = 7, before = 2 and after = 3 the
        // word runs from column 5 up to, but not including, column 10.
        x1 -= before;
        y2 = y1;
    }
    return true;
}

int CTextView::GetText(char **out, int x1, int y1, int x2, int y2, int flags) const
{
    if (!ResolvePoints(x1, y1, x2, y2, flags)) {
        *out = nullptr;
        return 0;
    }
    return m_lines.GetText(out, x1, y1, x2, y2, flags);
}

int CTextView::GetTextToBuffer(char *buffer, int capacity, int x1, int y1, int x2, int y2, int flags) const
{
    if (!ResolvePoints(x1, y1, x2, y2, flags)) {
        // With a capacity of 0 there is no room even for the terminator, so the buffer stays
        // untouched.
        if (capacity > 0)
            buffer[0] = 0;
        return 0;
    }
    return m_lines.GetTextToBuffer(buffer, capacity, x1, y1, x2, y2, flags);
}

CLineStore::ColourDefaults CTextView::ColourDefaultsOf(int line) const
{
    return SyntaxColoring_Defaults(m_scheme, m_lines, line);
}

int CTextView::GetColoredText(void **text, unsigned char **colours, int line, int firstColumn, int endColumn,
                              int flags) const
{
    // The line's colours are brought up to date before the store is read.
    PrepareColours(line, line + 1);
    return m_lines.GetColoredText(text, colours, line, firstColumn, endColumn, flags, ColourDefaultsOf(line));
}

int CTextView::GetColorAt(int offset, int line) const
{
    PrepareColours(line, line + 1);
    return m_lines.GetColorAt(offset, line, ColourDefaultsOf(line));
}

// Goes from column to text offset, then to an index in the colour table, and returns that entry's
// id. It gives -1 for a cell outside the text or an index outside the table.
int CTextView::GetColorIdAt(int column, int line) const
{
    int length = 0;
    if (line < 0 || line >= m_lines.GetCount() || column < 0)
        return -1;
    m_lines.GetLineText(line, &length);
    int offset = ColumnToOffset(line, column);
    if (offset >= length)
        return -1;
    int entry = GetColorAt(offset, line);
    const ColorEntry *entries = m_settings->colors.m_entries;
    return entry >= 0 && entry < CColorTable::Count(entries) ? entries[entry].id : -1;
}

// Works only in a read-only view with the plain scheme. A 0 does not always mean that nothing
// changed: if an id has no table entry, entry 0 stands in for it and the colours are still set.
int CTextView::SetLineColors(int line, const unsigned char *ids, int count, int fillId, int step)
{
    if (!m_readOnly || !m_scheme.IsPlain() || line < 0 || line >= m_lines.GetCount())
        return 0;
    TextLine *record = m_lines.GetLineForUpdate(line);
    if (!ids) {
        m_lines.SetLineColours(record, nullptr);
        InvalidateLine(line);
        return 1;
    }
    if (step < 1)
        step = 1;
    // Rounded up to a multiple of 16, at least 16: a length of 17 gives 32 bytes. The bytes past
    // the text get the fill colour.
    const int size = record->length > 0 ? (record->length + 15) / 16 * 16 : 16;
    unsigned char *colours = (unsigned char *)malloc(size);
    if (!colours)
        return 0;
    int result = 1;
    int fill = fillId < 0 ? m_scheme.PlainColor() : MapColor((unsigned)fillId);
    if (fill < 0) {
        fill = 0;
        result = 0;
    }
    for (int i = 0; i < size; ++i) {
        // Character i takes ids[i * step], so step 2 reads ids 0, 2, 4. The product is 64 bits
        // wide so that a large step cannot overflow before it is compared with count.
        const long long source = (long long)i * step;
        int entry = fill;
        if (i < record->length && source < count) {
            entry = MapColor(ids[source]);
            if (entry < 0) {
                entry = 0;
                result = 0;
            }
        }
        colours[i] = (unsigned char)entry;
    }
    if (!m_lines.SetLineColours(record, colours))
        return 0;
    InvalidateLine(line);
    return result;
}
