/*
 * Lets the user narrow a list of sections by typing and pick one in a modal popup. DoModal builds
 * the template in memory; OnInitDialog hooks both child windows, fills the list with one blank
 * item per section, sizes the popup and runs the filter once. After that the number of list lines
 * stays fixed: SectionList_ApplyFilter rewrites the entries of `shown`, and DrawListItem paints
 * line n from entry n. The list gets the focus, but ListProc hands its key messages to the edit,
 * whose procedure handles Enter and navigation. Endings go through Finish, which clears `armed`.
 */
#include "Editor/Sections/SectionListDialog.h"

#include "WinKit/MemDialogTemplate.h"
#include "Editor/resource.h"

#include "TextLib/CaseMap.h"
#include "WinKit/Monitor.h"
#include "WinKit/WndData.h"

#include <cstring>
#include <string>

namespace {

const int kMinTextWidth = 60;
const int kMaxTextWidth = 250;
const int kTextPadding = 12;   // popup width beyond the widest text
const int kListBorder = 4;     // list height beyond its lines
const int kAboveAnchor = 10;   // the popup's top above the mouse pointer
const int kHoverMargin = 2;    // pixels at the right and bottom that do not hover
const int kBottomReserve = 40; // screen height left free with a single monitor
// Marks a list line that holds no section and also an unset `chosen`, so the user data of a blank
// line can be copied into `chosen` as it is.
const int kNoSection = -1;
const int kNoteBorder = 4;     // note height beyond its text line
const COLORREF kSelectedText = RGB(150, 0, 50);
const COLORREF kSelectedBack = RGB(240, 240, 255);
const COLORREF kWhite = RGB(255, 255, 255);

// Runs for every section at every typed character: the lengths are taken
// once, not at every place tried.
bool ContainsNoCase(const char *text, const char *part)
{
    const size_t partLength = strlen(part), textLength = strlen(text);
    // Written as a sum because the lengths are unsigned: textLength - partLength would wrap around
    // when the part is the longer one. With lengths 7 and 3 the starts 0 to 4 are tried.
    for (size_t start = 0; start + partLength <= textLength; ++start) {
        if (Str_CompareNoCaseNA(text + start, part, (int)partLength) == 0)
            return true;
    }
    return false;
}

// Moves the span [start, start + length) inside [low, high).
int PushInside(int start, int length, int low, int high)
{
    // The low end is checked last and wins when the span is longer than the range, so the popup's
    // top left corner stays visible. Start 900, length 200 and high 1000 give 800.
    if (start + length > high)
        start = high - length;
    return start < low ? low : start;
}

bool IsShiftDown()
{
    // The high bit means the key is down; the low bit is only the toggle state.
    return (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
}

// A count with German digit groups: 50000 gives "50.000".
std::string GroupedNumber(int value)
{
    std::string digits = std::to_string(value);
    // Going from right to left keeps the remaining insert positions valid: 1234567 gets its dots
    // at 4 and then 1, giving "1.234.567". Stopping at 0 keeps a dot from leading a number such as
    // 500.
    for (int i = (int)digits.size() - 3; i > 0; i -= 3)
        digits.insert((size_t)i, 1, '.');
    return digits;
}

} // namespace

// Everything is in pixels. 100 entries of 15 under an edit height of 25 need 1529; in a work
// height of 1040 the popup is cut to 1040, the scroll bar's width is added and a page is (1040 -
// 25) / 15 = 67 lines.
SectionListPlacement SectionList_Place(POINT anchor, int entries, int itemHeight, int editHeight, int textWidth,
                                       const RECT &workArea, int scrollArrowWidth)
{
    // The item height divides below, so it must not be zero.
    if (itemHeight < 1)
        itemHeight = 1;
    textWidth = textWidth < kMinTextWidth ? kMinTextWidth : textWidth > kMaxTextWidth ? kMaxTextWidth : textWidth;
    const int workWidth = workArea.right - workArea.left, workHeight = workArea.bottom - workArea.top;
    const int fullHeight = entries * itemHeight + kListBorder + editHeight;
    SectionListPlacement placement = {};
    int height = fullHeight < workHeight ? fullHeight : workHeight;
    // A list cut short scrolls; the bar widens the popup before it is
    // pushed inside, so that it stays on the screen.
    placement.scrollWidth = height < fullHeight ? scrollArrowWidth : 0;
    int width = textWidth + kTextPadding + placement.scrollWidth;
    if (width > workWidth)
        width = workWidth;
    int x = PushInside(anchor.x - width / 2, width, workArea.left, workArea.right);
    int y = PushInside(anchor.y - kAboveAnchor, height, workArea.top, workArea.bottom);
    placement.rect = {x, y, x + width, y + height};
    placement.pageSize = (height - editHeight) / itemHeight;
    return placement;
}

RECT SectionList_WorkArea(POINT point)
{
    if (Monitor_GetCount() > 1) {
        const RECT *monitor = Monitor_GetRect(Monitor_FromPoint(point.x, point.y));
        if (monitor)
            return *monitor;
    }
    // Also reached when several monitors exist but none is returned for the point; the metrics
    // describe the primary screen, which starts at 0, 0.
    return {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN) - kBottomReserve};
}

