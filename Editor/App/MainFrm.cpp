#include "Editor/App/MainFrm.h"

#include "Editor/View/AnsiView.h"
#include "Editor/resource.h"

#include "Framework/CmdUI.h"
#include "Framework/Document.h"
#include "Framework/View.h"
#include "Framework/WinApp.h"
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
    CRegKeys keys;
    if (keys.OpenAppKey() && keys.OpenSubKey(kSettingsKey)) {
        keys.SetDword(flatMode, "FlatMode");
        keys.SetDword(MenuMode, "MenuMode");
        keys.SetDword(splitMode, "SplitMode");
    }
}

int CMainFrame::OnCreate(LPCREATESTRUCTA lpCreateStruct)
{
    if (CFrameWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM};
    if (!m_wndStatusBar.Create(this) ||
        !m_wndStatusBar.SetIndicators(indicators, sizeof indicators / sizeof indicators[0]))
        return -1;
    EnableDocking(CBRS_ALIGN_ANY);
    return 0;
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
    CFrameWnd::ActivateFrame(SW_SHOW);
}

CString CMainFrame::ActivePath()
{
    CDocument *doc = GetActiveDocument();
    return doc ? doc->GetPathName() : CString();
}

BOOL CMainFrame::OnCopyData(CWnd *, COPYDATASTRUCT *pCopyDataStruct)
{
    CopyDataText request;
    if (!CopyData_ReadText(pCopyDataStruct, request))
        return FALSE;
    switch (request.code) {
    case COPYDATA_OPEN_FILE:
        // A name that did not come through whole would open another file.
        if (!request.exact || request.text.empty())
            return FALSE;
        return AfxGetApp()->OpenDocumentFile(request.text.c_str()) != nullptr;
    case COPYDATA_SET_STRING:
        m_storedString = request.text.c_str();
        return TRUE;
    case COPYDATA_IS_CURRENT_FILE:
        return request.exact && Path_CompareExA(ActivePath(), request.text.c_str(), 7) == 0;
    default:
        return FALSE;
    }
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
        return PostMessage(WM_COMMAND, ID_APP_EXIT);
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

void CMainFrame::OnWindowSplit()
{
    CAnsiView *view = GetCellView();
    if (!view)
        return;
    if (view->GetStyle() & kSplitBits) {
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
    splitMode = (view->GetStyle() & AVS_SPLIT_ROWS) != 0;
    pCmdUI->SetCheck(splitMode);
}
