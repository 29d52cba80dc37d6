/*
 * Applies typed keys, selection deletes, block shifts and line snapshots to a line store, and
 * replays them for undo and redo. EditChar removes a selection first, opens an undo record and
 * passes it to the routine for the key, which asks the veto, changes the store, places the caret
 * and commits the record. ReplayRecord sends character records through that same typing code with
 * recording off, handles the others as range removals and insertions, and turns each replayed
 * record into its own inverse. What needs repainting gathers in m_dirty until TakeDirty hands it
 * out.
 */
#include "Editor/Edit/TextEdit.h"

#include "Editor/Edit/AnsiDirty.h"
#include "TextLib/Utf.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// These codes share one number range with typed characters and are stored in undo records as the
// key to replay, so they must stay distinct from any character that can be typed.
const unsigned CH_DELETE = 7;
const unsigned CH_BACKSPACE = 8;
const unsigned CH_TAB = 9;
const unsigned CH_ENTER = 13;

void DefaultBeep() { MessageBeep(MB_ICONASTERISK); }

// Allocated with malloc because undo records release their text with free; null when memory is
// short.
char *CopyText(const char *text, int length)
{
    char *copy = (char *)malloc(length + 1);
    if (copy) {
        memcpy(copy, text, length);
        copy[length] = 0;
    }
    return copy;
}

// Tabs up to the last tab stop at or before `to`, then blanks up to it.
std::string Padding(int from, int to, int tabWidth)
{
    std::string pad;
    int column = from;
    // From column 3 to 10 with tab width 4, tabs lead to 4 and 8, and two blanks fill the rest.
    while ((column / tabWidth + 1) * tabWidth <= to) {
        pad += '\t';
        column = (column / tabWidth + 1) * tabWidth;
    }
    pad.append(to - column, ' ');
    return pad;
}

// Indentation of a width as tabs and blanks.
std::string Indentation(int width, int tabWidth)
{
    return std::string(width / tabWidth, '\t') + std::string(width % tabWidth, ' ');
}

// A block of lines (CR LF between them) shifted by one tab: indenting puts
// a tab at every line start, outdenting takes up to a tab width of blanks or
// one tab off it.  What follows the last line break is no line of the block.
std::string ShiftLineStarts(const char *text, bool outdent, int tabWidth)
{
    std::string shifted;
    const char *p = text ? text : "";
    while (*p) {
        const char *lineBreak = strchr(p, '\n');
        const char *next = lineBreak ? lineBreak + 1 : p + strlen(p);
        if (!outdent) {
            shifted += '\t';
        } else if (*p == '\t') {
            ++p;
        } else {
            // Stops at the first character that is no blank, so a line indented by less than a tab
            // width loses just what it has and the line break is never passed.
            for (int blanks = 0; blanks < tabWidth && *p == ' '; ++blanks)
                ++p;
        }
        shifted.append(p, next - p);
        p = next;
    }
    return shifted;
}

} // namespace

// No veto is installed at first, so AskVeto lets changes through until there is one.
CTextEdit::CTextEdit(CLineStore &lines)
    : m_lines(lines), m_caretX(0), m_caretY(0), m_anchorX(0), m_anchorY(0), m_selMode(0), m_rememberedColumn(0),
      m_options(0), m_wordStops(WordStopTable(0)), m_readOnly(false), m_modified(false), m_overwrite(false),
      m_replaying(false), m_dirty(0), m_veto(nullptr), m_vetoUser(nullptr), m_beep(DefaultBeep),
      m_bracketOpen(), m_bracketClose(), m_bracketExcluded{-1, -1, -1, -1}, m_pageFirst(0), m_pageLast(0x7FFFFFFF),
      m_pairShown(false), m_pairX(0), m_pairY(0), m_pairDirection(0), m_clickX(0), m_clickY(0), m_clickTick(0),
      m_clickArmed(false), m_savedX1(0), m_savedY1(0), m_savedX2(0), m_savedY2(0),
      m_savedReversed(false)
{
}

// The word stops are derived from the options, so the two must change together.
void CTextEdit::SetViewOptions(unsigned options)
{
    m_options = options;
    m_wordStops = WordStopTable(options);
}

// Reading the flags clears them: the caller has to act on what it gets, as it is not reported
// twice.
unsigned CTextEdit::TakeDirty()
{
    unsigned dirty = m_dirty;
    m_dirty = 0;
    return dirty;
}

// Returns caret, selection and history to their starting state for a new text. The undo records
// have to go because they address cells of the old one. View options, overwrite mode and the
// read-only state are kept.
void CTextEdit::Reset()
{
    m_caretX = m_caretY = m_anchorX = m_anchorY = 0;
    m_selMode = 0;
    // A replace dialog still open on "Auswahl" finds nothing of the old
    // selection's place in the new text.
    m_savedX1 = m_savedY1 = m_savedX2 = m_savedY2 = 0;
    m_savedReversed = false;
    m_rememberedColumn = 0;
    m_modified = false;
    m_pairShown = false;
    m_clickArmed = false;
    m_undo.ClearUndo();
    m_dirty |= DIRTY_ALL;
}

// A tab is one byte but may cover several columns, so the offset holds only until the line or the
// tab width changes.
int CTextEdit::ColumnToByte(int line, int column) const
{
    const TextLine *record = m_lines.GetLine(line);
    return CLineStore::ColumnToByte(column, record->text, record->length, m_lines.GetTabWidth());
}

int CTextEdit::ByteToColumn(int line, int offset) const
{
    const TextLine *record = m_lines.GetLine(line);
    return CLineStore::ByteToColumn(offset, record->text, record->length, m_lines.GetTabWidth());
}

