// Text on the clipboard and in dropped data, in both text formats: UTF-16
// (CF_UNICODETEXT) and 8-bit text in the ANSI code page (CF_TEXT).  The
// editor writes both and reads UTF-16 where it is offered.
#pragma once

#include "WinKit/Clipboard.h"

#include <windows.h>

enum ClipTextResult : int {
    CLIPTEXT_OK = 0,
    CLIPTEXT_NO_TEXT,   // the clipboard holds no text
    CLIPTEXT_BUSY,      // another program holds the clipboard open
    CLIPTEXT_BAD_DATA,  // the text format's data cannot be read
    CLIPTEXT_NO_MEMORY, // the text's copies do not fit into memory
    CLIPTEXT_REFUSED,   // the clipboard did not take the data
    CLIPTEXT_NO_ANSWER, // the clipboard's owner did not hand over its text in time
    CLIPTEXT_NO_READ,   // no thread could be started to read the clipboard
    CLIPTEXT_GIVEN_UP,  // the user ended the wait for the clipboard's owner
};

// The allocations through which text reaches the clipboard.  The program
// uses the system's own; tests put in one that fails, to see how a copy
// that cannot be made ends (the clipboard's own calls: Clip_Calls).
struct ClipTextCalls {
    void *(__cdecl *alloc)(size_t bytes); // working copies of the text
    HGLOBAL(WINAPI *globalAlloc)(UINT flags, SIZE_T bytes);
};
extern ClipTextCalls ClipText_Calls;

// Puts `units` UTF-16 units as both text formats, replacing the contents,
// `owner` (a window of this thread) owning the clipboard.  Both blocks are
// made before the clipboard is opened: a copy that cannot be made leaves
// the clipboard as it was.
ClipTextResult ClipText_Put(HWND owner, const wchar_t *text, int units);
// The UTF-16 form of `length` bytes of UTF-8 as a terminated copy (malloc)
// and its units (0 for no bytes); CLIPTEXT_NO_MEMORY when the copy cannot
// be made.
ClipTextResult ClipText_Utf16FromUtf8Alloc(const char *utf8, int length, wchar_t **text, int *units);

// A terminated UTF-16 copy (malloc) of the clipboard text and its units,
// read within the clipboard's patience (Clip_Read).
ClipTextResult ClipText_GetAlloc(wchar_t **text, int *units);
// The result of a put on the clipboard as one of clipboard text.
ClipTextResult ClipText_FromPutResult(ClipPutResult result);
// A terminated UTF-16 copy (malloc) of a global block in CF_UNICODETEXT or
// CF_TEXT, read no further than the block's size; null when unreadable.
wchar_t *ClipText_FromGlobalAlloc(HGLOBAL block, UINT format, int *units);
// The user's message for a failure (German).
const char *ClipText_ErrorText(ClipTextResult result);
