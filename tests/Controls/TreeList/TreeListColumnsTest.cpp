// Columns and the header of the tree list: width sharing, display order,
// deletion rules and the header's own notifications.
#include "tests/Controls/TreeList/TreeListTestWindow.h"

#include "Controls/TreeList/TreeListState.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>

using namespace tltest;

namespace {

// The expected shares follow a cycle as long as the weight sum, here 4: the pixel that brings the
// width to n belongs to column 0, 1, 2 or 2 for (n - 1) mod 4 = 0, 1, 2 or 3. Growing to 402
// therefore gives its pixel to column 1, and shrinking from 402 to 401 takes it back from column
// 1.
TEST(TreeListWidthSplit, SharesSumExactlyAndRotateWithTheWidth)
{
    const int weights[] = {1, 1, 2};
    // d is the change and W the width after it. With d = 3 and W = 2 the pixels for widths 0, 1
    // and 2 go to columns 2, 0 and 1, hence {1, 1, 1}.
    struct Case {
        int d;
        int W;
        int expected[3];
    } cases[] = {
        {1, 401, {1, 0, 0}}, {1, 402, {0, 1, 0}}, {1, 403, {0, 0, 1}}, {1, 404, {0, 0, 1}},
        {-1, 401, {0, -1, 0}}, {8, 400, {2, 2, 4}}, {-8, 7, {-2, -2, -4}}, {3, 2, {1, 1, 1}},
    };
    for (const Case &c : cases) {
        int shares[3];
        TreeList_SplitWidthChange(weights, 3, c.d, c.W, shares);
        EXPECT_EQ(std::vector<int>(c.expected, c.expected + 3), std::vector<int>(shares, shares + 3))
            << "d=" << c.d << " W=" << c.W;
    }
    // The fixed seed repeats the same 200 rounds on each run, so a failure can be reproduced.
    std::mt19937 random(3);
    for (int round = 0; round < 200; ++round) {
        // Gives 2 to 7 columns, which fits the arrays of 8.
        int count = 2 + random() % 6;
        int w[8], shares[8];
        for (int i = 0; i < count; ++i)
            w[i] = 1 + random() % 255;
        // The cast comes before the subtraction, which would otherwise be unsigned and wrap; d
        // ranges from -1000 to 1000.
        int d = static_cast<int>(random() % 2001) - 1000;
        TreeList_SplitWidthChange(w, count, d, static_cast<int>(random() % 3000), shares);
        ASSERT_EQ(d, std::accumulate(shares, shares + count, 0));
    }
}

// Gives each test a fresh tree without columns. TearDown destroys the tree while parent, a member
// of the fixture, still exists to receive its messages.
class TreeListColumns : public ::testing::Test {
protected:
    void SetUp() override { tree = parent.Create("TreeList", 0, 400, 200); }
    void TearDown() override { DestroyWindow(tree); }

    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) { return SendMessageA(tree, message, wParam, lParam); }
    // Returns the new column's index, or -1 when the control refuses it. The default index 99 lies
    // past the end and appends. cx is a width or a weight depending on the mask, and callers that
    // want a minimum also pass TLCF_MINWIDTH.
    int AddColumn(const char *text, UINT mask, int cx, int minWidth = 0, int index = 99)
    {
        TreeListColumnArg arg = {};
        arg.mask = mask | TLCF_TEXT;
        arg.pszText = const_cast<char *>(text);
        arg.cx = cx;
        arg.minWidth = minWidth;
        return static_cast<int>(Send(TLM_INSERTCOLUMN, index, reinterpret_cast<LPARAM>(&arg)));
    }
    int Width(int column) { return static_cast<int>(Send(TLM_GETCOLUMNWIDTH, column, -5)); }
    int Client()
    {
        RECT client;
        GetClientRect(tree, &client);
        return client.right;
    }
    // SetWindowPos delivers the size messages before it returns, so the column widths can be
    // checked straight after.
    void Resize(int width) { SetWindowPos(tree, nullptr, 0, 0, width, 200, SWP_NOZORDER | SWP_NOMOVE); }

    TestParent parent;
    HWND tree = nullptr;
};

