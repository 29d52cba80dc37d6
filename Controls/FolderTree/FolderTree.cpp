// The folder tree: creation, the window thread's handlers and path selection.
// The worker's side is in FolderTreeWorker.cpp.
#include "Controls/FolderTree/FolderTree.h"

#include "Controls/Shell/NetworkPath.h"
#include "Controls/PathBar/PathBar.h"
#include "Framework/OleDataSource.h"
#include "SysLib/FileSystem.h"
#include "SysLib/PathCompare.h"
#include "TextLib/CaseMap.h"
#include "WinKit/Clipboard.h"

#include <shellapi.h>
#include <shlobj.h>

#include <cstring>

namespace {

// Runs the window thread's side of a folder tree that shows drives, folders and network places.
// User actions become entries in `requests`, guarded by `lock`, and a semaphore wakes the worker
// that serves them; the entry being served keeps the first place. A selection goes from
// SetCurrentPath through a posted message to OnSelectItem, which moves the open-folder icon,
// notifies the parent and queues reads under a new serial. Timers drive the delayed steps:
// keyboard selection, background reads, the busy cursor and giving up reads that wait too long.
// Shares are tied to their items through `networkPaths`, so that a network path can be found
// again.
constexpr UINT kExpandFull = 0x46000002;    // TVE_EXPAND, deferred, quiet, no notification
constexpr UINT kExpandPartial = 0x46004002; // the same with TVE_EXPANDPARTIAL
constexpr UINT kTimerMs = 200;
constexpr int kKeyCountdown = 5;
constexpr int kIdleCountdown = 4;
constexpr UINT kBusyMs = 300;
// In ticks of kTimerMs, so reads that still wait are given up about 1 s after the latest selection
// that found others waiting.
constexpr int kCancelCountdown = 5;
constexpr DWORD kWorkerStack = 65280;

// The arrow and wait cursors, shared by all trees.
HCURSOR g_arrowCursor = nullptr;
HCURSOR g_waitCursor = nullptr;

// A file drop of one path: the DROPFILES header, the 8-bit name and the
// list's terminators in a zeroed block.
HGLOBAL DropFilesBlock(const char *path)
{
    // The caller owns the returned block until it hands it on. The result is null when memory is
    // short or the path does not fit.
    size_t length = strlen(path);
    if (length >= FT_PATH_SIZE)
        return nullptr;
    // The zeroed memory does part of the work: it ends the name, adds the second terminator that
    // closes the list, and leaves fWide at 0, which declares the name as 8-bit. The longest
    // accepted path, FT_PATH_SIZE - 1 characters, still has 5 zero bytes behind it.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + FT_PATH_SIZE + 4);
    auto *files = block ? static_cast<DROPFILES *>(GlobalLock(block)) : nullptr;
    if (!files) {
        if (block)
            GlobalFree(block);
        return nullptr;
    }
    // pFiles is the offset of the names from the start of the block, and here they follow the
    // header directly.
    files->pFiles = sizeof(DROPFILES);
    memcpy(reinterpret_cast<char *>(files + 1), path, length);
    GlobalUnlock(block);
    return block;
}

bool IsNetworkPath(const char *path)
{
    // The second character is looked at after the first has passed, so an empty text is not read
    // beyond its terminator.
    return IsPathSeparator(path[0]) && IsPathSeparator(path[1]);
}

} // namespace

BEGIN_MESSAGE_MAP(CFolderTreeCtrl, CTreeListCtrl)
    ON_NOTIFY_REFLECT(TVN_SELCHANGEDA, OnSelChanged)
    ON_NOTIFY_REFLECT(TVN_ITEMEXPANDINGA, OnItemExpanding)
    ON_NOTIFY_REFLECT(NM_DBLCLK, OnDoubleClick)
    ON_NOTIFY_REFLECT(TVN_BEGINDRAGA, OnBeginDrag)
    ON_WM_TIMER()
    ON_COMMAND(FT_CMD_IDLE, OnWorkerIdle)
    ON_COMMAND(FT_CMD_EXPLORE, ExploreNetwork)
    ON_MESSAGE(WM_FOLDERTREE_SELECT, OnSelectItem)
    ON_MESSAGE(WM_COPY, OnCopy)
    ON_WM_KEYDOWN()
    ON_MESSAGE(WM_DROPFILES, OnDropFiles)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CFolderTreeCtrl::CFolderTreeCtrl()
{
    wakeUp = CreateSemaphoreA(nullptr, 0, 0x7F000000, nullptr);
    InitializeCriticalSection(&lock);
}

CFolderTreeCtrl::~CFolderTreeCtrl()
{
    // Must come first: the worker waits on the semaphore and takes the lock.
    StopWorker();
    if (wakeUp)
        CloseHandle(wakeUp);
    DeleteCriticalSection(&lock);
}

// Creation ------------------------------------------------------------------------------

