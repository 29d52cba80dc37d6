/*
 * Drives a CToolBarNew inside a real, visible MFC frame and reads the outcome back from the
 * control with tool bar messages. The fixture creates the frame, docks the bar and leaves it
 * without buttons, so a test loads a strip or sets buttons before it looks at them. Updates and
 * commands travel from the bar to CBarFrame, which answers the update queries and records each
 * WM_COMMAND it gets. Some commands arrive by the message queue, so a test calls Pump before it
 * reads that record. The menu test works through a timer callback and two global lists, because
 * the menu's own loop blocks the test meanwhile.
 */
#include "Controls/Toolbar/ToolBarNew.h"

#include "Framework/CmdUI.h"
#include "Framework/FrameWnd.h"
#include "Framework/WinApp.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Tool bars of tests/Controls/ControlsTests.rc.
const UINT kBar23 = 128;  // 17 images, 23 items, ids 40001..40017
// Shares 40001 with the long bar, which lets a test load both strips and see which image a
// repeated id gets.
const UINT kBarShort = 130; // items 40020, separator, 40001
const UINT kBarMissing = 131;
const UINT kFirstId = 40001;
const UINT kNoHandlerId = 40009;
const UINT kCheckedId = 40010;
const UINT kDisabledId = 40011;

// The frame's ids of the 23 items: 0 separators.
const UINT kItems[23] = {40001, 40002, 40003, 40004, 0, 40005, 0, 40006, 40007, 40008, 40009, 0,
                         40010, 40011, 0, 40012, 0, 40013, 40014, 0, 40015, 40016, 40017};

// A frame whose commands 40001..40017 have handlers except kNoHandlerId;
// kCheckedId is checked and kDisabledId disabled by update handlers.  It
// records the commands it receives.
class CBarFrame : public CFrameWnd {
public:
    // A member of the frame, so it lives until the frame object is deleted.
    CToolBarNew m_bar;
    // Whole wParam values: the id in the low word, the notification code in the high word.
    std::vector<WPARAM> m_commands;

    // TRUE is how MFC learns that a command has a handler. Ids outside 40001 to 40017, and
    // kNoHandlerId, go to the base class, which has no handler for them here.
    BOOL OnCmdMsg(UINT nID, int nCode, void *pExtra, AFX_CMDHANDLERINFO *pHandlerInfo) override
    {
        if (nID < kFirstId || nID > kFirstId + 16 || nID == kNoHandlerId)
            return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
        if (nCode == CN_UPDATE_COMMAND_UI) {
            auto *ui = static_cast<CCmdUI *>(pExtra);
            // No Enable call is made for the checked id; its enabled state rests on the TRUE
            // returned for the command itself.
            if (nID == kCheckedId)
                ui->SetCheck(1);
            else if (nID == kDisabledId)
                ui->Enable(FALSE);
            else
                ui->Enable(TRUE);
        }
        return TRUE;
    }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // Recorded before routing, so commands that nobody handles, such as 32794, are seen too.
        m_commands.push_back(wParam);
        return CFrameWnd::OnCommand(wParam, lParam);
    }
};

class ToolBarNewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must be on the heap: CFrameWnd deletes itself when its window is destroyed.
        frame = new CBarFrame;
        ASSERT_TRUE(frame->Create(nullptr, "Leiste", WS_OVERLAPPEDWINDOW, CRect(0, 0, 600, 300)));
        app.m_pMainWnd = frame;
        // The two item bits choose what the context menu offers: the flat switch and the hide
        // command.
        ASSERT_TRUE(Bar().CreateEx(frame, TBSTYLE_FLAT | TBN_MENUITEM_BIT(TBN_MENU_FLAT) |
                                              TBN_MENUITEM_BIT(TBN_MENU_HIDE),
                                   0x50402834, CRect(2, 2, 2, 2), AFX_IDW_TOOLBAR));
        Bar().EnableDocking(CBRS_ALIGN_ANY);
        // Bar and frame must both allow docking before DockControlBar, since the frame creates its
        // dock bars in this call.
        frame->EnableDocking(CBRS_ALIGN_ANY);
        frame->DockControlBar(&Bar());
        frame->ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        // Cleared first, because MFC posts a quit message when the main window is destroyed, and
        // that would stay in the thread's queue for the next test.
        app.m_pMainWnd = nullptr;
        if (frame)
            frame->DestroyWindow();  // deletes the frame
    }
    CToolBarNew &Bar() { return frame->m_bar; }
    LRESULT Send(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) { return Bar().SendMessage(msg, wParam, lParam); }
    int Count() { return static_cast<int>(Send(TB_BUTTONCOUNT)); }
    TBBUTTON ButtonAt(int i)
    {
        TBBUTTON button = {};
        Send(TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&button));
        return button;
    }
    // Takes a command id, whereas ButtonAt takes a position.
    BYTE StateOf(UINT id) { return static_cast<BYTE>(Send(TB_GETSTATE, id)); }
    // Empties the thread's queue without waiting, so that posted messages are delivered before a
    // test checks for them.
    static void Pump()
    {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }

    // MFC needs an application object before windows are created. As a fixture member it is made
    // anew for each test and outlives the frame, which TearDown destroys.
    CWinApp app{"ToolBarNewTest"};
    CBarFrame *frame = nullptr;
};

