// Keyboard, mouse, focus and timer input of the cell view.  Every event is
// first offered to the derived view's hook; what the hook leaves is handled
// here: caret keys and scrolling, mouse selection with auto-scroll,
// right-button drag-scrolling, the wheel, split bars, dropped files, the
// base context menu and the position requests.  Each handler collects its
// changes and paints once at its end.
#include "Editor/View/AnsiView.h"

#include "Editor/Edit/AnsiCodePage.h"

#include "Framework/AfxRes.h"
#include "Framework/Document.h"
#include "Framework/Menu.h"
#include "WinKit/AutoScroll.h"
#include "WinKit/BitmapCutOut.h"
#include "WinKit/MouseTrack.h"

#include <imm.h>
#include <shellapi.h>

#include <string>

namespace {

// Bits of m_keyState. Both can be set at once, so a test for Ctrl alone compares the whole value
// with KEY_CTRL, as OnKeyDown does before it scrolls.
const unsigned KEY_SHIFT = 1;
const unsigned KEY_CTRL = 2;
// Time after a double click in which mouse moves and auto-scroll ticks do not extend the
// selection, so a small shake of the hand keeps the clicked cell.
const DWORD CLICK_LOCK_MS = 300;
// Counted in periods of AUTOSCROLL_PERIOD: a right press held still becomes a drag-scroll on the
// fifth tick.
const int RIGHT_WAIT_TICKS = 5;
// Pixels the pointer may stray from a right press, in either direction, and still count as
// resting.
const int DRAG_SLACK = 3;
// The strip of 13-pixel menu images (IDB_VIEW_MENU_IMAGES) of the view's
// own commands.
const int MENU_IMAGE_SIZE = 13;

// Rounds toward minus infinity, where plain division rounds toward zero; b must be positive. With
// b = 8, a = -1 gives -((1 + 7) / 8) = -1 and a = -9 gives -2, so points left of or above a pane
// get negative cells instead of sharing cell 0.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The column goes into the low word and the line into the high word, the layout in which
// OnViewRequest reads its lParam.
LRESULT PackCell(CPoint point) { return MAKELONG((WORD)point.x, (WORD)point.y); }

// Collects a handler's repaint marks: nothing is painted until it ends.
class InputBatch {
public:
    // m_outer must take the flag's old state before the body sets it: it tells whether a calling
    // handler already has a batch open. There is no destructor, so a handler that opens a batch
    // has to call End itself.
    InputBatch(unsigned &dirty) : m_dirty(dirty), m_outer((dirty & DIRTY_BATCH) != 0) { m_dirty |= DIRTY_BATCH; }
    // Ends the batch; true when the handler should paint now.
    bool End()
    {
        // A nested batch leaves the flag and the painting to the outer one. When OnMouseWheel
        // calls OnMouseMove, the inner End returns false and the wheel handler paints once for
        // both.
        if (m_outer)
            return false;
        m_dirty &= ~DIRTY_BATCH;
        return true;
    }

private:
    unsigned &m_dirty;
    bool m_outer;
};

// Counts a key or character handler while it runs.
class KeyHandlerScope {
public:
    // Scopes nest: a character taken from the queue inside OnKeyDown raises the count to 2. The
    // destructor lowers it again on whichever path the handler leaves.
    explicit KeyHandlerScope(int &running) : m_running(running) { ++m_running; }
    ~KeyHandlerScope() { --m_running; }
    KeyHandlerScope(const KeyHandlerScope &) = delete;
    KeyHandlerScope &operator=(const KeyHandlerScope &) = delete;

private:
    int &m_running;
};

} // namespace

void CAnsiView::ReadKeyState()
{
    // The state as it was when the message being handled was sent, not as
    // the keyboard is now: keys released since then still count.
    m_keyState = ((GetKeyState(VK_SHIFT) & 0x8000) ? KEY_SHIFT : 0) |
                 ((GetKeyState(VK_CONTROL) & 0x8000) ? KEY_CTRL : 0);
}

void CAnsiView::ReadMouseKeyState(UINT mouseFlags)
{
    // A mouse message carries the state of Shift and Ctrl it was sent with.
    m_keyState = ((mouseFlags & MK_SHIFT) ? KEY_SHIFT : 0) | ((mouseFlags & MK_CONTROL) ? KEY_CTRL : 0);
}

// Turns a client point into a hit code, a position within the pane and a cell. Outside the panes
// margin, column and line stay zero, so callers must test HIT_PANE before using them.
CAnsiView::MouseCell CAnsiView::LocateMouse(CPoint point) const
{
    MouseCell cell = {};
    POINT origin = {0, 0};
    cell.hit = AnsiPanes_HitTest(m_panes, point.x, point.y, &origin, m_capturedPane);
    cell.local.x = point.x - origin.x;
    cell.local.y = point.y - origin.y;
    if (cell.hit & HIT_PANE) {
        // Bit 0 of a pane number selects the split column and bit 1 the split row, so pane 2 uses
        // firstColumn[0] and firstLine[1].
        const int pane = cell.hit & 3;
        // A cell size that is not yet set counts as 1, which keeps the divisions below from
        // dividing by zero.
        const int cw = m_cellWidth > 0 ? m_cellWidth : 1;
        const int ch = m_cellHeight > 0 ? m_cellHeight : 1;
        cell.margin = cell.local.x >= 0 && cell.local.x < m_margin;
        // Half a cell is added so that the column is the nearest cell boundary, not the cell under
        // the pointer. With 8-pixel cells, 3 pixels past the margin gives column 0 and 5 pixels
        // gives column 1. Lines are not rounded this way.
        cell.column = FloorDiv(cell.local.x - m_margin + cw / 2, cw) + m_panes.firstColumn[pane & 1];
        cell.line = FloorDiv(cell.local.y, ch) + m_panes.firstLine[(pane >> 1) & 1];
    }
    return cell;
}

