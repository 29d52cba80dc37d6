// The folder tree on real windows over fresh temporary folders.
#include "Controls/FolderTree.h"

#include "Controls/PathBar.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using qwtest::TempDir;
using qwtest::WaitFor;

namespace {

// A class-library parent, so that the tree's notifications are reflected
// to it; records the folder tree's own notifications.
class TreeParent : public CWnd {
public:
    TreeParent()
    {
        // The static initialiser runs once per process, because registering the same class name a
        // second time fails, while every test builds a new parent. Later parents reuse the stored
        // result.
        static bool registered = [] {
            WNDCLASSA wc = {};
            wc.lpfnWndProc = ::DefWindowProcA;
            wc.hInstance = GetModuleHandleA(nullptr);
            wc.lpszClassName = "FolderTreeTestParent";
            return RegisterClassA(&wc) != 0;
        }();
        RECT rect = {0, 0, 400, 400};
        // Without the class no window is made, and the fixture's check of the parent's handle then
        // ends the test.
        if (registered)
            CreateEx(0, "FolderTreeTestParent", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, rect, nullptr, 0);
    }
    ~TreeParent() override { DestroyWindow(); }
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT *result) override
    {
        // Only the common header may be read until the code is known; the longer FolderTreeNotify
        // is there just for the tree's own notifications.
        auto *header = reinterpret_cast<NMHDR *>(lParam);
        if (header->code == FTN_SELCHANGED)
            selected.push_back(reinterpret_cast<FolderTreeNotify *>(lParam)->path);
        return CWnd::OnNotify(wParam, lParam, result);
    }
    std::vector<std::string> selected;
};

std::string Text(CTreeCtrl &tree, HTREEITEM item)
{
    return item ? std::string(tree.GetItemText(item)) : std::string("<none>");
}

// Joins the direct children's names in sibling order, so that one comparison such as "b x" checks
// names, number and order together. A parent without children gives an empty text, whether it was
// read or not.
std::string Children(CTreeCtrl &tree, HTREEITEM parent)
{
    std::string out;
    for (HTREEITEM item = tree.GetChildItem(parent); item; item = tree.GetNextSiblingItem(item))
        out += (out.empty() ? "" : " ") + Text(tree, item);
    return out;
}

// Returns the item's state bits, with the top bit added when the item reports children. The record
// starts zeroed, so a request that fills in nothing gives 0.
UINT StateOf(CTreeCtrl &tree, HTREEITEM item)
{
    TVITEMA record = {};
    record.mask = TVIF_HANDLE | TVIF_STATE | TVIF_CHILDREN;
    record.hItem = item;
    record.stateMask = 0xFFFFFFFF;
    tree.SendMessage(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&record));
    return record.state | (record.cChildren ? 0x80000000u : 0);
}
// The bit that StateOf adds from cChildren; the two values must stay the same.
constexpr UINT kHasButton = 0x80000000;

// Looks at direct children only and compares case-sensitively; null means that no child has the
// name.
HTREEITEM ChildNamed(CTreeCtrl &tree, HTREEITEM parent, const char *name)
{
    for (HTREEITEM item = tree.GetChildItem(parent); item; item = tree.GetNextSiblingItem(item))
        if (Text(tree, item) == name)
            return item;
    return nullptr;
}

// CreateDirectoryA makes one level at a time, so a parent must stand before its children: "a",
// then "a\\b". Failures are not reported here and show up in the caller's later checks.
void MakeDirs(const std::string &base, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        CreateDirectoryA((base + "\\" + name).c_str(), nullptr);
}

// Gives each test a fresh folder, parent window and tree. Members are destroyed in reverse order,
// so the tree goes before its parent, and the folder goes last.
class FolderTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, parent.GetSafeHwnd());
        RECT rect = {0, 0, 380, 380};
        ASSERT_TRUE(tree.Create(0, WS_VISIBLE | FTF_NONETWORK, rect, &parent, 5));
        // The worker lists the drives first.
        ASSERT_TRUE(WaitFor([&] { return tree.GetChildItem(TVI_ROOT) != nullptr && Idle(); }));
    }
    void TearDown() override { tree.DestroyWindow(); }

    // Tests that look at rows also wait for the rows themselves, and do not take an empty queue as
    // proof that they are there.
    bool Idle() { return tree.PendingRequests() == 0; }
    // Selects a path and waits until the worker has served what it asked.
    int Select(const std::string &path, int flags)
    {
        // The result is taken before the wait. The tests expect 2 for a newly selected path, 1 for
        // the path already selected and 0 for one that cannot be found.
        int result = tree.SelectPath(path.c_str(), nullptr, flags);
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(WaitFor([&] { return Idle(); }));
        return result;
    }
    std::string Current()
    {
        char path[FT_PATH_SIZE];
        HTREEITEM item = nullptr;
        tree.GetCurrentPath(path, sizeof path, &item);
        return path;
    }
    HTREEITEM CurrentItem()
    {
        HTREEITEM item = nullptr;
        tree.GetCurrentPath(nullptr, 0, &item);
        return item;
    }

    TempDir dir;
    TreeParent parent;
    CFolderTreeCtrl tree;
};

