// Dragging items in the tree list with real mouse messages: detection, the
// drop mark and cursor, drops, cancels, hover expansion and auto-scroll, and
// the drag image.
#include "tests/Controls/TreeList/TreeListTestWindow.h"

#include "Controls/TreeList/TreeListState.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>
#include <windowsx.h>

#include <string>
#include <vector>

using namespace tltest;

namespace {

// Drives item dragging in a real tree window and checks the parent's notices, the mouse capture,
// the order of the items and the control's own state. A drag runs through a press, a move past the
// threshold, further moves that place the drop mark, and a release that drops. Most tests send
// these messages directly and fake the timers the same way, so each step is finished when the call
// returns. The wheel test uses real input instead and has to wait for its effects. Many rules are
// switched through the bits of option 3.
constexpr UINT kRoot = 0xFFFF0000;
// These ids must match the timers of the control, because the tests send WM_TIMER with them in
// place of waiting for real time to pass.
constexpr WPARAM kHoverTimer = 14608;
constexpr WPARAM kAutoScrollTimer = 14611;

class TreeListDrag : public ::testing::Test {
protected:
    void SetUp() override
    {
        tree = parent.Create("TreeList", TVS_HASBUTTONS | TVS_HASLINES | TL_STYLE_DRAGITEMS, 300, 200);
        ASSERT_TRUE(Focus(tree));
    }
    void TearDown() override
    {
        // A test that stops at a failed assertion may leave a drag running, so the capture is
        // given back before the window goes.
        if (GetCapture() == tree)
            ReleaseCapture();
        DestroyWindow(tree);
    }

    // The window belongs to this thread, so the call returns after the message has been handled
    // and the state can be checked on the next line.
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) { return SendMessageA(tree, message, wParam, lParam); }
    // kRoot has the value of TVI_ROOT in 32 bits, so root items and children are added by the same
    // call.
    UINT Add(UINT under, const char *text) { return Number(Insert(tree, Item(under), TVI_LAST, text)); }
    TreeListState *State() { return reinterpret_cast<TreeListState *>(GetWindowLongPtrA(tree, 0)); }
    int RowHeight() { return static_cast<int>(Send(TVM_GETITEMHEIGHT)); }
    // A point on an item's text, `dy` pixels below the row's middle.
    LPARAM On(UINT item, int dy = 0)
    {
        RECT text = ItemRect(tree, item, 1);
        return MAKELPARAM(text.left + 6, (text.top + text.bottom) / 2 + dy);
    }
    // Presses on an item and moves the mouse far enough to start a drag.
    void Press(UINT item, WPARAM keys = 0)
    {
        Send(WM_LBUTTONDOWN, MK_LBUTTON | keys, On(item));
        // Four pixels are enough, since a drag starts above two. The move stays close to the press
        // point, so the tests choose the real target with a later MoveTo.
        Send(WM_MOUSEMOVE, MK_LBUTTON | keys, On(item, 4));
    }
    void MoveTo(LPARAM point, WPARAM keys = 0) { Send(WM_MOUSEMOVE, MK_LBUTTON | keys, point); }
    void Release(LPARAM point, WPARAM keys = 0) { Send(WM_LBUTTONUP, keys, point); }
    // Drags an item to a point (a drop mark placed by the moves) and drops.
    void DragTo(UINT item, LPARAM point, WPARAM keys = 0)
    {
        // The press gets no modifier keys. They count from the move on, which is where they decide
        // the kind of drop.
        Press(item);
        MoveTo(point, keys);
        Release(point, keys);
    }
    // The system's own cursors are shared, so loading one again gives the same handle and
    // comparing handles is enough.
    bool CursorIs(LPCSTR which) { return GetCursor() == LoadCursorA(nullptr, which); }
    void Select(UINT item, bool on)
    {
        TVITEMA change = {};
        change.mask = TVIF_STATE;
        change.hItem = Item(item);
        change.state = on ? TVIS_SELECTED : 0;
        // The state mask limits the change to the selection bit; expansion, bold and the rest stay
        // as they are.
        change.stateMask = TVIS_SELECTED;
        Send(TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&change));
    }

    TestParent parent;
    HWND tree = nullptr;
};

