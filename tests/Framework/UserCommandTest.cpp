#include "Framework/NextMessage.h"
#include "Framework/UserCommand.h"
#include "Framework/WinApp.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A window that records, for each command it gets, whether it counted as
// the user's; a click on it posts the command 7 for the user, as a
// toolbar's button does.
std::vector<bool> g_userCommands;
const WPARAM kClickCommand = 7;

LRESULT CALLBACK RecordCommands(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND)
        g_userCommands.push_back(UserCommand_FromInput());
    else if (message == WM_LBUTTONUP)
        UserCommand_Post(hwnd, kClickCommand, 0);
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
    // Takes the thread's queue until it is empty with a loop of its own, as
    // a loop of the system that asks no filter (a drag's) takes it.
    static void TakeQueuePlainly()
    {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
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

// While every loop is watched, whatever loop takes the queue notes each
// message once: a command another program posted behind the user's click
// is not the user's, though no loop of the framework took it, while the
// command posted for the click still counts, also when the framework's
// loop takes it.
TEST_F(UserCommandTest, WatchingEveryLoopNotesWhatAnyLoopTakes)
{
    ASSERT_NE(nullptr, window);
    ASSERT_TRUE(UserCommand_WatchEveryLoop(true));
    ASSERT_TRUE(PostMessageA(window, WM_LBUTTONUP, 0, 0));
    TakeQueue();
    ASSERT_TRUE(PostMessageA(window, WM_LBUTTONUP, 0, 0));
    ASSERT_TRUE(PostMessageA(window, WM_COMMAND, 9, 0));
    TakeQueuePlainly();
    EXPECT_TRUE(UserCommand_WatchEveryLoop(false));
    EXPECT_EQ((std::vector<bool>{true, false, true}), g_userCommands);
}

} // namespace
