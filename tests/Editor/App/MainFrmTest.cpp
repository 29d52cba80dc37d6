// The main frame's stored string: set by WM_COPYDATA from any program, its
// address given only to the frame's own thread.
#include "Editor/App/MainFrm.h"
#include "Framework/AfxRes.h"

#include "SysLib/RegKeys.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char kRegistryKey[] = "QW-EditorMainFrmTest";

// Opens the frame's request handlers to the test.
class RequestFrame : public CMainFrame {
public:
    using CMainFrame::OnCopyData;
    using CMainFrame::OnInstanceRequest;
};

class MainFrame : public ::testing::Test {
protected:
    void SetUp() override { CRegKeys::SetAppKeyNames(kRegistryKey, "Editor"); }
    void TearDown() override
    {
        RegDeleteTreeA(HKEY_CURRENT_USER, (std::string("Software\\") + kRegistryKey).c_str());
        RegDeleteKeyA(HKEY_CURRENT_USER, (std::string("Software\\") + kRegistryKey).c_str());
        CRegKeys::SetAppKeyNames(nullptr, nullptr);
    }
    static BOOL SetString(RequestFrame &frame, ULONG_PTR code, const void *data, DWORD size)
    {
        COPYDATASTRUCT record = {code, size, const_cast<void *>(data)};
        return frame.OnCopyData(nullptr, &record);
    }
};

// A window of its own thread that answers WM_EDITOR_REQUEST through the
// frame, so that the frame sees a sender on another thread.
LRESULT CALLBACK ForwardProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_EDITOR_REQUEST) {
        auto *frame = reinterpret_cast<RequestFrame *>(GetWindowLongPtrA(window, GWLP_USERDATA));
        return frame->OnInstanceRequest(wParam, lParam);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// WM_EDITOR_REQUEST code 4 sent from a thread of its own.
struct AddressRequest {
    HWND window;
    DWORD_PTR answer;
};

DWORD WINAPI SendAddressRequest(void *parameter)
{
    auto *request = static_cast<AddressRequest *>(parameter);
    SendMessageTimeoutA(request->window, WM_EDITOR_REQUEST, EDITOR_REQUEST_STRING_ADDRESS, 0, SMTO_NORMAL, qwtest::kEventWaitMs,
                        &request->answer);
    return 0;
}

} // namespace

TEST_F(MainFrame, StoredStringIsReadWithinItsSize)
{
    RequestFrame frame;
    EXPECT_TRUE(SetString(frame, COPYDATA_SET_STRING, "first", 6));
    EXPECT_STREQ("first", frame.GetStoredString());
    // Three bytes given, no terminator among them: the rest is not read.
    EXPECT_TRUE(SetString(frame, COPYDATA_SET_STRING, "abcGUARD", 3));
    EXPECT_STREQ("abc", frame.GetStoredString());
    const wchar_t wide[] = L"Gr\u00FC\u00DFe";
    EXPECT_TRUE(SetString(frame, COPYDATA_SET_STRING | COPYDATA_UNICODE, wide, sizeof wide));
    EXPECT_STREQ("Gr\xFC\xDF" "e", frame.GetStoredString());
}

TEST_F(MainFrame, StoredStringAddressOnlyOnTheOwnThread)
{
    RequestFrame frame;
    SetString(frame, COPYDATA_SET_STRING, "abc", 4);
    EXPECT_EQ(reinterpret_cast<LRESULT>(frame.GetStoredString()),
              frame.OnInstanceRequest(EDITOR_REQUEST_STRING_ADDRESS, 0));

    WNDCLASSA wc = {};
    wc.lpfnWndProc = ForwardProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "QwTestFrameForward";
    RegisterClassA(&wc);
    HWND window = CreateWindowA(wc.lpszClassName, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance,
                                nullptr);
    ASSERT_NE(window, nullptr);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&frame));
    AddressRequest request = {window, 1};
    HANDLE sender = CreateThread(nullptr, 0, SendAddressRequest, &request, 0, nullptr);
    ASSERT_NE(sender, nullptr);
    // The sent message is handled here while this thread waits for the
    // sender to end.
    MSG msg;
    while (MsgWaitForMultipleObjects(1, &sender, FALSE, qwtest::kEventWaitMs, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1)
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    CloseHandle(sender);
    DWORD_PTR answer = request.answer;
    EXPECT_EQ(0u, answer);
    DestroyWindow(window);
    UnregisterClassA(wc.lpszClassName, wc.hInstance);
}

// Code outside the frame reaches the menu icons through the frame: the
// operations act on the frame's own menu bar.
TEST_F(MainFrame, MenuIconOperationsActOnTheFramesMenu)
{
    const UINT kCopy = ID_EDIT_COPY, kForeign = 40999;  // tests/Editor/EditorTests.rc: copy has image 6
    HMENU bar = CreateMenu();
    HMENU edit = CreatePopupMenu();
    AppendMenuA(edit, MF_STRING, kCopy, "&Kopieren\tStrg+Einf");
    AppendMenuA(edit, MF_STRING, kForeign, "Fremd");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "&Bearbeiten");
    auto *frame = new CMainFrame;
    ASSERT_TRUE(frame->Create(nullptr, "Icons", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300)));
    ::SetMenu(frame->m_hWnd, bar);
    // Opening the popup makes its items owner-drawn with their records.
    frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(edit), 0);

    EXPECT_EQ(6, frame->GetMenuCommandImage(kCopy));
    EXPECT_EQ(2, frame->SetMenuItemText(kCopy, "\tStrg+C"));
    EXPECT_EQ(1, frame->SetMenuItemText(kCopy, "&Kopieren\tStrg+C"));
    EXPECT_EQ(1, frame->SetMenuCommandImage(kForeign, 6));
    EXPECT_EQ(-1, frame->GetMenuCommandImage(kCopy));
    HICON icon = LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
    const int added = frame->AddMenuIcon(icon, kCopy);
    EXPECT_GT(added, 6);
    EXPECT_EQ(added, frame->GetMenuCommandImage(kCopy));
    frame->DestroyWindow();  // deletes the frame and its menu
}
