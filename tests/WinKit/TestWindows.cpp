/*
 * Supplies the windows that the control tests work in and keeps a record of the messages those
 * windows receive. A recording parent is normally a child of one shared host window, or it takes
 * over the host's own window procedure for its lifetime. In both cases the window's user data
 * holds the object, and the static procedure uses it to append to the object's notices. The
 * message counter keeps its state in statics instead, so its reset has to name the class before
 * its procedure can forward anything.
 */
#include "tests/WinKit/TestWindows.h"

#include "tests/Support/TestSupport.h"

namespace wktest {

namespace {
const char kClassName[] = "WinKitTestParent";

void RegisterOnce()
{
    // Stays false when the registration fails, so the next call tries again.
    static bool registered = false;
    if (registered)
        return;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // A class brush may be a system colour index plus one, cast to a handle; no brush object is
    // created.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kClassName;
    registered = RegisterClassA(&wc) != 0;
}

// The texts of the items of a list, asked with the list's count, length and
// text messages.
std::vector<std::string> ItemTexts(HWND control, UINT countMsg, UINT lengthMsg, UINT textMsg)
{
    std::vector<std::string> items;
    int count = static_cast<int>(SendMessageA(control, countMsg, 0, 0));
    // An error answer to the count message is negative (LB_ERR, CB_ERR), so the list comes back
    // empty.
    for (int i = 0; i < count; ++i) {
        LRESULT length = SendMessageA(control, lengthMsg, static_cast<WPARAM>(i), 0);
        // The length message leaves out the terminator but the text message writes it: "abc"
        // answers 3, needs 4 bytes, and is cut back to 3 below.
        std::string item(length > 0 ? static_cast<size_t>(length) + 1 : 1, '\0');
        LRESULT copied = SendMessageA(control, textMsg, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item[0]));
        item.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
        items.push_back(item);
    }
    return items;
}
} // namespace

std::vector<std::string> ListBoxItems(HWND list)
{
    return ItemTexts(list, LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT);
}

std::vector<std::string> ComboBoxItems(HWND combo)
{
    return ItemTexts(combo, CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT);
}

HWND HostWindow()
{
    // One top-level window for the whole run: under Xvfb without a window
    // manager, destroying a top-level window waits for the X server.
    static HWND host = nullptr;
    if (!host) {
        RegisterOnce();
        host = CreateWindowExA(0, kClassName, "WinKit test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50,
                               520, 340, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    }
    SetForegroundWindow(host);
    return host;
}

RecordingParent::RecordingParent()
{
    RegisterOnce();
    m_hwnd = CreateWindowExA(WS_EX_CONTROLPARENT, kClassName, "", WS_CHILD | WS_VISIBLE, 0, 0, 500, 300,
                             HostWindow(), nullptr, GetModuleHandleA(nullptr), nullptr);
    // The object is stored before the procedure is installed, so Proc finds it from its first
    // message on. Messages sent during creation went to DefWindowProcA and are not recorded.
    SetWindowLongPtrA(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrA(m_hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Proc));
}

RecordingParent::RecordingParent(OnHost)
{
    m_hwnd = HostWindow();
    SetWindowLongPtrA(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // A value other than 0 also tells the destructor that the window is the borrowed host, which
    // must not be destroyed.
    m_hostProc = SetWindowLongPtrA(m_hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Proc));
}

RecordingParent::~RecordingParent()
{
    if (m_hostProc) {
        SetWindowLongPtrA(m_hwnd, GWLP_WNDPROC, m_hostProc);
        SetWindowLongPtrA(m_hwnd, GWLP_USERDATA, 0);
    } else {
        DestroyWindow(m_hwnd);
    }
    Pump();
}

HWND RecordingParent::AddChild(const char *className, DWORD style, int id, DWORD exStyle, int x, int y,
                               int width, int height)
{
    // For a child window the menu argument carries the control id.
    return CreateWindowExA(exStyle, className, "", WS_CHILD | WS_VISIBLE | style, x, y, width, height,
                           m_hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleA(nullptr), nullptr);
}

void RecordingParent::Pump()
{
    qwtest::PumpMessages();
}

LRESULT CALLBACK RecordingParent::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto *self = reinterpret_cast<RecordingParent *>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    // Menu and accelerator commands have an lParam of 0 and go on to the default procedure; only
    // commands from controls are recorded.
    if (self && msg == WM_COMMAND && lParam) {
        self->notices.push_back({msg, LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)});
        return 0;
    }
    if (self && msg == WM_NOTIFY) {
        auto *header = reinterpret_cast<NMHDR *>(lParam);
        // Recorded before the marker overwrites idFrom, so the notice keeps the real control id.
        self->notices.push_back({msg, static_cast<int>(header->idFrom), header->code, header->hwndFrom});
        if (self->markKeysHandled)
            header->idFrom = 0x12345678;
        return self->notifyAnswer;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// One procedure serves all counted windows, so only one window class can be watched at a time.
WNDPROC MessageCounter::classProc;
std::vector<UINT> MessageCounter::seen;

LRESULT CALLBACK MessageCounter::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Recorded before forwarding, so a message that the class procedure sends in turn stands after
    // the one that caused it.
    seen.push_back(msg);
    return CallWindowProcA(classProc, hwnd, msg, wParam, lParam);
}

void MessageCounter::Reset(const char *className)
{
    WNDCLASSA wc;
    // The null instance looks the class up among those the system defines.
    GetClassInfoA(nullptr, className, &wc);
    classProc = wc.lpfnWndProc;
    seen.clear();
}

} // namespace wktest