// One timer id serves two uses: m_timerMode 1 repeats the selection's auto-scroll, 2 waits on a
// held right button, and 0 means no timer runs. Whoever changes the use stops the old one here
// first.
void CAnsiView::StopInputTimer()
{
    if (m_timerMode && m_hWnd)
        ::KillTimer(m_hWnd, ID_TIMER_AUTOSCROLL);
    m_timerMode = 0;
}

// --- keys ---

void CAnsiView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    KeyHandlerScope running(m_keyHandlers);
    // Shift and Ctrl count only for the keys this view handles itself
    // (each read is a call into the system).
    const bool ownKey = nChar == VK_CLEAR || (nChar >= VK_PRIOR && nChar <= VK_DOWN);
    if (ownKey)
        ReadKeyState();
    // Limits the count to 1 to 30: a count of 0 still acts once, and a long backlog of repeats
    // cannot run the view far past the wanted place.
    int repeats = nRepCnt < 1 ? 1 : (nRepCnt > 30 ? 30 : (int)nRepCnt);
    const bool shift = ownKey && (m_keyState & KEY_SHIFT) != 0;
    const bool ctrl = ownKey && (m_keyState & KEY_CTRL) != 0;
    bool handled = false;
    bool paintLast = false;
    for (int i = 0; i < repeats; ++i) {
        // Each repeat has a batch of its own, so that short runs of repeats can be painted step by
        // step.
        InputBatch batch(m_dirty);
        handled = OnKeyDownHook(nChar, nFlags) != 0;
        if (!handled && nChar == VK_CLEAR && !shift && !ctrl) {
            // The Clear key without Shift or Ctrl acts as a double click on the caret's cell;
            // there is no mouse position, so flags and pixels are passed as 0.
            handled = OnLButtonDblClkHook(0, 0, 0, m_caretColumn, m_caretLine) != 0;
        } else if (!handled && nChar >= VK_PRIOR && nChar <= VK_DOWN) {
            handled = true;
            // A page is one line less than the visible height, so that one line stays in sight as
            // a link: 25 visible lines move by 24. It is never less than 1, or the key would do
            // nothing in a very low pane.
            const int page = GetPageSize().cy - 1 > 0 ? GetPageSize().cy - 1 : 1;
            const int row = (m_panes.activePane >> 1) & 1;
            if (ctrl && (nChar == VK_END || nChar == VK_HOME)) {
                // These two are absolute moves, tested before the caret's visibility, so they work
                // with a hidden caret too.
                SetCursorPos(0, nChar == VK_END ? m_lineCount : 0, shift ? CARET_EXTEND : 0);
            } else if (m_keyState != KEY_CTRL && (m_caretMode & AVCARET_VISIBLE)) {
                // Reached with a visible caret unless Ctrl is held alone; Ctrl with Shift still
                // moves the caret and extends the selection. Ctrl alone, or a hidden caret, goes
                // to the scrolling branch below.
                const unsigned flags = CARET_RELATIVE | (shift ? CARET_EXTEND : 0) | (ctrl ? CARET_CTRL : 0);
                switch (nChar) {
                case VK_PRIOR:
                case VK_NEXT: {
                    const int delta = nChar == VK_NEXT ? page : -page;
                    m_panes.firstLine[row] += delta;
                    if (m_panes.firstLine[row] < 0)
                        m_panes.firstLine[row] = 0;
                    // The first line was written directly and not through a scroll call, so the
                    // view is marked for repainting here.
                    InvalidateAll();
                    SetCursorPos(0, delta, flags);
                    break;
                }
                // The move is relative, so the distance to the last column is passed: with 80
                // columns and the caret at 12 it is 68.
                case VK_END: SetCursorPos(m_columnCount - m_caretColumn, 0, flags); break;
                case VK_HOME: SetCursorPos(-m_caretColumn, 0, flags); break;
                case VK_LEFT: SetCursorPos(-1, 0, flags | CARET_ARROW_KEY); break;
                case VK_RIGHT: SetCursorPos(1, 0, flags | CARET_ARROW_KEY); break;
                case VK_UP: SetCursorPos(0, -1, flags | CARET_ARROW_KEY); break;
                case VK_DOWN: SetCursorPos(0, 1, flags | CARET_ARROW_KEY); break;
                }
            } else {
                // Uses the scroll bar handlers, so keys and bars scroll alike. Home and End have
                // no scroll step here and go on to the default handling.
                switch (nChar) {
                case VK_PRIOR: OnVScroll(SB_PAGEUP, 0, nullptr); break;
                case VK_NEXT: OnVScroll(SB_PAGEDOWN, 0, nullptr); break;
                case VK_UP: OnVScroll(SB_LINEUP, 0, nullptr); break;
                case VK_DOWN: OnVScroll(SB_LINEDOWN, 0, nullptr); break;
                case VK_LEFT: OnHScroll(SB_LINEUP, 0, nullptr); break;
                case VK_RIGHT: OnHScroll(SB_LINEDOWN, 0, nullptr); break;
                default: handled = false; break;
                }
                if (handled)
                    OnInputScrolled(nChar);
            }
        }
        // Must come before the batch ends, so that its marks are painted together with those of
        // the key.
        UpdateView(0);
        const bool last = i == repeats - 1;
        // With many repeats a full repaint waits for the last one.
        const bool paint = batch.End();
        // The last repeat is not painted here but after the loop, where the key's characters may
        // still add to it. Of ten repeats that each set DIRTY_ALL, none paints inside the loop; of
        // three, the first two do.
        if (paint && last)
            paintLast = true;
        else if (paint && (repeats <= 3 || !(m_dirty & DIRTY_ALL)))
            RepaintIfDirty();
    }
    if (!handled)
        Default();
    // The characters of the key paint what the key changed with theirs.
    if (!TakeTypedCharacters() && paintLast)
        RepaintAfterKey();
}

