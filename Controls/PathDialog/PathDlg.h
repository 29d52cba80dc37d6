// CPathDlg: the modal directory chooser "Verzeichnis wählen".  The caller
// constructs it on its stack, gives it a start path and, optionally, a
// registry location under which the last chosen path and a history of chosen
// paths are kept, runs it with a set of flags and reads the chosen path.
//
// Two views of the folders, one visible at a time: the classic view (a
// drive list, and a directory list with the components of the current path
// indented one below the other followed by its sub-folders) and a folder
// tree.  Above both sits the path box, an editable combo box with the
// history as its list, which a path bar turns into breadcrumb sections.  A
// worker thread of the dialog lists the folders with its own CFolderList,
// so that slow drives and network levels never block the window.
#pragma once

#include "Controls/FolderList/FolderList.h"
#include "Framework/Dialog.h"
#include "Framework/String.h"
#include "TextLib/StringChain.h"

#include <windows.h>
#include <commctrl.h>

#include <atomic>

class CFolderTreeCtrl;
class CPathBarCombo;
class CMemDialogTemplate;

// Flags of DoModalEx (the first four) and SetFlags (all five).
constexpr DWORD PATHDLG_MUST_EXIST = 0x1;  // OK needs an existing folder
constexpr DWORD PATHDLG_CREATE = 0x2;      // OK creates a missing folder and its parents
constexpr DWORD PATHDLG_NO_NETWORK = 0x4;  // no network levels; "\\" paths are not expanded
constexpr DWORD PATHDLG_NO_TREE = 0x8;     // the tree view is neither offered nor remembered
constexpr DWORD PATHDLG_NO_PATHBAR = 0x10; // no breadcrumb sections; the path box takes dropped files

// Sent to the dialog by the directory list and the path box when files are
// dropped on them: wParam the HDROP.
constexpr UINT WM_PATHDLG_DROPFILES = 1315;

// Control ids of the dialog (also those of a dialog resource given to
// SetTemplate).
constexpr int IDC_PATHDLG_TREEMODE = 1001;
constexpr int IDC_PATHDLG_BREADCRUMB = 1002;
constexpr int IDC_PATHDLG_PATH_LABEL = 1007;
constexpr int IDC_PATHDLG_DRIVE_LABEL = 1009;
constexpr int IDC_PATHDLG_DIRS = 1015;
constexpr int IDC_PATHDLG_DRIVES = 1016;
constexpr int IDC_PATHDLG_PATH = 1017;
constexpr int IDC_PATHDLG_UP = 1018;
constexpr int IDC_PATHDLG_TREE = 1099;
// Commands: the refresh, and the worker's reports (posted).
constexpr UINT PATHDLG_CMD_REFRESH = 1098;
constexpr UINT PATHDLG_CMD_DRIVES_READY = 1043;
constexpr UINT PATHDLG_CMD_LIST_READY = 1044;
constexpr UINT_PTR PATHDLG_TIMER = 1045;
constexpr UINT PATHDLG_TIMER_MS = 200;
// The system menu item "Pfaderweiterung".
constexpr UINT PATHDLG_SYS_EXTENSION = 64;

// Paths are held in buffers of this size (with the terminator).
constexpr int PATHDLG_PATH_SIZE = 260;
// The history keeps this many paths; SetHistory takes at most twice that.
constexpr int PATHDLG_HISTORY_MAX = 16;

// What LoadRegistry reads.
constexpr int PATHDLG_LOAD_PATH = 1;
constexpr int PATHDLG_LOAD_HISTORY = 2;

// Kinds of the start path: File_PathKindA's 0 to 3, and for network paths
// -1 (not listable), 4 (a folder inside a share) or 5 (a listable server or
// share root).
constexpr int PATHDLG_KIND_NETWORK_FOLDER = 4;
constexpr int PATHDLG_KIND_NETWORK_ROOT = 5;

// Kinds of the drive list's entries.
constexpr int PATHDLG_DRIVE = 0;
constexpr int PATHDLG_DRIVE_NETWORK = 1;
constexpr int PATHDLG_DRIVE_SHARE = 2;

