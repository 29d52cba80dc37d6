// Benchmark of the tree list's item table: inserting n items and sorting
// them, for growing n, so that the time per item shows the n log n growth;
// and 100,000 insertions and deletions with a bounded number of live items.
// Prints figures; never fails on a time.
#include "tests/bench/BenchClock.h"
#include "Controls/TreeList.h"

#include <windows.h>

#include <stdio.h>

#include <random>
#include <string>

namespace {

HWND CreateTree()
{
    return CreateWindowExA(0, "TreeList", "", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, GetModuleHandleA(nullptr),
                           nullptr);
}

LRESULT InsertRoot(HWND tree, const char *text)
{
    TVINSERTSTRUCTA insert = {};
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = const_cast<char *>(text);
    return SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert));
}

void InsertAndSort(int count)
{
    HWND tree = CreateTree();
    std::mt19937 random(1);
    char text[16];
    LARGE_INTEGER start = BenchNow();
    for (int i = 0; i < count; ++i) {
        snprintf(text, sizeof text, "%08x", static_cast<unsigned>(random()));
        InsertRoot(tree, text);
    }
    double inserted = SecondsSince(start);
    start = BenchNow();
    SendMessageA(tree, TVM_SORTCHILDREN, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    double sorted = SecondsSince(start);
    printf("%7d items: insert %7.3f s (%5.2f us/item), sort %7.3f s (%5.2f us/item)\n", count, inserted,
           inserted * 1e6 / count, sorted, sorted * 1e6 / count);
    DestroyWindow(tree);
}

void Churn(int operations, int live)
{
    HWND tree = CreateTree();
    std::mt19937 random(2);
    std::vector<LRESULT> items;
    LRESULT highest = 0;
    LARGE_INTEGER start = BenchNow();
    for (int i = 0; i < operations; ++i) {
        if (static_cast<int>(items.size()) == live) {
            size_t victim = random() % items.size();
            SendMessageA(tree, TVM_DELETEITEM, 0, items[victim]);
            items[victim] = items.back();
            items.pop_back();
        }
        LRESULT item = InsertRoot(tree, "x");
        items.push_back(item);
        if (item > highest)
            highest = item;
    }
    double seconds = SecondsSince(start);
    printf("churn: %d insertions with %d live items: %.3f s, highest item number %ld\n", operations, live, seconds,
           static_cast<long>(highest));
    DestroyWindow(tree);
}

} // namespace

int main()
{
    TreeList_RegisterClass(GetModuleHandleA(nullptr));
    for (int count : {25000, 50000, 100000})
        InsertAndSort(count);
    Churn(100000, 1000);
    return 0;
}
