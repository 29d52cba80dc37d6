// CPathBarCombo: layout, drawing, mouse and keyboard of the bar, the
// context menu, copying and dragging the path, and the combo's own
// owner-drawn list items.
#include "Controls/PathBar/PathBar.h"
#include "Controls/Shell/NetworkPath.h"
#include "Controls/PathBar/PathBarMetrics.h"

#include "Framework/OleDataSource.h"
#include "WinKit/Clipboard.h"
#include "WinKit/FileIconCache.h"

#include <commctrl.h>
#include <shlobj.h>
#include <vsstyle.h>
#include <windowsx.h>
#include <string.h>

namespace {

// Lays out, draws and operates the bar, and draws the rows of the combo's own list. Elements are
// numbered from the left: even numbers are arrows, and section s has its text at 2s - 1 and its
// arrow at 2s. OnSizeMsg measures the window, then UpdateScroll picks the part of the row that
// fits, which ElementAt and Paint both work on. Each mouse handler starts with HitTest, which
// updates hotElement and buttonState and may switch an open drop-down to another section. Clicks
// and keys then open drop-downs, go to a section or enter text mode.
constexpr UINT HOVER_TIMER = 13338;
constexpr UINT PLACE_TIMER = 13339;
constexpr int ICON_GAP = 4;
// Pixels kept free between the last element and the drop button, which leaves a spot to click for
// text mode.
constexpr int SCROLL_SPARE = 24;
// Milliseconds after the drop-down closed by losing the focus during which a press on an arrow
// does not open it again.
constexpr DWORD REOPEN_DELAY = 50;

} // namespace

int CPathBarCombo::GetItemHeight() const { return PathBar_Metrics.comboRowHeight; }

// Gives the left edge in client coordinates, or -1 for an element outside the laid-out range.
// Stored positions do not change with scrolling, so scrollX is taken off here.
int CPathBarCombo::GetElementLeft(int element) const
{
    if (element < 0 || element >= elementEnd)
        return -1;
    return elementPos[element] - scrollX;
}

int CPathBarCombo::ElementAt(int x) const
{
    int at = x + scrollX;
    // elementPos[e + 1] is the right edge, so the table needs one position more than there are
    // elements: 32 sections make 65 elements and 66 positions. Elements scrolled out on the left
    // cannot be hit.
    for (int e = firstVisible; e < elementEnd; e++)
        if (at >= elementPos[e] && at < elementPos[e + 1])
            return e;
    return -1;
}

void CPathBarCombo::UpdateScroll()
{
    CPathBarLock::Lock();
    int elements = 2 * sectionCount + 1;
    // The last arrow is left out while the last list is known to be empty.
    if (sectionCount > 0 && sectionTag[sectionCount] == RequestOf(sectionCount) &&
        sectionLists[sectionCount].GetCount() == 0)
        elements--;
    elementEnd = elements;
    CPathBarLock::Unlock();
    int room = clientWidth - buttonWidth - (PathBar_Metrics.iconWidth + ICON_GAP) - SCROLL_SPARE;
    int first = elements;
    // Walks back from the end while the stretch still fits. With positions 0, 20, 60, 80, 160, 180
    // and a room of 130, the stretch from 60 takes 120 and fits, the one from 20 takes 160 and
    // does not, so element 2 is the first visible. With an icon width of 16, scrollX becomes 60 -
    // 20 = 40.
    while (first > 0 && elementPos[elements] - elementPos[first - 1] <= room)
        first--;
    // The last element is shown even when it alone is wider than the room.
    if (first == elements && elements > 0)
        first = elements - 1;
    firstVisible = first;
    scrollX = elementPos[first] - (PathBar_Metrics.iconWidth + ICON_GAP);
}

