// Mouse interaction of the toolbar control: hot tracking, pressed looks,
// check buttons and check groups, drop-down buttons and the command posts.
#pragma once

#include "Controls/Toolbar/ToolbarEx.h"

// The hot-tracking update at a point with mouse-button bits (1 left, 2 right).
void Tbx_HotUpdate(ToolbarExState *state, POINT point, int mouseBits);
// TBXM_REFRESHHOT and foreign timer ticks: an update at the cursor position
// with the current mouse buttons when a button is hot.
void Tbx_RefreshHot(ToolbarExState *state);
// The mouse messages; answers as the window procedure does.
LRESULT Tbx_OnMouse(ToolbarExState *state, UINT msg, WPARAM wParam, LPARAM lParam);
