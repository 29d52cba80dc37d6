// The tree list driven from worker threads: the lock, the deferred queue
// and the scroll bar throttle, with real windows and threads.
#include "tests/Controls/TreeList/TreeListTestWindow.h"

#include "Controls/TreeList/TreeListState.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

using namespace tltest;

namespace {

constexpr DWORD kDeadlockLimitMs = 2 * qwtest::kEventWaitMs;

class TreeListThreads : public ::testing::Test {
protected:
    void SetUp() override
    {
        tree = parent.Create("TreeList", TVS_HASBUTTONS | TVS_HASLINES, 300, 200);
        direct = reinterpret_cast<WNDPROC>(Send(TLM_OPTION, 11));
    }
    void TearDown() override
    {
        TreeList_SetDeferredAllocator(nullptr);
        TreeList_SetClock(nullptr);
        if (tree)
            DestroyWindow(tree);
    }

    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) { return SendMessageA(tree, message, wParam, lParam); }
    TreeListState *State() { return reinterpret_cast<TreeListState *>(GetWindowLongPtrA(tree, 0)); }

    // Runs the workers while this thread pumps messages, scrolls and
    // paints; workers that insert nothing for the limit, and have not ended,
    // are in a deadlock, which ends the process, as the blocked threads
    // cannot be joined.  Many inserts on a busy machine only take longer.
    void RunWhilePumping(std::vector<std::function<void()>> jobs, bool scrollAndPaint)
    {
        std::atomic<int> running{static_cast<int>(jobs.size())};
        std::vector<std::thread> threads;
        for (auto &job : jobs)
            threads.emplace_back([&running, job] {
                job();
                --running;
            });
        long inserted = inserts;
        DWORD movedAt = GetTickCount();
        for (int step = 0; running > 0; ++step) {
            if (inserts != inserted) {
                inserted = inserts;
                movedAt = GetTickCount();
            } else if (GetTickCount() - movedAt > kDeadlockLimitMs) {
                fprintf(stderr, "deadlock: the workers inserted nothing for %lu ms and did not finish\n",
                        static_cast<unsigned long>(kDeadlockLimitMs));
                fflush(stderr);
                TerminateProcess(GetCurrentProcess(), 3);
            }
            TestParent::Pump();
            if (scrollAndPaint) {
                Send(WM_VSCROLL, step % 3 == 0 ? SB_PAGEDOWN : step % 3 == 1 ? SB_LINEUP : SB_TOP, 0);
                RedrawWindow(tree, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            }
            Sleep(1);
        }
        for (auto &thread : threads)
            thread.join();
        TestParent::Pump();
    }

    UINT DirectInsert(const char *text, UINT parentItem = 0xFFFF0000, UINT mask = TVIF_TEXT | TLIF_DEFERRED)
    {
        TVINSERTSTRUCTA insert = {};
        insert.hParent = Item(parentItem);
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = mask;
        insert.item.pszText = const_cast<char *>(text);
        const UINT item = Number(direct(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
        ++inserts;
        return item;
    }

    TestParent parent;
    std::atomic<long> inserts{0}; // the DirectInsert calls done, by any thread
    HWND tree = nullptr;
    WNDPROC direct = nullptr;
};

TEST_F(TreeListThreads, WorkersInsertChangeAndDeleteWhileTheWindowScrollsAndPaints)
{
    constexpr int kWorkers = 4;
    constexpr int kPerWorker = 2500;
    ShowWindow(parent.Hwnd(), SW_SHOWNOACTIVATE);
    std::atomic<int> deleted{0};
    std::vector<std::function<void()>> jobs;
    for (int w = 0; w < kWorkers; ++w)
        jobs.push_back([this, w, &deleted] {
            char text[32];
            snprintf(text, sizeof text, "w%d", w);
            UINT folder = DirectInsert(text);
            for (int i = 0; i < kPerWorker; ++i) {
                UINT item = DirectInsert(text, i % 2 ? folder : 0xFFFF0000);
                ASSERT_NE(0u, item);
                // Every tenth item is expanded, selected and relabelled
                // through the deferred path; every 50th is deleted again.
                if (i % 10 == 0) {
                    TVITEMA change = {};
                    change.mask = TVIF_STATE | TVIF_TEXT | TLIF_DEFERRED;
                    change.hItem = Item(folder);
                    change.state = TVIS_EXPANDED | TVIS_SELECTED;
                    change.stateMask = TVIS_EXPANDED | TVIS_SELECTED;
                    change.pszText = text;
                    direct(tree, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&change));
                }
                if (i % 50 == 49 && direct(tree, TVM_DELETEITEM, TL_DELETE_DEFERRED, item))
                    ++deleted;
            }
        });
    RunWhilePumping(jobs, true);

    LRESULT expected = kWorkers * (kPerWorker + 1) - deleted;
    EXPECT_EQ(kWorkers * kPerWorker / 50, deleted.load());
    EXPECT_EQ(expected, Send(TVM_GETCOUNT)) << "no item lost";
    EXPECT_EQ(0, Send(TLM_RUNDEFERRED)) << "the queue was drained on the window's thread";
    // Every folder ended expanded, so every item has a row, in tree order.
    EXPECT_EQ(expected, Send(TLM_GETROWCOUNT));
    UINT row = 0;
    for (UINT item = Number(Send(TVM_GETNEXTITEM, TVGN_ROOT, 0)); item;
         item = Number(Send(TVM_GETNEXTITEM, TLGN_NEXTPREORDER, item)), ++row)
        ASSERT_EQ(static_cast<LRESULT>(row), Send(TLM_GETITEMROW, 0, item));
    EXPECT_EQ(static_cast<UINT>(expected), row);
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE;
    ASSERT_TRUE(GetScrollInfo(tree, SB_VERT, &info));
    EXPECT_EQ(expected - 1, info.nMax) << "the throttled scroll bar caught up";
}

TEST_F(TreeListThreads, ANotificationFromANestedHandlerReleasesEveryLevel)
{
    // The worker holds the lock already (as a handler that calls the window
    // procedure again does) when its expand notifies the parent; the
    // parent answers on the window's thread with a message that needs the
    // lock, which it gets only if all levels were released.
    UINT folder = Number(Insert(tree, TVI_ROOT, TVI_LAST, "folder"));
    Insert(tree, Item(folder), TVI_LAST, "child");
    LRESULT countSeen = -1;
    parent.answer = [&](NMHDR *record) -> LRESULT {
        if (record->code == static_cast<UINT>(TVN_ITEMEXPANDINGA))
            countSeen = Send(TLM_GETITEMROW, 0, folder);
        return 0;
    };
    TreeListState *state = State();
    LRESULT expanded = 0;
    RunWhilePumping({[&] {
                        TreeListLock outer(state);
                        expanded = direct(tree, TVM_EXPAND, TVE_EXPAND, folder);
                    }},
                    false);
    EXPECT_EQ(1, expanded);
    EXPECT_EQ(0, countSeen);
    EXPECT_EQ(2, Send(TLM_GETROWCOUNT));
}

void *NoMemory(size_t, size_t) { return nullptr; }

TEST_F(TreeListThreads, OperationsQueuedWithoutMemoryAreStillDone)
{
    UINT a = Number(Insert(tree, TVI_ROOT, TVI_LAST, "a"));
    UINT b = Number(Insert(tree, TVI_ROOT, TVI_LAST, "b"));
    Send(TVM_SELECTITEM, TVGN_CARET, b);
    TestParent::Pump();
    parent.notices.clear();
    TreeList_SetDeferredAllocator(NoMemory);
    ASSERT_EQ(1, Send(TVM_DELETEITEM, TL_DELETE_DEFERRED, b));
    TreeList_SetDeferredAllocator(nullptr);
    EXPECT_TRUE(parent.Only(TVN_SELCHANGEDA).empty());
    TestParent::Pump();
    auto changes = parent.Only(TVN_SELCHANGEDA);
    ASSERT_EQ(1u, changes.size()) << "the selection change is not lost";
    EXPECT_EQ(b, changes[0].oldItem);
    EXPECT_EQ(1, Send(TLM_GETROWCOUNT)) << "the rows were rebuilt";
    EXPECT_EQ(a, Number(Send(TLM_GETROWITEM, 0, 0)));
}

TEST_F(TreeListThreads, DeferredInsertsUnderAnExpandedParentRebuildTheRowsOnce)
{
    UINT folder = Number(Insert(tree, TVI_ROOT, TVI_LAST, "folder"));
    Insert(tree, Item(folder), TVI_LAST, "first");
    UINT after = Number(Insert(tree, TVI_ROOT, TVI_LAST, "after"));
    Send(TVM_EXPAND, TVE_EXPAND, folder);
    TestParent::Pump();
    constexpr int kInserts = 1000;
    for (int i = 0; i < kInserts; ++i)
        ASSERT_NE(0u, DirectInsert("x", folder));
    // The first insert names its row-holding sibling, every later one the
    // parent: one rebuild each, not one per insert.
    EXPECT_LE(Send(TLM_RUNDEFERRED), 2);
    EXPECT_EQ(kInserts + 3, Send(TLM_GETROWCOUNT));
    EXPECT_EQ(kInserts + 2, Send(TLM_GETITEMROW, 0, after));
}

DWORD WINAPI FrozenClock() { return 5000; }

TEST_F(TreeListThreads, RowChangesRedrawTheScrollBarAtMostEvery200Ms)
{
    TreeList_SetClock(FrozenClock);
    // Switching the redraw back on forces an update: the 200 ms start here.
    Send(WM_SETREDRAW, FALSE);
    Send(WM_SETREDRAW, TRUE);
    TestParent::Pump();
    for (int i = 0; i < 30; ++i)
        Insert(tree, TVI_ROOT, TVI_LAST, "x");
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE;
    ASSERT_TRUE(GetScrollInfo(tree, SB_VERT, &info));
    EXPECT_EQ(29, info.nMax) << "the values are set at once";
    MSG posted;
    EXPECT_TRUE(PeekMessageA(&posted, tree, TLM_RUNDEFERRED, TLM_RUNDEFERRED, PM_NOREMOVE))
        << "the redraw waits for the queue";
    EXPECT_GE(Send(TLM_RUNDEFERRED), 1);
}

TEST_F(TreeListThreads, ClosingTheWindowWhileWorkersStillPostEndsCleanly)
{
    for (int i = 0; i < 20; ++i)
        DirectInsert("queued");
    std::atomic<bool> stop{false};
    std::atomic<int> posts{0};
    HWND window = tree;
    std::vector<std::thread> workers;
    for (int w = 0; w < 3; ++w)
        workers.emplace_back([&, window] {
            // Posts until the window is gone: each post either reaches the
            // window's queue or fails once it is destroyed.
            while (!stop && PostMessageA(window, w % 2 ? TLM_RUNDEFERRED : TVM_EXPAND, TVE_TOGGLE, 1)) {
                ++posts;
                Sleep(0);
            }
        });
    // The workers post without end: each step handles what is there now.
    auto pumpSome = [] {
        MSG msg;
        for (int i = 0; i < 200 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
            DispatchMessageA(&msg);
    };
    while (posts < 100)
        pumpSome();
    // A selection still waiting in the queue is never made.
    TVINSERTSTRUCTA insert = {};
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_STATE | TLIF_DEFERRED;
    insert.item.pszText = const_cast<char *>("selected later");
    insert.item.state = insert.item.stateMask = TVIS_SELECTED;
    ASSERT_NE(0, direct(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
    parent.notices.clear();
    ASSERT_TRUE(DestroyWindow(tree));
    tree = nullptr;
    DWORD start = GetTickCount();
    while (GetTickCount() - start < 200)
        pumpSome();
    stop = true;
    for (auto &worker : workers)
        worker.join();
    TestParent::Pump();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(parent.Only(TVN_SELCHANGEDA).empty());
}

} // namespace
