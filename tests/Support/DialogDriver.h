// Drives dialogs that the test thread runs modal: a driver thread waits for
// a dialog of this process to open, fills its fields, presses its buttons
// and reads back what it shows, while the test thread sits in the dialog's
// message loop.  Steps that need the dialog's own thread (the keyboard
// focus, thread-bound calls) run there through OnTestThread.  Step failures
// are collected and read by the test thread after Join (assertions are not
// used on the driver thread).
#pragma once

#include "tests/Support/TestSupport.h"

#include <windows.h>

#include <functional>
#include <string>

namespace qwtest {

// A visible top-level dialog window ("#32770") of this process whose title
// is `title` (any title when null); null when there is none.
HWND FindDialog(const char *title);

class DialogDriver {
public:
    // Starts a thread that runs `steps` at once; made on the test thread.
    explicit DialogDriver(std::function<void(DialogDriver &)> steps);
    ~DialogDriver();
    DialogDriver(const DialogDriver &) = delete;
    DialogDriver &operator=(const DialogDriver &) = delete;

    // Waits for the driver thread to end, running the steps it hands to
    // this thread meanwhile; returns the collected failures (empty when
    // every step worked).  A driver never joined reports its failures as
    // a test failure when it goes.
    std::string Join();

    // Steps (called on the driver thread).
    // Waits up to timeoutMs for a dialog with the title; null (and a failure)
    // when none opened.
    HWND WaitDialog(const char *title, DWORD timeoutMs = kEventWaitMs);
    // Waits until the window is gone; false (and a failure) on timeout.
    bool WaitGone(HWND hWnd, DWORD timeoutMs = kEventWaitMs);
    void SetText(HWND hDlg, int id, const std::string &text);
    std::string GetText(HWND hDlg, int id);
    // Presses a push button as the user does; returns at once, so the button
    // may open further dialogs.
    void Click(HWND hDlg, int id);
    // Clicks a check box or radio button and waits until it was handled.
    void Press(HWND hDlg, int id);
    int GetCheck(HWND hDlg, int id);
    // Selects an item of a list box or combo box by index.
    void Select(HWND hDlg, int id, int index);
    int GetSelection(HWND hDlg, int id);
    // The window with the keyboard focus on the dialog's thread.
    HWND Focus(HWND hDlg);
    // Waits up to timeoutMs for the condition (polling; the dialog's thread
    // works meanwhile); false when it did not come true.
    bool WaitUntil(const std::function<bool()> &condition, DWORD timeoutMs = kEventWaitMs);
    // The texts of all child windows, joined by '\n' (for message boxes).
    std::string AllTexts(HWND hDlg);
    // Runs `action` on the test thread, inside the modal loop it sits in
    // (or in Join), and returns when it ran.
    void OnTestThread(const std::function<void()> &action);
    void Fail(const std::string &what);

private:
    static DWORD WINAPI ThreadMain(LPVOID self);
    static LRESULT CALLBACK TestThreadProc(HWND, UINT, WPARAM, LPARAM);
    HWND Item(HWND hDlg, int id);

    std::function<void(DialogDriver &)> m_steps;
    std::string m_failures;
    HWND m_testThreadWindow;  // message-only window of the test thread
    HANDLE m_thread;
    bool m_joined = false;
    // The steps the driver has ended (waits, controls worked, steps run on
    // the test thread): Join waits as long as they go on.
    volatile LONG m_stepsEnded = 0;
};

// Steps that wait for the next dialog with the title (any when null) and
// run `action` on it on the test thread, as the dialog's own code would.
std::function<void(DialogDriver &)> OnNextDialog(std::function<void(HWND)> action, const char *title = nullptr);

// Steps that wait for the next box, keep its texts in `shown` and press its
// OK button.
std::function<void(DialogDriver &)> ReadBoxAndConfirm(std::string &shown);

// The texts of the dialog's check boxes, radio buttons and static texts
// that their controls cut off, one a line with the width it needs and the
// width it has (empty when every text is shown whole).
std::string CutOffTexts(HWND dialog);

} // namespace qwtest
