// The path bar's worker thread: reads the drop-down lists of the sections
// with a CFolderList while the window thread goes on, and the lock all bars
// and workers share.
#include "Controls/PathBar/PathBar.h"
#include "Controls/PathBar/PathBarMetrics.h"

#include "WinKit/FileIconCache.h"

#include <objbase.h>
#include <string.h>

namespace {

// Counts threads, not records: StartWorker adds one before the thread exists, and the thread takes
// it off as its last step.
std::atomic<int> runningWorkers{0};

// The one critical section of all path bars.  It is never deleted: a worker
// told to stop may still be between two steps when the process ends.
CRITICAL_SECTION &SharedSection()
{
    // The initialiser of a local static runs once even if two threads arrive together, so neither
    // can enter the section before it is initialised.
    static CRITICAL_SECTION *section = [] {
        static CRITICAL_SECTION storage;
        InitializeCriticalSection(&storage);
        return &storage;
    }();
    return *section;
}

constexpr int DROP_MIN_WIDTH = 90;
constexpr int DROP_MAX_WIDTH = 280;
constexpr int DROP_MAX_HEIGHT = 450;

} // namespace

int CPathBarLock::Lock()
{
    EnterCriticalSection(&SharedSection());
    return 1;
}

int CPathBarLock::Unlock()
{
    LeaveCriticalSection(&SharedSection());
    return 1;
}

// StopWorker and the end of PathBar_ThreadProc each give up one reference. The later one deletes
// the record, so neither may touch it after this call.
void CPathBarWorker::Release()
{
    if (--refs == 0)
        delete this;
}

int PathBar_RunningWorkers() { return runningWorkers.load(); }

// Sizes a section's drop-down for its entries (under the lock).
void PathBar_SizeDrop(const CStringChain &list, short &width, short &height, unsigned char &scroll)
{
    int widest = 0;
    for (int i = 0; i < list.GetCount(); i++) {
        PathBarEntry entry;
        list.GetUserData(i, &entry);
        if (entry.width > widest)
            widest = entry.width;
    }
    // Clamps the text width before the margin is added: 40 becomes 90 and 500 becomes 280, so the
    // finished width can exceed DROP_MAX_WIDTH.
    widest = widest < DROP_MIN_WIDTH ? DROP_MIN_WIDTH : widest > DROP_MAX_WIDTH ? DROP_MAX_WIDTH : widest;
    widest += PathBar_Metrics.listTextMargin;
    // The fallback also keeps the remainder taken below from dividing by zero.
    int row = PathBar_Metrics.listRowHeight > 0 ? PathBar_Metrics.listRowHeight : 18;
    int rows = list.GetCount() * row;
    scroll = 0;
    if (rows <= DROP_MAX_HEIGHT) {
        height = short(rows + 3);
    } else {
        // Cuts the height to whole rows: with rows of 16, 450 % 16 is 2, which gives 448 + 3 =
        // 451.
        height = short(DROP_MAX_HEIGHT - DROP_MAX_HEIGHT % row + 3);
        scroll = (unsigned char)GetSystemMetrics(SM_CXVSCROLL);
        widest += scroll;
    }
    width = short(widest);
}

// Copies the worker's results into the section's list (under the lock).
static void FillSectionList(CStringChain &target, CFolderList &list, const char *nextName,
                            int nextLength)
{
    target.RemoveAll();
    for (int i = 0; i < list.GetCount(); i++) {
        FolderListEntry *result = list.GetEntry(i);
        int length = 0;
        const char *name = list.GetName(i, &length);
        int width = PathBar_TextWidth(name, length);
        PathBarEntry entry = {list.GetIconIndex(result, SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES),
                              short(width > DROP_MAX_WIDTH ? DROP_MAX_WIDTH : width),
                              short((result->mode & FLM_NETWORK) ? PBK_NETWORK : PBK_FOLDER)};
        target.InsertN(length, name, -1, &entry);
    }
    if (target.GetCount() == 0 && nextName) {
        // A folder that cannot be listed still leads on along the path.
        int width = PathBar_TextWidth(nextName, nextLength);
        PathBarEntry entry = {PathBar_Metrics.folderIcon, short(width > DROP_MAX_WIDTH ? DROP_MAX_WIDTH : width),
                              short(PBK_NEXT_SECTION)};
        // Inserted by length because nextName points into the middle of the bar's path, where the
        // name has no terminator of its own.
        target.InsertN(nextLength, nextName, -1, &entry);
    }
}

// Posts to the bar's window while a bar is attached (under the lock), so
// that nothing reaches a window after its bar let the worker go.
static void PostToBar(CPathBarWorker *record, WPARAM code, LPARAM value)
{
    // Posted, not sent: the caller holds the lock, and a window thread waiting for that lock could
    // not answer a sent message.
    if (record->bar && record->window)
        ::PostMessageA(record->window, WM_PATHBAR_LISTREADY, code, value);
}

