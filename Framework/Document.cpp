#include "Framework/Document.h"

#include "Framework/AfxRes.h"
#include "Framework/DocTemplate.h"
#include "Framework/File.h"
#include "Framework/FrameWnd.h"
#include "Framework/View.h"
#include "Framework/WinApp.h"

#include <optional>

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
    ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
    ON_COMMAND(ID_FILE_SAVE, OnFileSave)
    ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
END_MESSAGE_MAP()

namespace {

// Positions over a vector are the index plus one, so that null ends.
POSITION PositionOf(size_t index)
{
    return reinterpret_cast<POSITION>(index + 1);
}

size_t IndexOf(POSITION pos)
{
    return reinterpret_cast<size_t>(pos) - 1;
}

// The name part of a path.
CString FileNameOf(const char *pszPath)
{
    CString path(pszPath);
    int cut = -1;
    for (int i = 0; i < path.GetLength(); i++) {
        char c = path[i];
        if (c == '\\' || c == '/' || c == ':')
            cut = i;
    }
    return path.Mid(cut + 1);
}

// A path of the system's device namespace that names a device ("\\.\COM1",
// "\\.\pipe\name"), as the full path of a device name such as "NUL" or
// "COM1.txt" reads; "\\.\C:\..." names a file on a drive.
bool IsDevicePath(const char *path)
{
    if (strncmp(path, "\\\\.\\", 4) != 0 || !path[4])
        return false;
    return !(path[5] == ':' && (path[6] == '\\' || path[6] == '/' || !path[6]));
}

// Whether the name part holds a character no file name may hold.
bool HasForbiddenChars(const char *name)
{
    return strpbrk(name, "*?\"<>|") != nullptr;
}

// The message of a file error: a text with the file's name for the errors
// a user can act on, else the caller's general message.  A folder or a
// device is named as such whatever error its opening gave.
UINT FileErrorPrompt(const char *pszPath, const CString &name, DWORD dwError, BOOL bSaving)
{
    if (dwError == 0)
        return 0;
    const DWORD attributes = GetFileAttributesA(pszPath);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return AFX_IDP_FILE_IS_FOLDER;
    if (IsDevicePath(pszPath))
        return AFX_IDP_FILE_IS_DEVICE;
    switch (dwError) {
    case ERROR_FILE_NOT_FOUND:
        return AFX_IDP_FILE_NOT_FOUND;
    case ERROR_FILENAME_EXCED_RANGE:
        return AFX_IDP_FILE_NAME_TOO_LONG;
    case ERROR_INVALID_NAME:
        if (HasForbiddenChars(name))
            return AFX_IDP_FILE_BAD_CHARS;
        return AFX_IDP_FILE_BAD_PATH;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE:
        return AFX_IDP_FILE_BAD_PATH;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return AFX_IDP_FILE_ACCESS_DENIED;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return AFX_IDP_FILE_SHARING;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return AFX_IDP_FILE_DISK_FULL;
    default:
        return bSaving ? AFX_IDP_FILE_WRITE_ERROR : AFX_IDP_FILE_READ_ERROR;
    }
}

} // namespace

void AfxFormatString1(CString &rString, UINT nIDS, const char *psz1)
{
    rString.LoadString(nIDS);
    rString.Replace("%1", psz1 ? psz1 : "");
}

CDocument::CDocument() : m_bAutoDelete(TRUE), m_bModified(FALSE), m_pDocTemplate(nullptr) {}

