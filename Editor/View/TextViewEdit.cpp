// The text view's typing, caret moves, selection and undo: the view's hooks
// hand characters and keys to its editing engine, which works on the view's
// line store; the view then recolours from the first changed line, keeps
// its caret and line count with the engine's and repaints once.
#include "Editor/View/TextView.h"

#include "Editor/Edit/AnsiCodePage.h"
#include "TextLib/Utf.h"

namespace {

// Set while a scroll re-evaluates the bracket pair.
bool s_inScrolled = false;

} // namespace

int CTextView::AskChangeVeto(void *view, int column, int line, int modified)
{
    CTextView *self = static_cast<CTextView *>(view);
    const ViewHook &hook = self->Hook(VIEWHOOK_CHANGEVETO);
    if (!hook.callback)
        return 1;
    return reinterpret_cast<ViewVetoHookProc>(hook.callback)(self, hook.user, column, line, modified);
}

DWORD(WINAPI *CTextView::s_tickCount)() = GetTickCount;

template <class Op> int CTextView::RunEdit(Op op)
{
    m_edit.SetBrackets(m_scheme.BracketOpen(), m_scheme.BracketClose(), m_scheme.BracketExcluded());
    const CPoint origin = GetScrollOrigin();
    const int pageEnd = origin.y + GetPageSize().cy;
    m_edit.SetVisibleLines(origin.y, pageEnd - 1);
    // The bracket pair is searched on the page, outside the colours of
    // the entries that exclude brackets.
    if (ViewOptions & VIEWOPT_BRACKETS) {
        PrepareColours(origin.y, pageEnd);
        PrepareColours(m_edit.GetCaretLine(), m_edit.GetCaretLine() + 1);
    }
    const CPoint caretBefore(m_edit.GetCaretColumn(), m_edit.GetCaretLine());
    m_edit.SetReadOnly(m_readOnly != 0);
    m_edit.SetModified(m_modified != 0);
    m_edit.SetVeto(AskChangeVeto, this);
    const int linesBefore = m_lines.GetCount();
    const int result = op();
    m_modified = m_edit.IsModified();
    const unsigned dirty = m_edit.TakeDirty();
    HoldCaretMarksOnTheirLine(caretBefore);
    int first = -1, last = -1;
    if (Dirty_LineSpan(dirty, first, last))
        ColorizeLine(first);
    else if (dirty & (DIRTY_CARET_LINE | DIRTY_CARET_CELLS))
        ColorizeLine(m_edit.GetCaretLine());
    ColorChangedLines();
    // The colouring above may have marked lines of its own already.
    Dirty_Merge(m_dirty, dirty & ~DIRTY_BATCH);
    if (m_lines.GetCount() != linesBefore)
        SyncLineCount();
    m_caretColumn = m_edit.GetCaretColumn();
    m_caretLine = m_edit.GetCaretLine();
    if (CPoint(m_caretColumn, m_caretLine) != caretBefore)
        m_caretWordCountdown = CARETWORD_COUNTDOWN;
    const ViewHook &moved = Hook(VIEWHOOK_CARETMOVED);
    if (moved.callback && CPoint(m_caretColumn, m_caretLine) != caretBefore)
        reinterpret_cast<ViewCaretHookProc>(moved.callback)(this, moved.user, m_caretColumn, m_caretLine);
    // The panes of a key's edit follow its paint: a burst of keys updates
    // them once, not once per key.
    if (InKeyHandler())
        m_statusHeld = true;
    else
        UpdateStatus();
    return result;
}

void CTextView::HoldCaretMarksOnTheirLine(CPoint caretBefore)
{
    // A paint that has not come yet (keys arriving faster than painting)
    // repaints the caret's line and cells where the caret stands then: once
    // the caret has moved, marks made before become a mark of their line.
    if (!(m_dirty & (DIRTY_CARET_LINE | DIRTY_CARET_CELLS)) ||
        CPoint(m_edit.GetCaretColumn(), m_edit.GetCaretLine()) == caretBefore)
        return;
    m_dirty &= ~(DIRTY_CARET_LINE | DIRTY_CARET_CELLS);
    Dirty_MarkLine(m_dirty, caretBefore.y);
}