// True when the change may go ahead: the callback permits it with a nonzero answer.
bool CTextEdit::AskVeto(int column, int line)
{
    return !m_veto || m_veto(m_vetoUser, column, line, m_modified) != 0;
}

void CTextEdit::Beep()
{
    if (m_beep)
        m_beep();
}

// Puts caret and anchor on the same cell, which ends a selection. The old rows have to be marked
// before the two positions are overwritten. The remembered column is left to the callers.
void CTextEdit::PlaceCaret(int column, int line)
{
    // The rows of a selection dropped here are painted anew without it (an
    // undo or redo may have changed other lines only).
    if (m_selMode) {
        unsigned selected = 0;
        Dirty_MarkLines(selected, m_anchorY, m_caretY);
        Dirty_Merge(m_dirty, selected);
    }
    m_caretX = m_anchorX = column;
    m_caretY = m_anchorY = line;
    m_selMode = 0;
    m_dirty |= DIRTY_CARET;
    MatchBracket();
}

// Clears the ring's current record and notes the caret and the modified state, so it belongs
// before a change; callers that open it later correct the fields themselves. Without recording it
// returns null. An edit that gives up can simply return, since only CommitRecord moves the ring
// on.
UndoRecord *CTextEdit::BeginRecord(bool record)
{
    if (!record)
        return nullptr;
    UndoRecord &rec = m_undo.Current();
    CUndoRing::ClearRecord(rec);
    rec.modifiedBefore = m_modified;
    rec.x1 = rec.x2 = m_caretX;
    rec.y1 = rec.y2 = m_caretY;
    return &rec;
}

// Accepts null, so the edit routines can commit without asking whether they are recording. The
// flags are stored in one byte and have to fit it.
void CTextEdit::CommitRecord(UndoRecord *rec, unsigned type, int replayChar)
{
    if (!rec)
        return;
    rec->type = (unsigned char)type;
    rec->replayChar = replayChar;
    m_undo.NextUndoRecord();
}

// Removes the text between two cells (ordered); the range is first brought
// to a form whose re-insertion gives back exactly the same lines: the start
// not beyond its line's end, and an end after the last line only from a
// line start.  The removed UTF-8 text goes to *removed when asked for.
int CTextEdit::RemoveRange(int &x1, int &y1, int &x2, int &y2, char **removed)
{
    // Cleared first, so after a return of 0 the caller has nothing to free; after a 1 the text
    // belongs to the caller.
    if (removed)
        *removed = nullptr;
    const int count = m_lines.GetCount();
    if (y2 < y1 || (y2 == y1 && x2 < x1)) {
        int t = x1; x1 = x2; x2 = t;
        t = y1; y1 = y2; y2 = t;
    }
    if (y1 >= count)
        return 0;
    if (x1 > LineWidth(y1))
        x1 = LineWidth(y1);
    if (y2 >= count) {
        if (x1 > 0) {
            y2 = count - 1;
            x2 = LineWidth(y2);
        } else {
            y2 = count;
            x2 = 0;
        }
    } else if (x2 > LineWidth(y2)) {
        x2 = LineWidth(y2);
    }
    if (y1 == y2 && x2 <= x1)
        return 0;
    char *text = nullptr;
    // The text is fetched before anything is deleted: if that fails, the lines stay untouched
    // instead of vanishing without a way to restore them.
    if (removed && m_lines.GetText(&text, x1, y1, x2, y2, TEXT_UTF8) < 0)
        return 0;
    if (removed && !text)
        return 0;
    int caretLine = m_caretY;
    if (!m_lines.DeleteRange(x1, y1, x2, y2, caretLine)) {
        free(text);
        return 0;
    }
    if (removed)
        *removed = text;
    // Removing a line break moves up everything below, so repainting the one line would not do.
    if (y2 > y1)
        Dirty_MarkFromLine(m_dirty, y1);
    else
        Dirty_MarkLine(m_dirty, y1);
    return 1;
}

// Inserts UTF-8 text at a cell and reports the cell after it.
bool CTextEdit::InsertAt(const char *text, int length, int x, int y, int &endX, int &endY)
{
    int breaks = 0;
    int lastPiece = 0;
    // Finds the number of line breaks and where the text after the last one starts; the end cell
    // is worked out from both.
    for (int i = 0; i < length; ++i) {
        if (text[i] == '\n') {
            ++breaks;
            lastPiece = i + 1;
        }
    }
    const int before = m_lines.GetCount();
    // Measured before the insertion, while the column still refers to the old line.
    int startByte = y < before ? ColumnToByte(y, x) : 0;
    int caretLine = m_caretY;
    CLineStore::InsertResult result = m_lines.InsertText(text, x, y, TEXT_UTF8, length, caretLine);
    // The line count must have grown by exactly the breaks in the text, or the end cell computed
    // below would be wrong.
    if (result.newLines < 0 || (breaks > 0 && m_lines.GetCount() != before + breaks))
        return false;
    endY = (y < before ? y : before) + breaks;
    // For "ab", CR LF, "cd" the last piece starts at byte 4 of 6, so the end is the column of byte
    // 2 in the next line. Without a break it is the start byte plus the length.
    endX = breaks ? ByteToColumn(endY, length - lastPiece) : ByteToColumn(endY, startByte + length);
    if (breaks)
        Dirty_MarkFromLine(m_dirty, y);
    else
        Dirty_MarkLine(m_dirty, y);
    return true;
}

// --- the typing engine ---

