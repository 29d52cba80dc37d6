#include "Framework/Document.h"

#include "Framework/AfxRes.h"
#include "Framework/BoxName.h"
#include "Framework/DocTemplate.h"
#include "Framework/File.h"
#include "Framework/FrameWnd.h"
#include "Framework/View.h"
#include "Framework/WinApp.h"

#include <cstring>
#include <optional>
#include <vector>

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
    case AFX_ERROR_FILE_REPLACED:
        return AFX_IDP_FILE_REPLACED;
    case AFX_ERROR_NO_ROOM_BESIDE:
        return AFX_IDP_FILE_NO_ROOM_BESIDE;
    case AFX_ERROR_LINK_TARGET:
        return AFX_IDP_FILE_LINK_TARGET;
    case AFX_ERROR_NO_TEMP_NAME:
        return AFX_IDP_FILE_NO_TEMP_NAME;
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
    ForgetFailedSave();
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
    ForgetFailedSave();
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

AfxSaveCalls AfxSaveFileCalls = {CreateFileA, WriteFile, SetFileInformationByHandle, ReadFile};

namespace {

// The attributes a rename gives the new file from the old one (a read-only
// file is made writable before it is saved over, and gets its protection
// back afterwards).
const DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// The file a save writes: the one the document's name leads to.
struct SaveTarget {
    CString path;     // a symbolic link followed to the file it names
    CFileStamp stamp; // the file as the save began (bExists FALSE for a new file)
    // Written in place, not replaced: the file has more names than this
    // one, or the path of the file the name leads to does not fit an
    // 8-bit path (the name itself then leads there).
    bool keepPlace = false;
    // Made empty by this save where a symbolic link led to no file: a save
    // that fails takes it away again.
    bool made = false;
};

// Whether the name is a symbolic link to a file that is not there.  The
// system shows such a link as a reparse point of its own.  Wine shows
// nothing under the name, yet the folder holds an entry of that name: a
// search for the name finds the entry and passes over it (no more files),
// where a name without an entry is not found.  Nothing is made under the
// name to find out: a program that waits for the name to appear (a logger
// appending to it) would write into such a probe.
bool IsDanglingLink(const char *name)
{
    const DWORD attributes = GetFileAttributesA(name);
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) == FILE_ATTRIBUTE_REPARSE_POINT;
    if (GetLastError() != ERROR_FILE_NOT_FOUND)
        return false;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(name, &found);
    if (search != INVALID_HANDLE_VALUE) {
        // A file came meanwhile: no link, and the save's last look before
        // the rename asks about it.
        FindClose(search);
        return false;
    }
    return GetLastError() == ERROR_NO_MORE_FILES;
}

// Finds the file the name leads to.  A name without a file is left to the
// rename at the save's end, which makes the file whole.  A symbolic link
// to a file that is not there gets that file, made empty through the link,
// wherever the link leads (a relative link from its own folder): the save
// then writes it as any other file, and the link stays a link.  False with
// the error when no file can be made there.
bool FindSaveTarget(const char *name, SaveTarget &target, DWORD &error)
{
    CString final;
    target.path = name;
    target.stamp = AfxReadFileStamp(name, &final);
    if (!target.stamp.bExists) {
        if (!IsDanglingLink(name))
            return true; // a new file
        HANDLE made = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (made == INVALID_HANDLE_VALUE) {
            error = AFX_ERROR_LINK_TARGET;
            return false;
        }
        target.stamp = AfxReadFileStamp(made);
        if (target.stamp.bExists)
            final = AfxFinalPathName(made, name);
        CloseHandle(made);
        if (!target.stamp.bExists) {
            error = AFX_ERROR_LINK_TARGET; // the link leads to a device
            return false;
        }
        // The file counts as the save's own only while it is empty: the
        // system does not tell whether this call made it or another program
        // did at the same moment (Wine says "already there" either way), and
        // a file that holds anything is another program's, neither to be
        // taken away nor to be written over without a question.
        target.made = target.stamp.size == 0;
    }
    if (final.IsEmpty())
        target.keepPlace = true; // written through the name, which follows the link
    else
        target.path = final;
    if (target.stamp.links > 1)
        target.keepPlace = true;
    return true;
}

// Takes away the empty file that a save which failed made through a link,
// so that the link is as it was.  Only the save's own file goes, and only
// while it is empty: both are checked on the handle that deletes it, which
// no other program of the system may open for writing meanwhile, and
// checked again once the file is marked, since a Linux program is not kept
// out by the sharing.  A file known by the link's name alone stays:
// deleting by that name would take the link instead.
void RemoveMadeFile(const SaveTarget &target)
{
    if (target.keepPlace)
        return;
    HANDLE file = CreateFileA(target.path, DELETE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    const auto ownAndEmpty = [&] {
        const CFileStamp now = AfxReadFileStamp(file);
        return now.IsSameFile(target.stamp) && now.size == 0;
    };
    FILE_DISPOSITION_INFO disposition = {TRUE};
    if (ownAndEmpty() && SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) &&
        !ownAndEmpty()) {
        disposition.DeleteFile = FALSE;
        SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
    }
    CloseHandle(file);
}