int CTextView::SetCursorPos(int x, int y, unsigned flags)
{
    return RunEdit([&] { return m_edit.SetCursorPos(x, y, flags); });
}

int CTextView::OnCharHook(UINT character, UINT keyFlags)
{
    if (character == '\t' && (GetKeyState(VK_CONTROL) & 0x8000))
        return CAnsiView::OnCharHook(character, keyFlags);
    if (character == '\t' && m_edit.GetSelectionMode() == 2) {
        BlockIndent((GetKeyState(VK_SHIFT) & 0x8000) != 0);
        return 1;
    }
    // Ctrl with a letter arrives as a control character that a shortcut
    // has already taken.
    if (character < 32 && character != '\t' && character != '\r' && character != '\b' &&
        (GetKeyState(VK_CONTROL) & 0x8000))
        return 0;
    // A character the code page lacks goes into an 8-bit text only as the
    // owner decides.
    if (character >= 0x80 && !m_readOnly) {
        wchar_t units[2];
        std::wstring kept;
        if (AdmitUtf16(units, Utf16_Encode(units, character), kept) != ADMIT_ALL)
            return 1;
    }
    EditChar(character == 127 ? 8 : character, 1);
    return 0;
}

TextAdmission CTextView::AdmitUtf16(const wchar_t *text, int units, std::wstring &kept)
{
    if (!m_admission)
        return ADMIT_ALL;
    const std::wstring unheld = AnsiCodePage_UnheldUtf16(text, units);
    if (unheld.empty())
        return ADMIT_ALL;
    const TextAdmission admission = m_admission->AdmitUnheld(unheld);
    if (admission == ADMIT_WITHOUT_UNHELD)
        kept = AnsiCodePage_KeepHeldUtf16(text, units);
    return admission;
}

bool CTextView::AdmitTyped(const std::wstring &typed, std::string &utf8)
{
    std::wstring kept;
    const TextAdmission admission = AdmitUtf16(typed.data(), (int)typed.size(), kept);
    if (admission == ADMIT_NOTHING)
        return false;
    utf8 = Utf8_FromUtf16String(admission == ADMIT_WITHOUT_UNHELD ? kept : typed);
    return true;
}

