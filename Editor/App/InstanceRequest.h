// Messages that other programs send to a running editor, and the reading of
// their WM_COPYDATA payloads.  Payloads come from other processes: they are
// read only within the size the sender gave and checked before use.
#pragma once

#include <windows.h>

#include <string>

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

struct CopyDataText {
    ULONG_PTR code;   // dwData without COPYDATA_UNICODE
    std::string text; // the payload up to its first NUL, in the ANSI code page
    bool exact;       // false when a UTF-16 payload was cut or had characters
                      // the ANSI code page cannot show
};

// Reads the payload of a WM_COPYDATA record.  The text ends at the first NUL
// within cbData bytes, or after cbData bytes.  False for a malformed record:
// no record, data missing for a non-zero size, or a UTF-16 payload of an odd
// number of bytes.
bool CopyData_ReadText(const COPYDATASTRUCT *record, CopyDataText &result);
