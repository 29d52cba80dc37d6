// The folder tree's worker: serves the request queue, reads folders with the
// tree's own CFolderList and merges the results into the items through
// TreeListDirectProc with deferred updates.
#include "Controls/FolderTree/FolderTree.h"

#include "Controls/Shell/NetworkPath.h"
#include "SysLib/PathCompare.h"

#include <shellapi.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr UINT kIconFlags = 0x11; // small icon of the system image list

// The data of the network neighbourhood's item: its path.
const char kNetworkRootPath[] = "\\\\";

const char *NameOf(const CFolderList &list, int index)
{
    int length = 0;
    return list.GetName(index, &length);
}

bool IsDotDot(const char *name)
{
    return name[0] == '.' && name[1] == '.' && name[2] == 0;
}

// base (without a trailing separator) and rest (which starts with one or is
// empty) into out; the length, 0 with an empty out when it does not fit.
int JoinPath(char *out, int size, const char *base, int baseLength, const char *rest)
{
    while (baseLength > 0 && IsPathSeparator(base[baseLength - 1]))
        --baseLength;
    int restLength = static_cast<int>(strlen(rest));
    if (size <= 0)
        return 0;
    if (baseLength + restLength >= size) {
        out[0] = 0;
        return 0;
    }
    memmove(out, base, static_cast<size_t>(baseLength));
    memcpy(out + baseLength, rest, static_cast<size_t>(restLength) + 1);
    return baseLength + restLength;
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
    while (!stopWorker) {
        WaitForSingleObject(wakeUp, INFINITE);
        if (stopWorker)
            break;
        if (!TakeRequest(&request))
            continue;
        ServeRequest(request);
        FinishRequest();
    }
    list.SetPath(nullptr, 0, nullptr, nullptr);
    if (SUCCEEDED(com))
        CoUninitialize();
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
        if (request->kind) {
            servingKind = request->kind;
            found = true;
        } else {
            if (request->counted)
                --pendingExpands;
            requests.RemoveAt(0);
        }
    }
    LeaveCriticalSection(&lock);
    return found;
}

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
    if (list.Read(":", FL_FOLDERS_ONLY | listNetwork, nullptr, nullptr) < 0)
        return;
    EnterCriticalSection(&lock);
    HTREEITEM focus = VisibleFocusItem();
    for (int i = 0; i < list.GetCount() && !stopWorker; ++i) {
        FolderListEntry *entry = list.GetEntry(i);
        const char *name = NameOf(list, i);
        int icon = list.GetIconIndex(entry, kIconFlags);
        HTREEITEM existing = FindChild(TVI_ROOT, name, static_cast<int>(strlen(name)), true);
        if (existing) {
            SetItemExDirect(existing, 0, TVIF_IMAGE | TVIF_SELECTEDIMAGE, nullptr, icon, icon, 0, 0, 0);
            continue;
        }
        bool network = (entry->mode & FLM_NETWORK) != 0;
        UINT state = network ? FTS_NETWORK | FTS_SLOW : IsFixedDrive(name) ? FTS_DRIVE : FTS_DRIVE | FTS_SLOW;
        const char *data = network ? StoreNetworkPath(kNetworkRootPath, nullptr) : nullptr;
        if (network && !data)
            continue;
        HTREEITEM item = InsertItemSortedByExDirect(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE |
                                                        TVIF_CHILDREN | TVIF_PARAM,
                                                    name, icon, icon, state, 0xFFFF0000,
                                                    reinterpret_cast<LPARAM>(data), CompareRootItems, TVI_ROOT, 0);
        if (item)
            SetChildIndicator(item, 1, true);
        if (item && network) {
            networkRoot = item;
            StoreNetworkPath(kNetworkRootPath, item);
        }
    }
    LeaveCriticalSection(&lock);
    if (focus && !stopWorker)
        PostMessage(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(focus));
}

void CFolderTreeCtrl::ServeRequest(const FolderTreeRequest &request)
{
    HTREEITEM item = FolderTree_Item(request.item);
    char path[FT_PATH_SIZE];
    UINT state = 0;
    if (GetFolderPath(item, path, sizeof path, &state) <= 0 || stopWorker)
        return;
    list.RemoveAll();
    bool probe = (request.kind & FTR_REQUEST_BITS) == FTR_PROBE;
    unsigned flags = FL_FOLDERS_ONLY;
    if (state & FTS_NETWORK) {
        list.Sort(FLS_NAME, FLS_NATURAL);
        flags |= FL_NETWORK | FL_SORTED;
    } else if (probe) {
        flags |= FL_FIRST_ONLY;
    }
    list.Read(path, flags, nullptr, nullptr);
    if (list.finishState == FL_END_ABORTED || stopWorker)
        return;
    // An unreadable folder or network level keeps its items as they are.
    if (list.GetCount() == 0 && (list.ReadError() != 0 || list.NetworkUnavailable()))
        return;
    if (probe && list.finishState == FL_END_FIRST)
        UpdateProbed(item, state);
    else if (probe && list.GetCount() > 0 && !(state & FTS_NETWORK))
        UpdateProbed(item, state);
    else
        ReadChildren(item, request.kind != FTR_EXPAND);
    if (request.kind == FTR_EXPLORE)
        ExploreChildren(item);
}

