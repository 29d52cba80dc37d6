// Messages whose lParam points into this process (a block, a text, a menu
// with records behind its items).  Any program on the desktop can send or
// post such a message with any value, and a pointer cannot be checked once
// it arrives: the window acts on it only while this thread itself is
// sending that very message through SendOwnMessage.
#pragma once

#include <windows.h>

// Sends the message, marked as handed over by this thread.
LRESULT SendOwnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// True when the message being handled was sent by another thread or
// process.  The owner-draw and menu messages the system sends a window come
// from the window's own thread; sent from elsewhere, the records their
// item data names are the sender's choice.
bool IsSentByOtherThread();

// True while this thread is sending the message with these parameters
// through SendOwnMessage, that is, when the message being handled came from
// this thread's own code; false for messages from other threads and
// processes and for posted ones.
bool IsOwnMessage(UINT message, WPARAM wParam, LPARAM lParam);