int CTextEdit::EditChar(unsigned c, bool record)
{
    if (m_readOnly) {
        if (c != CH_TAB)
            Beep();
        return 0;
    }
    // Other control codes are dropped before the selection is looked at, so they cannot delete it.
    if (c <= 6 || (c >= 10 && c <= 12) || (c >= 14 && c < 32))
        return 0;
    bool afterSelection = false;
    if (m_selMode) {
        int sx, sy;
        GetSelectionStart(sx, sy);
        // Asked here although DeleteSelection asks as well: a refusal has to end the typing, while
        // a 0 from DeleteSelection does not stop it.
        if (!AskVeto(sx, sy))
            return 0;
        if (DeleteSelection(false)) {
            m_modified = true;
            afterSelection = true;
        }
        // With a selection these two keys are finished at this point; going on would take a
        // further character.
        if (c == CH_DELETE || c == CH_BACKSPACE) {
            m_rememberedColumn = m_caretX;
            return 1;
        }
    }
    // Opened after the selection's record was committed, so undo takes back the typed character
    // first and restores the selected text as a step of its own.
    UndoRecord *rec = BeginRecord(record);
    if (rec)
        rec->typedChar = (int)c;
    // The caret may stand on the line after the last one, where no record exists yet.
    int changed = m_caretY < m_lines.GetCount() ? EditOnLine(c, rec, afterSelection) : EditPastEnd(c, rec);
    if (changed)
        m_modified = true;
    return changed;
}

int CTextEdit::EditOnLine(unsigned c, UndoRecord *rec, bool afterSelection)
{
    int length = 0;
    const char *stored = m_lines.GetLineText(m_caretY, &length);
    int p = ColumnToByte(m_caretY, m_caretX);
    // An ordinary character does without the copy, because EditCharacter reads the stored bytes
    // only before it changes them.
    if (c != CH_TAB && c != CH_DELETE && c != CH_BACKSPACE && c != CH_ENTER)
        return EditCharacter(c, rec, stored ? stored : "", length, p, afterSelection);
    // The line's text is copied: every change below replaces the record.
    std::string text(stored ? stored : "", length);
    switch (c) {
    case CH_TAB: return EditTab(rec, text.data(), length, p);
    case CH_DELETE: return EditDelete(rec, text.data(), length, p);
    case CH_BACKSPACE: return EditBackspace(rec, text.data(), length, p);
    default: return EditEnter(rec, text.data(), length, p);
    }
}

int CTextEdit::EditTab(UndoRecord *rec, const char *text, int length, int p)
{
    const int tabWidth = m_lines.GetTabWidth();
    const int x = m_caretX, y = m_caretY;
    const int target = (x / tabWidth + 1) * tabWidth;
    const int width = LineWidth(y);
    // In virtual space the caret merely moves to the tab stop; the text stays and no record is
    // committed.
    if (x > width && (m_options & VIEWOPT_VIRTUAL_SPACE)) {
        SetCursorPos(target, y, 0);
        return 0;
    }
    if (length + 1 > m_lines.GetMaxLineLength()) {
        Beep();
        return 0;
    }
    if (!AskVeto(x, y))
        return 0;
    std::string line(text, length);
    int blanks = 0;
    // Counts blanks back to the previous tab stop at most: at column 6 with width 4, no more than
    // two. The tab replacing them ends at the same target column. Replay skips this, since it has
    // to restore just the recorded character.
    if (!m_replaying && x % tabWidth != 0) {
        while (blanks < x % tabWidth && p - blanks > 0 && text[p - blanks - 1] == ' ')
            ++blanks;
    }
    if (blanks > 0) {
        // The blanks before the caret become the tab: two records, one step.
        line.replace(p - blanks, blanks, "\t");
        if (!m_lines.ReplaceLine(y, line.data(), (int)line.size()))
            return 0;
        // Undo starts with the later record: Backspace at the target column takes the tab away,
        // then this one puts the blanks back at x - blanks.
        if (rec) {
            rec->x1 = x - blanks;
            rec->savedText = CopyText(text + p - blanks, blanks);
            CommitRecord(rec, UNDO_INSERT | UNDO_PAIRED, 0);
            rec = BeginRecord(true);
            // EditChar sets m_modified only after this routine returns, but between the two
            // records the text is already changed.
            rec->modifiedBefore = 1;
            rec->typedChar = CH_TAB;
            rec->x1 = x - blanks;
            rec->x2 = target;
        }
        PlaceCaret(target, y);
        CommitRecord(rec, UNDO_CHAR | UNDO_PAIRED, CH_BACKSPACE);
        m_dirty |= DIRTY_CARET_LINE;
        return 1;
    }
    // Replaying an overwritten tab must replace the character now in its place. A tab typed in
    // overwrite mode is inserted like any other.
    if (m_replaying && m_overwrite && p < length) {
        int n = Utf8_SequenceLengthN(text + p, length - p);
        line.replace(p, n, "\t");
    } else {
        line.insert(p, 1, '\t');
    }
    if (!m_lines.ReplaceLine(y, line.data(), (int)line.size()))
        return 0;
    PlaceCaret(target, y);
    // Both points of the record still hold the caret from before the tab, so undo stands in front
    // of it and presses Delete.
    CommitRecord(rec, UNDO_CHAR, CH_DELETE);
    m_dirty |= DIRTY_CARET_LINE;
    return 1;
}