// After an exploration's read: the item's unlisted network children are
// explored next, ahead of the waiting requests, while the time lasts.
void CFolderTreeCtrl::ExploreChildren(HTREEITEM item)
{
    EnterCriticalSection(&lock);
    if (GetTickCount() - exploreStart < FT_EXPLORE_BUDGET_MS) {
        int position = FrontPosition();
        for (HTREEITEM child = Relative(item, TVGN_CHILD, true); child; child = Relative(child, TVGN_NEXT, true)) {
            if ((ItemStateOf(child, true) & (FTS_NETWORK | FTS_LISTED)) == FTS_NETWORK)
                ExploreNetworkItem(child, position++);
        }
    }
    LeaveCriticalSection(&lock);
}

// Inserts a result of the list as a new child of the item.  A network link
// with a target and a folder met on a network level keep their real path
// in networkPaths, as their data; a network item without one is read
// through the namespace.
HTREEITEM CFolderTreeCtrl::InsertListedChild(HTREEITEM parent, HTREEITEM after, int index, UINT parentState,
                                             int folderIcon)
{
    FolderListEntry *entry = list.GetEntry(index);
    bool networkEntry = (entry->mode & FLM_NETWORK) != 0;
    int length = 0;
    const char *source = nullptr;
    if (networkEntry && (entry->mode & FLM_LINK))
        source = list.GetLinkTarget(entry, &length);
    else if (!networkEntry && (parentState & FTS_NETWORK))
        source = list.GetPath(index, &length, 0);
    char stored[FT_PATH_SIZE] = "";
    if (source && JoinPath(stored, sizeof stored, source, length, "") <= 0)
        source = nullptr;
    UINT state = FTS_FOUND | (parentState & FTS_SLOW);
    if (source) {
        state |= FTS_SLOW | (networkEntry ? FTS_PATHDATA : 0);
        if (IsFixedDrive(stored))
            state &= ~FTS_SLOW;
    } else if (networkEntry) {
        state |= FTS_NETWORK | FTS_SLOW;
    }
    int icon = networkEntry ? list.GetIconIndex(entry, kIconFlags) : folderIcon;
    // One record with the child indicator, so that the rows are rebuilt once
    // for a run of inserts.
    TVINSERTSTRUCTA insert = {};
    insert.hParent = parent;
    insert.hInsertAfter = after;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE | TVIF_CHILDREN | TLIF_DEFERRED;
    insert.item.pszText = const_cast<char *>(NameOf(list, index));
    insert.item.iImage = insert.item.iSelectedImage = icon;
    insert.item.state = state;
    insert.item.stateMask = 0xFFFF0000;
    insert.item.cChildren = 1;
    if (!source)
        return reinterpret_cast<HTREEITEM>(Direct(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
    EnterCriticalSection(&lock);
    const char *data = StoreNetworkPath(stored, nullptr);
    HTREEITEM child = nullptr;
    if (data) {
        insert.item.mask |= TVIF_PARAM;
        insert.item.lParam = reinterpret_cast<LPARAM>(data);
        child = reinterpret_cast<HTREEITEM>(Direct(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
    }
    if (child)
        StoreNetworkPath(stored, child);
    LeaveCriticalSection(&lock);
    return child;
}

// The focus item when it is fully in view, else null.
HTREEITEM CFolderTreeCtrl::VisibleFocusItem() const
{
    HTREEITEM focus = Relative(nullptr, TLGN_FOCUS, true);
    LPARAM arg = reinterpret_cast<LPARAM>(focus);
    return focus && Direct(TLM_GETCELLVISIBILITY, 0, arg) == 4 ? focus : nullptr;
}

// A probe's answer: sub-folders exist, or the item is listed with none.
void CFolderTreeCtrl::UpdateProbed(HTREEITEM item, UINT itemState)
{
    bool any = false;
    for (int i = 0; i < list.GetCount() && !any; ++i)
        any = !IsDotDot(NameOf(list, i));
    if (any) {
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
void CFolderTreeCtrl::ReadChildren(HTREEITEM item, bool keepFocus)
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
    if (!networkLevel)
        std::sort(order.begin(), order.end(), [this](int a, int b) {
            return CompareTexts(NameOf(list, a), NameOf(list, b)) < 0;
        });
    for (HTREEITEM child = Relative(item, TVGN_CHILD, true); child; child = Relative(child, TVGN_NEXT, true))
        SetStateBits(child, 0, FTS_FOUND, true);

    // Plain folders all take the closed-folder icon of the system image
    // list, asked for once per read.
    int folderIcon = GetFolderIcon(nullptr, false, true);
    HTREEITEM focus = keepFocus ? VisibleFocusItem() : nullptr;
    bool inserted = false;
    char text[FT_PATH_SIZE];
    HTREEITEM previous = nullptr;
    HTREEITEM cursor = Relative(item, TVGN_CHILD, true);
    for (int index : order) {
        if (stopWorker)
            return;
        const char *name = NameOf(list, index);
        HTREEITEM match = nullptr;
        if (networkLevel) {
            match = FindChild(item, name, static_cast<int>(strlen(name)), true);
        } else {
            // Children that sort before the name stay where they are.
            int compare = 1;
            while (cursor && ItemText(cursor, text, sizeof text, nullptr, true) >= 0 &&
                   (compare = CompareTexts(text, name)) < 0) {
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
        HTREEITEM after = networkLevel ? TVI_LAST : previous ? previous : TVI_FIRST;
        HTREEITEM child = InsertListedChild(item, after, index, parentState, folderIcon);
        if (!child)
            continue;
        if (!networkLevel)
            previous = child;
        inserted = true;
    }
    // Folders not met by this read were removed outside.  A network level
    // lists only what the network offers to browse: servers and shares
    // reached by their paths stay.
    for (HTREEITEM child = networkLevel ? nullptr : Relative(item, TVGN_CHILD, true); child;) {
        HTREEITEM next = Relative(child, TVGN_NEXT, true);
        if (!(ItemStateOf(child, true) & FTS_FOUND))
            Direct(TVM_DELETEITEM, TL_DELETE_DEFERRED, reinterpret_cast<LPARAM>(child));
        child = next;
    }
    SetStateBits(item, FTS_LISTED, FTS_LISTED, true);
    if (order.empty() && (!networkLevel || !Relative(item, TVGN_CHILD, true)))
        SetChildIndicator(item, 0, true);
    // Posted after the rows are rebuilt on the window's thread.
    if (focus && !stopWorker)
        PostMessage(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(focus));
    if (inserted) {
        EnterCriticalSection(&lock);
        bool idle = requests.GetCount() <= 1;
        LeaveCriticalSection(&lock);
        if (idle && !stopWorker)
            PostMessage(WM_COMMAND, FT_CMD_IDLE, 0);
    }
}

int CFolderTreeCtrl::ExpandNetworkPath(const char *path, int size, char *out, int *kind)
{
    *kind = FTK_PLAIN;
    if (IsPathSeparator(path[0]) && IsPathSeparator(path[1])) {
        *kind = FTK_NETWORK;
        // Each level above a component is read with the component as its
        // pattern, until a component is no network item.
        CFolderList reader;
        char level[FT_PATH_SIZE], pattern[FT_PATH_SIZE];
        int position = 2;
        while (path[position] && position < FT_PATH_SIZE) {
            int componentLength = static_cast<int>(strcspn(path + position, "\\/"));
            if (componentLength >= FT_PATH_SIZE)
                break;
            lstrcpynA(level, path, position + 1);
            lstrcpynA(pattern, path + position, componentLength + 1);
            if (reader.Read(level, FL_FOLDERS_ONLY | listNetwork, pattern, nullptr) <= 0)
                break;
            FolderListEntry *entry = reader.GetEntry(0);
            const char *rest = path + position + componentLength;
            int baseLength = 0;
            if (!(entry->mode & FLM_NETWORK))
                return JoinPath(out, size, reader.GetPath(0, &baseLength, 0), baseLength, rest);
            const char *target = (entry->mode & FLM_LINK) ? reader.GetLinkTarget(entry, &baseLength) : nullptr;
            if (target) {
                *kind = FTK_LINK;
                return JoinPath(out, size, target, baseLength, rest);
            }
            position += componentLength;
            while (IsPathSeparator(path[position]))
                ++position;
        }
    }
    return JoinPath(out, size, path, 0, path);
}
