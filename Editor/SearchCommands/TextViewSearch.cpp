// The text view's search and replace: finding from the caret by the search
// bits of ViewOptions, replacing the selected match or every match as one
// undo step, the find history, and the find, replace, find-next, find-word
// and options commands.
#include "Editor/View/TextView.h"

#include "Editor/Dialogs/FindDialog.h"
#include "Editor/Dialogs/ReplaceDialog.h"
#include "Editor/Dialogs/ViewOptionsDialog.h"
#include "Editor/View/SearchModes.h"

#include "Framework/WinApp.h"
#include "SysLib/RegKeys.h"
#include "TextLib/Utf.h"

#include <cstdlib>
#include <cstring>

namespace {

// The dialogs' text buffers.
const int kDialogTextSize = 260;
const int kDialogTextMax = 255;

int LineLength(const CLineStore &lines, int line)
{
    int length = 0;
    lines.GetLineText(line, &length);
    return length;
}

// One character forwards or backwards from a position, over line ends.
TextPos StepForward(const CLineStore &lines, TextPos pos)
{
    int length = 0;
    const char *text = lines.GetLineText(pos.line, &length);
    if (text && pos.offset < length)
        return TextPos{pos.line, pos.offset + Utf8_SequenceLengthN(text + pos.offset, length - pos.offset)};
    return pos.line + 1 < lines.GetCount() ? TextPos{pos.line + 1, 0} : TextPos{0, 0};
}

TextPos StepBack(const CLineStore &lines, TextPos pos)
{
    int length = 0;
    const char *text = lines.GetLineText(pos.line, &length);
    if (text && pos.offset > 0) {
        unsigned ch = 0;
        const int offset = pos.offset > length ? length : pos.offset;
        return TextPos{pos.line, offset - Utf8_DecodePrev(text, text + offset, ch)};
    }
    return pos.line > 0 ? TextPos{pos.line - 1, LineLength(lines, pos.line - 1)} : pos;
}

} // namespace

PatternTables CTextView::SearchTables() const
{
    return PatternTables{m_scheme.ClassTable(), m_scheme.UpperTable()};
}

int CTextView::MatchPattern(const char *pattern, int patternLength, const char *text, int textLength,
                            int flags) const
{
    return MatchPatternText(pattern, patternLength, text, textLength, flags, SearchTables());
}

std::string CTextView::SearchTextUtf8(const char *text, bool utf8) const
{
    if (utf8)
        return text;
    // The dialog's 8-bit form of a text it was opened with stands for the
    // original, whose characters the code page may lack.
    if (!m_seedUtf8.empty() && m_seedAnsi == text)
        return m_seedUtf8;
    return Search_ToUtf8(text);
}

void CTextView::AddFindHistory(const char *utf8)
{
    if (!utf8 || !*utf8)
        return;
    if (m_lastFind != utf8)
        m_lastFind = utf8;
    if (m_findHistory.Add(utf8))
        ViewOptions |= VIEWOPT_CHANGED;
}

void CTextView::SelectMatch(const TextMatch &match, bool selectOnly)
{
    const int start = OffsetToColumn(match.line, match.start);
    const int end = OffsetToColumn(match.line, match.end);
    if (selectOnly) {
        m_edit.SetCursorPos(end, match.line, 0);
        m_edit.SetCursorPos(start, match.line, CARET_EXTEND);
        m_caretColumn = m_edit.GetCaretColumn();
        m_caretLine = m_edit.GetCaretLine();
        return;
    }
    MoveCursor(end, match.line, false);
    MoveCursor(start, match.line, true);
}

