// Measuring and placing the toolbar control's buttons: button sizes, rows
// and columns with wrapping, stacking and caption lines, the layout search
// of TBXM_CALCLAYOUT, hit testing and the insert mark.
#pragma once

#include "Controls/Toolbar/ToolbarEx.h"

// The process-wide default font (made on first need) and its release.
HFONT Tbx_DefaultFont();
void Tbx_ReleaseDefaultFont();
HFONT Tbx_FontInUse(const ToolbarExState *state);
// Measures the font in use: the text height and the height of "H".
void Tbx_MeasureFont(ToolbarExState *state);
// Height of a text line under an image: the "H" height + 1.
int Tbx_TextLine(const ToolbarExState *state);

// Width of the arrow part of a drop-down button with an image of this height.
int Tbx_ArrowWidth(int imageHeight);
// The image size of a button as drawn (scaled), false when it has no image.
bool Tbx_ImageSize(ToolbarExState *state, ToolbarExButton *button, SIZE *size);
// Measures a button: 1 unchanged, 2 placement flags changed, 3 new size.
int Tbx_MeasureButton(ToolbarExState *state, HDC dc, ToolbarExButton *button);

// Lays out the first `count` buttons (TBX_LAYOUT_ flags): height << 16 | width.
LRESULT Tbx_Layout(ToolbarExState *state, int flags, int count);
void Tbx_LayoutIfDirty(ToolbarExState *state);
// TBXM_CALCLAYOUT: height << 16 | width, 0 without buttons.
LRESULT Tbx_CalcLayout(ToolbarExState *state, int length, LPARAM flags);

// The button under a point, -1 when none; with `arrow` a point on the
// arrow part of a drop-down button answers index | TBX_HIT_ARROW.
int Tbx_HitTest(const ToolbarExState *state, POINT point, bool arrow);
// TB_SETINSERTMARK: 1 when set, 0 when removed.
int Tbx_SetInsertMark(ToolbarExState *state, int index, DWORD flags);
// TB_INSERTMARKHITTEST: 1 when a button is under the point, else 0.
int Tbx_InsertMarkHitTest(const ToolbarExState *state, POINT point, TBINSERTMARK *mark);
