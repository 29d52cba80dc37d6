#include "Framework/CmdUI.h"
#include "Framework/DockContext.h"
#include "Framework/FrameWnd.h"
#include "Framework/StatusBar.h"
#include "Framework/ToolBar.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Ids of tests/Framework/FrameworkTests.rc.
const UINT IDR_TESTBAR = 300;
const UINT ID_TEST_ONE = 40001;
const UINT ID_TEST_TWO = 40002;
const UINT ID_TEST_THREE = 40003;
const UINT ID_TEST_FOUR = 40004;
const UINT IDS_TEST_PANE = 40010;

// A status bar that draws its owner-drawn panes in one colour.
class CColorStatusBar : public CStatusBar {
public:
    COLORREF m_color = RGB(255, 0, 0);
    int m_nDrawn = 0;
    void DrawItem(LPDRAWITEMSTRUCT lpDIS) override
    {
        m_nDrawn++;
        HBRUSH brush = CreateSolidBrush(m_color);
        FillRect(lpDIS->hDC, &lpDIS->rcItem, brush);
        DeleteObject(brush);
    }
};

// A frame with a tool bar, a status bar and a plain pane in place of a view.
// ID_TEST_ONE and ID_TEST_THREE have handlers, ID_TEST_TWO an update
// handler as well, ID_TEST_FOUR nothing.
class CBarFrame : public CFrameWnd {
public:
    CToolBar m_toolBar;
    CColorStatusBar m_statusBar;
    CWnd m_pane;
    BOOL m_bEnableTwo = TRUE;

    void OnCommandOne() {}
    void OnCommandTwo() {}
    void OnUpdateTwo(CCmdUI *pCmdUI) { pCmdUI->Enable(m_bEnableTwo); }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBarFrame, CFrameWnd)
    ON_COMMAND(ID_TEST_ONE, OnCommandOne)
    ON_COMMAND(ID_TEST_TWO, OnCommandTwo)
    ON_UPDATE_COMMAND_UI(ID_TEST_TWO, OnUpdateTwo)
    ON_COMMAND(ID_TEST_THREE, OnCommandOne)
END_MESSAGE_MAP()

class BarsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new CBarFrame;
        ASSERT_TRUE(frame->Create(nullptr, "Leisten", WS_OVERLAPPEDWINDOW, CRect(0, 0, 500, 400)));
        ASSERT_TRUE(frame->m_toolBar.CreateEx(frame, TBSTYLE_FLAT,
                                              WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY));
        ASSERT_TRUE(frame->m_toolBar.LoadToolBar(IDR_TESTBAR));
        static const UINT indicators[] = {ID_SEPARATOR, IDS_TEST_PANE, ID_INDICATOR_CAPS};
        ASSERT_TRUE(frame->m_statusBar.Create(frame));
        ASSERT_TRUE(frame->m_statusBar.SetIndicators(indicators, 3));
        ASSERT_TRUE(frame->m_pane.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), frame,
                                         AFX_IDW_PANE_FIRST));
        frame->m_toolBar.EnableDocking(CBRS_ALIGN_ANY);
        frame->EnableDocking(CBRS_ALIGN_ANY);
        frame->DockControlBar(&frame->m_toolBar);
        frame->ShowWindow(SW_SHOW);
        frame->RecalcLayout();
    }
    void TearDown() override
    {
        if (frame)
            frame->DestroyWindow(); // deletes the frame
    }

    // A child's rectangle in the frame's client coordinates.
    CRect Place(HWND hChild) const
    {
        CRect rect;
        ::GetWindowRect(hChild, &rect);
        frame->ScreenToClient(&rect);
        return rect;
    }
    BOOL ButtonEnabled(UINT nID) const
    {
        return (frame->m_toolBar.SendMessage(TB_GETSTATE, nID) & TBSTATE_ENABLED) != 0;
    }
    // Moves the mouse over the tool bar as the message loop would report it.
    void HoverToolBar(CPoint point)
    {
        MSG msg = {frame->m_toolBar.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(point.x, point.y), 0, {0, 0}};
        frame->m_toolBar.PreTranslateMessage(&msg);
    }
    CString TipText() const
    {
        HWND tip = frame->m_toolBar.GetToolTipWindow();
        if (!tip || ::SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0) == 0)
            return CString();
        char text[80] = "";
        TOOLINFOA ti;
        ZeroMemory(&ti, sizeof(ti));
        ti.cbSize = TTTOOLINFOA_V2_SIZE;
        ti.hwnd = frame->m_toolBar.m_hWnd;
        ti.uId = 1;
        ti.lpszText = text;
        ::SendMessageA(tip, TTM_GETTEXTA, sizeof(text), (LPARAM)&ti);
        return text;
    }

    CBarFrame *frame = nullptr;
};