BOOL CFolderTreeCtrl::Create(DWORD exStyle, DWORD style, const RECT &rect, CWnd *parent, UINT id)
{
    // The constructor could not report a failed semaphore, and without it the worker could not be
    // woken.
    if (!wakeUp)
        return FALSE;
    // Flags meant for the tree itself are removed, since the window would take them for styles.
    DWORD windowStyle = (style & ~FTF_OWN_FLAGS) | WS_CHILD | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT;
    if (!CreateDirect(exStyle, windowStyle, rect, parent, id))
        return FALSE;
    SHFILEINFOA info = {};
    // The returned handle is the system image list, shared with the shell and not to be destroyed
    // here. GetFolderIcon's indexes refer to it.
    auto images = reinterpret_cast<HIMAGELIST>(
        SHGetFileInfoA("C:\\", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
    if (images)
        SendMessage(TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
    SendMessage(TVM_SETEXTENDEDSTYLE, 0, 0x20000000 | ((style & FTF_EXSTYLE100) ? 0x100 : 0));
    InsertColumn(0, "Ordner", LVCFMT_LEFT, -1);
    SendMessage(TLM_OPTION, TL_OPTION_WRITE | 15, 2);
    if (style & FTF_ACCEPTFILES)
        ::DragAcceptFiles(m_hWnd, TRUE);
    if (style & FTF_NONETWORK)
        listNetwork = 0;
    // The drag, drop and Tab handling test their flags here later, so those flags must lie in the
    // low 16 bits.
    treeFlags = style & 0xFFFF;
    // Marks that there is no network item yet; HasNetworkRoot tests for this number.
    networkRoot = FolderTree_Item(0xFFFF0000);
    // Loaded by the first tree and kept for later ones. They are system cursors, which need no
    // release.
    if (!g_arrowCursor) {
        g_arrowCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
        g_waitCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT));
    }
    // Set before the thread starts: the worker may run and end at once, and a later write would
    // undo its clearing of workerRunning.
    stopWorker = 0;
    workerRunning = 1;
    // The size is the stack committed at the start; the reserve stays the
    // program's default, since the shell's calls on this thread need more.
    HANDLE thread = CreateThread(nullptr, kWorkerStack, WorkerThread, this, 0, nullptr);
    if (!thread) {
        // DestroyWindow leads to OnDestroy and StopWorker, which would wait for ever if the flag
        // still claimed a running thread.
        workerRunning = 0;
        DestroyWindow();
        return FALSE;
    }
    CloseHandle(thread);
    return TRUE;
}

// Lays the tree over a dialog's placeholder and puts it right behind that control in the z-order,
// so it takes the next place in the tab order. The placeholder stays as it is.
BOOL CFolderTreeCtrl::CreateOverItem(DWORD exStyle, DWORD style, UINT itemId, CWnd *parent, UINT id)
{
    HWND item = parent ? ::GetDlgItem(parent->GetSafeHwnd(), static_cast<int>(itemId)) : nullptr;
    RECT rect;
    if (!item || !::GetWindowRect(item, &rect))
        return FALSE;
    MapWindowPoints(nullptr, parent->GetSafeHwnd(), reinterpret_cast<POINT *>(&rect), 2);
    if (!Create(exStyle, style | WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, rect, parent, id))
        return FALSE;
    ::SetWindowPos(m_hWnd, item, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return TRUE;
}

// Returns when the worker has cleared workerRunning, so afterwards the items, the lock and the
// semaphore have no other user. With no worker running it does nothing.
void CFolderTreeCtrl::StopWorker()
{
    if (!workerRunning)
        return;
    // Must precede the release, or a woken worker could see no reason to end and wait again.
    stopWorker = 1;
    // A read in progress ends at its next entry instead of finishing the folder.
    list.abortRead = 1;
    ReleaseSemaphore(wakeUp, 1, nullptr);
    while (workerRunning) {
        ReleaseSemaphore(wakeUp, 1, nullptr);
        Sleep(50);
    }
}

void CFolderTreeCtrl::OnDestroy()
{
    // The worker still works on the window's items, so it ends before the timers and the base
    // class are dealt with.
    StopWorker();
    const UINT_PTR timers[] = {FT_TIMER_KEYSELECT, FT_TIMER_BACKGROUND, FT_TIMER_CANCEL, FT_TIMER_BUSY};
    for (UINT_PTR timer : timers)
        KillTimer(timer);
    CTreeListCtrl::OnDestroy();
}

// Item access -----------------------------------------------------------------------------

LRESULT CFolderTreeCtrl::Direct(UINT message, WPARAM wParam, LPARAM lParam) const
{
    // Runs the tree list's procedure on the caller's thread, because SendMessage from the worker
    // would wait for a window thread that may itself be waiting in StopWorker. A result of 0 reads
    // as failure or "no item" in the callers.
    return TreeListDirectProc ? TreeListDirectProc(m_hWnd, message, wParam, lParam) : 0;
}

UINT CFolderTreeCtrl::ItemStateOf(HTREEITEM item, bool direct) const
{
    TVITEMA record = {};
    record.mask = TVIF_HANDLE | TVIF_STATE;
    record.hItem = item;
    record.stateMask = 0xFFFFFFFF;
    LPARAM arg = reinterpret_cast<LPARAM>(&record);
    // A failed query returns 0, so the callers treat such an item as one without any state.
    if (!(direct ? Direct(TVM_GETITEMA, 0, arg) : SendMessage(TVM_GETITEMA, 0, arg)))
        return 0;
    return record.state;
}

void CFolderTreeCtrl::SetStateBits(HTREEITEM item, UINT bits, UINT mask, bool direct)
{
    TVITEMA record = {};
    record.mask = TVIF_HANDLE | TVIF_STATE | (direct ? TLIF_DEFERRED : 0);
    record.hItem = item;
    record.state = bits;
    record.stateMask = mask;
    LPARAM arg = reinterpret_cast<LPARAM>(&record);
    direct ? Direct(TVM_SETITEMA, 0, arg) : SendMessage(TVM_SETITEMA, 0, arg);
}

// A value of 1 shows the expand button before any child has been read; opening the item then
// brings OnItemExpanding into play.
void CFolderTreeCtrl::SetChildIndicator(HTREEITEM item, int children, bool direct)
{
    TVITEMA record = {};
    record.mask = TVIF_HANDLE | TVIF_CHILDREN | (direct ? TLIF_DEFERRED : 0);
    record.hItem = item;
    record.cChildren = children;
    LPARAM arg = reinterpret_cast<LPARAM>(&record);
    direct ? Direct(TVM_SETITEMA, 0, arg) : SendMessage(TVM_SETITEMA, 0, arg);
}

HTREEITEM CFolderTreeCtrl::Relative(HTREEITEM item, UINT code, bool direct) const
{
    LPARAM arg = reinterpret_cast<LPARAM>(item);
    return reinterpret_cast<HTREEITEM>(direct ? Direct(TVM_GETNEXTITEM, code, arg)
                                              : SendMessage(TVM_GETNEXTITEM, code, arg));
}

int CFolderTreeCtrl::ItemText(HTREEITEM item, char *buffer, int size, LPARAM *data, bool direct) const
{
    TVITEMA record = {};
    record.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_PARAM;
    record.hItem = item;
    record.pszText = buffer;
    record.cchTextMax = size;
    // Emptied first so that strlen finds an end even if the control writes nothing. -1 stands for
    // a failed query, 0 for an empty text.
    buffer[0] = 0;
    LPARAM arg = reinterpret_cast<LPARAM>(&record);
    if (!(direct ? Direct(TVM_GETITEMA, 0, arg) : SendMessage(TVM_GETITEMA, 0, arg)))
        return -1;
    if (data)
        *data = record.lParam;
    return static_cast<int>(strlen(buffer));
}

HTREEITEM CFolderTreeCtrl::FindChild(HTREEITEM parent, const char *text, int length, bool direct) const
{
    char name[FT_PATH_SIZE];
    for (HTREEITEM child = Relative(parent, TVGN_CHILD, direct); child; child = Relative(child, TVGN_NEXT, direct)) {
        // The length test comes first, since `text` usually runs on into the rest of a path:
        // "data\docs" with length 4 finds "Data" but not "Data2".
        if (ItemText(child, name, sizeof name, nullptr, direct) == length && _strnicmp(name, text, length) == 0)
            return child;
    }
    return nullptr;
}

int CFolderTreeCtrl::IsFileSystemItem(HTREEITEM item)
{
    return (ItemStateOf(item, false) & FTS_NETWORK) ? 0 : 1;
}

bool CFolderTreeCtrl::HasNetworkRoot() const
{
    return networkRoot && FolderTree_Number(networkRoot) != 0xFFFF0000;
}

// False for network paths and for drives such as removable, optical or remote ones. SelectPath
// uses it to decide whether new items get FTS_SLOW.
bool CFolderTreeCtrl::IsFixedDrive(const char *path)
{
    if (!path[0] || path[1] != ':')
        return false;
    char root[4] = {path[0], ':', '\\', 0};
    UINT type = GetDriveTypeA(root);
    return type == DRIVE_FIXED || type == DRIVE_RAMDISK;
}

int CFolderTreeCtrl::CompareTexts(const char *newText, const char *siblingText)
{
    return Path_CompareNaturalNoCaseA(newText, siblingText);
}

// Drives by letter first, everything else after them.
int CALLBACK CFolderTreeCtrl::CompareRootItems(HWND, HTREEITEM, const char *siblingText, const char *newText, LPARAM,
                                               LPARAM)
{
    // The sibling comes before the new text in the arguments, but the result is that of the new
    // text against the sibling. A new "D:" beside a sibling "Network" gives -1 and goes before it;
    // beside "C:" it gives 1 and goes behind.
    bool newDrive = newText[0] && newText[1] == ':', siblingDrive = siblingText[0] && siblingText[1] == ':';
    if (newDrive != siblingDrive)
        return newDrive ? -1 : 1;
    return lstrcmpiA(newText, siblingText);
}

// Returns an index into the system image list, or -1. For a slow folder, or without a path, the
// shell goes by the directory attribute and does not look at the folder, so the window thread is
// not held up by a sleeping drive or a distant server.
int CFolderTreeCtrl::GetFolderIcon(const char *path, bool open, bool slow)
{
    SHFILEINFOA info = {};
    UINT flags = SHGFI_SYSICONINDEX | SHGFI_SMALLICON | (open ? SHGFI_OPENICON : 0);
    if (slow || !path || !*path)
        flags |= SHGFI_USEFILEATTRIBUTES;
    if (!SHGetFileInfoA(path && *path ? path : "folder", FILE_ATTRIBUTE_DIRECTORY, &info, sizeof info, flags))
        return -1;
    return info.iIcon;
}

int CFolderTreeCtrl::GetFolderPath(HTREEITEM item, char *buffer, int size, UINT *state)
{
    // One character less is offered so that the backslash below still fits. A drive's item gives
    // "C:", which alone would mean the current folder on that drive; it becomes "C:\" with length
    // 3.
    int length = GetItemPath(item, buffer, size - 1, 0, state);
    if (length == 2 && buffer[1] == ':') {
        buffer[length++] = '\\';
        buffer[length] = 0;
    }
    return length;
}

int CFolderTreeCtrl::GetItemPath(HTREEITEM item, char *buffer, int size, int mode, UINT *stateOut)
{
    // Off the window thread, the tree is asked through Direct instead of SendMessage.
    bool direct = GetCurrentThreadId() != GetWindowThreadProcessId(m_hWnd, nullptr);
    if (stateOut)
        *stateOut = ItemStateOf(item, direct);
    // Collect the texts from the item upwards, then join them root first.
    char texts[16][FT_PATH_SIZE];
    int count = 0;
    bool rooted = false;
    // An item more than 16 levels deep leaves `rooted` false and gives 0, not a path that lacks
    // its upper part.
    for (HTREEITEM at = item; at && count < 16; at = Relative(at, TVGN_PARENT, direct)) {
        LPARAM data = 0;
        if (ItemText(at, texts[count], FT_PATH_SIZE, &data, direct) < 0)
            return 0;
        // In mode 0 an item's data points to its stored path, such as "\\srv\data" for a share. It
        // replaces the texts of this and the higher levels, which might include the network item's
        // display name.
        if (mode == 0 && data) {
            if (strlen(reinterpret_cast<const char *>(data)) >= FT_PATH_SIZE)
                return 0;
            strcpy(texts[count++], reinterpret_cast<const char *>(data));
            rooted = true;
            break;
        }
        // In mode 1 the network item's display name gives way to "\\", so the levels below join to
        // "\\srv\data".
        if (mode == 1 && at == networkRoot)
            strcpy(texts[count], "\\\\");
        ++count;
        if (!Relative(at, TVGN_PARENT, direct))
            rooted = true;
    }
    if (!rooted || count == 0)
        return 0;
    int length = 0;
    buffer[0] = 0;
    for (int i = count - 1; i >= 0; --i) {
        int textLength = static_cast<int>(strlen(texts[i]));
        bool separator = length > 0 && buffer[length - 1] != '\\';
        // Leaves room for the terminator: "C:\Windows\Temp" is 15 characters long and needs a size
        // of at least 16.
        if (length + separator + textLength >= size)
            return 0;
        if (separator)
            buffer[length++] = '\\';
        memcpy(buffer + length, texts[i], textLength + 1);
        length += textLength;
    }
    return length;
}

void CFolderTreeCtrl::GetCurrentPath(char *buffer, int size, HTREEITEM *item)
{
    EnterCriticalSection(&lock);
    if (buffer && size > 0)
        lstrcpynA(buffer, currentPath, size);
    if (item)
        *item = currentItem;
    LeaveCriticalSection(&lock);
}

int CFolderTreeCtrl::PendingRequests()
{
    EnterCriticalSection(&lock);
    int count = requests.GetCount() + (servingKind ? 1 : 0);
    LeaveCriticalSection(&lock);
    return count;
}

// The request queue ---------------------------------------------------------------------

void CFolderTreeCtrl::QueueRequest(UINT item, UINT kind, int position, bool counted)
{
    FolderTreeRequest request = {item, kind, static_cast<BYTE>(counted ? 1 : 0)};
    // Runs under the caller's lock. If the entry cannot be stored, the caller's increment of
    // pendingExpands is undone, or UpdateBusyCursor would keep the wait cursor blinking for a
    // request that does not exist.
    if (requests.Insert("", position, &request) < 0) {
        if (counted)
            --pendingExpands;
        return;
    }
    ReleaseSemaphore(wakeUp, 1, nullptr);
}

// The request being served stays first in the queue until it is done, so
// the front for new requests lies behind it.
int CFolderTreeCtrl::FrontPosition() const
{
    return servingKind && requests.GetCount() > 0 ? 1 : 0;
}

bool CFolderTreeCtrl::IsQueued(UINT item)
{
    for (int i = 0; i < requests.GetCount(); ++i) {
        auto *request = static_cast<FolderTreeRequest *>(requests.GetUserData(i, nullptr));
        // A kind of 0 marks a request given up by CancelWaitingReads, so its item may be queued
        // again.
        if (request && request->kind && request->item == item)
            return true;
    }
    return false;
}

void CFolderTreeCtrl::ExploreNetworkItem(HTREEITEM item, int position)
{
    QueueRequest(FolderTree_Number(item), FTR_EXPLORE, position, false);
}

// Timer 6482: the reads of the latest selection that still wait are given
// up, and so is a selection's read in progress.
void CFolderTreeCtrl::CancelWaitingReads()
{
    EnterCriticalSection(&lock);
    // Starts behind the entry being served, which the worker is still using.
    for (int i = FrontPosition(); i < requests.GetCount(); ++i) {
        FolderTreeRequest request;
        requests.GetUserData(i, &request);
        // Expansions and background reads are queued without a serial, while selectSerial is at
        // least 1 after the first selection, so those requests are kept.
        if ((request.kind & FTR_REQUEST_BITS) && (request.kind & FTR_SERIAL_MASK) == selectSerial) {
            // The entry is emptied, not removed, so the positions in the queue and the number of
            // semaphore releases still match.
            request.kind = 0;
            requests.SetUserData(i, &request);
        }
    }
    // For the read in progress a serial other than 0 is enough, so one that belongs to an earlier
    // selection is stopped as well.
    if ((servingKind & FTR_REQUEST_BITS) && (servingKind & FTR_SERIAL_MASK))
        list.abortRead = 1;
    LeaveCriticalSection(&lock);
}

// Stores a network path with its item (an equal path takes the new item);
// the stored text, which stays where it is, or null without memory.
const char *CFolderTreeCtrl::StoreNetworkPath(const char *path, HTREEITEM item)
{
    // Runs under the caller's lock. The returned text becomes an item's data, and
    // FindStoredNetworkItem later compares that very pointer.
    int length = static_cast<int>(strlen(path));
    int count = networkPaths.GetCount();
    int index = networkPaths.BinarySearchN(length, path, 0, count, BSEARCH_NO_CASE | BSEARCH_INSERT);
    UINT number = FolderTree_Number(item);
    // With BSEARCH_INSERT the index may be just the place where the path belongs, so the text
    // there is compared before its entry is reused.
    if (index >= 0 && index < count && Str_CompareNoCaseA(networkPaths.GetText(index), path) == 0) {
        networkPaths.SetUserData(index, &number);
        return networkPaths.GetText(index);
    }
    index = networkPaths.InsertN(length, path, index, &number);
    return index >= 0 ? networkPaths.GetText(index) : nullptr;
}

// The item of the deepest stored path that is the path or one of its
// ancestors below the network root, with that path's length; null when
// there is none.  A stored item that has gone is passed over: its number
// may name another item by now.
HTREEITEM CFolderTreeCtrl::FindStoredNetworkItem(const char *path, int *matched)
{
    // Tries the path at component ends, longest first: for "\\srv\data\docs" the lengths 15, 10
    // and 5. It stops above 2, so the leading separators alone are not looked up.
    for (int length = static_cast<int>(strlen(path)); length > 2; --length) {
        if (path[length] && !IsPathSeparator(path[length]))
            continue;
        int index = networkPaths.BinarySearchN(length, path, 0, networkPaths.GetCount(), BSEARCH_NO_CASE);
        if (index < 0)
            continue;
        UINT number = 0;
        networkPaths.GetUserData(index, &number);
        HTREEITEM item = FolderTree_Item(number);
        // The number is believed when the item's data is the pointer to this same stored text,
        // which an unrelated item using the number again would not have.
        if (number && GetItemData(item) == reinterpret_cast<DWORD_PTR>(networkPaths.GetText(index))) {
            *matched = length;
            return item;
        }
    }
    return nullptr;
}

void CFolderTreeCtrl::SortChildren(HTREEITEM item)
{
    SendMessage(TVM_SORTCHILDREN, 0, reinterpret_cast<LPARAM>(item));
}

// Handlers of the window thread -----------------------------------------------------------

void CFolderTreeCtrl::OnItemExpanding(NMHDR *header, LRESULT *result)
{
    auto *notify = reinterpret_cast<NMTREEVIEWA *>(header);
    *result = 0;
    // Flags above the low byte are ignored: 0x4002, a partial expansion, counts as TVE_EXPAND too.
    if ((notify->action & 0xFF) != TVE_EXPAND)
        return;
    HTREEITEM item = notify->itemNew.hItem;
    if (ItemStateOf(item, false) & FTS_LISTED)
        return;
    // Raised before the request is queued, so the worker cannot finish an expansion that has not
    // been counted.
    ++pendingExpands;
    // busyTicks 0 means that the timer is off. Starting at 1 makes the first tick, after 300 ms,
    // the one that shows the wait cursor, so quick reads pass without it.
    if (busyTicks == 0) {
        busyTicks = 1;
        SetTimer(FT_TIMER_BUSY, kBusyMs, nullptr);
    }
    EnterCriticalSection(&lock);
    QueueRequest(FolderTree_Number(item), FTR_EXPAND, -1, true);
    LeaveCriticalSection(&lock);
}

// Timer 6485: the wait cursor blinks over the tree while expansions wait.
void CFolderTreeCtrl::UpdateBusyCursor()
{
    POINT point;
    // The cursor is changed while the pointer is over this very window, so that other windows keep
    // theirs.
    bool over = GetCursorPos(&point) && ::WindowFromPoint(point) == m_hWnd;
    if (pendingExpands <= 0) {
        KillTimer(FT_TIMER_BUSY);
        busyTicks = 0;
        if (over)
            ::SetCursor(g_arrowCursor);
        return;
    }
    // Even ticks set the wait cursor: 2, 4, 6 and so on, which is once in 600 ms.
    if (++busyTicks % 2 == 0 && over)
        ::SetCursor(g_waitCursor);
}

void CFolderTreeCtrl::OnSelChanged(NMHDR *header, LRESULT *result)
{
    auto *notify = reinterpret_cast<NMTREEVIEWA *>(header);
    *result = 0;
    HTREEITEM item = notify->itemNew.hItem;
    if (!item)
        return;
    // Ends the circle that OnSelectItem's own selection would start, as currentItem was set before
    // it. Returning to the current item by keyboard also cancels the countdown.
    if (item == currentItem) {
        keyCountdown = 0;
        return;
    }
    if (notify->action == TVC_BYKEYBOARD) {
        // Each further key starts the count of 5 again, so folders merely passed with the arrow
        // keys are not read.
        keyCountdown = kKeyCountdown;
        SetTimer(FT_TIMER_KEYSELECT, kTimerMs, nullptr);
        return;
    }
    char path[FT_PATH_SIZE];
    int length = GetItemPath(item, path, sizeof path, 1, nullptr);
    // A length of 0 from a failed GetItemPath stores an empty current path.
    SetCurrentPath(item, path, length, FTP_READ);
}

void CFolderTreeCtrl::OnDoubleClick(NMHDR *, LRESULT *result)
{
    HTREEITEM item = reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, TLGN_FOCUS, 0));
    *result = 1;
    if (!item)
        return;
    char path[FT_PATH_SIZE];
    int length = GetItemPath(item, path, sizeof path, 1, nullptr);
    // Flags 0 select without reading. The double-click notification goes out at once and uses the
    // kind just stored.
    SetCurrentPath(item, path, length, 0);
    SendNotify(FTN_DBLCLK, item, currentKind);
}