// Matches are packed to the front in their original order. If only entries 0 and 2 of three match,
// `shown` carries the user data 0, 2, -1 and matchCount is 2. `place` never runs ahead of `i`, so
// one item per section is enough room.
bool SectionList_ApplyFilter(const CStringChain &sections, const char *filter, CStringChain &shown, int &matchCount)
{
    bool changed = false;
    int place = 0;
    for (int i = 0; i < sections.GetCount(); ++i) {
        const char *text = sections.GetText(i);
        if (!ContainsNoCase(text, filter))
            continue;
        // Only entries that differ are written, so that the result tells the caller whether a
        // redraw and a reset of the selection are needed.
        if (shown.GetUserInt(place) != i || strcmp(shown.GetText(place), text) != 0) {
            shown.SetAt(text, place, &i);
            changed = true;
        }
        ++place;
    }
    matchCount = place;
    for (const int none = kNoSection; place < shown.GetCount(); ++place)
        if (shown.GetUserInt(place) != kNoSection) {
            shown.SetAt("", place, &none);
            changed = true;
        }
    return changed;
}

CString SectionList_CutShortNote(int count)
{
    if (count == 1)
        return "Nur der erste Abschnitt";
    CString note;
    note.Format("Nur die ersten %s Abschnitte", GroupedNumber(count).c_str());
    return note;
}

int SectionList_KeyTarget(UINT key, int current, int matchCount, int pageSize)
{
    int target;
    switch (key) {
    case VK_UP: target = current - 1; break;
    case VK_DOWN: target = current + 1; break;
    case VK_PRIOR: target = current - pageSize; break;
    case VK_NEXT: target = current + pageSize; break;
    case VK_HOME: target = 0; break;
    case VK_END: target = matchCount - 1; break;
    default: return -1;
    }
    if (target >= matchCount)
        target = matchCount - 1;
    return target < 0 ? 0 : target;
}

BEGIN_MESSAGE_MAP(CSectionListDialog, CDialog)
    ON_WM_NCACTIVATE()
    ON_WM_MOUSEWHEEL()
    ON_WM_DESTROY()
    ON_EN_CHANGE(IDC_SECTION_FILTER, OnFilterChange)
    ON_LBN_SELCHANGE(IDC_SECTION_LIST, OnListSelChange)
END_MESSAGE_MAP()

CSectionListDialog::CSectionListDialog(CWnd *pParent)
    : CDialog(IDD_SECTION_LIST, pParent), sections(nullptr), anchor{0, 0}, cutShort(false), chosen(kNoSection),
      armed(0), listProc(nullptr), editProc(nullptr), shown(sizeof(int)), filter("*"), scrollWidth(0), pageSize(1),
      matchCount(0), editHeight(0), note(nullptr)
{
    Monitor_Refresh(0);
}