TEST_F(TreeListColumns, WeightedColumnsShareTheFreeWidth)
{
    ASSERT_EQ(0, AddColumn("a", TLCF_WEIGHT, 1));
    ASSERT_EQ(1, AddColumn("b", TLCF_WEIGHT, 1));
    ASSERT_EQ(2, AddColumn("c", TLCF_WEIGHT, 2));
    EXPECT_EQ(3, Send(TLM_GETCOLUMNCOUNT));
    int client = Client();
    EXPECT_EQ(client, Width(0) + Width(1) + Width(2));
    // Whole pixels make the ratio inexact: 397 pixels split as 100, 99 and 198 are already 2 off.
    EXPECT_NEAR(Width(2), 2 * Width(0), 2);
    // Steps of one pixel cannot be shared by weight, so the sum shows whether each single pixel
    // lands in some column.
    for (int step = 1; step <= 3; ++step) {
        Resize(400 + step);
        EXPECT_EQ(Client(), Width(0) + Width(1) + Width(2)) << step;
    }
    // A fixed column takes its width from the weighted ones.
    ASSERT_EQ(3, AddColumn("fixed", TLCF_WIDTH, 60));
    EXPECT_EQ(60, Width(3));
    EXPECT_EQ(Client(), Width(0) + Width(1) + Width(2) + Width(3));
}

TEST_F(TreeListColumns, MinimumWidthHoldsWhenShrinking)
{
    AddColumn("tree", TLCF_WEIGHT, 4);
    ASSERT_EQ(1, AddColumn("min", TLCF_WEIGHT | TLCF_MINWIDTH, 1, 50));
    // A fifth of 150 is 30, so the minimum of 50 takes over there, and it must hold even at 40,
    // where the tree is narrower than the column.
    for (int width : {300, 150, 80, 40})
        Resize(width);
    EXPECT_EQ(50, Width(1));
    Resize(600);
    // The column has to return to sharing by weight: a fifth of 600 is about 120.
    EXPECT_GT(Width(1), 50);
}

TEST_F(TreeListColumns, ColumnOrderMustBeAPermutationStartingWithZero)
{
    for (const char *name : {"a", "b", "c"})
        AddColumn(name, TLCF_WIDTH, 50);
    Send(TVM_SETEXTENDEDSTYLE, TL_EX_COLUMNWIDTHNOTIFY, TL_EX_COLUMNWIDTHNOTIFY);
    // In turn: column 0 is not first, column 1 appears twice, and column 3 does not exist.
    int bad[][3] = {{1, 0, 2}, {0, 1, 1}, {0, 1, 3}};
    for (auto &order : bad)
        EXPECT_EQ(0, Send(TLM_SETCOLUMNORDER, 3, reinterpret_cast<LPARAM>(order)));
    int order[] = {0, 2, 1};
    // The order itself is valid, but the count must match the three columns.
    EXPECT_EQ(0, Send(TLM_SETCOLUMNORDER, 2, reinterpret_cast<LPARAM>(order)));
    parent.notices.clear();
    EXPECT_EQ(1, Send(TLM_SETCOLUMNORDER, 3, reinterpret_cast<LPARAM>(order)));
    EXPECT_EQ(3u, parent.Only(TLN_COLUMNWIDTH).size());
    int read[3] = {};
    EXPECT_NE(0, Send(TLM_GETCOLUMNORDER, 3, reinterpret_cast<LPARAM>(read)));
    EXPECT_EQ(2, read[1]);
    // Setting the order already in force succeeds but sends no width notices, unlike the change
    // above; clearing the list first keeps the two apart.
    parent.notices.clear();
    EXPECT_EQ(1, Send(TLM_SETCOLUMNORDER, 3, reinterpret_cast<LPARAM>(order)));
    EXPECT_TRUE(parent.Only(TLN_COLUMNWIDTH).empty());
}

TEST_F(TreeListColumns, DeletionRulesAndCellsFollowTheirColumn)
{
    AddColumn("tree", TLCF_WIDTH, 100);
    AddColumn("one", TLCF_WIDTH, 100);
    UINT item = Number(Insert(tree, TVI_ROOT, TVI_LAST, "row"));
    TVITEMA cell = {};
    cell.mask = TVIF_TEXT | TLIF_CELL;
    cell.hItem = Item(item);
    // With TLIF_CELL, cChildren carries the column index of the cell.
    cell.cChildren = 1;
    cell.pszText = const_cast<char *>("cell one");
    ASSERT_EQ(1, Send(TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&cell)));
    // A new column at index 1 moves the old column 1 with its cells to 2.
    ASSERT_EQ(1, AddColumn("new", TLCF_WIDTH, 80, 0, 1));
    char buffer[32] = "";
    cell.pszText = buffer;
    cell.cchTextMax = sizeof buffer;
    cell.cChildren = 2;
    ASSERT_EQ(1, Send(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&cell)));
    EXPECT_STREQ("cell one", buffer);

    // Column 0 cannot go while others remain, and index 3 is one past the last of the three
    // columns.
    EXPECT_EQ(0, Send(TLM_DELETECOLUMN, 0));
    EXPECT_EQ(0, Send(TLM_DELETECOLUMN, 3));
    // Removes "new", so the old column 1 moves back from 2 to 1 with its cell.
    EXPECT_EQ(1, Send(TLM_DELETECOLUMN, 1));
    cell.cChildren = 1;
    ASSERT_EQ(1, Send(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&cell)));
    EXPECT_STREQ("cell one", buffer);
    EXPECT_EQ(1, Send(TLM_DELETECOLUMN, 1));
    // Column 0 may be deleted now because it is the only one left.
    EXPECT_EQ(1, Send(TLM_DELETECOLUMN, 0));
    EXPECT_EQ(0, Send(TLM_GETHEADER)) << "the last column takes the header with it";
    cell.cChildren = 1;
    EXPECT_EQ(0, Send(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&cell)));
}

