#include "Editor/View/TextView.h"

#include "Editor/Spell/SpellSettings.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Every live text view, for what all of them share.
std::vector<CTextView *> s_textViews;

// The colour entries the text view adds to a table that lacks them.
struct AddedEntry {
    int maxCount; // added when the table has at most this many entries
    int id;
    const char *name;
    COLORREF text;
    COLORREF background;
    bool needsWordMarks;
};
const AddedEntry kAddedEntries[] = {
    {1, 2, "Markierung", 0xFFFFFF, 0xFF0000, false},
    {2, 3, "Worthervorherbung", 0xFFFFFF, 0xAFD7FF, true},
    {3, 4, "Wortmarkierungen", 0xFFFFFF, 0xC8FFFF, true},
};

// Bytes of a terminated text in the form of the flags.
int TextLength(const void *text, int flags)
{
    if (!text)
        return 0;
    return (flags & TEXT_UTF16) ? (int)wcslen((const wchar_t *)text) * 2 : (int)strlen((const char *)text);
}

bool HasLineBreak(const void *text, int length, int flags)
{
    if (flags & TEXT_UTF16) {
        const wchar_t *units = (const wchar_t *)text;
        for (int i = 0; i < length / 2; ++i)
            if (units[i] == L'\r' || units[i] == L'\n')
                return true;
        return false;
    }
    return memchr(text, '\r', length) || memchr(text, '\n', length);
}

// Whether the points an insertion wrote into its undo record enclose no
// text: an empty text went in as nothing.  A removal of nothing cannot be
// replayed, so such a record would stop every undo before it.
bool EnclosesNothing(const UndoRecord &record)
{
    return record.x1 == record.x2 && record.y1 == record.y2;
}

} // namespace

IMPLEMENT_DYNCREATE(CTextView, CAnsiView)

extern "C" const char *__cdecl GetViewLineCallback(CTextView *view, int line, int *length)
{
    if (length)
        *length = 0;
    if (!view || line < 0)
        return nullptr;
    return view->GetLineText(line, length);
}

CTextView::CTextView() : CTextView(LINE_LENGTH_MAX, LINE_COUNT_MAX, 0, "Text") {}

CTextView::CTextView(int maxLineLength, int maxLineCount, int flags, const char *settingsName)
    : CAnsiView(settingsName, 80, 0), m_lines(maxLineLength, maxLineCount), m_readOnly(flags & TEXTVIEW_READ_ONLY),
      m_modified(0), m_wordMarksDisabled((flags & TEXTVIEW_NO_WORD_MARKS) != 0),
      m_caretWordDisabled((flags & TEXTVIEW_NO_CARET_WORD) != 0), m_hooks()
{
    s_textViews.push_back(this);
    if (m_wordMarksDisabled)
        m_wordMark.wholeWord = -1;
    if (m_caretWordDisabled)
        m_caretMark.wholeWord = -1;
    m_lines.SetTabWidth(GetTabWidth());
    m_lines.SetListener(this);
    SyncLineCount();
    ViewOptions |= VIEWOPT_WORD_MARKS | VIEWOPT_CARET_WORD;
    m_edit.SetViewOptions(ViewOptions);
    int count = m_settings->colorCount;
    for (const AddedEntry &entry : kAddedEntries)
        if (count <= entry.maxCount && !(entry.needsWordMarks && m_wordMarksDisabled))
            AddColor(entry.text, entry.background, entry.name, entry.id, 0);
    // Font, page and colours of the settings block (the colour, font and
    // page dialogs save them back to the user's key) and the view's own
    // values.
    LoadSettings(nullptr);
    LoadScheme(nullptr);
    SetCaretMode(AVCARET_VISIBLE | AVCARET_THIN);
}

