// CPathDlg: the built-in template, the layout when the dialog is resized,
// the remembered window place, the drawing of the owner-drawn lists and the
// directory list's own keyboard, wheel and drop handling.
#include "Controls/PathDialog/PathDlg.h"

#include "Controls/PathBar/PathBar.h"
#include "TextLib/StrCompare.h"
#include "WinKit/MemDialogTemplate.h"

#include <shellapi.h>

#include <cctype>
#include <cstring>

namespace {

// How each control follows a change of the client size: move-x and move-y
// shift both edges, grow-x and grow-y only the right and the bottom edge.
struct LayoutRule {
    // The id must exist in the dialog for CaptureLayout to succeed, while PlaceControls skips a
    // missing one.
    int id;
    int moveX, moveY, growX, growY;
    bool combo; // its window height includes the drop-down list
};
// The directory list grows in both directions, so the drive list below it moves down by dy and the
// buttons to its right move by dx. A control without a row here, such as the path label, stays
// where it is.
const LayoutRule kLayout[] = {
    {IDC_PATHDLG_TREE, 0, 0, 1, 1, false},        {IDC_PATHDLG_TREEMODE, 1, 1, 0, 0, false},
    {IDC_PATHDLG_BREADCRUMB, 1, 1, 0, 0, false},  {IDC_PATHDLG_DRIVES, 0, 1, 1, 0, true},
    {IDC_PATHDLG_PATH, 0, 0, 1, 0, true},         {IDC_PATHDLG_DIRS, 0, 0, 1, 1, false},
    {IDC_PATHDLG_DRIVE_LABEL, 0, 1, 0, 0, false}, {IDC_PATHDLG_UP, 1, 0, 0, 0, false},
    {IDCANCEL, 1, 0, 0, 0, false},                {IDOK, 1, 0, 0, 0, false},
};
constexpr int kLayoutCount = int(sizeof kLayout / sizeof kLayout[0]);

// The layout every dialog of the process shares: captured once, from the
// first dialog that opens or is resized.
struct CapturedLayout {
    bool captured = false;
    // The client size that rects belongs to; OnSize measures its differences from it.
    SIZE client = {0, 0};
    RECT rects[kLayoutCount] = {};
    // A size of the whole window, frame included, because OnSizing compares it with a window
    // rectangle.
    SIZE minimum = {0, 0};
    // Set by OnSize and cleared by OnExitSizeMove, so that moving the window without resizing it
    // causes no full repaint.
    bool controlsMoved = false;
    bool rectRemembered = false;
    RECT rect = {0, 0, 0, 0};
};
CapturedLayout layout;

// The minimum window is this much smaller than the first one.
constexpr int kShrinkX = 100;
constexpr int kShrinkY = 300;

// Row drawing: text and icon to the right of the indent.
constexpr int kTextLeft = 24;
// Subtracted from the text position: with an indent of 10 the text starts at 34 and the icon at
// 14, which leaves 4 pixels after an icon 16 wide.
constexpr int kIconLeft = 20;
constexpr unsigned kShownCase = CASE_IF_NO_SMALL | CASE_LATIN1 | CASE_LAST_DOT_SMALL;

// Type-ahead: at most this many characters, restarted after a pause.
constexpr int kTypedMax = 8;
constexpr DWORD kPauseOne = 750;
constexpr DWORD kPauseMore = 1000;
constexpr DWORD kPauseNone = 500;

const char kDialogProperty[] = "PathDlg";

// Mixes three quarters of base with one quarter of tint. Dividing before multiplying keeps a
// channel within a byte: 255 and 255 give 189 + 63 = 252, 255 and 0 give 189.
COLORREF Blend(COLORREF base, COLORREF tint)
{
    return RGB(GetRValue(base) / 4 * 3 + GetRValue(tint) / 4, GetGValue(base) / 4 * 3 + GetGValue(tint) / 4,
               GetBValue(base) / 4 * 3 + GetBValue(tint) / 4);
}

RECT ChildRect(HWND dialog, HWND child)
{
    // GetWindowRect answers in screen coordinates; mapping both corners gives the client
    // coordinates that DeferWindowPos expects for a child.
    RECT rect;
    ::GetWindowRect(child, &rect);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&rect), 2);
    return rect;
}

} // namespace

