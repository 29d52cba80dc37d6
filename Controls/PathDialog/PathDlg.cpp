// CPathDlg: running the dialog, opening it, OK and cancel, and the
// navigation of its controls.
#include "Controls/PathDialog/PathDlg.h"

#include "Controls/FolderTree/FolderTree.h"
#include "Controls/Shell/NetworkPath.h"
#include "Controls/PathBar/PathBar.h"
#include "Framework/DataExchange.h"
#include "SysLib/FileInfo.h"
#include "SysLib/FileSystem.h"
#include "SysLib/PathNames_CStr.h"
#include "SysLib/RegKeys.h"
#include "TextLib/StrCompare.h"
#include "WinKit/FileIconCache.h"
#include "WinKit/MemDialogTemplate.h"

#include <shellapi.h>

#include <cstring>

namespace {

const char kDefaultTitle[] = "Verzeichnis wählen";
const char kModesKey[] = "Software\\QW\\Common";
const char kTreeModeValue[] = "PathDlgTreeMode";
const char kBreadcrumbValue[] = "PathDlgBreadCrumb";
const char kExtensionItem[] = "Pfaderweiterung";
const char kCannotCreate[] = "Der Pfad kann nicht erzeugt werden !";
const char kDoesNotExist[] = "Der Pfad existiert nicht !";
const char kErrorCaption[] = "Fehler";

// The flags DoModal runs with.
constexpr int kDefaultFlags = int(PATHDLG_MUST_EXIST | PATHDLG_CREATE);
// The tree's creation style: a tab stop with dragging, plus its own flags.
constexpr DWORD kTreeStyle = WS_CHILD | WS_TABSTOP | FTF_DRAG;
// Timer ticks from a tree selection until the path box follows.
constexpr int kTreeCountdown = 3;
// SelectPath flags: read the item's children; make it visible.
constexpr int kSelectRead = 1;
constexpr int kSelectVisible = 0x80;

bool StartsNetwork(const char *text)
{
    // The second character is read only if the first is a separator, so an empty text ends the
    // test at its terminator.
    return IsPathSeparator(text[0]) && IsPathSeparator(text[1]);
}

// The path without one trailing separator, unless that follows a ':'.
CString WithoutSeparator(const CString &text)
{
    int length = text.GetLength();
    // "C:\x\" loses its separator but "C:\" keeps it, because "C:" alone means the current folder
    // of that drive.
    if (length > 1 && IsPathSeparator(text[length - 1]) && text[length - 2] != ':')
        return text.Left(length - 1);
    return text;
}

// Equal but for case, the kind of separators and one trailing separator
// ("C:\x\" is "c:/X").
bool SamePath(const CString &a, const CString &b)
{
    CString left = WithoutSeparator(a), right = WithoutSeparator(b);
    int longer = left.GetLength() > right.GetLength() ? left.GetLength() : right.GetLength();
    // The limit reaches past the longer text to its terminator, so "C:\x" does not equal "C:\xy"
    // through their common part.
    return Path_CompareSimpleNoCaseNA(left, right, longer + 1) == 0;
}

// Callers append a separator to such a text, which turns the drive's current folder into its root.
bool IsBareDrive(const CString &text)
{
    return text.GetLength() == 2 && text[1] == ':';
}

// Whether a search for "path\*" finds anything: a network path that lists.
bool HasListing(const CString &text)
{
    CString pattern(text);
    Path_AddSeparator_CStr(pattern);
    pattern += '*';
    FileInfo info = {};
    HANDLE find = File_FindFirstA(pattern, &info, nullptr);
    if (!find)
        return false;
    File_FindClose(find);
    return true;
}

// Shows the wait cursor for the life of the object and restores the earlier one on every way out
// of the scope. Copying is ruled out because a copy would restore it a second time.
class CWaitCursor {
public:
    CWaitCursor() : previous(SetCursor(LoadCursor(nullptr, IDC_WAIT))) {}
    ~CWaitCursor() { SetCursor(previous); }
    CWaitCursor(const CWaitCursor &) = delete;
    CWaitCursor &operator=(const CWaitCursor &) = delete;

private:
    HCURSOR previous;
};

} // namespace

