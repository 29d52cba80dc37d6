// CPathDlg: the worker that lists the drives and the folders, and the
// window thread's side of it.  The worker fills the string lists `drives`
// and `entries` under the dialog's lock and reports by posted messages; all
// list-box and combo-box rows are added by the window thread, which draws
// them from the string lists by index.
#include "Controls/PathDialog/PathDlg.h"

#include "Controls/Shell/NetworkPath.h"
#include "TextLib/StrCompare.h"
#include "WinKit/FileIconCache.h"

#include <shellapi.h>

#include <cstring>

namespace {

// How long the worker waits for a request per turn; a release that finds
// the semaphore signalled already is picked up at the latest then.
constexpr DWORD kWorkerWaitMs = 5000;
// The stop's waits per step: the worker idle or busy.
constexpr DWORD kStopIdleMs = 20;
constexpr DWORD kStopBusyMs = 100;
// Indent steps of the directory list, in pixels.
constexpr int kIndentStep = 5;
const char kNetworkEntry[] = "Netzwerkumgebung";

constexpr UINT kIconSmallByAttributes = SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES;
constexpr UINT kIconSmallOpen = SHGFI_SMALLICON | SHGFI_OPENICON;

bool StartsNetwork(const char *text)
{
    return IsPathSeparator(text[0]) && IsPathSeparator(text[1]);
}

// The component after `position` (separators skipped): false when none is left.
bool NextComponent(const char *text, int position, int &start, int &end)
{
    start = position;
    while (IsPathSeparator(text[start]))
        start++;
    end = start;
    while (text[end] && !IsPathSeparator(text[end]))
        end++;
    return end > start;
}

bool StartsWithNoCase(const char *text, const char *prefix, int length)
{
    return _strnicmp(text, prefix, length) == 0;
}

class CLockScope {
public:
    explicit CLockScope(CRITICAL_SECTION &section) : lock(section) { EnterCriticalSection(&lock); }
    ~CLockScope() { LeaveCriticalSection(&lock); }
    CLockScope(const CLockScope &) = delete;
    CLockScope &operator=(const CLockScope &) = delete;

private:
    CRITICAL_SECTION &lock;
};

} // namespace

bool CPathDlg::StartWorker()
{
    {
        CLockScope scope(lock);
        // The worker matches the drives against the start path.
        lstrcpynA(request, path, sizeof request);
    }
    stopRequested = 0;
    requestPending = 0;
    workerList.abortRead = 0;
    workerRunning = 1;
    workerThread = CreateThread(nullptr, 0, WorkerThread, this, 0, nullptr);
    if (!workerThread) {
        workerRunning = 0;
        return false;
    }
    return true;
}

DWORD WINAPI CPathDlg::WorkerThread(void *self)
{
    CPathDlg *dialog = static_cast<CPathDlg *>(self);
    // Network levels are shell folders, which need an apartment.
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    dialog->WorkerLoop(dialog->workerList);
    dialog->workerList.SetPath(nullptr, 0, nullptr, nullptr);
    if (SUCCEEDED(com))
        CoUninitialize();
    dialog->workerRunning = 0;
    return 0;
}

void CPathDlg::WorkerLoop(CFolderList &list)
{
    ReadDrives(list);
    workerIdle = 1;
    WaitForSingleObject(requestSemaphore, kWorkerWaitMs);
    while (!stopRequested) {
        if (requestPending)
            ServeRequest(list);
        workerIdle = 1;
        WaitForSingleObject(requestSemaphore, kWorkerWaitMs);
    }
}