// What ReadMenuAndPickFirst found in the open pop-up menu.
std::vector<CString> g_menuTexts;
// Runs parallel to g_menuTexts: the same index is the same menu item.
std::vector<UINT> g_menuStates;

void CALLBACK ReadMenuAndPickFirst(HWND, UINT, UINT_PTR id, DWORD)
{
    // "#32768" is the system's window class for pop-up menus.
    HWND popup = FindWindowA("#32768", nullptr);
    HMENU menu = popup ? reinterpret_cast<HMENU>(SendMessageA(popup, MN_GETHMENU, 0, 0)) : nullptr;
    // The menu is not up yet; the timer keeps running and tries again at the next tick.
    if (!menu)
        return;
    // Stopped before reading, so that a further tick cannot add the items twice.
    KillTimer(nullptr, id);
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        char text[64] = "";
        GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        g_menuTexts.push_back(text);
        g_menuStates.push_back(GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION));
    }
    // Posted, not sent: the menu's modal loop takes the keys after this callback returns. Down
    // selects the first item and Return chooses it.
    PostMessageA(popup, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageA(popup, WM_KEYDOWN, VK_RETURN, 0);
}

TEST(ToolBarNewImages, ImageOfCommandCountsNonZeroItemsBefore)
{
    const WORD first[] = {10, 0, 11, 12};
    const WORD second[] = {13, 0, 11, 14};
    const WORD *lists[] = {first, second};
    const int counts[] = {4, 4};
    struct Case {
        UINT id;
        int image;
    } cases[] = {{10, 0}, {11, 1}, {12, 2}, {13, 3}, {14, 5}, {99, 6}};
    // Zeros take no image. The first list uses images 0 to 2, so 13 gets 3, the second 11 takes up
    // 4 and 14 gets 5. The id 11 yields its first place, 1, and the unknown 99 yields the total,
    // 6.
    for (const Case &c : cases)
        EXPECT_EQ(c.image, CToolBarNew::ImageOfCommand(lists, counts, 2, c.id)) << c.id;
}

TEST_F(ToolBarNewTest, CreatesTheControlWithoutScrollBars)
{
    char name[40] = "";
    GetClassNameA(Bar().m_hWnd, name, sizeof name);
    EXPECT_STREQ(TOOLBAREX_CLASS, name);
    DWORD style = Bar().GetStyle();
    EXPECT_EQ(0u, style & (WS_HSCROLL | WS_VSCROLL));
    EXPECT_NE(0u, style & TBSTYLE_FLAT);
    EXPECT_EQ(0u, style & CBRS_GRIPPER);  // the bar draws the gripper, not the control
    EXPECT_NE(0u, Bar().GetBarStyle() & CBRS_GRIPPER);
    // Follows the system icon height: 32 gives 28, 48 gives 60 and is cut to 48, 16 gives -4 and
    // is raised to 16.
    int expected = std::min(std::max((GetSystemMetrics(SM_CYICON) - 32) * 2 + 28, 16), 48);
    EXPECT_EQ(expected, Bar().GetMinLength());
}

