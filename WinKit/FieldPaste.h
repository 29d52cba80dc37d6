// The paste of edit fields (dialog fields, the edits of combo boxes,
// in-place editors) within a bounded time.  An edit control's own paste
// asks the clipboard for its text on the field's thread, and the system
// waits for the clipboard's owner to hand that text over without a limit:
// an owner that answers but never hands it over stops the thread, and with
// it every window of the program, until that owner ends.  A field given
// the bounded paste reads the clipboard as the text view's paste does
// (Clip_Read): whatever the owner does, the paste ends, and a read that
// failed says so in the same box (Clip_ShowFailure) and pastes nothing.
#pragma once

#include <windows.h>

// Gives the edit control the bounded paste for WM_PASTE, which the edit's
// own context menu sends too, for Ctrl+V and for Shift+Insert; it keeps
// it until it is destroyed.  Subclass procedures installed later see
// those keys and WM_PASTE first, as before.  False when the window could
// not be subclassed.
bool FieldPaste_Attach(HWND edit);

// Gives every edit control ("Edit") made on the calling thread from now
// on the bounded paste, as it is made: the fields of every dialog the
// thread runs, the system's too, the edits of combo boxes and in-place
// editors.  True when the thread watches (also when it already did).
bool FieldPaste_Watch();
// Ends the calling thread's watch; fields given the paste keep it.
void FieldPaste_EndWatch();

// The bounded paste itself: the clipboard's text replaces the field's
// selection as one step its undo takes back; a single-line field takes the
// text up to its first line end, as an edit control's own paste does.
// Nothing for a read-only field or a clipboard without text.
void FieldPaste_Paste(HWND edit);
