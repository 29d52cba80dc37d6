// Commands that another program sends the editor while a task of it (a
// dialog, a print job, a tool menu's run) holds the text: "Beenden",
// "Alles markieren", "Ausschneiden", the document's close and "Speichern",
// sent to the main window or to the view.  None may run under the task;
// once it has ended the exit is gone (an editor that ended then would
// surprise) and the others run in that order, as from the menu.
#pragma once

#include "tests/e2e/EditorProcess.h"

#include <windows.h>

#include <string>

namespace qwtest {

// The text's state before the commands: the caret on the second line with
// nothing selected, and a text of the test's own on the clipboard.  False
// when it could not be set.
bool PrepareForHeldCommands(HWND view);

// Sends the commands to `target` (the frame or the view); each must be
// answered, not waited on.
void SendHeldCommands(HWND target);

// While the task still holds the text: the editor runs, its text is the
// file at `path`, which holds `onDisk`, the caret and the clipboard are as
// PrepareForHeldCommands left them and no box of the commands is open.
void ExpectNoHeldCommandRan(const EditorProcess &editor, HWND frame, const std::string &path,
                            const std::string &onDisk);

// Once the task has ended: the editor did not end, and the commands ran in
// order on the text that was open then (`text`): "Ausschneiden" put it on
// the clipboard, the close asked whether to save the change (answered
// "Abbrechen", so the text stays), and "Speichern" wrote the empty text.
// The editor then ends.
void ExpectHeldCommandsRanAsFromTheMenu(EditorProcess &editor, HWND frame, const std::string &path,
                                        const std::string &text);

// Another program that keeps sending the editor a command, from threads of
// its own that each send the next a moment after the last was answered:
// whenever the editor looks at its queue between two commands it runs, one
// of them waits there.  So while held
// commands wait to run, each one that runs makes room for one of these and
// the bound of other programs' commands stays full, also at the moment the
// user's command comes.  Sends from its making until Stop.
class CommandStream {
public:
    CommandStream(HWND target, WPARAM command);
    ~CommandStream() { Stop(); }
    CommandStream(const CommandStream &) = delete;
    CommandStream &operator=(const CommandStream &) = delete;
    // Stops the sending and waits for the threads; how many were answered.
    long Stop();

private:
    static DWORD WINAPI Send(void *self);
    static const int kThreads = 2;
    const HWND m_target;
    const WPARAM m_command;
    HANDLE m_threads[kThreads] = {};
    volatile LONG m_stop = 0;
    volatile LONG m_answered = 0;
};

} // namespace qwtest
