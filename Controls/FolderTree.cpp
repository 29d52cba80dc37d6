// The folder tree: creation, the window thread's handlers and path selection.
// The worker's side is in FolderTreeWorker.cpp.
#include "Controls/FolderTree.h"

#include "Controls/PathBar.h"
#include "SysLib/FileSystem.h"
#include "SysLib/PathCompare.h"

#include <shellapi.h>

#include <cstring>

namespace {

// Runs the window thread's side of a folder tree: it creates the control, turns user actions into
// read requests for a worker thread, and finds or inserts the items of a path. Requests go into
// `requests` under `lock`, and a release of the semaphore `wakeUp` tells the worker that one is
// there. A selection passes through SetCurrentPath, which records it and posts
// WM_FOLDERTREE_SELECT, to OnSelectItem, which notifies the parent and queues the reads. When
// FT_CMD_IDLE arrives, a countdown starts that ends in QueueBackgroundReads. Create starts the
// worker last, and StopWorker must have returned before the window, the semaphore or the lock goes
// away.
constexpr UINT kExpandFull = 0x46000002;    // TVE_EXPAND, deferred, quiet, no notification
constexpr UINT kExpandPartial = 0x46004002; // the same with TVE_EXPANDPARTIAL
// Both countdowns below are counted in these ticks: 5 ticks of 200 ms make about 1 s after the
// last key, 4 make about 0.8 s after the last idle command.
constexpr UINT kTimerMs = 200;
constexpr int kKeyCountdown = 5;
constexpr int kIdleCountdown = 4;
constexpr DWORD kWorkerStack = 65280;
} // namespace

// The tree's notifications are sent to its parent window; the reflect entries bring them back to
// the control that caused them.
BEGIN_MESSAGE_MAP(CFolderTreeCtrl, CTreeListCtrl)
    ON_NOTIFY_REFLECT(TVN_SELCHANGEDA, OnSelChanged)
    ON_NOTIFY_REFLECT(TVN_ITEMEXPANDINGA, OnItemExpanding)
    ON_NOTIFY_REFLECT(NM_DBLCLK, OnDoubleClick)
    ON_WM_TIMER()
    ON_COMMAND(FT_CMD_IDLE, OnWorkerIdle)
    ON_MESSAGE(WM_FOLDERTREE_SELECT, OnSelectItem)
    ON_WM_KEYDOWN()
    ON_MESSAGE(WM_DROPFILES, OnDropFiles)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CFolderTreeCtrl::CFolderTreeCtrl()
{
    // The count starts at 0, so the worker sleeps until something is queued. A constructor cannot
    // report failure, so a null handle is left for Create to refuse.
    wakeUp = CreateSemaphoreA(nullptr, 0, 0x7F000000, nullptr);
    InitializeCriticalSection(&lock);
}

// The worker uses both the semaphore and the lock, so it has to be gone before either is released.
// If OnDestroy has already stopped it, StopWorker returns at once.
CFolderTreeCtrl::~CFolderTreeCtrl()
{
    StopWorker();
    if (wakeUp)
        CloseHandle(wakeUp);
    DeleteCriticalSection(&lock);
}

// Creation ------------------------------------------------------------------------------

BOOL CFolderTreeCtrl::Create(DWORD exStyle, DWORD style, const RECT &rect, CWnd *parent, UINT id)
{
    if (!wakeUp)
        return FALSE;
    // The tree's own flags share the style word with the window styles. They are masked out here,
    // or the window would be created with unrelated style bits.
    DWORD windowStyle = (style & ~FTF_OWN_FLAGS) | WS_CHILD | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT;
    if (!CreateDirect(exStyle, windowStyle, rect, parent, id))
        return FALSE;
    SHFILEINFOA info = {};
    // With SHGFI_SYSICONINDEX the call returns the system's image list, so icon indexes from later
    // SHGetFileInfoA calls fit this tree. The list belongs to the system and must not be destroyed
    // with the control.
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
    // Just the low 16 bits are kept, so a flag that is tested later through treeFlags has to lie
    // in them.
    treeFlags = style & 0xFFFF;
    // A placeholder for "no network item yet". GetItemPath compares items with networkRoot, so the
    // field needs a value that no item in the walk has.
    networkRoot = reinterpret_cast<HTREEITEM>(static_cast<UINT_PTR>(0xFFFF0000));
    // Both flags must be set before the thread exists. StopWorker relies on the thread clearing
    // workerRunning; setting it after CreateThread could overwrite that and leave StopWorker
    // waiting for ever.
    stopWorker = 0;
    workerRunning = 1;
    // The size is the stack committed at the start; the reserve stays the
    // program's default, since the shell's calls on this thread need more.
    HANDLE thread = CreateThread(nullptr, kWorkerStack, WorkerThread, this, 0, nullptr);
    if (!thread) {
        // Cleared before DestroyWindow, because OnDestroy calls StopWorker, which would otherwise
        // wait for a thread that was not started.
        workerRunning = 0;
        DestroyWindow();
        return FALSE;
    }
    // Closing the handle does not end the thread. Its end is followed through workerRunning, not
    // by waiting on the handle.
    CloseHandle(thread);
    return TRUE;
}

