#include "Editor/App/EditorApp.h"

#include "Editor/App/AnsiNames.h"
#include "Editor/App/FirstStart.h"
#include "Editor/App/MainFrm.h"
#include "Editor/App/StartSwitches.h"
#include "Editor/Doc/FormatKey.h"
#include "Editor/Doc/TextDoc.h"
#include "Editor/Formats/ConfigImport.h"
#include "Editor/View/TextView.h"
#include "Editor/resource.h"

#include "Framework/BoxName.h"
#include "Framework/CommandLineInfo.h"
#include "Framework/Dialog.h"
#include "Framework/DocTemplate.h"
#include "Framework/RecentFileList.h"
#include "Framework/View.h"
#include "SysLib/PathNames.h"
#include "WinKit/FieldPaste.h"
#include "WinKit/OfnEnhancer.h"

#include <ole2.h>
#include <stdlib.h>

#include <string>

BEGIN_MESSAGE_MAP(CEditorApp, CWinApp)
    ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
    ON_COMMAND(ID_APP_EXIT, OnAppExit)
    ON_COMMAND(ID_FILE_NEW, OnFileNew)
    ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
    ON_COMMAND(ID_FILE_PRINT_SETUP, OnFilePrintSetup)
    ON_COMMAND_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE1 + 9, OnOpenRecentFile)
END_MESSAGE_MAP()

CEditorApp::CEditorApp() : m_pDocTemplate(nullptr) {}

CEditorApp *EditorApp() { return static_cast<CEditorApp *>(AfxGetApp()); }

BOOL CEditorApp::InitInstance()
{
    // 1. Process set-up and the application key "Software\QW\Editor".  The
    // file dialog enhancer serves every open and save dialog of the program,
    // the framework's included.  Every edit field the program makes pastes
    // within a bounded time, as the view does: the system's own paste waits
    // for the clipboard's owner without a limit.
    AfxEnableControlContainer();
    Ofn_InstallHooks(nullptr);
    FieldPaste_Watch();
    OleInitialize(nullptr);
    Enable3dControls();
    SetRegistryKey("QW");
    LoadStdProfileSettings(9);

    // 2. The program's own switches; a file name split at blanks is joined
    // in the argument vector before the framework reads it.  The arguments
    // are compared with the wide command line first: the system puts a
    // look-alike or a '?' in the 8-bit one for a letter the code page lacks.
    const StartArguments given(__argc, __argv, GetCommandLineA(), GetCommandLineW());
    StartSwitches switches;
    StartSwitches_Parse(switches, __argc, __argv);
    const bool nameChanged = switches.nameFirst != 0 && !given.Exact(switches.nameFirst, switches.nameLast);

    // 3. "-A" only imports the configuration files and ends.
    if (switches.importConfig) {
        ImportConfigurations(0);
        return FALSE;
    }

    // On a first start the configuration files beside the program are
    // imported before the file is opened, so that it already gets its format.
    ImportOnFirstStart();

    // 4. The document template.
    m_pDocTemplate = new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CTextDoc), RUNTIME_CLASS(CMainFrame),
                                            RUNTIME_CLASS(CTextView));
    AddDocTemplate(m_pDocTemplate);

    // 5. The framework's own command line.
    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);

    // A file name that the 8-bit command line does not hold letter for
    // letter would open another file, or none: it is reported (step 8) and
    // the editor starts an untitled text.
    if (nameChanged)
        cmdInfo.m_nShellCommand = CCommandLineInfo::FileNew;

    // 6. The file name as the disk spells it.
    if (!nameChanged && !cmdInfo.m_strFileName.IsEmpty()) {
        char exact[516];
        if (StartSwitches_DiskCasePath(cmdInfo.m_strFileName, exact, sizeof exact) > 0)
            cmdInfo.m_strFileName = exact;
    }

    // A name that names no file yet starts an empty text under that name,
    // which the first save creates; a name in a folder that does not exist
    // is reported and starts an untitled text, as does a name that cannot be
    // opened (step 8).  Either way the editor stays open.
    const StartFileKind fileKind = cmdInfo.m_nShellCommand == CCommandLineInfo::FileOpen
                                       ? StartSwitches_FileKind(cmdInfo.m_strFileName)
                                       : START_FILE_OPEN;
    const CString newName = cmdInfo.m_strFileName;
    if (fileKind != START_FILE_OPEN)
        cmdInfo.m_nShellCommand = CCommandLineInfo::FileNew;

    // 7. "-U" and "-V" count only when a file is opened.
    if (cmdInfo.m_nShellCommand == CCommandLineInfo::FileOpen && switches.decodeMode != 0)
        CTextDoc::SetDecodeMode(switches.decodeMode);

    // 8. Open the file or start a new text.  A file that cannot be opened
    // (a folder, a device, a name too long or with wildcards, a file read
    // protected) has been reported by the document: the editor goes on with
    // an untitled text.
    if (!ProcessShellCommand(cmdInfo)) {
        if (cmdInfo.m_nShellCommand != CCommandLineInfo::FileOpen)
            return FALSE;
        cmdInfo.m_nShellCommand = CCommandLineInfo::FileNew;
        if (!ProcessShellCommand(cmdInfo))
            return FALSE;
    }
    if (nameChanged)
        CTextDoc::ReportNameOutsideCodePage(given.Shown(switches.nameFirst, switches.nameLast).c_str(), FALSE);
    else if (fileKind == START_FILE_NEW)
        NameNewText(newName);
    else if (fileKind == START_FILE_NO_FOLDER)
        ReportMissingFolder(newName, true);

    // 9. Dropped files, then the position switches: scroll origin, caret,
    // and the selection extended to a cell.
    CTextView *view = static_cast<CTextView *>(GetView());
    if (view) {
        view->AcceptFiles(true);
        if (switches.scroll.given)
            view->ScrollToPt(POINT{switches.scroll.column, switches.scroll.line});
        if (switches.caret.given)
            view->MoveCursorPt(POINT{switches.caret.column, switches.caret.line}, false);
        if (switches.select.given)
            view->SelectToPt(POINT{switches.select.column, switches.select.line});
    }

    // 10. The format switch replaces the format the file name chose.
    CTextDoc *doc = static_cast<CTextDoc *>(GetDocument());
    if (doc && !switches.formatName.empty())
        doc->SelectFormat(switches.formatName.c_str());

    // 12. The format's tool menu into the menu bar, and the caller link of
    // "-F:" (none without it, which keeps the frame's own accelerators).
    if (doc) {
        doc->UpdateExtrasMenu();
        doc->SetCallerWindow(switches.callerWindow);
    }

    // 13. Show the main window.
    m_pMainWnd->ShowWindow(SW_SHOW);
    m_pMainWnd->UpdateWindow();
    return TRUE;
}

