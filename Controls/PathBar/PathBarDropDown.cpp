// CPathBarCombo: the drop-down list view of a section, choosing from it and
// its keyboard with the type-ahead search shared by all drop-downs.
#include "Controls/PathBar/PathBar.h"
#include "Controls/Shell/NetworkPath.h"
#include "Controls/PathBar/PathBarMetrics.h"

#include <commctrl.h>
#include <string.h>

namespace {

// Shows the sub-folders of one section in a virtual list view and turns the chosen entry into a
// new path. OpenDropDown records the open section, then shows its list at once through
// ShowDropList or asks the worker for it, with pendingTag at -2 for the wait. The list view holds
// no texts: OnNotify hands them out from the open section's list under CPathBarLock. Keys reach
// ListKey through PathBar_ListProc, and both Enter and a click end in ChooseListItem, which closes
// the drop-down before it calls SetPath.
constexpr size_t TYPE_AHEAD_MAX = 16;

// Folds a-z and the accented lower-case letters 0xE0 to 0xFE to upper case.
unsigned char FoldCase(unsigned char c)
{
    // 0xF7 is left out because it is the division sign, not a letter. As an example, 0xE4 folds to
    // 0xC4.
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return (unsigned char)(c - 0x20);
    return c;
}

bool StartsWithFolded(const char *text, const char *prefix, int length)
{
    // The end of the text is tested first, so a name shorter than the prefix fails without being
    // read past its terminator.
    for (int i = 0; i < length; i++)
        if (!text[i] || FoldCase((unsigned char)text[i]) != FoldCase((unsigned char)prefix[i]))
            return false;
    return true;
}

} // namespace

void CPathBarCombo::OpenDropDown(int section)
{
    if (section < 0 || section > sectionCount || !dropList)
        return;
    // The request word joins section and path serial: section 2 at serial 5 gives 0x03000005. A
    // list already showing is left alone, but the same section opens anew once the serial has
    // changed.
    int request = RequestOf(section);
    if (dropOpen && openSection == section && pendingTag == request)
        return;
    PathBar_Metrics.typeAheadLength = 0;
    PathBar_Metrics.typeAhead[0] = 0;
    dropOpen = 1;
    openSection = section;
    pendingTag = request;
    POINT cursor;
    GetCursorPos(&cursor);
    ::ScreenToClient(m_hWnd, &cursor);
    int under = ElementAt(cursor.x);
    if (under >= 0)
        lastFocus = under;
    if (!IsListReady(section)) {
        ::SetFocus(m_hWnd);
        pendingTag = -2;
        ::ShowWindow(dropList, SW_HIDE);
        ::SetCursor(LoadCursor(nullptr, IDC_WAIT));
        RequestList(section);
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        return;
    }
    ShowDropList(section);
}