// Puts the tree where a dialog's placeholder control lies, with the same rectangle, and then
// directly behind that control in the z-order, which is also the tab order. The placeholder itself
// is neither hidden nor destroyed here.
BOOL CFolderTreeCtrl::CreateOverItem(DWORD exStyle, DWORD style, UINT itemId, CWnd *parent, UINT id)
{
    HWND item = parent ? ::GetDlgItem(parent->GetSafeHwnd(), static_cast<int>(itemId)) : nullptr;
    RECT rect;
    if (!item || !::GetWindowRect(item, &rect))
        return FALSE;
    // GetWindowRect gives screen coordinates, while a child window is placed in its parent's
    // client coordinates. The RECT is converted as two points, top left and bottom right.
    MapWindowPoints(nullptr, parent->GetSafeHwnd(), reinterpret_cast<POINT *>(&rect), 2);
    if (!Create(exStyle, style | WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, rect, parent, id))
        return FALSE;
    ::SetWindowPos(m_hWnd, item, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return TRUE;
}

// Blocks the calling thread until the worker has cleared workerRunning. It may be called again
// afterwards, as OnDestroy and the destructor do.
void CFolderTreeCtrl::StopWorker()
{
    if (!workerRunning)
        return;
    // Set before the semaphore is released, so that a worker woken by the release already finds
    // the request to stop.
    stopWorker = 1;
    // A read in progress ends at its next entry instead of finishing the folder.
    list.abortRead = 1;
    ReleaseSemaphore(wakeUp, 1, nullptr);
    while (workerRunning) {
        // Released again in each round, so that a worker which used up the earlier count and went
        // back to waiting wakes within about 50 ms.
        ReleaseSemaphore(wakeUp, 1, nullptr);
        Sleep(50);
    }
}

// The worker reaches the items through m_hWnd, so it is stopped while the window still exists and
// before the base class tears the control down.
void CFolderTreeCtrl::OnDestroy()
{
    StopWorker();
    KillTimer(FT_TIMER_KEYSELECT);
    KillTimer(FT_TIMER_BACKGROUND);
    CTreeListCtrl::OnDestroy();
}

// Item access -----------------------------------------------------------------------------

LRESULT CFolderTreeCtrl::Direct(UINT message, WPARAM wParam, LPARAM lParam) const
{
    // Calls the tree list's procedure on the calling thread. SendMessage from another thread would
    // wait for the window thread, which answers nothing while it sleeps in StopWorker. Without the
    // procedure the result is 0, which callers take as failure or as "no item".
    return TreeListDirectProc ? TreeListDirectProc(m_hWnd, message, wParam, lParam) : 0;
}

// Returns all state bits, the tree's own FTS_ bits included. A failed query gives 0, which looks
// the same as an item with no bits set.
UINT CFolderTreeCtrl::ItemStateOf(HTREEITEM item, bool direct) const
{
    TVITEMA record = {};
    record.mask = TVIF_HANDLE | TVIF_STATE;
    record.hItem = item;
    record.stateMask = 0xFFFFFFFF;
    LPARAM arg = reinterpret_cast<LPARAM>(&record);
    if (!(direct ? Direct(TVM_GETITEMA, 0, arg) : SendMessage(TVM_GETITEMA, 0, arg)))
        return 0;
    return record.state;
}

// Changes just the bits in `mask`: bits 0 with mask FTS_SLOW clears that one bit and leaves the
// rest. A direct write also carries TLIF_DEFERRED.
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

// With 1 the expand button shows even though no child items exist yet. That lets the user open an
// unread folder, which makes OnItemExpanding ask for its read.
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

// Returns the text's length, or -1 when the query fails, so that an empty text (0) can be told
// from a missing item. `data` is written on success alone. The buffer must hold at least one
// character, since it is emptied first.
int CFolderTreeCtrl::ItemText(HTREEITEM item, char *buffer, int size, LPARAM *data, bool direct) const
{
    TVITEMA record = {};
    record.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_PARAM;
    record.hItem = item;
    record.pszText = buffer;
    record.cchTextMax = size;
    buffer[0] = 0;
    LPARAM arg = reinterpret_cast<LPARAM>(&record);
    if (!(direct ? Direct(TVM_GETITEMA, 0, arg) : SendMessage(TVM_GETITEMA, 0, arg)))
        return -1;
    if (data)
        *data = record.lParam;
    return static_cast<int>(strlen(buffer));
}

// `text` need not end at `length`, so the lengths are compared before the characters: "Docs\a"
// with length 4 matches an item "docs" but not "Docs2". Without a match the result is null.
HTREEITEM CFolderTreeCtrl::FindChild(HTREEITEM parent, const char *text, int length, bool direct) const
{
    char name[FT_PATH_SIZE];
    for (HTREEITEM child = Relative(parent, TVGN_CHILD, direct); child; child = Relative(child, TVGN_NEXT, direct)) {
        if (ItemText(child, name, sizeof name, nullptr, direct) == length && _strnicmp(name, text, length) == 0)
            return child;
    }
    return nullptr;
}

int CFolderTreeCtrl::IsFileSystemItem(HTREEITEM item)
{
    return (ItemStateOf(item, false) & FTS_NETWORK) ? 0 : 1;
}

// Builds an item's path by collecting texts up to the top and joining them in reverse: from Temp
// the walk gathers "Temp", "Windows", "C:" and writes "C:\Windows\Temp", length 15. Mode 0 stops
// at the first item whose data points to a stored path; mode 1 ignores data and writes the network
// item as "\\". Failure gives 0, and the buffer may then be untouched or partly filled.
int CFolderTreeCtrl::GetItemPath(HTREEITEM item, char *buffer, int size, int mode, UINT *stateOut)
{
    // The worker may call this too, so the way of asking the tree is chosen by comparing the
    // calling thread with the window's owner.
    bool direct = GetCurrentThreadId() != GetWindowThreadProcessId(m_hWnd, nullptr);
    if (stateOut)
        *stateOut = ItemStateOf(item, direct);
    // Collect the texts from the item upwards, then join them root first.
    char texts[16][FT_PATH_SIZE];
    int count = 0;
    bool rooted = false;
    // At most 16 levels are gathered. With a deeper item the loop ends before the top is reached,
    // `rooted` stays false and the result is 0 instead of a path without its beginning.
    for (HTREEITEM at = item; at && count < 16; at = Relative(at, TVGN_PARENT, direct)) {
        LPARAM data = 0;
        if (ItemText(at, texts[count], FT_PATH_SIZE, &data, direct) < 0)
            return 0;
        // The stored path already covers everything above this item, so the walk ends here and the
        // parents' texts are left out.
        if (mode == 0 && data) {
            if (strlen(reinterpret_cast<const char *>(data)) >= FT_PATH_SIZE)
                return 0;
            strcpy(texts[count++], reinterpret_cast<const char *>(data));
            rooted = true;
            break;
        }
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
        // No separator follows a part that already ends in one, so the "\\" of the network item is
        // not doubled further.
        bool separator = length > 0 && buffer[length - 1] != '\\';
        // `separator` counts as 0 or 1, and `>=` keeps room for the terminator: the 15 characters
        // of "C:\Windows\Temp" need a size of 16 or more.
        if (length + separator + textLength >= size)
            return 0;
        if (separator)
            buffer[length++] = '\\';
        memcpy(buffer + length, texts[i], textLength + 1);
        length += textLength;
    }
    return length;
}

// The copy is made under the lock that SetCurrentPath holds while writing, so another thread does
// not get a half-written path. Either output may be null, and a longer path is cut to the buffer.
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
    // The caller must hold `lock`. The item travels as a 32-bit number, and `counted` marks a
    // request that is included in pendingExpands.
    FolderTreeRequest request = {item, kind, static_cast<BYTE>(counted ? 1 : 0)};
    // The caller has already raised pendingExpands, so a failed insert takes that back; otherwise
    // an expansion would count as pending with no request behind it. The semaphore is released
    // after the entry is stored, so a woken worker finds it.
    if (requests.Insert("", position, &request) < 0) {
        if (counted)
            --pendingExpands;
        return;
    }
    ReleaseSemaphore(wakeUp, 1, nullptr);
}

