/*
 * Runs a resizable modal dialog whose list offers single choice, multiple choice or check marks,
 * depending on mode. The template holds four hidden lists, and OnInitDialog subclasses and shows
 * the one for the mode. CSelectListBox draws the check boxes and passes clicks and keys on to the
 * dialog, which changes the working copy m_marks. OnOK writes that copy back to entries and takes
 * the result, whereas OnCancel leaves entries as they were. List items are added unsorted, so an
 * item's position equals its entry index, and the item data holds that index too.
 */
#include "Controls/Select/ListSelectDialog.h"

#include "Framework/Menu.h"
#include "WinKit/MsgBox.h"

namespace {

// Where the list dialog was last closed.
SelectDialogPlace g_listPlace;

const int kBoxLeft = 3;
const int kBoxSize = 11;
const int kTextLeft = 30;
const COLORREF kCheckDark = RGB(0, 128, 0);
const COLORREF kCheckLight = RGB(0, 255, 0);
const UINT kSelectAllText = 1294;
const UINT kSelectNoneText = 1295;

void DrawCheck(HDC dc, int left, int top)
{
    // The offsets fit a box of kBoxSize pixels, drawn from its top left corner.
    const POINT stroke[] = {{left + 2, top + 5}, {left + 4, top + 8}, {left + 9, top + 2}};
    const struct {
        int width;
        // The wide dark stroke comes first and the thin light one on top, which leaves a dark edge
        // around the tick.
        COLORREF colour;
    } pens[] = {{2, kCheckDark}, {1, kCheckLight}};
    for (const auto &pen : pens) {
        HPEN handle = CreatePen(PS_SOLID, pen.width, pen.colour);
        if (!handle)
            continue;
        HGDIOBJ old = SelectObject(dc, handle);
        Polyline(dc, stroke, 3);
        SelectObject(dc, old);
        DeleteObject(handle);
    }
}

// Gives the child's rectangle in client coordinates of the parent, or all zeros for a null child,
// which Layout recognises by the missing width.
RECT ChildRect(const CWnd &parent, HWND child)
{
    RECT rect = {0, 0, 0, 0};
    if (child) {
        GetWindowRect(child, &rect);
        parent.ScreenToClient(&rect);
    }
    return rect;
}

} // namespace

BEGIN_MESSAGE_MAP(CSelectListBox, CListBox)
    ON_WM_LBUTTONDOWN()
    ON_WM_RBUTTONDOWN()
    ON_WM_CHAR()
END_MESSAGE_MAP()

void CSelectListBox::DrawItem(LPDRAWITEMSTRUCT draw)
{
    // Windows sends item -1 to an empty list for the focus, and there is no entry to draw then.
    if ((int)draw->itemID < 0 || !dialog)
        return;
    const int index = (int)draw->itemData;
    const bool selected = (draw->itemState & ODS_SELECTED) != 0;
    HDC dc = draw->hDC;
    RECT row = draw->rcItem;
    SetBkColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    // Draws no text, but ETO_OPAQUE fills the whole row with the background colour set above.
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &row, nullptr, 0, nullptr);

    // Centres the box in the row: a row 17 pixels high leaves 3 above and 3 below the 11 of the
    // box.
    const int boxTop = row.top + (row.bottom - row.top - kBoxSize) / 2;
    const RECT box = {row.left + kBoxLeft, boxTop, row.left + kBoxLeft + kBoxSize, boxTop + kBoxSize};
    FillRect(dc, &box, GetSysColorBrush(COLOR_WINDOW));
    FrameRect(dc, &box, GetSysColorBrush(COLOR_WINDOWTEXT));
    if (dialog->IsShownMarked(index))
        DrawCheck(dc, box.left, box.top);

    RECT text = row;
    text.left += kTextLeft;
    const char *entry = dialog->GetEntryText(index);
    DrawTextA(dc, entry ? entry : "", -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (draw->itemState & ODS_FOCUS)
        DrawFocusRect(dc, &row);
}

