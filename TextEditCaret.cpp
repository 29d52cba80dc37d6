// Caret, selection and navigation of the editing engine.
#include "TextEdit.h"

#include "AnsiDirty.h"
#include "TextLib/Utf.h"

#include <windows.h>

// Moves the caret and the selection of the text editor. Keyboard moves compute a target and hand
// it to SetCursorPos, which fits it to the text, updates anchor and selection mode, and marks what
// must be redrawn. The selection lies between anchor and caret in either order, so the queries
// sort the two ends first. Word moves sort characters into classes 0 to 4 and look up each
// neighbouring pair in a bit set of stops.
int CTextEdit::WordClass(unsigned c)
{
    if (c <= 32)
        return 0;
    if (c == '_')
        return 2;
    if ((c >= 'A' && c <= 'Z') || (c >= 192 && c <= 220))
        return 4;
    if ((c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 94) || c == 96 || (c >= 123 && c <= 191))
        return 1;
    return 3;
}

// Builds a set of 25 bits in the layout MoveWord tests: bit left * 5 + right is set when the caret
// stops between those two classes.
unsigned CTextEdit::WordStopTable(unsigned options)
{
    static const unsigned kTables[4] = {0x318F9C, 0x318FBE, 0x73E318, 0x73E73E};
    int index = ((options & VIEWOPT_UNDERSCORE_SEPARATES) ? 2 : 0) + ((options & VIEWOPT_STOP_BLANK_PUNCT) ? 1 : 0);
    unsigned table = kTables[index];
    // Adds bits 14 and 19, the pairs 2 then 4 and 3 then 4, so "fooBar" gains a stop before the B.
    if (options & VIEWOPT_STOP_CAMEL)
        table |= 0x84000;
    if (options & VIEWOPT_STOP_WORD_STARTS)
        table &= 0x8639E;
    return table;
}

int CTextEdit::SetCursorPos(int x, int y, unsigned flags)
{
    const bool relative = (flags & CARET_RELATIVE) != 0;
    const bool extend = (flags & CARET_EXTEND) != 0;
    const bool virtualSpace = (m_options & VIEWOPT_VIRTUAL_SPACE) != 0;
    bool usedRemembered = false;
    int tx = x, ty = y;
    if (relative) {
        tx = m_caretX + x;
        ty = m_caretY + y;
        // Vertical moves aim for the remembered column, so crossing a short line does not lose it;
        // usedRemembered keeps the clipped column from replacing it below.
        if (x == 0 && y != 0 && !virtualSpace) {
            tx = m_rememberedColumn;
            usedRemembered = true;
        }
        // A plain arrow with a selection starts from the anchor when that is the edge on the
        // arrow's side. With the anchor at column 2 and the caret at 7 on one line, Left lands on
        // 2, not 6.
        if (m_selMode && !extend) {
            const bool anchorBefore = m_anchorY < m_caretY || (m_anchorY == m_caretY && m_anchorX < m_caretX);
            if (anchorBefore && x == -1 && y == 0) {
                tx = m_anchorX;
                ty = m_anchorY;
            } else if (anchorBefore && x == 0 && y == -1) {
                ty = m_anchorY - 1;
            } else if (!anchorBefore && x == 1 && y == 0) {
                tx = m_anchorX;
                ty = m_anchorY;
            } else if (!anchorBefore && x == 0 && y == 1) {
                ty = m_anchorY + 1;
            }
        }
    }
    if (ty < 0)
        ty = 0;
    // Left of column 0 means the end of the previous line, unless wrapping is off or this is the
    // first line.
    if (tx < 0) {
        if ((flags & CARET_NO_WRAP) || ty == 0) {
            tx = 0;
        } else {
            --ty;
            tx = ty < m_lines.GetCount() ? LineWidth(ty) : 0;
        }
    }
    const int count = m_lines.GetCount();
    const bool movingRight = relative && x > 0 && y == 0;
    if (ty < count) {
        const int width = LineWidth(ty);
        if (tx > width && !virtualSpace) {
            // A step right past the end wraps: on a line of width 5, column 6 becomes column 0 of
            // the next line. Other moves stop at the width.
            if (movingRight && !(flags & CARET_NO_WRAP)) {
                ++ty;
                tx = 0;
            } else {
                tx = width;
            }
        }
        if (ty < count && tx > 0 && tx < width) {
            // A column inside a tab's span goes to the tab's start (moving
            // right: to the next tab stop).
            const TextLine *line = m_lines.GetLine(ty);
            // If a tab covers columns 0 to 4, tx is 2 and the offset found lies behind the tab, a
            // move right gives 4 and any other move gives 0.
            int offset = ColumnToByte(ty, tx);
            int reached = ByteToColumn(ty, offset);
            if (reached > tx && offset > 0 && line->text[offset - 1] == '\t')
                tx = movingRight ? reached : ByteToColumn(ty, offset - 1);
        }
    }
    // The caret may stand on the line just after the last one, at column 0 unless virtual space is
    // on and it was already there.
    if (ty >= count) {
        if (!(virtualSpace && m_caretY == count))
            tx = 0;
        ty = count;
    }

    if (extend) {
        // Needs the old m_caretY, so it runs before the caret is stored. The anchor stays put;
        // mode 2 spans lines, 1 lies within a line, 0 is empty.
        Dirty_MarkLines(m_dirty, m_caretY, ty);
        m_selMode = ty != m_anchorY ? 2 : (tx != m_anchorX ? 1 : 0);
    } else {
        // The old selection must be marked while anchor and caret still describe it.
        if (m_selMode)
            Dirty_MarkLines(m_dirty, m_anchorY, m_caretY);
        m_anchorX = tx;
        m_anchorY = ty;
        m_selMode = 0;
    }
    if (tx != m_caretX || ty != m_caretY)
        m_dirty |= DIRTY_CARET;
    m_caretX = tx;
    m_caretY = ty;
    if (!usedRemembered)
        m_rememberedColumn = tx;
    return 1;
}

