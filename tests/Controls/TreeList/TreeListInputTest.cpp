// Keyboard, mouse, selection and scrolling of the tree list, driven by
// messages to a real window.
#include "tests/Controls/TreeList/TreeListTestWindow.h"

#include "Controls/TreeList/TreeListState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tltest;

namespace {

// Fixture for input tests. Messages go in by SendMessageA on the thread that owns the window, so
// the control has finished handling one before the next line runs. Results are read back three
// ways: from the notices that `parent` recorded, by query messages such as TVM_GETNEXTITEM, and
// straight from the control's state.
class TreeListInput : public ::testing::Test {
protected:
    void SetUp() override { Make(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT); }
    void TearDown() override
    {
        DestroyWindow(tree);
        // The clock is set without naming a window, so a fake one would outlast this control.
        // Resetting it here keeps a later test from running on a g_now that stands still.
        TreeList_SetClock(nullptr);
    }

    // SetUp has already built a control when a test calls this for another style, so the old
    // window goes first. Item numbers taken from the old control mean nothing in the new one; add
    // items after this call. It returns void because ASSERT_TRUE requires that.
    void Make(DWORD style, DWORD exStyle = 0)
    {
        if (tree)
            DestroyWindow(tree);
        tree = parent.Create("TreeList", style, 300, 200);
        // A mask of 0 in wParam makes the control take `exStyle` as the whole extended style, not
        // as a change to single bits.
        Send(TVM_SETEXTENDEDSTYLE, 0, exStyle);
        ASSERT_TRUE(Focus(tree));
        // Notices caused by creating and focusing the control would otherwise appear in what the
        // tests count.
        parent.notices.clear();
    }
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) { return SendMessageA(tree, message, wParam, lParam); }
    UINT Add(UINT under, const char *text) { return Number(Insert(tree, Item(under), TVI_LAST, text)); }
    // 0xFFFF0000 is TVI_ROOT cut to 32 bits, the form in which this control's messages carry item
    // numbers.
    UINT AddRoot(const char *text) { return Add(0xFFFF0000, text); }
    UINT Caret() { return Number(Send(TVM_GETNEXTITEM, TVGN_CARET, 0)); }
    // The control keeps the pointer to its state in the window's extra bytes at offset 0. It is
    // fetched again at each use because Make replaces the window, and with it the state.
    TreeListState *State() { return reinterpret_cast<TreeListState *>(GetWindowLongPtrA(tree, 0)); }
    void Click(UINT message, LPARAM point, WPARAM keys = 0) { Send(message, keys, point); }
    void Key(UINT key) { Send(WM_KEYDOWN, key, 1); }
    // A point on an item's text.
    LPARAM OnText(UINT item)
    {
        // Selector 1 asks for the rectangle of the text, 0 for the whole row. Six pixels in from
        // the left edge, at half height, is still on the label even for a one-letter text.
        RECT text = ItemRect(tree, item, 1);
        return MAKELPARAM(text.left + 6, (text.top + text.bottom) / 2);
    }
    // The codes of the notices among `wanted`, in order.
    std::vector<int> Codes(std::initializer_list<int> wanted)
    {
        // The result follows the order in which the notices arrived, not the order of `wanted`. A
        // code that is listed but missing from the result therefore shows that it was not sent.
        std::vector<int> codes;
        for (const Notice &notice : parent.notices)
            for (int code : wanted)
                if (notice.code == code)
                    codes.push_back(code);
        return codes;
    }
    // Holds a key down for this thread while `run` runs.
    template <typename Run>
    void WithKeyHeld(int key, Run run)
    {
        // SetKeyboardState changes the calling thread's own key table, the one GetKeyState reads.
        // That is enough here because SendMessageA runs the window procedure on this same thread.
        BYTE keys[256];
        GetKeyboardState(keys);
        BYTE saved = keys[key];
        // The high bit of a key's byte means that the key is down.
        keys[key] = 0x80;
        SetKeyboardState(keys);
        run();
        // The table belongs to the thread, so a key left down would still be held in the tests
        // that follow.
        keys[key] = saved;
        SetKeyboardState(keys);
    }