void CAnsiView::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // A count of 0 still reports one release, as OnKeyDown acts once for it.
    for (UINT i = 0; i < (nRepCnt ? nRepCnt : 1); ++i)
        OnKeyUpHook(nChar, nFlags);
}

void CAnsiView::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // A character message that reached the window through the 8-bit path
    // carries a windows-1252 byte; the hooks get the character it stands for.
    DeliverCharacter(nChar <= 0xFF ? AnsiCodePage_ToUnicode(static_cast<unsigned char>(nChar)) : nChar, nRepCnt,
                     nFlags);
}

// The meeting point of OnChar, OnUniChar and DeliverUnit. It takes a whole code point, so
// surrogate pairs must be joined before the call. All repeats share one batch and are painted
// together.
void CAnsiView::DeliverCharacter(UINT character, UINT repeats, UINT flags)
{
    KeyHandlerScope running(m_keyHandlers);
    InputBatch batch(m_dirty);
    for (UINT i = 0; i < (repeats ? repeats : 1); ++i)
        OnCharHook(character, flags);
    UpdateView(0);
    if (batch.End())
        RepaintAfterKey();
}

// Paints at once if no further key or character is queued; otherwise it leaves the marks standing
// so that a fast burst of keys is painted once. PM_NOREMOVE leaves the waiting messages to the
// message loop.
void CAnsiView::RepaintAfterKey()
{
    MSG waiting;
    const bool keysWaiting = ::PeekMessageA(&waiting, m_hWnd, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE | PM_NOYIELD) ||
                             ::PeekMessageA(&waiting, m_hWnd, WM_CHAR, WM_CHAR, PM_NOREMOVE | PM_NOYIELD);
    if (!keysWaiting) {
        PaintKeys();
        return;
    }
    // A waiting key may never reach this view (an accelerator takes it):
    // the timer message comes only when nothing else is queued.  One timer
    // serves a whole burst of keys.
    if (m_keyPaintTimer)
        return;
    // If no timer can be had, nothing would paint the postponed change later, so it is painted
    // now.
    m_keyPaintTimer = ::SetTimer(m_hWnd, ID_TIMER_KEY_PAINT, USER_TIMER_MINIMUM, nullptr) != 0;
    if (!m_keyPaintTimer)
        PaintKeys();
}

void CAnsiView::PaintKeys()
{
    RepaintIfDirty();
    OnKeysPainted();
}

// Takes one UTF-16 unit and returns true if it completed a character. The halves of a pair come in
// separate calls, so the high one waits in m_highSurrogate until the next unit.
bool CAnsiView::DeliverUnit(UINT unit, UINT repeats, UINT flags)
{
    if (IS_HIGH_SURROGATE(unit)) {
        m_highSurrogate = (wchar_t)unit;
        return false;
    }
    // The stored half is cleared whatever follows it, so a high surrogate followed by an ordinary
    // character is dropped and cannot join a later low one.
    const wchar_t high = m_highSurrogate;
    m_highSurrogate = 0;
    if (IS_LOW_SURROGATE(unit)) {
        // Half a pair cannot be stored: a low surrogate without its high
        // one is dropped.
        if (!high)
            return false;
        // Each half carries ten bits above 0x10000. For D83D DE00, 0x3D shifted left by 10 is
        // 0xF400 and the low half adds 0x200, which makes 0x1F600.
        DeliverCharacter(0x10000 + (((UINT)high - 0xD800) << 10) + (unit - 0xDC00), repeats, flags);
        return true;
    }
    DeliverCharacter(unit, repeats, flags);
    return true;
}

bool CAnsiView::TakeTypedCharacters()
{
    // The message loop reads its messages in 8-bit form, which would turn
    // every character the code page lacks into '?'.  The characters of the
    // key just translated wait in the queue; taken in their UTF-16 form
    // here they arrive as typed, whatever the layout or text format.  Only
    // characters next in line are taken, so that messages queued before
    // them keep their order.
    MSG msg;
    bool delivered = false;
    // The first peek looks at the next message of any kind and removes nothing; the second removes
    // it only if it is a WM_CHAR. m_hWnd is tested again each round, because the delivered
    // character runs hooks that may close the window.
    while (m_hWnd && ::PeekMessageW(&msg, m_hWnd, 0, 0, PM_NOREMOVE) && msg.message == WM_CHAR &&
           ::PeekMessageW(&msg, m_hWnd, WM_CHAR, WM_CHAR, PM_REMOVE))
        delivered |= DeliverUnit((UINT)msg.wParam, LOWORD(msg.lParam), HIWORD(msg.lParam));
    // Stays false when just the high half of a pair was taken, so OnKeyDown then still paints its
    // own changes.
    return delivered;
}

LRESULT CAnsiView::OnUniChar(WPARAM wParam, LPARAM lParam)
{
    // Programs and input methods that send whole code points ask first
    // whether the window takes them.
    if (wParam == UNICODE_NOCHAR)
        return TRUE;
    // Values above the Unicode range and lone surrogates are not characters and are skipped; the
    // message still counts as processed.
    if (wParam <= 0x10FFFF && !IS_HIGH_SURROGATE(wParam) && !IS_LOW_SURROGATE(wParam))
        DeliverCharacter((UINT)wParam, LOWORD(lParam), HIWORD(lParam));
    return FALSE;
}