CDocument::~CDocument()
{
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(const char *pszTitle)
{
    m_strTitle = pszTitle;
    UpdateFrameCounts();
}

void CDocument::SetPathName(const char *pszPathName, BOOL bAddToMRU)
{
    char full[MAX_PATH];
    DWORD n = GetFullPathNameA(pszPathName, MAX_PATH, full, nullptr);
    m_strPathName = (n > 0 && n < MAX_PATH) ? CString(full) : CString(pszPathName);
    SetTitle(FileNameOf(m_strPathName));
    if (bAddToMRU) {
        CWinApp *app = AfxGetApp();
        if (app)
            app->AddToRecentFileList(m_strPathName);
    }
}

void CDocument::ClearPathName()
{
    m_strPathName.Empty();
}

BOOL CDocument::IsModified()
{
    return m_bModified;
}

void CDocument::SetModifiedFlag(BOOL bModified)
{
    m_bModified = bModified;
}

POSITION CDocument::GetFirstViewPosition() const
{
    return m_viewList.empty() ? nullptr : PositionOf(0);
}

CView *CDocument::GetNextView(POSITION &rPosition) const
{
    size_t i = IndexOf(rPosition);
    CView *view = m_viewList[i];
    rPosition = i + 1 < m_viewList.size() ? PositionOf(i + 1) : nullptr;
    return view;
}

void CDocument::AddView(CView *pView)
{
    m_viewList.push_back(pView);
    OnChangedViewList();
}

void CDocument::RemoveView(CView *pView)
{
    for (size_t i = 0; i < m_viewList.size(); i++) {
        if (m_viewList[i] == pView) {
            m_viewList.erase(m_viewList.begin() + (ptrdiff_t)i);
            OnChangedViewList();
            return;
        }
    }
}

void CDocument::UpdateAllViews(CView *pSender, LPARAM lHint, CObject *pHint)
{
    for (CView *view : m_viewList) {
        if (view != pSender)
            view->OnUpdate(pSender, lHint, pHint);
    }
}

void CDocument::OnChangedViewList()
{
    if (m_viewList.empty() && m_bAutoDelete) {
        OnCloseDocument();
        return;
    }
    UpdateFrameCounts();
}

void CDocument::UpdateFrameCounts()
{
    for (CView *view : m_viewList) {
        CFrameWnd *frame = view->GetParentFrame();
        if (frame)
            frame->DelayUpdateFrameTitle();
    }
}

void CDocument::DeleteContents() {}

BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(const char *pszPathName)
{
    CFile file;
    DWORD error = 0;
    if (!file.Open(pszPathName, CFile::modeRead | CFile::shareDenyWrite, &error)) {
        ReportSaveLoadException(pszPathName, error, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
        return FALSE;
    }
    DeleteContents();
    SetModifiedFlag(TRUE); // dirty while half loaded
    CArchive ar(&file, CArchive::load);
    ar.m_pDocument = this;
    CWaitCursor wait;
    Serialize(ar);
    if (ar.GetError()) {
        // The text read so far is not the file: it goes.
        DeleteContents();
        ReportSaveLoadException(pszPathName, ar.GetError(), FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

namespace {

// What a save keeps of the file it replaces: the attributes a user set (a
// read-only file is made writable before it is saved over, and gets its
// protection back afterwards) and the time it was created.
struct OldFile {
    bool exists = false;
    DWORD attributes = 0;
    FILETIME created = {};
};

const DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

OldFile ReadOldFile(const char *path)
{
    OldFile old;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (GetFileAttributesExA(path, GetFileExInfoStandard, &data) &&
        !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        old.exists = true;
        old.attributes = data.dwFileAttributes;
        old.created = data.ftCreationTime;
    }
    return old;
}

// Creates the file the text is written to before it takes the place of
// `path`: beside it, named after it ("Brief.txt" gets "Brief.txt.sav1A2B.tmp"),
// so that a file left by an interrupted save shows which file it belongs
// to.  False with the error when no such file can be made (the folder is
// write-protected, or the name would be too long).
bool MakeSaveTempFile(const char *path, CString &tempName, DWORD &error)
{
    char full[MAX_PATH];
    const DWORD length = GetFullPathNameA(path, MAX_PATH, full, nullptr);
    const DWORD suffixLength = 12; // ".sav" + four hexadecimal digits + ".tmp"
    if (length == 0 || length + suffixLength >= MAX_PATH) {
        error = length == 0 ? GetLastError() : ERROR_FILENAME_EXCED_RANGE;
        return false;
    }
    const DWORD seed = GetTickCount() ^ GetCurrentProcessId();
    for (DWORD n = 0; n <= 0xFFFF; ++n) {
        char name[MAX_PATH];
        wsprintfA(name, "%s.sav%04X.tmp", full, static_cast<unsigned>((seed + n) & 0xFFFF));
        HANDLE file = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            tempName = name;
            return true;
        }
        error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            return false;
    }
    return false;
}

// Gives the written file what it keeps of the old one; the open handle
// sets the creation time, which the system would otherwise give the new
// file anew.
void KeepCreationTime(HANDLE written, const OldFile &old)
{
    if (old.exists)
        SetFileTime(written, &old.created, nullptr, nullptr);
}

// Puts the written temporary file in the place of `path` in one step: a
// rename over the old file, so that the name holds the old file or the
// complete new one at every moment, whenever the program is stopped.
bool ReplaceWithTempFile(const char *path, const char *tempName, const OldFile &old, DWORD &error)
{
    const DWORD kept = old.attributes & kKeptAttributes;
    if (old.exists && kept != 0 && !SetFileAttributesA(tempName, kept)) {
        error = GetLastError();
        return false;
    }
    if (!MoveFileExA(tempName, path, MOVEFILE_REPLACE_EXISTING)) {
        error = GetLastError();
        return false;
    }
    return true;
}

} // namespace

BOOL CDocument::OnSaveDocument(const char *pszPathName)
{
    // Written to a temporary file beside the target, which then takes the
    // target's name: a failed or interrupted write leaves the old file as
    // it was.  Where no file can be made beside it, the target is written
    // in place, which a write that fails halfway leaves damaged.
    const OldFile old = ReadOldFile(pszPathName);
    CString tempName;
    DWORD error = 0;
    const bool viaTemp = MakeSaveTempFile(pszPathName, tempName, error);
    const char *written = viaTemp ? static_cast<const char *>(tempName) : pszPathName;
    CFile file;
    // Written in place, the file is opened as it is and cut after the text
    // at the end: that keeps its attributes, and a hidden file cannot be
    // opened by creating it anew.
    const UINT create = viaTemp ? CFile::modeCreate : CFile::modeCreate | CFile::modeNoTruncate;
    if (!file.Open(written, create | CFile::modeReadWrite | CFile::shareDenyWrite, &error)) {
        if (viaTemp)
            DeleteFileA(tempName);
        ReportSaveLoadException(pszPathName, error, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        return FALSE;
    }
    BOOL ok;
    {
        CArchive ar(&file, CArchive::store);
        ar.m_pDocument = this;
        std::optional<CWaitCursor> wait;
        if (IsLongSave())
            wait.emplace();
        Serialize(ar);
        ok = ar.Flush();
        error = ar.GetError();
    }
    if (ok && !file.CutAtPosition()) {
        ok = FALSE;
        error = file.GetLastError();
    }
    if (ok && viaTemp)
        KeepCreationTime(file.m_hFile, old);
    file.Close();
    if (ok && viaTemp)
        ok = ReplaceWithTempFile(pszPathName, tempName, old, error);
    if (!ok) {
        if (viaTemp)
            DeleteFileA(tempName);
        ReportSaveLoadException(pszPathName, error, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::IsLongSave()
{
    return TRUE;
}

void CDocument::OnCloseDocument()
{
    // The views go with their frames; the document must outlive that.
    BOOL autoDelete = m_bAutoDelete;
    m_bAutoDelete = FALSE;
    while (!m_viewList.empty()) {
        CView *view = m_viewList.front();
        CFrameWnd *frame = view->GetParentFrame();
        if (frame)
            frame->DestroyWindow();
        else
            view->DestroyWindow();
        // A view that stayed (it refused to die) is let go of all the same.
        if (!m_viewList.empty() && m_viewList.front() == view)
            m_viewList.erase(m_viewList.begin());
    }
    m_bAutoDelete = autoDelete;
    DeleteContents();
    if (m_bAutoDelete)
        delete this;
}

void CDocument::Serialize(CArchive &) {}

BOOL CDocument::SaveModified()
{
    if (!IsModified())
        return TRUE;
    CString name = m_strPathName.IsEmpty() ? m_strTitle : FileNameOf(m_strPathName);
    if (name.IsEmpty())
        name.LoadString(AFX_IDS_UNTITLED);
    CString prompt;
    AfxFormatString1(prompt, AFX_IDP_ASK_TO_SAVE, name);
    switch (AfxMessageBox(prompt, MB_YESNOCANCEL | MB_ICONQUESTION, AFX_IDP_ASK_TO_SAVE)) {
    case IDYES:
        return DoFileSave();
    case IDNO:
        return TRUE;
    default:
        // Cancel, or the question could not be asked: nothing is lost.
        return FALSE;
    }
}

BOOL CDocument::CanCloseFrame(CFrameWnd *pFrameArg)
{
    // Another frame still showing the document keeps it alive.
    for (CView *view : m_viewList) {
        CFrameWnd *frame = view->GetParentFrame();
        if (frame && frame != pFrameArg)
            return TRUE;
    }
    return SaveModified();
}

BOOL CDocument::DoSave(const char *pszPathName, BOOL bReplace)
{
    CString newName(pszPathName);
    if (newName.IsEmpty()) {
        newName = m_strPathName;
        if (newName.IsEmpty() || !bReplace) {
            newName = m_strTitle;
            // No invalid file characters from the title.
            int bad = newName.FindOneOf(" #%;/\\");
            if (bad >= 0)
                newName = newName.Left(bad);
            if (m_pDocTemplate && newName.Find('.') < 0) {
                std::vector<CString> extensions = m_pDocTemplate->GetFilterExtensions();
                if (!extensions.empty())
                    newName += extensions.front();
            }
        }
        CWinApp *app = AfxGetApp();
        if (!app || !app->DoPromptFileName(newName, AFX_IDS_SAVEFILE,
                                           OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT, FALSE,
                                           m_pDocTemplate))
            return FALSE;
    }
    std::optional<CWaitCursor> wait;
    if (IsLongSave())
        wait.emplace();
    if (!OnSaveDocument(newName))
        return FALSE;
    if (bReplace)
        SetPathName(newName);
    return TRUE;
}

BOOL CDocument::DoFileSave()
{
    // No name yet, a read-only file or one whose folder is gone: ask for a
    // name.  A file that is missing from its folder (a new name given at
    // the start, or deleted by another program) is made again under it.
    if (m_strPathName.IsEmpty())
        return DoSave(nullptr);
    const DWORD attributes = GetFileAttributesA(m_strPathName);
    const bool missing = attributes == INVALID_FILE_ATTRIBUTES && GetLastError() == ERROR_FILE_NOT_FOUND;
    if ((attributes == INVALID_FILE_ATTRIBUTES && !missing) ||
        (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)))
        return DoSave(nullptr);
    return DoSave(m_strPathName);
}

void CDocument::ReportSaveLoadException(const char *pszPathName, DWORD dwError, BOOL bSaving, UINT nIDPDefault)
{
    // A path that ends in a separator has no name part: it is shown whole.
    const char *path = pszPathName ? pszPathName : "";
    CString name = FileNameOf(path);
    if (name.IsEmpty())
        name = *path ? CString(path) : m_strTitle;
    UINT prompt = FileErrorPrompt(path, name, dwError, bSaving);
    CString text;
    if (prompt)
        AfxFormatString1(text, prompt, name);
    else
        text.LoadString(nIDPDefault);
    AfxMessageBox(text, MB_ICONEXCLAMATION, nIDPDefault);
}

HACCEL CDocument::GetDefaultAccelerator()
{
    return nullptr;
}

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void *pExtra, AFX_CMDHANDLERINFO *pHandlerInfo)
{
    if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CDocument::OnFileClose()
{
    if (!SaveModified())
        return;
    OnCloseDocument();
}

void CDocument::OnFileSave()
{
    DoFileSave();
}

void CDocument::OnFileSaveAs()
{
    DoSave(nullptr);
}