void CSelectListBox::OnLButtonDown(UINT, CPoint point)
{
    // The list box handles the click first, so the selection has already moved when the mark
    // changes.
    Default();
    if (!dialog || !dialog->HasMarks())
        return;
    BOOL outside = TRUE;
    const UINT item = ItemFromPoint(point, outside);
    // A click below the last entry counts as outside and changes no mark.
    if (!outside)
        dialog->MarkClicked((int)GetItemData((int)item));
}

void CSelectListBox::OnRButtonDown(UINT, CPoint)
{
    // Posted rather than sent, so the menu opens after this handler has returned.
    if (dialog)
        dialog->PostMessage(WM_COMMAND, IDC_SELECT_LIST_MENU);
}

void CSelectListBox::OnChar(UINT key, UINT, UINT)
{
    // Control characters such as Enter or Backspace stay with the list box; printable ones go to
    // the dialog's own search instead of the built-in one.
    if (!dialog || key < ' ') {
        Default();
        return;
    }
    if (key != ' ')
        return dialog->TypeAhead((unsigned char)key);
    const int caret = GetCaretIndex();
    if (caret < 0)
        return;
    if (dialog->HasMarks())
        dialog->MarkClicked((int)GetItemData(caret));
    else if (dialog->mode == 1)
        SetSel(caret, !GetSel(caret));
    else
        SetCurSel(caret);
}

BEGIN_MESSAGE_MAP(CListSelectDialog, CSelectDialog)
    ON_WM_SIZE()
    ON_WM_DESTROY()
    ON_MESSAGE(WM_GETMINMAXINFO, OnGetMinMaxInfo)
    ON_LBN_DBLCLK(IDC_SELECT_LIST_SINGLE, OnListDoubleClick)
    ON_COMMAND(IDC_SELECT_LIST_MENU, OnListMenu)
    ON_COMMAND(IDC_SELECT_ALL, OnSelectAll)
    ON_COMMAND(IDC_SELECT_NONE, OnSelectNone)
END_MESSAGE_MAP()

INT_PTR CListSelectDialog::DoModal()
{
    typedef CSelectTemplate T;
    const DWORD list = WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
    const DWORD drawn = list | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS;
    // The thick frame makes the dialog resizable, which OnSize and OnGetMinMaxInfo rely on.
    T t(WS_THICKFRAME, 227, 171);
    t.Add(T::Static, IDC_SELECT_PROMPT, "", WS_VISIBLE | SS_LEFT, 5, 7, 215, 8);
    t.Add(T::ListBox, IDC_SELECT_LIST_SINGLE, "", list, 5, 20, 215, 125);
    t.Add(T::ListBox, IDC_SELECT_LIST_MULTIPLE, "", list | LBS_MULTIPLESEL, 5, 20, 215, 125);
    // The lists with marks are single selection: the highlight and the marks are separate states
    // there.
    t.Add(T::ListBox, IDC_SELECT_LIST_ONE_MARK, "", drawn, 5, 20, 215, 125);
    t.Add(T::ListBox, IDC_SELECT_LIST_MARKS, "", drawn, 5, 20, 215, 125);
    t.AddButtons(60, 125, 150);
    InitModalIndirect(t.Get(), m_pParentWnd);
    return CDialog::DoModal();
}