CTextView::~CTextView()
{
    RevokeDropTarget();
    if (s_dropView == this)
        s_dropView = nullptr;
    if (ViewOptions & VIEWOPT_CHANGED) {
        ViewOptions &= ~VIEWOPT_CHANGED;
        SaveSettings(nullptr);
    }
    s_textViews.erase(std::find(s_textViews.begin(), s_textViews.end(), this));
    // The word lists are shared by the views and go with the last one.
    if (s_textViews.empty())
        SpellSettings_FreeDictionaries(SpellSettings_Get());
    m_lines.SetListener(nullptr);
}

int CTextView::GetLiveViewCount()
{
    return (int)s_textViews.size();
}

void CTextView::RecolorForSpelling()
{
    for (CTextView *view : s_textViews) {
        view->RecolourShownLines();
        view->RepaintIfDirty();
    }
}

void CTextView::ApplyOptionsToAll()
{
    for (CTextView *view : s_textViews)
        view->m_edit.SetViewOptions(ViewOptions);
}

ViewHookProc CTextView::SetHook(int kind, ViewHookProc callback, INT_PTR user)
{
    if (kind < 1 || kind > VIEWHOOK_COUNT)
        return nullptr;
    ViewHook &hook = m_hooks[kind - 1];
    ViewHookProc previous = hook.callback;
    hook.callback = callback;
    hook.user = user;
    return previous;
}

template <class Fn, class... Args> void CTextView::CallLineHook(int kind, Args... args)
{
    const ViewHook &hook = Hook(kind);
    if (hook.callback)
        reinterpret_cast<Fn>(hook.callback)(this, hook.user, args...);
}

void CTextView::OnLineInserted(int index)
{
    FollowLineInserted(index);
    CallLineHook<ViewLineHookProc>(VIEWHOOK_LINEINSERTED, index);
}

void CTextView::OnLineDeleted(int index)
{
    FollowLineDeleted(index);
    CallLineHook<ViewLineHookProc>(VIEWHOOK_LINEDELETED, index);
}

const TextLine *CTextView::GetLine(int line)
{
    return m_lines.GetLine(line);
}

int CTextView::ColumnToOffset(int line, int column) const
{
    int length = 0;
    const char *text = m_lines.GetLineText(line, &length);
    return text ? CLineStore::ColumnToByte(column, text, length, m_lines.GetTabWidth()) : 0;
}

int CTextView::OffsetToColumn(int line, int offset) const
{
    int length = 0;
    const char *text = m_lines.GetLineText(line, &length);
    return text ? CLineStore::ByteToColumn(offset, text, length, m_lines.GetTabWidth()) : 0;
}

void CTextView::SyncLineCount()
{
    m_lineCount = m_lines.GetCount();
    // The columns reach past the widest line, so that the caret and the
    // horizontal scrolling get to its end; they grow in steps, so that
    // typing at the end of the widest line does not change the scroll range
    // (and repaint everything) at every key.
    const int kColumnStep = 256;
    const int least = std::min(m_lines.GetMaxLineLength(), TEXTVIEW_MIN_COLUMNS);
    const int widest = m_lines.GetWidestLine();
    m_columnCount = widest < least ? least : (widest / kColumnStep + 1) * kColumnStep;
}

int CTextView::InsertLine(int index, const char *text, int length)
{
    int result = m_lines.InsertLine(index, text, length);
    SyncLineCount();
    return result;
}

int CTextView::ReplaceLine(int index, const char *text, int length)
{
    int result = m_lines.ReplaceLine(index, text, length);
    SyncLineCount();
    return result;
}

int CTextView::DeleteLine(int index)
{
    int result = m_lines.DeleteLine(index);
    SyncLineCount();
    return result;
}

int CTextView::DeleteAll()
{
    m_lines.DeleteAllLines();
    SyncLineCount();
    LoadScheme(nullptr);
    m_edit.Reset();
    m_caretColumn = m_caretLine = 0;
    // A context menu still open (another program's request replaces the
    // text under it) has no cell or word of the new text.
    m_contextCell = CPoint(-1, -1);
    m_contextWordLine = -1;
    m_contextWordStart = m_contextWordEnd = 0;
    ScrollToEx(0, 0, false);
    Refresh(0);
    UpdateStatus();
    int modified = m_modified;
    m_modified = 0;
    return modified;
}