TEST_F(BarsTest, BarsTakeTheirSidesAndThePaneTheRest)
{
    CRect client;
    frame->GetClientRect(&client);
    CRect tool = Place(frame->m_toolBar.m_hWnd);
    CRect status = Place(frame->m_statusBar.m_hWnd);
    CRect pane = Place(frame->m_pane.m_hWnd);
    EXPECT_EQ(0, tool.top);
    EXPECT_EQ(client.Width(), tool.Width());
    EXPECT_GE(tool.Height(), 22); // one row of buttons
    EXPECT_EQ(tool.bottom, pane.top);
    EXPECT_EQ(status.top, pane.bottom);
    EXPECT_EQ(client.bottom, status.bottom);
    EXPECT_GT(status.Height(), 10);

    // Hiding the tool bar through its command gives its room to the pane;
    // the menu check follows.
    frame->SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR);
    EXPECT_FALSE(frame->m_toolBar.IsWindowVisible());
    EXPECT_EQ(0, Place(frame->m_pane.m_hWnd).top);
    frame->SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR);
    EXPECT_TRUE(frame->m_toolBar.IsWindowVisible());
    EXPECT_EQ(tool.bottom, Place(frame->m_pane.m_hWnd).top);
}

TEST_F(BarsTest, ToolBarDocksOnEachSide)
{
    struct Case {
        UINT nDockBarID;
        DWORD align;
    };
    const Case cases[] = {
        {AFX_IDW_DOCKBAR_LEFT, CBRS_ALIGN_LEFT},
        {AFX_IDW_DOCKBAR_RIGHT, CBRS_ALIGN_RIGHT},
        {AFX_IDW_DOCKBAR_BOTTOM, CBRS_ALIGN_BOTTOM},
        {AFX_IDW_DOCKBAR_TOP, CBRS_ALIGN_TOP},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.align);
        frame->DockControlBar(&frame->m_toolBar, c.nDockBarID);
        EXPECT_EQ(c.align, frame->m_toolBar.GetBarStyle() & CBRS_ALIGN_ANY);
        CRect tool = Place(frame->m_toolBar.m_hWnd);
        CRect pane = Place(frame->m_pane.m_hWnd);
        CRect status = Place(frame->m_statusBar.m_hWnd);
        switch (c.align) {
        case CBRS_ALIGN_LEFT:
            EXPECT_EQ(tool.right, pane.left);
            EXPECT_GT(tool.Height(), tool.Width()); // buttons in a column
            break;
        case CBRS_ALIGN_RIGHT:
            EXPECT_EQ(pane.right, tool.left);
            EXPECT_GT(tool.Height(), tool.Width());
            break;
        case CBRS_ALIGN_BOTTOM:
            EXPECT_EQ(pane.bottom, tool.top);
            EXPECT_LE(tool.bottom, status.top);
            break;
        default:
            EXPECT_EQ(tool.bottom, pane.top);
            EXPECT_GT(tool.Width(), tool.Height());
            break;
        }
    }
    // A side the frame does not offer leaves the bar where it is.
    frame->EnableDocking(CBRS_ALIGN_TOP);
    frame->DockControlBar(&frame->m_toolBar, AFX_IDW_DOCKBAR_LEFT);
    EXPECT_EQ(CBRS_ALIGN_TOP, frame->m_toolBar.GetBarStyle() & CBRS_ALIGN_ANY);
}

