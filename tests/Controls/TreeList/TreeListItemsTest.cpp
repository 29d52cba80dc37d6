// Item numbers, item messages and tree operations of the tree list.
#include "tests/Controls/TreeList/TreeListTestWindow.h"

#include "Controls/TreeList/TreeListState.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <thread>
#include <vector>

using namespace tltest;

namespace {

// Fixture for tests of the item messages. Items are plain 32-bit numbers here, and Item and Number
// convert between them and HTREEITEM. The tests change the tree by messages and check it through
// Shape, Relation, State and the notices that `parent` recorded, mostly from the thread that owns
// the window; two tests call the window procedure from a worker thread.
class TreeListItems : public ::testing::Test {
protected:
    void SetUp() override { tree = parent.Create("TreeList", TVS_HASBUTTONS | TVS_HASLINES); }
    void TearDown() override { DestroyWindow(tree); }

    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) { return SendMessageA(tree, message, wParam, lParam); }
    UINT Add(UINT parentItem, UINT after, const char *text, LPARAM param = 0)
    {
        return Number(Insert(tree, Item(parentItem), Item(after), text, param));
    }
    UINT AddRoot(const char *text) { return Add(TVI_ROOT_NUMBER, TVI_LAST_NUMBER, text); }
    // Asks TVM_GETNEXTITEM with a TVGN_ or TLGN_ code. 0 means that there is no such item, except
    // for TLGN_LEVEL, whose result is a depth and not an item number.
    UINT Relation(UINT code, UINT item) { return Number(Send(TVM_GETNEXTITEM, code, item)); }
    // An item that does not exist also gives 0, which several tests use to show that a number has
    // become invalid.
    UINT State(UINT item) { return static_cast<UINT>(Send(TVM_GETITEMSTATE, item, 0)); }
    // `start` travels in wParam and the rest in the record, which only has to live until
    // SendMessageA returns.
    UINT Find(UINT start, UINT flags, const char *text, int column = 0)
    {
        TreeListFindArg arg = {flags, column, 0, 0, 0, text};
        return Number(Send(TLM_FINDITEMTEXT, start, reinterpret_cast<LPARAM>(&arg)));
    }

    // These are the TVI_ handles cut to 32 bits, so that special positions and ordinary item
    // numbers fit the same UINT parameters.
    static constexpr UINT TVI_ROOT_NUMBER = 0xFFFF0000;
    static constexpr UINT TVI_FIRST_NUMBER = 0xFFFF0001;
    static constexpr UINT TVI_LAST_NUMBER = 0xFFFF0002;
    static constexpr UINT TVI_SORT_NUMBER = 0xFFFF0003;

    TestParent parent;
    HWND tree = nullptr;
};

TEST_F(TreeListItems, NewItemsTakeTheSlotAfterTheMostRecentlyUsed)
{
    EXPECT_EQ(1u, AddRoot("a"));
    EXPECT_EQ(2u, AddRoot("b"));
    EXPECT_EQ(3u, AddRoot("c"));
    ASSERT_TRUE(Send(TVM_DELETEITEM, 0, 2));
    EXPECT_EQ(0u, State(2));
    // Number 2 is free again, but the search for a slot goes on from the last one given out, 3,
    // and so yields 4. A caller still holding 2 does not find it naming a different item straight
    // away.
    EXPECT_EQ(4u, AddRoot("d"));
    EXPECT_EQ("a c d", Shape(tree));
}

TEST_F(TreeListItems, ChurnKeepsNumbersBoundedAndStaleNumbersInvalid)
{
    // 100,000 insertions with at most 100 items alive: the table stays small,
    // and a number is reported invalid from its deletion until the rotation
    // comes round to its slot again.
    std::vector<UINT> alive;
    // The fixed seed gives the same sequence of victims in each run, so a failure can be repeated.
    std::mt19937 random(7);
    UINT highest = 0;
    for (int i = 0; i < 100000; ++i) {
        // One item is removed before each insertion once 100 are alive, so the count never passes
        // 100.
        if (alive.size() == 100) {
            size_t victim = random() % alive.size();
            UINT gone = alive[victim];
            ASSERT_TRUE(Send(TVM_DELETEITEM, TL_DELETE_NOROWS, gone));
            alive.erase(alive.begin() + victim);
            TVITEMA item = {};
            item.mask = TVIF_PARAM;
            item.hItem = Item(gone);
            // The deleted number must fail at once, before the next insertion can take a slot.
            ASSERT_FALSE(Send(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)));
        }
        UINT added = Add(TVI_ROOT_NUMBER, TVI_LAST_NUMBER, "x", i);
        ASSERT_NE(0u, added);
        // Each item carries the loop counter as its data. If the new number still named an older
        // item, an older counter would come back.
        ASSERT_EQ(i, Send(TLM_GETITEMDATA, 0, added)) << "a new number names the new item";
        alive.push_back(added);
        highest = std::max(highest, added);
    }
    EXPECT_EQ(100, Send(TVM_GETCOUNT));
    // 100,000 numbers were handed out, yet the highest stays under 300, so freed slots are being
    // used again.
    EXPECT_LT(highest, 300u);
}

TEST_F(TreeListItems, SettersClampTheirValues)
{
    struct Case {
        UINT message;
        WPARAM value;
        DWORD exStyle;
        LRESULT stored;
        UINT getter;
    } cases[] = {
        {TVM_SETITEMHEIGHT, 17, 0, 16, TVM_GETITEMHEIGHT},
        {TVM_SETITEMHEIGHT, 17, TL_EX_ODDHEIGHT, 17, TVM_GETITEMHEIGHT},
        {TVM_SETITEMHEIGHT, 0, 0, 1, TVM_GETITEMHEIGHT},
        {TVM_SETITEMHEIGHT, 300, 0, 256, TVM_GETITEMHEIGHT},
        {TVM_SETINDENT, 2, 0, 5, TVM_GETINDENT},
        {TVM_SETINDENT, 100, 0, 64, TVM_GETINDENT},
    };
    for (const Case &c : cases) {
        // The style has to be set before the value, because it decides the rounding: 17 becomes 16
        // normally and stays 17 with TL_EX_ODDHEIGHT.
        Send(TVM_SETEXTENDEDSTYLE, 0, c.exStyle);
        Send(c.message, c.value);
        EXPECT_EQ(c.stored, Send(c.getter)) << c.message << " " << c.value;
    }
    Send(TVM_SETEXTENDEDSTYLE, 0, 0);
    // The result is the height before the call, 256 from the last height case above. -1 makes the
    // control choose its own height, which the next query shows to be smaller.
    int automatic = static_cast<int>(Send(TVM_SETITEMHEIGHT, static_cast<WPARAM>(-1)));
    EXPECT_EQ(256, automatic);
    EXPECT_LT(Send(TVM_GETITEMHEIGHT), 256);

    // Sizes that are too large or negative are refused with -1, and a good size is returned as
    // stored. Once an item exists the size can no longer change, and the call answers 0.
    EXPECT_EQ(-1, Send(TLM_SETEXTRASIZE, 0, 0x1000001));
    EXPECT_EQ(-1, Send(TLM_SETEXTRASIZE, 0, -1));
    EXPECT_EQ(8, Send(TLM_SETEXTRASIZE, 0, 8));
    UINT item = AddRoot("a");
    EXPECT_EQ(0, Send(TLM_SETEXTRASIZE, 0, 16));
    auto *extra = reinterpret_cast<BYTE *>(Send(TLM_GETITEMEXTRA, 0, item));
    ASSERT_NE(nullptr, extra);
    // Bytes 0 and 7 are the first and last of the 8 requested above.
    EXPECT_EQ(0, extra[0] | extra[7]) << "extra bytes start zeroed";
}

