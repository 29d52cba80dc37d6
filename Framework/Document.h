// CDocument: the data of one file of the document/view framework.  The
// document template creates it; its views show it; it loads and saves
// itself through Serialize, asks before its changes are lost (SaveModified)
// and names itself after its file (title "Unbenannt" while it has none).
#pragma once

#include "Framework/CmdTarget.h"
#include "Framework/File.h"
#include "Framework/String.h"

#include <vector>

class CArchive;
class CCmdUI;
class CDocTemplate;
class CFrameWnd;
class CView;

// An iteration position over the views of a document or the documents of a
// template; null once the end is reached.
typedef struct AfxPosition *POSITION;

class CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)
public:
    CDocument();
    // Leaves its template; the views must be gone.
    ~CDocument() override;

    const CString &GetTitle() const { return m_strTitle; }
    virtual void SetTitle(const char *pszTitle);
    const CString &GetPathName() const { return m_strPathName; }
    // The full path of the document's file; the title becomes its file name,
    // and with bAddToMRU the path goes to the recent-file list.
    virtual void SetPathName(const char *pszPathName, BOOL bAddToMRU = TRUE);
    void ClearPathName();
    CDocTemplate *GetDocTemplate() const { return m_pDocTemplate; }

    virtual BOOL IsModified();
    virtual void SetModifiedFlag(BOOL bModified = TRUE);

    // Views.
    virtual POSITION GetFirstViewPosition() const;
    virtual CView *GetNextView(POSITION &rPosition) const;
    void AddView(CView *pView);
    void RemoveView(CView *pView);
    // Tells every view but pSender (OnUpdate).
    void UpdateAllViews(CView *pSender, LPARAM lHint = 0, CObject *pHint = nullptr);
    // Called after a view came or went; without views left an auto-deleting
    // document closes itself.
    virtual void OnChangedViewList();
    // Changes the titles of the frames showing the document.
    virtual void UpdateFrameCounts();

    // Life cycle.
    virtual void DeleteContents();
    virtual BOOL OnNewDocument();
    virtual BOOL OnOpenDocument(const char *pszPathName);
    // Writes the text to the file the name leads to (a symbolic link is
    // followed and stays; a link to a file not there yet makes that file).
    // The text goes to a file beside it first; a file whose identity a
    // rename would change (more than one hard link, or rights, owner or
    // group other than a new file in its folder gets) is then written over
    // in place, any other file replaced by a rename.  Without a file beside
    // it (the folder forbids new files, or there is no room in the name) an
    // existing file is written in place directly.  A write in place first
    // grows the file to the new length, so that a disk too small fails
    // before the old text changes.  Only the file the save began with is
    // written: when the name leads to another file by the time the text is
    // written, nothing is, and the save says so.
    virtual BOOL OnSaveDocument(const char *pszPathName);
    // The file the last save that worked wrote, as read from the handle the
    // text went through (no reading by name after it, in which another
    // program's change could pass for the save's own).
    const CFileStamp &GetSavedFileStamp() const { return m_savedStamp; }
    // Sets the attributes of the file under the name as the document's own
    // change (AfxSetFileAttributes): `known`, the file as the document
    // knows it, follows the change where it still is that file, and so does
    // the file as the last save that failed left it, so that the next save
    // takes the change for neither another program's nor one since then.
    BOOL SetFileAttributesAsOwnChange(const char *pszPathName, DWORD dwAttributes, CFileStamp &known);
    // Called by a save just before it replaces or overwrites the file, when
    // another program changed the file (its size or last write time) since
    // the save began.  TRUE: the save goes on; FALSE: the save stops, the
    // other program's file stays and the document stays modified.  Here the
    // save stops with the message that another program uses the file; a
    // document that knows the file better asks.
    virtual BOOL OnFileChangedDuringSave(const char *pszPathName);
    // Whether saving takes long enough to show the wait cursor meanwhile
    // (the default); a save that ends at once would only make it flicker.
    virtual BOOL IsLongSave();
    // Called by a save once it found the file the name leads to, before it
    // writes anything: `found` is that file as the save found it (bExists
    // FALSE where there is none, or only the empty one the save made where a
    // link led to none).  A file that the document's last save changed by
    // itself alone before it failed (a write in place that a full disk
    // stopped gives the file back its length and time, not its change time)
    // is shown as it was before that save, unless it changed since.  TRUE:
    // the save goes on; FALSE: it stops, nothing is written and the
    // document stays modified.  Here TRUE; a document that knows which
    // file it read, or that there was none, asks when another program
    // changed that file, or made one, since.
    virtual BOOL OnSaveTargetFound(const char *pszPathName, const CFileStamp &found);
    // Destroys the frames of the views, empties the document and deletes it
    // when it deletes itself (m_bAutoDelete).
    virtual void OnCloseDocument();
    virtual void Serialize(CArchive &ar);

    // Asks "save the changes?" (Yes / No / Cancel) for a modified document and
    // saves on Yes; FALSE when the user cancelled or the save failed.
    virtual BOOL SaveModified();
    virtual BOOL CanCloseFrame(CFrameWnd *pFrame);
    // Saves under pszPathName, or after asking for a name when it is null;
    // bReplace makes the new name the document's.
    virtual BOOL DoSave(const char *pszPathName, BOOL bReplace = TRUE);
    // Saves to the document's file (asking for a name when it has none or the
    // file is read-only).
    virtual BOOL DoFileSave();
    // Shows the German message of a failed load or save.  dwError is the
    // Windows error code (0 when unknown); nIDPDefault the message without one.
    virtual void ReportSaveLoadException(const char *pszPathName, DWORD dwError, BOOL bSaving,
                                         UINT nIDPDefault);
    // The accelerators the frame uses while the document is active; null
    // for the frame's own.
    virtual HACCEL GetDefaultAccelerator();

    // Commands: the document first, then its template.
    BOOL OnCmdMsg(UINT nID, int nCode, void *pExtra, AFX_CMDHANDLERINFO *pHandlerInfo) override;

    void OnFileClose();
    void OnFileSave();
    void OnFileSaveAs();

    BOOL m_bAutoDelete; // the document deletes itself with its last view
    BOOL m_bModified;