// The caller must hold `lock`. Entries of kind 0 do not count as queued.
bool CFolderTreeCtrl::IsQueued(UINT item)
{
    for (int i = 0; i < requests.GetCount(); ++i) {
        auto *request = static_cast<FolderTreeRequest *>(requests.GetUserData(i, nullptr));
        if (request && request->kind && request->item == item)
            return true;
    }
    return false;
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
    // The action can carry flags above the low byte: TVE_EXPAND with TVE_EXPANDPARTIAL is 0x4002,
    // which the mask reduces to 2. The result 0 lets the expansion go on while the read is still
    // to come.
    if ((notify->action & 0xFF) != TVE_EXPAND)
        return;
    HTREEITEM item = notify->itemNew.hItem;
    // A folder already listed needs no request when it is opened again.
    if (ItemStateOf(item, false) & FTS_LISTED)
        return;
    ++pendingExpands;
    EnterCriticalSection(&lock);
    QueueRequest(static_cast<UINT>(reinterpret_cast<UINT_PTR>(item)), FTR_EXPAND, -1, true);
    LeaveCriticalSection(&lock);
}

void CFolderTreeCtrl::OnSelChanged(NMHDR *header, LRESULT *result)
{
    auto *notify = reinterpret_cast<NMTREEVIEWA *>(header);
    *result = 0;
    HTREEITEM item = notify->itemNew.hItem;
    if (!item)
        return;
    // SetCurrentPath sets currentItem before the item is selected, so the notification caused by
    // OnSelectItem's own selection ends here instead of starting another round. It also drops a
    // keyboard countdown when the user moves back to the current item.
    if (item == currentItem) {
        keyCountdown = 0;
        return;
    }
    // While the arrow keys run through the tree no folder is read. Each key sets the countdown
    // back to 5, and OnTimer takes the focused item once the keys have rested.
    if (notify->action == TVC_BYKEYBOARD) {
        keyCountdown = kKeyCountdown;
        SetTimer(FT_TIMER_KEYSELECT, kTimerMs, nullptr);
        return;
    }
    char path[FT_PATH_SIZE];
    int length = GetItemPath(item, path, sizeof path, 1, nullptr);
    // If GetItemPath failed, `length` is 0 and the current path becomes empty. The last argument
    // is read mode 1, which reads the folder if it is not listed yet.
    SetCurrentPath(item, path, length, 1);
}

