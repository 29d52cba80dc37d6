// CMainFrame: the editor's main window.  It holds the toolbar, the status
// bar and the one text view, keeps the user's frame settings, and is the editor's door
// for other programs: WM_COPYDATA requests, WM_EDITOR_REQUEST, and
// WM_VIEW_REQUEST, which it hands on to the active view.
#pragma once

#include "Editor/App/InstanceRequest.h"
#include "Editor/App/MenuIcons.h"
#include "Editor/App/StatusPanes.h"

#include "Controls/Toolbar/ToolBarNew.h"

#include "Framework/FrameWnd.h"
#include "Framework/StatusBar.h"
#include "Framework/String.h"

class CAnsiView;
class CTextView;
class CCmdUI;

// The menu look, flat (1) or classic (0); setting "MenuMode".
extern int MenuMode;

class CMainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();
    // Writes the frame settings back.
    ~CMainFrame() override;

    // The characters of the string stored by COPYDATA_SET_STRING.
    const char *GetStoredString() const { return m_storedString; }

    void ActivateFrame(int nCmdShow = -1) override;

    // Gives the menus the images of the toolbar resources (ids ended by 0):
    // 1 when at least one image was loaded.
    int LoadMenuIcons(const UINT *ids, int count);
    // The menu-icon operations on the frame's menu bar, for code outside
    // the frame (CMenuIcons says what each answers): the text of a
    // command's owner-drawn item, the image a command shows, and new images
    // from an icon or a bitmap with its mask colour.
    int SetMenuItemText(UINT id, const char *text);
    int GetMenuCommandImage(UINT id) const;
    int SetMenuCommandImage(UINT id, int image);
    int AddMenuIcon(HICON icon, UINT id);
    int AddMenuBitmap(HBITMAP bitmap, COLORREF mask, UINT id);

protected:
    // Answers a WM_COPYDATA the editor does not serve before anything else
    // runs for it (CopyData_IsServed).
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(LPCREATESTRUCTA lpCreateStruct);
    BOOL OnCopyData(CWnd *pWnd, COPYDATASTRUCT *pCopyDataStruct);
    // Whether an open request is answered 0 without anything else done.
    bool RefusesOpenRequest();
    // Opens the file of an open request; FALSE when it was not opened.
    BOOL OpenRequestedFile(const char *name);
    LRESULT OnViewRequest(WPARAM wParam, LPARAM lParam);
    LRESULT OnInstanceRequest(WPARAM wParam, LPARAM lParam);
    void OnWindowTopMost();
    void OnUpdateWindowTopMost(CCmdUI *pCmdUI);
    void OnWindowSplit();
    void OnUpdateWindowSplit(CCmdUI *pCmdUI);
    void OnViewFlatToolbar();
    void OnUpdateViewFlatToolbar(CCmdUI *pCmdUI);
    void OnViewMenuMode();
    void OnUpdateViewMenuMode(CCmdUI *pCmdUI);
    // The status pane service (WM_STATUS_PANES) and its coloured panes.
    LRESULT OnStatusBarRequest(WPARAM wParam, LPARAM lParam);
    LRESULT OnDrawStatusPane(WPARAM wParam, LPARAM lParam);
    LRESULT OnMenuIconQuery(WPARAM wParam, LPARAM lParam);
    void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    void OnInitMenuPopup(CMenu *pPopupMenu, UINT nIndex, BOOL bSysMenu);
    LRESULT OnInitMenuBar(WPARAM wParam, LPARAM lParam);
    bool MenuPickHolds(UINT id) override;
    LRESULT OnMenuItemRelease(WPARAM wParam, LPARAM lParam);
    LRESULT OnMenuChar(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    // WM_EDITOR_REQUEST code 2: the active document's path to window target.
    LRESULT SendPathTo(HWND target);
    CString ActivePath();
    // The active view as a character-cell view, or null.
    CAnsiView *GetCellView() const;
    // The active view as a text view, or null.
    CTextView *GetTextView() const;

    // The toolbar: made and loaded first, docked once the status bar exists.
    BOOL CreateToolBar();
    void DockToolBar();

    // A coloured status pane: its colours (negative: default) and text.
    struct StatusPaneRecord {
        LONG background;
        LONG textColor;
        int length;
        char text[1];
    };
    // The bar's panes with their groups, and the bar set to a new layout.
    std::vector<StatusPaneSlot> ReadPanes() const;
    void ApplyPanes(const std::vector<StatusPaneSlot> &panes, bool keepTexts);
    LRESULT SetPaneTextAndColors(int index, const char *text, LONG background, LONG textColor, BOOL redraw);
    LRESULT ChangePaneColors(int index, LONG background, LONG textColor, BOOL redraw);
    void FreePaneRecords();

    // The text's change count when the menu bar opened: the recent files
    // and the tool menus it shows are those of that text.
    unsigned m_menuBarChanges = 0;
    CToolBarNew m_wndToolBar;
    CMenuIcons m_menuIcons;
    CStatusBar m_wndStatusBar;
    CStatusPaneModel m_paneModel;
    int m_paneGroups[CStatusPaneModel::kMaxPanes] = {};
    StatusPaneRecord *m_paneRecords[CStatusPaneModel::kMaxPanes] = {};
    CString m_storedString;
    bool m_servingOpenRequest = false; // an open request is being served (its questions are open)
    int flatMode;  // 1: flat toolbar
    int topMost;   // 1: the window stays above the others (not stored)
    int splitMode; // 1: the view may be split
};
