#include "WinKit/PopupList.h"

#include "tests/Support/TestSupport.h"
#include "tests/WinKit/TestWindows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using wktest::RecordingParent;

namespace {

class PopupListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RECT area = {100, 100, 300, 220};
        popup = PopupList_Create(0, WS_BORDER, &area, wktest::HostWindow(), 1408);
        ASSERT_NE(nullptr, popup);
        list = GetDlgItem(popup, POPUPLIST_LISTBOX_ID);
        bar = GetDlgItem(popup, POPUPLIST_SCROLLBAR_ID);
        ASSERT_NE(nullptr, list);
        ASSERT_NE(nullptr, bar);
    }
    void TearDown() override
    {
        if (popup)
            DestroyWindow(popup);
    }

    std::vector<std::string> Items() const
    {
        std::vector<std::string> items;
        int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            char text[256] = "";
            SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
            items.push_back(text);
        }
        return items;
    }

    void Fill(int count)
    {
        for (int i = 0; i < count; ++i) {
            char text[16];
            wsprintfA(text, "item%02d", i);
            SendMessageA(popup, PLM_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        }
    }

    SCROLLINFO BarInfo() const
    {
        SCROLLINFO info = {};
        info.cbSize = sizeof info;
        info.fMask = SIF_ALL;
        GetScrollInfo(bar, SB_CTL, &info);
        return info;
    }

    HWND popup = nullptr;
    HWND list = nullptr;
    HWND bar = nullptr;
};

} // namespace

TEST_F(PopupListTest, PostedStringsAreSortedFreedAndCounted)
{
    for (const char *text : {"b", "a", "c"})
        ASSERT_TRUE(PopupList_PostString(popup, text));
    EXPECT_EQ(3, PopupList_PendingStrings());
    ASSERT_TRUE(qwtest::WaitFor([] { return PopupList_PendingStrings() == 0; }));
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), Items());

    SCROLLINFO info = BarInfo();
    EXPECT_EQ(0, info.nMin);
    EXPECT_EQ(3, info.nMax);
    int itemHeight = static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
    RECT client;
    GetClientRect(popup, &client);
    // The bar limits its page to the size of the range.
    EXPECT_EQ(static_cast<UINT>(std::min(static_cast<int>(client.bottom / itemHeight), info.nMax + 1)), info.nPage);
    Fill(30);
    EXPECT_EQ(static_cast<UINT>(client.bottom / itemHeight), BarInfo().nPage);
    EXPECT_EQ(33, BarInfo().nMax);
}

// A UTF-16 text keeps the letters the code page lacks: beside the 8-bit
// name that the system's conversion would make of it, it is an entry of its
// own.
TEST_F(PopupListTest, PostedUtf16StringsKeepEveryLetter)
{
    ASSERT_TRUE(PopupList_PostStringW(popup, L"a\u03A9b.txt"));
    ASSERT_TRUE(PopupList_PostString(popup, "aOb.txt"));
    ASSERT_TRUE(qwtest::WaitFor([] { return PopupList_PendingStrings() == 0; }));
    std::vector<std::wstring> items;
    const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        wchar_t text[64] = L"";
        SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
        items.push_back(text);
    }
    std::sort(items.begin(), items.end());
    EXPECT_EQ((std::vector<std::wstring>{L"aOb.txt", L"a\u03A9b.txt"}), items);
}

TEST_F(PopupListTest, OnlyItsOwnHeapStringsAreFreed)
{
    // Marked but not made by the popup's allocator, and unmarked: both are
    // shown and left to the sender.
    char stackText[] = "fremd";
    SendMessageA(popup, PLM_ADDSTRING, PLM_HEAP_STRING, reinterpret_cast<LPARAM>(stackText));
    std::string unmarked = "eigen";
    SendMessageA(popup, PLM_ADDSTRING, 0, reinterpret_cast<LPARAM>(unmarked.c_str()));
    EXPECT_STREQ("fremd", stackText);
    EXPECT_EQ((std::vector<std::string>{"eigen", "fremd"}), Items());

    // Strings still queued when the popup goes are freed with it.
    ASSERT_TRUE(PopupList_PostString(popup, "x"));
    ASSERT_TRUE(PopupList_PostString(popup, "y"));
    HWND gone = popup;
    DestroyWindow(popup);
    popup = nullptr;
    EXPECT_EQ(0, PopupList_PendingStrings());
    // A post to a popup that no longer exists fails and frees its copy.
    EXPECT_FALSE(PopupList_PostString(gone, "z"));
    EXPECT_EQ(0, PopupList_PendingStrings());
}