// The user data of `entries`, the directory list's rows.
struct PathDlgEntry {
    int icon;         // system image index
    int indent;       // pixels
    int networkLevel; // 1 for entries of the network neighbourhood
    int reserved;
};

// The user data of `drives`, the drive list's rows.
struct PathDlgDrive {
    int icon;
    int kind; // PATHDLG_DRIVE, PATHDLG_DRIVE_NETWORK or PATHDLG_DRIVE_SHARE
};

class CPathDlg : public CDialog {
public:
    explicit CPathDlg(CWnd *parent = nullptr, const char *location = nullptr);
    ~CPathDlg() override;
    CPathDlg(const CPathDlg &) = delete;
    CPathDlg &operator=(const CPathDlg &) = delete;

    // Sets the path (leading blanks skipped, made absolute, '/' made '\',
    // trailing blanks and separators removed); null only returns it.
    const CString &SetPath(const char *text);
    // The chosen path: without a trailing separator ("X:" for a drive root),
    // or with one backslash at the end.
    CString GetPath(int withSeparator) const;
    // Copies the path into the buffer; 0 and an empty buffer when it does
    // not fit.
    int GetPathBuf(char *buffer, int size, int withSeparator) const;
    int GetPathString(CString &out, int withSeparator) const;

    // DoModalEx with no location and PATHDLG_MUST_EXIST | PATHDLG_CREATE.
    INT_PTR DoModal() override;
    // IDOK or IDCANCEL (-1 when the dialog cannot be made); flags -1 keep
    // the present flags, a location replaces the registry location for this run.
    INT_PTR DoModalEx(const char *location, int flags);

    void SetTitle(const char *text);
    void SetPathExtension(const char *text);
    const CString &AppendSubPath(const char *text);
    void SetRegistrySpec(const char *location);
    DWORD GetFlags() const;
    void SetFlags(DWORD flags);
    // The dialog is made from this dialog resource, which carries the same
    // control ids; the id also becomes the help id.
    void SetTemplate(UINT resourceId);

    // History: most recent first, at most PATHDLG_HISTORY_MAX paths.
    void AddHistory(const char *text);
    void SetHistory(const CStringChain &list);
    void SetHistoryText(const char *multiString);
    const CStringChain *GetHistory() const { return history; }
    void LoadRegistry(const char *location, int what);

    // Read access for callers and tests.
    bool IsWorkerRunning() const { return workerRunning.load() != 0; }
    const CString &GetLastListed() const { return lastListed; }
    int GetCurrentIndex();
    // The text of a directory list row under the lock, "" past the end.
    CString GetEntryText(int row);
    int GetEntryCount();
    CFolderTreeCtrl *GetFolderTree() const { return folderTree; }
    CPathBarCombo *GetPathBar() const { return pathBar; }

protected:
    void DoDataExchange(CDataExchange *pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    void OnDriveChange();
    void OnHistoryChosen();
    void OnListDoubleClick();
    void OnUp();
    void OnTreeMode();
    void OnBreadcrumbMode();
    void OnRefresh();
    void OnDrivesReady();
    void OnListReady();
    void OnTreeSelChanged(NMHDR *header, LRESULT *result);
    void OnTreeDoubleClick(NMHDR *header, LRESULT *result);
    void OnPathChanged(NMHDR *header, LRESULT *result);
    LRESULT OnDropFilesMsg(WPARAM drop, LPARAM);
    void OnTimer(UINT_PTR id);
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis);
    void OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis);
    void OnSysCommand(UINT id, LPARAM lParam);
    void OnSize(UINT type, int cx, int cy);
    void OnSizing(UINT side, LPRECT rect);
    void OnExitSizeMove();
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

public:
    // Pieces shared by the dialog's units.
    void Refresh();
    void OpenListEntry();
    void RequestList();
    void StopWorker();
    int SelectDriveOfPath();
    static int CheckNetworkPath(const char *path);
    static int CutFileName(CString &path);