LRESULT CAnsiView::OnImeComposition(WPARAM, LPARAM lParam)
{
    // The result of an input method is taken in UTF-16; left to the
    // default handling it would come as 8-bit characters of the code page.
    if (!(lParam & GCS_RESULTSTR))
        return Default();
    HIMC context = ::ImmGetContext(m_hWnd);
    if (!context)
        return Default();
    // The call with a null buffer only asks for the length. Lengths are in bytes, hence the
    // divisions by the size of a wide character.
    const LONG bytes = ::ImmGetCompositionStringW(context, GCS_RESULTSTR, nullptr, 0);
    std::wstring result(bytes > 0 ? (size_t)bytes / sizeof(wchar_t) : 0, L'\0');
    const LONG read =
        result.empty() ? 0 : ::ImmGetCompositionStringW(context, GCS_RESULTSTR, &result[0], (DWORD)bytes);
    ::ImmReleaseContext(m_hWnd, context);
    if (read < 0)
        return Default();
    // The second call may deliver less than was announced; the rest of the buffer is cut off so
    // that no null characters are typed.
    result.resize((size_t)read / sizeof(wchar_t));
    for (wchar_t unit : result)
        DeliverUnit(unit, 1, 0);
    // Returning without the default handling keeps the same text from arriving a second time as
    // character messages.
    return 0;
}

void CAnsiView::OnXButtonDown(UINT, UINT nButton, CPoint)
{
    // The side buttons are played as Page Up and Page Down, so hooks, caret and scrolling treat
    // them like the keys, including Shift and Ctrl, which OnKeyDown reads itself.
    const UINT key = nButton == XBUTTON2 ? VK_PRIOR : VK_NEXT;
    OnKeyDown(key, 1, 0);
    OnKeyUp(key, 1, 0);
}

// In a dialog the arrow keys and characters would otherwise be used for moving between controls.
UINT CAnsiView::OnGetDlgCode() { return DLGC_WANTARROWS | DLGC_WANTCHARS; }

// --- focus ---

void CAnsiView::OnSetFocus(CWnd *)
{
    m_hasFocus = true;
    // Shift or Ctrl may have changed while another window had the focus.
    ReadKeyState();
    // The caret is marked for repainting only if the loss of focus hid it and it is still meant to
    // be visible.
    if (m_caretHiddenAtFocusLoss && (m_caretMode & AVCARET_VISIBLE))
        m_dirty |= DIRTY_CARET;
    m_caretHiddenAtFocusLoss = false;
    SetCaretMode(m_caretMode);
    NotifyParent(AVN_SETFOCUS, 0, 0);
}

void CAnsiView::OnKillFocus(CWnd *)
{
    m_hasFocus = false;
    // HideCaret calls add up and each needs its own ShowCaret, so the caret is hidden only while
    // m_caretShown says it is on screen.
    if (m_caretShown) {
        ::HideCaret(m_hWnd);
        m_caretShown = false;
        m_caretHiddenAtFocusLoss = true;
    }
    NotifyParent(AVN_KILLFOCUS, 0, 0);
}

// --- the left button ---

void CAnsiView::TrackSplitBar(int hit, CPoint point)
{
    RECT bounds;
    ::GetClientRect(m_hWnd, &bounds);
    const bool columns = (hit & HIT_COLUMN_SPLIT) != 0;
    const bool rows = (hit & HIT_ROW_SPLIT) != 0;
    const int mode = columns && rows ? TRACK_SPLIT_CROSS : (columns ? TRACK_SPLIT_VERTICAL_BAR : TRACK_SPLIT_HORIZONTAL_BAR);
    // Without a split the bar rests at the edge of the area, so pulling it inward from there
    // creates the split.
    const int barX = m_panes.columnSplit ? m_panes.splitX : m_panes.areaWidth;
    const int barY = m_panes.rowSplit ? m_panes.splitY : m_panes.areaHeight;
    const int start = mode == TRACK_SPLIT_CROSS ? MAKELONG(barX, barY) : (columns ? barX : barY);
    const int moved = Track_SplitterDrag(m_hWnd, mode, &bounds, start, point.x - barX, point.y - barY,
                                         SPLIT_BAR_SIZE, 5, TRACK_DEFAULT);
    if (!moved)
        return;
    // A cross drag returns both distances in one value. The casts to short restore the sign: a low
    // word of 0xFFF6 is a move of 10 pixels to the left.
    const int dx = mode == TRACK_SPLIT_CROSS ? (short)LOWORD(moved) : (columns ? moved : 0);
    const int dy = mode == TRACK_SPLIT_CROSS ? (short)HIWORD(moved) : (rows ? moved : 0);
    bool changed = false;
    if (columns && dx) {
        const int x = barX + dx;
        // A bar dropped near an edge removes the split. With an area 400 pixels wide, 3 to 390
        // keeps it, provided the style allows column splits.
        const bool keep = x > 2 && x < m_panes.areaWidth - 9 && (m_style & AVS_SPLIT_COLUMNS);
        changed |= keep != m_panes.columnSplit || (keep && x != m_panes.requestedSplitX);
        m_panes.columnSplit = keep;
        m_panes.requestedSplitX = keep ? x : 0;
    }
    if (rows && dy) {
        const int y = barY + dy;
        const bool keep = y > 2 && y < m_panes.areaHeight - 9 && (m_style & AVS_SPLIT_ROWS);
        changed |= keep != m_panes.rowSplit || (keep && y != m_panes.requestedSplitY);
        m_panes.rowSplit = keep;
        m_panes.requestedSplitY = keep ? y : 0;
    }
    if (!changed)
        return;
    // The active pane must exist: if the column split goes while pane 3 is active, clearing bit 0
    // makes it pane 2.
    if (!m_panes.columnSplit)
        m_panes.activePane &= ~1;
    if (!m_panes.rowSplit)
        m_panes.activePane &= ~2;
    InvalidateAll();
    // The new layout comes before the scroll ranges and the notification, so that both work on
    // panes already in their final size.
    LayOut();
    ResetScrollRanges();
    OnSplitChanged(m_style & (AVS_SPLIT_COLUMNS | AVS_SPLIT_ROWS), m_panes.requestedSplitX, m_panes.requestedSplitY);
    UpdateView(0);
}

