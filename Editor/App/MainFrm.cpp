#include "Editor/App/MainFrm.h"

#include "Editor/App/EditorApp.h"
#include "Editor/App/StartSwitches.h"
#include "Editor/Doc/TextDoc.h"
#include "Editor/View/AnsiView.h"
#include "Editor/View/TextView.h"
#include "Editor/resource.h"

#include "Framework/CmdUI.h"
#include "Framework/Document.h"
#include "Framework/Menu.h"
#include "Framework/OwnMessage.h"
#include "Framework/View.h"
#include "Framework/WinApp.h"
#include "SysLib/FileSystem.h"
#include "SysLib/PathCompare.h"
#include "SysLib/RegKeys.h"

int MenuMode = 1;

namespace {

const char kSettingsKey[] = "Settings";
// How long a window named by WM_EDITOR_REQUEST code 2 may take to take the
// path; a hung or slow window must not hang the editor.
const UINT kSendPathTimeoutMs = 5000;
// The view's split styles, and a split at half the pane area's height (the
// relative position 128/256 in the form the view takes).
const unsigned kSplitBits = AVS_SPLIT_COLUMNS | AVS_SPLIT_ROWS;
const int kHalfHeight = 0x1230080;
// The toolbar's window style: child, visible, docked at the top with a
// bottom border, gripper, tool tips, fly-by texts, dynamic size.
const DWORD kToolBarStyle = WS_CHILD | WS_VISIBLE | CBRS_GRIPPER | CBRS_TOP | CBRS_FLYBY | CBRS_TOOLTIPS |
                            CBRS_SIZE_DYNAMIC;
const int kToolBarBorder = 2;
// The toolbar's name, the caption of its window while it floats.
const char kToolBarTitle[] = "Symbolleiste";

} // namespace

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_COPYDATA()
    ON_MESSAGE(WM_VIEW_REQUEST, OnViewRequest)
    ON_MESSAGE(WM_EDITOR_REQUEST, OnInstanceRequest)
    ON_COMMAND(ID_WINDOW_TOPMOST, OnWindowTopMost)
    ON_UPDATE_COMMAND_UI(ID_WINDOW_TOPMOST, OnUpdateWindowTopMost)
    ON_COMMAND(ID_WINDOW_SPLIT, OnWindowSplit)
    ON_UPDATE_COMMAND_UI(ID_WINDOW_SPLIT, OnUpdateWindowSplit)
    ON_COMMAND(ID_VIEW_FLAT_TOOLBAR, OnViewFlatToolbar)
    ON_UPDATE_COMMAND_UI(ID_VIEW_FLAT_TOOLBAR, OnUpdateViewFlatToolbar)
    ON_COMMAND(ID_VIEW_MENU_MODE, OnViewMenuMode)
    ON_UPDATE_COMMAND_UI(ID_VIEW_MENU_MODE, OnUpdateViewMenuMode)
    ON_MESSAGE(WM_STATUS_PANES, OnStatusBarRequest)
    ON_MESSAGE(WM_DRAW_STATUS_PANE, OnDrawStatusPane)
    ON_MESSAGE(WM_MENUICON_QUERY, OnMenuIconQuery)
    ON_WM_DRAWITEM()
    ON_WM_MEASUREITEM()
    ON_WM_INITMENUPOPUP()
    ON_MESSAGE(WM_INITMENU, OnInitMenuBar)
    ON_MESSAGE(WM_MENUITEM_RELEASE, OnMenuItemRelease)
    ON_MESSAGE(WM_MENUCHAR, OnMenuChar)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() : flatMode(1), topMost(0), splitMode(1)
{
    CRegKeys keys;
    if (keys.OpenAppKey() && keys.OpenSubKey(kSettingsKey)) {
        keys.QueryDword(&flatMode, "FlatMode");
        keys.QueryDword(&MenuMode, "MenuMode");
        keys.QueryDword(&splitMode, "SplitMode");
    }
}

CMainFrame::~CMainFrame()
{
    FreePaneRecords();
    CRegKeys keys;
    if (keys.OpenAppKey() && keys.OpenSubKey(kSettingsKey)) {
        keys.SetDword(flatMode, "FlatMode");
        keys.SetDword(MenuMode, "MenuMode");
        keys.SetDword(splitMode, "SplitMode");
    }
}

