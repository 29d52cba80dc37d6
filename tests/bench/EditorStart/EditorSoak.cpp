// A long run of the editor as a user works with it, to find what ends it
// without a word (scripts/bench.sh soak runs it):
//
//   EditorSoak <Editor.exe> <work folder> [cycles] [hold seconds]
//
// One editor works through `cycles` (2000) rounds: it opens the next of
// four source files through the open request another program sends, takes
// a line of typed characters and saves.  Between rounds the dialogs come
// and go in turn ("Suchen", "Ersetzen", "Springe zu Zeile",
// "Einstellungen", "Seite einrichten", "Drucken"), and in the middle of the
// run "Drucken" stays open for `hold seconds` (60) while the editor is
// asked every second whether it still answers.  After every round the
// program checks that the editor still runs and answers; when it is gone,
// it prints the round and the exit code (Wine's exception messages, which
// scripts/bench.sh sums up, tell the rest).  Every 250
// rounds it prints the editor's memory, handles and window objects.
// Figures go to stdout; the exit code is 1 when the editor vanished or
// stopped answering.
#include "Editor/Messages/RequestCodes.h"
#include "Editor/resource.h"
#include "Framework/AfxRes.h"

#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const DWORD kAnswerMs = 30000;  // a busy editor on a loaded machine
const DWORD kDialogWaitMs = 30000;
const int kFileCount = 4;
const int kReportEvery = 250;
const int kViewId = AFX_IDW_PANE_FIRST;

struct DialogStep {
    const char *name;
    UINT command;
};
const DialogStep kDialogs[] = {
    {"Suchen", ID_EDIT_FIND},           {"Ersetzen", ID_EDIT_REPLACE},
    {"Springe zu Zeile", ID_GOTO_LINE}, {"Einstellungen", ID_VIEW_OPTIONS},
    {"Seite einrichten", ID_FILE_PAGE_SETUP}, {"Drucken", ID_FILE_PRINT},
};

double NowS() { return GetTickCount64() / 1000.0; }

// A C source of about 40 KB, so that colouring and the scanner have work.
std::string SourceText(int file)
{
    std::string text;
    char line[160];
    for (int n = 0; text.size() < 40000; ++n) {
        snprintf(line, sizeof(line),
                 "/* value %d of file %d */\r\nstatic int value_%d(int x)\r\n{\r\n    return x * %d + %d;\r\n}\r\n\r\n",
                 n, file, n, n % 97, file);
        text += line;
    }
    return text;
}

bool WriteText(const std::string &path, const std::string &text)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, text.data(), (DWORD)text.size(), &written, nullptr) && written == text.size();
    return CloseHandle(file) && ok;
}

ULONGLONG FileSize(const std::string &path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
        return 0;
    return ((ULONGLONG)data.nFileSizeHigh << 32) | data.nFileSizeLow;
}

struct WindowSearch {
    DWORD pid;
    HWND frame; // set when looking for a dialog beside the main frame
    HWND found;
};

BOOL CALLBACK FindProcessWindow(HWND window, LPARAM lParam)
{
    WindowSearch &search = *(WindowSearch *)lParam;
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid != search.pid || window == search.frame || !IsWindowVisible(window))
        return TRUE;
    char name[16] = "";
    GetClassNameA(window, name, sizeof(name));
    if (search.frame && lstrcmpA(name, "#32770") != 0)
        return TRUE;
    search.found = window;
    return FALSE;
}

// A visible top-level window of the process, or with the main frame given
// a dialog beside it; waits up to `waitMs`.
HWND WaitForWindow(DWORD pid, HWND frame, DWORD waitMs)
{
    const ULONGLONG end = GetTickCount64() + waitMs;
    for (;;) {
        WindowSearch search = {pid, frame, nullptr};
        EnumWindows(FindProcessWindow, (LPARAM)&search);
        if (search.found || GetTickCount64() >= end)
            return search.found;
        Sleep(20);
    }
}

bool Answers(HWND window)
{
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, kAnswerMs, &result) != 0;
}

void PrintResources(HANDLE process, int cycle, double startS)
{
    PROCESS_MEMORY_COUNTERS_EX memory = {};
    memory.cb = sizeof(memory);
    GetProcessMemoryInfo(process, (PROCESS_MEMORY_COUNTERS *)&memory, sizeof(memory));
    DWORD handles = 0;
    GetProcessHandleCount(process, &handles);
    printf("cycle %5d  %7.1f s  working set %6.1f MB  private %6.1f MB  handles %5lu  GDI %4lu  USER %4lu\n", cycle,
           NowS() - startS, memory.WorkingSetSize / 1048576.0, memory.PrivateUsage / 1048576.0, handles,
           GetGuiResources(process, GR_GDIOBJECTS), GetGuiResources(process, GR_USEROBJECTS));
    fflush(stdout);
}

class Soak {
public:
    Soak(const std::string &editor, const std::string &folder, int cycles, int holdS)
        : m_editor(editor), m_folder(folder), m_cycles(cycles), m_holdS(holdS)
    {
    }
    ~Soak()
    {
        if (m_process.hProcess) {
            if (WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT)
                TerminateProcess(m_process.hProcess, 1);
            CloseHandle(m_process.hProcess);
            CloseHandle(m_process.hThread);
        }
    }