TEST_F(TreeListDrag, AMoveOfMoreThanTwoPixelsReportsTheDragAndCaptures)
{
    UINT a = Add(kRoot, "a");
    Add(kRoot, "b");
    parent.notices.clear();
    Send(WM_LBUTTONDOWN, MK_LBUTTON, On(a));
    Send(WM_MOUSEMOVE, MK_LBUTTON, On(a, 2));
    EXPECT_TRUE(parent.Only(TVN_BEGINDRAGA).empty()) << "two pixels are not a drag";
    // The distance is measured from the press and not from the previous move: this point is three
    // pixels from the press but just one from the last move.
    Send(WM_MOUSEMOVE, MK_LBUTTON, On(a, 3));
    auto begins = parent.Only(TVN_BEGINDRAGA);
    ASSERT_EQ(1u, begins.size());
    EXPECT_EQ(a, begins[0].newItem);
    EXPECT_EQ(0x401Cu, begins[0].newMask);
    EXPECT_EQ(tree, GetCapture());
    Send(WM_KEYDOWN, VK_ESCAPE, 1);
    EXPECT_NE(tree, GetCapture()) << "Escape cancels";
}

TEST_F(TreeListDrag, TheParentOrTheStylesCanKeepTheDragOutside)
{
    UINT a = Add(kRoot, "a");
    UINT a1 = Add(a, "a1");
    Send(TVM_EXPAND, TVE_EXPAND, a);
    parent.answer = [](NMHDR *record) -> LRESULT { return record->code == static_cast<UINT>(TVN_BEGINDRAGA); };
    Press(a);
    EXPECT_NE(tree, GetCapture()) << "the parent answered 1";
    // Each refused press is ended by a release, so that the next case starts with no button held.
    Release(On(a));
    parent.answer = nullptr;
    // TL_OPTION_WRITE turns the message from reading an option into writing it. The bit stays set
    // for the rest of the test, so the later cases use the root item a, which this rule lets
    // through.
    Send(TLM_OPTION, TL_OPTION_WRITE | 3, 0x20);
    Press(a1);
    EXPECT_NE(tree, GetCapture()) << "only root items";
    Release(On(a1));
    // Option 2 holds item state bits that block a drag. The item a passes the rule for root items,
    // so its bold state is what stops it here.
    Send(TLM_OPTION, TL_OPTION_WRITE | 2, TVIS_BOLD);
    TVITEMA bold = {};
    bold.mask = TVIF_STATE;
    bold.hItem = Item(a);
    bold.state = bold.stateMask = TVIS_BOLD;
    Send(TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&bold));
    Press(a);
    EXPECT_NE(tree, GetCapture()) << "a state bit of option 2";
    Release(On(a));
    SetWindowLongPtrA(tree, GWL_STYLE, GetWindowLongPtrA(tree, GWL_STYLE) | TL_STYLE_NODRAG);
    parent.notices.clear();
    Press(a);
    EXPECT_TRUE(parent.Only(TVN_BEGINDRAGA).empty()) << "no drag detection at all";
}

