// Caret, selection and navigation of the editing engine.
#include "Editor/Edit/TextEdit.h"

#include "Editor/Edit/AnsiDirty.h"
#include "TextLib/Utf.h"

#include <windows.h>

#include <cstring>

// Sorts a character into one of five classes that WordStopTable's bits and ScanRun's tests are
// built on: 0 blanks and controls up to 32, 1 punctuation, 2 the underscore, 4 capitals (A to Z
// and 192 to 220), 3 the rest. Digits, small letters and everything from 221 up thus share class
// 3, so "abc123" is one run.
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

// Builds a 5 by 5 bit matrix: bit left * 5 + right is set when Ctrl+Left/Right stops between a
// character of class left and one of class right. The classes must stay in 0..4, and renumbering
// them in WordClass would invalidate every constant here.
unsigned CTextEdit::WordStopTable(unsigned options)
{
    static const unsigned kTables[4] = {0x318F9C, 0x318FBE, 0x73E318, 0x73E73E};
    int index = ((options & VIEWOPT_UNDERSCORE_SEPARATES) ? 2 : 0) + ((options & VIEWOPT_STOP_BLANK_PUNCT) ? 1 : 0);
    unsigned table = kTables[index];
    // Adds the stops before a capital: bit 14 (underscore, 2 * 5 + 4) and bit 19 (class 3, 3 * 5 +
    // 4). The mask below keeps both bits, so the two options combine.
    if (options & VIEWOPT_STOP_CAMEL)
        table |= 0x84000;
    if (options & VIEWOPT_STOP_WORD_STARTS)
        table &= 0x8639E;
    return table;
}

// The single path by which the caret methods here move the caret: it works out the target, brings
// it into the text, updates anchor, mode and dirty marks, and only then stores the caret. Always
// returns 1.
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
        // Vertical steps aim at the column last chosen otherwise, so short lines do not lose it:
        // from column 20, a line of width 5 puts the caret at 5, and the next line of width 30
        // puts it back at 20.
        if (x == 0 && y != 0 && !virtualSpace) {
            tx = m_rememberedColumn;
            usedRemembered = true;
        }
        // A plain step out of a selection starts from the edge on the side of travel. The caret's
        // own edge needs nothing special; these cases cover the anchor being that edge. Left or
        // right lands on the anchor itself, up or down goes to the line next to it.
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
    if (tx < 0) {
        // Stepping left from column 0 goes to the end of the line above, unless wrapping is
        // forbidden or there is no line above.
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
            // At the end of a line of width 5, a step right gives column 6 and so the start of the
            // next line. From the last line this reaches the line index count, which is handled
            // below.
            if (movingRight && !(flags & CARET_NO_WRAP)) {
                ++ty;
                tx = 0;
            } else {
                tx = width;
            }
        }
        // After a wrap tx is 0, so this test fails and the old line's width is not applied to the
        // new line.
        if (ty < count && tx > 0 && tx < width) {
            // A column inside a tab's span goes to the tab's start (moving
            // right: to the next tab stop).
            const TextLine *line = m_lines.GetLine(ty);
            int offset = ColumnToByte(ty, tx);
            int reached = ByteToColumn(ty, offset);
            // Applies when the offset found lies behind the tab. With a tab over columns 0 to 3,
            // column 1 becomes 4 when moving right, and column 3 becomes 0 when moving left.
            if (reached > tx && offset > 0 && line->text[offset - 1] == '\t')
                tx = movingRight ? reached : ByteToColumn(ty, offset - 1);
        }
    }
    // The position just after the last line is a valid caret line. It has only column 0, except in
    // virtual space once the caret already stands there.
    if (ty >= count) {
        if (!(virtualSpace && m_caretY == count))
            tx = 0;
        ty = count;
    }

    // Extending leaves the anchor where the last plain move put it. Coming back exactly onto the
    // anchor ends the selection (mode 0).
    if (extend) {
        Dirty_MarkLines(m_dirty, m_caretY, ty);
        m_selMode = ty != m_anchorY ? 2 : (tx != m_anchorX ? 1 : 0);
    } else {
        // The old selection is marked before the anchor is overwritten, as its extent is lost
        // afterwards.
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
    // Must follow the assignments above, since the search starts from the stored caret.
    MatchBracket();
    return 1;
}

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
    // Line and column are packed into one number so that a single comparison orders positions.
    // This holds while columns stay below 0x10000; the 64-bit type keeps large line numbers from
    // overflowing.
    long long a = (long long)m_anchorY * 0x10000 + m_anchorX;
    long long c = (long long)m_caretY * 0x10000 + m_caretX;
    if (a > c) {
        long long t = a; a = c; c = t;
    }
    long long p = (long long)line * 0x10000 + column;
    // Both ends count as hits here, unlike in InSavedSelection, which leaves out the end.
    if (p < a || p > c)
        return 0;
    return m_selMode;
}

