/*
 * Applies text transforms to the lines or the selection of a view. Commands that work on lines
 * collect the new text first and compare it with the old, so that an unchanged result leaves the
 * view and its undo history alone. Changed line ranges go back through ReplaceLines, which
 * brackets the edit with undo snapshots and repaints. Multiplying and sorting instead insert their
 * result over the selection. Ranges are half open, and selection ends are put in text order and
 * clipped to the line count where a command needs it.
 */
#include "Editor/Doc/TextCommands.h"

#include "Editor/View/TextView.h"

#include "TextLib/QwAssert.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// A column past the end of every line.
const int kPastLineEnd = 0x7FFFFFF;

// Flags of the selection as the range of a text operation.
const int kSelectionRange = TEXTOP_AT_CARET | TEXTOP_TO_ANCHOR;

// A line the view has no text for reads as empty.
std::string LineText(const CTextView &view, int line)
{
    int length = 0;
    const char *text = view.GetLineText(line, &length);
    return text ? std::string(text, length) : std::string();
}

std::string SelectionText(const CTextView &view)
{
    char *text = nullptr;
    // GetText hands over a buffer that is freed here once copied; the length counts only when
    // there is a buffer.
    const int length = view.GetText(&text, 0, 0, 0, 0, kSelectionRange | TEXT_UTF8);
    std::string result(text ? text : "", text ? length : 0);
    free(text);
    return result;
}

// The two ends of the selection in text order.
void SelectionEnds(CTextView &view, CPoint &start, CPoint &end)
{
    start = view.GetCursorPos();
    end = view.GetAnchor();
    // The caret may stand before or after the anchor, depending on how the selection was made.
    if (end.y < start.y || (end.y == start.y && end.x < start.x))
        std::swap(start, end);
}

void Repaint(CTextView &view)
{
    view.InvalidateAll();
    view.UpdateView(0);
    view.Refresh(1);
}

// Replaces the lines [first, end) by `lines` (at least one) as one undo
// step.
void ReplaceLines(CTextView &view, int first, int end, const std::vector<std::string> &lines)
{
    QW_ASSERT(!lines.empty() && first >= 0 && first <= end);
    // Must come before the first edit, while [first, end) still holds the old lines; the snapshot
    // after the edits takes the new line count instead.
    view.UndoSnapshotBefore(first, end);
    const int common = std::min(end - first, (int)lines.size());
    // Lines present in both old and new range are overwritten in place, and only where they
    // differ.
    for (int i = 0; i < common; ++i)
        if (LineText(view, first + i) != lines[i])
            view.SetLine(lines[i].data(), first + i, (int)lines[i].size(), TEXT_UTF8);
    // Each deletion moves the following lines up, so the index stays the same: replacing 5 lines
    // by 3 deletes twice at first + 3.
    for (int i = end - first; i > common; --i)
        view.DeleteLine(first + common);
    // When the new text is longer, the extra lines go in one after another behind the overwritten
    // ones.
    for (int i = common; i < (int)lines.size(); ++i) {
        view.InsertLine(first + i, lines[i].data(), (int)lines[i].size());
        view.ColorizeLine(first + i);
    }
    view.UndoSnapshotAfter(first, first + (int)lines.size());
    view.SetModified(1);
    Repaint(view);
}

// Lets rewrite change each line of [first, end); the lines go back as one
// undo step when any changed.
TextCommandResult RewriteLines(CTextView &view, int first, int end,
                               const std::function<void(int line, std::string &text)> &rewrite)
{
    // All lines are gathered before the view is touched, so rewrite sees the old text and line
    // numbers throughout.
    std::vector<std::string> lines;
    lines.reserve(end > first ? end - first : 0);
    bool anyChanged = false;
    for (int line = first; line < end; ++line) {
        const std::string old = LineText(view, line);
        std::string text = old;
        rewrite(line, text);
        anyChanged |= text != old;
        lines.push_back(std::move(text));
    }
    if (!anyChanged)
        return TEXTCMD_UNCHANGED;
    ReplaceLines(view, first, end, lines);
    return TEXTCMD_DONE;
}

// Replaces the selection by the text as one undo step.
void ReplaceSelection(CTextView &view, const std::string &text)
{
    view.InsertAtCaret(text.c_str(), TEXT_UTF8);
}

} // namespace

int TextCommand_ConvertLines(CTextView &view, const std::function<std::string(const std::string &)> &convert)
{
    int changed = 0;
    // The result code is not needed: when no line changes, the count stays 0.
    RewriteLines(view, 0, view.CAnsiView::GetLineCount(), [&](int, std::string &text) {
        std::string converted = convert(text);
        changed += converted != text;
        text = std::move(converted);
    });
    return changed;
}

TextCommandResult TextCommand_ChangeCase(CTextView &view, bool upper)
{
    if (!view.GetSelectionMode())
        return TEXTCMD_NO_SELECTION;
    CPoint start, end;
    SelectionEnds(view, start, end);
    // A selection that reaches past the last line ends at that line's end.
    const int lastLine = view.CAnsiView::GetLineCount() - 1;
    if (end.y > lastLine)
        end = CPoint(kPastLineEnd, lastLine);
    return RewriteLines(view, start.y, end.y + 1, [&](int line, std::string &text) {
        // Only the first and last line are cut at a column; lines between are converted whole. The
        // offsets are clipped to the text, since a column can lie beyond the line's end. A
        // selection ending at column 0 leaves its last line alone, as from is then not below to.
        const size_t from = line == start.y ? std::min<size_t>(view.ColumnToOffset(line, start.x), text.size()) : 0;
        const size_t to = line == end.y ? std::min<size_t>(view.ColumnToOffset(line, end.x), text.size()) : text.size();
        bool changed = false;
        if (from < to)
            text.replace(from, to - from, TextTransform_ChangeCase(text.substr(from, to - from), upper, changed));
    });
}

