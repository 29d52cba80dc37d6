// The requests to the main frame's status pane service (WM_STATUS_PANES):
// their codes, what their parameters hold, and the one way to send them.
// The frame's bookkeeping behind them is Editor/App/StatusPanes.h.
#pragma once

#include <windows.h>

// The frame's pane service (wParam: a STATUS_PANES_ code).
const UINT WM_STATUS_PANES = 0x524;

enum : WPARAM {
    STATUS_PANES_SET_USER = 0,  // lParam StatusPaneList: replaces the user panes
    STATUS_PANES_SET_TEXT = 1,  // lParam StatusPaneRequest: text and colours
    STATUS_PANES_REMOVE = 2,    // lParam a group value of code 3: removes its panes
    STATUS_PANES_INSERT = 3,    // lParam StatusPaneList: inserts a new group
    STATUS_PANES_SET_COLORS = 4 // lParam StatusPaneRequest: colours, keeping the text
};

// lParam of codes 0 and 3.
struct StatusPaneList {
    const UINT *ids;
    const int *widths;  // pixels; -n: n character widths; null: 50 pixels each
    int count;          // negative: the number of non-zero ids
};

// lParam of codes 1 and 4.
struct StatusPaneRequest {
    int pane;           // 0: the first pane after the message pane; -1: the last before the indicators
    const char *text;   // code 1 only
    int redraw;         // non-zero: redraw now
    LONG background;    // COLORREF, negative: default
    LONG textColor;     // COLORREF, negative: default
};

// Sends a request to the frame's pane service.  Codes 0, 1, 3 and 4 pass a
// pointer, which the frame reads only when it comes from its own thread's
// code through this function; from elsewhere they answer 0.
LRESULT StatusPanes_Send(HWND frame, WPARAM code, LPARAM argument);
// Whether the code's lParam is a pointer.
bool StatusPanes_PassesPointer(WPARAM code);
