// Tells a command the user gives with a key or a click from one that another
// program sends or posts: the two look alike as messages, but the user's
// come while the program handles a key or a click it took from its queue.
#pragma once

#include <windows.h>

// Starts noting the last message the calling thread takes from its queue,
// in every loop (the program's, a dialog's, a box's, a menu's); false when
// the system refuses the watch, and every command then counts as another
// program's.
bool UserCommand_WatchQueue();

// Whether a command (WM_COMMAND) that a window of the watching thread gets
// now is the user's: sent within the thread while it handles a key or a
// click it took from its queue (an accelerator, a toolbar button, the pick
// of a context menu run by the click that opened it).  A command sent by
// another thread, or posted to the window (by another program, or by the
// system for the pick of a menu bar, which only its frame can tell), is not.
// Keys and clicks that another program posts into the queue are input like
// the user's own: the program cannot tell them apart.
bool UserCommand_FromInput();