TEST_F(TreeListItems, ColoursOptionsAndListsRefuseBadArguments)
{
    // 18 is past the end of the colour table, and both the setter and the getter answer -1 for it.
    EXPECT_EQ(-1, Send(TVM_SETBKCOLOR, 18, RGB(1, 2, 3)));
    EXPECT_EQ(-1, Send(TVM_GETBKCOLOR, 18));
    COLORREF system = static_cast<COLORREF>(Send(TVM_GETBKCOLOR, 0));
    Send(TVM_SETBKCOLOR, 0, RGB(1, 2, 3));
    EXPECT_EQ(RGB(1, 2, 3), static_cast<COLORREF>(Send(TVM_GETBKCOLOR, 0)));
    // Setting -1 returns the colour that was stored and goes back to the system colour, as the
    // next query confirms.
    EXPECT_EQ(RGB(1, 2, 3), static_cast<COLORREF>(Send(TVM_SETBKCOLOR, 0, -1)));
    EXPECT_EQ(system, static_cast<COLORREF>(Send(TVM_GETBKCOLOR, 0)));
    Send(TVM_SETTEXTCOLOR, 0, RGB(9, 9, 9));
    // Text and background colours share one table: text colour 0 is read back here as entry 4
    // through the background message.
    EXPECT_EQ(RGB(9, 9, 9), static_cast<COLORREF>(Send(TVM_GETBKCOLOR, 4)));

    EXPECT_EQ(-1, Send(TLM_COLUMNTEXTCOLOR, 32, RGB(1, 1, 1)));
    // -1 here means that column 2 had no colour before, while for column 32 above it means that
    // the column was refused.
    EXPECT_EQ(-1, Send(TLM_COLUMNTEXTCOLOR, 2, RGB(1, 1, 1)));
    // The bit 0x20000 turns the message into a query. RGB(5, 5, 5) is not stored, so the second
    // call still answers RGB(1, 1, 1).
    EXPECT_EQ(RGB(1, 1, 1), static_cast<COLORREF>(Send(TLM_COLUMNTEXTCOLOR, 0x20000 | 2, RGB(5, 5, 5))));
    EXPECT_EQ(RGB(1, 1, 1), static_cast<COLORREF>(Send(TLM_COLUMNTEXTCOLOR, 0x20000 | 2, 0)));

    EXPECT_EQ(0, Send(TLM_OPTION, 0));
    EXPECT_EQ(0, Send(TLM_OPTION, 17));
    // Option 11 hands out the window procedure itself. Other threads use it to call the control
    // without SendMessage.
    EXPECT_EQ(reinterpret_cast<LRESULT>(&TreeList_WndProc), Send(TLM_OPTION, 11));
    EXPECT_EQ(3, Send(TLM_OPTION, 13));
    // A write answers the previous value, 0. Option 5 is a switch, so the 7 written here reads
    // back as 1.
    EXPECT_EQ(0, Send(TLM_OPTION, TL_OPTION_WRITE | 5, 7));
    EXPECT_EQ(1, Send(TLM_OPTION, 5));

    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32, 1, 1);
    // The control has no list with index 1: setting it has no effect, and the query still answers
    // 0.
    EXPECT_EQ(0, Send(TVM_SETIMAGELIST, 1, reinterpret_cast<LPARAM>(list)));
    EXPECT_EQ(0, Send(TVM_GETIMAGELIST, 1));
    EXPECT_EQ(0, Send(TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(list)));
    EXPECT_EQ(reinterpret_cast<LRESULT>(list), Send(TVM_GETIMAGELIST, TVSIL_NORMAL));
    EXPECT_EQ(reinterpret_cast<LRESULT>(list), Send(TVM_GETIMAGELIST, 4)) << "the fourth list follows the normal one";
    EXPECT_EQ(0, Send(4450, 1, 2)) << "an unhandled number goes to the default procedure";
}

TEST_F(TreeListItems, InsertPositions)
{
    UINT p = AddRoot("p");
    UINT a = Add(p, TVI_LAST_NUMBER, "a");
    Add(p, TVI_LAST_NUMBER, "c");
    UINT other = AddRoot("other");
    // The cases build on one another, so their order matters; each shape is the one before plus
    // one item. Index 5 lies past the two children and appends. `other` is not a child of p, so
    // "end" goes last. "C" is placed before the first child whose text is greater, without regard
    // to case. For the last two the parent argument names the sibling a, not a parent.
    struct Case {
        const char *text;
        UINT parent;
        UINT after;
        const char *shape;
    } cases[] = {
        {"last", p, TLI_INDEX + 5, "a c last"},
        {"first", p, TLI_INDEX + 0, "first a c last"},
        {"second", p, TLI_INDEX + 1, "first second a c last"},
        {"end", p, other, "first second a c last end"},
        {"C", p, TVI_SORT_NUMBER, "C first second a c last end"},
        {"beforeA", a, TLI_BEFOREPARENT, "C first second beforeA a c last end"},
        {"afterA", a, TLI_AFTERPARENT, "C first second beforeA a afterA c last end"},
    };
    for (const Case &c : cases) {
        EXPECT_NE(0u, Add(c.parent, c.after, c.text)) << c.text;
        EXPECT_EQ(c.shape, Shape(tree, Item(p))) << c.text;
    }
    // Sorted insertion in a sorted level puts an equal text before its equal.
    UINT s = AddRoot("s");
    Add(s, TVI_SORT_NUMBER, "b");
    Add(s, TVI_SORT_NUMBER, "d");
    // Texts are compared without regard to case, so "B" equals "b" and must become the first child
    // of s.
    UINT equal = Add(s, TVI_SORT_NUMBER, "B");
    EXPECT_EQ(equal, Relation(TVGN_CHILD, s));
    EXPECT_EQ(0u, Add(12345, TVI_LAST_NUMBER, "bad parent"));
}

// Positive when the new text is longer, which sends the new item on past that sibling: "bb"
// against "a" gives 1, against "ccc" -1. `data` points to the test's counter, which proves that
// the function was called.
int CALLBACK CompareLength(HWND, HTREEITEM, const char *siblingText, const char *newText, LPARAM, LPARAM data)
{
    ++*reinterpret_cast<int *>(data);
    return static_cast<int>(strlen(newText)) - static_cast<int>(strlen(siblingText));
}