TEST_F(TreeListColumns, ThirtyTwoColumnsAtMost)
{
    for (int i = 0; i < TL_MAX_COLUMNS; ++i)
        ASSERT_EQ(i, AddColumn("c", TLCF_WIDTH, 10));
    // A refused insert returns -1 and must leave both the tree's count and the header's own item
    // count unchanged.
    EXPECT_EQ(-1, AddColumn("c", TLCF_WIDTH, 10));
    EXPECT_EQ(TL_MAX_COLUMNS, Send(TLM_GETCOLUMNCOUNT));
    EXPECT_EQ(TL_MAX_COLUMNS, SendMessageA(reinterpret_cast<HWND>(Send(TLM_GETHEADER)), HDM_GETITEMCOUNT, 0, 0));
    EXPECT_EQ(-1, Send(TLM_INSERTCOLUMN, 0, 0));
}

TEST_F(TreeListColumns, GetAndSetColumn)
{
    AddColumn("tree", TLCF_WIDTH, 100);
    AddColumn("title", TLCF_WIDTH | TLCF_FMT, 70);
    char text[16] = "";
    TreeListColumnArg arg = {};
    arg.mask = TLCF_TEXT | TLCF_WIDTH;
    arg.pszText = text;
    arg.cchTextMax = sizeof text;
    ASSERT_NE(0, Send(TLM_GETCOLUMN, 1, reinterpret_cast<LPARAM>(&arg)));
    EXPECT_STREQ("title", text);
    EXPECT_EQ(70, arg.cx);
    EXPECT_EQ(0, Send(TLM_GETCOLUMN, 5, reinterpret_cast<LPARAM>(&arg)));
    // Collapse keeps the width to restore; expanding brings it back.
    TreeListColumnArg collapse = {};
    collapse.mask = TLCF_COLLAPSED;
    // The mask names the bit to change and fmt holds its new value, so the same flag in both
    // collapses the column, while fmt = 0 further down expands it.
    collapse.fmt = TLCF_COLLAPSED;
    ASSERT_NE(0, Send(TLM_SETCOLUMN, 1, reinterpret_cast<LPARAM>(&collapse)));
    EXPECT_EQ(0, Send(TLM_GETCOLUMNWIDTH, 1));
    collapse.fmt = 0;
    collapse.mask = TLCF_COLLAPSED | TLCF_WIDTH;
    // Asks for the width kept at the collapse instead of giving a number: 70 becomes 0 and then 70
    // again.
    collapse.cx = TL_SAVED_WIDTH;
    ASSERT_NE(0, Send(TLM_SETCOLUMN, 1, reinterpret_cast<LPARAM>(&collapse)));
    EXPECT_EQ(70, Send(TLM_GETCOLUMNWIDTH, 1));
    EXPECT_EQ(0, Send(TLM_SETCOLUMN, 9, reinterpret_cast<LPARAM>(&collapse)));
    // TLM_SETCOLUMNWIDTH goes through the header, which reports back.
    EXPECT_NE(0, Send(TLM_SETCOLUMNWIDTH, 1, 90));
    EXPECT_EQ(90, Send(TLM_GETCOLUMNWIDTH, 1));
    // A negative width is refused.
    EXPECT_EQ(0, Send(TLM_SETCOLUMNWIDTH, 1, -3));
}

TEST_F(TreeListColumns, HiddenHeaderHasNoHeight)
{
    // The style is set before the first column is added, so it must also hold for the header
    // fetched afterwards.
    Send(TVM_SETEXTENDEDSTYLE, TL_EX_NOHEADER, TL_EX_NOHEADER);
    AddColumn("a", TLCF_WIDTH, 100);
    RECT rect;
    GetWindowRect(reinterpret_cast<HWND>(Send(TLM_GETHEADER)), &rect);
    EXPECT_EQ(0, rect.bottom - rect.top);
    Send(TVM_SETEXTENDEDSTYLE, TL_EX_NOHEADER, 0);
    GetWindowRect(reinterpret_cast<HWND>(Send(TLM_GETHEADER)), &rect);
    EXPECT_EQ(GetSystemMetrics(SM_CYHSCROLL), rect.bottom - rect.top);
}