int CTextEdit::EditDelete(UndoRecord *rec, const char *text, int length, int p)
{
    const int x = m_caretX, y = m_caretY;
    if (m_lines.LinesNotOwned())
        return 1;
    if (!AskVeto(x, y))
        return 0;
    const int width = LineWidth(y);
    if (x < width && p < length) {
        unsigned removed = 0;
        int n = Utf8_Decode(text + p, removed);
        // Takes one byte where nothing can be decoded, so Delete still removes something.
        if (n <= 0)
            n = 1;
        std::string line(text, length);
        line.erase(p, n);
        if (!m_lines.ReplaceLine(y, line.data(), (int)line.size()))
            return 0;
        // Undo types the removed character again and sets the caret back in front of it, where it
        // stood for the Delete.
        CommitRecord(rec, UNDO_CHAR | UNDO_CARET_FIRST, (int)removed);
        m_dirty |= DIRTY_CARET_CELLS;
        return 1;
    }
    if (y + 1 >= m_lines.GetCount()) {
        Beep();
        return 0;
    }
    int nextLength = 0;
    const char *next = m_lines.GetLineText(y + 1, &nextLength);
    // With the caret beyond the line's end, the gap is filled so that the next line's text lands
    // at the caret's column.
    std::string pad = x > width ? Padding(width, x, m_lines.GetTabWidth()) : std::string();
    if (length + (int)pad.size() + nextLength > m_lines.GetMaxLineLength()) {
        Beep();
        return 0;
    }
    std::string line(text, length);
    line += pad;
    line.append(next, nextLength);
    // The joined line is stored before the next one is deleted, so a failure here loses no text.
    if (!m_lines.ReplaceLine(y, line.data(), (int)line.size()))
        return 0;
    m_lines.DeleteLine(y + 1);
    if (rec && !pad.empty()) {
        // The padding goes again when the join is undone: a record of its
        // own, paired with the line break.
        rec->x1 = width;
        rec->x2 = x;
        CommitRecord(rec, UNDO_REMOVE | UNDO_PAIRED, 0);
        rec = BeginRecord(true);
        rec->typedChar = CH_DELETE;
    }
    CommitRecord(rec, UNDO_CHAR | UNDO_CARET_FIRST | (pad.empty() ? 0 : UNDO_PAIRED), CH_ENTER);
    Dirty_MarkFromLine(m_dirty, y);
    return 1;
}

int CTextEdit::EditBackspace(UndoRecord *rec, const char *text, int length, int p)
{
    const int x = m_caretX, y = m_caretY;
    const int width = LineWidth(y);
    // Beyond the line's end there is nothing to remove, so just the caret moves: to the line's
    // end, or by one column when the lines are not owned.
    if (x > width) {
        PlaceCaret(m_lines.LinesNotOwned() ? x - 1 : width, y);
        m_rememberedColumn = m_caretX;
        return 0;
    }
    if (!AskVeto(x, y))
        return 0;
    if (x == 0) {
        int previousLength = 0;
        const char *previous = y > 0 ? m_lines.GetLineText(y - 1, &previousLength) : nullptr;
        if (y == 0 || previousLength + length > m_lines.GetMaxLineLength()) {
            Beep();
            return 0;
        }
        // The old end of the previous line is where the caret goes, and it has to be measured
        // before the join makes that line longer.
        const int end = LineWidth(y - 1);
        std::string line(previous, previousLength);
        line.append(text, length);
        if (!m_lines.ReplaceLine(y - 1, line.data(), (int)line.size()))
            return 0;
        m_lines.DeleteLine(y);
        PlaceCaret(end, y - 1);
        if (rec) {
            // The second point is the seam, where undo presses Enter; the first keeps the caret
            // from before. Replay swaps the two, so redo presses Backspace at the line start
            // again.
            rec->x2 = end;
            rec->y2 = y - 1;
        }
        CommitRecord(rec, UNDO_CHAR, CH_ENTER);
        Dirty_MarkFromLine(m_dirty, y - 1);
    } else {
        unsigned removed = 0;
        int n = Utf8_DecodePrev(text, text + p, removed);
        if (n <= 0)
            n = 1;
        std::string line(text, length);
        line.erase(p - n, n);
        if (!m_lines.ReplaceLine(y, line.data(), (int)line.size()))
            return 0;
        // The column is worked out anew because the removed character may have been a tab: at
        // width 4, a tab at the line start takes the caret from 4 to 0 and not to 3.
        PlaceCaret(ByteToColumn(y, p - n), y);
        if (rec)
            rec->x2 = m_caretX;
        CommitRecord(rec, UNDO_CHAR, (int)removed);
        m_dirty |= DIRTY_CARET_CELLS;
    }
    m_rememberedColumn = m_caretX;
    return 1;
}

int CTextEdit::EditEnter(UndoRecord *rec, const char *text, int length, int p)
{
    const int x = m_caretX, y = m_caretY;
    if (m_lines.GetCount() >= m_lines.GetMaxLineCount()) {
        Beep();
        return 0;
    }
    if (!AskVeto(x, y))
        return 0;
    const int indent = m_lines.GetIndentWidth(y);
    // Inside the indentation the rest of the line brings its own remaining blanks, and the full
    // indentation on top would push the text right. Replay adds none either, as undoing a join has
    // to split the line without new blanks.
    const int newIndent = (x < indent || m_replaying) ? 0 : indent;
    std::string next = Indentation(newIndent, m_lines.GetTabWidth());
    next.append(text + p, length - p);
    if ((int)next.size() > m_lines.GetMaxLineLength()) {
        Beep();
        return 0;
    }
    // The new line goes in first: the line is shortened only once its tail
    // is safe, and taken back when the line cannot be shortened.
    if (!m_lines.InsertLine(y + 1, next.data(), (int)next.size())) {
        Beep();
        return 0;
    }
    if (!m_lines.ReplaceLine(y, text, p)) {
        m_lines.DeleteLine(y + 1);
        Beep();
        return 0;
    }
    // Measured on the shortened line: a caret beyond the end is recorded as the place where the
    // line was really cut.
    if (rec)
        rec->x1 = x < LineWidth(y) ? x : LineWidth(y);
    PlaceCaret(newIndent, y + 1);
    if (rec) {
        // The range runs from the cut to the end of the new indentation, so undo removes line
        // break and indentation together.
        rec->x2 = newIndent;
        rec->y2 = y + 1;
    }
    CommitRecord(rec, UNDO_REMOVE, 0);
    Dirty_MarkFromLine(m_dirty, y);
    return 1;
}