BEGIN_MESSAGE_MAP(CPathDlg, CDialog)
    ON_CBN_SELCHANGE(IDC_PATHDLG_DRIVES, OnDriveChange)
    ON_CBN_SELCHANGE(IDC_PATHDLG_PATH, OnHistoryChosen)
    ON_LBN_DBLCLK(IDC_PATHDLG_DIRS, OnListDoubleClick)
    ON_BN_CLICKED(IDC_PATHDLG_UP, OnUp)
    ON_BN_CLICKED(IDC_PATHDLG_TREEMODE, OnTreeMode)
    ON_BN_CLICKED(IDC_PATHDLG_BREADCRUMB, OnBreadcrumbMode)
    ON_COMMAND(PATHDLG_CMD_REFRESH, OnRefresh)
    ON_COMMAND(PATHDLG_CMD_DRIVES_READY, OnDrivesReady)
    ON_COMMAND(PATHDLG_CMD_LIST_READY, OnListReady)
    ON_NOTIFY(FTN_SELCHANGED, IDC_PATHDLG_TREE, OnTreeSelChanged)
    ON_NOTIFY(FTN_DBLCLK, IDC_PATHDLG_TREE, OnTreeDoubleClick)
    ON_NOTIFY(PBN_PATHCHANGED, IDC_PATHDLG_PATH, OnPathChanged)
    ON_MESSAGE(WM_PATHDLG_DROPFILES, OnDropFilesMsg)
    ON_WM_TIMER()
    ON_WM_DRAWITEM()
    ON_WM_MEASUREITEM()
    ON_WM_SYSCOMMAND()
    ON_WM_SIZE()
    ON_WM_SIZING()
    ON_WM_EXITSIZEMOVE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CPathDlg::CPathDlg(CWnd *parent, const char *location)
{
    m_pParentWnd = parent;
    InitializeCriticalSection(&lock);
    requestSemaphore = CreateSemaphoreA(nullptr, 1, 1, nullptr);
    entries = new CStringChain(int(sizeof(PathDlgEntry)));
    drives = new CStringChain(int(sizeof(PathDlgDrive)));
    driveLastPath = new CStringChain(0);
    registrySpec = location;
    LoadRegistry(location, PATHDLG_LOAD_PATH | PATHDLG_LOAD_HISTORY);
}

CPathDlg::~CPathDlg()
{
    // The worker uses the lists and the lock; it ends before they go.
    StopWorker();
    delete entries;
    delete drives;
    delete driveLastPath;
    delete history;
    DeleteCriticalSection(&lock);
    if (requestSemaphore)
        CloseHandle(requestSemaphore);
}

INT_PTR CPathDlg::DoModal()
{
    return DoModalEx(nullptr, kDefaultFlags);
}

// Runs the dialog with an optional registry location that holds for this run only; the earlier one
// is put back afterwards. Returns -1 without opening anything if the constructor got no semaphore.
INT_PTR CPathDlg::DoModalEx(const char *location, int flags)
{
    if (!requestSemaphore)
        return -1;
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    // A value of -1 keeps the flags set earlier. The path bar flag is not taken from here in
    // either case; SetFlags sets it.
    if (flags != -1) {
        mustExist = flags & PATHDLG_MUST_EXIST;
        create = flags & PATHDLG_CREATE;
        noNetwork = flags & PATHDLG_NO_NETWORK;
        noTree = flags & PATHDLG_NO_TREE;
    }
    const char *savedSpec = registrySpec;
    if (location)
        registrySpec = location;
    // A path that is already set wins over the stored one, and only the history is loaded then.
    LoadRegistry(registrySpec,
                 path.IsEmpty() ? PATHDLG_LOAD_PATH | PATHDLG_LOAD_HISTORY : PATHDLG_LOAD_HISTORY);
    // Declared at function level because the dialog is created from its memory inside
    // CDialog::DoModal, so it has to outlive that call.
    CMemDialogTemplate builtIn(kDefaultTitle, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 284, 279,
                               "MS Sans Serif", 8);
    if (templateId) {
        InitModalIndirect(LPCDLGTEMPLATE(nullptr), m_pParentWnd);
        m_lpszTemplateName = MAKEINTRESOURCEA(templateId);
        m_nIDHelp = templateId;
    } else {
        BuildTemplate(builtIn);
        InitModalIndirect(builtIn.Get(), m_pParentWnd);
    }
    // Dragging and the shell's folders want OLE on the window's thread; an
    // initialisation made here is undone when the dialog is gone.
    HRESULT ole = OleInitialize(nullptr);
    dialogRunning = 1;
    INT_PTR result = CDialog::DoModal();
    dialogRunning = 0;
    if (SUCCEEDED(ole))
        OleUninitialize();
    registrySpec = savedSpec;
    return result;
}

