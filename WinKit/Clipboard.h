// The clipboard: putting data on it and reading 8-bit text (CF_TEXT).
// Another program may use the clipboard at the same moment: it may hold it
// open, or empty it between this program's emptying and setting.  A put is
// therefore tried again whole (open, empty, set, close), and an open for
// reading too, for a short while before it counts as failed.
#pragma once

#include <windows.h>

// The calls through which data reaches the clipboard, and how long a put
// or an open is tried.  The program uses the system's own; tests put in
// ones that fail, and a shorter patience.
struct ClipCalls {
    BOOL(WINAPI *openClipboard)(HWND owner);
    BOOL(WINAPI *emptyClipboard)();
    HANDLE(WINAPI *setClipboardData)(UINT format, HANDLE data);
    DWORD patienceMs; // tries go on until this long after the first
};
extern ClipCalls Clip_Calls;

enum ClipPutResult : int {
    CLIPPUT_OK = 0,
    CLIPPUT_BUSY,    // another program held the clipboard open all along
    CLIPPUT_REFUSED, // the clipboard opened but did not take the data
};

// Opens the clipboard for reading; false when another program held it open
// all along.  Close it with CloseClipboard.
bool Clip_Open(HWND owner);

// Whether the program that owns the clipboard answers (true without an
// owner, and when a window of this thread owns it).  A program may put its
// data on the clipboard only when a reader asks for it, and the reader
// waits for that without a limit: one that no longer answers would hold
// the reader until it ends.  Asked before data is read, with a message
// that waits no longer than the clipboard's patience.
bool Clip_OwnerAnswers();

// Replaces the clipboard's contents with `count` blocks in their formats,
// `owner` (a window of this thread) owning the clipboard afterwards.  The
// first block decides: the put succeeds once the clipboard took it; the
// others go beside it where the clipboard takes them.  Every block the
// clipboard took is set to null in `blocks`; the caller frees the others.
ClipPutResult Clip_PutBlocks(HWND owner, const UINT *formats, HANDLE *blocks, int count);

// A heap copy of the clipboard text (free with HeapFree on the process
// heap) and its length; null and 0 when there is no text, it is empty, the
// clipboard cannot be opened or its owner does not answer.
char *Clip_GetText(int *length);
// Copies the clipboard text into `buffer`, cut to size - 1 bytes and
// terminated; returns the length copied (0 for size <= 0 or no text).
int Clip_GetTextInto(char *buffer, int size);
// Replaces the clipboard's contents with a copy of `text` (length -1: up to
// the NUL), `owner` owning the clipboard.  Returns the length, or 0 for
// empty text or when the clipboard cannot be opened or refuses the data.
int Clip_SetText(HWND owner, const char *text, int length);