// Each round takes one request under the lock, reads the folder without it, then locks again to
// hand the result over. The bar may have moved to another path or let go in between, so its state
// is checked afresh after the read.
DWORD WINAPI PathBar_ThreadProc(void *parameter)
{
    CPathBarWorker *record = static_cast<CPathBarWorker *>(parameter);
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    char folder[PB_PATH_SIZE + 4];
    for (;;) {
        // The result is ignored: after a release or one second the record is looked at anyway, so
        // a wake-up only shortens the wait.
        WaitForSingleObject(record->semaphore, 1000);
        CPathBarLock::Lock();
        if (record->request == -1 || !record->bar) {
            record->state = PBW_ENDED;
            PostToBar(record, PBL_ENDED, 0);
            CPathBarLock::Unlock();
            break;
        }
        // Repeated in each round until OnListReadyMsg has moved the state on to PBW_ATTACHED.
        if (record->state == PBW_STARTED)
            PostToBar(record, PBL_STARTED, reinterpret_cast<LPARAM>(record));
        int request = record->request;
        record->request = 0;
        CPathBarCombo &bar = *record->bar;
        // The high byte is the section plus one, the low 24 bits are the path serial: 0x03000005
        // is section 2 of serial 5. Section 0 therefore still gives a non-zero request, and zero
        // can mean none.
        int section = (request >> 24) - 1;
        if (!request || (request & 0xFFFFFF) != (bar.pathSerial & 0xFFFFFF) || section < 0 ||
            section > bar.sectionCount) {
            CPathBarLock::Unlock();
            continue;
        }
        // This list was already read for the same path. The report goes out all the same, because
        // ListReady needs it to ask for the next section.
        if (bar.sectionTag[section] == request) {
            if (section == 0 && bar.driveMask != Drive_GetLogicalMask())
                bar.UpdateDrives(Drive_GetLogicalMask());
            PostToBar(record, PBL_READY, request);
            CPathBarLock::Unlock();
            continue;
        }
        if (section == 0) {
            strcpy(folder, ":");
        } else {
            // Section n lists the folder made of the first n components. If the second component
            // of "C:\Data\Sub" starts at 3 and is 4 long, section 2 ends at 7 and reads
            // "C:\Data\*".
            int end = bar.sectionStart[section - 1] + bar.sectionLength[section - 1];
            memcpy(folder, bar.path, end);
            strcpy(folder + end, "\\*");
        }
        unsigned flags = FL_FOLDERS_ONLY | FL_ALL_DIRS | (bar.noNetwork ? 0 : FL_NETWORK);
        record->serving = request;
        // Cleared under the lock that RequestList and StopWorker hold when they set it, so an
        // abort seen after the read was meant for this read.
        record->list.abortRead = 0;
        CPathBarLock::Unlock();

        record->list.Read(folder, flags);
        record->list.Sort(FLS_NAME, 0);

        CPathBarLock::Lock();
        // An aborted read may be incomplete, so its result is dropped; a newer request is waiting
        // in the record by then.
        if (record->request != -1 && record->bar && record->list.abortRead == 0 &&
            (request & 0xFFFFFF) == (record->bar->pathSerial & 0xFFFFFF)) {
            CPathBarCombo &owner = *record->bar;
            const char *nextName = nullptr;
            int nextLength = 0;
            if (!owner.existingOnly && section < owner.sectionCount) {
                nextName = owner.path + owner.sectionStart[section];
                nextLength = owner.sectionLength[section];
            }
            FillSectionList(owner.sectionLists[section], record->list, nextName, nextLength);
            PathBar_SizeDrop(owner.sectionLists[section], owner.dropWidth[section], owner.dropHeight[section],
                             owner.dropScroll[section]);
            // Set once the list is filled: from here on the same request is answered without
            // another read.
            owner.sectionTag[section] = request;
            record->lastDone = request;
            PostToBar(record, PBL_READY, request);
        }
        record->serving = 0;
        CPathBarLock::Unlock();
    }
    record->list.SetPath(nullptr, 0, nullptr, nullptr);
    if (SUCCEEDED(com))
        CoUninitialize();
    record->Release();
    // The record may be gone after Release, so the count lives outside it.
    --runningWorkers;
    return 0;
}

