#include "WinKit/ClipWaitWindow.h"

#include "SysLib/SysFunctions.h"
#include "WinKit/MemDialogTemplate.h"

namespace {

const char kWaitingText[] = "Es wird auf das Programm gewartet, dem der Inhalt der Zwischenablage gehört: "
                            "es hat ihn noch nicht übergeben.";

// The messages by which a window is closed or its button pressed.
bool EndsTheWait(UINT message)
{
    return message == WM_COMMAND || message == WM_SYSCOMMAND || message == WM_CLOSE;
}

// Under Wine a thread hands its focus on to the X server with the time of
// the last message it took, and the X server refuses a focus older than its
// last change: the click on the window is newer than anything this thread
// took while it waited, so its focus would stay unknown to the X server and
// the keys would go nowhere.  A message of its own, posted and taken now,
// makes that time the present.  Only that message is taken.
void TakeAMessageOfNow()
{
    const UINT kNow = WM_APP + 0x3A5;
    MSG message;
    if (PostThreadMessageA(GetCurrentThreadId(), kNow, 0, 0))
        PeekMessageA(&message, reinterpret_cast<HWND>(-1), kNow, kNow, PM_REMOVE);
}

} // namespace

CClipWaitWindow::CClipWaitWindow(HWND near) : m_near(near), m_focus(GetFocus())
{
    m_ended = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_close = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (m_ended && m_close)
        m_thread = CreateThread(nullptr, 0, Run, this, 0, nullptr);
}

CClipWaitWindow::~CClipWaitWindow()
{
    if (m_thread) {
        // The user who clicked the window moved the activation there: it goes
        // back to where the wait began, as after a box, and before the
        // window goes, so that keys typed from now on reach that window and
        // not the queue of a thread about to end.  The hand-over sends this
        // thread's windows their messages, answered here.
        const bool handBack = m_window && GetForegroundWindow() == m_window && m_near && IsWindow(m_near);
        if (handBack) {
            TakeAMessageOfNow();
            SetForegroundWindow(m_near);
            GiveTheKeysBack();
        }
        SetEvent(m_close);
        Sys_WaitAnsweringSent(1, &m_thread, INFINITE);
        CloseHandle(m_thread);
        // The window's thread tells the window system of its own focus on
        // a connection of its own, which may come after this thread's and
        // go with the window: once that thread has ended, the keys are
        // given back once more, unless the user went elsewhere meanwhile.
        if (handBack && GetForegroundWindow() == m_near) {
            TakeAMessageOfNow();
            GiveTheKeysBack();
        }
    }
    if (m_ended)
        CloseHandle(m_ended);
    if (m_close)
        CloseHandle(m_close);
}

void CClipWaitWindow::GiveTheKeysBack() const
{
    // The window that had the keys when the wait began takes them again (a
    // dialog taking the activation back may have put them on its first
    // control).  The window system's keyboard focus went with the click
    // while this thread's focus may have stayed where it was, and a focus
    // that does not change is not passed on to the window system, which
    // would leave the keys with no window: so it is taken away first.
    const bool hadKeys = m_focus && IsWindow(m_focus) && (m_focus == m_near || IsChild(m_near, m_focus));
    if (const HWND focus = hadKeys ? m_focus : GetFocus()) {
        SetFocus(nullptr);
        SetFocus(focus);
    }
}

void CClipWaitWindow::PlaceOverNear(HWND dialog) const
{
    RECT over = {};
    if (!m_near || !GetWindowRect(m_near, &over))
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &over, 0);
    RECT own = {};
    GetWindowRect(dialog, &own);
    const int width = own.right - own.left, height = own.bottom - own.top;
    SetWindowPos(dialog, HWND_TOP, over.left + (over.right - over.left - width) / 2,
                 over.top + (over.bottom - over.top - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

INT_PTR CALLBACK CClipWaitWindow::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        reinterpret_cast<const CClipWaitWindow *>(lParam)->PlaceOverNear(dialog);
        // No focus: setting it would take the activation from the window
        // the user types into.
        return FALSE;
    }
    // Sent by another thread or program: dropped, answered as handled.
    if (EndsTheWait(message) && InSendMessageEx(nullptr) != ISMEX_NOSEND)
        return TRUE;
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
        const auto *self = reinterpret_cast<const CClipWaitWindow *>(GetWindowLongPtrA(dialog, DWLP_USER));
        SetEvent(self->m_ended);
        return TRUE;
    }
    return FALSE;
}

DWORD WINAPI CClipWaitWindow::Run(void *parameter)
{
    auto *self = static_cast<CClipWaitWindow *>(parameter);
    typedef CMemDialogTemplate T;
    // The button is IDCANCEL, so that Escape and the window's close press it.
    T layout("Zwischenablage", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 220, 62, "MS Sans Serif", 8);
    layout.Add(T::Static, 0xFFFF, kWaitingText, SS_LEFT, 7, 7, 206, 24);
    layout.Add(T::Button, IDCANCEL, "Nicht mehr warten", WS_TABSTOP | BS_DEFPUSHBUTTON, 70, 40, 80, 14);
    // Without an owner: a window of this thread owned by one of the waiting
    // thread would join the two threads' input, and the waiting one takes
    // none of it.
    HWND dialog = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), layout.Get(), nullptr, DialogProc,
                                             reinterpret_cast<LPARAM>(self));
    // Without the window the thread ends at once (Gone).
    if (!dialog)
        return 0;
    self->m_window = dialog;
    for (;;) {
        const DWORD woken = MsgWaitForMultipleObjects(1, &self->m_close, FALSE, INFINITE, QS_ALLINPUT);
        if (woken != WAIT_OBJECT_0 + 1)
            break;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!IsDialogMessageA(dialog, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        }
    }
    DestroyWindow(dialog);
    return 0;
}
