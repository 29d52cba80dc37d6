// Asks a window for an answer (WM_NULL) every few milliseconds from a thread
// of its own and keeps the slowest answer, so that a benchmark sees how long
// the window's thread stayed busy, and counts the answers, so that a test
// sees that the window answered at all.
#pragma once

#include "tests/Support/TestSupport.h"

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
    // The questions answered, and those left unanswered for the generous
    // bound of the tests' waits.
    int Answered() const { return answered; }
    int Unanswered() const { return unanswered; }

private:
    void Run(HWND window, DWORD intervalMs)
    {
        while (!done) {
            DWORD start = GetTickCount();
            DWORD_PTR answer = 0;
            if (SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, qwtest::kEventWaitMs, &answer))
                ++answered;
            else
                ++unanswered;
            DWORD took = GetTickCount() - start;
            if (took > slowest)
                slowest = took;
            Sleep(intervalMs);
        }
        finished = true;
    }

    std::atomic<bool> done{false}, finished{false};
    std::atomic<DWORD> slowest{0};
    std::atomic<int> answered{0}, unanswered{0};
    std::thread thread; // last, so that it starts after the flags exist
};
