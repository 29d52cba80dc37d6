// A program that owns the clipboard with text it renders only when a
// reader asks for it, and then does not hand it over, in one of the ways a
// real program may while its memory keeps moving, so that nothing the
// system tells of it looks like a program at rest.  The first argument
// picks the way, the second the prefix of three named events that its
// starter made (manual reset): PREFIX-ready, which it sets once it owns the
// clipboard, PREFIX-render and PREFIX-quit.
//   churn   the window thread, asked to render, takes 3 MB and gives them
//           back every 200 ms
//   leak    the window thread, asked to render, takes 2 MB more every
//           200 ms (up to 400 MB) and gives nothing back
//   worker  the window thread, asked to render, waits; another thread takes
//           3 MB and gives them back every 200 ms all along
//   late    the window thread, asked to render, takes and gives back memory
//           as churn does until PREFIX-render is set, then hands over
//           ClipboardOwnerLateText and answers again
// It ends (with code 0) once PREFIX-quit is set; code 2 for wrong
// arguments, 3 when it could not own the clipboard.
#include "tests/e2e/ClipboardOwner/LateText.h"

#include <windows.h>

#include <cstring>
#include <string>

namespace {

enum class Way { kChurn, kLeak, kWorker, kLate };

Way g_way = Way::kChurn;
HANDLE g_render = nullptr;
HANDLE g_quit = nullptr;

const SIZE_T kChurnBytes = 3u << 20;
const SIZE_T kLeakBytes = 2u << 20;
const int kLeakStepsMax = 200;
const DWORD kStepMs = 200;

// Memory taken and written, so that the process's working set holds it.
void *Take(SIZE_T bytes)
{
    void *memory = VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (memory)
        std::memset(memory, 0x5A, bytes);
    return memory;
}

[[noreturn]] void End() { ExitProcess(0); }

// Waits up to `milliseconds` for the end, which ends the program, or for
// `until` (when given); true when `until` came.
bool Came(HANDLE until, DWORD milliseconds)
{
    const HANDLE events[] = {g_quit, until};
    const DWORD woken = WaitForMultipleObjects(until ? 2 : 1, events, FALSE, milliseconds);
    if (woken == WAIT_OBJECT_0)
        End();
    return woken == WAIT_OBJECT_0 + 1;
}

// Takes 3 MB and gives them back each step until `until` is set (never
// when null).
void ChurnUntil(HANDLE until)
{
    for (;;) {
        void *memory = Take(kChurnBytes);
        const bool came = Came(until, kStepMs / 2);
        if (memory)
            VirtualFree(memory, 0, MEM_RELEASE);
        if (came || Came(until, kStepMs / 2))
            return;
    }
}

DWORD WINAPI ChurnAlong(void *)
{
    ChurnUntil(nullptr);
    return 0;
}

void Leak()
{
    for (int step = 0;; ++step) {
        if (step < kLeakStepsMax)
            Take(kLeakBytes);
        Came(nullptr, kStepMs);
    }
}

void HandOverLateText()
{
    const std::string text = qwtest::ClipboardOwnerLateText();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    char *bytes = block ? static_cast<char *>(GlobalLock(block)) : nullptr;
    if (bytes) {
        std::memcpy(bytes, text.c_str(), text.size() + 1);
        GlobalUnlock(block);
    }
    if (block && (!bytes || !SetClipboardData(CF_TEXT, block)))
        GlobalFree(block);
}

LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_RENDERFORMAT)
        return DefWindowProcA(window, message, wParam, lParam);
    switch (g_way) {
    case Way::kChurn: ChurnUntil(nullptr); break;
    case Way::kLeak: Leak(); break;
    case Way::kWorker: Came(nullptr, INFINITE); break;
    case Way::kLate:
        ChurnUntil(g_render);
        HandOverLateText();
        break;
    }
    return 0;
}

HANDLE OpenNamed(const std::string &prefix, const char *what)
{
    return OpenEventA(EVENT_MODIFY_STATE | SYNCHRONIZE, FALSE, (prefix + "-" + what).c_str());
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    const std::string way = argv[1], prefix = argv[2];
    if (way == "churn")
        g_way = Way::kChurn;
    else if (way == "leak")
        g_way = Way::kLeak;
    else if (way == "worker")
        g_way = Way::kWorker;
    else if (way == "late")
        g_way = Way::kLate;
    else
        return 2;
    HANDLE ready = OpenNamed(prefix, "ready");
    g_render = OpenNamed(prefix, "render");
    g_quit = OpenNamed(prefix, "quit");
    if (!ready || !g_render || !g_quit)
        return 2;
    HWND owner = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (!owner)
        return 3;
    SetWindowLongPtrA(owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(OwnerProc));
    bool owns = false;
    if (OpenClipboard(owner)) {
        // Text rendered on request: the answer tells nothing for no data.
        if (EmptyClipboard()) {
            SetClipboardData(CF_TEXT, nullptr);
            owns = GetClipboardOwner() == owner;
        }
        CloseClipboard();
    }
    if (!owns)
        return 3;
    if (g_way == Way::kWorker) {
        HANDLE worker = CreateThread(nullptr, 0, ChurnAlong, nullptr, 0, nullptr);
        if (!worker)
            return 3;
        CloseHandle(worker);
    }
    SetEvent(ready);
    for (;;) {
        const DWORD woken = MsgWaitForMultipleObjects(1, &g_quit, FALSE, INFINITE, QS_ALLINPUT);
        if (woken != WAIT_OBJECT_0 + 1)
            break;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
    }
    return 0;
}