void CPathDlg::SetTitle(const char *text)
{
    caption = text ? text : "";
}

void CPathDlg::SetPathExtension(const char *text)
{
    pathExtension = text ? text : "";
}

DWORD CPathDlg::GetFlags() const
{
    return (mustExist ? PATHDLG_MUST_EXIST : 0) | (create ? PATHDLG_CREATE : 0) |
           (noNetwork ? PATHDLG_NO_NETWORK : 0) | (noTree ? PATHDLG_NO_TREE : 0) |
           (noPathBar ? PATHDLG_NO_PATHBAR : 0);
}

// Replaces all five settings at once, so a bit left out switches its setting off. The tree and the
// bar are built from them in OnInitDialog, so a change made while the dialog is open does not
// rebuild them.
void CPathDlg::SetFlags(DWORD flags)
{
    mustExist = flags & PATHDLG_MUST_EXIST;
    create = flags & PATHDLG_CREATE;
    noNetwork = flags & PATHDLG_NO_NETWORK;
    noTree = flags & PATHDLG_NO_TREE;
    noPathBar = flags & PATHDLG_NO_PATHBAR;
}

void CPathDlg::SetTemplate(UINT resourceId)
{
    templateId = resourceId;
}

// The text is copied while the lock is held, since the worker may change the list as soon as it is
// free. A row out of range gives an empty text.
CString CPathDlg::GetEntryText(int row)
{
    EnterCriticalSection(&lock);
    CString text(row >= 0 && row < entries->GetCount() ? entries->GetText(row) : "");
    LeaveCriticalSection(&lock);
    return text;
}

// The value is a snapshot: the worker may have moved on when the caller uses it, so rows taken
// from it are checked against the list again.
int CPathDlg::GetCurrentIndex()
{
    EnterCriticalSection(&lock);
    int index = currentIndex;
    LeaveCriticalSection(&lock);
    return index;
}

int CPathDlg::GetEntryCount()
{
    EnterCriticalSection(&lock);
    int count = entries->GetCount();
    LeaveCriticalSection(&lock);
    return count;
}

// Reading the controls replaces path with the text of the box and both modes with their check
// boxes. Code that changes path itself has to show it in the box before the next UpdateData(TRUE),
// or the change is lost.
void CPathDlg::DoDataExchange(CDataExchange *pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_PATHDLG_PATH, path);
    DDX_Check(pDX, IDC_PATHDLG_TREEMODE, treeMode);
    DDX_Check(pDX, IDC_PATHDLG_BREADCRUMB, breadcrumb);
}

// --- opening ---

BOOL CPathDlg::OnInitDialog()
{
    // The same object can run the dialog more than once, so the state of an earlier run is reset
    // before a worker starts.
    workerRunning = 0;
    workerIdle = 0;
    requestPending = 0;
    stopRequested = 0;
    dirList = ::GetDlgItem(m_hWnd, IDC_PATHDLG_DIRS);
    driveList = ::GetDlgItem(m_hWnd, IDC_PATHDLG_DRIVES);
    pathBox = ::GetDlgItem(m_hWnd, IDC_PATHDLG_PATH);
    // The modes come first, because the tree's visibility and the bar's text mode are chosen from
    // them at creation.
    ReadModes();
    InitTreeAndBar();
    if (!caption.IsEmpty())
        SetWindowText(caption);

    systemImages = Shell_GetSysImageListSmall(0);
    systemDriveIcon = Drive_GetIconIndex(Drive_GetSystemLetter(), DRIVE_ICON_SMALL);
    openFolderIcon = Shell_GetFolderIconIndex(SHGFI_SMALLICON | SHGFI_OPENICON);
    closedFolderIcon = Shell_GetFolderIconIndex(SHGFI_SMALLICON);
    SubclassLists();
    SetRowHeight();
    if (history) {
        for (int i = 0; i < history->GetCount(); i++)
            ::SendMessageA(pathBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(history->GetText(i)));
    }
    InitStartPath();

    // Rows left from an earlier run are dropped here, before StartWorker lets another thread at
    // the lists.
    EnterCriticalSection(&lock);
    drives->RemoveAll();
    driveLastPath->RemoveAll();
    entries->RemoveAll();
    currentIndex = -1;
    driveIndex = -1;
    networkDriveText = nullptr;
    LeaveCriticalSection(&lock);
    ::SendMessageA(driveList, CB_RESETCONTENT, 0, 0);
    networkIcon = -1;
    if (!pathExtension.IsEmpty()) {
        HMENU menu = ::GetSystemMenu(m_hWnd, FALSE);
        if (menu) {
            AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
            AppendMenuA(menu, MF_STRING, PATHDLG_SYS_EXTENSION, kExtensionItem);
        }
    }
    // OK right away accepts the start path without a listing.
    lastListed = path;
    selectCurrent = 1;
    StartWorker();
    // Puts path and modes into the controls before Refresh, which in tree mode reads them back and
    // would otherwise pick up the untouched box.
    UpdateData(FALSE);
    Refresh();
    return CDialog::OnInitDialog();
}

