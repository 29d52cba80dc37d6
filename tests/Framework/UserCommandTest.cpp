#include "Framework/NextMessage.h"
#include "Framework/UserCommand.h"
#include "Framework/WinApp.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A window that records, for each command it gets, whether it counted as
// the user's.
std::vector<bool> g_userCommands;

LRESULT CALLBACK RecordCommands(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND)
        g_userCommands.push_back(UserCommand_FromInput());
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

DWORD WINAPI SendCommandFromAnotherThread(void *target)
{
    SendMessageA(static_cast<HWND>(target), WM_COMMAND, 9, 0);
    return 0;
}

class UserCommandTest : public ::testing::Test {
protected:
    UserCommandTest()
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = RecordCommands;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "UserCommandTestWnd";
        RegisterClassA(&wc);
        window = CreateWindowA("UserCommandTestWnd", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                               wc.hInstance, nullptr);
        g_userCommands.clear();
    }
    ~UserCommandTest() override { DestroyWindow(window); }

    // Takes the thread's queue through the framework's loop until it is
    // empty, as the program's loop takes it.
    static void TakeQueue()
    {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            ASSERT_TRUE(AfxGetNextMessage(&msg));
            DispatchMessageA(&msg);
        }
    }
    // Notes that the thread handles a message of the given kind, as a loop
    // does when it took one.
    static void Handle(UINT message)
    {
        MSG msg = {};
        msg.message = message;
        UserCommand_NoteTaken(msg);
    }

    HWND window = nullptr;
};

// A command posted for a click counts as the user's when the loop takes it,
// once, while the same command posted plainly, one posted while the
// thread handles no input, and one sent from another thread do not.
TEST_F(UserCommandTest, APostForTheUsersClickArrivesAsTheUsers)
{
    ASSERT_NE(nullptr, window);
    Handle(WM_LBUTTONUP);
    ASSERT_TRUE(UserCommand_Post(window, 7, 0));
    ASSERT_TRUE(PostMessageA(window, WM_COMMAND, 7, 0));
    TakeQueue();
    Handle(WM_TIMER);
    ASSERT_TRUE(UserCommand_Post(window, 8, 0));
    TakeQueue();
    Handle(WM_KEYDOWN);
    HANDLE sender = CreateThread(nullptr, 0, SendCommandFromAnotherThread, window, 0, nullptr);
    ASSERT_NE(nullptr, sender);
    while (MsgWaitForMultipleObjects(1, &sender, FALSE, INFINITE, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1) {
        MSG msg;
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    CloseHandle(sender);
    EXPECT_EQ((std::vector<bool>{true, false, false, false}), g_userCommands);
}

// While the program waits for another program, a command sent within the
// thread is not the user's, though a key started the wait; afterwards it
// is again.
TEST_F(UserCommandTest, NoCommandIsTheUsersDuringAWaitForAnotherProgram)
{
    ASSERT_NE(nullptr, window);
    Handle(WM_KEYDOWN);
    {
        const CProgramWait waiting;
        SendMessageA(window, WM_COMMAND, 1, 0);
    }
    SendMessageA(window, WM_COMMAND, 2, 0);
    EXPECT_EQ((std::vector<bool>{false, true}), g_userCommands);
}

} // namespace
