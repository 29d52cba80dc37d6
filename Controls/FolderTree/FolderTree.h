// CFolderTreeCtrl: a tree of the computer's folders in a "TreeList" window.
// One root item per drive; below them the folders, read lazily when an item
// is expanded or selected and refreshed in the background.  All reading is
// done by one worker thread per tree, which lists folders with its own
// CFolderList and changes items only through TreeListDirectProc with
// deferred updates, so that the window thread never waits for a slow drive.
#pragma once

#include "Controls/FolderList/FolderList.h"
#include "Controls/TreeList/TreeListCtrl.h"
#include "TextLib/StringChain.h"

#include <windows.h>

#include <atomic>

// Posted to the tree to make an item current: wParam the read mode, lParam the item.
constexpr UINT WM_FOLDERTREE_SELECT = 0x194F;

// Notifications to the parent (a FolderTreeNotify record, see PathBar.h).
constexpr UINT FTN_SELCHANGED = 0x1204;
constexpr UINT FTN_BEGINDRAG = 0x1205;
constexpr UINT FTN_DBLCLK = 0x1206;

// Item state bits kept above the standard tree-view ones.
constexpr UINT FTS_NETWORK = 0x10000;
constexpr UINT FTS_DRIVE = 0x20000;
constexpr UINT FTS_SLOW = 0x40000;
constexpr UINT FTS_HASCHILDREN = 0x80000;
constexpr UINT FTS_LISTED = 0x100000;
constexpr UINT FTS_PATHDATA = 0x200000;
constexpr UINT FTS_FOUND = 0x400000;

// Request kinds; the last four carry the selection serial in the low 28 bits.
constexpr UINT FTR_EXPAND = 1;
constexpr UINT FTR_EXPLORE = 2;
constexpr UINT FTR_SELECT = 0x80000000;
constexpr UINT FTR_PARENTS = 0x40000000;
constexpr UINT FTR_PROBE = 0x20000000;
constexpr UINT FTR_REFRESH = 0x10000000;
constexpr UINT FTR_REQUEST_BITS = 0xF0000000;
constexpr UINT FTR_SERIAL_MASK = 0x0FFFFFFF;

// Own flags in the creation style (removed from the window style).
constexpr DWORD FTF_TABPARENT = 0x80;
constexpr DWORD FTF_DRAG = 0x1000;
constexpr DWORD FTF_ACCEPTFILES = 0x2000;
constexpr DWORD FTF_EXSTYLE100 = 0x4000;
constexpr DWORD FTF_NONETWORK = 0x8000;
constexpr DWORD FTF_OWN_FLAGS = 0xFFF8;

// Commands and timers of the tree's own window.
constexpr UINT FT_CMD_IDLE = 6483;
constexpr UINT FT_CMD_EXPLORE = 6484;
constexpr UINT_PTR FT_TIMER_KEYSELECT = 6480;
constexpr UINT_PTR FT_TIMER_BACKGROUND = 6481;
constexpr UINT_PTR FT_TIMER_CANCEL = 6482;
constexpr UINT_PTR FT_TIMER_BUSY = 6485;

constexpr int FT_PATH_SIZE = 260;
constexpr int FT_MAX_WAITING = 50;
// The network exploration queues further levels only this long after it
// started; it runs on the worker, so the window never waits for it.
constexpr DWORD FT_EXPLORE_BUDGET_MS = 5000;

// SelectPath flags.
constexpr int FTP_READ = 1;       // read the item's children unless they are listed
constexpr int FTP_VISIBLE = 0x80; // make the item visible

// ExpandNetworkPath kinds.
constexpr int FTK_PLAIN = 0;   // a plain path
constexpr int FTK_LINK = 1;    // a network link's target was used
constexpr int FTK_NETWORK = 2; // the path stays a network path

// An entry of the work queue (the user data of `requests`).
#pragma pack(push, 1)
struct FolderTreeRequest {
    UINT item;
    UINT kind;    // 0: cancelled
    BYTE counted; // 1 when pendingExpands was incremented for it
};
#pragma pack(pop)

// Item handles are the tree list's small item numbers; the queue and the
// stored network paths keep them in 32 bits.
inline UINT FolderTree_Number(HTREEITEM item) { return static_cast<UINT>(reinterpret_cast<UINT_PTR>(item)); }
inline HTREEITEM FolderTree_Item(UINT number) { return reinterpret_cast<HTREEITEM>(static_cast<UINT_PTR>(number)); }

class CFolderTreeCtrl : public CTreeListCtrl {
public:
    CFolderTreeCtrl();
    ~CFolderTreeCtrl() override;

    BOOL Create(DWORD exStyle, DWORD style, const RECT &rect, CWnd *parent, UINT id);
    BOOL CreateOverItem(DWORD exStyle, DWORD style, UINT itemId, CWnd *parent, UINT id);