// A value that cannot be read leaves the member as it was. A tree or bar ruled out by the flags
// forces its mode to 0 without touching the stored choice.
void CPathDlg::ReadModes()
{
    CRegKeys keys;
    bool opened = keys.Open(HKEY_CURRENT_USER, kModesKey, 0);
    int value;
    if (noTree)
        treeMode = 0;
    else if (opened && keys.QueryDword(&value, kTreeModeValue))
        treeMode = value != 0;
    if (noPathBar)
        breadcrumb = 0;
    else if (opened && keys.QueryDword(&value, kBreadcrumbValue))
        breadcrumb = value != 0;
}

void CPathDlg::WriteMode(const char *name, int value)
{
    CRegKeys keys;
    if (keys.Open(HKEY_CURRENT_USER, kModesKey, REGKEYS_MODE_CREATE))
        keys.SetDword(DWORD(value), name);
}

// The folder tree over the lists, the path bar on the path box, the
// window's place and the layout.
void CPathDlg::InitTreeAndBar()
{
    RECT listRect, driveRect;
    ::GetWindowRect(dirList, &listRect);
    ::GetWindowRect(driveList, &driveRect);
    // The tree covers the area from the top of the directory list to the bottom of the drive box.
    // The corners are in screen coordinates until they are mapped to the dialog.
    RECT treeRect = {listRect.left, listRect.top, listRect.right, driveRect.bottom};
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT *>(&treeRect), 2);
    folderTree = new CFolderTreeCtrl;
    DWORD style = kTreeStyle | (noNetwork ? FTF_NONETWORK : 0) | (treeMode ? WS_VISIBLE : 0);
    // On success the tree is placed right behind the path box in the window order, which is also
    // the order the Tab key follows.
    if (folderTree->Create(WS_EX_CLIENTEDGE, style, treeRect, this, IDC_PATHDLG_TREE)) {
        ::SetWindowPos(folderTree->m_hWnd, pathBox, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    } else {
        // Without a tree the dialog falls back to the classic lists. The other methods test
        // folderTree, so it must be null and not point to the deleted object.
        delete folderTree;
        folderTree = nullptr;
        treeMode = 0;
    }
    ShowTreeMode();
    if (!noTree && folderTree)
        ::ShowWindow(::GetDlgItem(m_hWnd, IDC_PATHDLG_TREEMODE), SW_SHOW);

    // The directory list starts a little below the path box.
    RECT rect;
    ::GetWindowRect(dirList, &rect);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT *>(&rect), 2);
    ::SetWindowPos(dirList, nullptr, rect.left, rect.top + 6, rect.right - rect.left, rect.bottom - rect.top - 6,
                   SWP_NOZORDER | SWP_NOACTIVATE);

    SetTimer(PATHDLG_TIMER, PATHDLG_TIMER_MS);
    CaptureLayout();
    TakeRememberedRect();

    pathBar = new CPathBarCombo;
    unsigned barFlags = PBF_DRAG | PBF_ACCEPTFILES | (noNetwork ? PBF_NONETWORK : 0) | (breadcrumb ? 0 : PBF_TEXTMODE) |
                        (mustExist ? PBF_EXISTING : 0);
    // Without a bar the path box goes on as a plain combo box; the code that uses pathBar tests it
    // for null.
    if (!pathBar->Create(barFlags, pathBox)) {
        delete pathBar;
        pathBar = nullptr;
    }
    if (!noPathBar && pathBar)
        ::ShowWindow(::GetDlgItem(m_hWnd, IDC_PATHDLG_BREADCRUMB), SW_SHOW);
}

