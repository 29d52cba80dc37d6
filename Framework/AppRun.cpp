// The application's message loop and idle processing, its document
// templates, the recent-file list and the shell command of the command line.
#include "Framework/WinApp.h"

#include "Framework/AfxRes.h"
#include "Framework/BoxName.h"
#include "Framework/CmdUI.h"
#include "Framework/CommandLineInfo.h"
#include "Framework/Dc.h"
#include "Framework/Document.h"
#include "Framework/DocTemplate.h"
#include "Framework/FileDialog.h"
#include "Framework/FrameWnd.h"
#include "Framework/GdiObject.h"
#include "Framework/Menu.h"
#include "Framework/NextMessage.h"
#include "Framework/RecentFileList.h"
#include "Framework/UserCommand.h"
#include "Framework/View.h"

#include <cstdlib>
#include <cstring>

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
    ON_COMMAND_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16, OnOpenRecentFile)
    ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, OnUpdateRecentFileMenu)
END_MESSAGE_MAP()

namespace {

// WM_SYSTIMER: the caret's blink timer, which must not start idle work.
const UINT kSysTimer = 0x0118;

// Ends the process as soon as the thread it watches has ended.  The main
// thread ends the process itself on its way out of the message loop; one
// that the system ends on its own (Wine ends a thread whose stack overflows
// while the system copies a message's data onto it) would otherwise leave
// the process behind, its windows on the screen frozen and out of every
// other program's reach.  The process is ended at once: the dead thread may
// have held a lock that an orderly exit would wait for.
DWORD WINAPI EndProcessWithThread(void *thread)
{
    HANDLE watched = static_cast<HANDLE>(thread);
    DWORD code = 0;
    if (WaitForSingleObject(watched, INFINITE) == WAIT_OBJECT_0 && GetExitCodeThread(watched, &code))
        TerminateProcess(GetCurrentProcess(), code);
    return 0;
}

// Starts the watcher of the calling thread; false when it cannot run.
bool WatchMainThread()
{
    HANDLE self = OpenThread(SYNCHRONIZE | THREAD_QUERY_INFORMATION, FALSE, GetCurrentThreadId());
    if (!self)
        return false;
    const SIZE_T kWatcherStack = 64 * 1024;
    HANDLE watcher =
        CreateThread(nullptr, kWatcherStack, EndProcessWithThread, self, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (!watcher) {
        CloseHandle(self);
        return false;
    }
    CloseHandle(watcher);
    return true;
}

// How long a program the end of the session has closed waits for the
// system to end it before it ends on its own.
const DWORD kSessionEndGraceMs = 10000;

// The end of the session has closed the program and the program has
// answered: the system ends the process once it has every answer of the
// program's windows (Wine's wineboot does so at once).  A program that ends
// sooner on its own can make the system miss answers still due (wineboot
// then takes them for the next program's, which loses that program's
// unsaved text), so the process waits here for its end, answering what is
// still sent to its remaining windows, and only when nothing has ended it
// after a while returns so that it ends on its own.
void AwaitEndBySystem()
{
    const DWORD start = ::GetTickCount();
    for (DWORD passed = 0; passed < kSessionEndGraceMs; passed = ::GetTickCount() - start) {
        if (::MsgWaitForMultipleObjects(0, nullptr, FALSE, kSessionEndGraceMs - passed, QS_ALLINPUT) == WAIT_FAILED)
            return;
        // Sent messages are answered inside the look; posted ones are for
        // windows that are gone.
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
}

} // namespace

void AfxEnableControlContainer() {}

int AfxWinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int nCmdShow)
{
    CWinApp *app = AfxGetApp();
    if (!app)
        return -1;
    // Without the watcher the program runs as well; it only lacks the end
    // of a main thread lost to the system.
    WatchMainThread();
    // Without it a command that another program posts while a box or a
    // menu of the system is open counts by the key or click that opened it
    // (CWinApp::HoldsCommand).
    UserCommand_WatchModalLoops();
    app->m_hInstance = hInstance;
    app->m_nCmdShow = nCmdShow;
    if (!app->InitInstance()) {
        if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd)
            app->m_pMainWnd->DestroyWindow();
        return app->ExitInstance();
    }
    return app->Run();
}

// ---------------------------------------------------------------------------
// Message loop

