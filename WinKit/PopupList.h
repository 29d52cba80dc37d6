// A free-floating popup with a sorted list box, its own vertical scroll bar
// and a size grip, shown under a control like the list of an
// auto-completing field.  Other threads fill it by posting PLM_ADDSTRING or
// PLM_INSERTSTRING with heap strings made by PopupList_PostString (or its
// UTF-16 form), which the popup frees.  The list box is a UTF-16 window: it
// keeps and draws every letter of a UTF-16 text, and 8-bit texts reach it
// through the system's exact code-page conversion.
#pragma once

#include <windows.h>

enum : UINT {
    PLM_ADDSTRING = 0x17E,     // lParam: string, as LB_ADDSTRING
    PLM_INSERTSTRING = 0x17F,  // low half of wParam: index; lParam: string, as LB_INSERTSTRING
};

// High half of wParam marking lParam as a heap string for the popup to free.
constexpr WPARAM PLM_HEAP_STRING = 0x12340000;

constexpr int POPUPLIST_LISTBOX_ID = 0x1249;
constexpr int POPUPLIST_SCROLLBAR_ID = 0x1248;

struct PopupListState {
    WNDPROC previousProc;  // the container's procedure before the popup took it over
    HWND listBox;
    HWND scrollBar;
    DWORD commandId;       // low 16 bits: id of the list notifications sent to the owner
    int topIndex;          // list top index last shown by the scroll bar
    int height, width;     // container client size
    int barWidth;          // vertical scroll bar width, also the grip size
    int page;              // visible items per page
    int dragStartWidth, dragStartHeight, dragStartX, dragStartY;
    BYTE dragging;         // a grip drag is in progress (mouse captured)
    BYTE clickUnreported;  // the left button went down on an entry and no selection notice came since
};

// Creates the popup (hidden unless `style` has WS_VISIBLE).  A null
// rectangle gives an empty one at 0, 0.  Returns the container or null.
HWND PopupList_Create(DWORD exStyle, DWORD style, const RECT *rect, HWND owner, UINT commandId);
// Full rectangle of the monitor holding `rect`; the primary screen when none.
void PopupList_GetMonitorRect(const RECT *rect, RECT *monitor);
// Sets the scroll bar from the list: range 0..item count, page, top index.
void PopupList_SyncScrollBar(PopupListState *state);

LRESULT CALLBACK PopupList_WndProc(HWND, UINT, WPARAM, LPARAM);
// Hovering selects the entry under the mouse without a notice; a click on
// an entry always reaches the owner as LBN_SELCHANGE, also on the entry the
// hover already selected, which the list box need not report.
LRESULT CALLBACK PopupList_ListWndProc(HWND, UINT, WPARAM, LPARAM);

// Posts a heap copy of `text` to the popup with PLM_ADDSTRING and the heap
// mark.  When the post fails the copy is freed and FALSE returned.
BOOL PopupList_PostString(HWND popup, const char *text);
// The same for a UTF-16 text, which the list shows letter for letter (read
// it back with LB_GETTEXT sent as a UTF-16 message to the list box).
BOOL PopupList_PostStringW(HWND popup, const wchar_t *text);
// Number of posted strings the popup has not taken yet (any thread).
int PopupList_PendingStrings();