void CFolderTreeCtrl::OnDoubleClick(NMHDR *, LRESULT *result)
{
    HTREEITEM item = reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, TLGN_FOCUS, 0));
    *result = 1;
    if (!item)
        return;
    char path[FT_PATH_SIZE];
    int length = GetItemPath(item, path, sizeof path, 1, nullptr);
    // With flags 0 the posted selection queues no reads. The parent gets FTN_DBLCLK straight away,
    // before the posted selection is handled.
    SetCurrentPath(item, path, length, 0);
    SendNotify(FTN_DBLCLK, item, currentKind);
}

void CFolderTreeCtrl::OnTimer(UINT_PTR id)
{
    if (id == FT_TIMER_KEYSELECT) {
        // The selection happens on the step from 1 to 0. A countdown that OnSelChanged has already
        // set to 0 merely lets the timer be stopped.
        if (keyCountdown > 0 && --keyCountdown == 0) {
            HTREEITEM item = reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, TLGN_FOCUS, 0));
            char path[FT_PATH_SIZE];
            if (item)
                SetCurrentPath(item, path, GetItemPath(item, path, sizeof path, 1, nullptr), 1);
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
    // A countdown of 0 means that the timer is off. A further idle command during the countdown
    // sets it back to 4 without restarting the timer.
    if (backgroundCountdown == 0)
        SetTimer(FT_TIMER_BACKGROUND, kTimerMs, nullptr);
    backgroundCountdown = kIdleCountdown;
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

int CFolderTreeCtrl::SendNotify(UINT code, HTREEITEM item, int flag)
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
    notify.path = currentPath;
    // notify.path points at currentPath itself, so the lock is held for the whole call. The
    // parent's handler may call GetCurrentPath, as a critical section can be entered again by its
    // owner, but the worker waits for the lock until the handler returns.
    EnterCriticalSection(&lock);
    LRESULT answer = ::SendMessageA(parent, WM_NOTIFY, notify.hdr.idFrom, reinterpret_cast<LPARAM>(&notify));
    LeaveCriticalSection(&lock);
    return static_cast<int>(answer);
}

