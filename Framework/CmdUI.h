// CCmdUI: one user-interface item of a command (a menu item, or a control
// such as a tool bar button or a status pane) while its update handler runs.
// The ON_UPDATE_COMMAND_UI handler calls Enable, SetCheck, SetRadio or
// SetText; the item's owner (menu update, bars) then sees the changes.
#pragma once

#include <windows.h>

class CCmdTarget;
class CMenu;
class CWnd;

class CCmdUI {
public:
    CCmdUI();
    virtual ~CCmdUI() {}

    UINT m_nID;        // the command
    UINT m_nIndex;     // position of the menu item (or the bar item)
    CMenu *m_pMenu;    // the menu of the item, or null
    CMenu *m_pSubMenu; // the popup the item opens, or null
    CWnd *m_pOther;    // the control, or null for a menu item
    UINT m_nIndexMax;  // number of items of the menu or bar being updated
    BOOL m_bEnableChanged;   // Enable was called
    BOOL m_bContinueRouting; // the handler asked for the next target

    virtual void Enable(BOOL bOn = TRUE);
    // 0 unchecked, 1 checked, 2 indeterminate (controls only).
    virtual void SetCheck(int nCheck = 1);
    virtual void SetRadio(BOOL bOn = TRUE);
    virtual void SetText(const char *pszText);

    // Lets the routing continue to the next command target.
    void ContinueRouting() { m_bContinueRouting = TRUE; }

    // Asks pTarget's update handler about the item.  When there is none and
    // bDisableIfNoHandler is set, the item is enabled exactly when the target
    // has a handler for the command.  Returns whether a handler ran.
    BOOL DoUpdate(CCmdTarget *pTarget, BOOL bDisableIfNoHandler);
};
