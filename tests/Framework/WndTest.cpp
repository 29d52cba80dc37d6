/*
 * Drives real windows through the framework's CWnd and checks which object gets each message,
 * command or notification, and in what order. Handlers append a line to one shared log, and the
 * tests compare it with the expected sequence, so a handler that runs too often, too early or in
 * the wrong class shows up. Messages are sent rather than posted, so their handlers have finished
 * when the call returns and no message loop is needed. The fixture empties the log before a test
 * and drops the temporary window wrappers after it; within a test the log is cleared again
 * wherever earlier messages would disturb a comparison.
 */
#include "Framework/CmdUI.h"
#include "Framework/Menu.h"
#include "Framework/Wnd.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_log;

void Log(const std::string &s) { g_log.push_back(s); }

// --- a two-level class hierarchy with message maps --------------------------

class CBaseWnd : public CWnd {
public:
    // Makes OnCreate return -1, on which the system destroys the new window and the creation call
    // fails.
    bool failCreate = false;
    bool destroyed = false;
    CPoint lastPoint;
    UINT lastFlags = 0;
    // No client area has a size of -1, so these values mean that no WM_SIZE has arrived yet.
    int sizeCx = -1, sizeCy = -1;
    UINT keyRepeat = 0, keyFlags = 0;

protected:
    int OnCreate(LPCREATESTRUCTA cs)
    {
        Log(std::string("create ") + cs->lpszName);
        return failCreate ? -1 : CWnd::OnCreate(cs);
    }
    void OnSize(UINT, int cx, int cy)
    {
        Log("base size");
        sizeCx = cx;
        sizeCy = cy;
    }
    void OnLButtonDown(UINT nFlags, CPoint pt)
    {
        lastFlags = nFlags;
        lastPoint = pt;
    }
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
    {
        Log("key " + std::to_string(nChar));
        keyRepeat = nRepCnt;
        keyFlags = nFlags;
    }
    void OnBase100() { Log("base 100"); }
    void OnBase101() { Log("base 101"); }
    void OnRange(UINT nID) { Log("range " + std::to_string(nID)); }
    // The sum shows that both parameters and the result pass through unchanged: 3 and 4 must give
    // 7.
    LRESULT OnApp1(WPARAM wParam, LPARAM lParam) { return (LRESULT)(wParam + lParam); }
    // Does not delete the object, because the tests keep their windows on the stack or as members
    // and read this flag after the window is gone.
    void PostNcDestroy() override { destroyed = true; }
    DECLARE_MESSAGE_MAP()
};