void CPathDlg::ReadDrives(CFolderList &list)
{
    const unsigned readFlags = FL_FOLDERS_ONLY | (noNetwork ? 0 : FL_NETWORK);
    list.abortRead = 0;
    int count = list.Read(":", readFlags);
    for (int i = 0; i < count && !stopRequested; i++) {
        FolderListEntry *entry = list.GetEntry(i);
        PathDlgDrive drive;
        drive.kind = (entry->mode & FLM_NETWORK) ? PATHDLG_DRIVE_NETWORK : PATHDLG_DRIVE;
        drive.icon = list.GetIconIndex(entry, kIconSmallByAttributes);
        CString text(FolderList_EntryName(entry));
        if (drive.kind == PATHDLG_DRIVE_NETWORK)
            networkIcon = drive.icon;
        else
            text += '\\';
        CLockScope scope(lock);
        driveLastPath->Insert("");
        const char *name = FolderList_EntryName(entry);
        if (StartsWithNoCase(request, name, int(strlen(name))))
            driveIndex = drives->GetCount();
        drives->Insert(text, -1, &drive);
    }
    if (startKind == PATHDLG_KIND_NETWORK_ROOT) {
        PathDlgDrive share = {systemDriveIcon, PATHDLG_DRIVE_SHARE};
        CLockScope scope(lock);
        driveLastPath->Insert("");
        driveIndex = drives->GetCount();
        drives->Insert(shareRoot, -1, &share);
    }
    ::PostMessageA(m_hWnd, WM_COMMAND, PATHDLG_CMD_DRIVES_READY, 0);
}

void CPathDlg::PostToList(UINT message, WPARAM wParam, LPARAM lParam)
{
    ::PostMessageA(dirList, message, wParam, lParam);
}

void CPathDlg::AppendEntry(const char *text, int length, int icon, int indent, int networkLevel, bool current)
{
    PathDlgEntry entry = {icon, indent, networkLevel, 0};
    CLockScope scope(lock);
    int index = entries->InsertN(length, text, -1, &entry);
    if (current)
        currentIndex = index;
}

void CPathDlg::ServeRequest(CFolderList &list)
{
    char served[PATHDLG_PATH_SIZE];
    const char *driveText = nullptr;
    {
        CLockScope scope(lock);
        requestPending = 0;
        workerIdle = 0;
        entries->RemoveAll();
        currentIndex = -1;
        memcpy(served, request, sizeof served);
        if (networkDriveText) {
            int length = int(strlen(networkDriveText));
            if (length < 2 || !StartsWithNoCase(served, networkDriveText, length - 1))
                networkDriveText = nullptr;
        }
        driveText = networkDriveText;
    }
    PostToList(LB_RESETCONTENT, 0, 0);
    PostToList(LB_SETCURSEL, WPARAM(-1), 0);
    PostToList(LB_SETCARETINDEX, WPARAM(-1), TRUE);
    list.abortRead = 0;
    if (stopRequested)
        return;

    int indent = 0;
    int position = 0;
    bool networkLevel = false;
    if (!driveText && !noNetwork && StartsNetwork(served)) {
        position = ListNetworkComponents(list, served, indent);
        networkLevel = position < 0;
        if (networkLevel)
            position = int(strlen(served));
    }
    // The remaining components, each the current entry in its turn.
    if (driveText) {
        int length = int(strlen(driveText)) - 1;
        indent += kIndentStep;
        AppendEntry(driveText, length, systemDriveIcon, indent, 0, true);
        position = length;
    }
    int start, end;
    while (!stopRequested && NextComponent(served, position, start, end)) {
        bool first = entries->GetCount() == 0;
        // The first entry takes its separator along ("C:\").
        int stop = first && IsPathSeparator(served[end]) ? end + 1 : end;
        CString text(served + (first ? 0 : start), stop - (first ? 0 : start));
        // A drive root shows the drive's icon, every other level an open folder.
        int icon = first ? Shell_GetFileIconIndex(text, kIconSmallOpen) : -1;
        indent += kIndentStep;
        AppendEntry(text, text.GetLength(), icon >= 0 ? icon : openFolderIcon, indent, 0, true);
        position = end;
    }

    // The sub-folders.
    if (!stopRequested) {
        const unsigned readFlags = FL_FOLDERS_ONLY | (noNetwork ? 0 : FL_NETWORK);
        int count = list.Read(served, readFlags);
        if (!networkLevel && count > 0)
            list.Sort(FLS_NAME, 0);
        indent += kIndentStep;
        for (int i = 0; i < count && !stopRequested; i++) {
            FolderListEntry *entry = list.GetEntry(i);
            int icon = list.GetIconIndex(entry, kIconSmallByAttributes);
            const char *name = FolderList_EntryName(entry);
            AppendEntry(name, int(strlen(name)), icon >= 0 ? icon : closedFolderIcon, indent,
                        (entry->mode & FLM_NETWORK) ? 1 : 0, false);
        }
    }
    ::PostMessageA(m_hWnd, WM_COMMAND, PATHDLG_CMD_LIST_READY, 0);
}

