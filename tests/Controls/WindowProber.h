// Asks a window for an answer (WM_NULL) every few milliseconds from a thread
// of its own and keeps the slowest answer, so that a test or a benchmark
// sees how long the window's thread stayed busy.
#pragma once

#include <windows.h>

#include <atomic>
#include <thread>

class WindowProber {
public:
    WindowProber(HWND window, DWORD intervalMs) : thread([this, window, intervalMs] { Run(window, intervalMs); }) {}
    ~WindowProber()
    {
        done = true;
        if (thread.joinable())
            thread.join();
    }
    WindowProber(const WindowProber &) = delete;
    WindowProber &operator=(const WindowProber &) = delete;

    // Ends the questions and returns the slowest answer in milliseconds;
    // pump(condition) runs the window thread's messages until the condition
    // holds, so that the last question is answered.
    template <typename Pump> DWORD Stop(Pump pump)
    {
        done = true;
        pump([this] { return finished.load(); });
        thread.join();
        return slowest;
    }

private:
    void Run(HWND window, DWORD intervalMs)
    {
        while (!done) {
            DWORD start = GetTickCount();
            DWORD_PTR answer = 0;
            SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &answer);
            DWORD took = GetTickCount() - start;
            if (took > slowest)
                slowest = took;
            Sleep(intervalMs);
        }
        finished = true;
    }

    std::atomic<bool> done{false}, finished{false};
    std::atomic<DWORD> slowest{0};
    std::thread thread; // last, so that it starts after the flags exist
};
