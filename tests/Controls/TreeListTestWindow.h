// Test windows for the tree list: a parent that records the notifications
// its tree-list (or system tree-view) child sends and answers them as a test
// asks, and small helpers that insert and read items by message.
#pragma once

#include "Controls/TreeList.h"

#include <functional>
#include <string>
#include <vector>

namespace tltest {

struct Notice {
    int code;
    UINT action;
    UINT oldItem;   // low 32 bits of itemOld.hItem
    UINT newItem;
    UINT oldState;
    LPARAM oldParam;
};

// A parent window of one test; records WM_NOTIFY codes and answers them
// through `answer` (0 by default).
class TestParent {
public:
    TestParent();
    ~TestParent();
    TestParent(const TestParent &) = delete;
    TestParent &operator=(const TestParent &) = delete;

    HWND Hwnd() const { return m_hwnd; }
    // A "TreeList" (or another class) child of the parent.
    HWND Create(const char *className, DWORD style = 0, int width = 300, int height = 200);
    // The notices with this code.
    std::vector<Notice> Only(int code) const;
    static void Pump();

    std::vector<Notice> notices;
    std::function<LRESULT(NMHDR *)> answer;

private:
    static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
    HWND m_hwnd = nullptr;
};

// Inserts an item with a text under a parent (handle values of either
// control) after a position; returns the new handle.
HTREEITEM Insert(HWND tree, HTREEITEM parent, HTREEITEM after, const char *text, LPARAM param = 0);
// The text of an item, "" when it cannot be read.
std::string Text(HWND tree, HTREEITEM item);
HTREEITEM Next(HWND tree, HTREEITEM item, UINT code);
inline HTREEITEM Item(UINT number) { return reinterpret_cast<HTREEITEM>(static_cast<UINT_PTR>(number)); }
inline UINT Number(HTREEITEM item) { return static_cast<UINT>(reinterpret_cast<UINT_PTR>(item)); }
inline UINT Number(LRESULT item) { return static_cast<UINT>(item); }
// The texts of the tree in pre-order with nesting: "a(b c) d".
std::string Shape(HWND tree, HTREEITEM parent = TVI_ROOT);

} // namespace tltest