int CTextView::OnKeyDownHook(UINT virtualKey, UINT)
{
    const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    // Shift counts for shortcuts and the keys of the navigation block (each
    // read is a call into the system, and most keys are typed characters).
    const bool navigation = virtualKey == VK_CLEAR || (virtualKey >= VK_PRIOR && virtualKey <= VK_DELETE);
    const bool shift = (ctrl || navigation) && (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    if (ctrl && !(GetKeyState(VK_MENU) & 0x8000)) {
        const int handled = OnCtrlKeyDown(virtualKey, shift);
        if (handled >= 0)
            return handled;
    }
    // Keypad 5 without NumLock.
    if (virtualKey == VK_CLEAR && (shift || ctrl) && m_edit.GetSelectionMode() != 2)
        return ColumnPaste(shift && ctrl);
    const bool overwrite = m_edit.IsOverwrite();
    const int columnBefore = m_caretColumn;
    int handled = RunEdit([&] { return m_edit.OnKeyDown(virtualKey, shift, ctrl); });
    // Home that lands near the line start shows the page from column 0.
    if (handled && virtualKey == VK_HOME && !ctrl && m_caretColumn < columnBefore && m_caretColumn <= 8 &&
        GetPageSize().cx > 16 && GetScrollOrigin().x > 0)
        ScrollToEx(0, GetScrollOrigin().y, false);
    if (m_edit.IsOverwrite() != overwrite) {
        SetCaretMode((m_caretMode & ~AVCARET_THIN) | (m_edit.IsOverwrite() ? 0 : AVCARET_THIN));
        UpdateStatus();
    }
    return handled;
}

int CTextView::EditChar(UINT character, int record)
{
    return RunEdit([&] { return m_edit.EditChar(character, record != 0); });
}

int CTextView::DeleteSelection(int pair)
{
    return RunEdit([&] { return m_edit.DeleteSelection(pair != 0); });
}

int CTextView::BlockIndent(int outdent)
{
    return RunEdit([&] { return m_edit.BlockIndent(outdent != 0); });
}

int CTextView::UndoSnapshotBefore(int first, int end)
{
    return RunEdit([&] { return m_edit.UndoSnapshotBefore(first, end); });
}

int CTextView::UndoSnapshotAfter(int first, int end)
{
    return RunEdit([&] { return m_edit.UndoSnapshotAfter(first, end); });
}

int CTextView::UndoSnapshotTaken(int first, int end, char *text)
{
    return RunEdit([&] { return m_edit.UndoSnapshotTaken(first, end, text); });
}

int CTextView::UndoRedo(int count)
{
    int replayed = RunEdit([&] { return m_edit.UndoRedo(count); });
    if (replayed) {
        UpdateView(0);
        RepaintIfDirty();
    }
    return replayed;
}

CPoint CTextView::GetAnchor() const
{
    int column = 0, line = 0;
    m_edit.GetAnchor(column, line);
    return CPoint(column, line);
}

CPoint CTextView::SelectTo(int column, int line)
{
    CPoint anchor = GetAnchor();
    MoveCursor(column, line, true);
    return anchor;
}

void CTextView::SelectAll()
{
    RunEdit([&] {
        m_edit.SelectAll();
        return 1;
    });
    UpdateView(0);
    RepaintIfDirty();
}

void CTextView::OnEditUndo() { UndoRedo(-1); }
void CTextView::OnEditRedo() { UndoRedo(1); }

void CTextView::OnEditClear()
{
    DeleteSelection(0);
    UpdateView(0);
    RepaintIfDirty();
}

void CTextView::OnSelectAll() { SelectAll(); }

int CTextView::SelectWordAt(int column, int line)
{
    int mode = RunEdit([&] { return m_edit.SelectWordAt(column, line); });
    UpdateView(0);
    RepaintIfDirty();
    return mode;
}

void CTextView::OnSelectWord() { SelectWordAtCaret(); }

int CTextView::OnLButtonDblClkHook(UINT, int, int, int column, int line)
{
    if (line >= m_lines.GetCount())
        return 1;
    RunEdit([&] { return m_edit.OnDoubleClick(column, line, s_tickCount()); });
    return 1;
}

int CTextView::OnLButtonDownHook(UINT mouseFlags, int x, int y, int column, int line)
{
    // An arm whose button went up outside the view is stale.
    m_dragArmed = false;
    if (RunEdit([&] { return m_edit.OnClick(column, line, s_tickCount()); }))
        return 1;
    // A click into the selection may start dragging it: wait for the mouse
    // to leave the cell before the caret moves.
    if (m_dragsStarted && !(mouseFlags & (MK_RBUTTON | MK_MBUTTON)) &&
        m_edit.HitSelection(column, line)) {
        const int pane = GetActivePane();
        m_armPoint = CPoint(x + ((pane & 1) && m_panes.columnSplit ? m_panes.splitX + SPLIT_BAR_SIZE : 0),
                            y + ((pane & 2) && m_panes.rowSplit ? m_panes.splitY + SPLIT_BAR_SIZE : 0));
        m_armCell = CPoint(column, line);
        m_dragArmed = true;
        return 1;
    }
    return 0;
}

void CTextView::OnScrolled()
{
    if (s_inScrolled || !m_edit.BracketPairShown())
        return;
    s_inScrolled = true;
    SetCursorPos(0, 0, CARET_RELATIVE | (m_edit.GetSelectionMode() ? CARET_EXTEND : 0));
    s_inScrolled = false;
}