int CTextView::Find(const char *text, int mode, int *length)
{
    if (length)
        *length = 0;
    const std::string utf8 = text ? SearchTextUtf8(text, (mode & FIND_UTF8) != 0) : m_lastFind;
    if (utf8.empty() || m_lines.GetCount() == 0)
        return 0;
    if (!(mode & FIND_NO_HISTORY))
        AddFindHistory(utf8.c_str());
    CTextFinder finder;
    if (!finder.Prepare(utf8.data(), (int)utf8.size(), ViewOptions & VIEWOPT_FIND_BITS, SearchTables()))
        return 0;

    const int caretLine = m_edit.GetCaretLine();
    TextPos from = {caretLine, caretLine < m_lines.GetCount() ? ColumnToOffset(caretLine, m_edit.GetCaretColumn()) : 0};
    if (caretLine < m_lines.GetCount()) {
        if (mode & FIND_SKIP_FORWARD)
            from = StepForward(m_lines, from);
        else if (mode & FIND_SKIP_BACK)
            from = StepBack(m_lines, from);
        if (!finder.Backwards()) {
            // The caret's own position is the first candidate unless a match
            // (or text the user selected forwards) lies behind it.
            const CPoint anchor = GetAnchor();
            const bool caretLeftOfAnchor = m_edit.GetCaretLine() < anchor.y ||
                                           (m_edit.GetCaretLine() == anchor.y && m_edit.GetCaretColumn() < anchor.x);
            if ((mode & FIND_NEXT) || (GetSelectionMode() != 0 && !caretLeftOfAnchor))
                from = StepForward(m_lines, from);
        }
    }
    std::function<bool(const TextMatch &)> accept;
    if (mode & FIND_IN_SAVED_SELECTION) {
        accept = [this](const TextMatch &m) {
            const TextPos last = m.end > m.start ? StepBack(m_lines, TextPos{m.line, m.end}) : TextPos{m.line, m.start};
            return InSavedSelection(OffsetToColumn(m.line, m.start), m.line) != 0 &&
                   InSavedSelection(OffsetToColumn(m.line, last.offset), m.line) != 0;
        };
    }
    TextMatch match = {};
    if (!finder.Find(m_lines, from, match, accept))
        return 0;
    SelectMatch(match, (mode & FIND_SELECT_ONLY) != 0);
    if (length)
        *length = match.end - match.start;
    return 1;
}

int CTextView::Replace(const char *search, const char *replacement, int mode)
{
    const bool utf8 = (mode & REPLACE_UTF8) != 0;
    if (replacement)
        m_lastReplace = SearchTextUtf8(replacement, utf8);
    // The replacement is offered again in the history, but it does not
    // become the text that F3 searches.
    if (!m_lastReplace.empty() && m_findHistory.Add(m_lastReplace.c_str()))
        ViewOptions |= VIEWOPT_CHANGED;
    if (m_readOnly) {
        m_edit.Beep();
        return 0;
    }
    const std::string searchUtf8 = search ? SearchTextUtf8(search, utf8) : m_lastFind;
    const int kind = mode & REPLACE_KIND_MASK;
    if (kind >= REPLACE_ALL)
        return ReplaceAll(searchUtf8, m_lastReplace, mode);
    if (kind == REPLACE_FIND_FIRST)
        Find(searchUtf8.c_str(), FIND_UTF8);
    if (GetSelectionMode() != 1)
        return 0;
    return ReplaceCurrent(m_lastReplace);
}

int CTextView::ReplaceCurrent(const std::string &replacement)
{
    const int modifiedBefore = m_modified;
    if (!DeleteSelection(1))
        return 0;
    const bool backwards = (ViewOptions & VIEWOPT_FIND_BACKWARDS) != 0;
    const int firstLine = m_caretLine;
    const bool inserted =
        InsertText(replacement.c_str(), m_caretColumn, firstLine,
                   TEXT_UTF8 | TEXTOP_UNDO_POINTS | (backwards ? TEXTOP_CARET_TO_START : TEXTOP_CARET_TO_END),
                   (int)replacement.size()) >= 0;
    FinishInsertion(firstLine, inserted, true, modifiedBefore);
    if (!inserted)
        return 0;
    if (UndoRecord *record = m_edit.GetUndoRing().UndoRecordAt())
        record->type |= UNDO_CARET_FIRST;
    return 1;
}

bool CTextView::ReplaceMatch(const TextMatch &match, int startColumn, const std::string &replacement,
                             CLineStore::InsertResult &inserted)
{
    int length = 0;
    const char *text = m_lines.GetLineText(match.line, &length);
    if (!text || match.end > length)
        return false;
    const std::string matched(text + match.start, (size_t)(match.end - match.start));
    const int endColumn = OffsetToColumn(match.line, match.end);
    int ignoredCaretLine = match.line;
    if (match.end > match.start && !m_lines.DeleteRange(startColumn, match.line, endColumn, match.line, ignoredCaretLine))
        return false;
    inserted = m_lines.InsertText(replacement.data(), startColumn, match.line, TEXT_UTF8, (int)replacement.size(),
                                  ignoredCaretLine);
    if (inserted.newLines >= 0)
        return true;
    // The replacement did not fit (the line count limit, memory): the
    // matched text goes back and the run ends with what it has done.
    if (!matched.empty())
        m_lines.InsertText(matched.data(), startColumn, match.line, TEXT_UTF8, (int)matched.size(), ignoredCaretLine);
    return false;
}

