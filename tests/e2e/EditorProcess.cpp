/*
 * Runs the editor as a child process and drives it from outside, through window messages, the
 * clipboard, the screen, its files and buffers allocated in its memory. A start fills m_info,
 * which the waits, the exit checks and the readers of remote memory then use, and which the
 * destructor releases. Windows are found by polling the desktop for visible ones with the child's
 * process id. The free functions take a window handle from those waits and mostly send with a time
 * limit, so that a hung editor fails a test and does not block it. Answers to path requests come
 * back through a file-wide pointer that is set only while RequestPath runs.
 */
#include "tests/e2e/EditorProcess.h"

#include "tests/e2e/ProcessReport.h"
#include "tests/Support/ScreenPixels.h"
#include "tests/Support/TestSupport.h"

#include "Editor/resource.h"
#include "Editor/App/InstanceRequest.h"
#include "Editor/View/AnsiView.h"
#include "tests/e2e/KeyInput.h"
#include "Framework/AfxRes.h"

#include <commctrl.h>
#include <dlgs.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace qwtest {

namespace {

// The question and the answer of one EnumWindows pass: FindProcessWindow reads the first four
// fields and writes `found`, which has to be null at the start, since a pass without a match
// leaves it as it was.
struct WindowSearch {
    DWORD processId;
    bool dialog;             // a dialog (or box), else the main window
    const char *dialogTitle; // the dialog's title; null: any
    HWND except;             // a window passed over
    HWND found;
};

// Returning TRUE goes on to the next window and FALSE ends the enumeration, so the first match
// from the top of the window order wins.
BOOL CALLBACK FindProcessWindow(HWND hwnd, LPARAM param)
{
    auto *search = reinterpret_cast<WindowSearch *>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid != search->processId || hwnd == search->except || !IsWindowVisible(hwnd))
        return TRUE;
    // "#32770" is the window class the system gives dialogs and message boxes. Titles must match
    // in full, not in part.
    if (search->dialog) {
        char className[32] = {}, title[256] = {};
        GetClassNameA(hwnd, className, sizeof className);
        GetWindowTextA(hwnd, title, sizeof title);
        if (strcmp(className, "#32770") != 0 || (search->dialogTitle && strcmp(title, search->dialogTitle) != 0))
            return TRUE;
    } else if (GetWindow(hwnd, GW_OWNER)) {
        // Windows with an owner, such as popups that belong to the frame, are not taken for the
        // main window.
        return TRUE;
    }
    search->found = hwnd;
    return FALSE;
}

// Where ReceiverProc stores what arrives, since a window procedure is handed no context of its
// caller. It points at a local of RequestPath and is null outside it, so only one request can run
// at a time.
PathAnswer *g_pathAnswer;