void CFolderTreeCtrl::OnBeginDrag(NMHDR *header, LRESULT *result)
{
    // The tree list's own dragging of items is not used.
    *result = 1;
    HTREEITEM item = reinterpret_cast<NMTREEVIEWA *>(header)->itemNew.hItem;
    if ((treeFlags & FTF_DRAG) && item && !(ItemStateOf(item, false) & FTS_NETWORK))
        DragItem(item);
}

// Offers the item's folder as a file drop to other programs; the parent
// hears of it before (and may refuse) and after.
void CFolderTreeCtrl::DragItem(HTREEITEM item)
{
    char path[FT_PATH_SIZE];
    // FTN_BEGINDRAG is sent twice, with flag 0 before the drag, where a nonzero answer cancels it,
    // and with flag 1 after it.
    if (GetFolderPath(item, path, sizeof path, nullptr) <= 0 || SendNotify(FTN_BEGINDRAG, item, 0, path))
        return;
    HGLOBAL block = DropFilesBlock(path);
    if (!block)
        return;
    // The tree takes no drop of its own folder meanwhile.
    bool accepting = (treeFlags & FTF_ACCEPTFILES) != 0;
    if (accepting)
        ::DragAcceptFiles(m_hWnd, FALSE);
    {
        // The inner scope ends the data source before the tree accepts files again. The block is
        // handed to the source and not freed here. DoDragDrop returns when the drag is over.
        COleDataSource source;
        source.CacheGlobalData(CF_HDROP, block);
        source.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
    }
    if (accepting)
        ::DragAcceptFiles(m_hWnd, TRUE);
    // The dragged item need not be the current one, so its own path is passed instead of leaving
    // SendNotify to use currentPath.
    SendNotify(FTN_BEGINDRAG, item, 1, path);
}