int CWinApp::Run()
{
    BOOL idle = TRUE;
    LONG idleCount = 0;
    // Set by a message other than a timer's, cleared by the bars' update.
    bool updateDue = false;
    for (;;) {
        // The commands held while a task was under way run one at a time,
        // each on its own, so that one that starts a task of its own holds
        // the rest; between two of them the queue is served (what other
        // programs send, input, paint), so that the program stays usable
        // however many wait.
        const bool ranHeld = RunHeldCommand();
        if (ranHeld) {
            idle = TRUE;
            idleCount = 0;
        }
        // Every look at the queue is a round trip to the system: a waiting
        // message is taken by the look that finds it.  Only an empty queue
        // lets the idle work run, and then GetMessage waits.
        m_bAtQueue = true;
        const BOOL taken = ::PeekMessageA(&m_msgCur, nullptr, 0, 0, PM_REMOVE);
        m_bAtQueue = false;
        if (taken)
            UserCommand_NoteTaken(m_msgCur);
        if (!taken && ranHeld)
            continue;
        if (!taken && idle) {
            if (idleCount == 0)
                updateDue = false;
            idle = OnIdle(idleCount++);
            continue;
        }
        // A timer comes only when no other message waits: a timer that is
        // always due again (work done in slices) keeps the queue from ever
        // being empty, and the bars must still follow the user's input.
        if (taken && updateDue && m_msgCur.message == WM_TIMER) {
            updateDue = false;
            OnIdle(0);
        }
        if (!PumpMessage(taken)) {
            if (!m_bEndedForSession)
                return ExitInstance();
            const int code = (int)m_msgCur.wParam;
            AwaitEndBySystem();
            return code;
        }
        if (IsIdleMessage(&m_msgCur)) {
            idle = TRUE;
            idleCount = 0;
            if (m_msgCur.message != WM_TIMER)
                updateDue = true;
        }
    }
}

bool CWinApp::IsBusyWithTask() const
{
    HWND main = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
    return m_nProgramWaits > 0 || m_nTasks > 0 || (main && !::IsWindowEnabled(main));
}

bool CWinApp::HoldsCommand(HWND target, WPARAM wParam, LPARAM lParam, bool user)
{
    const bool busy = IsBusyWithTask();
    // A command that comes while held ones still wait for their turn joins
    // them: they run in the order they came, the exit after them too.
    if (!busy && !HasHeldCommands())
        return false;
    // Under a task the exit is dropped; after it, the exit has its turn
    // even beyond the bound, since it was answered as taken.  The user's
    // commands are held however many wait: the bound keeps other programs
    // from filling the memory, and a user's command that did nothing would
    // be lost without a word.
    const bool exit = LOWORD(wParam) == ID_APP_EXIT;
    const bool dropped = busy && exit;
    const bool room = m_heldCommands.size() < kHeldCommandsMax || user || (!busy && exit);
    if (!dropped && room)
        m_heldCommands.push_back({target, wParam, lParam});
    return true;
}

bool CWinApp::RunHeldCommand()
{
    if (m_heldCommands.empty() || IsBusyWithTask())
        return false;
    const HeldCommand command = m_heldCommands.front();
    m_heldCommands.pop_front();
    // A window that went meanwhile takes nothing.  The command runs as it
    // would have then, past the commands still held.
    if (::IsWindow(command.target)) {
        const bool outer = m_bRunningHeld;
        m_bRunningHeld = true;
        ::SendMessageA(command.target, WM_COMMAND, command.wParam, command.lParam);
        m_bRunningHeld = outer;
    }
    return true;
}

BOOL CWinApp::PumpMessage(BOOL taken)
{
    if (taken) {
        if (m_msgCur.message == WM_QUIT)
            return FALSE;
    } else {
        m_bAtQueue = true;
        const BOOL got = AfxGetNextMessage(&m_msgCur);
        m_bAtQueue = false;
        if (!got)
            return FALSE;
    }
    if (!PreTranslateMessage(&m_msgCur)) {
        ::TranslateMessage(&m_msgCur);
        ::DispatchMessageA(&m_msgCur);
    }
    return TRUE;
}

BOOL AfxGetNextMessage(MSG *pMsg)
{
    for (;;) {
        const BOOL got = ::GetMessageA(pMsg, nullptr, 0, 0);
        if (got != -1) {
            UserCommand_NoteTaken(*pMsg);
            return got;
        }
    }
}

BOOL CWinApp::PreTranslateMessage(MSG *pMsg)
{
    HWND hMain = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
    if (!pMsg->hwnd)
        return FALSE;
    if (CWnd::WalkPreTranslateTree(hMain, pMsg))
        return TRUE;
    // Keys of the program's other top-level windows still reach the main
    // frame's accelerators.
    if (hMain && ::GetAncestor(pMsg->hwnd, GA_ROOT) != hMain)
        return m_pMainWnd->PreTranslateMessage(pMsg);
    return FALSE;
}

