// Subclass procedures for EDIT and COMBOBOX controls of dialogs.
//
// Every procedure of the family is installed by calling it directly with
// WM_SUBCLASS_INSTALL and removed with WM_SUBCLASS_REMOVE; the procedure it
// replaced lives in the window property named by the global atom "CeData".
// Messages a procedure does not handle go on to that previous procedure.
#pragma once

#include <windows.h>
#include <commctrl.h>

enum : UINT {
    WM_SUBCLASS_INSTALL = 27133,  // 0x69FD, lParam: 0 or the previous procedure to keep
    WM_SUBCLASS_REMOVE = 27132,   // 0x69FC, lParam non-zero: leave the window procedure
    WM_PARTNER_SETTEXT = 14762,   // 0x39AA, WM_SETTEXT that bypasses the mirroring
    WM_PARTNER_GETTEXT = 14763,   // 0x39AB, WM_GETTEXT that bypasses the mirroring
};

// The partner of a control is its sibling with the control id xor this value.
constexpr int PARTNER_ID_XOR = 0x5555;
// Written by a dialog into NMKEY.hdr.idFrom to say that it handled the key.
constexpr UINT_PTR SUBCLASS_KEY_HANDLED = 0x12345678;
// WM_COMMAND notification code announcing a dropped file.
constexpr WORD SCN_FILEDROPPED = 0x0703;

// The atom of the "CeData" property; 0 until the first install.
extern ATOM CeData;

// Reads the standard procedures of "EDIT" and "COMBOBOX" and creates the atom.
void Subclass_Init();
// Installs `proc` on `hwnd` by the protocol; returns 1.
int Subclass_Install(HWND hwnd, WNDPROC proc);
// Installs `proc` and returns its answer to WM_SUBCLASS_INSTALL; 0 for a null proc.
LRESULT Subclass_InstallEx(HWND hwnd, WNDPROC proc);
// Older form without the property: keeps the current procedure in the
// window's user data.  Returns 0 for a null proc, else 1.
int Subclass_InstallByUserData(HWND hwnd, WNDPROC proc);
// Offers a key to the control's parent as WM_NOTIFY.  Fills hwndFrom and
// idFrom; returns 1 when the parent wrote SUBCLASS_KEY_HANDLED into idFrom,
// else the parent's answer.
LRESULT Subclass_NotifyKey(HWND control, NMKEY *key);

LRESULT CALLBACK Subclass_ComboEditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK Subclass_ComboProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK Subclass_KeysComboEditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK Subclass_KeysComboProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK Subclass_PartnerComboEditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK Subclass_PartnerComboProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK Subclass_PartnerHiddenEditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK Subclass_DropComboEditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK Subclass_DropComboProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK Subclass_DropEditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK Subclass_EditKeysProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK Subclass_ReadOnlyEditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK Subclass_EnabledLookProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK Subclass_DisabledReadOnlyEditProc(HWND, UINT, WPARAM, LPARAM);