TEST_F(TreeListDrag, DropsMoveItemsByTheMarkAndTheKeys)
{
    // The mark in a row's upper half goes before it; Ctrl drops as the last
    // child, Ctrl+Shift as the first child, and a collapsed target opens.
    struct Case {
        const char *name;
        int dy;
        WPARAM keys;
        const char *shape;
        UINT mode;
    } cases[] = {
        {"before", -3, 0, "c a b(b1)", TL_MOVE_BEFORE},
        {"last child", 0, MK_CONTROL, "a b(b1 c)", TL_MOVE_LASTCHILD},
        {"first child", 0, MK_CONTROL | MK_SHIFT, "a b(c b1)", TL_MOVE_FIRSTCHILD},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        // Deleting the root item empties the tree, so the result of one case doesn't reach the
        // next. The item numbers are taken anew after it.
        Send(TVM_DELETEITEM, 0, kRoot);
        UINT a = Add(kRoot, "a");
        UINT b = Add(kRoot, "b");
        Add(b, "b1");
        UINT c = Add(kRoot, "c");
        UINT target = test.mode == TL_MOVE_BEFORE ? a : b;
        parent.notices.clear();
        DragTo(c, On(target, test.dy), test.keys);
        EXPECT_EQ(test.shape, Shape(tree));
        auto ends = parent.Only(TLN_ENDDRAG);
        ASSERT_EQ(1u, ends.size());
        // The shifts bind tighter than the bars. The low bits hold the number of items moved, the
        // kind of move sits from bit 24 up, and a completed drop also has the top bit set.
        EXPECT_EQ(1u | test.mode << 24 | 2u << 30, ends[0].action);
        EXPECT_EQ(target, ends[0].oldItem);
        EXPECT_EQ(c, ends[0].newItem);
        // The test never expands b, so if b is open now the drop has opened it. The first case
        // drops beside an item without children and has nothing to open.
        if (test.mode != TL_MOVE_BEFORE) {
            EXPECT_NE(0, Send(TVM_GETITEMSTATE, b, TVIS_EXPANDED) & TVIS_EXPANDED);
        }
        EXPECT_NE(tree, GetCapture());
    }
}

TEST_F(TreeListDrag, AnItemCannotBeDroppedIntoItsOwnSubtree)
{
    UINT a = Add(kRoot, "a");
    UINT a1 = Add(a, "a1");
    Add(kRoot, "b");
    // The child must be visible to be a target for the mouse, so a is opened first.
    Send(TVM_EXPAND, TVE_EXPAND, a);
    parent.notices.clear();
    Press(a);
    MoveTo(On(a1), MK_CONTROL);
    // The mark still follows the mouse onto a forbidden target. The refusal shows in the cursor,
    // and the release then moves nothing.
    EXPECT_EQ(a1, State()->dropTarget);
    EXPECT_TRUE(CursorIs(reinterpret_cast<LPCSTR>(IDC_NO)));
    Release(On(a1), MK_CONTROL);
    EXPECT_EQ("a(a1) b", Shape(tree)) << "nothing moved";
    EXPECT_TRUE(parent.Only(TLN_ENDDRAG).empty()) << "a refused drop is not reported";
}

TEST_F(TreeListDrag, BelowTheLastRowMovesToTheEndUnlessOption3Forbids)
{
    UINT a = Add(kRoot, "a");
    Add(kRoot, "b");
    // The window is 200 pixels high and has two rows at the top, so y = 190 lies in the empty
    // space under them.
    LPARAM below = MAKELPARAM(20, 190);
    DragTo(a, below);
    EXPECT_EQ("b a", Shape(tree));
    Send(TLM_OPTION, TL_OPTION_WRITE | 3, 0x200);
    parent.notices.clear();
    // After the first move the top item is b. It would go to the end and give "a b" if the option
    // didn't prevent it.
    DragTo(Number(Send(TVM_GETNEXTITEM, TVGN_ROOT, 0)), below);
    EXPECT_EQ("b a", Shape(tree));
    EXPECT_TRUE(parent.Only(TLN_ENDDRAG).empty());
}