void CPathBarCombo::PlaceEdit()
{
    if (!editWindow)
        return;
    RECT rect;
    ::GetWindowRect(editWindow, &rect);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT *>(&rect), 2);
    int left = PathBar_Metrics.iconWidth + 2;
    // Moves the left edge clear of the icon and keeps the right edge where it is.
    if (rect.left < PathBar_Metrics.iconWidth + ICON_GAP)
        ::SetWindowPos(editWindow, nullptr, left, rect.top, rect.right - left, rect.bottom - rect.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    // The placing is repeated by timer in case the combo moves its edit field again: the ticks at
    // 250 and 500 ms place it, the third stops the timer. Calls made meanwhile do not restart the
    // count.
    if (placeCount == 0) {
        placeCount = 3;
        ::SetTimer(m_hWnd, PLACE_TIMER, 250, nullptr);
    }
}

LRESULT CPathBarCombo::OnSizeMsg(WPARAM, LPARAM)
{
    // The combo handles the new size first, since it arranges its edit field then and the
    // rectangle read below has to be the new one.
    LRESULT result = Default();
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    clientWidth = client.right;
    clientHeight = client.bottom;
    barWidth = clientWidth;
    buttonWidth = GetSystemMetrics(SM_CXHSCROLL);
    if (editWindow) {
        RECT edit;
        ::GetWindowRect(editWindow, &edit);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT *>(&edit), 2);
        // The button takes all the space right of the edit field, less a border of 2. With a
        // client width of 300 and the field ending at 278 it is 20 wide, if the system's width is
        // smaller.
        if (clientWidth - edit.right - 2 > buttonWidth)
            buttonWidth = clientWidth - edit.right - 2;
    }
    buttonLeft = clientWidth - buttonWidth;
    // The element positions depend on the arrow width.
    if (path[0]) {
        // The lock is held until serial and tags are put back, so the worker never sees the values
        // in between. A list tagged 0x03000005 then still matches section 2 at serial 5.
        CPathBarLock::Lock();
        char copy[PB_PATH_SIZE];
        strcpy(copy, path);
        int serial = pathSerial;
        int tags[PB_LISTS];
        memcpy(tags, sectionTag, sizeof tags);
        LayoutSections(copy, int(strlen(copy)));
        // Relaying out the same path keeps every list.
        pathSerial = serial;
        memcpy(sectionTag, tags, sizeof tags);
        CPathBarLock::Unlock();
    }
    PlaceEdit();
    // Has to follow the layout, as it reads the new positions along with the client and button
    // widths set above.
    UpdateScroll();
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return result;
}

LRESULT CPathBarCombo::OnTimerMsg(WPARAM id, LPARAM)
{
    if (id == PLACE_TIMER) {
        if (placeCount > 0 && --placeCount > 0) {
            PlaceEdit();
        } else {
            placeCount = 0;
            ::KillTimer(m_hWnd, PLACE_TIMER);
        }
        return 0;
    }
    if (id == HOVER_TIMER) {
        // HitTest starts this timer while the combo's own list is down. Closing that list need not
        // bring a mouse message, so the state is polled and the button set back to normal here.
        if (!GetDroppedState()) {
            ::KillTimer(m_hWnd, HOVER_TIMER);
            hoverTimer = 0;
            buttonState = 1;
            ::InvalidateRect(m_hWnd, nullptr, FALSE);
        }
        return 0;
    }
    return Default();
}