// The levels of a "\\" path through the network neighbourhood, one entry
// each, until a component is a file-system folder: from there on `served`
// becomes the resolved path.  Returns the position in `served` where the
// ordinary components start, or -1 when the whole path is a network level.
int CPathDlg::ListNetworkComponents(CFolderList &list, char *served, int &indent)
{
    indent = kIndentStep;
    AppendEntry(kNetworkEntry, int(strlen(kNetworkEntry)), networkIcon, indent, 1, true);
    int icon = networkIcon;
    int position = 2;
    int start, end;
    while (!stopRequested && NextComponent(served, position, start, end)) {
        CString prefix(served, start);
        if (prefix.GetLength() >= 3 && !IsPathSeparator(prefix[prefix.GetLength() - 1]))
            prefix += '\\';
        CString name(served + start, end - start);
        list.abortRead = 0;
        int count = list.Read(prefix, FL_FOLDERS_ONLY | FL_NETWORK, name);
        FolderListEntry *found = count == 1 ? list.GetEntry(0) : nullptr;
        if (found)
            icon = list.GetIconIndex(found, kIconSmallOpen);
        if (icon == -1)
            icon = openFolderIcon;
        indent += kIndentStep;
        if (count > 0 && (list.GetEntry(0)->mode & FLM_NETWORK)) {
            AppendEntry(name, name.GetLength(), icon, indent, 1, true);
            position = end;
            continue;
        }
        // A file-system folder: its real directory and the rest of the path
        // become the request.
        AppendEntry(name, name.GetLength(), icon, indent, 0, true);
        int dirLength = 0;
        const char *dir = list.GetDirText(count > 0 ? list.GetEntry(0) : nullptr, 0, &dirLength);
        CString real(dir, dirLength);
        real += served + start;
        if (real.GetLength() >= PATHDLG_PATH_SIZE)
            return end;
        {
            CLockScope scope(lock);
            resolvedNetworkPath = real;
        }
        memcpy(served, static_cast<const char *>(real), real.GetLength() + 1);
        return dirLength + (end - start);
    }
    return -1;
}

// --- the window thread's side ---

void CPathDlg::RequestList()
{
    if (path.GetLength() >= PATHDLG_PATH_SIZE) {
        // Listing a cut path would show another folder: show none.
        {
            CLockScope scope(lock);
            entries->RemoveAll();
            currentIndex = -1;
        }
        ::SendMessageA(dirList, LB_RESETCONTENT, 0, 0);
        MessageBeep(MB_ICONSTOP);
        return;
    }
    {
        CLockScope scope(lock);
        memcpy(request, static_cast<const char *>(path), path.GetLength() + 1);
    }
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    requestPending = 1;
    ReleaseSemaphore(requestSemaphore, 1, nullptr);
}

void CPathDlg::StopWorker()
{
    if (workerThread) {
        requestPending = 0;
        for (;;) {
            stopRequested = 1;
            workerList.abortRead = 1;
            ReleaseSemaphore(requestSemaphore, 1, nullptr);
            if (WaitForSingleObject(workerThread, workerIdle ? kStopIdleMs : kStopBusyMs) == WAIT_OBJECT_0)
                break;
        }
        CloseHandle(workerThread);
        workerThread = nullptr;
        // Reports of the ended worker would only repeat what is shown.
        DropWorkerReports();
    }
    if (m_hWnd && !::IsZoomed(m_hWnd))
        RememberRect();
}

// Removes the worker's pending reports from the dialog's queue; any other
// message stays where it is.
void CPathDlg::DropWorkerReports()
{
    MSG message;
    while (PeekMessageA(&message, m_hWnd, WM_COMMAND, WM_COMMAND, PM_NOREMOVE) && message.lParam == 0 &&
           (message.wParam == PATHDLG_CMD_DRIVES_READY || message.wParam == PATHDLG_CMD_LIST_READY))
        PeekMessageA(&message, m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE);
}

