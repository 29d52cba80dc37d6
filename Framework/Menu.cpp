/*
 * Ties menu handles to CMenu objects through a handle map and passes the other calls to the
 * Windows menu functions. Created and loaded menus go through Attach, which registers the object
 * as the handle's permanent wrapper, so FromHandle returns that same object. Detach undoes this,
 * and DestroyMenu, which the destructor also calls, goes through Detach.
 */
#include "Framework/Menu.h"

#include "Framework/HandleMap.h"
#include "Framework/WinApp.h"
#include "Framework/Wnd.h"

IMPLEMENT_DYNAMIC(CMenu, CObject)

namespace {

CHandleMap &MenuMap()
{
    return HandleMapOf<CMenu, &CMenu::m_hMenu>();
}

} // namespace

CMenu::~CMenu()
{
    DestroyMenu();
}

CMenu *CMenu::FromHandle(HMENU hMenu)
{
    return static_cast<CMenu *>(MenuMap().FromHandle(hMenu));
}

void CMenu::DeleteTempMap()
{
    MenuMap().DeleteTemp();
}

BOOL CMenu::Attach(HMENU hMenu)
{
    // Null is refused, so a failed create or load comes back from its caller as FALSE.
    if (m_hMenu || !hMenu)
        return FALSE;
    m_hMenu = hMenu;
    MenuMap().SetPermanent(hMenu, this);
    return TRUE;
}

HMENU CMenu::Detach()
{
    HMENU h = m_hMenu;
    // A temporary wrapper is not the permanent entry, so it skips this call; RemoveHandle would
    // delete the very object that is running Detach.
    if (h && MenuMap().LookupPermanent(h) == this)
        MenuMap().RemoveHandle(h);
    m_hMenu = nullptr;
    return h;
}

BOOL CMenu::CreateMenu()
{
    return Attach(::CreateMenu());
}

BOOL CMenu::CreatePopupMenu()
{
    return Attach(::CreatePopupMenu());
}

BOOL CMenu::LoadMenu(UINT nIDResource)
{
    return Attach(::LoadMenuA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nIDResource)));
}

BOOL CMenu::LoadMenu(const char *pszResourceName)
{
    return Attach(::LoadMenuA(AfxGetResourceHandle(), pszResourceName));
}

BOOL CMenu::DestroyMenu()
{
    if (!m_hMenu)
        return FALSE;
    // Detach runs first, so the map has dropped the handle before Windows can reuse its value.
    return ::DestroyMenu(Detach());
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, const char *pszNewItem)
{
    // With MF_POPUP, nIDNewItem is a submenu handle. Destroying this menu then destroys the
    // submenu too, so a CMenu that owns it should Detach it.
    return ::AppendMenuA(m_hMenu, nFlags, nIDNewItem, pszNewItem);
}

BOOL CMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, const char *pszNewItem)
{
    return ::InsertMenuA(m_hMenu, nPosition, nFlags, nIDNewItem, pszNewItem);
}

BOOL CMenu::ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, const char *pszNewItem)
{
    return ::ModifyMenuA(m_hMenu, nPosition, nFlags, nIDNewItem, pszNewItem);
}

BOOL CMenu::DeleteMenu(UINT nPosition, UINT nFlags)
{
    // Also destroys a submenu opened by the item.
    return ::DeleteMenu(m_hMenu, nPosition, nFlags);
}

BOOL CMenu::RemoveMenu(UINT nPosition, UINT nFlags)
{
    // Leaves the item's submenu alive, so its handle can be used again.
    return ::RemoveMenu(m_hMenu, nPosition, nFlags);
}

UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable)
{
    return (UINT)::EnableMenuItem(m_hMenu, nIDEnableItem, nEnable);
}

DWORD CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck)
{
    return ::CheckMenuItem(m_hMenu, nIDCheckItem, nCheck);
}

BOOL CMenu::CheckMenuRadioItem(UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT nFlags)
{
    return ::CheckMenuRadioItem(m_hMenu, nIDFirst, nIDLast, nIDItem, nFlags);
}

BOOL CMenu::SetDefaultItem(UINT uItem, BOOL fByPos)
{
    return ::SetMenuDefaultItem(m_hMenu, uItem, fByPos);
}

CMenu *CMenu::GetSubMenu(int nPos) const
{
    // Null when the item opens no submenu, because FromHandle maps a null handle to null.
    return FromHandle(::GetSubMenu(m_hMenu, nPos));
}

int CMenu::GetMenuItemCount() const
{
    return ::GetMenuItemCount(m_hMenu);
}

UINT CMenu::GetMenuItemID(int nPos) const
{
    // Gives (UINT)-1 for an item that opens a submenu.
    return ::GetMenuItemID(m_hMenu, nPos);
}

UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const
{
    return ::GetMenuState(m_hMenu, nID, nFlags);
}

int CMenu::GetMenuString(UINT nIDItem, char *pszText, int nMaxCount, UINT nFlags) const
{
    return ::GetMenuStringA(m_hMenu, nIDItem, pszText, nMaxCount, nFlags);
}

BOOL CMenu::GetMenuItemInfo(UINT uItem, MENUITEMINFOA *pInfo, BOOL fByPos) const
{
    // The caller must set cbSize and fMask in pInfo before the call.
    return ::GetMenuItemInfoA(m_hMenu, uItem, fByPos, pInfo);
}

BOOL CMenu::SetMenuItemInfo(UINT uItem, MENUITEMINFOA *pInfo, BOOL fByPos)
{
    return ::SetMenuItemInfoA(m_hMenu, uItem, fByPos, pInfo);
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd *pWnd, const RECT *prcRect)
{
    return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, pWnd ? pWnd->m_hWnd : nullptr, prcRect);
}