    int Run()
    {
        for (int i = 0; i < kFileCount; ++i) {
            m_files.push_back(m_folder + "\\soak" + std::to_string(i) + ".c");
            if (!WriteText(m_files.back(), SourceText(i))) {
                printf("cannot write %s\n", m_files.back().c_str());
                return 1;
            }
        }
        if (!Start())
            return 1;
        const double start = NowS();
        PrintResources(m_process.hProcess, 0, start);
        for (int cycle = 1; cycle <= m_cycles; ++cycle) {
            if (!Cycle(cycle))
                return Vanished(cycle);
            if (cycle % 10 == 0 && !Dialog(kDialogs[(cycle / 10) % (sizeof(kDialogs) / sizeof(kDialogs[0]))], 0))
                return Vanished(cycle);
            if (cycle == m_cycles / 2 && !Dialog({"Drucken", ID_FILE_PRINT}, m_holdS))
                return Vanished(cycle);
            if (cycle % kReportEvery == 0)
                PrintResources(m_process.hProcess, cycle, start);
        }
        printf("%d cycles in %.1f s; %d saves did not reach the file; %d dialogs did not come\n", m_cycles,
               NowS() - start, m_lostSaves, m_missingDialogs);
        PostMessageA(m_frame, WM_EDITOR_REQUEST, EDITOR_REQUEST_EXIT, 0);
        DWORD code = 0;
        if (WaitForSingleObject(m_process.hProcess, kAnswerMs) == WAIT_OBJECT_0 &&
            GetExitCodeProcess(m_process.hProcess, &code))
            printf("the editor ended on request with exit code %lu\n", code);
        else
            printf("the editor did not end on request\n");
        return 0;
    }

private:
    bool Start()
    {
        std::string command = "\"" + m_editor + "\" \"" + m_files[0] + "\"";
        STARTUPINFOA startup = {};
        startup.cb = sizeof(startup);
        if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &m_process)) {
            printf("cannot start %s (error %lu)\n", m_editor.c_str(), GetLastError());
            m_process = {};
            return false;
        }
        m_frame = WaitForWindow(m_process.dwProcessId, nullptr, kDialogWaitMs);
        if (!m_frame) {
            printf("the editor showed no window\n");
            return false;
        }
        return true;
    }

    bool Alive() const { return WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT; }

    // Opens the round's file, types a line at its end and saves it.
    bool Cycle(int cycle)
    {
        const std::string &path = m_files[cycle % kFileCount];
        COPYDATASTRUCT record = {COPYDATA_OPEN_FILE, (DWORD)path.size() + 1, (void *)path.c_str()};
        DWORD_PTR result = 0;
        if (!SendMessageTimeoutA(m_frame, WM_COPYDATA, 0, (LPARAM)&record, SMTO_NORMAL, kAnswerMs, &result))
            return false;
        HWND view = GetDlgItem(m_frame, kViewId);
        if (!view)
            return false;
        const ULONGLONG before = FileSize(path);
        // Sent, not posted: the save below, sent too, would overtake posted
        // characters.
        SendMessageTimeoutA(view, WM_KEYDOWN, VK_END, 0, SMTO_NORMAL, kAnswerMs, &result);
        char line[32];
        const int length = snprintf(line, sizeof(line), " /* %d */", cycle);
        for (int i = 0; i < length; ++i)
            SendMessageTimeoutA(view, WM_CHAR, (unsigned char)line[i], 1, SMTO_NORMAL, kAnswerMs, &result);
        if (!SendMessageTimeoutA(m_frame, WM_COMMAND, ID_FILE_SAVE, 0, SMTO_NORMAL, kAnswerMs, &result))
            return false;
        if (FileSize(path) <= before)
            ++m_lostSaves;
        return Alive();
    }

    // Opens a dialog, leaves it open `holdS` seconds (asking every second
    // whether the editor answers) and cancels it.
    bool Dialog(const DialogStep &step, int holdS)
    {
        PostMessageA(m_frame, WM_COMMAND, step.command, 0);
        HWND dialog = WaitForWindow(m_process.dwProcessId, m_frame, kDialogWaitMs);
        if (!dialog) {
            ++m_missingDialogs;
            return Alive();
        }
        if (holdS > 0) {
            char title[128] = "";
            GetWindowTextA(dialog, title, sizeof(title));
            printf("holding \"%s\" open for %d s\n", title, holdS);
            fflush(stdout);
        }
        for (int second = 0; second < holdS; ++second) {
            Sleep(1000);
            if (!Alive() || !Answers(dialog))
                return false;
        }
        // A dialog may open another (a box that no printer is set up):
        // each one goes until only the frame is left.
        for (int closed = 0; dialog && closed < 4; ++closed) {
            PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
            const ULONGLONG end = GetTickCount64() + kDialogWaitMs;
            while (IsWindow(dialog) && IsWindowVisible(dialog) && GetTickCount64() < end && Alive())
                Sleep(10);
            dialog = WaitForWindow(m_process.dwProcessId, m_frame, 200);
        }
        return Alive() && Answers(m_frame);
    }

    int Vanished(int cycle)
    {
        DWORD code = STILL_ACTIVE;
        GetExitCodeProcess(m_process.hProcess, &code);
        if (code == STILL_ACTIVE)
            printf("cycle %d: the editor runs but does not answer\n", cycle);
        else
            printf("cycle %d: the editor ended with exit code 0x%08lX\n", cycle, code);
        return 1;
    }

    std::string m_editor, m_folder;
    int m_cycles, m_holdS;
    std::vector<std::string> m_files;
    PROCESS_INFORMATION m_process = {};
    HWND m_frame = nullptr;
    int m_lostSaves = 0;
    int m_missingDialogs = 0;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        printf("usage: EditorSoak <Editor.exe> <work folder> [cycles] [hold seconds]\n");
        return 2;
    }
    const int cycles = argc > 3 ? atoi(argv[3]) : 2000;
    const int holdS = argc > 4 ? atoi(argv[4]) : 60;
    Soak soak(argv[1], argv[2], cycles > 0 ? cycles : 2000, holdS >= 0 ? holdS : 60);
    return soak.Run();
}