TEST_F(TreeListDrag, SelectedSiblingsKeepTheirOrder)
{
    Send(TVM_SETEXTENDEDSTYLE, TL_EX_MULTISELECT, TL_EX_MULTISELECT);
    UINT a = Add(kRoot, "a");
    UINT b = Add(kRoot, "b");
    UINT c = Add(kRoot, "c");
    Add(kRoot, "d");
    Select(a, true);
    Select(b, true);
    // Option 6 gives the number of selected items. If it were not 2, the rest of the test would
    // say nothing about dragging several.
    ASSERT_EQ(2, Send(TLM_OPTION, 6));
    parent.notices.clear();
    // The lower half of c: the mark lies before d, so they go after c.
    Send(WM_LBUTTONDOWN, MK_LBUTTON, On(a));
    MoveTo(On(a, 6));
    // This point is one pixel short of the half row. With rows of 16 pixels it is 7 below the
    // middle, still on c but in its lower half.
    MoveTo(On(c, RowHeight() / 2 - 1));
    Release(On(c, RowHeight() / 2 - 1));
    EXPECT_EQ("c a b d", Shape(tree));
    auto ends = parent.Only(TLN_ENDDRAG);
    ASSERT_EQ(1u, ends.size());
    // The low 24 bits of the action are the count, so the mask removes the kind of move and the
    // flags above it.
    EXPECT_EQ(2u, ends[0].action & 0xFFFFFF) << "two moved";
    EXPECT_EQ(a, ends[0].newItem);
}

TEST_F(TreeListDrag, KeepingTheLevelFindsThePlaceAfterTheNearestSibling)
{
    Send(TLM_OPTION, TL_OPTION_WRITE | 3, 0x02);
    UINT a = Add(kRoot, "a");
    Add(a, "a1");
    UINT a2 = Add(a, "a2");
    UINT b = Add(kRoot, "b");
    Add(b, "b1");
    UINT b2 = Add(b, "b2");
    Send(TVM_EXPAND, TVE_EXPAND, a);
    Send(TVM_EXPAND, TVE_EXPAND, b);
    // a2 dropped before the root item b stays a child: after a's last child.
    DragTo(b2, On(b, -3));
    // The mark before b lies right below the children of a. The nearest item above it on the level
    // of b2 is a2, so b2 becomes the next child of a and not a root item.
    EXPECT_EQ("a(a1 a2 b2) b(b1)", Shape(tree));
    // A child cannot become a root item's sibling at the top.
    DragTo(a2, On(a, -RowHeight() / 2 + 1));
    EXPECT_EQ("a(a1 a2 b2) b(b1)", Shape(tree));
}

TEST_F(TreeListDrag, CancelAndOutsideDropsAreReportedWhenAsked)
{
    UINT a = Add(kRoot, "a");
    Add(kRoot, "b");
    // These two bits ask for notices about drags that end without a move. Without them such an end
    // is silent, as the subtree test shows.
    Send(TLM_OPTION, TL_OPTION_WRITE | 3, 0x40 | 0x80);
    for (UINT cancel : {WM_RBUTTONDOWN, WM_RBUTTONDBLCLK}) {
        SCOPED_TRACE(cancel);
        parent.notices.clear();
        Press(a);
        Send(cancel, MK_RBUTTON | MK_LBUTTON, On(a));
        EXPECT_NE(tree, GetCapture());
        EXPECT_EQ(0u, State()->dragItem);
        auto ends = parent.Only(TLN_ENDDRAG);
        ASSERT_EQ(1u, ends.size());
        // One item, as the low bits say, but without the top bit that a completed drop sets. A
        // cancel and a drop outside differ in bit 24: 0x25 here, 0x24 further down.
        EXPECT_EQ(0x25000001u, ends[0].action);
        EXPECT_EQ(0u, ends[0].oldItem);
        EXPECT_EQ(a, ends[0].newItem);
        // The left button is still down for the tree after the cancel, so it is released before
        // the next round presses again.
        Release(On(a));
    }
    parent.notices.clear();
    // The window is 300 pixels wide, so x = 400 is outside it. The capture lets the drag continue
    // there.
    LPARAM outside = MAKELPARAM(400, 10);
    DragTo(a, outside);
    auto ends = parent.Only(TLN_ENDDRAG);
    ASSERT_EQ(1u, ends.size());
    EXPECT_EQ(0x24000001u, ends[0].action);
    EXPECT_EQ(a, ends[0].newItem);
    EXPECT_EQ("a b", Shape(tree));
}

