// Benchmark of the folder tree's responsiveness: a folder of 5,000
// sub-folders is expanded while another thread asks the tree's window for an
// answer every 5 ms.  Prints, for three runs, the time until the folder was
// listed and the slowest answer of the window while it filled and rebuilt
// its rows.  Never fails on a time.
#include "tests/bench/BenchClock.h"
#include "Controls/FolderTree/FolderTree.h"
#include "tests/Controls/FolderTree/WindowProber.h"

#include <windows.h>

#include <stdio.h>

#include <string>

namespace {

constexpr int kFolders = 5000;

struct BenchFolder {
    std::string path;

    BenchFolder()
    {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        path = std::string(temp) + "qw-foldertree-bench-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(path.c_str(), nullptr);
        for (int i = 0; i < kFolders; ++i)
            CreateDirectoryA(Sub(i).c_str(), nullptr);
    }
    ~BenchFolder()
    {
        for (int i = 0; i < kFolders; ++i)
            RemoveDirectoryA(Sub(i).c_str());
        RemoveDirectoryA(path.c_str());
    }
    std::string Sub(int i) const { return path + "\\f" + std::to_string(i); }
};

// Runs this thread's messages until the condition holds or the time is up.
template <typename Condition> bool PumpUntil(Condition condition, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    for (;;) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        if (condition())
            return true;
        if (GetTickCount() - start > timeoutMs)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

UINT StateOf(CFolderTreeCtrl &tree, HTREEITEM item)
{
    TVITEMA record = {};
    record.mask = TVIF_HANDLE | TVIF_STATE;
    record.hItem = item;
    record.stateMask = 0xFFFFFFFF;
    tree.SendMessage(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&record));
    return record.state;
}

// One run: the fill time and the slowest answer, in milliseconds; false
// when the tree could not be made or the folder was not listed.
bool ExpandLargeFolder(CWnd &parent, const BenchFolder &folder, double *fillMs, DWORD *slowestMs)
{
    CFolderTreeCtrl tree;
    RECT rect = {0, 0, 380, 380};
    if (!tree.Create(0, WS_VISIBLE | FTF_NONETWORK, rect, &parent, 5))
        return false;
    auto idle = [&] { return tree.PendingRequests() == 0; };
    PumpUntil([&] { return tree.GetChildItem(TVI_ROOT) != nullptr && idle(); }, 10000);
    HTREEITEM base = nullptr;
    if (tree.SelectPath(folder.path.c_str(), nullptr, 0) == 2)
        tree.GetCurrentPath(nullptr, 0, &base);
    PumpUntil(idle, 10000);
    if (!base)
        return false;
    WindowProber prober(tree.GetSafeHwnd(), 5);
    LARGE_INTEGER start = BenchNow();
    tree.Expand(base, TVE_EXPAND);
    bool listed = PumpUntil([&] { return (StateOf(tree, base) & FTS_LISTED) != 0; }, 60000);
    *fillMs = SecondsSince(start) * 1000;
    // The rows of the last inserts are rebuilt meanwhile.
    PumpUntil([] { return false; }, 1000);
    *slowestMs = prober.Stop([](auto answered) { PumpUntil(answered, 10000); });
    tree.DestroyWindow();
    return listed;
}

} // namespace

int main()
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "FolderTreeBenchParent";
    RegisterClassA(&windowClass);
    CWnd parent;
    RECT rect = {0, 0, 400, 400};
    if (!parent.CreateEx(0, "FolderTreeBenchParent", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, rect, nullptr, 0)) {
        fprintf(stderr, "no parent window\n");
        return 1;
    }
    BenchFolder folder;
    printf("expanding a folder of %d sub-folders (fill time, slowest answer of the window):\n", kFolders);
    for (int run = 1; run <= 3; ++run) {
        double fillMs = 0;
        DWORD slowestMs = 0;
        if (!ExpandLargeFolder(parent, folder, &fillMs, &slowestMs)) {
            printf("  run %d: the folder was not listed\n", run);
            continue;
        }
        printf("  run %d: %7.1f ms, slowest answer %lu ms\n", run, fillMs, static_cast<unsigned long>(slowestMs));
    }
    parent.DestroyWindow();
    return 0;
}
