// The reading of the WM_COPYDATA payloads that other programs send to a
// running editor (their codes: Editor/Messages/RequestCodes.h).  Payloads
// come from other processes: they are read only within the size the sender
// gave and checked before use.
#pragma once

#include "Editor/Messages/RequestCodes.h"

#include <windows.h>

#include <string>

struct CopyDataText {
    ULONG_PTR code;   // dwData without COPYDATA_UNICODE
    std::string text; // the payload up to its first NUL, in the ANSI code page
    bool exact;       // false when a UTF-16 payload was cut or had characters
                      // the ANSI code page cannot show
    bool outsideCodePage; // a UTF-16 payload had characters the ANSI code
                          // page cannot show, each a '?' in text
};

// The largest payload of a request that names a file (open, is-current):
// the longest path the file calls take, 32,767 UTF-16 units, with its
// terminator.
const DWORD COPYDATA_PATH_MAX_BYTES = 32768 * sizeof(wchar_t);

// Whether the editor serves a WM_COPYDATA record at all: one of a code it
// knows, no larger than that code carries (a path for the open and
// is-current requests; the stored string may be any text).  Asked first,
// before anything else is done for the message: Wine puts the payload on
// the receiving thread's stack, so a payload far larger than a path may
// leave too little of it for a message box or a file call.
bool CopyData_IsServed(const COPYDATASTRUCT *record);

// Reads the payload of a WM_COPYDATA record.  The text ends at the first NUL
// within cbData bytes, or after cbData bytes.  False for a malformed record:
// no record, data missing for a non-zero size, or a UTF-16 payload of an odd
// number of bytes.
bool CopyData_ReadText(const COPYDATASTRUCT *record, CopyDataText &result);