void CTextEdit::SelectAll()
{
    // The plain move drops the anchor at the start; the extending one then runs to the position
    // after the last line, so the last line is taken whole.
    SetCursorPos(0, 0, 0);
    SetCursorPos(0, m_lines.GetCount(), CARET_EXTEND);
}

int CTextEdit::MoveHome(bool extend)
{
    const int indent = m_lines.GetIndentWidth(m_caretY);
    // Toggles between indentation and column 0: with an indent of 4, column 9 goes to 4, then 0,
    // then 4 again.
    const int target = (m_caretX <= indent && m_caretX != 0) ? 0 : indent;
    return SetCursorPos(target, m_caretY, extend ? CARET_EXTEND : 0);
}

int CTextEdit::MoveEnd(bool extend)
{
    const int width = m_caretY < m_lines.GetCount() ? LineWidth(m_caretY) : 0;
    return SetCursorPos(width, m_caretY, extend ? CARET_EXTEND : 0);
}

// Walks byte offsets character by character and stops where m_wordStops has the bit for the two
// neighbouring classes. A line's start and end stop it too; a further call from there crosses to
// the adjacent line.
int CTextEdit::MoveWord(bool right, bool extend)
{
    const unsigned flags = extend ? CARET_EXTEND : 0;
    const int y = m_caretY;
    if (y >= m_lines.GetCount())
        return right ? 1 : SetCursorPos(-1, 0, CARET_RELATIVE | flags);
    int length = 0;
    const char *text = m_lines.GetLineText(y, &length);
    int p = ColumnToByte(y, m_caretX);
    if (right) {
        if (p >= length)
            return SetCursorPos(0, y + 1, flags);
        unsigned left = 0;
        // The first character is passed without a test, so the caret moves even when it already
        // stands at a stop.
        p += Utf8_Decode(text + p, left);
        while (p < length) {
            unsigned next = 0;
            int n = Utf8_Decode(text + p, next);
            // For "a" followed by a blank the classes are 3 and 0, so bit 15 decides.
            if (m_wordStops & (1u << (WordClass(left) * 5 + WordClass(next))))
                break;
            left = next;
            // Advancing at least one byte keeps the loop finite if nothing could be decoded.
            p += n > 0 ? n : 1;
        }
        return SetCursorPos(ByteToColumn(y, p), y, flags | CARET_NO_WRAP);
    }
    if (p == 0 || m_caretX == 0)
        return y == 0 ? 1 : SetCursorPos(LineWidth(y - 1), y - 1, flags);
    // The caret may stand beyond the line's end; the backward decoding must start within the text.
    if (p > length)
        p = length;
    unsigned after = 0;
    p -= Utf8_DecodePrev(text, text + p, after);
    while (p > 0) {
        unsigned before = 0;
        int n = Utf8_DecodePrev(text, text + p, before);
        // The pair is still looked up in text order, left character first, so both directions
        // share one table.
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
        // Plain arrows are taken over only to drop a selection; otherwise 0 leaves them to the
        // view.
        if (shift || ctrl || !m_selMode)
            return 0;
        {
            int x1 = m_anchorX, y1 = m_anchorY, x2 = m_caretX, y2 = m_caretY;
            if (y2 < y1 || (y2 == y1 && x2 < x1)) {
                int t = x1; x1 = x2; x2 = t;
                t = y1; y1 = y2; y2 = t;
            }
            // The caret goes to the selection's start or end itself; Up and Down do not change to
            // a further line as the relative move in SetCursorPos does.
            const bool toStart = key == VK_LEFT || key == VK_UP;
            return SetCursorPos(toStart ? x1 : x2, toStart ? y1 : y2, 0);
        }
    default:
        return 0;
    }
}

// --- brackets ---

