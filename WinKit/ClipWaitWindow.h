// The window that a read of the clipboard shows once it has waited its
// patience for the clipboard's owner (Clip_Read): it says that the program
// waits for the program that owns the clipboard's contents, and its button
// "Nicht mehr warten" ends the wait.
// It runs on a thread of its own: the waiting thread goes on taking nothing
// from its queue but what other threads and programs send (the keys typed
// meanwhile stay there for the window they were typed into), while the
// user can click the window.  It shows without taking the activation, so
// that a key typed as it comes neither presses its button nor is lost.
#pragma once

#include <windows.h>

class CClipWaitWindow {
public:
    // Shows the window over `near` (null: in the middle of the screen).
    explicit CClipWaitWindow(HWND near);
    // Closes the window, answering what is sent meanwhile, and gives the
    // activation back to `near`, and the keys to the window of this thread
    // that had them when the window came, when the user had moved the
    // activation to the window.
    ~CClipWaitWindow();
    CClipWaitWindow(const CClipWaitWindow &) = delete;
    CClipWaitWindow &operator=(const CClipWaitWindow &) = delete;

    // Whether the window's thread runs: false when it could not be started,
    // and then nobody can end the wait by this window.
    bool Runs() const { return m_thread != nullptr; }
    // Set once the window has gone without the user: it could not be made.
    HANDLE Gone() const { return m_thread; }
    // Set once the user ended the wait: the button, Escape or the window's
    // close.  The same messages sent by another thread or program end
    // nothing, as the program's other windows drop what others send them
    // while it waits for another program.
    HANDLE Ended() const { return m_ended; }

private:
    static DWORD WINAPI Run(void *self);
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    void PlaceOverNear(HWND dialog) const;
    void GiveTheKeysBack() const;

    const HWND m_near;
    const HWND m_focus;
    HANDLE m_ended = nullptr;
    HANDLE m_close = nullptr;
    HANDLE m_thread = nullptr;
    HWND volatile m_window = nullptr;
};