void CPathBarCombo::SetFocusElement(int element)
{
    if (element == focusElement)
        return;
    focusElement = element;
    // PBE_NONE is not stored, so lastFocus still names a real element when Paint needs one for an
    // open drop-down.
    if (element != PBE_NONE)
        lastFocus = element;
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

// The hit test every mouse message runs first; returns the element under
// the mouse (or PBE_ value).
int CPathBarCombo::HitTest(UINT message, WPARAM wParam, LPARAM lParam)
{
    int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    int hot = PBE_NONE;
    bool dropped = GetDroppedState() != 0;
    int state = dropped ? 3 : 1;
    // WM_MOUSELEAVE carries no position, so it skips the tests and leaves hot at PBE_NONE.
    if (message != WM_MOUSELEAVE && y >= 0 && y < clientHeight && x >= 0 && x < clientWidth) {
        if (x >= buttonLeft) {
            hot = PBE_BUTTON;
            state = (dropped || (wParam & MK_LBUTTON)) ? 3 : 2;
        } else if (x < PathBar_Metrics.iconWidth + ICON_GAP) {
            hot = PBE_ICON;
        } else {
            int element = ElementAt(x);
            hot = element >= 0 ? element : PBE_FREE;
        }
    }
    if (dropped && !hoverTimer) {
        hoverTimer = 1;
        ::SetTimer(m_hWnd, HOVER_TIMER, 100, nullptr);
    }
    if (hot != hotElement || state != buttonState) {
        // Windows reports the leaving once per request, so tracking is asked for again each time
        // the mouse enters.
        if (hotElement == PBE_NONE && hot != PBE_NONE) {
            TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, m_hWnd, 0};
            TrackMouseEvent(&track);
        }
        int previous = hotElement;
        hotElement = hot;
        buttonState = state;
        if (hot != previous && hot >= 0 && hot < PBE_ICON) {
            // A section's text stands for its arrow: element 3 gives arrow 4, hence section 2.
            // With a drop-down open, moving the mouse along the bar switches to that section's
            // list; otherwise the mouse just ends the keyboard focus.
            int arrow = hot % 2 == 0 ? hot : hot + 1;
            if (dropOpen) {
                SetFocusElement(arrow);
                OpenDropDown(arrow / 2);
            } else if (focusElement != PBE_NONE) {
                SetFocusElement(PBE_NONE);
            }
        }
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    }
    // The wait cursor is set again on each mouse message while a list is being read, as Windows
    // restores the normal cursor when the mouse moves.
    if (dropOpen && pendingTag == -2)
        ::SetCursor(LoadCursor(nullptr, IDC_WAIT));
    if (message == WM_MOUSEMOVE && dragEnabled && pressedOnIcon && hot == PBE_ICON && (wParam & MK_LBUTTON)) {
        int dx = x - mouseDown.x, dy = y - mouseDown.y;
        // A drag starts at 4 pixels in any direction; 3 still count as a click.
        if (dx > 3 || dx < -3 || dy >= 4 || dy <= -4) {
            // Cleared before the drag, so that a later button release over the icon is not taken
            // for a click into text mode.
            pressedOnIcon = 0;
            DragPath();
        }
    }
    return hot;
}

LRESULT CPathBarCombo::OnMouseMsg(WPARAM wParam, LPARAM lParam)
{
    int hot = HitTest(WM_MOUSEMOVE, wParam, lParam);
    // In breadcrumb mode the combo gets to see mouse moves only over its drop button.
    return (hot == PBE_BUTTON || textMode || !breadcrumbMode) ? Default() : 0;
}

LRESULT CPathBarCombo::OnMouseLeaveMsg(WPARAM wParam, LPARAM lParam)
{
    HitTest(WM_MOUSELEAVE, wParam, lParam);
    return Default();
}

LRESULT CPathBarCombo::OnLButtonDownMsg(WPARAM wParam, LPARAM lParam)
{
    int hot = HitTest(WM_LBUTTONDOWN, wParam, lParam);
    mouseDown = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    pressedOnIcon = 0;
    if (!breadcrumbMode)
        return Default();
    if (hot == PBE_ICON) {
        // The press alone does nothing visible: releasing over the icon enters text mode, moving
        // away with the button held can start a drag.
        pressedOnIcon = 1;
        ::SetFocus(m_hWnd);
        return 0;
    }
    if (hot == PBE_FREE) {
        EnterTextMode();
        return 0;
    }
    if (hot == PBE_BUTTON || textMode) {
        // With an arrow focused, the drop button opens that section's drop-down instead of the
        // combo's own list.
        if (focusElement != PBE_NONE && focusElement % 2 == 0) {
            OpenDropDown(focusElement / 2);
            return 0;
        }
        if (GetCurSel() < 0 && !textMode)
            EnterTextMode();
        return Default();
    }
    if (hot < 0 || hot >= elementEnd)
        return 0;
    if (wParam & MK_CONTROL) {
        // With Ctrl held, a click only moves the keyboard focus to the section's arrow.
        SetFocusElement(hot % 2 == 0 ? hot : hot + 1);
        return 0;
    }
    if (hot % 2 == 1) {
        // Odd elements are section texts: element 3 goes to section 2.
        GoToSection((hot + 1) / 2);
        return 0;
    }
    int section = hot / 2;
    if (dropOpen) {
        CloseDropDown();
        return 0;
    }
    if (section == 0 && sectionLists[0].GetCount() > 0) {
        // Drives can come and go while the path stays the same, so the drive mask is compared at
        // each such click before the list is opened.
        DWORD mask = Drive_GetLogicalMask();
        if (mask != driveMask) {
            CPathBarLock::Lock();
            UpdateDrives(mask);
            CPathBarLock::Unlock();
        }
    }
    // When the press itself took the focus from the open list, PathBar_ListProc has closed it and
    // set closeTick just before. Without this test the same click would open it again.
    if (GetTickCount() - closeTick >= REOPEN_DELAY)
        OpenDropDown(section);
    return 0;
}