// Window procedure of the receiver that RequestPath creates. It copies the payload at once,
// because the memory behind lpData is valid only while the message is handled.
LRESULT CALLBACK ReceiverProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COPYDATA && g_pathAnswer) {
        const auto *record = reinterpret_cast<const COPYDATASTRUCT *>(lParam);
        g_pathAnswer->received = true;
        g_pathAnswer->code = record->dwData;
        g_pathAnswer->size = record->cbData;
        const char *bytes = static_cast<const char *>(record->lpData);
        DWORD length = 0;
        // The length is bounded by cbData as well as by the first NUL: the six bytes of "a.txt"
        // with its NUL give length 5, and a payload without a NUL gives all its cbData bytes. A
        // null lpData gives an empty text.
        while (bytes && length < record->cbData && bytes[length])
            ++length;
        g_pathAnswer->text.assign(bytes ? bytes : "", length);
        return 1;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Under Wine a new process now and then dies in Wine's own start, before
// any code of the program has run, and CreateProcess fails with
// ERROR_INTERNAL_ERROR after a few hundred milliseconds (seen rarely, on
// machines whose cores were all busy).  That says nothing of the program:
// `create` runs once more, and the failed try is noted in the test's
// output.  False (with the last error set) when no try started the process.
bool CreateProcessRetried(const std::function<BOOL()> &create, const std::string &shown)
{
    if (create())
        return true;
    // Read before anything else is called, since printf may change the last error.
    const DWORD error = GetLastError();
    if (error != ERROR_INTERNAL_ERROR)
        return false;
    printf("note: CreateProcess of %s failed with error %lu (the new process ended in Wine's start); "
           "started once more\n",
           shown.c_str(), error);
    // Flushed so that the note stands in the output even if the test program ends abruptly
    // afterwards.
    fflush(stdout);
    return create() != 0;
}

// The ids of the running processes of Editor.exe.
std::vector<DWORD> EditorProcessIds()
{
    // The list covers the whole system, including editors this test did not start, so it is of use
    // only when compared with an earlier list. It is empty when no snapshot can be taken.
    std::vector<DWORD> ids;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return ids;
    PROCESSENTRY32 entry = {};
    // Process32First fails unless dwSize is set beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
        if (_stricmp(entry.szExeFile, "Editor.exe") == 0)
            ids.push_back(entry.th32ProcessID);
    CloseHandle(snapshot);
    return ids;
}

} // namespace

EditorProcess::~EditorProcess()
{
    // A null process handle means that nothing was started or adopted. Otherwise a process still
    // running is ended here, so that a test that gave up early leaves no editor behind for the
    // next one.
    if (m_info.hProcess) {
        if (WaitForSingleObject(m_info.hProcess, 0) == WAIT_TIMEOUT)
            TerminateProcess(m_info.hProcess, 255);
        CloseHandle(m_info.hProcess);
        // An adopted editor comes from OpenProcess, which yields no thread handle.
        if (m_info.hThread)
            CloseHandle(m_info.hThread);
    }
}

bool EditorProcess::Start(const std::string &arguments, const std::string &program)
{
    return StartWithFlags(arguments, program, 0);
}

bool EditorProcess::StartWithFlags(const std::string &arguments, const std::string &program, DWORD flags)
{
    // The quotes keep a program path with spaces together as the first argument. `arguments` is
    // appended as it stands, so callers quote file names themselves.
    std::string exe = program.empty() ? BinDir() + "\\Editor.exe" : program;
    std::string commandLine = "\"" + exe + "\"";
    if (!arguments.empty())
        commandLine += " " + arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    if (CreateProcessRetried([&] {
            // Each try gets a fresh copy, because CreateProcess takes a writable buffer and may
            // change it.
            std::string line = commandLine;
            return CreateProcessA(exe.c_str(), &line[0], nullptr, nullptr, FALSE, flags, nullptr, nullptr, &startup,
                                  &m_info);
        }, commandLine))
        return true;
    StartFailed("CreateProcess of " + commandLine + " failed with error " + std::to_string(GetLastError()));
    return false;
}

bool EditorProcess::StartWide(const std::wstring &arguments)
{
    const std::string exe = BinDir() + "\\Editor.exe";
    const std::wstring commandLine = L"\"" + std::wstring(exe.begin(), exe.end()) + L"\" " + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    if (CreateProcessRetried([&] {
            std::wstring line = commandLine;
            // With no application name given, the system takes the program from the quoted first
            // part of the command line.
            return CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &m_info);
        }, exe + " with wide arguments"))
        return true;
    StartFailed("CreateProcess of " + exe + " with wide arguments failed with error " +
                std::to_string(GetLastError()));
    return false;
}

// Keeps the reason for Report(), which has no process to describe after a failed start, and fails
// the running test without ending it.
void EditorProcess::StartFailed(const std::string &why)
{
    m_startFailure = why;
    ADD_FAILURE() << why;
}

