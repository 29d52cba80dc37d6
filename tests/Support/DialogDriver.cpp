/*
 * Runs a test's dialog steps on a second thread while the test thread sits in a modal loop. Steps
 * find windows by polling and work controls through messages, which the dialog's thread handles.
 * Work that must happen on the test thread is sent to a message-only window created there before
 * the driver thread starts. Failures gather in one string that Join returns, and a counter of
 * ended steps tells Join whether the driver still makes progress. The free functions at the end
 * wrap common step sequences and measure cut-off texts.
 */
#include "tests/Support/DialogDriver.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qwtest {

namespace {

struct FindArgs {
    const char *title;
    HWND found;
};

// Returning TRUE goes on to the next window and FALSE ends the enumeration, so the first match in
// EnumWindows' order wins.
BOOL CALLBACK FindProc(HWND hWnd, LPARAM lParam)
{
    FindArgs *args = (FindArgs *)lParam;
    DWORD pid = 0;
    GetWindowThreadProcessId(hWnd, &pid);
    if (pid != GetCurrentProcessId() || !IsWindowVisible(hWnd))
        return TRUE;
    char cls[16] = "";
    GetClassNameA(hWnd, cls, sizeof(cls));
    if (lstrcmpA(cls, "#32770") != 0)
        return TRUE;
    if (args->title) {
        char text[256] = "";
        GetWindowTextA(hWnd, text, sizeof(text));
        if (lstrcmpA(text, args->title) != 0)
            return TRUE;
    }
    args->found = hWnd;
    return FALSE;
}

// Appends one line per window, empty ones included; a text beyond 1023 bytes is cut.
BOOL CALLBACK CollectText(HWND hWnd, LPARAM lParam)
{
    char text[1024] = "";
    GetWindowTextA(hWnd, text, sizeof(text));
    std::string *all = (std::string *)lParam;
    *all += text;
    *all += '\n';
    return TRUE;
}

bool IsComboBox(HWND hWnd)
{
    char cls[16] = "";
    GetClassNameA(hWnd, cls, sizeof(cls));
    return lstrcmpiA(cls, "ComboBox") == 0;
}

} // namespace

HWND FindDialog(const char *title)
{
    FindArgs args = {title, nullptr};
    EnumWindows(FindProc, (LPARAM)&args);
    return args.found;
}

namespace {

const char kTestThreadClass[] = "QwTestDriverTarget";
const UINT kRunOnTestThread = WM_APP + 1;

HWND CreateTestThreadWindow(WNDPROC proc)
{
    // The class is registered once and keeps the procedure of the first call; later drivers only
    // create another window of it.
    static ATOM registered = 0;
    if (!registered) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = kTestThreadClass;
        registered = RegisterClassA(&wc);
    }
    // Messages sent to this window run on the thread that creates it, which is why the constructor
    // and not the driver thread makes it.
    return CreateWindowExA(0, kTestThreadClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleA(nullptr),
                           nullptr);
}

} // namespace

DialogDriver::DialogDriver(std::function<void(DialogDriver &)> steps)
    : m_steps(std::move(steps)), m_testThreadWindow(CreateTestThreadWindow(TestThreadProc))
{
    if (!m_testThreadWindow)
        m_failures = "no window for steps on the test thread\n";
    // The steps may begin before CreateThread returns, so the window and the other members they
    // use are set up by now.
    m_thread = CreateThread(nullptr, 0, ThreadMain, this, 0, nullptr);
    if (!m_thread)
        m_failures += "driver thread not started\n";
}

DialogDriver::~DialogDriver()
{
    // A driver whose failures the test never read reports them itself.
    if (!m_joined) {
        // Join comes before DestroyWindow, since remaining steps may still be sent to the window.
        std::string failures = Join();
        if (!failures.empty())
            ADD_FAILURE() << failures;
    }
    if (m_testThreadWindow)
        DestroyWindow(m_testThreadWindow);
}

