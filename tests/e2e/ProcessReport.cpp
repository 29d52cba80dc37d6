/*
 * Builds a text snapshot of a process for a test's failure message: one line on the process, then
 * its top-level windows. ProcessReport takes the first line from StateOf and, when it has a
 * handle, sends a WindowList through EnumWindows to AddWindow, which appends the windows whose
 * process id matches. The same list keeps what ThreadAnswers found out, so a hung thread with
 * several windows costs one probe per report. The values are read live, one after another, and may
 * belong to slightly different moments.
 */
#include "tests/e2e/ProcessReport.h"

#include "tests/e2e/EditorProcess.h"
#include "tests/Support/TestSupport.h"

#include <tlhelp32.h>

#include <cstdio>
#include <cstring>
#include <map>

namespace qwtest {

namespace {

// How long the report waits for a window's thread to answer: long enough for
// a busy thread, short enough that a hung one costs the report little.
const DWORD kAnswerProbeMs = 1000;

std::string Hex(ULONG_PTR value)
{
    char text[24];
    snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

std::string Seconds(ULONGLONG hundredsOfNs)
{
    char text[32];
    // A second has 1e7 steps of 100 ns: 25000000 gives "2.50 s".
    snprintf(text, sizeof text, "%.2f s", hundredsOfNs / 1e7);
    return text;
}

// The high half is widened to 64 bits before the shift, since a 32-bit value cannot be shifted by
// 32.
ULONGLONG Ticks(const FILETIME &time) { return (ULONGLONG(time.dwHighDateTime) << 32) | time.dwLowDateTime; }

int ThreadCount(DWORD processId)
{
    // A thread snapshot covers the whole system whatever id is passed, so the loop picks the
    // process's threads by owner. A failed snapshot gives -1, which the report prints as it is.
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return -1;
    int count = 0;
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == processId)
            ++count;
    CloseHandle(snapshot);
    return count;
}

std::string StateOf(HANDLE process, DWORD processId)
{
    std::string state = "process " + Hex(processId);
    if (!process)
        return state + ": none was started";
    DWORD exitCode = 0;
    // A wait of zero just asks whether the handle is signalled. The exit code alone cannot tell,
    // because a running process reports 259, which a program may also return.
    const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    if (ended)
        state += GetExitCodeProcess(process, &exitCode) ? " ended with exit code " + Hex(exitCode)
                                                        : " ended (its exit code cannot be read)";
    else
        state += " runs";
    FILETIME created, exited, kernel, user, now;
    if (GetProcessTimes(process, &created, &exited, &kernel, &user)) {
        GetSystemTimeAsFileTime(&now);
        // The exit time is undefined while the process runs, so its age is then taken against the
        // system clock.
        const ULONGLONG age = (ended ? Ticks(exited) : Ticks(now)) - Ticks(created);
        state += (ended ? "; it ran " : "; started ") + Seconds(age) + (ended ? "" : " ago") + " and used " +
                 Seconds(Ticks(kernel) + Ticks(user)) + " of processor time";
    }
    if (!ended)
        state += "; " + std::to_string(ThreadCount(processId)) + " threads";
    return state;
}

struct WindowList {
    DWORD processId;
    std::map<DWORD, bool> answers; // per thread: whether it answered
    std::string lines;
};

// Whether the window's thread takes a message within the probe's time; each
// thread is asked once.
bool ThreadAnswers(WindowList &list, HWND window)
{
    const DWORD thread = GetWindowThreadProcessId(window, nullptr);
    auto known = list.answers.find(thread);
    if (known != list.answers.end())
        return known->second;
    DWORD_PTR result = 0;
    // WM_NULL asks nothing of the window, so this tests the thread alone. Zero means a timeout or
    // a failure, and both count as no answer.
    const bool answered =
        SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, kAnswerProbeMs, &result) != 0;
    list.answers[thread] = answered;
    return answered;
}

BOOL CALLBACK AddWindow(HWND window, LPARAM param)
{
    auto &list = *reinterpret_cast<WindowList *>(param);
    DWORD pid = 0;
    const DWORD thread = GetWindowThreadProcessId(window, &pid);
    if (pid != list.processId)
        return TRUE;
    char className[256] = "";
    GetClassNameA(window, className, sizeof className);
    list.lines += "  " + Hex(reinterpret_cast<ULONG_PTR>(window)) + " \"" + WindowTextOf(window) + "\" class \"" +
                  className + "\", " + (IsWindowVisible(window) ? "visible" : "hidden") + ", " +
                  (IsWindowEnabled(window) ? "enabled" : "disabled") + ", owner " +
                  Hex(reinterpret_cast<ULONG_PTR>(GetWindow(window, GW_OWNER))) + ", thread " + Hex(thread) +
                  (ThreadAnswers(list, window) ? " answers" : " does not answer") + "\n";
    if (strcmp(className, "#32770") == 0) {
        std::string texts = DialogTexts(window);
        // Each round takes one text off the front, up to its newline.
        for (size_t end; (end = texts.find('\n')) != std::string::npos; texts.erase(0, end + 1))
            list.lines += "    \"" + texts.substr(0, end) + "\"\n";
    }
    return TRUE;
}

} // namespace

std::string ProcessReport(HANDLE process, DWORD processId)
{
    std::string report = StateOf(process, processId) + "\n";
    if (!process)
        return report;
    WindowList list = {processId, {}, std::string()};
    EnumWindows(AddWindow, reinterpret_cast<LPARAM>(&list));
    return report + (list.lines.empty() ? "no window\n" : "its windows, topmost first:\n" + list.lines);
}

} // namespace qwtest
