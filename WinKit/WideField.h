// Dialog fields that keep every character typed or set into them.  The
// program's dialogs come from the 8-bit dialog manager: their edit controls
// keep 8-bit text, and its message loops hand each typed character over in
// the code page, turning one the code page lacks into a look-alike or '?'.
// A wide field is a Unicode control in the same place, and the characters
// typed into it are taken from the queue in their UTF-16 form.
#pragma once

#include <windows.h>

#include <string>

// Makes the edit control, the combo box or the list box `id` of the dialog
// a wide field: a Unicode control made anew with the old one's place (a
// combo box's dropped size), styles, font, text and place in the tab
// order (list items are not taken over: they are added afterwards, in
// UTF-16).  Called while the dialog starts, before anything subclasses the
// control; a Unicode control is left as it is.  False when the control is
// missing or could not be made (the old one then stays).
bool WideField_Make(HWND dialog, int id);

// The field's text in UTF-16 (of any control; a wide field keeps every
// character).
std::wstring WideField_GetText(HWND dialog, int id);
// Sets the field's text; false when the control is missing or refused it.
bool WideField_SetText(HWND dialog, int id, const std::wstring &text);
// The same in UTF-8.
std::string WideField_GetUtf8(HWND dialog, int id);
bool WideField_SetUtf8(HWND dialog, int id, const std::string &utf8);