TEST_F(TreeListItems, SortedInsertWithACompareFunction)
{
    int calls = 0;
    const char *texts[] = {"ccc", "a", "bb", "dddd"};
    for (int i = 0; i < 4; ++i) {
        TVINSERTSTRUCTA insert = {};
        insert.hParent = TVI_ROOT;
        insert.hInsertAfter = Item(TLI_SORTCB);
        // TLI_SORTCB uses two fields of the record for itself: hItem carries the compare function
        // and lParam the value passed to it. The new item's own data therefore travels in
        // iIntegral, which TLIF_PARAMININTEGRAL announces.
        insert.item.mask = TVIF_TEXT | TVIF_PARAM | TLIF_PARAMININTEGRAL;
        insert.item.hItem = reinterpret_cast<HTREEITEM>(&CompareLength);
        insert.item.pszText = const_cast<char *>(texts[i]);
        insert.item.lParam = reinterpret_cast<LPARAM>(&calls);
        insert.itemex.iIntegral = 100 + i;
        UINT item = Number(Send(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
        ASSERT_NE(0u, item);
        // Shows that the item received 100 + i and not the pointer that stood in lParam.
        EXPECT_EQ(100 + i, Send(TLM_GETITEMDATA, 0, item));
    }
    EXPECT_EQ("a bb ccc dddd", Shape(tree));
    EXPECT_GT(calls, 0);
}

TEST_F(TreeListItems, Relations)
{
    UINT p = AddRoot("p");
    UINT a = Add(p, TVI_LAST_NUMBER, "a");
    UINT b = Add(p, TVI_LAST_NUMBER, "b");
    UINT c = Add(p, TVI_LAST_NUMBER, "c");
    UINT a1 = Add(a, TVI_LAST_NUMBER, "a1");
    UINT q = AddRoot("q");
    // The tree is p(a(a1) b c) q. Sibling and child numbers count from 0, so TLGN_NTHSIBLING + 0
    // is the item itself and a number past the end gives 0. Preorder goes down first and then
    // climbs: a leads to a1, a1 to b, and c, the last child, to q.
    struct Case {
        UINT code;
        UINT item;
        UINT expected;
    } cases[] = {
        {TLGN_CHILDNUMBER + 2, p, c},  {TLGN_CHILDNUMBER + 3, p, 0},  {TLGN_CHILDNUMBER + 1, TVI_ROOT_NUMBER, q},
        {TLGN_LASTCHILD, p, c},        {TLGN_LASTCHILD, TVI_ROOT_NUMBER, q}, {TLGN_LEVEL, a1, 2},
        {TLGN_NTHSIBLING + 0, a, a},   {TLGN_NTHSIBLING + 2, a, c},    {TLGN_NTHSIBLING + 3, a, 0},
        {TLGN_NEXTPREORDER, a, a1},    {TLGN_NEXTPREORDER, a1, b},     {TLGN_NEXTPREORDER, c, q},
        {TVGN_PARENT, a1, a},          {TVGN_NEXT, 9999, 0},           {TVGN_ROOT, 0, p},
    };
    for (const Case &test : cases)
        EXPECT_EQ(test.expected, Relation(test.code, test.item)) << std::hex << test.code << " " << test.item;
    TVITEMA check = {};
    check.mask = TVIF_STATE;
    check.hItem = Item(b);
    // 0x2000 is state image 2, a checked box.
    check.state = 0x2000;
    check.stateMask = TVIS_STATEIMAGEMASK;
    Send(TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&check));
    EXPECT_EQ(b, Relation(TLGN_NEXTCHECKED, TVI_ROOT_NUMBER));
    // The search starts after the given item, so b does not find itself.
    EXPECT_EQ(0u, Relation(TLGN_NEXTCHECKED, b));
}

TEST_F(TreeListItems, FindItemTextWalksTheAskedLevels)
{
    UINT a = AddRoot("x");
    UINT b = Add(a, TVI_LAST_NUMBER, "y");
    Add(b, TVI_LAST_NUMBER, "z");
    UINT c = AddRoot("Z");
    // The bits from 8 upwards limit the depth. With 3 there, "y" on level 1 is found and "z" on
    // level 2 is not.
    UINT walk = TL_FIND_SUBTREE | TL_FIND_TEXT | (3 << 8);
    EXPECT_EQ(b, Find(TVI_ROOT_NUMBER, walk, "y"));
    EXPECT_EQ(0u, Find(TVI_ROOT_NUMBER, walk, "z")) << "level 2 lies below the maximum";
    // Without regard to case "z" matches the root item "Z". The search before it failed on that
    // item because of the case alone.
    EXPECT_EQ(c, Find(TVI_ROOT_NUMBER, walk | TL_FIND_NOCASE, "z"));
    EXPECT_EQ(0u, Find(TVI_ROOT_NUMBER, TL_FIND_TEXT, "x")) << "TVI_ROOT needs the subtree walk";
    // TL_FIND_FROMNEXT leaves out the start item itself and goes on to the items after it.
    EXPECT_EQ(c, Find(a, TL_FIND_TEXT | TL_FIND_FROMNEXT, "Z"));
    EXPECT_EQ(0u, Find(a, TL_FIND_TEXT, "x", 5)) << "a column beyond the count never matches";
    EXPECT_EQ(0u, Find(a, TL_FIND_TEXT, nullptr));
    EXPECT_EQ(0u, Find(4711, TL_FIND_TEXT, "x"));
}

TEST_F(TreeListItems, BulkSetChangesOnlyMatchingDescendants)
{
    UINT top = AddRoot("top");
    std::vector<UINT> children;
    for (int i = 0; i < 4; ++i)
        children.push_back(Add(top, TVI_LAST_NUMBER, "c"));
    // Caller bit 20 marks two of the children.
    for (int i : {0, 2}) {
        TVITEMA mark = {};
        mark.mask = TVIF_STATE;
        mark.hItem = Item(children[i]);
        mark.state = 0x100000;
        mark.stateMask = 0x100000;
        Send(TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&mark));
    }
    TVITEMA bulk = {};
    bulk.mask = TVIF_STATE | TL_SCOPE_DESCENDANTS;
    bulk.hItem = Item(top);
    // Condition 0x10000: an item changes when one of the high mask bits (the
    // condition bit 16 itself and bit 20) has the given value.
    bulk.state = TVIS_BOLD | 0x110000;
    bulk.stateMask = TVIS_BOLD | TL_IF_ANYHIGHBIT | 0x100000;
    // The result counts the items changed. Bit 20 is set on children 0 and 2, so two of the four
    // become bold.
    EXPECT_EQ(2, Send(TLM_SETITEMEX, 0, reinterpret_cast<LPARAM>(&bulk)));
    EXPECT_EQ(TVIF_STATE | TL_SCOPE_DESCENDANTS, bulk.mask) << "the caller's record is restored";
    TVITEMA match = {};
    // The count takes the same kind of record, here as a filter: descendants of top whose bold bit
    // is set.
    match.mask = TL_MATCH_STATE | TL_SCOPE_DESCENDANTS;
    match.hItem = Item(top);
    match.state = TVIS_BOLD;
    match.stateMask = TVIS_BOLD;
    EXPECT_EQ(2, Send(TLM_COUNTITEMS, 0, reinterpret_cast<LPARAM>(&match)));
    EXPECT_EQ(UINT(TVIS_BOLD), State(children[2]) & TVIS_BOLD);
    EXPECT_EQ(0u, State(children[1]) & TVIS_BOLD);
    match.mask = TL_MATCH_ALL;
    match.hItem = TVI_ROOT;
    // TL_MATCH_ALL from the root counts top and its four children. A start item that does not
    // exist gives -1, to keep it apart from a count of 0.
    EXPECT_EQ(5, Send(TLM_COUNTITEMS, 0, reinterpret_cast<LPARAM>(&match)));
    match.hItem = Item(999);
    EXPECT_EQ(-1, Send(TLM_COUNTITEMS, 0, reinterpret_cast<LPARAM>(&match)));
    bulk.hItem = Item(999);
    EXPECT_EQ(-1, Send(TLM_SETITEMEX, 0, reinterpret_cast<LPARAM>(&bulk)));
}

