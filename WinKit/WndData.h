// A window's user data and window procedure, read and replaced through one
// set of calls, and the installation of a subclass procedure of the
// toolkit's family.
#pragma once

#include <windows.h>

// The window's GWLP_USERDATA value (0 for a window that does not exist).
LONG_PTR Wnd_GetUserData(HWND window);
// Sets the window's GWLP_USERDATA value.
void Wnd_SetUserData(HWND window, LONG_PTR value);

// The window's current window procedure; pass it on with CallWindowProcA.
WNDPROC Wnd_GetWndProc(HWND window);
// Makes `proc` the window's window procedure.
void Wnd_SetWndProc(HWND window, WNDPROC proc);

// Installs a procedure of the subclass family by the install protocol and
// returns its answer (1 for every member, 0 for a null procedure).
LRESULT Wnd_SetSubclassProc(HWND window, WNDPROC proc);
