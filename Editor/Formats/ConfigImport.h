// The configuration import: registry export files "QW_Editor_*.reg" shipped
// beside the program seed the formats below the machine's format key, or,
// without the right to write it, below the user's.
//
// Each file is read whole and checked before anything is written: only
// its sections for the application key and the dictionary key (or keys
// below them) are applied, so that a configuration file cannot touch other
// parts of the registry; the sections left out are reported by their
// headers.
#pragma once

#include <string>
#include <vector>

// Imports every configuration file found: first in the program's folder,
// else in the "Editor" folder below the "Path" of the tool collection's key.
// With show, tells the user what was found and applied ("Meldung") and
// which files or sections were refused.  Returns the number of files applied.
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

// The text of a configuration file with the sections it may apply.
struct ConfigSections {
    std::string text;                  // the lines kept
    int kept = 0;                      // sections kept
    std::vector<std::string> refused;  // header lines of the sections left out
};

// Keeps the lines before the first section header and the sections whose
// header is closed by ']' and names one of `keys` ("ROOT\path") or a key
// below it, in any letter case; every other section, its header and the
// lines up to the next header, is left out.
ConfigSections ConfigImport_KeepSections(const std::string &text, const std::vector<std::string> &keys);

// Whether the machine's format key can be opened for writing (created when
// missing).  A seam: tests put a function here that answers false.
extern bool (*ConfigImport_MachineWritable)();