void CAnsiView::OnLButtonDown(UINT nFlags, CPoint point)
{
    ReadMouseKeyState(nFlags);
    MouseCell m = LocateMouse(point);
    if (!(m.hit & HIT_PANE)) {
        // A hit that is not a pane but not zero either lies on a split bar, and dragging it is all
        // the press does.
        if (m.hit)
            TrackSplitBar(m.hit, point);
        return;
    }
    InputBatch batch(m_dirty);
    const int pane = m.hit & 3;
    if (pane != m_panes.activePane)
        SetActivePane(pane, false);
    SetFocus();
    bool handled = false;
    if (!(nFlags & MOUSE_SKIP_HOOKS))
        handled = m.margin ? OnMarginMouseHook(0x4800 | nFlags, m.local.x, m.local.y, m.line) != 0
                           : OnLButtonDownHook(nFlags, m.local.x, m.local.y, m.column, m.line) != 0;
    if (!handled) {
        StopInputTimer();
        if (m.margin) {
            // m_selectMode 2 means a press in the margin, whose moves OnMouseMove passes to the
            // margin hook; 1 means a text selection that follows the mouse; 0 means none.
            m_selectMode = 2;
        } else {
            // While a selection is already running, a further press leaves the caret where it is.
            if (!m_selectMode)
                SetCursorPos(m.column, m.line, CARET_NO_WRAP | CARET_BUTTON_PRESS);
            // Ctrl with a click is offered as a double click on that cell. If the hook takes it,
            // the text selection is not started and later moves do not extend anything.
            if (!((m_keyState & KEY_CTRL) && OnLButtonDblClkHook(nFlags, m.local.x, m.local.y, m.column, m.line)))
                m_selectMode = 1;
        }
        ::SetCapture(m_hWnd);
        // Remembered together with the mouse capture, so that LocateMouse can hand the pane to the
        // hit test while the button is held.
        m_capturedPane = pane;
    }
    UpdateView(0);
    if (batch.End())
        RepaintIfDirty();
}

void CAnsiView::OnLButtonUp(UINT nFlags, CPoint point)
{
    MouseCell m = LocateMouse(point);
    // A release outside the panes matters only if a press has captured the mouse.
    if (!(m.hit & HIT_PANE) && m_capturedPane < 0)
        return;
    SetFocus();
    if (!(nFlags & MOUSE_SKIP_HOOKS)) {
        bool handled = m.margin ? OnMarginMouseHook(0x8800 | nFlags, m.local.x, m.local.y, m.line) != 0
                                : OnLButtonUpHook(nFlags, m.local.x, m.local.y, m.column, m.line) != 0;
        if (handled)
            return;
    }
    m_selectMode = 0;
    // A timer in mode 2 belongs to a waiting right button and keeps running.
    if (m_timerMode == 1)
        StopInputTimer();
    // During a drag-scroll the capture belongs to the right button and is given back by
    // EndDragScroll.
    if (m_capturedPane >= 0 && m_rightMode != 3) {
        m_capturedPane = -1;
        if (::GetCapture() == m_hWnd)
            ::ReleaseCapture();
    }
}

void CAnsiView::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    MouseCell m = LocateMouse(point);
    if (!(m.hit & HIT_PANE)) {
        // A double click on a resting bar creates the split; on the bar of an existing split it
        // does nothing.
        if (m.hit == HIT_COLUMN_SPLIT && !m_panes.columnSplit)
            SetSplit(AVS_SPLIT_COLUMNS, 0x1230080);
        else if (m.hit == HIT_ROW_SPLIT && !m_panes.rowSplit)
            SetSplit(AVS_SPLIT_ROWS, 0x1230080);
        return;
    }
    InputBatch batch(m_dirty);
    SetFocus();
    bool handled = false;
    if (!(nFlags & MOUSE_SKIP_HOOKS))
        handled = m.margin ? OnMarginMouseHook(0x2800 | nFlags, m.local.x, m.local.y, m.line) != 0
                           : OnLButtonDblClkHook(nFlags, m.local.x, m.local.y, m.column, m.line) != 0;
    if (!handled && !m.margin) {
        SetCursorPos(m.column, m.line, CARET_NO_WRAP);
        // OnMouseMove and OnTimer hold back the selection until this time: after a double click at
        // tick 1000, moves count again from 1300.
        m_clickLockUntil = GetTickCount() + CLICK_LOCK_MS;
    }
    UpdateView(0);
    if (batch.End())
        RepaintIfDirty();
}

// --- the right and middle buttons ---

