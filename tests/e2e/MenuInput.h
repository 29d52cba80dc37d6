// Popup menus of the running editor as a user works them: a right click on
// a cell of the view, and an item chosen with the arrow keys.
#pragma once

#include <windows.h>

namespace qwtest {

class EditorProcess;

// Presses and lets go the right mouse button over the view's cell.
void RightClickCell(HWND view, int column, int line);
// The editor's visible popup menu while its menu loop runs, waited for
// (bounded); null when none opened.
HWND WaitForPopupMenu(const EditorProcess &editor);
// Ends the menu loop of the owner window's thread, as a click elsewhere
// does; false when the thread is still in it after the wait.
bool CloseMenus(HWND owner);
// Chooses the item of the editor's popup menu (counted from 0, separators
// not counted) with the keyboard, as a user steps down to it and presses
// Enter; false when no menu opened or its loop did not end.
bool ChooseMenuItem(const EditorProcess &editor, int item);

} // namespace qwtest