// Shows the drop-down of a section whose list is ready.
void CPathBarCombo::ShowDropList(int section)
{
    // Count and sizes are copied together under the lock shared with the worker. The list may
    // change once it is released, so OnNotify checks each item number again.
    CPathBarLock::Lock();
    int count = sectionLists[section].GetCount();
    int width = dropWidth[section], height = dropHeight[section], scroll = dropScroll[section];
    pendingTag = RequestOf(section);
    CPathBarLock::Unlock();
    if (count == 0) {
        CloseDropDown();
        return;
    }
    ListView_SetItemCountEx(dropList, count, LVSICF_NOINVALIDATEALL);
    ListView_SetColumnWidth(dropList, 0, width - scroll - 1);
    // Item -1 addresses all items, so a selection from the list shown before does not carry over.
    ListView_SetItemState(dropList, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    // Below the section's arrow, in screen coordinates.
    POINT at = {elementPos[2 * section] - scrollX, clientHeight};
    ::ClientToScreen(m_hWnd, &at);
    RECT bar;
    ::GetWindowRect(m_hWnd, &bar);
    at.y = bar.bottom;
    HMONITOR monitor = MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    GetMonitorInfoA(monitor, &info);
    const RECT &work = info.rcWork;
    // Below the bar is preferred, then above; if neither has room, the height is cut. With a work
    // area from 0 to 1040, a bar from 1000 to 1024 and a height of 300, the bottom would be 1324,
    // so the list goes up to 700.
    if (at.y + height > work.bottom) {
        if (bar.top - height >= work.top)
            at.y = bar.top - height;
        else
            height = work.bottom - at.y;
    }
    if (at.x + width > work.right)
        at.x = work.right - width;
    // Tested after the right edge, so a list wider than the work area keeps its left side visible.
    if (at.x < work.left)
        at.x = work.left;
    ::SetWindowPos(dropHost, nullptr, at.x, at.y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    ::SetFocus(dropList);
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CPathBarCombo::CloseDropDown()
{
    if (!dropOpen)
        return;
    // Cleared before the window is hidden: if hiding takes the focus from the list, WM_KILLFOCUS
    // calls this method again and it returns at once.
    dropOpen = 0;
    openSection = -1;
    pendingTag = -1;
    if (dropHost)
        ::ShowWindow(dropHost, SW_HIDE);
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

int CPathBarCombo::ChooseListItem(int section, int item)
{
    CloseDropDown();
    int result = 0;
    CPathBarLock::Lock();
    if (section >= 0 && section <= sectionCount && item >= 0 && item < sectionLists[section].GetCount()) {
        char newPath[PB_PATH_SIZE];
        // The path is kept up to the cut, and in section 0 the entry replaces all of it. With
        // C:\Windows and a cut of 10, path[9] is no separator, so choosing System32 gives 10 + 1 +
        // 8 = 19 characters.
        int cut = section == 0 ? 0 : sectionStart[section];
        const CStringChain &list = sectionLists[section];
        int nameLength = list.GetLength(item);
        bool needSeparator = cut > 0 && !IsPathSeparator(path[cut - 1]);
        int length = cut + (needSeparator ? 1 : 0) + nameLength;
        if (length < 256) {
            memcpy(newPath, path, cut);
            if (needSeparator)
                newPath[cut] = '\\';
            memcpy(newPath + cut + (needSeparator ? 1 : 0), list.GetText(item), nameLength);
            newPath[length] = 0;
            PathBarEntry entry;
            list.GetUserData(item, &entry);
            chosenIcon = entry.icon;
            bool network = entry.kind == PBK_NETWORK;
            // Two leading separators make a network form even for a plain folder entry. The length
            // fills the low bits: 19 characters with PBSP_ASIS and the icon flag give 0x497B8013.
            int form = (network || (IsPathSeparator(newPath[0]) && IsPathSeparator(newPath[1]))) ? PBSP_NETWORK
                                                                                                   : PBSP_ASIS;
            form |= PBSP_ICON | (network ? PBSP_NETLEVEL : 0) | length;
            // Name and entry are copied by now, so the lock can be let go while SetPath runs;
            // nothing from the list is used afterwards.
            CPathBarLock::Unlock();
            result = SetPath(newPath, form);
            CPathBarLock::Lock();
        }
    }
    CPathBarLock::Unlock();
    if (focusElement != PBE_NONE) {
        focusElement = PBE_NONE;
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    }
    ::SetFocus(m_hWnd);
    return result;
}

// The drop-down's requests for item texts and icons, and its clicks.
BOOL CPathBarCombo::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT *result)
{
    NMHDR *header = reinterpret_cast<NMHDR *>(lParam);
    if (!header || !dropList || header->hwndFrom != dropList)
        return CComboBox::OnNotify(wParam, lParam, result);
    *result = 0;
    if (header->code == LVN_GETDISPINFOA) {
        LVITEMA &item = reinterpret_cast<NMLVDISPINFOA *>(lParam)->item;
        CPathBarLock::Lock();
        // With no drop-down open, openSection is -1 and no valid index, so the request is left
        // unfilled.
        const CStringChain *list = openSection >= 0 ? &sectionLists[openSection] : nullptr;
        if (list && item.iItem >= 0 && item.iItem < list->GetCount()) {
            if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0)
                lstrcpynA(item.pszText, list->GetText(item.iItem), item.cchTextMax);
            if (item.mask & LVIF_IMAGE) {
                PathBarEntry entry;
                list->GetUserData(item.iItem, &entry);
                item.iImage = entry.icon;
            }
        }
        CPathBarLock::Unlock();
    } else if (header->code == NM_CLICK) {
        int item = reinterpret_cast<NMITEMACTIVATE *>(lParam)->iItem;
        if (item >= 0)
            ChooseListItem(openSection, item);
    }
    return TRUE;
}

// Type-ahead: selects the first entry that starts with the typed text.
void CPathBarCombo::TypeAhead(unsigned char c)
{
    PathBarMetrics &m = PathBar_Metrics;
    DWORD now = GetTickCount();
    // The pause that ends a search text grows with its length: 750 ms after one or two characters,
    // 1000 ms after more. The unsigned difference stays right when the tick count wraps.
    DWORD limit = m.typeAheadLength == 0 ? 500 : m.typeAheadLength <= 2 ? 750 : 1000;
    // Repeating a single letter starts over instead of searching for it doubled, so each press
    // steps to the next entry with that letter.
    if (now - m.typeAheadTick > limit || (m.typeAheadLength == 1 && (unsigned char)m.typeAhead[0] == c))
        m.typeAheadLength = 0;
    m.typeAheadTick = now;
    if (size_t(m.typeAheadLength) >= TYPE_AHEAD_MAX)
        return;
    m.typeAhead[m.typeAheadLength++] = char(c);
    m.typeAhead[m.typeAheadLength] = 0;
    // The first attempt looks for the whole text; if nothing matches, the second starts a new text
    // from the last character alone.
    for (int attempt = 0; attempt < 2; attempt++) {
        CPathBarLock::Lock();
        const CStringChain &list = sectionLists[openSection >= 0 ? openSection : 0];
        int count = openSection >= 0 ? list.GetCount() : 0;
        int selected = ListView_GetNextItem(dropList, -1, LVNI_SELECTED);
        // One letter searches from behind the selection, a longer text from the selection itself.
        // With Data selected among Data, Docs and Dumps, "d" moves to Docs and an "o" typed next
        // stays there. The search wraps round at the end.
        int start = m.typeAheadLength == 1 ? selected + 1 : (selected < 0 ? 0 : selected);
        int found = -1;
        for (int n = 0; n < count && found < 0; n++) {
            int index = (start + n) % count;
            if (StartsWithFolded(list.GetText(index), m.typeAhead, m.typeAheadLength))
                found = index;
        }
        CPathBarLock::Unlock();
        if (found >= 0) {
            ListView_SetItemState(dropList, found, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            ListView_EnsureVisible(dropList, found, FALSE);
            return;
        }
        if (m.typeAheadLength < 2)
            return;
        m.typeAhead[0] = char(c);
        m.typeAhead[1] = 0;
        m.typeAheadLength = 1;
    }
}

LRESULT CPathBarCombo::ListKey(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CHAR) {
        if (wParam >= 32)
            TypeAhead((unsigned char)wParam);
        return 0;
    }
    switch (wParam) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_UP:
    case VK_DOWN:
        return CallWindowProcA(listProc, dropList, message, wParam, lParam);
    case VK_RETURN: {
        int item = ListView_GetNextItem(dropList, -1, LVNI_SELECTED);
        if (item >= 0 && ChooseListItem(openSection, item)) {
            // SetPath has already changed sectionCount, so the focus lands on the last arrow of
            // the new path.
            focusElement = 2 * sectionCount;
            lastFocus = focusElement;
            ::InvalidateRect(m_hWnd, nullptr, FALSE);
        }
        return 0;
    }
    case VK_ESCAPE:
        CloseDropDown();
        ::SetFocus(m_hWnd);
        return 0;
    case VK_LEFT:
    case VK_RIGHT: {
        int arrows = sectionCount + 1;
        int current = openSection >= 0 ? openSection : 0;
        // Adding arrows - 1 steps back without going negative: with 4 arrows, left from 0 gives 3,
        // and right from 3 gives 0.
        int next = (current + (wParam == VK_RIGHT ? 1 : arrows - 1)) % arrows;
        SetFocusElement(2 * next);
        OpenDropDown(next);
        return 0;
    }
    }
    return 0;
}

LRESULT CALLBACK PathBar_ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam)
{
    CPathBarCombo *bar = static_cast<CPathBarCombo *>(GetPropA(list, "PathBarCombo"));
    if (!bar || !bar->listProc)
        return DefWindowProcA(list, message, wParam, lParam);
    switch (message) {
    case WM_KEYDOWN:
    case WM_CHAR:
        return bar->ListKey(message, wParam, lParam);
    case WM_GETDLGCODE:
        return DLGC_WANTALLKEYS | DLGC_WANTCHARS;
    case WM_KILLFOCUS:
        if (bar->dropOpen && bar->pendingTag != -2) {
            POINT cursor;
            GetCursorPos(&cursor);
            ::ScreenToClient(bar->m_hWnd, &cursor);
            int element = bar->ElementAt(cursor.x);
            // Records the time when the mouse is over an arrow, so that OnLButtonDownMsg does not
            // reopen the list that the same press has just closed.
            if (element >= 0 && element % 2 == 0)
                bar->closeTick = GetTickCount();
            bar->CloseDropDown();
        }
        break;
    case WM_NCDESTROY: {
        WNDPROC proc = bar->listProc;
        RemovePropA(list, "PathBarCombo");
        return CallWindowProcA(proc, list, message, wParam, lParam);
    }
    }
    return CallWindowProcA(bar->listProc, list, message, wParam, lParam);
}