void CEditorApp::ReportNameOutsideCodePage(const char *shownName, BOOL bSaving)
{
    CTextDoc::ReportNameOutsideCodePage(shownName, bSaving);
}

void CEditorApp::NameNewText(const char *path)
{
    CTextDoc *doc = static_cast<CTextDoc *>(GetDocument());
    if (!doc)
        return;
    if (!doc->NameNewFile(path))
        return;
    doc->SelectFormat(FormatKey_FromPath(path).c_str());
}

void CEditorApp::ReportMissingFolder(const char *path, bool atStart)
{
    std::string text = std::string("Der Ordner der Datei\n\n      ") + AfxBoxName(path).GetString() +
                       "\n\nwurde nicht gefunden.";
    if (atStart)
        text += " Der Editor beginnt einen neuen Text ohne Namen.";
    ::MessageBoxA(AfxWorkingWindow(), text.c_str(), AfxGetApp()->m_pszAppName, MB_OK | MB_ICONEXCLAMATION);
}

void CEditorApp::ImportOnFirstStart()
{
    char folder[MAX_PATH];
    if (FirstStart_NoFormats() && Path_ModuleDirectoryA(folder, sizeof folder) > 0 &&
        FirstStart_HasConfigFiles(folder))
        ImportConfigurations(0);
}

CDocument *CEditorApp::GetDocument()
{
    if (!m_pDocTemplate)
        return nullptr;
    POSITION pos = m_pDocTemplate->GetFirstDocPosition();
    return pos ? m_pDocTemplate->GetNextDoc(pos) : nullptr;
}

CView *CEditorApp::GetView()
{
    CDocument *doc = GetDocument();
    if (!doc)
        return nullptr;
    POSITION pos = doc->GetFirstViewPosition();
    return pos ? doc->GetNextView(pos) : nullptr;
}

const char *CEditorApp::GetRecentFileName(int index)
{
    if (index < 0)
        index = 0;
    if (!m_pRecentFileList || index >= m_pRecentFileList->GetSize())
        return nullptr;
    m_recentName = (*m_pRecentFileList)[index];
    return m_recentName.IsEmpty() ? nullptr : m_recentName.GetString();
}

// The document's switch to the last other file works on the recent-file
// list of the application.
void CTextDoc::OpenLastOtherFile()
{
    CEditorApp *app = EditorApp();
    const char *first = app->GetRecentFileName(0);
    if (!first)
        return;
    CWnd *main = AfxGetMainWnd();
    if (_stricmp(first, GetPathName()) != 0)
        main->SendMessage(WM_COMMAND, ID_FILE_MRU_FILE1);
    else if (app->GetRecentFileName(1))
        main->SendMessage(WM_COMMAND, ID_FILE_MRU_FILE1 + 1);
}

void CEditorApp::OnAppAbout()
{
    CDialog about(IDD_ABOUTBOX);
    about.DoModal();
}

void CEditorApp::OnAppExit()
{
    CTextDoc *doc = static_cast<CTextDoc *>(GetDocument());
    if (doc)
        doc->ForgetEmptyUntitledText();
    CWinApp::OnAppExit();
}

void CEditorApp::OnOpenRecentFile(UINT nID)
{
    if (GetRecentFileName(static_cast<int>(nID - ID_FILE_MRU_FILE1)))
        CWinApp::OnOpenRecentFile(nID);
}