void CTextView::RepaintFromLine(int line, int flags)
{
    InvalidateFromLine(line);
    if (flags & TEXTOP_REPAINT)
        UpdateView(0);
}

int CTextView::InsertText(const void *text, int column, int line, int flags, int length)
{
    if (flags & TEXTOP_AT_CARET) {
        column = m_caretColumn;
        line = m_caretLine;
    }
    int caretLine = m_caretLine;
    // A caret after the last line stays where it is while the text grows
    // there (so loading a text leaves it at the start); on a line it keeps
    // to that line.
    const bool caretOnText = m_caretLine < m_lines.GetCount();
    CLineStore::InsertResult result = m_lines.InsertText(text, column, line, flags, length, caretLine);
    SyncLineCount();
    FollowCaretLine(caretOnText ? caretLine : m_edit.GetCaretLine());
    // A refused insertion changed nothing and leaves the undo ring alone.
    if ((flags & TEXTOP_UNDO_POINTS) && result.newLines >= 0)
        RecordInsertion(result, flags);
    if (result.newLines != 0 || length > 0) {
        ColorizeLine(line < m_lineCount ? line : m_lineCount - 1);
        ColorChangedLines();
        if (flags & TEXTOP_CARET_TO_START)
            SetCursorPos(column, line < m_lineCount ? line : m_lineCount, 0);
        else if (flags & TEXTOP_CARET_TO_END)
            SetCursorPos(result.endColumn, result.endLine, 0);
        RepaintFromLine(line, flags);
    }
    return result.newLines;
}

int CTextView::AppendLoadedLine(const void *text, int length, int flags)
{
    // Lines appended after the last one move no caret: a caret on the text
    // is above them, one after the last line stays there.
    int caretLine = m_lines.GetCount();
    return m_lines.InsertText(text, 0, m_lines.GetCount(), TEXT_AS_LINES | flags, length, caretLine).newLines;
}

void CTextView::EndLoad(int firstLine)
{
    m_lines.EndBulkAppend();
    SyncLineCount();
    // The view's copy of the caret line follows the editing engine's,
    // which the appended lines did not move.
    FollowCaretLine(m_edit.GetCaretLine());
    if (firstLine < m_lineCount) {
        ColorizeLine(firstLine);
        ColorChangedLines();
    }
    InvalidateFromLine(firstLine);
}

void CTextView::FollowCaretLine(int caretLine)
{
    // The editing engine keeps the caret; it moves with the lines that went
    // in or out above it (a selection does not survive that).
    if (caretLine != m_edit.GetCaretLine())
        SetCursorPos(m_caretColumn, caretLine, 0);
    m_caretLine = caretLine;
}

void CTextView::RecordInsertion(const CLineStore::InsertResult &inserted, int flags)
{
    CUndoRing &ring = m_edit.GetUndoRing();
    UndoRecord &record = ring.Current();
    record.x1 = inserted.startColumn;
    record.y1 = inserted.startLine;
    // Removing whole new lines ends at the start of the line after them.
    record.x2 = inserted.lastOnOwnLine ? 0 : inserted.endColumn;
    record.y2 = inserted.lastOnOwnLine ? inserted.endLine + 1 : inserted.endLine;
    if (!(flags & TEXTOP_UNDO_COMPLETE) || EnclosesNothing(record))
        return;
    record.type = (unsigned char)(UNDO_REMOVE | ((flags & TEXTOP_UNDO_PAIRED) ? UNDO_PAIRED : 0));
    record.modifiedBefore = (unsigned char)(m_modified != 0);
    ring.NextUndoRecord();
}