// The start path and its kind.
void CPathDlg::InitStartPath()
{
    char current[PATHDLG_PATH_SIZE] = "";
    GetCurrentDirectoryA(sizeof current, current);
    SetPath(path.IsEmpty() ? current : static_cast<const char *>(path));
    const bool network = StartsNetwork(path);
    int kind;
    if (noNetwork || !network) {
        kind = File_PathKindA(path);
    } else {
        kind = -1;
        // A network path is judged by whether it lists anything, not by File_PathKindA. It keeps
        // the kind -1 if nothing is found.
        if (HasListing(path)) {
            kind = PATHDLG_KIND_NETWORK_ROOT;
            if (CheckNetworkPath(path + '\\') > 1)
                kind = PATHDLG_KIND_NETWORK_FOLDER;
        }
        shareRoot = path + '\\';
    }
    // If a folder is required, a start path that does not exist gives way to the current
    // directory; a path that names a file is cut to its folder.
    if (mustExist && kind == FILE_KIND_NONE)
        SetPath(current);
    else if (kind == FILE_KIND_FILE)
        CutFileName(path);
    uncMode = network;
    startKind = kind;
}

// --- showing and listing ---

void CPathDlg::ShowPathInBox()
{
    ::SetWindowTextA(pathBox, path);
}

// The common way to move to another folder, used for list entries, dropped files, the path
// extension and a typed path. The box is set last, after the listing was requested.
void CPathDlg::SetPathAndList(const char *text)
{
    selectCurrent = 1;
    SetPath(text);
    RequestList();
    ShowPathInBox();
}

bool CPathDlg::IsFolderTreeShown() const
{
    return treeMode && folderTree && ::IsWindowVisible(folderTree->m_hWnd);
}

void CPathDlg::ShowTreeMode()
{
    const int shownInClassic[] = {IDC_PATHDLG_DRIVE_LABEL, IDC_PATHDLG_DIRS, IDC_PATHDLG_DRIVES};
    bool tree = treeMode && folderTree;
    for (int id : shownInClassic)
        ::ShowWindow(::GetDlgItem(m_hWnd, id), tree ? SW_HIDE : SW_SHOW);
    if (folderTree)
        ::ShowWindow(folderTree->m_hWnd, tree ? SW_SHOW : SW_HIDE);
}

void CPathDlg::Refresh()
{
    // Stops a pending countdown, so that the tree's old selection cannot overwrite the path that
    // is about to be selected.
    treeCountdown = 0;
    if (!treeMode || !folderTree)
        return;
    UpdateData(TRUE);
    // The nearest folder that exists.
    CString existing(path);
    // Shortens the path until a folder or drive is found: if only "C:\Data" exists, "C:\Data\x\y"
    // loses y and then x. A cut that makes nothing shorter empties the text, which ends the loop.
    for (;;) {
        int kind = File_PathKindA(existing);
        if (kind == FILE_KIND_DIRECTORY || kind == FILE_KIND_DRIVE || existing.IsEmpty())
            break;
        int before = existing.GetLength();
        if (Path_CutLastComponent_CStr(existing) >= before)
            existing.Empty();
    }
    folderTree->SelectPath(existing, nullptr, kSelectVisible);
}

void CPathDlg::OnRefresh()
{
    Refresh();
}

// --- OK and cancel ---

// Whether the focus is in the combo box or its edit field.
bool CPathDlg::IsOwnEditFocus(HWND combo)
{
    HWND focus = ::GetFocus();
    // While the user types, the focus is in the edit field, a child window of the combo box, so
    // comparing with the combo alone would miss it.
    return focus && (focus == combo || ::IsChild(combo, focus));
}