// A security descriptor that lets the current user alone read, write and
// delete a new file, taking nothing from its folder.  No more than that:
// under Wine every right beyond those (all access) sets the execute bits
// of the file's mode, and an allowed entry for the user sets the group's
// bits as the user's (the umask then takes what it takes).
struct UserOnlyRights {
    std::vector<BYTE> user; // TOKEN_USER
    std::vector<BYTE> acl;
    SECURITY_DESCRIPTOR descriptor;
    SECURITY_ATTRIBUTES attributes;
};

const DWORD kUserOnlyAccess = FILE_GENERIC_READ | FILE_GENERIC_WRITE | DELETE;

bool MakeUserOnlyRights(UserOnlyRights &rights)
{
    HANDLE token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    rights.user.resize(size ? size : 1);
    const bool known = size && GetTokenInformation(token, TokenUser, rights.user.data(), size, &size);
    CloseHandle(token);
    if (!known)
        return false;
    PSID user = reinterpret_cast<TOKEN_USER *>(rights.user.data())->User.Sid;
    const DWORD aclSize = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(user);
    rights.acl.resize(aclSize);
    PACL acl = reinterpret_cast<PACL>(rights.acl.data());
    if (!InitializeAcl(acl, aclSize, ACL_REVISION) || !AddAccessAllowedAce(acl, ACL_REVISION, kUserOnlyAccess, user) ||
        !InitializeSecurityDescriptor(&rights.descriptor, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorDacl(&rights.descriptor, TRUE, acl, FALSE) ||
        !SetSecurityDescriptorControl(&rights.descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED))
        return false;
    rights.attributes = {sizeof(SECURITY_ATTRIBUTES), &rights.descriptor, FALSE};
    return true;
}

// How many names a save tries for the file beside before it gives up.
const int kTempNameTries = 256;

// The four hexadecimal digits of the names of files beside, in an order
// that differs from save to save and from program to program, so that two
// saves seldom try the same names.
class TempNameSource {
public:
    TempNameSource()
    {
        LARGE_INTEGER counter = {};
        QueryPerformanceCounter(&counter);
        m_state = GetTickCount() ^ (GetCurrentProcessId() << 16) ^ counter.LowPart;
        if (m_state == 0)
            m_state = 1;
    }
    unsigned Next()
    {
        // xorshift32: runs through every state but 0 before it repeats.
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return (m_state >> 8) & 0xFFFF;
    }

private:
    DWORD m_state;
};

// Where the file beside `path` goes: `full` gets the start of its name and
// `mark` what follows before its four hexadecimal digits and ".tmp" (the
// file's full path and ".sav"; where the path leaves no room for that, the
// file's folder with its closing separator and "~").  False with the error
// when not even the short name fits: ERROR_FILENAME_EXCED_RANGE when the
// path itself is too long for the file calls, AFX_ERROR_NO_ROOM_BESIDE when
// its folder's path is.
bool FindTempStem(const char *path, char (&full)[MAX_PATH], const char *&mark, DWORD &error)
{
    char *namePart = nullptr;
    const DWORD length = GetFullPathNameA(path, MAX_PATH, full, &namePart);
    if (length == 0 || length >= MAX_PATH) {
        error = length == 0 ? GetLastError() : ERROR_FILENAME_EXCED_RANGE;
        return false;
    }
    const DWORD besideLength = 12; // ".sav" + four hexadecimal digits + ".tmp"
    const DWORD shortLength = 9;   // "~" + four hexadecimal digits + ".tmp"
    mark = ".sav";
    if (length + besideLength >= MAX_PATH) {
        const DWORD folderLength = namePart ? static_cast<DWORD>(namePart - full) : length;
        if (!namePart || folderLength + shortLength >= MAX_PATH) {
            error = namePart ? AFX_ERROR_NO_ROOM_BESIDE : ERROR_FILENAME_EXCED_RANGE;
            return false;
        }
        *namePart = '\0'; // the folder with its closing separator
        mark = "~";
    }
    return true;
}

// The file the text is written to first: beside the file, named after it
// ("Brief.txt" gets "Brief.txt.sav1A2B.tmp"), so that a file left by an
// interrupted save shows which file it belongs to; where the path leaves
// no room for that name, a short one in the same folder ("~1A2B.tmp").
// Deleted with the object unless Release was called.  It is deleted and
// renamed through a handle of its own, never by its name: another program
// may put a link or another file under the name in the meantime (a Linux
// program under Wine, which no sharing keeps out), and a call on the name
// would delete or move that file, or the file a link leads to.
class SaveTempFile {
public:
    SaveTempFile() = default;
    SaveTempFile(const SaveTempFile &) = delete;
    SaveTempFile &operator=(const SaveTempFile &) = delete;
    ~SaveTempFile() { Remove(); }

    // Makes an empty file beside `path`, open for reading, writing and
    // deleting; with `userOnly` only the current user may open it.  False
    // with the error when none can be made (not even the short name fits:
    // FindTempStem; every name tried is taken: AFX_ERROR_NO_TEMP_NAME).
    bool Make(const char *path, bool userOnly, DWORD &error);
    // Deletes the file through its handle; where the handle was closed, the
    // file is opened again by its name for that (OpenByName), and where the
    // name leads to another file by then, nothing is deleted.
    void Remove()
    {
        DWORD ignored;
        if (!file.IsOpen() && !name.IsEmpty())
            OpenByName(ignored);
        if (file.IsOpen()) {
            FILE_DISPOSITION_INFO disposition = {TRUE};
            AfxSaveFileCalls.setFileInformation(file.m_hFile, FileDispositionInfo, &disposition, sizeof disposition);
        }
        Release();
    }
    // The file stays: it took the old one's place, or it holds the only
    // whole copy of the new text.
    void Release()
    {
        file.Close();
        name.Empty();
        made = CFileStamp();
    }
    // Closes the writing handle (a file system may set the times of a
    // written file as that handle closes, and the stamp a later save
    // compares must hold those) and opens the file again by its name
    // (OpenByName).
    bool Reopen(DWORD &error)
    {
        file.Close();
        return OpenByName(error);
    }

    CFile file;
    CString name;

private:
    // Opens the file by its name, for renaming and deleting it, with a
    // handle that keeps no other program from it; kept only where the name
    // still leads to the file made.  False with AFX_ERROR_FILE_REPLACED
    // where it leads to another file or to none, else with the error of
    // the opening.
    bool OpenByName(DWORD &error);

    CFileStamp made; // the file as it was made
};

bool SaveTempFile::Make(const char *path, bool userOnly, DWORD &error)
{
    Remove();
    UserOnlyRights rights;
    if (userOnly && !MakeUserOnlyRights(rights)) {
        error = GetLastError();
        return false;
    }
    char full[MAX_PATH];
    const char *mark = nullptr;
    if (!FindTempStem(path, full, mark, error))
        return false;
    // Names are tried at random, a bounded number of times: a folder that
    // holds most of the names (left by other programs or by saves stopped
    // midway) costs a moment, not a search through all of them.
    TempNameSource names;
    for (int n = 0; n < kTempNameTries; ++n) {
        char candidate[MAX_PATH];
        wsprintfA(candidate, "%s%s%04X.tmp", full, mark, names.Next());
        HANDLE handle = AfxSaveFileCalls.createFile(candidate, GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ,
                                                    userOnly ? &rights.attributes : nullptr, CREATE_NEW,
                                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            file.Attach(handle, candidate);
            name = candidate;
            made = AfxReadFileStamp(handle);
            return true;
        }
        error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            return false;
    }
    error = AFX_ERROR_NO_TEMP_NAME;
    return false;
}

bool SaveTempFile::OpenByName(DWORD &error)
{
    const HANDLE handle = CreateFileA(name, DELETE | FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    const DWORD openError = GetLastError();
    file.Attach(handle, name);
    if (!file.IsOpen()) {
        error = openError;
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            error = AFX_ERROR_FILE_REPLACED;
        return false;
    }
    if (!AfxReadFileStamp(file.m_hFile).IsSameFile(made)) {
        file.Close();
        error = AFX_ERROR_FILE_REPLACED;
        return false;
    }
    return true;
}

// The owner, group and access list of a file in one block; empty when
// they cannot be read.
std::vector<BYTE> RightsOf(const char *path)
{
    const SECURITY_INFORMATION parts = OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION |
                                       DACL_SECURITY_INFORMATION;
    DWORD size = 0;
    GetFileSecurityA(path, parts, nullptr, 0, &size);
    std::vector<BYTE> rights(size);
    if (size == 0 || !GetFileSecurityA(path, parts, rights.data(), size, &size))
        rights.clear();
    return rights;
}

bool SameSid(PSID a, PSID b)
{
    return a && b ? EqualSid(a, b) != FALSE : a == b;
}

// Whether two access lists hold the same entries in the same order.
bool SameAcl(PACL a, PACL b)
{
    if (!a || !b)
        return a == b;
    if (a->AceCount != b->AceCount)
        return false;
    for (DWORD i = 0; i < a->AceCount; ++i) {
        void *aceA = nullptr, *aceB = nullptr;
        if (!GetAce(a, i, &aceA) || !GetAce(b, i, &aceB))
            return false;
        const WORD size = static_cast<ACE_HEADER *>(aceA)->AceSize;
        if (size != static_cast<ACE_HEADER *>(aceB)->AceSize || memcmp(aceA, aceB, size) != 0)
            return false;
    }
    return true;
}

// Whether the file has the rights a new file beside it gets (those of
// `fresh`, just made there): the same owner, group and access list.  Where
// the new file has none to read, the file system keeps no rights.
bool HasNewFileRights(const char *path, const char *fresh)
{
    const std::vector<BYTE> made = RightsOf(fresh);
    if (made.empty())
        return true;
    const std::vector<BYTE> old = RightsOf(path);
    if (old.empty())
        return false;
    PSECURITY_DESCRIPTOR a = const_cast<BYTE *>(old.data()), b = const_cast<BYTE *>(made.data());
    PSID ownerA = nullptr, ownerB = nullptr, groupA = nullptr, groupB = nullptr;
    PACL aclA = nullptr, aclB = nullptr;
    BOOL presentA = FALSE, presentB = FALSE, defaulted = FALSE;
    SECURITY_DESCRIPTOR_CONTROL controlA = 0, controlB = 0;
    DWORD revision = 0;
    if (!GetSecurityDescriptorOwner(a, &ownerA, &defaulted) || !GetSecurityDescriptorOwner(b, &ownerB, &defaulted) ||
        !GetSecurityDescriptorGroup(a, &groupA, &defaulted) || !GetSecurityDescriptorGroup(b, &groupB, &defaulted) ||
        !GetSecurityDescriptorDacl(a, &presentA, &aclA, &defaulted) ||
        !GetSecurityDescriptorDacl(b, &presentB, &aclB, &defaulted) ||
        !GetSecurityDescriptorControl(a, &controlA, &revision) || !GetSecurityDescriptorControl(b, &controlB, &revision))
        return false;
    return SameSid(ownerA, ownerB) && SameSid(groupA, groupB) &&
           (controlA & SE_DACL_PROTECTED) == (controlB & SE_DACL_PROTECTED) &&
           SameAcl(presentA ? aclA : nullptr, presentB ? aclB : nullptr);
}

// Runs the document's Serialize into the file from where it stands; false
// with the error when not all was written.  `length`: the bytes written.
bool SerializeInto(CDocument &doc, CFile &file, ULONGLONG &length, DWORD &error)
{
    CArchive ar(&file, CArchive::store);
    ar.m_pDocument = &doc;
    doc.Serialize(ar);
    const bool ok = ar.Flush() != FALSE;
    error = ar.GetError();
    length = ar.GetWrittenLength();
    return ok;
}

// Ends the file where it stands, after what was written.
bool Cut(CFile &file, DWORD &error)
{
    if (file.CutAtPosition())
        return true;
    error = file.GetLastError();
    return false;
}

// The document's text into the file from where it stands, the file cut
// after it.
bool WriteDocument(CDocument &doc, CFile &file, DWORD &error)
{
    ULONGLONG length = 0;
    return SerializeInto(doc, file, length, error) && Cut(file, error);
}

// The length of the document's text, counted by a pass of its Serialize
// that writes to the null device.
bool CountDocument(CDocument &doc, ULONGLONG &length, DWORD &error)
{
    CFile counter;
    return counter.Open("NUL", CFile::modeWrite, &error) && SerializeInto(doc, counter, length, error);
}

bool SeekTo(CFile &file, ULONGLONG position, DWORD &error)
{
    LARGE_INTEGER to;
    to.QuadPart = static_cast<LONGLONG>(position);
    if (SetFilePointerEx(file.m_hFile, to, nullptr, FILE_BEGIN))
        return true;
    error = GetLastError();
    return false;
}

const DWORD kCopyBlock = 64 * 1024;

// The file written in place as the save's own last write left it, so that
// another program's change that a later write could hide (a line appended,
// a cut or bytes changed ahead of the writing, written over or cut away by
// the save) shows: every change of a file moves its change time, so a
// change between two writes shows before the next one (a change before the
// first one too), and after each write the file must be as long as before
// or as far as the write reached, whichever is more.  Times that cannot be
// read count as a change: the save cannot vouch for the file then.
class InPlaceWatch {
public:
    explicit InPlaceWatch(HANDLE file) : m_file(file)
    {
        m_changed = !AfxReadFileTimes(file, m_last);
        m_length = m_last.size;
    }
    // Before each write: false once another program changed the file.
    bool Unchanged()
    {
        CFileTimes now;
        if (!m_changed)
            m_changed = !AfxReadFileTimes(m_file, now) || !(now == m_last);
        return !m_changed;
    }
    // After each write.
    void Wrote()
    {
        LARGE_INTEGER zero = {}, reached = {};
        if (SetFilePointerEx(m_file, zero, &reached, FILE_CURRENT) &&
            static_cast<ULONGLONG>(reached.QuadPart) > m_length)
            m_length = static_cast<ULONGLONG>(reached.QuadPart);
        if (!AfxReadFileTimes(m_file, m_last) || m_last.size != m_length)
            m_changed = true;
    }
    bool Changed() const { return m_changed; }

private:
    HANDLE m_file;
    CFileTimes m_last;
    ULONGLONG m_length; // the file's length as the save's writes leave it
    bool m_changed;
};

// Grows a file written in place to the new text's length before any of its
// bytes changes, by writing bytes beyond its end (a length merely set would
// not take the disk's space on every file system): so a disk too small
// fails here.  The file then gets its old length and time back.  False
// without an error once another program changed the file (`watch`).
bool GrowInPlace(CFile &file, ULONGLONG newLength, InPlaceWatch &watch, DWORD &error)
{
    const ULONGLONG oldLength = file.GetLength();
    if (newLength <= oldLength)
        return true;
    FILETIME written = {};
    GetFileTime(file.m_hFile, nullptr, nullptr, &written);
    if (!SeekTo(file, oldLength, error))
        return false;
    static const BYTE zeros[kCopyBlock] = {};
    for (ULONGLONG at = oldLength; at < newLength;) {
        const DWORD count = static_cast<DWORD>(newLength - at < kCopyBlock ? newLength - at : kCopyBlock);
        if (!watch.Unchanged())
            return false;
        DWORD done = 0;
        const BOOL wrote = AfxSaveFileCalls.writeFile(file.m_hFile, zeros, count, &done, nullptr);
        const DWORD writeError = wrote ? ERROR_DISK_FULL : GetLastError();
        watch.Wrote();
        if (!wrote || done != count) {
            error = writeError;
            DWORD ignored;
            if (SeekTo(file, oldLength, ignored))
                SetEndOfFile(file.m_hFile);
            SetFileTime(file.m_hFile, nullptr, nullptr, &written);
            return false;
        }
        at += count;
    }
    return true;
}

// Writes all of the bytes through the save's write call.
bool WriteAll(CFile &to, const BYTE *data, DWORD count, DWORD &error)
{
    DWORD done = 0;
    const BOOL wrote = AfxSaveFileCalls.writeFile(to.m_hFile, data, count, &done, nullptr);
    if (wrote && done == count)
        return true;
    error = wrote ? ERROR_DISK_FULL : GetLastError();
    return false;
}

// Copies the whole of `from` over `to`, both from their start, and cuts
// `to` after it.  False without an error once another program changed
// `to` (`watch`).
bool CopyOver(CFile &from, CFile &to, InPlaceWatch &watch, DWORD &error)
{
    if (!SeekTo(from, 0, error) || !SeekTo(to, 0, error))
        return false;
    std::vector<BYTE> block(kCopyBlock);
    for (;;) {
        const UINT got = from.Read(block.data(), kCopyBlock);
        if (got == 0) {
            error = from.GetLastError();
            if (error)
                return false;
            break;
        }
        if (!watch.Unchanged())
            return false;
        const bool wrote = WriteAll(to, block.data(), got, error);
        watch.Wrote();
        if (!wrote)
            return false;
    }
    return watch.Unchanged() && Cut(to, error);
}

// Reads up to a block through the save's read call: the bytes read, 0 at
// the end of the file or (with the error set) after a failure.
DWORD ReadBlock(CFile &file, BYTE *block, DWORD &error)
{
    DWORD got = 0;
    if (AfxSaveFileCalls.readFile(file.m_hFile, block, kCopyBlock, &got, nullptr))
        return got;
    error = GetLastError();
    if (!error)
        error = ERROR_READ_FAULT;
    return 0;
}

// Whether two files hold the same bytes, both read from their start; false
// with the error when one of them cannot be read.
bool CompareFiles(CFile &a, CFile &b, bool &same, DWORD &error)
{
    same = a.GetLength() == b.GetLength();
    if (!same)
        return true;
    if (!SeekTo(a, 0, error) || !SeekTo(b, 0, error))
        return false;
    std::vector<BYTE> blockA(kCopyBlock), blockB(kCopyBlock);
    error = 0;
    for (;;) {
        const DWORD gotA = ReadBlock(a, blockA.data(), error);
        if (error)
            return false;
        const DWORD gotB = ReadBlock(b, blockB.data(), error);
        if (error)
            return false;
        // A disk file gives whole blocks up to its end: blocks of other
        // lengths count as a difference, never as a match.
        if (gotA != gotB || memcmp(blockA.data(), blockB.data(), gotA) != 0) {
            same = false;
            return true;
        }
        if (gotA == 0)
            return true;
    }
}

// How a file written in place reads back.
enum class ReadBack {
    same,    // it holds what was written, as the stamp kept tells
    changed, // another program changed it, or put another file under its name
    failed,  // it could not be read (the error says why)
};

// Reads a file written in place back once the handle that wrote it is
// closed (a file system may set the times of a written file as that handle
// closes, and the stamp a later save compares must hold those): through a
// handle of its own, opened by the file's name while the writing one still
// holds the file and checked to be of the same file.  Its stamp is read
// before the bytes and again after them, and the two must agree.  So a
// change by another program that came before the first reading shows in
// the bytes, one that came during the reading or before the second in the
// stamps (every change of a file moves its change time, a part already
// read back too), and one that comes after it in the stamp kept: `written`
// is the second reading, which the next save compares.  The bytes must be
// those of `text`, the file beside, where there is one; without it, only
// the length is checked.  The name must still lead to the file.
ReadBack ReadBackInPlace(CFile &file, const char *path, CFile *text, ULONGLONG newLength, CFileStamp &written,
                         DWORD &error)
{
    const CFileStamp writing = AfxReadFileStamp(file.m_hFile);
    CFile reader;
    reader.Attach(CreateFileA(file.GetFilePath(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr),
                  file.GetFilePath());
    if (!reader.IsOpen()) {
        error = GetLastError();
        return AfxReadFileStamp(path).IsSameFile(writing) ? ReadBack::failed : ReadBack::changed;
    }
    file.Close();
    const CFileStamp first = AfxReadFileStamp(reader.m_hFile);
    bool same = first.IsSameFile(writing) && first.size == newLength;
    if (same && text && !CompareFiles(*text, reader, same, error))
        return ReadBack::failed;
    const CFileStamp second = AfxReadFileStamp(reader.m_hFile);
    if (!same || !second.IsSameFile(first) || second.ChangedSince(first) || !AfxReadFileStamp(path).IsSameFile(second))
        return ReadBack::changed;
    written = second;
    return ReadBack::same;
}

// Says that another program changed the file while it was written over in
// place, and where the whole new text is (`text`, the file beside, when
// there is one).
void ReportChangedWhileWritten(const char *pszPathName, const CFile *text)
{
    CString message;
    AfxFormatString1(message, AFX_IDP_FILE_CHANGED_WHILE_WRITTEN, AfxBoxName(FileNameOf(pszPathName)));
    if (text) {
        CString kept;
        AfxFormatString1(kept, AFX_IDP_TEXT_KEPT_BESIDE, AfxBoxName(FileNameOf(text->GetFilePath())));
        message += "\n\n" + kept;
    }
    AfxMessageBox(message, MB_ICONEXCLAMATION, AFX_IDP_FAILED_TO_SAVE_DOC);
}

enum class InPlace {
    saved,
    failed,  // the file is as it was (or the save was declined)
    damaged, // the file was partly written over, or does not hold the text written
};

// Writes the new text over the file where it is: from `text`, the file
// beside that holds it whole, or (null) through the document's Serialize.
// Only the file the save began with is written: its identity is checked
// on the handle that then writes it, before the first byte changes, so
// that a file or a link put under its name, or in place of a folder on its
// path, gets nothing.  The sharing keeps other programs from writing the
// file meanwhile only where they ask the system for it (a Linux program
// under Wine does not): so after the last byte the file is read back
// (ReadBackInPlace), and unless it holds the text as written the text
// counts as not saved.  `written`: the file as written, as the read-back
// found it.  `restored`: the file as a disk too small for the text left
// it, its length and time put back, where the save alone changed it (else
// bExists FALSE).  A failure is reported.
InPlace SaveInPlace(CDocument &doc, const char *pszPathName, const SaveTarget &target, CFile *text,
                    CFileStamp &written, CFileStamp &restored)
{
    DWORD error = 0;
    ULONGLONG newLength = 0;
    if (text)
        newLength = text->GetLength();
    else if (!CountDocument(doc, newLength, error)) {
        doc.ReportSaveLoadException(pszPathName, error, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        return InPlace::failed;
    }
    // Opened as it is: that keeps its links, rights, attributes and times,
    // and a hidden file cannot be opened by creating it anew.
    CFile file;
    if (!file.Open(target.path, CFile::modeReadWrite | CFile::shareDenyWrite, &error)) {
        doc.ReportSaveLoadException(pszPathName, error, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        return InPlace::failed;
    }
    // No other program writes the file from here on; whether one did since
    // the save began is asked now.
    const CFileStamp found = AfxReadFileStamp(file.m_hFile);
    if (!found.IsSameFile(target.stamp)) {
        doc.ReportSaveLoadException(pszPathName, AFX_ERROR_FILE_REPLACED, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        return InPlace::failed;
    }
    if (found.ChangedSince(target.stamp)) {
        if (!doc.OnFileChangedDuringSave(pszPathName))
            return InPlace::failed;
        // The answer is about the file the handle holds: another file put
        // under the name while the question was open gets nothing.
        if (!AfxReadFileStamp(target.path).IsSameFile(found)) {
            doc.ReportSaveLoadException(pszPathName, AFX_ERROR_FILE_REPLACED, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
            return InPlace::failed;
        }
    }
    InPlaceWatch watch(file.m_hFile);
    if (!GrowInPlace(file, newLength, watch, error)) {
        if (watch.Changed()) {
            ReportChangedWhileWritten(pszPathName, text);
            return InPlace::damaged;
        }
        // The file got its length and last write time back, not its change
        // time: that moved by the save's own writing, unless another
        // program changed the file before the save began, or after it was
        // put back (which moves its last write time again).
        const CFileStamp left = AfxReadFileStamp(file.m_hFile);
        if (!found.ChangedSince(target.stamp) && left.IsSameFile(found) && left.size == found.size &&
            CompareFileTime(&left.written, &found.written) == 0 && left.attributes == found.attributes)
            restored = left;
        doc.ReportSaveLoadException(pszPathName, error, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        return InPlace::failed;
    }
    const bool copied = text ? CopyOver(*text, file, watch, error)
                             : SeekTo(file, 0, error) && WriteDocument(doc, file, error);
    if (watch.Changed()) {
        ReportChangedWhileWritten(pszPathName, text);
        return InPlace::damaged;
    }
    if (!copied) {
        doc.ReportSaveLoadException(pszPathName, error, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        return InPlace::damaged;
    }
    switch (ReadBackInPlace(file, target.path, text, newLength, written, error)) {
    case ReadBack::same:
        return InPlace::saved;
    case ReadBack::changed:
        ReportChangedWhileWritten(pszPathName, text);
        return InPlace::damaged;
    default:
        doc.ReportSaveLoadException(pszPathName, error, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        return InPlace::damaged;
    }
}

// The path a file of the folder of `beside` has under the name part of
// `path`; empty when `beside` is.
CString PathBeside(const CString &beside, const char *path)
{
    if (beside.IsEmpty())
        return CString();
    const CString name = FileNameOf(beside);
    return beside.Left(beside.GetLength() - name.GetLength()) + FileNameOf(path);
}

// Gives the file beside the old file's creation time and kept attributes,
// through its handle.
bool GiveOldFileProperties(CFile &file, const CFileStamp &old, DWORD &error)
{
    FILE_BASIC_INFO basic = {};
    basic.CreationTime.LowPart = old.created.dwLowDateTime;
    basic.CreationTime.HighPart = static_cast<LONG>(old.created.dwHighDateTime);
    AfxSaveFileCalls.setFileInformation(file.m_hFile, FileBasicInfo, &basic, sizeof basic);
    basic = {};
    basic.FileAttributes = old.attributes & kKeptAttributes;
    if (basic.FileAttributes == 0 ||
        AfxSaveFileCalls.setFileInformation(file.m_hFile, FileBasicInfo, &basic, sizeof basic))
        return true;
    error = GetLastError();
    return false;
}

// Renames the open file to `path`, over a file of that name.  The new name
// goes to the system as the full path in its own form (\??\C:\...,
// \??\UNC\server\...): a name without its folder would be taken from the
// current folder under Wine.
bool RenameTo(HANDLE file, const char *path, DWORD &error)
{
    char full[MAX_PATH];
    const DWORD length = GetFullPathNameA(path, MAX_PATH, full, nullptr);
    if (length == 0 || length >= MAX_PATH) {
        error = length == 0 ? GetLastError() : ERROR_FILENAME_EXCED_RANGE;
        return false;
    }
    const char *rest = full;
    const char *prefix = "\\??\\";
    if (strncmp(full, "\\\\?\\", 4) == 0 || strncmp(full, "\\\\.\\", 4) == 0) {
        rest = full + 4;
    } else if (strncmp(full, "\\\\", 2) == 0) {
        rest = full + 2;
        prefix = "\\??\\UNC\\";
    }
    wchar_t wide[MAX_PATH + 8];
    const int prefixUnits = MultiByteToWideChar(CP_ACP, 0, prefix, -1, wide, MAX_PATH + 8) - 1;
    const int restUnits = prefixUnits >= 0 ? MultiByteToWideChar(CP_ACP, 0, rest, -1, wide + prefixUnits,
                                                                 MAX_PATH + 8 - prefixUnits)
                                           : 0;
    if (restUnits <= 1) {
        error = ERROR_INVALID_NAME;
        return false;
    }
    const DWORD nameBytes = static_cast<DWORD>(prefixUnits + restUnits - 1) * sizeof(wchar_t);
    std::vector<BYTE> block(sizeof(FILE_RENAME_INFO) + nameBytes);
    auto *rename = reinterpret_cast<FILE_RENAME_INFO *>(block.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = nameBytes;
    memcpy(rename->FileName, wide, nameBytes);
    if (AfxSaveFileCalls.setFileInformation(file, FileRenameInfo, rename, static_cast<DWORD>(block.size())))
        return true;
    error = GetLastError();
    return false;
}

// Puts the written file beside in the place of the old one in one step: a
// rename over it, so that the name holds the old file or the complete new
// one at every moment, whenever the program is stopped.  The new file gets
// the old one's kept attributes and its creation time first.  The last
// step before the rename checks that both names still lead to the files
// the save knows: the file beside to the one written, unchanged, and the
// file's name to the one the save began with (or to none, for a new file
// or one deleted meanwhile), or to the one the user agreed to save over
// when another program had changed it.  No rename waits for a condition:
// another program's rename over the name between that check and this
// rename is replaced by it.  The rename goes through the handle of the
// file beside, which the system moves itself; under Wine it moves what is
// under the name of the file beside at that moment, a link as a link, and
// the name then leads to another file than the one written: the save says
// the file was replaced.
// `written`: the new file, read from its handle before the rename (so that
// a change right after it is another program's), with its index and
// change time read after it (the rename moves the change time, and a file
// system may derive the index from the name) through a handle that keeps
// no other program from the file.  Its volume is the one read before: a
// rename stays on its volume, and Wine finds a volume's serial number by
// the name a handle was opened with.
bool ReplaceByRename(CDocument &doc, const char *pszPathName, const SaveTarget &target, SaveTempFile &temp,
                     CFileStamp &written, DWORD &error)
{
    if (target.stamp.bExists && !GiveOldFileProperties(temp.file, target.stamp, error))
        return false;
    if (!temp.Reopen(error))
        return false;
    written = AfxReadFileStamp(temp.file.m_hFile);
    CFileStamp agreed = target.stamp; // what the name may lead to without a question
    for (;;) {
        const CFileStamp beside = AfxReadFileStamp(temp.file.m_hFile);
        const CFileStamp besideByName = AfxReadFileStamp(temp.name);
        const CFileStamp now = AfxReadFileStamp(target.path);
        if (!beside.IsSameFile(written) || beside.ChangedSince(written) || !besideByName.IsSameFile(written) ||
            (now.bExists && agreed.bExists && !now.IsSameFile(agreed))) {
            error = AFX_ERROR_FILE_REPLACED;
            return false;
        }
        if (!now.ChangedSince(agreed))
            break;
        if (!doc.OnFileChangedDuringSave(pszPathName)) {
            error = 0;
            return false;
        }
        // The user's "yes" is about the file as it was shown: the names are
        // checked again against it.
        agreed = now;
    }
    if (!RenameTo(temp.file.m_hFile, target.path, error))
        return false;
    const CFileStamp moved = AfxReadFileStamp(temp.file.m_hFile);
    temp.Release();
    if (moved.bExists) {
        // The name must lead to the file renamed: where it leads to another
        // one, the rename moved that one, and the text is not in the file.
        const CFileStamp underName = AfxReadFileStamp(target.path);
        if (!underName.bExists || underName.index != moved.index || underName.volume != written.volume) {
            error = AFX_ERROR_FILE_REPLACED;
            return false;
        }
        written.index = moved.index;
        written.changed = moved.changed;
    }
    written.path = PathBeside(written.path, target.path);
    return true;
}

// The save of OnSaveDocument once the target is known; every failure is
// reported.  `written`: the file as saved; `restored`: as SaveInPlace says.
bool WriteSaveTarget(CDocument &doc, const char *pszPathName, const SaveTarget &target, CFileStamp &written,
                     CFileStamp &restored)
{
    SaveTempFile temp;
    DWORD error = 0;
    if (!temp.Make(target.path, false, error)) {
        // Only a folder that forbids new files, or a name without room for
        // any file beside it, lets an existing file be written in place
        // without the text safe beside it; any other failure (a full disk,
        // a quota, too many open files) leaves the file as it is.  A new
        // file is not made that way, nor the empty one made for a link: a
        // save stopped halfway would leave a part of the text under the name.
        const bool inPlace = target.stamp.bExists && !target.made &&
                             (error == ERROR_ACCESS_DENIED || error == ERROR_FILENAME_EXCED_RANGE ||
                              error == AFX_ERROR_NO_ROOM_BESIDE);
        if (!inPlace) {
            doc.ReportSaveLoadException(pszPathName, error, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
            return false;
        }
        return SaveInPlace(doc, pszPathName, target, nullptr, written, restored) == InPlace::saved;
    }
    // A rename would give the file the rights of a new one: it keeps its
    // own by being written in place.  The text beside it then must not be
    // open to more users than the file, so that file is made anew for the
    // current user alone before it holds any text.
    bool inPlace = target.keepPlace;
    if (target.stamp.bExists && !HasNewFileRights(target.path, temp.name)) {
        inPlace = true;
        if (!temp.Make(target.path, true, error)) {
            doc.ReportSaveLoadException(pszPathName, error, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
            return false;
        }
    }
    if (!WriteDocument(doc, temp.file, error)) {
        doc.ReportSaveLoadException(pszPathName, error, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        return false;
    }
    if (inPlace) {
        const InPlace result = SaveInPlace(doc, pszPathName, target, &temp.file, written, restored);
        // Over a partly written file, the file beside holds the only whole
        // copy of the new text: it stays.
        if (result == InPlace::damaged)
            temp.Release();
        return result == InPlace::saved;
    }
    if (!ReplaceByRename(doc, pszPathName, target, temp, written, error)) {
        if (error)
            doc.ReportSaveLoadException(pszPathName, error, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        return false;
    }
    return true;
}

} // namespace

BOOL CDocument::OnSaveDocument(const char *pszPathName)
{
    std::optional<CWaitCursor> wait;
    if (IsLongSave())
        wait.emplace();
    m_savedStamp = CFileStamp();
    SaveTarget target;
    DWORD error = 0;
    if (!FindSaveTarget(pszPathName, target, error)) {
        ReportSaveLoadException(pszPathName, error, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        return FALSE;
    }
    // The empty file the save itself made for a link is none the document
    // could know of; a file that the last save changed by itself alone is
    // shown as it was before that save.
    CFileStamp found = target.made ? CFileStamp() : target.stamp;
    if (found.IsSameFile(m_failedSaveLeft) && !found.ChangedSince(m_failedSaveLeft))
        found = m_failedSaveFound;
    ForgetFailedSave();
    CFileStamp written, restored;
    if (!OnSaveTargetFound(pszPathName, found) || !WriteSaveTarget(*this, pszPathName, target, written, restored)) {
        if (target.made)
            RemoveMadeFile(target);
        if (restored.bExists) {
            m_failedSaveFound = found;
            m_failedSaveLeft = restored;
        }
        return FALSE;
    }
    m_savedStamp = written;
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::SetFileAttributesAsOwnChange(const char *pszPathName, DWORD dwAttributes, CFileStamp &known)
{
    return AfxSetFileAttributes(pszPathName, dwAttributes, {&known, &m_failedSaveLeft});
}

void CDocument::ForgetFailedSave()
{
    m_failedSaveFound = m_failedSaveLeft = CFileStamp();
}

BOOL CDocument::OnFileChangedDuringSave(const char *pszPathName)
{
    ReportSaveLoadException(pszPathName, ERROR_SHARING_VIOLATION, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
    return FALSE;
}

BOOL CDocument::IsLongSave()
{
    return TRUE;
}

BOOL CDocument::OnSaveTargetFound(const char *, const CFileStamp &)
{
    return TRUE;
}

BOOL AfxCanSaveNewFile(const char *pszPathName, DWORD &error)
{
    // Where a link leads is known only once its file is made.
    if (IsDanglingLink(pszPathName))
        return TRUE;
    char full[MAX_PATH];
    const char *mark = nullptr;
    return FindTempStem(pszPathName, full, mark, error);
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
    AfxFormatString1(prompt, AFX_IDP_ASK_TO_SAVE, AfxBoxName(name));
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
        AfxFormatString1(text, prompt, AfxBoxName(name));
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