LRESULT CALLBACK DialogDriver::TestThreadProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != kRunOnTestThread)
        return DefWindowProcA(hWnd, message, wParam, lParam);
    (*(const std::function<void()> *)lParam)();
    return 0;
}

// Blocks until the action has run, so the action may refer to locals of the calling step. A sent
// message is only handled when the test thread looks at its queue, in a modal loop or in Join. The
// step counts as ended even when there is no window.
void DialogDriver::OnTestThread(const std::function<void()> &action)
{
    if (m_testThreadWindow)
        SendMessageA(m_testThreadWindow, kRunOnTestThread, 0, (LPARAM)&action);
    else
        Fail("step not run on the test thread");
    InterlockedIncrement(&m_stepsEnded);
}

DWORD WINAPI DialogDriver::ThreadMain(LPVOID self)
{
    DialogDriver *driver = (DialogDriver *)self;
    driver->m_steps(*driver);
    return 0;
}

// A second call finds no thread handle and returns the same failures again.
std::string DialogDriver::Join()
{
    m_joined = true;
    if (m_thread) {
        // The test thread must keep its dialogs alive meanwhile; a driver
        // that never ends is a failure of its own.  Steps sent to this
        // thread still run, so a late one cannot block the driver.
        // Its own waits are bounded each, so the bound here, for a driver
        // that ended no step, covers several; a driver of many steps on a
        // slow machine takes as long as they take.
        const DWORD limit = 4 * kEventWaitMs, kLookMs = 1000;
        LONG steps = m_stepsEnded;
        DWORD movedAt = GetTickCount();
        DWORD result = WAIT_TIMEOUT;
        // `still` is the time since the last ended step, not since the start: each change of the
        // counter sets it back. Waiting in slices of at most a second lets the counter be looked
        // at even when no message arrives.
        for (DWORD still = 0; still < limit; still = GetTickCount() - movedAt) {
            result = MsgWaitForMultipleObjects(1, &m_thread, FALSE, std::min(limit - still, kLookMs), QS_SENDMESSAGE);
            if (result == WAIT_OBJECT_0 + 1) {
                MSG msg;
                PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // runs the steps sent here
            } else if (result != WAIT_TIMEOUT) {
                // Either the thread ended or the wait itself failed; the check after the loop
                // tells them apart.
                break;
            }
            if (m_stepsEnded != steps) {
                steps = m_stepsEnded;
                movedAt = GetTickCount();
            }
        }
        if (result != WAIT_OBJECT_0)
            m_failures += "driver thread did not end\n";
        CloseHandle(m_thread);
        m_thread = nullptr;
    }
    return m_failures;
}

void DialogDriver::Fail(const std::string &what)
{
    m_failures += what + "\n";
}

namespace {

// Lists hidden windows too, as in ` [#32770 "Open" visible]`, so a failure shows what was there
// instead.
BOOL CALLBACK DescribeWindow(HWND hWnd, LPARAM lParam)
{
    DWORD pid = 0;
    GetWindowThreadProcessId(hWnd, &pid);
    if (pid != GetCurrentProcessId())
        return TRUE;
    char cls[64] = "", text[128] = "";
    GetClassNameA(hWnd, cls, sizeof(cls));
    GetWindowTextA(hWnd, text, sizeof(text));
    std::string *all = (std::string *)lParam;
    *all += std::string(" [") + cls + " \"" + text + "\"" + (IsWindowVisible(hWnd) ? " visible" : "") + "]";
    return TRUE;
}

// Closes the visible windows of this process, so that a test whose dialog
// did not show up as expected does not wait for it forever.
BOOL CALLBACK CloseWindow(HWND hWnd, LPARAM)
{
    DWORD pid = 0;
    GetWindowThreadProcessId(hWnd, &pid);
    // Posted rather than sent, so the driver does not wait for the window's thread.
    if (pid == GetCurrentProcessId() && IsWindowVisible(hWnd))
        PostMessageA(hWnd, WM_CLOSE, 0, 0);
    return TRUE;
}

} // namespace

