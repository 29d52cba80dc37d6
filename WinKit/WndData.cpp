/*
 * Thin ANSI wrappers over two per-window slots; the setters drop the previous value
 * SetWindowLongPtrA returns, so a caller that wants to chain or restore must read it first.
 */
#include "WinKit/WndData.h"

#include "WinKit/Subclass.h"

LONG_PTR Wnd_GetUserData(HWND window)
{
    return GetWindowLongPtrA(window, GWLP_USERDATA);
}

void Wnd_SetUserData(HWND window, LONG_PTR value)
{
    SetWindowLongPtrA(window, GWLP_USERDATA, value);
}

WNDPROC Wnd_GetWndProc(HWND window)
{
    return reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC));
}

void Wnd_SetWndProc(HWND window, WNDPROC proc)
{
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
}

LRESULT Wnd_SetSubclassProc(HWND window, WNDPROC proc)
{
    return Subclass_InstallEx(window, proc);
}