CSectionListDialog::~CSectionListDialog() {}

// `sections` and `cutShort` must be set before the call, since they decide whether the note is
// part of the template. The sizes here are provisional; OnInitDialog replaces them with measured
// ones.
INT_PTR CSectionListDialog::DoModal()
{
    typedef CMemDialogTemplate T;
    // A frame around the popup and one around the filter field, so that
    // both show on any background before anything is typed.
    T t("", WS_POPUP | WS_BORDER, 159, 191, "MS Sans Serif", 8);
    t.Add(T::Edit, IDC_SECTION_FILTER, "", WS_BORDER | ES_AUTOHSCROLL, 0, 0, 159, 14);
    // Without LBS_HASSTRINGS an owner-drawn list keeps no texts. LBS_NOTIFY is what brings the
    // selection change to OnListSelChange, and LBS_NOINTEGRALHEIGHT keeps the list from shrinking
    // to whole lines.
    t.Add(T::ListBox, IDC_SECTION_LIST, "",
          WS_VSCROLL | LBS_OWNERDRAWFIXED | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 0, 14, 159, 176);
    // A list cut short says so in a line under it; OnInitDialog places it.
    if (cutShort && sections)
        t.Add(T::Static, 0xFFFF, SectionList_CutShortNote(sections->GetCount()),
              SS_CENTER | SS_CENTERIMAGE | SS_NOPREFIX, 0, 180, 159, 11);
    InitModalIndirect(t.Get(), m_pParentWnd);
    return CDialog::DoModal();
}

void CSectionListDialog::DoDataExchange(CDataExchange *pDX)
{
    CDialog::DoDataExchange(pDX);
    // Attached, not subclassed: the popup puts its own procedures in front.
    if (!list.m_hWnd)
        list.Attach(::GetDlgItem(m_hWnd, IDC_SECTION_LIST));
    if (!edit.m_hWnd)
        edit.Attach(::GetDlgItem(m_hWnd, IDC_SECTION_FILTER));
}

void CSectionListDialog::OnDestroy()
{
    // DoDataExchange attaches only where no handle is held, so the handles are given up here
    // before their windows are gone.
    list.Detach();
    edit.Detach();
    CDialog::OnDestroy();
}

// Adds a blank entry to `shown` and a blank item to the list for each section, which keeps line
// numbers and `shown` indices equal. The return value is the widest section text in pixels,
// measured in the edit's font.
int CSectionListDialog::FillList()
{
    const int count = sections ? sections->GetCount() : 0;
    const int none = kNoSection;
    list.InitStorage(count, 0);
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ oldFont = ::SelectObject(dc, (HFONT)edit.SendMessage(WM_GETFONT));
    int widest = 0;
    for (int i = 0; i < count; ++i) {
        shown.Insert("", -1, &none);
        list.SendMessage(LB_ADDSTRING, 0, 0);
        SIZE size = {0, 0};
        const char *text = sections->GetText(i);
        ::GetTextExtentPoint32A(dc, text, (int)strlen(text), &size);
        if (size.cx > widest)
            widest = size.cx;
    }
    TEXTMETRICA metrics = {};
    ::GetTextMetricsA(dc, &metrics);
    ::SelectObject(dc, oldFont);
    ::ReleaseDC(m_hWnd, dc);
    // The text stands one pixel below the item's top.
    list.SetItemHeight(0, metrics.tmHeight + 2);
    return widest;
}

int CSectionListDialog::MeasureCutShortNote(int &widest)
{
    // The note is the only static control in the template, so the class name is enough to find it.
    note = ::FindWindowExA(m_hWnd, nullptr, "Static", nullptr);
    if (!note)
        return 0;
    // Room enough: with the largest int the note has 39 characters.
    char text[64] = "";
    ::GetWindowTextA(note, text, sizeof text);
    HDC dc = ::GetDC(note);
    HGDIOBJ oldFont = ::SelectObject(dc, (HFONT)::SendMessageA(note, WM_GETFONT, 0, 0));
    SIZE size = {0, 0};
    ::GetTextExtentPoint32A(dc, text, (int)strlen(text), &size);
    TEXTMETRICA metrics = {};
    ::GetTextMetricsA(dc, &metrics);
    ::SelectObject(dc, oldFont);
    ::ReleaseDC(note, dc);
    if (size.cx > widest)
        widest = size.cx;
    return metrics.tmHeight + kNoteBorder;
}