int CTextEdit::EditCharacter(unsigned c, UndoRecord *rec, const char *text, int length, int p, bool afterSelection)
{
    const int x = m_caretX, y = m_caretY;
    if (m_lines.LinesNotOwned())
        return 0;
    const int maxLength = m_lines.GetMaxLineLength();
    if (length >= maxLength) {
        Beep();
        return 0;
    }
    if (!AskVeto(x, y))
        return 0;
    char bytes[8];
    const int n = Utf8_Encode(bytes, c);
    const int width = LineWidth(y);
    // The line changes in place (`text` is its record): only the bytes
    // after the caret move, however long the line is.
    int at = p, removed = 0;
    std::string added(bytes, n);
    unsigned type = UNDO_CHAR;
    int replay = CH_DELETE;
    if (x <= width) {
        // A character typed over a selection is inserted even in overwrite mode, since the
        // selection was already what it replaced.
        if (!m_overwrite || p >= length || afterSelection) {
            if (length + n > maxLength) {
                Beep();
                return 0;
            }
        } else {
            unsigned old = 0;
            int m = Utf8_Decode(text + p, old);
            if (m <= 0)
                m = 1;
            if (length - m + n > maxLength) {
                Beep();
                return 0;
            }
            // Undo types the old character in overwrite mode over the new one. Their encoded
            // lengths may differ, hence the length test with both.
            removed = m;
            type = UNDO_CHAR | UNDO_OVERWRITE;
            replay = (int)old;
        }
        m_dirty |= DIRTY_CARET_CELLS;
    } else {
        std::string pad = Padding(width, x, m_lines.GetTabWidth());
        if (length + (int)pad.size() + n > maxLength) {
            Beep();
            return 0;
        }
        // Padding and character go in as one piece at the line's end. With width 3, caret 10 and
        // tab width 4 these are two tabs, two blanks and the character; undo removes columns 3 to
        // 11.
        at = length;
        added = pad + added;
        type = UNDO_REMOVE;
        replay = 0;
        if (rec) {
            rec->x1 = width;
            rec->x2 = x + 1;
        }
        m_dirty |= DIRTY_CARET_CELLS;
    }
    // `text` points to the record changed here, so whatever is needed of the old bytes has to be
    // read before.
    if (!m_lines.ReplaceBytes(y, at, removed, added.data(), (int)added.size()))
        return 0;
    PlaceCaret(x + 1, y);
    m_rememberedColumn = m_caretX;
    CommitRecord(rec, type, replay);
    return 1;
}

int CTextEdit::EditPastEnd(unsigned c, UndoRecord *rec)
{
    const int count = m_lines.GetCount();
    const int tabWidth = m_lines.GetTabWidth();
    switch (c) {
    case CH_DELETE:
        Beep();
        return 0;
    case CH_BACKSPACE:
        // Steps back through the empty columns first, then up to the end of the last line; the
        // text does not change.
        if (m_caretX > 0)
            PlaceCaret(m_caretX - 1, count);
        else if (count == 0)
            Beep();
        else
            PlaceCaret(LineWidth(count - 1), count - 1);
        m_rememberedColumn = m_caretX;
        return 0;
    default: break;
    }
    if (count >= m_lines.GetMaxLineCount()) {
        Beep();
        return 0;
    }
    if (!AskVeto(m_caretX, count))
        return 0;
    std::string line;
    int caretX = 0, caretY = count + 1;
    // Enter adds an empty line and goes below it. Any other character gets a line of its own,
    // indented to the caret: at column 10 with tab width 4, an "a" follows two tabs and two blanks
    // and the caret goes to 11, while a tab takes it to 12.
    if (c != CH_ENTER) {
        line = Indentation(m_caretX, tabWidth);
        char bytes[8];
        line.append(bytes, Utf8_Encode(bytes, c));
        caretX = c == CH_TAB ? (m_caretX / tabWidth + 1) * tabWidth : m_caretX + 1;
        caretY = count;
    }
    if ((int)line.size() > m_lines.GetMaxLineLength() || !m_lines.InsertLine(count, line.data(), (int)line.size())) {
        Beep();
        return 0;
    }
    if (rec) {
        // Ending at the start of the following line makes undo remove the whole new line and not
        // just its text.
        rec->x1 = 0;
        rec->y1 = count;
        rec->x2 = 0;
        rec->y2 = count + 1;
    }
    PlaceCaret(caretX, caretY);
    m_rememberedColumn = m_caretX;
    CommitRecord(rec, UNDO_REMOVE, 0);
    Dirty_MarkFromLine(m_dirty, count);
    return 1;
}

// --- selections and blocks ---