int CPathBarCombo::StartWorker()
{
    CPathBarWorker *record = new CPathBarWorker;
    record->bar = this;
    record->window = m_hWnd;
    record->semaphore = CreateSemaphoreA(nullptr, 1, 1, nullptr);
    if (!record->semaphore) {
        delete record;
        return 0;
    }
    // Counted before the thread starts, or a thread that ends quickly could take the count below
    // zero.
    ++runningWorkers;
    HANDLE thread = CreateThread(nullptr, 0, PathBar_ThreadProc, record, 0, nullptr);
    if (!thread) {
        --runningWorkers;
        CloseHandle(record->semaphore);
        delete record;
        return 0;
    }
    // Closing the handle does not end the thread; nothing here waits for it.
    CloseHandle(thread);
    worker = record;
    return 1;
}

// Tells the worker to stop and lets go of its record; the worker ends by
// itself and no longer posts to this window.
void CPathBarCombo::StopWorker()
{
    CPathBarLock::Lock();
    CPathBarWorker *record = worker;
    worker = nullptr;
    if (record) {
        record->request = -1;
        if (record->state != PBW_ENDED)
            record->state = PBW_STOPPING;
        record->bar = nullptr;
        // Breaks off a running read, so the thread notices the stop without finishing a slow
        // folder.
        record->list.abortRead = 1;
        ReleaseSemaphore(record->semaphore, 1, nullptr);
    }
    CPathBarLock::Unlock();
    if (record)
        record->Release();
}

void CPathBarCombo::RequestList(int section)
{
    CPathBarLock::Lock();
    if (worker && section >= 0 && section <= sectionCount) {
        int request = RequestOf(section);
        // A read already under way for this request goes on. Any other is aborted, and the one
        // request field is overwritten, so the latest wish wins.
        if (worker->serving != request) {
            worker->request = request;
            worker->list.abortRead = 1;
            ReleaseSemaphore(worker->semaphore, 1, nullptr);
        }
    }
    CPathBarLock::Unlock();
}

// The worker's reports on the window thread.
LRESULT CPathBarCombo::OnListReadyMsg(WPARAM code, LPARAM value)
{
    if (code == PBL_STARTED) {
        CPathBarLock::Lock();
        // The pointer is only compared, since a late message may name a record that has been
        // released.
        bool ours = worker && reinterpret_cast<CPathBarWorker *>(value) == worker;
        if (ours && worker->state == PBW_STARTED)
            worker->state = PBW_ATTACHED;
        CPathBarLock::Unlock();
        if (ours)
            RequestList(sectionCount);
    } else if (code == PBL_READY) {
        ListReady(int(value));
    }
    return 0;
}

void CPathBarCombo::ListReady(int request)
{
    CPathBarLock::Lock();
    bool current = (request & 0xFFFFFF) == (pathSerial & 0xFFFFFF);
    int section = SectionOfRequest(request);
    CPathBarLock::Unlock();
    if (!current || section < 0 || section > sectionCount)
        return;
    // The lists are fetched from the end of the path backwards: with three sections the order is
    // 3, 2, 1, 0. Each report starts the next request.
    if (section > 0)
        RequestList(section - 1);
    if (section == sectionCount) {
        UpdateScroll();
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    }
    if (dropOpen && openSection == section && pendingTag == -2)
        ShowDropList(section);
}

// Brings list 0 (the drives) up to the drive mask (under the lock).  A
// drive goes in as the computer level lists it: "X:".
void CPathBarCombo::UpdateDrives(DWORD mask)
{
    CStringChain &drives = sectionLists[0];
    for (int letter = 0; letter < 26; letter++) {
        char root[3] = {char('A' + letter), ':', 0};
        int found = -1, insertAt = drives.GetCount();
        for (int i = drives.GetCount() - 1; i >= 0; i--) {
            const char *text = drives.GetText(i);
            bool isDrive = drives.GetLength(i) >= 2 && text[1] == ':';
            int other = isDrive ? (text[0] & ~0x20) : 0;
            if (isDrive && other == root[0])
                found = i;
            // Scanning downwards, the last match is the first entry that is no drive or has a
            // later letter. For D: in a list of C:, E: and a non-drive, insertAt goes from 3 to 2
            // to 1, just before E:.
            if (!isDrive || other > root[0])
                insertAt = i;
        }
        bool present = (mask >> letter) & 1;
        if (present && found < 0) {
            int icon = Drive_GetIconIndex(root[0], DRIVE_ICON_SMALL);
            PathBarEntry entry = {icon >= 0 ? icon : PathBar_Metrics.folderIcon, short(PathBar_TextWidth(root, 2)),
                                  short(PBK_FOLDER)};
            drives.Insert(root, insertAt, &entry);
        } else if (!present && found >= 0) {
            drives.RemoveAt(found);
        }
    }
    driveMask = mask;
    PathBar_SizeDrop(drives, dropWidth[0], dropHeight[0], dropScroll[0]);
}