void CPathDlg::BuildTemplate(CMemDialogTemplate &t) const
{
    typedef CMemDialogTemplate T;
    const DWORD push = WS_TABSTOP | BS_PUSHBUTTON;
    const DWORD check = WS_TABSTOP | BS_AUTOCHECKBOX;
    t.Add(T::ComboBox, IDC_PATHDLG_PATH, "",
          CBS_DROPDOWN | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, 5, 15,
          210, 215, WS_EX_ACCEPTFILES);
    // Without LBS_HASSTRINGS the list box holds no text, and without LBS_SORT its rows keep their
    // order. DrawRow and TypeAhead therefore use the row number to fetch the text from the
    // dialog's own data.
    t.Add(T::ListBox, IDC_PATHDLG_DIRS, "",
          LBS_OWNERDRAWFIXED | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 5, 30, 210,
          218, WS_EX_ACCEPTFILES);
    t.Add(T::ComboBox, IDC_PATHDLG_DRIVES, "", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | WS_VSCROLL | WS_TABSTOP, 5,
          260, 210, 160);
    t.Add(T::Button, IDOK, "OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 220, 5, 60, 14);
    t.Add(T::Button, IDCANCEL, "Abbrechen", push, 220, 25, 60, 14);
    t.Add(T::Button, IDC_PATHDLG_UP, "Aufwärts", push, 220, 65, 60, 14);
    // The two check boxes show only when their mode is offered.
    t.AddItem(T::Button, IDC_PATHDLG_BREADCRUMB, "Brotkrumen", check, 220, 250, 63, 10);
    t.AddItem(T::Button, IDC_PATHDLG_TREEMODE, "Baum anzeigen", check, 220, 262, 63, 10);
    t.Add(T::Static, IDC_PATHDLG_DRIVE_LABEL, "Laufwerk:", SS_LEFT, 5, 250, 32, 8);
    t.Add(T::Static, IDC_PATHDLG_PATH_LABEL, "Verzeichnisname:", SS_LEFT, 5, 5, 56, 8);
}

// --- layout ---

void CPathDlg::CaptureLayout()
{
    if (layout.captured)
        return;
    // Collected in a local array first, so that a missing control leaves the shared layout
    // untouched.
    RECT rects[kLayoutCount];
    for (int i = 0; i < kLayoutCount; i++) {
        HWND control = ::GetDlgItem(m_hWnd, kLayout[i].id);
        if (!control)
            return;
        rects[i] = ChildRect(m_hWnd, control);
        if (kLayout[i].combo) {
            // The window rectangle of a combo box covers just the closed field. Placing it later
            // with that height would leave no room for its drop-down list, so the dropped height
            // is recorded instead.
            RECT dropped;
            if (::SendMessageA(control, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped)))
                rects[i].bottom = rects[i].top + (dropped.bottom - dropped.top);
        }
    }
    RECT client, window;
    ::GetClientRect(m_hWnd, &client);
    ::GetWindowRect(m_hWnd, &window);
    memcpy(layout.rects, rects, sizeof rects);
    layout.client = {client.right, client.bottom};
    // A first window of 700 by 560 gives a minimum of 600 by 260.
    layout.minimum = {window.right - window.left - kShrinkX, window.bottom - window.top - kShrinkY};
    layout.captured = true;
}