// The derived class maps 100 again but not 101, so 101 has to be found here by going on to the
// base map. The range includes both its ends, 200 and 209.
BEGIN_MESSAGE_MAP(CBaseWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_KEYDOWN()
    ON_COMMAND(100, OnBase100)
    ON_COMMAND(101, OnBase101)
    ON_COMMAND_RANGE(200, 209, OnRange)
    ON_MESSAGE(WM_APP + 1, OnApp1)
END_MESSAGE_MAP()

class CDerivedWnd : public CBaseWnd {
protected:
    void OnDerived100() { Log("derived 100"); }
    void OnSize(UINT nType, int cx, int cy)
    {
        Log("derived size");
        // The derived entry ends the search of the maps, so the base handler runs only through
        // this call. That fixes the log order: "derived size", then "base size".
        CBaseWnd::OnSize(nType, cx, cy);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDerivedWnd, CBaseWnd)
    ON_COMMAND(100, OnDerived100)
    ON_WM_SIZE()
END_MESSAGE_MAP()

class WndTest : public ::testing::Test {
protected:
    void SetUp() override { g_log.clear(); }
    // Temporary wrappers made by FromHandle would otherwise stay in the map after the test's
    // windows are gone, and a later window could be given the same handle.
    void TearDown() override { CWnd::DeleteTempMap(); }
};

TEST_F(WndTest, MessageMapsDispatchTypedHandlersAndDerivedEntriesWin)
{
    CDerivedWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "main", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200, nullptr, nullptr));
    // WM_CREATE arrived at the handler: the creation hook caught the window
    // before its first message.
    ASSERT_FALSE(g_log.empty());
    EXPECT_EQ("create main", g_log.front());
    EXPECT_EQ(&wnd, CWnd::FromHandlePermanent(wnd.m_hWnd));
    EXPECT_EQ(&wnd, CWnd::FromHandle(wnd.m_hWnd));

    // Creation has already logged its own lines, so they are removed before the commands are
    // compared.
    g_log.clear();
    wnd.SendMessage(WM_COMMAND, 100);
    wnd.SendMessage(WM_COMMAND, 101);
    // One entry serves the whole range, and the handler is told which ID came: 205 gives "range
    // 205".
    wnd.SendMessage(WM_COMMAND, 205);
    wnd.SendMessage(WM_COMMAND, 210); // outside the range: nobody
    EXPECT_EQ((std::vector<std::string>{"derived 100", "base 101", "range 205"}), g_log);
    EXPECT_EQ(7, wnd.SendMessage(WM_APP + 1, 3, 4));

    g_log.clear();
    // The size differs from the 300 by 200 of the creation, so a WM_SIZE is sure to follow. It
    // carries the client size, which the frame makes smaller than 260 by 180; hence the comparison
    // with GetClientRect.
    wnd.MoveWindow(0, 0, 260, 180);
    CRect rc;
    wnd.GetClientRect(&rc);
    EXPECT_EQ(rc.Width(), wnd.sizeCx);
    EXPECT_EQ(rc.Height(), wnd.sizeCy);
    ASSERT_GE(g_log.size(), 2u);
    EXPECT_EQ("derived size", g_log[0]);
    EXPECT_EQ("base size", g_log[1]);

    // Packed arguments are unpacked with their signs.
    wnd.SendMessage(WM_LBUTTONDOWN, MK_SHIFT, MAKELPARAM(-3, 7));
    EXPECT_EQ((UINT)MK_SHIFT, wnd.lastFlags);
    // The low word holds -3 as 0xFFFD; taken without its sign it would come out as 65533.
    EXPECT_EQ(CPoint(-3, 7), wnd.lastPoint);
    wnd.SendMessage(WM_KEYDOWN, VK_F5, MAKELPARAM(3, 0x4001));
    // The low word of lParam is the repeat count, the high word the flags, so 3 and 0x4001 must
    // arrive separately.
    EXPECT_EQ(3u, wnd.keyRepeat);
    EXPECT_EQ(0x4001u, wnd.keyFlags);

    // Kept because m_hWnd is null after the destruction, while the last check still has to look up
    // the old handle.
    HWND h = wnd.m_hWnd;
    EXPECT_TRUE(wnd.DestroyWindow());
    EXPECT_TRUE(wnd.destroyed);
    EXPECT_EQ(nullptr, wnd.m_hWnd);
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(h));
}

