// CWinApp: the one application object.  It knows the application's names,
// its registry key and the profile functions that keep settings below
// HKEY_CURRENT_USER\Software\<registry key>\<profile name>\<section>.
#pragma once

#include "Framework/String.h"
#include "Framework/UserCommand.h"
#include "Framework/WinThread.h"

#include <commdlg.h>

#include <deque>
#include <vector>

class CCmdUI;
class CCommandLineInfo;
class CDC;
class CPrintDialog;
class CDocTemplate;
class CDocument;
class CRecentFileList;

// String resource holding the application's title.
const UINT AFX_IDS_APP_TITLE = 0xE000;

class CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)
public:
    // Without a name the title string resource is used, else the program's
    // file name without extension.
    explicit CWinApp(const char *pszAppName = nullptr);
    ~CWinApp() override;

    HINSTANCE m_hInstance;
    const char *m_pszAppName;
    const char *m_pszExeName;     // the program's file name without extension
    const char *m_pszRegistryKey; // null until SetRegistryKey
    const char *m_pszProfileName; // the application key's name below the registry key

    // Makes the settings live in the registry below "Software\<key>\<app name>".
    void SetRegistryKey(const char *pszRegistryKey);
    void SetRegistryKey(UINT nIDRegistryKey);

    // The application key, created when missing; null without a registry key
    // or when it cannot be created.  The caller closes the key.
    HKEY GetAppRegistryKey();
    // A section key below it (created when missing); the caller closes it.
    HKEY GetSectionKey(const char *pszSection);

    // Reading never creates keys; a missing or mistyped value gives the default.
    UINT GetProfileInt(const char *pszSection, const char *pszEntry, int nDefault);
    CString GetProfileString(const char *pszSection, const char *pszEntry, const char *pszDefault = nullptr);
    // The value's bytes in *ppData (delete[] by the caller) and their count;
    // FALSE with null and 0 when the value is missing.
    BOOL GetProfileBinary(const char *pszSection, const char *pszEntry, BYTE **ppData, UINT *pBytes);
    BOOL WriteProfileInt(const char *pszSection, const char *pszEntry, int nValue);
    // A null entry deletes the whole section; a null value deletes the entry.
    BOOL WriteProfileString(const char *pszSection, const char *pszEntry, const char *pszValue);
    BOOL WriteProfileBinary(const char *pszSection, const char *pszEntry, const BYTE *pData, UINT nBytes);

    virtual BOOL InitInstance();
    virtual int ExitInstance();

    // ---- Documents, recent files and the message loop (AppRun.cpp) ----

    int m_nCmdShow = SW_SHOWNORMAL; // how the main window is first shown
    // Null until LoadStdProfileSettings asks for recent files.
    CRecentFileList *m_pRecentFileList = nullptr;

    // The message loop: messages go through PreTranslateMessage (the window
    // and its parents, accelerators of the main frame) to their windows; when
    // the queue is empty, OnIdle runs with a growing count until it returns
    // FALSE, and again after the next message that is not a repeat mouse move
    // or a paint (a timer tick re-arms it).  A timer taken after any other
    // message first updates the bars (OnIdle with count 0), since timers
    // that are always due never let the queue empty.  Returns ExitInstance's
    // result, or the quit message's code when the session's end has run
    // ExitInstance already (EndForSession), after the wait for the system
    // to end the process.
    virtual int Run();
    // Count 0: updates the command state of the main frame's bars (and its
    // title and layout when due); count 1: frees temporary wrappers.  TRUE
    // while more idle work is wanted.
    virtual BOOL OnIdle(LONG lCount);
    virtual BOOL PreTranslateMessage(MSG *pMsg);
    // Dispatches one message: m_msgCur when `taken` (PeekMessage took it
    // off the queue), else the next one GetMessage waits for; FALSE on
    // WM_QUIT.
    BOOL PumpMessage(BOOL taken);
    virtual BOOL IsIdleMessage(MSG *pMsg);

    // Templates are owned by the application from here on.
    void AddDocTemplate(CDocTemplate *pTemplate);
    // Opens a file with the template that fits it best (the one already
    // showing it gives its document back unchanged); null on failure.
    virtual CDocument *OpenDocumentFile(const char *pszFileName);
    virtual void AddToRecentFileList(const char *pszPathName);
    // Reads the recent-file list with nMaxMRU entries (0: no list).
    void LoadStdProfileSettings(UINT nMaxMRU = 4);
    void SaveStdProfileSettings();
    // Hands every argument after the program name (the process's __argv) to
    // rCmdInfo.ParseParam.
    void ParseCommandLine(CCommandLineInfo &rCmdInfo);
    // New document, open, or print; FALSE when it failed (or printed) and the
    // program should end.
    BOOL ProcessShellCommand(CCommandLineInfo &rCmdInfo);
    // The file dialog for opening (bOpenFileDialog) or saving, with the
    // templates' filters and "Alle Dateien (*.*)"; FALSE when cancelled.
    virtual BOOL DoPromptFileName(CString &fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                                  CDocTemplate *pTemplate);
    // Says that a file name chosen in a file dialog cannot be used, since
    // characters of it lie outside the ANSI code page (shownName has '?'
    // for each); the framework's own text is the one for an invalid name.
    virtual void ReportNameOutsideCodePage(const char *shownName, BOOL bSaving);
    BOOL SaveAllModified();
    void CloseAllDocuments(BOOL bEndSession);
    // The session ends (the main frame got WM_ENDSESSION, its query having
    // asked about every unsaved text): the program ends as a close and the
    // end of its message loop would end it, at once, since the system may
    // end the process as soon as the message is answered.  The documents
    // close without a question, the frame with its views goes (writing
    // their settings, and posting the quit that ends the message loop) and
    // ExitInstance writes the application's own; the loop's end then runs
    // nothing of it again, and waits a while for the system to end the
    // process before the program ends on its own.  Called from inside a
    // loop of a task (a mouse drag) rather than from the message loop's look
    // at its queue, the program answers the message itself, waits the same
    // way and ends the process, since the task would go on with the windows
    // and objects just deleted.
    void EndForSession();

    // Set while a task of the program waits for another program
    // (CProgramWait): one that it started, one that holds the clipboard or
    // hands over its data, or the drop of a drag of its text.  The program
    // then answers what is sent to its windows, but the main frame runs no
    // command, no close and no end of the session, since each would work
    // on, or delete, what the waiting task holds.
    bool IsWaitingForProgram() const { return m_nProgramWaits > 0; }
    // Whether a message now being handled is input that another thread or
    // program sent while the program waits for another one: keys,
    // characters (an input method's too), clicks and mouse moves in or on
    // a window, a context menu or a system command.  Such a message is
    // answered 0 and does nothing: it would change the text, the caret or
    // the selection that the waiting task goes on with, or start a menu or
    // move loop that runs the program's own work in the middle of the wait.
    bool RefusesSentInput(UINT message) const;

    // Whether a task holds the program: a modal dialog or box (or a print
    // job) disables the main window, a run of several steps is under way
    // (CTaskScope), or the program waits for another program.
    bool IsBusyWithTask() const;

    // The one rule for commands during a task: a command (WM_COMMAND) that
    // reaches a frame or a view while IsBusyWithTask is held, and runs once
    // no task holds the program any more, in the order the commands came,
    // sent again to the window it was sent to, as from the menu (its update
    // handler may find it disabled then).  A command run under a task
    // would work on, or delete, what the task holds.  The exit is dropped
    // instead, as a close of the main window is ignored meanwhile: a
    // program that ended once the user closed a dialog would surprise
    // more than it helps.  At most kHeldCommandsMax commands are held:
    // those that come beyond are dropped too, since every one held runs
    // once the task has ended, unless `user` says that the user gave it
    // (with a key, a click or a menu's pick), which is held however many
    // wait.  Once it has ended, a command that comes
    // while held ones still wait joins them (the exit too), so that no
    // command overtakes one that came before it.  True when the command
    // was held or dropped.
    bool HoldsCommand(HWND target, WPARAM wParam, LPARAM lParam, bool user);
    static constexpr size_t kHeldCommandsMax = 1000;
    // Whether held commands wait to run (other than the one running now):
    // what depends on the text they work on, such as an open request,
    // waits too.
    bool HasHeldCommands() const { return !m_bRunningHeld && !m_heldCommands.empty(); }

    // Command handlers an application puts into its message map; the
    // recent-file entries are handled by CWinApp's own map.
    void OnFileNew();
    void OnFileOpen();
    void OnAppExit();
    void OnOpenRecentFile(UINT nID);
    void OnUpdateRecentFileMenu(CCmdUI *pCmdUI);

    // 3-D controls are the system's own; nothing to enable.
    BOOL Enable3dControls() { return TRUE; }