BOOL CWinApp::IsIdleMessage(MSG *pMsg)
{
    if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_NCMOUSEMOVE) {
        // A mouse that did not move is no reason for idle work.
        if (pMsg->pt.x == m_ptCursorLast.x && pMsg->pt.y == m_ptCursorLast.y && pMsg->message == m_nMsgLast)
            return FALSE;
        m_ptCursorLast = pMsg->pt;
        m_nMsgLast = pMsg->message;
        return TRUE;
    }
    return pMsg->message != WM_PAINT && pMsg->message != kSysTimer;
}

BOOL CWinApp::OnIdle(LONG lCount)
{
    if (lCount <= 0) {
        CWnd *main = m_pMainWnd;
        if (main && main->m_hWnd && main->IsWindowVisible() && !main->IsIconic())
            main->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    } else if (lCount == 1) {
        CWnd::DeleteTempMap();
        CMenu::DeleteTempMap();
        CDC::DeleteTempMap();
        CGdiObject::DeleteTempMap();
    }
    return lCount < 1;
}

int CWinApp::ExitInstance()
{
    // Documents still open (a start-up that failed half-way) close first,
    // then the recent files are written and the templates go.
    CloseAllDocuments(TRUE);
    SaveStdProfileSettings();
    for (CDocTemplate *tmpl : m_templateList)
        delete tmpl;
    m_templateList.clear();
    delete m_pRecentFileList;
    m_pRecentFileList = nullptr;
    return (int)m_msgCur.wParam;
}

void CWinApp::EndForSession()
{
    // Closing the documents destroys their frames, the main frame too.
    CloseAllDocuments(TRUE);
    if (m_pMainWnd)
        m_pMainWnd->DestroyWindow();
    ExitInstance();
    m_bEndedForSession = true;
    if (!m_bAtQueue) {
        ::ReplyMessage(0);
        AwaitEndBySystem();
        ::ExitProcess(0);
    }
}

// ---------------------------------------------------------------------------
// Documents

void CWinApp::AddDocTemplate(CDocTemplate *pTemplate)
{
    m_templateList.push_back(pTemplate);
}

CDocument *CWinApp::OpenDocumentFile(const char *pszFileName)
{
    char full[MAX_PATH];
    DWORD n = ::GetFullPathNameA(pszFileName, MAX_PATH, full, nullptr);
    if (n == 0 || n >= MAX_PATH) {
        // Too long for the file calls (which may refuse to make the full
        // path of such a name at all), or no name.
        const bool tooLong = n >= MAX_PATH || ::GetLastError() == ERROR_FILENAME_EXCED_RANGE ||
                             strlen(pszFileName) >= MAX_PATH;
        CString text;
        if (tooLong)
            AfxFormatString1(text, AFX_IDP_FILE_NAME_TOO_LONG, AfxBoxName(pszFileName));
        else
            text.LoadString(AFX_IDP_INVALID_FILENAME);
        AfxMessageBox(text, MB_ICONEXCLAMATION, AFX_IDP_INVALID_FILENAME);
        return nullptr;
    }
    CDocTemplate *best = nullptr;
    CDocTemplate::Confidence bestMatch = CDocTemplate::noAttempt;
    CDocument *openDoc = nullptr;
    for (CDocTemplate *tmpl : m_templateList) {
        CDocument *match = nullptr;
        CDocTemplate::Confidence confidence = tmpl->MatchDocType(full, match);
        if (confidence > bestMatch) {
            bestMatch = confidence;
            best = tmpl;
            if (confidence == CDocTemplate::yesAlreadyOpen)
                openDoc = match;
        }
    }
    if (openDoc) {
        // Already open: its frame comes to the front, nothing is reloaded.
        POSITION pos = openDoc->GetFirstViewPosition();
        CFrameWnd *frame = pos ? openDoc->GetNextView(pos)->GetParentFrame() : nullptr;
        if (frame)
            frame->ActivateFrame();
        return openDoc;
    }
    if (!best) {
        AfxMessageBox(AFX_IDP_FAILED_TO_OPEN_DOC);
        return nullptr;
    }
    return best->OpenDocumentFile(full);
}

BOOL CWinApp::SaveAllModified()
{
    for (CDocTemplate *tmpl : m_templateList) {
        if (!tmpl->SaveAllModified())
            return FALSE;
    }
    return TRUE;
}

