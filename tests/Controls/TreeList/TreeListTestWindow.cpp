/*
 * Hosts a tree control in a hidden popup window and turns the WM_NOTIFY messages it sends into
 * Notice records. The window first runs on DefWindowProcA and gets its own procedure only after
 * the object's pointer is stored in its user data. From then on a notification is decoded,
 * appended to the parent's list and then passed to the test's answer function, whose result goes
 * back to the control. The free functions wrap single control messages, and item numbers and
 * handles convert into each other through their low 32 bits.
 */
#include "tests/Controls/TreeList/TreeListTestWindow.h"

#include <cstring>

namespace tltest {

namespace {

const char kParentClass[] = "TreeListTestParent";

void RegisterOnce()
{
    // Window classes belong to the process, so they are registered for the first parent only. The
    // flag stays false when registration fails, and the next parent tries again.
    static bool registered = false;
    if (registered)
        return;
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_TREEVIEW_CLASSES | ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    TreeList_RegisterClass(GetModuleHandleA(nullptr));
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kParentClass;
    registered = RegisterClassA(&wc) != 0;
}

} // namespace

TestParent::TestParent()
{
    RegisterOnce();
    m_hwnd = CreateWindowExA(0, kParentClass, "TreeList test", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    // The pointer must be in place before the procedure is switched, because Proc finds its object
    // through it.
    SetWindowLongPtrA(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrA(m_hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Proc));
}

TestParent::~TestParent()
{
    // Destroys the remaining children too. Their last notifications still reach live members,
    // since these are destroyed after this body, and Pump then clears what is left in the thread's
    // queue.
    DestroyWindow(m_hwnd);
    Pump();
}

HWND TestParent::Create(const char *className, DWORD style, int width, int height)
{
    // For a child window the menu argument is its control ID, here 7.
    return CreateWindowExA(0, className, "", WS_CHILD | WS_VISIBLE | style, 0, 0, width, height, m_hwnd,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(7)), GetModuleHandleA(nullptr), nullptr);
}

std::vector<Notice> TestParent::Only(int code) const
{
    std::vector<Notice> found;
    for (const Notice &notice : notices)
        if (notice.code == code)
            found.push_back(notice);
    return found;
}

void TestParent::Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

LRESULT CALLBACK TestParent::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto *self = reinterpret_cast<TestParent *>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    // A control asks this while it is being created. The ANSI answer makes it send the A codes and
    // char texts that the code below expects.
    if (message == WM_NOTIFYFORMAT)
        return NFR_ANSI;
    if (self && message == WM_NOTIFY) {
        auto *header = reinterpret_cast<NMHDR *>(lParam);
        Notice notice;
        // Notification codes are unsigned values that wrap around. As int they are negative and
        // count downwards, so in the range tests below the first code is the larger one.
        notice.code = static_cast<int>(header->code);
        int code = notice.code;
        // Only the tree list's own records are read beyond what the system
        // tree view fills.
        char className[16] = "";
        GetClassNameA(header->hwndFrom, className, sizeof className);
        bool own = strcmp(className, "TreeList") == 0;
        bool dispRecord = own && (code == int(TVN_GETDISPINFOA) || code == int(TVN_SETDISPINFOA) ||
                          code == int(TVN_BEGINLABELEDITA) || code == int(TVN_ENDLABELEDITA));
        bool clickRecord = own && (code == int(NM_CLICK) || code == int(NM_DBLCLK) || code == int(NM_RCLICK) ||
                           code == int(NM_RDBLCLK) || (code <= TLN_TOOLTIP && code >= TLN_RCLICKCELL && code != TLN_BEGINEDITKEY) ||
                           code == TLN_ENDDRAG);
        // TVN_KEYDOWN lies inside this range but carries a key record instead of an NMTREEVIEW.
        bool treeRecord = code <= int(TVN_SELCHANGINGA) && code >= int(TVN_SINGLEEXPAND) && code != int(TVN_KEYDOWN);
        const TVITEMA *itemRecord = nullptr;
        // Must come before the treeRecord branch: the display and label codes also lie in that
        // range, but their item follows the header directly.
        if (dispRecord) {
            itemRecord = &reinterpret_cast<NMTVDISPINFOA *>(lParam)->item;
            notice.newItem = Number(itemRecord->hItem);
        } else if (own && code == TLN_BEGINEDITKEY) {
            itemRecord = &reinterpret_cast<TreeListBeginEditNotify *>(lParam)->item;
            notice.newItem = Number(itemRecord->hItem);
        } else if (treeRecord || clickRecord) {
            auto *tree = reinterpret_cast<NMTREEVIEWA *>(lParam);
            notice.action = tree->action;
            notice.oldItem = Number(tree->itemOld.hItem);
            notice.newItem = Number(tree->itemNew.hItem);
            notice.oldState = tree->itemOld.state;
            notice.oldParam = tree->itemOld.lParam;
            itemRecord = &tree->itemNew;
        }
        if (itemRecord && own) {
            notice.newMask = itemRecord->mask;
            notice.column = itemRecord->cChildren;
            char *text = itemRecord->pszText;
            // The callback marker and -1 are pointer values without a string behind them, and
            // reading them as text would crash.
            notice.hasText = text && text != LPSTR_TEXTCALLBACKA && text != reinterpret_cast<char *>(-1);
            if (notice.hasText)
                notice.text = text;
        }
        // The notice is stored before the answer runs, so the answer already finds it in the list.
        // Its text is a copy and outlives the control's record.
        self->notices.push_back(notice);
        return self->answer ? self->answer(header) : 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

HTREEITEM Insert(HWND tree, HTREEITEM parent, HTREEITEM after, const char *text, LPARAM param)
{
    TVINSERTSTRUCTA insert = {};
    insert.hParent = parent;
    insert.hInsertAfter = after;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    insert.item.pszText = const_cast<char *>(text);
    insert.item.lParam = param;
    return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

std::string Text(HWND tree, HTREEITEM item)
{
    char buffer[300] = "";
    TVITEMA request = {};
    request.mask = TVIF_TEXT;
    request.hItem = item;
    request.pszText = buffer;
    request.cchTextMax = sizeof buffer;
    if (!SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&request)))
        return "";
    // The control may replace the buffer pointer with the callback marker, so the pointer is
    // compared before it is read as a string.
    return request.pszText == LPSTR_TEXTCALLBACKA ? "<callback>" : request.pszText;
}

HTREEITEM Next(HWND tree, HTREEITEM item, UINT code)
{
    return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
}

// Visits the siblings in order and calls itself for each item that has a child. The tree of the
// paint tests gives "root(a b) other".
std::string Shape(HWND tree, HTREEITEM parent)
{
    std::string shape;
    for (HTREEITEM item = Next(tree, parent, TVGN_CHILD); item; item = Next(tree, item, TVGN_NEXT)) {
        if (!shape.empty())
            shape += ' ';
        shape += Text(tree, item);
        if (Next(tree, item, TVGN_CHILD))
            shape += "(" + Shape(tree, item) + ")";
    }
    return shape;
}

int AddColumn(HWND tree, const char *title, int width)
{
    TreeListColumnArg arg = {};
    arg.mask = TLCF_TEXT | TLCF_WIDTH;
    arg.pszText = const_cast<char *>(title);
    arg.cx = width;
    // Position 99 is past the existing columns, so the new one goes to the end.
    return static_cast<int>(SendMessageA(tree, TLM_INSERTCOLUMN, 99, reinterpret_cast<LPARAM>(&arg)));
}

bool SetCellText(HWND tree, UINT item, int column, const char *text)
{
    TVITEMA change = {};
    change.mask = TVIF_TEXT | TLIF_CELL;
    change.hItem = Item(item);
    // With TLIF_CELL in the mask, cChildren carries the column number instead of a child count.
    change.cChildren = column;
    change.pszText = const_cast<char *>(text);
    return SendMessageA(tree, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&change)) != 0;
}

RECT ItemRect(HWND tree, UINT item, WPARAM code, bool *ok)
{
    RECT rect = {};
    // TVM_GETITEMRECT takes the item in the first bytes of the rectangle it fills. The rest is
    // zero, so reading a 64-bit handle there gives the same number.
    memcpy(&rect, &item, sizeof item);
    LRESULT result = SendMessageA(tree, TVM_GETITEMRECT, code, reinterpret_cast<LPARAM>(&rect));
    if (ok)
        *ok = result != 0;
    return rect;
}

LPARAM PointIn(const RECT &rect, int dx)
{
    // For a rectangle from (0, 20) to (300, 40) and dx 10 the point is (160, 30).
    return MAKELPARAM((rect.left + rect.right) / 2 + dx, (rect.top + rect.bottom) / 2);
}

bool Focus(HWND window)
{
    HWND top = GetAncestor(window, GA_ROOT);
    // The parent is created without WS_VISIBLE, so it has to be shown before it can be activated.
    ShowWindow(top, SW_SHOW);
    SetForegroundWindow(top);
    SetActiveWindow(top);
    SetFocus(window);
    return GetFocus() == window;
}

} // namespace tltest