// WM_COPY: the current folder as a file drop on the clipboard.
LRESULT CFolderTreeCtrl::OnCopy(WPARAM, LPARAM)
{
    char path[FT_PATH_SIZE];
    UINT state = 0;
    // Nothing is copied without a current item, for a network item or when no path can be built.
    // An ordinary folder below a share does not carry FTS_NETWORK and is copied by its stored
    // network path.
    if (!currentItem || GetFolderPath(currentItem, path, sizeof path, &state) <= 0 || (state & FTS_NETWORK))
        return 0;
    HGLOBAL block = DropFilesBlock(path);
    if (!block) {
        Clip_ReportPut(m_hWnd, CLIPPUT_NO_MEMORY);
        return 0;
    }
    const UINT format = CF_HDROP;
    HANDLE blocks[] = {block};
    const ClipPutResult result = Clip_PutBlocks(m_hWnd, &format, blocks, 1);
    // A block that is still in the array after the call was not taken over and must be freed here;
    // freeing one the clipboard holds would damage its contents.
    if (blocks[0])
        GlobalFree(blocks[0]);
    Clip_ReportPut(m_hWnd, result);
    return 0;
}

void CFolderTreeCtrl::OnTimer(UINT_PTR id)
{
    if (id == FT_TIMER_BUSY) {
        UpdateBusyCursor();
    } else if (id == FT_TIMER_CANCEL) {
        // Acts on the step from 1 to 0. OnSelectItem sets the count back to 5 when a new selection
        // finds requests waiting, so the cancelling is put off while the user goes on selecting.
        if (cancelCountdown > 0 && --cancelCountdown == 0)
            CancelWaitingReads();
        if (cancelCountdown == 0)
            KillTimer(FT_TIMER_CANCEL);
    } else if (id == FT_TIMER_KEYSELECT) {
        if (keyCountdown > 0 && --keyCountdown == 0) {
            HTREEITEM item = reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, TLGN_FOCUS, 0));
            char path[FT_PATH_SIZE];
            if (item)
                SetCurrentPath(item, path, GetItemPath(item, path, sizeof path, 1, nullptr), FTP_READ);
        }
        if (keyCountdown == 0)
            KillTimer(FT_TIMER_KEYSELECT);
    } else if (id == FT_TIMER_BACKGROUND) {
        if (backgroundCountdown > 0 && --backgroundCountdown == 0)
            QueueBackgroundReads();
        if (backgroundCountdown == 0)
            KillTimer(FT_TIMER_BACKGROUND);
    } else {
        CTreeListCtrl::OnTimer(id);
    }
}