// Works from the captured rectangles and the total change since the capture, not from the present
// positions, so repeated resizing adds up no errors.
void CPathDlg::PlaceControls(int dx, int dy)
{
    HDWP batch = BeginDeferWindowPos(kLayoutCount);
    // DeferWindowPos returns null when it fails, and the batch must then be neither extended nor
    // ended.
    for (int i = 0; i < kLayoutCount && batch; i++) {
        const LayoutRule &rule = kLayout[i];
        HWND control = ::GetDlgItem(m_hWnd, rule.id);
        if (!control)
            continue;
        RECT rect = layout.rects[i];
        // With dx = 40 the path box keeps its left edge and its right edge moves by 40, while both
        // edges of the OK button move by 40 and its width stays.
        rect.left += dx * rule.moveX;
        rect.right += dx * (rule.moveX + rule.growX);
        rect.top += dy * rule.moveY;
        rect.bottom += dy * (rule.moveY + rule.growY);
        batch = DeferWindowPos(batch, control, nullptr, rect.left, rect.top, rect.right - rect.left,
                               rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (batch)
        EndDeferWindowPos(batch);
}

void CPathDlg::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    if (!layout.captured)
        return;
    // Minimising reports an empty client area. Laying out for it would give negative sizes, so the
    // controls keep their places and the capture is dropped; the next CaptureLayout takes the
    // positions of that moment as its base.
    if (cx == 0 || cy == 0) {
        layout.captured = false;
        return;
    }
    PlaceControls(cx - layout.client.cx, cy - layout.client.cy);
    layout.controlsMoved = true;
}

void CPathDlg::OnSizing(UINT side, LPRECT rect)
{
    CDialog::OnSizing(side, rect);
    // WM_SIZING arrives before the window takes its new size, so the controls are still in their
    // old places when they are captured here.
    CaptureLayout();
    if (!layout.captured)
        return;
    // Windows uses the changed rectangle as the new window place. The edge being dragged is the
    // one corrected; otherwise the window would slide away from the mouse once it reaches its
    // minimum.
    if (rect->right - rect->left < layout.minimum.cx) {
        if (side == WMSZ_LEFT || side == WMSZ_TOPLEFT || side == WMSZ_BOTTOMLEFT)
            rect->left = rect->right - layout.minimum.cx;
        else
            rect->right = rect->left + layout.minimum.cx;
    }
    if (rect->bottom - rect->top < layout.minimum.cy) {
        if (side == WMSZ_TOP || side == WMSZ_TOPLEFT || side == WMSZ_TOPRIGHT)
            rect->top = rect->bottom - layout.minimum.cy;
        else
            rect->bottom = rect->top + layout.minimum.cy;
    }
}

void CPathDlg::OnExitSizeMove()
{
    CDialog::OnExitSizeMove();
    if (layout.controlsMoved)
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    layout.controlsMoved = false;
}

void CPathDlg::RememberRect()
{
    ::GetWindowRect(m_hWnd, &layout.rect);
    layout.rectRemembered = true;
}

// Takes the remembered place when it still lies on a monitor.
void CPathDlg::TakeRememberedRect()
{
    if (!layout.rectRemembered)
        return;
    const RECT &rect = layout.rect;
    // The primary screen stands in when no monitor touches the rectangle or its data cannot be
    // read.
    RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    HMONITOR monitor = MonitorFromRect(&rect, MONITOR_DEFAULTTONULL);
    if (monitor && GetMonitorInfoA(monitor, &info))
        screen = info.rcMonitor;
    // On a monitor of 1920 by 1080 at the origin, left may be -99 to 1819 and top -9 to 979, which
    // keeps part of the title bar within reach.
    bool onScreen = rect.left > screen.left - 100 && rect.left < screen.right - 100 && rect.top > screen.top - 10 &&
                    rect.top < screen.bottom - 100;
    if (onScreen && rect.right - rect.left > 16 && rect.bottom - rect.top > 16)
        ::SetWindowPos(m_hWnd, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
}

// --- drawing ---

void CPathDlg::SetRowHeight()
{
    int iconWidth = 16, iconHeight = 16;
    if (systemImages)
        ImageList_GetIconSize(systemImages, &iconWidth, &iconHeight);
    int wanted = iconHeight + 2;
    int height = int(::SendMessageA(dirList, LB_GETITEMHEIGHT, 0, 0));
    if (height > 0 && height < wanted) {
        ::SendMessageA(dirList, LB_SETITEMHEIGHT, 0, MAKELPARAM(wanted, 0));
        // Centres the text in the raised row: an icon of 16 wants 18, and a text height of 13
        // gives (18 - 13 - 1) / 2 + 2 = 4.
        textOffset = (wanted - height - 1) / 2 + 2;
    } else {
        textOffset = 2;
    }
}

void CPathDlg::OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis)
{
    if (id == IDC_PATHDLG_PATH && pathBar) {
        mis->itemHeight = UINT(pathBar->GetItemHeight());
        return;
    }
    CDialog::OnMeasureItem(id, mis);
    // The drive list's rows hold a small icon.
    if (id == IDC_PATHDLG_DRIVES) {
        // Raises the height the base class gave, and leaves a larger one alone: a small icon of 16
        // needs at least 18.
        UINT wanted = UINT(GetSystemMetrics(SM_CYSMICON) + 2);
        if (mis->itemHeight < wanted)
            mis->itemHeight = wanted;
    }
}

void CPathDlg::OnDrawItem(int id, LPDRAWITEMSTRUCT dis)
{
    if (id == IDC_PATHDLG_DIRS || id == IDC_PATHDLG_DRIVES)
        DrawRow(dis, id == IDC_PATHDLG_DIRS);
    else
        CDialog::OnDrawItem(id, dis);
}

void CPathDlg::DrawRow(LPDRAWITEMSTRUCT dis, bool directoryList)
{
    COLORREF back = GetSysColor(COLOR_WINDOW);
    // Focus is tested first because the focused row is usually selected as well and should get the
    // stronger tint.
    if (dis->itemState & ODS_FOCUS)
        back = Blend(back, GetSysColor(COLOR_HIGHLIGHT));
    else if (dis->itemState & ODS_SELECTED)
        back = Blend(back, GetSysColor(COLOR_BTNFACE));
    HDC dc = dis->hDC;
    SetBkColor(dc, back);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    const RECT &row = dis->rcItem;

    // An empty list with the focus is drawn with item number -1, which the range check below turns
    // into a blank row.
    int index = int(dis->itemID);
    CString text;
    int icon = -1, indent = 0;
    // The worker thread shares these chains with the window. The row is copied out under the lock,
    // and the drawing happens after it is released, so painting does not hold up the worker.
    EnterCriticalSection(&lock);
    const CStringChain *rows = directoryList ? entries : drives;
    bool present = index >= 0 && index < rows->GetCount();
    if (present) {
        text = rows->GetText(index);
        if (directoryList) {
            PathDlgEntry entry;
            entries->GetUserData(index, &entry);
            icon = entry.icon;
            indent = entry.indent;
        } else {
            PathDlgDrive drive;
            drives->GetUserData(index, &drive);
            icon = drive.icon;
        }
    }
    LeaveCriticalSection(&lock);
    if (!present) {
        ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &row, "", 0, nullptr);
        return;
    }
    CString shown;
    Str_ChangeCaseA(shown.GetBuffer(text.GetLength()), text, kShownCase);
    shown.ReleaseBuffer(text.GetLength());
    int x = row.left + indent + kTextLeft;
    // ETO_OPAQUE fills the whole row with the background, so the icon has to be drawn after the
    // text.
    ExtTextOutA(dc, x, row.top + textOffset, ETO_OPAQUE | ETO_CLIPPED, &row, shown, UINT(shown.GetLength()), nullptr);
    if (icon >= 0 && systemImages)
        ImageList_Draw(systemImages, icon, dc, x - kIconLeft, row.top + 1, ILD_TRANSPARENT);
}

