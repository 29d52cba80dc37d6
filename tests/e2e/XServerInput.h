// Keys pressed on the X server's keyboard and clicks of its pointer (its
// XTest extension), as a user types and clicks under Wine.  Keys go to the
// X window that has the X input focus, which the system's input (SendInput)
// passes by; a click goes to the X window under the pointer, the window the
// display shows there, where a click of the system's input goes by Wine's
// own order of the windows, which follows the display only once the
// programs have read what it told them.  A program that does not get the X
// focus back gets none of these keys.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace qwtest {

// Whether keys and clicks can be made on an X server (under Wine, with
// python3 and the XTest library on the Linux side).
bool XServerInputReady();
// Presses each chord in turn: key names as X names them ("q", "Return",
// "F4"), modifiers before the key joined by '+' ("Control_L+s",
// "Alt_L+F4").  A step XPointerTo(point) moves the pointer to the screen
// point, and kXClick presses and lets go its left button.  True when the X
// server took all of them, in that order.  `focus`, when given, receives
// the X window that had the focus before the first step ("root", "none"
// or a window id), for messages.
bool SendXServerInput(const std::vector<std::string> &chords, std::string *focus = nullptr);
std::string XPointerTo(POINT point);
extern const char kXClick[];

} // namespace qwtest
