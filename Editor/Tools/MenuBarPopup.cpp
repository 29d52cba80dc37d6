/*
 * Puts popup menus into the menu bar of the main window and takes them out again, with the command
 * id as the key for both. An insert first removes the item with the same id, then fills a new
 * popup from the caller's one and puts that on the bar. The new popup is marked through its item
 * data, and a removal destroys only a popup with this mark. Each change ends with DrawMenuBar,
 * because Windows does not repaint a changed bar by itself.
 */
#include "Editor/Tools/MenuBarPopup.h"

#include "Editor/Messages/RequestCodes.h"

#include "Framework/OwnMessage.h"
#include "Framework/Wnd.h"
#include "Framework/WinApp.h"

#include <algorithm>
#include <cstring>

namespace {

// Item data that marks a menu-bar popup made by InsertMenuBarPopup.
const ULONG_PTR kInsertedPopup = 0xFF55AA88;

HWND MainWindow()
{
    CWnd *main = AfxGetMainWnd();
    return main ? main->m_hWnd : nullptr;
}

} // namespace

bool ReadMenuItem(HMENU menu, UINT position, MenuItemInfo *info)
{
    std::memset(info, 0, sizeof *info);
    info->mii.cbSize = sizeof info->mii;
    info->mii.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_DATA | MIIM_STRING;
    info->mii.dwTypeData = info->text;
    // The size counts the NUL, so a longer text is cut to 63 characters. dwTypeData points into
    // the same struct: a copied MenuItemInfo would still refer to the text of the first one.
    info->mii.cch = sizeof info->text / sizeof info->text[0];
    return GetMenuItemInfoW(menu, position, TRUE, &info->mii) != FALSE;
}

LRESULT SendToMainWindow(UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND main = MainWindow();
    return main ? SendMessageA(main, message, wParam, lParam) : 0;
}

int RemoveMenuBarPopup(UINT id)
{
    HWND main = MainWindow();
    HMENU bar = main ? GetMenu(main) : nullptr;
    if (!bar)
        return 0;
    for (int i = GetMenuItemCount(bar) - 1; i >= 0; --i) {
        MenuItemInfo info;
        if (!ReadMenuItem(bar, static_cast<UINT>(i), &info) || info.mii.wID != id)
            continue;
        // The message carries the popup's handle and an item position, so it has to go out while
        // the popup still exists.
        if (HMENU popup = info.mii.hSubMenu)
            for (int n = GetMenuItemCount(popup) - 1; n >= 0; --n)
                SendOwnMessage(main, WM_MENUITEM_RELEASE, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(popup));
        // RemoveMenu only detaches the popup; destroying it is a separate step.
        RemoveMenu(bar, static_cast<UINT>(i), MF_BYPOSITION);
        if (info.mii.hSubMenu && info.mii.dwItemData == kInsertedPopup)
            DestroyMenu(info.mii.hSubMenu);
        DrawMenuBar(main);
        return 1;
    }
    return 0;
}

int InsertMenuBarPopup(UINT id, HMENU popup, const char *caption, int position)
{
    HWND main = MainWindow();
    HMENU bar = main ? GetMenu(main) : nullptr;
    if (!bar || !popup)
        return 0;
    RemoveMenuBarPopup(id);
    HMENU copy = CreatePopupMenu();
    if (!copy)
        return 0;
    for (int i = 0; i < GetMenuItemCount(popup); ++i) {
        MenuItemInfo info;
        if (!ReadMenuItem(popup, static_cast<UINT>(i), &info))
            continue;
        info.mii.dwTypeData = info.text;
        InsertMenuItemW(copy, static_cast<UINT>(i), TRUE, &info.mii);
    }
    // Counted after the removal above, so a replaced popup is not included. With 6 items left,
    // position -1 or 6 gives 5, just before the last; an empty bar gives 0.
    int count = GetMenuItemCount(bar);
    // The last menu stays last.
    UINT at = position < 0 || position >= count ? static_cast<UINT>(std::max(count - 1, 0)) : static_cast<UINT>(position);
    MENUITEMINFOA item = {};
    item.cbSize = sizeof item;
    item.fMask = MIIM_ID | MIIM_SUBMENU | MIIM_DATA | MIIM_STRING;
    item.wID = id;
    item.hSubMenu = copy;
    item.dwItemData = kInsertedPopup;
    char text[64] = "";
    lstrcpynA(text, caption ? caption : "", sizeof text);
    item.dwTypeData = text;
    if (!InsertMenuItemA(bar, at, TRUE, &item)) {
        // The copy belongs to no menu yet, so nothing else would free it.
        DestroyMenu(copy);
        return 0;
    }
    DrawMenuBar(main);
    return 1;
}