private:
    // Opening (PathDlg.cpp).
    void InitTreeAndBar();
    void InitStartPath();
    bool StartWorker();
    void ShowTreeMode();
    void ShowPathInBox();
    void SetPathAndList(const char *text);
    void ChooseTreePath(const char *text);
    bool AcceptPath();
    bool IsFolderTreeShown() const;
    bool LeaveTyping();
    static bool IsOwnEditFocus(HWND combo);
    void ReadModes();
    void WriteMode(const char *name, int value);

    // Template and layout (PathDlgLayout.cpp).
    void BuildTemplate(CMemDialogTemplate &t) const;
    void CaptureLayout();
    void PlaceControls(int dx, int dy);
    void TakeRememberedRect();
    void RememberRect();
    void SetRowHeight();
    void DrawRow(LPDRAWITEMSTRUCT dis, bool directoryList);
    void SubclassLists();
    void UnsubclassLists();
    static LRESULT CALLBACK DirListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK PathBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam);
    void TypeAhead(HWND list, char c);

    // The worker and the lists (PathDlgWorker.cpp).
    static DWORD WINAPI WorkerThread(void *self);
    void WorkerLoop(CFolderList &list);
    void ReadDrives(CFolderList &list);
    void ServeRequest(CFolderList &list);
    int ListNetworkComponents(CFolderList &list, char *request, int &indent);
    void AppendEntry(const char *text, int length, int icon, int indent, int networkLevel, bool current);
    void PostToList(UINT message, WPARAM wParam, LPARAM lParam);
    void DropWorkerReports();
    void RefillStep();
    void ChangeDrive(int index);

    // History and registry (PathDlgHistory.cpp).
    bool OpenLocationKey(class CRegKeys &keys, const char *location, bool create, CString &valueName) const;
    void WriteRegistry();
    void EnsureHistory();

public:
    // The five flags, one word each.
    DWORD noNetwork = 0;
    DWORD mustExist = 0;
    DWORD create = 0;
    DWORD noTree = 0;
    DWORD noPathBar = 0;
    CString path;
    CString pathWithSeparator;
    std::atomic<unsigned char> workerRunning{0};
    std::atomic<unsigned char> workerIdle{0};
    std::atomic<unsigned char> requestPending{0};
    std::atomic<unsigned char> stopRequested{0};
    unsigned char dialogRunning = 0;
    unsigned char refillWanted = 0;
    unsigned char selectCurrent = 0;
    int networkIcon = -1;
    int closedFolderIcon = -1;
    int openFolderIcon = -1;
    int systemDriveIcon = -1;
    int startKind = 0;
    HIMAGELIST systemImages = nullptr;
    HWND dirList = nullptr;
    HWND driveList = nullptr;
    HWND pathBox = nullptr;
    CStringChain *history = nullptr;
    HANDLE requestSemaphore = nullptr;
    CString caption;
    CString shareRoot;
    CString pathExtension;
    CString lastListed;
    CString resolvedNetworkPath;
    CStringChain *entries = nullptr;
    int currentIndex = -1;
    unsigned char openingFromList = 0;
    const char *networkDriveText = nullptr;
    const char *registrySpec = nullptr;
    CStringChain *driveLastPath = nullptr;
    CStringChain *drives = nullptr;
    int uncMode = 0;
    int driveIndex = -1;
    int textOffset = 2;
    int typedCount = 0;
    DWORD typedTick = 0;
    char typed[8] = {};
    // A path and its terminator: every path SetPath makes fits.
    char request[PATHDLG_PATH_SIZE] = {};
    WNDPROC dirListProc = nullptr;
    WNDPROC pathBoxProc = nullptr;
    CFolderTreeCtrl *folderTree = nullptr;
    CPathBarCombo *pathBar = nullptr;
    int treeMode = 0;
    int breadcrumb = 1;
    int treeCountdown = 0;
    CRITICAL_SECTION lock;

private:
    UINT templateId = 0;
    HANDLE workerThread = nullptr;
    // The worker's list lives with the dialog so that the window thread can
    // abort a read in progress; only the worker reads with it.
    CFolderList workerList;
    bool oleInitialised = false;
};