// Enter also arrives here, so the focus decides what it means: apply typed text, open a list
// entry, drop the drive list or accept the path. Only the last way closes the dialog.
void CPathDlg::OnOK()
{
    if (GetKeyState(VK_CONTROL) < 0 && IsOwnEditFocus(pathBox)) {
        Refresh();
        return;
    }
    if (pathBar && breadcrumb && pathBar->InTextMode()) {
        // Applies the typed text and moves the focus to the OK button, so that a second Enter can
        // accept the path.
        pathBar->ApplyTypedPath(0);
        PostMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(::GetDlgItem(m_hWnd, IDOK)), TRUE);
        return;
    }
    HWND focus = ::GetFocus();
    // OpenListEntry calls back into OnOK for the current folder while the list still has the
    // focus. The flag lets that call go on to accept the path instead of recursing.
    if (focus == dirList && !openingFromList) {
        int selected = int(::SendMessageA(dirList, LB_GETCURSEL, 0, 0));
        int current = GetCurrentIndex();
        OpenListEntry();
        // A sub-folder becomes the row after the old current one: with current row 2 and row 5
        // chosen, row 3 is selected. An ancestor keeps its row.
        if (selected >= 0)
            ::SendMessageA(dirList, LB_SETCURSEL, WPARAM(selected > current ? current + 1 : selected), 0);
        return;
    }
    if (focus == driveList) {
        ::SendMessageA(driveList, CB_SHOWDROPDOWN, TRUE, 0);
        return;
    }
    if (!UpdateData(TRUE))
        return;
    if (IsBareDrive(path))
        path += '\\';
    // The first OK on a new path only lists it, and the next one accepts it. With the tree shown
    // there is no list to wait for.
    if (!SamePath(path, lastListed) && !IsFolderTreeShown()) {
        // A path typed or chosen but not listed yet: list it first.
        SetPathAndList(path);
        return;
    }
    if (!AcceptPath())
        return;
    AddHistory(path);
    if (registrySpec)
        WriteRegistry();
    // The separator goes into the box because CDialog::OnOK reads path back from there; the line
    // after that call takes it off again.
    pathWithSeparator = path;
    if (pathWithSeparator.IsEmpty() || !IsPathSeparator(pathWithSeparator[pathWithSeparator.GetLength() - 1]))
        pathWithSeparator += '\\';
    ::SetWindowTextA(pathBox, pathWithSeparator);
    StopWorker();
    CDialog::OnOK();
    // The chosen path, whatever the path box made of it.
    path = pathWithSeparator.Left(pathWithSeparator.GetLength() - 1);
}

// Resolves, creates and checks the path as the flags ask; false keeps the
// dialog open.
bool CPathDlg::AcceptPath()
{
    // The size includes the terminator, so the longest accepted path has one character less.
    if (path.GetLength() >= PATHDLG_PATH_SIZE) {
        MessageBeep(MB_ICONSTOP);
        return false;
    }
    const bool network = !noNetwork && StartsNetwork(path);
    if (network) {
        // A path through the network neighbourhood becomes \\server\share...
        CWaitCursor wait;
        // Splits off the last component to look it up in its parent: "\\server\share\dir" is cut
        // at 14 into "\\server\share\" and "dir". If the lookup finds nothing, the path stays as
        // typed.
        int cut = path.GetLength() - 1;
        while (cut > 0 && !IsPathSeparator(path[cut]))
            cut--;
        CFolderList list;
        if (list.Read(path.Left(cut + 1), FL_FOLDERS_ONLY | FL_NETWORK, path.Mid(cut + 1)) > 0) {
            int length = 0;
            const char *full = list.GetPath(0, &length, 0);
            if (full && length < PATHDLG_PATH_SIZE)
                path = CString(full, length);
        }
    }
    const bool networkFound = network && HasListing(path);
    // Local paths go through here whether they exist or not; a network path that lists is left
    // alone.
    if (create && !networkFound && Tree_CreateA(path) == 0) {
        MessageBox(kCannotCreate, kErrorCaption, MB_OK | MB_ICONSTOP);
        return false;
    }
    // Checked after the creation, so a folder made just now passes, while a path naming a file is
    // refused.
    if (mustExist) {
        int kind = network ? (networkFound ? FILE_KIND_DIRECTORY : FILE_KIND_NONE) : File_PathKindA(path);
        if (kind != FILE_KIND_DIRECTORY && kind != FILE_KIND_DRIVE) {
            MessageBox(kDoesNotExist, kErrorCaption, MB_OK | MB_ICONSTOP);
            return false;
        }
    }
    return true;
}

// Esc while typing in the path bar only leaves the typing; true then.
bool CPathDlg::LeaveTyping()
{
    // Holds only with the bar in breadcrumb mode, its text field open and the focus in it;
    // otherwise Esc keeps its usual meaning.
    if (!pathBar || !pathBar->InTextMode() || !breadcrumb || !IsOwnEditFocus(pathBox))
        return false;
    pathBar->ApplyTypedPath(1);
    return true;
}

void CPathDlg::OnCancel()
{
    if (LeaveTyping())
        return;
    StopWorker();
    CDialog::OnCancel();
}

void CPathDlg::OnSysCommand(UINT id, LPARAM lParam)
{
    // Windows uses the low four bits of a system command itself, so they are masked off before
    // comparing.
    if ((id & 0xFFF0) == PATHDLG_SYS_EXTENSION && !pathExtension.IsEmpty()) {
        CString joined;
        Path_JoinFrom_CStr(joined, path, pathExtension);
        SetPathAndList(joined);
        return;
    }
    // Closing leads on to OnCancel, which would stop at the open text field and keep the dialog.
    // Leaving the typing first lets one click close it.
    if ((id & 0xFFF0) == SC_CLOSE)
        LeaveTyping();
    CDialog::OnSysCommand(id, lParam);
}