TEST_F(TreeListItems, DeletingTheSelectionNotifiesBeforeTheDeletion)
{
    UINT a = AddRoot("a");
    UINT b = AddRoot("b");
    ASSERT_EQ(1, Send(TVM_SELECTITEM, TVGN_CARET, b));
    parent.notices.clear();
    ASSERT_EQ(1, Send(TVM_DELETEITEM, 0, b));
    // Two notices and no more: first the selection change, in which newItem is 0 since no other
    // item takes over the selection, then the deletion. The old state already comes without
    // TVIS_SELECTED.
    ASSERT_EQ(2u, parent.notices.size());
    EXPECT_EQ(int(TVN_SELCHANGEDA), parent.notices[0].code);
    EXPECT_EQ(b, parent.notices[0].oldItem);
    EXPECT_EQ(0u, parent.notices[0].newItem);
    EXPECT_EQ(0u, parent.notices[0].oldState & TVIS_SELECTED);
    EXPECT_EQ(int(TVN_DELETEITEMA), parent.notices[1].code);
    EXPECT_EQ(0u, Relation(TVGN_CARET, 0));
    EXPECT_EQ(a, Relation(TVGN_ROOT, 0));
}

TEST_F(TreeListItems, DeferredDeletionWaitsForTheWindowThread)
{
    UINT a = AddRoot("a");
    UINT b = AddRoot("b");
    Send(TVM_SELECTITEM, TVGN_CARET, b);
    parent.notices.clear();
    // The call succeeds at once but sends nothing and leaves the rows alone. That work waits in
    // the queue until the window's thread handles the posted TLM_RUNDEFERRED.
    ASSERT_EQ(1, Send(TVM_DELETEITEM, TL_DELETE_DEFERRED, b));
    EXPECT_TRUE(parent.notices.empty());
    EXPECT_EQ(2, Send(TLM_GETROWCOUNT)) << "the rows are rebuilt on the window's thread";
    TestParent::Pump();
    EXPECT_EQ(1, Send(TLM_GETROWCOUNT));
    EXPECT_EQ(a, Number(Send(TLM_GETROWITEM, 0, 0)));
    EXPECT_EQ(1u, parent.Only(TVN_SELCHANGEDA).size());
    // A deferred deletion reports the lost selection but sends no TVN_DELETEITEM.
    EXPECT_TRUE(parent.Only(TVN_DELETEITEMA).empty());
    // The result counts the pieces of work done; Pump has already emptied the queue.
    EXPECT_EQ(0, Send(TLM_RUNDEFERRED));
}

TEST_F(TreeListItems, DeferredStateChangesRunTogether)
{
    UINT a = AddRoot("a");
    UINT child = Add(a, TVI_LAST_NUMBER, "child");
    TestParent::Pump();  // the scroll bar redraw the insertions left queued
    TVITEMA change = {};
    change.mask = TVIF_STATE | TLIF_DEFERRED;
    change.hItem = Item(a);
    change.state = TVIS_EXPANDED | TVIS_SELECTED;
    change.stateMask = TVIS_EXPANDED | TVIS_SELECTED;
    ASSERT_EQ(1, Send(TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&change)));
    // The message has answered 1, but the state does not change until the deferred work runs.
    EXPECT_EQ(0u, State(a) & (TVIS_EXPANDED | TVIS_SELECTED));
    Send(TVM_EXPAND, TVE_EXPAND | TLE_DEFERRED, child);
    // Two requests were queued, the state change of a and the expansion of child.
    EXPECT_EQ(2, Send(TLM_RUNDEFERRED));
    EXPECT_EQ(TVIS_EXPANDED | TVIS_SELECTED, State(a) & (TVIS_EXPANDED | TVIS_SELECTED));
    EXPECT_EQ(a, Relation(TVGN_CARET, 0));
    MSG posted;
    // Running the work by SendMessageA leaves the posted message in the queue, so it can be
    // counted here. Two requests must have posted a single one.
    EXPECT_TRUE(PeekMessageA(&posted, tree, TLM_RUNDEFERRED, TLM_RUNDEFERRED, PM_REMOVE)) << "posted once";
    EXPECT_FALSE(PeekMessageA(&posted, tree, TLM_RUNDEFERRED, TLM_RUNDEFERRED, PM_REMOVE));
}

TEST_F(TreeListItems, MoveRefusesDescendantsAndReportsThePlace)
{
    UINT a = AddRoot("a");
    UINT a1 = Add(a, TVI_LAST_NUMBER, "a1");
    UINT a2 = Add(a1, TVI_LAST_NUMBER, "a2");
    UINT b = AddRoot("b");
    // wParam names the target and lParam the item to move. The result is 0 when refused, 1 when
    // the item already stands there, and 2 when it has moved. Here a would end up below its own
    // descendant a2.
    EXPECT_EQ(0, Send(TLM_MOVEITEM + TL_MOVE_LASTCHILD, a2, a));
    EXPECT_EQ(0, Send(TLM_MOVEITEM + TL_MOVE_AFTER, 777, a));
    EXPECT_EQ(1, Send(TLM_MOVEITEM + TL_MOVE_AFTER, a, b));
    EXPECT_EQ(1, Send(TLM_MOVEITEM + TL_MOVE_BEFORE, 0, b)) << "already the last root item";
    // a1 takes its child a2 along, and the levels of both must fit the new place.
    EXPECT_EQ(2, Send(TLM_MOVEITEM + TL_MOVE_FIRSTCHILD, b, a1));
    EXPECT_EQ("a b(a1(a2))", Shape(tree));
    EXPECT_EQ(1u, Relation(TLGN_LEVEL, a1));
    EXPECT_EQ(2u, Relation(TLGN_LEVEL, a2));
    EXPECT_EQ(2, Send(TLM_MOVEITEM + TL_MOVE_BEFORE, a, b));
    EXPECT_EQ("b(a1(a2)) a", Shape(tree));
}

int CALLBACK CompareParamsDescending(LPARAM a, LPARAM b, LPARAM) { return static_cast<int>(b - a); }

// `data` is the caller's value from the sort record and multiplies the result: 1 sorts the values
// upwards, -1 would sort them downwards.
int CALLBACK CompareExtended(HWND, HTREEITEM, HTREEITEM, LPARAM a, LPARAM b, LPARAM data)
{
    return static_cast<int>(a - b) * static_cast<int>(data);
}