LRESULT CPathBarCombo::OnLButtonUpMsg(WPARAM wParam, LPARAM lParam)
{
    int hot = HitTest(WM_LBUTTONUP, wParam, lParam);
    // Press and release both have to be on the icon, with no drag in between.
    if (hot == PBE_ICON && pressedOnIcon && breadcrumbMode) {
        pressedOnIcon = 0;
        EnterTextMode();
        return 0;
    }
    pressedOnIcon = 0;
    return Default();
}

LRESULT CPathBarCombo::OnRButtonDownMsg(WPARAM wParam, LPARAM lParam)
{
    int hot = HitTest(WM_RBUTTONDOWN, wParam, lParam);
    if (hot == PBE_BUTTON)
        return Default();
    // Only a section's text offers copying that section, so element 5 gives section 3; arrows, the
    // icon and the free area give -1.
    menuSection = (hot > 0 && hot < PBE_ICON && hot % 2 == 1) ? (hot + 1) / 2 : -1;
    POINT at = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ::ClientToScreen(m_hWnd, &at);
    HMENU menu = CreatePopupMenu();
    if (!menu)
        return 0;
    AppendMenuA(menu, MF_STRING | (path[0] ? 0 : MF_GRAYED), PBC_COPY_PATH, "&Pfad kopieren");
    if (menuSection > 0)
        AppendMenuA(menu, MF_STRING, PBC_COPY_SECTION, "&Abschnitt kopieren");
    // TPM_RETURNCMD makes the call return the chosen command instead of sending WM_COMMAND, and 0
    // when the menu is dismissed.
    UINT command = UINT(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, m_hWnd, nullptr));
    DestroyMenu(menu);
    if (command)
        RunMenuCommand(int(command));
    return 0;
}

// Runs a context menu command: copies the path or the menu's section.
void CPathBarCombo::RunMenuCommand(int command)
{
    if (command == int(PBC_COPY_PATH) && path[0]) {
        char expanded[PB_PATH_SIZE];
        // When the expansion gives no length, the path is copied as it stands.
        int length = Path_ExpandNetworkA(path, expanded, sizeof expanded);
        if (length > 0)
            CopyToClipboard(expanded, length);
        else
            CopyToClipboard(path, int(strlen(path)));
    } else if (command == int(PBC_COPY_SECTION) && menuSection > 0 && menuSection <= sectionCount) {
        const char *text = path + sectionStart[menuSection - 1];
        int length = sectionLength[menuSection - 1];
        while (length > 0 && *text == '\\')
            text++, length--;
        while (length > 0 && text[length - 1] == '\\')
            length--;
        CopyToClipboard(text, length);
    }
}

// A zeroed global block of `size` bytes: the head, then the text at the
// head's end; null when it cannot be had.
static HGLOBAL GlobalBlock(SIZE_T size, const void *head, SIZE_T headSize, const char *text, int length)
{
    // `size` has to cover head and text, which is not checked here. The zero fill provides the
    // terminators after the text, and the caller takes over the block.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (!block)
        return nullptr;
    char *data = static_cast<char *>(GlobalLock(block));
    if (!data) {
        GlobalFree(block);
        return nullptr;
    }
    memcpy(data, head, headSize);
    memcpy(data + headSize, text, length);
    GlobalUnlock(block);
    return block;
}