// --- the lists' own procedures ---

void CPathDlg::SubclassLists()
{
    // The property must be in place before the procedure is exchanged, since DirListProc finds its
    // dialog through it.
    SetPropA(dirList, kDialogProperty, this);
    dirListProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(dirList, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DirListProc)));
    if (noPathBar) {
        SetPropA(pathBox, kDialogProperty, this);
        pathBoxProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(pathBox, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PathBoxProc)));
    }
}

void CPathDlg::UnsubclassLists()
{
    // The saved procedure doubles as the mark that the window is subclassed, so a second call does
    // nothing. It is put back before the property goes, so that no message reaches DirListProc
    // without a dialog.
    if (dirListProc) {
        SetWindowLongPtrA(dirList, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(dirListProc));
        RemovePropA(dirList, kDialogProperty);
        dirListProc = nullptr;
    }
    if (pathBoxProc) {
        SetWindowLongPtrA(pathBox, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(pathBoxProc));
        RemovePropA(pathBox, kDialogProperty);
        pathBoxProc = nullptr;
    }
}

LRESULT CALLBACK CPathDlg::DirListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam)
{
    CPathDlg *dialog = static_cast<CPathDlg *>(GetPropA(list, kDialogProperty));
    if (!dialog)
        return ::DefWindowProcA(list, message, wParam, lParam);
    switch (message) {
    case WM_MOUSEWHEEL: {
        int top = int(::SendMessageA(list, LB_GETTOPINDEX, 0, 0));
        // Scrolls one row per wheel message, whatever the size of the delta: from top row 5 to 6
        // or 4, and not above row 0.
        int next = GET_WHEEL_DELTA_WPARAM(wParam) < 0 ? top + 1 : (top > 0 ? top - 1 : 0);
        ::SendMessageA(list, LB_SETTOPINDEX, WPARAM(next), 0);
        return 1;
    }
    case WM_DROPFILES:
        return ::SendMessageA(dialog->m_hWnd, WM_PATHDLG_DROPFILES, wParam, 0);
    case WM_CHAR:
        // The unsigned cast lets characters above 127, such as umlauts, count as typed text.
        // Control characters go on to the list box.
        if (static_cast<unsigned char>(wParam) >= ' ') {
            dialog->TypeAhead(list, char(wParam));
            return 0;
        }
        break;
    default:
        break;
    }
    return CallWindowProcA(dialog->dirListProc, list, message, wParam, lParam);
}