TEST_F(FolderTreeTest, SelectingADeepPathInsertsAndExpandsExactlyThePath)
{
    // "inner" gives the sibling "x" something to expand, and "d" does the same for "c", so finding
    // them unexpanded means something.
    MakeDirs(dir.Path(), {"a", "a\\b", "a\\b\\c", "a\\b\\c\\d", "a\\x", "a\\x\\inner", "y"});
    std::string deep = dir.Path() + "\\a\\b\\c";
    EXPECT_EQ(2, Select(deep, 1));
    ASSERT_TRUE(WaitFor([&] { return tree.GetSelectedItem() == CurrentItem(); }));
    HTREEITEM c = CurrentItem();
    EXPECT_EQ("c", Text(tree, c));
    EXPECT_STRCASEEQ(deep.c_str(), Current().c_str());
    ASSERT_FALSE(parent.selected.empty());
    EXPECT_STRCASEEQ(deep.c_str(), parent.selected.back().c_str());
    // Every ancestor is expanded; the item itself and the siblings met on
    // the way are not.
    HTREEITEM b = tree.GetParentItem(c), a = tree.GetParentItem(b);
    EXPECT_EQ("b", Text(tree, b));
    EXPECT_EQ("a", Text(tree, a));
    // Climbs until there is no parent, so the drive and the folders above the temporary one are
    // checked as well.
    for (HTREEITEM at = b; at; at = tree.GetParentItem(at))
        EXPECT_NE(0u, StateOf(tree, at) & TVIS_EXPANDED) << Text(tree, at);
    EXPECT_EQ(0u, StateOf(tree, c) & TVIS_EXPANDED);
    // The worker read the item and its ancestors: siblings appear, unexpanded.
    ASSERT_TRUE(WaitFor([&] { return Children(tree, a) == "b x"; })) << Children(tree, a);
    EXPECT_EQ(0u, StateOf(tree, ChildNamed(tree, a, "x")) & TVIS_EXPANDED);
    // "c" was read although it was not expanded.
    EXPECT_EQ("d", Children(tree, c));
    // Selecting it again keeps the item; an unknown path selects nothing.
    EXPECT_EQ(1, Select(deep, 0));
    EXPECT_EQ(0, Select(dir.Path() + "\\missing\\z", 1));
    EXPECT_EQ(c, CurrentItem());
}

TEST_F(FolderTreeTest, ExpandingAFolderWithoutSubfoldersRemovesItsButton)
{
    MakeDirs(dir.Path(), {"empty", "full", "full\\one", "full\\two"});
    // The file makes the folder non-empty on disk, so the missing button must come from the lack
    // of sub-folders.
    qwtest::WriteFileBytes(dir.File("empty\\file.txt"), "x");
    ASSERT_EQ(2, Select(dir.Path(), 1));
    HTREEITEM base = CurrentItem();
    ASSERT_TRUE(WaitFor([&] { return Children(tree, base) == "empty full"; })) << Children(tree, base);
    HTREEITEM empty = ChildNamed(tree, base, "empty"), full = ChildNamed(tree, base, "full");
    tree.Expand(base, TVE_EXPAND);
    tree.Expand(empty, TVE_EXPAND);
    tree.Expand(full, TVE_EXPAND);
    // Waits for the listed flag because an empty child list looks the same before and after the
    // read.
    ASSERT_TRUE(WaitFor([&] { return Idle() && (StateOf(tree, empty) & FTS_LISTED); }));
    EXPECT_EQ(0u, StateOf(tree, empty) & kHasButton) << "a folder with only files has no button";
    EXPECT_EQ("", Children(tree, empty));
    ASSERT_TRUE(WaitFor([&] { return Children(tree, full) == "one two"; })) << Children(tree, full);
    EXPECT_NE(0u, StateOf(tree, full) & FTS_LISTED);
}

TEST_F(FolderTreeTest, ReadingTheParentAgainShowsFoldersCreatedAndRemovedOutside)
{
    MakeDirs(dir.Path(), {"b", "d", "gone"});
    ASSERT_EQ(2, Select(dir.Path(), 1));
    HTREEITEM base = CurrentItem();
    ASSERT_TRUE(WaitFor([&] { return Children(tree, base) == "b d gone"; })) << Children(tree, base);
    // The new names belong before, between and after the old ones. "e10" and "e9" tell numeric
    // order from plain text order, which would put "e10" first.
    MakeDirs(dir.Path(), {"a", "c", "e10", "e9"});
    ASSERT_TRUE(RemoveDirectoryA(dir.File("gone").c_str()));
    // Selecting a child reads its ancestors again and merges what changed.
    EXPECT_EQ(2, Select(dir.File("b"), 1));
    ASSERT_TRUE(WaitFor([&] { return Children(tree, base) == "a b c d e9 e10"; })) << Children(tree, base);
    EXPECT_EQ(ChildNamed(tree, base, "b"), CurrentItem()) << "existing items are kept, not rebuilt";
}