void CPathBarCombo::CopyToClipboard(const char *text, int length)
{
    Clip_ReportPut(m_hWnd, Clip_PutBytes(m_hWnd, CF_TEXT, text, static_cast<size_t>(length)));
}

void CPathBarCombo::DragPath()
{
    if (!dragEnabled || !path[0])
        return;
    CPathBarLock::Lock();
    HWND parent = GetParent() ? GetParent()->m_hWnd : nullptr;
    FolderTreeNotify notify = {{m_hWnd, UINT_PTR(::GetDlgCtrlID(m_hWnd)), PBN_BEGINDRAG}, nullptr, pathKind, path};
    // The parent is asked first, and a non-zero answer calls the drag off. The record points at
    // the path member itself, not at a copy.
    LRESULT refused = parent ? ::SendMessageA(parent, WM_NOTIFY, notify.hdr.idFrom, LPARAM(&notify)) : 0;
    char dropPath[PB_PATH_SIZE];
    // Paths at a network level are not expanded; they are dragged as they stand.
    int length = pathKind > PBP_NETWORK_LEVEL ? Path_ExpandNetworkA(path, dropPath, sizeof dropPath) : 0;
    if (length <= 0) {
        strcpy(dropPath, path);
        length = int(strlen(dropPath));
    }
    CPathBarLock::Unlock();
    if (refused)
        return;
    // A DROPFILES header, the path and the list's two terminators.
    DROPFILES header = {};
    header.pFiles = sizeof(DROPFILES);
    // The path has at most 259 characters, so at least 5 of the 264 bytes after the header stay
    // zero, enough for the two terminators. fWide is zero in the header, which marks the list as
    // ANSI text.
    HGLOBAL block = GlobalBlock(sizeof(DROPFILES) + PB_PATH_SIZE + 4, &header, sizeof header, dropPath, length);
    if (!block)
        return;
    // The bar accepts no files during the drag, so the path cannot be dropped onto the bar it came
    // from. The value returned here is handed back afterwards.
    int accepting = SetAcceptFiles(0);
    COleDataSource source;
    source.CacheGlobalData(CF_HDROP, block);
    source.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
    SetAcceptFiles(accepting);
    // The parent gets the same record a second time once the drag is over.
    if (parent)
        ::SendMessageA(parent, WM_NOTIFY, notify.hdr.idFrom, LPARAM(&notify));
}

void CPathBarCombo::OnKey(UINT key)
{
    if (sectionCount == 0 || !breadcrumbMode)
        return;
    // UpdateScroll may have left out the last arrow. With 3 sections, elementEnd is 7 and the last
    // arrow 6, or elementEnd is 6 and the last arrow 4.
    int lastArrow = 2 * sectionCount < elementEnd ? 2 * sectionCount : 2 * (sectionCount - 1);
    switch (key) {
    case VK_TAB:
        if (tabToParent && GetParent())
            ::SetFocus(GetParent()->m_hWnd);
        return;
    case VK_RETURN:
        // A key is up when GetKeyState is not negative. Plain Enter goes to the focused section
        // only if it lies above the last one; in all other cases it enters text mode.
        if (GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0 && focusElement > 0 &&
            focusElement % 2 == 0 && focusElement / 2 < sectionCount)
            GoToSection(focusElement / 2);
        else
            EnterTextMode();
        return;
    case VK_LEFT:
    case VK_RIGHT: {
        // Without a keyboard focus the move starts from the element under the mouse. Steps of 2
        // visit arrows only and wrap round: with the last arrow at 6, right goes from 4 to 6 and
        // then to 0.
        int from = focusElement;
        if (from == PBE_NONE && hotElement >= 0 && hotElement < PBE_ICON)
            from = hotElement % 2 == 0 ? hotElement : hotElement + 1;
        int next;
        if (from == PBE_NONE)
            next = key == VK_LEFT ? lastArrow : 0;
        else if (key == VK_LEFT)
            next = from <= 0 ? lastArrow : from - 2;
        else
            next = from >= lastArrow ? 0 : from + 2;
        SetFocusElement(next);
        return;
    }
    case VK_DOWN:
        if (focusElement != PBE_NONE && !dropOpen)
            OpenDropDown(focusElement / 2);
        return;
    }
}

