// What a user of the editor waits for, seen from outside as another program
// sees it (scripts/bench.sh runs it):
//
//   PaintWatch open <Editor.exe> [file]   starts the editor (with the file)
//       and waits until its window is painted completely; then, with a
//       file, posts a burst of 100 typed characters to the focused view and
//       waits until they are painted, and saves with the "Speichern" command.
//
// "Painted" is read from the screen: the pixels of the window no longer
// change while the editor answers messages, nothing of it waits for a paint
// message, and the lower half of its view shows text (every line of the
// benchmark's files holds some).  The time is that of the last change seen;
// the screen is read every few milliseconds.  Figures go to stdout as
// "name value" lines.
#include "tests/Support/ScreenPixels.h"

#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

const UINT kSaveCommand = 0xE103; // the editor's "Speichern"
const int kBurstLength = 100;
const DWORD kAnswerMs = 50;        // a busy editor does not answer in time
const double kQuietMs = 400;       // unchanged this long after the last change
const double kGiveUpMs = 600000;   // the 1 GB file under a loaded machine

double NowMs()
{
    static LARGE_INTEGER frequency = {};
    if (!frequency.QuadPart)
        QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart * 1000.0 / frequency.QuadPart;
}

// Whether rows of the lower half show more than one colour (text is drawn).
bool LowerHalfShowsText(const std::vector<DWORD> &pixels, int width, int height)
{
    for (int y = height / 2; y < height; ++y)
        for (int x = 1; x < width; ++x)
            if (pixels[(size_t)y * width + x] != pixels[(size_t)y * width])
                return true;
    return false;
}

struct Search {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK FindMainWindow(HWND hwnd, LPARAM param)
{
    auto *search = reinterpret_cast<Search *>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid != search->processId || !IsWindowVisible(hwnd) || GetWindow(hwnd, GW_OWNER))
        return TRUE;
    search->found = hwnd;
    return FALSE;
}

bool Answers(HWND window)
{
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kAnswerMs, &result) != 0;
}

// The window that has the keyboard focus in the thread of `frame`.
HWND FocusOf(HWND frame)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(frame, nullptr), &info) || !info.hwndFocus)
        return nullptr;
    return info.hwndFocus;
}

// Waits until `window` (and `view`, when given, showing text) is painted
// and quiet; returns the time of the last change, or a negative value when
// it never was.  `before` is what the screen showed at `since`; empty when
// the first look already counts as a change.
double WaitPainted(HWND window, HWND view, bool needText, double since, std::vector<DWORD> before)
{
    std::vector<DWORD> last = std::move(before);
    double lastChange = since;
    while (NowMs() - since < kGiveUpMs) {
        RECT rect;
        HWND watched = view ? view : window;
        if (!IsWindow(watched) || !GetWindowRect(watched, &rect))
            return -1;
        std::vector<DWORD> pixels = qwtest::ScreenPixels(rect);
        const double now = NowMs();
        if (pixels != last) {
            last.swap(pixels);
            lastChange = now;
            continue;
        }
        const bool text = !needText || LowerHalfShowsText(last, rect.right - rect.left, rect.bottom - rect.top);
        if (now - lastChange >= kQuietMs && text && Answers(window) && !GetUpdateRect(window, nullptr, FALSE) &&
            !(view && GetUpdateRect(view, nullptr, FALSE)))
            return lastChange;
        Sleep(2);
    }
    return -1;
}

int RunOpen(const char *editor, const char *file)
{
    std::string commandLine = std::string("\"") + editor + "\"";
    if (file)
        commandLine += std::string(" \"") + file + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    const double start = NowMs();
    if (!CreateProcessA(editor, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        printf("error cannot-start %lu\n", GetLastError());
        return 1;
    }
    Search search = {process.dwProcessId, nullptr};
    while (!search.found && NowMs() - start < kGiveUpMs &&
           WaitForSingleObject(process.hProcess, 5) == WAIT_TIMEOUT)
        EnumWindows(FindMainWindow, reinterpret_cast<LPARAM>(&search));
    int result = 1;
    HWND frame = search.found;
    HWND view = frame ? FocusOf(frame) : nullptr;
    const double painted = frame ? WaitPainted(frame, view, file != nullptr, start, {}) : -1;
    PROCESS_MEMORY_COUNTERS memory = {};
    memory.cb = sizeof memory;
    if (painted < 0) {
        printf("error not-painted\n");
    } else {
        printf("painted_ms %.0f\n", painted - start);
        view = FocusOf(frame);
        RECT viewRect;
        if (file && view && GetWindowRect(view, &viewRect)) {
            std::vector<DWORD> before = qwtest::ScreenPixels(viewRect);
            const double posted = NowMs();
            for (int i = 0; i < kBurstLength; ++i)
                PostMessageA(view, WM_CHAR, static_cast<WPARAM>('a' + i % 26), 1);
            const double burst = WaitPainted(frame, view, false, posted, std::move(before));
            if (burst >= 0)
                printf("burst_ms %.0f\n", burst - posted);
            DWORD_PTR answer = 0;
            const double saveStart = NowMs();
            if (SendMessageTimeoutA(frame, WM_COMMAND, kSaveCommand, 0, 0, (UINT)kGiveUpMs, &answer))
                printf("save_ms %.0f\n", NowMs() - saveStart);
        }
        result = 0;
    }
    if (GetProcessMemoryInfo(process.hProcess, &memory, sizeof memory))
        printf("peak_mb %.1f\n", memory.PeakWorkingSetSize / 1048576.0);
    fflush(stdout);
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && strcmp(argv[1], "open") == 0)
        return RunOpen(argv[2], argc >= 4 ? argv[3] : nullptr);
    fprintf(stderr, "usage: PaintWatch open <Editor.exe> [file]\n");
    return 2;
}
