// CMainFrame: the editor's main window.  It holds the status bar and the
// one text view, keeps the user's frame settings, and is the editor's door
// for other programs: WM_COPYDATA requests, WM_EDITOR_REQUEST, and
// WM_VIEW_REQUEST, which it hands on to the active view.
#pragma once

#include "Editor/App/InstanceRequest.h"

#include "Framework/FrameWnd.h"
#include "Framework/StatusBar.h"
#include "Framework/String.h"

class CAnsiView;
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

protected:
    int OnCreate(LPCREATESTRUCTA lpCreateStruct);
    BOOL OnCopyData(CWnd *pWnd, COPYDATASTRUCT *pCopyDataStruct);
    LRESULT OnViewRequest(WPARAM wParam, LPARAM lParam);
    LRESULT OnInstanceRequest(WPARAM wParam, LPARAM lParam);
    void OnWindowTopMost();
    void OnUpdateWindowTopMost(CCmdUI *pCmdUI);
    void OnWindowSplit();
    void OnUpdateWindowSplit(CCmdUI *pCmdUI);

    DECLARE_MESSAGE_MAP()

private:
    // WM_EDITOR_REQUEST code 2: the active document's path to window target.
    LRESULT SendPathTo(HWND target);
    CString ActivePath();
    // The active view as a character-cell view, or null.
    CAnsiView *GetCellView() const;

    CStatusBar m_wndStatusBar;
    CString m_storedString;
    int flatMode;  // 1: flat toolbar
    int topMost;   // 1: the window stays above the others (not stored)
    int splitMode; // 1: the view may be split
};
