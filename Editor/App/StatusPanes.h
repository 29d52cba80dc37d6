// The status bar's pane groups: the bookkeeping behind WM_STATUS_PANES
// (its requests: Editor/Messages/StatusPaneRequests.h).
// Pane 0 is the message pane; after it come up to eight user panes (group
// 1, set by code 0), then groups inserted by code 3, and last the caps-lock
// and num-lock indicators.  The model rearranges a plain list of panes;
// the frame applies the list to its status bar.
#pragma once

#include "Editor/Messages/StatusPaneRequests.h"

#include <windows.h>

#include <vector>

// Draws a coloured pane: wParam the status bar, lParam its DRAWITEMSTRUCT.
const UINT WM_DRAW_STATUS_PANE = 0x523;
// Answered by the frame with MENUICON_QUERY_ANSWER: colours may be used.
const UINT WM_MENUICON_QUERY = 0x5E97;
const LRESULT MENUICON_QUERY_ANSWER = 0x12345678;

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
    // The panes besides the user panes: the message pane, the groups and
    // the two indicators.
    static constexpr int kMaxOtherPanes = kMaxPanes - kMaxUserPanes;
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
