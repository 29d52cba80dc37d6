// What the editor's outside watchers (PaintWatch, PasteWatch) share: the
// clock, starting the editor and finding its main window, telling what a
// box of it says, and whether it answers or still works.  Figures and
// errors go to stdout as "name value" lines.
#pragma once

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

namespace editorwindow {

inline double NowMs()
{
    static LARGE_INTEGER frequency = {};
    if (!frequency.QuadPart)
        QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart * 1000.0 / frequency.QuadPart;
}

struct Search {
    DWORD processId;
    std::wstring title; // a part of the main window's title
    HWND found;
    HWND dialog;
};

// Whether `dialog` is the window that a paste shows while it waits longer
// than its patience for the clipboard's owner: it goes by itself once the
// text has come, so a watcher waits on as the user does.
inline bool IsClipboardWaitWindow(HWND dialog)
{
    wchar_t title[64] = L"", button[64] = L"";
    GetWindowTextW(dialog, title, 64);
    const HWND stop = GetDlgItem(dialog, IDCANCEL);
    return wcscmp(title, L"Zwischenablage") == 0 && stop && GetWindowTextW(stop, button, 64) &&
           wcscmp(button, L"Nicht mehr warten") == 0;
}

// Notes the process's shown main window (titled with `title`) and any
// dialog it shows instead (but the clipboard's waiting window).
inline BOOL CALLBACK FindMainWindow(HWND hwnd, LPARAM param)
{
    auto *search = reinterpret_cast<Search *>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid != search->processId || !IsWindowVisible(hwnd))
        return TRUE;
    wchar_t name[64] = L"";
    GetClassNameW(hwnd, name, 64);
    if (wcscmp(name, L"#32770") == 0) {
        if (!IsClipboardWaitWindow(hwnd))
            search->dialog = hwnd;
    } else if (!GetWindow(hwnd, GW_OWNER)) {
        wchar_t title[512] = L"";
        GetWindowTextW(hwnd, title, 512);
        if (wcsstr(title, search->title.c_str()))
            search->found = hwnd;
    }
    return TRUE;
}

// Looks once more at the process's windows: fills in `search`.
inline void LookAtWindows(Search &search)
{
    EnumWindows(FindMainWindow, reinterpret_cast<LPARAM>(&search));
}

inline std::string Utf8(const wchar_t *text)
{
    char utf8[1024] = "";
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
    std::string line = utf8;
    for (char &c : line)
        if (c == '\r' || c == '\n')
            c = ' ';
    return line;
}

inline BOOL CALLBACK FindDialogText(HWND child, LPARAM param)
{
    auto *text = reinterpret_cast<std::string *>(param);
    wchar_t name[64] = L"", line[512] = L"";
    GetClassNameW(child, name, 64);
    if (_wcsicmp(name, L"Static") != 0 || !GetWindowTextW(child, line, 512))
        return TRUE;
    *text = Utf8(line);
    return FALSE;
}

// Tells what a dialog that the editor shows says, as an error: a run
// that ends in a message is no figure.
inline void ReportDialog(HWND dialog)
{
    wchar_t title[256] = L"";
    GetWindowTextW(dialog, title, 256);
    std::string text;
    EnumChildWindows(dialog, FindDialogText, reinterpret_cast<LPARAM>(&text));
    printf("error dialog \"%s\": %s\n", Utf8(title).c_str(), text.c_str());
}

// Whether `window` answers within `ms`: a busy editor does not.
inline bool Answers(HWND window, DWORD ms)
{
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, ms, &result) != 0;
}

// The CPU time the process has used, in ms.
inline double CpuMs(HANDLE process)
{
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user))
        return -1;
    const ULONGLONG k = (ULONGLONG)kernel.dwHighDateTime << 32 | kernel.dwLowDateTime;
    const ULONGLONG u = (ULONGLONG)user.dwHighDateTime << 32 | user.dwLowDateTime;
    return (k + u) / 10000.0;
}

// Waits until the process has used no CPU time for a second (it has
// nothing left to do in the background); false when it never stands still
// within `giveUpMs`.
inline bool WaitCpuQuiet(HANDLE process, double giveUpMs)
{
    const double start = NowMs();
    double last = CpuMs(process), since = NowMs();
    while (NowMs() - start < giveUpMs) {
        Sleep(100);
        const double now = CpuMs(process);
        if (now < 0)
            return false;
        if (now - last > 20) {
            last = now;
            since = NowMs();
        } else if (NowMs() - since >= 1000) {
            return true;
        }
    }
    return false;
}

// Starts `editor` with `file` (none: an empty start); false (reported)
// when it cannot start.
inline bool StartEditor(const char *editor, const char *file, STARTUPINFOA &startup, PROCESS_INFORMATION &process)
{
    std::string commandLine = std::string("\"") + editor + "\"";
    if (file)
        commandLine += std::string(" \"") + file + "\"";
    startup.cb = sizeof startup;
    if (!CreateProcessA(editor, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        printf("error cannot-start %lu\n", GetLastError());
        return false;
    }
    return true;
}

// Waits until the editor started at `start` shows its main window (titled
// with the name of `file`, when one is given) or a dialog, ends, or
// `giveUpMs` have passed.
inline Search WaitForMainWindow(const PROCESS_INFORMATION &process, const char *file, double start, double giveUpMs)
{
    Search search = {process.dwProcessId, L"", nullptr, nullptr};
    if (file) {
        const char *name = file + strlen(file);
        while (name > file && name[-1] != '\\' && name[-1] != '/')
            --name;
        wchar_t wide[MAX_PATH] = L"";
        MultiByteToWideChar(CP_ACP, 0, name, -1, wide, MAX_PATH);
        search.title = wide;
    }
    while (!search.found && !search.dialog && NowMs() - start < giveUpMs &&
           WaitForSingleObject(process.hProcess, 5) == WAIT_TIMEOUT)
        LookAtWindows(search);
    return search;
}

// Reports, as an error, why the editor shows no main window: a dialog, its
// end, or `otherwise`; true when one of them was reported.
inline bool ReportNoWindow(const Search &search, const PROCESS_INFORMATION &process, const char *otherwise)
{
    DWORD exitCode = 0;
    if (search.dialog) {
        ReportDialog(search.dialog);
    } else if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0 &&
               GetExitCodeProcess(process.hProcess, &exitCode)) {
        printf("error exited-0x%lx\n", exitCode);
    } else if (otherwise) {
        printf("error %s\n", otherwise);
    } else {
        return false;
    }
    return true;
}

// Ends a started program and lets go of it.
inline void EndProcess(PROCESS_INFORMATION &process)
{
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

} // namespace editorwindow