TEST(DockSide, NearestAllowedEdgeWithinReach)
{
    const CRect area(100, 100, 500, 400);
    struct Case {
        CPoint point;
        DWORD allowed;
        DWORD side;
    };
    const Case cases[] = {
        {CPoint(105, 250), CBRS_ALIGN_ANY, CBRS_ALIGN_LEFT},
        {CPoint(90, 250), CBRS_ALIGN_ANY, CBRS_ALIGN_LEFT},      // just outside
        {CPoint(495, 250), CBRS_ALIGN_ANY, CBRS_ALIGN_RIGHT},
        {CPoint(300, 102), CBRS_ALIGN_ANY, CBRS_ALIGN_TOP},
        {CPoint(300, 398), CBRS_ALIGN_ANY, CBRS_ALIGN_BOTTOM},
        {CPoint(104, 102), CBRS_ALIGN_ANY, CBRS_ALIGN_TOP},      // corner: the nearer edge
        {CPoint(104, 102), CBRS_ALIGN_LEFT, CBRS_ALIGN_LEFT},    // only the side allowed
        {CPoint(105, 250), CBRS_ALIGN_TOP, 0},                   // far from the allowed side
        {CPoint(300, 250), CBRS_ALIGN_ANY, 0},                   // the middle floats
        {CPoint(50, 250), CBRS_ALIGN_ANY, 0},                    // far outside floats
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        EXPECT_EQ(c.side, DockSideAt(area, c.point, c.allowed));
    }
}

namespace {

// A point on the bar's gripper, in screen coordinates.
POINT GripperPoint(CControlBar &bar)
{
    CRect window;
    bar.GetWindowRect(&window);
    POINT client = {0, 0};
    ::ClientToScreen(bar.m_hWnd, &client);
    if (bar.IsHorz())
        return {(window.left + client.x) / 2, (window.top + window.bottom) / 2};
    return {(window.left + window.right) / 2, (window.top + client.y) / 2};
}

CRect ScreenRect(HWND hwnd)
{
    CRect rect;
    ::GetWindowRect(hwnd, &rect);
    return rect;
}

} // namespace