void CAnsiView::OnRButtonDown(UINT nFlags, CPoint point)
{
    MouseCell m = LocateMouse(point);
    if (!(m.hit & HIT_PANE))
        return;
    m_rightPane = m.hit & 3;
    // Kept in client coordinates. It is the centre of the DRAG_SLACK test and later the zero point
    // of the drag distance.
    m_rightPress = point;
    m_rightCell = CPoint(m.column, m.line);
    bool handled = false;
    if (!(nFlags & MOUSE_SKIP_HOOKS))
        handled = m.margin ? OnMarginMouseHook(0x4400 | nFlags, m.local.x, m.local.y, m.line) != 0
                           : OnRButtonDownHook(nFlags, m.local.x, m.local.y, m.column, m.line) != 0;
    // m_rightMode is 1 after a press on the cells, 2 after one in the margin, 3 while a
    // drag-scroll runs and 0 otherwise.
    if (!handled)
        m_rightMode = m.margin ? 2 : 1;
    // While the left button selects, the right one may neither start a drag-scroll nor open the
    // menu, which OnRButtonUp shows only for modes 1 and 2.
    if (m_selectMode)
        m_rightMode = 0;
    // The timer is shared, so a running one is not taken over; the drag-scroll can then still
    // begin by moving the mouse.
    if (m_rightMode && !m_timerMode) {
        m_timerMode = 2;
        m_timerTicks = 0;
        ::SetTimer(m_hWnd, ID_TIMER_AUTOSCROLL, AUTOSCROLL_PERIOD, nullptr);
    }
}

// Reached from OnTimer when the button was held still, or from OnMouseMove when the pointer left
// the slack. The mode test lets a press start at most one drag.
void CAnsiView::BeginDragScroll()
{
    if (m_rightMode != 1 && m_rightMode != 2)
        return;
    if (m_caretShown) {
        ::HideCaret(m_hWnd);
        m_caretShown = false;
    }
    // Saved before the pane is switched, since EndDragScroll returns to it.
    m_paneBeforeDrag = m_panes.activePane;
    SetActivePane(m_rightPane, false);
    SetPaneCursor(::LoadCursor(nullptr, IDC_HAND));
    // DragScrollTo starts from this fixed origin on each move, so dragging back to the press point
    // returns to where the view began.
    m_originBeforeDrag = GetScrollOrigin();
    ::SetCapture(m_hWnd);
    m_capturedPane = m_panes.activePane;
    m_rightMode = 3;
}

// Moves the origin of a drag-scroll by a distance in pixels: whole cells
// scroll, the rest shifts the painted cells by up to a cell less one pixel.
// An origin the view limits, or one below 0, shows the cell grid.
void CAnsiView::DragScrollTo(int dx, int dy)
{
    const int cw = m_cellWidth > 0 ? m_cellWidth : 1;
    const int ch = m_cellHeight > 0 ? m_cellHeight : 1;
    // With 8-pixel cells a dx of 19 moves the origin by 2 cells and leaves 3 pixels. A dx of -3
    // moves it by -1 cell and leaves -3 + 8 = 5, so the offset is never negative.
    CPoint origin(m_originBeforeDrag.x + FloorDiv(dx, cw), m_originBeforeDrag.y + FloorDiv(dy, ch));
    CPoint offset(dx - FloorDiv(dx, cw) * cw, dy - FloorDiv(dy, ch) * ch);
    if (origin.x < 0)
        origin.x = offset.x = 0;
    if (origin.y < 0)
        origin.y = offset.y = 0;
    if (origin != GetScrollOrigin()) {
        m_pixelOffset = offset;
        ScrollToEx(origin.x, origin.y, false);
        if (GetScrollOrigin() != origin)
            m_pixelOffset = CPoint(0, 0);
    } else if (offset != m_pixelOffset) {
        // The pointer is still within the same cell, so nothing scrolls and just the pixel shift
        // changes, which moves the painted cells.
        m_pixelOffset = offset;
        InvalidateAll();
    }
}

void CAnsiView::EndDragScroll()
{
    // Puts the cells back on the grid before the marks below lead to a repaint.
    m_pixelOffset = CPoint(0, 0);
    m_capturedPane = -1;
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    SetPaneCursor(::LoadCursor(nullptr, IDC_IBEAM));
    InvalidateAll();
    SetActivePane(m_paneBeforeDrag, false);
    UpdateView(0);
}

void CAnsiView::OnRButtonUp(UINT nFlags, CPoint point)
{
    if (m_timerMode == 2)
        StopInputTimer();
    MouseCell m = LocateMouse(point);
    const int mode = m_rightMode;
    // The mode is cleared before the menu opens or the drag ends, because the menu runs its own
    // message loop and a move handled meanwhile must not start a drag-scroll.
    m_rightMode = 0;
    if (mode == 3) {
        EndDragScroll();
        return;
    }
    if (!(m.hit & HIT_PANE))
        return;
    bool handled = false;
    if (!(nFlags & MOUSE_SKIP_HOOKS))
        handled = m.margin ? OnMarginMouseHook(0x8400 | nFlags, m.local.x, m.local.y, m.line) != 0
                           : OnRButtonUpHook(nFlags, m.local.x, m.local.y, m.column, m.line) != 0;
    if (!handled && (mode == 1 || mode == 2))
        ShowContextMenu(point.x, point.y, nullptr);
}

void CAnsiView::OnRButtonDblClk(UINT nFlags, CPoint point)
{
    MouseCell m = LocateMouse(point);
    if (!(m.hit & HIT_PANE))
        return;
    InputBatch batch(m_dirty);
    if (!(nFlags & MOUSE_SKIP_HOOKS)) {
        if (m.margin)
            OnMarginMouseHook(0x2400 | nFlags, m.local.x, m.local.y, m.line);
        else
            OnRButtonDblClkHook(nFlags, m.local.x, m.local.y, m.column, m.line);
    }
    UpdateView(0);
    if (batch.End())
        RepaintIfDirty();
}