// Makes an item current. Returns 1 if it already was, in which case neither a notification nor a
// read follows, and 2 if the selection was posted to OnSelectItem.
int CFolderTreeCtrl::SetCurrentPath(HTREEITEM item, const char *path, int length, int flags)
{
    UINT state = ItemStateOf(item, false);
    EnterCriticalSection(&lock);
    // The limit counts the terminator: "C:\Temp" has length 7 and needs 8. A length of 0 gives a
    // limit of 1 and so an empty path.
    lstrcpynA(currentPath, path, length + 1 < FT_PATH_SIZE ? length + 1 : FT_PATH_SIZE);
    // The drive bit is tested first: 2 is a drive, 0 a network item, 1 a folder.
    currentKind = (state & FTS_DRIVE) ? 2 : (state & FTS_NETWORK) ? 0 : 1;
    LeaveCriticalSection(&lock);
    if (item == currentItem) {
        if (reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, TLGN_FOCUS, 0)) != item)
            SendMessage(TLM_SELECTCELL, 0, reinterpret_cast<LPARAM>(item));
        SendMessage(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
        return 1;
    }
    currentItem = item;
    // Posted, not sent, because this can run inside the tree's own selection notification, which
    // should finish first. The low 7 bits are the read mode and 0x80 asks for scrolling: 0x81
    // means read mode 1 and make the item visible.
    PostMessage(WM_FOLDERTREE_SELECT, flags & 0x7F, reinterpret_cast<LPARAM>(item));
    if (flags & 0x80)
        PostMessage(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
    return 2;
}

// Read mode 0 queues nothing, 1 reads the item if it is not listed yet, and 2 reads it in either
// case. The ancestors are queued for both 1 and 2.
LRESULT CFolderTreeCtrl::OnSelectItem(WPARAM readMode, LPARAM itemArg)
{
    auto item = reinterpret_cast<HTREEITEM>(itemArg);
    if (!SendMessage(TLM_SELECTCELL, 0, itemArg))
        return 0;
    // A nonzero answer from the parent keeps the selection but drops its reads.
    if (SendNotify(FTN_SELCHANGED, item, currentKind))
        readMode = 0;
    UINT state = ItemStateOf(item, false);
    if (readMode == 1 && !(state & FTS_LISTED))
        readMode = 2;
    SendMessage(TVM_ENSUREVISIBLE, 0, itemArg);
    if (readMode == 0)
        return 0;
    EnterCriticalSection(&lock);
    // The requests of one selection share this serial, which tells them from those of an earlier
    // one.
    selectSerial = (selectSerial + 1) & FTR_SERIAL_MASK;
    if (readMode == 2)
        QueueRequest(static_cast<UINT>(itemArg), FTR_SELECT | selectSerial, 0, false);
    // Ancestors read again, so that the way to the item shows what exists now.
    for (HTREEITEM at = GetParentItem(item); at; at = GetParentItem(at)) {
        UINT atState = ItemStateOf(at, false);
        if (atState & FTS_NETWORK)
            break;
        if (!(atState & FTS_SLOW)) {
            // Ancestors go directly behind the first entry, each pushing the previous one back.
            // Selecting B in C:\A with a read queues B, then A at 1, then C: at 1, which gives the
            // order B, C:, A.
            int position = requests.GetCount() > 0 ? 1 : 0;
            QueueRequest(static_cast<UINT>(reinterpret_cast<UINT_PTR>(at)), FTR_PARENTS | selectSerial, position,
                         false);
        }
        // An item with data has its own stored path, so its path does not depend on the levels
        // above and the walk ends with it.
        if (GetItemData(at))
            break;
    }
    LeaveCriticalSection(&lock);
    return 0;
}

