// The status bar's pane groups: the bookkeeping behind WM_STATUS_PANES.
// Pane 0 is the message pane; after it come up to eight user panes (group
// 1, set by code 0), then groups inserted by code 3, and last the caps-lock
// and num-lock indicators.  The model rearranges a plain list of panes;
// the frame applies the list to its status bar.
#pragma once

#include <windows.h>

#include <vector>

// The frame's pane service (wParam: a STATUS_PANES_ code).
const UINT WM_STATUS_PANES = 0x524;
// Draws a coloured pane: wParam the status bar, lParam its DRAWITEMSTRUCT.
const UINT WM_DRAW_STATUS_PANE = 0x523;
// Answered by the frame with MENUICON_QUERY_ANSWER: colours may be used.
const UINT WM_MENUICON_QUERY = 0x5E97;
const LRESULT MENUICON_QUERY_ANSWER = 0x12345678;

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

struct StatusPaneSlot {
    UINT id;
    UINT style;
    int width;
    int group;          // 0 for the message pane and the indicators, 1 user panes
    int from;           // index of the pane before the change, -1 for a new one
};

class CStatusPaneModel {
public:
    static constexpr int kMaxPanes = 32;
    static constexpr int kMaxUserPanes = 8;
    static constexpr int kMaxOtherPanes = 24;
    static constexpr int kDefaultWidth = 50;
    static constexpr int kFirstGroup = 2;

    CStatusPaneModel() { Reset(); }

    bool IsInitialised() const { return m_initialised; }
    int UserCount() const { return m_userCount; }

    // Code 0: the new user panes; answers their number.
    int SetUserPanes(std::vector<StatusPaneSlot> &panes, const StatusPaneList &list, int charWidth);
    // Code 2: answers the number of panes left, 0 when not initialised.
    int RemoveGroup(std::vector<StatusPaneSlot> &panes, LPARAM group);
    // Code 3: (first new pane's index from the end << 16) | group; -1 when
    // nothing is inserted, 0 when not initialised.
    LRESULT InsertGroup(std::vector<StatusPaneSlot> &panes, const StatusPaneList &list, int charWidth);
    // The bar index of a request's pane, -1 when outside the bar.
    static int PaneIndex(int pane, int paneCount);
    // A width of a list in pixels.
    static int PixelWidth(const int *widths, int i, int charWidth);

private:
    void Reset();
    // The ids of the list with the count rules (negative: non-zero ids).
    static int ListCount(const StatusPaneList &list, int most);

    bool m_initialised = false;
    int m_userCount = 0;
    int m_firstAfterUser = 1;
    int m_nextGroup = kFirstGroup;
};