TEST_F(ToolBarNewTest, LoadsButtonsWithImagesInItemOrder)
{
    ASSERT_TRUE(Bar().LoadToolBar(kBar23));
    ASSERT_EQ(23, Count());
    int image = 0;
    for (int i = 0; i < 23; ++i) {
        TBBUTTON b = ButtonAt(i);
        // The image counter stands still at separators: 23 items less 6 zeros leave the 17 images
        // checked below.
        if (kItems[i] == 0) {
            EXPECT_TRUE(b.fsStyle & TBSTYLE_SEP) << i;
            EXPECT_EQ(-1, b.iBitmap) << i;
        } else {
            EXPECT_EQ(static_cast<int>(kItems[i]), b.idCommand) << i;
            EXPECT_EQ(image++, b.iBitmap) << i;
        }
    }
    EXPECT_EQ(17, image);
    TBX_BITMAPINFO strip = {};
    // The high word is the number of records the buffer can take.
    ASSERT_EQ(1, Send(TBXM_GETBITMAPINFO, MAKEWPARAM(0, 1), reinterpret_cast<LPARAM>(&strip)));
    EXPECT_EQ(17, strip.imageCount);
    EXPECT_EQ(17, strip.cellWidth);
    // Loaded before the frame laid it out, the bar sized itself to one row.
    CRect client;
    Bar().GetClientRect(&client);
    // Seventeen cells of 17 pixels make 289, so a wider client area means that the images fit side
    // by side.
    EXPECT_GT(client.Width(), 17 * 17);
}

TEST_F(ToolBarNewTest, KeepCountKeepsIdsAndOrderAndRenumbersImages)
{
    // Set before any strip is loaded; the load below must find the images for these ids
    // afterwards.
    const UINT ids[] = {40003, 0, 40001, 40020};
    ASSERT_TRUE(Bar().SetButtons(ids, 4));
    // The zero ends the list. The order matters: the short strip takes images 0 and 1, so the long
    // one starts at 2 and its third command, 40003, gets 4. 40001 is in both and keeps the earlier
    // image, 1.
    const UINT_PTR entries[] = {kBarShort, kBar23, 0};
    ASSERT_TRUE(Bar().LoadToolBars(entries, nullptr, TBN_KEEP_BUTTONS));
    ASSERT_EQ(4, Count());
    // Strip one holds 40020 and 40001 (images 0, 1); strip two follows.
    struct Expect {
        int id;
        int image;
    } expected[] = {{40003, 4}, {0, -1}, {40001, 1}, {40020, 0}};
    for (int i = 0; i < 4; ++i) {
        TBBUTTON b = ButtonAt(i);
        EXPECT_EQ(expected[i].image, b.iBitmap) << i;
        // For separators just the image is checked, not the id.
        if (expected[i].id) {
            EXPECT_EQ(expected[i].id, b.idCommand) << i;
        }
    }
    // The temporary vector lives until the end of the full expression, so its memory is valid
    // during the send.
    EXPECT_EQ(2, Send(TBXM_GETBITMAPINFO, MAKEWPARAM(0, 8), reinterpret_cast<LPARAM>(std::vector<TBX_BITMAPINFO>(8).data())));
}

TEST_F(ToolBarNewTest, MissingResourceLeavesTheBarAsItWas)
{
    ASSERT_TRUE(Bar().LoadToolBar(kBarShort));
    // The good strip comes first, so the load fails on its second entry and must still leave none
    // of the 23 items behind.
    const UINT_PTR entries[] = {kBar23, kBarMissing, 0};
    EXPECT_FALSE(Bar().LoadToolBars(entries));
    ASSERT_EQ(3, Count());
    EXPECT_EQ(40020, ButtonAt(0).idCommand);
}

TEST_F(ToolBarNewTest, IdleUpdateEnablesAndChecksByTheFramesHandlers)
{
    ASSERT_TRUE(Bar().LoadToolBar(kBar23));
    // Pressed and enabled before: disabling clears both.
    Send(TB_PRESSBUTTON, kDisabledId, TRUE);
    // TRUE asks for commands without a handler to be disabled, which is what turns kNoHandlerId
    // off.
    Bar().OnUpdateCmdUI(frame, TRUE);
    EXPECT_EQ(0, StateOf(kDisabledId) & (TBSTATE_ENABLED | TBSTATE_PRESSED));
    EXPECT_EQ(0, StateOf(kNoHandlerId) & TBSTATE_ENABLED);
    EXPECT_NE(0, StateOf(kFirstId) & TBSTATE_ENABLED);
    EXPECT_NE(0, StateOf(kCheckedId) & TBSTATE_CHECKED);
    // The style sits in the button record, which is read by position, so the id is converted
    // first.
    int index = static_cast<int>(Send(TB_COMMANDTOINDEX, kCheckedId));
    EXPECT_NE(0, ButtonAt(index).fsStyle & BTNS_CHECK);
    // Without disabling, a command without a handler keeps its state.
    Send(TB_ENABLEBUTTON, kNoHandlerId, TRUE);
    Bar().OnUpdateCmdUI(frame, FALSE);
    EXPECT_NE(0, StateOf(kNoHandlerId) & TBSTATE_ENABLED);
}

