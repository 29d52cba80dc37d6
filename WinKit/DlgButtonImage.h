// Pictures on the buttons of a dialog, addressed by control id.
#pragma once

#include <windows.h>

// Gives button `id` of `dialog` the image (a bitmap resource id of the
// program below 0x10000, or a packed bitmap) as ThemeButton_SetImage does and
// returns its result; 0 when the dialog has no such control.
int Dlg_SetButtonImage(HWND dialog, int id, const void *image);
// Removes and deletes the bitmap that button `id` shows, as
// ThemeButton_ClearImage does; 0 when there is no such control or no bitmap.
int Dlg_ReleaseButtonImage(HWND dialog, int id);
