// Keys pressed through the system's input, as a user presses them; the
// window that should get them must be the foreground window.
#pragma once

#include <windows.h>

#include <string>

namespace qwtest {

// Presses the key with the modifier held.
void PressChord(WORD modifier, WORD key);
// Presses the key with both modifiers held.
void PressChord(WORD modifier, WORD modifier2, WORD key);
void PressKey(WORD key);
// Types UTF-16 units as an input method hands them over (each unit a key
// of its own, a pair as two keys).
void TypeUnits(const std::wstring &units);
// The window with the keyboard focus in the thread of `window`.
HWND FocusOf(HWND window);
// The text of a dialog's field as UTF-16 (up to 63 units).
std::wstring FieldText(HWND dialog, int id);

} // namespace qwtest
