// The drop-down arrow of the dialogs' menu buttons.
#pragma once

#include <windows.h>

// A 16 x 14 four-bit packed bitmap on the button grey, made once.
const BITMAPINFO *Dlg_DropArrowImage();
