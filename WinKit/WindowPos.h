// Window positions relative to parents and dialogs, the window under a
// point, bringing a window to the front, and a console for diagnostics.
#pragma once

#include <windows.h>

class CWnd;

// Top-left corner of the window in screen coordinates: x in the low and y
// in the high 32 bits.
ULONGLONG WndPos_GetScreenOrigin(const CWnd *window);
inline int WndPos_X(ULONGLONG packed) { return static_cast<int>(static_cast<DWORD>(packed)); }
inline int WndPos_Y(ULONGLONG packed) { return static_cast<int>(static_cast<DWORD>(packed >> 32)); }

// The window rectangle in the parent's client coordinates; 0 without a
// parent (the rectangle then holds screen coordinates).
int WndPos_GetRectInParent(HWND window, RECT *rect);
// A control's window rectangle in the dialog's client coordinates; 0 for a
// missing dialog or control.
int WndPos_GetItemRect(const CWnd *dialog, int id, RECT *rect);
// Moves control `id` onto control `referenceId`'s rectangle; 0 when either is missing.
int WndPos_MoveItemOver(const CWnd *dialog, int id, int referenceId);
// Moves to (x, y) in the parent's coordinates, or by (x, y) when `relative`.
BOOL WndPos_Move(HWND window, int x, int y, BOOL relative);
// Sets the size, or grows it by (width, height) when `relative`.
BOOL WndPos_Resize(HWND window, int width, int height, BOOL relative);

// The deepest window under a screen point, starting at `parent` (among the
// top-level windows for null; then null when none contains the point).
HWND Wnd_ChildFromPoint(POINT point, HWND parent, BOOL visibleOnly);
// The class library's object of that window, or null.
CWnd *Wnd_ChildObjectFromPoint(POINT point, CWnd *parent, BOOL visibleOnly);
// Brings the window to the front, maximised when zoomed, else restored.
void Wnd_BringToForeground(HWND window);
// Once per process: allocates a console and binds standard output to it.
// FALSE when no console could be allocated.
BOOL Console_Open();
