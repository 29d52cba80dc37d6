// Tells a command the user gives with a key or a click from one that another
// program sends or posts: the two look alike as messages, but the user's
// come while the program handles a key or a click it took from its queue.
#pragma once

#include <windows.h>

// Notes the message the calling thread has just taken from its queue.  Every
// message loop of the framework calls it for each message it takes; the
// loops of the system (boxes, menus, the system's dialogs) are watched by
// UserCommand_WatchModalLoops.  No hook looks at every message while the
// user works in the main window: under Wine a hook on the thread's queue
// costs a trip to the system for each message (UserCommand_WatchEveryLoop).
void UserCommand_NoteTaken(const MSG &msg);

// What the thread noted last (UserCommand_NoteTaken).
struct UserCommandNote {
    UINT message;
    bool userPost;
};
// Notes that no message of the user's is being handled, and returns what
// was noted before, to be put back with UserCommand_Restore: a loop that
// neither the framework runs nor asks the message filter (the system's loop
// of a drag) may dispatch another program's posted command meanwhile.
UserCommandNote UserCommand_Forget();
void UserCommand_Restore(const UserCommandNote &note);

// Starts noting what the system's modal loops take (they ask the thread's
// message filter for each message, and nothing else does); false when the
// system refuses the filter: a command that one of them dispatches then
// counts by the key or click that opened it.
bool UserCommand_WatchModalLoops();

// Notes, while `watch` is on, every message the calling thread takes from
// its queue, whichever loop takes it (a hook on the thread's queue, which
// costs a trip to the system for each message under Wine): the main frame
// turns it on while it is disabled, when a loop that is neither the
// framework's nor one that asks the message filter (the system's loop of a
// drag within a system's dialog) may dispatch another program's posted
// command.  False when the system refused the hook or its removal.
bool UserCommand_WatchEveryLoop(bool watch);

// Whether a command (WM_COMMAND) that a window of the calling thread gets
// now is the user's: sent within the thread while it handles a key or a
// click it took from its queue (an accelerator, the pick of a context menu
// run by the click that opened it), or posted by UserCommand_Post for one.
// A command sent by another thread, or posted to the window otherwise (by
// another program, or by the system for the pick of a menu bar, which only
// its frame can tell), is not.  Keys and clicks that another program posts
// into the queue are input like the user's own: the program cannot tell
// them apart.
bool UserCommand_FromInput();

// Posts a command to `target`, a window of the calling thread, that counts
// as the user's when it arrives if the user gave it: called while the
// thread handles the user's key or click (UserCommand_FromInput), as a
// toolbar's button does.  Returns what PostMessage returns.
BOOL UserCommand_Post(HWND target, WPARAM wParam, LPARAM lParam);
