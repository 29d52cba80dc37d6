// The folder tree's worker: serves the request queue, reads folders with the
// tree's own CFolderList and merges the results into the items through
// TreeListDirectProc with deferred updates.
#include "Controls/FolderTree.h"

#include "SysLib/PathCompare.h"

#include <shellapi.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr UINT kIconFlags = 0x11; // small icon of the system image list

// Only the first character of the path is used, so "C:" and "C:\Data" both test the root "C:\".
// RAM disks count as fixed; a drive of another type makes FillRoot add FTS_SLOW.
bool IsFixedDrive(const char *path)
{
    char root[4] = {path[0], ':', '\\', 0};
    UINT type = GetDriveTypeA(root);
    return type == DRIVE_FIXED || type == DRIVE_RAMDISK;
}

// Drives by letter first, everything else after them.
int CALLBACK CompareRootItems(HWND, HTREEITEM, const char *siblingText, const char *newText, LPARAM, LPARAM)
{
    // Testing the first character keeps an empty text from being read past its end. A negative
    // result puts the new text before the sibling: new "D:" against sibling "Network" gives -1,
    // the reverse gives 1, and two drives fall through to the name comparison.
    bool newDrive = newText[0] && newText[1] == ':', siblingDrive = siblingText[0] && siblingText[1] == ':';
    if (newDrive != siblingDrive)
        return newDrive ? -1 : 1;
    return lstrcmpiA(newText, siblingText);
}

// The data of the network neighbourhood's item: its path.
const char kNetworkRootPath[] = "\\\\";

// SHGFI_USEFILEATTRIBUTES makes the shell answer from the attribute alone, so no folder called
// "folder" has to exist and no disk is touched. On failure the result is index 0, which is still
// used as an icon.
int FolderIconIndex()
{
    SHFILEINFOA info = {};
    if (!SHGetFileInfoA("folder", FILE_ATTRIBUTE_DIRECTORY, &info, sizeof info,
                        SHGFI_USEFILEATTRIBUTES | SHGFI_SYSICONINDEX | SHGFI_SMALLICON))
        return 0;
    return info.iIcon;
}

const char *NameOf(const CFolderList &list, int index)
{
    int length = 0;
    return list.GetName(index, &length);
}

bool IsDotDot(const char *name)
{
    return name[0] == '.' && name[1] == '.' && name[2] == 0;
}

} // namespace

DWORD WINAPI CFolderTreeCtrl::WorkerThread(void *self)
{
    static_cast<CFolderTreeCtrl *>(self)->WorkerLoop();
    return 0;
}

void CFolderTreeCtrl::WorkerLoop()
{
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    FillRoot();
    FolderTreeRequest request;
    // Each pass waits once and serves at most one request, so wakeUp must be signalled for every
    // waiting request. The wait has no timeout, so a stop also needs wakeUp signalled after
    // stopWorker is set; the flag is tested again right after the wait for that reason.
    while (!stopWorker) {
        WaitForSingleObject(wakeUp, INFINITE);
        if (stopWorker)
            break;
        if (!TakeRequest(&request))
            continue;
        ServeRequest(request);
        FinishRequest();
    }
    // Done while COM is still initialised on this thread.
    list.SetPath(nullptr, 0, nullptr, nullptr);
    // Only a successful CoInitializeEx, S_FALSE included, may be balanced by CoUninitialize.
    if (SUCCEEDED(com))
        CoUninitialize();
    // Stays the last step, after the worker's final use of the list and of COM.
    workerRunning = 0;
}

// The first waiting request into *request (cancelled ones are dropped);
// false when there is none.
bool CFolderTreeCtrl::TakeRequest(FolderTreeRequest *request)
{
    EnterCriticalSection(&lock);
    bool found = false;
    while (!found && requests.GetCount() > 0) {
        requests.GetUserData(0, request);
        // A live request is left at index 0 while it is served; FinishRequest removes it. Code
        // that changes the queue meanwhile must keep it there, or the wrong entry is dropped.
        if (request->kind) {
            servingKind = request->kind;
            found = true;
        } else {
            // A cancelled request gives back its share of pendingExpands here, since it never
            // reaches FinishRequest.
            if (request->counted)
                --pendingExpands;
            requests.RemoveAt(0);
        }
    }
    LeaveCriticalSection(&lock);
    return found;
}

// Runs after every ServeRequest, including those that returned early, so a failed read can't block
// the queue or leave pendingExpands too high.
void CFolderTreeCtrl::FinishRequest()
{
    EnterCriticalSection(&lock);
    servingKind = 0;
    FolderTreeRequest done;
    if (requests.GetCount() > 0 && requests.GetUserData(0, &done)) {
        if (done.counted)
            --pendingExpands;
        requests.RemoveAt(0);
    }
    bool idle = requests.GetCount() == 0;
    LeaveCriticalSection(&lock);
    if (idle && !stopWorker)
        PostMessage(WM_COMMAND, FT_CMD_IDLE, 0);
}