void CAnsiView::OnMButtonDown(UINT, CPoint point)
{
    // The panning takes the point in the window's client coordinates, where
    // it shows its mark, whichever pane was pressed.
    MouseCell m = LocateMouse(point);
    if (m.hit & HIT_PANE)
        AutoScroll_Run(this, point.x, point.y, AUTOSCROLL_BOTH);
}

void CAnsiView::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == ID_TIMER_KEY_PAINT) {
        ::KillTimer(m_hWnd, ID_TIMER_KEY_PAINT);
        // The timer fires once: it is stopped and its flag cleared before painting, so that keys
        // arriving from then on can start a new one.
        m_keyPaintTimer = false;
        PaintKeys();
        return;
    }
    if (nIDEvent != ID_TIMER_AUTOSCROLL) {
        Default();
        return;
    }
    if (m_timerMode == 2) {
        // Ticks 1 to 4 only count; the fifth ends the wait and checks where the pointer is now.
        if (++m_timerTicks < RIGHT_WAIT_TICKS)
            return;
        StopInputTimer();
        POINT cursor;
        ::GetCursorPos(&cursor);
        ::ScreenToClient(m_hWnd, &cursor);
        MouseCell m = LocateMouse(CPoint(cursor));
        // The drag-scroll begins only if the pointer is still in the pressed pane and within 3
        // pixels of the press both ways.
        if ((m.hit & HIT_PANE) && (m.hit & 3) == m_rightPane && abs(cursor.x - m_rightPress.x) <= DRAG_SLACK &&
            abs(cursor.y - m_rightPress.y) <= DRAG_SLACK)
            BeginDragScroll();
    } else if (m_timerMode == 1 && GetTickCount() >= m_clickLockUntil) {
        InputBatch batch(m_dirty);
        // Repeats the step OnMouseMove stored last, so the selection keeps growing while the mouse
        // rests beyond the edge and sends no moves.
        SetCursorPos(m_stepX, m_stepY, 11);
        UpdateView(0);
        if (batch.End())
            RepaintIfDirty();
    }
}

// --- moves and the wheel ---

void CAnsiView::OnMouseMove(UINT nFlags, CPoint point)
{
    MouseCell m = LocateMouse(point);
    if (!(m.hit & HIT_PANE)) {
        // Leaving the panes ends the wait of a held right button.
        if (m_timerMode == 2)
            StopInputTimer();
        LPCSTR shape = m.hit == (HIT_COLUMN_SPLIT | HIT_ROW_SPLIT) ? IDC_SIZEALL
                       : m.hit == HIT_COLUMN_SPLIT                ? IDC_SIZEWE
                       : m.hit == HIT_ROW_SPLIT                   ? IDC_SIZENS
                                                                  : IDC_ARROW;
        ::SetCursor(::LoadCursor(nullptr, shape));
        return;
    }
    InputBatch batch(m_dirty);
    const bool clickFree = GetTickCount() >= m_clickLockUntil;
    if (m_selectMode == 2 && (nFlags & MK_LBUTTON)) {
        OnMarginMouseHook(0x1000 | nFlags, m.local.x, m.local.y, m.line);
    } else if (m_rightMode == 3) {
        // The release may have gone elsewhere; a move without the button ends the drag as the
        // release would have.
        if (!(nFlags & MK_RBUTTON)) {
            OnRButtonUp(nFlags, point);
        } else {
            // Press minus pointer: moving the mouse 20 pixels left gives dx = 20 and a later
            // origin, so the cells follow the hand. Measuring from the press instead of the last
            // move keeps rounding from adding up.
            DragScrollTo(m_rightPress.x - point.x, m_rightPress.y - point.y);
        }
    } else if (m_rightMode == 1 || m_rightMode == 2) {
        if (abs(point.x - m_rightPress.x) > DRAG_SLACK || abs(point.y - m_rightPress.y) > DRAG_SLACK) {
            StopInputTimer();
            BeginDragScroll();
        }
    } else if (m_selectMode == 1 && (nFlags & MK_LBUTTON)) {
        const int pane = m.hit & 3;
        const int width = m_panes.columnWidth[pane & 1];
        const int height = m_panes.rowHeight[(pane >> 1) & 1];
        int dx = 0, dy = 0;
        // The step grows by one for every 8 pixels beyond the edge. The shift rounds down, so 1
        // pixel left of the margin already gives -1 and 20 pixels give -3. On the far side 1 >> 3
        // would be 0, and setting the lowest bit makes it 1. Inside the pane both steps stay 0.
        if (m.local.x < m_margin)
            dx = (m.local.x - m_margin) >> 3;
        else if (m.local.x > width - m_cellWidth)
            dx = ((m.local.x + m_cellWidth - width) >> 3) | 1;
        if (m.local.y < 0)
            dy = m.local.y >> 3;
        else if (m.local.y > height - m_cellHeight)
            dy = ((m.local.y + m_cellHeight - height) >> 3) | 1;
        m_stepX = dx;
        m_stepY = dy;
        if (dx || dy) {
            // With a sideways step alone, the line follows the mouse at once and the timer moves
            // the column.
            if (!dy && clickFree)
                SetCursorPos(m_caretColumn, m.line, 10);
            // Also replaces a timer that was waiting on the right button, as both share one id.
            if (m_timerMode != 1) {
                StopInputTimer();
                m_timerMode = 1;
                ::SetTimer(m_hWnd, ID_TIMER_AUTOSCROLL, AUTOSCROLL_PERIOD, nullptr);
            }
        } else {
            // Back inside the pane the selection follows the mouse directly and the timer is no
            // longer needed.
            if (clickFree)
                SetCursorPos(m.column, m.line, 10);
            if (m_timerMode == 1)
                StopInputTimer();
        }
    } else {
        OnMouseMoveHook(nFlags, m.local.x, m.local.y, m.column, m.line);
    }
    UpdateView(0);
    if (batch.End())
        RepaintIfDirty();
}

