// Test windows for the tree list: a parent that records the notifications
// its tree-list (or system tree-view) child sends and answers them as a test
// asks, and small helpers that insert and read items by message.
#pragma once

#include "Controls/TreeList/TreeList.h"

#include <functional>
#include <string>
#include <vector>

namespace tltest {

struct Notice {
    int code = 0;
    UINT action = 0;
    UINT oldItem = 0;   // low 32 bits of itemOld.hItem
    UINT newItem = 0;
    UINT oldState = 0;
    LPARAM oldParam = 0;
    UINT newMask = 0;
    int column = 0;     // itemNew.cChildren (the item of a TVITEMA record)
    bool hasText = false;
    std::string text;   // the record's text, when it has one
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
// Appends a column of a width; returns its index (-1 on failure).
int AddColumn(HWND tree, const char *title, int width);
// Sets a cell's text.
bool SetCellText(HWND tree, UINT item, int column, const char *text);
// TVM_GETITEMRECT of an item; `ok` (when given) receives the result.
RECT ItemRect(HWND tree, UINT item, WPARAM code, bool *ok = nullptr);
// The centre of a rectangle as a mouse message's lParam.
LPARAM PointIn(const RECT &rect, int dx = 0);
// Gives the keyboard focus to a window of the test's thread; false when the
// desktop refuses it.
bool Focus(HWND window);

} // namespace tltest