int CTextView::ReplaceAll(const std::string &search, const std::string &replacement, int mode)
{
    const int lineCount = m_lines.GetCount();
    if (search.empty() || lineCount == 0)
        return 0;
    AddFindHistory(search.c_str());
    // The run goes forwards from the caret, wrapping once with whole text.
    const unsigned options = ViewOptions & VIEWOPT_FIND_BITS & ~(VIEWOPT_FIND_BACKWARDS | VIEWOPT_FIND_WHOLE_TEXT);
    CTextFinder finder, lastFinder;
    if (!finder.Prepare(search.data(), (int)search.size(), options, SearchTables()) ||
        !lastFinder.Prepare(search.data(), (int)search.size(), options | VIEWOPT_FIND_BACKWARDS, SearchTables()))
        return 0;
    // The lines between the first and the last match of the text are all
    // the run can change: one snapshot of them makes it one undo step.
    TextMatch first = {}, last = {};
    if (!finder.Find(m_lines, TextPos{0, 0}, first) || !lastFinder.Find(m_lines, TextPos{lineCount, 0}, last))
        return 0;
    const int firstLine = first.line;
    int endLine = last.line + 1;

    const bool inSelection = (mode & REPLACE_IN_SAVED_SELECTION) != 0;
    int sx1 = 0, sy1 = 0, sx2 = 0, sy2 = 0;
    m_edit.GetSavedSelection(sx1, sy1, sx2, sy2);
    TextPos selStart = {sy1, ColumnToOffset(sy1, sx1)}, selEnd = {sy2, ColumnToOffset(sy2, sx2)};
    const int caretLine = m_edit.GetCaretLine();
    TextPos caret = caretLine < lineCount ? TextPos{caretLine, ColumnToOffset(caretLine, m_edit.GetCaretColumn())}
                                          : TextPos{0, 0};
    // Within the selection the run starts at its start, wherever the caret
    // stands in it.
    if (inSelection)
        caret = selStart;
    m_edit.SetCursorPos(m_edit.GetCaretColumn(), caretLine, 0);

    std::function<bool(const TextMatch &)> accept;
    if (inSelection)
        accept = [&](const TextMatch &m) {
            return selStart <= TextPos{m.line, m.start} && TextPos{m.line, m.end} <= selEnd;
        };
    const bool wrap = (ViewOptions & VIEWOPT_FIND_WHOLE_TEXT) != 0;
    bool wrapped = false;
    bool snapshot = false;
    int count = 0;
    TextPos pos = caret;
    // The run goes on until no match is left: each round moves past its
    // match (an empty one by one character more), so it ends.
    for (;;) {
        TextMatch m = {};
        if (!finder.Find(m_lines, pos, m, accept)) {
            if (!wrap || wrapped)
                break;
            wrapped = true;
            pos = TextPos{0, 0};
            continue;
        }
        if (wrapped && caret <= TextPos{m.line, m.start})
            break;
        const int startColumn = OffsetToColumn(m.line, m.start);
        if (!AskChangeVeto(this, startColumn, m.line, m_modified))
            break;
        if (!snapshot) {
            UndoSnapshotBefore(firstLine, endLine);
            snapshot = true;
        }
        CLineStore::InsertResult inserted = {};
        if (!ReplaceMatch(m, startColumn, replacement, inserted))
            break;
        const int added = inserted.newLines > 0 ? inserted.newLines : 0;
        const TextPos after = {inserted.endLine, ColumnToOffset(inserted.endLine, inserted.endColumn)};
        // Positions behind the match move with the text.
        auto follow = [&](TextPos &p) {
            if (p.line == m.line && p.offset > m.start)
                p = TextPos{after.line, after.offset + (p.offset > m.end ? p.offset - m.end : 0)};
            else if (p.line > m.line)
                p.line += added;
        };
        follow(caret);
        if (inSelection)
            follow(selEnd);
        endLine += added;
        for (int line = m.line; line <= after.line && line < m_lines.GetCount();)
            line = ColorizeLine(line);
        m_modified = 1;
        ++count;
        pos = after;
        if (m.start == m.end) {
            // After an empty match the next one starts a character later
            // (past the last line's end: at the start, when wrapping), else
            // the same place would match again behind its replacement.
            const TextPos next = StepForward(m_lines, pos);
            if (next < pos) {
                if (!wrap || wrapped)
                    break;
                wrapped = true;
            }
            pos = next;
        }
    }
    if (snapshot)
        UndoSnapshotAfter(firstLine, endLine);
    SyncLineCount();
    if (mode & REPLACE_RESTORE_SELECTION) {
        const int x1 = OffsetToColumn(selStart.line, selStart.offset);
        const int x2 = OffsetToColumn(selEnd.line, selEnd.offset);
        SetSavedSelection(x1, selStart.line, x2, selEnd.line);
        SetCursorPos(x1, selStart.line, 0);
        SetCursorPos(x2, selEnd.line, CARET_EXTEND);
    } else {
        SetCursorPos(OffsetToColumn(caret.line, caret.offset), caret.line, 0);
    }
    InvalidateAll();
    UpdateView(0);
    RepaintIfDirty();
    return count;
}