TEST_F(TreeListItems, Sorts)
{
    UINT top = AddRoot("top");
    UINT only = Add(top, TVI_LAST_NUMBER, "only");
    const char *names[] = {"d", "B", "c", "a"};
    // Each item's data is its place in `names`: d 0, B 1, c 2, a 3. Sorting by text gives a B c d,
    // by falling data a c B d, and by rising data d B c a.
    for (int i = 0; i < 4; ++i)
        Add(only, TVI_LAST_NUMBER, names[i], i);
    EXPECT_EQ(1, Send(TVM_SORTCHILDREN, 0, only));
    EXPECT_EQ("a B c d", Shape(tree, Item(only)));
    TVSORTCB byParam = {Item(only), CompareParamsDescending, 0};
    EXPECT_EQ(1, Send(TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&byParam)));
    EXPECT_EQ("a c B d", Shape(tree, Item(only)));
    TreeListSortArg extended = {Item(only), CompareExtended, 1};
    EXPECT_EQ(1, Send(TLM_SORTCHILDRENEX, 0, reinterpret_cast<LPARAM>(&extended)));
    EXPECT_EQ("d B c a", Shape(tree, Item(only)));
    EXPECT_EQ(0, Send(TVM_SORTCHILDREN, 0, 4242));
    // A missing compare function is refused with 0, like the unknown parent before it.
    TVSORTCB missing = {Item(only), nullptr, 0};
    EXPECT_EQ(0, Send(TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&missing)));
}

// A parent with exactly one child has nothing to reorder at its level: the
// sort takes that child's children instead, with or without recursion, at
// the root too, and the rows show the new order.
TEST_F(TreeListItems, ASortOfAParentWithOneChildSortsThatChildsChildren)
{
    for (bool fromRoot : {false, true}) {
        for (WPARAM recursive : {0, 1}) {
            SCOPED_TRACE(std::string(fromRoot ? "root" : "item") + (recursive ? ", recursive" : ""));
            // Each combination needs an untouched, unsorted tree, so the control is built anew.
            DestroyWindow(tree);
            tree = parent.Create("TreeList", TVS_HASBUTTONS | TVS_HASLINES);
            // From the root, "only" is itself the single root item. Otherwise it is the single
            // child of "top".
            const UINT top = fromRoot ? TVI_ROOT_NUMBER : AddRoot("top");
            const UINT only = Add(top, TVI_LAST_NUMBER, "only");
            Add(only, TVI_LAST_NUMBER, "d");
            Add(only, TVI_LAST_NUMBER, "B");
            const UINT c = Add(only, TVI_LAST_NUMBER, "c");
            Add(only, TVI_LAST_NUMBER, "a");
            Add(c, TVI_LAST_NUMBER, "z");
            Add(c, TVI_LAST_NUMBER, "y");
            // All branches are open so that the rows below show the complete order.
            ASSERT_EQ(1, Send(TVM_EXPAND, TVE_EXPAND | TLE_SUBTREE | TLE_QUIET, TVI_ROOT_NUMBER));

            EXPECT_EQ(1, Send(TVM_SORTCHILDREN, recursive, top));
            // The children of c, added as z and y, tell the two modes apart: they change places
            // only in a recursive sort.
            const char *sorted = recursive ? "a B c(y z) d" : "a B c(z y) d";
            EXPECT_EQ(sorted, Shape(tree, Item(only)));
            // Shape follows the links between items, while this reads the row table. Both must
            // show the new order, so a sort that forgot to rebuild the rows would fail here.
            std::string rows;
            for (LRESULT row = 0; row < Send(TLM_GETROWCOUNT); ++row)
                rows += Text(tree, reinterpret_cast<HTREEITEM>(Send(TLM_GETROWITEM, 0, row))) + " ";
            EXPECT_EQ(fromRoot ? (recursive ? "only a B c y z d " : "only a B c z y d ")
                               : (recursive ? "top only a B c y z d " : "top only a B c z y d "),
                      rows);
        }
    }
}

// Ties broken by the item value the way callers often write it, so that no
// two items, not even an item and itself, compare equal.
int CALLBACK CompareNeverEqual(LPARAM a, LPARAM b, LPARAM seen)
{
    // Both values of each call are recorded through the sort's lParam, so the test can tell
    // afterwards what was compared.
    auto *params = reinterpret_cast<std::vector<LPARAM> *>(seen);
    params->push_back(a);
    params->push_back(b);
    return a < b ? -1 : 1;
}

TEST_F(TreeListItems, SortWithACompareThatNeverAnswersEqualStaysAmongTheChildren)
{
    std::vector<UINT> items;
    // 7 and 40 share no factor, so (i * 7) % 40 + 1 gives each value from 1 to 40 once, in the
    // order 1, 8, 15, 22, 29, 36, 3 and so on.
    for (int i = 0; i < 40; ++i)
        items.push_back(Add(TVI_ROOT_NUMBER, TVI_LAST_NUMBER, "x", (i * 7) % 40 + 1));
    std::vector<LPARAM> seen;
    TVSORTCB sort = {reinterpret_cast<HTREEITEM>(static_cast<UINT_PTR>(TVI_ROOT_NUMBER)), CompareNeverEqual,
                     reinterpret_cast<LPARAM>(&seen)};
    EXPECT_EQ(1, Send(TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&sort)));
    // A sort loop that counts on meeting an equal key to stop would run past the end of the
    // children with such a function, and would then pass in values that none of them has.
    for (LPARAM param : seen)
        ASSERT_TRUE(param >= 1 && param <= 40) << "compared a value from outside the children: " << param;
    LPARAM expected = 1;
    for (UINT item = static_cast<UINT>(Send(TVM_GETNEXTITEM, TVGN_ROOT, 0)); item;
         item = static_cast<UINT>(Send(TVM_GETNEXTITEM, TVGN_NEXT, item)))
        EXPECT_EQ(expected++, Send(TLM_GETITEMDATA, 0, item));
    // 40 items were walked, counting from 1, so none was lost or linked twice.
    EXPECT_EQ(41, expected);
}

TEST_F(TreeListItems, SortKeepsEqualKeysFast)
{
    // 3000 keys that are equal apart from case are the input on which a simple quicksort turns
    // quadratic, with about 4.5 million comparisons.
    for (int i = 0; i < 3000; ++i)
        AddRoot(i % 2 ? "same" : "SAME");
    EXPECT_EQ(1, Send(TVM_SORTCHILDREN, 0, TVI_ROOT_NUMBER));
    EXPECT_EQ(3000, Send(TLM_GETROWCOUNT));
}