void CFolderTreeCtrl::OnWorkerIdle()
{
    // The timer is started if no countdown runs; otherwise the idle command simply starts the
    // count of 4 again.
    if (backgroundCountdown == 0)
        SetTimer(FT_TIMER_BACKGROUND, kTimerMs, nullptr);
    backgroundCountdown = kIdleCountdown;
}

// Command 6484: the network neighbourhood is read level by level on the
// worker, depth first, for at most FT_EXPLORE_BUDGET_MS; the window goes on
// answering meanwhile.
void CFolderTreeCtrl::ExploreNetwork()
{
    // Set even when there is no network item, so SelectNetworkPath does not post the command a
    // second time.
    networkExplored = 1;
    if (!HasNetworkRoot())
        return;
    EnterCriticalSection(&lock);
    // The time budget counts from here, so the start is stored under the lock before the worker
    // can see the first request.
    exploreStart = GetTickCount();
    ExploreNetworkItem(networkRoot, FrontPosition());
    LeaveCriticalSection(&lock);
}

void CFolderTreeCtrl::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (key == VK_TAB && (treeFlags & FTF_TABPARENT) && GetParent()) {
        GetParent()->SetFocus();
        return;
    }
    CTreeListCtrl::OnKeyDown(key, repeat, flags);
}

// Dropped files are accepted only so that a drag over the tree shows no
// refusal; the drop itself is released and ignored.
LRESULT CFolderTreeCtrl::OnDropFiles(WPARAM drop, LPARAM)
{
    DragFinish(reinterpret_cast<HDROP>(drop));
    return 0;
}

int CFolderTreeCtrl::SendNotify(UINT code, HTREEITEM item, int flag, const char *path)
{
    HWND parent = ::GetParent(m_hWnd);
    if (!parent)
        return 0;
    FolderTreeNotify notify = {};
    notify.hdr.hwndFrom = m_hWnd;
    notify.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    notify.hdr.code = code;
    notify.item = item;
    notify.flag = flag;
    // Without a path of its own the notification points at currentPath. The lock keeps that text
    // unchanged during the call, and the worker waits for the lock until the parent's handler
    // returns.
    notify.path = path ? path : currentPath;
    EnterCriticalSection(&lock);
    LRESULT answer = ::SendMessageA(parent, WM_NOTIFY, notify.hdr.idFrom, reinterpret_cast<LPARAM>(&notify));
    LeaveCriticalSection(&lock);
    return static_cast<int>(answer);
}