// Creates a child window while its own creation is still running.
class CNestingWnd : public CWnd {
public:
    CBaseWnd child;
    bool childCreated = false;

protected:
    int OnCreate(LPCREATESTRUCTA cs)
    {
        // Runs while the CreateEx of the outer window has not returned yet. The outer object must
        // already hold its handle here, since it serves as the parent, and the creation hook must
        // tie the inner window to child without mixing up the two objects.
        childCreated = child.Create(nullptr, "child", WS_VISIBLE, CRect(0, 0, 10, 10), this, 3) != FALSE;
        return CWnd::OnCreate(cs);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CNestingWnd, CWnd)
    ON_WM_CREATE()
END_MESSAGE_MAP()

TEST_F(WndTest, CreationHookHandlesNestingAndFailure)
{
    CNestingWnd outer;
    ASSERT_TRUE(outer.CreateEx(0, nullptr, "outer", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr));
    EXPECT_TRUE(outer.childCreated);
    EXPECT_EQ(&outer, CWnd::FromHandlePermanent(outer.m_hWnd));
    EXPECT_EQ(&outer.child, CWnd::FromHandlePermanent(outer.child.m_hWnd));
    // The style passed to Create did not contain WS_CHILD, so this also shows that Create supplies
    // it.
    EXPECT_EQ(outer.m_hWnd, ::GetParent(outer.child.m_hWnd));
    ASSERT_FALSE(g_log.empty());
    // The outer class logs nothing in its OnCreate, so the first line is the child's.
    EXPECT_EQ("create child", g_log.front());
    outer.DestroyWindow();
    // Nobody destroys the child explicitly: the system destroys child windows with their parent,
    // and the child's object must still get its PostNcDestroy.
    EXPECT_TRUE(outer.child.destroyed);

    CBaseWnd wnd;
    wnd.failCreate = true;
    // The window already exists when OnCreate refuses it, so it is taken down in the usual way:
    // the object loses its handle and gets PostNcDestroy before CreateEx returns FALSE.
    EXPECT_FALSE(wnd.CreateEx(0, nullptr, "bad", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr));
    EXPECT_EQ(nullptr, wnd.m_hWnd);
    EXPECT_TRUE(wnd.destroyed);

    // The next creation in the same thread still works.
    CBaseWnd next;
    ASSERT_TRUE(next.CreateEx(0, nullptr, "next", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr));
    EXPECT_EQ(&next, CWnd::FromHandlePermanent(next.m_hWnd));
}

// --- reflection of notifications to the child control ----------------------

const UINT kButton = 11, kPlainButton = 12, kPassButton = 13;

// A button that handles the notifications Windows sends to its parent. Its entries differ in how
// they answer: a plain handler always keeps the notification, the EX form decides by its return
// value, the notify form answers through pResult, and the raw message through its LRESULT.
class CReflectButton : public CWnd {
public:
    bool passOn = false;

protected:
    void OnClicked() { Log("child clicked"); }
    BOOL OnClickedEx()
    {
        Log("child saw");
        // TRUE ends the notification at the child, FALSE lets it go on to the parent. With passOn
        // set, both therefore log a line.
        return !passOn;
    }
    void OnNotifyReflect(NMHDR *pNMHDR, LRESULT *pResult)
    {
        Log("child notify " + std::to_string((int)pNMHDR->code));
        *pResult = 42;
    }
    LRESULT OnReflectedDrawItem(WPARAM, LPARAM)
    {
        Log("child draw");
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CReflectButton, CWnd)
    ON_CONTROL_REFLECT(BN_CLICKED, OnClicked)
    ON_CONTROL_REFLECT_EX(BN_DOUBLECLICKED, OnClickedEx)
    ON_NOTIFY_REFLECT(NM_CLICK, OnNotifyReflect)
    ON_MESSAGE(WM_REFLECT_BASE + WM_DRAWITEM, OnReflectedDrawItem)
END_MESSAGE_MAP()

class CParentWnd : public CWnd {
protected:
    void OnButton() { Log("parent clicked"); }
    void OnPlain() { Log("parent plain"); }
    void OnPassDbl() { Log("parent dbl"); }
    void OnNotifyClick(NMHDR *, LRESULT *pResult)
    {
        Log("parent notify");
        *pResult = 7;
    }
    DECLARE_MESSAGE_MAP()
};

// The entries for kButton are not meant to run, as the child handles the same codes itself. They
// are there so that a wrong route shows up as "parent clicked" or as the result 7.
BEGIN_MESSAGE_MAP(CParentWnd, CWnd)
    ON_BN_CLICKED(kButton, OnButton)
    ON_BN_CLICKED(kPlainButton, OnPlain)
    ON_BN_DOUBLECLICKED(kPassButton, OnPassDbl)
    ON_NOTIFY(NM_CLICK, kPlainButton, OnNotifyClick)
    ON_NOTIFY(NM_CLICK, kButton, OnNotifyClick)
END_MESSAGE_MAP()

TEST_F(WndTest, NotificationsAreReflectedToTheChildFirst)
{
    CParentWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr, nullptr));
    CReflectButton child, pass;
    ASSERT_TRUE(child.Create("BUTTON", "b", WS_VISIBLE, CRect(0, 0, 50, 20), &parent, kButton));
    ASSERT_TRUE(pass.Create("BUTTON", "p", WS_VISIBLE, CRect(0, 30, 50, 50), &parent, kPassButton));
    pass.passOn = true;
    // Made without a CWnd object, so there is no child map to reflect to and the parent has to
    // handle its notifications.
    HWND plain = CreateWindowExA(0, "BUTTON", "x", WS_CHILD, 0, 60, 50, 20, parent.m_hWnd,
                                 (HMENU)(UINT_PTR)kPlainButton, nullptr, nullptr);
    ASSERT_NE(nullptr, plain);

