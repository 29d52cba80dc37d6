// Drawing of the toolbar control: the six-look render cache of each button
// (each look drawn when it is first shown) with the built-in nine-grid
// frame images, painting the bar from the caches, the insert mark and the
// labels.
#pragma once

#include "Controls/Toolbar/ToolbarEx.h"

// Pixel size of the built-in frame images.
constexpr int TBX_FRAME_HEIGHT = 24;
enum TbxFrameKind {
    TBX_FRAME_WHOLE,  // 7 wide, a whole button
    TBX_FRAME_MAIN,   // 6 wide, the main part of a drop-down button (open on the right)
    TBX_FRAME_ARROW,  // 5 wide, its arrow part (open on the left)
};

// Readies a button's cache for its looks (makes or resizes it, the face
// colour all over); a look is drawn into it when it is first shown.
void Tbx_RenderButton(ToolbarExState *state, ToolbarExButton *button);
// Draws a built-in frame image stretched as a nine-part grid over a
// rectangle of a 32-bit bitmap; tint CLR_INVALID means none.
void Tbx_DrawFrameImage(BITMAPINFO *target, void *bits, const RECT &rect, TbxFrameKind kind, bool pressed,
                        COLORREF tint);
// Frees the built-in frame images (at the last window's end).
void Tbx_FreeFrameImages();
// WM_PAINT: into `given` when not null, else between BeginPaint and EndPaint.
void Tbx_Paint(ToolbarExState *state, HDC given);