TEST_F(ToolBarNewTest, DockedLayoutIsOneRowWithBordersAndCommitsTheMruWidth)
{
    ASSERT_TRUE(Bar().LoadToolBar(kBar23));
    CSize docked = Bar().CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK);
    // A width of 17000 is far more than the buttons need, so the control answers with its one-row
    // size: width in the low word, height in the high word.
    DWORD row = static_cast<DWORD>(Send(TBXM_CALCLAYOUT, 17000, 0));
    // Named with its class to get the base part alone; with FALSE for stretching it adds no
    // stretched length.
    CSize frameSize = Bar().CControlBar::CalcFixedLayout(FALSE, TRUE);
    EXPECT_EQ(static_cast<int>(LOWORD(row)) + frameSize.cx, docked.cx);
    EXPECT_EQ(static_cast<int>(HIWORD(row)) + frameSize.cy, docked.cy);
    // A floating length too short for any button is held at the minimum.
    CSize tiny = Bar().CalcDynamicLayout(1, LM_HORZ | LM_COMMIT);
    EXPECT_GE(tiny.cx, Bar().GetMinLength());
    EXPECT_EQ(tiny.cx, Bar().m_nMRUWidth);
    // The frame puts the bar across its top.
    frame->RecalcLayout();
    CRect bar;
    Bar().GetWindowRect(&bar);
    // In client coordinates the top edge of the frame's inside is 0, wherever the window stands on
    // the screen.
    frame->ScreenToClient(&bar);
    EXPECT_EQ(0, bar.top);
    EXPECT_EQ(docked.cy, bar.Height());
}

TEST_F(ToolBarNewTest, MenuCommandsAndStyles)
{
    // Positions outside the menu's items give -1 and change nothing that the calls below can see.
    EXPECT_EQ(-1, Bar().SetMenuCommand(5, 1234));
    EXPECT_EQ(-1, Bar().SetMenuCommand(-1, 1234));
    // Each successful call returns the command it replaces: first the preset 0xD003, then the
    // 32794 set here.
    EXPECT_EQ(0xD003, Bar().SetMenuCommand(TBN_MENU_FLAT, 32794));
    EXPECT_EQ(32794, Bar().SetMenuCommand(TBN_MENU_FLAT, 32795));
    ASSERT_TRUE(Bar().LoadToolBar(kBar23));
    DWORD old = Bar().ModifyWindowStyle(0, TBSTYLE_FLAT, TRUE);
    EXPECT_NE(0u, old & TBSTYLE_FLAT);
    EXPECT_EQ(0u, Bar().GetStyle() & TBSTYLE_FLAT);
    EXPECT_TRUE(Bar().IsVisible());  // the relayout hides and shows it again
}

TEST_F(ToolBarNewTest, ContextMenuOffersTheChosenItemsAndSendsTheirCommands)
{
    ASSERT_TRUE(Bar().LoadToolBar(kBar23));
    // The chosen item must arrive at the frame under this id and not under its preset one.
    Bar().SetMenuCommand(TBN_MENU_FLAT, 32794);
    // The menu runs modally: a timer reads it and picks its first item.
    g_menuTexts.clear();
    g_menuStates.clear();
    UINT_PTR timer = SetTimer(nullptr, 0, 100, ReadMenuAndPickFirst);
    ASSERT_NE(0u, timer);
    CRect rect;
    Bar().GetWindowRect(&rect);
    // WM_CONTEXTMENU carries screen coordinates, which is what GetWindowRect gives. The send
    // returns after the menu has closed.
    Send(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Bar().m_hWnd), MAKELPARAM(rect.right - 2, rect.top + 2));
    // Covers the case that no menu appeared and the callback never stopped its timer.
    KillTimer(nullptr, timer);
    // Flat switch, separator, hide command: the two items asked for in SetUp with a line between
    // them. The first is checked because the bar was created with TBSTYLE_FLAT.
    ASSERT_EQ(3u, g_menuTexts.size());
    EXPECT_STREQ("Flache Symbolleiste", g_menuTexts[0]);
    EXPECT_NE(0u, g_menuStates[0] & MF_CHECKED);
    EXPECT_NE(0u, g_menuStates[1] & MF_SEPARATOR);
    EXPECT_STREQ("ausblenden", g_menuTexts[2]);
    Pump();
    ASSERT_FALSE(frame->m_commands.empty());
    EXPECT_EQ(32794u, LOWORD(frame->m_commands.back()));
}

