// The configuration import: registry export files "QW_Editor_*.reg" shipped
// beside the program seed the formats below the machine's format key, or,
// without the right to write it, below the user's.
//
// Each file is read whole and checked before anything is written: its
// section headers must all name the application key or keys below it, so
// that a configuration file can neither touch other parts of the registry
// nor be applied in part.
#pragma once

#include <string>

// Imports every configuration file found: first in the program's folder,
// else in the "Editor" folder below the "Path" of the tool collection's key.
// With show, tells the user what was found and applied ("Meldung") and
// which files were refused.  Returns the number of files applied.
int ImportConfigurations(int show);

// The same with the program's folder given (ending with a separator; null
// when it is not known).
int ConfigImport_FromFolder(const char *folder, int show);

// Text of a configuration file as the reader takes it: UTF-16 text (with or
// without its mark) narrowed unit by unit to 8 bits, 8-bit text unchanged.
std::string ConfigImport_NarrowText(const std::string &bytes);

// Section headers "[HKEY_LOCAL_MACHINE\SOFTWARE\QW..." and
// "[-HKEY_LOCAL_MACHINE\SOFTWARE\QW..." at the start of a line (after
// blanks), the 30 characters after the bracket in any letter case, become
// the same headers below HKEY_CURRENT_USER.
std::string ConfigImport_RewriteToUser(const std::string &text);

// True when every section header of the text is closed by ']' and names
// `key` ("ROOT\path") or a key below it, in any letter case.
bool ConfigImport_SectionsWithin(const std::string &text, const std::string &key);

// Whether the machine's format key can be opened for writing (created when
// missing).  A seam: tests put a function here that answers false.
extern bool (*ConfigImport_MachineWritable)();
