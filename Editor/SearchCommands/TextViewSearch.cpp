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

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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

// One character forwards or backwards from a position, over line ends;
// forwards from the last line's end to the line after the last.
TextPos StepForward(const CLineStore &lines, TextPos pos)
{
    int length = 0;
    const char *text = lines.GetLineText(pos.line, &length);
    if (text && pos.offset < length)
        return TextPos{pos.line, pos.offset + Utf8_SequenceLengthN(text + pos.offset, length - pos.offset)};
    return TextPos{pos.line + 1 < lines.GetCount() ? pos.line + 1 : lines.GetCount(), 0};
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

// The first position of a line whose cell lies at or right of `column`
// (past the line's end when none does): the positions before it lie left
// of the column.
TextPos CellBound(const CLineStore &lines, int line, int column)
{
    int length = 0;
    const char *text = lines.GetLineText(line, &length);
    if (!text)
        return TextPos{line, 0};
    const int tabWidth = lines.GetTabWidth();
    const int offset = CLineStore::ColumnToByte(column, text, length, tabWidth);
    return TextPos{line, CLineStore::ByteToColumn(offset, text, length, tabWidth) < column ? offset + 1 : offset};
}

// An end of the saved selection: where it lies in the text, and how many
// columns it lies past its line's end.
struct SavedCell {
    TextPos at;
    int beyond;
};

void SavedCellsOf(const CTextEdit &edit, const CLineStore &lines, SavedCell (&saved)[2])
{
    int x[2] = {}, y[2] = {};
    edit.GetSavedSelection(x[0], y[0], x[1], y[1]);
    for (int i = 0; i < 2; ++i) {
        int length = 0;
        const char *text = lines.GetLineText(y[i], &length);
        const TextPos at = CellBound(lines, y[i], x[i]);
        if (!text || at.offset <= length)
            saved[i] = SavedCell{at, 0};
        else
            saved[i] = SavedCell{TextPos{y[i], length},
                                 x[i] - CLineStore::ByteToColumn(length, text, length, lines.GetTabWidth())};
    }
}

// Moves the saved selection with the text after a match from `start` to
// `end` (on one line) was replaced by a text that ends at `newEnd`: an end
// behind the match goes where its text went, one inside it behind the
// replacement, and one before it stays.
void FollowSavedSelection(CTextEdit &edit, const CLineStore &lines, const SavedCell (&saved)[2], TextPos start,
                          TextPos end, TextPos newEnd)
{
    int x[2] = {}, y[2] = {};
    edit.GetSavedSelection(x[0], y[0], x[1], y[1]);
    for (int i = 0; i < 2; ++i) {
        const TextPos at = saved[i].at;
        if (at.line > end.line) {
            y[i] = at.line + newEnd.line - end.line;
        } else if (start < at) {
            const int offset = end <= at ? newEnd.offset + at.offset - end.offset : newEnd.offset;
            int length = 0;
            const char *text = lines.GetLineText(newEnd.line, &length);
            y[i] = newEnd.line;
            x[i] = CLineStore::ByteToColumn(offset, text, length, lines.GetTabWidth()) + saved[i].beyond;
        }
    }
    // In the direction the selection was made.
    if (edit.SavedSelectionReversed())
        edit.SetSavedSelection(x[1], y[1], x[0], y[0]);
    else
        edit.SetSavedSelection(x[0], y[0], x[1], y[1]);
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

    // The saved selection's ends as positions, measured once: a match is
    // then checked without measuring its line again.
    TextPos selStart = {}, selEnd = {};
    if (mode & (FIND_IN_SAVED_SELECTION | FIND_FROM_SAVED_SELECTION)) {
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        m_edit.GetSavedSelection(x1, y1, x2, y2);
        selStart = CellBound(m_lines, y1, x1);
        selEnd = CellBound(m_lines, y2, x2);
    }
    const int caretLine = m_edit.GetCaretLine();
    TextPos from = {caretLine, caretLine < m_lines.GetCount() ? ColumnToOffset(caretLine, m_edit.GetCaretColumn()) : 0};
    if (mode & FIND_FROM_SAVED_SELECTION) {
        // The whole selection is searched, wherever the caret stands in it.
        from = finder.Backwards() ? selEnd : selStart;
    } else if (caretLine < m_lines.GetCount()) {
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
            // Past the last line's end the search ends there, or goes on at
            // the first line when it wraps.
            if (from.line >= m_lines.GetCount() && !(ViewOptions & VIEWOPT_FIND_WHOLE_TEXT))
                return 0;
        }
    } else if (!finder.Backwards() && !(ViewOptions & VIEWOPT_FIND_WHOLE_TEXT)) {
        // The caret on the line after the last (where Strg+Ende goes when
        // the text ends in a line break): nothing follows it.
        return 0;
    }
    std::function<bool(const TextMatch &)> accept;
    if (mode & FIND_IN_SAVED_SELECTION) {
        accept = [&](const TextMatch &m) {
            const TextPos first = {m.line, m.start};
            const TextPos last = m.end > m.start ? StepBack(m_lines, TextPos{m.line, m.end}) : first;
            return selStart <= first && last < selEnd;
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
    // The match: the one-line selection.
    const int line = m_caretLine;
    const int anchorColumn = GetAnchor().x;
    const TextPos start = {line, ColumnToOffset(line, anchorColumn < m_caretColumn ? anchorColumn : m_caretColumn)};
    const TextPos end = {line, ColumnToOffset(line, anchorColumn < m_caretColumn ? m_caretColumn : anchorColumn)};
    const int tail = LineLength(m_lines, line) - end.offset;
    const int linesBefore = m_lines.GetCount();
    SavedCell saved[2];
    SavedCellsOf(m_edit, m_lines, saved);
    if (!DeleteSelection(1))
        return 0;
    const bool backwards = (ViewOptions & VIEWOPT_FIND_BACKWARDS) != 0;
    const bool inserted =
        InsertText(replacement.c_str(), m_caretColumn, line,
                   TEXT_UTF8 | TEXTOP_UNDO_POINTS | (backwards ? TEXTOP_CARET_TO_START : TEXTOP_CARET_TO_END),
                   (int)replacement.size()) >= 0;
    UndoRecord *insertion = FinishInsertion(line, inserted, true, modifiedBefore);
    if (!inserted)
        return 0;
    if (insertion)
        insertion->type |= UNDO_CARET_FIRST;
    // The rest of the match's line follows the replacement's last line.
    const int lastLine = line + m_lines.GetCount() - linesBefore;
    FollowSavedSelection(m_edit, m_lines, saved, start, end, TextPos{lastLine, LineLength(m_lines, lastLine) - tail});
    return 1;
}

// One replace-all run.  Each line with matches is built anew beside the
// store and put in once: a run costs about the size of the text, however
// long its lines and however many matches they hold.
struct CTextView::ReplaceRun {
    const CTextFinder &finder;
    const std::function<bool(const TextMatch &)> &accept;
    std::vector<std::string> replacement; // its lines: one more than its breaks
    int firstLine;                        // the lines the undo snapshot covers
    int endLine;
    bool snapshot;
    bool wrapped;
    int count;
    TextPos caret;     // where the run started, followed with the text
    TextPos selEnd;    // the saved selection's end, followed with the text
    bool inSelection;  // only matches inside the saved selection
    TextPos next;      // where the search goes on after a line
    // The line being built: its text without the breaks, where each of its
    // lines starts in it, and the column its last line ends at.
    std::string text;
    std::vector<int> lineStarts;
    int column;
};

namespace {

// A replacement's lines, cut where inserting it would break the line.
std::vector<std::string> SplitAtBreaks(const std::string &text)
{
    std::vector<std::string> lines(1);
    const int length = (int)text.size();
    for (int i = 0; i < length;) {
        const int breakLength = CLineStore::BreakLength(text.data(), length, i);
        if (breakLength) {
            lines.emplace_back();
            i += breakLength;
        } else {
            lines.back() += text[i++];
        }
    }
    return lines;
}

// Puts a line's new text (its lines starting at `starts`) in place of the
// line and the lines after it; false and no change when the store cannot
// take them.
bool PutLines(CLineStore &lines, int line, const std::string &text, const std::vector<int> &starts)
{
    const int count = (int)starts.size();
    auto lengthOf = [&](int k) { return (k + 1 < count ? starts[k + 1] : (int)text.size()) - starts[k]; };
    for (int k = 0; k < count; ++k)
        if (lengthOf(k) > lines.GetMaxLineLength())
            return false;
    int k = 1;
    while (k < count && lines.InsertLine(line + k, text.data() + starts[k], lengthOf(k)))
        ++k;
    if (k == count && lines.ReplaceLine(line, text.data(), lengthOf(0)))
        return true;
    while (--k >= 1)
        lines.DeleteLine(line + k);
    return false;
}

} // namespace

bool CTextView::ReplaceInLine(ReplaceRun &run, TextMatch m)
{
    const int line = m.line;
    int length = 0;
    const char *text = m_lines.GetLineText(line, &length);
    const int tabWidth = m_lines.GetTabWidth();
    run.text.clear();
    run.text.reserve((size_t)length);
    run.lineStarts.assign(1, 0);
    run.column = 0;
    bool roomy = true; // the new text stays within the longest line
    auto append = [&](const char *bytes, int n) {
        if (run.text.size() + (size_t)n > (size_t)LINE_LENGTH_MAX) {
            roomy = false;
            return;
        }
        run.text.append(bytes, (size_t)n);
        run.column = CLineStore::AdvanceColumn(run.column, bytes, n, tabWidth);
    };
    auto builtEnd = [&] {
        return TextPos{line + (int)run.lineStarts.size() - 1, (int)run.text.size() - run.lineStarts.back()};
    };
    // The caret and the selection's end, where they lie on this line, go
    // where their text goes; one inside a match goes behind its replacement.
    TextPos *followed[] = {&run.caret, run.inSelection ? &run.selEnd : nullptr};
    TextPos moved[2] = {};
    bool placed[2] = {};
    // `builtTo`: the line's offset that the new text's end stands for.
    auto follow = [&](int upTo, int builtTo) {
        for (int i = 0; i < 2; ++i) {
            const TextPos *p = followed[i];
            if (p && !placed[i] && p->line == line && p->offset <= upTo) {
                const TextPos end = builtEnd();
                moved[i] = TextPos{end.line, end.offset + (p->offset > builtTo ? p->offset - builtTo : 0)};
                placed[i] = true;
            }
        }
    };

    int copied = 0; // the line's bytes taken into the new text
    int replaced = 0;
    bool goesOn = true;
    for (;;) {
        if (run.wrapped && run.caret <= TextPos{line, m.start}) {
            goesOn = false;
            break;
        }
        follow(m.start, copied);
        append(text + copied, m.start - copied);
        copied = m.start;
        const TextPos at = builtEnd();
        if (!AskChangeVeto(this, run.column, at.line, run.count + replaced > 0 ? 1 : m_modified)) {
            goesOn = false;
            break;
        }
        for (size_t k = 0; k < run.replacement.size(); ++k) {
            if (k > 0) {
                run.lineStarts.push_back((int)run.text.size());
                run.column = 0;
            }
            append(run.replacement[k].data(), (int)run.replacement[k].size());
        }
        copied = m.end;
        follow(m.end, m.end);
        ++replaced;
        if (!roomy)
            break;
        // The next match starts behind the replacement, which stands before
        // it now; after an empty match, a character later.
        int from = m.end;
        CTextFinder::TextBefore before =
            run.finder.Before(run.text.data() + run.lineStarts.back(), (int)run.text.size() - run.lineStarts.back());
        if (m.start == m.end) {
            if (m.end >= length)
                break;
            from += Utf8_SequenceLengthN(text + m.end, length - m.end);
            before = run.finder.Before(text, from);
        }
        if (!run.finder.FindInLineAfter(text, length, line, from, before, m, run.accept))
            break;
    }
    follow(INT_MAX, copied);
    append(text + copied, length - copied);
    if (!roomy || (replaced > 0 && !PutReplacedLine(run, line))) {
        m_replaceLeftLine = line + 1;
        m_edit.Beep();
        return false;
    }
    if (replaced == 0)
        return goesOn;
    const int added = (int)run.lineStarts.size() - 1;
    for (int i = 0; i < 2; ++i) {
        if (placed[i])
            *followed[i] = moved[i];
        else if (followed[i] && followed[i]->line > line)
            followed[i]->line += added;
    }
    run.endLine += added;
    run.count += replaced;
    m_modified = 1;
    for (int colored = line; colored <= line + added && colored < m_lines.GetCount();)
        colored = ColorizeLine(colored);
    run.next = TextPos{line + added + 1, 0};
    return goesOn;
}

bool CTextView::PutReplacedLine(ReplaceRun &run, int line)
{
    if (run.snapshot)
        return PutLines(m_lines, line, run.text, run.lineStarts);
    // The first line put in: the lines the run can change are recorded as
    // they were once it is in, so that a run that changes nothing leaves no
    // undo step.
    int first = run.firstLine, end = run.endLine;
    char *before = m_edit.UndoSnapshotText(first, end);
    if (!before)
        return false;
    if (!PutLines(m_lines, line, run.text, run.lineStarts)) {
        free(before);
        return false;
    }
    UndoSnapshotTaken(first, end, before);
    run.snapshot = true;
    return true;
}

int CTextView::ReplaceAll(const std::string &search, const std::string &replacement, int mode)
{
    m_replaceLeftLine = 0;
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

    const bool inSelection = (mode & REPLACE_IN_SAVED_SELECTION) != 0;
    int sx1 = 0, sy1 = 0, sx2 = 0, sy2 = 0;
    m_edit.GetSavedSelection(sx1, sy1, sx2, sy2);
    const TextPos selStart = {sy1, ColumnToOffset(sy1, sx1)};
    const int caretLine = m_edit.GetCaretLine();
    // Within the selection the run starts at its start, wherever the caret
    // stands in it.
    const TextPos caret = inSelection ? selStart
                          : caretLine < lineCount
                              ? TextPos{caretLine, ColumnToOffset(caretLine, m_edit.GetCaretColumn())}
                              : TextPos{0, 0};
    m_edit.SetCursorPos(m_edit.GetCaretColumn(), caretLine, 0);

    std::function<bool(const TextMatch &)> accept;
    ReplaceRun run = {finder, accept, SplitAtBreaks(replacement), first.line, last.line + 1, false, false, 0,
                      caret, TextPos{sy2, ColumnToOffset(sy2, sx2)}, inSelection, TextPos{0, 0}, {}, {}, 0};
    if (inSelection)
        accept = [&](const TextMatch &m) {
            return selStart <= TextPos{m.line, m.start} && TextPos{m.line, m.end} <= run.selEnd;
        };
    const bool wrap = (ViewOptions & VIEWOPT_FIND_WHOLE_TEXT) != 0;
    TextPos pos = caret;
    for (;;) {
        TextMatch m = {};
        if (pos.line >= m_lines.GetCount() || !finder.Find(m_lines, pos, m, accept)) {
            if (!wrap || run.wrapped)
                break;
            run.wrapped = true;
            pos = TextPos{0, 0};
            continue;
        }
        if (!ReplaceInLine(run, m))
            break;
        pos = run.next;
    }
    if (run.snapshot)
        UndoSnapshotAfter(run.firstLine, run.endLine);
    SyncLineCount();
    if (mode & REPLACE_RESTORE_SELECTION) {
        // Back in the direction it was made in: the caret at its start
        // when it was made backwards.
        const int x1 = OffsetToColumn(selStart.line, selStart.offset);
        const int x2 = OffsetToColumn(run.selEnd.line, run.selEnd.offset);
        const bool reversed = m_edit.SavedSelectionReversed();
        const CPoint anchor = reversed ? CPoint(x2, run.selEnd.line) : CPoint(x1, selStart.line);
        const CPoint caret = reversed ? CPoint(x1, selStart.line) : CPoint(x2, run.selEnd.line);
        SetSavedSelection(anchor.x, anchor.y, caret.x, caret.y);
        SetCursorPos(anchor.x, anchor.y, 0);
        SetCursorPos(caret.x, caret.y, CARET_EXTEND);
    } else {
        SetCursorPos(OffsetToColumn(run.caret.line, run.caret.offset), run.caret.line, 0);
    }
    InvalidateAll();
    UpdateView(0);
    RepaintIfDirty();
    return run.count;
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
