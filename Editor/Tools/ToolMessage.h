// The message box through which the tool runner asks and reports; tests
// put their own answer in its place.
#pragma once

#include <windows.h>

using ToolMessageBoxProc = int(WINAPI *)(HWND owner, const char *text, const char *caption, UINT type);
extern ToolMessageBoxProc ToolMessageBox;
