// CEditorApp: the editor's application object.  Its start-up reads the
// program's own switches, creates the single-document template, opens the
// file named on the command line, applies the position and format switches
// and shows the main window.
#pragma once

#include "Framework/WinApp.h"

class CDocument;
class CSingleDocTemplate;
class CView;

class CEditorApp : public CWinApp {
public:
    CEditorApp();

    BOOL InitInstance() override;
    // The message the editor gives for every name outside the code page.
    void ReportNameOutsideCodePage(const char *shownName, BOOL bSaving) override;

    // The current (only) document of the template, or null.
    CDocument *GetDocument();
    // The first view of the current document, or null.
    CView *GetView();
    // Says that the folder of the file `path` does not exist; at start-up
    // (`atStart`) also that the editor begins an untitled text.
    static void ReportMissingFolder(const char *path, bool atStart);
    // The recent-file entry at index (negative taken as 0), null when it does
    // not exist or is empty.  The text lives until the list changes.
    const char *GetRecentFileName(int index);

protected:
    void OnAppAbout();
    void OnAppExit();
    void OnOpenRecentFile(UINT nID);

    DECLARE_MESSAGE_MAP()

private:
    // Imports the configuration files silently when no format is configured
    // yet and files lie beside the program.
    static void ImportOnFirstStart();
    // Gives the new empty text the name from the command line and the
    // format that name selects.
    void NameNewText(const char *path);

    CSingleDocTemplate *m_pDocTemplate; // owned by the framework once added
    CString m_recentName;               // the last entry handed out
};

CEditorApp *EditorApp();