BOOL CSectionListDialog::OnInitDialog()
{
    shown.RemoveAll();
    shown.SetUserDataSize(sizeof(int));
    CDialog::OnInitDialog();
    // The pointer and the old procedures must be stored before the new procedures go in, because
    // these use both without a check from their first message on.
    Wnd_SetUserData(list.m_hWnd, reinterpret_cast<LONG_PTR>(this));
    Wnd_SetUserData(edit.m_hWnd, reinterpret_cast<LONG_PTR>(this));
    listProc = Wnd_GetWndProc(list.m_hWnd);
    editProc = Wnd_GetWndProc(edit.m_hWnd);
    Wnd_SetWndProc(list.m_hWnd, ListProc);
    Wnd_SetWndProc(edit.m_hWnd, EditProc);
    chosen = kNoSection;
    // Not a wildcard, since the filter is compared literally. It stands for no field text applied
    // yet, so that the OnFilterChange call below counts as a change and fills the blank lines.
    filter = "*";

    int widest = FillList();
    const int noteHeight = MeasureCutShortNote(widest);
    RECT editRect;
    ::GetWindowRect(edit.m_hWnd, &editRect);
    editHeight = editRect.bottom - editRect.top;
    // The popup's frame and the note take room beside the list as the
    // filter field does.
    const int frameWidth = 2 * ::GetSystemMetrics(SM_CXBORDER), frameHeight = 2 * ::GetSystemMetrics(SM_CYBORDER);
    const int entries = shown.GetCount();
    // An edit of 22, a frame of 2 and a note of 17 are passed as 41. Ten lines of 15 then make a
    // popup of 150 + 4 + 41 = 195 and a client height of 193, which leaves the list 193 - 22 - 17
    // = 154: its lines and its border.
    SectionListPlacement placement =
        SectionList_Place(anchor, entries, list.GetItemHeight(0), editHeight + frameHeight + noteHeight,
                          widest + frameWidth, SectionList_WorkArea(anchor), ::GetSystemMetrics(SM_CXHSCROLL));
    scrollWidth = placement.scrollWidth;
    pageSize = placement.pageSize;
    const RECT &r = placement.rect;
    SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    RECT client;
    GetClientRect(&client);
    edit.SetWindowPos(nullptr, 0, 0, client.right, editHeight, SWP_NOZORDER);
    list.SetWindowPos(nullptr, 0, editHeight, client.right, client.bottom - editHeight - noteHeight, SWP_NOZORDER);
    if (note)
        ::SetWindowPos(note, nullptr, 0, client.bottom - noteHeight, client.right, noteHeight,
                       SWP_NOZORDER | SWP_NOACTIVATE);

    ::SetFocus(list.m_hWnd);
    // Set only after the popup is placed and focused, so that an activation change during the
    // set-up does not cancel it.
    armed = 1;
    OnFilterChange();
    // FALSE tells the dialog manager that the focus has been set already.
    return FALSE;
}

void CSectionListDialog::Finish(int result)
{
    // Must come before EndDialog: closing deactivates the popup, and OnNcActivate would otherwise
    // replace the result with IDCANCEL.
    armed = 0;
    EndDialog(result);
}

void CSectionListDialog::OnOK()
{
    // Enter: typing narrows the list to what the user wants, so with
    // nothing selected since, the first entry shown is meant.
    if (chosen == kNoSection && !filter.IsEmpty() && matchCount > 0)
        chosen = shown.GetUserInt(0);
    // With an empty filter and no selection, or with no match, this is IDOK with `chosen` still
    // -1, so the caller has to test for it.
    Finish(IDOK);
}