// On a timeout the windows are described before they are asked to close, so the message shows the
// state that the wait met.
HWND DialogDriver::WaitDialog(const char *title, DWORD timeoutMs)
{
    HWND found = nullptr;
    if (!WaitUntil([&] { return (found = FindDialog(title)) != nullptr; }, timeoutMs)) {
        std::string windows;
        EnumWindows(DescribeWindow, (LPARAM)&windows);
        Fail(std::string("no dialog \"") + (title ? title : "*") + "\" opened; windows:" + windows);
        EnumWindows(CloseWindow, 0);
    }
    return found;
}

// A hidden window counts as gone, even if it still exists.
bool DialogDriver::WaitGone(HWND hWnd, DWORD timeoutMs)
{
    if (WaitUntil([hWnd] { return !IsWindow(hWnd) || !IsWindowVisible(hWnd); }, timeoutMs))
        return true;
    Fail("dialog did not close");
    return false;
}

// Accepts a null dialog and records a failure, so steps after a failed WaitDialog fail in turn
// without sending anything. The step is counted before the caller sends its message.
HWND DialogDriver::Item(HWND hDlg, int id)
{
    InterlockedIncrement(&m_stepsEnded);
    HWND h = hDlg ? GetDlgItem(hDlg, id) : nullptr;
    if (!h)
        Fail("no control " + std::to_string(id));
    return h;
}

void DialogDriver::SetText(HWND hDlg, int id, const std::string &text)
{
    if (HWND h = Item(hDlg, id))
        SendMessageA(h, WM_SETTEXT, 0, (LPARAM)text.c_str());
}

// Gives an empty string for a missing control as well; only the recorded failure tells it from an
// empty field. At most 1023 bytes are read.
std::string DialogDriver::GetText(HWND hDlg, int id)
{
    HWND h = Item(hDlg, id);
    if (!h)
        return std::string();
    char text[1024] = "";
    SendMessageA(h, WM_GETTEXT, sizeof(text), (LPARAM)text);
    return text;
}

// Posts the command to the dialog itself, bypassing the button, so the command arrives even when
// the button is disabled.
void DialogDriver::Click(HWND hDlg, int id)
{
    if (HWND h = Item(hDlg, id))
        PostMessageA(hDlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)h);
}

// BM_CLICK goes through the control, so an automatic check box changes its state too. The call
// returns only after the handler, so a handler that opens a modal dialog would hold the driver
// here.
void DialogDriver::Press(HWND hDlg, int id)
{
    if (HWND h = Item(hDlg, id))
        SendMessageA(h, BM_CLICK, 0, 0);
}

int DialogDriver::GetCheck(HWND hDlg, int id)
{
    HWND h = Item(hDlg, id);
    return h ? (int)SendMessageA(h, BM_GETCHECK, 0, 0) : -1;
}

// These messages change the selection without notifying the parent, so the dialog's
// selection-change code does not run.
void DialogDriver::Select(HWND hDlg, int id, int index)
{
    if (HWND h = Item(hDlg, id))
        SendMessageA(h, IsComboBox(h) ? CB_SETCURSEL : LB_SETCURSEL, (WPARAM)index, 0);
}

int DialogDriver::GetSelection(HWND hDlg, int id)
{
    HWND h = Item(hDlg, id);
    // -2 keeps a missing control apart from -1, which both control kinds answer for no selection.
    if (!h)
        return -2;
    return (int)SendMessageA(h, IsComboBox(h) ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
}

// GetFocus would only see the calling thread's queue, so the dialog's thread is asked for its
// state. Null means no focus or a failed query.
HWND DialogDriver::Focus(HWND hDlg)
{
    GUITHREADINFO info;
    ZeroMemory(&info, sizeof(info));
    info.cbSize = sizeof(info);
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(hDlg, nullptr), &info))
        return nullptr;
    return info.hwndFocus;
}