// --- commands ---

namespace {

// Cuts a UTF-8 text's 8-bit form into a dialog buffer.
void ToDialogBuffer(char *buffer, const std::string &ansi)
{
    const size_t n = ansi.size() < (size_t)kDialogTextMax ? ansi.size() : (size_t)kDialogTextMax;
    memcpy(buffer, ansi.data(), n);
    buffer[n] = 0;
}

} // namespace

void CTextView::SeedDialogText(char *buffer)
{
    // A one-line selection, else the word at the caret, else the last
    // search text.
    char *selected = nullptr;
    GetText(&selected, 0, 0, 0, 0,
            TEXTOP_AT_CARET | TEXT_UTF8 | (GetSelectionMode() == 1 ? TEXTOP_TO_ANCHOR : TEXTOP_WORD));
    const std::string seed = selected && *selected ? selected : m_lastFind;
    free(selected);
    bool lossy = false;
    ToDialogBuffer(buffer, Search_ToAnsi(seed, &lossy));
    m_seedAnsi = buffer;
    m_seedUtf8 = lossy ? seed : std::string();
}

int CTextView::ShowFindDialog()
{
    char text[kDialogTextSize] = "";
    SeedDialogText(text);
    CFindDialog dialog(this);
    dialog.SetInitialUtf8(m_seedUtf8);
    const INT_PTR result = dialog.Execute(this, text, sizeof(text), ViewOptions, m_findHistory.Data());
    m_seedUtf8.clear();
    SetCaretMode(AVCARET_REAPPLY);
    return (int)result;
}

int CTextView::ShowReplaceDialog()
{
    char text[kDialogTextSize] = "";
    char replacement[kDialogTextSize] = "";
    SeedDialogText(text);
    ToDialogBuffer(replacement, Search_ToAnsi(m_lastReplace));
    SetOptions(GetSelectionMode() == 2 ? VIEWOPT_REPLACE_IN_SELECTION : 0, VIEWOPT_REPLACE_IN_SELECTION);
    SaveSelection();
    CReplaceDialog dialog(this);
    dialog.SetInitialUtf8(m_seedUtf8, m_lastReplace);
    const INT_PTR result = dialog.Execute(this, text, sizeof(text), replacement, sizeof(replacement), ViewOptions,
                                          m_findHistory.Data());
    m_seedUtf8.clear();
    SetCaretMode(AVCARET_REAPPLY);
    return (int)result;
}

int CTextView::FindNext()
{
    CWaitCursor wait;
    if (!m_lastFind.empty() && Find(m_lastFind.c_str(), FIND_NEXT | FIND_UTF8))
        return 1;
    m_edit.Beep();
    return 0;
}

int CTextView::FindWord()
{
    char *text = nullptr;
    int mode = FIND_NEXT | FIND_UTF8;
    if (GetSelectionMode() == 1) {
        const CPoint anchor = GetAnchor();
        if ((ViewOptions & VIEWOPT_FIND_BACKWARDS) && anchor.x < m_caretColumn) {
            // Searching backwards starts at the selection's left end.
            const int caretColumn = m_caretColumn;
            SetCursorPos(caretColumn, m_caretLine, 0);
            SetCursorPos(anchor.x, m_caretLine, CARET_EXTEND);
        }
        GetText(&text, 0, 0, 0, 0, TEXTOP_AT_CARET | TEXTOP_TO_ANCHOR | TEXT_UTF8);
        if (GetAnchor().x < m_caretColumn)
            mode |= FIND_SKIP_BACK;
    } else {
        GetText(&text, 0, 0, 0, 0, TEXTOP_AT_CARET | TEXTOP_WORD | TEXT_UTF8);
    }
    if (!text || !*text) {
        free(text);
        return ShowFindDialog();
    }
    const int found = Find(text, mode);
    free(text);
    if (!found)
        m_edit.Beep();
    UpdateView(0);
    RepaintIfDirty();
    return found;
}

int CTextView::ShowOptionsDialog()
{
    CViewOptionsDialog dialog;
    const INT_PTR result = dialog.Execute(this, ViewOptions, GetTabWidth());
    SetCaretMode(AVCARET_REAPPLY);
    return (int)result;
}