void CFolderTreeCtrl::FillRoot()
{
    // The read runs before the lock is taken, so a slow enumeration doesn't hold up other users of
    // the lock.
    if (list.Read(":", FL_FOLDERS_ONLY | listNetwork, nullptr, nullptr) < 0)
        return;
    EnterCriticalSection(&lock);
    for (int i = 0; i < list.GetCount() && !stopWorker; ++i) {
        FolderListEntry *entry = list.GetEntry(i);
        const char *name = NameOf(list, i);
        int icon = list.GetIconIndex(entry, kIconFlags);
        HTREEITEM existing = FindChild(TVI_ROOT, name, static_cast<int>(strlen(name)), true);
        // A root item that is already there only gets its icons refreshed; its state and children
        // stay, so filling again adds no duplicates.
        if (existing) {
            SetItemExDirect(existing, 0, TVIF_IMAGE | TVIF_SELECTEDIMAGE, nullptr, icon, icon, 0, 0, 0);
            continue;
        }
        bool network = (entry->mode & FLM_NETWORK) != 0;
        UINT state = network ? FTS_NETWORK | FTS_SLOW : IsFixedDrive(name) ? FTS_DRIVE : FTS_DRIVE | FTS_SLOW;
        LPARAM data = network ? reinterpret_cast<LPARAM>(kNetworkRootPath) : 0;
        HTREEITEM item = InsertItemSortedByExDirect(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE |
                                                        TVIF_CHILDREN | TVIF_PARAM,
                                                    name, icon, icon, state, 0xFFFF0000, data, CompareRootItems,
                                                    TVI_ROOT, 0);
        // Root items haven't been read yet, so each is shown as expandable until a request finds
        // otherwise.
        if (item)
            SetChildIndicator(item, 1, true);
        if (item && network)
            networkRoot = item;
    }
    LeaveCriticalSection(&lock);
}

void CFolderTreeCtrl::ServeRequest(const FolderTreeRequest &request)
{
    auto item = reinterpret_cast<HTREEITEM>(static_cast<UINT_PTR>(request.item));
    char path[FT_PATH_SIZE];
    UINT state = 0;
    int length = GetItemPath(item, path, sizeof path - 1, 0, &state);
    if (length <= 0 || stopWorker)
        return;
    // A bare "C:" means the current directory of that drive, so it becomes "C:\". The size passed
    // to GetItemPath is one short of the buffer.
    if (length == 2 && path[1] == ':') {
        path[2] = '\\';
        path[3] = 0;
    }
    list.RemoveAll();
    bool probe = (request.kind & FTR_REQUEST_BITS) == FTR_PROBE;
    unsigned flags = FL_FOLDERS_ONLY;
    // A network level is read in full even for a probe, so its result goes to ReadChildren and
    // never to UpdateProbed.
    if (state & FTS_NETWORK)
        flags |= FL_NETWORK | FL_SORTED;
    else if (probe)
        flags |= FL_FIRST_ONLY;
    list.Read(path, flags, nullptr, nullptr);
    if (list.finishState == FL_END_ABORTED || stopWorker)
        return;
    // An unreadable folder keeps its items as they are.
    if (list.GetCount() == 0 && list.ReadError() != 0)
        return;
    // A probe that stopped at its first entry, or ended with some entries, needs only the
    // indicator. A probe that found nothing goes to ReadChildren, which deletes old children and
    // marks the item as listed.
    if (probe && list.finishState == FL_END_FIRST)
        UpdateProbed(item, state);
    else if (probe && list.GetCount() > 0 && !(state & FTS_NETWORK))
        UpdateProbed(item, state);
    else
        ReadChildren(item);
}

// A probe's answer: sub-folders exist, or the item is listed with none.
void CFolderTreeCtrl::UpdateProbed(HTREEITEM item, UINT itemState)
{
    bool any = false;
    for (int i = 0; i < list.GetCount() && !any; ++i)
        any = !IsDotDot(NameOf(list, i));
    if (any) {
        // A listed or expanded item already shows its real children, so a positive probe leaves it
        // alone.
        if (!(itemState & (FTS_LISTED | TVIS_EXPANDED))) {
            SetStateBits(item, FTS_HASCHILDREN, FTS_HASCHILDREN, true);
            SetChildIndicator(item, 1, true);
        }
        return;
    }
    if (Relative(item, TVGN_CHILD, true))
        Direct(TVM_DELETEITEM, TL_DELETE_CHILDREN_DEFERRED, reinterpret_cast<LPARAM>(item));
    SetStateBits(item, FTS_LISTED, FTS_LISTED, true);
    SetChildIndicator(item, 0, true);
}

