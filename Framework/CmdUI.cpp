#include "Framework/CmdUI.h"

#include "Framework/CmdTarget.h"
#include "Framework/Menu.h"
#include "Framework/String.h"
#include "Framework/Wnd.h"

CCmdUI::CCmdUI()
    : m_nID(0), m_nIndex(0), m_pMenu(nullptr), m_pSubMenu(nullptr), m_pOther(nullptr),
      m_nIndexMax(0), m_bEnableChanged(FALSE), m_bContinueRouting(FALSE)
{
}

void CCmdUI::Enable(BOOL bOn)
{
    if (m_pMenu) {
        // A popup item has no command of its own; it is never greyed here.
        if (!m_pSubMenu)
            m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : MF_DISABLED | MF_GRAYED));
    } else if (m_pOther) {
        HWND hWnd = m_pOther->m_hWnd;
        // Disabling the window with the focus would leave the keyboard stuck:
        // the focus moves on to the next control of the dialog first.
        if (!bOn && ::GetFocus() == hWnd) {
            HWND hParent = ::GetParent(hWnd);
            if (hParent)
                ::SendMessageA(hParent, WM_NEXTDLGCTL, 0, FALSE);
        }
        ::EnableWindow(hWnd, bOn);
    }
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck)
{
    if (m_pMenu) {
        if (!m_pSubMenu)
            m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
    } else if (m_pOther) {
        HWND hWnd = m_pOther->m_hWnd;
        if (::SendMessageA(hWnd, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON)
            ::SendMessageA(hWnd, BM_SETCHECK, (WPARAM)nCheck, 0);
    }
}

void CCmdUI::SetRadio(BOOL bOn)
{
    if (m_pMenu) {
        if (m_pSubMenu)
            return;
        // A radio mark is a check drawn as a bullet.
        MENUITEMINFOA mii;
        ZeroMemory(&mii, sizeof(mii));
        mii.cbSize = sizeof(mii);
        mii.fMask = MIIM_FTYPE | MIIM_STATE;
        if (!m_pMenu->GetMenuItemInfo(m_nIndex, &mii, TRUE))
            return;
        mii.fType |= MFT_RADIOCHECK;
        if (bOn)
            mii.fState |= MFS_CHECKED;
        else
            mii.fState &= ~MFS_CHECKED;
        m_pMenu->SetMenuItemInfo(m_nIndex, &mii, TRUE);
    } else {
        SetCheck(bOn ? 1 : 0);
    }
}

void CCmdUI::SetText(const char *pszText)
{
    if (m_pMenu) {
        if (m_pSubMenu)
            return;
        // Only the text changes; id, state and type stay.
        MENUITEMINFOA mii;
        ZeroMemory(&mii, sizeof(mii));
        mii.cbSize = sizeof(mii);
        mii.fMask = MIIM_STRING;
        mii.dwTypeData = const_cast<char *>(pszText ? pszText : "");
        m_pMenu->SetMenuItemInfo(m_nIndex, &mii, TRUE);
    } else if (m_pOther) {
        CString current;
        m_pOther->GetWindowText(current);
        if (current != (pszText ? pszText : ""))
            m_pOther->SetWindowText(pszText);
    }
}

BOOL CCmdUI::DoUpdate(CCmdTarget *pTarget, BOOL bDisableIfNoHandler)
{
    m_bEnableChanged = FALSE;
    BOOL handled = pTarget->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    if (!handled && bDisableIfNoHandler && !m_bEnableChanged) {
        AFX_CMDHANDLERINFO info = {nullptr, nullptr};
        Enable(pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
    }
    return handled;
}
