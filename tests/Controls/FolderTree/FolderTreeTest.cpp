// The folder tree on real windows over fresh temporary folders.
#include "Controls/FolderTree/FolderTree.h"

#include "Controls/PathBar/PathBar.h"
#include "SysLib/FileSystem.h"
#include "tests/Controls/FolderTree/WindowProber.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>
#include <shellapi.h>

#include <functional>
#include <string>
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
        static bool registered = [] {
            WNDCLASSA wc = {};
            wc.lpfnWndProc = ::DefWindowProcA;
            wc.hInstance = GetModuleHandleA(nullptr);
            wc.lpszClassName = "FolderTreeTestParent";
            return RegisterClassA(&wc) != 0;
        }();
        RECT rect = {0, 0, 400, 400};
        if (registered)
            CreateEx(0, "FolderTreeTestParent", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, rect, nullptr, 0);
    }
    ~TreeParent() override { DestroyWindow(); }
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT *result) override
    {
        auto *header = reinterpret_cast<NMHDR *>(lParam);
        auto *notify = reinterpret_cast<FolderTreeNotify *>(lParam);
        if (header->code == FTN_SELCHANGED)
            selected.push_back(notify->path);
        if (header->code == FTN_BEGINDRAG) {
            drags.push_back(std::to_string(notify->flag) + " " + notify->path);
            *result = refuseDrag ? 1 : 0;
            return TRUE;
        }
        return CWnd::OnNotify(wParam, lParam, result);
    }
    std::vector<std::string> selected;
    std::vector<std::string> drags;
    bool refuseDrag = false;
};

std::string Text(CTreeCtrl &tree, HTREEITEM item)
{
    return item ? std::string(tree.GetItemText(item)) : std::string("<none>");
}

std::string Children(CTreeCtrl &tree, HTREEITEM parent)
{
    std::string out;
    for (HTREEITEM item = tree.GetChildItem(parent); item; item = tree.GetNextSiblingItem(item))
        out += (out.empty() ? "" : " ") + Text(tree, item);
    return out;
}

int ImageOf(CTreeCtrl &tree, HTREEITEM item)
{
    int image = -1, selectedImage = -1;
    tree.GetItemImage(item, image, selectedImage);
    return image;
}

int SystemFolderIcon(const std::string &path, UINT flags)
{
    SHFILEINFOA info = {};
    SHGetFileInfoA(path.c_str(), FILE_ATTRIBUTE_DIRECTORY, &info, sizeof info,
                   SHGFI_SYSICONINDEX | SHGFI_SMALLICON | flags);
    return info.iIcon;
}

// The file names of the clipboard's file drop.
std::vector<std::string> ClipboardFiles(HWND owner)
{
    std::vector<std::string> files;
    if (!OpenClipboard(owner))
        return files;
    if (HANDLE drop = GetClipboardData(CF_HDROP)) {
        UINT count = DragQueryFileA(static_cast<HDROP>(drop), 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            char name[MAX_PATH] = "";
            DragQueryFileA(static_cast<HDROP>(drop), i, name, sizeof name);
            files.push_back(name);
        }
    }
    CloseClipboard();
    return files;
}

void EmptyTheClipboard(HWND owner)
{
    if (OpenClipboard(owner)) {
        EmptyClipboard();
        CloseClipboard();
    }
}

UINT StateOf(CTreeCtrl &tree, HTREEITEM item)
{
    TVITEMA record = {};
    record.mask = TVIF_HANDLE | TVIF_STATE | TVIF_CHILDREN;
    record.hItem = item;
    record.stateMask = 0xFFFFFFFF;
    tree.SendMessage(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&record));
    return record.state | (record.cChildren ? 0x80000000u : 0);
}
constexpr UINT kHasButton = 0x80000000;

HTREEITEM ChildNamed(CTreeCtrl &tree, HTREEITEM parent, const char *name)
{
    for (HTREEITEM item = tree.GetChildItem(parent); item; item = tree.GetNextSiblingItem(item))
        if (Text(tree, item) == name)
            return item;
    return nullptr;
}

void MakeDirs(const std::string &base, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        CreateDirectoryA((base + "\\" + name).c_str(), nullptr);
}