// Without a selection the caret serves as the anchor.
void CTextEdit::GetAnchor(int &column, int &line) const
{
    column = m_selMode ? m_anchorX : m_caretX;
    line = m_selMode ? m_anchorY : m_caretY;
}

int CTextEdit::GetSelectionStart(int &column, int &line) const
{
    if (!m_selMode) {
        column = line = 0;
        return 0;
    }
    const bool anchorFirst = m_anchorY < m_caretY || (m_anchorY == m_caretY && m_anchorX < m_caretX);
    column = anchorFirst ? m_anchorX : m_caretX;
    line = anchorFirst ? m_anchorY : m_caretY;
    return m_selMode;
}

int CTextEdit::GetSelectedLines(int &first, int &end) const
{
    first = end = 0;
    if (m_selMode != 2)
        return 0;
    const bool anchorFirst = m_anchorY < m_caretY;
    first = anchorFirst ? m_anchorY : m_caretY;
    const int lastY = anchorFirst ? m_caretY : m_anchorY;
    const int lastX = anchorFirst ? m_caretX : m_anchorX;
    end = lastX > 0 ? lastY + 1 : lastY;
    return end - first;
}

int CTextEdit::HitSelection(int column, int line) const
{
    if (!m_selMode)
        return 0;
    // Line and column are packed into one number so that positions compare in text order; this
    // needs columns below 65536. Both ends count as inside.
    long long a = (long long)m_anchorY * 0x10000 + m_anchorX;
    long long c = (long long)m_caretY * 0x10000 + m_caretX;
    if (a > c) {
        long long t = a; a = c; c = t;
    }
    long long p = (long long)line * 0x10000 + column;
    if (p < a || p > c)
        return 0;
    return m_selMode;
}

void CTextEdit::SelectAll()
{
    // The first call sets the anchor to the start, which the extending call then keeps.
    SetCursorPos(0, 0, 0);
    SetCursorPos(0, m_lines.GetCount(), CARET_EXTEND);
}

