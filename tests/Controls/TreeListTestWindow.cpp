/*
 * Gives the tree list tests a real parent window and helpers that work by message. A child made by
 * Create sends its WM_NOTIFY messages to Proc, which finds its TestParent through the window's
 * user data, appends a Notice and hands the header to `answer`. Tests read the records from
 * `notices` or through Only. Posted messages are handled only while the owning thread pumps,
 * whereas the item helpers use SendMessageA and have their result on return.
 */
#include "tests/Controls/TreeListTestWindow.h"

namespace tltest {

namespace {

const char kParentClass[] = "TreeListTestParent";

void RegisterOnce()
{
    // Becomes true only when the parent class was registered, so a failed attempt is repeated by
    // the next TestParent.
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
    // The user data goes in before the procedure, so Proc finds its TestParent from its first
    // message on; the messages of the creation itself go to DefWindowProcA.
    SetWindowLongPtrA(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrA(m_hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Proc));
}

TestParent::~TestParent()
{
    // This destroys the children too. Notifications they send meanwhile can still be recorded, as
    // the members outlive this body.
    DestroyWindow(m_hwnd);
    Pump();
}

HWND TestParent::Create(const char *className, DWORD style, int width, int height)
{
    // For a WS_CHILD window the menu argument is the control's id, here 7.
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
    // The null window takes messages for every window of this thread. PeekMessageA also delivers
    // messages sent by other threads, whose SendMessage calls would otherwise stay blocked.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

LRESULT CALLBACK TestParent::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto *self = reinterpret_cast<TestParent *>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (message == WM_NOTIFYFORMAT)
        return NFR_ANSI;
    if (self && message == WM_NOTIFY) {
        auto *header = reinterpret_cast<NMHDR *>(lParam);
        Notice notice = {static_cast<int>(header->code), 0, 0, 0, 0, 0};
        int code = notice.code;
        // The codes are negative and count down, so TVN_SELCHANGINGA (-401) is the upper bound and
        // TVN_SINGLEEXPAND (-415) the lower.
        bool treeRecord = code <= int(TVN_SELCHANGINGA) && code >= int(TVN_SINGLEEXPAND);
        // These three lie within the range but carry other structures, which must not be read as
        // NMTREEVIEWA.
        if (treeRecord && code != int(TVN_GETDISPINFOA) && code != int(TVN_SETDISPINFOA) && code != int(TVN_KEYDOWN)) {
            auto *tree = reinterpret_cast<NMTREEVIEWA *>(lParam);
            notice.action = tree->action;
            notice.oldItem = Number(tree->itemOld.hItem);
            notice.newItem = Number(tree->itemNew.hItem);
            notice.oldState = tree->itemOld.state;
            notice.oldParam = tree->itemOld.lParam;
        }
        // Recorded before the answer runs, so a handler sees its own notice, and any that its
        // messages cause come after it.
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
    // The control may put another pointer into pszText, so that one is read and not the buffer.
    // The callback marker is no address of a text and has to be told apart first.
    return request.pszText == LPSTR_TEXTCALLBACKA ? "<callback>" : request.pszText;
}

HTREEITEM Next(HWND tree, HTREEITEM item, UINT code)
{
    return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
}

std::string Shape(HWND tree, HTREEITEM parent)
{
    std::string shape;
    // For a root "a" with children "b" and "c", the inner call returns "b c" and this level
    // appends "(b c)"; the next root "d" adds a space first, giving "a(b c) d".
    for (HTREEITEM item = Next(tree, parent, TVGN_CHILD); item; item = Next(tree, item, TVGN_NEXT)) {
        if (!shape.empty())
            shape += ' ';
        shape += Text(tree, item);
        if (Next(tree, item, TVGN_CHILD))
            shape += "(" + Shape(tree, item) + ")";
    }
    return shape;
}

} // namespace tltest
