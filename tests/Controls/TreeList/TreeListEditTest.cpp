// In-place editing and tooltips of the tree list: the column edit modes, the
// editor's start, commit, cancel and focus loss with their notifications,
// and the tips of cut texts and of the parent's delayed texts.
#include "tests/Controls/TreeList/TreeListTestWindow.h"

#include "Controls/TreeList/TreeListState.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace tltest;

namespace {

// Checks in-place editing and tooltips through the messages a user's actions would cause, on a
// tree with two columns and two items. Edit modes are packed into one number and set per column;
// an edit is then started by message, key, click or typed character. The editor gets its text and
// closing key directly, and the tests compare the stored cell, the caret and the notices sent to
// the parent. The parent's answer to a notice can refuse or change a step, so many tests replace
// it. The tooltip tests reuse the same tree and move the mouse over its cells.
WPARAM EditMode(int mode, int column, int flags = 0, char separator = 0, int count = 0)
{
    // The flags lie below bit 8, the mode starts at bit 8, the column at 11, the separator at 17
    // and the count at 25. Mode 4 on column 1 with '|' (0x7C) gives 0x400 + 0x800 + 0xF80000 =
    // 0xF80C00. The cast to BYTE keeps a negative char from filling the count bits.
    return static_cast<WPARAM>(flags | (mode << 8) | (column << 11) | (static_cast<BYTE>(separator) << 17) |
                               (count << 25));
}

std::string WindowText(HWND window)
{
    char text[256] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

class TreeListEdit : public ::testing::Test {
protected:
    void SetUp() override
    {
        tree = parent.Create("TreeList", TVS_HASBUTTONS | TVS_EDITLABELS, 400, 200);
        ASSERT_TRUE(Focus(tree));
        ASSERT_EQ(0, AddColumn(tree, "Name", 150));
        ASSERT_EQ(1, AddColumn(tree, "Wert", 100));
        first = Number(Insert(tree, TVI_ROOT, TVI_LAST, "erste"));
        second = Number(Insert(tree, TVI_ROOT, TVI_LAST, "zweite"));
        // Creating the columns and items may already have notified the parent. The list is emptied
        // last, so the tests count their own notices.
        parent.notices.clear();
    }
    void TearDown() override { DestroyWindow(tree); }

    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) { return SendMessageA(tree, message, wParam, lParam); }
    std::string Cell(UINT item, int column)
    {
        char text[256] = "";
        TVITEMA request = {};
        // With TLIF_CELL the cChildren field carries the column number and no longer a child
        // count. CellImage and the check box test use it the same way.
        request.mask = TVIF_TEXT | TLIF_CELL;
        request.hItem = Item(item);
        request.cChildren = column;
        request.pszText = text;
        request.cchTextMax = sizeof text;
        Send(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&request));
        // The text is read through the pointer in the record as the message left it, and not from
        // the local buffer.
        return request.pszText;
    }
    int CellImage(UINT item, int column)
    {
        TVITEMA request = {};
        request.mask = TVIF_IMAGE | TLIF_CELL;
        request.hItem = Item(item);
        request.cChildren = column;
        Send(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&request));
        return request.iImage;
    }
    HWND Editor() { return reinterpret_cast<HWND>(Send(TVM_GETEDITCONTROL)); }
    // An editor window that exists but is hidden doesn't count as editing, so both parts are
    // needed.
    bool Editing() { return Editor() && IsWindowVisible(Editor()); }
    // Starts a cell's edit as the Return key would.
    void Activate(UINT item, int column)
    {
        // The low byte of wParam takes the column: for column 1 it is 0xF5A5A501.
        Send(TVM_EDITLABELA, 0xF5A5A500 + static_cast<UINT>(column), item);
    }
    void EditorKey(UINT key) { SendMessageA(Editor(), WM_KEYDOWN, key, 1); }
    void SelectCell(UINT item, int column) { Send(TLM_SELECTCELL, static_cast<WPARAM>(column), item); }

    TestParent parent;
    HWND tree = nullptr;
    UINT first = 0, second = 0;
};