int CMainFrame::OnCreate(LPCREATESTRUCTA lpCreateStruct)
{
    if (CFrameWnd::OnCreate(lpCreateStruct) == -1 || !CreateToolBar())
        return -1;
    static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM};
    if (!m_wndStatusBar.Create(this) ||
        !m_wndStatusBar.SetIndicators(indicators, sizeof indicators / sizeof indicators[0]))
        return -1;
    DockToolBar();
    static const UINT iconBars[] = {IDR_MAINFRAME, 0};
    LoadMenuIcons(iconBars, 1);
    return 0;
}

BOOL CMainFrame::CreateToolBar()
{
    DWORD ctrlStyle = (flatMode ? TBSTYLE_FLAT : 0) | TBN_MENUITEM_BIT(TBN_MENU_FLAT) | TBN_MENUITEM_BIT(TBN_MENU_HIDE);
    const int b = kToolBarBorder;
    if (!m_wndToolBar.CreateEx(this, ctrlStyle, kToolBarStyle, CRect(b, b, b, b), AFX_IDW_TOOLBAR))
        return FALSE;
    m_wndToolBar.SetWindowText(kToolBarTitle);
    return m_wndToolBar.LoadToolBar(IDR_MAINFRAME);
}

void CMainFrame::DockToolBar()
{
    m_wndToolBar.SetBarStyle(m_wndToolBar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
    m_wndToolBar.SetMenuCommand(TBN_MENU_FLAT, ID_VIEW_FLAT_TOOLBAR);
    m_wndToolBar.SetMenuCommand(TBN_MENU_HIDE, ID_VIEW_TOOLBAR);
    m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndToolBar);
}

CAnsiView *CMainFrame::GetCellView() const
{
    CView *view = GetActiveView();
    return view && view->IsKindOf(RUNTIME_CLASS(CAnsiView)) ? static_cast<CAnsiView *>(view) : nullptr;
}

void CMainFrame::ActivateFrame(int)
{
    CAnsiView *view = GetCellView();
    if (view && !splitMode)
        view->SetStyle(0, kSplitBits);
    // The bars take the states of the text now, before the frame shows
    // them: their idle update waits for an empty queue, which the
    // background colouring of a big text keeps busy for seconds.
    SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    CFrameWnd::ActivateFrame(SW_SHOW);
}

CString CMainFrame::ActivePath()
{
    CDocument *doc = GetActiveDocument();
    return doc ? doc->GetPathName() : CString();
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Wine has put the payload on this thread's stack: one the editor does
    // not serve is answered before any other work takes more of it.
    if (message == WM_COPYDATA && !CopyData_IsServed(reinterpret_cast<const COPYDATASTRUCT *>(lParam)))
        return FALSE;
    return CFrameWnd::WindowProc(message, wParam, lParam);
}

BOOL CMainFrame::OnCopyData(CWnd *, COPYDATASTRUCT *pCopyDataStruct)
{
    CopyDataText request;
    if (!CopyData_ReadText(pCopyDataStruct, request))
        return FALSE;
    switch (request.code) {
    case COPYDATA_OPEN_FILE:
        // Refused without a report: the report would stand above what the
        // editor is busy with as a question would.
        if (RefusesOpenRequest())
            return FALSE;
        // A name that did not come through whole would open another file.
        if (request.outsideCodePage) {
            CTextDoc::ReportNameOutsideCodePage(request.text.c_str(), FALSE);
            return FALSE;
        }
        if (!request.exact || request.text.empty())
            return FALSE;
        return OpenRequestedFile(request.text.c_str());
    case COPYDATA_SET_STRING:
        m_storedString = request.text.c_str();
        return TRUE;
    case COPYDATA_IS_CURRENT_FILE:
        return request.exact && Path_CompareExA(ActivePath(), request.text.c_str(), 7) == 0;
    default:
        return FALSE;
    }
}