void CTextEdit::SetBrackets(const char *open, const char *close, const int excluded[4])
{
    // The arrays have one byte more than the four pairs, so a terminating zero remains for the
    // strchr calls in MatchBracket.
    memset(m_bracketOpen, 0, sizeof(m_bracketOpen));
    memset(m_bracketClose, 0, sizeof(m_bracketClose));
    // Pairs count only where both characters are given.
    for (int i = 0; i < 4 && open && close && open[i] && close[i]; ++i) {
        m_bracketOpen[i] = open[i];
        m_bracketClose[i] = close[i];
    }
    for (int i = 0; i < 4; ++i)
        m_bracketExcluded[i] = excluded ? excluded[i] : -1;
}

bool CTextEdit::BracketExcludedAt(const TextLine *line, int offset) const
{
    // Without colours for the line, no bracket is excluded.
    const unsigned char *colours = m_lines.LineColours(line);
    if (!colours)
        return false;
    for (int entry : m_bracketExcluded)
        if (entry >= 0 && colours[offset] == entry)
            return true;
    return false;
}

bool CTextEdit::GetBracketPair(int &column, int &line, int &direction) const
{
    column = m_pairX;
    line = m_pairY;
    direction = m_pairDirection;
    return m_pairShown;
}

// Searches anew after each caret move: counts nesting from the bracket at the caret towards its
// partner, forwards for an opening one and backwards for a closing one, and leaves the result in
// the m_pair fields.
void CTextEdit::MatchBracket()
{
    const bool wasShown = m_pairShown;
    const int oldLine = m_pairY;
    m_pairShown = false;
    m_pairDirection = 0;
    const int count = m_lines.GetCount();
    if ((m_options & VIEWOPT_BRACKETS) && m_bracketOpen[0] && m_caretY < count) {
        const TextLine *record = m_lines.GetLine(m_caretY);
        const int p = ColumnToByte(m_caretY, m_caretX);
        // At the line's end c is 0, and the checks below skip strchr then, because it would find
        // the terminator and report a match.
        const char c = p < record->length ? record->text[p] : 0;
        const char *open = c ? strchr(m_bracketOpen, c) : nullptr;
        const char *close = c ? strchr(m_bracketClose, c) : nullptr;
        if ((open || close) && !BracketExcludedAt(record, p)) {
            const bool forward = open != nullptr;
            const char self = c;
            const char partner = forward ? m_bracketClose[open - m_bracketOpen] : m_bracketOpen[close - m_bracketClose];
            const int first = m_pageFirst > 0 ? m_pageFirst : 0;
            const int last = m_pageLast < count - 1 ? m_pageLast : count - 1;
            int depth = 0;
            int y = m_caretY;
            int offset = p;
            while (!m_pairShown && y >= first && y <= last) {
                const TextLine *scan = m_lines.GetLine(y);
                for (int i = offset; forward ? i < scan->length : i >= 0; i += forward ? 1 : -1) {
                    const char ch = scan->text[i];
                    if ((ch != self && ch != partner) || BracketExcludedAt(scan, i))
                        continue;
                    // The scan begins on the caret's own bracket, which makes the depth 1. In
                    // "(a(b))" from the first bracket it runs 1, 2, 1, 0, and the 0 marks the
                    // partner.
                    depth += ch == self ? 1 : -1;
                    if (depth == 0) {
                        m_pairShown = true;
                        m_pairX = ByteToColumn(y, i);
                        m_pairY = y;
                        if (m_options & VIEWOPT_BRACKET_RANGES)
                            m_pairDirection = forward ? 1 : -1;
                        break;
                    }
                }
                y += forward ? 1 : -1;
                offset = forward ? 0 : m_lines.GetLine(y)->length - 1;
            }
        }
    }
    // The former partner's line needs repainting as well, even if no new partner was found.
    if (wasShown)
        Dirty_MarkLine(m_dirty, oldLine);
    if (m_pairShown) {
        Dirty_MarkLine(m_dirty, m_pairY);
        m_dirty |= DIRTY_CARET_LINE;
        if (m_pairDirection)
            m_dirty |= DIRTY_ALL;
    }
}

// --- words, clicks and the saved selection ---