BOOL CListSelectDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    // ListId adds mode to the first list's id, so a mode outside 0 to 3 would name a control that
    // is not a list.
    if (mode < 0 || mode > 3)
        mode = 0;
    m_marks.resize(entries.Count());
    for (int i = 0; i < entries.Count(); ++i)
        m_marks[i] = entries.Mark(i);

    RECT window;
    GetWindowRect(&window);
    const RECT ok = ChildRect(*this, ::GetDlgItem(m_hWnd, IDOK));
    RECT client;
    GetClientRect(&client);
    // The smallest width is three buttons plus the frame: 75-pixel buttons and a 16-pixel frame
    // give 241. Measured before InitCommon and Restore, so it follows from the template's size and
    // not from an adjusted one. A width above zero also lets OnSize start laying out.
    m_minSize = {3 * (ok.right - ok.left) + (window.right - window.left) - (client.right - client.left),
                 (window.bottom - window.top) / 2};

    if (!m_list.SubclassDlgItem(ListId(), this))
        return TRUE;
    m_list.dialog = this;
    m_list.ShowWindow(SW_SHOW);
    for (int i = 0; i < entries.Count(); ++i) {
        const int item = m_list.AddString(entries.Text(i));
        if (item < 0)
            break;
        m_list.SetItemData(item, (DWORD_PTR)i);
        if (mode == 1 && m_marks[i])
            m_list.SetSel(item, TRUE);
    }
    if (current >= entries.Count())
        current = -1;
    // In multiple choice the marks have already set the selection, so current only places the
    // caret. Elsewhere it becomes the selection, and -1 clears it.
    if (mode == 1) {
        if (current >= 0)
            m_list.SetCaretIndex(current);
    } else {
        m_list.SetCurSel(current);
    }

    // Comes after the list is subclassed and m_minSize is set, because a size change here sends
    // WM_SIZE and Layout then fits the controls. The stored place is applied last and moves the
    // window without resizing it.
    InitCommon();
    g_listPlace.Restore(m_hWnd);
    if (focusList) {
        GotoDlgCtrl(&m_list);
        return FALSE;
    }
    return TRUE;
}

BOOL CListSelectDialog::IsShownMarked(int index) const
{
    return index >= 0 && index < (int)m_marks.size() && m_marks[index];
}

void CListSelectDialog::MarkClicked(int index)
{
    if (index < 0 || index >= (int)m_marks.size())
        return;
    // Mode 2 clears all marks before setting one, so clicking the marked entry again keeps its
    // mark.
    if (mode == 2) {
        for (BYTE &mark : m_marks)
            mark = 0;
        m_marks[index] = 1;
    } else {
        m_marks[index] = !m_marks[index];
    }
    m_list.Invalidate();
}

void CListSelectDialog::SetAll(bool on)
{
    if (mode == 1) {
        // Index -1 makes the list box select or deselect all its items at once.
        m_list.SetSel(-1, on);
    } else if (mode == 3) {
        for (BYTE &mark : m_marks)
            mark = on;
        m_list.Invalidate();
    }
}

void CListSelectDialog::TypeAhead(unsigned char key)
{
    const int caret = m_list.GetCaretIndex();
    // The search starts from the caret and wraps around; -1 means no entry fits and the caret
    // stays.
    const int index = m_typeAhead.Feed(key, GetTickCount(), entries, caret);
    if (index < 0)
        return;
    // Moving only the caret keeps the entries already selected in multiple choice.
    if (mode == 1)
        m_list.SetCaretIndex(index);
    else
        m_list.SetCurSel(index);
}

void CListSelectDialog::OnListDoubleClick()
{
    if (mode == 0)
        OnOK();
}

void CListSelectDialog::OnListMenu()
{
    if (mode != 1 && mode != 3)
        return;
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    menu.AppendMenu(MF_STRING, IDC_SELECT_ALL, MsgBox_GetStringA(nullptr, kSelectAllText, nullptr));
    menu.AppendMenu(MF_STRING, IDC_SELECT_NONE, MsgBox_GetStringA(nullptr, kSelectNoneText, nullptr));
    POINT at;
    GetCursorPos(&at);
    // The chosen command comes back to this window as WM_COMMAND and reaches SetAll through the
    // message map.
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, this);
    menu.DestroyMenu();
}