int CTextEdit::DeleteSelection(bool pair)
{
    if (!m_selMode)
        return 0;
    if (m_readOnly) {
        Beep();
        return 0;
    }
    int x1 = m_anchorX, y1 = m_anchorY, x2 = m_caretX, y2 = m_caretY;
    if (y2 < y1 || (y2 == y1 && x2 < x1)) {
        int t = x1; x1 = x2; x2 = t;
        t = y1; y1 = y2; y2 = t;
    }
    if (!AskVeto(x1, y1))
        return 0;
    if (y1 != y2 && (m_options & VIEWOPT_LINEWISE)) {
        if (x2 > 0)
            ++y2;
        x1 = x2 = 0;
    }
    const bool modified = m_modified;
    // Kept because RemoveRange pulls x1 back to the line's end when the selection starts beyond
    // it.
    const int startX = x1;
    char *removed = nullptr;
    if (!RemoveRange(x1, y1, x2, y2, &removed))
        return 0;
    // Opened only once the text is gone, so a failed removal leaves no record; the removed text
    // now belongs to it.
    UndoRecord *rec = BeginRecord(true);
    rec->modifiedBefore = modified;
    rec->x1 = x1;
    rec->y1 = y1;
    rec->x2 = x2;
    rec->y2 = y2;
    rec->savedText = removed;
    // The option decides where undo leaves the caret: behind the restored text with it, at the
    // start of that text without it.
    unsigned type = (m_options & VIEWOPT_PLAIN_DELETE_UNDO) ? UNDO_INSERT : UNDO_INSERT | UNDO_CARET_FIRST;
    const bool padded = startX > x1 && PadLine(y1, x1, startX);
    if (padded) {
        // The start lay beyond its line's end: the text after the selection
        // now stands at the start column.  Undo removes the padding, puts
        // the text back at the old line end and the caret on the start.
        rec->x2 = startX;
        rec->y2 = y1;
        type = UNDO_REMOVE | UNDO_INSERT | UNDO_CARET_SECOND;
    }
    CommitRecord(rec, type | (pair ? UNDO_PAIRED : 0), 0);
    PlaceCaret(padded ? startX : x1, y1);
    m_rememberedColumn = m_caretX;
    m_modified = true;
    return 1;
}

// Pads a line with tabs and blanks from its end column to a column further
// right, in front of whatever text follows; false when the line would grow
// beyond the maximum length.
bool CTextEdit::PadLine(int line, int endColumn, int column)
{
    int length = 0;
    const char *stored = m_lines.GetLineText(line, &length);
    // Text may already follow the old end column, as after a deletion, so the padding goes in at
    // this offset and not at the end.
    const int p = ColumnToByte(line, endColumn);
    const std::string pad = Padding(endColumn, column, m_lines.GetTabWidth());
    if (length + (int)pad.size() > m_lines.GetMaxLineLength())
        return false;
    std::string text(stored ? stored : "", length);
    text.insert(p, pad);
    if (!m_lines.ReplaceLine(line, text.data(), (int)text.size()))
        return false;
    Dirty_MarkLine(m_dirty, line);
    return true;
}

int CTextEdit::BlockIndent(bool outdent)
{
    if (m_readOnly) {
        Beep();
        return 0;
    }
    if (m_anchorY == m_caretY)
        return 0;
    const bool forward = m_caretY > m_anchorY;
    const int first = forward ? m_anchorY : m_caretY;
    const int startX = forward ? m_anchorX : m_caretX;
    const int lastY = forward ? m_caretY : m_anchorY;
    const int lastX = forward ? m_caretX : m_anchorX;
    const int count = m_lines.GetCount();
    if (first >= count)
        return 0;
    int end = lastX > 0 ? lastY + 1 : lastY;
    if (end > count)
        end = count;
    if (!AskVeto(0, first))
        return 0;
    const int tabWidth = m_lines.GetTabWidth();
    // Checked for the whole block before the first change, so a line that is too long refuses the
    // command with the text still intact.
    if (!outdent) {
        // Every line of the block grows by one tab (the first also by the
        // padding when the selection starts beyond its end).
        for (int y = first; y < end; ++y) {
            int length = m_lines.GetLine(y)->length + 1;
            if (y == first && !(m_options & VIEWOPT_LINEWISE) && startX > LineWidth(y))
                length += (int)Padding(LineWidth(y), startX, tabWidth).size();
            if (length > m_lines.GetMaxLineLength()) {
                Beep();
                return 0;
            }
        }
    }
    // The selection goes as one record paired with the insertion of its
    // shifted text at the caret.
    if (!DeleteSelection(true))
        return 0;
    // The deletion's record holds the only copy of the block, and the shifted text is built from
    // it.
    UndoRecord *deleted = m_undo.UndoRecordAt();
    const std::string changed = ShiftLineStarts(deleted->savedText, outdent, tabWidth);
    UndoRecord *rec = BeginRecord(true);
    int endX = 0, endY = 0;
    // If the shifted text cannot go in, the deletion is replayed backwards, and the ring steps
    // back only when that worked.
    if (!InsertAt(changed.data(), (int)changed.size(), m_caretX, m_caretY, endX, endY)) {
        CUndoRing::ClearRecord(*rec);
        if (ReplayRecord(*deleted, true))
            m_undo.StepBack();
        Beep();
        return 0;
    }
    rec->x2 = endX;
    rec->y2 = endY;
    CommitRecord(rec, UNDO_REMOVE | UNDO_PAIRED, 0);
    m_modified = true;
    // Selects the shifted lines again in the direction the selection had, from line start to line
    // start, so the command can be repeated on them.
    m_anchorY = forward ? first : end;
    m_caretY = forward ? end : first;
    m_anchorX = m_caretX = 0;
    m_selMode = 2;
    Dirty_MarkFromLine(m_dirty, first);
    m_dirty |= DIRTY_CARET;
    return 1;
}

// Corrects the range in place and refuses it when the text is read-only or no line is left in it.
bool CTextEdit::ClampSnapshotRange(int &first, int &end) const
{
    const int count = m_lines.GetCount();
    if (first < 0) first = 0;
    if (first > count) first = count;
    if (end > count) end = count;
    return !m_readOnly && end > first;
}