// Merges the list's folders into the item's children: both are in natural
// order, so one pass finds the existing children and the places of the new
// ones; children that were not met are deleted.
void CFolderTreeCtrl::ReadChildren(HTREEITEM item)
{
    std::vector<int> order;
    order.reserve(static_cast<size_t>(list.GetCount()));
    for (int i = 0; i < list.GetCount(); ++i) {
        FolderListEntry *entry = list.GetEntry(i);
        if ((entry->mode & 0x10 || entry->mode & FLM_NETWORK) && !IsDotDot(NameOf(list, i)))
            order.push_back(i);
    }
    UINT parentState = ItemStateOf(item, true);
    bool networkLevel = (parentState & FTS_NETWORK) != 0;
    // The merge below compares with the same function; a different order here would make it miss
    // existing children and insert them again.
    if (!networkLevel)
        std::sort(order.begin(), order.end(), [this](int a, int b) {
            return Path_CompareNaturalNoCaseA(NameOf(list, a), NameOf(list, b)) < 0;
        });
    // Clears the marks of the last read. Matches and inserts set FTS_FOUND again, and whatever
    // lacks it at the end is deleted.
    for (HTREEITEM child = Relative(item, TVGN_CHILD, true); child; child = Relative(child, TVGN_NEXT, true))
        SetStateBits(child, 0, FTS_FOUND, true);

    // Plain folders all take the closed-folder icon of the system image
    // list, asked for once per read.
    int folderIcon = FolderIconIndex();
    bool inserted = false;
    char text[FT_PATH_SIZE];
    HTREEITEM previous = nullptr;
    HTREEITEM cursor = Relative(item, TVGN_CHILD, true);
    for (int index : order) {
        // Leaves before the deletion and before FTS_LISTED is set, so children not yet reached
        // aren't taken for removed ones.
        if (stopWorker)
            return;
        const char *name = NameOf(list, index);
        HTREEITEM match = nullptr;
        if (networkLevel) {
            // Network results aren't sorted here, so each name is searched among all children and
            // new ones are appended.
            match = FindChild(item, name, static_cast<int>(strlen(name)), true);
        } else {
            // Children that sort before the name stay where they are.
            int compare = 1;
            // With children a, c and results a, b, c: a matches and the cursor moves to c; b sorts
            // before c, so it is inserted after a; then c matches. The initial compare of 1 keeps
            // an unreadable text from counting as a match.
            while (cursor && ItemText(cursor, text, sizeof text, nullptr, true) >= 0 &&
                   (compare = Path_CompareNaturalNoCaseA(text, name)) < 0) {
                previous = cursor;
                cursor = Relative(cursor, TVGN_NEXT, true);
            }
            if (cursor && compare == 0) {
                match = previous = cursor;
                cursor = Relative(cursor, TVGN_NEXT, true);
            }
        }
        if (match) {
            SetStateBits(match, FTS_FOUND, FTS_FOUND, true);
            continue;
        }
        FolderListEntry *entry = list.GetEntry(index);
        int icon = (entry->mode & FLM_NETWORK) ? list.GetIconIndex(entry, kIconFlags) : folderIcon;
        // A new child starts as found, so the deletion pass spares it, and inherits slowness from
        // its parent.
        UINT state = FTS_FOUND | (parentState & FTS_SLOW);
        // A network entry that is no link is itself a network level and will be read as one.
        if ((entry->mode & FLM_NETWORK) && !(entry->mode & FLM_LINK))
            state |= FTS_NETWORK | FTS_SLOW;
        HTREEITEM after = networkLevel ? TVI_LAST : previous ? previous : TVI_FIRST;
        // One record with the child indicator, so that the rows are rebuilt
        // once for a run of inserts.
        TVINSERTSTRUCTA insert = {};
        insert.hParent = item;
        insert.hInsertAfter = after;
        insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE | TVIF_CHILDREN | TLIF_DEFERRED;
        insert.item.pszText = const_cast<char *>(name);
        insert.item.iImage = insert.item.iSelectedImage = icon;
        insert.item.state = state;
        insert.item.stateMask = 0xFFFF0000;
        insert.item.cChildren = 1;
        HTREEITEM child = reinterpret_cast<HTREEITEM>(Direct(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
        if (!child)
            continue;
        // The next new name goes behind this child; the cursor stays, as its item sorts later.
        if (!networkLevel)
            previous = child;
        inserted = true;
    }
    // Children not met by this read were removed outside.
    for (HTREEITEM child = Relative(item, TVGN_CHILD, true); child;) {
        // Fetched first, because the child may be deleted.
        HTREEITEM next = Relative(child, TVGN_NEXT, true);
        if (!(ItemStateOf(child, true) & FTS_FOUND))
            Direct(TVM_DELETEITEM, TL_DELETE_DEFERRED, reinterpret_cast<LPARAM>(child));
        child = next;
    }
    SetStateBits(item, FTS_LISTED, FTS_LISTED, true);
    if (order.empty())
        SetChildIndicator(item, 0, true);
    if (inserted) {
        EnterCriticalSection(&lock);
        // The request being served is still in the queue, so a count of 1 means nothing else
        // waits.
        bool idle = requests.GetCount() <= 1;
        LeaveCriticalSection(&lock);
        if (idle && !stopWorker)
            PostMessage(WM_COMMAND, FT_CMD_IDLE, 0);
    }
}
