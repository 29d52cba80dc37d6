// A window trusts a pointer message only while its own thread's code sends
// it through SendOwnMessage: not sent plainly, not posted, not from another
// thread of the same process.
#include "Framework/OwnMessage.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

const UINT kPointerMessage = WM_APP + 7;

int g_trusted;
int g_refused;

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != kPointerMessage)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    ++(IsOwnMessage(message, wParam, lParam) ? g_trusted : g_refused);
    // A message sent on inside the handler has a mark of its own; the
    // outer one still holds afterwards.
    if (wParam == 1)
        SendOwnMessage(hwnd, message, 2, lParam + 1);
    return IsOwnMessage(message, wParam, lParam);
}

class OwnMessage : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = RecordingProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "QwOwnMessageTest";
        RegisterClassA(&wc);
        window = CreateWindowA(wc.lpszClassName, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance, nullptr);
        ASSERT_NE(window, nullptr);
        g_trusted = g_refused = 0;
    }
    void TearDown() override { DestroyWindow(window); }

    HWND window = nullptr;
    int block = 0;
    LPARAM Pointer() const { return reinterpret_cast<LPARAM>(&block); }
};

TEST_F(OwnMessage, OnlyItsOwnThreadsSendsAreTrusted)
{
    EXPECT_EQ(1, SendOwnMessage(window, kPointerMessage, 1, Pointer()));
    EXPECT_EQ(2, g_trusted);  // the outer message and the one sent inside it

    EXPECT_EQ(0, SendMessageA(window, kPointerMessage, 0, Pointer()));
    PostMessageA(window, kPointerMessage, 0, Pointer());
    qwtest::PumpMessages();
    // Another thread's mark is its own: the window's thread does not see it.
    std::atomic<bool> sent(false);
    std::thread other([&] {
        SendOwnMessage(window, kPointerMessage, 0, Pointer());
        sent = true;
    });
    EXPECT_TRUE(qwtest::WaitFor([&] { return sent.load(); }, 30000));
    other.join();
    EXPECT_EQ(2, g_trusted);
    EXPECT_EQ(3, g_refused);
}

} // namespace