int CTextView::InsertAtCaret(const void *text, int flags)
{
    flags |= TEXTOP_UNDO_POINTS | ((ViewOptions & VIEWOPT_PLAIN_DELETE_UNDO) ? TEXTOP_CARET_TO_START
                                                                            : TEXTOP_CARET_TO_END);
    const int length = TextLength(text, flags);
    const int modifiedBefore = m_modified;
    const bool replaced = DeleteSelection(1) != 0;
    int column = m_caretColumn;
    if ((ViewOptions & VIEWOPT_LINEWISE) && HasLineBreak(text, length, flags)) {
        flags |= TEXT_AS_LINES;
        column = 0;
    }
    const int firstLine = m_caretLine;
    const bool inserted = InsertText(text, column, firstLine, flags & ~TEXTOP_REPAINT, length) >= 0;
    // Undo takes the insertion back together with the selection it replaced.
    FinishInsertion(firstLine, inserted, replaced, modifiedBefore);
    return inserted ? 1 : 0;
}

UndoRecord *CTextView::FinishInsertion(int firstLine, bool inserted, bool paired, int modifiedBefore)
{
    for (int line = firstLine; line <= m_caretLine && line < m_lineCount;)
        line = ColorizeLine(line);
    // A refused insertion, and one of an empty text, get no undo record: a
    // selection it was to replace stays undoable as a step of its own, no
    // longer paired.
    CUndoRing &ring = m_edit.GetUndoRing();
    UndoRecord *written = nullptr;
    if (inserted && !EnclosesNothing(ring.Current())) {
        written = &ring.Current();
        written->type = (unsigned char)(UNDO_REMOVE | (paired ? UNDO_PAIRED : 0));
        written->modifiedBefore = (unsigned char)(modifiedBefore != 0);
        ring.NextUndoRecord();
        m_modified = 1;
    } else if (paired) {
        if (UndoRecord *deletion = ring.UndoRecordAt())
            deletion->type &= ~UNDO_PAIRED;
    }
    InvalidateAll();
    UpdateView(0);
    RepaintIfDirty();
    return written;
}

int CTextView::InsertTextZ(const char *text, int column, int line, int flags)
{
    return InsertText(text, column, line, flags, TextLength(text, flags));
}

int CTextView::DeleteRange(int x1, int y1, int x2, int y2, int flags)
{
    ResolvePoints(x1, y1, x2, y2, flags & (TEXTOP_AT_CARET | TEXTOP_TO_ANCHOR));
    int caretLine = m_caretLine;
    int result = m_lines.DeleteRange(x1, y1, x2, y2, caretLine);
    if (!result)
        return 0;
    SyncLineCount();
    FollowCaretLine(caretLine);
    ColorChangedLines();
    if (flags & (TEXTOP_CARET_TO_START | TEXTOP_CARET_TO_END))
        SetCursorPos(0, 0, 1); // clamps the caret to the shortened text
    if (y1 == y2)
        InvalidateCaretLine();
    else
        InvalidateAll();
    if (flags & TEXTOP_REPAINT)
        UpdateView(0);
    return 1;
}

int CTextView::SetLine(const void *text, int line, int length, int flags)
{
    int index = m_lines.SetLine(text, line, length, flags);
    if (index < 0)
        return -1;
    SyncLineCount();
    m_modified = 1;
    ColorizeLine(index);
    ColorChangedLines();
    InvalidateLine(index);
    CPoint origin = GetScrollOrigin();
    if (index >= origin.y && index <= origin.y + GetPageSize().cy)
        Refresh(1);
    return index;
}

int CTextView::SetLineText(const char *text, int line, int flags)
{
    if (!text)
        return -1;
    return SetLine(text, line, TextLength(text, flags), flags);
}

int CTextView::SetModified(int modified)
{
    int previous = m_modified;
    m_modified = modified;
    return previous;
}

int CTextView::SetEditable(int editable)
{
    int previous = !m_readOnly;
    m_readOnly = !editable;
    return previous;
}