protected:
    std::vector<CDocTemplate *> m_templateList;
    MSG m_msgCur = {};
    POINT m_ptCursorLast = {};
    UINT m_nMsgLast = 0;
    // Set while Run looks at or waits on the queue: a message another
    // program sends is then handled with no other handler under way.
    bool m_bAtQueue = false;
    // ExitInstance ran for the end of the session.
    bool m_bEndedForSession = false;
    // The waits for other programs under way (they nest).
    int m_nProgramWaits = 0;
    friend class CProgramWait;
    // The runs of steps under way (they nest).
    int m_nTasks = 0;
    friend class CTaskScope;
    // The commands held during a task (HoldsCommand), oldest first.
    struct HeldCommand {
        HWND target;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::deque<HeldCommand> m_heldCommands;
    // Set while a held command runs: what it sends on is part of it.
    bool m_bRunningHeld = false;
    // Runs the oldest held command when no task holds the program; false
    // when none ran.  Called by the message loop, which runs only when no
    // task's own loop is under way, and which serves its queue between two
    // held commands.
    bool RunHeldCommand();

    DECLARE_MESSAGE_MAP()

public:
    // Wait cursor: 1 shows it (counted), -1 takes one back, 0 shows it again
    // when still wanted (after a dialog changed the cursor).
    virtual void DoWaitCursor(int nCode);

    // The message box of AfxMessageBox: captioned with the application's
    // name, owned by the window the user is working in.
    virtual int DoMessageBox(const char *pszPrompt, UINT nType, UINT nIDPrompt);

    // ---- The application's printer (AppPrint.cpp) ----
    // The printer the user chose in the set-up dialog, as device mode and
    // device names blocks owned by the application; null until the default
    // printer is first asked for.
    HGLOBAL m_hDevMode = nullptr;
    HGLOBAL m_hDevNames = nullptr;
    // Gives pPrintDlg copies of the application's printer blocks (fetching
    // the system's default printer first when there are none); FALSE when no
    // printer is installed.
    BOOL GetPrinterDeviceDefaults(PRINTDLGA *pPrintDlg);
    // Runs a print or print-setup dialog on the application's printer; OK
    // makes the chosen printer the application's.
    virtual INT_PTR DoPrintDialog(CPrintDialog *pPD);
    // Takes over the blocks as the application's printer (freeing the old).
    void SelectPrinter(HGLOBAL hDevNames, HGLOBAL hDevMode);
    // Attaches a DC of the application's printer to dc; FALSE without one.
    BOOL CreatePrinterDC(CDC &dc);
    // ID_FILE_PRINT_SETUP: the print-setup dialog.
    void OnFilePrintSetup();

private:
    static void SetOwnedString(const char *&field, const char *value);
    HKEY OpenSectionKey(const char *pszSection); // read-only, no creation
};