void CPathDlg::OnDrivesReady()
{
    int shown = int(::SendMessageA(driveList, CB_GETCOUNT, 0, 0));
    int count;
    {
        CLockScope scope(lock);
        count = drives->GetCount();
    }
    for (int i = shown; i < count; i++)
        ::SendMessageA(driveList, CB_ADDSTRING, 0, i);
    int index = SelectDriveOfPath();
    if (index >= 0)
        ChangeDrive(index);
    RequestList();
}

void CPathDlg::OnListReady()
{
    refillWanted = 1;
    RefillStep();
    if (selectCurrent) {
        int current = GetCurrentIndex();
        ::SendMessageA(dirList, LB_SETCURSEL, WPARAM(current), 0);
        ::SendMessageA(dirList, LB_SETCARETINDEX, WPARAM(current), FALSE);
        selectCurrent = 0;
    }
    SelectDriveOfPath();
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    // With a newer request waiting, what is shown is not the path yet.
    if (!requestPending)
        lastListed = path;
}

// Copies the rows the worker has added into the list box.
void CPathDlg::RefillStep()
{
    if (!workerIdle && !refillWanted)
        return;
    refillWanted = 0;
    int shown = int(::SendMessageA(dirList, LB_GETCOUNT, 0, 0));
    int count;
    {
        CLockScope scope(lock);
        count = entries->GetCount();
    }
    if (shown > count) {
        ::SendMessageA(dirList, LB_RESETCONTENT, 0, 0);
        shown = 0;
    }
    for (int i = shown; i < count; i++)
        ::SendMessageA(dirList, LB_ADDSTRING, 0, i);
    // The worker is still adding: the next tick takes the rest.
    if (!workerIdle)
        refillWanted = 1;
}

int CPathDlg::SelectDriveOfPath()
{
    if (!dialogRunning)
        return -1;
    const bool network = StartsNetwork(path);
    int match = -1;
    {
        CLockScope scope(lock);
        for (int i = drives->GetCount() - 1; i >= 0 && match < 0; i--) {
            const char *text = drives->GetText(i);
            int length = drives->GetLength(i);
            if (length < 3)
                continue;
            PathDlgDrive drive;
            drives->GetUserData(i, &drive);
            if ((drive.kind == PATHDLG_DRIVE_NETWORK && network) || StartsWithNoCase(path, text, length - 1))
                match = i;
        }
    }
    if (match >= 0 && int(::SendMessageA(driveList, CB_GETCURSEL, 0, 0)) != match)
        ::SendMessageA(driveList, CB_SETCURSEL, WPARAM(match), 0);
    return match;
}

void CPathDlg::ChangeDrive(int index)
{
    CString text, lastPath;
    PathDlgDrive drive = {-1, PATHDLG_DRIVE};
    {
        // The worker sets the drive of the start path and drops a share
        // root that no longer applies: both under the lock.
        CLockScope scope(lock);
        if (index < 0 || index >= drives->GetCount())
            return;
        const char *itemText = drives->GetText(index);
        text = itemText;
        drives->GetUserData(index, &drive);
        if (drive.kind == PATHDLG_DRIVE_NETWORK) {
            if (uncMode && !networkDriveText)
                return;
            uncMode = 1;
            networkDriveText = nullptr;
            text = "\\\\";
        } else {
            if (StartsWithNoCase(path, itemText, text.GetLength()))
                return;
            uncMode = 0;
            networkDriveText = drive.kind == PATHDLG_DRIVE_SHARE ? itemText : nullptr;
        }
        if (index != driveIndex) {
            if (driveIndex >= 0 && driveIndex < driveLastPath->GetCount())
                driveLastPath->SetAt(path, driveIndex);
            driveIndex = index;
            if (index < driveLastPath->GetCount())
                lastPath = driveLastPath->GetText(index);
        }
    }
    if (!lastPath.IsEmpty()) {
        SetPathAndList(lastPath);
        return;
    }
    // "X:" leads to the current directory of that drive.
    if (drive.kind == PATHDLG_DRIVE && text.GetLength() > 2)
        text = text.Left(text.GetLength() - 1);
    SetPathAndList(text);
}