int CFolderTreeCtrl::SetCurrentPath(HTREEITEM item, const char *path, int length, int flags)
{
    UINT state = ItemStateOf(item, false);
    EnterCriticalSection(&lock);
    lstrcpynA(currentPath, path, length + 1 < FT_PATH_SIZE ? length + 1 : FT_PATH_SIZE);
    currentKind = (state & FTS_DRIVE) ? 2 : (state & FTS_NETWORK) ? 0 : 1;
    LeaveCriticalSection(&lock);
    // The item is current already, so no message is posted and the parent hears nothing. Just a
    // focus that has moved elsewhere is brought back.
    if (item == currentItem) {
        if (reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, TLGN_FOCUS, 0)) != item)
            SendMessage(TLM_SELECTCELL, 0, reinterpret_cast<LPARAM>(item));
        if (flags & FTP_VISIBLE)
            SendMessage(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
        return 1;
    }
    // Must be set before the message is handled: OnSelectItem drops messages for an item that is
    // not current, and OnSelChanged uses it to recognise the control's own selection.
    currentItem = item;
    // The read mode is the flags' low 7 bits.
    PostMessage(WM_FOLDERTREE_SELECT, flags & 0x7F, reinterpret_cast<LPARAM>(item));
    if (flags & FTP_VISIBLE)
        PostMessage(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
    return 2;
}

LRESULT CFolderTreeCtrl::OnSelectItem(WPARAM readMode, LPARAM itemArg)
{
    auto item = reinterpret_cast<HTREEITEM>(itemArg);
    // A later selection made another item current before this message came:
    // selecting this one now would make it current again, and the two would
    // take turns for ever.
    if (item != currentItem)
        return 0;
    if (!SendMessage(TLM_SELECTCELL, 0, itemArg))
        return 0;
    // Placed after the check against currentItem, because the open icon is looked up with
    // currentPath, which belongs to the current item.
    MoveOpenIcon(item);
    // The parent can refuse the reads with a nonzero answer; the selection itself stays.
    if (SendNotify(FTN_SELCHANGED, item, currentKind))
        readMode = 0;
    UINT state = ItemStateOf(item, false);
    if (readMode == 1 && !(state & FTS_LISTED))
        readMode = 2;
    SendMessage(TVM_ENSUREVISIBLE, 0, itemArg);
    if (readMode == 0)
        return 0;
    EnterCriticalSection(&lock);
    // Serial 0 is left to the background reads.
    selectSerial = (selectSerial + 1) & FTR_SERIAL_MASK;
    if (selectSerial == 0)
        selectSerial = 1;
    // Computed once, which holds for the rest of the method because the lock keeps servingKind's
    // entry in place.
    int front = FrontPosition();
    // Checked before this selection queues anything, so the countdown starts when older requests
    // are waiting, not because of its own.
    if (requests.GetCount() > front) {
        if (cancelCountdown == 0)
            SetTimer(FT_TIMER_CANCEL, kTimerMs, nullptr);
        cancelCountdown = kCancelCountdown;
    }
    // Goes ahead of the waiting requests, but behind the entry being served.
    if (readMode == 2)
        QueueRequest(FolderTree_Number(item), FTR_SELECT | selectSerial, front, false);
    // Ancestors read again, so that the way to the item shows what exists now.
    for (HTREEITEM at = GetParentItem(item); at; at = GetParentItem(at)) {
        UINT atState = ItemStateOf(at, false);
        if (atState & FTS_NETWORK)
            break;
        if (!(atState & FTS_SLOW)) {
            // While X is being served, front is 1. Selecting B in C:\A with a read gives X, B;
            // then A enters at 2, and C: also at 2, so the order becomes X, B, C:, A.
            int position = requests.GetCount() > front ? front + 1 : front;
            QueueRequest(FolderTree_Number(at), FTR_PARENTS | selectSerial, position, false);
        }
        // An item with a stored path, such as a share, does not depend on the levels above it, so
        // the walk ends there.
        if (GetItemData(at))
            break;
    }
    LeaveCriticalSection(&lock);
    return 0;
}

// The current item shows an open folder (not a drive's or a network item);
// the previous one gets its own icon back.
void CFolderTreeCtrl::MoveOpenIcon(HTREEITEM item)
{
    int image = 0, selectedImage = 0;
    // Restored only while it still shows the icon given to it: a deleted
    // item's number may name a new item by now.
    if (openIconItem && GetItemImage(openIconItem, image, selectedImage) && image == openImage)
        SetItemImage(openIconItem, savedImage, savedImage);
    // Cleared now, so that the early returns below leave no item to restore later.
    openIconItem = nullptr;
    UINT state = ItemStateOf(item, false);
    if ((state & (FTS_NETWORK | FTS_DRIVE)) || !GetItemImage(item, image, selectedImage))
        return;
    int open = GetFolderIcon(currentPath, true, (state & FTS_SLOW) != 0);
    if (open < 0)
        return;
    savedImage = image;
    openImage = open;
    openIconItem = item;
    SetItemImage(item, open, open);
}

// Background reads ------------------------------------------------------------------------

void CFolderTreeCtrl::QueueBackgroundReads()
{
    constexpr UINT kReadBits = TVIS_EXPANDED | FTS_NETWORK | FTS_SLOW | FTS_HASCHILDREN | FTS_LISTED;
    EnterCriticalSection(&lock);
    // Three passes in order of use: unread children near the current item, refreshes of open
    // folders, probes elsewhere. Items already queued are passed over, so the passes may overlap
    // without duplicates.
    if (requests.GetCount() <= FT_MAX_WAITING) {
        // Probes of the unread children along the way to the current item.
        for (HTREEITEM at = currentItem; at && requests.GetCount() <= FT_MAX_WAITING; at = GetParentItem(at)) {
            UINT state = ItemStateOf(at, false);
            if (state & FTS_NETWORK)
                break;
            // A folder that is closed, unlisted or slow offers no children to probe, but its
            // parents are still considered.
            if ((state & (TVIS_EXPANDED | FTS_LISTED | FTS_SLOW)) != (TVIS_EXPANDED | FTS_LISTED))
                continue;
            for (HTREEITEM child = GetChildItem(at); child && requests.GetCount() <= FT_MAX_WAITING;
                 child = GetNextSiblingItem(child)) {
                UINT id = static_cast<UINT>(reinterpret_cast<UINT_PTR>(child));
                if (!(ItemStateOf(child, false) & kReadBits) && !IsQueued(id))
                    QueueRequest(id, FTR_PROBE, -1, false);
            }
        }
        QueueSubtreeReads(TVI_ROOT, TVIS_EXPANDED, FTR_REFRESH);
        QueueSubtreeReads(TVI_ROOT, 0, FTR_PROBE);
    }
    LeaveCriticalSection(&lock);
}

// Over the whole tree in pre-order: every item whose read bits are exactly
// `want` gets a request of the kind.
void CFolderTreeCtrl::QueueSubtreeReads(HTREEITEM parent, UINT want, UINT kind)
{
    constexpr UINT kReadBits = TVIS_EXPANDED | FTS_NETWORK | FTS_SLOW | FTS_HASCHILDREN | FTS_LISTED;
    // A refresh ignores FTS_LISTED, so an expanded folder qualifies whether it is listed or not. A
    // probe wants all five bits clear, which leaves out folders known to have children.
    UINT wantBits = want == TVIS_EXPANDED ? TVIS_EXPANDED | FTS_NETWORK | FTS_SLOW | FTS_HASCHILDREN : kReadBits;
    for (HTREEITEM item = GetChildItem(parent); item; item = GetNextSiblingItem(item)) {
        // The queue cannot shrink while the caller holds the lock, so once one level returns here,
        // the levels above stop at their next item.
        if (requests.GetCount() > FT_MAX_WAITING)
            return;
        UINT state = ItemStateOf(item, false);
        UINT id = static_cast<UINT>(reinterpret_cast<UINT_PTR>(item));
        if ((state & wantBits) == want && !IsQueued(id))
            QueueRequest(id, kind, -1, false);
        if (state & FTS_NETWORK)
            continue;
        QueueSubtreeReads(item, want, kind);
    }
}