TEST_F(TreeListColumns, HeaderDragsAndTracksFollowTheStyle)
{
    AddColumn("tree", TLCF_WIDTH, 100);
    AddColumn("one", TLCF_WIDTH | TLCF_MINWIDTH, 100, 40);
    HWND header = reinterpret_cast<HWND>(Send(TLM_GETHEADER));
    // Sends the tree the notification its header would send during a drag or a resize, so no mouse
    // input is needed. The result is the tree's answer, where nonzero forbids a drag, a drop or
    // the start of tracking.
    auto notify = [&](UINT code, int column, int width, int order) {
        HDITEMA item = {};
        item.mask = HDI_WIDTH | HDI_ORDER;
        item.cxy = width;
        item.iOrder = order;
        NMHEADERA record = {};
        record.hdr.hwndFrom = header;
        record.hdr.idFrom = 1;
        record.hdr.code = code;
        record.iItem = column;
        record.pitem = &item;
        return Send(WM_NOTIFY, 1, reinterpret_cast<LPARAM>(&record));
    };
    EXPECT_NE(0, notify(HDN_BEGINDRAG, 1, 0, 0)) << "reordering needs the style";
    Send(TVM_SETEXTENDEDSTYLE, TL_EX_DRAGCOLUMNS, TL_EX_DRAGCOLUMNS);
    EXPECT_NE(0, notify(HDN_BEGINDRAG, 0, 0, 0)) << "column 0 stays first";
    EXPECT_EQ(0, notify(HDN_BEGINDRAG, 1, 0, 0));
    EXPECT_NE(0, notify(HDN_ENDDRAG, 1, 0, 0)) << "nothing goes to position 0";
    // Tracking below the minimum stops at it.
    notify(HDN_ENDTRACKA, 1, 10, 1);
    EXPECT_EQ(40, Send(TLM_GETCOLUMNWIDTH, 1));
    // wParam limits the change to this one bit, so TL_EX_DRAGCOLUMNS stays set.
    Send(TVM_SETEXTENDEDSTYLE, TL_EX_NOHEADERSIZE, TL_EX_NOHEADERSIZE);
    EXPECT_NE(0, notify(HDN_BEGINTRACKA, 1, 0, 1));
}

TEST_F(TreeListColumns, SharedSizingTradesWithTheNextColumn)
{
    for (const char *name : {"a", "b", "c"})
        AddColumn(name, TLCF_WIDTH | TLCF_MINWIDTH, 100, 30);
    Send(TVM_SETEXTENDEDSTYLE, TL_EX_SHAREDSIZING | TL_EX_COLUMNWIDTHNOTIFY,
         TL_EX_SHAREDSIZING | TL_EX_COLUMNWIDTHNOTIFY);
    parent.notices.clear();
    // Column 0 gains 30 and column 1 pays for it, 100 to 70, while column 2 keeps its 100. Two
    // notices match the two columns that changed.
    ASSERT_NE(0, Send(TLM_SETCOLUMNWIDTH, 0, 130));
    EXPECT_EQ(130, Width(0));
    EXPECT_EQ(70, Width(1));
    EXPECT_EQ(100, Width(2));
    EXPECT_EQ(2u, parent.Only(TLN_COLUMNWIDTH).size());
    // The first two columns hold 200 together. As column 1 keeps 30, column 0 stops at 170 instead
    // of 250.
    Send(TLM_SETCOLUMNWIDTH, 0, 250);
    EXPECT_EQ(30, Width(1)) << "the next column keeps its minimum";
    EXPECT_EQ(170, Width(0));
}

TEST_F(TreeListColumns, MergedColumnsNeedTheirNeighbourInDisplayOrder)
{
    for (const char *name : {"a", "b", "c"})
        AddColumn(name, TLCF_WIDTH, 50);
    // Bit i asks for a merge of column i, so 0x7 asks for all three.
    Send(TLM_OPTION, TL_OPTION_WRITE | 14, 0x7);
    // The state is read through the pointer in the window's extra bytes, because the option
    // returns the requested bits and not the ones in effect.
    const auto *state = reinterpret_cast<const TreeListState *>(GetWindowLongPtrA(tree, 0));
    EXPECT_EQ(0x3, state->mergeEffective) << "only columns with a next column";
    EXPECT_EQ(0x7, Send(TLM_OPTION, 14));
    int order[] = {0, 2, 1};
    Send(TLM_SETCOLUMNORDER, 3, reinterpret_cast<LPARAM>(order));
    // A merge takes effect only if column i + 1 is displayed right after column i. In the order 0,
    // 2, 1 column 0 is followed by 2, column 2 by 1, and column 1 is last, so no bit remains.
    EXPECT_EQ(0, state->mergeEffective);
}

} // namespace
