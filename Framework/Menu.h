// CMenu: a menu handle with the menu calls.  A CMenu that created, loaded
// or attached its menu destroys it in its destructor; Detach hands the
// handle back (for example after SetMenu gave it to a window).
#pragma once

#include "Framework/Object.h"

class CWnd;

class CMenu : public CObject {
    DECLARE_DYNAMIC(CMenu)
public:
    CMenu() : m_hMenu(nullptr) {}
    ~CMenu() override;

    HMENU m_hMenu;

    // The wrapper of a menu handle: the attached CMenu, else a temporary one
    // that lives until the next idle time.
    static CMenu *FromHandle(HMENU hMenu);
    static void DeleteTempMap();

    HMENU GetSafeHmenu() const { return m_hMenu; }
    operator HMENU() const { return m_hMenu; }
    BOOL Attach(HMENU hMenu);
    HMENU Detach();

    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    BOOL LoadMenu(UINT nIDResource);
    BOOL LoadMenu(const char *pszResourceName);
    BOOL DestroyMenu();

    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, const char *pszNewItem = nullptr);
    BOOL InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, const char *pszNewItem = nullptr);
    BOOL ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, const char *pszNewItem = nullptr);
    BOOL DeleteMenu(UINT nPosition, UINT nFlags);
    BOOL RemoveMenu(UINT nPosition, UINT nFlags);
    // Previous state, or -1 when the item does not exist.
    UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable);
    DWORD CheckMenuItem(UINT nIDCheckItem, UINT nCheck);
    BOOL CheckMenuRadioItem(UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT nFlags);
    BOOL SetDefaultItem(UINT uItem, BOOL fByPos = FALSE);

    CMenu *GetSubMenu(int nPos) const;
    int GetMenuItemCount() const;
    UINT GetMenuItemID(int nPos) const;
    UINT GetMenuState(UINT nID, UINT nFlags) const;
    int GetMenuString(UINT nIDItem, char *pszText, int nMaxCount, UINT nFlags) const;
    BOOL GetMenuItemInfo(UINT uItem, MENUITEMINFOA *pInfo, BOOL fByPos = FALSE) const;
    BOOL SetMenuItemInfo(UINT uItem, MENUITEMINFOA *pInfo, BOOL fByPos = FALSE);

    // With TPM_RETURNCMD the chosen command (0 for none), else success.
    BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd *pWnd, const RECT *prcRect = nullptr);
};