TEST_F(PopupListTest, IndexesAndSelectionKeepTheirSign)
{
    Fill(3);
    char first[] = "zz-first";
    char last[] = "zz-last";
    SendMessageA(popup, PLM_INSERTSTRING, PLM_HEAP_STRING | 0, reinterpret_cast<LPARAM>(first));
    SendMessageA(popup, PLM_INSERTSTRING, PLM_HEAP_STRING | 0xFFFF, reinterpret_cast<LPARAM>(last));
    std::vector<std::string> items = Items();
    ASSERT_EQ(5u, items.size());
    EXPECT_EQ("zz-first", items.front());
    EXPECT_EQ("zz-last", items.back());

    SendMessageA(popup, LB_SETCURSEL, 2, 0);
    EXPECT_EQ(2, SendMessageA(list, LB_GETCURSEL, 0, 0));
    SendMessageA(popup, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    EXPECT_EQ(LB_ERR, SendMessageA(list, LB_GETCURSEL, 0, 0));
    EXPECT_EQ(5, SendMessageA(popup, LB_GETCOUNT, 0, 0));
}

TEST_F(PopupListTest, GripDragNeverShrinksBelowTwoBars)
{
    RECT client;
    GetClientRect(popup, &client);
    int barWidth = GetSystemMetrics(SM_CXVSCROLL);
    SendMessageA(popup, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.right - 2, client.bottom - 2));
    SendMessageA(popup, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(0, 0));
    GetClientRect(popup, &client);
    EXPECT_EQ(2 * barWidth, client.right);
    EXPECT_EQ(2 * barWidth, client.bottom);
    SendMessageA(popup, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(100, 50));
    GetClientRect(popup, &client);
    EXPECT_GT(client.right, 2 * barWidth);
    SendMessageA(popup, WM_LBUTTONUP, 0, 0);
    // After the drag, moving changes nothing; a click outside the grip starts none.
    RECT before = client;
    SendMessageA(popup, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, 10));
    SendMessageA(popup, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
    SendMessageA(popup, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(200, 200));
    GetClientRect(popup, &client);
    EXPECT_EQ(before.right, client.right);
    EXPECT_EQ(before.bottom, client.bottom);
    // The list and the bar follow the size.
    RECT listRect;
    GetWindowRect(list, &listRect);
    EXPECT_EQ(client.right - barWidth + 1, listRect.right - listRect.left);
}

