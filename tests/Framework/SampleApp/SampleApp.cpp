// A small document/view program on the framework, started and driven by the
// framework tests: a document holding a text, a view painting it, a frame
// with a tool bar and a status bar, and commands with update handlers.
#include "Framework/CmdUI.h"
#include "Framework/CommandLineInfo.h"
#include "Framework/Dc.h"
#include "Framework/DocTemplate.h"
#include "Framework/File.h"
#include "Framework/FrameWnd.h"
#include "Framework/PrintInfo.h"
#include "Framework/StatusBar.h"
#include "Framework/ToolBar.h"
#include "Framework/View.h"
#include "Framework/WinApp.h"

#include "tests/Framework/SampleApp/SampleRes.h"

// Holds the text as plain bytes. Each command that changes it sets the modified flag, which brings
// the save question on closing, and then calls UpdateAllViews with null, so that no view is left
// out as the sender.
class CSampleDoc : public CDocument {
    DECLARE_DYNCREATE(CSampleDoc)
public:
    CString m_text;
    BOOL m_bMarked = FALSE;

    // Resets only the text; m_bMarked keeps its value from one set of contents to the next.
    void DeleteContents() override { m_text.Empty(); }

    void Serialize(CArchive &ar) override
    {
        if (ar.IsStoring()) {
            // The file gets the bare bytes, without a length or header: "abc" after one append is
            // stored as the four bytes "abcx".
            ar.Write(m_text.GetString(), (UINT)m_text.GetLength());
            return;
        }
        char buf[4096];
        UINT got;
        // Reads block by block until nothing is left. The count goes along because buf has no
        // terminator, and because Append adds to what is there, m_text has to be empty before
        // loading.
        while ((got = ar.Read(buf, sizeof(buf))) > 0)
            m_text.Append(buf, (int)got);
    }

protected:
    void OnAppend()
    {
        m_text += 'x';
        SetModifiedFlag();
        UpdateAllViews(nullptr);
    }
    void OnClearText()
    {
        m_text.Empty();
        SetModifiedFlag();
        UpdateAllViews(nullptr);
    }
    void OnUpdateClearText(CCmdUI *pCmdUI) { pCmdUI->Enable(!m_text.IsEmpty()); }
    // The mark is not written by Serialize, so toggling leaves the modified flag alone and causes
    // no save question.
    void OnToggle() { m_bMarked = !m_bMarked; }
    void OnUpdateToggle(CCmdUI *pCmdUI) { pCmdUI->SetCheck(m_bMarked); }
    // The pane's indicator id doubles as its command id, which is how the status bar's update
    // reaches the document; "abcx" shows as "Zeichen: 4".
    void OnUpdatePane(CCmdUI *pCmdUI)
    {
        CString text;
        text.Format("Zeichen: %d", m_text.GetLength());
        pCmdUI->SetText(text);
    }

    DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNCREATE(CSampleDoc, CDocument)

BEGIN_MESSAGE_MAP(CSampleDoc, CDocument)
    ON_COMMAND(ID_EDIT_APPEND, OnAppend)
    ON_COMMAND(ID_EDIT_CLEAR_TEXT, OnClearText)
    ON_UPDATE_COMMAND_UI(ID_EDIT_CLEAR_TEXT, OnUpdateClearText)
    ON_COMMAND(ID_SAMPLE_TOGGLE, OnToggle)
    ON_UPDATE_COMMAND_UI(ID_SAMPLE_TOGGLE, OnUpdateToggle)
    ON_UPDATE_COMMAND_UI(IDS_SAMPLE_PANE, OnUpdatePane)
END_MESSAGE_MAP()

class CSampleView : public CView {
    DECLARE_DYNCREATE(CSampleView)
public:
    void OnDraw(CDC *pDC) override
    {
        // The unchecked cast holds because the template in InitInstance pairs this view with
        // CSampleDoc.
        CSampleDoc *doc = static_cast<CSampleDoc *>(GetDocument());
        CRect rect;
        // The whole client area is painted before the text, so nothing of a longer earlier text
        // remains after clearing.
        GetClientRect(&rect);
        ::FillRect(pDC->m_hDC, &rect, GetSysColorBrush(COLOR_WINDOW));
        ::TextOutA(pDC->m_hDC, 4, 4, doc->m_text, doc->m_text.GetLength());
    }

    // Three pages, each with its number.
    BOOL OnPreparePrinting(CPrintInfo *pInfo) override
    {
        // The page limit has to be in pInfo before DoPreparePrinting works with it.
        pInfo->SetMaxPage(3);
        return DoPreparePrinting(pInfo);
    }
    // Does not go through OnDraw: a printed page shows its number, such as "Seite 2", and not the
    // document's text.
    void OnPrint(CDC *pDC, CPrintInfo *pInfo) override
    {
        CString text;
        text.Format("Seite %u", pInfo->m_nCurPage);
        ::TextOutA(pDC->m_hDC, pInfo->m_rectDraw.left, pInfo->m_rectDraw.top, text, text.GetLength());
    }

    DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNCREATE(CSampleView, CView)

BEGIN_MESSAGE_MAP(CSampleView, CView)
    ON_COMMAND(ID_FILE_PRINT, CView::OnFilePrint)
    ON_COMMAND(ID_FILE_PRINT_DIRECT, CView::OnFilePrintDirect)
    ON_COMMAND(ID_FILE_PRINT_PREVIEW, CView::OnFilePrintPreview)
END_MESSAGE_MAP()

// Writes through a pointer the compiler cannot prove null.
int *volatile g_nowhere = nullptr;

class CSampleFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CSampleFrame)
protected:
    CToolBar m_wndToolBar;
    CStatusBar m_wndStatusBar;

    int OnCreate(LPCREATESTRUCTA lpcs)
    {
        // The base class goes first; a result of -1 from here on makes the creation of the window
        // fail.
        if (CFrameWnd::OnCreate(lpcs) == -1)
            return -1;
        // The order of the ids is the order of the panes, and the count passed to SetIndicators
        // must match this array.
        static const UINT indicators[] = {ID_SEPARATOR, IDS_SAMPLE_PANE, ID_INDICATOR_CAPS, ID_INDICATOR_NUM};
        if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT,
                                   WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY) ||
            !m_wndToolBar.LoadToolBar(IDR_MAINFRAME))
            return -1;
        if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(indicators, 4))
            return -1;
        // Both the bar and the frame must permit docking before the bar is docked.
        m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
        EnableDocking(CBRS_ALIGN_ANY);
        DockControlBar(&m_wndToolBar);
        return 0;
    }

    // The state of a menu item after the frame updated its popup, as the
    // user would see it when opening the menu.
    LRESULT OnMenuState(WPARAM wParam, LPARAM)
    {
        HMENU bar = ::GetMenu(m_hWnd);
        for (int i = 0; bar && i < GetMenuItemCount(bar); i++) {
            HMENU popup = GetSubMenu(bar, i);
            // GetMenuState gives -1 for a command the popup does not hold, so this finds the popup
            // to update.
            if (popup && GetMenuState(popup, (UINT)wParam, MF_BYCOMMAND) != (UINT)-1) {
                // Sent, not posted: the update handlers have run by the time the state is read
                // again. The low word is the popup's position, the high word says it is not the
                // system menu.
                SendMessage(WM_INITMENUPOPUP, (WPARAM)popup, MAKELPARAM(i, FALSE));
                return GetMenuState(popup, (UINT)wParam, MF_BYCOMMAND);
            }
        }
        return -1;
    }

    // The address serves only for comparison; in the process of the caller it points to nothing
    // useful.
    LRESULT OnDocument(WPARAM, LPARAM) { return (LRESULT)GetActiveDocument(); }

    void OnFault() { *g_nowhere = 1; }

    DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNCREATE(CSampleFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CSampleFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_MESSAGE(WM_SAMPLE_MENUSTATE, OnMenuState)
    ON_MESSAGE(WM_SAMPLE_DOCUMENT, OnDocument)
    ON_COMMAND(ID_SAMPLE_FAULT, OnFault)
END_MESSAGE_MAP()

// A thread beside the main one that lives as long as the program, as the
// editor's workers do: a process whose main thread the system ends is kept
// alive by such a thread unless the framework ends it.
DWORD WINAPI IdleWorker(void *)
{
    Sleep(INFINITE);
    return 0;
}

class CSampleApp : public CWinApp {
public:
    CSampleApp() : CWinApp("Sample") {}

    BOOL InitInstance() override
    {
        // Started before any window exists, so a failure ends the start with nothing to undo.
        HANDLE worker = ::CreateThread(nullptr, 0, IdleWorker, nullptr, 0, nullptr);
        if (!worker)
            return FALSE;
        // Closing the handle does not end the thread.
        CloseHandle(worker);
        // The key comes before the settings, since the list of up to four recent files is read
        // from below it.
        SetRegistryKey("QW_FwSample");
        LoadStdProfileSettings(4);
        AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CSampleDoc),
                                              RUNTIME_CLASS(CSampleFrame), RUNTIME_CLASS(CSampleView)));
        // The template must be registered by now: the command line is carried out by opening or
        // creating a document through it.
        CCommandLineInfo cmdInfo;
        ParseCommandLine(cmdInfo);
        if (!ProcessShellCommand(cmdInfo))
            return FALSE;
        // The main window exists only once the shell command has succeeded, hence the order.
        m_pMainWnd->ShowWindow(SW_SHOW);
        m_pMainWnd->UpdateWindow();
        return TRUE;
    }

    DECLARE_MESSAGE_MAP()
};

// The handlers are inherited from CWinApp; these entries are what connects the commands to them.
BEGIN_MESSAGE_MAP(CSampleApp, CWinApp)
    ON_COMMAND(ID_FILE_NEW, OnFileNew)
    ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
    ON_COMMAND(ID_APP_EXIT, OnAppExit)
    ON_COMMAND(ID_FILE_PRINT_SETUP, OnFilePrintSetup)
END_MESSAGE_MAP()

CSampleApp theApp;

// theApp, a global, is already constructed when this runs, so AfxWinMain finds the application
// object.
int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow)
{
    return AfxWinMain(hInstance, hPrevInstance, lpCmdLine, nCmdShow);
}
