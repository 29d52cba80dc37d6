// Split bars between panes, small grippers with an arrow for folding bars,
// and the hit test that tells on which edge or corner of a rectangle a
// point lies.
#pragma once

#include <windows.h>

// Edge codes of Rect_HitTestEdges; corners combine two of them.
constexpr int EDGE_LEFT = 1;
constexpr int EDGE_RIGHT = 2;
constexpr int EDGE_TOP = 4;
constexpr int EDGE_BOTTOM = 8;

// Packed gripper position: the low 16 bits (signed) are the start along the
// bar; GRIPPER_CENTRED and GRIPPER_AT_END align it on the bar's length
// instead; GRIPPER_FLIP turns the arrow the other way.
constexpr DWORD GRIPPER_CENTRED = 0x10000;
constexpr DWORD GRIPPER_AT_END = 0x20000;
constexpr DWORD GRIPPER_FLIP = 0xC0000;

// The 7-pixel bar (3-D light, white, three rows of button face, shadow,
// black) across `length` pixels from 0 or from `start`; horizontal bars run
// along x.  Both return the bar's thickness, 7.
int Bar_DrawSplitBar(HDC dc, int position, int length, BOOL horizontal);
int Bar_DrawSplitBarAt(int start, HDC dc, int position, int length, BOOL horizontal);

// A 5 x 19 gripper at column x (Horz: 19 x 5 at row y) on a bar of the
// given length; the arrow points left (up), or right (down) when flipped.
void Bar_DrawGripper(HDC dc, int x, int length, DWORD packedPosition);
void Bar_DrawGripperHorz(HDC dc, int y, int length, DWORD packedPosition);
// 1 when the point lies on the gripper's 7 x 19 box, else 0.
int Bar_HitTestGripper(int x, int length, DWORD packedPosition, int pointX, int pointY);
// The start of a gripper along its bar.
int Bar_GripperStart(int length, DWORD packedPosition);

// The edge code of a point: corners take 20 pixels (half the side when it
// is shorter than 40).  A band above 0 asks the point to lie within `band`
// pixels inside the edge, below 0 within |band| pixels on either side, 0
// anywhere.  Excluded codes are taken out; the cursor receives the sizing
// cursor of the code, or null.
int Rect_HitTestEdges(const RECT *rect, int pointX, int pointY, int band, int excluded, HCURSOR *cursor);
