// A top-level test window that records the WM_COMMAND and WM_NOTIFY messages
// its children send it and answers key notifications as a test tells it to.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

namespace wktest {

struct Notice {
    UINT msg;       // WM_COMMAND or WM_NOTIFY
    int id;         // control id of the notification
    UINT code;      // notification code
    HWND from;      // lParam of WM_COMMAND, hwndFrom of WM_NOTIFY
};

// The top-level window that the test windows live in, kept in the foreground.
HWND HostWindow();

// The item texts of a list box or of a combo box's list, in order.
std::vector<std::string> ListBoxItems(HWND list);
std::vector<std::string> ComboBoxItems(HWND combo);

// A child of the host window standing in for a dialog.
class RecordingParent {
public:
    RecordingParent();
    // Records what the host window itself receives (what owned popups send
    // their owner) until destroyed.
    struct OnHost {};
    explicit RecordingParent(OnHost);
    ~RecordingParent();
    RecordingParent(const RecordingParent &) = delete;
    RecordingParent &operator=(const RecordingParent &) = delete;

    HWND Hwnd() const { return m_hwnd; }
    // Creates a child control of `className` with `style` (WS_CHILD | WS_VISIBLE added).
    HWND AddChild(const char *className, DWORD style, int id, DWORD exStyle = 0,
                  int x = 10, int y = 10, int width = 200, int height = 24);
    // Runs this thread's pending messages (posted notifications).
    static void Pump();

    std::vector<Notice> notices;
    LRESULT notifyAnswer = 0;        // answer to WM_NOTIFY
    bool markKeysHandled = false;    // writes the handled marker into idFrom

private:
    static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
    HWND m_hwnd = nullptr;
    LONG_PTR m_hostProc = 0;
};

// Forwards everything to the standard procedure of a window class and counts
// the messages it saw; installed as the "previous procedure" of a subclass
// member to see what the member lets through.
struct MessageCounter {
    static WNDPROC classProc;
    static std::vector<UINT> seen;
    static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
    static void Reset(const char *className);
};

} // namespace wktest