    struct Case {
        HWND from;
        UINT id;
        UINT code;
        std::vector<std::string> expected;
    } cases[] = {
        {child.m_hWnd, kButton, BN_CLICKED, {"child clicked"}},
        {plain, kPlainButton, BN_CLICKED, {"parent plain"}},
        {pass.m_hWnd, kPassButton, BN_DOUBLECLICKED, {"child saw", "parent dbl"}},
    };
    for (const Case &c : cases) {
        g_log.clear();
        // The control's ID is in the low word, the notification code in the high word, and lParam
        // names the sending window.
        parent.SendMessage(WM_COMMAND, MAKEWPARAM(c.id, c.code), (LPARAM)c.from);
        EXPECT_EQ(c.expected, g_log) << c.id;
    }

    NMHDR nm = {child.m_hWnd, kButton, (UINT)NM_CLICK};
    g_log.clear();
    // The result tells who answered: 42 is set by the child, 7 by the parent.
    EXPECT_EQ(42, parent.SendMessage(WM_NOTIFY, kButton, (LPARAM)&nm));
    EXPECT_EQ((std::vector<std::string>{"child notify " + std::to_string((int)NM_CLICK)}), g_log);
    NMHDR nmPlain = {plain, kPlainButton, (UINT)NM_CLICK};
    g_log.clear();
    EXPECT_EQ(7, parent.SendMessage(WM_NOTIFY, kPlainButton, (LPARAM)&nmPlain));
    EXPECT_EQ((std::vector<std::string>{"parent notify"}), g_log);

    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = kButton;
    dis.hwndItem = child.m_hWnd;
    g_log.clear();
    // The parent receives WM_DRAWITEM; the child gets it with WM_REFLECT_BASE added to the number,
    // and the child's TRUE becomes the result of the parent's message.
    EXPECT_EQ(TRUE, parent.SendMessage(WM_DRAWITEM, kButton, (LPARAM)&dis));
    EXPECT_EQ((std::vector<std::string>{"child draw"}), g_log);
    // Takes the three buttons with it while the C++ objects of two of them are still alive.
    parent.DestroyWindow();
}

// --- update handlers and menus ----------------------------------------------

class CMenuWnd : public CWnd {
public:
    bool enable301 = true;
    int ran300 = 0, ran303 = 0;

protected:
    void OnUpdate300(CCmdUI *pCmdUI) { pCmdUI->Enable(FALSE); }
    void OnUpdate301(CCmdUI *pCmdUI)
    {
        pCmdUI->Enable(enable301);
        pCmdUI->SetCheck(1);
        // The ampersand marks the access key and remains part of the item's text, so GetMenuString
        // returns it too.
        pCmdUI->SetText("Neu &301");
    }
    void On300() { ran300++; }
    void On303() { ran303++; }
    DECLARE_MESSAGE_MAP()
};

