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

} // namespace qwtest
