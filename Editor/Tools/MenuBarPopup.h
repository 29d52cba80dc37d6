// Menu-bar popups of other parts (tool menus), in the main window's menu,
// and the reading of a menu item that they and the menu icons share.
#pragma once

#include <windows.h>

// Removes the menu-bar item of the command id (searched from the last),
// releasing its items' records: 1 when removed.
int RemoveMenuBarPopup(UINT id);
// Inserts a copy of the popup with the caption at the position (negative
// or past the end: before the last menu), first removing an older one of
// the command id: 1 when inserted.
int InsertMenuBarPopup(UINT id, HMENU popup, const char *caption, int position);
// Sends a message to the application's main window: its answer, 0 when
// there is no main window.
LRESULT SendToMainWindow(UINT message, WPARAM wParam, LPARAM lParam);

// An item's type, state, id, submenu and data, with its text in UTF-16:
// a tool menu's name may hold characters the code page lacks.
struct MenuItemInfo {
    MENUITEMINFOW mii;
    wchar_t text[64];
};

// Reads the item at a position; false when the menu has none there.
bool ReadMenuItem(HMENU menu, UINT position, MenuItemInfo *info);