TEST_F(TreeListEdit, EditModesNeedAColumnAndNoCheckBoxInColumnZero)
{
    struct Case {
        WPARAM packed;
        LRESULT result;
    } cases[] = {
        {EditMode(6, 0), 0}, {EditMode(7, 0), 0}, {EditMode(6, 1), 1},
        {EditMode(1, 0), 1}, {EditMode(1, 2), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.result, Send(TLM_SETCOLUMNEDITMODE, c.packed, 0)) << std::hex << c.packed;
    EXPECT_EQ(1, Send(TLM_SETCOLUMNEDITPARAM, 1, 5));
    // Mode 0 takes the edit mode away again, so the same call that has just worked is refused.
    Send(TLM_SETCOLUMNEDITMODE, EditMode(0, 1), 0);
    EXPECT_EQ(0, Send(TLM_SETCOLUMNEDITPARAM, 1, 5)) << "a column without an edit mode";
}

TEST_F(TreeListEdit, CycleModeTakesTheChoiceAfterTheCurrentText)
{
    ASSERT_TRUE(Send(TLM_SETCOLUMNEDITMODE, EditMode(4, 1, 0, '|'), reinterpret_cast<LPARAM>("a|b|c")));
    ASSERT_TRUE(Send(TLM_SETCOLUMNEDITPARAM, 1, 10));
    struct Case {
        const char *before, *after;
        int image;
    } cases[] = {{"c", "a", 10}, {"a", "b", 11}, {"x", "a", 10}};
    for (const Case &c : cases) {
        ASSERT_TRUE(SetCellText(tree, first, 1, c.before));
        parent.notices.clear();
        Activate(first, 1);
        EXPECT_EQ(c.after, Cell(first, 1)) << "from " << c.before;
        EXPECT_EQ(c.image, CellImage(first, 1)) << "the edit parameter + the choice";
        std::vector<Notice> changes = parent.Only(TLN_CHOICECHANGED);
        ASSERT_EQ(1u, changes.size());
        EXPECT_EQ(first, changes[0].newItem);
        EXPECT_EQ(1, changes[0].column);
        EXPECT_EQ(c.after, changes[0].text);
        EXPECT_FALSE(Editing()) << "cycling opens no editor";
    }
}

TEST_F(TreeListEdit, CheckBoxColumnTogglesOnActivation)
{
    ASSERT_TRUE(Send(TLM_SETCOLUMNEDITMODE, EditMode(6, 1), 0));
    ASSERT_TRUE(SetCellText(tree, first, 1, ""));
    auto image = [&] {
        TVITEMA request = {};
        request.mask = TVIF_STATE | TLIF_CELL;
        request.hItem = Item(first);
        request.cChildren = 1;
        request.stateMask = TVIS_STATEIMAGEMASK;
        Send(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&request));
        // The state image number is kept from bit 12 up. It is 0 for no box, 1 for unchecked and 2
        // for checked.
        return (request.state & TVIS_STATEIMAGEMASK) >> 12;
    };
    EXPECT_EQ(0u, image());
    Activate(first, 1);
    EXPECT_EQ(1u, image()) << "a cell without a check box becomes unchecked";
    Activate(first, 1);
    EXPECT_EQ(2u, image());
    EXPECT_EQ(2u, parent.Only(TLN_CHECKCHANGED).size());
}

TEST_F(TreeListEdit, CheckBoxClickTogglesAtTheRelease)
{
    ASSERT_TRUE(Send(TLM_SETCOLUMNEDITMODE, EditMode(6, 1, 0x40), 0));
    ASSERT_TRUE(SetCellText(tree, first, 1, ""));
    // The item must have the caret before the click. On another item the press would toggle the
    // box, which is what the next test checks.
    Send(TVM_SELECTITEM, TVGN_CARET, first);
    parent.notices.clear();
    // The top byte of the code names the column, so this is the rectangle of the cell in column 1.
    RECT cell = ItemRect(tree, first, 0x80 | (1u << 24));
    LPARAM box = MAKELPARAM(cell.left + 8, (cell.top + cell.bottom) / 2);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, box);
    EXPECT_TRUE(parent.Only(TLN_CHECKCHANGED).empty()) << "nothing changes while the button is down";
    Send(WM_LBUTTONUP, 0, box);
    std::vector<Notice> changes = parent.Only(TLN_CHECKCHANGED);
    ASSERT_EQ(2u, changes.size()) << "the release, then the toggle";
    // The two notices differ in their low bits: 3 announces the release and can be answered, 1
    // reports the change that follows.
    EXPECT_EQ(0x10003u, changes[0].action);
    EXPECT_EQ(1, changes[0].column);
    EXPECT_EQ(0x10001u, changes[1].action);
    EXPECT_EQ(first, Number(Send(TVM_GETNEXTITEM, TVGN_CARET, 0)));
    // A parent that answers the release keeps the box as it is.
    parent.answer = [](NMHDR *header) -> LRESULT { return header->code == UINT(TLN_CHECKCHANGED); };
    parent.notices.clear();
    Send(WM_LBUTTONDOWN, MK_LBUTTON, box);
    Send(WM_LBUTTONUP, 0, box);
    EXPECT_EQ(1u, parent.Only(TLN_CHECKCHANGED).size());
}