TEST_F(TreeListDrag, HoveringOverACollapsedItemExpandsIt)
{
    UINT a = Add(kRoot, "a");
    UINT b = Add(kRoot, "b");
    Add(b, "b1");
    Press(a);
    // Ctrl makes b itself the target as a new parent. Without it the mark would mean a place
    // beside b.
    MoveTo(On(b), MK_CONTROL);
    ASSERT_EQ(b, State()->dropTarget);
    // Five ticks make the two seconds, so one stands for 400 ms. Four leave b closed and the fifth
    // opens it. The messages are sent by hand, so the test doesn't take that long.
    for (int tick = 0; tick < 4; ++tick)
        Send(WM_TIMER, kHoverTimer);
    EXPECT_EQ(0, Send(TVM_GETITEMSTATE, b, TVIS_EXPANDED) & TVIS_EXPANDED) << "not before two seconds";
    Send(WM_TIMER, kHoverTimer);
    EXPECT_NE(0, Send(TVM_GETITEMSTATE, b, TVIS_EXPANDED) & TVIS_EXPANDED);
    Send(WM_KEYDOWN, VK_ESCAPE, 1);
    EXPECT_EQ(0u, State()->dropTarget);
}

TEST_F(TreeListDrag, TheEdgesScrollFasterTheFurtherOut)
{
    for (int i = 0; i < 40; ++i)
        Add(kRoot, "row");
    UINT first = Number(Send(TVM_GETNEXTITEM, TVGN_ROOT, 0));
    Press(first);
    // Gives the number of timer ticks until the first visible row changes, or 0 if twenty are not
    // enough. The starting row is read again at each call, so the scrolling of an earlier call
    // doesn't count.
    auto ticksToScroll = [&](int y) {
        MoveTo(MAKELPARAM(20, y));
        int before = static_cast<int>(Send(TVM_GETNEXTITEM, TLGN_FIRSTSCROLLED, 0));
        for (int tick = 1; tick <= 20; ++tick) {
            Send(WM_TIMER, kAutoScrollTimer);
            if (Send(TVM_GETNEXTITEM, TLGN_FIRSTSCROLLED, 0) != before)
                return tick;
        }
        return 0;
    };
    // One point is at the lower edge of the 200-pixel window, the other 60 pixels below it.
    int atEdge = ticksToScroll(200);
    int beyond = ticksToScroll(260);
    // Zero means that nothing scrolled, and a zero for the far point would pass the comparison
    // below. Both results are therefore checked against zero first.
    EXPECT_GT(atEdge, 0);
    EXPECT_GT(beyond, 0);
    EXPECT_LT(beyond, atEdge);
    Send(WM_KEYDOWN, VK_ESCAPE, 1);
    // The interval is clamped to 30..900 ms; 0 stops the timer.
    EXPECT_NE(0, Send(TLM_SETAUTOSCROLL, 0, 10));
    EXPECT_NE(0, Send(TLM_SETAUTOSCROLL, 0, 5000));
    EXPECT_NE(0, Send(TLM_SETAUTOSCROLL, 0, 0));
    EXPECT_EQ(0, Send(TLM_SETAUTOSCROLL, 0, 0)) << "already stopped";
}

TEST_F(TreeListDrag, DropTargetMessageAndBeginDrag)
{
    UINT a = Add(kRoot, "a");
    UINT b = Add(kRoot, "b");
    EXPECT_EQ(b, Number(Send(TLM_SETDROPTARGET, 0, b)));
    EXPECT_EQ(RowHeight(), State()->dropMarkHeight);
    EXPECT_EQ(b, Number(Send(TLM_SETDROPTARGET, 4, b)));
    EXPECT_EQ(3, State()->dropMarkHeight);
    EXPECT_EQ(4, State()->dropMarkOffset);
    EXPECT_EQ(0u, Number(Send(TLM_SETDROPTARGET, 0, 0)));
    EXPECT_EQ(0, Send(TLM_BEGINDRAG, 0, 99)) << "no such item";
    // With this bit set the start depends on the caret. The same call on the same item fails
    // before there is one and succeeds after the selection.
    Send(TLM_OPTION, TL_OPTION_WRITE | 3, 0x100);
    EXPECT_EQ(0, Send(TLM_BEGINDRAG, 0, a)) << "no caret";
    Send(TVM_SELECTITEM, TVGN_CARET, a);
    EXPECT_EQ(1, Send(TLM_BEGINDRAG, 0, a));
    EXPECT_EQ(tree, GetCapture());
    Send(WM_KEYDOWN, VK_ESCAPE, 1);
}