    TestParent parent;
    HWND tree = nullptr;
};

TEST_F(TreeListInput, HitTestNamesThePartsOfRowsAndCells)
{
    ASSERT_EQ(0, AddColumn(tree, "Name", 150));
    ASSERT_EQ(1, AddColumn(tree, "Wert", 100));
    UINT root = AddRoot("root"), child = Add(root, "child");
    Send(TVM_EXPAND, TVE_EXPAND, root);
    ASSERT_TRUE(SetCellText(tree, child, 1, "xy"));
    RECT rootRow = ItemRect(tree, root, 0), rootText = ItemRect(tree, root, 1);
    // The top byte of the selector carries the column, so 1u << 24 asks for the child's cell in
    // column 1. The flags a hit test returns carry the column in the same place.
    RECT childRow = ItemRect(tree, child, 0), cell = ItemRect(tree, child, 0x81 | (1u << 24));
    int rootY = (rootRow.top + rootRow.bottom) / 2, childY = (childRow.top + childRow.bottom) / 2;
    // The columns end at 150 and 250 in a window 300 wide. So x = 140 is still column 0 but past
    // the short text "root", and x = 280 is on the child's row beyond the last column. The two
    // cell points differ in lying near the left edge, where "xy" stands, and near the right edge,
    // past it. Points off the rows must give item 0.
    struct Case {
        POINT point;
        UINT flags;
        UINT item;
    } cases[] = {
        {{7, rootY}, TVHT_ONITEMBUTTON, root},
        {{2, childY}, TVHT_ONITEMINDENT, child},
        {{rootText.left + 4, rootY}, 0x40000 | TVHT_ONITEMLABEL, root},
        {{140, rootY}, TVHT_ONITEMRIGHT, root},
        {{cell.left + 3, childY}, 0x480000 | (1u << 24), child},
        {{cell.right - 3, childY}, 0x100000 | (1u << 24), child},
        {{280, childY}, 0x800000, child},
        {{20, 150}, TVHT_NOWHERE, 0},
        {{20, 2}, TVHT_ABOVE, 0},
        {{-1, childY}, TVHT_TOLEFT, 0},
        {{400, childY}, TVHT_TORIGHT, 0},
    };
    for (const Case &c : cases) {
        TVHITTESTINFO info = {};
        info.pt = c.point;
        // The item comes back twice, as the message result and in info.hItem, and both are
        // compared.
        UINT item = Number(Send(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
        EXPECT_EQ(c.item, item) << c.point.x << "," << c.point.y;
        EXPECT_EQ(c.flags, info.flags) << std::hex << c.point.x << "," << c.point.y;
        EXPECT_EQ(c.item, Number(info.hItem));
    }
}

TEST_F(TreeListInput, ClickSelectsThenNotifiesAndReleaseReportsTheCell)
{
    UINT first = AddRoot("first"), second = AddRoot("second");
    (void)first;
    LPARAM point = OnText(second);
    Click(WM_LBUTTONDOWN, point);
    // TLN_CLICKCELL is asked for but not expected: the press sends the selection pair and
    // NM_CLICK, and the cell click follows with the button's release below.
    EXPECT_EQ((std::vector<int>{int(TVN_SELCHANGINGA), int(TVN_SELCHANGEDA), int(NM_CLICK)}),
              Codes({int(TVN_SELCHANGINGA), int(TVN_SELCHANGEDA), int(NM_CLICK), TLN_CLICKCELL}));
    Notice click = parent.Only(NM_CLICK).at(0);
    EXPECT_EQ(second, click.newItem);
    // 0x40004 is 0x40000 | TVHT_ONITEMLABEL, the same value the hit test gives for a point on the
    // text.
    EXPECT_EQ(0x40004u, click.action) << "the hit-test flags";
    EXPECT_EQ(TVC_BYMOUSE, parent.Only(TVN_SELCHANGEDA).at(0).action);
    Click(WM_LBUTTONUP, point);
    ASSERT_EQ(1u, parent.Only(TLN_CLICKCELL).size());
    EXPECT_EQ(second, parent.Only(TLN_CLICKCELL)[0].newItem);
    EXPECT_EQ(second, Caret());
}

TEST_F(TreeListInput, ExpandButtonTogglesAfterTheClickUnlessTheParentObjects)
{
    UINT root = AddRoot("root");
    Add(root, "child");
    RECT row = ItemRect(tree, root, 0);
    // x = 7 lies on the expand button of a root row, as in the hit test above.
    LPARAM button = MAKELPARAM(7, (row.top + row.bottom) / 2);
    Click(WM_LBUTTONDOWN, button);
    EXPECT_EQ((std::vector<int>{int(NM_CLICK), int(TVN_ITEMEXPANDINGA), int(TVN_ITEMEXPANDEDA)}),
              Codes({int(NM_CLICK), int(TVN_ITEMEXPANDINGA), int(TVN_ITEMEXPANDEDA)}));
    EXPECT_TRUE(Send(TVM_GETITEMSTATE, root, 0) & TVIS_EXPANDED);
    // A nonzero answer to NM_CLICK cancels the toggle. Without it the second press would collapse
    // the root again.
    parent.answer = [](NMHDR *header) -> LRESULT { return header->code == UINT(NM_CLICK); };
    Click(WM_LBUTTONDOWN, button);
    EXPECT_TRUE(Send(TVM_GETITEMSTATE, root, 0) & TVIS_EXPANDED) << "the parent handled the click";
    EXPECT_EQ(0u, Caret()) << "a button press selects nothing";
}

TEST_F(TreeListInput, RadioCheckBoxesUncheckTheLastChecked)
{
    // With TL_EX_RADIO, checking one box clears the one checked before it, and clicking the
    // checked box changes nothing.
    Make(TVS_CHECKBOXES, TL_EX_RADIO);
    UINT a = AddRoot("A"), b = AddRoot("B");
    auto checkBox = [&](UINT item) {
        RECT text = ItemRect(tree, item, 1);
        // Ten pixels left of the text is on the check box, which stands directly before it.
        return MAKELPARAM(text.left - 10, (text.top + text.bottom) / 2);
    };
    // The state image index sits in bits 12 to 15: 0x1000 gives 1, an unchecked box, and 0x2000
    // gives 2, a checked one.
    auto image = [&](UINT item) { return (Send(TVM_GETITEMSTATE, item, 0) & TVIS_STATEIMAGEMASK) >> 12; };
    EXPECT_EQ(1, image(a));
    Click(WM_LBUTTONDOWN, checkBox(a));
    EXPECT_EQ(2, image(a));
    parent.notices.clear();
    Click(WM_LBUTTONDOWN, checkBox(b));
    // One notice reports the whole switch, with the box that lost its check as oldItem and the new
    // one as newItem.
    std::vector<Notice> changes = parent.Only(TLN_CHECKCHANGED);
    ASSERT_EQ(1u, changes.size());
    EXPECT_EQ(a, changes[0].oldItem);
    EXPECT_EQ(b, changes[0].newItem);
    EXPECT_EQ(0x10000u, changes[0].action);
    EXPECT_EQ(1, image(a));
    EXPECT_EQ(2, image(b));
    parent.notices.clear();
    Click(WM_LBUTTONDOWN, checkBox(b));
    EXPECT_TRUE(parent.Only(TLN_CHECKCHANGED).empty()) << "the checked item stays checked";
    EXPECT_EQ(2, image(b));
}

TEST_F(TreeListInput, PlainClickOnASelectedItemDecidesAtTheRelease)
{
    Make(TVS_HASBUTTONS, TL_EX_MULTISELECT);
    UINT items[4];
    for (UINT &item : items)
        item = AddRoot("r");
    // A plain click selects the first row, then two Ctrl clicks add rows 1 and 2. Option 6 reads
    // the number of selected items, here 3.
    Click(WM_LBUTTONDOWN, OnText(items[0]));
    Click(WM_LBUTTONUP, OnText(items[0]));
    for (int i = 1; i < 3; ++i) {
        Click(WM_LBUTTONDOWN, OnText(items[i]), MK_CONTROL);
        Click(WM_LBUTTONUP, OnText(items[i]), MK_CONTROL);
    }
    ASSERT_EQ(3, Send(TLM_OPTION, 6));
    LPARAM point = OnText(items[1]);
    // A press without keys on a row that is already selected must leave the other rows selected.
    // The release then reduces the selection to that row, which also becomes the anchor for the
    // Shift click below.
    Click(WM_LBUTTONDOWN, point);
    EXPECT_EQ(3, Send(TLM_OPTION, 6)) << "kept while the button is down";
    Click(WM_LBUTTONUP, point);
    EXPECT_EQ(1, Send(TLM_OPTION, 6));
    EXPECT_EQ(items[1], Caret());
    // Shift selects the range from the anchor; the hidden child of a
    // collapsed row in it follows its row.
    UINT hidden = Add(items[2], "hidden");
    // The range runs from the anchor, row 1, to row 3. That is three rows plus the hidden child of
    // row 2, so 4 items. Row 0 lies outside and loses its selection.
    Click(WM_LBUTTONDOWN, OnText(items[3]), MK_SHIFT);
    EXPECT_EQ(4, Send(TLM_OPTION, 6));
    EXPECT_TRUE(Send(TVM_GETITEMSTATE, hidden, 0) & TVIS_SELECTED);
    EXPECT_FALSE(Send(TVM_GETITEMSTATE, items[0], 0) & TVIS_SELECTED);
}

TEST_F(TreeListInput, SingleExpandOpensTheNewBranchAndClosesTheOld)
{
    Make(TVS_HASBUTTONS | TVS_SINGLEEXPAND);
    UINT a = AddRoot("A"), b = AddRoot("B");
    UINT a1 = Add(a, "a1");
    Add(b, "b1");
    Add(a1, "a11");
    auto expanded = [&](UINT item) { return (Send(TVM_GETITEMSTATE, item, 0) & TVIS_EXPANDED) != 0; };
    Click(WM_LBUTTONDOWN, OnText(a));
    EXPECT_TRUE(expanded(a));
    // a1 lies inside A, so opening it must not close A. Clicking B afterwards leaves no common
    // ancestor, and both A and a1 close.
    Click(WM_LBUTTONDOWN, OnText(a1));
    EXPECT_TRUE(expanded(a)) << "the common ancestor stays open";
    EXPECT_TRUE(expanded(a1));
    EXPECT_EQ(2u, parent.Only(TVN_SINGLEEXPAND).size());
    Click(WM_LBUTTONDOWN, OnText(b));
    EXPECT_FALSE(expanded(a));
    EXPECT_FALSE(expanded(a1));
    EXPECT_TRUE(expanded(b));
    // An answer of 1 to TVN_SINGLEEXPAND is TVNRET_SKIPOLD: the old branch is left open while the
    // new one still expands.
    parent.answer = [](NMHDR *header) -> LRESULT { return header->code == UINT(TVN_SINGLEEXPAND) ? 1 : 0; };
    Click(WM_LBUTTONDOWN, OnText(a));
    EXPECT_TRUE(expanded(b)) << "the parent keeps the old branch open";
    EXPECT_TRUE(expanded(a));
}

TEST_F(TreeListInput, WheelScrollsTwoRowsANotchFasterWithCtrlOrShift)
{
    for (int i = 0; i < 100; ++i)
        AddRoot("r");
    // With Ctrl a notch moves nine times the plain two rows, with Shift three times. Starting from
    // row 50, one notch down with Ctrl gives 68, and one notch up returns to 50.
    struct Case {
        WORD keys;
        int rows;
    } cases[] = {{0, 2}, {MK_CONTROL, 18}, {MK_SHIFT, 6}};
    for (const Case &c : cases) {
        Send(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 50), 0);
        ASSERT_EQ(50, State()->firstRow);
        // The wheel delta is a signed value in the high word. The cast to WORD keeps the bits of
        // -120 and stops the sign from spilling over the key flags.
        Send(WM_MOUSEWHEEL, MAKEWPARAM(c.keys, static_cast<WORD>(-120)), 0);
        EXPECT_EQ(50 + c.rows, State()->firstRow) << "keys " << c.keys;
        Send(WM_MOUSEWHEEL, MAKEWPARAM(c.keys, 120), 0);
        EXPECT_EQ(50, State()->firstRow);
    }
    Send(WM_MOUSEWHEEL, MAKEWPARAM(MK_RBUTTON, static_cast<WORD>(-120)), 0);
    EXPECT_EQ(50, State()->firstRow) << "ignored with the right button down";
}

TEST_F(TreeListInput, ScrollBarsClampAndTheParentMayRefuse)
{
    for (int i = 0; i < 100; ++i)
        AddRoot("r");
    int whole = State()->wholeRows;
    Send(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(1, State()->firstRow);
    // A page is one row less than the whole rows in view, so a row of the old page stays visible:
    // from row 1 this arrives at row `whole`.
    Send(WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(1 + whole - 1, State()->firstRow);
    Send(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 1000), 0);
    // The last page leaves one row blank at the bottom. If 10 whole rows fitted, the limit would
    // be 91, showing rows 91 to 99.
    EXPECT_EQ(100 - whole + 1, State()->firstRow) << "clamped to the last page";
    // The low four bits hold the code 12 and the rest the target row: 12 | (7 << 4) is 124, and
    // 124 >> 4 is 7.
    Send(WM_VSCROLL, 12 | (7 << 4), 0);
    EXPECT_EQ(7, State()->firstRow) << "the own code takes wParam >> 4";
    parent.answer = [](NMHDR *header) -> LRESULT { return header->code == UINT(TLN_SCROLL); };
    Send(WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_EQ(7, State()->firstRow);
    EXPECT_FALSE(parent.Only(TLN_SCROLL).empty());
}

TEST_F(TreeListInput, KeysMoveTheCaretAndNotifyTheKeyLast)
{
    UINT root = AddRoot("root"), a = Add(root, "a"), b = Add(root, "b");
    UINT other = AddRoot("other");
    Add(other, "c");
    Send(TVM_EXPAND, TVE_EXPAND, root);
    Send(TVM_SELECTITEM, TVGN_CARET, root);
    parent.notices.clear();
    Key(VK_DOWN);
    EXPECT_EQ(a, Caret());
    EXPECT_EQ((std::vector<int>{int(TVN_SELCHANGINGA), int(TVN_SELCHANGEDA), int(TVN_KEYDOWN)}),
              Codes({int(TVN_SELCHANGINGA), int(TVN_SELCHANGEDA), int(TVN_KEYDOWN)}));
    EXPECT_EQ(TVC_BYKEYBOARD, parent.Only(TVN_SELCHANGEDA).at(0).action);
    // The rows are root, a, b, other, and the caret starts on a. Left on the open root closes it
    // without moving the caret; Right opens it, and a second Right enters its first child. Left on
    // `other`, a collapsed root item, has no effect.
    struct Step {
        UINT key;
        UINT caret;
        bool rootExpanded;
    } steps[] = {
        {VK_DOWN, b, true},    {VK_BACK, root, true}, {VK_LEFT, root, false}, {VK_RIGHT, root, true},
        {VK_RIGHT, a, true},   {VK_END, other, true}, {VK_HOME, root, true},  {VK_NEXT, other, true},
        {VK_LEFT, other, true}, {VK_UP, b, true},
    };
    for (const Step &step : steps) {
        Key(step.key);
        EXPECT_EQ(step.caret, Caret()) << "key " << step.key;
        EXPECT_EQ(step.rootExpanded, (Send(TVM_GETITEMSTATE, root, 0) & TVIS_EXPANDED) != 0) << "key " << step.key;
    }
}

TEST_F(TreeListInput, CellCaretStepsOverMergedCells)
{
    Make(TVS_HASBUTTONS, TL_EX_CELLSELECT);
    for (int column = 0; column < 4; ++column)
        ASSERT_EQ(column, AddColumn(tree, "c", 60));
    UINT merged = AddRoot("merged"), plain = AddRoot("plain");
    Send(TLM_OPTION, 14 | TL_OPTION_WRITE, 1 << 1);  // column 1 may run on into column 2
    TVITEMA change = {};
    change.mask = TVIF_STATE;
    change.hItem = Item(merged);
    // State bit 16 + n switches the merge on for column n of this row. Only `merged` gets it, so
    // `plain` still steps from column 1 to column 2.
    change.stateMask = change.state = 1u << (16 + 1);
    ASSERT_TRUE(Send(TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&change)));
    Send(TLM_SELECTCELL, 0, merged);
    // On the merged row the caret goes from 1 to 3 and back to 1, since column 2 is covered. Up
    // from column 2 of the plain row meets that covered cell and lands on column 1, where the
    // merged cell begins.
    struct Step {
        UINT key;
        UINT item;
        int column;
    } steps[] = {
        {VK_RIGHT, merged, 1}, {VK_RIGHT, merged, 3}, {VK_LEFT, merged, 1}, {VK_DOWN, plain, 1},
        {VK_RIGHT, plain, 2},  {VK_UP, merged, 1},
    };
    for (const Step &step : steps) {
        Key(step.key);
        EXPECT_EQ(step.item, Caret()) << "key " << step.key;
        EXPECT_EQ(step.column, Send(TVM_GETNEXTITEM, TLGN_CARETCOLUMN, 0)) << "key " << step.key;
    }
}

TEST_F(TreeListInput, CtrlPageDownScrollsAndLeavesTheCaret)
{
    std::vector<UINT> items;
    for (int i = 0; i < 100; ++i)
        items.push_back(AddRoot("r"));
    Send(TVM_SELECTITEM, TVGN_CARET, items[3]);
    // Ctrl+Page Down moves by the full count of whole rows, one more than SB_PAGEDOWN does.
    WithKeyHeld(VK_CONTROL, [&] { Key(VK_NEXT); });
    EXPECT_EQ(State()->wholeRows, State()->firstRow);
    EXPECT_EQ(items[3], Caret());

    // Ctrl+Down from within the count of the fixed rows goes past them,
    // then on by single rows; Ctrl+Up goes back one row.
    Send(TLM_OPTION, 4 | TL_OPTION_WRITE, 3);
    const struct {
        UINT key;
        int firstRow;
    } steps[] = {{VK_HOME, 0}, {VK_DOWN, 3}, {VK_DOWN, 4}, {VK_UP, 3}, {VK_UP, 2}, {VK_DOWN, 3}};
    for (const auto &step : steps) {
        WithKeyHeld(VK_CONTROL, [&] { Key(step.key); });
        EXPECT_EQ(step.firstRow, State()->firstRow) << "key " << step.key;
    }
    EXPECT_EQ(items[3], Caret());
}

// A global because the clock is a plain function pointer and cannot capture. Time stands still for
// the control until a test adds to it.
UINT g_now = 0;
DWORD WINAPI FakeClock() { return g_now; }

TEST_F(TreeListInput, IncrementalSearchFollowsTheTypingPace)
{
    const char *texts[] = {"zero", "Apfel", "abc", "ABend", "eins"};
    std::vector<UINT> items;
    for (const char *text : texts)
        items.push_back(AddRoot(text));
    Send(TVM_SELECTITEM, TVGN_CARET, items[0]);
    TreeList_SetClock(FakeClock);
    g_now = 100000;
    // Each step gives the milliseconds since the previous key, the character, and the index in
    // `texts` where the caret must land.
    struct Step {
        DWORD after;
        char character;
        int row;
    } steps[] = {
        {0, 'a', 1},     // the first row after the caret beginning with "A"
        {100, 'b', 2},   // "AB" from the caret on, in either case
        {900, 'e', 4},   // after 900 ms a third key starts a new search
        {2000, 'a', 1},  // the search wraps round
        {100, 'a', 2},   // a repeated letter steps through the rows with it
        {100, 'a', 3},
    };
    for (const Step &step : steps) {
        g_now += step.after;
        Send(WM_CHAR, static_cast<WPARAM>(step.character), 1);
        EXPECT_EQ(items[step.row], Caret()) << "after '" << step.character << "'";
    }
    char text[32] = "";
    // The result 1 only says that a search is active; it is not the length. The text comes back in
    // capitals and holds all three repeated letters.
    EXPECT_EQ(1, Send(TVM_GETISEARCHSTRINGA, 0, reinterpret_cast<LPARAM>(text)));
    EXPECT_STREQ("AAA", text);
    g_now += 800;
    EXPECT_EQ(0, Send(TVM_GETISEARCHSTRINGA, 0, 0)) << "older than 750 ms";
    // A parent that takes the key down suppresses its character.
    g_now += 5000;
    parent.answer = [](NMHDR *header) -> LRESULT { return header->code == UINT(TVN_KEYDOWN); };
    // A sent WM_KEYDOWN does not pass through TranslateMessage, so no WM_CHAR arises from it and
    // the test sends that itself.
    Key('E');
    Send(WM_CHAR, 'e', 1);
    EXPECT_EQ(items[3], Caret());
    parent.answer = nullptr;
    // The same character without a key down before it is accepted, which shows that the
    // suppression covered a single character.
    Send(WM_CHAR, 'e', 1);
    EXPECT_EQ(items[4], Caret());
}

TEST_F(TreeListInput, EnsureVisibleKeepsAMarginOfRows)
{
    std::vector<UINT> items;
    for (int i = 0; i < 100; ++i)
        items.push_back(AddRoot("r"));
    int whole = State()->wholeRows;
    ASSERT_GT(whole, 10) << "the margin needs more than margin + 7 rows";
    EXPECT_EQ(1, Send(TVM_ENSUREVISIBLE, 0, items[50]));
    // Scrolling down leaves three rows below the wanted one. With 12 whole rows the first would be
    // 42, so rows 42 to 53 show and row 50 has three after it. Scrolling up, below, puts the
    // wanted row at the very top.
    EXPECT_EQ(50 - whole + 1 + 3, State()->firstRow);
    EXPECT_EQ(1, Send(TVM_ENSUREVISIBLE, 0, items[10]));
    EXPECT_EQ(10, State()->firstRow);
    UINT hidden = Add(items[60], "deep");
    // The result tells the cases apart: 1 after scrolling alone, 0 when a parent had to be
    // expanded, -1 for an unknown item.
    EXPECT_EQ(0, Send(TVM_ENSUREVISIBLE, 0, hidden)) << "expanded into the rows";
    EXPECT_TRUE(Send(TVM_GETITEMSTATE, items[60], 0) & TVIS_EXPANDED);
    EXPECT_EQ(-1, Send(TVM_ENSUREVISIBLE, 0, 9999));
}

} // namespace