// The box of an item other than the caret's changes with the press that
// selects the item, and the release changes it no further.
TEST_F(TreeListEdit, CheckBoxOfAnotherItemTogglesAtThePress)
{
    ASSERT_TRUE(Send(TLM_SETCOLUMNEDITMODE, EditMode(6, 1, 0x40), 0));
    ASSERT_TRUE(SetCellText(tree, first, 1, ""));
    ASSERT_TRUE(SetCellText(tree, second, 1, ""));
    Send(TVM_SELECTITEM, TVGN_CARET, first);
    parent.notices.clear();
    RECT cell = ItemRect(tree, second, 0x80 | (1u << 24));
    LPARAM box = MAKELPARAM(cell.left + 8, (cell.top + cell.bottom) / 2);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, box);
    EXPECT_EQ(second, Number(Send(TVM_GETNEXTITEM, TVGN_CARET, 0)));
    // One notice has come, and it is the one for the change. The notice that announces a release
    // is missing, so the parent isn't asked first here.
    std::vector<Notice> changes = parent.Only(TLN_CHECKCHANGED);
    ASSERT_EQ(1u, changes.size()) << "the toggle at the press";
    EXPECT_EQ(0x10001u, changes[0].action);
    EXPECT_EQ(second, changes[0].newItem);
    Send(WM_LBUTTONUP, 0, box);
    EXPECT_EQ(1u, parent.Only(TLN_CHECKCHANGED).size()) << "nothing more at the release";
}

TEST_F(TreeListEdit, ReturnCommitsWhenTheParentAccepts)
{
    HWND editor = reinterpret_cast<HWND>(Send(TVM_EDITLABELA, 0, first));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor, Editor());
    EXPECT_TRUE(IsWindowVisible(editor));
    EXPECT_EQ(editor, GetFocus());
    EXPECT_EQ("erste", WindowText(editor));
    ASSERT_EQ(1u, parent.Only(TVN_BEGINLABELEDITA).size());
    SetWindowTextA(editor, "neu");
    EditorKey(VK_RETURN);
    EXPECT_FALSE(Editing());
    std::vector<Notice> ends = parent.Only(TVN_ENDLABELEDITA);
    ASSERT_EQ(1u, ends.size());
    EXPECT_EQ("neu", ends[0].text);
    // The two high bits tell the parent how the edit ended: one that the text was changed, the
    // other that Return closed the editor.
    EXPECT_EQ(0x801Du | 0x20000000u | 0x10000000u, ends[0].newMask) << "changed, ended by Return";
    EXPECT_EQ("neu", Text(tree, Item(first)));

    // A parent that answers non-zero keeps the text to itself.
    parent.answer = [](NMHDR *header) -> LRESULT { return header->code == UINT(TVN_ENDLABELEDITA); };
    Send(TVM_EDITLABELA, 0, first);
    SetWindowTextA(Editor(), "anders");
    EditorKey(VK_RETURN);
    EXPECT_EQ("neu", Text(tree, Item(first)));
}

TEST_F(TreeListEdit, EscapeCancelsWithoutText)
{
    Send(TVM_EDITLABELA, 0, first);
    SetWindowTextA(Editor(), "verworfen");
    EditorKey(VK_ESCAPE);
    EXPECT_FALSE(Editing());
    std::vector<Notice> ends = parent.Only(TVN_ENDLABELEDITA);
    ASSERT_EQ(1u, ends.size());
    // The end is still reported after a cancel, but without a text. That is how the parent can
    // tell it from a commit.
    EXPECT_FALSE(ends[0].hasText);
    EXPECT_EQ(0x100801Cu, ends[0].newMask);
    EXPECT_EQ("erste", Text(tree, Item(first)));
}