TEST_F(TreeListDrag, ALeftPressDuringABegunDragOnlyLeadsToTheDrop)
{
    // A drag begun by message with no button down: the press that follows
    // neither selects nor arms, and its release drops.
    UINT a = Add(kRoot, "a");
    Add(kRoot, "b");
    UINT c = Add(kRoot, "c");
    Send(TVM_SELECTITEM, TVGN_CARET, a);
    ASSERT_EQ(1, Send(TLM_BEGINDRAG, 0, a));
    parent.notices.clear();
    // A move without any button would normally mean the button was let go. For a drag begun by
    // message it must not end the drag.
    Send(WM_MOUSEMOVE, 0, On(c));
    Send(WM_LBUTTONDOWN, MK_LBUTTON, On(c));
    Send(WM_LBUTTONDBLCLK, MK_LBUTTON, On(c));
    EXPECT_EQ(a, State()->dragItem);
    EXPECT_EQ(tree, GetCapture());
    // Neither the press nor the double click on c has moved the caret away from a, and the parent
    // hears of no click.
    EXPECT_EQ(a, Number(Send(TVM_GETNEXTITEM, TVGN_CARET, 0)));
    EXPECT_TRUE(parent.Only(NM_CLICK).empty());
    EXPECT_TRUE(parent.Only(NM_DBLCLK).empty());
    LPARAM below = MAKELPARAM(20, 190);
    MoveTo(below);
    Release(below);
    EXPECT_EQ("b c a", Shape(tree));
    EXPECT_EQ(1u, parent.Only(TLN_ENDDRAG).size());
}

