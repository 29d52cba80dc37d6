// The frame's status pane service on a real frame and status bar.
#include "Editor/App/MainFrm.h"
#include "Editor/resource.h"

#include "SysLib/RegKeys.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// TearDown deletes this key under HKEY_CURRENT_USER\Software with what is in it, so the name has
// to stay one that nothing but this test uses.
const char kRegistryKey[] = "QW-EditorPanesTest";

// Builds a real frame for a test and finds its status bar. Requests go in as window messages, and
// the results are read back from the bar itself, not from the frame's own bookkeeping.
class FramePanes : public ::testing::Test {
protected:
    void SetUp() override
    {
        CRegKeys::SetAppKeyNames(kRegistryKey, "Editor");
        // The frame has to come from the heap, as destroying its window deletes the object. The
        // key names are set first, so that settings looked up through CRegKeys during creation
        // already fall under the test's key.
        frame = new CMainFrame;
        ASSERT_TRUE(frame->Create(nullptr, "Panes", WS_OVERLAPPEDWINDOW, CRect(0, 0, 600, 300)));
        // A permanent lookup finds just the object already attached to the handle and makes no
        // temporary wrapper, which the cast to CStatusBar relies on.
        bar = static_cast<CStatusBar *>(CWnd::FromHandlePermanent(::GetDlgItem(frame->m_hWnd, AFX_IDW_STATUS_BAR)));
        ASSERT_NE(nullptr, bar);
    }
    void TearDown() override
    {
        if (frame)
            frame->DestroyWindow();  // deletes the frame
        RegDeleteTreeA(HKEY_CURRENT_USER, (std::string("Software\\") + kRegistryKey).c_str());
        RegDeleteKeyA(HKEY_CURRENT_USER, (std::string("Software\\") + kRegistryKey).c_str());
        CRegKeys::SetAppKeyNames(nullptr, nullptr);
    }
    LRESULT Request(WPARAM code, const void *argument)
    {
        return StatusPanes_Send(frame->m_hWnd, code, reinterpret_cast<LPARAM>(argument));
    }
    UINT IdAt(int index)
    {
        UINT id = 0, style = 0;
        int width = 0;
        bar->GetPaneInfo(index, id, style, width);
        return id;
    }
    // Draws pane `index` as the bar would and reads the middle pixel.
    COLORREF DrawnColour(int index)
    {
        HDC dc = CreateCompatibleDC(nullptr);
        // A new memory DC holds a one pixel monochrome bitmap, in which no colour would survive,
        // hence an explicit 32-bit one.
        HBITMAP bitmap = CreateBitmap(40, 20, 1, 32, nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap);
        DRAWITEMSTRUCT item = {ODT_STATIC, AFX_IDW_STATUS_BAR, static_cast<UINT>(index), ODA_DRAWENTIRE, 0,
                               bar->m_hWnd, dc, {0, 0, 40, 20}, 0};
        frame->SendMessage(WM_DRAWITEM, AFX_IDW_STATUS_BAR, reinterpret_cast<LPARAM>(&item));
        COLORREF colour = GetPixel(dc, 1, 1);
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        return colour;
    }

    CMainFrame *frame = nullptr;
    CStatusBar *bar = nullptr;
};

TEST_F(FramePanes, GroupsComeAndGoAndColouredPanesKeepTheirRecords)
{
    ASSERT_EQ(3, bar->GetCount());
    const UINT scanner[] = {90};
    StatusPaneList scannerList = {scanner, nullptr, 1};
    EXPECT_EQ(0, Request(STATUS_PANES_INSERT, &scannerList));  // before code 0
    const UINT user[] = {5, 0};
    // With a count of -1 the list ends at the code 0, so it adds one pane. The scanner list,
    // refused a moment ago, is then accepted: 3 + 1 + 1 = 5 panes, with code 90 behind the user
    // pane.
    StatusPaneList userList = {user, nullptr, -1};
    EXPECT_EQ(1, Request(STATUS_PANES_SET_USER, &userList));
    LRESULT group = Request(STATUS_PANES_INSERT, &scannerList);
    ASSERT_EQ(5, bar->GetCount());
    EXPECT_EQ(90u, IdAt(2));
    EXPECT_EQ(ID_INDICATOR_CAPS, IdAt(3));

    StatusPaneRequest text = {-1, "Scan", 0, RGB(255, 0, 0), -1};
    EXPECT_EQ(1, Request(STATUS_PANES_SET_TEXT, &text));
    EXPECT_STREQ("Scan", bar->GetPaneText(2));
    EXPECT_EQ(RGB(255, 0, 0), DrawnColour(2));
    StatusPaneRequest outside = {7, "x", 0, -1, -1};
    EXPECT_EQ(0, Request(STATUS_PANES_SET_TEXT, &outside));

    // The user panes go; the scanner's coloured pane keeps its place.
    StatusPaneList none = {nullptr, nullptr, 0};
    // Five panes become four and code 90 moves from index 2 to 1. Its text and colour have to move
    // along, or the checks below would find them at the old index.
    EXPECT_EQ(0, Request(STATUS_PANES_SET_USER, &none));
    ASSERT_EQ(4, bar->GetCount());
    EXPECT_EQ(90u, IdAt(1));
    EXPECT_STREQ("Scan", bar->GetPaneText(1));
    EXPECT_EQ(RGB(255, 0, 0), DrawnColour(1));
    // Default colours turn it back into a plain pane with its text.
    StatusPaneRequest plain = {-1, nullptr, 1, -1, -1};
    EXPECT_EQ(1, Request(STATUS_PANES_SET_COLORS, &plain));
    EXPECT_EQ(0u, bar->GetPaneStyle(1) & SBPS_OWNERDRAW);
    EXPECT_STREQ("Scan", bar->GetPaneText(1));

    // The answer of the insertion is what names the group for removal. Afterwards the bar is back
    // to three panes.
    EXPECT_EQ(3, frame->SendMessage(WM_STATUS_PANES, STATUS_PANES_REMOVE, group));
    EXPECT_EQ(ID_INDICATOR_CAPS, IdAt(1));
    EXPECT_EQ(1, frame->SendMessage(WM_STATUS_PANES, 9, 0));
    EXPECT_EQ(MENUICON_QUERY_ANSWER, frame->SendMessage(WM_MENUICON_QUERY));
}

} // namespace

// "Fenster fixieren" keeps the frame above the others and lets it go again.
TEST_F(FramePanes, TopMostCommandTogglesTheFramesPlace)
{
    // Reads the style anew on each call, so one lambda serves before and after the command.
    auto topMost = [&] { return (::GetWindowLongPtrA(frame->m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; };
    ASSERT_FALSE(topMost());
    frame->SendMessage(WM_COMMAND, ID_WINDOW_TOPMOST);
    EXPECT_TRUE(topMost());
    frame->SendMessage(WM_COMMAND, ID_WINDOW_TOPMOST);
    EXPECT_FALSE(topMost());
}