TEST_F(TreeListEdit, FocusLossSavesAndARefusedBeginOpensNothing)
{
    Send(TVM_EDITLABELA, 0, second);
    SetWindowTextA(Editor(), "gespeichert");
    // Taking the focus away works like Return and stores the text; Escape is the key that discards
    // it.
    SetFocus(tree);
    EXPECT_FALSE(Editing());
    EXPECT_EQ("gespeichert", Text(tree, Item(second)));
    parent.answer = [](NMHDR *header) -> LRESULT { return header->code == UINT(TVN_BEGINLABELEDITA); };
    EXPECT_EQ(0, Send(TVM_EDITLABELA, 0, first));
    EXPECT_FALSE(Editing());
    // The style is removed and the refusing answer taken back, so the missing style is the one
    // reason left for the 0.
    SetWindowLongPtrA(tree, GWL_STYLE, GetWindowLongPtrA(tree, GWL_STYLE) & ~TVS_EDITLABELS);
    parent.answer = nullptr;
    EXPECT_EQ(0, Send(TVM_EDITLABELA, 0, first)) << "editing needs the style";
}

TEST_F(TreeListEdit, ReturnRuleStoresOnlyChangesAndMovesDown)
{
    Send(TVM_SETEXTENDEDSTYLE, 0, TL_EX_CELLSELECT);
    // The flag 0x01 turns on the rule tested here: Return stores and moves on when the text
    // differs, and otherwise just closes the editor.
    ASSERT_TRUE(Send(TLM_SETCOLUMNEDITMODE, EditMode(1, 1, 0x01), 0));
    SetCellText(tree, first, 1, "x");
    SetCellText(tree, second, 1, "y");
    SelectCell(first, 1);
    Send(WM_KEYDOWN, VK_RETURN, 1);
    ASSERT_TRUE(Editing());
    // The parent hears of the Return that opened the editor, once.
    EXPECT_EQ(1u, parent.Only(NM_RETURN).size());
    EditorKey(VK_RETURN);
    EXPECT_EQ(first, Number(Send(TVM_GETNEXTITEM, TVGN_CARET, 0))) << "no change: the caret stays";
    Send(WM_KEYDOWN, VK_RETURN, 1);
    ASSERT_TRUE(Editing());
    SetWindowTextA(Editor(), "x2");
    EditorKey(VK_RETURN);
    EXPECT_EQ("x2", Cell(first, 1));
    EXPECT_EQ(second, Number(Send(TVM_GETNEXTITEM, TVGN_CARET, 0))) << "a change moves the caret down";
    // The caret goes from the first item to the second but keeps its column, so the next cell
    // below is ready to edit.
    EXPECT_EQ(1, Send(TVM_GETNEXTITEM, TLGN_CARETCOLUMN, 0));
}

TEST_F(TreeListEdit, TypedCharacterOpensAnEditorHoldingIt)
{
    Send(TVM_SETEXTENDEDSTYLE, 0, TL_EX_CELLSELECT);
    ASSERT_TRUE(Send(TLM_SETCOLUMNEDITMODE, EditMode(1, 1), 0));
    SetCellText(tree, first, 1, "alt");
    SelectCell(first, 1);
    Send(WM_CHAR, 'q', 1);
    ASSERT_TRUE(Editing());
    // The typed character replaces the old text and isn't added to it: the editor holds "q" and
    // not "altq".
    EXPECT_EQ("q", WindowText(Editor()));
    EditorKey(VK_RETURN);
    EXPECT_EQ("q", Cell(first, 1));
}

