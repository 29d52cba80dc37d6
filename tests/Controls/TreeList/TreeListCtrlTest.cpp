// The class-library wrapper of the tree list, on a real window.
#include "Controls/TreeList/TreeListCtrl.h"

#include "Controls/TreeList/TreeListState.h"
#include "tests/Controls/TreeList/TreeListTestWindow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

using namespace tltest;

namespace {

// Runs the wrapper class against a real control window, which the fixture creates under a parent
// before each test and destroys after it. The tests call the wrapper's members and then check the
// effect another way: by raw messages, by the inherited tree-control members, or by reading the
// control's own state. Sibling order is checked as one string of item texts joined by spaces. The
// last test creates two more controls and calls one of them from a second thread while the first
// thread waits.
class TreeListCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RECT rect = {0, 0, 300, 200};
        // The style given here has no WS_CHILD, yet the first test expects it on the window, so
        // Create has to add it. The 77 is the child id that the same test reads back.
        ASSERT_TRUE(ctrl.Create(0, WS_VISIBLE | TVS_HASBUTTONS, rect, CWnd::FromHandle(parent.Hwnd()), 77));
    }
    void TearDown() override { ctrl.DestroyWindow(); }

    const TreeListColumn &Column(int index)
    {
        // The window keeps a pointer to its state at offset 0 of its extra bytes. The result
        // refers into that live state, so the column test takes its references after the last
        // insert and not between inserts.
        auto *state = reinterpret_cast<TreeListState *>(GetWindowLongPtrA(ctrl.GetSafeHwnd(), 0));
        return state->columns[index];
    }
    std::string Children(HTREEITEM parentItem) { return Children(parentItem, ctrl); }
    static std::string Children(HTREEITEM parentItem, CTreeListCtrl &tree)
    {
        std::string out;
        // The blank goes before each text but the first, so the children a and c give "a c" with
        // nothing at the end.
        for (HTREEITEM item = tree.GetChildItem(parentItem); item; item = tree.GetNextSiblingItem(item))
            out += (out.empty() ? "" : " ") + std::string(tree.GetItemText(item));
        return out;
    }

    // Members are destroyed in reverse order, so the parent is declared first and outlives the
    // control object.
    TestParent parent;
    CTreeListCtrl ctrl;
};

TEST_F(TreeListCtrlTest, IsATreeControlThatCreatesATreeListWindow)
{
    EXPECT_TRUE(ctrl.IsKindOf(RUNTIME_CLASS(CTreeCtrl)));
    EXPECT_TRUE(ctrl.IsKindOf(RUNTIME_CLASS(CTreeListCtrl)));
    char name[32] = {};
    GetClassNameA(ctrl.GetSafeHwnd(), name, sizeof name);
    EXPECT_STREQ("TreeList", name);
    EXPECT_NE(0, GetWindowLongPtrA(ctrl.GetSafeHwnd(), GWL_STYLE) & WS_CHILD);
    EXPECT_EQ(77, GetDlgCtrlID(ctrl.GetSafeHwnd()));
    // The tree-control members work through the tree-view messages.
    HTREEITEM a = ctrl.InsertItem(TVIF_TEXT | TVIF_PARAM, "a", 0, 0, 0, 0, 42, TVI_ROOT, TVI_LAST);
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(42u, ctrl.GetItemData(a));
    EXPECT_EQ(1u, ctrl.GetCount());
}