    // Makes the item of a path (null: the current path, with an optional
    // sub-path) current, inserting missing items; 1 or 2, 0 when not found.
    // Flags: FTP_READ, FTP_VISIBLE.
    int SelectPath(const char *path, const char *subPath, int flags);
    void GetCurrentPath(char *buffer, int size, HTREEITEM *item);
    // The item's full path; 0 when it does not fit.  Mode 1 gives the
    // network root as "\\".
    int GetItemPath(HTREEITEM item, char *buffer, int size, int mode, UINT *stateOut);
    void StopWorker();
    void SortChildren(HTREEITEM item);
    int IsFileSystemItem(HTREEITEM item);
    // The real path of a path through the network namespace, read level by
    // level (the caller's thread needs a COM apartment); its length, 0 when
    // it does not fit.  *kind: FTK_PLAIN, FTK_LINK or FTK_NETWORK.
    int ExpandNetworkPath(const char *path, int size, char *out, int *kind);
    bool IsWorkerRunning() const { return workerRunning.load() != 0; }
    int PendingRequests();

protected:
    void OnSelChanged(NMHDR *header, LRESULT *result);
    void OnItemExpanding(NMHDR *header, LRESULT *result);
    void OnDoubleClick(NMHDR *header, LRESULT *result);
    void OnBeginDrag(NMHDR *header, LRESULT *result);
    void OnTimer(UINT_PTR id);
    void OnWorkerIdle();
    void ExploreNetwork();
    LRESULT OnSelectItem(WPARAM readMode, LPARAM item);
    LRESULT OnCopy(WPARAM, LPARAM);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    LRESULT OnDropFiles(WPARAM drop, LPARAM);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    static DWORD WINAPI WorkerThread(void *self);
    void WorkerLoop();
    void FillRoot();
    bool TakeRequest(FolderTreeRequest *request);
    void FinishRequest();
    void ServeRequest(const FolderTreeRequest &request);
    // keepFocus: the focus item, when it is in view, stays in view.
    void ReadChildren(HTREEITEM item, bool keepFocus);
    HTREEITEM VisibleFocusItem() const;
    void UpdateProbed(HTREEITEM item, UINT itemState);
    void ExploreChildren(HTREEITEM item);
    HTREEITEM InsertListedChild(HTREEITEM parent, HTREEITEM after, int index, UINT parentState, int folderIcon);

    // Requests (under the lock).
    void QueueRequest(UINT item, UINT kind, int position, bool counted);
    int FrontPosition() const;
    bool IsQueued(UINT item);
    void QueueBackgroundReads();
    void QueueSubtreeReads(HTREEITEM item, UINT wantMask, UINT kind);
    void ExploreNetworkItem(HTREEITEM item, int position);
    void CancelWaitingReads();

    // Stored network paths (under the lock).
    const char *StoreNetworkPath(const char *path, HTREEITEM item);
    HTREEITEM FindStoredNetworkItem(const char *path, int *matched);

    static int CompareTexts(const char *newText, const char *siblingText);
    static int CALLBACK CompareRootItems(HWND, HTREEITEM, const char *siblingText, const char *newText, LPARAM,
                                         LPARAM);
    static bool IsFixedDrive(const char *path);
    // The system image index of a folder's icon; a slow folder gets the
    // plain folder icon without touching it.
    static int GetFolderIcon(const char *path, bool open, bool slow);
    void MoveOpenIcon(HTREEITEM item);
    void UpdateBusyCursor();
    void DragItem(HTREEITEM item);

    int SetCurrentPath(HTREEITEM item, const char *path, int length, int flags);
    // Sends a FolderTreeNotify under the lock; path null: the current path.
    int SendNotify(UINT code, HTREEITEM item, int flag, const char *path = nullptr);
    HTREEITEM FindItemByPath(const char *path, int *matched);
    HTREEITEM FollowPath(HTREEITEM from, const char *path, int *position);
    bool HasNetworkRoot() const;
    // The item's path as a folder ("X:" as "X:\"); its length, 0 when unknown.
    int GetFolderPath(HTREEITEM item, char *buffer, int size, UINT *state);
    HTREEITEM AddDriveItem(const char *path);
    HTREEITEM InsertPathItems(HTREEITEM parent, const char *rest, bool fixed);
    int SelectNetworkPath(const char *path, int flags);
    HTREEITEM InsertNetworkItem(HTREEITEM parent, const char *name, int length, const char *path, UINT state,
                                LPARAM data);
    void ExpandToItem(HTREEITEM item, int flags);
    int SelectInserted(HTREEITEM deepest, const char *path, int matched, bool fixed, int flags);

    // Item access; `direct` calls the window procedure on this thread.
    LRESULT Direct(UINT message, WPARAM wParam, LPARAM lParam) const;
    UINT ItemStateOf(HTREEITEM item, bool direct) const;
    void SetStateBits(HTREEITEM item, UINT bits, UINT mask, bool direct);
    void SetChildIndicator(HTREEITEM item, int children, bool direct);
    HTREEITEM Relative(HTREEITEM item, UINT code, bool direct) const;
    int ItemText(HTREEITEM item, char *buffer, int size, LPARAM *data, bool direct) const;
    HTREEITEM FindChild(HTREEITEM parent, const char *text, int length, bool direct) const;

public:
    DWORD treeFlags = 0;
    DWORD listNetwork = FL_NETWORK;
    DWORD networkExplored = 0;
    int keyCountdown = 0;
    int cancelCountdown = 0;
    int busyTicks = 0;
    int backgroundCountdown = 0;
    char currentPath[FT_PATH_SIZE] = {};
    UINT selectSerial = 0;
    UINT servingKind = 0;
    int currentKind = 0;
    HTREEITEM currentItem = nullptr;
    HTREEITEM openIconItem = nullptr;
    HTREEITEM networkRoot = nullptr;
    int savedImage = 0;

private:
    HANDLE wakeUp = nullptr;
    CStringChain requests{int(sizeof(FolderTreeRequest))};
    // Stored network paths, sorted case-insensitively, each with its item
    // number; an item's data points at its text.
    CStringChain networkPaths{int(sizeof(UINT))};
    CFolderList list;
    int openImage = 0; // the icon MoveOpenIcon gave openIconItem
    DWORD exploreStart = 0;
    CRITICAL_SECTION lock;
    std::atomic<long> pendingExpands{0};
    std::atomic<int> stopWorker{0};
    std::atomic<int> workerRunning{0};
};