TEST_F(TreeListItems, ExpandFlags)
{
    UINT a = AddRoot("a");
    UINT a1 = Add(a, TVI_LAST_NUMBER, "a1");
    Add(a1, TVI_LAST_NUMBER, "a2");
    UINT b = AddRoot("b");
    Add(b, TVI_LAST_NUMBER, "b1");
    parent.notices.clear();
    // One call opens the whole tree from the root. TLE_QUIET suppresses the notices, and the five
    // rows are a, a1, a2, b and b1.
    EXPECT_EQ(1, Send(TVM_EXPAND, TVE_EXPAND | TLE_SUBTREE | TLE_QUIET, TVI_ROOT_NUMBER));
    EXPECT_TRUE(parent.Only(TVN_ITEMEXPANDINGA).empty());
    EXPECT_EQ(5, Send(TLM_GETROWCOUNT));
    // TLE_PARENT applies the action to the parent of the named item, so a closes, not a1.
    EXPECT_EQ(1, Send(TVM_EXPAND, TVE_COLLAPSE | TLE_PARENT, a1));
    EXPECT_EQ(0u, State(a) & TVIS_EXPANDED);
    // An item without children cannot expand, and the result is 0.
    EXPECT_EQ(0, Send(TVM_EXPAND, TVE_EXPAND, Add(b, TVI_LAST_NUMBER, "leaf")));
    // The parent refuses, or deletes the item while asked.
    parent.answer = [](NMHDR *header) { return header->code == TVN_ITEMEXPANDINGA ? 1 : 0; };
    EXPECT_EQ(0, Send(TVM_EXPAND, TVE_EXPAND, a));
    HWND control = tree;
    // Here the parent deletes the item from inside the notice and still answers 0, which means go
    // on. After asking, the control has to check that the item still exists before it touches it.
    parent.answer = [control, a](NMHDR *header) {
        if (header->code == TVN_ITEMEXPANDINGA)
            SendMessageA(control, TVM_DELETEITEM, 0, a);
        return LRESULT(0);
    };
    EXPECT_EQ(0, Send(TVM_EXPAND, TVE_EXPAND, a));
    EXPECT_EQ(0u, State(a));
}

TEST_F(TreeListItems, CollapsingMovesTheSelectionToTheParent)
{
    UINT a = AddRoot("a");
    UINT a1 = Add(a, TVI_LAST_NUMBER, "a1");
    Send(TVM_EXPAND, TVE_EXPAND, a);
    Send(TVM_SELECTITEM, TVGN_CARET, a1);
    Send(TVM_EXPAND, TVE_COLLAPSE, a);
    // a1 is no longer visible after the collapse, so the caret must not stay on it.
    EXPECT_EQ(a, Relation(TVGN_CARET, 0));
}