TEST_F(TreeListCtrlTest, ColumnsTakeWidthsWeightsAndMinimums)
{
    ASSERT_EQ(0, ctrl.InsertColumn(0, "Name", LVCFMT_LEFT, 120, 30));
    // One argument carries both kinds of size: 120 is stored as width 120 with weight 0, while -3
    // is stored as weight 3. Zero counts as a width, as the third column shows, and that column
    // also has no text.
    ASSERT_EQ(1, ctrl.InsertColumn(1, "Weighted", -1, -3));
    ASSERT_EQ(2, ctrl.InsertColumn(2, nullptr, -1, 0));
    const TreeListColumn &fixed = Column(0), &weighted = Column(1), &empty = Column(2);
    EXPECT_EQ(120, fixed.width);
    EXPECT_EQ(0, fixed.weight);
    EXPECT_EQ(30, fixed.minWidth);
    EXPECT_EQ(3, weighted.weight) << "a negative width is a weight";
    EXPECT_FALSE(weighted.hasMin) << "0x8000 keeps the default minimum";
    EXPECT_EQ(0, empty.width) << "width 0 is a fixed width of 0";
    EXPECT_EQ(0, empty.weight);
    EXPECT_EQ(3, ctrl.SendMessage(TLM_GETCOLUMNCOUNT));
    EXPECT_TRUE(ctrl.SetColumnText(1, "Renamed"));
    char text[32] = {};
    // The text is read back with the raw message into a buffer of the test's own, so what is
    // compared is the text the window stored.
    TreeListColumnArg read = {};
    read.mask = 0x04;
    read.pszText = text;
    read.cchTextMax = sizeof text;
    ctrl.SendMessage(TLM_GETCOLUMN, 1, reinterpret_cast<LPARAM>(&read));
    EXPECT_STREQ("Renamed", text);
    // Header images: set, moved to the right, cleared below -1.
    HWND header = reinterpret_cast<HWND>(ctrl.SendMessage(TLM_GETHEADER));
    ASSERT_NE(nullptr, header);
    // Asks the header again at each call, so every check sees the state after the latest
    // SetColumnImage. Both mask bits are needed, since fmt and iImage are both read.
    auto headerFormat = [&] {
        HDITEMA item = {};
        item.mask = HDI_FORMAT | HDI_IMAGE;
        SendMessageA(header, HDM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
        return item;
    };
    ctrl.SetColumnImage(0, 2, TRUE);
    // The format is masked to the two image flags, so other bits such as the alignment don't
    // affect the comparison.
    EXPECT_EQ(HDF_IMAGE | HDF_BITMAP_ON_RIGHT, headerFormat().fmt & (HDF_IMAGE | HDF_BITMAP_ON_RIGHT));
    EXPECT_EQ(2, headerFormat().iImage);
    ctrl.SetColumnImage(0, -2, FALSE);
    EXPECT_EQ(0, headerFormat().fmt & (HDF_IMAGE | HDF_BITMAP_ON_RIGHT));
}

// A positive answer puts the new item after the sibling. For "x" against "m" it is positive, so x
// goes behind m.
int StrCmpCompare(const char *newText, const char *siblingText) { return strcmp(newText, siblingText); }

TEST_F(TreeListCtrlTest, SortedInsertsKeepSiblingsAscendingAndCarryTheItemValue)
{
    HTREEITEM root = ctrl.InsertItem(TVIF_TEXT, "root", 0, 0, 0, 0, 0, TVI_ROOT, TVI_LAST);
    // The order is chosen to reach each position: m goes into an empty list, c before it, x at the
    // end and a at the front, which gives a c m x.
    for (const char *text : {"m", "c", "x", "a"})
        ASSERT_NE(nullptr, ctrl.InsertItemSorted(TVIF_TEXT, text, 0, 0, 0, 0, 0, StrCmpCompare, root));
    // An equal item goes before its equal sibling (strcmp answers 0, which
    // is not "after").
    LPARAM wide = static_cast<LPARAM>(sizeof(LPARAM) > 4 ? (static_cast<long long>(0x12345678) << 16) : 0x7654321);
    HTREEITEM second = ctrl.InsertItemSorted(TVIF_TEXT | TVIF_PARAM, "m", 0, 0, 0, 0, wide, StrCmpCompare, root);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ("a c m m x", Children(root));
    // The third child is the first of the two m items, so this proves which of the equal texts is
    // the new one. The string above can't show that.
    EXPECT_EQ(second, ctrl.GetNextSiblingItem(ctrl.GetNextSiblingItem(ctrl.GetChildItem(root))));
    EXPECT_EQ(static_cast<DWORD_PTR>(wide), ctrl.GetItemData(second)) << "the whole value, in either build";
    // Without a compare function there is no order to insert by, and the call answers null.
    EXPECT_EQ(nullptr, ctrl.InsertItemSorted(TVIF_TEXT, "z", 0, 0, 0, 0, 0, nullptr, root));
}

// The sibling's text comes before the new text here, the other way round from StrCmpCompare. The
// sign has the same meaning: a longer new text gives a positive result and goes after the sibling.
// The data has to point to an int, because each call counts itself there.
int CALLBACK ByLength(HWND, HTREEITEM, const char *siblingText, const char *newText, LPARAM, LPARAM data)
{
    ++*reinterpret_cast<int *>(data);
    return static_cast<int>(strlen(newText)) - static_cast<int>(strlen(siblingText));
}

TEST_F(TreeListCtrlTest, SortedByCallerCompareWithData)
{
    int calls = 0;
    LPARAM data = reinterpret_cast<LPARAM>(&calls);
    ctrl.InsertItemSortedBy(TVIF_TEXT, "ccc", 0, 0, 0, 0, data, ByLength, TVI_ROOT);
    ctrl.InsertItemSortedBy(TVIF_TEXT | TVIF_PARAM, "a", 0, 0, 0, 0, data, ByLength, TVI_ROOT);
    // The Ex form takes two values: 9 is stored in the item and the last argument goes to the
    // compare function. They must not be mixed up, as ByLength writes through its data pointer.
    HTREEITEM bb = ctrl.InsertItemSortedByEx(TVIF_TEXT | TVIF_PARAM, "bb", 0, 0, 0, 0, 9, ByLength, TVI_ROOT, data);
    EXPECT_EQ("a bb ccc", Children(TVI_ROOT));
    EXPECT_GT(calls, 0);
    EXPECT_EQ(9u, ctrl.GetItemData(bb));
    EXPECT_EQ(0u, ctrl.GetItemData(ctrl.GetRootItem())) << "the compare data is not the item's value";
}

TEST_F(TreeListCtrlTest, RowsAsAList)
{
    // The result is the row the item really got, so asking for row 5 of an empty list answers 0.
    // After the three inserts the rows are before, first, second.
    EXPECT_EQ(0, ctrl.InsertRow(5, "first", -1, -1, 0)) << "past the last row: appended at the root";
    EXPECT_EQ(1, ctrl.InsertRow(1, "second", -1, -1, 0));
    EXPECT_EQ(0, ctrl.InsertRow(0, "before", -1, TVIS_BOLD, TVIS_BOLD));
    ASSERT_EQ(3, ctrl.SendMessage(TLM_GETROWCOUNT));
    HTREEITEM top = ctrl.GetRootItem();
    EXPECT_EQ("before", std::string(ctrl.GetItemText(top)));
    EXPECT_NE(0u, ctrl.GetItemState(top, TVIS_BOLD) & TVIS_BOLD);
    ASSERT_EQ(0, ctrl.InsertColumn(0, "A", -1, 100));
    ctrl.InsertColumn(1, "B", -1, 100);
    EXPECT_TRUE(ctrl.SetRowCell(2, 1, "cell", -1, -1, 0));
    // Three rows are numbered 0 to 2, so row 3 is refused and no row is added for it.
    EXPECT_FALSE(ctrl.SetRowCell(3, 1, "none", -1, -1, 0));
    char buffer[16] = "junk";
    EXPECT_TRUE(ctrl.GetRowText(2, buffer, sizeof buffer, 1));
    EXPECT_STREQ("cell", buffer);
    EXPECT_TRUE(ctrl.GetRowText(1, buffer, sizeof buffer, 0));
    EXPECT_STREQ("first", buffer);
    EXPECT_FALSE(ctrl.GetRowText(7, buffer, sizeof buffer, 0));
    EXPECT_STREQ("", buffer) << "emptied even when the row does not exist";
    EXPECT_FALSE(ctrl.GetRowText(0, buffer, 0, 0));
    char small[4];
    // Four bytes hold three characters and the terminator, so "before" becomes "bef". A cut text
    // still counts as success.
    EXPECT_TRUE(ctrl.GetRowText(0, small, sizeof small, 0));
    EXPECT_STREQ("bef", small) << "cut to the buffer";
}

TEST_F(TreeListCtrlTest, CountFindAndBulkChange)
{
    HTREEITEM a = ctrl.InsertItem(TVIF_TEXT | TVIF_PARAM, "alpha", 0, 0, 0, 0, 1, TVI_ROOT, TVI_LAST);
    ctrl.InsertItem(TVIF_TEXT | TVIF_PARAM, "beta", 0, 0, 0, 0, 2, TVI_ROOT, TVI_LAST);
    EXPECT_EQ(2, ctrl.CountItems(TVI_ROOT, TL_MATCH_ALL, 0, 0, 0, 0));
    EXPECT_EQ(1, ctrl.CountItems(TVI_ROOT, TL_MATCH_PARAM, 0, 0, 2, 0));
    // A handle that names no item gives -1, which keeps it apart from a count of 0 matches.
    EXPECT_EQ(-1, ctrl.CountItems(Item(99), TL_MATCH_ALL, 0, 0, 0, 0));
    EXPECT_EQ(a, ctrl.FindItemText(TVI_ROOT, TL_FIND_TEXT | TL_FIND_SUBTREE, 0, "alpha", 0, 0, 0));
    EXPECT_EQ(nullptr, ctrl.FindItemText(TVI_ROOT, TL_FIND_TEXT | TL_FIND_SUBTREE, 0, "gamma", 0, 0, 0));
    // The result is the number of items changed, here the one item in scope.
    EXPECT_EQ(1, ctrl.SetItemEx(a, 0, TVIF_TEXT | TL_SCOPE_ITEM, "ALPHA", 0, 0, 0, 0, 0));
    EXPECT_EQ("ALPHA", std::string(ctrl.GetItemText(a)));
}

TEST_F(TreeListCtrlTest, DirectCallsFromAWorkerUseTheProcessWideProcedure)
{
    CTreeListCtrl first, second;
    RECT rect = {0, 0, 200, 100};
    CWnd *owner = CWnd::FromHandle(parent.Hwnd());
    ASSERT_TRUE(first.CreateDirect(0, 0, rect, owner, 78));
    // Creating the first control has set this pointer. It is kept in a local so that the check
    // after the second CreateDirect can tell whether it was replaced.
    WNDPROC set = TreeListDirectProc;
    ASSERT_NE(nullptr, set);
    EXPECT_EQ(set, reinterpret_cast<WNDPROC>(first.SendMessage(TLM_OPTION, 11)));
    ASSERT_TRUE(second.CreateDirect(0, 0, rect, owner, 79));
    EXPECT_EQ(set, TreeListDirectProc) << "fetched once";

    HTREEITEM folder = nullptr, found = nullptr;
    int calls = 0;
    LPARAM data = reinterpret_cast<LPARAM>(&calls);
    // The worker stores its results in locals of the test, and these are read after join, so no
    // lock is needed. The first thread handles no messages while it waits in join, so a call that
    // sent a message to the window would hang here. That makes the test prove the direct path.
    std::thread worker([&] {
        folder = first.InsertItemDirect(TVIF_TEXT | TVIF_STATE, "folder", 0, 0, TVIS_EXPANDED, TVIS_EXPANDED,
                                        0, TVI_ROOT, TVI_LAST);
        first.InsertItemSortedByDirect(TVIF_TEXT, "bb", 0, 0, 0, 0, data, ByLength, folder);
        first.InsertItemSortedByExDirect(TVIF_TEXT | TVIF_PARAM, "a", 0, 0, 0, 0, 5, ByLength, folder, data);
        first.SetItemExDirect(folder, 0, TVIF_TEXT | TL_SCOPE_ITEM, "Folder", 0, 0, 0, 0, 0);
        found = first.FindItemTextDirect(TVI_ROOT, TL_FIND_TEXT | TL_FIND_SUBTREE | (3 << 8), 0, "a", 0, 0, 0);
    });
    worker.join();
    ASSERT_NE(nullptr, folder);
    EXPECT_EQ(0u, first.GetItemState(folder, TVIS_EXPANDED) & TVIS_EXPANDED) << "expansion waits for the window's thread";
    TestParent::Pump();
    EXPECT_NE(0u, first.GetItemState(folder, TVIS_EXPANDED) & TVIS_EXPANDED);
    EXPECT_EQ("Folder", std::string(first.GetItemText(folder)));
    EXPECT_EQ("a bb", Children(folder, first));
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(5u, first.GetItemData(found));
    // The folder and its two children make three rows, which again needs the folder to be
    // expanded.
    EXPECT_EQ(3, first.SendMessage(TLM_GETROWCOUNT));
    first.DestroyWindow();
    second.DestroyWindow();
}

} // namespace