// Real mouse input: with the left button down the wheel scrolls only while
// the button drags, and the drop mark follows the rows it brings under the
// mouse; a drag begun by message scrolls with no button down.
TEST_F(TreeListDrag, WithTheLeftButtonDownTheWheelScrollsOnlyADrag)
{
    std::vector<UINT> rows;
    for (int i = 0; i < 40; ++i)
        rows.push_back(Add(kRoot, ("r" + std::to_string(i)).c_str()));
    // The points are in client coordinates, but simulated input needs screen coordinates.
    auto screen = [&](LPARAM point) {
        POINT p = {GET_X_LPARAM(point), GET_Y_LPARAM(point)};
        ClientToScreen(tree, &p);
        return p;
    };
    // The item two rows below another.
    auto twoOn = [&](UINT item) { return Number(Next(tree, Next(tree, Item(item), TVGN_NEXT), TVGN_NEXT)); };
    // Whether the drag has taken its last move from the mouse at a point.
    auto draggedTo = [&](LPARAM point) {
        // Real input arrives later, so waiting for the start of a drag is too early. The last
        // point must have been taken too, or the drop target read next could be an old one.
        return State()->dragItem && State()->dragPoint.x == GET_X_LPARAM(point) &&
               State()->dragPoint.y == GET_Y_LPARAM(point);
    };

    // A press that drags nothing: the wheel leaves the rows where they are.
    // The release comes after the wheel, so once it is seen the wheel was too.
    const POINT still = screen(On(rows[3]));
    parent.notices.clear();
    qwtest::SendMouse(still, 0);
    qwtest::SendMouse(still, MOUSEEVENTF_LEFTDOWN);
    qwtest::SendMouse(still, MOUSEEVENTF_WHEEL, -120);
    qwtest::SendMouse(still, MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(qwtest::WaitFor([&] { return !parent.Only(TLN_CLICKCELL).empty(); }));
    EXPECT_EQ(0, State()->firstRow) << "ignored with the left button down outside a drag";
    EXPECT_EQ(0u, State()->dragItem);

    // The left button drags the first row: the wheel scrolls two rows and
    // the mark moves two rows on, where the drop then lands.
    const LPARAM over = On(rows[0], 10);
    const POINT from = screen(On(rows[0])), to = screen(over);
    qwtest::SendMouse(from, 0);
    qwtest::SendMouse(from, MOUSEEVENTF_LEFTDOWN);
    qwtest::SendMouse(to, 0);
    ASSERT_TRUE(qwtest::WaitFor([&] { return draggedTo(over); }));
    ASSERT_EQ(rows[0], State()->dragItem);
    // The expected target is worked out before the wheel turns. One notch scrolls two rows here,
    // so with the mouse still the item two further down comes under it.
    const UINT target = twoOn(State()->dropTarget);
    ASSERT_NE(0u, target);
    qwtest::SendMouse(to, MOUSEEVENTF_WHEEL, -120);
    ASSERT_TRUE(qwtest::WaitFor([&] { return State()->firstRow == 2; }));
    EXPECT_EQ(rows[0], State()->dragItem) << "the wheel's key state holds the button: the drag goes on";
    EXPECT_EQ(target, State()->dropTarget);
    qwtest::SendMouse(to, MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(qwtest::WaitFor([&] { return State()->dragItem == 0; }));
    // The drop may fall on either side of the target, depending on which half of the row the mouse
    // is over, so the dragged item may be directly before or after it.
    EXPECT_TRUE(Number(Next(tree, Item(rows[0]), TVGN_NEXT)) == target ||
                Number(Next(tree, Item(rows[0]), TVGN_PREVIOUS)) == target)
        << Shape(tree);

    // A drag begun by message, no button down: the wheel scrolls and the
    // mark follows.
    const LPARAM lower = On(rows[10], 10);
    ASSERT_EQ(1, Send(TLM_BEGINDRAG, 0, rows[10]));
    qwtest::SendMouse(screen(lower), 0);
    ASSERT_TRUE(qwtest::WaitFor([&] { return draggedTo(lower); }));
    const UINT next = twoOn(State()->dropTarget);
    ASSERT_NE(0u, next);
    qwtest::SendMouse(screen(lower), MOUSEEVENTF_WHEEL, -120);
    ASSERT_TRUE(qwtest::WaitFor([&] { return State()->firstRow == 4; }));
    EXPECT_EQ(next, State()->dropTarget);
    Send(WM_KEYDOWN, VK_ESCAPE, 1);
}

TEST_F(TreeListDrag, DragImagesOfItemsAndCells)
{
    UINT a = Add(kRoot, "a fairly long item text");
    AddColumn(tree, "first", 100);
    AddColumn(tree, "second", 100);
    HIMAGELIST item = reinterpret_cast<HIMAGELIST>(Send(TVM_CREATEDRAGIMAGE, 0, a));
    ASSERT_NE(nullptr, item);
    int width = 0, height = 0;
    ImageList_GetIconSize(item, &width, &height);
    EXPECT_EQ(1, ImageList_GetImageCount(item));
    EXPECT_GT(width, 40);
    EXPECT_LE(width, 240);
    EXPECT_LE(height, 32);
    // The caller owns the image list that the message creates and has to destroy it.
    ImageList_Destroy(item);
    HIMAGELIST missing = reinterpret_cast<HIMAGELIST>(Send(TVM_CREATEDRAGIMAGE, 1, a));
    ASSERT_NE(nullptr, missing) << "a missing cell shows a placeholder";
    ImageList_GetIconSize(missing, &width, &height);
    // Nothing was stored in the second column of this item, so there is no text to measure and the
    // width comes from the text height: a height of 13 would give 52.
    EXPECT_EQ(4 * State()->textHeight, width);
    ImageList_Destroy(missing);
    EXPECT_EQ(0, Send(TVM_CREATEDRAGIMAGE, 2, a)) << "no such column";
    EXPECT_EQ(0, Send(TVM_CREATEDRAGIMAGE, 0, 77)) << "no such item";
}

} // namespace