void CPathDlg::OnDestroy()
{
    // OnOK and OnCancel have stopped the worker already, and the destructor does so again, so
    // StopWorker has to bear repeated calls.
    StopWorker();
    UnsubclassLists();
    KillTimer(PATHDLG_TIMER);
    if (folderTree) {
        folderTree->StopWorker();
        // The window goes before its object, which must still be there for the messages sent
        // during destruction.
        folderTree->DestroyWindow();
        delete folderTree;
        folderTree = nullptr;
    }
    // Skipped when the flags ruled out the tree, so the forced 0 does not replace the user's
    // stored choice.
    if (!noTree)
        WriteMode(kTreeModeValue, treeMode);
    CDialog::OnDestroy();
    delete pathBar;
    pathBar = nullptr;
    if (!noPathBar)
        WriteMode(kBreadcrumbValue, breadcrumb);
}

// --- navigation ---

void CPathDlg::OpenListEntry()
{
    int selected = int(::SendMessageA(dirList, LB_GETCURSEL, 0, 0));
    if (selected < 0)
        return;
    int current = GetCurrentIndex();
    // Choosing the folder that is already open means accepting it, so this goes to OnOK.
    if (selected == current) {
        openingFromList = 1;
        OnOK();
        openingFromList = 0;
        return;
    }
    // The components up to the chosen ancestor, or up to the current folder
    // and then the chosen sub-folder.
    CString joined;
    // Appends one row's text, with a separator only where none is there yet. A network row at the
    // top adds "\\" instead of its text. It reads entries, so the lock must be held.
    auto join = [&](int row) {
        PathDlgEntry entry;
        entries->GetUserData(row, &entry);
        if (row == 0 && entry.networkLevel) {
            joined = "\\\\";
            return;
        }
        if (!joined.IsEmpty() && !IsPathSeparator(joined[joined.GetLength() - 1]))
            joined += '\\';
        joined += entries->GetText(row);
    };
    EnterCriticalSection(&lock);
    // Rows up to the current one are the path's components, later rows its sub-folders. With C:,
    // Data and Sub and current row 1, row 2 gives "C:\Data\Sub" and row 0 gives "C:".
    int last = selected < current ? selected : current;
    for (int row = 0; row <= last && row < entries->GetCount(); row++)
        join(row);
    if (selected > current && selected < entries->GetCount())
        join(selected);
    LeaveCriticalSection(&lock);
    SetPathAndList(joined);
}

void CPathDlg::OnListDoubleClick()
{
    OpenListEntry();
}

void CPathDlg::OnUp()
{
    // In the classic view the parent folder is the row above the current one, so it is selected
    // and opened like any other entry.
    if (!IsFolderTreeShown()) {
        int current = GetCurrentIndex();
        if (current > 0) {
            ::SendMessageA(dirList, LB_SETCURSEL, WPARAM(current - 1), 0);
            OpenListEntry();
        }
        return;
    }
    // The root: "X:", or the two separators and the server's name.
    int root = 2;
    if (StartsNetwork(path)) {
        while (root < path.GetLength() && !IsPathSeparator(path[root]))
            root++;
    }
    // Something must remain beyond the root and its separator: "C:\x" has 4 - 2 = 2 and is cut,
    // "C:\" has 1 and stays. For "\\server\share" the root is 8 long.
    if (path.GetLength() - root >= 2) {
        Path_CutLastComponent_CStr(path);
        // The box has to show the shortened path before Refresh, which reads path from it.
        ShowPathInBox();
        Refresh();
    }
}

void CPathDlg::OnDriveChange()
{
    // Moving through the open drop-down is not yet a choice, so nothing is listed for it here.
    if (::SendMessageA(driveList, CB_GETDROPPEDSTATE, 0, 0))
        return;
    ChangeDrive(int(::SendMessageA(driveList, CB_GETCURSEL, 0, 0)));
}

