// The messages that other programs send to a running editor, and that its
// own parts send each other through the main frame: their codes and what
// their parameters hold.  The reading of the WM_COPYDATA payloads is the
// application's (Editor/App/InstanceRequest.h).
#pragma once

#include <windows.h>

// Message to the main frame, which hands it on unchanged to the active view
// and returns the view's answer.
const UINT WM_VIEW_REQUEST = 0x27F3;

// Message to the main frame: wParam a code, lParam its argument.
const UINT WM_EDITOR_REQUEST = 0x27F5;
// Codes of WM_EDITOR_REQUEST.
const WPARAM EDITOR_REQUEST_EXIT = 0;         // ends the editor as the menu's exit does
const WPARAM EDITOR_REQUEST_SEND_PATH = 2;    // sends the current path to the window in lParam
const WPARAM EDITOR_REQUEST_STRING_ADDRESS = 4; // address of the stored string; 0 to a sender
                                                // on another thread

// dwData codes of WM_COPYDATA.
const ULONG_PTR COPYDATA_OPEN_FILE = 0x27F50001;
const ULONG_PTR COPYDATA_SET_STRING = 0x27F50002;
const ULONG_PTR COPYDATA_IS_CURRENT_FILE = 0x27F50003;
const ULONG_PTR COPYDATA_LOOKUP = 0x27F50005; // sent by the editor to its caller
// Added to a code: the payload is UTF-16 text.
const ULONG_PTR COPYDATA_UNICODE = 0x8000;

// A UTF-16 payload is converted into at most this many bytes of ANSI text
// with the terminator.
const int COPYDATA_TEXT_MAX = 260;

// Frees an owner-drawn item's record: wParam the item position, lParam the
// menu.  Taken only from the frame's own thread (SendOwnMessage).
const UINT WM_MENUITEM_RELEASE = 0x5E96;