void CListSelectDialog::OnOK()
{
    int chosen = -1;
    for (int item = 0; item < m_list.GetCount(); ++item) {
        const int index = (int)m_list.GetItemData(item);
        if (index < 0 || index >= (int)m_marks.size())
            continue;
        // Modes 0 and 1 keep their choice in the list box, so it is copied to m_marks here; modes
        // 2 and 3 have kept m_marks current through MarkClicked and SetAll. GetSel returns -1 on
        // error, hence the test for more than zero.
        if (mode <= 1)
            m_marks[index] = m_list.GetSel(item) > 0;
        if (chosen < 0 && m_marks[index])
            chosen = index;
    }
    // Modes 1 and 2 report the first chosen entry, 0 and 3 the selected one.
    if (mode == 0 || mode == 3) {
        const int selection = m_list.GetCurSel();
        // With marks on 1 and 4 and the highlight on 2, mode 3 reports 2, while mode 1 with 1 and
        // 4 selected reports 1.
        chosen = selection >= 0 ? (int)m_list.GetItemData(selection) : -1;
    }
    for (int i = 0; i < (int)m_marks.size(); ++i)
        entries.SetMark(i, m_marks[i]);
    TakeResult(chosen);
    EndDialog(IDOK);
}

void CListSelectDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CListSelectDialog::OnDestroy()
{
    // The window still exists during WM_DESTROY, so its place can be read however the dialog was
    // closed.
    g_listPlace.Store(m_hWnd);
    CDialog::OnDestroy();
}

void CListSelectDialog::Layout(int cx, int cy)
{
    HWND okButton = ::GetDlgItem(m_hWnd, IDOK);
    HWND cancelButton = ::GetDlgItem(m_hWnd, IDCANCEL);
    HWND list = ::GetDlgItem(m_hWnd, ListId());
    if (!okButton || !cancelButton || !list)
        return;
    const RECT ok = ChildRect(*this, okButton);
    const RECT cancel = ChildRect(*this, cancelButton);
    const RECT prompt = ChildRect(*this, ::GetDlgItem(m_hWnd, IDC_SELECT_PROMPT));
    const RECT old = ChildRect(*this, list);
    // Margin, gap and button size are read from the present layout, and the moves below preserve
    // them, so repeated resizing does not drift.
    const int margin = old.left;
    const int buttonWidth = ok.right - ok.left;
    const int buttonHeight = ok.bottom - ok.top;
    const int gap = cancel.left - ok.right;
    const int buttonTop = cy - buttonHeight - margin;
    // Centres the pair: a client width of 400, buttons of 75 and a gap of 22 give (400 - 150 - 22)
    // / 2 = 114.
    const int buttonsLeft = (cx - 2 * buttonWidth - gap) / 2;
    ::MoveWindow(list, margin, old.top, cx - 2 * margin, buttonTop - margin - old.top, TRUE);
    ::MoveWindow(okButton, buttonsLeft, buttonTop, buttonWidth, buttonHeight, TRUE);
    ::MoveWindow(cancelButton, buttonsLeft + buttonWidth + gap, buttonTop, buttonWidth, buttonHeight, TRUE);
    if (prompt.right > prompt.left)
        ::MoveWindow(::GetDlgItem(m_hWnd, IDC_SELECT_PROMPT), margin, prompt.top, cx - 2 * margin,
                     prompt.bottom - prompt.top, TRUE);
}

void CListSelectDialog::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    // A minimized window has no useful client size, and before OnInitDialog has measured the
    // template m_minSize is still zero.
    if (type != SIZE_MINIMIZED && m_minSize.cx > 0)
        Layout(cx, cy);
}

LRESULT CListSelectDialog::OnGetMinMaxInfo(WPARAM, LPARAM lParam)
{
    MINMAXINFO *info = (MINMAXINFO *)lParam;
    if (m_minSize.cx > 0) {
        info->ptMinTrackSize.x = m_minSize.cx;
        info->ptMinTrackSize.y = m_minSize.cy;
    }
    return 0;
}
