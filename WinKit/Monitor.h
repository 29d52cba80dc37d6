// A process-wide cache of the monitors' rectangles (screen coordinates) and
// placement of windows and rectangles on them.  With one monitor the single
// entry is the primary screen; a monitor that could not be read holds -1 in
// all four fields.
#pragma once

#include <windows.h>

constexpr int MONITOR_CACHE_SIZE = 16;

// Fills the cache; does nothing when it is filled and `force` is 0.
void Monitor_Refresh(int force);
int Monitor_GetCount();
// The cached rectangle, or null past the count.
const RECT *Monitor_GetRect(int index);
// Index of the first monitor containing the point, -1 when none.
int Monitor_FromPoint(int x, int y);
// Monitor of a new window's centre (a size that is not positive counts as 0).
int Monitor_FromCreateStruct(const CREATESTRUCTA *create);
int Monitor_FromRect(const RECT *rect);
// Monitor of the window rectangle's centre, -1 when it cannot be read.
int Monitor_FromWindow(HWND window);
// 1 when the rectangle shows at least `margin` pixels on the monitor (an
// index past the count means the primary screen).
int Monitor_IsRectVisible(int index, int x, int y, int width, int height, int margin);

// Placement modes.
constexpr int MONITOR_MOVE_KEEP_OFFSET = 0;  // moved by the difference of the monitors' corners
constexpr int MONITOR_MOVE_CENTRE = 1;       // centred on the monitor

// Only with more than one monitor and a valid index; 1 when moved.
int Monitor_MoveWindowTo(HWND window, int index, int mode);
int Monitor_MoveRect(RECT *rect, int index, int mode);
int Monitor_MovePlacement(CREATESTRUCTA *create, int index, int mode);

// The arithmetic of the two modes on given monitor rectangles.
void Monitor_CentreRectOn(RECT *rect, const RECT &monitor);
void Monitor_OffsetRectBetween(RECT *rect, const RECT &from, const RECT &to);