// The gripper drags the bar: to an edge of the frame it docks there, into
// the open it floats in a tool window, Escape leaves it where it was.  The
// tool window's close button hides the bar, its command shows it again in
// the same place, a double-click on its caption docks it back.
TEST_F(BarsTest, GripperDragDocksFloatsAndCancels)
{
    CToolBar &bar = frame->m_toolBar;
    bar.SetBarStyle(bar.GetBarStyle() | CBRS_GRIPPER);
    frame->RecalcLayout();
    ::SetForegroundWindow(frame->m_hWnd);
    CRect client;
    frame->GetClientRect(&client);
    frame->ClientToScreen(&client);

    qwtest::DragMouse(GripperPoint(bar), {client.left + 4, client.CenterPoint().y});
    ASSERT_TRUE(qwtest::WaitFor([&] { return (bar.GetBarStyle() & CBRS_ALIGN_ANY) == CBRS_ALIGN_LEFT; }, 30000));
    EXPECT_EQ(Place(bar.m_hWnd).right, Place(frame->m_pane.m_hWnd).left);
    EXPECT_GT(Place(bar.m_hWnd).Height(), Place(bar.m_hWnd).Width());

    const POINT open = {client.CenterPoint().x, client.CenterPoint().y};
    qwtest::DragMouse(GripperPoint(bar), open);
    ASSERT_TRUE(qwtest::WaitFor([&] { return bar.IsFloating(); }, 30000));
    HWND mini = ::GetParent(bar.m_hWnd);
    ASSERT_NE(mini, frame->m_hWnd);
    EXPECT_EQ(frame->m_hWnd, ::GetWindow(mini, GW_OWNER));
    EXPECT_TRUE(::IsWindowVisible(mini));
    EXPECT_TRUE(::GetWindowLongA(mini, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(ScreenRect(mini).PtInRect(open)) << "the window lies under the released mouse";
    EXPECT_GT(Place(bar.m_hWnd).Width(), Place(bar.m_hWnd).Height()) << "floating bars lie horizontally";
    EXPECT_EQ(0, Place(frame->m_pane.m_hWnd).left) << "the pane takes the bar's room";
    EXPECT_EQ(0, Place(frame->m_pane.m_hWnd).top);

    const CRect floating = ScreenRect(mini);
    qwtest::DragMouse(GripperPoint(bar), {client.left + 4, client.CenterPoint().y}, true);
    qwtest::WaitFor([] { return false; }, 500);
    EXPECT_TRUE(bar.IsFloating()) << "Escape cancels the drag";
    EXPECT_EQ(floating, ScreenRect(mini));
    const POINT grip = GripperPoint(bar);
    qwtest::DragMouse(grip, grip);
    qwtest::WaitFor([] { return false; }, 500);
    EXPECT_EQ(floating, ScreenRect(mini)) << "a click is no drag";

    frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    ::SendMessageA(mini, WM_CLOSE, 0, 0);
    EXPECT_FALSE(::IsWindowVisible(mini));
    EXPECT_FALSE(bar.IsVisible());
    frame->SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR);
    EXPECT_TRUE(::IsWindowVisible(mini));
    EXPECT_EQ(floating, ScreenRect(mini));

    ::SendMessageA(mini, WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(floating.left + 20, floating.top + 5));
    EXPECT_FALSE(::IsWindow(mini));
    EXPECT_FALSE(bar.IsFloating());
    EXPECT_EQ((DWORD)CBRS_ALIGN_LEFT, bar.GetBarStyle() & CBRS_ALIGN_ANY);
    EXPECT_EQ(frame->m_hWnd, ::GetParent(bar.m_hWnd));
    EXPECT_EQ(Place(bar.m_hWnd).right, Place(frame->m_pane.m_hWnd).left);
}

TEST_F(BarsTest, IdleUpdateEnablesButtonsByTheirHandlers)
{
    frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    EXPECT_TRUE(ButtonEnabled(ID_TEST_ONE));
    EXPECT_TRUE(ButtonEnabled(ID_TEST_TWO));
    EXPECT_TRUE(ButtonEnabled(ID_TEST_THREE));
    EXPECT_FALSE(ButtonEnabled(ID_TEST_FOUR)); // no handler

    frame->m_bEnableTwo = FALSE;
    frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    EXPECT_FALSE(ButtonEnabled(ID_TEST_TWO));
    frame->m_bEnableTwo = TRUE;
    frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    EXPECT_TRUE(ButtonEnabled(ID_TEST_TWO));

    // A hidden bar is left alone.
    frame->ShowControlBar(&frame->m_toolBar, FALSE, FALSE);
    frame->m_bEnableTwo = FALSE;
    frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    EXPECT_TRUE(ButtonEnabled(ID_TEST_TWO));
}

TEST_F(BarsTest, HoverShowsTipAndFlyByFromTheStringTable)
{
    CRect one, three;
    frame->m_toolBar.GetItemRect(0, &one);
    frame->m_toolBar.GetItemRect(3, &three);

    HoverToolBar(one.CenterPoint());
    EXPECT_EQ("Eins", TipText());
    EXPECT_EQ("Erster Befehl", frame->m_statusBar.GetPaneText(0));

    // A prompt without a tip part: the status text, no tip.
    HoverToolBar(three.CenterPoint());
    EXPECT_EQ("", TipText());
    EXPECT_EQ("Dritter Befehl", frame->m_statusBar.GetPaneText(0));

    // Off the buttons the idle text comes back.
    CRect bar;
    frame->m_toolBar.GetClientRect(&bar);
    HoverToolBar(CPoint(bar.right - 2, 2));
    EXPECT_EQ("", TipText());
    EXPECT_EQ("Bereit", frame->m_statusBar.GetPaneText(0));
}

// A tool bar put over a window the way a derived class creates its own
// control: not through CToolBar::CreateEx.
class CDirectToolBar : public CToolBar {
public:
    BOOL CreateDirect(CWnd *pParent, UINT nID)
    {
        m_dwStyle = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM;
        if (!CWnd::CreateEx(0, TOOLBARCLASSNAMEA, nullptr,
                            WS_CHILD | WS_VISIBLE | CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER,
                            CRect(0, 0, 0, 0), pParent, nID))
            return FALSE;
        SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
        SetSizes(CSize(30, 28), CSize(16, 15));
        return TRUE;
    }
};

TEST_F(BarsTest, BarOverItsOwnWindowJoinsTheFrameLayout)
{
    CDirectToolBar bar;
    ASSERT_TRUE(bar.CreateDirect(frame, 0xE805));
    EXPECT_EQ(&bar, frame->GetControlBar(0xE805));
    const UINT ids[] = {ID_TEST_ONE, ID_TEST_FOUR};
    ASSERT_TRUE(bar.SetButtons(ids, 2));
    frame->RecalcLayout();
    CRect placed = Place(bar.m_hWnd);
    EXPECT_EQ(0, placed.top); // a fixed bar lies outside the docked one
    EXPECT_GE(placed.Height(), 28);
    EXPECT_EQ(placed.bottom, Place(frame->m_toolBar.m_hWnd).top);

    frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    EXPECT_TRUE(bar.SendMessage(TB_GETSTATE, ID_TEST_ONE) & TBSTATE_ENABLED);
    EXPECT_FALSE(bar.SendMessage(TB_GETSTATE, ID_TEST_FOUR) & TBSTATE_ENABLED);

    bar.DestroyWindow();
    EXPECT_EQ(nullptr, frame->GetControlBar(0xE805));
}

// Colour of the middle of a status pane as the bar paints it.
COLORREF PaneColor(CStatusBar &bar, int nPane)
{
    CRect client, pane;
    bar.GetClientRect(&client);
    bar.GetItemRect(nPane, &pane);
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, client.Width(), client.Height());
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(mem, bitmap);
    bar.SendMessage(WM_PRINTCLIENT, (WPARAM)mem, PRF_CLIENT);
    COLORREF color = GetPixel(mem, pane.CenterPoint().x, pane.CenterPoint().y);
    SelectObject(mem, old);
    DeleteObject(bitmap);
    DeleteDC(mem);
    return color;
}