BOOL CAnsiView::OnMouseWheel(UINT nFlags, short zDelta, CPoint)
{
    // Read before the hook runs, so that the hook finds the keys of this message in m_keyState.
    ReadMouseKeyState(nFlags);
    if (OnMouseWheelHook(nFlags, zDelta))
        return TRUE;
    InputBatch batch(m_dirty);
    const int firstBefore = GetScrollOrigin().y;
    if (m_keyState & KEY_CTRL) {
        OnVScroll(zDelta > 0 ? SB_PAGEUP : SB_PAGEDOWN, 0, nullptr);
    } else {
        // Ctrl scrolls a page and takes precedence over Shift, which turns the usual 3 lines into
        // 9. Only the sign of zDelta is used.
        const int lines = (m_keyState & KEY_SHIFT) ? 9 : 3;
        for (int i = 0; i < lines; ++i)
            OnVScroll(zDelta > 0 ? SB_LINEUP : SB_LINEDOWN, 0, nullptr);
    }
    if (GetScrollOrigin().y != firstBefore) {
        OnInputScrolled(0);
        if (GetAsyncKeyState(VK_LBUTTON) & 0x8000) {
            POINT cursor;
            ::GetCursorPos(&cursor);
            ::ScreenToClient(m_hWnd, &cursor);
            // Scrolling puts another cell under a resting pointer. With the left button held, a
            // move is played at its position so that the selection reaches that cell.
            OnMouseMove(MK_LBUTTON, CPoint(cursor));
        }
    }
    UpdateView(0);
    if (batch.End())
        RepaintIfDirty();
    return TRUE;
}

// --- drop, menu and requests ---

void CAnsiView::OnDropFiles(HDROP hDropInfo)
{
    CDocument *document = GetDocument();
    if (!document) {
        // The drop handle has to be released even when no document can take the file.
        DragFinish(hDropInfo);
        return;
    }
    char name[MAX_PATH + 1] = "";
    // Only the first of several dropped files is used; a failed query leaves the name empty and
    // ends the drop below.
    if (!DragQueryFileA(hDropInfo, 0, name, sizeof(name)))
        name[0] = 0;
    DragFinish(hDropInfo);
    // The current document gets its chance to be saved before the new one replaces it; a refusal
    // leaves everything as it is.
    if (!name[0] || !document->SaveModified())
        return;
    // A file the document cannot open keeps the old path and title.
    if (document->OnOpenDocument(name))
        document->SetPathName(name, TRUE);
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CAnsiView::ShowContextMenu(int x, int y, CMenu *pMenu)
{
    CMenu own;
    // A menu passed in gets the view's commands appended after its own entries and stays the
    // caller's to destroy; without one a menu is built here and destroyed after use.
    CMenu *menu = pMenu;
    if (!menu) {
        if (!own.CreatePopupMenu())
            return;
        menu = &own;
    }
    menu->AppendMenu(MF_STRING, ID_FILE_PAGE_SETUP, "&Seite einrichten");
    menu->AppendMenu(MF_STRING, ID_VIEW_COLORS, "&Farben einstellen");
    menu->AppendMenu(MF_STRING, ID_VIEW_FONT, "Schri&ften einstellen");
    MenuBmp_SetItemBitmap(menu->GetSafeHmenu(), ID_FILE_PAGE_SETUP, IDB_VIEW_MENU_IMAGES, 2, MENU_IMAGE_SIZE);
    MenuBmp_SetItemBitmap(menu->GetSafeHmenu(), ID_VIEW_COLORS, IDB_VIEW_MENU_IMAGES, 1, MENU_IMAGE_SIZE);
    MenuBmp_SetItemBitmap(menu->GetSafeHmenu(), ID_VIEW_FONT, IDB_VIEW_MENU_IMAGES, 0, MENU_IMAGE_SIZE);
    RECT window;
    ::GetWindowRect(m_hWnd, &window);
    // The pick is run here, within the click that opened the menu, so that
    // the view can check what it read for the menu before it acts.
    const UINT chosen =
        (UINT)menu->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, window.left + x, window.top + y, this);
    if (menu == &own)
        own.DestroyMenu();
    // With TPM_RETURNCMD the menu returns the chosen command instead of sending it, and 0 if it
    // was closed without a pick.
    if (chosen)
        RunContextCommand(chosen);
}

void CAnsiView::RunContextCommand(UINT id)
{
    // Sent, not posted, so the command has run before the click's handler returns.
    SendMessage(WM_COMMAND, id, 0);
}

LRESULT CAnsiView::OnViewRequest(WPARAM code, LPARAM lParam)
{
    // The words are read as signed values, so 0xFFFF arrives as -1.
    const int column = (short)LOWORD(lParam);
    const int line = (short)HIWORD(lParam);
    switch (code) {
    case VIEWREQ_MOVECURSOR: return PackCell(MoveCursor(column, line, false));
    case VIEWREQ_GETCURSOR: return PackCell(GetCursorPos());
    case VIEWREQ_SCROLLTO: return PackCell(ScrollTo(column, line));
    case VIEWREQ_GETSCROLLORIGIN: return PackCell(GetScrollOrigin());
    case VIEWREQ_SELECTTO: return PackCell(MoveCursor(column, line, true));
    case VIEWREQ_GETANCHOR: return PackCell(GetCursorPos());
    default: return 0;
    }
}