TEST_F(TreeListItems, BadArgumentsFailQuietly)
{
    UINT a = AddRoot("a");
    TVITEMA item = {};
    item.mask = TVIF_TEXT;
    item.hItem = Item(a);
    item.cchTextMax = 10;
    EXPECT_EQ(0, Send(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) << "null buffer";
    EXPECT_EQ(0, Send(TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item))) << "null text";
    EXPECT_EQ(0, Send(TVM_GETITEMA, 0, 0));
    EXPECT_EQ(0, Send(TVM_INSERTITEMA, 0, 0));
    item.hItem = Item(a + 100);
    char buffer[4];
    item.pszText = buffer;
    EXPECT_EQ(0, Send(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    item.hItem = Item(a);
    item.mask = TVIF_TEXT | TLIF_CELL;
    // With TLIF_CELL the column travels in cChildren. This control has no columns, so 3 is
    // refused.
    item.cChildren = 3;
    EXPECT_EQ(0, Send(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) << "no such column";
    item.mask = TVIF_TEXT;
    // Two characters are just enough for "a" and its terminator.
    item.cchTextMax = 2;
    EXPECT_EQ(1, Send(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    EXPECT_STREQ("a", buffer);
    EXPECT_EQ(0, Send(TVM_DELETEITEM, 0, a + 1));
    EXPECT_EQ(0, Send(TLM_SETITEMDATA, 1, a + 1));
    EXPECT_EQ(-1, Send(TLM_GETITEMROW, 0, a + 1));
    EXPECT_EQ(-1, Send(TLM_SETCELLTEXTCOLOR, (5u << 24) | a, RGB(1, 1, 1)));
    EXPECT_EQ(-1, Send(TVM_ENSUREVISIBLE, 0, a + 1));
    // None of the refused calls changed the tree; the one item is still there.
    EXPECT_EQ(1, Send(TVM_GETCOUNT));
}

TEST_F(TreeListItems, CallbackTextsAreAskedFromTheParent)
{
    // The parent supplies the texts by the item's data: "zebra" for 1 and "ant" for any other
    // value. lstrcpynA keeps to the buffer size the control passes.
    parent.answer = [](NMHDR *header) {
        if (header->code == TVN_GETDISPINFOA) {
            auto *info = reinterpret_cast<NMTVDISPINFOA *>(header);
            if (info->item.mask & TVIF_TEXT)
                lstrcpynA(info->item.pszText, info->item.lParam == 1 ? "zebra" : "ant", info->item.cchTextMax);
        }
        return LRESULT(0);
    };
    TVINSERTSTRUCTA insert = {};
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    insert.item.pszText = LPSTR_TEXTCALLBACKA;
    insert.item.lParam = 1;
    UINT zebra = Number(Send(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
    insert.item.lParam = 2;
    UINT ant = Number(Send(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
    EXPECT_EQ("<callback>", Text(tree, Item(zebra)));
    // The order can come only from the texts supplied by the parent: "ant" was inserted second and
    // must now stand first. The search below has to ask for them as well.
    Send(TVM_SORTCHILDREN, 0, TVI_ROOT_NUMBER);
    EXPECT_EQ(ant, Relation(TVGN_ROOT, 0));
    EXPECT_EQ(ant, Find(TVI_ROOT_NUMBER, TL_FIND_SUBTREE | TL_FIND_TEXT | (1 << 8), "ant"));
}

TEST_F(TreeListItems, TextPointerOnlyOnTheWindowThread)
{
    UINT a = AddRoot("stored");
    TVITEMA item = {};
    item.mask = TVIF_TEXT | TLIF_TEXTPOINTER;
    item.hItem = Item(a);
    // No buffer is given. On the window's own thread the control answers with a pointer to its
    // stored text, which belongs to the control, and cchTextMax becomes 7: six characters and the
    // terminator.
    ASSERT_EQ(1, Send(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    ASSERT_NE(nullptr, item.pszText);
    EXPECT_STREQ("stored", item.pszText);
    EXPECT_EQ(7, item.cchTextMax);
    // A direct call from another thread gets a copy in its own buffer.
    char buffer[16] = "";
    TVITEMA copy = {};
    copy.mask = TVIF_TEXT | TLIF_TEXTPOINTER;
    copy.hItem = Item(a);
    copy.pszText = buffer;
    copy.cchTextMax = sizeof buffer;
    auto direct = reinterpret_cast<WNDPROC>(Send(TLM_OPTION, 11));
    HWND control = tree;
    // Calling the procedure directly keeps the work on the worker thread; SendMessage would move
    // it to the window's thread and take the pointer path again.
    std::thread worker([&] { direct(control, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&copy)); });
    worker.join();
    // pszText still points to the caller's buffer, so the text was copied and no inner pointer was
    // given out.
    EXPECT_EQ(buffer, copy.pszText);
    EXPECT_STREQ("stored", buffer);
}

TEST_F(TreeListItems, InsertMarkGoesAfterForANonZeroSide)
{
    UINT a = AddRoot("a");
    UINT b = AddRoot("b");
    // The mark is an item of its own with a number: it counts in TVM_GETCOUNT and has its place
    // among the siblings. A nonzero wParam puts it after the given item, 0 before it.
    UINT mark = Number(Send(TVM_SETINSERTMARK, TRUE, a));
    ASSERT_NE(0u, mark);
    EXPECT_EQ(mark, Relation(TVGN_NEXT, a));
    // A new mark replaces the old one, so the count stays at two items and one mark.
    UINT before = Number(Send(TVM_SETINSERTMARK, FALSE, b));
    EXPECT_EQ(before, Relation(TVGN_PREVIOUS, b));
    EXPECT_EQ(3, Send(TVM_GETCOUNT)) << "the old mark row is gone";
    // Item 0 removes the mark and answers 1; with no mark left, the same call answers 0.
    EXPECT_EQ(1, Send(TVM_SETINSERTMARK, 0, 0));
    EXPECT_EQ(0, Send(TVM_SETINSERTMARK, 0, 0));
    EXPECT_EQ(2, Send(TVM_GETCOUNT));
}

TEST_F(TreeListItems, DeferredInsertsBuildTheRowsOnTheWindowThread)
{
    for (const char *text : {"a", "b", "c"}) {
        TVINSERTSTRUCTA insert = {};
        insert.hParent = TVI_ROOT;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT | TVIF_STATE | TLIF_DEFERRED;
        insert.item.pszText = const_cast<char *>(text);
        // Only "b" asks to be selected, so the caret shows afterwards whether the deferred
        // selection reached the right item.
        insert.item.state = text[0] == 'b' ? TVIS_SELECTED : 0;
        insert.item.stateMask = TVIS_SELECTED;
        ASSERT_NE(0, Send(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
    }
    // The items already have their numbers, but the rows and the selection wait for the deferred
    // work.
    EXPECT_EQ(0, Send(TLM_GETROWCOUNT));
    EXPECT_EQ(0u, Relation(TVGN_CARET, 0));
    EXPECT_EQ(3, Send(TLM_RUNDEFERRED)) << "a rebuild, the selection, and the coalesced rebuilds after it";
    EXPECT_EQ(3, Send(TLM_GETROWCOUNT));
    EXPECT_EQ("b", Text(tree, Item(Relation(TVGN_CARET, 0))));
}

TEST_F(TreeListItems, CheckBoxStyleGivesNewItemsAnUncheckedBox)
{
    // A second control beside the fixture's own; the test destroys it itself because TearDown
    // knows only `tree`.
    HWND boxes = parent.Create("TreeList", TVS_CHECKBOXES);
    EXPECT_EQ(1, SendMessageA(boxes, TVM_GETIMAGELIST, TVSIL_STATE, 0)) << "the built-in check boxes";
    UINT item = Number(Insert(boxes, TVI_ROOT, TVI_LAST, "box"));
    // 0x1000 is state image 1, the unchecked box. With TL_EX_SINGLECHECK, set below, a new item
    // starts without a box.
    EXPECT_EQ(0x1000, SendMessageA(boxes, TVM_GETITEMSTATE, item, 0));
    SendMessageA(boxes, TVM_SETEXTENDEDSTYLE, TL_EX_SINGLECHECK, TL_EX_SINGLECHECK);
    item = Number(Insert(boxes, TVI_ROOT, TVI_LAST, "single"));
    EXPECT_EQ(0, SendMessageA(boxes, TVM_GETITEMSTATE, item, 0));
    // Taking the style away also removes the built-in image list.
    SetWindowLongPtrA(boxes, GWL_STYLE, GetWindowLongPtrA(boxes, GWL_STYLE) & ~TVS_CHECKBOXES);
    EXPECT_EQ(0, SendMessageA(boxes, TVM_GETIMAGELIST, TVSIL_STATE, 0));
    DestroyWindow(boxes);
}

TEST_F(TreeListItems, FirstColumnWidensToItsTextsWithOption15)
{
    TreeListColumnArg column = {};
    column.mask = TLCF_WIDTH;
    column.cx = 20;
    ASSERT_EQ(0, Send(TLM_INSERTCOLUMN, 0, reinterpret_cast<LPARAM>(&column)));
    Send(TLM_OPTION, TL_OPTION_WRITE | 15, 4);
    AddRoot("a rather long text that needs room");
    // The column was inserted 20 wide. Growing past 100 shows that adding the item widened it to
    // fit the text.
    EXPECT_GT(Send(TLM_GETCOLUMNWIDTH, 0), 100);
}

TEST_F(TreeListItems, CellColoursAreKeptPerCell)
{
    TreeListColumnArg column = {};
    column.mask = TLCF_WIDTH;
    column.cx = 50;
    Send(TLM_INSERTCOLUMN, 0, reinterpret_cast<LPARAM>(&column));
    Send(TLM_INSERTCOLUMN, 1, reinterpret_cast<LPARAM>(&column));
    UINT a = AddRoot("a");
    // The setters pack the column into the top byte above the item number, while the getters take
    // the item in wParam and the column in lParam. The result is the previous colour, and -1 says
    // that the cell had none.
    EXPECT_EQ(-1, Send(TLM_SETCELLTEXTCOLOR, (1u << 24) | a, RGB(1, 2, 3)));
    EXPECT_EQ(RGB(1, 2, 3), static_cast<COLORREF>(Send(TLM_GETCELLTEXTCOLOR, a, 1)));
    EXPECT_EQ(-1, Send(TLM_GETCELLTEXTCOLOR, a, 0));
    // Column 255 means the whole row, so both columns read the colour back.
    EXPECT_EQ(-1, Send(TLM_SETCELLBKCOLOR, (255u << 24) | a, RGB(7, 7, 7)));
    EXPECT_EQ(RGB(7, 7, 7), static_cast<COLORREF>(Send(TLM_GETCELLBKCOLOR, a, 0)));
    EXPECT_EQ(RGB(7, 7, 7), static_cast<COLORREF>(Send(TLM_GETCELLBKCOLOR, a, 1)));
    TreeListCellValueArg value = {1, 1, {0, 0}, CLR_INVALID};
    // CLR_INVALID takes the cell's text colour away. The call answers the colour that was there,
    // and the next query finds none.
    EXPECT_EQ(RGB(1, 2, 3), static_cast<COLORREF>(Send(TLM_SETCELLVALUE, a, reinterpret_cast<LPARAM>(&value))));
    EXPECT_EQ(-1, Send(TLM_GETCELLTEXTCOLOR, a, 1));
    EXPECT_EQ(-1, Send(TLM_SETCELLBKCOLOR, (2u << 24) | a, RGB(7, 7, 7))) << "no column 2";
    EXPECT_EQ(-1, Send(TLM_GETCELLBKCOLOR, a + 1, 0));
}

TEST_F(TreeListItems, MultipleSelectionAddsAndClears)
{
    // The same bit in mask and value switches on this one style and leaves the others as they are.
    Send(TVM_SETEXTENDEDSTYLE, TL_EX_MULTISELECT, TL_EX_MULTISELECT);
    UINT a = AddRoot("a"), b = AddRoot("b"), c = AddRoot("c");
    auto setSelected = [&](UINT item, bool on) {
        TVITEMA change = {};
        change.mask = TVIF_STATE;
        change.hItem = Item(item);
        change.state = on ? TVIS_SELECTED : 0;
        change.stateMask = TVIS_SELECTED;
        return Send(TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&change));
    };
    setSelected(a, true);
    setSelected(b, true);
    setSelected(c, true);
    EXPECT_EQ(3, Send(TLM_OPTION, 6));
    // The caret follows the item selected last.
    EXPECT_EQ(c, Relation(TVGN_CARET, 0));
    EXPECT_EQ(a, Relation(TLGN_NEXTSELECTED, TVI_ROOT_NUMBER));
    EXPECT_EQ(b, Relation(TLGN_NEXTSELECTED, a));
    setSelected(a, false);
    setSelected(c, false);
    EXPECT_EQ(1, Send(TLM_OPTION, 6));
    // Deselecting the caret item leaves no caret, although b is still selected.
    EXPECT_EQ(0u, Relation(TVGN_CARET, 0));
    EXPECT_EQ(1, Send(TVM_SELECTITEM, TVGN_CARET, a)) << "selecting by message replaces the selection";
    EXPECT_EQ(1, Send(TLM_OPTION, 6));
    EXPECT_EQ(0u, State(b) & TVIS_SELECTED);
}

TEST_F(TreeListItems, WorkerThreadsCallDirectlyWithDeferredUpdates)
{
    AddRoot("a");
    UINT b = AddRoot("b");
    Send(TVM_SELECTITEM, TVGN_CARET, b);
    // The worker calls the window procedure directly. A message sent to the control would wait for
    // this thread, which is blocked in join, and neither would go on.
    auto direct = reinterpret_cast<WNDPROC>(Send(TLM_OPTION, 11));
    HWND control = tree;
    parent.notices.clear();
    std::thread worker([&] {
        for (int i = 0; i < 500; ++i) {
            TVINSERTSTRUCTA insert = {};
            insert.hParent = TVI_ROOT;
            insert.hInsertAfter = TVI_LAST;
            insert.item.mask = TVIF_TEXT | TLIF_DEFERRED;
            insert.item.pszText = const_cast<char *>("w");
            direct(control, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert));
        }
        direct(control, TVM_DELETEITEM, TL_DELETE_DEFERRED, b);
    });
    worker.join();
    EXPECT_TRUE(parent.notices.empty()) << "the worker sent nothing";
    // The items change at once on the worker's thread: 2 + 500 - 1 = 501. The rows and the
    // selection notice follow when this thread pumps its messages.
    EXPECT_EQ(501, Send(TVM_GETCOUNT));
    TestParent::Pump();
    EXPECT_EQ(501, Send(TLM_GETROWCOUNT));
    EXPECT_EQ(1u, parent.Only(TVN_SELCHANGEDA).size());
    EXPECT_EQ(0u, Relation(TVGN_CARET, 0));
}

TEST_F(TreeListItems, HiddenItemsLeaveTheRowsWithTheirSubtrees)
{
    Send(TVM_SETEXTENDEDSTYLE, TL_EX_HIDEITEMS, TL_EX_HIDEITEMS);
    UINT a = AddRoot("a");
    Add(a, TVI_LAST_NUMBER, "a1");
    UINT b = AddRoot("b");
    Send(TVM_EXPAND, TVE_EXPAND, a);
    ASSERT_EQ(3, Send(TLM_GETROWCOUNT));
    TVITEMA hide = {};
    hide.mask = TVIF_STATE;
    hide.hItem = Item(a);
    hide.state = TL_STATE_HIDDEN;
    hide.stateMask = TL_STATE_HIDDEN;
    ASSERT_EQ(1, Send(TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&hide)));
    // Hiding a also removes the row of its open child a1, so only b remains.
    EXPECT_EQ(1, Send(TLM_GETROWCOUNT));
    EXPECT_EQ(b, Number(Send(TLM_GETROWITEM, 0, 0)));
    // The mask names the style and the value 0 clears it. The hidden bit stays on a but no longer
    // has an effect, so all three rows return.
    Send(TVM_SETEXTENDEDSTYLE, TL_EX_HIDEITEMS, 0);
    EXPECT_EQ(3, Send(TLM_GETROWCOUNT)) << "switching the style off shows them again";
}

TEST_F(TreeListItems, RootDeletionCanKeepTheFixedRows)
{
    for (const char *text : {"f1", "f2", "x", "y"})
        AddRoot(text);
    // Option 4 is the number of fixed rows, here the first two root items.
    Send(TLM_OPTION, TL_OPTION_WRITE | 4, 2);
    EXPECT_EQ(1, Send(TVM_DELETEITEM, 0, TL_ROOT_KEEPFIXED));
    EXPECT_EQ("f1 f2", Shape(tree));
    EXPECT_EQ(2, Send(TLM_GETROWCOUNT));
    EXPECT_EQ(1, Send(TVM_DELETEITEM, 0, TVI_ROOT_NUMBER));
    // Deleting from an empty root answers 0, so a caller can tell that there was nothing to
    // delete.
    EXPECT_EQ(0, Send(TVM_DELETEITEM, 0, TVI_ROOT_NUMBER)) << "no root items left";
}

TEST_F(TreeListItems, CollapseResetAndAncestors)
{
    UINT a = AddRoot("a");
    UINT a1 = Add(a, TVI_LAST_NUMBER, "a1");
    UINT a2 = Add(a1, TVI_LAST_NUMBER, "a2");
    Add(a2, TVI_LAST_NUMBER, "a3");
    // TLE_ANCESTORS opens a and a1 above a2 as well, which makes all four items visible.
    EXPECT_EQ(1, Send(TVM_EXPAND, TVE_EXPAND | TLE_ANCESTORS, a2));
    EXPECT_EQ(4, Send(TLM_GETROWCOUNT));
    // TVE_COLLAPSERESET deletes the children in addition to collapsing: a2 and a3 are gone, and a1
    // also loses its mark of having been expanded once.
    EXPECT_EQ(1, Send(TVM_EXPAND, TVE_COLLAPSE | TVE_COLLAPSERESET, a1));
    EXPECT_EQ("a(a1)", Shape(tree));
    EXPECT_EQ(0u, State(a1) & (TVIS_EXPANDED | TVIS_EXPANDEDONCE));
    EXPECT_EQ(2, Send(TLM_GETROWCOUNT));
}

TEST_F(TreeListItems, DestructionDeletesEveryItemWithNotifications)
{
    AddRoot("a");
    UINT b = AddRoot("b");
    Add(b, TVI_LAST_NUMBER, "b1");
    Send(TVM_SELECTITEM, TVGN_CARET, b);
    parent.notices.clear();
    DestroyWindow(tree);
    // The window is already gone, so TearDown must not pass the old handle to DestroyWindow again.
    tree = nullptr;
    // The parent outlives the control and still receives one notice for each of the three items,
    // the child included. The loss of the selection is reported once.
    EXPECT_EQ(3u, parent.Only(TVN_DELETEITEMA).size());
    EXPECT_EQ(1u, parent.Only(TVN_SELCHANGEDA).size());
}

} // namespace