// Background reads ------------------------------------------------------------------------

void CFolderTreeCtrl::QueueBackgroundReads()
{
    constexpr UINT kReadBits = TVIS_EXPANDED | FTS_NETWORK | FTS_SLOW | FTS_HASCHILDREN | FTS_LISTED;
    EnterCriticalSection(&lock);
    // Fills the queue in order of use: first near the current item, then refreshes of expanded
    // folders, then probes of the rest. IsQueued keeps the later passes from adding an item twice.
    // A request is still added when the count equals FT_MAX_WAITING, so these passes end at most
    // one above it.
    if (requests.GetCount() <= FT_MAX_WAITING) {
        // Probes of the unread children along the way to the current item.
        for (HTREEITEM at = currentItem; at && requests.GetCount() <= FT_MAX_WAITING; at = GetParentItem(at)) {
            UINT state = ItemStateOf(at, false);
            if (state & FTS_NETWORK)
                break;
            // Just the children of an expanded, listed folder that is not slow are probed. Another
            // kind of folder is skipped, but the walk goes on to its parent.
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
    // For refreshes FTS_LISTED is left out of the test, so an expanded folder qualifies whether it
    // is listed or not, while an expanded one with FTS_SLOW does not. For probes all five bits
    // must be clear.
    UINT wantBits = want == TVIS_EXPANDED ? TVIS_EXPANDED | FTS_NETWORK | FTS_SLOW | FTS_HASCHILDREN : kReadBits;
    for (HTREEITEM item = GetChildItem(parent); item; item = GetNextSiblingItem(item)) {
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

HTREEITEM CFolderTreeCtrl::FindItemByPath(const char *path, int *matched)
{
    // Walks down component by component. `matched` ends behind the last one found: for
    // "C:\Temp\New" with C: and Temp in the tree it goes from 2 to 7 and Temp is returned.
    // path[*matched] is 0 exactly when nothing of the path is left, which is what SelectPath
    // tests.
    HTREEITEM found = nullptr, parent = TVI_ROOT;
    int position = 0;
    *matched = 0;
    while (path[position]) {
        int length = static_cast<int>(strcspn(path + position, "\\/"));
        if (length == 0)
            break;
        HTREEITEM child = FindChild(parent, path + position, length, false);
        if (!child)
            break;
        found = parent = child;
        position += length;
        *matched = position;
        if (path[position])
            ++position;
    }
    return found;
}

HTREEITEM CFolderTreeCtrl::AddDriveItem(const char *path)
{
    char root[4] = {path[0], ':', '\\', 0};
    UINT type = GetDriveTypeA(root);
    if (type == DRIVE_NO_ROOT_DIR || type == DRIVE_UNKNOWN)
        return nullptr;
    // Drives other than fixed and RAM disks get FTS_SLOW, which keeps the background reads and the
    // ancestor reads away from them.
    bool fixed = type == DRIVE_FIXED || type == DRIVE_RAMDISK;
    // GetDriveTypeA needs the root with its backslash, but the item's text is "C:", the form that
    // FindItemByPath compares with a path's first component.
    root[2] = 0;
    HTREEITEM item = InsertItemSorted(TVIF_TEXT | TVIF_STATE | TVIF_CHILDREN, root, 0, 0,
                                      FTS_DRIVE | (fixed ? 0 : FTS_SLOW), 0xFFFF0000, 0,
                                      Path_CompareNaturalNoCaseA, TVI_ROOT);
    if (item)
        SetChildIndicator(item, 1, false);
    return item;
}

// Inserts the components of `rest` below the parent, each expanded except
// the last; returns the last one.
HTREEITEM CFolderTreeCtrl::InsertPathItems(HTREEITEM parent, const char *rest, bool fixed)
{
    // Children that exist are reused, so no duplicates arise. This loop sets the expand buttons,
    // and opening the way is left to ExpandToItem. After a failure the items inserted so far stay
    // in the tree.
    HTREEITEM item = parent;
    while (*rest) {
        int length = static_cast<int>(strcspn(rest, "\\/"));
        char name[FT_PATH_SIZE];
        lstrcpynA(name, rest, (length + 1 < FT_PATH_SIZE) ? length + 1 : FT_PATH_SIZE);
        int icon = 0;
        SHFILEINFOA info = {};
        // With SHGFI_USEFILEATTRIBUTES the icon comes from the given attribute, so the bare name
        // need not lead to an existing folder.
        if (SHGetFileInfoA(name, FILE_ATTRIBUTE_DIRECTORY, &info, sizeof info,
                           SHGFI_USEFILEATTRIBUTES | SHGFI_SYSICONINDEX | SHGFI_SMALLICON))
            icon = info.iIcon;
        HTREEITEM child = FindChild(item, name, length, false);
        // New items carry FTS_HASCHILDREN but not FTS_LISTED, so opening one later still queues
        // its read.
        if (!child)
            child = InsertItemSorted(TVIF_TEXT | TVIF_STATE | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN, name,
                                     icon, icon, FTS_HASCHILDREN | (fixed ? 0 : FTS_SLOW), 0xFFFF0000, 0,
                                     Path_CompareNaturalNoCaseA, item);
        if (!child)
            return nullptr;
        SetChildIndicator(child, 1, false);
        item = child;
        rest += length;
        while (*rest == '\\' || *rest == '/')
            ++rest;
    }
    return item;
}

void CFolderTreeCtrl::ExpandToItem(HTREEITEM item, int flags)
{
    // Works upwards from the item. Bit 2 leaves out the item itself and is then removed, so a
    // plain 2 becomes 0 and full expansion remains for listed network items alone. The others are
    // expanded partially, which keeps their expand button.
    HTREEITEM at = item;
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

// Selects a folder by path, with the current path in place of a null one, and inserts the missing
// items if the folder exists. Returns 0 if nothing was selected, else SetCurrentPath's result.
int CFolderTreeCtrl::SelectPath(const char *path, const char *subPath, int flags)
{
    char joined[FT_PATH_SIZE + 16];
    if (!path)
        GetCurrentPath(joined, sizeof joined, nullptr);
    else
        lstrcpynA(joined, path, sizeof joined);
    if (subPath && *subPath) {
        size_t length = strlen(joined);
        if (length + 1 + strlen(subPath) >= sizeof joined)
            return 0;
        if (length && joined[length - 1] != '\\' && joined[length - 1] != '/')
            strcat(joined, "\\");
        strcat(joined, subPath);
    }
    char full[FT_PATH_SIZE + 16];
    // Resolves relative parts: "C:\Temp" with "..\Docs" becomes "C:\Docs". When the buffer is too
    // small the function returns the size it needs, hence the second test.
    DWORD fullLength = GetFullPathNameA(joined, sizeof full, full, nullptr);
    if (fullLength == 0 || fullLength >= sizeof full)
        return 0;
    // A drive's item is named "C:", so "C:\" with length 3 loses its separator.
    if (fullLength > 2 && (full[fullLength - 1] == '\\' || full[fullLength - 1] == '/'))
        full[--fullLength] = 0;
    if (fullLength >= FT_PATH_SIZE)
        return 0;
    bool drivePath = full[1] == ':';
    if (!drivePath)
        return 0; // network paths are not placed in the tree yet
    // A tilde may mark a short 8.3 name such as PROGRA~1, which would not match an item showing
    // the long one. If no exact form is found, the path is used as it stands.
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
    if (!item && File_PathKindA(full) >= 2) {
        item = AddDriveItem(full);
        // A new drive item covers the letter and the colon, so the remaining path starts at index
        // 2.
        matched = 2;
    }
    LeaveCriticalSection(&lock);
    if (item && full[matched] == 0)
        return SetCurrentPath(item, full, static_cast<int>(strlen(full)), flags);
    if (!item || File_PathKindA(full) < 2)
        return 0;
    char root[4] = {full[0], ':', '\\', 0};
    UINT type = GetDriveTypeA(root);
    const char *rest = full + matched;
    while (*rest == '\\' || *rest == '/')
        ++rest;
    // What is left after `matched` is inserted below the deepest item found. The way is then
    // opened down to the new item's parent before the item becomes current.
    HTREEITEM last = InsertPathItems(item, rest, type == DRIVE_FIXED || type == DRIVE_RAMDISK);
    if (!last)
        return 0;
    ExpandToItem(last, 2);
    return SetCurrentPath(last, full, static_cast<int>(strlen(full)), flags);
}