long long EditorProcess::WorkDone() const
{
    // Sums whole seconds and whole megabytes: 3.5 s of processor time, a working set of 50 MB and
    // 20 MB of committed memory give 3 + 50 + 20 = 73. A query that fails adds nothing. Memory can
    // shrink, so the sum may also fall.
    long long work = 0;
    FILETIME created, exited, kernel, user;
    if (GetProcessTimes(m_info.hProcess, &created, &exited, &kernel, &user)) {
        const auto ticks = [](const FILETIME &time) {
            return (static_cast<long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
        };
        work += (ticks(kernel) + ticks(user)) / 10000000; // 100 ns ticks
    }
    PROCESS_MEMORY_COUNTERS memory = {};
    memory.cb = sizeof memory;
    if (GetProcessMemoryInfo(m_info.hProcess, &memory, sizeof memory))
        work += static_cast<long long>(memory.WorkingSetSize >> 20) + static_cast<long long>(memory.PagefileUsage >> 20);
    return work;
}

std::string EditorProcess::Report() const
{
    // An adoption that failed in OpenProcess has an id but no handle, and it is reported by its
    // reason too.
    if (!m_info.hProcess && !m_startFailure.empty())
        return "no process: " + m_startFailure + "\n";
    return ProcessReport(m_info.hProcess, m_info.dwProcessId);
}

// Both kinds of wait end here. Each poll enumerates first and looks at the process only when no
// window matched, so a match counts even if the process ends just then.
HWND EditorProcess::WaitForWindow(bool dialog, const char *title, DWORD timeoutMs, const std::string &what)
{
    WindowSearch search = {m_info.dwProcessId, dialog, title, nullptr, nullptr};
    bool ended = false;
    const DWORD start = GetTickCount();
    WaitFor([&] {
        EnumWindows(FindProcessWindow, reinterpret_cast<LPARAM>(&search));
        // A null handle counts as ended, which lets a wait after a failed start stop at its first
        // poll.
        ended = !search.found && (!m_info.hProcess || WaitForSingleObject(m_info.hProcess, 0) != WAIT_TIMEOUT);
        return search.found || ended;
    }, timeoutMs);
    // Only waits of at least kEventWaitMs fail the test. A shorter one returns null silently, so a
    // caller can use it to check that no window comes.
    if (!search.found && timeoutMs >= kEventWaitMs)
        ADD_FAILURE() << "no " << what << " of the editor came: "
                      << (ended ? "its process is not running after " : "the wait ran out after ")
                      << GetTickCount() - start << " ms\n" << Report();
    return search.found;
}

HWND EditorProcess::WaitForMainWindow(DWORD timeoutMs)
{
    return WaitForWindow(false, nullptr, timeoutMs, "main window");
}

HWND EditorProcess::WaitForDialog(const char *title, DWORD timeoutMs)
{
    return WaitForWindow(true, title, timeoutMs, title ? "dialog \"" + std::string(title) + "\"" : "dialog");
}

// Looks once, without waiting. Callers that expect a second box to appear have to poll it.
HWND EditorProcess::DialogOtherThan(HWND except, const char *title) const
{
    WindowSearch search = {m_info.dwProcessId, true, title, except, nullptr};
    EnumWindows(FindProcessWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// `exitCode` is left untouched when the time runs out, which is why callers preset it to a value
// that does not pass for success.
bool EditorProcess::WaitForExit(DWORD timeoutMs, DWORD &exitCode)
{
    if (WaitForSingleObject(m_info.hProcess, timeoutMs) != WAIT_OBJECT_0)
        return false;
    return GetExitCodeProcess(m_info.hProcess, &exitCode) != 0;
}

HWND EditorProcess::StartShown(const std::string &arguments)
{
    return Start(arguments) ? WaitForMainWindow() : nullptr;
}

HWND EditorProcess::StartInFront(const std::string &arguments)
{
    HWND frame = StartShown(arguments);
    if (!frame)
        return nullptr;
    // The result is not checked here, since the system may refuse the request: the wait below
    // decides whether the frame really came to the front. A frame without a view makes that wait
    // run out and gives null.
    SetForegroundWindow(frame);
    // The frame that became the foreground window hands the focus to its
    // view in a step of its own: a key pressed before it would go to the
    // frame, where a user's key waits for the caret to show.
    HWND view = GetDlgItem(frame, AFX_IDW_PANE_FIRST);
    return WaitFor([&] { return GetForegroundWindow() == frame && view && FocusOf(view) == view; }) ? frame : nullptr;
}

HWND EditorProcess::StartShownWithoutConsole(const std::string &arguments)
{
    return StartWithFlags(arguments, std::string(), DETACHED_PROCESS) ? WaitForMainWindow() : nullptr;
}

HWND EditorProcess::StartShownAsFromDesktop(const std::string &file)
{
    // An empty path means that there is no Linux side to start from.
    const std::string unixExe = UnixPathOf(BinDir() + "\\Editor.exe");
    bool started = false;
    if (unixExe.empty()) {
        started = StartWithFlags("\"" + file + "\"", std::string(), DETACHED_PROCESS);
    } else {
        if (file.find_first_of("'\"") != std::string::npos)
            return nullptr; // the script below quotes with neither
        // The Linux side is not handed Wine's own variables: the script
        // names the loader and the prefix of this run itself.
        char loader[MAX_PATH] = "", prefix[MAX_PATH] = "";
        const DWORD loaderLength = GetEnvironmentVariableA("WINELOADER", loader, MAX_PATH);
        const DWORD prefixLength = GetEnvironmentVariableA("WINEPREFIX", prefix, MAX_PATH);
        // GetEnvironmentVariableA returns 0 for a missing variable and the size needed when the
        // buffer is too small, so both ends are checked before the values go into the script.
        if (!loaderLength || loaderLength >= MAX_PATH || !prefixLength || prefixLength >= MAX_PATH)
            return nullptr;
        // Listed before the shell runs: an editor that started earlier than the list would count
        // as known and never be adopted.
        const std::vector<DWORD> known = EditorProcessIds();
        const std::string script = "WINEPREFIX='" + std::string(prefix) + "' exec '" + loader + "' start /unix '" +
                                   unixExe + "' '" + file + "' </dev/null >/dev/null 2>&1";
        if (StartLinuxShell(script))
            started = AdoptNewEditor(known);
        else
            StartFailed("the Linux shell that starts the editor as a desktop does did not start");
    }
    HWND frame = started ? WaitForMainWindow() : nullptr;
    // The user maximises it, as its maximise button does.
    if (frame)
        SendWithin(frame, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    return frame;
}

// The shell's child is not ours, so its id is found by comparing the running editors with `known`.
// If several are new, the last one listed is taken, so no other editor may start meanwhile.
bool EditorProcess::AdoptNewEditor(const std::vector<DWORD> &known)
{
    DWORD found = 0;
    WaitFor([&] {
        for (DWORD id : EditorProcessIds())
            if (std::find(known.begin(), known.end(), id) == known.end())
                found = id;
        return found != 0;
    });
    if (!found) {
        StartFailed("no editor process came from the desktop's start");
        return false;
    }
    // Full access, because the destructor may have to terminate the process and PaneText and
    // PaneRect allocate and read memory in it.
    m_info.hProcess = OpenProcess(PROCESS_ALL_ACCESS, FALSE, found);
    m_info.dwProcessId = found;
    if (m_info.hProcess)
        return true;
    StartFailed("OpenProcess of the editor " + std::to_string(found) + " failed with error " +
                std::to_string(GetLastError()));
    return false;
}

bool EditorProcess::ImportShippedConfiguration()
{
    // A separate object, whose destructor ends the import if it outlasts the wait. The exit code
    // is fetched but does not affect the result.
    EditorProcess import;
    DWORD exitCode = 1;
    return import.Start("-A") && import.WaitForExit(kEventWaitMs, exitCode);
}

bool EditorProcess::EndsByRequest(HWND frame)
{
    // Posted, not sent: the outcome is judged by the process's end, not by an answer to the
    // message.
    PostMessageA(frame, WM_EDITOR_REQUEST, EDITOR_REQUEST_EXIT, 0);
    DWORD exitCode = 1234;
    return WaitForExit(kEventWaitMs, exitCode) && exitCode == 0;
}

bool EditorProcess::EndsGivingUpTheChanges(HWND frame)
{
    // Posted because the question box runs while WM_CLOSE is being handled, and a sent message
    // would not return until the box was answered.
    PostMessageA(frame, WM_CLOSE, 0, 0);
    HWND question = WaitForDialog("Editor");
    if (!question || DialogTexts(question).find("Sollen die Änderungen") == std::string::npos)
        return false;
    PostMessageA(question, WM_COMMAND, IDNO, 0);
    DWORD exitCode = 1234;
    return WaitForExit(kEventWaitMs, exitCode) && exitCode == 0;
}

// The result is 0 when no answer came, which a real answer can be too; callers that must tell them
// apart pass `answered`. SMTO_NORMAL lets this thread handle messages sent to its own windows
// while it waits, which RequestPath needs.
LRESULT SendWithin(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool *answered, DWORD timeoutMs)
{
    DWORD_PTR result = 0;
    bool ok = SendMessageTimeoutA(window, message, wParam, lParam, SMTO_NORMAL, timeoutMs, &result) != 0;
    if (answered)
        *answered = ok;
    return static_cast<LRESULT>(result);
}

LRESULT SendWideWithin(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, kEventWaitMs, &result) ? result : 0;
}

std::string CopiedText(HWND frame)
{
    // The marker replaces whatever was on the clipboard, so that an old text cannot pass for a new
    // copy.
    if (!PutClipboardText("<nothing copied>"))
        return "<clipboard busy>";
    SendWithin(frame, WM_COMMAND, ID_EDIT_SELECT_ALL, 0);
    SendWithin(frame, WM_COMMAND, ID_EDIT_COPY, 0);
    return ClipboardData(CF_TEXT);
}

// `data` needs to live only until the call returns. The system carries the bytes into the editor's
// process, so `size` must cover all of them, including a final NUL where the receiver expects one.
LRESULT SendCopyData(HWND frame, ULONG_PTR code, const void *data, DWORD size)
{
    COPYDATASTRUCT record;
    record.dwData = code;
    record.cbData = size;
    record.lpData = const_cast<void *>(data);
    return SendWithin(frame, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record));
}

std::vector<DWORD> WindowPixels(HWND window, int &width, int &height)
{
    RECT rect;
    GetWindowRect(window, &rect);
    width = rect.right - rect.left;
    height = rect.bottom - rect.top;
    return ScreenPixels(rect);
}

bool ShowsColour(HWND window, COLORREF colour)
{
    int width = 0, height = 0;
    // A COLORREF holds red in its lowest byte, the pixels hold it in the third: RGB(255, 128, 0)
    // is 0x0080FF as a COLORREF and 0xFF8000 here.
    const DWORD wanted = GetRValue(colour) << 16 | GetGValue(colour) << 8 | GetBValue(colour);
    for (DWORD pixel : WindowPixels(window, width, height))
        if (pixel == wanted)
            return true;
    return false;
}

std::string OverwriteUnnoticed(const std::string &path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) {
        WriteFileBytes(path, "stale");
        return "stale";
    }
    // As many bytes as the file has, so that its size gives no hint of the change either.
    std::string filler(data.nFileSizeLow, 's');
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::string();
    DWORD written = 0;
    // The time is set after the write, which would otherwise leave a new one. The null arguments
    // keep the creation and access times as they are.
    const bool done = WriteFile(file, filler.data(), static_cast<DWORD>(filler.size()), &written, nullptr) &&
                      written == filler.size() && SetFileTime(file, nullptr, nullptr, &data.ftLastWriteTime);
    CloseHandle(file);
    return done ? filler : std::string();
}

std::string SaveOver(HWND frame, const std::string &path, WPARAM command)
{
    DeleteFileA(path.c_str());
    SendWithin(frame, WM_COMMAND, command, 0);
    std::string bytes;
    // A read fails as long as the file is missing, so this waits for the save to make it. If none
    // comes, the result is empty.
    WaitFor([&] { return ReadFileBytes(path, bytes); });
    return bytes;
}

FileStamp FileStampOf(const std::string &path)
{
    FileStamp stamp;
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) {
        stamp.time = (ULONGLONG(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
        stamp.size = (ULONGLONG(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    }
    return stamp;
}

bool WaitForSave(const std::string &path, const FileStamp &before, const std::string &expected, std::string &bytes)
{
    // The order of the tests matters: the stamp is compared first, and the file is opened only
    // after it differs. A file missing for a moment has the stamp zero, passes the first test,
    // fails the read and is tried again.
    return WaitFor([&] { return !(FileStampOf(path) == before) && ReadFileBytes(path, bytes) && bytes == expected; });
}

PathAnswer RequestPath(HWND frame, bool posted)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = ReceiverProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "QwTestPathReceiver";
    // From the second request on this fails because the class is already registered, and the
    // existing class serves.
    RegisterClassA(&wc);
    HWND receiver = CreateWindowA(wc.lpszClassName, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                  wc.hInstance, nullptr);
    PathAnswer answer;
    // Set before the request goes out, since the path may arrive while the request is still being
    // handled.
    g_pathAnswer = &answer;
    const LPARAM target = reinterpret_cast<LPARAM>(receiver);
    if (posted) {
        // Here `result` only tells that the message was queued; the answer itself is seen by
        // `received`.
        answer.result = PostMessageA(frame, WM_EDITOR_REQUEST, EDITOR_REQUEST_SEND_PATH, target);
        WaitFor([&] { return answer.received; }, 60000);
    } else {
        answer.result = SendWithin(frame, WM_EDITOR_REQUEST, EDITOR_REQUEST_SEND_PATH, target);
    }
    // Cleared before returning, because `answer` is a local and the pointer would outlive it.
    g_pathAnswer = nullptr;
    DestroyWindow(receiver);
    return answer;
}

// SB_GETRECT writes through a pointer that the system does not translate between processes, so the
// pointer must be valid in the editor. The rectangle is written there and then copied over.
RECT PaneRect(const EditorProcess &editor, HWND frame, int pane)
{
    RECT rect = {};
    HWND bar = GetDlgItem(frame, AFX_IDW_STATUS_BAR);
    void *remote = bar ? VirtualAllocEx(editor.Process(), nullptr, sizeof rect, MEM_COMMIT, PAGE_READWRITE) : nullptr;
    if (!remote)
        return rect;
    bool answered = false;
    SIZE_T read = 0;
    // A refusal, a missing answer or a partial read all give an empty rectangle, never a
    // half-filled one.
    if (!SendWithin(bar, SB_GETRECT, (WPARAM)pane, (LPARAM)remote, &answered) || !answered ||
        !ReadProcessMemory(editor.Process(), remote, &rect, sizeof rect, &read) || read != sizeof rect)
        SetRectEmpty(&rect);
    VirtualFreeEx(editor.Process(), remote, 0, MEM_RELEASE);
    return rect;
}

int FileDialogNameField(HWND dialog)
{
    return GetDlgItem(dialog, cmb13) ? cmb13 : edt1;
}

// The class is compared because the name field's id alone does not tell its kind: edt1 normally is
// a plain edit field, which gives null.
HWND HistoryCombo(HWND dialog)
{
    HWND field = GetDlgItem(dialog, FileDialogNameField(dialog));
    char name[32] = "";
    return field && GetClassNameA(field, name, sizeof name) && lstrcmpiA(name, "ComboBox") == 0 ? field : nullptr;
}

// Goes through the direct children only, in window order, and cuts each text at 511 characters. A
// child without text still adds its line break.
std::string DialogTexts(HWND dialog)
{
    std::string all;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char text[512] = "";
        GetWindowTextA(child, text, sizeof(text));
        all += text;
        all += '\n';
    }
    return all;
}

bool CloseBoxSaying(EditorProcess &editor, const char *title, const char *words)
{
    HWND box = editor.WaitForDialog(title);
    if (!box) {
        ADD_FAILURE() << "no box told the user";
        return false;
    }
    const std::string texts = DialogTexts(box);
    EXPECT_NE(std::string::npos, texts.find(words)) << texts;
    // The box is closed even when the words are missing, so that it does not block the steps that
    // follow; the result is false all the same.
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    return WaitFor([&] { return !IsWindow(box); }) && texts.find(words) != std::string::npos;
}

std::string PaneText(const EditorProcess &editor, HWND frame, int pane)
{
    HWND bar = GetDlgItem(frame, AFX_IDW_STATUS_BAR);
    if (!bar)
        return "<no status bar>";
    const SIZE_T size = 512;
    void *remote = VirtualAllocEx(editor.Process(), nullptr, size, MEM_COMMIT, PAGE_READWRITE);
    if (!remote)
        return "<no memory>";
    char text[size] = "";
    bool answered = false;
    const LRESULT length = SendWithin(bar, SB_GETTEXTLENGTHA, (WPARAM)pane, 0, &answered);
    // The low word is the length, the high word the way the pane is drawn. 511 characters and
    // their NUL just fill the 512 bytes; a longer text is not fetched and gives an empty result.
    if (answered && LOWORD(length) < size) {
        SendWithin(bar, SB_GETTEXTA, (WPARAM)pane, (LPARAM)remote, &answered);
        SIZE_T read = 0;
        // One byte less than the buffer is read, so the last byte of `text` stays zero and ends
        // the string.
        if (!answered || !ReadProcessMemory(editor.Process(), remote, text, size - 1, &read))
            text[0] = 0;
    }
    VirtualFreeEx(editor.Process(), remote, 0, MEM_RELEASE);
    return text;
}

bool StandsAbove(HWND upper, HWND lower)
{
    // Walks the top-level windows from the top down, so whichever of the two is met first stands
    // higher. When neither is met the answer is false.
    for (HWND window = GetTopWindow(nullptr); window; window = GetWindow(window, GW_HWNDNEXT)) {
        if (window == upper)
            return true;
        if (window == lower)
            return false;
    }
    return false;
}

::testing::AssertionResult KeyReachesView(HWND view)
{
    auto where = [&] {
        return "; foreground window " + WindowTextOf(GetForegroundWindow()) + " (" +
               std::to_string((INT_PTR)GetForegroundWindow()) + "), focus " + std::to_string((INT_PTR)FocusOf(view)) +
               ", view " + std::to_string((INT_PTR)view);
    };
    // A user types once the caret shows in the text: the window that became
    // the foreground window hands the focus to its view in a step of its own,
    // and a key pressed before that step goes to the frame.
    if (!WaitFor([&] { return FocusOf(view) == view; }))
        return ::testing::AssertionFailure() << "the view did not get the focus" << where();
    // Taken only once the view has the focus and before the key is pressed, so that the comparison
    // below measures this key alone.
    const LRESULT before = SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_GETCURSOR, 0);
    PressKey('Q');
    if (!WaitFor([&] { return SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_GETCURSOR, 0) == before + 1; }))
        return ::testing::AssertionFailure() << "the key did not reach the view" << where();
    return ::testing::AssertionSuccess();
}

} // namespace qwtest