void CWinApp::CloseAllDocuments(BOOL bEndSession)
{
    for (CDocTemplate *tmpl : m_templateList)
        tmpl->CloseAllDocuments(bEndSession);
}

BOOL CWinApp::DoPromptFileName(CString &fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                               CDocTemplate *pTemplate)
{
    CString filter;
    CString defaultExt;
    for (CDocTemplate *tmpl : m_templateList) {
        if (pTemplate && tmpl != pTemplate)
            continue;
        CString name;
        std::vector<CString> extensions = tmpl->GetFilterExtensions();
        if (!tmpl->GetDocString(name, CDocTemplate::filterName) || name.IsEmpty() || extensions.empty())
            continue;
        // ".txt;.text" becomes "*.txt;*.text".
        CString patterns;
        for (const CString &ext : extensions) {
            if (!patterns.IsEmpty())
                patterns += ';';
            patterns += "*" + ext;
        }
        if (defaultExt.IsEmpty())
            defaultExt = extensions.front().Mid(1);
        filter += name + "|" + patterns + "|";
    }
    CString all;
    all.LoadString(AFX_IDS_ALLFILTER);
    filter += all + "|*.*||";

    CFileDialog dialog(bOpenFileDialog, defaultExt.IsEmpty() ? nullptr : (const char *)defaultExt, fileName,
                       lFlags, filter);
    CString title;
    title.LoadString(nIDSTitle);
    dialog.m_ofn.lpstrTitle = title;
    if (dialog.DoModal() != IDOK)
        return FALSE;
    fileName = dialog.GetPathName();
    return TRUE;
}

void CWinApp::ReportNameOutsideCodePage(const char *, BOOL)
{
    AfxMessageBox(AFX_IDP_INVALID_FILENAME, MB_ICONEXCLAMATION);
}

void CWinApp::OnFileNew()
{
    // With several templates the first one serves.
    if (!m_templateList.empty())
        m_templateList.front()->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen()
{
    CString name;
    if (DoPromptFileName(name, AFX_IDS_OPENFILE, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, TRUE, nullptr))
        OpenDocumentFile(name);
}

void CWinApp::OnAppExit()
{
    if (m_pMainWnd && m_pMainWnd->m_hWnd)
        m_pMainWnd->SendMessage(WM_CLOSE);
}

// ---------------------------------------------------------------------------
// Recent files

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU)
{
    delete m_pRecentFileList;
    m_pRecentFileList = nullptr;
    if (nMaxMRU == 0)
        return;
    m_pRecentFileList = new CRecentFileList(ID_FILE_MRU_FILE1, "Recent File List", "File%d", (int)nMaxMRU);
    m_pRecentFileList->ReadList();
}

void CWinApp::SaveStdProfileSettings()
{
    if (m_pRecentFileList)
        m_pRecentFileList->WriteList();
}

void CWinApp::AddToRecentFileList(const char *pszPathName)
{
    if (m_pRecentFileList)
        m_pRecentFileList->Add(pszPathName);
}

void CWinApp::OnOpenRecentFile(UINT nID)
{
    if (!m_pRecentFileList)
        return;
    int index = (int)(nID - ID_FILE_MRU_FILE1);
    CString name = (*m_pRecentFileList)[index];
    if (name.IsEmpty())
        return;
    // An entry that no longer opens leaves the list.
    if (!OpenDocumentFile(name))
        m_pRecentFileList->Remove(index);
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI *pCmdUI)
{
    if (m_pRecentFileList)
        m_pRecentFileList->UpdateMenu(pCmdUI);
    else
        pCmdUI->Enable(FALSE);
}

// ---------------------------------------------------------------------------
// Command line

void CWinApp::ParseCommandLine(CCommandLineInfo &rCmdInfo)
{
    for (int i = 1; i < __argc; i++) {
        const char *param = __argv[i];
        BOOL flag = param[0] == '-' || param[0] == '/';
        rCmdInfo.ParseParam(flag ? param + 1 : param, flag, i == __argc - 1);
    }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo &rCmdInfo)
{
    switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        if (!OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr, nullptr))
            OnFileNew();
        return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(rCmdInfo.m_strFileName) != nullptr;
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo:
        // The file is printed and the program ends.
        if (OpenDocumentFile(rCmdInfo.m_strFileName) && m_pMainWnd)
            m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
        return FALSE;
    default:
        return TRUE;
    }
}
