// The file dialog enhancer.  At start-up the program points its own import
// slots of GetOpenFileNameA and GetSaveFileNameA (and of their UTF-16 forms)
// at Ofn_GetOpenFileName and Ofn_GetSaveFileName (Ofn_...W), which chain a
// hook into every open and save dialog:
// the file-name field becomes a combo box with a history kept in the
// registry, typing shows the current folder's matching names in a popup
// list, and a right-click on the dialog copies the current folder path.
// Callers ask for more through the OFNX_ bits of the Flags word
// (WinKit/OfnHistory.h).
#pragma once

#include <windows.h>
#include <commdlg.h>

#include "WinKit/OfnHistory.h"

constexpr int OFN_FILENAME_ID = 1152;                      // the dialog's file-name edit
constexpr int OFN_FILENAME_COMBO_ID = 1148;                // its file-name combo box, where it shows one
constexpr int OFN_READONLY_CHECK_ID = 1040;                // its read-only check box
constexpr int OFN_HIDDEN_EDIT_ID = 1152 ^ 0x5555;          // the file-name edit once hidden
constexpr int OFN_POPUP_ID = 1408;                         // command id of the completion popup
constexpr WORD OFN_POPUP_FIRST_MATCH = 10;                 // posted by the worker with its first match
constexpr int OFN_COPY_PATH_COMMAND = 18585;

// Redirects the import slots of the module (null: the program) and lets the
// drop messages through user-interface privilege isolation.  Returns 1.
int Ofn_InstallHooks(const char *moduleName);
BOOL WINAPI Ofn_GetOpenFileName(OPENFILENAMEA *ofn);
BOOL WINAPI Ofn_GetSaveFileName(OPENFILENAMEA *ofn);
// The same for the UTF-16 dialogs, whose names keep letters the code page
// lacks.  Their completion list shows and fills in every name as it is; the
// history stays in the code page and never keeps a name with a letter the
// code page lacks, nor a look-alike of one.
BOOL WINAPI Ofn_GetOpenFileNameW(OPENFILENAMEW *ofn);
BOOL WINAPI Ofn_GetSaveFileNameW(OPENFILENAMEW *ofn);
// The hook chained into every dialog; calls the caller's hook after its own work.
UINT_PTR CALLBACK Ofn_HookProc(HWND hookWindow, UINT msg, WPARAM wParam, LPARAM lParam);
// Procedure of the subclassed dialog frame.  Called directly for another
// window (the hook window's notifications) it handles the message only.
LRESULT CALLBACK Ofn_DialogWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
// The completion worker of one dialog; the argument is the dialog frame.
DWORD WINAPI Ofn_CompletionThread(void *frame);