TEST_F(BarsTest, StatusPanesShowTextAndOwnerDrawnColour)
{
    CStatusBar &bar = frame->m_statusBar;
    ASSERT_EQ(3, bar.GetCount());
    EXPECT_EQ((UINT)IDS_TEST_PANE, bar.GetItemID(1));
    EXPECT_EQ("Spalte 000", bar.GetPaneText(1));
    ASSERT_TRUE(bar.SetPaneText(1, "Spalte 17"));
    EXPECT_EQ("Spalte 17", bar.GetStatusBarCtrl().GetText(1));

    UINT id, style;
    int width;
    bar.GetPaneInfo(1, id, style, width);
    bar.SetPaneInfo(1, id, style | SBPS_OWNERDRAW, width);
    EXPECT_EQ(RGB(255, 0, 0), PaneColor(bar, 1));
    EXPECT_GT(frame->m_statusBar.m_nDrawn, 0);
    frame->m_statusBar.m_color = RGB(0, 0, 255);
    bar.SetPaneText(1, "Spalte 18");
    EXPECT_EQ(RGB(0, 0, 255), PaneColor(bar, 1));

    // The CAPS pane keeps its text but shows it only while the key is on.
    frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    EXPECT_EQ("CAPS", bar.GetPaneText(2));
    EXPECT_EQ((GetKeyState(VK_CAPITAL) & 1) ? "CAPS" : "", bar.GetStatusBarCtrl().GetText(2));
}

// A close request that arrives while the frame is disabled under a modal
// task (a print job pumps messages between pages) must not destroy it.
TEST_F(BarsTest, DisabledFrameIgnoresCloseRequests)
{
    HWND hwnd = frame->GetSafeHwnd();
    frame->EnableWindow(FALSE);
    ::SendMessageA(hwnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(::IsWindow(hwnd));
    frame->EnableWindow(TRUE);
    ::SendMessageA(hwnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(::IsWindow(hwnd));
    frame = nullptr;
}

} // namespace