// Records whole lines first..end-1 as one paired step; `text` (taken over)
// is what undo puts back, null for lines that undo removes.
int CTextEdit::CommitLineSnapshot(int first, int end, char *text, unsigned type)
{
    UndoRecord *rec = BeginRecord(true);
    rec->x1 = 0;
    rec->y1 = first;
    rec->x2 = 0;
    rec->y2 = end;
    rec->savedText = text;
    CommitRecord(rec, type | UNDO_PAIRED, 0);
    return end - first;
}

// Belongs before a change of whole lines, with UndoSnapshotAfter following it: undo then removes
// the new lines first and puts the old ones back.
int CTextEdit::UndoSnapshotBefore(int first, int end)
{
    char *text = UndoSnapshotText(first, end);
    return text ? UndoSnapshotTaken(first, end, text) : 0;
}

// Hands out the text without recording it, and corrects first and end for the caller. The text is
// the caller's until UndoSnapshotTaken moves it into a record.
char *CTextEdit::UndoSnapshotText(int &first, int &end) const
{
    if (!ClampSnapshotRange(first, end))
        return nullptr;
    char *text = nullptr;
    m_lines.GetText(&text, 0, first, 0, end, TEXT_UTF8);
    return text;
}

// Does not limit the range again, so it needs the values UndoSnapshotText corrected.
int CTextEdit::UndoSnapshotTaken(int first, int end, char *text)
{
    return CommitLineSnapshot(first, end, text, UNDO_INSERT);
}

int CTextEdit::UndoSnapshotAfter(int first, int end)
{
    // No text is stored here; ReplayRecord picks it up when undo removes the lines, and redo
    // inserts it from there.
    if (!ClampSnapshotRange(first, end))
        return 0;
    return CommitLineSnapshot(first, end, nullptr, UNDO_REMOVE);
}

// --- the player ---

bool CTextEdit::ReplayRecord(UndoRecord &r, bool undo)
{
    // Only these two flags survive into the inverse record. UNDO_CARET_SECOND counts for a single
    // replay, after which the caret follows the inserted text.
    const unsigned keep = r.type & (UNDO_PAIRED | UNDO_CARET_FIRST);
    const bool modified = m_modified;
    if (r.type & UNDO_CHAR) {
        const bool overwrite = m_overwrite;
        PlaceCaret(r.x2, r.y2);
        m_overwrite = (r.type & UNDO_OVERWRITE) != 0;
        m_replaying = true;
        int changed = EditChar((unsigned)r.replayChar, false);
        m_replaying = false;
        // Typing moved the caret on, but it belongs in front of the character after an undone
        // overwrite or a replayed Delete.
        if (changed && ((r.type & UNDO_CARET_FIRST) || (undo && (r.type & UNDO_OVERWRITE))))
            PlaceCaret(r.x2, r.y2);
        m_overwrite = overwrite;
        if (!changed)
            return false;
        // Exchanging points and characters makes the record its own inverse. A typed "a" is undone
        // with Delete, after which "a" is the character to replay for redo. A failed replay has
        // returned above with the record unchanged.
        int t = r.x1; r.x1 = r.x2; r.x2 = t;
        t = r.y1; r.y1 = r.y2; r.y2 = t;
        t = r.replayChar; r.replayChar = r.typedChar; r.typedChar = t;
    } else if ((r.type & UNDO_REMOVE) && (r.type & UNDO_INSERT)) {
        // A replacement: the text between the points goes, the saved text
        // comes at the first point; the inverse swaps the two texts and
        // ends its range where the inserted text ends.
        char *removed = nullptr;
        int x1 = r.x1, y1 = r.y1, x2 = r.x2, y2 = r.y2;
        const int caretX = r.x2, caretY = r.y2;
        int endX = 0, endY = 0;
        if (!r.savedText || !RemoveRange(x1, y1, x2, y2, &removed))
            return false;
        // Puts the removed text back when the replacement does not fit, so the record still
        // matches the lines.
        if (!InsertAt(r.savedText, (int)strlen(r.savedText), x1, y1, endX, endY)) {
            InsertAt(removed, (int)strlen(removed), x1, y1, endX, endY);
            free(removed);
            return false;
        }
        PlaceCaret(endX, endY);
        if (r.type & UNDO_CARET_FIRST)
            PlaceCaret(x1, y1);
        else if (r.type & UNDO_CARET_SECOND)
            PlaceCaret(caretX, caretY);
        // The record gives up the text just inserted and takes over the one just removed.
        free(r.savedText);
        r.savedText = removed;
        r.x1 = x1; r.y1 = y1; r.x2 = endX; r.y2 = endY;
        r.type = (unsigned char)(keep | UNDO_REMOVE | UNDO_INSERT);
    } else if (r.type & UNDO_REMOVE) {
        char *removed = nullptr;
        int x1 = r.x1, y1 = r.y1, x2 = r.x2, y2 = r.y2;
        if (!RemoveRange(x1, y1, x2, y2, &removed))
            return false;
        PlaceCaret(x1, y1);
        // RemoveRange may have corrected the points, and the inverse has to insert at the place
        // really used.
        r.x1 = x1; r.y1 = y1; r.x2 = x2; r.y2 = y2;
        free(r.savedText);
        r.savedText = removed;
        r.type = (unsigned char)(keep | UNDO_INSERT);
    } else if (r.type & UNDO_INSERT) {
        int endX = 0, endY = 0;
        if (!r.savedText || !InsertAt(r.savedText, (int)strlen(r.savedText), r.x1, r.y1, endX, endY))
            return false;
        PlaceCaret(endX, endY);
        if (r.type & UNDO_CARET_FIRST)
            PlaceCaret(r.x1, r.y1);
        else if (r.type & UNDO_CARET_SECOND)
            PlaceCaret(r.x2, r.y2);
        free(r.savedText);
        r.savedText = nullptr;
        // The inverse removes up to where the text really ended, whatever the second point held
        // before.
        r.x2 = endX;
        r.y2 = endY;
        r.type = (unsigned char)(keep | UNDO_REMOVE);
    } else {
        return false;
    }
    // Exchanges the modified state with the record, which also overrides what EditChar set during
    // the replay. Undoing back to an unmodified text thus clears the flag, and redo sets it again.
    m_modified = r.modifiedBefore != 0;
    r.modifiedBefore = modified;
    m_rememberedColumn = m_caretX;
    return true;
}

