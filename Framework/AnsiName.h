// File names that the system keeps in UTF-16, converted to the ANSI code
// page that the framework's file calls take.  The system's own conversion
// puts a look-alike in place of a letter the code page lacks ('O' for the
// Greek Omega), which names another file: here a name either comes through
// letter for letter or is known not to.
#pragma once

#include <string>

// Converts `length` UTF-16 units to the ANSI code page without look-alikes:
// each character the code page cannot hold becomes '?'.  True when every
// character came through as it is.
bool AfxAnsiNameFromWide(const wchar_t *text, int length, std::string &ansi);

// Converts text in the ANSI code page to UTF-16 (every character of the
// code page has its own).
std::wstring AfxWideFromAnsi(const std::string &ansi);
// The same between UTF-8 and the code page.
bool AfxAnsiFromUtf8(const std::string &utf8, std::string &ansi);
std::string AfxUtf8FromAnsi(const std::string &ansi);
