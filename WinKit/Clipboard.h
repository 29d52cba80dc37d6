// The clipboard: putting data on it, reading it within a bounded time and
// reading 8-bit text (CF_TEXT).
// Another program may use the clipboard at the same moment: it may hold it
// open, or empty it between this program's emptying and setting.  A put is
// therefore tried again whole (open, empty, set, close), and an open for
// reading too, for a short while before it counts as failed.
#pragma once

#include <windows.h>

#include <memory>

// The points of a read handed to the reading thread (Clip_Read) at which
// ClipCalls::readPoint is called, on the thread named.
enum ClipReadPoint : int {
    CLIPPOINT_OPENED,    // reading thread: the clipboard is open, the read not begun
    CLIPPOINT_GIVING_UP, // waiting thread: the wait was ended and the read is about to be left
};

// The calls through which data reaches the clipboard, and how long a put
// or an open is tried.  The program uses the system's own; tests put in
// ones that fail, and a shorter patience.
struct ClipCalls {
    BOOL(WINAPI *openClipboard)(HWND owner);
    BOOL(WINAPI *emptyClipboard)();
    HANDLE(WINAPI *setClipboardData)(UINT format, HANDLE data);
    DWORD patienceMs; // tries go on until this long after the first
    // Null in the program; tests that hold one of a read's two threads at
    // a point, to order the two, put in a call.
    void (*readPoint)(ClipReadPoint point);
};
extern ClipCalls Clip_Calls;

enum ClipPutResult : int {
    CLIPPUT_OK = 0,
    CLIPPUT_BUSY,    // another program held the clipboard open all along
    CLIPPUT_REFUSED, // the clipboard opened but did not take the data
    CLIPPUT_NO_MEMORY, // the data's block could not be made (by the caller)
};

enum ClipReadResult : int {
    CLIPREAD_OK = 0,
    CLIPREAD_BUSY,      // another program held the clipboard open all along
    CLIPREAD_NO_ANSWER, // the owner did not hand over its data in time
    CLIPREAD_NO_THREAD, // the reading thread could not be started
    CLIPREAD_GIVEN_UP,  // the user ended the wait for the owner: nothing read, nothing to say
};

// What a read takes from the clipboard (Clip_Read), and where it keeps it.
class ClipReader {
public:
    virtual ~ClipReader() = default;
    // Both run on the reading thread while the clipboard is open there.
    // Fetch asks the clipboard for the block to read, which its owner may
    // still have to hand over; null when there is none.
    virtual HANDLE Fetch() = 0;
    // Take copies what Fetch handed back (never null); the block is there,
    // so this waits for no program, however large it is.
    virtual void Take(HANDLE data) = 0;
};

// Reads the clipboard through `reader`: it opens the clipboard, calls Fetch
// and Take and closes it.  When the clipboard has no owner or a window of
// the calling thread owns it, nobody else has to hand the data over, and
// the read runs on the calling thread when the first try to open succeeds.
// Otherwise it runs on the reading thread (one for the process, started by
// the first such read), which tries to open as a put does.  The calling
// thread waits, answering what other threads and programs send (the owner
// may be one of its windows) and taking nothing else from its queue.  A
// program may put data on the clipboard that it hands over only when a
// reader asks for it, and the reader waits for it without a limit.  No
// count of the owner's processor time or memory tells a slow owner (one
// that renders a large text, the system's own keeper of another desktop
// program's text while it receives it, a copy of hundreds of megabytes on
// a busy machine) from one that never hands it over: once the read has
// waited the clipboard's patience and five seconds more (the system's own
// query of the owner), the waiting window (CClipWaitWindow) says so, and
// the read goes on until it ends, which closes that window and gives its
// data, or until the user ends it there: CLIPREAD_GIVEN_UP.  Where no
// window can be shown the read is given up at that bound instead:
// CLIPREAD_NO_ANSWER (CLIPREAD_BUSY while the open was only refused).
// A read given up is left to the reading thread, which neither begins a
// fetch nor a copy after that and hands nothing to anybody.  The caller's
// `reader` is then empty when the reading thread had begun its fetch or
// copy: that thread deletes it once the owner answered or ended, or the
// copy ended.  Until that read has ended the clipboard stays open on the
// reading thread, and a new read gives CLIPREAD_NO_ANSWER (or BUSY) at
// once; a read asked for while another one waits (by what is sent
// meanwhile) gives CLIPREAD_BUSY at once.
ClipReadResult Clip_Read(std::unique_ptr<ClipReader> &reader);

// Replaces the clipboard's contents with `count` blocks in their formats,
// `owner` (a window of this thread) owning the clipboard afterwards.  The
// first block decides: the put succeeds once the clipboard took it; the
// others go beside it where the clipboard takes them.  Every block the
// clipboard took is set to null in `blocks`; the caller frees the others.
ClipPutResult Clip_PutBlocks(HWND owner, const UINT *formats, HANDLE *blocks, int count);

// Whether the clipboard holds text (either form), for enable states: it
// never waits.  Asking the system may wait for the clipboard's owner (under
// Wine up to 5 s for one that looks at no message), so the answer comes
// from a thread of its own once the clipboard changed; until that thread
// has it, the answer is true (the paste itself finds out), and the thread
// then posts the asking thread an empty message.
bool Clip_HasText();

// A heap copy of the clipboard text (free with HeapFree on the process
// heap) and its length; null and 0 when there is no text, it is empty, or
// the read failed (Clip_Read).
char *Clip_GetText(int *length);
// Copies the clipboard text into `buffer`, cut to size - 1 bytes and
// terminated; returns the length copied (0 for size <= 0 or no text).
int Clip_GetTextInto(char *buffer, int size);
// Replaces the clipboard's contents by `size` bytes and a terminator in the
// one format, `owner` owning the clipboard: CLIPPUT_OK, or why not (a
// format of 0 counts as refused).
ClipPutResult Clip_PutBytes(HWND owner, UINT format, const char *data, size_t size);
// Replaces the clipboard's contents by a copy of `text` as CF_TEXT: `length`
// bytes, or up to the NUL for a negative length.  A hidden window of the
// calling thread owns the clipboard afterwards.  Returns the length put;
// 0 for empty text (the clipboard is left as it is) and for every put that
// failed (Clip_PutBytes): another program held the clipboard all along, no
// memory for the copy, or a clipboard that refused the text once it had
// been emptied, which is a failure too, not a success with the length.
// `why`, when given, receives the put's result (CLIPPUT_OK for empty text)
// for the caller's report (Clip_ReportPut).
int Clip_SetText(const char *text, int length, ClipPutResult *why = nullptr);

// The user's message for a put that failed (German).
const char *Clip_PutFailureText(ClipPutResult result);
// The user's message for a paste whose read failed (German): nothing was
// pasted; empty for CLIPREAD_GIVEN_UP, which the user chose.
const char *Clip_ReadFailureText(ClipReadResult result);
// Shows a failure of the clipboard in a box ("Fehler") owned by `owner`'s
// window, once the keys the user typed while the clipboard was waited for
// have reached their windows: they neither answer the box nor get lost.
// The box comes when nothing but timers waits in the thread's queue.
void Clip_ShowFailure(HWND owner, const char *text);
// Shows the failure of a put (Clip_ShowFailure); nothing for CLIPPUT_OK.
void Clip_ReportPut(HWND owner, ClipPutResult result);