void CSectionListDialog::OnCancel()
{
    Finish(IDCANCEL);
}

BOOL CSectionListDialog::OnNcActivate(BOOL bActive)
{
    if (!bActive && armed)
        Finish(IDCANCEL);
    return (BOOL)Default();
}

void CSectionListDialog::ScrollByWheel(short delta)
{
    int top = list.GetTopIndex() - delta / WHEEL_DELTA;
    list.SetTopIndex(top < 0 ? 0 : top);
}

BOOL CSectionListDialog::OnMouseWheel(UINT, short zDelta, CPoint)
{
    ScrollByWheel(zDelta);
    return TRUE;
}

BOOL CSectionListDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult)
{
    // The list's items are drawn here, before the class library offers the
    // message to the list's wrapper: the list stores no texts, so the
    // wrapper's own drawing would paint every item empty.
    if (message == WM_DRAWITEM && wParam == IDC_SECTION_LIST) {
        DrawListItem(reinterpret_cast<const DRAWITEMSTRUCT *>(lParam));
        if (pResult)
            *pResult = TRUE;
        return TRUE;
    }
    return CDialog::OnWndMsg(message, wParam, lParam, pResult);
}

void CSectionListDialog::DrawListItem(const DRAWITEMSTRUCT *item)
{
    HDC dc = item->hDC;
    const RECT &rect = item->rcItem;
    ::SetBkColor(dc, kWhite);
    ::ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
    // The item number is -1 when an empty list is drawn just for its focus.
    if (item->itemID == (UINT)-1 || (int)item->itemID >= shown.GetCount())
        return;
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    ::SetTextColor(dc, selected ? kSelectedText : RGB(0, 0, 0));
    ::SetBkColor(dc, selected ? kSelectedBack : kWhite);
    // TextOut fills only the cells behind the characters, so the selection colour is as wide as
    // the text and the rest of the line stays white.
    const char *text = shown.GetText((int)item->itemID);
    ::TextOutA(dc, rect.left + 3, rect.top + 1, text, (int)strlen(text));
}

