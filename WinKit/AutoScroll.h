// Middle-button panning of a scrolling window: while the mouse is away from
// the start point the window is scrolled in its direction at a speed that
// grows with the distance, by a worker that posts scroll messages; a
// direction cursor and a mark at the start point show the panning.
#pragma once

#include <windows.h>

class CWnd;

// Panning modes.
constexpr int AUTOSCROLL_HORIZONTAL = 1;
constexpr int AUTOSCROLL_VERTICAL = 2;
constexpr int AUTOSCROLL_BOTH = 3;

// Direction codes 3 * h + v, h and v 0 (none), 1 (right, down) or 2 (left, up).
enum AutoScrollDirection {
    AUTOSCROLL_NONE,
    AUTOSCROLL_DOWN,
    AUTOSCROLL_UP,
    AUTOSCROLL_RIGHT,
    AUTOSCROLL_RIGHT_DOWN,
    AUTOSCROLL_RIGHT_UP,
    AUTOSCROLL_LEFT,
    AUTOSCROLL_LEFT_DOWN,
    AUTOSCROLL_LEFT_UP,
};

// Control id of the mark shown at the start point.
constexpr int AUTOSCROLL_MARK_ID = 0xFFFF;

// The direction of a mouse offset from the start point (screen pixels) in
// a mode: none within 20 pixels; only the mode's axes count.
int AutoScroll_GetDirection(int dx, int dy, int mode);
// Scroll units per step: a sixteenth of the distance along each of the
// mode's axes, added up.
int AutoScroll_GetSpeed(int dx, int dy, int mode);

// Pans the view from the point (client coordinates) until a button press,
// Escape, WM_QUIT or the loss of focus or capture ends it; the release of
// the middle button that started it does not, so one click pans until the
// next.  Returns after the worker has stopped.  The view's positions are
// read from its scroll bar controls (CWnd::GetScrollBarCtrl) or its own
// bars.  0 for a mode outside 1 to 3 or a view without a window.
int AutoScroll_Run(CWnd *view, int x, int y, int mode);
// The worker: every 200 ms posts WM_HSCROLL and WM_VSCROLL (SB_THUMBTRACK,
// no control) with the view's position moved by the current direction and
// speed.
UINT AutoScroll_ThreadProc(LPVOID parameter);
// The whole position that the 16-bit position of a panning's scroll
// message stands for: the value with those low 16 bits nearest to `reference`,
// the receiver's current position.
int AutoScroll_FullPosition(UINT position16, int reference);