// One folder of many sub-folders, made once for the tests that need it.
class FolderTreeLargeTest : public FolderTreeTest {
protected:
    // Runs once for the whole suite, so the tests share the 5,000 folders and must leave them
    // unchanged.
    static void SetUpTestSuite()
    {
        large = new TempDir;
        for (int i = 0; i < 5000; ++i)
            CreateDirectoryA((large->Path() + "\\f" + std::to_string(i)).c_str(), nullptr);
    }
    static void TearDownTestSuite()
    {
        for (int i = 0; i < 5000; ++i)
            RemoveDirectoryA((large->Path() + "\\f" + std::to_string(i)).c_str());
        delete large;
        large = nullptr;
    }
    static TempDir *large;
};
TempDir *FolderTreeLargeTest::large = nullptr;

TEST_F(FolderTreeLargeTest, TheWindowAnswersWhileALargeFolderFills)
{
    ASSERT_EQ(2, Select(large->Path(), 0));
    HTREEITEM base = CurrentItem();
    std::atomic<bool> done{false}, finished{false};
    std::atomic<DWORD> slowest{0};
    HWND window = tree.GetSafeHwnd();
    // Each question returns when the window's thread handles it, so the time taken shows how long
    // that thread was busy. The lambda holds references to locals and must be joined before they
    // go.
    std::thread prober([&] {
        while (!done) {
            DWORD start = GetTickCount();
            DWORD_PTR answer = 0;
            // A question that times out still counts with about 2000 ms, far above the limit
            // checked below.
            SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 2000, &answer);
            DWORD took = GetTickCount() - start;
            // Only this thread writes the value, so comparing first and storing afterwards loses
            // nothing.
            if (took > slowest)
                slowest = took;
            Sleep(15);
        }
        finished = true;
    });
    tree.Expand(base, TVE_EXPAND);
    DWORD start = GetTickCount();
    // The result is kept and asserted only after the join: a fatal assertion here would leave the
    // function with the thread still joinable, which ends the process.
    bool filled = WaitFor([&] { return (StateOf(tree, base) & FTS_LISTED) != 0; }, 20000);
    DWORD took = GetTickCount() - start;
    // The rows are rebuilt and the background probes start meanwhile.
    WaitFor([] { return false; }, 1500);
    // The prober may still be waiting for this thread to answer, so it is given time to finish
    // before the join blocks.
    done = true;
    WaitFor([&] { return finished.load(); });
    prober.join();
    int children = 0;
    for (HTREEITEM child = tree.GetChildItem(base); child; child = tree.GetNextSiblingItem(child))
        ++children;
    ASSERT_TRUE(filled) << children << " children, " << tree.PendingRequests() << " requests";
    // The worker's read never blocks the window; what remains is the
    // window's own rebuild of 5,000 rows, which takes up to about 170 ms
    // under Wine.
    EXPECT_LT(slowest.load(), 250u) << "filled in " << took << " ms";
    // The count covers the whole tree, drives and ancestors included, hence a lower bound.
    EXPECT_GE(tree.GetCount(), 5000u);
    EXPECT_EQ("f0", Text(tree, tree.GetChildItem(base))) << "natural order";
    EXPECT_EQ("f1", Text(tree, tree.GetNextSiblingItem(tree.GetChildItem(base))));
}

TEST_F(FolderTreeLargeTest, ClosingDuringALargeReadEndsTheWorker)
{
    // The pause grows from 0 to 80 ms in steps of 20, so the window closes at different stages of
    // the read.
    for (int round = 0; round < 5; ++round) {
        CFolderTreeCtrl other;
        RECT rect = {0, 0, 200, 200};
        ASSERT_TRUE(other.Create(0, WS_VISIBLE | FTF_NONETWORK, rect, &parent, 6));
        other.SelectPath(large->Path().c_str(), nullptr, 2);
        WaitFor([] { return false; }, 20 * round);
        DWORD start = GetTickCount();
        other.DestroyWindow();
        // Checked without waiting: the worker must have ended by the time DestroyWindow returns.
        EXPECT_FALSE(other.IsWorkerRunning());
        EXPECT_LT(GetTickCount() - start, 3000u);
    }
    // Nothing of the closed trees arrives later.
    WaitFor([] { return false; }, 300);
}

} // namespace