// Selecting a path ------------------------------------------------------------------------

// Follows the path's components from position on through the children of
// `from`, texts compared case-insensitively; the deepest item matched (null
// for none) with the position after its component.
HTREEITEM CFolderTreeCtrl::FollowPath(HTREEITEM from, const char *path, int *position)
{
    HTREEITEM found = nullptr, parent = from;
    int at = *position;
    // Leading separators are skipped without moving *position, so a path with no match leaves the
    // caller's position as it was.
    while (IsPathSeparator(path[at]))
        ++at;
    while (path[at]) {
        int length = static_cast<int>(strcspn(path + at, "\\/"));
        HTREEITEM child = FindChild(parent, path + at, length, false);
        if (!child)
            break;
        found = parent = child;
        // With "\\srv\data\docs" started at 2, position becomes 5 after srv and 10 after data. If
        // docs is missing, the item for data is returned with 10, and "\docs" is left to insert.
        at += length;
        *position = at;
        while (IsPathSeparator(path[at]))
            ++at;
    }
    return found;
}

HTREEITEM CFolderTreeCtrl::FindItemByPath(const char *path, int *matched)
{
    *matched = 0;
    if (!IsNetworkPath(path))
        return FollowPath(TVI_ROOT, path, matched);
    if (!HasNetworkRoot())
        return nullptr;
    // A path through the neighbourhood may name the network item first.
    char name[FT_PATH_SIZE];
    int length = static_cast<int>(strcspn(path + 2, "\\/"));
    int position = 2;
    // When the first component is the network item's own text, it is stepped over: for an item
    // named "Net", "\\Net\srv" continues at 5, so srv is looked for below the network item.
    if (ItemText(networkRoot, name, sizeof name, nullptr, false) == length && length > 0 &&
        Str_CompareNoCaseNA(name, path + 2, length) == 0)
        position += length;
    *matched = position;
    HTREEITEM found = FollowPath(networkRoot, path, matched);
    // The network item stands in when nothing below it matches, so a non-null result does not mean
    // that a component was found; the caller has to look at `matched`.
    return found ? found : networkRoot;
}

HTREEITEM CFolderTreeCtrl::AddDriveItem(const char *path)
{
    char root[4] = {path[0], ':', '\\', 0};
    UINT type = GetDriveTypeA(root);
    if (type == DRIVE_NO_ROOT_DIR || type == DRIVE_UNKNOWN)
        return nullptr;
    // Other drives are marked slow, which spares them the background reads and the ancestor reads
    // of a selection.
    bool fixed = type == DRIVE_FIXED || type == DRIVE_RAMDISK;
    // The item is named "C:", while GetDriveTypeA needed "C:\".
    root[2] = 0;
    HTREEITEM item = InsertItemSortedBy(TVIF_TEXT | TVIF_STATE | TVIF_CHILDREN, root, 0, 0,
                                        FTS_DRIVE | (fixed ? 0 : FTS_SLOW), 0xFFFF0000, 0, CompareRootItems, TVI_ROOT);
    if (item)
        SetChildIndicator(item, 1, false);
    return item;
}

// Inserts the components of `rest` below the parent in natural order;
// returns the last one.
HTREEITEM CFolderTreeCtrl::InsertPathItems(HTREEITEM parent, const char *rest, bool fixed)
{
    HTREEITEM item = parent;
    // One generic icon, fetched once without touching the disk, serves for the whole chain.
    int icon = GetFolderIcon(nullptr, false, true);
    while (*rest) {
        int length = static_cast<int>(strcspn(rest, "\\/"));
        char name[FT_PATH_SIZE];
        lstrcpynA(name, rest, (length + 1 < FT_PATH_SIZE) ? length + 1 : FT_PATH_SIZE);
        // An existing child is used again, so a path that is partly in the tree gets no
        // duplicates. New items lack FTS_LISTED, so opening one still queues a read.
        HTREEITEM child = FindChild(item, name, length, false);
        if (!child)
            child = InsertItemSorted(TVIF_TEXT | TVIF_STATE | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN, name,
                                     icon, icon, FTS_HASCHILDREN | (fixed ? 0 : FTS_SLOW), 0xFFFF0000, 0,
                                     CompareTexts, item);
        if (!child)
            return nullptr;
        SetChildIndicator(child, 1, false);
        item = child;
        rest += length;
        while (IsPathSeparator(*rest))
            ++rest;
    }
    return item;
}

// A network level's item, appended: slow, one child indicated, with the
// closed-folder icon; data, when given, is its stored path.
HTREEITEM CFolderTreeCtrl::InsertNetworkItem(HTREEITEM parent, const char *name, int length, const char *path,
                                             UINT state, LPARAM data)
{
    char text[FT_PATH_SIZE];
    lstrcpynA(text, name, (length + 1 < FT_PATH_SIZE) ? length + 1 : FT_PATH_SIZE);
    // `path` matters for the icon alone, and the slow lookup goes by the directory attribute, so
    // the server is not asked for it.
    int icon = GetFolderIcon(path, false, true);
    HTREEITEM item = InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE | TVIF_PARAM, text, icon,
                                icon, state | FTS_SLOW, 0xFFFF0000, data, parent, TVI_LAST);
    if (item)
        SetChildIndicator(item, 1, false);
    return item;
}

void CFolderTreeCtrl::ExpandToItem(HTREEITEM item, int flags)
{
    HTREEITEM at = item;
    // Bit 2 starts at the parent and is then removed. SelectInserted's 2 thus becomes 0, and just
    // listed network items are fully expanded; the others are opened partially and keep their
    // expand button.
    if (flags & 2) {
        at = GetParentItem(item);
        flags &= ~2;
    }
    for (; at; at = GetParentItem(at)) {
        UINT state = ItemStateOf(at, false);
        bool full = (state & FTS_LISTED) && (flags || (state & FTS_NETWORK));
        SendMessage(TVM_EXPAND, full ? kExpandFull : kExpandPartial, reinterpret_cast<LPARAM>(at));
    }
}