// The condition is tested before the clock, so it runs at least once even with a timeout of 0. The
// unsigned difference survives a wrap of the tick count: from 0xFFFFFFF0 to 0x10 is 32 ms.
bool DialogDriver::WaitUntil(const std::function<bool()> &condition, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start >= timeoutMs) {
            InterlockedIncrement(&m_stepsEnded);
            return false;
        }
        Sleep(10);
    }
    InterlockedIncrement(&m_stepsEnded);
    return true;
}

std::string DialogDriver::AllTexts(HWND hDlg)
{
    std::string all;
    EnumChildWindows(hDlg, CollectText, (LPARAM)&all);
    return all;
}

// The returned steps keep the title as a pointer, so its text must outlive them. Without a dialog
// the action is skipped and WaitDialog's failure remains.
std::function<void(DialogDriver &)> OnNextDialog(std::function<void(HWND)> action, const char *title)
{
    return [action, title](DialogDriver &d) {
        if (HWND dialog = d.WaitDialog(title))
            d.OnTestThread([&] { action(dialog); });
    };
}

// `shown` is held by reference and must live until the driver has ended. The texts are read before
// the click, because the box goes away with it.
std::function<void(DialogDriver &)> ReadBoxAndConfirm(std::string &shown)
{
    return [&shown](DialogDriver &d) {
        if (HWND box = d.WaitDialog(nullptr)) {
            shown = d.AllTexts(box);
            d.Click(box, IDOK);
        }
    };
}

// A text needs its extent in the control's font; a button's text stands
// behind its box or circle (13 pixels at 96 dots an inch) and a gap of half
// a digit.
std::string CutOffTexts(HWND dialog)
{
    std::string cut;
    for (HWND control = GetWindow(dialog, GW_CHILD); control; control = GetWindow(control, GW_HWNDNEXT)) {
        char className[16] = "";
        GetClassNameA(control, className, sizeof className);
        const LONG style = GetWindowLongA(control, GWL_STYLE);
        const LONG kind = style & BS_TYPEMASK;
        const bool choice = lstrcmpiA(className, "Button") == 0 &&
                            (kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE ||
                             kind == BS_AUTO3STATE || kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON);
        // The types up to SS_RIGHT are left, centered and right-aligned text; other static types
        // are skipped.
        const bool label = lstrcmpiA(className, "Static") == 0 && (style & SS_TYPEMASK) <= SS_RIGHT;
        if (!choice && !label)
            continue;
        char text[256] = "";
        GetWindowTextA(control, text, sizeof text);
        // The '&' before a mnemonic is not shown; "&&" shows one.
        std::string shown;
        // "&Save && exit" becomes "Save & exit"; a single '&' at the very end stays.
        for (size_t i = 0; text[i]; ++i) {
            if (text[i] == '&' && text[i + 1])
                ++i;
            shown += text[i];
        }
        HDC dc = GetDC(control);
        // A fresh DC holds the system font, so the control's own font must be selected before
        // measuring.
        HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)));
        SIZE extent = {};
        GetTextExtentPoint32A(dc, shown.data(), (int)shown.size(), &extent);
        INT digit = 0;
        GetCharWidth32A(dc, '0', '0', &digit);
        // At 120 dots an inch this gives 16; with a digit 8 wide, a check box then needs its
        // text's width plus 20.
        const int glyph = MulDiv(13, GetDeviceCaps(dc, LOGPIXELSX), 96);
        SelectObject(dc, oldFont);
        ReleaseDC(control, dc);
        const int needed = extent.cx + (choice ? glyph + digit / 2 : 0);
        RECT client = {};
        GetClientRect(control, &client);
        // The text is measured as one line, so a label that wraps onto several lines is listed
        // too.
        if (needed > client.right)
            cut += "\"" + shown + "\" needs " + std::to_string(needed) + " of " + std::to_string(client.right) + "\n";
    }
    return cut;
}

} // namespace qwtest