namespace {

// Reports a name under which there is no file as its opening would report
// it, and one whose folder is missing as the start-up does.  Asked before
// the save question of a changed text: once the text is given up, a file
// that cannot be loaded leaves an empty one.  False for every other name,
// which the opening reports.
bool ReportMissingFile(CDocument *doc, const char *name)
{
    char full[MAX_PATH];
    const DWORD length = ::GetFullPathNameA(name, MAX_PATH, full, nullptr);
    if (!doc || length == 0 || length >= MAX_PATH || File_IsDeviceA(full) ||
        ::GetFileAttributesA(full) != INVALID_FILE_ATTRIBUTES)
        return false;
    const DWORD error = ::GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
        return false;
    if (StartSwitches_FileKind(full) == START_FILE_NO_FOLDER)
        CEditorApp::ReportMissingFolder(full, false);
    else
        doc->ReportSaveLoadException(full, error, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
    return true;
}

// Whether the document is asking about its text, or loading or saving it.
bool IsBusyWithText(CDocument *doc)
{
    return doc && doc->IsKindOf(RUNTIME_CLASS(CTextDoc)) && static_cast<CTextDoc *>(doc)->IsBusyWithText();
}

} // namespace

bool CMainFrame::RefusesOpenRequest()
{
    // A request that arrives while another one's question is open, or one
    // of the document's own boxes about its text (the save question on
    // leaving, a save's questions, a load's note, a tool menu's run and the
    // wait for its program), is not served: its own question would stand
    // above the first, and each would name the text that was open when it
    // came, which the other's answer may replace or save.  The same while
    // a command waits for another program (a tool's program, or one that
    // holds the clipboard a copy or a cut is putting its text on): the
    // command goes on with the text it began with.  And while commands held
    // during a task still wait for their turn: they came for the text that
    // is open.  The sender learns that nothing was opened.
    CWinApp *app = AfxGetApp();
    return m_servingOpenRequest || app->IsWaitingForProgram() || app->HasHeldCommands() ||
           IsBusyWithText(GetActiveDocument());
}

BOOL CMainFrame::OpenRequestedFile(const char *name)
{
    m_servingOpenRequest = true;
    const bool opened =
        !ReportMissingFile(GetActiveDocument(), name) && AfxGetApp()->OpenDocumentFile(name) != nullptr;
    m_servingOpenRequest = false;
    return opened;
}

LRESULT CMainFrame::OnViewRequest(WPARAM wParam, LPARAM lParam)
{
    CView *view = GetActiveView();
    return view ? view->SendMessage(WM_VIEW_REQUEST, wParam, lParam) : 0;
}

LRESULT CMainFrame::OnInstanceRequest(WPARAM wParam, LPARAM lParam)
{
    switch (wParam) {
    case EDITOR_REQUEST_EXIT:
        // Under a task the exit is dropped (CWinApp::HoldsCommand): the
        // sender learns that the editor does not end.
        return !IsBusyWithTask() && PostMessage(WM_COMMAND, ID_APP_EXIT);
    case EDITOR_REQUEST_SEND_PATH:
        return SendPathTo(reinterpret_cast<HWND>(lParam));
    case EDITOR_REQUEST_STRING_ADDRESS:
        // An address means something only in this process, and it tells
        // others where the heap lies: answered only on the frame's own
        // thread.
        if (::InSendMessage())
            return 0;
        return reinterpret_cast<LRESULT>(m_storedString.GetString());
    default:
        return 0;
    }
}

LRESULT CMainFrame::SendPathTo(HWND target)
{
    if (!::IsWindow(target))
        return 0;
    CString path = ActivePath();
    COPYDATASTRUCT record;
    record.dwData = COPYDATA_SET_STRING;
    record.cbData = static_cast<DWORD>(path.GetLength() + 1);
    record.lpData = const_cast<char *>(path.GetString());
    DWORD_PTR result = 0;
    if (!::SendMessageTimeoutA(target, WM_COPYDATA, reinterpret_cast<WPARAM>(::GetActiveWindow()),
                               reinterpret_cast<LPARAM>(&record), SMTO_ABORTIFHUNG, kSendPathTimeoutMs,
                               &result))
        return 0;
    return static_cast<LRESULT>(result);
}

void CMainFrame::OnWindowTopMost()
{
    topMost = !topMost;
    ::SetWindowPos(m_hWnd, topMost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void CMainFrame::OnUpdateWindowTopMost(CCmdUI *pCmdUI)
{
    pCmdUI->SetCheck(topMost);
}

// "Fenster teilen" splits an unsplit view at half its height and takes the
// split away again; the button and the menu item show whether the view is
// split now.  The split styles alone only offer the split boxes, which the
// view has at every start while splitMode is 1, so they cannot be the
// state shown.
void CMainFrame::OnWindowSplit()
{
    CAnsiView *view = GetCellView();
    if (!view)
        return;
    if (view->IsSplit()) {
        splitMode = 0;
        view->SetStyle(0, kSplitBits);
    } else {
        splitMode = 1;
        view->SetStyle(kSplitBits, kSplitBits);
        view->SetSplit(AVS_SPLIT_ROWS, kHalfHeight);
    }
}

void CMainFrame::OnUpdateWindowSplit(CCmdUI *pCmdUI)
{
    CAnsiView *view = GetCellView();
    if (!view)
        return;
    pCmdUI->SetCheck(view->IsSplit());
}

// The flat look follows flatMode; a visible bar is laid out anew, a hidden
// one stays hidden.
void CMainFrame::OnViewFlatToolbar()
{
    flatMode = !flatMode;
    m_wndToolBar.ModifyWindowStyle(flatMode ? TBSTYLE_FLAT : 0, TBSTYLE_FLAT, TRUE);
}

void CMainFrame::OnUpdateViewFlatToolbar(CCmdUI *pCmdUI)
{
    pCmdUI->SetCheck(flatMode);
}

void CMainFrame::OnViewMenuMode()
{
    MenuMode = !MenuMode;
}

void CMainFrame::OnUpdateViewMenuMode(CCmdUI *pCmdUI)
{
    pCmdUI->SetCheck(MenuMode);
}

int CMainFrame::LoadMenuIcons(const UINT *ids, int count)
{
    return m_menuIcons.Load(AfxGetResourceHandle(), ids, count, ::GetMenu(m_hWnd));
}

int CMainFrame::SetMenuItemText(UINT id, const char *text)
{
    return m_menuIcons.SetItemText(::GetMenu(m_hWnd), id, text);
}

int CMainFrame::GetMenuCommandImage(UINT id) const
{
    return m_menuIcons.GetCommandImage(id);
}

int CMainFrame::SetMenuCommandImage(UINT id, int image)
{
    return m_menuIcons.SetCommandImage(::GetMenu(m_hWnd), id, image);
}

int CMainFrame::AddMenuIcon(HICON icon, UINT id)
{
    return m_menuIcons.AddIcon(::GetMenu(m_hWnd), icon, id);
}

int CMainFrame::AddMenuBitmap(HBITMAP bitmap, COLORREF mask, UINT id)
{
    return m_menuIcons.AddBitmap(::GetMenu(m_hWnd), bitmap, mask, id);
}

void CMainFrame::OnInitMenuPopup(CMenu *pPopupMenu, UINT nIndex, BOOL bSysMenu)
{
    CFrameWnd::OnInitMenuPopup(pPopupMenu, nIndex, bSysMenu);
    if (!bSysMenu && pPopupMenu)
        m_menuIcons.OnInitMenuPopup(pPopupMenu->m_hMenu);
}

LRESULT CMainFrame::OnInitMenuBar(WPARAM, LPARAM)
{
    const CTextView *view = GetTextView();
    m_menuBarChanges = view ? view->GetTextChangeCount() : 0;
    return Default();
}

// The recent files and the tool menus are read when the menu bar opens: an
// open request answered while it is open brings in a text of its own (its
// name first in the list, perhaps another format's tool menus), and a
// change of the text is not what the user saw either.  A pick of those
// then runs nothing.
bool CMainFrame::MenuPickHolds(UINT id)
{
    const bool recent = id >= ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_FILE16;
    const bool tool = id >= ID_TOOL_MENU_FIRST && id <= ID_TOOL_MENU_LAST;
    const CTextView *view = GetTextView();
    if (!(recent || tool) || !view || view->GetTextChangeCount() == m_menuBarChanges)
        return true;
    CTextView::TellChangedUnderMenu(false);
    return false;
}

CTextView *CMainFrame::GetTextView() const
{
    CView *view = GetActiveView();
    return view && view->IsKindOf(RUNTIME_CLASS(CTextView)) ? static_cast<CTextView *>(view) : nullptr;
}

void CMainFrame::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct)
{
    if (IsSentByOtherThread())
        return;
    if (!m_menuIcons.Measure(lpMeasureItemStruct, MenuMode))
        CFrameWnd::OnMeasureItem(nIDCtl, lpMeasureItemStruct);
}

LRESULT CMainFrame::OnMenuItemRelease(WPARAM wParam, LPARAM lParam)
{
    // Another program could name any menu, and the item data it holds
    // would be freed as a record.
    if (!IsOwnMessage(WM_MENUITEM_RELEASE, wParam, lParam))
        return 0;
    return CMenuIcons::ReleaseItem(reinterpret_cast<HMENU>(lParam), static_cast<UINT>(wParam));
}

LRESULT CMainFrame::OnMenuChar(WPARAM wParam, LPARAM lParam)
{
    if (IsSentByOtherThread())
        return 0;
    if (HIWORD(wParam) & MF_POPUP)
        return m_menuIcons.MenuChar(reinterpret_cast<HMENU>(lParam), static_cast<char>(LOWORD(wParam)));
    return Default();
}
