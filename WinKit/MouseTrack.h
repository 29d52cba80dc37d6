// Modal mouse loops that run while a mouse button is held: resizing a
// rectangle by its edges, dragging a splitter bar and moving a rectangle,
// each drawn as an inverted drag frame on the screen.
//
// Each loop holds the mouse capture and locks the desktop against updates
// while it runs.  Escape, the right button or a quit message cancel; the
// left button's release (or a lost capture) accepts.  Nothing starts while
// another window has the mouse captured.
#pragma once

#include <windows.h>

#include <cstdint>

// Default for the optional arguments of Track_SplitterDrag.
constexpr int TRACK_DEFAULT = 12345;

// Splitter modes.
constexpr int TRACK_SPLIT_HORIZONTAL_BAR = 0;  // moves vertically
constexpr int TRACK_SPLIT_VERTICAL_BAR = 1;    // moves horizontally
constexpr int TRACK_SPLIT_CROSS = 2;           // both, positions packed x low, y high

// The rectangle and the start point are in screen coordinates; the edges
// grabbed are those near the start point (see Rect_HitTestEdges), a
// negative minimum width or height keeps the left and right or top and
// bottom edges fixed.  1 and the new rectangle when accepted, else 0.
int Track_ResizeRect(HWND window, RECT *rect, int startX, int startY, int minWidth, int minHeight);

// The bounds and positions are in the window's client coordinates; the
// start position is counted from the bounds' start.  Returns the distance
// moved (mode 2: x in the low, y in the high 16 bits), 0 when cancelled.
int Track_SplitterDrag(HWND window, int mode, const RECT *bounds, int start, int gripX, int gripY, int barSize,
                       int innerSize, int centreOffset);

// The offset the user moved the rectangle by: x in the low and y in the
// high 32 bits; 0 when cancelled.
int64_t Track_MoveRect(HWND window, const RECT *rect, int startX, int startY);