TEST_F(ToolBarNewTest, HideCommandHidesTheBarThroughTheFrame)
{
    ASSERT_TRUE(Bar().LoadToolBar(kBar23));
    ASSERT_TRUE(Bar().IsVisible());
    Send(WM_COMMAND, 0xD004, 0);
    // Checked without Pump, so the bar must be hidden by the time the send returns.
    EXPECT_FALSE(Bar().IsVisible());
}

TEST_F(ToolBarNewTest, HostedComboCommandsReachTheFrameOnce)
{
    ASSERT_TRUE(Bar().LoadToolBar(kBar23));
    CWnd combo;
    ASSERT_TRUE(combo.Create("ComboBox", nullptr, WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(0, 0, 80, 120),
                             &Bar(), 700));
    // The result is the child's index, the same one that GetChildWnd takes below. The id names the
    // button that the combo box is tied to.
    EXPECT_EQ(0, Bar().AddChildWnd(&combo, kFirstId + 1, -1, TRUE));
    EXPECT_EQ(&combo, Bar().FindChildWnd(700, 0));
    EXPECT_EQ(combo.m_hWnd, Bar().GetChildWnd(0)->m_hWnd);
    EXPECT_EQ(nullptr, Bar().GetChildWnd(1));
    combo.SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("eins"));
    combo.SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("zwei"));
    // Item data goes on the second entry alone, so the two selections cover both ways to form the
    // command.
    combo.SendMessage(CB_SETITEMDATA, 1, 41000);
    combo.SendMessage(CB_SETCURSEL, 1);
    frame->m_commands.clear();
    // CB_SETCURSEL sends no CBN_SELCHANGE, so the notification is made by hand.
    Send(WM_COMMAND, MAKEWPARAM(700, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo.m_hWnd));
    Pump();
    // Two entries: the notification, passed on once, and then the command taken from the item
    // data.
    ASSERT_EQ(2u, frame->m_commands.size());
    EXPECT_EQ(MAKEWPARAM(700, CBN_SELCHANGE), frame->m_commands[0]);
    EXPECT_EQ(41000u, frame->m_commands[1]);
    // Without item data the id plus the selection follows.
    combo.SendMessage(CB_SETCURSEL, 0);
    frame->m_commands.clear();
    Send(WM_COMMAND, MAKEWPARAM(700, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo.m_hWnd));
    Pump();
    ASSERT_EQ(2u, frame->m_commands.size());
    // The selection is 0, so 700 + 0 gives 700, this time with no notification code in the high
    // word.
    EXPECT_EQ(700u, frame->m_commands[1]);
    // Destroyed while its parent bar still exists and before the local CWnd goes out of scope.
    combo.DestroyWindow();
}

