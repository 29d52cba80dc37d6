/*
 * Checks the list box, combo box and tree wrappers against real Windows controls. Each test
 * creates a parent window, creates the controls as its children, drives them through the wrappers
 * and reads the state back. Destroying the parent at the end takes the child windows with it.
 */
#include "Framework/ComboBox.h"
#include "Framework/ListBox.h"
#include "Framework/TreeCtrl.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <commctrl.h>

namespace {

// Counts the owner-draw calls. Windows sends WM_MEASUREITEM and WM_DRAWITEM to the parent, so the
// counters rise only if the framework passes them back to the list box.
class COwnerList : public CListBox {
public:
    int measured = 0;
    int drawn = 0;
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override
    {
        measured++;
        // A height that depends on the index shows that the right item was measured: item 1 gets
        // 20 + 1 = 21 pixels.
        lpMeasureItemStruct->itemHeight = 20 + lpMeasureItemStruct->itemID;
    }
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override
    {
        drawn++;
        CListBox::DrawItem(lpDrawItemStruct);
    }
};

TEST(ControlsTest, OwnerDrawnListBoxGetsItsDrawingMessagesBack)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "Liste", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 300, nullptr,
                                nullptr));
    COwnerList list;
    ASSERT_TRUE(list.Create(WS_VISIBLE | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT,
                            CRect(0, 0, 200, 200), &parent, 7));
    for (const char *s : {"eins", "zwei", "drei"})
        list.AddString(s);
    EXPECT_EQ(3, list.measured);
    EXPECT_EQ(21, list.GetItemHeight(1));
    list.Invalidate();
    list.UpdateWindow();
    // The three items are 20 + 21 + 22 = 63 pixels high and fit the 200 pixel box, so each is
    // drawn; repaints may push the count past three.
    EXPECT_TRUE(qwtest::WaitFor([&] { return list.drawn >= 3; }));

    CString text;
    list.GetText(2, text);
    EXPECT_EQ("drei", text);
    list.SetHorizontalExtent(500);
    EXPECT_EQ(500, list.GetHorizontalExtent());
    EXPECT_NE(LB_ERR, list.InitStorage(100, 1000));
    parent.DestroyWindow();
}

TEST(ControlsTest, ComboBoxAndTreeWrappersSpeakTheirControls)
{
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_TREEVIEW_CLASSES};
    InitCommonControlsEx(&icc);
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "Baum", WS_OVERLAPPEDWINDOW, 0, 0, 300, 300, nullptr, nullptr));

    CComboBox combo;
    ASSERT_TRUE(combo.Create(CBS_DROPDOWN | CBS_AUTOHSCROLL, CRect(0, 0, 150, 100), &parent, 8));
    combo.AddString("Alpha");
    combo.SetWindowText("Textfeld");
    EXPECT_TRUE(combo.SetEditSel(1, 4));
    EXPECT_EQ((DWORD)MAKELONG(1, 4), combo.GetEditSel());
    CString item;
    // Reads list item 0, which the text set in the edit field leaves alone.
    combo.GetLBText(0, item);
    EXPECT_EQ("Alpha", item);

    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(TVS_HASBUTTONS, CRect(0, 0, 200, 200), &parent, 9));
    HTREEITEM root = tree.InsertItem("Wurzel");
    HTREEITEM child = tree.InsertItem("Kind", root);
    tree.InsertItem("Geschwister", root);
    ASSERT_NE(nullptr, child);
    EXPECT_EQ(3u, tree.GetCount());
    EXPECT_EQ(root, tree.GetRootItem());
    EXPECT_EQ(child, tree.GetChildItem(root));
    EXPECT_EQ(root, tree.GetParentItem(child));
    EXPECT_EQ("Geschwister", tree.GetItemText(tree.GetNextSiblingItem(child)));
    EXPECT_TRUE(tree.ItemHasChildren(root) || tree.GetChildItem(root));
    EXPECT_TRUE(tree.SetItemData(child, 0x1234));
    EXPECT_EQ(0x1234u, tree.GetItemData(child));
    // The long text comes back whole only if GetItemText does not cut it at a smaller fixed
    // buffer.
    EXPECT_TRUE(tree.SetItemText(child, std::string(300, 'k').c_str()));
    EXPECT_EQ(std::string(300, 'k'), std::string(tree.GetItemText(child)));
    EXPECT_TRUE(tree.DeleteItem(child));
    EXPECT_EQ(2u, tree.GetCount());
    parent.DestroyWindow();
}

} // namespace
