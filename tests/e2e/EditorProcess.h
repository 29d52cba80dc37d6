// Starts the built Editor.exe as a child process and finds its main window.
#pragma once

#include <windows.h>

#include <string>

namespace qwtest {

class EditorProcess {
public:
    EditorProcess() = default;
    ~EditorProcess();
    EditorProcess(const EditorProcess &) = delete;
    EditorProcess &operator=(const EditorProcess &) = delete;

    // Starts Editor.exe from the test's bin folder with `arguments`.
    bool Start(const std::string &arguments = std::string());
    // Waits (bounded) for a visible top-level window of the process.
    HWND WaitForMainWindow(DWORD timeoutMs = 15000);
    // Waits (bounded) for the process to end; stores its exit code.
    bool WaitForExit(DWORD timeoutMs, DWORD &exitCode);

    DWORD ProcessId() const { return m_info.dwProcessId; }

private:
    PROCESS_INFORMATION m_info = {};
};

} // namespace qwtest