// The IDs cover the combinations: 300 has an update and a command handler, 301 only an update
// handler, 303 only a command handler, and 302 appears in no entry at all.
BEGIN_MESSAGE_MAP(CMenuWnd, CWnd)
    ON_UPDATE_COMMAND_UI(300, OnUpdate300)
    ON_UPDATE_COMMAND_UI(301, OnUpdate301)
    ON_COMMAND(300, On300)
    ON_COMMAND(303, On303)
END_MESSAGE_MAP()

TEST_F(WndTest, UpdateHandlersSetMenuItemsOnInitMenuPopup)
{
    CMenuWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "menu", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr, nullptr));
    CMenu popup;
    ASSERT_TRUE(popup.CreatePopupMenu());
    popup.AppendMenu(MF_STRING, 300, "a");
    popup.AppendMenu(MF_STRING, 301, "b");
    popup.AppendMenu(MF_SEPARATOR);
    popup.AppendMenu(MF_STRING, 302, "c");
    popup.AppendMenu(MF_STRING, 303, "d");

    // The popup is not attached to the window; the menu handle in wParam is enough. The high word
    // FALSE says that it is not the window menu.
    wnd.SendMessage(WM_INITMENUPOPUP, (WPARAM)popup.m_hMenu, MAKELPARAM(0, FALSE));
    EXPECT_TRUE(popup.GetMenuState(300, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_FALSE(popup.GetMenuState(301, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(popup.GetMenuState(301, MF_BYCOMMAND) & MF_CHECKED);
    char text[32] = "";
    popup.GetMenuString(301, text, sizeof(text), MF_BYCOMMAND);
    EXPECT_STREQ("Neu &301", text);
    // No update handler: left alone.
    EXPECT_FALSE(popup.GetMenuState(302, MF_BYCOMMAND) & MF_GRAYED);

    wnd.enable301 = false;
    // The handlers are asked anew for each such message, so the changed flag takes effect without
    // any other call.
    wnd.SendMessage(WM_INITMENUPOPUP, (WPARAM)popup.m_hMenu, MAKELPARAM(0, FALSE));
    EXPECT_TRUE(popup.GetMenuState(301, MF_BYCOMMAND) & MF_GRAYED);

    // With automatic disabling, items without any handler are greyed and
    // items with a command handler enabled.
    wnd.UpdateMenuItems(&popup, TRUE);
    EXPECT_TRUE(popup.GetMenuState(302, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_FALSE(popup.GetMenuState(303, MF_BYCOMMAND) & MF_GRAYED);

    // A menu command its update handler disables does not run.
    wnd.SendMessage(WM_COMMAND, MAKEWPARAM(300, 0), 0);
    wnd.SendMessage(WM_COMMAND, MAKEWPARAM(303, 0), 0);
    // The update handler of 300 is asked before the command runs and disables it, so On300 is not
    // called. 303 has no update handler and runs once.
    EXPECT_EQ(0, wnd.ran300);
    EXPECT_EQ(1, wnd.ran303);
    wnd.DestroyWindow();
}

// --- command routing through a chain of targets -----------------------------

class CTargetA : public CCmdTarget {
protected:
    void On500() { Log("A 500"); }
    void OnUpdate500(CCmdUI *pCmdUI)
    {
        Log("A update");
        // Without this the update would count as handled here, and the window's own update handler
        // would not be asked.
        pCmdUI->ContinueRouting();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTargetA, CCmdTarget)
    ON_COMMAND(500, On500)
    ON_UPDATE_COMMAND_UI(500, OnUpdate500)
END_MESSAGE_MAP()

class CTargetB : public CCmdTarget {
protected:
    void On500() { Log("B 500"); }
    void On501() { Log("B 501"); }
    DECLARE_MESSAGE_MAP()
};

// The entry for 500 repeats an ID that is taken earlier in the chain, so "B 500" in the log would
// mean that routing went on after a handler was found.
BEGIN_MESSAGE_MAP(CTargetB, CCmdTarget)
    ON_COMMAND(500, On500)
    ON_COMMAND(501, On501)
END_MESSAGE_MAP()

class CRoutingWnd : public CWnd {
public:
    CTargetA a;
    CTargetB b;
    // Asks A, then the window's own map, then B, and stops at the first one that returns TRUE. So
    // 500, which all three map, ends at A; 501 passes two refusals before B takes it; 502 ends at
    // the window. The targets are no windows and get commands only through this override.
    BOOL OnCmdMsg(UINT nID, int nCode, void *pExtra, AFX_CMDHANDLERINFO *pInfo) override
    {
        return a.OnCmdMsg(nID, nCode, pExtra, pInfo) || CWnd::OnCmdMsg(nID, nCode, pExtra, pInfo) ||
               b.OnCmdMsg(nID, nCode, pExtra, pInfo);
    }

protected:
    void On500() { Log("wnd 500"); }
    void On502() { Log("wnd 502"); }
    void OnUpdate500(CCmdUI *pCmdUI)
    {
        Log("wnd update");
        // Ends the routing of the update and leaves 500 enabled, so the command itself may then
        // run.
        pCmdUI->Enable(TRUE);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRoutingWnd, CWnd)
    ON_COMMAND(500, On500)
    ON_COMMAND(502, On502)
    ON_UPDATE_COMMAND_UI(500, OnUpdate500)
END_MESSAGE_MAP()

TEST_F(WndTest, CommandsFollowTheRoutingChain)
{
    // 501 and 502 have no update handler anywhere in the chain, so they add only their command
    // lines to the log.
    CRoutingWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "route", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr));
    for (UINT id : {500u, 501u, 502u})
        wnd.SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
    // 500 is asked for its state first (A passes the update on to the window).
    EXPECT_EQ((std::vector<std::string>{"A update", "wnd update", "A 500", "B 501", "wnd 502"}), g_log);

    AFX_CMDHANDLERINFO info = {nullptr, nullptr};
    EXPECT_TRUE(wnd.OnCmdMsg(501, CN_COMMAND, nullptr, &info));
    // The info record names the object whose map holds the entry, here B and not the window that
    // was asked.
    EXPECT_EQ(&wnd.b, info.pTarget);
    EXPECT_FALSE(wnd.OnCmdMsg(599, CN_COMMAND, nullptr, &info));
    wnd.DestroyWindow();
}

// --- subclassing, handle map ------------------------------------------------

class CCountingEdit : public CWnd {
public:
    int chars = 0;

protected:
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
    {
        chars++;
        // Hands the character on to the edit control's own procedure; without this call it would
        // be counted but never appear in the text.
        CWnd::OnChar(nChar, nRepCnt, nFlags);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCountingEdit, CWnd)
    ON_WM_CHAR()
END_MESSAGE_MAP()

TEST_F(WndTest, SubclassingAForeignControlAndUndoingIt)
{
    // Both windows are made with plain system calls, so no wrapper object belongs to them. The ID
    // 5 of the edit control is what SubclassDlgItem looks it up by.
    HWND parent = CreateWindowExA(0, "STATIC", "p", WS_OVERLAPPED, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    HWND edit = CreateWindowExA(0, "EDIT", "", WS_CHILD, 0, 0, 100, 20, parent, (HMENU)5, nullptr, nullptr);
    ASSERT_NE(nullptr, edit);
    // Remembered so that the test can check later that undoing the subclassing puts back exactly
    // this procedure.
    LONG_PTR original = GetWindowLongPtrA(edit, GWLP_WNDPROC);

    CCountingEdit wrapper;
    ASSERT_TRUE(wrapper.SubclassDlgItem(5, CWnd::FromHandle(parent)));
    EXPECT_EQ(edit, wrapper.m_hWnd);
    EXPECT_EQ(&wrapper, CWnd::FromHandlePermanent(edit));
    EXPECT_FALSE(CCountingEdit().SubclassWindow(edit)); // one wrapper per window

    SendMessageA(edit, WM_CHAR, 'a', 1);
    SendMessageA(edit, WM_CHAR, 'b', 1);
    EXPECT_EQ(2, wrapper.chars);
    CString text;
    wrapper.GetWindowText(text);
    EXPECT_EQ("ab", text); // the control's own procedure still ran

    EXPECT_EQ(edit, wrapper.UnsubclassWindow());
    EXPECT_EQ(original, GetWindowLongPtrA(edit, GWLP_WNDPROC));
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(edit));
    SendMessageA(edit, WM_CHAR, 'c', 1);
    // The count stays at 2 although the edit control receives the "c", so the wrapper is really
    // out of the message path.
    EXPECT_EQ(2, wrapper.chars);
    char buf[8];
    GetWindowTextA(edit, buf, sizeof(buf));
    EXPECT_STREQ("abc", buf);

    // A detached (not unsubclassed) window keeps working after its wrapper is
    // gone, and its first procedure is restored when it is destroyed.
    {
        CCountingEdit temporary;
        ASSERT_TRUE(temporary.SubclassWindow(edit));
        // Takes the object off the window but leaves the window procedure replaced. The "d" sent
        // below must therefore reach the control's first procedure with no object to ask.
        temporary.Detach();
    }
    SendMessageA(edit, WM_CHAR, 'd', 1);
    GetWindowTextA(edit, buf, sizeof(buf));
    EXPECT_STREQ("abcd", buf);
    DestroyWindow(parent);
}

// Stores a wrapper made on a second thread where the test can read it. The desktop window is used
// because it does not vanish when the thread ends, as a window created by that thread would.
DWORD WINAPI WrapDesktopOnThread(LPVOID p)
{
    *(CWnd **)p = CWnd::FromHandle(GetDesktopWindow());
    return 0;
}

TEST_F(WndTest, HandleMapGivesPermanentAndTemporaryWrappers)
{
    HWND foreign = CreateWindowExA(0, "STATIC", "f", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, foreign);
    // The permanent lookup only searches and never creates, while FromHandle makes a temporary
    // wrapper when it finds none.
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(foreign));
    CWnd *temp = CWnd::FromHandle(foreign);
    ASSERT_NE(nullptr, temp);
    EXPECT_EQ(foreign, temp->m_hWnd);
    EXPECT_EQ(temp, CWnd::FromHandle(foreign)); // one wrapper per handle
    EXPECT_EQ(nullptr, CWnd::FromHandle(nullptr));

    // Attaching makes the object the permanent wrapper; the temporary one is
    // dropped.
    CWnd attached;
    // From here on temp must not be used any more.
    ASSERT_TRUE(attached.Attach(foreign));
    EXPECT_EQ(&attached, CWnd::FromHandle(foreign));
    // Detach gives the handle back and leaves the window alive, so the test still has to destroy
    // it at the end.
    EXPECT_EQ(foreign, attached.Detach());
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(foreign));

    // A temporary wrapper made on another thread is not freed by this thread.
    CWnd *other = nullptr;
    HANDLE t = CreateThread(nullptr, 0, WrapDesktopOnThread, &other, 0, nullptr);
    // Without the wait, other could still be null when it is compared, and the thread could write
    // to it after the test had returned.
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
    CWnd::DeleteTempMap();
    // The same pointer must come back after this thread dropped its own temporary wrappers. Had
    // the other thread's wrapper been freed with them, reading its m_hWnd next would touch freed
    // memory.
    EXPECT_EQ(other, CWnd::FromHandle(GetDesktopWindow()));
    EXPECT_EQ(GetDesktopWindow(), other->m_hWnd);
    DestroyWindow(foreign);
}

} // namespace