void CPathDlg::OnHistoryChosen()
{
    int selected = int(::SendMessageA(pathBox, CB_GETCURSEL, 0, 0));
    char text[PATHDLG_PATH_SIZE] = "";
    // The edit field does not hold the new choice yet when this notification comes, so the text is
    // taken from the list entry and put into the box before UpdateData reads it.
    if (selected >= 0) {
        // CB_GETLBTEXT takes no buffer size, so the length is checked first; an entry that would
        // not fit is ignored.
        if (::SendMessageA(pathBox, CB_GETLBTEXTLEN, WPARAM(selected), 0) >= LRESULT(sizeof text))
            return;
        ::SendMessageA(pathBox, CB_GETLBTEXT, WPARAM(selected), reinterpret_cast<LPARAM>(text));
    } else {
        ::GetWindowTextA(pathBox, text, sizeof text);
    }
    ::SetWindowTextA(pathBox, text);
    UpdateData(TRUE);
    SetPath(path);
    RequestList();
}

void CPathDlg::OnTreeMode()
{
    if (noTree)
        return;
    // Brings in the new state of the check box together with the text of the path box, which
    // either view then starts from.
    UpdateData(TRUE);
    ShowTreeMode();
    if (treeMode) {
        Refresh();
    } else {
        SetPath(path);
        ShowPathInBox();
        RequestList();
    }
}

void CPathDlg::OnBreadcrumbMode()
{
    if (noPathBar || !pathBar)
        return;
    UpdateData(TRUE);
    pathBar->SetBreadcrumbMode(breadcrumb);
}

void CPathDlg::OnTreeSelChanged(NMHDR *, LRESULT *result)
{
    // Each change starts the countdown again, so the path box follows only once the selection has
    // rested for three ticks.
    treeCountdown = kTreeCountdown;
    *result = 0;
}

void CPathDlg::OnTreeDoubleClick(NMHDR *header, LRESULT *result)
{
    *result = 0;
    const FolderTreeNotify *notify = reinterpret_cast<const FolderTreeNotify *>(header);
    if (!notify->path)
        return;
    CString chosen(notify->path);
    SetPath(chosen);
    RequestList();
    ShowPathInBox();
    // The data exchange of OK restores it from its check box.
    breadcrumb = 0;
    // Posted so that the tree's notification returns before OK destroys the tree. With breadcrumb
    // at 0, OnOK skips the step that would only apply typed text.
    PostMessage(WM_COMMAND, IDOK, 0);
}

void CPathDlg::OnPathChanged(NMHDR *header, LRESULT *result)
{
    *result = 0;
    const FolderTreeNotify *notify = reinterpret_cast<const FolderTreeNotify *>(header);
    if (!notify->path)
        return;
    CString changed(notify->path);
    // With the tree shown, the change is passed to the tree and path itself is left alone here.
    if (IsFolderTreeShown()) {
        folderTree->SelectPath(changed, nullptr, kSelectRead);
        return;
    }
    // The path itself, or with one separator more, is no change.
    if (SamePath(changed, path))
        return;
    if (IsBareDrive(changed))
        changed += '\\';
    selectCurrent = 1;
    SetPath(changed);
    RequestList();
}

LRESULT CPathDlg::OnDropFilesMsg(WPARAM wParam, LPARAM)
{
    HDROP drop = reinterpret_cast<HDROP>(wParam);
    char name[PATHDLG_PATH_SIZE];
    // A name that does not fit is left alone rather than cut to another path.
    UINT length = DragQueryFileA(drop, 0, nullptr, 0);
    // The length comes without the terminator, so it must be below the buffer size. Only the first
    // of several dropped files is used.
    if (length > 0 && length < sizeof name && DragQueryFileA(drop, 0, name, sizeof name) == length) {
        CString dropped(name);
        int kind = File_PathKindA(dropped);
        // Keeps the backslash: "C:\a.txt" has its last one at 2, and Left(3) gives "C:\", not the
        // bare drive.
        if (kind == FILE_KIND_FILE)
            dropped = dropped.Left(dropped.ReverseFind('\\') + 1);
        if (kind != FILE_KIND_NONE)
            SetPathAndList(dropped);
    }
    // Reached whether or not the name was used, since the drop's memory has to be freed in each
    // case.
    DragFinish(drop);
    return 1;
}

void CPathDlg::OnTimer(UINT_PTR id)
{
    if (id != PATHDLG_TIMER) {
        CDialog::OnTimer(id);
        return;
    }
    RefillStep();
    // The count goes down only while the tree mode is on, and the body runs once, on the step from
    // 1 to 0. Zero means that nothing is pending.
    if (treeMode && folderTree && treeCountdown > 0 && --treeCountdown == 0) {
        char current[FT_PATH_SIZE] = "";
        folderTree->GetCurrentPath(current, sizeof current, nullptr);
        path = current;
        ShowPathInBox();
    }
}