// Toggles between indent and column 0: with an indent of 4, column 9 goes to 4, then 0, then 4
// again.
int CTextEdit::MoveHome(bool extend)
{
    const int indent = m_caretY < m_lines.GetCount() ? m_lines.GetLine(m_caretY)->indentWidth : 0;
    const int target = (m_caretX <= indent && m_caretX != 0) ? 0 : indent;
    return SetCursorPos(target, m_caretY, extend ? CARET_EXTEND : 0);
}

int CTextEdit::MoveEnd(bool extend)
{
    const int width = m_caretY < m_lines.GetCount() ? LineWidth(m_caretY) : 0;
    return SetCursorPos(width, m_caretY, extend ? CARET_EXTEND : 0);
}

int CTextEdit::MoveWord(bool right, bool extend)
{
    const unsigned flags = extend ? CARET_EXTEND : 0;
    const int y = m_caretY;
    // On the line after the last, right has nowhere to go; left relies on SetCursorPos wrapping
    // from column 0.
    if (y >= m_lines.GetCount())
        return right ? 1 : SetCursorPos(-1, 0, CARET_RELATIVE | flags);
    int length = 0;
    const char *text = m_lines.GetLineText(y, &length);
    int p = ColumnToByte(y, m_caretX);
    if (right) {
        if (p >= length)
            return SetCursorPos(0, y + 1, flags);
        unsigned left = 0;
        // The first character is passed without a test, so a stop at the caret itself cannot hold
        // it there.
        p += Utf8_Decode(text + p, left);
        while (p < length) {
            unsigned next = 0;
            int n = Utf8_Decode(text + p, next);
            if (m_wordStops & (1u << (WordClass(left) * 5 + WordClass(next))))
                break;
            left = next;
            // Advancing by at least one byte guarantees that the loop ends.
            p += n > 0 ? n : 1;
        }
        return SetCursorPos(ByteToColumn(y, p), y, flags | CARET_NO_WRAP);
    }
    if (p == 0 || m_caretX == 0)
        return y == 0 ? 1 : SetCursorPos(LineWidth(y - 1), y - 1, flags);
    // Keeps the backward reads inside the line's text.
    if (p > length)
        p = length;
    unsigned after = 0;
    p -= Utf8_DecodePrev(text, text + p, after);
    while (p > 0) {
        unsigned before = 0;
        int n = Utf8_DecodePrev(text, text + p, before);
        // Scanning backwards, the pair is still looked up in text order, left class first.
        if (m_wordStops & (1u << (WordClass(before) * 5 + WordClass(after))))
            break;
        after = before;
        p -= n > 0 ? n : 1;
    }
    return SetCursorPos(ByteToColumn(y, p), y, flags | CARET_NO_WRAP);
}

int CTextEdit::OnKeyDown(unsigned key, bool shift, bool ctrl)
{
    switch (key) {
    case VK_INSERT:
        if (shift || ctrl)
            return 0;
        m_overwrite = !m_overwrite;
        return 1;
    case VK_DELETE:
        if (shift)
            return 0;
        EditChar(7, true);
        return 1;
    case VK_END:
        if (ctrl)
            return 0;
        return MoveEnd(shift);
    case VK_HOME:
        if (ctrl)
            return 0;
        return MoveHome(shift);
    case VK_LEFT:
    case VK_RIGHT:
        if (ctrl)
            return MoveWord(key == VK_RIGHT, shift);
        // fall through
    case VK_UP:
    case VK_DOWN:
        // Plain arrows are handled here only to collapse a selection to its start or end;
        // otherwise 0 tells the caller the key was not handled.
        if (shift || ctrl || !m_selMode)
            return 0;
        {
            int x1 = m_anchorX, y1 = m_anchorY, x2 = m_caretX, y2 = m_caretY;
            if (y2 < y1 || (y2 == y1 && x2 < x1)) {
                int t = x1; x1 = x2; x2 = t;
                t = y1; y1 = y2; y2 = t;
            }
            const bool toStart = key == VK_LEFT || key == VK_UP;
            return SetCursorPos(toStart ? x1 : x2, toStart ? y1 : y2, 0);
        }
    default:
        return 0;
    }
}