CWinApp *AfxGetApp();
// Runs the application object: InitInstance, then the message loop, then
// ExitInstance.  The program's WinMain returns its result.
int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);
// Control containment needs no preparation here; kept for callers.
void AfxEnableControlContainer();
HINSTANCE AfxGetInstanceHandle();
// The module that resources are loaded from (the program unless changed).
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE hInstResource);
CWnd *AfxGetMainWnd();
// A message box with the application's name as caption.  Without an icon in
// nType, OK and OK/Cancel boxes show the exclamation mark, Yes/No boxes the
// question mark.  Returns the button pressed (0 when the box failed).
int AfxMessageBox(const char *pszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// The same with the text of a string resource.
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = (UINT)-1);

// The wait cursor of the application (or of the process when there is no
// application object).
void AfxDoWaitCursor(int nCode);

// Marks the application as waiting for another program for the lifetime
// of the object (CWinApp::IsWaitingForProgram).  Meanwhile no command that
// reaches the program counts as the user's (UserCommand_FromInput): what
// the wait takes in is what other programs send, and the drag of text,
// which counts as such a wait, runs a loop of the system.
class CProgramWait {
public:
    CProgramWait();
    ~CProgramWait();

private:
    const UserCommandNote m_noted;

    CProgramWait(const CProgramWait &) = delete;
    CProgramWait &operator=(const CProgramWait &) = delete;
};

// Marks a task of the program under way for the lifetime of the object
// (CWinApp::IsBusyWithTask): one that goes through several steps, with
// boxes and waits between them, and holds what it works on from its first
// step to its last, so that no command runs in any of its gaps.
class CTaskScope {
public:
    CTaskScope();
    ~CTaskScope();

private:
    CTaskScope(const CTaskScope &) = delete;
    CTaskScope &operator=(const CTaskScope &) = delete;
};

// Shows the wait cursor for the lifetime of the object.
class CWaitCursor {
public:
    CWaitCursor() { AfxDoWaitCursor(1); }
    ~CWaitCursor() { AfxDoWaitCursor(-1); }
    void Restore() { AfxDoWaitCursor(0); }

private:
    CWaitCursor(const CWaitCursor &) = delete;
    CWaitCursor &operator=(const CWaitCursor &) = delete;
};