// Inserts what is missing of the path after `matched` below the deepest
// existing item, expands the way to it and makes the last item current.
int CFolderTreeCtrl::SelectInserted(HTREEITEM deepest, const char *path, int matched, bool fixed, int flags)
{
    const char *rest = path + matched;
    while (IsPathSeparator(*rest))
        ++rest;
    HTREEITEM last = InsertPathItems(deepest, rest, fixed);
    if (!last)
        return 0;
    // The ancestors are opened before the item is made current. It may have no place on the screen
    // until its parents are open.
    ExpandToItem(last, 2);
    return SetCurrentPath(last, path, static_cast<int>(strlen(path)), flags);
}

int CFolderTreeCtrl::SelectNetworkPath(const char *path, int flags)
{
    if (!HasNetworkRoot())
        return 0;
    // The first network path starts the exploration. It is posted, so this selection is finished
    // before the command runs.
    if (!networkExplored) {
        networkExplored = 1;
        PostMessage(WM_COMMAND, FT_CMD_EXPLORE, 0);
    }
    int length = static_cast<int>(strlen(path));
    int matched = 0;
    HTREEITEM item = FindItemByPath(path, &matched);
    // Nothing is left of the path, so an existing item is selected without asking the file system.
    if (item && !path[matched])
        return SetCurrentPath(item, path, length, flags);
    // A file-system item met on a network level (a share) stands for its
    // stored path: the rest is placed below it.
    EnterCriticalSection(&lock);
    int storedLength = 0;
    HTREEITEM stored = FindStoredNetworkItem(path, &storedLength);
    LeaveCriticalSection(&lock);
    // A server alone is no folder to select.
    const char *afterServer = path + 2 + strcspn(path + 2, "\\/");
    while (IsPathSeparator(*afterServer))
        ++afterServer;
    // For "\\srv" afterServer points at the terminator and the call ends. The existence test comes
    // before the tree is changed, so a mistyped path leaves no items behind.
    if (!*afterServer || File_PathKindA(path) < FILE_KIND_DIRECTORY)
        return 0;
    if (stored) {
        // The search goes on below the stored item from the end of its path, and what is missing
        // is inserted as slow.
        matched = storedLength;
        HTREEITEM deepest = FollowPath(stored, path, &matched);
        return SelectInserted(deepest ? deepest : stored, path, matched, false, flags);
    }
    // Otherwise the server below the network item, the share below it as a
    // stored path, and the folders below the share.
    HTREEITEM parent = networkRoot;
    int position = 2;
    // `component` counts path levels whether found or inserted: 0 is the server, 1 the share, and
    // from 2 on folders. The server gets FTS_NETWORK; the share and the folders do not, so they
    // count as file-system items.
    for (int component = 0; path[position]; ++component) {
        int nameLength = static_cast<int>(strcspn(path + position, "\\/"));
        HTREEITEM child = FindChild(parent, path + position, nameLength, false);
        if (!child && component == 0) {
            child = InsertNetworkItem(parent, path + position, nameLength, path, FTS_NETWORK, 0);
        } else if (!child && component == 1) {
            char share[FT_PATH_SIZE];
            // Copies the path up to the end of the share: in "\\srv\data\docs" the share starts at
            // 6 and has 4 characters, so the limit of 11 gives the 10 characters "\\srv\data".
            lstrcpynA(share, path, position + nameLength + 1);
            EnterCriticalSection(&lock);
            // Stored twice because each side needs the other: the item needs the stored text as
            // its data, and the entry needs the number of an item that does not exist yet. The
            // lock spans both, so another thread holding it does not meet the entry half filled
            // in.
            const char *text = StoreNetworkPath(share, nullptr);
            if (text)
                child = InsertNetworkItem(parent, path + position, nameLength, share, 0, reinterpret_cast<LPARAM>(text));
            if (child)
                StoreNetworkPath(share, child);
            LeaveCriticalSection(&lock);
        } else if (!child) {
            child = InsertNetworkItem(parent, path + position, nameLength, path, 0, 0);
        }
        if (!child)
            return 0;
        parent = child;
        position += nameLength;
        while (IsPathSeparator(path[position]))
            ++position;
    }
    ExpandToItem(parent, 2);
    return SetCurrentPath(parent, path, length, flags);
}

// The entry point for selecting by path. A null path means the current one, and `subPath` is
// appended to it. Returns 0 if nothing was selected, else 1 or 2 from SetCurrentPath.
int CFolderTreeCtrl::SelectPath(const char *path, const char *subPath, int flags)
{
    char joined[FT_PATH_SIZE + 16];
    if (!path)
        GetCurrentPath(joined, sizeof joined, nullptr);
    else
        lstrcpynA(joined, path, sizeof joined);
    if (subPath && *subPath) {
        size_t length = strlen(joined);
        // Checked before strcat, counting one separator and the terminator.
        if (length + 1 + strlen(subPath) >= sizeof joined)
            return 0;
        if (length && !IsPathSeparator(joined[length - 1]))
            strcat(joined, "\\");
        strcat(joined, subPath);
    }
    char full[FT_PATH_SIZE + 16];
    // Turns relative parts into a full path, so "C:\Temp" with "..\Docs" gives "C:\Docs". A result
    // as large as the buffer or larger is the size needed, not a length.
    DWORD fullLength = GetFullPathNameA(joined, sizeof full, full, nullptr);
    if (fullLength == 0 || fullLength >= sizeof full)
        return 0;
    // "C:\" becomes "C:", the text of a drive's item; for other folders the trailing separator
    // would count as an unmatched rest.
    if (fullLength > 2 && IsPathSeparator(full[fullLength - 1]))
        full[--fullLength] = 0;
    if (fullLength >= FT_PATH_SIZE)
        return 0;
    // With FTF_NONETWORK the tree lists no network, and such paths are refused.
    if (IsNetworkPath(full))
        return listNetwork ? SelectNetworkPath(full, flags) : 0;
    if (full[1] != ':')
        return 0;
    // The items are expected to show long names, so a path with a tilde, possibly an 8.3 name like
    // PROGRA~1, is exchanged for its exact form when there is one.
    if (strchr(full, '~')) {
        char exact[FT_PATH_SIZE];
        int exactLength = Path_ExactCaseA(exact, full, sizeof exact);
        if (exactLength > 0 && exactLength < FT_PATH_SIZE)
            strcpy(full, exact);
    }
    int matched = 0;
    // The lock keeps the worker's root fill from adding the same drive.
    EnterCriticalSection(&lock);
    HTREEITEM item = FindItemByPath(full, &matched);
    // A missing drive is added just when the whole path names an existing folder, so a mistyped
    // path adds none.
    if (!item && File_PathKindA(full) >= FILE_KIND_DIRECTORY) {
        item = AddDriveItem(full);
        matched = 2;
    }
    LeaveCriticalSection(&lock);
    if (item && full[matched] == 0)
        return SetCurrentPath(item, full, static_cast<int>(strlen(full)), flags);
    if (!item || File_PathKindA(full) < FILE_KIND_DIRECTORY)
        return 0;
    // `matched` ends behind the deepest item found, 2 for a drive just added, and the rest is
    // inserted below it.
    return SelectInserted(item, full, matched, IsFixedDrive(full), flags);
}