TEST_F(PopupListTest, WheelScrollsByWholeNotchesOnce)
{
    Fill(30);
    SendMessageA(list, WM_MOUSEWHEEL, MAKEWPARAM(0, -60), 0);
    EXPECT_EQ(0, SendMessageA(list, LB_GETTOPINDEX, 0, 0));
    SendMessageA(list, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
    EXPECT_EQ(1, SendMessageA(list, LB_GETTOPINDEX, 0, 0));
    EXPECT_EQ(1, BarInfo().nPos);
    SendMessageA(popup, WM_VSCROLL, SB_PAGEDOWN, reinterpret_cast<LPARAM>(bar));
    EXPECT_EQ(1 + static_cast<int>(BarInfo().nPage), SendMessageA(list, LB_GETTOPINDEX, 0, 0));
    SendMessageA(popup, WM_VSCROLL, SB_TOP, reinterpret_cast<LPARAM>(bar));
    EXPECT_EQ(0, SendMessageA(list, LB_GETTOPINDEX, 0, 0));
}

TEST_F(PopupListTest, ListNotificationsReachTheOwnerUnderTheCommandId)
{
    RecordingParent owner{RecordingParent::OnHost{}};
    Fill(2);
    SendMessageA(popup, WM_COMMAND, MAKEWPARAM(POPUPLIST_LISTBOX_ID, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    ASSERT_EQ(1u, owner.notices.size());
    EXPECT_EQ(1408, owner.notices[0].id);
    EXPECT_EQ(static_cast<UINT>(LBN_SELCHANGE), owner.notices[0].code);
    EXPECT_EQ(list, owner.notices[0].from);
}

namespace {

// The system's list box procedure, which the stand-in below passes on to.
WNDPROC g_systemListProc;

// A list box as its documentation promises it: it reports a change of its
// selection, so a click on the entry that is selected already (the one the
// hover selected) brings no notice.  Wine's list box does report that click.
LRESULT CALLBACK ReportsChangesOnlyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP) {
        const LRESULT hit = CallWindowProcW(g_systemListProc, hwnd, LB_ITEMFROMPOINT, 0, lParam);
        if (HIWORD(hit) == 0 &&
            static_cast<LRESULT>(LOWORD(hit)) == CallWindowProcW(g_systemListProc, hwnd, LB_GETCURSEL, 0, 0))
            return 0;
    }
    return CallWindowProcW(g_systemListProc, hwnd, msg, wParam, lParam);
}

} // namespace

// The pointer coming onto an entry selects it without a notice; a click on
// it then reaches the owner once as a selection notice, whether the list
// box reports that click itself or not.
TEST_F(PopupListTest, AClickOnTheHoveredEntryReachesTheOwnerOnce)
{
    Fill(3);
    SetWindowPos(popup, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    g_systemListProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(list, GWLP_USERDATA));
    for (bool reportsChangesOnly : {false, true}) {
        SCOPED_TRACE(reportsChangesOnly ? "list box reporting changes only" : "system list box");
        const WNDPROC own = reportsChangesOnly ? ReportsChangesOnlyProc : g_systemListProc;
        SetWindowLongPtrW(list, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(own));
        SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        const int entry = reportsChangesOnly ? 2 : 1;
        RECT item = {};
        SendMessageA(list, LB_GETITEMRECT, entry, reinterpret_cast<LPARAM>(&item));
        POINT point = {(item.left + item.right) / 2, (item.top + item.bottom) / 2};
        ClientToScreen(list, &point);

        RecordingParent owner{RecordingParent::OnHost{}};
        qwtest::SendMouse(point, 0);
        EXPECT_TRUE(qwtest::WaitFor([&] { return SendMessageA(list, LB_GETCURSEL, 0, 0) == entry; }));
        EXPECT_TRUE(owner.notices.empty());
        qwtest::SendMouse(point, MOUSEEVENTF_LEFTDOWN);
        qwtest::SendMouse(point, MOUSEEVENTF_LEFTUP);
        // The button's release has been handled, with all it sends, once
        // the first notice came.
        EXPECT_TRUE(qwtest::WaitFor([&] { return !owner.notices.empty(); }));
        RecordingParent::Pump();
        int selectionNotices = 0;
        for (const wktest::Notice &notice : owner.notices)
            if (notice.code == static_cast<UINT>(LBN_SELCHANGE)) {
                ++selectionNotices;
                EXPECT_EQ(1408, notice.id);
                EXPECT_EQ(list, notice.from);
            }
        EXPECT_EQ(1, selectionNotices);
        EXPECT_EQ(entry, SendMessageA(list, LB_GETCURSEL, 0, 0));
        // The pointer moves on out of the list.
        qwtest::SendMouse({point.x, point.y + 400}, 0);
    }
    SetWindowLongPtrW(list, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(g_systemListProc));
}

TEST(PopupListMonitor, RectangleOfTheMonitorOrThePrimaryScreen)
{
    RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    RECT inside = {10, 10, 20, 20}, outside = {-5000, -5000, -4990, -4990}, monitor;
    PopupList_GetMonitorRect(&inside, &monitor);
    EXPECT_TRUE(EqualRect(&screen, &monitor));
    PopupList_GetMonitorRect(&outside, &monitor);
    EXPECT_TRUE(EqualRect(&screen, &monitor));
}
