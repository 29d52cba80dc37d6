#include "tests/e2e/EditorProcess.h"

#include "tests/Support/TestSupport.h"

namespace qwtest {

namespace {

struct WindowSearch {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK FindProcessWindow(HWND hwnd, LPARAM param)
{
    auto *search = reinterpret_cast<WindowSearch *>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid == search->processId && IsWindowVisible(hwnd) && !GetWindow(hwnd, GW_OWNER)) {
        search->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

} // namespace

EditorProcess::~EditorProcess()
{
    if (m_info.hProcess) {
        if (WaitForSingleObject(m_info.hProcess, 0) == WAIT_TIMEOUT)
            TerminateProcess(m_info.hProcess, 255);
        CloseHandle(m_info.hProcess);
        CloseHandle(m_info.hThread);
    }
}

bool EditorProcess::Start(const std::string &arguments)
{
    std::string exe = BinDir() + "\\Editor.exe";
    std::string commandLine = "\"" + exe + "\"";
    if (!arguments.empty())
        commandLine += " " + arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    return CreateProcessA(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                          nullptr, &startup, &m_info) != 0;
}

HWND EditorProcess::WaitForMainWindow(DWORD timeoutMs)
{
    WindowSearch search = {m_info.dwProcessId, nullptr};
    WaitFor([&] {
        EnumWindows(FindProcessWindow, reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr;
    }, timeoutMs);
    return search.found;
}

bool EditorProcess::WaitForExit(DWORD timeoutMs, DWORD &exitCode)
{
    if (WaitForSingleObject(m_info.hProcess, timeoutMs) != WAIT_OBJECT_0)
        return false;
    return GetExitCodeProcess(m_info.hProcess, &exitCode) != 0;
}

} // namespace qwtest
