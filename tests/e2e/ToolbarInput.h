// The running editor's toolbar as a user reaches it: finding it and
// clicking one of its buttons with the mouse.
#pragma once

#include <windows.h>

#include <vector>

namespace qwtest {

// The frame's toolbar control, or null.
HWND ToolbarOf(HWND frame);
// A button's rectangle, asked of the editor's control through memory in the
// editor's process.
bool RemoteItemRect(HANDLE process, HWND toolbar, int index, RECT *rect);
bool ToolbarButtonEnabled(HWND toolbar, UINT command);
bool ToolbarButtonChecked(HWND toolbar, UINT command);
// The rectangle of the command's button in the bar's client area; empty
// when the bar has no such button.
RECT ToolbarButtonRect(HANDLE process, HWND toolbar, UINT command);
// The pixels of the command's button as the screen shows it (0xRRGGBB,
// rows from the top); empty when they cannot be read.
std::vector<DWORD> ToolbarButtonPixels(HANDLE process, HWND toolbar, UINT command);
// Clicks the button of the command: the cursor moves onto it and the bar
// gets the mouse messages. False when the bar has no such button.
bool ClickToolbarButton(HANDLE process, HWND toolbar, UINT command);

} // namespace qwtest