TEST_F(ToolBarNewTest, ButtonHelpersInvertTheEnabledBit)
{
    ASSERT_TRUE(Bar().LoadToolBar(kBar23));
    // stateStyle packs two values: the button state in the high word, the style in the low word.
    UINT id = 0, stateStyle = 0;
    int image = -5;
    ASSERT_TRUE(Bar().GetButton(0, &id, &stateStyle, &image));
    EXPECT_EQ(kFirstId, id);
    EXPECT_EQ(0u, stateStyle >> 16);  // enabled reads as 0
    EXPECT_EQ(0, image);
    Bar().SetButton(0, 41234, 0, 5);  // SetButton takes the plain state: disabled
    ASSERT_TRUE(Bar().GetButton(0, &id, &stateStyle, &image));
    EXPECT_EQ(41234u, id);
    // The plain state 0 was set, and GetButton flips the enabled bit, so a disabled button reads
    // as TBSTATE_ENABLED.
    EXPECT_EQ(static_cast<UINT>(TBSTATE_ENABLED), stateStyle >> 16);
    EXPECT_EQ(5, image);
    EXPECT_EQ(0, StateOf(41234) & TBSTATE_ENABLED);
    Bar().SetButtonEx(0, -1, 0, -2, 0, 0);  // SetButtonEx takes it inverted: enabled
    // The button is still found under 41234, so the -1 passed as id left the id alone.
    EXPECT_NE(0, StateOf(41234) & TBSTATE_ENABLED);
    WORD exStyle = 0;
    EXPECT_EQ(0, Bar().SetButtonEx(1, -1, -1, -2, TBXS_NOHOT, TBXS_NOHOT));
    // Null pointers stand for values the caller does not want.
    ASSERT_TRUE(Bar().GetButtonEx(1, nullptr, nullptr, nullptr, &exStyle));
    EXPECT_EQ(TBXS_NOHOT, exStyle);
    EXPECT_TRUE(Bar().MakeCheckGroup(0, 3));
    // The first button of a group carries the start bit as well; a later one has the group bit
    // alone.
    EXPECT_EQ(BTNS_GROUP | BTNS_GROUPSTART, ButtonAt(0).fsStyle & (BTNS_GROUP | BTNS_GROUPSTART));
    EXPECT_EQ(BTNS_GROUP, ButtonAt(2).fsStyle & (BTNS_GROUP | BTNS_GROUPSTART));
    EXPECT_FALSE(Bar().MakeCheckGroup(0, 1));
}

TEST_F(ToolBarNewTest, SwatchColoursAsRgbOrFiveSixFive)
{
    ASSERT_TRUE(Bar().LoadToolBar(kBar23));
    const UINT ids[] = {kFirstId, kFirstId + 1};
    const COLORREF colours[] = {RGB(1, 2, 3), RGB(4, 5, 6)};
    Bar().SetButtonColors(2, ids, colours, static_cast<COLORREF>(-1));
    // The second id is the button at position 1, and its data is the plain colour value.
    EXPECT_EQ(static_cast<LRESULT>(RGB(4, 5, 6)), Send(TBXM_GETDATA, 1));
    Bar().SetButtonColor(2, RGB(255, 0, 0), -1);
    // Red ends up in the low five bits: 255 >> 3 is 31, or 0x1F. Blue below takes the top five, 31
    // << 11, or 0xF800. The mask drops the upper half of a 64-bit result, which may be
    // sign-extended.
    EXPECT_EQ(static_cast<LRESULT>(0xFFFF001F), Send(TBXM_GETDATA, 2) & 0xFFFFFFFF);
    Bar().SetButtonColor(2, RGB(0, 0, 255), -1);
    EXPECT_EQ(static_cast<LRESULT>(0xFFFFF800), Send(TBXM_GETDATA, 2) & 0xFFFFFFFF);
}

TEST_F(ToolBarNewTest, AddBitmapReplacesTheFirstStripOrLoadsADescriptor)
{
    // Without a loaded strip there is no cell width to cut by.
    HBITMAP strip = static_cast<HBITMAP>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kBar23),
                                                    IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    ASSERT_NE(nullptr, strip);
    // The refused handle stays valid and is used again below.
    EXPECT_FALSE(Bar().AddBitmapHandle(strip, 0, FALSE, nullptr, 0, 0));
    ASSERT_TRUE(Bar().LoadToolBar(kBarShort));
    // Same size: the first strip is replaced, the buttons stay.
    ASSERT_TRUE(Bar().AddBitmapHandle(strip, 0, FALSE, nullptr, 0, 0));
    EXPECT_EQ(3, Count());
    TBX_BITMAPINFO info = {};
    ASSERT_EQ(1, Send(TBXM_GETBITMAPINFO, MAKEWPARAM(0, 1), reinterpret_cast<LPARAM>(&info)));
    // The strip record names the very handle passed in, so the bar uses this bitmap and not a
    // copy.
    EXPECT_EQ(reinterpret_cast<UINT_PTR>(strip), info.source);
    // With ids: the ids become the buttons, while the images last.
    const UINT ids[] = {40030, 0, 40031};
    ASSERT_TRUE(Bar().AddBitmapResource(kBar23, 17, nullptr, ids, 3));
    ASSERT_EQ(3, Count());
    EXPECT_EQ(40031, ButtonAt(2).idCommand);
    // The separator takes no image, so the third item gets image 1, not 2.
    EXPECT_EQ(1, ButtonAt(2).iBitmap);
    // The handle stays the test's to delete, although the bar was given it.
    DeleteObject(strip);
}

} // namespace