class FolderTreeTest : public ::testing::Test {
protected:
    explicit FolderTreeTest(DWORD flags = FTF_NONETWORK | FTF_DRAG) : treeFlags(flags) {}
    void SetUp() override
    {
        ASSERT_NE(nullptr, parent.GetSafeHwnd());
        RECT rect = {0, 0, 380, 380};
        ASSERT_TRUE(tree.Create(0, WS_VISIBLE | treeFlags, rect, &parent, 5));
        // The worker lists the drives first.
        ASSERT_TRUE(WaitFor([&] { return tree.GetChildItem(TVI_ROOT) != nullptr && Idle(); }));
    }
    void TearDown() override { tree.DestroyWindow(); }

    bool Idle() { return tree.PendingRequests() == 0; }
    // Selects a path and waits until the worker has served what it asked.
    int Select(const std::string &path, int flags)
    {
        int result = tree.SelectPath(path.c_str(), nullptr, flags);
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

    // The tree list's drag notification, as a mouse drag sends it.
    void BeginDrag(HTREEITEM item)
    {
        NMTREEVIEWA notify = {};
        notify.hdr.hwndFrom = tree.GetSafeHwnd();
        notify.hdr.idFrom = 5;
        notify.hdr.code = TVN_BEGINDRAGA;
        notify.itemNew.hItem = item;
        notify.itemNew.mask = TVIF_HANDLE;
        parent.SendMessage(WM_NOTIFY, 5, reinterpret_cast<LPARAM>(&notify));
    }

    DWORD treeFlags;
    TempDir dir;
    TreeParent parent;
    CFolderTreeCtrl tree;
};

TEST_F(FolderTreeTest, SelectingADeepPathInsertsAndExpandsExactlyThePath)
{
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
    for (HTREEITEM at = b; at; at = tree.GetParentItem(at))
        EXPECT_NE(0u, StateOf(tree, at) & TVIS_EXPANDED) << Text(tree, at);
    EXPECT_EQ(0u, StateOf(tree, c) & TVIS_EXPANDED);
    // The worker read the item and its ancestors: siblings appear, unexpanded.
    ASSERT_TRUE(WaitFor([&] { return Children(tree, a) == "b x"; })) << Children(tree, a);
    EXPECT_EQ(0u, StateOf(tree, ChildNamed(tree, a, "x")) & TVIS_EXPANDED);
    EXPECT_EQ("d", Children(tree, c));
    // Selecting it again keeps the item; an unknown path selects nothing.
    EXPECT_EQ(1, Select(deep, 0));
    EXPECT_EQ(0, Select(dir.Path() + "\\missing\\z", 1));
    EXPECT_EQ(c, CurrentItem());
}

TEST_F(FolderTreeTest, TwoSelectionsInARowEndOnTheSecond)
{
    MakeDirs(dir.Path(), {"one", "two"});
    ASSERT_EQ(2, Select(dir.Path(), 1));
    ASSERT_TRUE(WaitFor([&] { return Children(tree, CurrentItem()) == "one two"; }));
    parent.selected.clear();
    // Both before the first selection message is handled.
    tree.SelectPath(dir.File("one").c_str(), nullptr, 1);
    tree.SelectPath(dir.File("two").c_str(), nullptr, 1);
    ASSERT_TRUE(WaitFor([&] { return Idle() && tree.GetSelectedItem() == CurrentItem(); }));
    WaitFor([] { return false; }, 300); // time for a selection to come back
    EXPECT_STRCASEEQ(dir.File("two").c_str(), Current().c_str());
    EXPECT_EQ(CurrentItem(), tree.GetSelectedItem());
    ASSERT_FALSE(parent.selected.empty());
    EXPECT_LE(parent.selected.size(), 2u) << "the selections took turns";
    EXPECT_STRCASEEQ(dir.File("two").c_str(), parent.selected.back().c_str());
}

TEST_F(FolderTreeTest, ExpandingAFolderWithoutSubfoldersRemovesItsButton)
{
    MakeDirs(dir.Path(), {"empty", "full", "full\\one", "full\\two"});
    qwtest::WriteFileBytes(dir.File("empty\\file.txt"), "x");
    ASSERT_EQ(2, Select(dir.Path(), 1));
    HTREEITEM base = CurrentItem();
    ASSERT_TRUE(WaitFor([&] { return Children(tree, base) == "empty full"; })) << Children(tree, base);
    HTREEITEM empty = ChildNamed(tree, base, "empty"), full = ChildNamed(tree, base, "full");
    tree.Expand(base, TVE_EXPAND);
    tree.Expand(empty, TVE_EXPAND);
    tree.Expand(full, TVE_EXPAND);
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
    MakeDirs(dir.Path(), {"a", "c", "e10", "e9"});
    ASSERT_TRUE(RemoveDirectoryA(dir.File("gone").c_str()));
    // Selecting a child reads its ancestors again and merges what changed.
    EXPECT_EQ(2, Select(dir.File("b"), 1));
    ASSERT_TRUE(WaitFor([&] { return Children(tree, base) == "a b c d e9 e10"; })) << Children(tree, base);
    EXPECT_EQ(ChildNamed(tree, base, "b"), CurrentItem()) << "existing items are kept, not rebuilt";
}

TEST_F(FolderTreeTest, FoldersInsertedAboveTheFocusKeepItInView)
{
    MakeDirs(dir.Path(), {"y", "z"});
    ASSERT_EQ(2, Select(dir.File("z"), FTP_READ));
    HTREEITEM base = tree.GetParentItem(CurrentItem());
    ASSERT_TRUE(WaitFor([&] { return Children(tree, base) == "y z"; }));
    for (int i = 0; i < 40; ++i)
        CreateDirectoryA(dir.File("a" + std::to_string(100 + i)).c_str(), nullptr);
    // Selecting y reads its parent again: forty rows come in above it.
    ASSERT_EQ(2, Select(dir.File("y"), FTP_READ));
    HTREEITEM y = CurrentItem();
    ASSERT_TRUE(WaitFor([&] { return tree.GetCount() > 40 && ChildNamed(tree, base, "a139") && Idle(); }));
    EXPECT_TRUE(WaitFor([&] { return tree.SendMessage(TLM_GETCELLVISIBILITY, 0, reinterpret_cast<LPARAM>(y)) == 4; }));
}

TEST_F(FolderTreeTest, TheCurrentFolderShowsAnOpenIconAndIsCopiedAndDraggedAsAFileDrop)
{
    MakeDirs(dir.Path(), {"a", "b"});
    ASSERT_EQ(2, Select(dir.File("a"), 1));
    HTREEITEM a = CurrentItem();
    ASSERT_TRUE(WaitFor([&] { return tree.GetSelectedItem() == a; }));
    int closed = SystemFolderIcon(dir.File("a"), SHGFI_USEFILEATTRIBUTES);
    EXPECT_EQ(SystemFolderIcon(dir.File("a"), SHGFI_OPENICON), ImageOf(tree, a));
    ASSERT_EQ(2, Select(dir.File("b"), 1));
    HTREEITEM b = CurrentItem();
    ASSERT_TRUE(WaitFor([&] { return tree.GetSelectedItem() == b; }));
    EXPECT_EQ(closed, ImageOf(tree, a)) << "the previous item gets its own icon back";
    EXPECT_EQ(SystemFolderIcon(dir.File("b"), SHGFI_OPENICON), ImageOf(tree, b));
    HTREEITEM drive = ChildNamed(tree, TVI_ROOT, dir.Path().substr(0, 2).c_str());
    int driveImage = ImageOf(tree, drive);
    ASSERT_EQ(2, Select(dir.Path().substr(0, 3), 0));
    ASSERT_TRUE(WaitFor([&] { return tree.GetSelectedItem() == CurrentItem(); }));
    EXPECT_EQ(driveImage, ImageOf(tree, CurrentItem())) << "a drive keeps its icon";
    EXPECT_EQ(closed, ImageOf(tree, b));

    // WM_COPY puts the current folder on the clipboard ("X:" as its root).
    ASSERT_EQ(2, Select(dir.File("b"), 0));
    EmptyTheClipboard(parent.GetSafeHwnd());
    tree.SendMessage(WM_COPY);
    EXPECT_EQ(std::vector<std::string>{dir.File("b")}, ClipboardFiles(parent.GetSafeHwnd()));

    // A drag asks the parent first; a refusal ends it, otherwise the parent
    // hears again after the drop (no button is down, so it ends at once).
    OleInitialize(nullptr);
    parent.refuseDrag = true;
    BeginDrag(a);
    EXPECT_EQ(std::vector<std::string>{"0 " + dir.File("a")}, parent.drags);
    parent.refuseDrag = false;
    parent.drags.clear();
    BeginDrag(a);
    EXPECT_EQ((std::vector<std::string>{"0 " + dir.File("a"), "1 " + dir.File("a")}), parent.drags);
    OleUninitialize();
}

// A share that Wine serves from its prefix: the share "share" of the server
// kServer is the folder dosdevices/unc/<kServer>/share there.  Windows has
// no such folder; there, and where the system offers no network
// neighbourhood, the tests are skipped.
class FolderTreeNetworkTest : public FolderTreeTest {
protected:
    FolderTreeNetworkTest() : FolderTreeTest(FTF_DRAG) {}
    void SetUp() override
    {
        using ToDos = WCHAR *(CDECL *)(const char *);
        auto toDos = reinterpret_cast<ToDos>(
            reinterpret_cast<void *>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_dos_file_name")));
        char prefix[MAX_PATH];
        DWORD length = GetEnvironmentVariableA("WINEPREFIX", prefix, sizeof prefix);
        if (!toDos || length == 0 || length >= sizeof prefix)
            GTEST_SKIP() << "no Wine prefix to serve a share from";
        WCHAR *dosName = toDos((std::string(prefix) + "/dosdevices/unc/" + kServer).c_str());
        ASSERT_NE(nullptr, dosName);
        char dos[MAX_PATH];
        WideCharToMultiByte(CP_ACP, 0, dosName, -1, dos, sizeof dos, nullptr, nullptr);
        HeapFree(GetProcessHeap(), 0, dosName);
        serverDir = dos;
        for (const char *folder : {"share\\a\\b\\inner", "share\\c", "share\\c d"})
            ASSERT_NE(0, Tree_CreateA((serverDir + "\\" + folder).c_str())) << folder;
        if (File_PathKindA((share + "\\a\\b").c_str()) != FILE_KIND_DIRECTORY)
            GTEST_SKIP() << "Wine serves no share from dosdevices\\unc here";
        FolderTreeTest::SetUp();
        network = tree.GetChildItem(TVI_ROOT);
        while (network && !(StateOf(tree, network) & FTS_NETWORK))
            network = tree.GetNextSiblingItem(network);
        if (!network)
            GTEST_SKIP() << "the system offers no network neighbourhood";
    }
    void TearDown() override
    {
        if (!serverDir.empty())
            Tree_DeleteA(serverDir.c_str(), 0);
        FolderTreeTest::TearDown();
    }
    static constexpr const char *kServer = "qwtreesrv";
    const std::string share = std::string("\\\\") + kServer + "\\share";
    std::string serverDir;
    HTREEITEM network = nullptr;
};

TEST_F(FolderTreeNetworkTest, ANetworkPathInsertsItsServerAndShareBelowTheNetworkItem)
{
    EXPECT_EQ(0, Select(std::string("\\\\") + kServer, 1)) << "a server alone is no folder";
    EXPECT_EQ(0, Select(share + "\\missing", 1));
    ASSERT_EQ(2, Select(share + "\\a\\b", FTP_READ));
    HTREEITEM b = CurrentItem();
    ASSERT_TRUE(WaitFor([&] { return tree.GetSelectedItem() == b; }));
    EXPECT_STRCASEEQ((share + "\\a\\b").c_str(), Current().c_str());
    HTREEITEM a = tree.GetParentItem(b), shareItem = tree.GetParentItem(a);
    HTREEITEM server = tree.GetParentItem(shareItem);
    EXPECT_EQ("a", Text(tree, a));
    EXPECT_EQ("share", Text(tree, shareItem));
    ASSERT_EQ(kServer, Text(tree, server));
    EXPECT_EQ(network, tree.GetParentItem(server));
    EXPECT_NE(0u, StateOf(tree, server) & FTS_NETWORK);
    EXPECT_EQ(0u, StateOf(tree, shareItem) & FTS_NETWORK) << "the share is a folder";
    EXPECT_EQ(0, tree.IsFileSystemItem(server));
    EXPECT_EQ(1, tree.IsFileSystemItem(b));
    for (HTREEITEM at = a; at; at = tree.GetParentItem(at))
        EXPECT_NE(0u, StateOf(tree, at) & TVIS_EXPANDED) << Text(tree, at);
    // The item is read like any folder; its path comes from the share's.
    ASSERT_TRUE(WaitFor([&] { return Children(tree, b) == "inner"; })) << Children(tree, b);
    char path[FT_PATH_SIZE];
    ASSERT_GT(tree.GetItemPath(b, path, sizeof path, 0, nullptr), 0);
    EXPECT_STRCASEEQ((share + "\\a\\b").c_str(), path);

    // A second path below the share is placed below the same share item,
    // and the closing backslash of a typed path is dropped.
    ASSERT_EQ(2, Select(share + "\\c d\\", 0));
    EXPECT_EQ(shareItem, tree.GetParentItem(CurrentItem()));
    EXPECT_EQ("c d", Text(tree, CurrentItem()));
    // The selected share folder is copied like a local one.
    EmptyTheClipboard(parent.GetSafeHwnd());
    tree.SendMessage(WM_COPY);
    EXPECT_EQ(std::vector<std::string>{share + "\\c d"}, ClipboardFiles(parent.GetSafeHwnd()));
    // The network exploration the first path started leaves them in place.
    ASSERT_TRUE(WaitFor([&] { return Idle(); }));
    EXPECT_EQ(server, ChildNamed(tree, network, kServer));
    EXPECT_EQ(1, Select(share + "\\c d", 0));
}

TEST_F(FolderTreeNetworkTest, ExpandNetworkPathKeepsPathsTheNetworkCannotResolve)
{
    char out[FT_PATH_SIZE];
    int kind = -1;
    EXPECT_EQ(4, tree.ExpandNetworkPath("C:\\x", sizeof out, out, &kind));
    EXPECT_STREQ("C:\\x", out);
    EXPECT_EQ(FTK_PLAIN, kind);
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::string typed = share + "\\a";
    EXPECT_EQ(static_cast<int>(typed.size()), tree.ExpandNetworkPath(typed.c_str(), sizeof out, out, &kind));
    EXPECT_STRCASEEQ(typed.c_str(), out);
    EXPECT_EQ(FTK_NETWORK, kind);
    EXPECT_EQ(0, tree.ExpandNetworkPath(typed.c_str(), 5, out, &kind)) << "too small";
    EXPECT_STREQ("", out);
    if (SUCCEEDED(com))
        CoUninitialize();
}

// One folder of many sub-folders, made once for the tests that need it.
class FolderTreeLargeTest : public FolderTreeTest {
protected:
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
    WindowProber prober(tree.GetSafeHwnd(), 15);
    tree.Expand(base, TVE_EXPAND);
    bool filled = WaitFor([&] { return (StateOf(tree, base) & FTS_LISTED) != 0; });
    // The rows are rebuilt and the background probes start meanwhile.
    WaitFor([] { return false; }, 1500);
    DWORD slowest = prober.Stop([](const std::function<bool()> &answered) { WaitFor(answered); });
    int children = 0;
    for (HTREEITEM child = tree.GetChildItem(base); child; child = tree.GetNextSiblingItem(child))
        ++children;
    ASSERT_TRUE(filled) << children << " children, " << tree.PendingRequests() << " requests";
    // The worker's read never blocks the window: it answers every question.
    // How fast it answers is FolderTreeBench's figure.
    EXPECT_GT(prober.Answered(), 0);
    EXPECT_EQ(0, prober.Unanswered()) << "slowest answer " << slowest << " ms";
    EXPECT_GE(tree.GetCount(), 5000u);
    EXPECT_EQ("f0", Text(tree, tree.GetChildItem(base))) << "natural order";
    EXPECT_EQ("f1", Text(tree, tree.GetNextSiblingItem(tree.GetChildItem(base))));
}

// While an expansion waits for its read, every second tick of the busy
// timer shows the wait cursor over the tree; once the read is in, the
// arrow comes back and the timer stops.  The large folder keeps its read
// going while the test sends the ticks.
TEST_F(FolderTreeLargeTest, TheWaitCursorShowsWhileAnExpansionWaits)
{
    ASSERT_EQ(2, Select(large->Path(), 0));
    HTREEITEM base = CurrentItem();
    ASSERT_EQ(0u, StateOf(tree, base) & FTS_LISTED);
    RECT client;
    tree.GetClientRect(&client);
    POINT over = {(client.left + client.right) / 2, (client.top + client.bottom) / 2};
    tree.ClientToScreen(&over);
    SetCursorPos(over.x, over.y);
    if (WindowFromPoint(over) != tree.GetSafeHwnd())
        GTEST_SKIP() << "the mouse cannot be put over the tree here";
    const HCURSOR wait = LoadCursor(nullptr, IDC_WAIT), arrow = LoadCursor(nullptr, IDC_ARROW);
    SetCursor(arrow);

    tree.Expand(base, TVE_EXPAND);
    EXPECT_EQ(1, tree.busyTicks);
    tree.SendMessage(WM_TIMER, FT_TIMER_BUSY);
    // The read counts as waiting until its folder is listed.
    if (StateOf(tree, base) & FTS_LISTED)
        GTEST_SKIP() << "the large folder was read before the tick";
    EXPECT_EQ(wait, GetCursor());
    ASSERT_TRUE(WaitFor([&] { return (StateOf(tree, base) & FTS_LISTED) && Idle(); }));
    ASSERT_TRUE(WaitFor([&] { return tree.busyTicks == 0; })) << "the timer stops";
    EXPECT_EQ(arrow, GetCursor());
}

// Reads of the latest selection that still wait after five ticks of the
// cancel timer are given up.  The first selection is a large folder, whose
// reads keep the worker busy while the second selection comes.
TEST_F(FolderTreeLargeTest, WaitingReadsOfASelectionAreGivenUpByTheCancelTimer)
{
    MakeDirs(dir.Path(), {"two", "two\\b"});
    ASSERT_EQ(2, Select(dir.Path(), 1));
    HTREEITEM base = CurrentItem();
    ASSERT_TRUE(WaitFor([&] { return Children(tree, base) == "two"; })) << Children(tree, base);
    HTREEITEM two = ChildNamed(tree, base, "two");
    // Each selection is handled at once, without the message loop.
    auto selectNow = [&](const std::string &path) {
        tree.SelectPath(path.c_str(), nullptr, FTP_READ);
        MSG posted;
        while (PeekMessageA(&posted, tree.GetSafeHwnd(), WM_FOLDERTREE_SELECT, WM_FOLDERTREE_SELECT, PM_REMOVE))
            tree.SendMessage(posted.message, posted.wParam, posted.lParam);
    };
    selectNow(large->Path());
    selectNow(dir.File("two"));
    if (tree.cancelCountdown != 5) {
        WaitFor([&] { return Idle(); });
        GTEST_SKIP() << "the worker had read the large folder before the second selection came";
    }
    for (int tick = 0; tick < 5; ++tick)
        tree.SendMessage(WM_TIMER, FT_TIMER_CANCEL);
    EXPECT_EQ(0, tree.cancelCountdown);
    ASSERT_TRUE(WaitFor([&] { return Idle(); }));
    EXPECT_EQ(0u, StateOf(tree, two) & FTS_LISTED) << "the read of \"two\" was given up";
    EXPECT_EQ("", Children(tree, two));
    EXPECT_STRCASEEQ(dir.File("two").c_str(), Current().c_str());
}

TEST_F(FolderTreeLargeTest, ClosingDuringALargeReadEndsTheWorker)
{
    for (int round = 0; round < 5; ++round) {
        CFolderTreeCtrl other;
        RECT rect = {0, 0, 200, 200};
        ASSERT_TRUE(other.Create(0, WS_VISIBLE | FTF_NONETWORK, rect, &parent, 6));
        other.SelectPath(large->Path().c_str(), nullptr, 2);
        WaitFor([] { return false; }, 20 * round);
        DWORD start = GetTickCount();
        other.DestroyWindow();
        EXPECT_FALSE(other.IsWorkerRunning());
        EXPECT_LT(GetTickCount() - start, qwtest::kEventWaitMs);
    }
    // Nothing of the closed trees arrives later.
    WaitFor([] { return false; }, 300);
}

} // namespace