TextCommandResult TextCommand_Multiply(CTextView &view, int count, const char *marker)
{
    if (!view.GetSelectionMode())
        return TEXTCMD_NO_SELECTION;
    ReplaceSelection(view, TextTransform_Multiply(SelectionText(view), count, CTextView::GetTabWidth(), marker));
    return TEXTCMD_DONE;
}

TextCommandResult TextCommand_AppendSuffixes(CTextView &view, const SuffixOptions &options, const char *marker)
{
    int first = 0, end = 0;
    if (!view.GetSelectionMode())
        return TEXTCMD_NO_SELECTION;
    if (view.GetSelectedLines(first, end) <= 0) {
        // A selection within one line: that line.
        first = view.GetCursorPos().y;
        end = first + 1;
    }
    // The end is clipped because a selection can reach past the last line.
    return RewriteLines(view, first, std::min(end, view.CAnsiView::GetLineCount()), [&](int, std::string &text) {
        std::string suffixed;
        if (TextTransform_AppendSuffix(text, options, CTextView::GetTabWidth(), marker, suffixed))
            text = suffixed;
    });
}

TextCommandResult TextCommand_PackBlankLines(CTextView &view)
{
    CPoint start, end;
    SelectionEnds(view, start, end);
    if (view.GetSelectionMode() != 2 || end.y <= start.y)
        return TEXTCMD_NO_LINES;
    // Every blank line before the line of the later end goes; that line
    // stays, so that the step keeps a line.
    const int last = std::min<int>(end.y, view.CAnsiView::GetLineCount() - 1);
    std::vector<std::string> lines;
    // The first line counts as a whole, even when the selection starts in its middle.
    for (int line = start.y; line < last; ++line) {
        int length = 0;
        const char *text = view.GetLineText(line, &length);
        if (text && !TextTransform_IsBlankLine(text, length))
            lines.push_back(std::string(text, length));
    }
    const int removed = last - start.y - (int)lines.size();
    if (removed <= 0)
        return TEXTCMD_UNCHANGED;
    lines.push_back(LineText(view, last));
    const int endColumn = end.x;
    ReplaceLines(view, start.y, last + 1, lines);
    view.MoveCursor(start.x, start.y, false);
    view.MoveCursor(endColumn, last - removed, true);
    return TEXTCMD_DONE;
}

TextCommandResult TextCommand_SortLines(CTextView &view, const SortOptions &options)
{
    if (view.GetSelectionMode() != 2)
        return TEXTCMD_NO_LINES;
    const std::string text = SelectionText(view);
    const std::string sorted = TextTransform_SortLines(text, options);
    // Text already in order is not inserted again, which would add an undo step for nothing.
    if (sorted == text)
        return TEXTCMD_UNCHANGED;
    ReplaceSelection(view, sorted);
    return TEXTCMD_DONE;
}

TextCommandResult TextCommand_CalcLengths(CTextView &view, const CalcLengthOptions &options)
{
    int first = 0, end = 0;
    // Unlike the suffix command, this one does not fall back to the caret's line when no lines are
    // selected.
    if (view.GetSelectedLines(first, end) <= 0)
        return TEXTCMD_NO_LINES;
    return RewriteLines(view, first, std::min(end, view.CAnsiView::GetLineCount()),
                        [&](int, std::string &text) { TextTransform_CalcLength(text, options); });
}

TextCommandResult TextCommand_SplitWords(CTextView &view)
{
    const int lineCount = view.CAnsiView::GetLineCount();
    CPoint start, end;
    if (view.GetSelectionMode()) {
        SelectionEnds(view, start, end);
    } else {
        // Without a selection the range runs from the start of the caret's line to the start of
        // the next.
        start = CPoint(0, view.GetCursorPos().y);
        end = CPoint(0, start.y + 1);
    }
    if (start.y >= lineCount)
        return TEXTCMD_NO_WORDS;
    char *text = nullptr;
    const int length = view.GetText(&text, start.x, start.y, end.x, end.y, TEXT_UTF8);
    const std::vector<std::string> words = TextTransform_SplitWords(std::string(text ? text : "", text ? length : 0));
    free(text);
    if (words.empty())
        return TEXTCMD_NO_WORDS;
    // The words go in before the line where the range started; what is
    // left of the range's first and last line stays joined after them.
    std::vector<std::string> lines = words;
    // The range can end on the line after the last one, which has no text to replace.
    const int lastLine = std::min<int>(end.y, lineCount - 1);
    if (end.y < lineCount || start.x > 0) {
        const std::string head = LineText(view, start.y), tail = LineText(view, lastLine);
        const size_t headBytes = std::min<size_t>(view.ColumnToOffset(start.y, start.x), head.size());
        const size_t tailBytes = end.y < lineCount ? std::min<size_t>(view.ColumnToOffset(end.y, end.x), tail.size())
                                                   : tail.size();
        // Selecting "bar" in "foo bar baz" gives the line "bar" followed by "foo  baz", with both
        // spaces kept.
        lines.push_back(head.substr(0, headBytes) + tail.substr(tailBytes));
    }
    ReplaceLines(view, start.y, lastLine + 1, lines);
    view.MoveCursor(0, start.y, false);
    return TEXTCMD_DONE;
}

int(WINAPI *TextCommand_MessageBox)(HWND owner, LPCSTR text, LPCSTR caption, UINT style) = MessageBoxA;