void CSectionListDialog::OnFilterChange()
{
    if (!sections)
        return;
    CString text;
    edit.GetWindowText(text);
    if (text == filter)
        return;
    filter = text;
    // When the same entries remain, the selection is kept and nothing is repainted.
    if (!SectionList_ApplyFilter(*sections, filter, shown, matchCount))
        return;
    if (matchCount > 0 && matchCount < shown.GetCount() && list.GetTopIndex() >= matchCount)
        list.SetTopIndex(0);
    // What was chosen before may be gone from the list.
    list.SetCurSel(-1);
    chosen = kNoSection;
    // The list box does not know that the texts in `shown` changed, so it has to be told to
    // repaint.
    list.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void CSectionListDialog::SelectLine(int line)
{
    // Setting the selection from code sends no LBN_SELCHANGE; otherwise hovering and arrow keys
    // would reach OnListSelChange and close the popup.
    list.SetCurSel(line);
    chosen = line >= 0 ? shown.GetUserInt(line) : kNoSection;
}

void CSectionListDialog::ChooseLine(int line)
{
    // A mouse click can arrive here twice, through the list's selection change and through
    // ListProc; the second call finds `armed` cleared and leaves the choice alone.
    if (!armed)
        return;
    chosen = line >= 0 && line < shown.GetCount() ? shown.GetUserInt(line) : kNoSection;
    Finish(IDOK);
}

void CSectionListDialog::OnListSelChange()
{
    ChooseLine(list.GetCurSel());
}

int CSectionListDialog::LineAt(int y) const
{
    const int itemHeight = list.GetItemHeight(0);
    return itemHeight > 0 ? (y - 1) / itemHeight + list.GetTopIndex() : -1;
}

LRESULT CALLBACK CSectionListDialog::ListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CSectionListDialog *self = reinterpret_cast<CSectionListDialog *>(Wnd_GetUserData(window));
    // Typing always edits the filter.
    if (message >= WM_KEYFIRST && message <= WM_KEYLAST)
        return ::SendMessageA(self->edit.m_hWnd, message, wParam, lParam);
    RECT client;
    // Signed, because coordinates turn negative left of or above the list while it has the mouse
    // captured.
    const int x = (short)LOWORD(lParam), y = (short)HIWORD(lParam);
    switch (message) {
    case WM_MOUSEMOVE: {
        ::GetClientRect(window, &client);
        const int line = self->LineAt(y);
        if (x < client.right - kHoverMargin && y < client.bottom - kHoverMargin && line >= 0 &&
            line < self->shown.GetCount() && self->shown.GetUserInt(line) != self->chosen)
            self->SelectLine(line);
        break;
    }
    case WM_LBUTTONDOWN:
        ::GetClientRect(window, &client);
        // The client area ends before the scroll bar, so its width is added. With a client width
        // of 262 and a bar of 17, x = 277 still goes to the list and x = 278 cancels.
        if (x + kHoverMargin > client.right + self->scrollWidth || y + kHoverMargin > client.bottom) {
            self->Finish(IDCANCEL);
            return 0;
        }
        break;
    case WM_LBUTTONUP: {
        // A click on the line that hovering already selected brings no
        // selection change: it chooses here.
        ::GetClientRect(window, &client);
        const int line = self->LineAt(y);
        if (x >= 0 && x < client.right && y >= 0 && y < client.bottom && line >= 0 && line < self->shown.GetCount()) {
            // The list's own procedure runs first so that it can finish its mouse tracking before
            // the popup is told to end.
            LRESULT result = ::CallWindowProcA(self->listProc, window, message, wParam, lParam);
            self->ChooseLine(line);
            return result;
        }
        break;
    }
    case WM_RBUTTONDOWN:
        self->Finish(IDCANCEL);
        return 0;
    case WM_MOUSEWHEEL:
        self->ScrollByWheel((short)HIWORD(wParam));
        return 0;
    default:
        break;
    }
    return ::CallWindowProcA(self->listProc, window, message, wParam, lParam);
}

LRESULT CALLBACK CSectionListDialog::EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CSectionListDialog *self = reinterpret_cast<CSectionListDialog *>(Wnd_GetUserData(window));
    if (message == WM_GETDLGCODE) {
        // The dialog manager passes the message it is asking about, or null for a general query.
        // Claiming Enter and Tab keeps it from acting on them, so they arrive below.
        const MSG *msg = reinterpret_cast<const MSG *>(lParam);
        if (msg && msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_TAB))
            return DLGC_WANTALLKEYS;
        return DLGC_WANTARROWS | DLGC_HASSETSEL;
    }
    // Key codes are told apart from typed characters: '!', '#', '$', '&'
    // and '(' share their codes with the navigation keys.
    const bool keyMessage = message == WM_KEYDOWN || message == WM_KEYUP;
    if (keyMessage && (wParam == VK_RETURN || wParam == VK_TAB)) {
        if (message == WM_KEYDOWN && wParam == VK_RETURN)
            self->OnOK();
        return 0;
    }
    // The characters that follow the two keys are dropped as well, since a single-line edit
    // answers them with a beep.
    if (message == WM_CHAR && (wParam == '\r' || wParam == '\t'))
        return 0;
    // With Shift held the keys go on to the edit, where Shift+Home and Shift+End mark text.
    if (keyMessage && !IsShiftDown()) {
        int target = SectionList_KeyTarget((UINT)wParam, self->list.GetCurSel(), self->matchCount, self->pageSize);
        if (target >= 0) {
            // The key's release is swallowed without moving again. Checking matchCount matters
            // because SectionList_KeyTarget returns 0 even when nothing matches.
            if (message == WM_KEYDOWN && self->matchCount > 0 && target != self->list.GetCurSel())
                self->SelectLine(target);
            return 0;
        }
    }
    return ::CallWindowProcA(self->editProc, window, message, wParam, lParam);
}
