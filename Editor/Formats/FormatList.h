// The formats configured below the machine's format key "Text": what the
// format choice lists and which of them a file's extension names.
#pragma once

#include <string>
#include <vector>

class CRegKeys;

// The format used when no other applies, and the subkey of the format key
// that holds the colour table rather than a format.
extern const char FORMAT_STANDARD[];
extern const char FORMAT_COLORS_KEY[];

// One format as the choice shows it.
struct FormatListEntry {
    std::string key;     // name of the format's subkey
    std::string display; // its "FileType", else the key name and " Format"
};

// Opens the application key's "Text" below HKEY_LOCAL_MACHINE for reading;
// false when it is missing.
bool FormatList_OpenMachineKey(CRegKeys &keys);

// The formats below the open format key in registry order, "Colors" left out.
std::vector<FormatListEntry> FormatList_Read(CRegKeys &text);

// The format key name that the open format key gives the extension of path
// ('.' and the extension), or ".Standard" for a path without extension;
// empty when that value is missing.
std::string FormatList_KeyForPath(CRegKeys &text, const char *path);