namespace {

// The run a character record continues: 1 typed word characters, 2 blanks
// and tabs, 0 none.  Undoing follows runs of typing; redoing also runs of
// deletions.
int RunKind(const UndoRecord &r, bool undo)
{
    if ((r.type & (UNDO_REMOVE | UNDO_INSERT | UNDO_PAIRED)) || !(r.type & UNDO_CHAR))
        return 0;
    unsigned c;
    // A typed character is in typedChar before undo and in replayChar after it. For redo, a
    // deletion has Backspace or Delete in replayChar and the removed character in typedChar. When
    // undoing a deletion, typedChar is the key itself, which starts no run.
    if (undo)
        c = (unsigned)r.typedChar;
    else
        c = (r.replayChar == (int)CH_BACKSPACE || r.replayChar == (int)CH_DELETE) ? (unsigned)r.typedChar
                                                                                  : (unsigned)r.replayChar;
    if (c == ' ' || c == '\t')
        return 2;
    if (c > ' ' && CTextEdit::WordClass(c) >= 2)
        return 1;
    return 0;
}

// Positions of a run compare by line, then by column: lines of any width
// and count keep apart.
long long RunPosition(const UndoRecord &r) { return ((long long)r.y2 << 32) + r.x2; }

} // namespace

int CTextEdit::UndoRedo(int count)
{
    if (count == 0 || m_readOnly)
        return 0;
    // Negative counts undo and positive ones redo.
    const bool undo = count < 0;
    int remaining = undo ? -count : count;
    int replayed = 0;
    const int tabWidth = m_lines.GetTabWidth();
    // The caret's line and cells are repainted where the caret stands when
    // the view paints, after the whole step: the lines that records marked
    // so are gathered and marked as lines.
    int caretLinesFirst = -1, caretLinesLast = -1;
    // Has to run after each record, while the caret still stands on the line the flags refer to.
    auto takeCaretLineMarks = [&] {
        if (!(m_dirty & (DIRTY_CARET_LINE | DIRTY_CARET_CELLS)))
            return;
        m_dirty &= ~(DIRTY_CARET_LINE | DIRTY_CARET_CELLS);
        if (caretLinesFirst < 0 || m_caretY < caretLinesFirst)
            caretLinesFirst = m_caretY;
        if (m_caretY > caretLinesLast)
            caretLinesLast = m_caretY;
    };
    // One requested step: a record, then the records continuing its typing
    // run; after the last step one more when the record is paired.
    bool stopped = false;
    while (remaining > 0 && !stopped) {
        --remaining;
        int run = 0;
        long long runPosition = 0;
        bool first = true;
        for (;;) {
            UndoRecord *r = undo ? m_undo.UndoRecordAt() : m_undo.RedoRecordAt();
            if (!r) {
                stopped = true;
                break;
            }
            if (!first) {
                long long distance = RunPosition(*r) - runPosition;
                if (distance < 0)
                    distance = -distance;
                // A tab reaches up to the next tab stop.
                const int reach = run == 2 ? tabWidth : 1;
                if (!run || RunKind(*r, undo) != run || distance > reach)
                    break;
            }
            if (!AskVeto(r->x1, r->y1)) {
                stopped = true;
                break;
            }
            // Position and kind are read before the replay, because ReplayRecord exchanges the
            // fields they come from.
            const long long position = RunPosition(*r);
            const int kind = RunKind(*r, undo);
            const bool played = ReplayRecord(*r, undo);
            takeCaretLineMarks();
            if (!played) {
                stopped = true;
                break;
            }
            // The ring moves only after a successful replay, so a record that failed remains the
            // next one to try.
            if (undo)
                m_undo.StepBack();
            else
                m_undo.StepForward();
            ++replayed;
            if (first)
                run = kind;
            first = false;
            runPosition = position;
            // The pairing can still be tested after the replay, since ReplayRecord keeps that
            // flag. A refused or failing partner is left in the ring.
            if (remaining == 0 && (r->type & UNDO_PAIRED)) {
                UndoRecord *partner = undo ? m_undo.UndoRecordAt() : m_undo.RedoRecordAt();
                const bool partnerPlayed =
                    partner && AskVeto(partner->x1, partner->y1) && ReplayRecord(*partner, undo);
                takeCaretLineMarks();
                if (partnerPlayed) {
                    if (undo)
                        m_undo.StepBack();
                    else
                        m_undo.StepForward();
                    ++replayed;
                }
                stopped = true;
                break;
            }
        }
    }
    if (caretLinesFirst >= 0)
        Dirty_MarkLines(m_dirty, caretLinesFirst, caretLinesLast);
    if (replayed)
        m_dirty |= DIRTY_CARET;
    // Counts records and not steps, so a run of typing can return more than was asked for.
    return replayed;
}