TEST_F(TreeListEdit, ParentChoosesAComboBoxWithChoices)
{
    SetCellText(tree, first, 0, "grün");
    parent.answer = [](NMHDR *header) -> LRESULT {
        if (header->code != UINT(TLN_BEGINEDITKEY))
            return 0;
        auto *record = reinterpret_cast<TreeListBeginEditNotify *>(header);
        static const char choices[] = "rot|grün|blau";
        // The block comes from the process heap and isn't freed by the test, so the tree takes it
        // over with the answer. The size of the array includes the terminator, which the list of
        // choices needs.
        record->choiceText = static_cast<char *>(HeapAlloc(GetProcessHeap(), 0, sizeof choices));
        memcpy(record->choiceText, choices, sizeof choices);
        // The separator goes into the second byte of the answer, so the tree can split the text
        // into three entries.
        return 0x20000000 | ('|' << 8) | 0x80;
    };
    // Started with this code the message answers 1 and not the window, so the editor is fetched
    // separately.
    ASSERT_EQ(1, Send(TVM_EDITLABELA, 0xF5A5A500, first));
    HWND editor = Editor();
    char className[16] = "";
    GetClassNameA(editor, className, sizeof className);
    EXPECT_STREQ("ComboBox", className);
    EXPECT_EQ(3, SendMessageA(editor, CB_GETCOUNT, 0, 0));
    EXPECT_EQ(1, SendMessageA(editor, CB_GETCURSEL, 0, 0)) << "the entry of the current text";
    ASSERT_EQ(1u, parent.Only(TLN_BEGINEDITKEY).size());
    EXPECT_EQ("grün", parent.Only(TLN_BEGINEDITKEY)[0].text);
    EditorKey(VK_ESCAPE);
    EXPECT_FALSE(Editing());
}

class TreeListTips : public TreeListEdit {
protected:
    HWND Tip() { return reinterpret_cast<HWND>(Send(TVM_GETTOOLTIPS)); }
    bool TipShown() { return Tip() && IsWindowVisible(Tip()); }
    // Moves the mouse over a point of the tree.
    void Hover(POINT point)
    {
        POINT screen = point;
        ClientToScreen(tree, &screen);
        // The real cursor is moved as well as the message sent, so code that asks for the cursor
        // position gets the same point as the message.
        SetCursorPos(screen.x, screen.y);
        Send(WM_MOUSEMOVE, 0, MAKELPARAM(point.x, point.y));
    }
    POINT OnCell(UINT item, int column)
    {
        RECT cell = ItemRect(tree, item, 0x81 | (static_cast<UINT>(column) << 24));
        return {cell.left + 8, (cell.top + cell.bottom) / 2};
    }
    void Tick() { Send(WM_TIMER, 14610, 0); }
    TreeListState *State() { return reinterpret_cast<TreeListState *>(GetWindowLongPtrA(tree, 0)); }
};

TEST_F(TreeListTips, CutTextsShowTheirWholeTextAndFittingOnesNone)
{
    ASSERT_TRUE(Tip());
    // Forty wide letters can't fit into the 100 pixels of the column, so this text is sure to be
    // cut.
    const std::string longText(40, 'W');
    SetCellText(tree, first, 1, longText.c_str());
    SetCellText(tree, second, 1, "kurz");
    Hover(OnCell(first, 1));
    EXPECT_TRUE(TipShown());
    EXPECT_EQ(longText, State()->textBuffer);
    // Moving to a cell whose text fits must also take away the tip of the cell before.
    Hover(OnCell(second, 1));
    EXPECT_FALSE(TipShown()) << "the short text fits";
}

TEST_F(TreeListTips, ParentsDelayedTipShowsAfterItsTicks)
{
    Send(TVM_SETEXTENDEDSTYLE, 0, TL_EX_ASKTOOLTIP);
    SetCellText(tree, first, 1, "x");
    parent.answer = [](NMHDR *header) -> LRESULT {
        if (header->code != UINT(TLN_TOOLTIP))
            return 0;
        auto *record = reinterpret_cast<NMTREEVIEWA *>(header);
        // The literal lasts as long as the program, so the pointer stays good after the handler
        // returns.
        record->itemNew.pszText = const_cast<char *>("Tipp");
        record->itemNew.mask |= 0x40000000;
        // The delay of 1200 is used up after three ticks, so each counts for 400. The loop below
        // checks before each tick that the tip is still hidden.
        record->itemNew.lParam = 1200;
        return 1;
    };
    Hover(OnCell(first, 1));
    ASSERT_EQ(1u, parent.Only(TLN_TOOLTIP).size());
    EXPECT_EQ(1, parent.Only(TLN_TOOLTIP)[0].column);
    for (int tick = 1; tick <= 3; ++tick) {
        EXPECT_FALSE(TipShown()) << "before tick " << tick;
        Tick();
    }
    EXPECT_TRUE(TipShown());
    EXPECT_STREQ("Tipp", State()->textBuffer);
    // The ticks pass over the same cell, and the parent isn't asked again when the tip appears.
    EXPECT_EQ(1u, parent.Only(TLN_TOOLTIP).size()) << "the same cell asks once";
}

} // namespace