LRESULT CPathBarCombo::OnKeyDownMsg(WPARAM wParam, LPARAM)
{
    if (textMode || !breadcrumbMode)
        return Default();
    // In breadcrumb mode no key press is passed on to the combo, so the arrow keys cannot change
    // its selection.
    OnKey(UINT(wParam));
    return 0;
}

void CPathBarCombo::PaintElement(HDC dc, int element, const RECT &rect)
{
    bool arrow = element % 2 == 0;
    // Text and arrow of a section form a pair, such as 3 and 4 for section 2, and both are drawn
    // pressed while that section's drop-down is open.
    int partner = arrow ? element - 1 : element + 1;
    bool open = dropOpen && (element == 2 * openSection || partner == 2 * openSection);
    bool hot = hotElement == element || (hotElement == partner && element > 0 && partner > 0) ||
               focusElement == element || focusElement == partner;
    if (open || hot)
        PaintItemFace(dc, rect, open ? HIS_PRESSED : HIS_HOT);
    RECT text = rect;
    if (arrow) {
        SelectObject(dc, PathBar_Metrics.glyphFont);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        DrawTextA(dc, open ? "6" : "4", 1, &text, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX | DT_NOCLIP);
    } else {
        // Sections count from 1 here but their tables from 0, so element 3 is section 2 and reads
        // entry 1.
        int section = (element + 1) / 2;
        SelectObject(dc, PathBar_Metrics.barFont);
        // A path that does not exist is drawn greyed.
        SetTextColor(dc, GetSysColor(pathKind == PBP_MISSING ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
        DrawTextA(dc, path + sectionStart[section - 1], sectionLength[section - 1], &text,
                  DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX | DT_NOCLIP);
    }
}

void CPathBarCombo::Paint(HDC dc)
{
    RECT client = {0, 0, clientWidth, clientHeight};
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    // An open drop-down needs a focused element: the arrow belonging to the element under the
    // mouse, else lastFocus. That may come from a longer path, so it is capped: with 3 sections, 8
    // becomes 6.
    if (dropOpen && focusElement == PBE_NONE) {
        int last = 2 * sectionCount;
        focusElement = hotElement >= 0 && hotElement < PBE_ICON ? (hotElement % 2 ? hotElement + 1 : hotElement)
                                                                : (lastFocus > last ? last : lastFocus);
    }
    int top = (clientHeight - PathBar_Metrics.iconHeight) / 2;
    if (PathBar_Metrics.images && pathIcon >= 0)
        ImageList_Draw(PathBar_Metrics.images, pathIcon, dc, 2, top, ILD_TRANSPARENT);
    // Brackets the clipping and the fonts and colours PaintElement selects without restoring them,
    // so that the button and the frame can be drawn outside the clipped area.
    int save = SaveDC(dc);
    SetBkMode(dc, TRANSPARENT);
    IntersectClipRect(dc, PathBar_Metrics.iconWidth + ICON_GAP, 0, buttonLeft, clientHeight);
    CPathBarLock::Lock();
    for (int e = firstVisible; e < elementEnd; e++) {
        RECT rect = {elementPos[e] - scrollX, 1, elementPos[e + 1] - scrollX, clientHeight - 1};
        // Elements run from left to right, so none after this one can be visible either.
        if (rect.left >= buttonLeft)
            break;
        PaintElement(dc, e, rect);
    }
    CPathBarLock::Unlock();
    RestoreDC(dc, save);
    PaintDropButton(dc, {buttonLeft, 0, clientWidth, clientHeight});
    // Drawn last, so that the frame lies over the background, the sections and the button.
    DrawEdge(dc, &client, EDGE_SUNKEN, BF_RECT);
}

LRESULT CPathBarCombo::OnPaintMsg(WPARAM wParam, LPARAM)
{
    if (textMode || !breadcrumbMode)
        return Default();
    // As with the common controls, a device context in wParam is painted
    // into directly.
    if (wParam) {
        Paint(reinterpret_cast<HDC>(wParam));
        return 0;
    }
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(m_hWnd, &paint);
    if (dc) {
        HDC memory = CreateCompatibleDC(dc);
        // Painting goes through a bitmap to avoid flicker; if the memory context or the bitmap
        // cannot be had, the window is painted directly.
        HBITMAP bitmap = memory ? CreateCompatibleBitmap(dc, clientWidth, clientHeight) : nullptr;
        if (bitmap) {
            HGDIOBJ old = SelectObject(memory, bitmap);
            Paint(memory);
            BitBlt(dc, 0, 0, clientWidth, clientHeight, memory, 0, 0, SRCCOPY);
            // The old bitmap goes back in first, as GDI does not delete a bitmap that is still
            // selected.
            SelectObject(memory, old);
            DeleteObject(bitmap);
        } else {
            Paint(dc);
        }
        if (memory)
            DeleteDC(memory);
    }
    EndPaint(m_hWnd, &paint);
    return 0;
}

// The items of the combo's own list (the typed paths): icon and text.
void CPathBarCombo::DrawItem(LPDRAWITEMSTRUCT dis)
{
    // An item number of -1 means that the combo has no item to draw.
    if (!dis || int(dis->itemID) < 0)
        return;
    char text[PB_PATH_SIZE];
    if (GetLBTextLen(int(dis->itemID)) >= PB_PATH_SIZE || GetLBText(int(dis->itemID), text) < 0)
        return;
    RECT rect = dis->rcItem;
    COLORREF back = GetSysColor(COLOR_WINDOW);
    if (dis->itemState & ODS_SELECTED) {
        COLORREF high = GetSysColor(COLOR_HIGHLIGHT);
        // Three parts window colour and one part highlight: 255 mixed with 0 gives 191. The tint
        // stays light enough for the normal text colour used below.
        back = RGB((GetRValue(back) * 3 + GetRValue(high)) / 4, (GetGValue(back) * 3 + GetGValue(high)) / 4,
                   (GetBValue(back) * 3 + GetBValue(high)) / 4);
    }
    HBRUSH brush = CreateSolidBrush(back);
    FillRect(dis->hDC, &rect, brush);
    DeleteObject(brush);
    int icon;
    int length = int(strlen(text));
    bool drivePath = length >= 2 && text[1] == ':';
    if (drivePath && length <= 3)
        icon = Drive_GetIconIndex(text[0], DRIVE_ICON_SMALL);
    else if (!drivePath || (text[0] & ~0x20) == Drive_GetSystemLetter())
        icon = PathBar_GetPathIcon(text, nullptr);
    else
        icon = PathBar_Metrics.folderIcon; // other drives are not touched
    if (PathBar_Metrics.images && icon >= 0)
        ImageList_Draw(PathBar_Metrics.images, icon, dis->hDC, rect.left + 2,
                       rect.top + (rect.bottom - rect.top - PathBar_Metrics.iconHeight) / 2, ILD_TRANSPARENT);
    rect.left += PathBar_Metrics.iconWidth + 6;
    SetBkMode(dis->hDC, TRANSPARENT);
    SetTextColor(dis->hDC, GetSysColor(COLOR_WINDOWTEXT));
    HGDIOBJ old = SelectObject(dis->hDC, PathBar_Metrics.barFont);
    DrawTextA(dis->hDC, text, length, &rect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dis->hDC, old);
}

// Gives each item the same height, whichever one is asked about.
void CPathBarCombo::MeasureItem(LPMEASUREITEMSTRUCT mis)
{
    if (mis)
        mis->itemHeight = UINT(GetItemHeight());
}