int CTextEdit::ScanRun(int line, int offset, bool forward, bool punctuation) const
{
    int length = 0;
    const char *text = m_lines.GetLineText(line, &length);
    // An offset equal to the length is allowed, as a backward scan may start at the line's end.
    if (!text || offset < 0 || offset > length)
        return 0;
    const bool underscoreSeparates = (m_options & VIEWOPT_UNDERSCORE_SEPARATES) != 0;
    int count = 0;
    int p = offset;
    for (;;) {
        unsigned c = 0;
        int n = forward ? (p < length ? Utf8_Decode(text + p, c) : 0) : (p > 0 ? Utf8_DecodePrev(text, text + p, c) : 0);
        if (n <= 0)
            break;
        const int cls = WordClass(c);
        // When underscores separate, one belongs to neither kind of run and ends both.
        const bool inRun = punctuation ? cls == 1 : (cls >= 2 && !(underscoreSeparates && cls == 2));
        if (!inRun)
            break;
        ++count;
        p += forward ? n : -n;
    }
    return count;
}

int CTextEdit::ScanWord(int line, int offset, bool forward) const { return ScanRun(line, offset, forward, false); }

int CTextEdit::ScanPunctuation(int line, int offset, bool forward) const
{
    return ScanRun(line, offset, forward, true);
}

int CTextEdit::SelectWordAt(int column, int line)
{
    if (line < 0 || line >= m_lines.GetCount() || column > LineWidth(line))
        return 0;
    // Scans both ways from the cell: in "foo bar" at column 5, one character before and two after
    // select columns 4 to 7. A cell just behind a word still selects it, and punctuation is tried
    // only if no word touches the cell.
    const int p = ColumnToByte(line, column);
    int before = ScanWord(line, p, false);
    int after = ScanWord(line, p, true);
    if (before + after == 0) {
        before = ScanPunctuation(line, p, false);
        after = ScanPunctuation(line, p, true);
    }
    if (before + after == 0)
        return 0;
    // Runs of non-tab characters: each is one column.
    SetCursorPos(column - before, line, CARET_NO_WRAP);
    SetCursorPos(column + after, line, CARET_EXTEND | CARET_NO_WRAP);
    return m_selMode;
}

int CTextEdit::OnDoubleClick(int column, int line, unsigned tick)
{
    if (line >= m_lines.GetCount())
        return 0;
    m_clickX = column;
    m_clickY = line;
    m_clickTick = tick;
    // Armed even if no word is found, so a third click can still take the line.
    m_clickArmed = true;
    return SelectWordAt(column, line);
}

int CTextEdit::OnClick(int column, int line, unsigned tick)
{
    // The unsigned difference survives a wrap of the tick counter: 0xFFFFFFF0 to 100 gives 116.
    const bool triple = m_clickArmed && column == m_clickX && line == m_clickY && tick - m_clickTick <= 300;
    // Any click uses up the double click, so a fourth one does not select the line again.
    m_clickArmed = false;
    if (!triple)
        return 0;
    SetCursorPos(0, line, 0);
    // Ending at the start of the next line takes in the line break; after the last line that is
    // the position behind the text.
    SetCursorPos(0, line + 1, CARET_EXTEND);
    Dirty_MarkLine(m_dirty, line);
    return 1;
}

void CTextEdit::SaveSelection()
{
    int x1 = m_anchorX, y1 = m_anchorY, x2 = m_caretX, y2 = m_caretY;
    if (!m_selMode) {
        x1 = x2 = m_caretX;
        y1 = y2 = m_caretY;
    }
    SetSavedSelection(x1, y1, x2, y2);
}

int CTextEdit::SetSavedSelection(int x1, int y1, int x2, int y2)
{
    m_savedReversed = y2 < y1 || (y2 == y1 && x2 < x1);
    if (m_savedReversed) {
        int t = x1; x1 = x2; x2 = t;
        t = y1; y1 = y2; y2 = t;
    }
    m_savedX1 = x1;
    m_savedY1 = y1;
    m_savedX2 = x2;
    m_savedY2 = y2;
    // Same coding as the selection mode: 2 over several lines, 1 on one line, 0 when empty.
    return y1 != y2 ? 2 : (x1 != x2 ? 1 : 0);
}

bool CTextEdit::InSavedSelection(int column, int line) const
{
    // Relies on the ordering done in SetSavedSelection. An empty saved selection contains no cell,
    // since no column is both at or after and before the same one.
    const bool afterStart = line > m_savedY1 || (line == m_savedY1 && column >= m_savedX1);
    const bool beforeEnd = line < m_savedY2 || (line == m_savedY2 && column < m_savedX2);
    return afterStart && beforeEnd;
}
