// Keys pressed on the X server's keyboard (its XTest extension), as a user
// types them under Wine: they go to the X window that has the X input focus,
// which the system's input (SendInput) passes by.  A program that does not
// get the X focus back gets none of these keys.
#pragma once

#include <string>
#include <vector>

namespace qwtest {

// Whether keys can be pressed on an X server (under Wine, with python3 and
// the XTest library on the Linux side).
bool XKeyboardReady();
// Presses each chord in turn: key names as X names them ("q", "Return",
// "F4"), modifiers before the key joined by '+' ("Control_L+s",
// "Alt_L+F4").  True when the X server took all of them.  `focus`, when
// given, receives the X window that had the focus before the first key
// ("root", "none" or a window id), for messages.
bool PressOnXKeyboard(const std::vector<std::string> &chords, std::string *focus = nullptr);

} // namespace qwtest