protected:
    CString m_strTitle;
    CString m_strPathName;
    CDocTemplate *m_pDocTemplate;
    std::vector<CView *> m_viewList;
    CFileStamp m_savedStamp;

    friend class CDocTemplate;

    DECLARE_MESSAGE_MAP()

private:
    // The file as the last save that failed found it and as it left it,
    // where that save alone changed it (bExists FALSE otherwise).
    CFileStamp m_failedSaveFound, m_failedSaveLeft;
    void ForgetFailedSave();
};

// The calls of a save where a full disk shows first (making the file beside
// the old one, and growing a file that is written in place), the reads that
// check a file written in place against the file beside, and the calls on
// the handle of the file beside: its creation time and attributes set
// before its last checks, the rename that puts it in the old one's place
// and its deletion.  The system's by default; tests put in calls that fail
// as a full disk does, or that act as another program would at that moment.
struct AfxSaveCalls {
    HANDLE(WINAPI *createFile)(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
    BOOL(WINAPI *writeFile)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
    BOOL(WINAPI *setFileInformation)(HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD);
    BOOL(WINAPI *readFile)(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);
};
extern AfxSaveCalls AfxSaveFileCalls;

// Causes of a failed save that the system has no error code for; codes
// with bit 29 set are the application's own.  ReportSaveLoadException
// names them.
// The name leads to another file than the one the save began with: another
// program replaced the file, or a folder on its path, meanwhile.
const DWORD AFX_ERROR_FILE_REPLACED = 0x20000001;
// The name is a symbolic link to a file that is not there, and the file
// cannot be made where the link leads (its folder is missing or closed).
const DWORD AFX_ERROR_LINK_TARGET = 0x20000002;
// No file can be made beside the file: every name tried for it is taken.
const DWORD AFX_ERROR_NO_TEMP_NAME = 0x20000003;

// Text of string resource nIDS with "%1" replaced by psz1.
void AfxFormatString1(CString &rString, UINT nIDS, const char *psz1);

// The name leads to no file yet, and its folder's path leaves no room for
// the name of the file a save writes the text to first.
const DWORD AFX_ERROR_NO_ROOM_BESIDE = 0x20000004;

// Whether a save can make a file under the name, which leads to none yet:
// FALSE with the error where the path is too long for the file calls
// (ERROR_FILENAME_EXCED_RANGE) or its folder's path leaves no room beside it
// (AFX_ERROR_NO_ROOM_BESIDE).  TRUE for a link to a missing file, whose
// place is known only once the save made it.
BOOL AfxCanSaveNewFile(const char *pszPathName, DWORD &error);
