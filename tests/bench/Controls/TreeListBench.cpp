// Benchmark of the tree list's item table: inserting n items and sorting
// them, for growing n, so that the time per item shows the n log n growth;
// 100,000 insertions and deletions with a bounded number of live items; and
// painting trees of 100 and of 100,000 items, whose cost should be the same
// since only the visible rows are drawn.
// Prints figures; never fails on a time.
#include "tests/bench/BenchClock.h"
#include "Controls/TreeList/TreeList.h"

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

// Paints a window-sized tree of `count` items (two columns, scrolled to the
// middle) into a memory bitmap `rounds` times.
void Paint(int count, int rounds)
{
    HWND tree = CreateTree();
    TreeListColumnArg column = {};
    column.mask = TLCF_TEXT | TLCF_WIDTH;
    column.pszText = const_cast<char *>("Name");
    column.cx = 250;
    SendMessageA(tree, TLM_INSERTCOLUMN, 0, reinterpret_cast<LPARAM>(&column));
    SendMessageA(tree, TLM_INSERTCOLUMN, 1, reinterpret_cast<LPARAM>(&column));
    char text[32];
    LRESULT middle = 0;
    for (int i = 0; i < count; ++i) {
        snprintf(text, sizeof text, "Eintrag %d", i);
        LRESULT item = InsertRoot(tree, text);
        TVITEMA cell = {};
        cell.mask = TVIF_TEXT | TLIF_CELL;
        cell.hItem = reinterpret_cast<HTREEITEM>(item);
        cell.cChildren = 1;
        cell.pszText = text;
        SendMessageA(tree, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&cell));
        if (i == count / 2)
            middle = item;
    }
    SendMessageA(tree, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, middle);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 400, 300);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    SendMessageA(tree, WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);  // text widths measured once
    LARGE_INTEGER start = BenchNow();
    for (int round = 0; round < rounds; ++round)
        SendMessageA(tree, WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    double seconds = SecondsSince(start);
    printf("paint: %7d items, %d paints of a 400 x 300 window: %.3f s (%.3f ms a paint)\n", count, rounds, seconds,
           seconds * 1e3 / rounds);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    DestroyWindow(tree);
}

} // namespace

int main()
{
    TreeList_RegisterClass(GetModuleHandleA(nullptr));
    for (int count : {25000, 50000, 100000})
        InsertAndSort(count);
    Churn(100000, 1000);
    for (int count : {100, 100000})
        Paint(count, 200);
    return 0;
}