LRESULT CALLBACK CPathDlg::PathBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam)
{
    CPathDlg *dialog = static_cast<CPathDlg *>(GetPropA(box, kDialogProperty));
    if (!dialog)
        return ::DefWindowProcA(box, message, wParam, lParam);
    if (message == WM_DROPFILES)
        return ::SendMessageA(dialog->m_hWnd, WM_PATHDLG_DROPFILES, wParam, 0);
    return CallWindowProcA(dialog->pathBoxProc, box, message, wParam, lParam);
}

// Selects the next row whose name starts with the characters typed in
// quick succession; typing the same single letter again steps through the
// names with that letter.
void CPathDlg::TypeAhead(HWND list, char c)
{
    DWORD now = GetTickCount();
    // After one or two characters the next may take 750 ms, after three or more 1000 ms.
    DWORD pause = typedCount == 0 ? kPauseNone : typedCount <= 2 ? kPauseOne : kPauseMore;
    // A second "d" after a first starts a new search for "d" instead of looking for "dd".
    bool sameLetter = typedCount == 1 && tolower((unsigned char)typed[0]) == tolower((unsigned char)c);
    // The unsigned difference stays right when the tick count wraps. Restarting at kTypedMax keeps
    // the index below within the eight characters of typed.
    if (now - typedTick > pause || typedCount >= kTypedMax || sameLetter)
        typedCount = 0;
    typed[typedCount++] = c;
    typedTick = now;

    int rows = int(::SendMessageA(list, LB_GETCOUNT, 0, 0));
    int selected = int(::SendMessageA(list, LB_GETCURSEL, 0, 0));
    int start = selected < 0 ? 0 : selected;
    // A first character looks beyond the selected row, so that it moves on. Further characters
    // test the selected row again: after "D" has found "Daten", typing "a" stays there.
    if (typedCount == 1)
        start++;
    // The search wraps and ends with the row before its start: of 5 rows with the last one
    // selected, a first character begins at 5 % 5 = 0. An empty list skips the loop and so the
    // division by zero.
    for (int i = 0; i < rows; i++) {
        int row = (start + i) % rows;
        // typed has no terminator, so the comparison is limited by typedCount. GetEntryText takes
        // the lock itself and gives "" for a row that is gone, which matches nothing.
        if (_strnicmp(GetEntryText(row), typed, typedCount) == 0) {
            ::SendMessageA(list, LB_SETCURSEL, WPARAM(row), 0);
            return;
        }
    }
    MessageBeep(MB_ICONASTERISK);
}
