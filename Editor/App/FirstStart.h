// Whether the editor starts for the first time on this machine: no format is
// configured yet, neither machine-wide nor for the user, while configuration
// files lie beside the program.
#pragma once

// True when neither HKEY_LOCAL_MACHINE nor HKEY_CURRENT_USER holds a second
// subkey below the application key's "Text" (the first is the extension
// list, the formats follow it).
bool FirstStart_NoFormats();
// True when "QW_Editor_*.reg" files are in folder (which ends with a
// separator).
bool FirstStart_HasConfigFiles(const char *folder);
